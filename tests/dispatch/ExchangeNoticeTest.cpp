// The exchange dialog over the real frame: the notice of a refused amount comes in the frame's
// own message box (the game's skinned message dialog, owned by the frame), never in a platform
// box, and the dialog stays open with nothing sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DispatchFixture.h"
#include "core/data/HMFileUtil.h"
#include "core/image/ImageDecode.h"
#include "res/resource.h"
#include "shell/TestSeams.h"
#include "windows/DlgMessage.h"
#include "windows/dialogs/ExchangeDlg.h"

using namespace dispatchtest;

namespace
{

// What the player does and sees, driven by a timer on the GUI thread while the dialogs run.
struct ExchangeRun
{
    HWND frame = NULL;
    HWND exchange = NULL; // the exchange dialog once it is shown
    int stage = 0;        // 0 waiting for it, 1 amount typed and OK pressed, 2 closed
    int ticks = 0;
    HWND box = NULL; // the message box that showed the notice
    HWND boxOwner = NULL;
    std::string boxText;            // its text item
    std::vector<std::string> lines; // the seam's "dialog: ..." lines
    std::vector<std::string>* platformBoxes = nullptr;
} g_run;

void PostClick(HWND dialog, UINT item)
{
    HWND button = ::GetDlgItem(dialog, item);
    RECT r;
    ::GetClientRect(button, &r);
    LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
    ::PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageA(button, WM_LBUTTONUP, 0, at);
}

BOOL CALLBACK FindBox(HWND window, LPARAM)
{
    CDlgMessage* box = dynamic_cast<CDlgMessage*>(CWnd::FromHandlePermanent(window));
    if (box && ::IsWindowVisible(window))
    {
        g_run.box = window;
        g_run.boxText = box->Text();
        return FALSE;
    }
    return TRUE;
}

// Called by the dialog seam once the game's message dialog is on screen.
void OnDialogLine(const char* line)
{
    g_run.lines.push_back(line);
    ::EnumThreadWindows(::GetCurrentThreadId(), FindBox, 0);
    if (!g_run.box)
        return;
    g_run.boxOwner = ::GetWindow(g_run.box, GW_OWNER);
    // A picture of the frame with both dialogs over it.
    RECT r;
    ::GetWindowRect(g_run.frame, &r);
    HDC screen = ::GetDC(NULL);
    HDC mem = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, r.right - r.left, r.bottom - r.top);
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    ::BitBlt(mem, 0, 0, r.right - r.left, r.bottom - r.top, screen, r.left, r.top, SRCCOPY);
    ::SelectObject(mem, old);
    char dir[MAX_PATH];
    GetModuleDir(dir);
    WriteBmpToPNGFile(bitmap, (std::string(dir) + "\\exchange_notice.png").c_str());
    ::DeleteObject(bitmap);
    ::DeleteDC(mem);
    ::ReleaseDC(NULL, screen);
}

void OnExchangeShown(HWND dialog, UINT templateId)
{
    if (templateId == IDD_EXCHANGE)
        g_run.exchange = dialog;
}

void CALLBACK Drive(HWND, UINT, UINT_PTR, DWORD)
{
    ++g_run.ticks;
    if (g_run.stage == 0 && g_run.exchange && ::IsWindowVisible(g_run.exchange))
    {
        // Below the minimum of 5 (rate 500): refused with a notice.
        ::SetDlgItemTextA(g_run.exchange, IDC_EXCHANGE_AMOUNT, "3");
        PostClick(g_run.exchange, EXCHANGE_OK);
        g_run.stage = 1;
    }
    else if (g_run.stage == 1 && !g_run.lines.empty() && g_run.box && !::IsWindow(g_run.box))
    {
        // The notice was answered: the exchange dialog is still open; close it.
        PostClick(g_run.exchange, EXCHANGE_CLOSE);
        g_run.stage = 2;
    }
    else if (g_run.ticks == 200 && g_run.exchange && ::IsWindow(g_run.exchange))
    {
        ::PostMessageA(g_run.exchange, WM_COMMAND, IDCANCEL, 0); // stuck: end the test's dialog
    }
}

} // namespace

TEST_F(DispatchFrameTest, ExchangeNoticeComesInTheFramesMessageBox)
{
    g_run = ExchangeRun();
    g_run.frame = frame->m_hWnd;
    SetGameDialogAnswer(IDOK, OnDialogLine);
    TableDialogObserver previous = SetTableDialogObserver(OnExchangeShown);
    UINT_PTR timer = ::SetTimer(NULL, 0, 50, Drive);
    INT_PTR result;
    {
        CDlgExchange dialog(frame);
        result = dialog.DoModalWithRate(500);
    }
    ::KillTimer(NULL, timer);
    SetTableDialogObserver(previous);
    SetGameDialogAnswer(IDCANCEL, [](const char* line) { boxes.push_back(line); });

    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(g_run.stage, 2) << "the notice never showed or was never answered";
    EXPECT_EQ(g_run.lines, (std::vector<std::string>{"dialog: message: 兑换数量不能少于 5。"}));
    EXPECT_EQ(g_run.boxText, "兑换数量不能少于 5。");
    EXPECT_EQ(g_run.boxOwner, frame->m_hWnd);    // the frame's box, over the frame
    EXPECT_TRUE(boxes.empty()) << boxes.front(); // no platform message box
    EXPECT_TRUE(TakeSentIds().empty());          // a refused amount sends nothing
}
