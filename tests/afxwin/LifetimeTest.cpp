// Lifetime and the message loop: self-deleting windows, destroyed parents, PreTranslateMessage
// up the parent chain.
#include <gtest/gtest.h>

#include "WinTestSupport.h"

using namespace wintest;

namespace
{

const UINT WM_APP_OUTER = WM_APP + 30;
const UINT WM_APP_INNER = WM_APP + 31;

// Order log filled by the window's handlers; a test that compares it clears it first.
std::vector<std::string> g_events;

class CSelfDeletingWnd : public CWnd
{
public:
    // Static, because the object is already freed when the tests read the counts; each test sets
    // them back to zero before making a window.
    static int destructed;
    static int postNcDestroys;
    // Read after the nested destroy: still holding 1234 is the sign that the object has not been
    // freed under the running handler.
    int marker = 1234;
    ~CSelfDeletingWnd() override
    {
        ++destructed;
        g_events.push_back("destructor");
    }
    // Frees the object as the last step of window destruction, so it must come from new, and
    // nothing may touch a member after the delete.
    void PostNcDestroy() override
    {
        ++postNcDestroys;
        g_events.push_back("PostNcDestroy");
        delete this;
    }
    // SendMessage runs OnInner to its end before it returns, so the window is destroyed while this
    // handler is still on the stack and about to read members.
    afx_msg LRESULT OnOuter(WPARAM, LPARAM)
    {
        g_events.push_back("outer:begin");
        SendMessage(WM_APP_INNER);
        // Destroyed in the nested call, but the object still stands until this call returns.
        g_events.push_back(m_hWnd == NULL && marker == 1234 ? "outer:alive-detached"
                                                            : "outer:wrong");
        return 0;
    }
    afx_msg LRESULT OnInner(WPARAM, LPARAM)
    {
        g_events.push_back("inner:destroy");
        DestroyWindow();
        g_events.push_back("inner:after");
        return 0;
    }

protected:
    DECLARE_MESSAGE_MAP()
};
int CSelfDeletingWnd::destructed = 0;
int CSelfDeletingWnd::postNcDestroys = 0;

BEGIN_MESSAGE_MAP(CSelfDeletingWnd, CWnd)
ON_MESSAGE(WM_APP_OUTER, OnOuter)
ON_MESSAGE(WM_APP_INNER, OnInner)
END_MESSAGE_MAP()

TEST(Lifetime, SelfDeletingWindowDestroyedInNestedSendIsDeletedOnceAfterTheOuterCall)
{
    CSelfDeletingWnd::destructed = CSelfDeletingWnd::postNcDestroys = 0;
    g_events.clear();
    auto* wnd = new CSelfDeletingWnd;
    ASSERT_TRUE(
        wnd->CreateEx(0, AfxRegisterWndClass(0), "self", WS_OVERLAPPED, 0, 0, 50, 50, NULL, NULL));
    HWND hWnd = wnd->m_hWnd;
    ::SendMessage(hWnd, WM_APP_OUTER, 0, 0);
    EXPECT_EQ(1, CSelfDeletingWnd::destructed);
    EXPECT_EQ(1, CSelfDeletingWnd::postNcDestroys);
    // Two message calls are on the stack when the window dies; PostNcDestroy waits until the outer
    // one unwinds, so it is logged after outer:alive-detached.
    EXPECT_EQ((std::vector<std::string>{"outer:begin", "inner:destroy", "inner:after",
                                        "outer:alive-detached", "PostNcDestroy", "destructor"}),
              g_events);
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));
}

TEST(Lifetime, SelfDeletingWindowDestroyedFromOutside)
{
    CSelfDeletingWnd::destructed = CSelfDeletingWnd::postNcDestroys = 0;
    auto* wnd = new CSelfDeletingWnd;
    ASSERT_TRUE(
        wnd->CreateEx(0, AfxRegisterWndClass(0), "self", WS_OVERLAPPED, 0, 0, 50, 50, NULL, NULL));
    // Saved first: with no handler of the object running, the delete happens inside
    // ::DestroyWindow and wnd cannot be read afterwards.
    HWND hWnd = wnd->m_hWnd;
    ::DestroyWindow(hWnd);
    EXPECT_EQ(1, CSelfDeletingWnd::destructed);
    EXPECT_EQ(1, CSelfDeletingWnd::postNcDestroys);
}

TEST(Lifetime, DestroyedParentLeavesNoMappedChild)
{
    // A reference, so size() below reads the live map; counts are taken relative to before because
    // other windows may already be mapped.
    auto& map = AfxGetThreadState()->m_permanentMap;
    size_t before = map.size();
    CHostWnd parent;
    ASSERT_TRUE(parent.CreateHost());
    CWnd own, grandchild;
    CButton button;
    CEdit edit;
    CWnd subclassed;
    ASSERT_TRUE(own.Create(NULL, "own", WS_VISIBLE, CRect(0, 0, 50, 50), &parent, 1));
    ASSERT_TRUE(grandchild.Create(NULL, "gc", WS_VISIBLE, CRect(0, 0, 10, 10), &own, 2));
    ASSERT_TRUE(button.Create("b", WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 3));
    ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 4));
    // Made with the plain system call, so the map gains it through SubclassWindow, not through
    // Create.
    HWND hRaw = ::CreateWindowEx(0, "STATIC", "s", WS_CHILD, 0, 0, 5, 5, parent.m_hWnd,
                                 reinterpret_cast<HMENU>(5), ::GetModuleHandle(NULL), NULL);
    ASSERT_TRUE(subclassed.SubclassWindow(hRaw));
    EXPECT_EQ(before + 6, map.size());
    CWnd* objects[] = {&parent, &own, &grandchild, &button, &edit, &subclassed};
    // Copied now, since m_hWnd is NULL in each object after the destroy.
    std::vector<HWND> handles;
    for (CWnd* p : objects)
        handles.push_back(p->m_hWnd);

    // The system destroys the descendants along with the parent; the grandchild, the standard
    // controls and the subclassed window must each be unmapped without a DestroyWindow call of
    // their own.
    parent.DestroyWindow();
    EXPECT_EQ(before, map.size());
    for (size_t i = 0; i < handles.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(NULL, objects[i]->m_hWnd);
        EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(handles[i]));
        EXPECT_FALSE(::IsWindow(handles[i]));
    }
}

TEST(Lifetime, DestructorOfALiveWindowDestroysIt)
{
    HWND hWnd;
    {
        CHostWnd host;
        ASSERT_TRUE(host.CreateHost());
        hWnd = host.m_hWnd;
    }
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));
}

// PreTranslateMessage from the application's loop.
class CFilterParent : public CHostWnd
{
public:
    bool swallow = false;
    std::vector<MSG> seen;
    // Records copies of two message kinds but takes just key presses, and those only when swallow
    // is set; TRUE makes Pump skip the dispatch.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_LBUTTONDOWN)
            seen.push_back(*pMsg);
        return swallow && pMsg->message == WM_KEYDOWN;
    }
};

class CKeyEdit : public CEdit
{
public:
    int keys = 0;
    // Tells the two stages apart: this flag is set by the filter before dispatch, keys by the
    // handler after it.
    bool childFilterSaw = false;
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN)
            childFilterSaw = true;
        return FALSE;
    }
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        ++keys;
        CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
    }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CKeyEdit, CEdit)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

TEST(MessageLoop, ParentPreTranslateMessageSeesAChildsKeyMessage)
{
    for (bool swallow : {false, true})
    {
        SCOPED_TRACE(swallow);
        CFilterParent parent;
        ASSERT_TRUE(parent.CreateHost(WS_OVERLAPPED | WS_VISIBLE));
        parent.swallow = swallow;
        CWnd middle; // a plain child between them
        ASSERT_TRUE(middle.Create(NULL, "", WS_VISIBLE, CRect(0, 0, 150, 100), &parent, 10));
        CKeyEdit edit;
        ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER, CRect(5, 5, 100, 30), &middle, 11));
        Pump();
        // Posted, not sent: a sent message goes straight to the window procedure and would never
        // pass Pump's filter.
        ASSERT_TRUE(edit.PostMessage(WM_KEYDOWN, VK_F5, 1));
        Pump();
        ASSERT_EQ(1u, parent.seen.size());
        EXPECT_EQ(edit.m_hWnd, parent.seen[0].hwnd);
        EXPECT_EQ(static_cast<WPARAM>(VK_F5), parent.seen[0].wParam);
        EXPECT_TRUE(edit.childFilterSaw);      // the walk starts at the message's window
        EXPECT_EQ(swallow ? 0 : 1, edit.keys); // a filter that takes it keeps it from the child
        parent.DestroyWindow();
    }
}

} // namespace
