// Owner-draw scroll bar state and geometry, the scroll container's layout and forwarding, and
// the scroll control's sizes and scrolling.
#include <gtest/gtest.h>

#include "OdTestSupport.h"
#include "odctrl/ODCtrl.h"
#include "odctrl/ODScrollBarCtrl.h"
#include "odctrl/ODScrollCtrl.h"
#include "odctrl/ODScrollView.h"
#include "odctrl/SBContainerWnd.h"

using namespace odtest;

namespace
{
// Counts the wheel messages that reach it.
class CWheelCanvas : public CODScrollCtrl
{
public:
    int wheels = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_MOUSEWHEEL)
            ++wheels;
        return CODScrollCtrl::WindowProc(message, wParam, lParam);
    }
};

// A scroll control in a scroll container of the host, both over r (ids id and id + 1).
void PutInContainer(CWnd& host, CSBContainerWnd& container, CODScrollCtrl& canvas, RECT r, UINT id)
{
    ASSERT_TRUE(container.Create(r, &host, id, WS_CHILD | WS_VISIBLE));
    ASSERT_TRUE(canvas.Create(WS_CHILD | WS_VISIBLE, r, &container, id + 1));
    container.SetChild(&canvas);
}
} // namespace

TEST(ODScrollBarTest, RangePageAndThumbFollowTheStandardBar)
{
    ODCtrlUninit(); // class defaults: proportional thumb
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost());
    CODScrollBarCtrl bar;
    RECT r = {10, 10, 27, 210};
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, r, &host, 7));
    bar.SetArrowSize(17);
    bar.SetPage(10, FALSE);
    bar.SetRange(0, 100, TRUE);
    int lo = -1, hi = -1;
    bar.GetRange(&lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    EXPECT_EQ(bar.SetPos(500, FALSE), 0);
    EXPECT_EQ(bar.GetPos(), 91);
    EXPECT_EQ(bar.GetThumbLength(), static_cast<int>(166 * 9 * 0.01)); // 9 percent of the track
    SCROLLINFO si = {};
    bar.GetScrollInfo(&si, SIF_ALL);
    EXPECT_EQ(si.nPage, 10u);
    EXPECT_EQ(si.nMax, 100);
    EXPECT_FALSE(bar.EnableArrows(4));
    EXPECT_TRUE(bar.EnableArrows(ESB_DISABLE_LTUP));

    // Equal bounds: hidden, disabled, no page.
    bar.SetRange(5, 5, TRUE);
    EXPECT_FALSE(bar.IsWindowVisible());
    EXPECT_FALSE(bar.IsWindowEnabled());
    EXPECT_EQ(bar.GetPage(), 0);
    // A page as large as the range: the thumb sits at the track's start and a drag there
    // stays at the minimum.
    bar.SetPage(101, FALSE);
    bar.SetRange(0, 100, TRUE);
    RECT thumb;
    bar.GetThumbRect(&thumb, FALSE);
    EXPECT_EQ(thumb.top, 17);
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, thumb.top + 2));
    bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(8, 150));
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(8, 150));
    EXPECT_EQ(bar.GetTrackPos(), 0);
}

TEST(ODScrollBarTest, ClassicKnobGripIsLitAboveAndShadedBelow)
{
    ODCtrlUninit();
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost());
    CODScrollBarCtrl bar;
    RECT r = {10, 10, 27, 210};
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, r, &host, 7));
    bar.SetArrowSize(17);
    bar.SetGripStyle(2);
    bar.SetThumbColor(RGB(200, 40, 40));
    bar.SetPage(10, FALSE);
    bar.SetRange(0, 100, TRUE);
    bar.SetThumbSizeMode(1, 40);
    bar.SetPos(45, TRUE);
    host.UpdateWindow();
    Pump();
    RECT thumb;
    bar.GetThumbRect(&thumb, FALSE);
    int cx = (thumb.left + thumb.right) / 2, cy = (thumb.top + thumb.bottom) / 2;
    int half = (::GetSystemMetrics(SM_CXVSCROLL) - 10) / 2;
    ASSERT_GT(half, 0);
    COLORREF lit = ::GetSysColor(COLOR_BTNHIGHLIGHT), shade = ::GetSysColor(COLOR_BTNSHADOW);
    int litAbove = 0, shadeAbove = 0, litBelow = 0, shadeBelow = 0;
    for (int y = cy - half; y <= cy + half; ++y)
        for (int x = cx - half; x <= cx + half; ++x)
        {
            COLORREF c = ScreenPixel(&bar, x, y);
            bool above = x < cx && y < cy, below = x > cx && y > cy;
            litAbove += above && c == lit;
            shadeAbove += above && c == shade;
            litBelow += below && c == lit;
            shadeBelow += below && c == shade;
        }
    EXPECT_GT(litAbove, 0);
    EXPECT_EQ(shadeAbove, 0);
    EXPECT_GT(shadeBelow, 0);
    EXPECT_EQ(litBelow, 0);
}

TEST(ODScrollBarTest, FixedSliderSizeFromTheSkin)
{
    InitSkin(1); // FixedSliderSize=40
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost());
    CODScrollBarCtrl bar;
    RECT r = {10, 10, 27, 210};
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, r, &host, 7));
    bar.SetPage(90, FALSE);
    bar.SetRange(0, 100, TRUE);
    EXPECT_EQ(bar.GetThumbLength(), 40);
    InitSkin(0);
}

TEST(ODContainerTest, LayoutFollowsTheBarsTheChildAsksFor)
{
    InitSkin(0); // ScrollSize 15
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost());
    CSBContainerWnd container;
    RECT r = {0, 0, 200, 200};
    CWheelCanvas canvas;
    PutInContainer(host, container, canvas, r, 1);

    // Wide but short content: only the horizontal bar.
    canvas.SetScrollSizes(MM_TEXT, SIZE{1000, 100});
    EXPECT_TRUE(container.GetScrollBar(0)->IsShown());
    EXPECT_FALSE(container.GetScrollBar(1)->IsShown());
    SCROLLINFO si = {sizeof(si), SIF_ALL};
    container.GetScrollInfo(0, &si, SIF_ALL);
    EXPECT_EQ(si.nPage, 200u);
    EXPECT_EQ(si.nMax, 999);
    RECT cr;
    canvas.GetWindowRect(&cr);
    EXPECT_EQ(cr.bottom - cr.top, 200 - 15);

    // A child that asks for the vertical bar only loses a 15-pixel strip on the right.
    CStatic plain;
    ASSERT_TRUE(plain.Create("", WS_CHILD | WS_VISIBLE, r, &container, 3));
    canvas.ShowWindow(SW_HIDE);
    container.SetChild(&plain);
    container.ShowScrollBar(0, FALSE);
    container.ShowScrollBar(1, TRUE);
    plain.GetWindowRect(&cr);
    EXPECT_EQ(cr.right - cr.left, 200 - 15);
    EXPECT_EQ(cr.bottom - cr.top, 200);
    container.SetChild(&canvas);

    // The wheel reaches the child unless Ctrl or Shift is held.
    container.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, -120), 0);
    EXPECT_EQ(canvas.wheels, 0);
    container.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
    EXPECT_EQ(canvas.wheels, 1);
}

// A container made by taking over an existing window (its bars are made then): the first
// size it is told of is only the base of the changes, nothing moves; the next lays the bars
// and the child out again.
TEST(ODContainerTest, TheFirstSizeIsOnlyStoredAndTheNextLaysTheBarsOut)
{
    InitSkin(0); // ScrollSize 15
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost());
    CSBContainerWnd container; // registers its class
    HWND raw = ::CreateWindowExA(0, "MFCSBContainerWnd", "", WS_CHILD | WS_VISIBLE, 0, 0, 200,
                                 150, host.GetSafeHwnd(), reinterpret_cast<HMENU>(1),
                                 AfxGetInstanceHandle(), NULL);
    ASSERT_NE(nullptr, raw);
    ASSERT_TRUE(container.SubclassWindow(raw));
    CStatic child;
    RECT r = {0, 0, 170, 120};
    ASSERT_TRUE(child.Create("", WS_CHILD | WS_VISIBLE, r, &container, 3));
    container.SetChild(&child);
    auto rectOf = [&](CWnd* w)
    {
        RECT wr;
        w->GetWindowRect(&wr);
        container.ScreenToClient(&wr);
        return wr;
    };

    container.ShowScrollBar(3, TRUE); // both bars: laid out over the 200 x 150 client
    RECT c = rectOf(&child);
    ASSERT_EQ(200 - 15, c.right);
    ASSERT_EQ(150 - 15, c.bottom);

    container.MoveWindow(0, 0, 230, 170);
    c = rectOf(&child);
    EXPECT_EQ(200 - 15, c.right); // nothing moved
    EXPECT_EQ(150 - 15, c.bottom);
    RECT h = rectOf(container.GetScrollBar(0));
    EXPECT_EQ(150, h.bottom);

    container.MoveWindow(0, 0, 250, 175);
    c = rectOf(&child);
    EXPECT_EQ(250 - 15, c.right); // the client less the two bars
    EXPECT_EQ(175 - 15, c.bottom);
    h = rectOf(container.GetScrollBar(0));
    RECT v = rectOf(container.GetScrollBar(1));
    EXPECT_EQ(175, h.bottom);
    EXPECT_EQ(15, h.bottom - h.top);
    EXPECT_EQ(250, v.right);
    EXPECT_EQ(15, v.right - v.left);
    container.DestroyWindow();
}

// Bars that cannot be made for a container taken over or made by its runtime class: the
// memory exception reaches whoever asked (never the system's creation code), and the window
// is not kept.
TEST(ODContainerTest, BarsThatCannotBeMadeThrowTheMemoryException)
{
    InitSkin(0);
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost());
    for (bool takeOver : {true, false})
    {
        SCOPED_TRACE(takeOver ? "taken over" : "made by its runtime class");
        CSBContainerWnd container;
        HWND raw = NULL;
        if (takeOver)
        {
            raw = ::CreateWindowExA(0, "MFCSBContainerWnd", "", WS_CHILD, 0, 0, 100, 100,
                                    host.GetSafeHwnd(), reinterpret_cast<HMENU>(4),
                                    AfxGetInstanceHandle(), NULL);
            ASSERT_NE(nullptr, raw);
        }
        bool thrown = false;
        {
            CRefuseClass refuse("ODScrollBarCtrl");
            try
            {
                RECT r = {0, 0, 100, 100};
                if (takeOver)
                    container.SubclassWindow(raw);
                else
                    container.CWnd::Create("MFCSBContainerWnd", NULL, WS_CHILD, r, &host, 4);
            }
            catch (CMemoryException* e)
            {
                thrown = true;
                e->Delete();
            }
            EXPECT_GE(CRefuseClass::Refused(), 1);
        }
        EXPECT_TRUE(thrown);
        EXPECT_EQ(NULL, container.m_hWnd);
        if (takeOver)
        {
            EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(raw));
            ::DestroyWindow(raw);
        }
        else
            EXPECT_EQ(NULL, ::GetDlgItem(host.GetSafeHwnd(), 4));
    }
}

TEST(ODScrollCtrlTest, SizesScrollingAndTheLimit)
{
    InitSkin(0);
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost());
    CSBContainerWnd container;
    RECT r = {0, 0, 200, 200};
    CODScrollCtrl canvas;
    PutInContainer(host, container, canvas, r, 1);
    canvas.SetScrollSizes(MM_TEXT, SIZE{1000, 500});
    int mode = 0;
    SIZE total, page, line;
    canvas.GetDeviceScrollSizes(&mode, &total, &page, &line);
    EXPECT_EQ(page.cx, 100);
    EXPECT_EQ(page.cy, 50);
    EXPECT_EQ(line.cx, 10);
    EXPECT_EQ(line.cy, 5);

    // Bar messages reach the child through the container.
    container.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(canvas.GetDeviceScrollPosition().y, 5);
    container.SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(canvas.GetDeviceScrollPosition().y, canvas.GetScrollLimit(SB_VERT));
    EXPECT_GT(canvas.GetScrollLimit(SB_VERT), 0);
    container.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 123), 0);
    EXPECT_EQ(canvas.GetDeviceScrollPosition().x, 123);
    canvas.ScrollToPosition(POINT{-50, 40});
    EXPECT_EQ(canvas.GetScrollPosition().x, 0);
    EXPECT_EQ(canvas.GetScrollPosition().y, 40);
    // Nothing to scroll: still no failure and no movement.
    EXPECT_FALSE(canvas.OnScrollBy(SIZE{0, 0}, TRUE));
}

// The window rectangle around a client rectangle: the borders without the client edge, or
// from outside the client edge plus the bars the total size needs (none when scaled to fit or
// in a scroll container); the area outside the total size filled; the top-level window
// resized so that the client matches the total size.
TEST(ODScrollCtrlTest, WindowRectangleOutsideAreaAndParentFit)
{
    InitSkin(0);
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost(400, 300));
    CODScrollCtrl canvas;
    RECT r = {10, 10, 210, 210};
    ASSERT_TRUE(canvas.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, r, &host, 3));
    canvas.ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    const DWORD style = canvas.GetStyle(), exStyle = canvas.GetExStyle();
    ASSERT_NE(exStyle & WS_EX_CLIENTEDGE, 0u);
    const int barW = ::GetSystemMetrics(SM_CXVSCROLL) - 1,
              barH = ::GetSystemMetrics(SM_CYHSCROLL) - 1;
    struct Case
    {
        SIZE total;
        UINT adjust;
        int growRight, growBottom; // beyond the plain adjustment
    } cases[] = {
        {{1000, 50}, 1, 0, barH}, // too wide: a horizontal bar below
        {{50, 1000}, 1, barW, 0}, // too tall: a vertical bar at the right
        {{1000, 1000}, 1, barW, barH}, {{100, 100}, 1, 0, 0},
        {{1000, 1000}, 0, 0, 0}, // borders only
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.total.cx * 10 + c.adjust);
        canvas.SetScrollSizes(MM_TEXT, c.total);
        RECT rc = {0, 0, 200, 100}, expect = rc;
        if (c.adjust == 1)
            ::AdjustWindowRectEx(&expect, 0, FALSE, exStyle);
        else
            ::AdjustWindowRectEx(&expect, style, FALSE, exStyle & ~WS_EX_CLIENTEDGE);
        canvas.CalcWindowRect(&rc, c.adjust);
        EXPECT_EQ(rc.left, expect.left);
        EXPECT_EQ(rc.top, expect.top);
        EXPECT_EQ(rc.right, expect.right + c.growRight);
        EXPECT_EQ(rc.bottom, expect.bottom + c.growBottom);
    }
    canvas.SetScaleToFitSize(SIZE{1000, 1000});
    RECT fit = {0, 0, 200, 100}, plain = fit;
    ::AdjustWindowRectEx(&plain, 0, FALSE, exStyle);
    canvas.CalcWindowRect(&fit, 1);
    EXPECT_TRUE(::EqualRect(&fit, &plain));

    // Right of and below a total of 120 x 80: filled; inside it: untouched.
    canvas.SetScrollSizes(MM_TEXT, SIZE{120, 80});
    canvas.UpdateWindow();
    PumpFor(30);
    {
        CClientDC dc(&canvas);
        CBrush red;
        red.CreateSolidBrush(RGB(255, 0, 0));
        canvas.FillOutsideRect(&dc, &red);
    }
    PumpFor(60);
    EXPECT_EQ(ScreenPixel(&canvas, 150, 40), RGB(255, 0, 0));
    EXPECT_EQ(ScreenPixel(&canvas, 60, 120), RGB(255, 0, 0));
    EXPECT_EQ(ScreenPixel(&canvas, 150, 120), RGB(255, 0, 0));
    EXPECT_NE(ScreenPixel(&canvas, 60, 40), RGB(255, 0, 0));

    // The host shrinks by what the client exceeds the total; growing only when asked.
    RECT client, before, after;
    canvas.GetClientRect(&client);
    host.GetWindowRect(&before);
    canvas.ResizeParentToFit(TRUE);
    host.GetWindowRect(&after);
    EXPECT_EQ(after.right - after.left, before.right - before.left - (client.right - 120));
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top - (client.bottom - 80));
    // A larger total brings the bars; the client without them is what grows to fit.
    canvas.SetScrollSizes(MM_TEXT, SIZE{client.right + 30, client.bottom + 20});
    ASSERT_NE(canvas.GetStyle() & WS_HSCROLL, 0u);
    host.GetWindowRect(&before);
    canvas.ResizeParentToFit(TRUE); // larger: nothing to shrink
    host.GetWindowRect(&after);
    EXPECT_TRUE(::EqualRect(&before, &after));
    canvas.ResizeParentToFit(FALSE);
    host.GetWindowRect(&after);
    EXPECT_EQ(after.right - after.left, before.right - before.left + 30);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + 20);

    // In a scroll container the bars lie beside the window: none are added.
    CSBContainerWnd container;
    RECT cr = {0, 0, 150, 150};
    CODScrollCtrl inner;
    PutInContainer(host, container, inner, cr, 4);
    inner.SetScrollSizes(MM_TEXT, SIZE{1000, 1000});
    RECT in = {0, 0, 100, 100}, bare = in;
    ::AdjustWindowRectEx(&bare, 0, FALSE, inner.GetExStyle());
    inner.CalcWindowRect(&in, 1);
    EXPECT_TRUE(::EqualRect(&in, &bare));
}

TEST(ODScrollViewTest, FirstInitialUpdateBuildsContainerAndControl)
{
    InitSkin(0);
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost());
    CODScrollView view;
    RECT r = {0, 0, 300, 200};
    ASSERT_TRUE(view.Create(NULL, NULL, WS_CHILD | WS_VISIBLE, r, &host, 1));
    EXPECT_FALSE(view.IsInitialised());
    view.SendMessage(WM_INITIALUPDATE);
    ASSERT_TRUE(view.IsInitialised());
    ASSERT_NE(view.GetScrollCtrl()->GetSafeHwnd(), nullptr);
    EXPECT_EQ(view.GetContainer().GetChild(), view.GetScrollCtrl());
    view.SetScrollSizes(MM_TEXT, SIZE{2000, 2000});
    EXPECT_TRUE(view.GetContainer().GetScrollBar(1)->IsShown());
    view.ScrollToPosition(POINT{0, 300});
    EXPECT_EQ(view.GetScrollPosition().y, 300);
    view.SendMessage(WM_INITIALUPDATE); // only once
    view.MoveWindow(0, 0, 200, 150);
    RECT c;
    view.GetContainer().GetWindowRect(&c);
    EXPECT_EQ(c.right - c.left, 200);
}

// The view's container or control cannot be made (here: each already has a window): the
// first initial update ends with the memory exception and the view stays uninitialised.
TEST(ODScrollViewTest, InitialUpdateThrowsTheMemoryExceptionWhenItsWindowsCannotBeMade)
{
    InitSkin(0);
    for (bool containerFails : {true, false})
    {
        SCOPED_TRACE(containerFails ? "container" : "control");
        CHostWnd host;
        ASSERT_TRUE(host.CreateHost());
        CODScrollView view;
        RECT r = {0, 0, 300, 200};
        ASSERT_TRUE(view.Create(NULL, NULL, WS_CHILD | WS_VISIBLE, r, &host, 1));
        RECT small = {0, 0, 50, 50};
        if (containerFails)
            ASSERT_TRUE(view.GetContainer().Create(small, &host, 2, WS_CHILD));
        else
            ASSERT_TRUE(view.GetScrollCtrl()->Create(WS_CHILD, small, &host, 2));
        bool thrown = false;
        try
        {
            view.OnInitialUpdate();
        }
        catch (CMemoryException* e)
        {
            thrown = true;
            e->Delete();
        }
        EXPECT_TRUE(thrown);
        EXPECT_FALSE(view.IsInitialised());
        view.DestroyWindow();
        host.DestroyWindow();
    }
}
