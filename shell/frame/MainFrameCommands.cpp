// The skin buttons' commands of the table (ready, pass, win, the windows over the table,
// server link, trustee, score) and the display-change handler.
#include "shell/frame/MainFrame.h"

#include <algorithm>

#include <string.h>

#include "core/text/Log.h"
#include "core/text/OpenUrl.h"
#include "core/text/Tick.h"
#include "net/MahJongSocket.h"
#include "net/MessageHeader.h"
#include "net/LaunchInfo.h"
#include "shell/MahJongApp.h"
#include "shell/ShellCallbacks.h"
#include "table/MahjongClient.h"
#include "table/MahjongClientPlayer.h"
#include "table/MahjongClientTile.h"
#include "windows/DlgMessage.h"
#include "windows/DlgSoundTheme.h"
#include "windows/HelpWnd.h"
#include "windows/ResultWnd.h"
#include "windows/ScoreWnd.h"
#include "windows/SkinStyle.h"
#include "windows/ThemeSoundWnd.h"

namespace
{

#pragma pack(push, 1)
struct ReadyRequest // 0xB003
{
    MessageHeader header; // id and length only
    int32_t body[6];
};
struct PassReply // 0x8000B014
{
    MessageHeader header; // with the status word
    int32_t body[3];
};
#pragma pack(pop)
static_assert(sizeof(ReadyRequest) == 8 + 4 + 24, "the ready body is 24 bytes");
static_assert(sizeof(PassReply) == 12 + 12, "the pass body is 12 bytes");

const DWORD kTrusteeBit = 0x20;

BOOL Visible(CWnd* wnd)
{
    return wnd && ::IsWindow(wnd->m_hWnd) && wnd->IsWindowVisible();
}

BOOL Exists(CWnd* wnd)
{
    return wnd && ::IsWindow(wnd->m_hWnd);
}

} // namespace

// A window of the table that the player opens comes up in front of the table and wholly on the
// screen that shows the table: a pop-up left below its table (the table was raised while the
// pop-up was hidden) or past the screen's edge (a layout point of the large table near its
// right edge) would show the player nothing.
void CMainFrame::BringForward(CWnd* popup)
{
    if (!Visible(popup))
        return;
    RECT r;
    popup->GetWindowRect(&r);
    int dx = 0, dy = 0;
    MONITORINFO info;
    info.cbSize = sizeof(info);
    HMONITOR monitor = ::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST);
    if (monitor && ::GetMonitorInfoA(monitor, &info))
    {
        const RECT& w = info.rcWork;
        if (r.right > w.right)
            dx = w.right - r.right;
        if (r.left + dx < w.left)
            dx = w.left - r.left;
        if (r.bottom > w.bottom)
            dy = w.bottom - r.bottom;
        if (r.top + dy < w.top)
            dy = w.top - r.top;
    }
    // Wine raises a window on the screen only when it becomes the first of the window list:
    // with a topmost window shown (the welcome tip) a plain move to the top leaves the pop-up
    // under a table the screen raised over it. Through the topmost band it is first for a
    // moment, then back on top of the ordinary windows, where Windows itself puts it.
    popup->SetWindowPos(&CWnd::wndTopMost, r.left + dx, r.top + dy, 0, 0,
                        SWP_NOSIZE | SWP_NOACTIVATE | ((dx || dy) ? 0 : SWP_NOMOVE));
    popup->SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    // Now the top one; windows gone since are forgotten.
    const HWND top = popup->m_hWnd;
    m_popupsRaised.erase(std::remove_if(m_popupsRaised.begin(), m_popupsRaised.end(),
                                        [top](HWND w) { return w == top || !::IsWindow(w); }),
                         m_popupsRaised.end());
    m_popupsRaised.push_back(top);
}

void CMainFrame::OnReadyCommand()
{
    // Whole-message words: id, length, then the body (the 8-byte header has no status).
    int words[8] = {0};
    words[0] = 0xB003;
    words[1] = 24;
    words[2] = (int)(g_LaunchInfo.seat & 3);
    words[3] = (int)GetSettings()->Watchable;
    words[4] = 0;
    if (m_pGame)
    {
        m_pGame->m_PassedWins.clear();
        m_pGame->FillReadyRequest(words);
    }
    SendToServer((const MessageHeader*)words);
}

void CMainFrame::OnPassCommand()
{
    if (!m_pGame)
        return;
    if (m_pGame->m_dwRequestSerial == 0)
    {
        ShowButton(1, FALSE);
        return;
    }
    PassReply reply = {{0x8000B014, 12, 0},
                       {(int32_t)(g_LaunchInfo.seat & 3), (int32_t)m_pGame->m_dwRequestSerial, 0}};
    SendRequest(&reply.header);
    Invalidate(LAYER_MIDDLE);
}

void CMainFrame::OnWinCommand()
{
    if (!m_pGame)
        return;
    if (CMahjongClientPlayer* me = m_pGame->LocalPlayer())
        me->ClearTileHighlight();
    HandInfo hand;
    memset(&hand, 0, sizeof(hand));
    m_pGame->FillWinCheckParam(&hand);
    // The win offered with this request is on the list already: judged afresh.
    m_pGame->m_PassedWins.clear();
    WinClaimMessage claim;
    memset(&claim, 0, sizeof(claim));
    m_pGame->CalcWin(&hand, &claim);
    if (claim.id == 0)
        return; // nothing was built: nothing to claim
    SendRequest((const MessageHeader*)&claim);
}

void CMainFrame::AutoPlayStep()
{
    if (!m_pGame || m_pGame->m_dwRequestFlags == 0)
        return;
    if ((GetRuleFlags() & 0x04) && m_buttons[2].m_hWnd && m_buttons[2].IsWindowEnabled())
    {
        OnWinCommand();
        return;
    }
    if (m_pGame->m_dwRequestFlags & REQ_OWN_TURN)
    {
        CMahjongClientPlayer* me = m_pGame->LocalPlayer();
        if (me)
            DiscardTile(static_cast<CMahjongClientTile*>(me->GetAutoPlayTile()));
        return;
    }
    if (m_buttons[1].m_hWnd && m_buttons[1].IsWindowEnabled())
        OnPassCommand();
}

void CMainFrame::OnSkinChooserCommand()
{
    if (!Exists(m_pSkinStyle))
        return;
    if (m_pSkinStyle->IsWindowVisible())
        m_pSkinStyle->ShowWindow(SW_HIDE);
    else
    {
        m_pSkinStyle->Show();
        // The pop-ups already open stay in front too (a click on the table's button raised
        // the table over them); the new one on top.
        BringPopupsForward();
        BringForward(m_pSkinStyle);
    }
}

void CMainFrame::OnSoundThemeCommand()
{
    if (!m_bSetupDone)
        return;
    int themes[32];
    char names[32][32];
    int count = 0;
    CDlgSoundTheme::ListSoundThemes(themes, names, &count);
    if (count <= 0)
        return;
    AppSettings copy = *GetSettings();
    CDlgSoundTheme dialog(&copy, this);
    if (dialog.DoModal() != IDOK)
        return;
    *GetSettings() = copy;
    if (CMahJongApp* app = GetMahJongApp())
        app->SaveSettings(GetSettings());
}

void CMainFrame::OnHelpCommand()
{
    if (!Exists(m_pHelpWnd))
        return;
    if (m_pHelpWnd->IsWindowVisible())
        m_pHelpWnd->ShowWindow(SW_HIDE);
    else
    {
        m_pHelpWnd->ShowPage(-1);
        // The pop-ups already open stay in front too (a click on the table's button raised
        // the table over them); the new one on top.
        BringPopupsForward();
        BringForward(m_pHelpWnd);
    }
}

void CMainFrame::ShowHelpPage(int fanIndex)
{
    if (Exists(m_pHelpWnd))
        m_pHelpWnd->ShowPage(fanIndex);
}

void CMainFrame::OnMaximizeCommand()
{
    RequestWindowCommand(WINDOW_TOGGLE);
}

namespace
{
// The shortest pause between two applied window commands; a slow layout lengthens it to
// twice its own time, so the table never spends more than half its time on them.
const DWORD kWindowCommandGapMs = 250;
} // namespace

void CMainFrame::RequestWindowCommand(WindowCommand command)
{
    if (!m_hWnd)
        return;
    if (command == WINDOW_TOGGLE)
    {
        // Counted from where the waiting command leads, else from the window as it is.
        BOOL zoomed = IsZoomed();
        if (m_pendingWindow == WINDOW_MAXIMIZE)
            zoomed = TRUE;
        else if (m_pendingWindow != WINDOW_NONE)
            zoomed = FALSE;
        command = zoomed ? WINDOW_NORMAL : WINDOW_MAXIMIZE;
    }
    m_pendingWindow = command;
    const DWORD gap = std::max(kWindowCommandGapMs, 2 * m_dwWindowCost);
    // The time it was applied, without the bit that marks it as set.
    const DWORD since = ::GetTickCount() - (m_dwWindowApplied & ~1u);
    if (m_dwWindowApplied == 0 || since >= gap)
    {
        KillTimer(FRAME_TIMER_WINDOW);
        ApplyWindowCommand();
    }
    else
        SetTimer(FRAME_TIMER_WINDOW, gap - since, NULL);
}

void CMainFrame::ApplyWindowCommand()
{
    const WindowCommand command = m_pendingWindow;
    m_pendingWindow = WINDOW_NONE;
    if (command == WINDOW_NONE || !m_hWnd)
        return;
    const DWORD start = ::GetTickCount();
    // A command that comes while this one is applied (a message sent to the frame meanwhile)
    // waits its turn too.
    m_dwWindowApplied = start | 1;
    ++m_nWindowCommandsApplied;
    switch (command)
    {
    case WINDOW_MINIMIZE: ShowWindow(SW_SHOWMINIMIZED); break;
    case WINDOW_NORMAL: RestoreToNormal(); break;
    case WINDOW_MAXIMIZE: MaximizeToWorkArea(); break;
    default: break;
    }
    m_dwWindowApplied = ::GetTickCount() | 1;
    m_dwWindowCost = m_dwWindowApplied - start;
}

// The table is laid out for the size it is going to have before the window takes it: a change
// of size class loads the pictures of the other class (seconds on a slow machine), and a window
// already at its new size showed the old layout cut off all that time, its open pop-ups at the
// old layout's places.
void CMainFrame::RestoreToNormal()
{
    if (IsZoomed())
    {
        WINDOWPLACEMENT place;
        place.length = sizeof(place);
        if (::GetWindowPlacement(m_hWnd, &place) && m_bSetupDone)
            LayOutTableFor(place.rcNormalPosition.right - place.rcNormalPosition.left,
                           place.rcNormalPosition.bottom - place.rcNormalPosition.top);
    }
    ShowWindow(SW_SHOWNORMAL);
}

void CMainFrame::MaximizeToWorkArea()
{
    HMONITOR monitor = ::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONULL);
    MONITORINFO info;
    info.cbSize = sizeof(info);
    const BOOL work = monitor && ::GetMonitorInfoA(monitor, &info);
    if (work && m_bSetupDone)
        LayOutTableFor(info.rcWork.right - info.rcWork.left, info.rcWork.bottom - info.rcWork.top);
    ShowWindow(SW_MAXIMIZE);
    if (work)
    {
        const RECT& w = info.rcWork;
        SetWindowPos(NULL, w.left, w.top, w.right - w.left, w.bottom - w.top,
                     SWP_NOZORDER | SWP_SHOWWINDOW);
    }
}

void CMainFrame::OpenServerLink()
{
    // The address comes from the server: it opens only through the link gate.
    m_szServerLink[sizeof(m_szServerLink) - 1] = 0;
    if (m_szServerLink[0])
        OpenUrl(m_szServerLink, m_hWnd);
}

void CMainFrame::OnSoundChooserCommand()
{
    if (!Exists(m_pThemeSoundWnd))
        return;
    if (m_pThemeSoundWnd->IsWindowVisible())
        m_pThemeSoundWnd->Hide();
    else
    {
        m_pThemeSoundWnd->ShowBelowButton();
        // The pop-ups already open stay in front too (a click on the table's button raised
        // the table over them); the new one on top.
        BringPopupsForward();
        BringForward(m_pThemeSoundWnd);
    }
}

void CMainFrame::OnTrusteeCommand()
{
    if (!m_pGame)
        return;
    CMahJongSocket* socket = GetSocket();
    if (!socket || !(socket->m_dwTrusteeOption & 0x01))
    {
        CString text;
        text.LoadString(13210);
        ShowMessage(text, 0, 0, 0, 0);
        return;
    }
    CMahjongClientPlayer* me = m_pGame->LocalPlayer();
    TrusteeRequest request;
    memset(&request, 0, sizeof(request));
    request.id = 0x21B;
    request.length = 24;
    request.on = (me && (me->m_nStatus & kTrusteeBit)) ? 0 : 1;
    lstrcpynA(request.name, g_LaunchInfo.userName, sizeof(request.name));
    SendToServer((const MessageHeader*)&request);
    m_buttons[14].EnableWindow(FALSE);
}

void CMainFrame::OnScoreCommand()
{
    CString title;
    title.LoadString(13233);
    HWND titled = title.IsEmpty() ? NULL : ::FindWindowA(NULL, title);
    if (Visible(m_pScoreWnd))
    {
        m_pScoreWnd->ShowWindow(SW_HIDE);
        if (m_bResultHiddenForScore && Exists(m_pResultWnd))
            m_pResultWnd->ShowWindow(SW_SHOWNOACTIVATE);
        m_bResultHiddenForScore = FALSE;
    }
    else if (Exists(m_pScoreWnd))
    {
        m_pScoreWnd->Show();
        // The pop-ups already open stay in front too (a click on the table's button raised
        // the table over them); the new one on top.
        BringPopupsForward();
        BringForward(m_pScoreWnd);
        if (Visible(m_pResultWnd) && titled)
        {
            m_pResultWnd->ShowWindow(SW_HIDE);
            m_bResultHiddenForScore = TRUE;
        }
    }
    if (titled)
        ::SetWindowPos(titled, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

LRESULT CMainFrame::OnDisplayChange(WPARAM, LPARAM)
{
    SetSocketDispatch(FALSE);
    const int keep[2] = {51, 52};
    m_tableView.RemoveAllExcept(keep, 2);
    ShowWindow(SW_SHOWMAXIMIZED);
    CheckWindowSize();
    SetSocketDispatch(TRUE);
    return 1;
}

void CMainFrame::OnSkinButton(UINT nID)
{
    const int index = (int)nID - (int)FRAME_BUTTON_FIRST_ID;
    if (index < 0 || index >= FRAME_BUTTON_COUNT)
        return;
    // The table's own command (RunCommand) always runs; what comes while it runs (a dialog
    // of its own pumps messages) is not the table's.
    const BOOL own = m_bOwnCommand;
    m_bOwnCommand = FALSE;
    if (own)
        RunSkinCommand(index);
    else
        RequestSkinCommand(index);
}

void CMainFrame::RequestSkinCommand(int index)
{
    // A command whose run has not ended (its dialog is open and pumps what is posted meanwhile)
    // is not run again inside itself: a flood of posted presses opened a dialog in each dialog.
    // Minimise and maximise have their own pacing (RequestWindowCommand).
    if (index != 9 && index != 10 && m_commandFold[index].running)
        return;
    RunSkinCommand(index);
}

void CMainFrame::RunSkinCommand(int index)
{
    CommandFold& fold = m_commandFold[index];
    const BOOL wasRunning = fold.running;
    fold.running = TRUE;
    switch (index)
    {
    case 0: OnReadyCommand(); break;
    case 1: OnPassCommand(); break;
    case 2: OnWinCommand(); break;
    case 4: OnSkinChooserCommand(); break;
    case 5: OnWatchCommand(); break;
    case 6: OnSoundThemeCommand(); break;
    case 7: OnScreenshotCommand(); break;
    case 8: OnHelpCommand(); break;
    case 9: RequestWindowCommand(WINDOW_MINIMIZE); break;
    case 10: OnMaximizeCommand(); break;
    case 11: PostMessage(WM_CLOSE, 0, 0); break;
    case 12: OpenServerLink(); break;
    case 13: OnSoundChooserCommand(); break;
    case 14: OnTrusteeCommand(); break;
    case 15: OnScoreCommand(); break;
    default: break;
    }
    fold.running = wasRunning;
}
