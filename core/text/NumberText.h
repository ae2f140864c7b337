// Number and list readers.
#pragma once

#include <windows.h>
#include <stddef.h>

// "0x"/"0X" and hexadecimal digits give their value ("0x" alone gives 0); else atoi.
int ParseNumber(const char* text);
// Skips to the first digit; then "0x"/"0X" and hexadecimal digits (none: 0), else the
// decimal digits. 0 when there is no digit.
int ParseIntLenient(const char* text);
// The same, reading the decimal case with atoi.
int ParseIntLenientDecimal(const char* text);

// Reads the next number of a list like "10,20 30": NULL for an absent or empty text; skips
// blanks and commas; when something is left, *value = atoi there (unchanged otherwise);
// returns the position after the number and the blanks and commas that follow it.
const char* ParseNextNumber(const char* text, int* value);
// The same, but NULL only for an absent text and without skipping what follows the number.
const char* ParseNextNumberKeep(const char* text, int* value);

// Skips characters up to 32 and commas, copies the token up to the next such character
// into buffer (at most size-1 characters; nothing is written when size is 0), then skips
// the separators after it and returns that position.
const char* NextToken(const char* text, char* buffer, size_t size);

// Splits the text (at most 4,094 characters, else 0) at every separator character and copies
// the first count pieces into the char buffers of pieceSize bytes given after pieceSize
// (each piece cut to pieceSize-1 bytes). Returns the number of pieces (0 when count is 0).
int SplitText(char separator, const char* text, int count, size_t pieceSize, ...);

// 0 below 0.5, 0xFFFFFFFF from 4294967294.5 on, else value + 0.5 cut to an integer.
DWORD RoundToU32(const double& value);

// qsort comparisons of DWORD values.
int CompareU32Ascending(const void* a, const void* b);
int CompareU32Descending(const void* a, const void* b);
DWORD IdentityU32(DWORD value);
DWORD GetUtilLibVersion();
