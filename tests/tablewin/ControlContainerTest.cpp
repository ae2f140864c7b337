// The control container of the window layer, driven against the stand-in chat control:
// in-place creation into a parent, dispatch calls by id (property put and get, methods with
// results, by-reference arguments), events through the connection point, and the control's
// end with its wrapper or with its parent.
#include "afxwin.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>
#include "StandIns.h"

using namespace tablewin;

namespace
{

// Serves as both the host window and the event target: each event is copied into a list the test
// can examine once the call that fired it has returned.
class CEventParent : public CWnd, public CControlEventTarget
{
public:
    BOOL CreateParent()
    {
        // WS_POPUP with no owner and no WS_VISIBLE gives a real window that stays hidden, enough
        // to hold a child control.
        return CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP, 0, 0, 400, 300, NULL, NULL);
    }
    void OnControlEvent(CWnd* pControl, UINT nID, DISPID dispid, DISPPARAMS* pParams) override
    {
        Event e;
        e.control = pControl;
        e.id = nID;
        e.dispid = dispid;
        // Text is taken from an event whose sole argument is a BSTR; any other shape is still
        // recorded, with its text left empty.
        if (pParams->cArgs == 1 && pParams->rgvarg[0].vt == VT_BSTR)
        {
            char text[64] = "";
            // The length of -1 converts up to and including the terminator, so the buffer holds 63
            // bytes of text plus the null.
            WideCharToMultiByte(CP_ACP, 0, pParams->rgvarg[0].bstrVal, -1, text, sizeof(text), NULL,
                                NULL);
            e.text = text;
        }
        events.push_back(e);
    }
    struct Event
    {
        CWnd* control;
        UINT id;
        DISPID dispid;
        std::string text;
    };
    std::vector<Event> events;
};

typedef HRESULT(STDAPICALLTYPE* CanUnloadFn)();

// Each test gets an empty call log and a fresh parent. The wrappers are locals of the test bodies,
// so they are destroyed before TearDown and before the parent member.
class ControlContainer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests can rely on a
        // registered control and an existing parent.
        ASSERT_TRUE(Chat().Registered());
        Chat().Clear();
        ASSERT_TRUE(parent.CreateParent());
    }
    void TearDown() override
    {
        // A test may already have destroyed the parent, which leaves its handle null.
        if (parent.m_hWnd)
            parent.DestroyWindow();
    }
    BOOL CreateChat(CWnd& control, UINT id = 29741)
    {
        return control.CreateControl(kChatClsid, "chat", WS_CHILD | WS_VISIBLE,
                                     CRect(10, 20, 210, 220), &parent, id);
    }
    CEventParent parent;
};

TEST_F(ControlContainer, PlacesTheControlsOwnWindowInTheParentWithIdAndRectangle)
{
    CWnd control;
    ASSERT_TRUE(CreateChat(control));
    ASSERT_NE(nullptr, control.GetSafeHwnd());
    EXPECT_EQ(parent.m_hWnd, ::GetParent(control.m_hWnd));
    EXPECT_EQ(29741, ::GetDlgCtrlID(control.m_hWnd));
    // The permanent map must lead from the control's own window back to this very wrapper, not to
    // a temporary object.
    EXPECT_EQ(&control, CWnd::FromHandlePermanent(control.m_hWnd));
    char cls[64] = "";
    ::GetClassNameA(control.m_hWnd, cls, sizeof(cls));
    EXPECT_STREQ("PexaStandInChat", cls);
    CRect rc;
    control.GetWindowRect(&rc);
    // GetWindowRect answers in screen coordinates, while the rectangle given at creation is
    // relative to the parent's client area; after conversion the two can be compared.
    parent.ScreenToClient(&rc);
    EXPECT_EQ(CRect(10, 20, 210, 220), rc);
    // This tests the style bit, because IsWindowVisible would be false under the hidden parent.
    EXPECT_TRUE(control.GetStyle() & WS_VISIBLE);
    EXPECT_NE(nullptr, control.GetControlUnknown());
    EXPECT_TRUE(control.GetControlSite()->IsEventSinkConnected());
    // The stand-in speaks the program's language: its user list's column heads.
    HWND users = ::FindWindowExA(control.m_hWnd, NULL, WC_LISTVIEWA, NULL);
    ASSERT_NE(nullptr, users);
    std::vector<std::string> heads;
    for (int i = 0; i < 4; ++i)
    {
        // The buffer starts empty, so a missing column adds an empty string and fails the
        // comparison below.
        char text[32] = "";
        LVCOLUMNA c = {};
        c.mask = LVCF_TEXT;
        c.pszText = text;
        c.cchTextMax = sizeof(text);
        ::SendMessageA(users, LVM_GETCOLUMNA, i, reinterpret_cast<LPARAM>(&c));
        heads.push_back(text);
    }
    EXPECT_EQ((std::vector<std::string>{"用户名", "昵称", "状态", "编号"}), heads);
}

TEST_F(ControlContainer, CallsByDispatchIdPassArgumentsAndReturnResults)
{
    CWnd control;
    ASSERT_TRUE(CreateChat(control));
    static const BYTE kText[] = VTS_BSTR;
    static const BYTE kShort[] = VTS_I2;
    // Each VTS_ constant is a string with one type byte, and adjacent literals join into one list:
    // here a long, then a string. InvokeHelper reads its variable arguments by this list, so order
    // and types must agree.
    static const BYTE kKindText[] = VTS_I4 VTS_BSTR;
    static const BYTE kNameNumber[] = VTS_BSTR VTS_I4;
    static const BYTE kRef[] = VTS_PI4;

    EXPECT_EQ(S_OK, control.SetProperty(18, VT_BSTR, "chat.example.test"));
    EXPECT_EQ(S_OK, control.SetProperty(19, VT_I2, 6112));
    CString host;
    control.GetProperty(18, VT_BSTR, &host);
    EXPECT_STREQ("chat.example.test", host);
    short port = 0;
    control.GetProperty(19, VT_I2, &port);
    EXPECT_EQ(6112, port);

    BOOL ok = FALSE;
    control.InvokeHelper(50, DISPATCH_METHOD, VT_BOOL, &ok, kShort, 300);
    EXPECT_TRUE(ok);
    // The previous call left ok TRUE, so a FALSE afterwards proves that this call wrote its
    // result.
    Chat().SetResult(56, 0); // the control holds the close back
    control.InvokeHelper(56, DISPATCH_METHOD, VT_BOOL, &ok, NULL);
    EXPECT_FALSE(ok);

    // The L suffix matters: variable arguments are not converted, and VTS_I4 expects a long.
    control.InvokeHelper(52, DISPATCH_METHOD, VT_EMPTY, NULL, kKindText, 4L, "hello");
    const char* line = "a line by reference";
    // The cast merely carries the address through VTS_PI4. The control reads the text found there,
    // as the logged call 77 shows.
    control.InvokeHelper(77, DISPATCH_METHOD, VT_EMPTY, NULL, kRef, (long*)line);
    long row = -1;
    control.InvokeHelper(64, DISPATCH_METHOD, VT_I4, &row, kNameNumber, "east", 12L);
    // The first name added lands in row 0; the starting value of -1 could not pass for it.
    EXPECT_EQ(0, row);
    long list = 0;
    control.InvokeHelper(44, DISPATCH_METHOD, VT_I4, &list, NULL);
    // The window handle comes back as a 32-bit long and is widened through LONG_PTR to pointer
    // size before the cast.
    HWND hList = reinterpret_cast<HWND>(static_cast<LONG_PTR>(list));
    char cls[64] = "";
    ::GetClassNameA(hList, cls, sizeof(cls));
    EXPECT_STREQ(WC_LISTVIEWA, cls);
    EXPECT_EQ(1, ::SendMessage(hList, LVM_GETITEMCOUNT, 0, 0));

    // An id the control does not know fails without touching the result.
    long unknown = 7;
    EXPECT_TRUE(FAILED(control.InvokeHelper(999, DISPATCH_METHOD, VT_I4, &unknown, kText, "x")));
    EXPECT_EQ(0, unknown);

    // The log is compared whole and in order, so an extra, missing or reordered call fails. It
    // includes the property reads and the failed call 999, whose arguments appear as "?".
    EXPECT_EQ((std::vector<std::string>{"put 18(\"chat.example.test\")", "put 19(6112)", "get 18()",
                                        "get 19()", "call 50(300)", "call 56()",
                                        "call 52(4, \"hello\")", "call 77(\"a line by reference\")",
                                        "call 64(\"east\", 12)", "call 44()", "call 999(?)"}),
              Chat().Lines());
}

TEST_F(ControlContainer, EventsReachTheParentThroughTheConnectionPoint)
{
    CWnd control;
    ASSERT_TRUE(CreateChat(control));
    static const BYTE kNameNumber[] = VTS_BSTR VTS_I4;
    long row = -1;
    control.InvokeHelper(64, DISPATCH_METHOD, VT_I4, &row, kNameNumber, "south", 3L);
    long list = 0;
    control.InvokeHelper(44, DISPATCH_METHOD, VT_I4, &list, NULL);
    HWND hList = reinterpret_cast<HWND>(static_cast<LONG_PTR>(list));
    LVITEMA state = {};
    // stateMask names the bits to change, so it must be set along with state. The row is selected
    // first because the bare NMHDR sent below carries no row index.
    state.stateMask = state.state = LVIS_SELECTED;
    ::SendMessage(hList, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
    // NM_DBLCLK is a negative constant, hence the cast to the unsigned code field.
    NMHDR hdr = {hList, 2, static_cast<UINT>(NM_DBLCLK)};
    ::SendMessage(control.m_hWnd, WM_NOTIFY, 2, reinterpret_cast<LPARAM>(&hdr));

    // SendMessage returns after the notification is handled, so the event is already recorded
    // without pumping messages. The fatal check also guards the indexing below.
    ASSERT_EQ(1u, parent.events.size());
    EXPECT_EQ(&control, parent.events[0].control);
    EXPECT_EQ(29741u, parent.events[0].id);
    EXPECT_EQ(2, parent.events[0].dispid);
    EXPECT_EQ("south", parent.events[0].text);
}

TEST_F(ControlContainer, DestroyingTheWrapperClosesAndReleasesTheControl)
{
    // DllCanUnloadNow returns S_FALSE while the module still has live objects and S_OK once none
    // remain, which exposes a leaked reference from outside.
    CanUnloadFn canUnload =
        reinterpret_cast<CanUnloadFn>(GetProcAddress(Chat().Module(), "DllCanUnloadNow"));
    ASSERT_NE(nullptr, canUnload);
    {
        CWnd control;
        ASSERT_TRUE(CreateChat(control));
        // The handle is saved because DestroyWindow clears m_hWnd, and the old window must still
        // be checked.
        HWND hCtrl = control.m_hWnd;
        EXPECT_EQ(S_FALSE, canUnload());
        EXPECT_TRUE(control.DestroyWindow());
        EXPECT_FALSE(::IsWindow(hCtrl));
        EXPECT_EQ(nullptr, control.m_hWnd);
        EXPECT_EQ(nullptr, control.GetControlSite());
    }
    EXPECT_EQ(S_OK, canUnload());
}

TEST_F(ControlContainer, AParentThatGoesFirstTakesTheControlWithIt)
{
    CanUnloadFn canUnload =
        reinterpret_cast<CanUnloadFn>(GetProcAddress(Chat().Module(), "DllCanUnloadNow"));
    CWnd control;
    ASSERT_TRUE(CreateChat(control));
    // Windows destroys child windows along with their parent, so the wrapper must drop its handle
    // and site without a call of its own.
    parent.DestroyWindow();
    EXPECT_EQ(nullptr, control.m_hWnd);
    EXPECT_EQ(nullptr, control.GetControlSite());
    // Calls on a wrapper without a control fail quietly.
    long value = 5;
    EXPECT_EQ(E_UNEXPECTED, control.InvokeHelper(44, DISPATCH_METHOD, VT_I4, &value, NULL));
    // The wrapper is still in scope here, so the control must have been released when its window
    // went, not by the wrapper's destructor.
    EXPECT_EQ(S_OK, canUnload());
}

TEST_F(ControlContainer, AnUnknownClassOrAMissingParentCreatesNothing)
{
    const CLSID unknown = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
    CWnd control;
    EXPECT_FALSE(control.CreateControl(unknown, "x", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10),
                                       &parent, 1));
    EXPECT_EQ(nullptr, control.m_hWnd);
    EXPECT_EQ(nullptr, control.GetControlSite());
    // This parent object exists but never had a window created, so creation must fail even though
    // the class is known.
    CWnd noParent;
    CWnd orphan;
    EXPECT_FALSE(
        orphan.CreateControl(kChatClsid, "x", WS_CHILD, CRect(0, 0, 10, 10), &noParent, 1));
    EXPECT_TRUE(Chat().Lines().empty());
}

} // namespace
