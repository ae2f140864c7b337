// The client seat: views, hand slots, discards, the hit test, enabling tiles, and the game
// actions with the animations and message holds they start.
#include "TableHarness.h"

using namespace tabletest;

namespace
{

std::vector<int> LocalHand()
{
    // 1-9 characters, east x2, red dragon x2: a sorted hand is easy to read.
    return {0x001, 0x011, 0x021, 0x031, 0x041, 0x051, 0x061,
            0x071, 0x081, 0x301, 0x302, 0x401, 0x402};
}

TEST(Seat, ViewsFollowTheLocalSeatAndThePlayerCount)
{
    Harness h;
    h.StartGame();
    struct Row
    {
        int players, mySeat, seat, view;
    };
    const Row rows[] = {
        {4, 2, 3, 2}, {4, 2, 0, 1}, {4, 2, 1, 0}, {4, 2, 2, 3}, {4, 0, 1, 2}, {4, 0, 3, 0},
        {2, 0, 1, 1}, {2, 1, 1, 3}, {3, 0, 1, 2}, {3, 0, 2, 0}, {3, 1, 0, 0},
    };
    for (const Row& r : rows)
    {
        CMahjongClientPlayer* p = h.game.Seat(0);
        h.game.m_Param.nPlayers = r.players;
        p->m_nSeat = r.seat;
        p->CalcViewPos(r.mySeat);
        EXPECT_EQ(r.view, p->GetView())
            << r.players << " players, me " << r.mySeat << ", seat " << r.seat;
    }
}

TEST(Seat, FourteenTilesFillEverySlotThirteenLeaveTheDrawnSlotEmpty)
{
    Harness h;
    h.StartGame();
    h.Deal(LocalHand());
    CMahjongClientPlayer* me = h.game.Seat(0);
    ASSERT_EQ(3, me->GetView());
    int x0, y0, x1, y1, x13, y13;
    ASSERT_TRUE(me->GetHandSlotPos(0, &x0, &y0, 3));
    ASSERT_TRUE(me->GetHandSlotPos(1, &x1, &y1, 3));
    ASSERT_TRUE(me->GetHandSlotPos(13, &x13, &y13, 3));
    int xx, yy;
    EXPECT_FALSE(me->GetHandSlotPos(14, &xx, &yy, 3));
    const int W = h.theme.m_sTileSize[3].cx;
    EXPECT_EQ(h.theme.m_ptHand[3].x, x13);
    EXPECT_EQ(x1 + W - 1 + 5, x0); // the drawn-tile slot stands apart
    // 13 tiles: slots 1..13, slot 0 empty, sorted from the row's start.
    std::vector<int> xs;
    for (int i = 0; i < me->m_nHandCount; ++i)
        xs.push_back(ClientTile(me->m_pHand[i])->m_nX);
    EXPECT_EQ(x13, xs.front());
    EXPECT_EQ(x1, xs.back());
    EXPECT_EQ(0x001, me->m_pHand[0]->m_nCode);
    // The draw of a fourteenth tile lands in slot 0.
    CMahJongTile* t = h.game.PlayerDrawTile(Msg(0xB017, {0, 0, 1, 0, 0x012}).data());
    ASSERT_TRUE(t != NULL);
    h.RunAnimations();
    EXPECT_EQ(x0, ClientTile(t)->m_nX);
    EXPECT_EQ(y0, ClientTile(t)->m_nY);
    EXPECT_EQ(3, ClientTile(t)->m_nView);
}

TEST(Seat, DiscardsStackInLayersAndThePainterStopsAtFortyEight)
{
    Harness h;
    h.StartGame();
    h.CreateSurface();
    CMahjongClientPlayer* me = h.game.Seat(0);
    for (int i = 0; i < 48; ++i)
    {
        h.game.m_pTiles[i]->SetCode(0x011);
        ASSERT_TRUE(me->AddDiscardTile(h.game.m_pTiles[i]));
    }
    EXPECT_FALSE(me->AddDiscardTile(h.game.m_pTiles[48])); // the model keeps 48
    me->LayoutDiscardsAndMelds();
    // 11 x 2 per layer for the bottom seat: index 22 lies on index 0, one edge higher.
    int x0, y0, x22, y22, x48, y48;
    me->GetDiscardPos(0, &x0, &y0);
    me->GetDiscardPos(22, &x22, &y22);
    EXPECT_EQ(x0, x22);
    EXPECT_EQ(y0 - h.theme.m_sTileSize[19].edge, y22);
    EXPECT_TRUE(me->GetDiscardPos(48, &x48, &y48)); // a 49th would still be placed
    // Only the last one is still: the others are "moving" and left to the animation layer.
    for (int i = 0; i < 47; ++i)
        ClientTile(me->m_pDiscards[i])->m_dwAnimId = 1;
    HDC dc = h.view.GetBackDC();
    RECT all = {0, 0, h.width, h.height};
    FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    me->PaintTiles(dc);
    CMahjongClientTile* last = ClientTile(me->m_pDiscards[47]);
    CMahjongClientTile* first = ClientTile(me->m_pDiscards[0]);
    EXPECT_TRUE(Near(fixture::kIvory, GetPixel(dc, last->m_nX + 3, last->m_nY + 3), 40));
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, first->m_nX + 3, first->m_nY + first->m_nHeight - 3));
    for (int i = 0; i < 47; ++i)
        ClientTile(me->m_pDiscards[i])->m_dwAnimId = 0;
}

TEST(Seat, HitTestReachesSixteenPixelsAboveTheHand)
{
    Harness h;
    h.StartGame();
    h.Deal(LocalHand());
    CMahjongClientPlayer* me = h.game.Seat(0);
    CMahjongClientTile* t = ClientTile(me->m_pHand[4]);
    const int handY = h.theme.m_ptHand[3].y;
    EXPECT_EQ(t, me->HitTestHandTile(t->m_nX + 3, handY + 10));
    t->Hover(1);
    h.RunAnimations();
    EXPECT_EQ(handY - 12, t->m_nY);
    EXPECT_EQ(t, me->HitTestHandTile(t->m_nX + 3, handY - 16));
    EXPECT_EQ(nullptr, me->HitTestHandTile(t->m_nX + 3, handY - 17));
    EXPECT_EQ(nullptr, me->HitTestHandTile(h.theme.m_ptHand[3].x - 1, handY + 10));
    // Other seats' tiles are never hit through the local row.
    EXPECT_EQ(nullptr, h.game.Seat(1)->HitTestHandTile(t->m_nX + 3, handY + 10));
}

TEST(Seat, EnablingListedTilesDisablesTheRest)
{
    Harness h;
    h.StartGame();
    h.Deal(LocalHand());
    CMahjongClientPlayer* me = h.game.Seat(0);
    const int listed[] = {0x031, 0x555};
    EXPECT_FALSE(me->EnableHandTiles(listed, 2)); // 0x555 is not held
    int enabled = 0;
    for (int i = 0; i < me->m_nHandCount; ++i)
        enabled += ClientTile(me->m_pHand[i])->m_nEnabled;
    EXPECT_EQ(1, enabled);
    const int held[] = {0x031, 0x301};
    EXPECT_TRUE(me->EnableHandTiles(held, 2));
    EXPECT_TRUE(me->EnableHandTiles(NULL, 0));
    for (int i = 0; i < me->m_nHandCount; ++i)
        EXPECT_EQ(1, ClientTile(me->m_pHand[i])->m_nEnabled);
}

TEST(SeatActions, DiscardingTheDrawnTileLeavesTheRestOfTheHandAlone)
{
    Harness h;
    h.StartGame();
    h.Deal(LocalHand());
    CMahjongClientPlayer* me = h.game.Seat(0);
    h.game.PlayerDrawTile(Msg(0xB017, {0, 0, 1, 0, 0x012}).data());
    h.RunAnimations();
    h.frame.Clear();
    h.game.PlayerDiscardTile(Msg(0xB016, {0, 0, 0, 0x012}).data());
    EXPECT_EQ(1, h.frame.Count("AddAnim")); // the flight only, no rearrange entry
    EXPECT_EQ(1, h.frame.Count("DelayMessages"));
    h.RunAnimations();
    // Discarding from the middle adds the rearrange entry, whose end slides the hand closed.
    h.game.PlayerDrawTile(Msg(0xB017, {0, 0, 1, 0, 0x013}).data());
    h.RunAnimations();
    h.frame.Clear();
    h.game.PlayerDiscardTile(Msg(0xB016, {0, 0, 0, 0x041}).data());
    EXPECT_EQ(2, h.frame.Count("AddAnim"));
    h.RunAnimations();
    int x1, y1;
    me->GetHandSlotPos(1, &x1, &y1, 3);
    EXPECT_EQ(x1, ClientTile(me->m_pHand[me->m_nHandCount - 1])->m_nX);
}

// A dealt hand lands: it lies face down, then stands up. A flower replaced meanwhile flies out
// of the hand and the tiles beside it slide together; every slide must end with its tile
// standing where the last layout put it, or the hand stays face down and takes no click.
TEST(SeatActions, TilesSlidingWhileTheHandLandsEndStandingAndHittable)
{
    Harness h;
    h.StartGame();
    std::vector<int> codes = LocalHand();
    codes[4] = 0x511; // a flower in the middle of the hand
    h.Deal(codes);
    CMahjongClientPlayer* me = h.game.Seat(0);
    h.RunAnimations();
    me->LayoutHand(0, 0); // the landing's first frame: the hand lies face down
    ASSERT_NE(nullptr, h.game.PlayerChangeFlower(Msg(0xB015, {0, 0, 0x511}).data()));
    auto sliding = [&]
    {
        for (int i = 0; i < me->m_nHandCount; ++i)
            if (CMahjongClientTile* t = ClientTile(me->m_pHand[i]))
                if (t->m_dwAnimId && t->m_nAnimKind == ANIM_KIND_SLIDE)
                    return true;
        return false;
    };
    for (int i = 0; i < 200 && !sliding(); ++i)
        h.view.Tick(31);
    ASSERT_TRUE(sliding()) << "the flower's gap closes with slides";
    me->LayoutHand(1, 1); // the landing ends while the tiles still slide
    h.RunAnimations();
    const int standing = me->GetView();
    for (int i = 0; i < me->m_nHandCount; ++i)
    {
        CMahjongClientTile* t = ClientTile(me->m_pHand[i]);
        ASSERT_NE(nullptr, t);
        EXPECT_EQ(standing, t->m_nView) << "tile " << i;
        EXPECT_EQ(t, me->HitTestHandTile(t->m_nX + t->m_nWidth / 2, t->m_nY + t->m_nHeight / 2))
            << "tile " << i;
    }
}

TEST(SeatActions, AHiddenHandsDiscardOnlyFlies)
{
    Harness h;
    h.StartGame();
    h.Deal(LocalHand());
    h.frame.Clear();
    CMahJongTile* t = h.game.PlayerDiscardTile(Msg(0xB016, {1, 0, 0, 0x111}).data());
    ASSERT_TRUE(t != NULL);
    EXPECT_EQ(1, h.frame.Count("AddAnim"));
    EXPECT_EQ(1, h.view.GetCount());
    h.RunAnimations();
    EXPECT_EQ(h.game.Seat(1)->GetView() + 16, ClientTile(t)->m_nView);
    EXPECT_EQ("PostPlaySound(5, 15)", h.frame.Last("PostPlaySound").Describe());
}

// A discard still flying when the table is maximised (its theme made anew for the large size
// and every seat laid out again, as the frame's size change does) lands in its river where the
// new layout puts it, for every seat. It landed where the small table had its place: the top
// seat's under the large table's top wall, with a gap in its river until the next layout.
TEST(SeatActions, ADiscardFlyingWhileTheTableIsMaximisedLandsInItsRiver)
{
    for (int chair = 0; chair < 4; ++chair)
    {
        Harness h;
        h.StartGame();
        h.Deal(LocalHand());
        CMahjongClientPlayer* p = h.game.Seat(chair);
        SCOPED_TRACE("view " + std::to_string(p->GetView()));
        // One discard lands on the small table, the next is in the air.
        CMahJongTile* flying = NULL;
        for (int k = 0; k < 2; ++k)
        {
            int code = 0x121 + 0x10 * k; // a hidden hand's
            if (chair == 0)
            {
                // The local player draws, then discards from the hand.
                h.game.PlayerDrawTile(Msg(0xB017, {0, 0, 1, 0, 0x112 + k}).data());
                h.RunAnimations();
                code = k ? 0x071 : 0x081;
            }
            flying = h.game.PlayerDiscardTile(Msg(0xB016, {chair, 0, 0, code}).data());
            ASSERT_TRUE(flying != NULL);
            if (k == 0)
                h.RunAnimations();
        }
        for (int i = 0; i < 5; ++i)
            h.view.Tick(31);
        ASSERT_NE(0u, ClientTile(flying)->m_dwAnimId) << "the discard already landed";

        fixture::BuildTheme(&h.theme, 1280, 1024);
        h.width = 1280;
        h.height = 1024;
        for (int c = 0; c < 4; ++c)
            h.game.Seat(c)->LayoutSeat();
        h.RunAnimations();

        ASSERT_EQ(2, p->m_nDiscardCount);
        for (int i = 0; i < p->m_nDiscardCount; ++i)
        {
            CMahjongClientTile* t = ClientTile(p->m_pDiscards[i]);
            int x, y;
            ASSERT_TRUE(p->GetDiscardPos(i, &x, &y));
            EXPECT_EQ(p->GetView() + TILE_VIEW_DISCARD, t->m_nView) << "discard " << i;
            EXPECT_EQ(x, t->m_nX) << "discard " << i;
            EXPECT_EQ(y, t->m_nY) << "discard " << i;
        }
        // Its end still ran: the discard's sound.
        EXPECT_EQ("PostPlaySound(5, 15)", h.frame.Last("PostPlaySound").Describe());
    }
}

TEST(SeatActions, ConcealedKongsLieFaceDownExceptWildTilesAndTheOwnFourthTile)
{
    Harness h;
    h.StartGame();
    h.Deal(LocalHand());
    h.game.SetHunCode(0x401); // red dragon is wild
    // Another player's concealed kong of 2 dots: four tiles face down.
    CMahJongTile* tiles[4] = {};
    h.game.PlayerGangTile(Msg(0xB01B, {2, 0, 0x211, 1, 0x211, 0x212, 0x213, 0x214}).data(), tiles,
                          nullptr);
    h.RunAnimations();
    const int v2 = h.game.Seat(2)->GetView();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(v2 + 8, ClientTile(h.game.Seat(2)->m_pMelds[0][i])->m_nView) << i;
    // The local player's own concealed kong: its fourth tile face up.
    h.game.PlayerDrawTile(Msg(0xB017, {0, 0, 1, 0, 0x303}).data());
    h.RunAnimations();
    h.game.PlayerDiscardTile(Msg(0xB016, {0, 0, 0, 0x081}).data());
    h.RunAnimations();
    h.game.PlayerDrawTile(Msg(0xB017, {0, 0, 1, 0, 0x304}).data());
    h.RunAnimations();
    h.game.PlayerGangTile(Msg(0xB01B, {0, 0, 0x301, 1, 0x301, 0x302, 0x303, 0x304}).data(), tiles,
                          nullptr);
    h.RunAnimations();
    CMahjongClientPlayer* me = h.game.Seat(0);
    ASSERT_EQ(1, me->m_nMeldCount);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(11, ClientTile(me->m_pMelds[0][i])->m_nView) << i;
    EXPECT_EQ(7, ClientTile(me->m_pMelds[0][3])->m_nView);
}

TEST(SeatActions, AnAddedKongMovesThePongsMarkToItsFourthTile)
{
    Harness h;
    h.StartGame();
    h.Deal(LocalHand());
    // Chair 3 discards a red dragon; the local player pongs it.
    h.game.PlayerDiscardTile(Msg(0xB016, {3, 0, 0, 0x403}).data());
    h.RunAnimations();
    CMahJongTile* tiles[4] = {};
    h.game.PlayerPengTile(Msg(0xB01A, {0, 0, 0x403, 0x401, 0x403, 0x402}).data(), tiles);
    h.RunAnimations();
    CMahjongClientPlayer* me = h.game.Seat(0);
    ASSERT_EQ(1, me->m_nMeldCount);
    CMahjongClientTile* second = ClientTile(me->m_pMelds[0][1]);
    EXPECT_EQ(h.frame.playerViews[3], second->m_nMarkIndex);
    h.game.PlayerDiscardTile(Msg(0xB016, {0, 0, 0, 0x081}).data());
    h.RunAnimations();
    // The fourth red dragon is drawn and added.
    h.game.PlayerDrawTile(Msg(0xB017, {0, 0, 1, 0, 0x404}).data());
    h.RunAnimations();
    h.game.PlayerGangTile(Msg(0xB01B, {0, 0, 0x404, 2, 0, 0, 0, 0}).data(), tiles, nullptr);
    h.RunAnimations();
    ASSERT_EQ(MELD_KONG, me->m_nMeldTypes[0]);
    EXPECT_EQ(-1, second->m_nMarkIndex);
    EXPECT_EQ(h.frame.playerViews[3], ClientTile(me->m_pMelds[0][3])->m_nMarkIndex);
}

// After a kong the hand closes up a moment later, and on a busy table the replacement tile is
// already flying in from the wall when it does: the tile must still end standing in the hand,
// drawn face up and taking clicks, not lying there as a wall tile for the rest of the hand.
// The replacement comes a little later each time, so the closing-up meets every part of it.
TEST(SeatActions, AReplacementTileCaughtByTheClosingHandEndsStandingAndHittable)
{
    int caughtInFlight = 0;
    for (int before = 0; before < 24; ++before)
    {
        SCOPED_TRACE("the replacement drawn " + std::to_string(before) + " ticks after the kong");
        Harness h;
        h.StartGame();
        std::vector<int> codes = LocalHand();
        codes[8] = 0x403; // a third red dragon in place of 9 characters
        h.Deal(codes);
        h.RunAnimations();
        CMahjongClientPlayer* me = h.game.Seat(0);
        h.game.PlayerDiscardTile(Msg(0xB016, {3, 0, 0, 0x404}).data());
        h.RunAnimations();
        CMahJongTile* tiles[4] = {};
        ASSERT_NE(nullptr, h.game.PlayerGangTile(
                               Msg(0xB01B, {0, 0, 0x404, 0, 0x401, 0x402, 0x403, 0x404}).data(),
                               tiles, nullptr));
        for (int i = 0; i < before; ++i)
            h.view.Tick(31);
        CMahJongTile* drawn = h.game.PlayerDrawTile(Msg(0xB017, {0, 0, 1, 0, 0x012}).data());
        ASSERT_NE(nullptr, drawn);
        CMahjongClientTile* t = ClientTile(drawn);
        for (int i = 0; i < 2000 && h.view.GetCount() > 0; ++i)
        {
            const bool flying = t->m_dwAnimId && t->m_nAnimKind == ANIM_KIND_FLY_DRAW;
            h.view.Tick(31);
            if (flying && t->m_dwAnimId && t->m_nAnimKind != ANIM_KIND_FLY_DRAW)
                ++caughtInFlight;
        }
        const int standing = me->GetView();
        for (int i = 0; i < me->m_nHandCount; ++i)
        {
            CMahjongClientTile* c = ClientTile(me->m_pHand[i]);
            ASSERT_NE(nullptr, c);
            EXPECT_EQ(standing, c->m_nView) << "tile 0x" << std::hex << c->GetCode();
            EXPECT_EQ(c, me->HitTestHandTile(c->m_nX + c->m_nWidth / 2, c->m_nY + c->m_nHeight / 2))
                << "tile 0x" << std::hex << c->GetCode();
        }
    }
    EXPECT_GT(caughtInFlight, 0) << "the closing-up never met the flight: the case is not played";
}

TEST(SeatActions, WithAnimationsOffMessagesAreHeldForOneFrame)
{
    Harness h;
    h.frame.settings.EnableAnimate = 0;
    h.StartGame();
    h.Deal(LocalHand());
    h.frame.Clear();
    h.game.PlayerDiscardTile(Msg(0xB016, {1, 0, 0, 0x111}).data());
    EXPECT_EQ("DelayMessages(" +
                  std::to_string(h.theme.GetCartoonTiming(CARTOON_DISCARD).nInterval) + ")",
              h.frame.Last("DelayMessages").Describe());
    EXPECT_EQ(1u, h.view.GetAt(0)->frameCount);
    // The draw holds messages until its one-frame flight ends.
    h.game.PlayerDrawTile(Msg(0xB017, {0, 0, 1, 0, 0x012}).data());
    EXPECT_EQ("SetSocketDispatch(0)", h.frame.Last("SetSocketDispatch").Describe());
    h.RunAnimations();
    EXPECT_EQ("SetSocketDispatch(1)", h.frame.Last("SetSocketDispatch").Describe());
}

TEST(SeatActions, AutomaticPlayDiscardsTheLoneliestTile)
{
    Harness h;
    h.StartGame();
    h.Deal({0x001, 0x011, 0x021, 0x111, 0x121, 0x131, 0x211, 0x221, 0x231, 0x301, 0x302, 0x411,
            0x421});
    h.game.PlayerDrawTile(Msg(0xB017, {0, 0, 1, 0, 0x081}).data());
    h.RunAnimations();
    CMahjongClientPlayer* me = h.game.Seat(0);
    CMahJongTile* t = me->GetAutoPlayTile();
    ASSERT_TRUE(t != NULL);
    // Scores: distance to each neighbour (500 at the ends and across kinds); the two dragons
    // score 1000 each and the later of equal scores wins.
    EXPECT_EQ(0x421, t->m_nCode);
    me->m_nTrustee = 1;
    EXPECT_TRUE(me->IsAutoPlay());
}

TEST(SeatActions, WallStepsGrowFromTheMiddleAndPushInward)
{
    Harness h;
    h.StartGame();
    CMahjongClientPlayer* me = h.game.Seat(0);
    CMahJongTile* wall[144] = {};
    const int offset = h.game.GetWallOffset(me);
    me->ShuffleWallStep(0, 4, h.game.m_pWall + offset, wall);
    int placed = 0;
    for (auto* t : wall)
        placed += t != nullptr;
    EXPECT_EQ(4, placed); // stacks 8 and 9 of 18: two stacks, upper and lower
    me->ShuffleWallStep(4, 4, h.game.m_pWall + offset, wall);
    placed = 0;
    for (auto* t : wall)
        placed += t != nullptr;
    EXPECT_EQ(36, placed);
    CMahjongClientTile* t = ClientTile(wall[0]);
    POINT home = me->GetWallTilePos(0, TRUE);
    EXPECT_EQ(home.y + 80, t->m_nY); // out of the table by 80
    int total = 0;
    for (int f = 1; f <= 8; ++f)
        me->PushWallStep(f, wall);
    total = t->m_nY - (home.y + 80);
    EXPECT_EQ(-80, total);
    me->PushWallStep(9, wall); // past the table: nothing moves
    EXPECT_EQ(home.y, t->m_nY);
}

} // namespace

namespace
{

TEST(SeatActions, AGameDestroyedMidFlightReleasesHeldMessagesAndLeavesNoCallback)
{
    Harness h;
    h.StartGame();
    h.Deal({0x001, 0x011, 0x021, 0x031, 0x041, 0x051, 0x061, 0x071, 0x081, 0x111, 0x121, 0x131,
            0x141});
    h.game.PlayerDrawTile(Msg(0xB017, {0, 0, 1, 0, 0x012}).data());
    h.game.PlayerDiscardTile(Msg(0xB016, {0, 0, 0, 0x041}).data()); // adds a rearrange entry
    ASSERT_GE(h.view.GetCount(), 2);
    h.frame.Clear();
    MahJongInitParam p;
    memset(&p, 0, sizeof p);
    p.nGameKind = 3;
    p.nPlayers = 4;
    p.nTileSet = 0x7F;
    ASSERT_TRUE(h.game.InitInstance(&p)); // new players and tiles: the old ones are deleted
    // The draw's flight ended with its tile: the held server messages are released.
    EXPECT_EQ("SetSocketDispatch(1)", h.frame.Last("SetSocketDispatch").Describe());
    for (int i = 0; i < h.view.GetCount(); ++i)
        EXPECT_EQ(nullptr, h.view.GetAt(i)->callback);
    h.RunAnimations(); // nothing calls a deleted object
    EXPECT_EQ(0, h.view.GetCount());
}

} // namespace
