// The tooltip window: registration, the delay, placement around the pointer, GBK text.
#include "SkinTestSupport.h"

#include "windows/ToolTipObj.h"

using namespace skintest;

namespace
{

class CTipHost : public CHostWnd
{
public:
    int asked = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == TTO_GETTEXT)
        {
            ++asked;
            ((ToolTipItem*)lParam)->text = "来自通知窗口";
            return 0;
        }
        return CHostWnd::WindowProc(message, wParam, lParam);
    }
};

MSG Mouse(UINT message, POINT screen)
{
    MSG m = {};
    m.message = message;
    m.pt = screen;
    return m;
}

} // namespace

TEST(ToolTip, ShowsAfterTheDelayFollowsThePointerAndHides)
{
    FakePointer pointer;
    CTipHost host;
    ASSERT_TRUE(host.CreateHost(0, 0, 420, 320));
    CButton first, second;
    ASSERT_TRUE(first.Create("碰", WS_CHILD | WS_VISIBLE, CRect(10, 10, 90, 40), &host, 4700));
    ASSERT_TRUE(second.Create("杠", WS_CHILD | WS_VISIBLE, CRect(100, 10, 180, 40), &host, 4701));
    HFONT font = ::CreateFontA(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, 0, 0, 0,
                               0, "宋体");
    CToolTipObj tip;
    ASSERT_TRUE(tip.Create(&host, font));
    tip.AddTool(&first, "旧的提示");
    tip.AddTool(&first, "碰：拿别人打出的牌组成刻子");
    EXPECT_EQ(tip.GetToolCount(), 1); // the same window replaces its tool
    tip.AddTool(&second, "?", &host);
    tip.AddRectTool(&host, 7, CRect(300, 200, 410, 310), "桌面区域");
    tip.AddRectTool(&host, 70000, CRect(0, 0, 5, 5), "ignored"); // id outside 0-65535
    EXPECT_EQ(tip.GetToolCount(), 3);
    HWND w = tip.GetTipWindow();

    // Rest on the first button: nothing before the delay, the tip after it.
    POINT p = CentreOf(first.m_hWnd);
    pointer.pos = p;
    MSG move = Mouse(WM_MOUSEMOVE, p);
    ASSERT_NE(tip.HitTest(p), (const ToolTipItem*)NULL)
        << "window at the point: " << (void*)::WindowFromPoint(p) << " host " << (void*)host.m_hWnd
        << " button " << (void*)first.m_hWnd;
    tip.RelayEvent(&move);
    EXPECT_FALSE(::IsWindowVisible(w));
    ::SendMessageA(w, WM_TIMER, TTO_TIMER_SHOW, 0);
    ASSERT_TRUE(::IsWindowVisible(w));
    EXPECT_EQ(tip.GetCurrentTool().text, "碰：拿别人打出的牌组成刻子");
    // Near the top-left corner: the tip lies to the right of and below the pointer.
    RECT r;
    ::GetWindowRect(w, &r);
    EXPECT_EQ(r.left, p.x);
    EXPECT_EQ(r.top, p.y);
    int h = r.bottom - r.top, wd = r.right - r.left;
    EXPECT_TRUE(Near(RGB(0xE8, 0xE8, 0xE8), Probe(w, wd - 8, 10 + (h - 10) / 2)));
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(w, rgn), ERROR);
    EXPECT_TRUE(::PtInRegion(rgn, 12, 8));       // inside the pointer triangle
    EXPECT_FALSE(::PtInRegion(rgn, wd - 1, 11)); // a rounded corner
    ::DeleteObject(rgn);
    Screenshot(w, "tooltip_gbk");
    // The same pixel again does not restart anything: the tip stays.
    tip.RelayEvent(&move);
    EXPECT_TRUE(::IsWindowVisible(w));

    // The rectangle tool far from the corner: the tip lies to the left of and above it.
    RECT hr;
    ::GetWindowRect(host.m_hWnd, &hr);
    POINT q = {hr.left + 400, hr.top + 300};
    pointer.pos = q;
    move = Mouse(WM_MOUSEMOVE, q);
    tip.RelayEvent(&move);
    EXPECT_FALSE(::IsWindowVisible(w)); // a move hides it until the delay ends again
    ::SendMessageA(w, WM_TIMER, TTO_TIMER_SHOW, 0);
    ASSERT_TRUE(::IsWindowVisible(w));
    EXPECT_EQ(tip.GetCurrentTool().text, "桌面区域");
    ::GetWindowRect(w, &r);
    EXPECT_EQ(r.right, q.x);
    EXPECT_EQ(r.bottom, q.y);
    // A click hides it; so does the show time's end.
    MSG click = Mouse(WM_LBUTTONDOWN, q);
    tip.RelayEvent(&click);
    EXPECT_FALSE(::IsWindowVisible(w));

    // A tool whose text the notify window gives.
    POINT s = CentreOf(second.m_hWnd);
    pointer.pos = s;
    move = Mouse(WM_MOUSEMOVE, s);
    tip.RelayEvent(&move);
    // The pointer moved away before the delay ended: nothing shows.
    pointer.pos = POINT{s.x + 3, s.y};
    ::SendMessageA(w, WM_TIMER, TTO_TIMER_SHOW, 0);
    EXPECT_FALSE(::IsWindowVisible(w));
    pointer.pos = s;
    tip.RelayEvent(&move);
    move = Mouse(WM_MOUSEMOVE, POINT{s.x + 1, s.y});
    pointer.pos = move.pt;
    tip.RelayEvent(&move);
    ::SendMessageA(w, WM_TIMER, TTO_TIMER_SHOW, 0);
    ASSERT_TRUE(::IsWindowVisible(w));
    EXPECT_EQ(host.asked, 1);
    EXPECT_EQ(tip.GetCurrentTool().text, "来自通知窗口");
    ::SendMessageA(w, WM_TIMER, TTO_TIMER_HIDE, 0);
    EXPECT_FALSE(::IsWindowVisible(w));

    // Off every tool: hidden.
    move = Mouse(WM_MOUSEMOVE, POINT{hr.left + 250, hr.top + 100});
    tip.RelayEvent(&move);
    EXPECT_FALSE(::IsWindowVisible(w));
    host.DestroyWindow();
    ::DeleteObject(font);
}
