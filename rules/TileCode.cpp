/*
 * Converts tile codes to kind and rank, face indexes and names, and face indexes back to kind and
 * rank. Lookups by code pass through TileParseCode first; those by kind and rank check kMaxRank
 * themselves. The tables are constant, so calls need no order.
 */
#include "rules/TileCode.h"

#include <stdio.h>

namespace
{
const int kMaxRank[7] = {8, 8, 8, 3, 2, 3, 3};
// Each base is the one before plus that kind's face count, so it must agree with kMaxRank: 27 + 4
// winds = 31.
const int kFaceBase[5] = {0, 9, 18, 27, 31};

const char* const kSuitWord[3] = {"万", "条", "饼"};
const char* const kHonourNames[4][4] = {
    {"东风", "南风", "西风", "北风"},
    {"红中", "绿发", "白板", NULL},
    {"梅", "兰", "竹", "菊"},
    {"春", "夏", "秋", "冬"},
};
}

int TileMaxRank(unsigned kind)
{
    return kind < 7 ? kMaxRank[kind] : -1;
}

bool TileParseCode(TileCode code, unsigned* kind, unsigned* rank)
{
    if (TileCopyOf(code) == 0)
        return false;
    unsigned k = TileKindOf(code), r = TileRankOf(code);
    if (kind)
        *kind = k;
    if (rank)
        *rank = r;
    // The kind field can hold up to 15, so this test must precede the table lookup.
    if (k > 6)
        return false;
    return (int)r <= kMaxRank[k];
}

int TileFaceIndexOf(unsigned kind, unsigned rank)
{
    if (kind > 4 || (int)rank > kMaxRank[kind])
        return -1;
    // Code 0x412 has kind 4 and rank 1, giving 31 + 1 = 32.
    return kFaceBase[kind] + (int)rank;
}

int TileFaceIndex(TileCode code)
{
    unsigned k, r;
    if (!TileParseCode(code, &k, &r))
        return -1;
    return TileFaceIndexOf(k, r);
}

bool TileFaceOfIndex(int index, unsigned* kind, unsigned* rank)
{
    if (index < 0 || index >= TILE_FACE_COUNT)
        return false;
    unsigned k = index < 27 ? (unsigned)index / 9 : (index < 31 ? 3u : 4u);
    *kind = k;
    *rank = (unsigned)(index - kFaceBase[k]);
    return true;
}

const char* TileFaceName(unsigned kind, unsigned rank)
{
    if (kind > 6 || (int)rank > kMaxRank[kind])
        return NULL;
    if (kind < 3)
        return kSuitWord[kind];
    return kHonourNames[kind - 3][rank];
}

static bool MakeName(TileCode code, char* buf, int size, bool withCode)
{
    if (!buf || size <= 0)
        return false;
    buf[0] = 0;
    unsigned k, r;
    if (!TileParseCode(code, &k, &r))
        return false;
    const char* face = TileFaceName(k, r);
    int n;
    if (k < 3)
        n = withCode ? snprintf(buf, size, "%d%s(0x%03X)", (int)r + 1, face, (unsigned)code)
                     : snprintf(buf, size, "%d%s", (int)r + 1, face);
    else
        n = withCode ? snprintf(buf, size, "%s(0x%03X)", face, (unsigned)code)
                     : snprintf(buf, size, "%s", face);
    // snprintf returns the length the whole name needs, so n >= size means it was cut; the buffer
    // is emptied rather than left with a partial name.
    if (n < 0 || n >= size)
    {
        buf[0] = 0;
        return false;
    }
    return true;
}

bool TileShortName(TileCode code, char* buf, int size)
{
    return MakeName(code, buf, size, false);
}
bool TileLongName(TileCode code, char* buf, int size)
{
    return MakeName(code, buf, size, true);
}
