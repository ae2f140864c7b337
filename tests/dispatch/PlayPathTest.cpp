// The play path on a real frame, as a person and the clock drive it: clicks on the hand in
// every hand (the deal's end gives the mouse back after a result took it away), the turn
// clock that passes an offer or has the server play the turn when it runs out, and the
// cartoons each claim and win shows.
#include <gtest/gtest.h>
#include <windows.h>

#include <gdiplus.h>

#include <string.h>

#include <algorithm>

#include "DispatchFixture.h"
#include "net/LaunchInfo.h"
#include "table/AnimTable.h"
#include "table/CtrlTimer.h"
#include "table/GameTheme.h"
#include "table/MahjongClient.h"
#include "table/MahjongClientPlayer.h"
#include "table/MahjongClientTile.h"

using namespace dispatchtest;

namespace
{

// My hand (banker): 123 characters, 234 bamboo, 55 and 78 dots, east pair, red and green.
const std::vector<int32_t> kPathDeal = {0x001, 0x011, 0x021, 0x111, 0x121, 0x131, 0x241,
                                        0x242, 0x261, 0x271, 0x301, 0x302, 0x401, 0x411};

int32_t PathWord(const std::string& body, size_t k)
{
    int32_t v = 0;
    if (body.size() >= 4 * (k + 1))
        memcpy(&v, body.data() + 4 * k, 4);
    return v;
}

// A white picture the size of the table, drawn into by the frame's cartoon painter.
class Canvas
{
public:
    Canvas(int w, int h) : m_w(w), m_h(h)
    {
        HDC screen = ::GetDC(NULL);
        m_dc = ::CreateCompatibleDC(screen);
        m_bmp = ::CreateCompatibleBitmap(screen, w, h);
        ::ReleaseDC(NULL, screen);
        m_old = ::SelectObject(m_dc, m_bmp);
        RECT all = {0, 0, w, h};
        ::FillRect(m_dc, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
    }
    ~Canvas()
    {
        ::SelectObject(m_dc, m_old);
        ::DeleteObject(m_bmp);
        ::DeleteDC(m_dc);
    }
    HDC dc() const { return m_dc; }
    // The pixels of a rectangle, row by row; and how many of them are not white.
    std::vector<COLORREF> Pixels(int x, int y, int w, int h) const
    {
        std::vector<COLORREF> out;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                out.push_back(::GetPixel(m_dc, i, j));
        return out;
    }
    int Painted(int x, int y, int w, int h) const
    {
        int n = 0;
        for (COLORREF c : Pixels(x, y, w, h))
            n += c != RGB(255, 255, 255) && c != CLR_INVALID;
        return n;
    }
    int Painted() const { return Painted(0, 0, m_w, m_h); }

private:
    int m_w, m_h;
    HDC m_dc;
    HBITMAP m_bmp;
    HGDIOBJ m_old;
};

} // namespace

class PlayPathTest : public DispatchFrameTest
{
protected:
    void InFront()
    {
        frame->SetForegroundWindow();
        PumpUntil([&] { return frame->IsForegroundProcess() != FALSE; }, 60000);
        ASSERT_TRUE(frame->IsForegroundProcess());
    }
    // A person's click on one of my hand's tiles: the pointer onto it, then the button.
    void ClickMyTile(int code)
    {
        CMahjongClientPlayer* me = frame->GetMahJongObj()->LocalPlayer();
        CMahjongClientTile* tile = NULL;
        for (int i = 0; i < me->m_nHandCount; ++i)
            if (me->m_pHand[i] && me->m_pHand[i]->GetCode() == code)
                tile = ClientTile(me->m_pHand[i]);
        ASSERT_NE(nullptr, tile) << std::hex << code;
        int w = 0, h = 0;
        GetTileSize(3, &w, &h, NULL);
        const LPARAM at = MAKELPARAM(tile->m_nX + w / 2, tile->m_nY + h / 2);
        frame->PostMessage(WM_MOUSEMOVE, 0, at);
        frame->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        frame->PostMessage(WM_LBUTTONUP, 0, at);
        RunAnimations();
    }
    // What the frame sends by its own timers, nobody touching it (waited for up to a minute:
    // a loaded machine brings the clock's seconds late).
    std::vector<WireMsg> WaitSent()
    {
        std::vector<WireMsg> sent;
        for (const DWORD start = GetTickCount(); sent.empty() && GetTickCount() - start < 60000;)
        {
            PumpUntil([] { return false; }, 100);
            sent = TakeSent();
        }
        return sent;
    }
    void EndHand()
    {
        std::string result(3636, '\0');
        Dispatch(MsgBytes(0xB008, result));
        RunAnimations();
        TakeSent(); // the result's answer
        Dispatch(Msg(0x8000B003, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 1));
    }
};

TEST_F(PlayPathTest, ClicksOnTheHandDiscardInEveryHand)
{
    SetUpTable(0);
    for (int hand = 1; hand <= 3; ++hand)
    {
        SCOPED_TRACE(hand);
        // The hand is dealt; the table's start (0xB021 sub-code 3) with its short animation
        // follows.
        for (int c = 0; c < 4; ++c)
            Dispatch(Msg(0x8000B003, {c, c, 1, 0, 0, 0, 0, 0, 0, 0}, 1));
        Dispatch(Msg(0xB021, {2}));
        Dispatch(Msg(0xB005, {0, 1, 2, 3, 0, 0x0F0F0E08}));
        Dispatch(Msg(0xB006, {0}));
        std::vector<int32_t> deal = {0, 7, (int32_t)kPathDeal.size()};
        deal.insert(deal.end(), kPathDeal.begin(), kPathDeal.end());
        Dispatch(Msg(0xB010, {7, 0, 18, 18, 18, 18, 0}));
        RunAnimations();
        Dispatch(Msg(0xB012, deal));
        frame->GetMahJongObj()->WaitDeal();
        RunAnimations();
        ASSERT_NO_FATAL_FAILURE(InFront());
        TakeSent();
        if (hand > 1)
        {
            // The last hand's result took the mouse away: until the start's animation has
            // run, a click on the hand plays nothing.
            frame->GetMahJongObj()->m_dwRequestSerial = 99;
            frame->GetMahJongObj()->m_dwRequestFlags = 0x20;
            ASSERT_NO_FATAL_FAILURE(ClickMyTile(0x411));
            EXPECT_TRUE(TakeSentIds().empty());
            frame->GetMahJongObj()->ResetClaimState();
        }
        if (hand < 3)
        {
            Dispatch(Msg(0xB021, {3}));
            RunAnimations();
        }
        // My own turn: a click on the green dragon discards it. In the third hand the table's
        // start never comes, so no landing gives the mouse back: the own turn does.
        Dispatch(Msg(0xB014, {0, 10 + hand, 0x20}));
        ASSERT_NO_FATAL_FAILURE(ClickMyTile(0x411));
        std::vector<WireMsg> sent = TakeSent();
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(0xB016u, sent[0].id);
        EXPECT_EQ(10 + hand, PathWord(sent[0].body, 1));
        EXPECT_EQ(0x411, PathWord(sent[0].body, 3));
        EndHand();
    }
}

// The deal brings the tiles in the wall's order; once the hand has landed it stands sorted,
// left to right, the drawn tile apart at the right: a click on the leftmost tile discards the
// lowest.
TEST_F(PlayPathTest, TheDealtHandStandsSortedOnceItHasLanded)
{
    SetUpTable(0);
    const std::vector<int32_t> dealt = {0x411, 0x271, 0x021, 0x302, 0x131, 0x001, 0x261,
                                        0x401, 0x111, 0x242, 0x301, 0x011, 0x241, 0x121};
    StartHand(dealt);
    ASSERT_NO_FATAL_FAILURE(InFront());
    TakeSent();
    CMahjongClientPlayer* me = frame->GetMahJongObj()->LocalPlayer();
    ASSERT_EQ(14, me->m_nHandCount);
    std::vector<std::pair<int, int>> shown; // (x, code)
    for (int i = 0; i < me->m_nHandCount; ++i)
        shown.push_back({ClientTile(me->m_pHand[i])->m_nX, me->m_pHand[i]->GetCode()});
    std::sort(shown.begin(), shown.end());
    std::vector<int> codes;
    for (const auto& t : shown)
        codes.push_back(t.second);
    EXPECT_EQ(codes, std::vector<int>(kPathDeal.begin(), kPathDeal.end()));
    SaveScreen("playpath_dealt_hand.png");

    // My own turn: a click where the leftmost tile stands.
    Dispatch(Msg(0xB014, {0, 31, 0x20}));
    int w = 0, h = 0;
    GetTileSize(3, &w, &h, NULL);
    const CMahjongClientTile* left = NULL;
    for (int i = 0; i < me->m_nHandCount; ++i)
        if (!left || ClientTile(me->m_pHand[i])->m_nX < left->m_nX)
            left = ClientTile(me->m_pHand[i]);
    const LPARAM at = MAKELPARAM(left->m_nX + w / 2, left->m_nY + h / 2);
    frame->PostMessage(WM_MOUSEMOVE, 0, at);
    frame->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    frame->PostMessage(WM_LBUTTONUP, 0, at);
    RunAnimations();
    std::vector<WireMsg> sent = TakeSent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(0xB016u, sent[0].id);
    EXPECT_EQ(0x001, PathWord(sent[0].body, 3));
}

// The last discard is shown large at its player's seat until a claim takes it: then the marker
// goes with the tile, for another player's pong and for my own.
TEST_F(PlayPathTest, AClaimTakesTheLastDiscardsMarkerAway)
{
    SetUpTable(0);
    StartHand(kPathDeal);
    TakeSent();
    CMahJongClient* game = frame->GetMahJongObj();
    Dispatch(Msg(0xB016, {0, 0, 0, 0x411}));
    Dispatch(Msg(0xB017, {1, 0, 1, 0, 0}));
    Dispatch(Msg(0xB016, {1, 0, 0, 0x311}));
    RunAnimations();
    EXPECT_EQ(frame->GetPlayerView(1), game->GetIndicatorView());
    Dispatch(Msg(0xB01A, {2, 0, 0x311, 0x311, 0x312, 0x313}));
    EXPECT_EQ(1, game->Seat(2)->m_nMeldCount);
    EXPECT_EQ(INDICATOR_HIDDEN, game->GetIndicatorView()) << "another player's pong";
    RunAnimations();

    Dispatch(Msg(0xB016, {2, 0, 0, 0x303}));
    RunAnimations();
    EXPECT_EQ(frame->GetPlayerView(2), game->GetIndicatorView());
    Dispatch(Msg(0xB01A, {0, 0, 0x303, 0x301, 0x302, 0x303}));
    EXPECT_EQ(1, game->Seat(0)->m_nMeldCount);
    EXPECT_EQ(INDICATOR_HIDDEN, game->GetIndicatorView()) << "my own pong";
    RunAnimations();
    SaveScreen("playpath_own_pong.png");
    EXPECT_TRUE(TakeSentIds().empty()) << "every move applied: no resynchronisation";
}

TEST_F(PlayPathTest, TheTurnClockPassesAnOfferAndHandsTheOwnTurnToTheServer)
{
    SetUpTable(0);
    StartHand(kPathDeal);
    TakeSent();
    strcpy(g_LaunchInfo.userName, "east");
    // My own turn with a one-second clock; nobody clicks. The clock runs out on its own
    // timer: the trustee request, body 2 and my name.
    const DWORD start = GetTickCount();
    Dispatch(Msg(0xB014, {0, 21, 0x20, 1}));
    std::vector<WireMsg> sent = WaitSent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_GE(GetTickCount() - start, 1000u) << "not before the second has run out";
    EXPECT_EQ(0x21Bu, sent[0].id);
    ASSERT_EQ(24u, sent[0].body.size());
    EXPECT_EQ(2, PathWord(sent[0].body, 0));
    EXPECT_STREQ("east", sent[0].body.c_str() + 4);
    EXPECT_EQ(0u, frame->GetMahJongObj()->m_dwRequestSerial) << "the request is ended";

    // The server plays my turn; chair 3 discards an east, which I may pong. Nobody clicks:
    // the clock passes the offer.
    Dispatch(Msg(0xB016, {0, 21, 0, 0x411}));
    Dispatch(Msg(0xB017, {3, 0, 1, 0, 0}));
    Dispatch(Msg(0xB016, {3, 22, 0, 0x303}));
    RunAnimations();
    TakeSent();
    Dispatch(Msg(0xB014, {0, 23, 0x3, 1}));
    ASSERT_GT(frame->m_nMeldChoiceCount, 0) << "the pong is on offer";
    sent = WaitSent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(0x8000B014u, sent[0].id);
    EXPECT_EQ(0, PathWord(sent[0].body, 0));
    EXPECT_EQ(23, PathWord(sent[0].body, 1));
    EXPECT_EQ(0, frame->m_nMeldChoiceCount) << "the offer is gone";
}

TEST_F(PlayPathTest, EachClaimShowsItsCartoonAndAWinTheLosersToo)
{
    SetUpTable(0);
    CGameTheme* theme = frame->GetTheme();
    ASSERT_NE(nullptr, theme);
    CRect client;
    frame->GetClientRect(&client);
    // A frame's width and height: of a claim's picture, or of a win's own.
    auto cell = [&](int index, bool win = false)
    {
        Gdiplus::Bitmap* strip = win ? theme->GetWinCartoon(index) : theme->GetCartoon(index);
        return strip && CartoonFrameCount(index) > 0
                   ? (int)strip->GetWidth() / CartoonFrameCount(index)
                   : 0;
    };
    auto high = [&](int index, bool win = false)
    {
        Gdiplus::Bitmap* strip = win ? theme->GetWinCartoon(index) : theme->GetCartoon(index);
        return strip ? (int)strip->GetHeight() : 0;
    };
    AnimEntry probe = {};
    probe.frame = 1;

    // Chow, pong and kong (the claim kind is the entry's parameter): three different
    // cartoons, each the theme's cartoon of that number.
    std::vector<std::vector<COLORREF>> claims;
    for (int kind = 1; kind <= 3; ++kind)
    {
        SCOPED_TRACE(kind);
        Canvas c(client.Width(), client.Height());
        probe.kind = 42;
        probe.extra = kind;
        probe.x = 10;
        probe.y = 10;
        frame->OnAnimDraw(c.dc(), &probe);
        const int w = cell(kind), h = high(kind);
        ASSERT_GT(w, 0);
        EXPECT_GT(c.Painted(10, 10, w, h), 0);
        EXPECT_EQ(c.Painted(), c.Painted(10, 10, w, h)) << "one frame, at the entry's point";
        claims.push_back(c.Pixels(10, 10, w, h));
    }
    EXPECT_NE(claims[0], claims[1]);
    EXPECT_NE(claims[1], claims[2]);
    EXPECT_NE(claims[0], claims[2]);

    // Each pass of a claim's cartoon draws from a fresh copy of its picture: a mark left on
    // the picture held now shows in this pass only, and the cartoon is whole again in the
    // next one (and in the one after: the fresh copy is no worse than the first).
    {
        const int kind = 2, w = cell(kind), h = high(kind);
        Gdiplus::Bitmap* held = theme->GetCartoon(kind);
        ASSERT_NE(nullptr, held);
        {
            Gdiplus::Graphics g(held);
            Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
            g.FillRectangle(&black, 0, 0, w, (INT)held->GetHeight());
        }
        probe.kind = 42;
        probe.extra = kind;
        probe.x = probe.y = 10;
        for (int pass = 0; pass < 3; ++pass)
        {
            SCOPED_TRACE(pass);
            Canvas c(client.Width(), client.Height());
            frame->OnAnimDraw(c.dc(), &probe);
            if (pass == 0)
                EXPECT_EQ(c.Pixels(10, 10, 1, 1)[0], RGB(0, 0, 0)) << "the held picture";
            else
                EXPECT_EQ(claims[kind - 1], c.Pixels(10, 10, w, h))
                    << "the cartoon is drawn whole from its file again";
        }
    }

    // What one cartoon looks like at a point, for the win's comparison: a claim's picture as
    // a claim's entry draws it, or the first frame of a win's own picture, drawn here; read
    // over the frame of the win's picture of that number.
    auto alone = [&](int index, POINT at, bool win = false)
    {
        Canvas c(client.Width(), client.Height());
        if (win)
        {
            Gdiplus::Bitmap* picture = theme->GetWinCartoon(index);
            EXPECT_NE(nullptr, picture);
            if (picture)
            {
                const int w = (int)picture->GetWidth() / CartoonFrameCount(index);
                const int h = (int)picture->GetHeight();
                Gdiplus::Graphics g(c.dc());
                g.DrawImage(picture, Gdiplus::Rect(at.x, at.y, w, h), 0, 0, w, h,
                            Gdiplus::UnitPixel);
            }
        }
        else
        {
            AnimEntry one = probe;
            one.kind = 42;
            one.extra = index;
            one.x = at.x;
            one.y = at.y;
            frame->OnAnimDraw(c.dc(), &one);
        }
        return c.Pixels(at.x, at.y, cell(index, true), high(index, true));
    };

    // Chair 2 wins on chair 1's discard: win picture 2 at the winner's seat (not the pong's
    // cartoon of the same number), the loser's picture 8 at the seat of the player who gave
    // the tile.
    {
        Canvas c(client.Width(), client.Height());
        probe.kind = 55;
        probe.x = probe.y = 0;
        probe.extra = (2 * 256 + 1) | 0x20000;
        frame->OnAnimDraw(c.dc(), &probe);
        const POINT winner = theme->GetCartoonPoint(frame->GetPlayerView(2), 4);
        const POINT giver = theme->GetCartoonPoint(frame->GetPlayerView(1), 4);
        const int w2 = cell(2, true), h2 = high(2, true);
        const int w8 = cell(8, true), h8 = high(8, true);
        EXPECT_GT(c.Painted(winner.x, winner.y, w2, h2), 0);
        EXPECT_EQ(alone(2, winner, true), c.Pixels(winner.x, winner.y, w2, h2));
        EXPECT_NE(alone(2, winner), c.Pixels(winner.x, winner.y, w2, h2))
            << "a win on a discard does not read as a pong";
        EXPECT_EQ(alone(8, giver, true), c.Pixels(giver.x, giver.y, w8, h8));
        EXPECT_EQ(c.Painted(), c.Painted(winner.x, winner.y, w2, h2) +
                                   c.Painted(giver.x, giver.y, w8, h8));
    }
    // Chair 3 draws its own winning tile: its cartoon alone, once.
    {
        Canvas c(client.Width(), client.Height());
        probe.extra = (3 * 256 + 3) | 0x40000;
        frame->OnAnimDraw(c.dc(), &probe);
        const POINT winner = theme->GetCartoonPoint(frame->GetPlayerView(3), 4);
        const int w4 = cell(4, true), h4 = high(4, true);
        EXPECT_GT(c.Painted(winner.x, winner.y, w4, h4), 0);
        EXPECT_EQ(alone(4, winner, true), c.Pixels(winner.x, winner.y, w4, h4));
        EXPECT_EQ(c.Painted(), c.Painted(winner.x, winner.y, w4, h4));
    }
}

TEST_F(PlayPathTest, SecondsLostToAMoveOfTheWindowAreTakenOffTheClock)
{
    SetUpTable(0);
    CCtrlTimer* clock = frame->m_pClock;
    ASSERT_TRUE(clock && ::IsWindow(clock->m_hWnd));
    // Another player's turn: 30 seconds on the clock.
    clock->Start(1, 30);
    const DWORD started = GetTickCount();
    // A press on the window's frame, three seconds in which the program cannot tick (nothing
    // is pumped), then the end of a move. The press alone began no move of the system's, so
    // it costs nothing of its own; the clock takes the ticks it missed, one at a time, and
    // never more seconds than have passed.
    frame->SendMessage(WM_NCLBUTTONDOWN, HTBORDER, 0);
    Sleep(3100);
    frame->SendMessage(WM_EXITSIZEMOVE, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return clock->GetCounter() <= 27; }, 60000))
        << "the clock did not take the ticks it missed";
    const int due = (int)((GetTickCount() - started + 500) / 1000); // a tick may come early
    EXPECT_GE(clock->GetCounter(), 30 - due) << "the clock took more seconds than have passed";
    // A size change without a press loses nothing: the next tick counts one second.
    const int shown = clock->GetCounter();
    frame->SendMessage(WM_EXITSIZEMOVE, 0, 0);
    PumpUntil([&] { return clock->GetCounter() < shown; }, 60000);
    EXPECT_EQ(shown - 1, clock->GetCounter());

    // While the clock keeps ticking during a move, nothing is lost twice: the move lasts two
    // of its ticks (however late a loaded machine brings them) and ends right after them.
    frame->SendMessage(WM_NCLBUTTONDOWN, HTBORDER, 0);
    EXPECT_TRUE(PumpUntil([&] { return clock->GetCounter() <= 23; }, 60000))
        << "the clock did not tick during the move";
    frame->SendMessage(WM_EXITSIZEMOVE, 0, 0);
    const int before = clock->GetCounter();
    EXPECT_EQ(23, before) << "a tick during the move took more than its own second";
    PumpUntil([&] { return clock->GetCounter() < before; }, 60000);
    EXPECT_EQ(before - 1, clock->GetCounter());
    clock->Stop();
}
