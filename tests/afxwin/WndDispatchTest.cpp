// Dispatch: only mapped handlers run, with MFC's parameters; Default() and unhandled messages
// reach the default procedure (the system's, or the one a subclassed window had).
#include <gtest/gtest.h>

#include "WinTestSupport.h"

using namespace wintest;

namespace
{

// This id lies in the application range, where the system's default procedure gives messages no
// meaning of its own. A result or a count seen for it therefore comes from the test code: CMapWnd
// maps it to OnProbe and CountingProc counts it.
const UINT WM_APP_PROBE = WM_APP + 7;

class CMapWnd : public CWnd
{
public:
    // One entry is added per handler run, so both the order and the number of runs can be checked.
    // Some tests compare the whole list without clearing it after CreateTop, which works only
    // while creating the hidden window runs none of the mapped handlers.
    std::vector<std::string> calls;
    CPoint lastPoint;
    UINT lastFlags = 0;
    UINT lastChar = 0;
    UINT_PTR lastTimer = 0;
    int lastCx = 0, lastCy = 0;
    bool callDefaultOnSetText = true;

    // The window is created without WS_VISIBLE and stays hidden. Its title "map" matters:
    // DefaultReachesTheDefaultProcedure expects to read it back when the new text was withheld
    // from the default procedure.
    BOOL CreateTop()
    {
        return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "map", WS_OVERLAPPED, 0, 0, 200, 150,
                        NULL, NULL);
    }

    // Mapped.
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point)
    {
        calls.push_back("RButtonDown");
        lastFlags = nFlags;
        lastPoint = point;
    }
    afx_msg void OnKeyDown(UINT nChar, UINT, UINT)
    {
        calls.push_back("KeyDown");
        lastChar = nChar;
    }
    afx_msg void OnTimer(UINT_PTR nIDEvent)
    {
        calls.push_back("Timer");
        lastTimer = nIDEvent;
    }
    afx_msg void OnSize(UINT, int cx, int cy)
    {
        calls.push_back("Size");
        lastCx = cx;
        lastCy = cy;
    }
    // Returning the sum shows that both parameters arrived and that the handler's result travels
    // back to the sender: 40 and 2 must come out of SendMessage as 42.
    afx_msg LRESULT OnProbe(WPARAM wParam, LPARAM lParam)
    {
        calls.push_back("Probe");
        return static_cast<LRESULT>(wParam + lParam);
    }
    // Default() passes the message being handled on with its original parameters, so the handler
    // needs none of its own. The other branch answers TRUE, which reports success to the sender
    // although no text was stored.
    afx_msg LRESULT OnSetTextMsg(WPARAM, LPARAM)
    {
        calls.push_back("SetText");
        return callDefaultOnSetText ? Default() : TRUE;
    }
    afx_msg void OnCommandItem() { calls.push_back("Command"); }
    // A range handler is told which command fired, and the id goes into the log: command 2004
    // gives "Range2004". Both ends of the mapped range belong to it, so 2009 is the last id that
    // matches.
    afx_msg void OnCommandRange(UINT nID) { calls.push_back("Range" + std::to_string(nID)); }
    // Not mapped: must never run.
    afx_msg void OnLButtonDown(UINT, CPoint) { calls.push_back("LButtonDown"); }
    afx_msg void OnChar(UINT, UINT, UINT) { calls.push_back("Char"); }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMapWnd, CWnd)
ON_WM_RBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_TIMER()
ON_WM_SIZE()
ON_MESSAGE(WM_APP_PROBE, OnProbe)
ON_MESSAGE(WM_SETTEXT, OnSetTextMsg)
ON_COMMAND(1001, OnCommandItem)
ON_COMMAND_RANGE(2000, 2009, OnCommandRange)
END_MESSAGE_MAP()

// A derived class adds its own entry and keeps its base's.
class CDerivedMapWnd : public CMapWnd
{
public:
    // This hides the base's function of the same name and does not override it. It runs because
    // the derived map has its own entry for the message; the base has the function but no entry.
    afx_msg void OnLButtonDown(UINT, CPoint) { calls.push_back("DerivedLButtonDown"); }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedMapWnd, CMapWnd)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

struct SendCase
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const char* expected; // "" when no handler may run
};

TEST(WndDispatch, OnlyMappedHandlersRunWithTheirParameters)
{
    // Rows with an empty expectation matter as much as the others: 2010 is one past the command
    // range, and the last two messages have a handler function but no map entry. No row overwrites
    // a value stored by an earlier one, so the last* fields can be checked after the loop.
    const SendCase cases[] = {
        {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(-3, 7), "RButtonDown"},
        {WM_KEYDOWN, VK_F5, 0x00000001, "KeyDown"},
        {WM_TIMER, 77, 0, "Timer"},
        {WM_APP_PROBE, 40, 2, "Probe"},
        {WM_COMMAND, MAKEWPARAM(1001, 0), 0, "Command"},
        {WM_COMMAND, MAKEWPARAM(1001, 1), 0, "Command"}, // accelerator
        {WM_COMMAND, MAKEWPARAM(2004, 0), 0, "Range2004"},
        {WM_COMMAND, MAKEWPARAM(2010, 0), 0, ""},
        {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5), ""},
        {WM_CHAR, 'a', 1, ""},
    };
    CMapWnd wnd;
    ASSERT_TRUE(wnd.CreateTop());
    for (const SendCase& c : cases)
    {
        SCOPED_TRACE(c.message);
        wnd.calls.clear();
        LRESULT r = wnd.SendMessage(c.message, c.wParam, c.lParam);
        if (*c.expected == 0)
        {
            EXPECT_TRUE(wnd.calls.empty());
        }
        else
        {
            ASSERT_EQ(1u, wnd.calls.size());
            EXPECT_EQ(c.expected, wnd.calls[0]);
        }
        if (c.message == WM_APP_PROBE)
        {
            EXPECT_EQ(42, r);
        }
    }
    EXPECT_EQ(-3, wnd.lastPoint.x); // coordinates are signed
    EXPECT_EQ(7, wnd.lastPoint.y);
    EXPECT_EQ(static_cast<UINT>(MK_RBUTTON), wnd.lastFlags);
    EXPECT_EQ(static_cast<UINT>(VK_F5), wnd.lastChar);
    EXPECT_EQ(77u, wnd.lastTimer);
    wnd.calls.clear();
    // The change from 200x150 to 260x190 makes the system send WM_SIZE before MoveWindow returns.
    // The message carries the client size, not the outer size, so the stored values are compared
    // with GetClientRect and not with 260 and 190.
    wnd.MoveWindow(0, 0, 260, 190);
    EXPECT_NE(wnd.calls.end(), std::find(wnd.calls.begin(), wnd.calls.end(), "Size"));
    CRect rc;
    wnd.GetClientRect(&rc);
    EXPECT_EQ(rc.Width(), wnd.lastCx);
    EXPECT_EQ(rc.Height(), wnd.lastCy);
    wnd.DestroyWindow();
}

TEST(WndDispatch, DerivedMapsChainToTheirBase)
{
    CDerivedMapWnd wnd;
    ASSERT_TRUE(wnd.CreateTop());
    wnd.SendMessage(WM_LBUTTONDOWN, 0, 0);
    wnd.SendMessage(WM_RBUTTONDOWN, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"DerivedLButtonDown", "RButtonDown"}), wnd.calls);
    wnd.DestroyWindow();
}

TEST(WndDispatch, DefaultReachesTheDefaultProcedure)
{
    // WM_SETTEXT stores the text only in the default procedure.
    for (bool callDefault : {true, false})
    {
        SCOPED_TRACE(callDefault);
        CMapWnd wnd;
        ASSERT_TRUE(wnd.CreateTop());
        // Set after creation and before SetWindowText, so it governs the WM_SETTEXT sent by that
        // call.
        wnd.callDefaultOnSetText = callDefault;
        wnd.SetWindowText("changed");
        char text[32] = "";
        ::GetWindowText(wnd.m_hWnd, text, sizeof(text));
        EXPECT_STREQ(callDefault ? "changed" : "map", text);
        // Unhandled messages go to the default procedure too.
        EXPECT_EQ(HTCLIENT, wnd.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(50, 50)));
        wnd.DestroyWindow();
    }
}

// A button subclassed from an existing window.
class CClickButton : public CButton
{
public:
    int downs = 0;
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point)
    {
        ++downs;
        // Without this call the press would be counted but the button would never start tracking
        // the mouse, and the later button-up would produce no click.
        CButton::OnLButtonDown(nFlags, point); // the button's own procedure tracks the click
    }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CClickButton, CButton)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

class CClickParent : public CHostWnd
{
public:
    // The button reports a click to its parent as WM_COMMAND with BN_CLICKED, so this counts what
    // the button's own procedure concluded, not the raw mouse messages.
    int clicks = 0;
    afx_msg void OnClicked() { ++clicks; }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CClickParent, CHostWnd)
ON_BN_CLICKED(300, OnClicked)
END_MESSAGE_MAP()

TEST(WndSubclass, SubclassedButtonStillClicksThroughItsOriginalProcedure)
{
    CClickParent parent;
    ASSERT_TRUE(parent.CreateHost(WS_OVERLAPPED | WS_VISIBLE));
    // For a child window the menu argument holds the control id. SubclassDlgItem and the parent's
    // ON_BN_CLICKED entry both rely on the same 300.
    HWND hButton = ::CreateWindowEx(0, "BUTTON", "ok", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10,
                                    10, 80, 30, parent.m_hWnd, reinterpret_cast<HMENU>(300),
                                    ::GetModuleHandle(NULL), NULL);
    ASSERT_NE(nullptr, hButton);
    // Read before subclassing, as it is compared twice: it must differ while the object is
    // attached and be back after UnsubclassWindow.
    LONG_PTR original = ::GetWindowLongPtr(hButton, GWLP_WNDPROC);
    CClickButton button;
    ASSERT_TRUE(button.SubclassDlgItem(300, &parent));
    EXPECT_EQ(hButton, button.m_hWnd);
    EXPECT_NE(original, ::GetWindowLongPtr(hButton, GWLP_WNDPROC));

    // A mouse click: our handler sees the press, the button's procedure makes it a click.
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(20, 10));
    EXPECT_EQ(1, button.downs);
    EXPECT_EQ(1, parent.clicks);
    // BM_CLICK is handled by the original procedure alone.
    button.SendMessage(BM_CLICK);
    Pump();
    EXPECT_EQ(2, parent.clicks);
    // The original procedure keeps the button's own state.
    button.SetCheck(BST_CHECKED);
    button.SetState(TRUE);
    EXPECT_NE(0u, button.GetState() & BST_PUSHED);

    EXPECT_EQ(hButton, button.UnsubclassWindow());
    EXPECT_EQ(original, ::GetWindowLongPtr(hButton, GWLP_WNDPROC));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hButton));
    ::SendMessage(hButton, BM_CLICK, 0, 0);
    // The count is cumulative: one mouse click, one BM_CLICK through the object and one sent to
    // the bare handle.
    EXPECT_EQ(3, parent.clicks); // still a working button
    parent.DestroyWindow();
}

// Another subclasser on top of us: letting go must keep the chain working.
LRESULT CALLBACK CountingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Holds the procedure that CountingProc replaced. Everything must be forwarded to it, or the
// procedures further down would receive nothing.
WNDPROC g_below = nullptr;
int g_counted = 0;
LRESULT CALLBACK CountingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP_PROBE)
        ++g_counted;
    return ::CallWindowProc(g_below, hWnd, message, wParam, lParam);
}

TEST(WndSubclass, LettingGoUnderAnotherSubclasserKeepsTheChain)
{
    CClickParent parent;
    ASSERT_TRUE(parent.CreateHost());
    HWND hButton =
        ::CreateWindowEx(0, "BUTTON", "ok", WS_CHILD | BS_PUSHBUTTON, 0, 0, 50, 20, parent.m_hWnd,
                         reinterpret_cast<HMENU>(300), ::GetModuleHandle(NULL), NULL);
    auto* button = new CClickButton;
    ASSERT_TRUE(button->SubclassWindow(hButton));
    g_counted = 0;
    // At this moment the window's procedure is the one installed by SubclassWindow, so g_below
    // points at that and not at the button's original.
    g_below = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(hButton, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingProc)));
    // GWLP_WNDPROC now holds CountingProc. Writing the button's own procedure back there would cut
    // CountingProc out of the chain, and g_counted would stay 0.
    button->UnsubclassWindow();
    // The object goes while the window lives on, so the messages below also show that the chain no
    // longer depends on it.
    delete button;
    // Our procedure stays in the chain but forwards to the button's own procedure.
    ::SendMessage(hButton, WM_APP_PROBE, 0, 0);
    ::SendMessage(hButton, BM_CLICK, 0, 0);
    EXPECT_EQ(1, g_counted);
    EXPECT_EQ(1, parent.clicks);
    parent.DestroyWindow();
}

class CThrowingWnd : public CMapWnd
{
public:
    afx_msg LRESULT OnThrow(WPARAM, LPARAM) { throw 1; }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CThrowingWnd, CMapWnd)
ON_MESSAGE(WM_APP + 9, OnThrow)
END_MESSAGE_MAP()

TEST(WndDispatch, AnExceptionStopsAtTheWindowProcedure)
{
    CThrowingWnd wnd;
    ASSERT_TRUE(wnd.CreateTop());
    // The exception thrown by OnThrow must not travel through SendMessage into the test; the
    // sender just gets 0.
    EXPECT_EQ(0, wnd.SendMessage(WM_APP + 9));
    EXPECT_EQ(42, wnd.SendMessage(WM_APP_PROBE, 40, 2)); // still working
    wnd.DestroyWindow();
}

} // namespace
