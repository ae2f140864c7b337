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
    ASSERT_TRUE(container.Create(r, &host, 1, WS_CHILD | WS_VISIBLE));
    CWheelCanvas canvas;
    ASSERT_TRUE(canvas.Create(WS_CHILD | WS_VISIBLE, r, &container, 2));
    container.SetChild(&canvas);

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

TEST(ODScrollCtrlTest, SizesScrollingAndTheLimit)
{
    InitSkin(0);
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost());
    CSBContainerWnd container;
    RECT r = {0, 0, 200, 200};
    ASSERT_TRUE(container.Create(r, &host, 1, WS_CHILD | WS_VISIBLE));
    CODScrollCtrl canvas;
    ASSERT_TRUE(canvas.Create(WS_CHILD | WS_VISIBLE, r, &container, 2));
    container.SetChild(&canvas);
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
