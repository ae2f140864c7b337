// The turn clock (driven by its WM_TIMER messages), the empty-seat widget and the flying die.
#include <gtest/gtest.h>

#include "core/text/HMRandom.h"
#include "core/text/Tick.h"
#include "net/LaunchInfo.h"
#include "sound/SoundTestSupport.h"
#include "sound/TableThemeFixture.h"
#include "table/AvartNull.h"
#include "table/CtrlTimer.h"
#include "table/FlyingSprite.h"
#include "table/ImageDraw.h"

namespace
{

// The clock acts only on ticks whose time has come: the tests move this clock on.
DWORD g_clockNow = 500000;
DWORD ClockNow()
{
    return g_clockNow;
}

class ClockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fixture.Loaded());
        host = MakeHostWindow(0, 0, 400, 300, RGB(20, 90, 40));
        int cw = ImageWidth(fixture.theme.m_pTimerBack) / 5;
        int ch = ImageHeight(fixture.theme.m_pTimerBack);
        ASSERT_GT(cw, 0);
        ASSERT_TRUE(clock.CreateEx(0, AfxRegisterWndClass(CS_SAVEBITS), "CtrlTimer",
                                   WS_CHILD | WS_VISIBLE, 20, 20, cw, ch, host, NULL));
        savedSeat = g_LaunchInfo.seat;
        g_LaunchInfo.seat = 3; // chair 3, shown at view 3
        savedTicks = SetTickSource(ClockNow);
    }
    void TearDown() override
    {
        SetTickSource(savedTicks);
        g_LaunchInfo.seat = savedSeat;
        clock.DestroyWindow();
        DestroyWindow(host);
    }
    // The timer's period passes, then its tick comes (the clock's own timer, which comes on
    // the system's time, finds no tick due on this clock).
    void Tick(UINT_PTR id)
    {
        g_clockNow += id == CLOCK_TIMER_COUNTDOWN ? 1000 : 250;
        clock.SendMessage(WM_TIMER, id, 0);
    }
    // A timer message that comes with no time passed.
    void Early(UINT_PTR id) { clock.SendMessage(WM_TIMER, id, 0); }
    std::pair<int, int> Digits()
    {
        int tens, units;
        clock.GetShownDigits(&tens, &units);
        return {tens, units};
    }
    int Warnings() { return (int)fixture.frame.Calls("PlaySound").size(); }

    CThemeFixture fixture;
    HWND host = NULL;
    CCtrlTimer clock;
    DWORD savedSeat = 0;
    HMTickSource savedTicks = NULL;
};

TEST_F(ClockTest, LocalCountdownWarnsThenAsksForAutomaticPlay)
{
    clock.Start(3, 15);
    EXPECT_EQ(Digits(), std::make_pair(1, 5));
    PumpMessages(50);
    RECT area = {20, 20, 20 + clock.GetImageSize().cx, 20 + clock.GetImageSize().cy};
    SaveScreenPng(area, "clock_15");
    std::vector<int> warnedAt;
    for (int tick = 1; tick <= 15; ++tick)
    {
        int before = Warnings();
        Tick(CLOCK_TIMER_COUNTDOWN);
        EXPECT_EQ(clock.GetCounter(), 15 - tick);
        if (Warnings() > before)
            warnedAt.push_back(clock.GetCounter());
    }
    EXPECT_EQ(warnedAt, (std::vector<int>{5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(fixture.frame.Last("PlaySound").Describe(), "PlaySound(6, 31, -1, 0, 0)");
    EXPECT_EQ(Digits(), std::make_pair(-1, -1)); // 0 shows no digits
    EXPECT_EQ(fixture.frame.Count("SendTrusteeRequest"), 0);
    Tick(CLOCK_TIMER_COUNTDOWN); // the sixteenth tick: time is up
    EXPECT_EQ(fixture.frame.Count("SendTrusteeRequest"), 1);
    EXPECT_EQ(clock.GetMode(), CLOCK_MODE_SANDGLASS);
    EXPECT_EQ(Warnings(), 6);
    // The sandglass turns through its 13 frames.
    std::vector<int> frames;
    for (int i = 0; i < 14; ++i)
    {
        Tick(CLOCK_TIMER_SANDGLASS);
        frames.push_back(clock.GetCounter());
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 1}));
    PumpMessages(50);
    SaveScreenPng(area, "clock_sandglass");

}

TEST_F(ClockTest, OtherViewsLookOnAndLargeValues)
{
    // Another player's clock: digits 0 and 9 in cell 2, never a warning, and no trustee
    // request when it runs out.
    clock.Start(2, 9);
    EXPECT_EQ(Digits(), std::make_pair(0, 9));
    for (int i = 0; i < 10; ++i)
        Tick(CLOCK_TIMER_COUNTDOWN);
    EXPECT_EQ(Warnings(), 0);
    EXPECT_EQ(fixture.frame.Count("SendTrusteeRequest"), 0);
    EXPECT_EQ(clock.GetMode(), CLOCK_MODE_SANDGLASS);

    // Look-on: the local view's countdown is silent.
    fixture.frame.lookOn = TRUE;
    clock.Start(3, 3);
    for (int i = 0; i < 3; ++i)
        Tick(CLOCK_TIMER_COUNTDOWN);
    EXPECT_EQ(Warnings(), 0);
    fixture.frame.lookOn = FALSE;

    // A value above 99 shows 99.
    clock.Start(1, 150);
    EXPECT_EQ(Digits(), std::make_pair(9, 9));
    // Stop keeps the picture and the values.
    clock.Stop();
    EXPECT_EQ(clock.GetCounter(), 150);
    EXPECT_TRUE(clock.IsWindowVisible());

    // Started again while it shows, the clock shows the new turn at once, not at its first
    // tick a second later.
    clock.UpdateWindow();
    RECT dirty;
    ASSERT_FALSE(::GetUpdateRect(clock.m_hWnd, &dirty, FALSE));
    clock.Start(0, 20);
    EXPECT_TRUE(::GetUpdateRect(clock.m_hWnd, &dirty, FALSE));
}

// On every felt, each sandglass frame lies on the clock's face with no seam and no key colour,
// and the sand runs: at the middle of each edge of the frame's square, the pixels just inside
// and just outside are the face's, and the frames differ.
TEST_F(ClockTest, TheSandglassSitsOnTheFaceOnEveryFelt)
{
    auto alike = [](COLORREF a, COLORREF b)
    {
        return abs(GetRValue(a) - GetRValue(b)) <= 12 && abs(GetGValue(a) - GetGValue(b)) <= 12 &&
               abs(GetBValue(a) - GetBValue(b)) <= 12;
    };
    for (int felt = 0; felt < 4; ++felt)
    {
        const std::string name = "default" + std::to_string(felt);
        SCOPED_TRACE(name);
        ASSERT_TRUE(fixture.theme.SetTheme(name.c_str()));
        clock.SetSkin(&fixture.theme);
        clock.Start(CLOCK_MODE_SANDGLASS, 0);
        const int cw = clock.GetImageSize().cx, ch = clock.GetImageSize().cy;
        const SIZE strip = BitmapSize(fixture.theme.m_hTimer[3]);
        const int fw = strip.cx / 13, fh = strip.cy;
        ASSERT_GT(fw, 2);
        const int x0 = (cw - fw) / 2 + 1, y0 = (ch - fh) / 2 + 1;
        const int cx = x0 + fw / 2, cy = y0 + fh / 2;
        const struct
        {
            int inX, inY, outX, outY;
        } edges[] = {{x0, cy, x0 - 1, cy},
                     {x0 + fw - 1, cy, x0 + fw, cy},
                     {cx, y0, cx, y0 - 1},
                     {cx, y0 + fh - 1, cx, y0 + fh}};
        HDC image = clock.GetMemDC();
        std::vector<std::vector<COLORREF>> middles;
        for (int f = 0; f < 13; ++f)
        {
            for (const auto& e : edges)
                EXPECT_TRUE(alike(GetPixel(image, e.inX, e.inY), GetPixel(image, e.outX, e.outY)))
                    << "frame " << f << " at " << e.inX << "," << e.inY;
            int keyed = 0;
            for (int y = y0; y < y0 + fh; ++y)
                for (int x = x0; x < x0 + fw; ++x)
                    keyed += GetPixel(image, x, y) == RGB(255, 0, 255) ? 1 : 0;
            EXPECT_EQ(keyed, 0) << "frame " << f;
            std::vector<COLORREF> middle;
            for (int y = y0; y < y0 + fh; ++y)
                middle.push_back(GetPixel(image, cx, y));
            middles.push_back(middle);
            if (f == 6)
            {
                PumpMessages(50);
                RECT area = {20, 20, 20 + cw, 20 + ch};
                SaveScreenPng(area, ("clock_sandglass_" + name).c_str());
            }
            Tick(CLOCK_TIMER_SANDGLASS);
        }
        EXPECT_EQ(clock.GetCounter(), 0);
        EXPECT_NE(middles[0], middles[6]);
    }
}

// A timer message is anyone's to send: one of a timer the clock has not set, or that comes
// before its time, moves neither the countdown nor the sandglass, and asks nothing of the
// server; the clock's own ticks still count afterwards.
TEST_F(ClockTest, OnlyItsOwnDueTicksMoveTheClock)
{
    // The clock's own tick, which the tick count shows a little early (a loaded machine
    // updates the count late), still counts: the player loses no second of his turn.
    clock.Start(3, 15);
    g_clockNow += 900;
    Early(CLOCK_TIMER_COUNTDOWN);
    EXPECT_EQ(clock.GetCounter(), 14);

    clock.Start(3, 1);
    for (UINT_PTR id : {CLOCK_TIMER_COUNTDOWN, CLOCK_TIMER_SANDGLASS, (UINT_PTR)7})
        for (int i = 0; i < 5; ++i)
            Early(id);
    EXPECT_EQ(clock.GetCounter(), 1);
    EXPECT_EQ(clock.GetMode(), 3);
    EXPECT_EQ(Warnings(), 0);
    Tick(CLOCK_TIMER_COUNTDOWN);
    EXPECT_EQ(clock.GetCounter(), 0);
    Early(CLOCK_TIMER_COUNTDOWN); // the same second again
    EXPECT_EQ(fixture.frame.Count("SendTrusteeRequest"), 0);
    EXPECT_EQ(clock.GetMode(), 3);
    Tick(CLOCK_TIMER_COUNTDOWN);
    EXPECT_EQ(fixture.frame.Count("SendTrusteeRequest"), 1);
    EXPECT_EQ(clock.GetMode(), CLOCK_MODE_SANDGLASS);

    // The sandglass: the countdown's timer is gone, and no more frames are had than periods
    // have passed (a late tick is still had).
    g_clockNow += 5000; // 20 periods
    Early(CLOCK_TIMER_COUNTDOWN);
    EXPECT_EQ(clock.GetMode(), CLOCK_MODE_SANDGLASS);
    EXPECT_EQ(fixture.frame.Count("SendTrusteeRequest"), 1);
    for (int i = 0; i < 30; ++i)
        Early(CLOCK_TIMER_SANDGLASS);
    EXPECT_EQ(clock.GetCounter(), 20 % 13);
    Tick(CLOCK_TIMER_SANDGLASS);
    EXPECT_EQ(clock.GetCounter(), 21 % 13);

    // Stopped: no timer is set, whatever time passes.
    clock.Stop();
    g_clockNow += 60000;
    Early(CLOCK_TIMER_SANDGLASS);
    Early(CLOCK_TIMER_COUNTDOWN);
    EXPECT_EQ(clock.GetCounter(), 21 % 13);
    EXPECT_EQ(clock.GetMode(), CLOCK_MODE_SANDGLASS);
}

TEST_F(ClockTest, LostSecondsAreClampedBeforeATick)
{
    // A move loop of `passed` seconds in which no tick came, the frame's lost seconds `lost`,
    // then the clock's tick: it takes the clamped lost seconds, never more than it is behind.
    struct Case
    {
        int lost;
        int passed;
        int after; // the counter after one tick from 25 (0: expired, sandglass)
    } cases[] = {{0, 0, 24},   {19, 19, 5},   {30, 30, 4}, {99, 99, 4},
                 {100, 100, 0}, {150, 150, 24}, {19, 5, 19}, {30, 0, 24}};
    for (const Case& c : cases)
    {
        clock.Start(1, 25);
        fixture.frame.lostSeconds = c.lost;
        g_clockNow += c.passed * 1000;
        Tick(CLOCK_TIMER_COUNTDOWN);
        EXPECT_EQ(clock.GetCounter(), c.after) << c.lost << " lost, " << c.passed << " s passed";
        EXPECT_EQ(clock.GetMode(), c.after == 0 ? CLOCK_MODE_SANDGLASS : 1) << c.lost;
    }
}

TEST(EmptySeat, CartoonFollowsTheMouseAndTheCornerSitsDown)
{
    CThemeFixture fixture;
    ASSERT_TRUE(fixture.Loaded());
    HWND host = MakeHostWindow(0, 0, 400, 300, RGB(20, 90, 40));
    CAvartNull seat;
    int w = ImageWidth(fixture.theme.m_pAvatarBack), h = ImageHeight(fixture.theme.m_pAvatarBack);
    ASSERT_TRUE(seat.CreateEx(0, AfxRegisterWndClass(CS_SAVEBITS), "AvartNull",
                              WS_CHILD | WS_VISIBLE, 0, 0, w, h, host, NULL));
    seat.Hide();
    seat.MoveTo(40, 30);
    seat.ShowForView(2);
    CRect button = seat.GetButtonRect();
    ASSERT_FALSE(button.IsRectEmpty());
    EXPECT_EQ(button.BottomRight(), CPoint(w, h));

    seat.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2)); // over the picture
    EXPECT_EQ(seat.GetCartoonFrame(), 0);
    seat.SendMessage(WM_TIMER, AVARTNULL_TIMER, 0);
    EXPECT_EQ(seat.GetCartoonFrame(), 1);
    seat.SendMessage(WM_TIMER, AVARTNULL_TIMER, 0);
    EXPECT_EQ(seat.GetCartoonFrame(), 0);
    seat.SendMessage(WM_TIMER, AVARTNULL_TIMER, 0);
    PumpMessages(30);
    RECT area = {40, 30, 40 + w, 30 + h};
    SaveScreenPng(area, "empty_seat");
    seat.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(button.left + 1, button.top + 1));
    EXPECT_EQ(seat.GetCartoonFrame(), 0); // frozen on frame 0 over the button
    seat.SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(seat.GetCartoonFrame(), -1);

    // A click elsewhere does nothing; on the corner it sits down in the chair at view 2.
    fixture.frame.Clear();
    seat.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(fixture.frame.Count("OnSitDown"), 0);
    seat.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(button.left + 1, button.top + 1));
    EXPECT_EQ(fixture.frame.Last("OnSitDown").Describe(), "OnSitDown(2)");
    seat.DestroyWindow();
    DestroyWindow(host);
}

DWORD SpriteSeed()
{
    return 20261214;
}

// Runs one flight on a real animation table; the positions and the drawn cells of each frame.
struct Flight
{
    std::vector<POINT> path;
    std::vector<int> cells;
};
Flight Fly(CThemeFixture& fixture, CFlyingSprite& sprite, int vx, int vy)
{
    CAnimTable table;
    fixture.frame.addAnimHook = [&](AnimEntry* e) { return table.Add(e); };
    fixture.frame.startAnimHook = [&](DWORD id) { return (BOOL)(table.Start(id) > 0); };
    SetRandomSeedSource(SpriteSeed);
    Flight flight;
    int ms = sprite.Launch(300, 200, vx, vy, 4, 0);
    CartoonTiming dice = fixture.theme.GetCartoonTiming(CARTOON_DICE);
    EXPECT_EQ(ms, dice.nInterval * dice.nLoop);
    for (;;)
    {
        AnimEntry* e = table.Find(sprite.GetAnimId());
        if (!e)
            break;
        flight.path.push_back({e->x, e->y});
        flight.cells.push_back(sprite.DrawnCell(e));
        table.Tick(dice.nInterval);
    }
    SetRandomSeedSource(NULL);
    fixture.frame.addAnimHook = nullptr;
    fixture.frame.startAnimHook = nullptr;
    return flight;
}

TEST(FlyingSprite, EntryTimingAndASeededFlightRepeats)
{
    CThemeFixture fixture;
    ASSERT_TRUE(fixture.Loaded());
    CartoonTiming dice = fixture.theme.GetCartoonTiming(CARTOON_DICE);
    ASSERT_EQ(dice.nInterval, 31);
    ASSERT_EQ(dice.nLoop, 60);

    // The entry: sound first, then the table entry of the die.
    CFlyingSprite sprite;
    EXPECT_EQ(sprite.Launch(100, 100, 5, 5, 3, 1), 1860);
    std::vector<CRecordingFrame::Call> calls = fixture.frame.Calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0].Describe(), "PlaySound(5, 1, -1, 0, 0)");
    EXPECT_EQ(calls[1].name, "AddAnim");
    EXPECT_EQ(calls[2].name, "StartAnim");

    CFlyingSprite a, b;
    Flight first = Fly(fixture, a, 25, 14);
    Flight second = Fly(fixture, b, 25, 14);
    ASSERT_GT(first.path.size(), 41u);
    EXPECT_EQ(first.cells, second.cells);
    for (size_t i = 0; i < first.path.size(); ++i)
    {
        EXPECT_EQ(first.path[i].x, second.path[i].x);
        EXPECT_EQ(first.path[i].y, second.path[i].y);
    }
    // The die stays inside the throwing area, and from frame 41 it stands still on its face.
    const RECT& area = fixture.theme.m_rcTableCentre;
    for (const POINT& p : first.path)
    {
        EXPECT_GE(p.x, area.left);
        EXPECT_LE(p.x, area.right - 39);
        EXPECT_GE(p.y, area.top);
        EXPECT_LE(p.y, area.bottom - 39);
    }
    for (size_t i = 42; i < first.path.size(); ++i)
    {
        EXPECT_EQ(first.path[i].x, first.path[41].x);
        EXPECT_EQ(first.cells[i], 3); // face 4 shows cell 3
    }
}

TEST(FlyingSprite, FacesOutsideTheStripDrawItsLastCell)
{
    CThemeFixture fixture;
    ASSERT_TRUE(fixture.Loaded());
    int cells = BitmapSize(fixture.theme.m_hDice).cx / DICE_CELL;
    ASSERT_GT(cells, 1);
    // The same picture for a face far past the strip and for the strip's last face.
    auto draw = [&](int face)
    {
        CFlyingSprite sprite;
        sprite.Launch(0, 0, 0, 0, face, 0);
        AnimEntry e = {};
        e.extra = face; // the face is shown
        HDC screen = GetDC(NULL);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, DICE_CELL, DICE_CELL);
        ReleaseDC(NULL, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, DICE_CELL, DICE_CELL, BLACKNESS);
        sprite.OnAnimDraw(dc, &e);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < DICE_CELL; y += 3)
            for (int x = 0; x < DICE_CELL; x += 3)
                pixels.push_back(GetPixel(dc, x, y));
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return pixels;
    };
    std::vector<COLORREF> last = draw(cells);
    EXPECT_EQ(draw(cells + 40), last);
    EXPECT_EQ(draw(-5), draw(1)); // below the strip: its first cell
    EXPECT_NE(draw(1), last);
}

TEST(FlyingSprite, StepsSlowDownAndBounce)
{
    CRecordingFrame frame;
    FrameServicesScope scope(&frame);
    CFlyingSprite sprite;
    sprite.Launch(100, 100, 10, 0, 2, 0);
    AnimEntry e = {};
    e.frameCount = 60;
    e.frame = 1;
    RECT area = {0, 0, 1000, 1000};
    sprite.Step(&e, area);
    EXPECT_EQ(sprite.GetX(), 109); // 10 x 0.975 = 9.75, truncated

    CFlyingSprite low;
    low.Launch(100, 950, 0, 40, 2, 0);
    low.Step(&e, area);
    EXPECT_EQ(low.GetY(), 1000 - 39);
    EXPECT_NEAR(low.GetVy(), -2.0 / 3.0 * 40 * 0.975, 1e-9);

    e.frame = 41;
    int x = low.GetX(), y = low.GetY();
    low.Step(&e, area);
    EXPECT_EQ(low.GetX(), x);
    EXPECT_EQ(low.GetY(), y);
    EXPECT_EQ(e.extra, 2);

    // A second launch removes the first flight's entry from the table.
    CThemeFixture fixture;
    CAnimTable& table = fixture.view;
    fixture.frame.addAnimHook = [&](AnimEntry* r) { return table.Add(r); };
    CFlyingSprite twice;
    twice.Launch(300, 200, 5, 5, 1, 0);
    DWORD firstId = twice.GetAnimId();
    ASSERT_TRUE(table.Find(firstId));
    twice.Launch(300, 200, 5, 5, 1, 0);
    EXPECT_FALSE(table.Find(firstId));
    EXPECT_TRUE(table.Find(twice.GetAnimId()));
    EXPECT_EQ(table.GetCount(), 1);
    fixture.frame.addAnimHook = nullptr;
}

} // namespace
