// The table's window operations on a real frame in this process: the pop-ups shown over the
// table when it is minimised and restored through its own buttons, while server messages
// change what the table shows.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../dispatch/DispatchFixture.h"
#include "shell/MahJongApp.h"
#include "table/GameTheme.h"
#include "windows/HelpWnd.h"
#include "windows/ResultWnd.h"
#include "windows/SkinStyle.h"

using namespace dispatchtest;

namespace
{

// A click as a person makes it, posted to the button.
void ClickButton(CWnd& button)
{
    RECT r;
    button.GetClientRect(&r);
    const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
    button.PostMessage(WM_MOUSEMOVE, 0, at);
    button.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    button.PostMessage(WM_LBUTTONUP, 0, at);
}

// Shown on the screen: visible and not wholly off it.
bool OnTheScreen(CWnd* w)
{
    if (!w || !::IsWindow(w->m_hWnd) || !w->IsWindowVisible())
        return false;
    RECT r, both;
    RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    w->GetWindowRect(&r);
    return IntersectRect(&both, &r, &screen) != 0;
}

const UINT kHelpButton = 177, kMinimizeButton = 178;

} // namespace

// A hand's result and the help window over the table; the table minimised by its button; a
// seat change answered by the server while it is minimised hides the result (the new seat
// has no result to read). Restored as a task bar asks, the table shows the help window still,
// and not the result window, whose countdown had stopped.
TEST_F(DispatchFrameTest, ARestoredTableShowsAgainOnlyThePopUpsStillMeantToShow)
{
    SetUpTable(0);
    TakeSent();
    std::string result(3636, '\0');
    const int32_t scores[4] = {0, -8, 8, 0};
    memcpy(&result[8], scores, sizeof scores);
    Dispatch(MsgBytes(0xB008, result));
    CResultWnd* resultWnd = frame->m_pResultWnd;
    ASSERT_TRUE(resultWnd && resultWnd->IsWindowVisible());
    ClickButton(frame->CommandButton(kHelpButton));
    CHelpWnd* help = frame->m_pHelpWnd;
    ASSERT_TRUE(PumpUntil([&] { return help && help->IsWindowVisible(); }, 20000))
        << "the help window did not open";

    ClickButton(frame->CommandButton(kMinimizeButton));
    ASSERT_TRUE(PumpUntil([&] { return frame->IsIconic() != 0; }, 20000)) << "not minimised";

    // My seat change granted: chair 0, playing, and the chat channel's name.
    std::vector<int32_t> seat(2 + 16, 0);
    Dispatch(Msg(0x800001AB, seat, 1));
    EXPECT_FALSE(frame->IsWindowVisible() && !frame->IsIconic()) << "the seat change restored it";

    frame->PostMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(PumpUntil([&] { return !frame->IsIconic(); }, 20000)) << "not restored";
    PumpUntil([] { return false; }, 500);
    EXPECT_FALSE(resultWnd->IsWindowVisible())
        << "the result window the seat change hid came back with the table";
    EXPECT_TRUE(OnTheScreen(help)) << "the help window did not come back with the table";
    SaveScreen("windowops_restored.png");
}

namespace
{

// What the frame had at each move and size message of a window operation: whether the table
// was laid out for the window's size when the message came, and whether the open felt chooser
// stood under its button once the frame had handled it.
struct OperationWatch
{
    HWND frame = NULL;
    HWND chooser = NULL;
    HWND chooserButton = NULL;
    CGameTheme* theme = NULL;
    std::vector<std::string> wrong;
    int messages = 0;
};
OperationWatch* watch = nullptr;

const char* MessageName(UINT message)
{
    return message == WM_MOVE ? "WM_MOVE" : "WM_SIZE";
}

LRESULT CALLBACK BeforeFrameMessage(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && watch && m->hwnd == watch->frame &&
        (m->message == WM_MOVE || m->message == WM_SIZE) && !::IsIconic(m->hwnd))
    {
        ++watch->messages;
        RECT client;
        ::GetClientRect(m->hwnd, &client);
        if (watch->theme->m_nWindowWidth != client.right ||
            watch->theme->m_nWindowHeight != client.bottom)
        {
            char line[160];
            snprintf(line, sizeof(line), "%s came to a %ld x %ld window laid out for %d x %d",
                     MessageName(m->message), client.right, client.bottom,
                     watch->theme->m_nWindowWidth, watch->theme->m_nWindowHeight);
            watch->wrong.push_back(line);
        }
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}

LRESULT CALLBACK AfterFrameMessage(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPRETSTRUCT* m = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && watch && m->hwnd == watch->frame &&
        (m->message == WM_MOVE || m->message == WM_SIZE) && !::IsIconic(m->hwnd))
    {
        RECT chooser, button;
        ::GetWindowRect(watch->chooser, &chooser);
        ::GetWindowRect(watch->chooserButton, &button);
        if (chooser.left != button.left || chooser.top != button.bottom)
        {
            char line[160];
            snprintf(line, sizeof(line),
                     "after %s the chooser stood at (%ld, %ld) from its button's corner",
                     MessageName(m->message), chooser.left - button.left,
                     chooser.top - button.bottom);
            watch->wrong.push_back(line);
        }
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}

const UINT kSkinButton = 173, kMaximizeButton = 179;

} // namespace

// The table maximised and restored by its button with the felt chooser open: whatever order
// the system sends the move and the size in (a restore's move comes first), each comes to a
// window whose table is laid out for the size it has (the seconds a change of size class takes
// to load its pictures pass while the window still shows its whole old table), and after each
// the chooser stands under its button (it stood where the maximised table had its button).
TEST_F(DispatchFrameTest, EachMoveAndSizeOfAMaximiseAndRestoreFindsTheTableLaidOutForIt)
{
    SetUpTable(0);
    // In the screen's middle, as the program shows it: a restore then moves the window too.
    frame->CenterWindow(CWnd::GetDesktopWindow());
    ClickButton(frame->CommandButton(kSkinButton));
    CWnd* chooser = frame->m_pSkinStyle;
    ASSERT_TRUE(PumpUntil([&] { return chooser && chooser->IsWindowVisible(); }, 20000))
        << "the felt chooser did not open";
    OperationWatch w;
    w.frame = frame->m_hWnd;
    w.chooser = chooser->m_hWnd;
    w.chooserButton = frame->CommandButton(kSkinButton).m_hWnd;
    w.theme = &GetMahJongApp()->m_theme;
    watch = &w;
    HHOOK before =
        SetWindowsHookExA(WH_CALLWNDPROC, BeforeFrameMessage, NULL, GetCurrentThreadId());
    HHOOK after =
        SetWindowsHookExA(WH_CALLWNDPROCRET, AfterFrameMessage, NULL, GetCurrentThreadId());
    for (const bool maximised : {true, false})
    {
        ClickButton(frame->CommandButton(kMaximizeButton));
        EXPECT_TRUE(PumpUntil([&] { return (frame->IsZoomed() != 0) == maximised; }, 20000))
            << (maximised ? "not maximised" : "not restored");
        PumpUntil([] { return false; }, 300);
    }
    UnhookWindowsHookEx(before);
    UnhookWindowsHookEx(after);
    watch = nullptr;
    EXPECT_GE(w.messages, 4) << "no move and size of the two operations seen";
    std::string all;
    for (const std::string& line : w.wrong)
        all += "\n  " + line;
    EXPECT_TRUE(w.wrong.empty()) << all;
    CRect client;
    frame->GetClientRect(&client);
    EXPECT_EQ(client.Width(), w.theme->m_nWindowWidth);
    EXPECT_EQ(client.Height(), w.theme->m_nWindowHeight);
}

namespace
{

// The window each left press of the thread was given to.
std::vector<HWND>* pressesSeen = nullptr;

// The program's own loop: the application's look at each message first, then the window's.
bool ProgramLoopUntil(const std::function<bool()>& done, DWORD guardMs)
{
    const DWORD start = GetTickCount();
    while (!done())
    {
        if (GetTickCount() - start > guardMs)
            return false;
        MSG msg;
        if (!PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
        {
            Sleep(1);
            continue;
        }
        if (AfxPreTranslateMessage(&msg))
            continue;
        if (pressesSeen && msg.message == WM_LBUTTONDOWN)
            pressesSeen->push_back(msg.hwnd);
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}

// The pointer moved, pressed or let go as the mouse does it (the system's input queue).
void Mouse(DWORD flags, POINT screen = {0, 0})
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    if (flags & MOUSEEVENTF_MOVE)
    {
        in.mi.dx = (LONG)((screen.x * 65535LL) / (GetSystemMetrics(SM_CXSCREEN) - 1));
        in.mi.dy = (LONG)((screen.y * 65535LL) / (GetSystemMetrics(SM_CYSCREEN) - 1));
        flags |= MOUSEEVENTF_ABSOLUTE;
    }
    in.mi.dwFlags = flags;
    SendInput(1, &in, sizeof(in));
}

} // namespace

// A hand's result with the pointer resting on its start button (the button lights up and
// follows the pointer), the result closed by its countdown: the pointer has not moved, and the
// player's next press at that place is the table's. A hidden window kept the mouse, and the
// table took no click until the pointer left the button's old place.
TEST_F(DispatchFrameTest, APopUpClosedUnderThePointerLeavesTheNextClickToTheTable)
{
    SetUpTable(0);
    TakeSent();
    std::string result(3636, '\0');
    Dispatch(MsgBytes(0xB008, result));
    CResultWnd* resultWnd = frame->m_pResultWnd;
    ASSERT_TRUE(resultWnd && resultWnd->IsWindowVisible());
    HWND start = ::GetDlgItem(resultWnd->m_hWnd, ID_RESULT_START);
    ASSERT_TRUE(start && ::IsWindowVisible(start));
    RECT r;
    ::GetWindowRect(start, &r);
    const POINT at = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    Mouse(MOUSEEVENTF_MOVE, at);
    ASSERT_TRUE(PumpUntil([&] { return ::GetCapture() == start; }, 20000))
        << "the start button did not follow the pointer resting on it";

    // Its clock runs out: the table says ready, and the server's answer closes the result.
    TakeSent();
    for (int i = 0; i < 30; ++i)
        resultWnd->PostMessage(WM_TIMER, 1, 0);
    std::vector<DWORD> sent;
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (DWORD id : TakeSentIds())
                sent.push_back(id);
            return std::find(sent.begin(), sent.end(), 0xB003u) != sent.end();
        },
        20000))
        << "the countdown's end said no ready";
    Dispatch(Msg(0x8000B003, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 1));
    ASSERT_FALSE(resultWnd->IsWindowVisible()) << "the result window stayed after its countdown";

    // The player reads the table a moment before the click.
    PumpUntil([&] { return ::GetCapture() != start; }, 1500);
    std::vector<HWND> presses;
    pressesSeen = &presses;
    Mouse(MOUSEEVENTF_LEFTDOWN);
    Mouse(MOUSEEVENTF_LEFTUP);
    ProgramLoopUntil([&] { return !presses.empty(); }, 5000);
    ProgramLoopUntil([] { return GetQueueStatus(QS_MOUSEBUTTON | QS_POSTMESSAGE) == 0; }, 2000);
    pressesSeen = nullptr;
    const std::vector<DWORD> after = TakeSentIds();
    EXPECT_TRUE(std::find(after.begin(), after.end(), 0xB003u) == after.end())
        << "the click on the table pressed the closed result's start button: ready sent again";
    ASSERT_EQ(1u, presses.size()) << "the press reached no window of the table";
    EXPECT_TRUE(presses[0] == frame->m_hWnd || ::IsChild(frame->m_hWnd, presses[0]))
        << "the press went to a hidden window of the result (" << presses[0]
        << (presses[0] == start ? ", its start button" : "") << ")";
    EXPECT_NE(start, ::GetCapture()) << "the hidden start button keeps the mouse";
}
