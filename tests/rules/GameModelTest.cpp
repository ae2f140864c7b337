// The display-free game model: set-up, wall, seats and winds, a scripted hand of game
// messages (32-bit words, header included) and the messages it must refuse.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <windows.h>

#include <new>
#include <string>
#include <thread>
#include <vector>

#include "core/text/Log.h"
#include "rules/MahJongObj.h"
#include "rules/MahJongPlayer.h"
#include "rules/MahJongTile.h"
#include "rules/PublicJudge.h"

namespace
{
const char* kFans = "rules_test_fans.dat";
const char* kLog = "rules_test_model.log";

void WriteFile(const char* path, const char* text)
{
    FILE* f = fopen(path, "wb");
    ASSERT_TRUE(f != NULL);
    fputs(text, f);
    fclose(f);
}

// The names beside the fan table that start with its own name (its temporary files).
std::vector<std::string> FilesBesideFans()
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((std::string(kFans) + ".*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do
        if (strcmp(fd.cFileName, kFans) != 0) // "name.*" also finds the name itself
            names.push_back(fd.cFileName);
    while (FindNextFileA(h, &fd));
    FindClose(h);
    return names;
}

std::string ReadFile(const char* path)
{
    std::string s;
    FILE* f = fopen(path, "rb");
    if (!f)
        return s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    fclose(f);
    return s;
}

// A game message: id, body length in bytes, body words.
std::vector<int> Msg(int id, std::vector<int> body)
{
    std::vector<int> m = {id, (int)body.size() * 4};
    m.insert(m.end(), body.begin(), body.end());
    m.resize(m.size() + 8, 0); // room past the body, as a receive buffer has
    return m;
}

// A seat whose next move fails as an allocation inside the client's own override would: the
// named operation throws once, after the base has done its part.
struct FailingSeat : CMahJongPlayer
{
    FailingSeat(int chair, int count) : CMahJongPlayer(chair, count) {}
    std::string failing; // the operation that throws next, empty: none
    void Fail(const char* op)
    {
        if (failing == op)
        {
            failing.clear();
            throw std::bad_alloc();
        }
    }
    void ChangeFlower(CMahJongTile* t) override
    {
        CMahJongPlayer::ChangeFlower(t);
        Fail("flower");
    }
    void BuFeng(CMahJongTile* t) override
    {
        CMahJongPlayer::BuFeng(t);
        Fail("bufeng");
    }
    int DrawTile(CMahJongTile* t, int kind) override
    {
        int r = CMahJongPlayer::DrawTile(t, kind);
        Fail("draw");
        return r;
    }
    void DiscardTile(CMahJongTile* t, int flag) override
    {
        CMahJongPlayer::DiscardTile(t, flag);
        Fail("discard");
    }
    int ChiTile(CMahJongTile* c, CMahJongTile** tiles, int from) override
    {
        int r = CMahJongPlayer::ChiTile(c, tiles, from);
        Fail("chow");
        return r;
    }
    int PengTile(CMahJongTile* c, CMahJongTile** tiles, int from) override
    {
        int r = CMahJongPlayer::PengTile(c, tiles, from);
        Fail("pong");
        return r;
    }
    int GangTile(CMahJongTile* c, CMahJongTile** tiles, int n, int from) override
    {
        int r = CMahJongPlayer::GangTile(c, tiles, n, from);
        Fail("kong");
        return r;
    }
    int Fangfeng(CMahJongTile** tiles) override
    {
        int r = CMahJongPlayer::Fangfeng(tiles);
        Fail("windset");
        return r;
    }
};

struct FailingSeatsGame : CMahJongObj
{
    CMahJongPlayer* CreatePlayer(int chair, int count) override
    {
        return new FailingSeat(chair, count);
    }
};

template <class Game> struct GameFixture : ::testing::Test
{
    Game game;

    static MahJongInitParam Param(int kind, int tileSet, int players = 4)
    {
        MahJongInitParam p;
        memset(&p, 0, sizeof p);
        p.nGameKind = kind;
        p.nPlayers = players;
        p.nTileSet = tileSet;
        return p;
    }
    void SetUp() override
    {
        WriteFile(kFans, "[Info]\r\nVersion=1207\r\n[mode0]\r\ncolor0=1 2 3\r\n");
        CPublicJudge::SetFanFilePath(kFans);
        SetDefaultLogPath(kLog);
        MahJongInitParam p = Param(3, 0x7F);
        ASSERT_TRUE(game.InitInstance(&p));
    }
    // Seats in chair order, banker 0, winds dealt, each wall part `stacks` stacks, every tile
    // in the wall.
    void StartHand(int stacks, int dice)
    {
        game.ResetGameData();
        int chairs[4] = {0, 1, 2, 3};
        game.SetGameSeatAndBanker(chairs, 0, TRUE, TRUE);
        game.SetWind(0);
        for (int c = 0; c < 4; ++c)
            game.GetPlayer(c)->m_nWallStacks = stacks;
        for (int i = 0; i < game.m_nWallSize; ++i)
            game.m_pWall[i] = game.m_pTiles[i];
        game.SetWallStart(0, dice);
    }
    bool Logged(const char* text) const { return ReadFile(kLog).find(text) != std::string::npos; }
    CMahJongPlayer* P(int chair) { return game.GetPlayer(chair); }
    CMahJongTile* Draw(int chair, int code, int kind = 0, int fromHead = 1)
    {
        return game.PlayerDrawTile(Msg(0xB017, {chair, kind, fromHead, 0, code}).data());
    }
};
using GameTest = GameFixture<CMahJongObj>;
using FailingSeatTest = GameFixture<FailingSeatsGame>;

TEST_F(GameTest, TileSetsGiveTheWall)
{
    struct Case
    {
        int bits, size;
    };
    for (Case c : {Case{0x1F, 136}, Case{0x7F, 144}, Case{0x3F, 140}, Case{0x07, 108}})
    {
        CMahJongObj g;
        MahJongInitParam p = Param(2, c.bits);
        ASSERT_TRUE(g.InitInstance(&p));
        EXPECT_EQ(c.size, g.m_nWallSize) << c.bits;
    }
    CMahJongObj g;
    MahJongInitParam p = Param(2, 0x3F);
    ASSERT_TRUE(g.InitInstance(&p));
    g.ResetGameData();
    EXPECT_EQ(1, g.GetTileKindInfo(5, 0)->nCopies);
    EXPECT_EQ(0, g.GetTileKindInfo(6, 3)->nCopies);
    EXPECT_EQ(4, g.GetTileKindInfo(4, 2)->nCopies);
    EXPECT_TRUE(g.GetTileKindInfo(4, 3) == NULL);
    EXPECT_EQ(&g.m_KindTable[2], g.GetTileKindInfo(7, 2)); // other kinds read from kind 0's base
    EXPECT_TRUE(g.GetTileKindInfo(6, 15) == NULL);         // past the table
}

TEST_F(GameTest, SetUpFailuresAreFailures)
{
    for (int players : {0, 5, -1})
    {
        CMahJongObj g;
        MahJongInitParam p = Param(3, 0x7F, players);
        EXPECT_FALSE(g.InitInstance(&p)) << players;
    }
    EXPECT_TRUE(Logged("player count 5 refused"));
    CMahJongObj g;
    EXPECT_FALSE(g.InitInstance(NULL));
    // without a fan table the engine, and so the set-up, fails
    remove(kFans);
    CMahJongObj h;
    MahJongInitParam p = Param(3, 0x7F);
    EXPECT_FALSE(h.InitInstance(&p));
    EXPECT_TRUE(Logged("call OnInitInstance() failed!"));
}

TEST_F(GameTest, FanTableVersionAndSum)
{
    EXPECT_EQ(1207, game.m_nFanVersion);
    std::string text = ReadFile(kFans);
    int sum = 0;
    for (char c : text)
        sum += (signed char)c;
    EXPECT_EQ(sum, game.m_nFanSum);
    EXPECT_EQ(3, game.m_pJudge->GetMode()); // game kind 3 sets the mode
    EXPECT_EQ((std::vector<int>{1, 2, 3}), game.m_pJudge->GetFanList(0, 0));
}

TEST_F(GameTest, WallGeometry)
{
    CMahJongObj g;
    MahJongInitParam p = Param(1, 0x1F);
    ASSERT_TRUE(g.InitInstance(&p));
    g.ResetGameData();
    int chairs[4] = {1, 2, 3, 0}; // chair 3 sits in seat 2
    g.SetGameSeatAndBanker(chairs, 1, TRUE, TRUE);
    for (int c = 0; c < 4; ++c)
        g.GetPlayer(c)->m_nWallStacks = 17;
    for (int i = 0; i < 136; ++i)
        g.m_pWall[i] = g.m_pTiles[i];
    EXPECT_EQ(68, g.GetWallOffset(g.GetPlayer(3)));
    EXPECT_EQ(0, g.GetWallOffset(g.GetPlayer(1)));
    // Dice the server sends beyond 12 still count two slots each; a head past the wall is 0.
    const struct
    {
        int dice, head;
    } starts[] = {{13, 94}, {34, 0}, {-40, 0}, {0x7FFFFFFF, 0}};
    for (const auto& st : starts)
    {
        g.SetWallStart(3, st.dice);
        EXPECT_EQ(st.head, g.m_nWallHead) << st.dice;
    }
    g.SetWallStart(3, 7);
    EXPECT_EQ(82, g.m_nWallHead);
    EXPECT_EQ(80, g.m_nWallTail);
    EXPECT_EQ(61, g.m_nLastTileMark); // game kind 1: tail - 19
    // the tail is taken stack by stack backwards, the even position first
    EXPECT_EQ(80, g.GetWallIndex(FALSE, 0));
    EXPECT_EQ(81, g.GetWallIndex(FALSE, 1));
    EXPECT_EQ(78, g.GetWallIndex(FALSE, 2));
    EXPECT_EQ(g.m_pTiles[80], g.TakeWallTile(FALSE, 0));
    EXPECT_EQ(81, g.m_nWallTail);
    g.TakeWallTile(FALSE, 0);
    EXPECT_EQ(78, g.m_nWallTail);
    // the head walks forward to the mark
    g.m_nWallHead = 61;
    EXPECT_FALSE(g.m_nWallExhausted);
    EXPECT_EQ(g.m_pTiles[61], g.TakeWallTile(TRUE, 0));
    EXPECT_TRUE(g.m_nWallExhausted);
    EXPECT_EQ(62, g.m_nWallHead);
    // n counts present tiles: a draw of tile 1 past a gap takes the tile behind the gap,
    // not the empty position reached after passing one tile
    EXPECT_EQ(g.m_pTiles[63], g.TakeWallTile(TRUE, 1));
    EXPECT_EQ(64, g.GetWallIndex(TRUE, 1));
    EXPECT_EQ(g.m_pTiles[64], g.TakeWallTile(TRUE, 1));
    EXPECT_EQ(-1, g.GetWallIndex(TRUE, g.CountWallTiles())); // past the last: no position
}

TEST_F(GameTest, SeatsBankerAndWinds)
{
    // the wild face lasts one hand, in the model and in its rules engine
    ASSERT_TRUE(game.SetHunCode(0x221));
    EXPECT_EQ(0x221, game.m_pJudge->GetHun());
    game.ResetGameData();
    EXPECT_EQ(0, game.GetHunCode());
    EXPECT_EQ(0, game.m_pJudge->GetHun());
    EXPECT_FALSE(game.SetWind(2)); // no banker yet
    EXPECT_EQ(2, game.m_nPrevailingWind);
    EXPECT_TRUE(Logged("SetWind(2)】,banker=-1"));
    int chairs[4] = {2, 0, 3, 1};
    EXPECT_EQ(3, game.SetGameSeatAndBanker(chairs, 3, TRUE, TRUE));
    EXPECT_TRUE(game.SetWind(1));
    EXPECT_EQ(0, P(3)->m_nSeatWind); // banker east
    EXPECT_EQ(1, P(1)->m_nSeatWind);
    EXPECT_EQ(2, P(2)->m_nSeatWind);
    EXPECT_EQ(3, P(0)->m_nSeatWind);
    EXPECT_EQ(0, game.GetNextChair(2));
    EXPECT_EQ(1, game.GetPrevChair(2));
    // chair 0 sits after chair 2: it may chow only chair 2's discards
    EXPECT_TRUE(P(0)->CanClaim(CLAIM_CHOW, 2));
    EXPECT_FALSE(P(0)->CanClaim(CLAIM_CHOW, 1));
    EXPECT_TRUE(P(0)->CanClaim(CLAIM_PONG, 1));
    EXPECT_FALSE(P(0)->CanClaim(CLAIM_PONG, 0));
    EXPECT_TRUE(P(0)->CanClaim(CLAIM_WIN, 0));
    EXPECT_TRUE(P(0)->CanClaim(3, 2)); // any other action: bit of the whole word
    EXPECT_EQ(P(3), game.GetPlayerByWind(4));
    strcpy(P(1)->m_szName, "Hana中文");
    EXPECT_EQ(P(1), game.GetPlayerByName("hANA中文"));
    EXPECT_TRUE(game.GetPlayerByName("hana") == NULL);
    EXPECT_EQ(P(1), game.GetPlayer(5)); // chairs wrap
    EXPECT_TRUE(game.GetPlayer(-1) == NULL);
    // a seat list naming a chair twice or out of range changes nothing
    int bad[4] = {0, 0, 1, 2};
    EXPECT_EQ(3, game.SetGameSeatAndBanker(bad, 0, TRUE, TRUE));
    int bad2[4] = {0, 1, 2, 7};
    EXPECT_EQ(3, game.SetGameSeatAndBanker(bad2, 0, TRUE, TRUE));
    EXPECT_EQ(0, P(2)->m_nSeat);
}

// Times a face has been seen on the table.
static int Seen(const CMahJongObj& g, int code)
{
    return g.m_nSeen[CMahJongObj::GetKindIndex(code)];
}

TEST_F(GameTest, SeenCounts)
{
    EXPECT_FALSE(game.AddShowTileCount(0, 1));
    EXPECT_FALSE(game.AddShowTileCount(0x4F1, 1)); // index 46: outside the tables
    EXPECT_FALSE(game.IsShowTileFull(0x4F1, TRUE));
    for (int f = 0; f < TILE_FACE_COUNT; ++f)
        EXPECT_EQ(0, game.m_nSeen[f]) << f;
    EXPECT_TRUE(game.AddShowTileCount(0x131, 3));
    EXPECT_FALSE(game.IsShowTileFull(0x132, FALSE));
    EXPECT_TRUE(game.IsShowTileFull(0x132, TRUE));
    EXPECT_EQ(0, Seen(game, 0x311));
    EXPECT_EQ(33, CMahJongObj::GetKindIndex(0x421));
    EXPECT_EQ(27, CMahJongObj::GetKindIndex(0x300)); // a face code (copy 0): east
    EXPECT_EQ(31, CMahJongObj::GetKindIndex(0x501)); // kinds above 4: 31 + rank
}

TEST_F(GameTest, WinCircumstances)
{
    StartHand(18, 5);
    // the banker wins on his own first draw
    EXPECT_EQ(WINF_SELF_DRAWN | WINF_BANKER_FIRST | WINF_BANKER, game.WinMode(0, 0, 0x011));
    // a kong replacement drawn at the end of one hand does not mark a win on the next
    // hand's first discard, made before any draw
    Draw(1, 0x211, 4, 0);
    EXPECT_NE(0, game.WinMode(2, 1, 0x211) & WINF_DISCARD_AFTER_KONG);
    StartHand(18, 5);
    EXPECT_EQ(0, game.WinMode(2, 0, 0x011) & WINF_DISCARD_AFTER_KONG);
    // a non-banker wins on the banker's first discard
    Draw(0, 0);
    game.PlayerDiscardTile(Msg(0xB016, {0, 0, 0, 0x011}).data());
    EXPECT_EQ(WINF_FIRST_DISCARD | WINF_BANKER, game.WinMode(2, 0, 0x011));
    // ready states, the restricted self-draw and the last tile of a face
    P(2)->SetTingState(2, 1, 0);
    game.m_pJudge->SetRuleFlags(JUDGE_FLAG_SELF_DRAW_ONE);
    game.m_nFirstTurn[2] = 0;
    EXPECT_EQ(WINF_RESTRICTED_SELF | WINF_TING | WINF_TING2, game.WinMode(2, 2, 0x021));
    EXPECT_TRUE(game.IsSelfDrawOnly(2));
    game.AddShowTileCount(0x021, 3);
    EXPECT_EQ(WINF_LAST_OF_FACE, game.WinMode(1, 1, 0x021) & WINF_LAST_OF_FACE);
    EXPECT_EQ(0, game.WinMode(1, 3, 0x022) & WINF_LAST_OF_FACE);
    EXPECT_EQ(0, game.WinMode(7, 0, 0x011)); // chairs outside the table
}

TEST_F(GameTest, FirstDiscardsOfOneFace)
{
    for (int variant = 0; variant < 2; ++variant)
    {
        StartHand(18, 5);
        for (int c = 0; c < 4; ++c)
            Draw(c, 0);
        Draw(0, 0);
        int codes[4] = {0x301, 0x302, 0x303, variant ? 0x311 : 0x304};
        for (int c = 0; c < 4; ++c)
            game.PlayerDiscardTile(Msg(0xB016, {c, 0, 0, codes[c]}).data());
        EXPECT_EQ(variant ? -1 : 1, game.GetFirstDiscardCount()) << variant;
    }
}

TEST_F(GameTest, CheckParamFromTheHand)
{
    StartHand(18, 5);
    CMahJongPlayer* p = P(0);
    p->m_nHandKnown = 1;
    const int deal[13] = {0x001, 0x011, 0x021, 0x031, 0x041, 0x051, 0x061,
                          0x071, 0x081, 0x101, 0x102, 0x301, 0x302};
    for (int code : deal)
        Draw(0, code);
    HandInfo h;
    memset(&h, 0, sizeof h);
    p->FillCheckParam(&h);
    EXPECT_EQ(13, h.nStoneCount);
    EXPECT_EQ(0, h.stones[0].nCode);
    EXPECT_EQ(0x001, h.stones[1].nCode);
    EXPECT_EQ(0x302, h.stones[13].nCode);
    EXPECT_EQ(0, h.nFlags);
    EXPECT_EQ(0x300, h.nSeatWind);

    Draw(0, 0x303);
    memset(&h, 0, sizeof h);
    p->FillCheckParam(&h);
    EXPECT_EQ(14, h.nStoneCount);
    EXPECT_EQ(0x303, h.stones[0].nCode);
    EXPECT_EQ(0x001, h.stones[1].nCode);
    EXPECT_EQ(WINF_SELF_DRAWN, h.nFlags);
    WinInfo w;
    EXPECT_EQ(0, game.m_pJudge->CheckWin(&h, &w));

    // 14 tiles and no drawn tile (as after a claim): every tile is judged, the last one first,
    // and nothing is written past the stones
    p->m_pDrawnTile = NULL;
    memset(&h, 0x55, sizeof h);
    h.nFlags = 0;
    p->FillCheckParam(&h);
    EXPECT_EQ(14, h.nStoneCount);
    EXPECT_EQ(0x303, h.stones[0].nCode);
    EXPECT_EQ(0x302, h.stones[13].nCode);
    EXPECT_EQ(0, h.nFlags);
    EXPECT_EQ(0, game.m_pJudge->CheckWin(&h, &w));
}

// A whole hand played from game messages; the model's state is checked after every step.
TEST_F(GameTest, AScriptedHand)
{
    StartHand(18, 5);
    EXPECT_EQ(10, game.m_nWallHead);
    EXPECT_EQ(8, game.m_nWallTail);
    P(0)->m_nHandKnown = 1;
    const int deal0[13] = {0x031, 0x041, 0x261, 0x262, 0x181, 0x182, 0x183,
                           0x184, 0x301, 0x302, 0x001, 0x002, 0x501};
    for (int i = 0; i < 13; ++i)
        for (int c = 0; c < 4; ++c)
            ASSERT_TRUE(Draw(c, c == 0 ? deal0[i] : 0) != NULL);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(13, P(c)->GetHandCount());
    EXPECT_EQ(144 - 52, game.CountWallTiles());
    EXPECT_EQ(0, P(1)->GetHandTile(0)->GetCode()); // hidden hands stay hidden

    // the banker draws, lays a flower aside and draws its replacement from the tail
    CMahJongTile* t = Draw(0, 0x121);
    EXPECT_EQ(t, P(0)->m_pDrawnTile);
    t = game.PlayerChangeFlower(Msg(0xB015, {0, 0, 0x501}).data());
    ASSERT_TRUE(t != NULL);
    EXPECT_EQ(0x501, t->GetCode());
    EXPECT_EQ(1, P(0)->GetFlowerCount());
    EXPECT_EQ(13, P(0)->GetHandCount());
    Draw(0, 0x051, 1, 0);
    EXPECT_EQ(14, P(0)->GetHandCount());
    EXPECT_EQ(144 - 54, game.CountWallTiles());

    // a concealed kong of 9 bamboo and its replacement draw
    CMahJongTile* tiles[4] = {NULL, NULL, NULL, NULL};
    EXPECT_TRUE(
        game.PlayerGangTile(Msg(0xB01B, {0, 0, 0x181, 1, 0x181, 0x182, 0x183, 0x184}).data(), tiles,
                            NULL) == NULL);
    EXPECT_EQ(1, P(0)->GetMeldCount());
    EXPECT_EQ(MELD_CONCEALED_KONG, P(0)->m_nMeldTypes[0]);
    EXPECT_EQ(10, P(0)->GetHandCount());
    EXPECT_EQ(0, game.m_nLastKongChair);
    EXPECT_TRUE(game.IsGangTile(0x184));
    EXPECT_EQ(4, Seen(game, 0x181));
    EXPECT_EQ(1, game.m_nOwnTurn[0]); // a concealed kong keeps the turn
    Draw(0, 0x211, 4, 0);
    EXPECT_EQ(4, game.m_nLastDrawKind);
    EXPECT_EQ(11, P(0)->GetHandCount());

    // the banker discards 2 of dots; chair 1 chows it with 3 and 4 of dots
    t = game.PlayerDiscardTile(Msg(0xB016, {0, 0, 0, 0x211}).data());
    ASSERT_TRUE(t != NULL);
    EXPECT_EQ(t, game.m_pCurDiscardTile);
    EXPECT_EQ(0, game.m_nDiscardChair);
    EXPECT_EQ(-1, game.m_nLastKongChair); // a discard clears the last kong
    EXPECT_EQ(1, P(0)->GetDiscardCount());
    EXPECT_EQ(WINF_DISCARD_AFTER_KONG, game.WinMode(1, 0, 0x211) & WINF_DISCARD_AFTER_KONG);
    CMahJongTile* chow[3];
    EXPECT_EQ(t, game.PlayerChiTile(Msg(0xB019, {1, 0, 0x211, 0x211, 0x231, 0x241}).data(), chow));
    EXPECT_EQ(t, chow[0]);
    EXPECT_EQ(0x231, chow[1]->GetCode()); // hidden tiles take their codes
    EXPECT_EQ(0, P(0)->GetDiscardCount());
    EXPECT_EQ(11, P(1)->GetHandCount());
    EXPECT_EQ(MELD_CHOW, P(1)->m_nMeldTypes[0]);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(0, game.m_nFirstTurn[c]);

    // chair 1 discards 7 of dots; the banker pongs it
    t = game.PlayerDiscardTile(Msg(0xB016, {1, 0, 0, 0x263}).data());
    ASSERT_TRUE(t != NULL);
    EXPECT_EQ(0x263, t->GetCode());
    EXPECT_EQ(10, P(1)->GetHandCount());
    CMahJongTile* pong[3];
    EXPECT_EQ(t, game.PlayerPengTile(Msg(0xB01A, {0, 0, 0x263, 0x261, 0x262, 0x263}).data(), pong));
    EXPECT_EQ(2, P(0)->GetMeldCount());
    EXPECT_EQ(MELD_PONG, P(0)->m_nMeldTypes[1]);
    EXPECT_EQ(8, P(0)->GetHandCount());
    EXPECT_EQ(3, Seen(game, 0x261));

    // the banker discards, chair 1 draws and discards
    game.PlayerDiscardTile(Msg(0xB016, {0, 0, 0, 0x121}).data());
    EXPECT_EQ(7, P(0)->GetHandCount());
    Draw(1, 0);
    game.PlayerDiscardTile(Msg(0xB016, {1, 0, 0, 0x071}).data());

    // the banker draws the fourth 7 of dots and adds it to the pong, then draws from the tail
    Draw(0, 0x264);
    EXPECT_TRUE(
        game.PlayerGangTile(Msg(0xB01B, {0, 0, 0x264, 2, 0, 0, 0, 0}).data(), tiles, NULL) == NULL);
    EXPECT_EQ(MELD_KONG, P(0)->m_nMeldTypes[1]);
    EXPECT_EQ(2, P(0)->GetMeldCount());
    EXPECT_EQ(P(0)->FindGangTile(0x264), tiles[0]);
    EXPECT_EQ(4, Seen(game, 0x261));
    Draw(0, 0x003, 4, 0);
    EXPECT_EQ(8, P(0)->GetHandCount());

    // ... and wins on the kong's replacement
    int mode = game.WinMode(0, 0, 0x003);
    EXPECT_EQ(WINF_KONG_REPLACEMENT | WINF_SELF_DRAWN | WINF_BANKER, mode);
    HandInfo h;
    memset(&h, 0, sizeof h);
    P(0)->FillCheckParam(&h);
    h.nFlags = mode;
    EXPECT_EQ(0x003, h.stones[0].nCode);
    EXPECT_EQ(2, h.nMeldCount);
    EXPECT_EQ(1, h.nExposedKongs);
    EXPECT_EQ(1, h.nConcealedKongs);
    EXPECT_EQ(1, h.nFlowerCount);
    WinInfo w;
    ASSERT_EQ(0, game.m_pJudge->CheckWin(&h, &w));
    EXPECT_EQ(1, w.fans[6]); // kong then win
    EXPECT_EQ(2, w.nDeclaredMelds);
}

TEST_F(GameTest, MalformedMessagesAreLoggedAndIgnored)
{
    StartHand(18, 5);
    P(0)->m_nHandKnown = 1;
    for (int i = 0; i < 13; ++i)
        Draw(0, 0x001 + (i % 4) + ((i / 4) << 4));
    const int wall = game.CountWallTiles();
    CMahJongTile* tiles[4];

    std::vector<int> shortBody = Msg(0xB017, {0, 0, 1});
    EXPECT_TRUE(game.PlayerDrawTile(shortBody.data()) == NULL);
    EXPECT_TRUE(Logged("PlayerDrawTile】body of 12 bytes"));
    EXPECT_TRUE(Draw(7, 0) == NULL);
    EXPECT_TRUE(Logged("PlayerDrawTile】chair 7 refused"));
    EXPECT_TRUE(Draw(-2, 0) == NULL);
    EXPECT_TRUE(game.PlayerDrawTile(Msg(0xB017, {1, 0, 1, 100000, 0}).data()) == NULL);
    EXPECT_TRUE(game.PlayerDrawTile(Msg(0xB017, {1, 0, 0, -5, 0}).data()) == NULL);
    EXPECT_TRUE(Logged("wall index 100000"));
    EXPECT_TRUE(game.PlayerDrawTile(Msg(0xB017, {1, 0, 1, 0, 0x7F1}).data()) == NULL);
    EXPECT_EQ(wall, game.CountWallTiles());
    EXPECT_EQ(0, P(1)->GetHandCount());

    // claims without a discard
    EXPECT_TRUE(game.PlayerChiTile(Msg(0xB019, {1, 0, 0x211, 0x211, 0x231, 0x241}).data(), tiles) ==
                NULL);
    EXPECT_TRUE(
        game.PlayerPengTile(Msg(0xB01A, {1, 0, 0x211, 0x211, 0x212, 0x213}).data(), tiles) == NULL);
    EXPECT_TRUE(
        game.PlayerGangTile(Msg(0xB01B, {1, 0, 0x211, 0, 0x211, 0x212, 0x213, 0x214}).data(), tiles,
                            NULL) == NULL);
    EXPECT_TRUE(Logged("PlayerChiTile】no discard to claim"));
    // a discard of a tile the known hand does not hold; a code that is no tile
    EXPECT_TRUE(game.PlayerDiscardTile(Msg(0xB016, {0, 0, 0, 0x281}).data()) == NULL);
    EXPECT_TRUE(game.PlayerDiscardTile(Msg(0xB016, {0, 0, 0, 0x010}).data()) == NULL);
    EXPECT_EQ(13, P(0)->GetHandCount());
    // an added kong without a pong, a concealed kong the hand does not hold
    EXPECT_TRUE(
        game.PlayerGangTile(Msg(0xB01B, {0, 0, 0x001, 2, 0, 0, 0, 0}).data(), tiles, NULL) == NULL);
    EXPECT_TRUE(
        game.PlayerGangTile(Msg(0xB01B, {0, 0, 0x181, 1, 0x181, 0x182, 0x183, 0x184}).data(), tiles,
                            NULL) == NULL);
    EXPECT_EQ(0, P(0)->GetMeldCount());
    EXPECT_EQ(13, P(0)->GetHandCount());
    // a chow whose codes do not include the claimed tile takes nothing
    game.PlayerDiscardTile(Msg(0xB016, {0, 0, 0, 0x001}).data());
    EXPECT_TRUE(game.PlayerChiTile(Msg(0xB019, {1, 0, 0x001, 0x011, 0x021, 0x031}).data(), tiles) ==
                NULL);
    EXPECT_EQ(1, P(0)->GetDiscardCount());
    // an empty wall: nothing to draw, nothing dereferenced
    for (int i = 0; i < game.m_nWallSize; ++i)
        game.m_pWall[i] = NULL;
    EXPECT_TRUE(Draw(2, 0) == NULL);
    EXPECT_TRUE(Logged("wall index 0, 0 tiles present"));
    EXPECT_TRUE(game.TakeWallTile(TRUE, 0) == NULL);
    // a full hand refuses a fifteenth tile
    for (int i = 0; i < game.m_nWallSize; ++i)
        game.m_pWall[i] = game.m_pTiles[i];
    Draw(0, 0x211);
    Draw(0, 0x212);
    ASSERT_EQ(14, P(0)->GetHandCount());
    const int before = game.CountWallTiles();
    EXPECT_TRUE(Draw(0, 0x213) == NULL);
    EXPECT_EQ(14, P(0)->GetHandCount());
    EXPECT_EQ(before, game.CountWallTiles());
    EXPECT_TRUE(Logged("chair 0: hand full"));
}

int ByteSum(const std::string& bytes)
{
    int sum = 0;
    for (char c : bytes)
        sum += (signed char)c;
    return sum;
}

TEST_F(GameTest, FanTableFromTheServer)
{
    const std::string table = "[Info]\r\nVersion=1300\r\n[mode1]\r\ncolor1=4 5\r\n";
    const int sum = ByteSum(table);
    EXPECT_TRUE(game.SetFanTree(1300, sum, table.data(), (int)table.size()));
    EXPECT_EQ(1300, game.m_nFanVersion);
    EXPECT_EQ(sum, game.m_nFanSum);
    EXPECT_EQ(table, ReadFile(kFans));
    EXPECT_EQ((std::vector<int>{4, 5}), game.m_pJudge->GetFanList(1, 1));
    EXPECT_TRUE(game.m_pJudge->GetFanList(0, 0).empty()); // the old lists are gone
    EXPECT_TRUE(game.SetFanTree(1300, sum, table.data(), (int)table.size()));
    EXPECT_EQ(2u, game.m_pJudge->GetFanList(1, 1).size()); // no duplicates after a reload
    EXPECT_TRUE(FilesBesideFans().empty());                // nothing left beside it

    // What does not load, or does not match its sum, never replaces the table in use: the
    // file, the lists, the version and the sum stay, and the game goes on with them.
    struct Bad
    {
        const char* what;
        std::string bytes;
        int sumDelta;
        const char* logged;
    };
    const std::string bare = "[Info]\r\nVersion=1301\r\n";
    const Bad bad[] = {
        {"eight zero bytes as the whole body", std::string(), 0, "0 bytes refused"},
        {"zero bytes as the table", std::string(8, '\0'), 0, "has no lists"},
        {"a table without lists", bare, 0, "has no lists"},
        {"a torn table", table.substr(0, 10), 0, "has no lists"},
        {"a sum that does not agree", table + "\r\n", 1, "differs from the announced"},
    };
    for (const Bad& c : bad)
    {
        std::vector<int> msg = {0xB004, 8 + (int)c.bytes.size(), 1310,
                                ByteSum(c.bytes) + c.sumDelta};
        msg.resize(4 + (c.bytes.size() + 3) / 4 + 2, 0);
        memcpy(&msg[4], c.bytes.data(), c.bytes.size());
        // as the frame hands the message on: the bytes from word 4, the body less 8
        EXPECT_FALSE(game.SetFanTree(msg[2], msg[3], &msg[4], msg[1] - 8)) << c.what;
        EXPECT_EQ(table, ReadFile(kFans)) << c.what;
        EXPECT_EQ(1300, game.m_nFanVersion) << c.what;
        EXPECT_EQ(sum, game.m_nFanSum) << c.what;
        EXPECT_EQ((std::vector<int>{4, 5}), game.m_pJudge->GetFanList(1, 1)) << c.what;
        EXPECT_TRUE(Logged(c.logged)) << c.what;
        EXPECT_TRUE(FilesBesideFans().empty()) << c.what;
    }

    // the next start still loads the kept table
    {
        CMahJongObj next;
        MahJongInitParam p = Param(3, 0x7F);
        ASSERT_TRUE(next.InitInstance(&p));
        EXPECT_EQ((std::vector<int>{4, 5}), next.m_pJudge->GetFanList(1, 1));
        EXPECT_EQ(1300, next.m_nFanVersion);
        EXPECT_EQ(sum, next.m_nFanSum);
    }

    // a length longer than a fan table can be, or no bytes, is refused
    EXPECT_FALSE(game.SetFanTree(1302, 1, bare.data(), 64 << 20));
    EXPECT_FALSE(game.SetFanTree(1302, 1, NULL, 8));
    EXPECT_EQ(table, ReadFile(kFans));
    EXPECT_EQ(1300, game.m_nFanVersion);
}

// A fans.dat that someone holds open (a virus scan, a second table program reading it) is
// replaced once it is let go, if that happens within the update's tries. Nothing of the update
// is left behind.
TEST_F(GameTest, FanTableHeldOpenForAMomentIsStillReplaced)
{
    const std::string table = "[Info]\r\nVersion=1300\r\n[mode1]\r\ncolor1=4 5\r\n";
    HANDLE held = CreateFileA(kFans, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    // Let go from another thread while the update runs on this one, well inside the two
    // seconds its tries span; on a machine too slow to try before that, the first try
    // simply succeeds.
    std::thread letGo(
        [held]
        {
            Sleep(300);
            CloseHandle(held);
        });
    const BOOL replaced = game.SetFanTree(1300, ByteSum(table), table.data(), (int)table.size());
    letGo.join();
    EXPECT_TRUE(replaced);
    EXPECT_EQ(table, ReadFile(kFans));
    EXPECT_EQ(1300, game.m_nFanVersion);
    EXPECT_EQ((std::vector<int>{4, 5}), game.m_pJudge->GetFanList(1, 1));
    EXPECT_TRUE(FilesBesideFans().empty());
}

// A table the server sent that cannot be written within the tries (the file held for longer,
// a folder that is not there) ends the program with exit code 0.
TEST_F(GameTest, FanTableThatCannotBeWrittenEndsTheProgram)
{
    const std::string other = "[Info]\r\nVersion=1303\r\n[mode2]\r\ncolor0=9\r\n";
    {
        SCOPED_TRACE("held for longer than the tries");
        EXPECT_EXIT(
            {
                HANDLE held =
                    CreateFileA(kFans, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
                if (held != INVALID_HANDLE_VALUE)
                    game.SetFanTree(1303, ByteSum(other), other.data(), (int)other.size());
                exit(3); // not reached
            },
            testing::ExitedWithCode(0), "");
    }
    {
        SCOPED_TRACE("no such folder");
        EXPECT_EXIT(
            {
                CPublicJudge::SetFanFilePath("no_such_folder/deeper/fans.dat");
                game.SetFanTree(1303, ByteSum(other), other.data(), (int)other.size());
                exit(3); // not reached
            },
            testing::ExitedWithCode(0), "");
    }
    // Said in the log; nothing of the updates is left, and the table on disk is not the new one.
    EXPECT_TRUE(Logged("cannot be written, the program ends"));
    EXPECT_TRUE(FilesBesideFans().empty());
    EXPECT_EQ(std::string::npos, ReadFile(kFans).find("Version=1303"));
}

// Two table programs (here two games on two threads) updating the one fans.dat at once each
// write a file of their own: neither removes the other's, both updates go through.
TEST_F(GameTest, TwoUpdatesAtOnceDoNotCollide)
{
    CMahJongObj second;
    MahJongInitParam p = Param(3, 0x7F);
    ASSERT_TRUE(second.InitInstance(&p));
    const std::string a =
        "[Info]\r\nVersion=1400\r\n[mode1]\r\ncolor1=4 5\r\n" + std::string(200000, ';') + "\r\n";
    const std::string b =
        "[Info]\r\nVersion=1401\r\n[mode1]\r\ncolor1=6 7\r\n" + std::string(200000, ';') + "\r\n";
    for (int round = 0; round < 5; ++round)
    {
        BOOL first = FALSE, other = FALSE;
        std::thread t([&]
                      { other = second.SetFanTree(1401, ByteSum(b), b.data(), (int)b.size()); });
        first = game.SetFanTree(1400, ByteSum(a), a.data(), (int)a.size());
        t.join();
        EXPECT_TRUE(first) << round;
        EXPECT_TRUE(other) << round;
        const std::string now = ReadFile(kFans);
        EXPECT_TRUE(now == a || now == b) << round;
        EXPECT_TRUE(FilesBesideFans().empty()) << round;
    }
}
}

// A game message whose handling throws past the model's checks (here: a seat's override that
// fails to allocate) is logged with the action's line and its progress number; the action
// returns what it has and the hand plays on with the next message.
TEST_F(FailingSeatTest, AnActionThatThrowsIsLoggedAndTheHandPlaysOn)
{
    struct Case
    {
        const char* op;   // the seat operation that throws
        const char* line; // the log line
        int result;       // the code of the tile returned (0: none), or the wind set's kind
    } cases[] = {
        {"draw", "[exception] CMahJongObj::PlayerDrawTile()", 0x221},
        {"discard", "[exception] CMahJongObj::PlayerDiscardTile() nLine = 4", 0x221},
        {"flower", "[exception] CMahJongObj::PlayerChangeFlower()", 0x501},
        {"bufeng", "[exception] CMahJongObj::PlayerBuFeng()", 0x311},
        {"windset", "[exception] CMahJongObj::PlayerFangfeng() nLine = 4", 3},
        {"chow", "[exception] CMahJongObj::PlayerChiTile() nLine = 4", 0x221},
        {"pong", "[exception] CMahJongObj::PlayerPengTile() nLine = 3", 0},
        {"kong", "[exception] CMahJongObj::PlayerGangTile() Line = 9", 0x221},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.op);
        DeleteFileA(kLog);
        StartHand(18, 5);
        const int deal[2][13] = {
            {0x001, 0x011, 0x021, 0x031, 0x041, 0x051, 0x061, 0x071, 0x081, 0x301, 0x311, 0x321,
             0x501},
            {0x201, 0x211, 0x231, 0x222, 0x223, 0x224, 0x101, 0x111, 0x121, 0x131, 0x141, 0x151,
             0x161},
        };
        for (int chair = 0; chair < 2; ++chair)
        {
            P(chair)->m_nHandKnown = 1;
            for (int i = 0; i < 13; ++i)
                ASSERT_TRUE(Draw(chair, deal[chair][i]) != NULL);
        }
        FailingSeat* banker = static_cast<FailingSeat*>(P(0));
        FailingSeat* next = static_cast<FailingSeat*>(P(1));
        const std::string op = c.op;
        CMahJongTile* tiles[4] = {NULL, NULL, NULL, NULL};
        int got = -1;
        auto code = [](CMahJongTile* t) { return t ? t->GetCode() : 0; };
        if (op == "flower" || op == "bufeng" || op == "windset")
        {
            banker->failing = op;
            if (op == "flower")
                got = code(game.PlayerChangeFlower(Msg(0xB015, {0, 0, 0x501}).data()));
            else if (op == "bufeng")
                got = code(game.PlayerBuFeng(Msg(0xB0A2, {0, 0, 0x311}).data()));
            else
                got = game.PlayerFangfeng(Msg(0xB0A1, {0, 0, 0x301, 0x311, 0x321}).data(), tiles);
        }
        else
        {
            // The banker draws 3 of dots and discards it; chair 1 may claim it.
            banker->failing = op == "draw" ? "draw" : "";
            CMahJongTile* drawn = Draw(0, 0x221);
            if (op == "draw")
                got = code(drawn);
            ASSERT_TRUE(drawn != NULL);
            banker->failing = op == "discard" ? "discard" : "";
            CMahJongTile* d = game.PlayerDiscardTile(Msg(0xB016, {0, 0, 0, 0x221}).data());
            if (op == "discard")
                got = code(d);
            ASSERT_TRUE(d != NULL);
            const bool claim = op == "chow" || op == "pong" || op == "kong";
            next->failing = claim ? op : "";
            if (op == "chow")
                got = code(game.PlayerChiTile(
                    Msg(0xB019, {1, 0, 0x221, 0x211, 0x221, 0x231}).data(), tiles));
            else if (op == "pong")
                got = code(game.PlayerPengTile(
                    Msg(0xB01A, {1, 0, 0x221, 0x221, 0x222, 0x223}).data(), tiles));
            else if (op == "kong")
                got = code(game.PlayerGangTile(
                    Msg(0xB01B, {1, 0, 0x221, 0, 0x221, 0x222, 0x223, 0x224}).data(), tiles, NULL));
        }
        EXPECT_EQ(c.result, got);
        EXPECT_TRUE(Logged(c.line)) << ReadFile(kLog);
        // The hand plays on: the next seat draws and discards, as the next messages say.
        const int player = op == "chow" || op == "pong" || op == "kong" ? 2 : 1;
        ASSERT_TRUE(next->failing.empty() && banker->failing.empty());
        P(player)->m_nHandKnown = 1;
        ASSERT_TRUE(Draw(player, 0x401) != NULL);
        EXPECT_TRUE(game.PlayerDiscardTile(Msg(0xB016, {player, 0, 0, 0x401}).data()) != NULL);
        EXPECT_EQ(player, game.m_nDiscardChair);
    }
}
