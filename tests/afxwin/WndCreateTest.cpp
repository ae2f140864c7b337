// Creation: the object is attached before the window's first message, whatever its class.
#include <gtest/gtest.h>

#include "WinTestSupport.h"

using namespace wintest;

namespace
{

class CProbeWnd : public CWnd
{
public:
    std::vector<UINT> seen; // every message WindowProc saw, in order
    bool preSubclassBeforeFirst = false;
    bool createSawHandle = false;
    int createCalls = 0;
    HWND hWndInCreate = NULL;

    void PreSubclassWindow() override { preSubclassBeforeFirst = seen.empty(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        seen.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        ++createCalls;
        hWndInCreate = m_hWnd;
        createSawHandle = m_hWnd != NULL && ::IsWindow(m_hWnd) &&
                          FromHandlePermanent(m_hWnd) == this && lpcs != nullptr;
        return CWnd::OnCreate(lpcs);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

struct CreateCase
{
    const char* name;
    LPCTSTR (*cls)();
    DWORD style;
    bool child;
    UINT firstMessage; // 0: not checked
};

LPCTSTR OwnClass()
{
    return AfxRegisterWndClass(0);
}
LPCTSTR ButtonClass()
{
    return "BUTTON";
}
LPCTSTR EditClass()
{
    return "EDIT";
}
LPCTSTR Foreign()
{
    return ForeignClass();
}

class WndCreate : public ::testing::TestWithParam<CreateCase>
{
};

TEST_P(WndCreate, ObjectSeesTheFirstMessagesWithItsHandle)
{
    const CreateCase& c = GetParam();
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost());
    CProbeWnd wnd;
    BOOL ok = c.child ? wnd.Create(c.cls(), "probe", c.style, CRect(0, 0, 80, 30), &host, 101)
                      : wnd.CreateEx(0, c.cls(), "probe", c.style, 0, 0, 200, 100, NULL, NULL);
    ASSERT_TRUE(ok);
    EXPECT_EQ(1, wnd.createCalls);
    EXPECT_TRUE(wnd.createSawHandle);
    EXPECT_EQ(wnd.m_hWnd, wnd.hWndInCreate);
    EXPECT_TRUE(wnd.preSubclassBeforeFirst);
    ASSERT_FALSE(wnd.seen.empty());
    if (c.firstMessage != 0)
    {
        EXPECT_EQ(c.firstMessage, wnd.seen.front());
    }
    // The window creation messages all passed through the object.
    EXPECT_NE(wnd.seen.end(),
              std::find(wnd.seen.begin(), wnd.seen.end(), static_cast<UINT>(WM_NCCREATE)));
    EXPECT_EQ(&wnd, CWnd::FromHandlePermanent(wnd.m_hWnd));
    if (c.child)
    {
        EXPECT_EQ(101, wnd.GetDlgCtrlID());
    }
    HWND hWnd = wnd.m_hWnd;
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_EQ(NULL, wnd.m_hWnd);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));
    host.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(
    Classes, WndCreate,
    ::testing::Values(
        // A resizable top-level window gets WM_GETMINMAXINFO before WM_NCCREATE.
        CreateCase{"OwnTopLevel", OwnClass, WS_OVERLAPPEDWINDOW, false, WM_GETMINMAXINFO},
        CreateCase{"OwnChild", OwnClass, WS_VISIBLE, true, 0},
        CreateCase{"ForeignChild", Foreign, WS_VISIBLE, true, 0},
        CreateCase{"ForeignTopLevel", Foreign, WS_OVERLAPPEDWINDOW, false, WM_GETMINMAXINFO},
        CreateCase{"Button", ButtonClass, WS_VISIBLE | BS_PUSHBUTTON, true, 0},
        CreateCase{"Edit", EditClass, WS_VISIBLE | ES_AUTOHSCROLL, true, 0}),
    [](const ::testing::TestParamInfo<CreateCase>& info) { return std::string(info.param.name); });

class CFailingWnd : public CWnd
{
public:
    static int deleted;
    ~CFailingWnd() override { ++deleted; }
    void PostNcDestroy() override { delete this; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT) { return -1; }
    DECLARE_MESSAGE_MAP()
};
int CFailingWnd::deleted = 0;

BEGIN_MESSAGE_MAP(CFailingWnd, CWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(WndCreateFailure, RefusedCreationCleansUpOnceAndLeavesNoMapping)
{
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost());
    size_t mapped = AfxGetThreadState()->m_permanentMap.size();
    CFailingWnd::deleted = 0;
    CFailingWnd* p = new CFailingWnd;
    EXPECT_FALSE(p->Create(NULL, "x", WS_VISIBLE, CRect(0, 0, 10, 10), &host, 5));
    EXPECT_EQ(1, CFailingWnd::deleted);
    EXPECT_EQ(mapped, AfxGetThreadState()->m_permanentMap.size());
    // A child without a parent is refused before any window exists.
    CProbeWnd orphan;
    EXPECT_FALSE(orphan.Create(NULL, "x", WS_VISIBLE, CRect(0, 0, 10, 10), nullptr, 6));
    EXPECT_EQ(NULL, orphan.m_hWnd);
    host.DestroyWindow();
}

TEST(WndMaps, TemporaryObjectsStandInUntilIdleAndNeverOwnTheWindow)
{
    HWND hRaw = ::CreateWindowEx(0, "STATIC", "raw", WS_OVERLAPPED, 0, 0, 50, 50, NULL, NULL,
                                 ::GetModuleHandle(NULL), NULL);
    ASSERT_NE(nullptr, hRaw);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hRaw));
    CWnd* temp = CWnd::FromHandle(hRaw);
    ASSERT_NE(nullptr, temp);
    EXPECT_EQ(hRaw, temp->GetSafeHwnd());
    EXPECT_EQ(temp, CWnd::FromHandle(hRaw)); // one temporary per handle
    CString text;
    temp->GetWindowText(text);
    EXPECT_STREQ("raw", (LPCTSTR)text);
    EXPECT_EQ(nullptr, CWnd::FromHandle(NULL));
    CWnd* nothing = nullptr;
    EXPECT_EQ(NULL, nothing->GetSafeHwnd());

    // Idle time frees the temporary; the window itself stays.
    AfxGetThread()->OnIdle(1);
    EXPECT_EQ(0u, AfxGetThreadState()->m_tempWndMap.size());
    EXPECT_TRUE(::IsWindow(hRaw));

    // Attaching makes FromHandle answer with the permanent object.
    CWnd* again = CWnd::FromHandle(hRaw);
    ASSERT_NE(nullptr, again);
    CWnd owner;
    ASSERT_TRUE(owner.Attach(hRaw));
    EXPECT_EQ(&owner, CWnd::FromHandle(hRaw));
    EXPECT_EQ(hRaw, again->m_hWnd); // a temporary handed out before stays usable until idle
    CWnd second;
    EXPECT_FALSE(second.Attach(hRaw)); // one object per window
    EXPECT_EQ(hRaw, owner.Detach());
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hRaw));
    EXPECT_TRUE(::IsWindow(hRaw));
    ::DestroyWindow(hRaw);
}

} // namespace
