// A whole scripted hand played onto the four seats through the game model, without the frame:
// draws, discards, a chow, a pong, a concealed kong, a flower and the win. Once every animation
// has ended, the table must show the same picture as the same final state set up directly.
#include "TableHarness.h"

#include <map>

using namespace tabletest;

namespace
{

struct TileState
{
    int index, code, view, mark, faceDown;
};

struct SeatState
{
    int handKnown = 0;
    std::vector<TileState> hand, discards, flowers;
    std::vector<std::pair<int, std::vector<TileState>>> melds;
};

struct TableState
{
    SeatState seats[4];
    std::vector<int> wall; // tile index per wall slot, -1 empty
};

int IndexOf(FixtureGame& g, CMahJongTile* t)
{
    for (int i = 0; i < GAME_TILES; ++i)
        if (g.m_pTiles[i] == t)
            return i;
    return -1;
}

TileState Record(FixtureGame& g, CMahJongTile* t)
{
    CMahjongClientTile* c = ClientTile(t);
    return {IndexOf(g, t), t->m_nCode, c->m_nView, c->m_nMarkIndex, c->m_nFaceDown};
}

TableState Capture(FixtureGame& g)
{
    TableState s;
    for (int c = 0; c < 4; ++c)
    {
        CMahjongClientPlayer* p = g.Seat(c);
        SeatState& st = s.seats[c];
        st.handKnown = p->m_nHandKnown;
        for (int i = 0; i < p->m_nHandCount; ++i)
            st.hand.push_back(Record(g, p->m_pHand[i]));
        for (int i = 0; i < p->m_nDiscardCount; ++i)
            st.discards.push_back(Record(g, p->m_pDiscards[i]));
        for (int i = 0; i < p->m_nFlowerCount; ++i)
            st.flowers.push_back(Record(g, p->m_pFlowers[i]));
        for (int m = 0; m < p->m_nMeldCount; ++m)
        {
            std::vector<TileState> tiles;
            for (int k = 0; k < 4; ++k)
                if (p->m_pMelds[m][k])
                    tiles.push_back(Record(g, p->m_pMelds[m][k]));
            st.melds.push_back({p->m_nMeldTypes[m], tiles});
        }
    }
    for (int i = 0; i < GAME_TILES; ++i)
        s.wall.push_back(g.m_pWall[i] ? IndexOf(g, g.m_pWall[i]) : -1);
    return s;
}

// Sets the captured state up on a fresh table, with no animation: lists, codes, views and marks
// as recorded, then every seat laid out.
void SetUpDirectly(Harness& h, const TableState& s)
{
    h.StartGame();
    FixtureGame& g = h.game;
    for (int i = 0; i < GAME_TILES; ++i)
        g.m_pWall[i] = s.wall[i] >= 0 ? g.m_pTiles[s.wall[i]] : nullptr;
    auto tile = [&g](const TileState& t)
    {
        CMahJongTile* m = g.m_pTiles[t.index];
        m->SetCode(t.code);
        ClientTile(m)->SetView(t.view);
        ClientTile(m)->m_nMarkIndex = t.mark;
        ClientTile(m)->m_nFaceDown = t.faceDown;
        return m;
    };
    for (int c = 0; c < 4; ++c)
    {
        CMahjongClientPlayer* p = g.Seat(c);
        const SeatState& st = s.seats[c];
        p->m_nHandKnown = st.handKnown;
        for (const TileState& t : st.hand)
            p->AddHandTile(tile(t));
        for (const TileState& t : st.discards)
            p->AddDiscardTile(tile(t));
        for (const TileState& t : st.flowers)
            p->AddFlowerTile(tile(t));
        for (const auto& meld : st.melds)
        {
            std::vector<CMahJongTile*> tiles;
            for (const TileState& t : meld.second)
                tiles.push_back(tile(t));
            p->AddMeld(meld.first, tiles.data(), (int)tiles.size());
        }
        const int offset = g.GetWallOffset(p);
        for (int k = 0; k < p->m_nWallStacks; ++k)
        {
            p->PlaceWallTile(TRUE, k, g.m_pWall + offset, g.m_pWall + offset, 0, 0);
            p->PlaceWallTile(FALSE, k, g.m_pWall + offset, g.m_pWall + offset, 0, 0);
        }
        p->LayoutSeat();
    }
}

// The hand-result message for one winner: counts, codes and the winner's record.
std::vector<BYTE> Result(FixtureGame& g, int winner, int winCode)
{
    std::vector<BYTE> r(392 + 776 * 4, 0);
    auto put = [&r](int offset, int value) { memcpy(&r[offset], &value, 4); };
    for (int c = 0; c < 4; ++c)
    {
        CMahJongPlayer* p = g.GetPlayer(c);
        put(48 + 4 * c, p->m_nHandCount);
        for (int i = 0; i < p->m_nHandCount; ++i)
            put(64 + 80 * c + 4 * i, p->m_pHand[i]->m_nCode);
    }
    put(392 + 776 * winner, winner);
    put(392 + 776 * winner + 8, 1);
    put(392 + 776 * winner + 162 * 4, winCode);
    return r;
}

std::vector<BYTE> Pixels(Harness& h)
{
    h.view.RenderLayers(LAYER_ALL, NULL);
    HDC front = h.view.GetFrontDC();
    HBITMAP bitmap = (HBITMAP)GetCurrentObject(front, OBJ_BITMAP);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = h.width;
    bi.bmiHeader.biHeight = -h.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    std::vector<BYTE> pixels((size_t)h.width * h.height * 4);
    GetDIBits(front, bitmap, 0, h.height, pixels.data(), &bi, DIB_RGB_COLORS);
    return pixels;
}

TEST(Sequence, APlayedHandEndsInThePictureOfItsStateSetUpDirectly)
{
    Harness played;
    played.StartGame();
    played.Deal({0x001, 0x011, 0x021, 0x111, 0x121, 0x131, 0x211, 0x221, 0x231, 0x301, 0x302, 0x401,
                 0x402});
    FixtureGame& g = played.game;
    CMahJongTile* claim[4] = {};
    auto run = [&](const char* step, bool ok)
    {
        EXPECT_TRUE(ok) << step;
        played.RunAnimations();
        EXPECT_EQ(0, played.view.GetCount()) << step;
    };
    // Chair 0 draws and discards nine characters; chair 1 chows it and discards.
    run("draw 0", g.PlayerDrawTile(Msg(0xB017, {0, 0, 1, 0, 0x082}).data()) != nullptr);
    run("discard 0", g.PlayerDiscardTile(Msg(0xB016, {0, 0, 0, 0x082}).data()) != nullptr);
    run("chow 1",
        g.PlayerChiTile(Msg(0xB019, {1, 0, 0x082, 0x062, 0x072, 0x082}).data(), claim) != nullptr);
    run("discard 1", g.PlayerDiscardTile(Msg(0xB016, {1, 0, 0, 0x232}).data()) != nullptr);
    // Chair 2 pongs it and discards.
    run("pong 2",
        g.PlayerPengTile(Msg(0xB01A, {2, 0, 0x232, 0x233, 0x232, 0x234}).data(), claim) != nullptr);
    run("discard 2", g.PlayerDiscardTile(Msg(0xB016, {2, 0, 0, 0x312}).data()) != nullptr);
    // Chair 3 draws a flower, replaces it, and discards.
    run("draw 3", g.PlayerDrawTile(Msg(0xB017, {3, 0, 1, 0, 0x501}).data()) != nullptr);
    run("flower 3", g.PlayerChangeFlower(Msg(0xB0A0, {3, 0, 0x501}).data()) != nullptr);
    run("replacement 3", g.PlayerDrawTile(Msg(0xB017, {3, 4, 0, 0, 0x422}).data()) != nullptr);
    run("discard 3", g.PlayerDiscardTile(Msg(0xB016, {3, 0, 0, 0x422}).data()) != nullptr);
    // Chair 0 draws and discards; chair 1 makes a concealed kong, draws its replacement.
    run("draw 0 again", g.PlayerDrawTile(Msg(0xB017, {0, 0, 1, 0, 0x303}).data()) != nullptr);
    run("discard 0 again", g.PlayerDiscardTile(Msg(0xB016, {0, 0, 0, 0x111}).data()) != nullptr);
    run("draw 1", g.PlayerDrawTile(Msg(0xB017, {1, 0, 1, 0, 0}).data()) != nullptr);
    g.PlayerGangTile(Msg(0xB01B, {1, 0, 0x141, 1, 0x141, 0x142, 0x143, 0x144}).data(), claim,
                     nullptr);
    run("kong 1", g.Seat(1)->m_nMeldCount == 2);
    run("replacement 1", g.PlayerDrawTile(Msg(0xB017, {1, 4, 0, 0, 0}).data()) != nullptr);
    run("discard 1 again", g.PlayerDiscardTile(Msg(0xB016, {1, 0, 0, 0x321}).data()) != nullptr);
    // Chair 0 draws its winning tile; the result lays its hand open.
    run("winning draw", g.PlayerDrawTile(Msg(0xB017, {0, 0, 1, 0, 0x304}).data()) != nullptr);
    std::vector<BYTE> result = Result(g, 0, 0x304);
    g.Seat(0)->ShowHandFromResult(result.data(), (int)result.size());

    // The frame was asked to hold messages for every step and never to play sounds itself.
    EXPECT_GE(played.frame.Count("DelayMessages"), 10);
    EXPECT_EQ(played.frame.Count("SetSocketDispatch"), 2 * 7); // 7 draws: suspend and resume
    EXPECT_EQ(0, played.frame.Count("PlaySound"));

    TableState state = Capture(g);
    ASSERT_EQ(2u, state.seats[1].melds.size()); // a chow and a kong
    EXPECT_EQ(MELD_CONCEALED_KONG, state.seats[1].melds[1].first);

    // The frame services are program-wide: the played table is rendered before the second
    // table installs its own.
    played.CreateSurface();
    std::vector<BYTE> a = Pixels(played);
    fixture::SavePng(played.view.GetFrontDC(), 0, 0, played.width, played.height,
                     "anim_sequence_played.png");

    Harness direct;
    ASSERT_EQ(&direct.frame, GetFrameServices());
    SetUpDirectly(direct, state);
    direct.game.Seat(0)->ShowHandFromResult(result.data(), (int)result.size());
    EXPECT_EQ(0, direct.view.GetCount());

    direct.CreateSurface();
    std::vector<BYTE> b = Pixels(direct);
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < a.size(); i += 4)
    {
        if (memcmp(&a[i], &b[i], 3) != 0)
        {
            if (!differing)
                first = i / 4;
            ++differing;
        }
    }
    EXPECT_EQ(0u, differing) << "first at " << first % played.width << "," << first / played.width;
    if (differing)
        fixture::SavePng(direct.view.GetFrontDC(), 0, 0, direct.width, direct.height,
                         "anim_sequence_direct.png");
}

} // namespace
