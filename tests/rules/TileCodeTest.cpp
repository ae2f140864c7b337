#include "rules/TileCode.h"

#include <gtest/gtest.h>
#include <string.h>

namespace
{
struct CodeCase
{
    TileCode code;
    bool valid;
    int kind, rank, face; // kind/rank as parsed (-1: nothing written)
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
    {0x115, true, 1, 1, 10, "2条", "2条(0x115)"}, // copy 5 is not range-checked
    {0x010, false, -1, -1, -1, "", ""},           // copy 0
    {0x000, false, -1, -1, -1, "", ""},
    {0x701, false, 7, 0, -1, "", ""}, // kind 7
    {0x091, false, 0, 9, -1, "", ""}, // suit rank 9
    {0x341, false, 3, 4, -1, "", ""}, // wind rank 4
    {0x431, false, 4, 3, -1, "", ""}, // dragon rank 3
    {0x541, false, 5, 4, -1, "", ""}, // flower rank 4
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
    EXPECT_EQ(-1, TileFaceIndexOf(5, 0)); // flowers have no face index
    EXPECT_EQ(-1, TileFaceIndexOf(0, 9));

    EXPECT_TRUE(TileSameFace(0x113, 0x114));
    EXPECT_FALSE(TileSameTile(0x113, 0x114));
    EXPECT_TRUE(TileSameTile(0x10113, 0x113)); // only the low 16 bits count
    EXPECT_FALSE(TileSameTile(0x1113, 0x113));
    EXPECT_FALSE(TileSameFace(0x113, 0x123));

    // A name that would not fit the caller's buffer is refused whole, never cut.
    char small[4] = "xyz";
    EXPECT_FALSE(TileShortName(0x301, small, sizeof small));
    EXPECT_STREQ("", small);
}
}

#include "rules/MahJongObj.h"
#include "rules/MahJongTile.h"

namespace
{
TEST(MahJongTile, SetCodeAndStone)
{
    CMahJongTile t(NULL);
    EXPECT_TRUE(t.SetCode(0x011));
    EXPECT_EQ(0u, t.GetKind());
    EXPECT_EQ(1u, t.GetRank());
    EXPECT_STREQ("2万", t.GetShortName());
    EXPECT_STREQ("2万(0x011)", t.GetLongName());
    for (int bad : {0x010, 0x701, 0x091, 0x341, 0x431, 0x541})
    {
        t.SetCode(0x301);
        EXPECT_FALSE(t.SetCode(bad)) << bad;
        EXPECT_EQ(0, t.GetCode());
        EXPECT_EQ(0u, t.GetKind() + t.GetRank());
        EXPECT_STREQ("", t.GetShortName());
        EXPECT_STREQ("", t.GetLongName());
    }
    EXPECT_TRUE(t.SetCode(0));
    EXPECT_TRUE(t.SetCode(0x115));

    StoneInfo s = {0x301, 3, 0};
    EXPECT_TRUE(t.SetStone(&s, 0));
    EXPECT_STREQ("东风", t.GetShortName());
    StoneInfo none = {0, 0, 0};
    EXPECT_FALSE(t.SetStone(&none, 0));
    EXPECT_EQ(0, t.GetCode());
    // a record whose kind and rank name no face gets no name
    StoneInfo junk = {0x3F1, 3, 15};
    EXPECT_TRUE(t.SetStone(&junk, 0));
    EXPECT_STREQ("", t.GetShortName());
    // the names follow the record's kind and rank as they stand; the long one shows its code
    StoneInfo taken = {0x011, 1, 2};
    EXPECT_TRUE(t.SetStone(&taken, 0));
    EXPECT_STREQ("3条", t.GetShortName());
    EXPECT_STREQ("3条(0x011)", t.GetLongName());

    StoneInfo out = {7, 7, 7};
    CMahJongTile::GetStoneOf(NULL, &out);
    EXPECT_EQ(7, out.nCode);
    t.SetCode(0x261);
    CMahJongTile::GetStoneOf(&t, &out);
    EXPECT_EQ(0x261, out.nCode);
    EXPECT_EQ(2, out.nKind);
    EXPECT_EQ(6, out.nRank);
}

TEST(MahJongTile, WildFace)
{
    CMahJongObj game;
    ASSERT_TRUE(game.SetHunCode(0x221));
    CMahJongTile t(&game);
    for (int code : {0x221, 0x222, 0x224})
    {
        t.SetCode(code);
        EXPECT_TRUE(t.IsHun()) << code;
    }
    t.SetCode(0x231);
    EXPECT_FALSE(t.IsHun());
    t.SetCode(0);
    EXPECT_FALSE(t.IsHun());
    EXPECT_FALSE(game.SetHunCode(0x501)); // flowers are never wild
    EXPECT_FALSE(game.SetHunCode(0x091));
    EXPECT_EQ(0x221, game.GetHunCode());

    // a tile's own wild face outlives Reset and a later SetStone without one
    CMahJongTile r(NULL);
    StoneInfo s = {0x223, 2, 2};
    r.SetStone(&s, 0x221);
    EXPECT_TRUE(r.IsHun());
    r.Reset();
    EXPECT_EQ(0x221, r.GetOwnHun());
    StoneInfo other = {0x011, 0, 1};
    r.SetStone(&other, 0);
    EXPECT_EQ(0x221, r.GetOwnHun());
    EXPECT_FALSE(r.IsHun());
    EXPECT_TRUE(r.IsSameTile(0x10011));
    EXPECT_TRUE(r.IsFace(0, 1));
    r.SetCode(0x612);
    EXPECT_TRUE(r.IsFlower());
}
}
