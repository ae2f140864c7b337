// Rule modes, fan points and the worked hands of the rules engine.
#include <gtest/gtest.h>

#include <stdio.h>

#include <new>

#include "JudgeFixture.h"
#include "rules/PublicJudge.h"

using namespace judgetest;

namespace
{
const int kWild = 0x401; // red dragon is the wild face where a case uses wild stones

struct JudgeTest : ::testing::Test
{
    CPublicJudge judge;
    WinInfo win;
    void SetUp() override
    {
        judge.Init();
        memset(&win, 0, sizeof win);
    }
    int Check(int mode, const char* stones, std::vector<MeldInfo> melds = {}, int wild = 0)
    {
        judge.SetJudgeMode(mode, 0);
        judge.SetHun(wild);
        HandInfo h = Hand(stones, wild, melds);
        return judge.CheckWin(&h, &win);
    }
};

TEST_F(JudgeTest, PointsWrittenByEachMode)
{
    struct Case
    {
        int mode, fan, points;
    };
    const Case cases[] = {
        {3, 0, 8},  {3, 12, 2}, {3, 13, 2}, {3, 22, 1}, {3, 23, 2}, {3, 24, 1}, {3, 16, 0},
        {4, 0, 6},  {4, 5, 0},  {4, 16, 2}, {4, 17, 2}, {4, 24, 2}, {4, 12, 0}, {5, 3, 5},
        {5, 25, 5}, {5, 29, 1}, {5, 33, 3}, {5, 36, 1}, {5, 22, 1}, {6, 2, 4},  {6, 26, 2},
        {6, 28, 2}, {6, 30, 1}, {6, 35, 1}, {6, 36, 0},
    };
    for (const Case& c : cases)
    {
        CPublicJudge j;
        j.Init();
        j.SetJudgeMode(c.mode, 0);
        EXPECT_EQ(c.points, j.GetFanPoints(c.fan)) << "mode " << c.mode << " fan " << c.fan;
    }
    // A points mode writes only the fans it lists: mode 5 after mode 3 keeps mode 3's fan 0.
    judge.SetJudgeMode(3, 0);
    judge.SetJudgeMode(5, 0);
    EXPECT_EQ(8, judge.GetFanPoints(0));
    EXPECT_EQ(5, judge.GetFanPoints(3));
    // The plain modes score nothing, whatever came before.
    judge.SetJudgeMode(2, 0);
    for (int f = 0; f < FAN_COUNT; ++f)
        EXPECT_EQ(0, judge.GetFanPoints(f)) << f;
}

TEST_F(JudgeTest, FanTwelveFollowsTheFlagsAtTheModeCall)
{
    judge.SetRuleFlags(JUDGE_FLAG_SELF_DRAW_ONE);
    judge.SetJudgeMode(3, 0);
    EXPECT_EQ(1, judge.GetFanPoints(12));
    judge.SetRuleFlags(0);
    EXPECT_EQ(1, judge.GetFanPoints(12));
    judge.SetJudgeMode(3, 0);
    EXPECT_EQ(2, judge.GetFanPoints(12));
}

TEST_F(JudgeTest, FanNames)
{
    judge.SetJudgeMode(3, 0);
    char name[32] = "", points[16] = "";
    EXPECT_TRUE(judge.GetFanName(0, name, points));
    EXPECT_STREQ("天和", name);
    EXPECT_STREQ("8", points);
    EXPECT_TRUE(judge.GetFanName(13, name, points));
    EXPECT_STREQ("混一色", name);
    strcpy(name, "x");
    EXPECT_FALSE(judge.GetFanName(14, name, points));
    EXPECT_FALSE(judge.GetFanName(-1, name, points));
    EXPECT_STREQ("x", name);
}

// Worked hands: (mode, hand, declared melds) -> result, points and the fans found / not found.
TEST_F(JudgeTest, WorkedHands)
{
    struct Case
    {
        const char* what;
        int mode;
        const char* stones;
        std::vector<MeldInfo> melds;
        int result, points;
        std::vector<int> found, absent;
    };
    const Case cases[] = {
        {"plain win, mode 3",
         3,
         "5m 345m 678s 99p 55m",
         {Meld(MELD_CHOW, "123p")},
         0,
         1,
         {22},
         {10}},
        {"concealed plain win, mode 4", 4, "5m 345m 678s 789p 234p 5m", {}, 0, 3, {10, 22}, {}},
        {"seven pairs, mode 6", 6, "1m1m 33m 55p 77p 99s 11s EE", {}, 0, 2, {4}, {22}},
        {"three quads of seven pairs, mode 3",
         3,
         "EEEE SSSS WWWW NN",
         {},
         0,
         10,
         {0, 10},
         {1, 2, 4, 22}},
        {"one suit: fan 3, never fan 8",
         3,
         "1m23m 456m 789m 111m 55m",
         {},
         0,
         8,
         {3, 5, 10},
         {8, 22}},
        {"one suit with honours, mode 3",
         3,
         "1m23m 456m 789m EEE 55m",
         {},
         0,
         6,
         {8, 5, 10},
         {3, 22}},
        {"one suit with honours never fan 8 in mode 6",
         6,
         "1m23m 456m 789m EEE 55m",
         {},
         0,
         2,
         {5},
         {8}},
        {"mode 6 multiplies, then adds kongs",
         6,
         "1m11m 333m 777m 55m",
         {Meld(MELD_CONCEALED_KONG, "9999m")},
         0,
         5,
         {3, 7},
         {22}},
        {"mode 6 adds two kongs to a plain win",
         6,
         "5m 123m 456m 5m",
         {Meld(MELD_KONG, "9999p"), Meld(MELD_CONCEALED_KONG, "EEEE")},
         0,
         3,
         {22},
         {}},
        {"plain mode: seven pairs win with no points",
         2,
         "1m1m 33m 55p 77p 99s 11s EE",
         {},
         0,
         0,
         {4},
         {}},
        {"plain mode: one suit wins", 1, "1m23m 456m 789m 111m 55m", {}, 0, 0, {3}, {}},
        {"not a win: pong of one tile needs wild stones",
         3,
         "1m1m 234m 567m 234p ESW",
         {},
         2,
         0,
         {},
         {}},
        {"2-5-8 pair rule: a pair of 3 is no pair in mode 5",
         5,
         "3m 123m 456m 789m 123p 3m",
         {},
         2,
         0,
         {},
         {}},
        {"2-5-8 pair rule: a pair of 5 is", 5, "5m 123m 456m 789m 123p 5m", {}, 0, 2, {5}, {22}},
        {"2-5-8 pair rule only in modes 5 and 6",
         3,
         "3m 123m 456m 789m 123p 3m",
         {},
         0,
         4,
         {5, 10},
         {22}},
        {"thirteen orphans, mode 3",
         3,
         "1m 9m 1s 9s 1p 9p E S W N R G B 1m",
         {},
         0,
         4,
         {13, 10},
         {22}},
        {"fourteen unrelated tiles win in mode 6",
         6,
         "1m4m7m 2s5s8s 3p6p9p ESWNR",
         {},
         0,
         2,
         {27},
         {}},
        {"fourteen unrelated tiles do not win in mode 3",
         3,
         "1m4m7m 2s5s8s 3p6p9p ESWNR",
         {},
         2,
         0,
         {},
         {}},
        {"all honours win in mode 6 without a shape",
         6,
         "EEE SS WW NN R G BBB",
         {},
         0,
         2,
         {26},
         {}},
        {"all honours are no shape in mode 3", 3, "EEE SS WW NN R G BBB", {}, 2, 0, {}, {}},
        {"all 2-5-8 win in mode 5 without a shape",
         5,
         "2m2m 5m5m 8m8m 2s2s 5s5s 8s 2p 5p 8p",
         {},
         0,
         5,
         {25},
         {}},
        {"all 2-5-8 are no shape in mode 3",
         3,
         "2m2m 5m5m 8m8m 2s2s 5s5s 8s 2p 5p 8p",
         {},
         2,
         0,
         {},
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        int r = Check(c.mode, c.stones, c.melds);
        EXPECT_EQ(c.result, r);
        if (c.result != 0)
            continue;
        EXPECT_EQ(c.points, win.nPoints);
        for (int f : c.found)
            EXPECT_EQ(1, win.fans[f]) << "fan " << f;
        for (int f : c.absent)
            EXPECT_EQ(0, win.fans[f]) << "fan " << f;
    }
}

TEST_F(JudgeTest, SevenPairsQuadsAndWildStones)
{
    EXPECT_EQ(0, Check(3, "1m1m 1m1m 33m 55p 77p 99s EE"));
    EXPECT_EQ(WIN_SEVEN_PAIRS, win.nKind);
    EXPECT_EQ(WINF_ONE_QUAD, win.nFlags & 0x7000);
    EXPECT_EQ(1, win.fans[2]);

    // A wild stone completes the odd face: it takes the face of the 9 of dots.
    EXPECT_EQ(0, Check(3, "1m1m 33m 55p 77p 9p 11s EE *", {}, kWild));
    EXPECT_EQ(WIN_SEVEN_PAIRS, win.nKind);
    int nines = 0;
    for (const StoneInfo& s : win.stones)
        nines += s.nKind == 2 && s.nRank == 8;
    EXPECT_EQ(2, nines);
}

// A judge whose fan enumeration throws from its second call on (an allocation failure inside
// an override).
struct ThrowingJudge : CPublicJudge
{
    int calls = 0;
    int EnumerateFans(WinInfo* w) override
    {
        if (++calls >= 2)
            throw std::bad_alloc();
        return CPublicJudge::EnumerateFans(w);
    }
};

// An exception in the middle of a win check is logged and the check returns what it reached:
// in mode 5 the all 2-5-8 hand is scored first and wins; scoring the same stones as seven
// pairs then throws.
TEST(JudgeFailure, AnExceptionInAWinCheckReturnsTheResultReached)
{
    ThrowingJudge judge;
    judge.Init();
    judge.SetJudgeMode(5, 0);
    HandInfo h = Hand("2m2m 5m5m 8m8m 2p2p 5p5p 8p8p 2s2s");
    WinInfo w;
    memset(&w, 0, sizeof w);
    EXPECT_EQ(0, judge.CheckWin(&h, &w));
    EXPECT_EQ(2, judge.calls);
    EXPECT_EQ(WIN_ALL_258, w.nKind);
    EXPECT_EQ(1, w.fans[25]);
}

TEST_F(JudgeTest, RuleFlag200NeedsATwoFiveOrEight)
{
    judge.SetRuleFlags(JUDGE_FLAG_NEED_258);
    EXPECT_EQ(2, Check(3, "1m11m 999m EEE SSS NN"));
    EXPECT_EQ(0, Check(3, "1m11m 999m EEE SSS 55p"));
    // a 2, 5 or 8 among the declared melds counts when fewer than 14 stones are concealed
    EXPECT_EQ(0, Check(3, "1m11m 999m EEE NN", {Meld(MELD_PONG, "888s")}));
    judge.SetRuleFlags(0);
    EXPECT_EQ(0, Check(3, "1m11m 999m EEE SSS NN"));
}

TEST_F(JudgeTest, ModeSixThirteenOrphansStopsAtOnce)
{
    EXPECT_EQ(0, Check(6, "1m 9m 1s 9s 1p 9p E S W N R G B 9p"));
    EXPECT_EQ(WIN_THIRTEEN_ORPHANS, win.nKind);
    EXPECT_EQ(14, win.nGroupCount);
}

TEST_F(JudgeTest, AllHonoursMarkDoesNotOutliveItsHand)
{
    EXPECT_EQ(0, Check(6, "EEE SS WW NN R G BBB"));
    EXPECT_EQ(1, judge.m_nAllHonoursMark);
    // the next hand in mode 6 still needs a 2-5-8 pair
    EXPECT_EQ(2, Check(6, "3m 123m 456m 789m 123p 3m"));
}

TEST_F(JudgeTest, ModeFiveFlowerPointsStayOutOfThePoints)
{
    judge.SetRuleOption(3);
    // exposed kong of a suit (fan 30: 1) and a dragon pong the winning tile did not complete
    // (fan 36: 1), on top of the rule option 3
    EXPECT_EQ(0, Check(5, "5m RRR 345m 678s 5m", {Meld(MELD_KONG, "2222p")}));
    EXPECT_EQ(5, win.nFlowerPoints);
    EXPECT_EQ(1, win.nPoints);
    // the winning tile completes the dragon pong: it sets the mark instead of counting
    EXPECT_EQ(0, Check(5, "R 5m RR 345m 678s 5m", {Meld(MELD_KONG, "2222p")}));
    EXPECT_EQ(4, win.nFlowerPoints);
    EXPECT_EQ(1, judge.m_nDragonPongMark);
}

TEST_F(JudgeTest, FanEnumerationOnAGivenRecord)
{
    // Circumstances reach the fans through the win record's flags.
    judge.SetJudgeMode(3, 0);
    EXPECT_EQ(0, Check(3, "5m 345m 678s 99p 55m", {Meld(MELD_CHOW, "123p")}));
    WinInfo w = win;
    w.nFlags = WINF_SELF_DRAWN | WINF_BANKER;
    EXPECT_EQ(0, judge.EnumerateFans(&w));
    EXPECT_EQ(1, w.fans[12]);
    EXPECT_EQ(1, w.fans[21]);
    EXPECT_EQ(0, w.fans[22]); // excluded by fan 12
    EXPECT_EQ(2 + 1, w.nPoints);
    // the banker's first-turn win excludes 10, 12, 21 and 22
    w.nFlags = WINF_BANKER_FIRST | WINF_SELF_DRAWN | WINF_BANKER;
    EXPECT_EQ(0, judge.EnumerateFans(&w));
    EXPECT_EQ(1, w.fans[18]);
    EXPECT_EQ(0, w.fans[12] + w.fans[21] + w.fans[22]);
    EXPECT_EQ(6, w.nPoints);
    // mode 5: a restricted self-draw is noted and scores nothing; the plain win stands
    judge.SetJudgeMode(5, 0);
    w.nFlags = WINF_RESTRICTED_SELF;
    EXPECT_EQ(0, judge.EnumerateFans(&w));
    EXPECT_EQ(1, w.nMode5Mark);
    EXPECT_EQ(0, w.fans[23]);
    EXPECT_EQ(1, w.fans[22]);

    FanItemList list;
    judge.SetJudgeMode(3, 0);
    w.nFlags = WINF_SELF_DRAWN;
    judge.EnumerateFans(&w);
    judge.BuildFanList(&w, &list);
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(12, list[0].nFan);
    EXPECT_EQ(2, list[0].nPoints);
}

// Modes 1 and 2 give every fan 0 points. A self-draw or a first-turn win excludes the plain
// win, so a rule that refused every hand below 1 point would refuse those wins there.
TEST_F(JudgeTest, PlainModesAcceptAWinThatExcludesThePlainFan)
{
    EXPECT_EQ(0, Check(3, "5m 345m 678s 99p 55m", {Meld(MELD_CHOW, "123p")}));
    const unsigned flags[] = {WINF_SELF_DRAWN, WINF_BANKER_FIRST, 0};
    for (int mode : {1, 2})
        for (unsigned f : flags)
        {
            judge.SetJudgeMode(mode, 0);
            WinInfo w = win;
            w.nFlags = f;
            EXPECT_EQ(0, judge.EnumerateFans(&w)) << "mode " << mode << " flags " << f;
            EXPECT_EQ(0, w.nPoints);
        }
    // a win on the replacement of one's own kong (fan 6) is a win in mode 1 too
    judge.SetJudgeMode(1, 0);
    HandInfo h = Hand("5m 345m 678s 99p 55m", 0, {Meld(MELD_CHOW, "123p")});
    h.nFlags |= WINF_KONG_REPLACEMENT;
    EXPECT_EQ(0, judge.CheckWin(&h, &win));
}

TEST_F(JudgeTest, WrongSizedHandsAreNotJudged)
{
    HandInfo h = Hand("123m 456m 789m 11p ES");
    ASSERT_EQ(13, h.nStoneCount);
    memset(&win, 0x5A, sizeof win);
    EXPECT_EQ(2, judge.CheckWin(&h, &win));
    EXPECT_EQ(0x5A5A5A5A, win.nPoints); // left as it was
    h = Hand("123m 456m 789m 11p");
    h.nStoneCount = 17;
    EXPECT_EQ(2, judge.CheckWin(&h, &win));
    h = Hand("123m 456m 789m 11p");
    h.stones[3].nRank = 12; // a stone that names no face
    EXPECT_EQ(2, judge.CheckWin(&h, &win));
}

TEST_F(JudgeTest, ReadyHands)
{
    judge.SetJudgeMode(3, 0);
    // 13 tiles, nothing to discard: one entry, discard placeholder, waits 1p and 4p
    HandInfo h = Hand("123m 456m 789m 23p EE");
    for (int i = 13; i > 0; --i)
        h.stones[i] = h.stones[i - 1];
    memset(&h.stones[0], 0, sizeof h.stones[0]);
    TingInfoList list;
    EXPECT_EQ(0, judge.CheckTing(&h, &list));
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(STONE_NONE, list[0].nDiscard);
    ASSERT_EQ(2, list[0].nCount);
    EXPECT_EQ(0x20F, list[0].faces[0][0]);
    EXPECT_EQ(0x23F, list[0].faces[1][0]);
    EXPECT_GT(list[0].faces[0][1], 0);

    // 14 tiles: every discard that leaves a ready hand, one entry per tile
    h = Hand("123m 456m 789m 23p EE S");
    EXPECT_EQ(0, judge.CheckTing(&h, &list));
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(0x311, list[0].nDiscard);
    // both copies of 5p leave the same ready hand: two entries with the same waits
    h = Hand("123m 456m 789m 234p 5p5p");
    EXPECT_EQ(0, judge.CheckTing(&h, &list));
    std::vector<TingInfo> fives;
    for (const TingInfo& t : list)
        if ((t.nDiscard & 0xFF0) == 0x240)
            fives.push_back(t);
    ASSERT_EQ(2u, fives.size());
    EXPECT_NE(fives[0].nDiscard, fives[1].nDiscard);
    EXPECT_EQ(0, memcmp(&fives[0].nCount, &fives[1].nCount, sizeof(TingInfo) - 4));
    EXPECT_EQ(2, fives[0].nCount); // 2p and 5p
    // a wild stone is never the discard
    judge.SetHun(kWild);
    h = Hand("123m 456m 789m 23p E *", kWild);
    EXPECT_EQ(0, judge.CheckTing(&h, &list));
    for (const TingInfo& t : list)
        EXPECT_NE(0x401, t.nDiscard & 0xFF0);
}

TEST_F(JudgeTest, SortPutsWildStonesLast)
{
    judge.SetHun(kWild);
    StoneInfo s[4] = {Stone(0x221), Stone(0x401), Stone(0x001), Stone(0x301)};
    judge.SortStones(s, 4);
    EXPECT_EQ(0x001, s[0].nCode);
    EXPECT_EQ(0x221, s[1].nCode);
    EXPECT_EQ(0x301, s[2].nCode);
    EXPECT_EQ(0x401, s[3].nCode);
    // a wild stone on offer, another among the concealed ones
    StoneInfo t[5] = {Stone(0x402), Stone(0x111), Stone(0x401), Stone(0x301), Stone(0x001)};
    judge.SortStones(t, 5);
    EXPECT_EQ(0x001, t[0].nCode);
    EXPECT_EQ(0x111, t[1].nCode);
    EXPECT_EQ(0x301, t[2].nCode);
    EXPECT_EQ(0x400, t[3].nCode & 0xFF0);
    EXPECT_EQ(0x400, t[4].nCode & 0xFF0);
}

// The relation reads a declared set by the faces its stones show: a wind set of east, south
// and north counted as f, f + 1, f + 2 would hold a west wind and no north.
TEST_F(JudgeTest, RelationCountsADeclaredWindSetByItsFaces)
{
    struct RelationJudge : CPublicJudge
    {
        void Relate(HandInfo* h, StonesRelation* r)
        {
            m_pHand = h;
            GetStonesRelation(h->stones, h->nStoneCount, r);
            m_pHand = NULL;
        }
    } j;
    j.Init();
    HandInfo h = Hand("123m 55p", 0, {Meld(MELD_WIND_SET, "ESN"), Meld(MELD_CHOW, "345s")});
    StonesRelation r;
    memset(&r, 0, sizeof r);
    j.Relate(&h, &r);
    EXPECT_EQ(1, r.faceCount[27]); // east
    EXPECT_EQ(1, r.faceCount[28]); // south
    EXPECT_EQ(0, r.faceCount[29]); // no west
    EXPECT_EQ(1, r.faceCount[30]); // north
    EXPECT_EQ(1, r.faceCount[11]); // the chow's 3, 4, 5 of bamboo
    EXPECT_EQ(1, r.faceCount[13]);
    EXPECT_EQ(0, r.nNoChow);
    EXPECT_EQ(4, r.nKinds); // characters, dots, winds, bamboo
}

// Claim options: stone 0 is the tile on offer.
TEST_F(JudgeTest, ClaimOptions)
{
    struct Case
    {
        const char* what;
        const char* stones;
        std::vector<MeldInfo> melds;
        int flags, handFlags, count;
        std::vector<int> types;
        std::vector<int> firstCodes; // code of stone 0 of each option
    };
    const Case cases[] = {
        {"5p with 3 4 6 7p: three chows",
         "5p 3p4p6p7p",
         {},
         MELDOPT_CHOW,
         0,
         3,
         {1, 1, 1},
         {0x221, 0x231, 0x241}},
        {"1s with 2 3s: one chow", "1s 2s3s", {}, MELDOPT_CHOW, 0, 1, {1}, {0x101}},
        {"east wind: no chow", "E SW", {}, MELDOPT_CHOW, 0, 0, {}, {}},
        {"pong", "7p 7p7p 1m", {}, MELDOPT_PONG, 0, 1, {2}, {0x261}},
        {"kong on a discard", "7p 7p7p7p 1m", {}, MELDOPT_KONG, 0, 1, {4}, {0x261}},
        {"own turn: concealed kong and added kong",
         "2m 9m9m9m9m R",
         {Meld(MELD_PONG, "RRR")},
         MELDOPT_KONG,
         WINF_SELF_DRAWN,
         2,
         {5, 4},
         {0x081, 0x401}},
        {"four winds: four sets",
         "E SWN",
         {},
         MELDOPT_WIND_SET,
         0,
         4,
         {8, 8, 8, 8},
         {0x311, 0x301, 0x301, 0x301}},
        {"three winds: one set", "E SW", {}, MELDOPT_WIND_SET, 0, 1, {8}, {0x301}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HandInfo h = Hand(c.stones, 0, c.melds);
        h.nFlags = c.handFlags;
        MeldInfo out[8];
        int n = judge.GetMeldOptions(&h, c.flags, out, 8);
        ASSERT_EQ(c.count, n);
        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ(c.types[i], out[i].nType) << i;
            EXPECT_EQ(c.firstCodes[i], out[i].stones[0].nCode) << i;
        }
    }
}

TEST_F(JudgeTest, ClaimOptionsOfTheWildFaceAndTheCallersCapacity)
{
    judge.SetHun(kWild);
    HandInfo h = Hand("R 1m RR R", kWild); // every R is wild
    MeldInfo out[8];
    EXPECT_EQ(0, judge.GetMeldOptions(&h, MELDOPT_CHOW | MELDOPT_PONG | MELDOPT_KONG, out, 8));
    h.nFlags = WINF_SELF_DRAWN;
    EXPECT_EQ(1, judge.GetMeldOptions(&h, MELDOPT_KONG, out, 8));
    judge.SetHun(0);

    // four winds, three dragons and a quad on the player's own turn: six options
    h = Hand("1m ESWN RGB 1m1m1m", 0);
    h.nFlags = WINF_SELF_DRAWN;
    MeldInfo six[7];
    memset(six, 0x77, sizeof six);
    EXPECT_EQ(6, judge.GetMeldOptions(&h, MELDOPT_KONG | MELDOPT_WIND_SET, six, 6));
    EXPECT_EQ(0x77777777, six[6].nType); // nothing past the caller's array
    EXPECT_EQ(4, judge.GetMeldOptions(&h, MELDOPT_KONG | MELDOPT_WIND_SET, six, 4));
}

TEST_F(JudgeTest, FanFileLists)
{
    const char* path = "rules_test_lists.dat";
    FILE* f = fopen(path, "wb");
    fputs("[Info]\r\nVersion=1203\r\n[mode3]\r\ncolor2=  3  7 12\r\n[MODE8]\r\nCOLOR5=5\r\n", f);
    fclose(f);
    CPublicJudge j;
    EXPECT_TRUE(j.LoadFans(path));
    EXPECT_EQ((std::vector<int>{3, 7, 12}), j.GetFanList(3, 2));
    EXPECT_EQ((std::vector<int>{5}), j.GetFanList(8, 5));
    EXPECT_TRUE(j.GetFanList(9, 0).empty());

    f = fopen(path, "wb");
    fputs("[Info]\r\nVersion=1203\r\n", f);
    fclose(f);
    CPublicJudge k;
    EXPECT_FALSE(k.LoadFans(path));
    EXPECT_FALSE(k.LoadFans("no such file.dat"));
    remove(path);
}
}
