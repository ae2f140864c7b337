// The state message 0xB01D: a table rebuilt from it looks as the same state reached by play,
// and a message that does not fit is refused with a request for the table again.
#include "ClientTestSupport.h"

using namespace clienttest;

namespace
{

const std::vector<int> kDeal = {0x001, 0x011, 0x021, 0x111, 0x121, 0x131, 0x241,
                                0x242, 0x261, 0x271, 0x301, 0x302, 0x401, 0x411};

struct TileState
{
    int code, view, x, y, mark, faceDown;
    bool operator==(const TileState& o) const
    {
        return code == o.code && view == o.view && x == o.x && y == o.y && mark == o.mark &&
               faceDown == o.faceDown;
    }
};

std::ostream& operator<<(std::ostream& os, const TileState& t)
{
    return os << "{" << std::hex << t.code << std::dec << " v" << t.view << " " << t.x << "," << t.y
              << " m" << t.mark << " d" << t.faceDown << "}";
}

TileState Of(CMahJongTile* t)
{
    CMahjongClientTile* c = ClientTile(t);
    return {t->GetCode(), c->m_nView, c->m_nX, c->m_nY, c->m_nMarkIndex, c->m_nFaceDown};
}

struct Seen
{
    std::vector<TileState> hand, discards, melds, flowers, wall;
    std::vector<int> meldTypes;
    int handKnown = 0;
};

Seen Capture(CMahJongClient* g, int c)
{
    Seen s;
    CMahjongClientPlayer* p = g->Seat(c);
    s.handKnown = p->m_nHandKnown;
    for (int i = 0; i < p->m_nHandCount; ++i)
        s.hand.push_back(Of(p->m_pHand[i]));
    for (int i = 0; i < p->m_nDiscardCount; ++i)
        s.discards.push_back(Of(p->m_pDiscards[i]));
    for (int m = 0; m < p->m_nMeldCount; ++m)
    {
        s.meldTypes.push_back(p->m_nMeldTypes[m]);
        for (int k = 0; k < 4 && p->m_pMelds[m][k]; ++k)
            s.melds.push_back(Of(p->m_pMelds[m][k]));
    }
    for (int i = 0; i < p->m_nFlowerCount; ++i)
        s.flowers.push_back(Of(p->m_pFlowers[i]));
    const int offset = g->GetWallOffset(p);
    for (int i = 0; i < 2 * p->m_nWallStacks; ++i)
        s.wall.push_back(g->m_pWall[offset + i] ? Of(g->m_pWall[offset + i])
                                                : TileState{-1, 0, 0, 0, 0, 0});
    return s;
}

// The state message of a running game, as the server builds it.
std::vector<int> StateOf(CMahJongClient* g, int phase, int lastChair, int lastCode)
{
    std::vector<int> b(2268 / 4 + 8, 0);
    auto at = [&b](int offset) -> int& { return b[offset / 4]; };
    b[0] = 0xB01D;
    b[1] = 2268 - 8;
    at(8) = phase;
    for (int i = 0; i < 4; ++i)
        at(12 + 4 * i) = g->m_nDisplay[i];
    at(28) = g->m_nWallSize;
    at(36) = lastChair;
    at(40) = lastCode;
    at(44) = -1;
    at(60) = g->m_nWallStartChair;
    at(64) = g->m_nDice;
    for (int c = 0; c < 4; ++c)
    {
        CMahjongClientPlayer* p = g->Seat(c);
        at(68 + 4 * c) = p->m_nWallStacks;
        at(100 + 4 * c) = p->m_nStatus;
        at(116 + 4 * c) = p->m_nTingState;
        at(132 + 4 * c) = g->m_nFirstTurn[c];
        at(168 + 4 * c) = p->m_nHandCount;
        if (c == 0)
        {
            at(148) = 1;
            for (int i = 0; i < p->m_nHandCount; ++i)
                at(184 + 4 * i) = p->m_pHand[i]->GetCode();
        }
        at(264 + 4 * c) = p->m_nMeldCount;
        for (int m = 0; m < p->m_nMeldCount; ++m)
        {
            for (int k = 0; k < 4 && p->m_pMelds[m][k]; ++k)
                at(280 + 208 * c + 52 * m + 12 * k) = p->m_pMelds[m][k]->GetCode();
            at(280 + 208 * c + 52 * m + 48) = p->m_nMeldTypes[m];
        }
        at(1112 + 4 * c) = p->m_nDiscardCount;
        for (int i = 0; i < p->m_nDiscardCount; ++i)
            at(1128 + 192 * c + 4 * i) = p->m_pDiscards[i]->GetCode();
        at(1896 + 4 * c) = p->m_nFlowerCount;
        for (int i = 0; i < p->m_nFlowerCount; ++i)
            at(1912 + 32 * c + 4 * i) = p->m_pFlowers[i]->GetCode();
    }
    return b;
}

} // namespace

TEST(GameState, RestoreLooksAsPlay)
{
    ClientTable play;
    play.Open(3);
    play.CreateSurface();
    play.Seat();
    play.NewHand();
    play.Deal(kDeal);
    ASSERT_TRUE(play.game->PlayerDiscardTile(Msg(0xB016, {0, 0, 0, 0x401}).data()));
    ASSERT_TRUE(play.game->PlayerDrawTile(Msg(0xB017, {1, 0, 1, 0, 0}).data()));
    ASSERT_TRUE(play.game->PlayerDiscardTile(Msg(0xB016, {1, 0, 0, 0x303}).data()));
    CMahJongTile* meld[4] = {};
    ASSERT_TRUE(
        play.game->PlayerPengTile(Msg(0xB01A, {0, 0, 0x303, 0x301, 0x303, 0x302}).data(), meld));
    ASSERT_TRUE(play.game->PlayerDiscardTile(Msg(0xB016, {0, 0, 0, 0x411}).data()));
    play.game->SetLastTile(0, 0x411, 0);
    play.RunAnimations();
    play.game->LayoutTiles();

    std::vector<int> state = StateOf(play.game, 6, 0, 0x411);
    // The pong's claimed tile came from chair 1.
    state[(2120 + 0) / 4] = 0x303;
    state[(2124 + 0) / 4] = 1;

    ClientTable restored;
    restored.Open(3);
    restored.CreateSurface();
    restored.Seat();
    restored.frame.Clear();
    restored.game->OnGameState(state.data());
    EXPECT_EQ(0, restored.frame.Count("SendMsg"));
    EXPECT_EQ(0, restored.view.GetCount()); // laid at once, nothing moves

    for (int c = 0; c < 4; ++c)
    {
        SCOPED_TRACE(c);
        Seen a = Capture(play.game, c), b = Capture(restored.game, c);
        EXPECT_EQ(a.handKnown, b.handKnown);
        EXPECT_EQ(a.hand, b.hand);
        EXPECT_EQ(a.discards, b.discards);
        EXPECT_EQ(a.meldTypes, b.meldTypes);
        EXPECT_EQ(a.melds, b.melds);
        EXPECT_EQ(a.wall, b.wall);
    }
    // The seen counts that the win judgement and the unseen count read: every discard and
    // meld tile once, the own hand never.
    for (int face = 0; face < TILE_FACE_COUNT; ++face)
        EXPECT_EQ(play.game->m_nSeen[face], restored.game->m_nSeen[face]) << "face " << face;
    EXPECT_EQ(3, restored.game->m_nSeen[CMahJongObj::GetKindIndex(0x301)]);
    EXPECT_EQ(1, restored.game->m_nSeen[CMahJongObj::GetKindIndex(0x401)]);
    EXPECT_EQ(0, restored.game->m_nSeen[CMahJongObj::GetKindIndex(0x001)]);
    play.game->CountHandFaces();
    restored.game->CountHandFaces();
    for (int code : {0x001, 0x011, 0x241, 0x301, 0x401, 0x411, 0x151})
        EXPECT_EQ(play.game->GetUnseenCount(code), restored.game->GetUnseenCount(code))
            << std::hex << code;
    EXPECT_EQ(2, restored.game->GetUnseenCount(0x241)); // two of the face in the own hand
    // The tile-kind table's shown count takes each tile laid on the table once, and each
    // tile of the own hand the client sees.
    EXPECT_EQ(3, restored.game->GetTileKindInfo(3, 0)->nShown);
    EXPECT_EQ(1, restored.game->GetTileKindInfo(4, 0)->nShown);
    EXPECT_EQ(1, restored.game->GetTileKindInfo(0, 0)->nShown);
    EXPECT_EQ(2, restored.game->GetTileKindInfo(2, 4)->nShown);
    EXPECT_EQ(0, restored.game->GetTileKindInfo(0, 8)->nShown);

    EXPECT_EQ(play.game->GetIndicatorView(), restored.game->GetIndicatorView());
    EXPECT_EQ(play.game->m_pCurDiscardTile->GetCode(), restored.game->m_pCurDiscardTile->GetCode());

    play.Shot("played");
    restored.Shot("restored");
    int differing = 0;
    HDC pa = play.view.GetFrontDC(), pb = restored.view.GetFrontDC();
    for (int y = 0; y < play.height; y += 2)
        for (int x = 0; x < play.width; x += 2)
            differing += GetPixel(pa, x, y) != GetPixel(pb, x, y);
    EXPECT_EQ(0, differing);
}

TEST(GameState, PhasesOnlookerAndHiddenSeats)
{
    // Phase 0 with display word A 0: no wall; A positive: the wall is rebuilt.
    for (int a : {0, 3})
    {
        ClientTable t;
        t.Open(3);
        t.Seat();
        std::vector<int> s = StateOf(t.game, 0, 0, 0);
        for (int c = 0; c < 4; ++c)
            s[(68 + 4 * c) / 4] = 18;
        s[60 / 4] = 0;
        s[64 / 4] = 7;
        s[12 / 4] = a;
        t.game->OnGameState(s.data());
        EXPECT_EQ(a ? 144 : 0, t.WallCount()) << a;
    }

    // Phase 1 answers the deal for a player, never for an onlooker; the onlooker's own seat
    // stays face down when word 148 is 0; a seat with status bit 2 keeps no tiles; another
    // player's concealed kong is four tiles face down.
    for (bool lookOn : {false, true})
    {
        SCOPED_TRACE(lookOn);
        ClientTable t(lookOn ? 4 : 0, lookOn);
        t.Open(3);
        t.Seat();
        std::vector<int> s = StateOf(t.game, 1, 0, 0);
        auto at = [&s](int offset) -> int& { return s[offset / 4]; };
        for (int c = 0; c < 4; ++c)
        {
            at(68 + 4 * c) = 18;
            at(168 + 4 * c) = 13;
        }
        at(60) = 0;
        at(64) = 7;
        at(148) = lookOn ? 0 : 1;
        for (int i = 0; i < 13; ++i)
            at(184 + 4 * i) = kDeal[i];
        at(100 + 4 * 3) = 2; // chair 3 has left
        at(168 + 4 * 2) = 10;
        at(264 + 4 * 2) = 1;
        at(280 + 208 * 2 + 48) = MELD_CONCEALED_KONG;
        t.frame.Clear();
        t.game->OnGameState(s.data());
        EXPECT_EQ(lookOn ? 0 : 1, t.frame.Count("SendMsg"));
        if (!lookOn)
            EXPECT_EQ(0x8000B012u, CRecordingFrame::MessageId(t.frame.Last("SendMsg")));
        EXPECT_EQ(lookOn ? 0 : 1, t.game->Seat(0)->m_nHandKnown);
        EXPECT_EQ(13, t.game->Seat(0)->m_nHandCount);
        // A hand the client sees counts shown in the tile-kind table, a hidden one does not.
        EXPECT_EQ(lookOn ? 0 : 1, t.game->GetTileKindInfo(0, 0)->nShown);
        EXPECT_EQ(lookOn ? 0 : 2, t.game->GetTileKindInfo(2, 4)->nShown);
        EXPECT_EQ(0, t.game->Seat(3)->m_nHandCount);
        int wall3 = 0;
        for (const TileState& w : Capture(t.game, 3).wall)
            wall3 += w.code != -1;
        EXPECT_EQ(0, wall3); // the seat that left keeps no wall either
        ASSERT_EQ(1, t.game->Seat(2)->m_nMeldCount);
        for (int k = 0; k < 4; ++k)
        {
            CMahjongClientTile* tile = ClientTile(t.game->Seat(2)->m_pMelds[0][k]);
            EXPECT_EQ(0, tile->GetCode());
            EXPECT_EQ(t.game->Seat(2)->GetView() + TILE_VIEW_FACEDOWN, tile->m_nView);
        }
    }
}

// A local player who is ready (status bit 2) at the reconnect keeps no tiles, but still gets its
// own words: the allowance, the ting win restriction, the kong permission and a known hand.
TEST(GameState, AReadyLocalSeatKeepsItsAllowanceAndPermissions)
{
    ClientTable t;
    t.Open(3);
    t.Seat();
    std::vector<int> s = StateOf(t.game, 0, 0, 0);
    auto at = [&s](int offset) -> int& { return s[offset / 4]; };
    at(100) = 2; // chair 0, the local player: ready
    at(148) = 1;
    at(156) = 3;
    at(160) = 5;
    at(164) = 7;
    ASSERT_TRUE(t.game->OnGameState(s.data()));
    CMahjongClientPlayer* me = t.game->Seat(0);
    EXPECT_EQ(0, me->m_nHandCount);
    EXPECT_EQ(1, me->m_nStatusWord1);
    EXPECT_EQ(3, me->m_nAllowance);
    EXPECT_EQ(5, me->m_nTingWinRestriction);
    EXPECT_EQ(7, me->m_nKongPermission);
    EXPECT_EQ(1, me->m_nHandKnown);
}

TEST(GameState, MessagesThatDoNotFitAreRefusedWhole)
{
    struct Bad
    {
        const char* name;
        int offset, value;
    };
    const Bad bads[] = {
        {"short body", 4, 2000},       {"hand of 15", 168, 15},
        {"five melds", 264 + 4, 5},    {"49 discards", 1112 + 8, 49},
        {"nine flowers", 1896, 9},     {"meld type 3", 280 + 48, 3},
        {"wall of 80 stacks", 68, 80}, {"wall start chair out of range", 60, 4},
    };
    for (const Bad& bad : bads)
    {
        SCOPED_TRACE(bad.name);
        ClientTable t;
        t.Open(3);
        t.Seat();
        std::vector<int> s = StateOf(t.game, 2, 0, 0);
        s[60 / 4] = 0;
        for (int c = 0; c < 4; ++c)
            s[(68 + 4 * c) / 4] = 18;
        s[264 / 4] = 1;
        s[(280 + 48) / 4] = MELD_PONG;
        s[bad.offset / 4] = bad.value;
        t.frame.Clear();
        // Refused whole; the frame asks for the table (the game object sends nothing itself).
        EXPECT_FALSE(t.game->OnGameState(s.data()));
        EXPECT_TRUE(t.frame.Texts().empty());
        EXPECT_EQ(0, t.WallCount());
        EXPECT_EQ(0, t.game->Seat(0)->m_nMeldCount);
    }
}
