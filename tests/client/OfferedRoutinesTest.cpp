// Operations the table offers but does not call itself (moving hands and walls by fractional
// offsets, the hand as text, the other hands-shown layout, the revealed marked wall tiles of
// game kind 6, the claim choice at the theme's point), and the discard grid of game kind 1.
#include "ClientTestSupport.h"
#include "support/LogCapture.h"
#include "table/MeldChoice.h"

#include <cmath>
#include <set>
#include <utility>

using namespace clienttest;

namespace
{
const std::vector<int> kHand = {0x011, 0x021, 0x031, 0x111, 0x121, 0x131, 0x211,
                                0x221, 0x231, 0x301, 0x302, 0x401, 0x402};

void Dealt(ClientTable& t, int kind = 3)
{
    t.Open(kind);
    t.game->OnGameRule(RuleMsg(0).data());
    t.Seat();
    t.CreateSurface();
    t.NewHand();
    std::vector<int> codes = kHand;
    codes.push_back(0x403);
    t.Deal(codes);
}
} // namespace

TEST(OfferedRoutines, HandAndWallsMoveByRoundedOffsets)
{
    ClientTable t;
    Dealt(t);
    CMahjongClientPlayer* me = t.game->LocalPlayer();
    ASSERT_GT(me->m_nHandCount, 0);
    auto places = [me]()
    {
        std::set<std::pair<int, int>> out;
        for (int i = 0; i < me->m_nHandCount; ++i)
            out.insert({ClientTile(me->m_pHand[i])->m_nX, ClientTile(me->m_pHand[i])->m_nY});
        return out;
    };
    const auto slots = places();
    CMahjongClientTile* tile = ClientTile(me->m_pHand[0]);
    const int x = tile->m_nX, y = tile->m_nY;
    me->MoveHandBy(2.6, -1.4);
    EXPECT_EQ(x + 3, tile->m_nX);
    EXPECT_EQ(y - 1, tile->m_nY);
    me->MoveHandBy(std::nan(""), 1e9); // not a number, far off: nothing moves
    EXPECT_EQ(x + 3, tile->m_nX);
    EXPECT_EQ(y - 1, tile->m_nY);

    // Every wall moves, then each seat is laid out again (the hand back at its slots).
    CMahjongClientTile* wallTile = nullptr;
    for (int i = 0; i < GAME_TILES && !wallTile; ++i)
        wallTile = ClientTile(t.game->m_pWall[i]);
    ASSERT_NE(wallTile, nullptr);
    const int wx = wallTile->m_nX, wy = wallTile->m_nY;
    t.game->MoveWallsBy(-4.5, 10.2);
    EXPECT_EQ(wx - 5, wallTile->m_nX); // halves round away from zero
    EXPECT_EQ(wy + 10, wallTile->m_nY);
    EXPECT_EQ(slots, places());
}

// The three handlers that take a message and do nothing with it leave the table as it was.
TEST(OfferedRoutines, TheEmptyHandlersLeaveTheTableAsItWas)
{
    ClientTable t;
    Dealt(t);
    CMahJongClient* game = t.game;
    auto state = [game]()
    {
        std::vector<int> s = {(int)game->m_dwRequestSerial, (int)game->m_dwRequestFlags,
                              game->GetIndicatorView(), game->m_nClientState};
        for (int c = 0; c < 4; ++c)
        {
            CMahjongClientPlayer* p = game->Seat(c);
            s.push_back(p->m_nHandCount);
            for (int i = 0; i < p->m_nHandCount; ++i)
                s.push_back(p->m_pHand[i]->GetCode());
        }
        return s;
    };
    const std::vector<int> before = state();
    // A request for the local chair, which OnRequest would play.
    const std::vector<int> m = {0xB014, 12, 0, 9, 0x20, 0, 0, 0};
    for (void (CMahJongClient::*handler)(const int*) :
         {&CMahJongClient::IgnoreMessage, &CMahJongClient::IgnoreMessage2,
          &CMahJongClient::IgnoreMessage3})
    {
        (game->*handler)(m.data());
        EXPECT_EQ(before, state());
    }
}

TEST(OfferedRoutines, HandTextNamesTheTiles)
{
    ClientTable t;
    Dealt(t);
    CMahjongClientPlayer* me = t.game->LocalPlayer();
    snprintf(me->m_szName, PLAYER_NAME_SIZE, "%s", "amy");
    std::string text = me->HandText();
    std::string expected = "我(amy)手中的牌:";
    for (int i = 0; i < me->m_nHandCount; ++i)
        expected += me->m_pHand[i]->GetShortName();
    EXPECT_EQ(expected, text);
    EXPECT_GT(text.size(), strlen("我(amy)手中的牌:"));
}

TEST(OfferedRoutines, HandsShownFromTheOtherResultLayout)
{
    ClientTable t;
    Dealt(t);
    // Chairs in words 3-6 (here in the order 2, 0, 3, 1), the winning tile in word 11, the
    // counts from word 23, the codes from word 27 in blocks of 20 words.
    std::vector<int> m(27 + 80 + 8, 0);
    m[0] = 0xB0A3;
    m[1] = (27 + 80 - 2) * 4;
    const int chairs[4] = {2, 0, 3, 1};
    for (int i = 0; i < 4; ++i)
        m[3 + i] = chairs[i];
    m[11] = 0x131;
    // Chair 0, the banker (block 1), shows a winning hand of 14, the winning tile amid it.
    const int winning[14] = {0x011, 0x012, 0x013, 0x131, 0x121, 0x111, 0x211,
                             0x221, 0x231, 0x301, 0x302, 0x303, 0x401, 0x402};
    m[23 + 1] = 14;
    for (int k = 0; k < 14; ++k)
        m[27 + 20 * 1 + k] = winning[k];
    // Chair 1 (block 3) shows 13.
    m[23 + 3] = 13;
    for (int k = 0; k < 13; ++k)
        m[27 + 20 * 3 + k] = kHand[k];
    t.game->OnHandsShown(m.data());

    CMahjongClientPlayer* p0 = t.game->Seat(0);
    ASSERT_EQ(14, p0->m_nHandCount);
    EXPECT_TRUE(p0->m_nHandKnown);
    EXPECT_EQ(0x131, p0->m_pHand[13]->GetCode() & 0xFFF) << "the winning tile goes last";
    EXPECT_EQ(p0->GetView() + TILE_VIEW_FACEUP, ClientTile(p0->m_pHand[0])->m_nView);
    EXPECT_EQ(0, t.game->Seat(3)->m_nHandKnown) << "chair 3 shows nothing";
    CMahjongClientPlayer* p1 = t.game->Seat(1);
    ASSERT_EQ(13, p1->m_nHandCount);
    EXPECT_EQ(p1->GetView() + TILE_VIEW_FACEUP, ClientTile(p1->m_pHand[5])->m_nView);

    // A count past its block is refused and logged; the hand stays.
    m[23 + 3] = 21;
    LogCapture log;
    t.game->Seat(1)->ShowHand(m.data(), (int)m.size() - 8);
    EXPECT_TRUE(log.Contains("【CMahjongClientPlayer::ShowHand】chair 1: count 21 refused"));
    EXPECT_EQ(13, p1->m_nHandCount);
}

TEST(OfferedRoutines, MarkedWallTilesOfKindSixShowInPlace)
{
    for (int kind : {3, 6})
    {
        SCOPED_TRACE(kind);
        ClientTable t;
        Dealt(t, kind);
        CMahJongTile* marked = nullptr;
        int slot = -1;
        for (int i = 0; i < GAME_TILES && !marked; ++i)
            if (t.game->m_pWall[i])
                marked = t.game->m_pWall[slot = i];
        ASSERT_NE(marked, nullptr);
        marked->m_nMarked = 1;
        CMahjongClientTile* ct = ClientTile(marked);
        const int x = ct->m_nX, y = ct->m_nY, view = ct->m_nView;
        t.game->RevealMarkedWallTiles();
        if (kind == 6)
        {
            EXPECT_EQ(view + 4, ct->m_nView) << "a wall view v + 12 becomes the discard view v + 16";
            EXPECT_EQ(x, ct->m_nX);
            EXPECT_EQ(y, ct->m_nY);
        }
        else
            EXPECT_EQ(view, ct->m_nView);
        EXPECT_EQ(marked, t.game->m_pWall[slot]);
    }
}

TEST(OfferedRoutines, ClaimChoiceAtTheThemePointAddsTheFirstTileOffsetOnce)
{
    ClientTable t;
    t.Open(3);
    CMeldChoice choice(t.game);
    MeldInfo pong;
    memset(&pong, 0, sizeof pong);
    pong.nType = MELD_PONG;
    for (int i = 0; i < 3; ++i)
        pong.stones[i].nCode = 0x241 + i;
    choice.SetAtThemePoint(&pong);
    int w, h, e;
    GetTileSize(19, &w, &h, &e);
    const POINT first = t.theme.m_ptShowGroupFirstTile[0];
    EXPECT_EQ(first.x + 50, choice.GetTile(0)->m_nX);
    EXPECT_EQ(first.y + 5, choice.GetTile(0)->m_nY);
    EXPECT_EQ(first.x + 50 + 2 * w, choice.GetTile(2)->m_nX);
    EXPECT_EQ(0, choice.m_nX);
    EXPECT_TRUE(choice.m_bVisible);
}

TEST(OfferedRoutines, GameKindOneKeepsItsSixByFiveDiscardGridWhenPainted)
{
    ClientTable t;
    Dealt(t, 1);
    CMahjongClientPlayer* me = t.game->LocalPlayer();
    for (int i = 0; i < 8; ++i)
    {
        CMahJongTile* tile = t.game->TakeWallTile(FALSE, 0);
        ASSERT_NE(tile, nullptr);
        tile->SetCode(0x011);
        me->AddDiscardTile(tile);
    }
    t.view.RenderLayers(LAYER_ALL, NULL); // the painter sets the grid before it paints
    EXPECT_EQ(6, me->m_nDiscardColumns);
    EXPECT_EQ(5, me->m_nDiscardRows);
    int x0, y0, x6, y6;
    me->GetDiscardPos(0, &x0, &y0);
    me->GetDiscardPos(6, &x6, &y6);
    EXPECT_EQ(x0, x6) << "the seventh discard starts the second row";
    EXPECT_NE(y0, y6);
}
