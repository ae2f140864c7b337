// The gallery under the generated skin, probed on the screen: scroll bar arrows, page clicks
// and thumb drags through posted input, the container scrolling its large child, the progress
// painters at 0, 50 and 100 percent, and a skin switch from the gallery's own button.
#include <gtest/gtest.h>

#include <functional>

#include "OdTestSupport.h"
#include "odctrl/ODCtrl.h"
#include "odctrl/ODWaitDlg.h"
#include "tools/odgallery/GalleryWnd.h"

using namespace odtest;

namespace
{
struct Gallery
{
    CGalleryWnd wnd;
    void Create(int skin = 0)
    {
        ODCtrlUninit();
        ASSERT_TRUE(wnd.CreateGallery(SkinFolder().c_str(), skin));
        wnd.ShowWindow(SW_SHOW);
        ::SetForegroundWindow(wnd.GetSafeHwnd());
        wnd.UpdateWindow();
        PumpFor(100);
    }
    ~Gallery()
    {
        wnd.DestroyWindow();
        ODCtrlUninit();
    }
    // Client point of a child's client point.
    POINT At(CWnd& child, int x, int y)
    {
        POINT p = {x, y};
        ::MapWindowPoints(child.GetSafeHwnd(), wnd.GetSafeHwnd(), &p, 1);
        return p;
    }
    // A quick click reaches the program as a person's does on a busy machine: press and
    // release are both queued before it handles either, so the release always comes before
    // the auto-repeat's timers, however long the press takes to handle (pumping in between let
    // a slow paint hold the button down past the repeat delay: a page click then paged on
    // until the thumb came under the cursor).
    void Click(CWnd& child, int x, int y)
    {
        PostMouse(&child, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        PostMouse(&child, WM_LBUTTONUP, x, y);
        Pump();
    }
    // A held click lets the program run until held() is true (its timers come late on a
    // loaded machine: they are waited for, never counted in a fixed time), then releases.
    bool Hold(CWnd& child, int x, int y, const std::function<bool()>& held)
    {
        PostMouse(&child, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        Pump();
        const bool reached = PumpUntil(held, 60000);
        PostMouse(&child, WM_LBUTTONUP, x, y);
        Pump();
        return reached;
    }
    int Count(int bar, int code)
    {
        int n = 0;
        for (const auto& note : wnd.m_notes)
            if (note.bar == bar && note.code == code)
                ++n;
        return n;
    }
};
} // namespace

TEST(ODGalleryTest, ScrollBarArrowsPagesAndThumbByPostedInput)
{
    Gallery g;
    g.Create();
    CODScrollBarCtrl& bar = g.wnd.m_horz; // 300 x 17, arrows 17, range 0..100, page 10, pos 30
    ASSERT_EQ(bar.GetPos(), 30);
    g.Click(bar, 8, 8);
    EXPECT_EQ(g.Count(0, SB_LINEUP), 1);
    EXPECT_EQ(bar.GetPos(), 29);
    g.Click(bar, 292, 8);
    EXPECT_EQ(g.Count(0, SB_LINEDOWN), 1);
    EXPECT_EQ(bar.GetPos(), 30);
    // Held down, the arrow repeats after the delay: more steps come than the press gave.
    EXPECT_TRUE(g.Hold(bar, 292, 8, [&] { return g.Count(0, SB_LINEDOWN) > 3; }));
    int pos = bar.GetPos();

    // A page click on the side of the thumb with room: however far the held arrow went on a
    // slow machine (it may reach the end), the page moves a whole page.
    const bool down = pos <= 50;
    g.Click(bar, down ? 280 : 25, 8);
    EXPECT_GE(g.Count(0, down ? SB_PAGEDOWN : SB_PAGEUP), 1);
    EXPECT_EQ(bar.GetPos(), pos + (down ? 10 : -10));

    // Dragging the thumb: thumb-track notes with the track position, the thumb follows.
    RECT thumb;
    bar.GetThumbRect(&thumb, FALSE);
    int y = 8, x0 = (thumb.left + thumb.right) / 2;
    g.wnd.m_notes.clear();
    PostMouse(&bar, WM_LBUTTONDOWN, x0, y, MK_LBUTTON);
    Pump();
    PostMouse(&bar, WM_MOUSEMOVE, x0 - 60, y, MK_LBUTTON);
    Pump();
    PostMouse(&bar, WM_MOUSEMOVE, x0 - 120, y, MK_LBUTTON);
    Pump();
    ASSERT_GE(g.Count(0, SB_THUMBTRACK), 2);
    EXPECT_EQ(g.Count(0, SB_THUMBTRACK), static_cast<int>(g.wnd.m_notes.size()));
    EXPECT_LT(g.wnd.m_notes.back().pos, g.wnd.m_notes.front().pos);
    EXPECT_EQ(bar.GetTrackPos(), g.wnd.m_notes.back().pos);
    size_t notes = g.wnd.m_notes.size();
    PostMouse(&bar, WM_LBUTTONUP, x0 - 120, y);
    Pump();
    EXPECT_EQ(g.wnd.m_notes.size(), notes); // release sends nothing further
    EXPECT_EQ(bar.GetPos(), g.wnd.m_notes.back().pos);
    bar.GetThumbRect(&thumb, FALSE);
    EXPECT_LT(thumb.left, x0 - 60);
}

TEST(ODGalleryTest, ContainerScrollsTheLargeChild)
{
    Gallery g;
    g.Create();
    CGalleryCanvas& canvas = g.wnd.m_canvas;
    EXPECT_TRUE(Near(ScreenPixel(&canvas, 40, 40), CGalleryCanvas::CellColor(40, 40), 8));
    CODScrollBarCtrl* vbar = g.wnd.m_container.GetScrollBar(1);
    ASSERT_TRUE(vbar->IsShown());
    RECT c;
    vbar->GetClientRect(&c);
    // A page click below the thumb, then two clicks on the down arrow.
    g.Click(*vbar, c.right / 2, c.bottom - 25);
    g.Click(*vbar, c.right / 2, c.bottom - 5);
    g.Click(*vbar, c.right / 2, c.bottom - 5);
    SIZE page, line;
    canvas.GetDeviceScrollSizes(NULL, NULL, &page, &line);
    POINT pos = canvas.GetDeviceScrollPosition();
    EXPECT_EQ(pos.y, page.cy + 2 * line.cy);
    canvas.UpdateWindow();
    EXPECT_TRUE(Near(ScreenPixel(&canvas, 40, 40), CGalleryCanvas::CellColor(40, 40 + pos.y), 8));
    // The thumb moved along with the position.
    EXPECT_EQ(vbar->GetPos(), pos.y);
}

TEST(ODGalleryTest, ProgressPaintersAtZeroHalfAndFull)
{
    Gallery g;
    g.Create();
    const COLORREF bk = RGB(232, 238, 248);
    // Probes at a quarter and three quarters of each bar, away from the centred text.
    struct Case
    {
        int mode, column;
        bool quarterFilled, threeQuartersFilled;
    } cases[] = {
        {0, 0, false, false}, {0, 1, true, false}, {0, 2, true, true},
        {2, 0, false, false}, {2, 1, true, false}, {2, 2, true, true},
        {3, 0, false, false}, {3, 1, true, false}, {3, 2, true, true},
    };
    for (const Case& c : cases)
    {
        CODProgressCtrl& p = g.wnd.m_progress[c.mode * 3 + c.column];
        RECT r;
        p.GetClientRect(&r);
        int y = r.bottom / 2;
        COLORREF q = ScreenPixel(&p, r.right / 4, y), t = ScreenPixel(&p, r.right * 3 / 4, y);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " column " << c.column);
        if (c.mode == 2)
        {
            // Unlit blocks have their own face colour; lit ones the lit face.
            EXPECT_EQ(Near(q, RGB(40, 110, 220), 16), c.quarterFilled);
            EXPECT_EQ(Near(t, RGB(40, 110, 220), 16), c.threeQuartersFilled);
        }
        else
        {
            EXPECT_EQ(!Near(q, bk, 6), c.quarterFilled);
            EXPECT_EQ(!Near(t, bk, 6), c.threeQuartersFilled);
        }
    }
    // The indicator at one half stands in the middle of its track.
    CODProgressCtrl& ind = g.wnd.m_progress[1 * 3 + 1];
    RECT r;
    ind.GetClientRect(&r);
    bool found = false;
    for (int x = r.right / 2 - 14; x < r.right / 2 + 14 && !found; ++x)
        found = Near(ScreenPixel(&ind, x, 4), RGB(40, 100, 220), 16);
    EXPECT_TRUE(found);
}

TEST(ODGalleryTest, SkinButtonSwitchesTheLook)
{
    Gallery g;
    g.Create();
    CODEdit& edit = g.wnd.m_edits[0];
    COLORREF before = ScreenPixel(&edit, 0, 12);
    EXPECT_TRUE(Near(before, RGB(70, 110, 190), 12)) << std::hex << before;
    g.wnd.SendMessage(WM_COMMAND, MAKEWPARAM(CGalleryWnd::IdSkin1, BN_CLICKED),
                      reinterpret_cast<LPARAM>(g.wnd.m_skinButtons[1].GetSafeHwnd()));
    ::RedrawWindow(g.wnd.GetSafeHwnd(), NULL, NULL,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    PumpFor(50);
    EXPECT_EQ(g.wnd.GetSkin(), 1);
    EXPECT_TRUE(Near(ScreenPixel(&edit, 1, 12), RGB(120, 160, 60), 12));
    EXPECT_TRUE(Near(ScreenPixel(&edit, 3, 3), RGB(250, 248, 230), 12));
    // The disabled edit paints its disabled colours.
    COLORREF disabled = ScreenPixel(&g.wnd.m_edits[3], 150, 4);
    EXPECT_TRUE(Near(disabled, RGB(212, 208, 200), 8)) << std::hex << disabled;
}

namespace
{
// Screen pixels of a window's caption band and of a point of one of its children.
COLORREF WindowPixel(HWND hWnd, int x, int y)
{
    ::RedrawWindow(hWnd, NULL, NULL,
                   RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT r;
    ::GetWindowRect(hWnd, &r);
    HDC screen = ::GetDC(NULL);
    COLORREF c = ::GetPixel(screen, r.left + x, r.top + y);
    ::ReleaseDC(NULL, screen);
    return c;
}

// What the message box looks like before and after a skin switch made while it is open.
struct BoxRun
{
    CGalleryWnd* gallery = nullptr;
    int switchTo = -1; // -1: no switch
    COLORREF before = 0, after = 0;
    UINT_PTR timer = 0;
} g_box;

void CALLBACK LookAtTheBox(HWND, UINT, UINT_PTR, DWORD)
{
    HWND box = ::GetActiveWindow();
    if (box == NULL || !::IsWindowVisible(box) ||
        dynamic_cast<CODMsgDlg*>(CWnd::FromHandlePermanent(box)) == nullptr)
        return; // not open yet (the wait dialog may be the active window until then)
    ::KillTimer(NULL, g_box.timer);
    g_box.before = WindowPixel(box, 40, 3);
    if (g_box.switchTo >= 0)
        g_box.gallery->SwitchSkin(g_box.switchTo);
    g_box.after = WindowPixel(box, 40, 3);
    HWND cancel = ::GetDlgItem(box, IDCANCEL);
    ::PostMessage(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                  reinterpret_cast<LPARAM>(cancel));
}

COLORREF OpenBox(CGalleryWnd& wnd, int switchTo, COLORREF* before)
{
    g_box = BoxRun();
    g_box.gallery = &wnd;
    g_box.switchTo = switchTo;
    g_box.timer = ::SetTimer(NULL, 0, 40, LookAtTheBox);
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(CGalleryWnd::IdMessage, BN_CLICKED), 0);
    ::KillTimer(NULL, g_box.timer);
    *before = g_box.before;
    return g_box.after;
}

// Pixels that tell the skins apart: the combo box's drop button, the skinned dialog's and the
// wait dialog's captions, the wait dialog's cancel button.
std::vector<COLORREF> Look(CGalleryWnd& wnd)
{
    CODButton* drop = wnd.m_page3.m_combo[0].GetButton();
    RECT b;
    drop->GetClientRect(&b);
    ::RedrawWindow(drop->GetSafeHwnd(), NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpFor(30);
    std::vector<COLORREF> px = {ScreenPixel(drop, 2, b.bottom / 2)};
    px.push_back(WindowPixel(wnd.m_dialog.GetSafeHwnd(), 40, 3));
    EXPECT_TRUE(wnd.m_wait.IsWindowVisible());
    px.push_back(WindowPixel(wnd.m_wait.GetSafeHwnd(), 40, 3));
    // The dialog's background was just painted over its children; they paint again, and reach
    // the screen, once the message loop runs.
    PumpFor(80);
    CWnd& button = wnd.m_wait.Button();
    RECT w;
    button.GetClientRect(&w);
    px.push_back(ScreenPixel(&button, 3, w.bottom / 2));
    return px;
}
} // namespace

// A skin switch made while they are open reaches the combo box, the skinned dialog, the wait
// dialog and a message box: each then looks as it does when the gallery starts in that skin.
TEST(ODGalleryTest, SkinSwitchReachesComboDialogWaitDialogAndMessageBox)
{
    const char* const names[] = {"combo button", "dialog caption", "wait caption", "wait button"};
    std::vector<COLORREF> fresh[2], switched;
    COLORREF box[2] = {}, boxSwitched = 0, boxBefore = 0;
    SIZE waitSize[2] = {}, waitSwitched = {};
    auto sizeOf = [](CWnd& w)
    {
        RECT r;
        w.GetWindowRect(&r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    };
    for (int skin = 0; skin < 2; ++skin)
    {
        Gallery g;
        g.Create(skin);
        g.wnd.SendMessage(WM_COMMAND, MAKEWPARAM(CGalleryWnd::IdWait, BN_CLICKED), 0);
        PumpFor(60);
        ASSERT_TRUE(g.wnd.m_wait.IsWindowVisible());
        fresh[skin] = Look(g.wnd);
        waitSize[skin] = sizeOf(g.wnd.m_wait);
        COLORREF unused;
        box[skin] = OpenBox(g.wnd, -1, &unused);
        if (skin == 0)
        {
            // The wait dialog shows again; the player presses the gallery's second skin button.
            g.wnd.SendMessage(WM_COMMAND, MAKEWPARAM(CGalleryWnd::IdWait, BN_CLICKED), 0);
            PumpFor(60);
            CButton& skin1 = g.wnd.m_skinButtons[1];
            RECT b;
            skin1.GetClientRect(&b);
            PostMouse(&skin1, WM_LBUTTONDOWN, b.right / 2, b.bottom / 2, MK_LBUTTON);
            PostMouse(&skin1, WM_LBUTTONUP, b.right / 2, b.bottom / 2);
            PumpFor(100);
            ASSERT_EQ(g.wnd.GetSkin(), 1);
            // The press made the gallery the active window: the focus left the wait dialog's
            // button, and under Wine the activated gallery covers the dialog it owns. The
            // player goes back to the wait dialog, whose button has the focus again.
            ::SetActiveWindow(g.wnd.m_wait.GetSafeHwnd());
            PumpFor(60);
            EXPECT_EQ(::GetFocus(), g.wnd.m_wait.Button().GetSafeHwnd());
            switched = Look(g.wnd);
            waitSwitched = sizeOf(g.wnd.m_wait);
            boxSwitched = OpenBox(g.wnd, 0, &boxBefore);
        }
    }
    for (size_t i = 0; i < fresh[0].size(); ++i)
    {
        SCOPED_TRACE(names[i]);
        EXPECT_FALSE(Near(fresh[0][i], fresh[1][i], 10)) << std::hex << fresh[0][i];
        EXPECT_TRUE(Near(switched[i], fresh[1][i], 6)) << std::hex << switched[i];
    }
    // The open wait dialog is laid out again for the new skin's frame and controls.
    EXPECT_EQ(waitSwitched.cx, waitSize[1].cx);
    EXPECT_EQ(waitSwitched.cy, waitSize[1].cy);
    // The box opened under skin 1 follows the switch back to skin 0.
    EXPECT_FALSE(Near(box[0], box[1], 10)) << std::hex << box[0];
    EXPECT_TRUE(Near(boxBefore, box[1], 6)) << std::hex << boxBefore;
    EXPECT_TRUE(Near(boxSwitched, box[0], 6)) << std::hex << boxSwitched;
}
