// Helpers that append (pointer, length) pieces to growable heap blocks, join and copy piece
// lists, and walk NUL-separated field lists. A length of -1 (any negative length for
// ConcatPieces and CopyPieces) means the text at the pointer with its terminating NUL.
#pragma once

#include <windows.h>

// Appends to a malloc'd block *buffer of *length bytes used and *capacity allocated; when the
// piece does not fit the block grows to length + n + growStep. An empty piece succeeds.
BOOL AppendPiece(BYTE** buffer, UINT32* length, UINT32* capacity, const void* data, int n,
                 UINT32 growStep);
BOOL AppendTwoPieces(BYTE** buffer, UINT32* length, UINT32* capacity, const void* d1, int n1,
                     const void* d2, int n2, UINT32 growStep);
BOOL AppendThreePieces(BYTE** buffer, UINT32* length, UINT32* capacity, const void* d1, int n1,
                       const void* d2, int n2, const void* d3, int n3, UINT32 growStep);
BOOL AppendFourPieces(BYTE** buffer, UINT32* length, UINT32* capacity, const void* d1, int n1,
                      const void* d2, int n2, const void* d3, int n3, const void* d4, int n4,
                      UINT32 growStep);

// list: word 0 receives the total length, then (length, pointer) pairs end with a length of 0.
// Returns the joined pieces in a new malloc'd block, NULL when memory runs out.
BYTE* ConcatPieces(UINT_PTR* list);

// CopyPieces(dst, length1, pointer1, ..., 0): copies the pieces one after another; returns
// the total length.
UINT32 CopyPieces(void* dst, ...);

// Copies the NUL-terminated text at src into dst (at most dstSize - 2 characters and a NUL)
// and returns the position after the text's NUL; NULL when dstSize < 1.
const char* ReadTextField(const char* src, char* dst, int dstSize);
// value = atoi of the text at src; returns the position after its NUL.
const char* ReadIntField(const char* src, int* value);
// value = the u32 at src; returns src + 4.
const BYTE* ReadU32Field(const BYTE* src, UINT32* value);
