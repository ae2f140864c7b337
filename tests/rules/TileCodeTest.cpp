#include "rules/TileCode.h"

#include <gtest/gtest.h>
#include <string.h>

namespace
{
struct CodeCase
{
    TileCode code;
    bool valid;
    int kind, rank, face;            // kind/rank as parsed (-1: nothing written)
    const char* shortName;
    const char* longName;
};

// Names are compared as the program's GBK bytes (the literals below compile to GBK too);
// the byte lengths pin the encoding: one Chinese character is two bytes.
const CodeCase kCases[] = {
    {0x011, true, 0, 1, 1, "2万", "2万(0x011)"},
    {0x301, true, 3, 0, 27, "东风", "东风(0x301)"},
    {0x611, true, 6, 1, -1, "夏", "夏(0x611)"},
    {0x421, true, 4, 2, 33, "白板", "白板(0x421)"},
    {0x284, true, 2, 8, 26, "9饼", "9饼(0x284)"},
    {0x131, true, 1, 3, 12, "4条", "4条(0x131)"},
    {0x501, true, 5, 0, -1, "梅", "梅(0x501)"},
    {0x115, true, 1, 1, 10, "2条", "2条(0x115)"},   // copy 5 is not range-checked
    {0x010, false, -1, -1, -1, "", ""},             // copy 0
    {0x000, false, -1, -1, -1, "", ""},
    {0x701, false, 7, 0, -1, "", ""},               // kind 7
    {0x091, false, 0, 9, -1, "", ""},               // suit rank 9
    {0x341, false, 3, 4, -1, "", ""},               // wind rank 4
    {0x431, false, 4, 3, -1, "", ""},               // dragon rank 3
    {0x541, false, 5, 4, -1, "", ""},               // flower rank 4
    {0xF01, false, 15, 0, -1, "", ""},
};

TEST(TileCode, CodesNamesAndRejections)
{
    for (const CodeCase& c : kCases)
    {
        SCOPED_TRACE(c.code);
        unsigned kind = 99, rank = 99;
        EXPECT_EQ(c.valid, TileParseCode(c.code, &kind, &rank));
        EXPECT_EQ(c.kind < 0 ? 99u : (unsigned)c.kind, kind);
        EXPECT_EQ(c.rank < 0 ? 99u : (unsigned)c.rank, rank);
        EXPECT_EQ(c.face, TileFaceIndex(c.code));
        char s[TILE_SHORT_NAME_SIZE] = "junk", l[TILE_LONG_NAME_SIZE] = "junk";
        EXPECT_EQ(c.valid, TileShortName(c.code, s, sizeof s));
        EXPECT_EQ(c.valid, TileLongName(c.code, l, sizeof l));
        EXPECT_STREQ(c.shortName, s);
        EXPECT_STREQ(c.longName, l);
    }
    EXPECT_EQ(3u, strlen("2万"));
    EXPECT_EQ(11u, strlen("东风(0x301)"));
}

TEST(TileCode, FaceIndexRoundTripsAndComparisons)
{
    for (int i = 0; i < TILE_FACE_COUNT; ++i)
    {
        unsigned k, r;
        ASSERT_TRUE(TileFaceOfIndex(i, &k, &r));
        EXPECT_EQ(i, TileFaceIndexOf(k, r));
        EXPECT_EQ(i, TileFaceIndex((TileCode)(k << 8 | r << 4 | 0xF)));
    }
    unsigned k, r;
    EXPECT_FALSE(TileFaceOfIndex(34, &k, &r));
    EXPECT_FALSE(TileFaceOfIndex(-1, &k, &r));
    EXPECT_EQ(-1, TileFaceIndexOf(5, 0));     // flowers have no face index
    EXPECT_EQ(-1, TileFaceIndexOf(0, 9));

    EXPECT_TRUE(TileSameFace(0x113, 0x114));
    EXPECT_FALSE(TileSameTile(0x113, 0x114));
    EXPECT_TRUE(TileSameTile(0x10113, 0x113));   // only the low 16 bits count
    EXPECT_FALSE(TileSameTile(0x1113, 0x113));
    EXPECT_FALSE(TileSameFace(0x113, 0x123));

    // A name that would not fit the caller's buffer is refused whole, never cut.
    char small[4] = "xyz";
    EXPECT_FALSE(TileShortName(0x301, small, sizeof small));
    EXPECT_STREQ("", small);
}
}
