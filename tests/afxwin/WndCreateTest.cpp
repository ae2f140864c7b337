// Creation: the object is attached before the window's first message, whatever its class.
#include <gtest/gtest.h>

#include <algorithm>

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

// Refuses, through a CBT hook of the thread, the creation of every window of one class (as
// the system does when a hook says no).
class CRefuseClass
{
public:
    explicit CRefuseClass(LPCTSTR cls)
    {
        s_atom = static_cast<ATOM>(::GetClassInfoEx(::GetModuleHandle(NULL), cls, &s_wc));
        if (s_atom == 0)
            s_atom = static_cast<ATOM>(::GetClassInfoEx(NULL, cls, &s_wc));
        m_hook = ::SetWindowsHookEx(WH_CBT, &CRefuseClass::Hook, NULL, ::GetCurrentThreadId());
    }
    ~CRefuseClass() { ::UnhookWindowsHookEx(m_hook); }
    static int refused;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_CREATEWND &&
            static_cast<ATOM>(::GetClassWord(reinterpret_cast<HWND>(wParam), GCW_ATOM)) == s_atom)
        {
            ++refused;
            return 1;
        }
        return ::CallNextHookEx(NULL, code, wParam, lParam);
    }
    static ATOM s_atom;
    static WNDCLASSEX s_wc;
    HHOOK m_hook;
};
ATOM CRefuseClass::s_atom = 0;
WNDCLASSEX CRefuseClass::s_wc = {sizeof(WNDCLASSEX)};
int CRefuseClass::refused = 0;

// Counts the deletes of every object of the classes below by address; a second delete of the
// same object is counted and not carried out, so it shows as a failure and not as a crash.
struct FreeCount
{
    static std::vector<void*> freed;
    static int doubles;
    static void* New(size_t n)
    {
        void* p = ::operator new(n);
        freed.erase(std::remove(freed.begin(), freed.end(), p), freed.end());
        return p;
    }
    static void Delete(void* p)
    {
        if (std::find(freed.begin(), freed.end(), p) != freed.end())
        {
            ++doubles;
            return;
        }
        freed.push_back(p);
        ::operator delete(p);
    }
    static int DeletesOf(void* p) { return static_cast<int>(std::count(freed.begin(), freed.end(), p)); }
};
std::vector<void*> FreeCount::freed;
int FreeCount::doubles = 0;

// A window that deletes itself after its window is gone, as the library's pop-ups do.
class CSelfDeleting : public CWnd
{
public:
    static void* operator new(size_t n) { return FreeCount::New(n); }
    static void operator delete(void* p) { FreeCount::Delete(p); }
    void PostNcDestroy() override { delete this; }
};

class CSelfDeletingFrame : public CFrameWnd
{
public:
    static void* operator new(size_t n) { return FreeCount::New(n); }
    static void operator delete(void* p) { FreeCount::Delete(p); }
};

class CNotMade : public CSelfDeleting
{
public:
    BOOL PreCreateWindow(CREATESTRUCT&) override { return FALSE; }
};

struct FailedCreation
{
    const char* name;
    // Creates the object the case names and answers what its Create answered.
    BOOL (*create)(CWnd* parent, CWnd** made);
};

// Every way a creation can fail ends the same for a window that deletes itself: deleted once,
// by the failed creation (its creator must not delete it again), and nothing left mapped.
class WndCreateFailed : public ::testing::TestWithParam<FailedCreation>
{
};

TEST_P(WndCreateFailed, SelfDeletingObjectIsDeletedOnceAndLeavesNoMapping)
{
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost());
    size_t mapped = AfxGetThreadState()->m_permanentMap.size();
    FreeCount::freed.clear();
    FreeCount::doubles = 0;
    CWnd* made = nullptr;
    EXPECT_FALSE(GetParam().create(&host, &made));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(1, FreeCount::DeletesOf(made));
    EXPECT_EQ(0, FreeCount::doubles);
    EXPECT_EQ(mapped, AfxGetThreadState()->m_permanentMap.size());
    host.DestroyWindow();
}

template <class T>
BOOL CreateRefused(CWnd* parent, CWnd** made, LPCTSTR cls, DWORD style)
{
    CRefuseClass refuse(cls);
    CRefuseClass::refused = 0;
    T* p = new T;
    *made = p;
    BOOL ok = p->Create(cls, "x", style, CRect(0, 0, 40, 20), parent, 7);
    EXPECT_EQ(1, CRefuseClass::refused);
    return ok;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WndCreateFailed,
    ::testing::Values(
        // A hook refuses the window: of our own class, of a class with the system's default
        // procedure, of a system control.
        FailedCreation{"OwnClassRefusedByAHook",
                       [](CWnd* parent, CWnd** made) {
                           return CreateRefused<CSelfDeleting>(parent, made,
                                                               AfxRegisterWndClass(0), WS_VISIBLE);
                       }},
        FailedCreation{"ForeignClassRefusedByAHook",
                       [](CWnd* parent, CWnd** made) {
                           return CreateRefused<CSelfDeleting>(parent, made, ForeignClass(),
                                                               WS_VISIBLE);
                       }},
        FailedCreation{"EditRefusedByAHook",
                       [](CWnd* parent, CWnd** made) {
                           return CreateRefused<CSelfDeleting>(parent, made, "EDIT", WS_VISIBLE);
                       }},
        FailedCreation{"ChildWithoutParent",
                       [](CWnd*, CWnd** made) {
                           CSelfDeleting* p = new CSelfDeleting;
                           *made = p;
                           return p->Create(NULL, "x", WS_VISIBLE, CRect(0, 0, 10, 10), nullptr, 6);
                       }},
        FailedCreation{"RefusedByPreCreateWindow",
                       [](CWnd* parent, CWnd** made) {
                           CNotMade* p = new CNotMade;
                           *made = p;
                           return p->Create(NULL, "x", WS_VISIBLE, CRect(0, 0, 10, 10), parent, 6);
                       }},
        FailedCreation{"FrameWithAMissingMenu",
                       [](CWnd*, CWnd** made) {
                           CSelfDeletingFrame* p = new CSelfDeletingFrame;
                           *made = p;
                           return p->Create(NULL, "x", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 80),
                                            NULL, MAKEINTRESOURCE(31999));
                       }},
        FailedCreation{"FrameRefusedByAHook",
                       [](CWnd*, CWnd** made) {
                           CRefuseClass refuse(AfxGetDefaultFrameClass());
                           CSelfDeletingFrame* p = new CSelfDeletingFrame;
                           *made = p;
                           return p->Create(NULL, "x", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 80));
                       }}),
    [](const ::testing::TestParamInfo<FailedCreation>& info)
    { return std::string(info.param.name); });

// An object that throws while it is attached during its creation (PreSubclassWindow, as the
// scroll container does when its bars cannot be made): the exception reaches the caller of
// Create, not the system's creation code, and the window is not left behind.
class CThrowsWhenAttached : public CWnd
{
public:
    void PreSubclassWindow() override { AfxThrowMemoryException(); }
};

TEST(WndCreateFailure, ExceptionWhileAttachingReachesTheCallerAndLeavesNoWindow)
{
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost());
    size_t mapped = AfxGetThreadState()->m_permanentMap.size();
    for (LPCTSTR cls : {AfxRegisterWndClass(0), ForeignClass(), "EDIT"})
    {
        SCOPED_TRACE(cls);
        CThrowsWhenAttached wnd;
        bool thrown = false;
        try
        {
            wnd.Create(cls, "x", WS_VISIBLE, CRect(0, 0, 40, 20), &host, 9);
        }
        catch (CMemoryException* e)
        {
            thrown = true;
            e->Delete();
        }
        EXPECT_TRUE(thrown);
        EXPECT_EQ(NULL, wnd.m_hWnd);
        EXPECT_EQ(NULL, ::GetDlgItem(host.m_hWnd, 9));
        EXPECT_EQ(mapped, AfxGetThreadState()->m_permanentMap.size());
    }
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
