/*
 * Measures, joins and copies byte pieces and steps through packed field lists. The Append
 * functions turn their lengths into real byte counts with PieceLength, then AppendPieces grows the
 * caller's block at most once and copies in order. ConcatPieces builds its result in a CByteBuffer
 * and hands the block out, while CopyPieces writes into memory the caller supplies and must have
 * made large enough. The Read functions return the position of the next field, so calls can be
 * chained, and a null position comes back as NULL.
 */
#include "core/data/BytePieces.h"
#include "core/data/ByteBuffer.h"

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

namespace
{

struct Piece
{
    const void* data;
    UINT32 n;
};

// Length of a piece; -1 (or, when anyNegative, any negative) means text with its NUL.
BOOL PieceLength(const void* data, long long n, BOOL anyNegative, UINT32* out)
{
    // The NUL counts: "abc" with length -1 gives 4.
    if (n == -1 || (anyNegative && n < 0))
    {
        if (!data)
            return FALSE;
        *out = (UINT32)strlen((const char*)data) + 1;
        return TRUE;
    }
    // Reached by a negative length other than -1 when anyNegative is FALSE.
    if (n < 0)
        return FALSE;
    if (n > 0 && !data)
        return FALSE;
    *out = (UINT32)n;
    return TRUE;
}

BOOL AppendPieces(BYTE** buffer, UINT32* length, UINT32* capacity, const Piece* pieces, int count,
                  UINT32 growStep)
{
    if (!buffer || !length || !capacity)
        return FALSE;
    unsigned long long total = 0;
    for (int i = 0; i < count; ++i)
        total += pieces[i].n;
    // With nothing to add the block is not touched and may still be null.
    if (total == 0)
        return TRUE;
    unsigned long long need = (unsigned long long)*length + total;
    if (need > *capacity)
    {
        // With 10 bytes used, 6 to add, a capacity of 12 and a step of 256, the block grows to
        // 272. It may move, so the pieces must not point into it.
        unsigned long long grow = need + growStep;
        if (grow > 0x7FFFFFFFull)
            return FALSE;
        BYTE* p = (BYTE*)realloc(*buffer, (size_t)grow);
        if (!p)
            return FALSE;
        *buffer = p;
        *capacity = (UINT32)grow;
    }
    for (int i = 0; i < count; ++i)
    {
        if (pieces[i].n)
        {
            memcpy(*buffer + *length, pieces[i].data, pieces[i].n);
            *length += pieces[i].n;
        }
    }
    return TRUE;
}

} // namespace

BOOL AppendPiece(BYTE** buffer, UINT32* length, UINT32* capacity, const void* data, int n,
                 UINT32 growStep)
{
    Piece p[1];
    p[0].data = data;
    if (!PieceLength(data, n, FALSE, &p[0].n))
        return FALSE;
    return AppendPieces(buffer, length, capacity, p, 1, growStep);
}

BOOL AppendTwoPieces(BYTE** buffer, UINT32* length, UINT32* capacity, const void* d1, int n1,
                     const void* d2, int n2, UINT32 growStep)
{
    Piece p[2] = {{d1, 0}, {d2, 0}};
    // Both lengths are checked before anything is copied, so a bad second piece leaves the block
    // as it was.
    if (!PieceLength(d1, n1, FALSE, &p[0].n) || !PieceLength(d2, n2, FALSE, &p[1].n))
        return FALSE;
    return AppendPieces(buffer, length, capacity, p, 2, growStep);
}

BOOL AppendThreePieces(BYTE** buffer, UINT32* length, UINT32* capacity, const void* d1, int n1,
                       const void* d2, int n2, const void* d3, int n3, UINT32 growStep)
{
    Piece p[3] = {{d1, 0}, {d2, 0}, {d3, 0}};
    if (!PieceLength(d1, n1, FALSE, &p[0].n) || !PieceLength(d2, n2, FALSE, &p[1].n) ||
        !PieceLength(d3, n3, FALSE, &p[2].n))
        return FALSE;
    return AppendPieces(buffer, length, capacity, p, 3, growStep);
}

BOOL AppendFourPieces(BYTE** buffer, UINT32* length, UINT32* capacity, const void* d1, int n1,
                      const void* d2, int n2, const void* d3, int n3, const void* d4, int n4,
                      UINT32 growStep)
{
    Piece p[4] = {{d1, 0}, {d2, 0}, {d3, 0}, {d4, 0}};
    if (!PieceLength(d1, n1, FALSE, &p[0].n) || !PieceLength(d2, n2, FALSE, &p[1].n) ||
        !PieceLength(d3, n3, FALSE, &p[2].n) || !PieceLength(d4, n4, FALSE, &p[3].n))
        return FALSE;
    return AppendPieces(buffer, length, capacity, p, 4, growStep);
}

BYTE* ConcatPieces(UINT_PTR* list)
{
    if (!list)
        return NULL;
    CByteBuffer buffer;
    buffer.SetGrowth(256, 0);
    for (UINT_PTR* pair = list + 1; pair[0] != 0; pair += 2)
    {
        const void* data = (const void*)pair[1];
        UINT32 n = 0;
        if (!PieceLength(data, (long long)(INT_PTR)pair[0], TRUE, &n))
            return NULL;
        if (!buffer.Append(data, n))
            return NULL;
    }
    list[0] = buffer.GetSize();
    // Reserving one byte gives an empty join a real block, so the result is not NULL.
    if (buffer.GetSize() == 0 && !buffer.Reserve(1))
        return NULL;
    return buffer.Detach();
}

UINT32 CopyPieces(void* dst, ...)
{
    va_list args;
    va_start(args, dst);
    UINT32 total = 0;
    BYTE* out = (BYTE*)dst;
    for (;;)
    {
        int n = va_arg(args, int);
        if (n == 0)
            break;
        const void* data = va_arg(args, const void*);
        UINT32 len = 0;
        // A non-zero length with a null pointer ends the copy early; the return value covers the
        // pieces copied so far.
        if (!PieceLength(data, n, TRUE, &len))
            break;
        if (len)
        {
            memcpy(out + total, data, len);
            total += len;
        }
    }
    va_end(args);
    return total;
}

const char* ReadTextField(const char* src, char* dst, int dstSize)
{
    if (!src || !dst || dstSize < 1)
        return NULL;
    size_t len = strlen(src);
    // A dstSize of 10 keeps at most 8 characters, and a dstSize of 1 or 2 stores just the NUL.
    size_t keep = dstSize >= 2 ? (size_t)(dstSize - 2) : 0;
    if (keep > len)
        keep = len;
    memcpy(dst, src, keep);
    dst[keep] = 0;
    // Steps by the full length, so a shortened copy does not upset the next field.
    return src + len + 1;
}

const char* ReadIntField(const char* src, int* value)
{
    if (!src)
        return NULL;
    if (value)
        *value = atoi(src);
    return src + strlen(src) + 1;
}

const BYTE* ReadU32Field(const BYTE* src, UINT32* value)
{
    if (!src)
        return NULL;
    // Built from single bytes, so src needs no alignment: 78 56 34 12 reads as 0x12345678.
    if (value)
        *value = (UINT32)src[0] | ((UINT32)src[1] << 8) | ((UINT32)src[2] << 16) |
                 ((UINT32)src[3] << 24);
    return src + 4;
}
