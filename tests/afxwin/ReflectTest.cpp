// Reflection: owner-draw, colour and notification messages reach the child control's object,
// with the parent told where MFC tells it.
#include <gtest/gtest.h>

#include "WinTestSupport.h"

using namespace wintest;

namespace
{

// Shared by children and parents, so the order of entries shows who was told first. Tests clear it
// after creating windows, because creation can already log drawing and colour messages.
std::vector<std::string> g_log;

class COwnerButton : public CButton
{
public:
    int drawn = 0;
    UINT lastAction = 0;
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override
    {
        ++drawn;
        lastAction = lpDIS->itemAction;
        g_log.push_back("child:DrawItem");
        // A temporary wrapper around the DC that came with the message; it does not own the
        // handle.
        CDC* pDC = CDC::FromHandle(lpDIS->hDC);
        pDC->FillSolidRect(&lpDIS->rcItem, RGB(0, 0, 255));
    }
};

// A CWnd-based owner-drawn control that uses the reflection map entries.
class CReflectStatic : public CWnd
{
public:
    // Borrowed from the test's CBrush, not freed here; NULL means the control gives no brush of
    // its own.
    HBRUSH brush = NULL;
    bool passClickOn = false;
    int clicks = 0;
    void DrawItem(LPDRAWITEMSTRUCT) { g_log.push_back("child:DrawItemReflect"); }
    void MeasureItem(LPMEASUREITEMSTRUCT) {}
    // The type number goes into the log: CTLCOLOR_STATIC is 6, so the entry reads child:CtlColor6.
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor)
    {
        g_log.push_back("child:CtlColor" + std::to_string(nCtlColor));
        pDC->SetTextColor(RGB(255, 0, 0));
        return brush;
    }
    // TRUE ends the routing at the control, FALSE lets the parent's ON_CONTROL entry run too;
    // passClickOn is therefore negated.
    BOOL OnClickedEx()
    {
        ++clicks;
        g_log.push_back("child:Clicked");
        return !passClickOn;
    }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectStatic, CWnd)
ON_WM_DRAWITEM_REFLECT()
ON_WM_CTLCOLOR_REFLECT()
ON_CONTROL_REFLECT_EX(STN_CLICKED, OnClickedEx)
END_MESSAGE_MAP()

class CNotifyChild : public CWnd
{
public:
    bool swallow = true;
    BOOL OnCustom(NMHDR* pNMHDR, LRESULT* pResult)
    {
        // The code is unsigned: NM_CLICK, minus 2, is logged as 4294967294, and the test builds
        // its expected text with the same cast.
        g_log.push_back("child:Notify" + std::to_string(pNMHDR->code));
        *pResult = 5;
        return swallow;
    }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNotifyChild, CWnd)
ON_NOTIFY_REFLECT_EX(NM_CLICK, OnCustom)
END_MESSAGE_MAP()

class CParentWnd : public CHostWnd
{
public:
    bool mapsDrawItem = true;
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDIS)
    {
        // Logged before the base call, which is what makes the parent's entry precede the
        // control's.
        g_log.push_back("parent:OnDrawItem" + std::to_string(nIDCtl));
        CWnd::OnDrawItem(nIDCtl, lpDIS); // the base handler reflects to the control
    }
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
    {
        g_log.push_back("parent:OnCtlColor");
        // Passes back the control's brush if it gave one, otherwise the default answer.
        return CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
    }
    afx_msg void OnStaticClicked() { g_log.push_back("parent:Clicked"); }
    afx_msg void OnNotifyClick(NMHDR*, LRESULT* pResult)
    {
        g_log.push_back("parent:Notify");
        *pResult = 9;
    }

protected:
    DECLARE_MESSAGE_MAP()
};

// The last two entries are tied to child ids: 401 is the label and 402 the notify child.
BEGIN_MESSAGE_MAP(CParentWnd, CHostWnd)
ON_WM_DRAWITEM()
ON_WM_CTLCOLOR()
ON_CONTROL(STN_CLICKED, 401, OnStaticClicked)
ON_NOTIFY(NM_CLICK, 402, OnNotifyClick)
END_MESSAGE_MAP()

// A parent with no owner-draw entries of its own: CWnd's base map still reflects.
class CPlainParent : public CHostWnd
{
};

TEST(Reflect, OwnerDrawnButtonGetsItsDrawItemAfterTheParentIsTold)
{
    CParentWnd parent;
    ASSERT_TRUE(parent.CreateHost(WS_OVERLAPPED | WS_VISIBLE));
    COwnerButton button;
    ASSERT_TRUE(button.Create("", WS_VISIBLE | BS_OWNERDRAW, CRect(5, 5, 60, 30), &parent, 400));
    g_log.clear();
    // Invalidate marks the button and UpdateWindow sends the paint at once, so no message pumping
    // is needed.
    button.Invalidate();
    button.UpdateWindow();
    // The button also asks its parent for colours; the drawing messages come in this order.
    std::vector<std::string> drawing;
    // Keeps parent:OnDrawItem400 and child:DrawItem, and drops parent:OnCtlColor, which does not
    // contain Draw.
    for (const std::string& e : g_log)
        if (e.find("Draw") != std::string::npos)
            drawing.push_back(e);
    // At least two, not exactly: the button may be drawn more than once. Stopping here also guards
    // the indexing below.
    ASSERT_GE(drawing.size(), 2u);
    EXPECT_EQ("parent:OnDrawItem400", drawing[0]);
    EXPECT_EQ("child:DrawItem", drawing[1]);
    EXPECT_GE(button.drawn, 1);
    EXPECT_NE(0u, button.lastAction & ODA_DRAWENTIRE);
    // What DrawItem painted is on the button.
    CClientDC dc(&button);
    EXPECT_EQ(RGB(0, 0, 255), dc.GetPixel(10, 10));
    parent.DestroyWindow();
}

TEST(Reflect, WithoutAParentEntryTheBaseMapStillReflects)
{
    CPlainParent parent;
    ASSERT_TRUE(parent.CreateHost(WS_OVERLAPPED | WS_VISIBLE));
    COwnerButton button;
    ASSERT_TRUE(button.Create("", WS_VISIBLE | BS_OWNERDRAW, CRect(5, 5, 60, 30), &parent, 400));
    // Creating a visible button may already have drawn it, so the count starts again here.
    button.drawn = 0;
    button.Invalidate();
    button.UpdateWindow();
    EXPECT_GE(button.drawn, 1);
    parent.DestroyWindow();
}

TEST(Reflect, ReflectionMapEntriesOfAControl)
{
    CParentWnd parent;
    ASSERT_TRUE(parent.CreateHost(WS_OVERLAPPED | WS_VISIBLE));
    CReflectStatic label;
    ASSERT_TRUE(
        label.Create("STATIC", "text", WS_VISIBLE | SS_NOTIFY, CRect(5, 5, 100, 25), &parent, 401));
    CBrush brush(RGB(1, 2, 3));
    label.brush = brush;

    // WM_CTLCOLORSTATIC: the parent first, its base handler reflects, the control's brush wins.
    g_log.clear();
    // The same DC goes out as wParam and is read back below, so the text colour set by the control
    // shows up in it.
    CClientDC dc(&label);
    LRESULT r = parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                   reinterpret_cast<LPARAM>(label.m_hWnd));
    EXPECT_EQ(reinterpret_cast<LRESULT>(static_cast<HBRUSH>(brush)), r);
    EXPECT_EQ((std::vector<std::string>{"parent:OnCtlColor",
                                        "child:CtlColor" + std::to_string(CTLCOLOR_STATIC)}),
              g_log);
    EXPECT_EQ(RGB(255, 0, 0), dc.GetTextColor());
    // A control that returns no brush leaves the parent's default answer.
    label.brush = NULL;
    r = parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                           reinterpret_cast<LPARAM>(label.m_hWnd));
    EXPECT_NE(reinterpret_cast<LRESULT>(static_cast<HBRUSH>(brush)), r);

    // Control notifications: the control first; an _EX handler returning FALSE passes it on.
    struct
    {
        bool pass;
        std::vector<std::string> expected;
    } cases[] = {
        {false, {"child:Clicked"}},
        {true, {"child:Clicked", "parent:Clicked"}},
    };
    for (const auto& c : cases)
    {
        g_log.clear();
        label.passClickOn = c.pass;
        // The low word is the control id, the high word the notification code: STN_CLICKED is 0,
        // so wParam is 401.
        parent.SendMessage(WM_COMMAND, MAKEWPARAM(401, STN_CLICKED),
                           reinterpret_cast<LPARAM>(label.m_hWnd));
        EXPECT_EQ(c.expected, g_log);
    }

    // Owner-draw through ON_WM_DRAWITEM_REFLECT, found by the item's window.
    g_log.clear();
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_STATIC;
    dis.CtlID = 401;
    dis.hwndItem = label.m_hWnd;
    dis.hDC = dc.GetSafeHdc();
    EXPECT_EQ(TRUE, parent.SendMessage(WM_DRAWITEM, 401, reinterpret_cast<LPARAM>(&dis)));
    EXPECT_EQ((std::vector<std::string>{"parent:OnDrawItem401", "child:DrawItemReflect"}), g_log);
    parent.DestroyWindow();
}

TEST(Reflect, NotifyGoesToTheControlFirst)
{
    CParentWnd parent;
    ASSERT_TRUE(parent.CreateHost());
    CNotifyChild child;
    ASSERT_TRUE(child.Create(NULL, "", WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 402));
    struct
    {
        bool swallow;
        std::vector<std::string> expected;
        // Both handlers write the result, so the last to run decides it: 5 if the child keeps the
        // message, 9 if the parent follows.
        LRESULT result;
    } cases[] = {
        {true, {"child:Notify" + std::to_string(static_cast<UINT>(NM_CLICK))}, 5},
        {false, {"child:Notify" + std::to_string(static_cast<UINT>(NM_CLICK)), "parent:Notify"}, 9},
    };
    for (const auto& c : cases)
    {
        g_log.clear();
        child.swallow = c.swallow;
        NMHDR hdr = {child.m_hWnd, 402, static_cast<UINT>(NM_CLICK)};
        LRESULT r = parent.SendMessage(WM_NOTIFY, 402, reinterpret_cast<LPARAM>(&hdr));
        EXPECT_EQ(c.expected, g_log);
        EXPECT_EQ(c.result, r);
    }
    parent.DestroyWindow();
}

// Lives on the test's stack and is filled by the other thread through a pointer, so it has to
// outlast that thread.
struct BadNotify
{
    HWND hWnd;
    DWORD_PTR result;
};

// A thread entry is stdcall in the 32-bit program: a lambda does not convert to it.
DWORD WINAPI SendBadNotify(LPVOID p)
{
    // The timeout of 5000 ms keeps this thread from waiting forever if the window's thread does
    // not answer.
    BadNotify* s = static_cast<BadNotify*>(p);
    ::SendMessageTimeout(s->hWnd, WM_NOTIFY, 402, 0x10, SMTO_NORMAL, 5000, &s->result);
    return 0;
}

TEST(Reflect, NotifyFromAnotherThreadIsNotRead)
{
    CParentWnd parent;
    ASSERT_TRUE(parent.CreateHost());
    g_log.clear();
    // The result starts at 1, so the 0 expected at the end cannot be the starting value left in
    // place.
    BadNotify send = {parent.m_hWnd, 1};
    // A pointer that cannot be read: handling it would crash.
    HANDLE hThread = ::CreateThread(NULL, 0, SendBadNotify, &send, 0, NULL);
    ASSERT_NE(nullptr, hThread);
    // The parent belongs to this thread, so the sent message can be handled only while this thread
    // takes messages in. WAIT_OBJECT_0 + 1 means one is waiting and the loop goes round;
    // WAIT_OBJECT_0 means the sender has finished and ends it.
    while (::MsgWaitForMultipleObjects(1, &hThread, FALSE, 5000, QS_SENDMESSAGE) ==
           WAIT_OBJECT_0 + 1)
    {
        MSG msg;
        ::PeekMessage(&msg, NULL, 0, 0, PM_NOREMOVE); // lets the sent message in
    }
    ::CloseHandle(hThread);
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(0u, send.result);
    parent.DestroyWindow();
}

} // namespace
