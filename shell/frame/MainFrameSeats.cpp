// The frame's seat operations (the avatar menu over a seat, kick, sit down and watch with the
// two requests they send) and its window chrome (size limits, painted border, caption
// double-click, the system menu's about item, the link openers).
#include "shell/frame/MainFrame.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>

#include "core/text/Log.h"
#include "core/text/OpenUrl.h"
#include "core/text/Tick.h"
#include "net/MessageHeader.h"
#include "net/LaunchInfo.h"
#include "shell/MahJongApp.h"
#include "table/GameTheme.h"
#include "table/MahjongClient.h"
#include "table/MahjongClientPlayer.h"
#include "windows/AvatarWnd.h"
#include "windows/dialogs/SmallTableDialogs.h"
#include "windows/skin/SkinButton.h"

namespace
{

const COLORREF kSystemLine = 0xFF0000;
const int kSystemLineSize = 8;
const UINT kMaximizeCommand = FRAME_BUTTON_FIRST_ID + 10;
const int kKickNameSize = 20;

#pragma pack(push, 1)
struct KickRequest
{
    DWORD id;
    DWORD length;
    char name[kKickNameSize];
    DWORD eight;
};
struct SeatRequest
{
    DWORD id;
    DWORD length;
    DWORD zero;
    DWORD chair;
    DWORD watch;
};
#pragma pack(pop)
static_assert(sizeof(KickRequest) == 8 + 24, "the kick request's body is 24 bytes");
static_assert(sizeof(SeatRequest) == 8 + 12, "the seat request's body is 12 bytes");

} // namespace

// ---- the avatar menu ----------------------------------------------------------------------

void CMainFrame::ShowAvatarMenu(int view, BOOL kick, BOOL sit, BOOL watch)
{
    if (!m_pAvatarWnd || !m_pAvatarWnd->m_hWnd || view < 0 || view > 3)
        return;
    CMahJongClient* game = GetMahJongObj();
    CMahjongClientPlayer* p = game ? game->GetPlayerByView(view) : NULL;
    CGameTheme* theme = GetTheme();
    if (!p || !theme)
        return;
    const BOOL flags[3] = {kick, sit, watch};
    for (int i = 0; i < 3; ++i)
        if (CSkinButton* b = m_pAvatarWnd->GetButton(i))
            if (b->m_hWnd)
                b->EnableWindow(flags[i]);
    RECT r = theme->GetAvatarMenuRect(view);
    POINT at = {r.left, r.top};
    ClientToScreen(&at);
    m_pAvatarWnd->SetWindowPos(NULL, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_pAvatarWnd->ShowFor(p->GetChair());
}

namespace
{
void HideMenu(CAvatarWnd* menu)
{
    if (menu && menu->m_hWnd)
        menu->ShowWindow(SW_HIDE);
}
} // namespace

// The player of a chair 0-3 among the users, or NULL.
static CMahjongClientPlayer* SeatPlayer(CMahJongClient* game, int chair, int users)
{
    if (!game || chair < 0 || chair > 3 || chair >= users)
        return NULL;
    return game->Seat(chair);
}

void CMainFrame::OnKickPlayer(int chair)
{
    if (m_nTableMode != 0)
    {
        HideMenu(m_pAvatarWnd);
        return;
    }
    if (IsLookOn())
    {
        AddChatLine("对不起，旁观不能使用踢人功能!", kSystemLine, kSystemLineSize);
        return;
    }
    if (!m_pAvatarWnd || !m_pAvatarWnd->m_hWnd)
        return;
    CMahJongClient* game = GetMahJongObj();
    CMahjongClientPlayer* p = SeatPlayer(game, chair, GetUserCount());
    if (p && chair != game->LocalChair())
        SendKickRequest(p->m_szName);
    HideMenu(m_pAvatarWnd);
}

void CMainFrame::OnSitDown(int chair)
{
    const BOOL lookOn = IsLookOn();
    if (m_nTableMode != 0 && !lookOn)
    {
        HideMenu(m_pAvatarWnd);
        return;
    }
    if (!m_pAvatarWnd || !m_pAvatarWnd->m_hWnd)
        return;
    CMahJongClient* game = GetMahJongObj();
    CMahjongClientPlayer* p = SeatPlayer(game, chair, GetUserCount());
    if (p && (chair != game->LocalChair() || lookOn) && !p->m_szName[0])
        SendSeatRequest(chair, 0);
    else
        AddChatLine("对不起，该座位已有人", kSystemLine, kSystemLineSize);
    HideMenu(m_pAvatarWnd);
}

void CMainFrame::OnWatchPlayer(int chair)
{
    const BOOL lookOn = IsLookOn();
    if ((m_nTableMode != 0 && !lookOn) || m_nTableMode == 2)
    {
        HideMenu(m_pAvatarWnd);
        return;
    }
    CMahJongClient* game = GetMahJongObj();
    CMahjongClientPlayer* p = SeatPlayer(game, chair, GetUserCount());
    if (p && chair != game->LocalChair() && p->m_szName[0])
        SendSeatRequest(chair, 1);
    else
        AddChatLine("旁观换座位失败", kSystemLine, kSystemLineSize);
    HideMenu(m_pAvatarWnd);
}

void CMainFrame::OnChatKickEvent(const char* name)
{
    if (!name)
        return;
    if (IsLookOn())
        AddChatLine("旁观者不能进行踢人操作", kSystemLine, kSystemLineSize);
    else
        SendKickRequest(name);
}

void CMainFrame::OnControlEvent(CWnd*, UINT nID, DISPID dispid, DISPPARAMS* pParams)
{
    if (nID != FRAME_CHAT_ID || dispid != 2)
        return;
    if (!pParams || pParams->cArgs != 1 || !pParams->rgvarg || pParams->rgvarg[0].vt != VT_BSTR)
    {
        g_Log.Log("【CMainFrame::OnControlEvent】chat event 2 without its name");
        return;
    }
    BSTR text = pParams->rgvarg[0].bstrVal;
    if (!text)
    {
        OnChatKickEvent(NULL);
        return;
    }
    char name[64];
    const int n = WideCharToMultiByte(CP_ACP, 0, text, (int)SysStringLen(text), name,
                                      (int)sizeof name - 1, NULL, NULL);
    name[n > 0 ? n : 0] = 0;
    OnChatKickEvent(name);
}

BOOL CMainFrame::SendKickRequest(const char* name)
{
    if (!name)
        return FALSE;
    KickRequest m;
    memset(&m, 0, sizeof m);
    m.id = 0x111;
    m.length = sizeof m - 8;
    strncpy(m.name, name, kKickNameSize - 1);
    m.eight = 8;
    return SendToServer(reinterpret_cast<const MessageHeader*>(&m));
}

BOOL CMainFrame::SendSeatRequest(int chair, int watch)
{
    if (chair < 0 || chair > 3 || (watch != 0 && watch != 1))
    {
        g_Log.Log("【CMainFrame::SendSeatRequest】chair %d, watch %d refused", chair, watch);
        return FALSE;
    }
    SeatRequest m = {0x1AB, 12, 0, (DWORD)chair, (DWORD)watch};
    return SendToServer(reinterpret_cast<const MessageHeader*>(&m));
}

void CMainFrame::ShowSeatChangeText(BOOL watching)
{
    CMahJongClient* game = GetMahJongObj();
    CMahjongClientPlayer* p = game ? game->LocalPlayer() : NULL;
    char name[PLAYER_NAME_SIZE + 1] = "";
    if (p)
        strncpy(name, p->m_szName, PLAYER_NAME_SIZE);
    name[PLAYER_NAME_SIZE] = 0;
    CString line;
    line.Format(watching ? "旁观玩家 %s" : "游戏者%s换座位成功", name);
    AddChatLine(line, kSystemLine, kSystemLineSize);
}

// ---- commands -----------------------------------------------------------------------------

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Command -100 (the whole word, not an id with a notification code) refreshes the chat
    // control's list of the table's players: their scores, then their names.
    if ((DWORD)wParam == (DWORD)FRAME_COMMAND_CHAT_REFRESH)
    {
        UpdateChatScores();
        UpdateChatNames();
        return TRUE;
    }
    // The options button: its command is the ready declaration or the options reply.
    if (LOWORD(wParam) == (WORD)(FRAME_BUTTON_FIRST_ID + 3) && HIWORD(wParam) == BN_CLICKED)
    {
        OnOptionCommand();
        return TRUE;
    }
    return CFrameWnd::OnCommand(wParam, lParam);
}

void CMainFrame::OpenLinkA()
{
    // Addresses may come from the server: only through the link gate, never a command line.
    if (!m_strLinkA.IsEmpty())
        OpenUrl(m_strLinkA, m_hWnd);
}

void CMainFrame::OpenLinkB()
{
    if (!m_strLinkB.IsEmpty())
        OpenUrl(m_strLinkB, m_hWnd);
}

// ---- window chrome ------------------------------------------------------------------------

BOOL CMainFrame::OnSysCommand(UINT id, LPARAM lParam)
{
    const UINT command = id & 0xFFF0;
    // While a modal loop of the frame's own runs (the about box, a question, the system menu)
    // no system command is acted on: each would run inside it (another about box in the about
    // box, posted by anyone, until the stack ran out). A minimised table brought back is the
    // one exception: the desktop's task bar asks with a restore, and the box comes back with
    // the table.
    if (InOwnModalLoop() && !(command == SC_RESTORE && IsIconic()))
        return TRUE;
    // A command that runs a modal loop (the about box, the system menu, a move or size), sent
    // from another thread or program, would run it inside that SendMessage: everything handled
    // meanwhile (server messages too) would count as that thread's. The command comes back
    // posted, and the sender has its answer at once.
    if ((command == 16 || command == SC_MOUSEMENU || command == SC_KEYMENU || command == SC_MOVE ||
         command == SC_SIZE) &&
        InSendMessage())
    {
        PostMessage(WM_SYSCOMMAND, id, lParam);
        return TRUE;
    }
    // The menus of a window without a menu bar: the system menu is the frame's own (the
    // system's menu-bar tracking finds no caption of its drawing here and runs a menu loop
    // with nothing on the screen, which takes every click until Escape). Alt+Space opens it;
    // Alt alone, or with a letter, opens nothing.
    if (command == SC_MOUSEMENU)
    {
        // A minimised table's bar opens it only from its icon (its press comes here no more):
        // the system's click on the rest of the bar asks for it too, and a double-click there
        // brings the table back.
        if (!IsIconic())
            ShowSystemMenu();
        return TRUE;
    }
    if (command == SC_KEYMENU)
    {
        if ((lParam & 0xFFFF) == ' ')
            ShowSystemMenu();
        return TRUE;
    }
    if (command != 16)
        return FALSE;
    CDlgAbout about(this);
    about.DoModal();
    return TRUE;
}

BOOL CMainFrame::InOwnModalLoop()
{
    return m_bSystemMenuOpen || (m_hWnd && !IsWindowEnabled());
}

void CMainFrame::ShowSystemMenu()
{
    if (m_bSystemMenuOpen || !m_hWnd || !IsWindowEnabled() || !IsWindowVisible())
        return;
    HMENU menu = ::GetSystemMenu(m_hWnd, FALSE);
    if (!menu)
        return;
    EndCaptionDrag();
    // The items a window in this state offers, as the system marks them for its own menu.
    const BOOL iconic = IsIconic(), zoomed = IsZoomed();
    const struct
    {
        UINT command;
        BOOL enabled;
    } items[] = {{SC_RESTORE, iconic || zoomed},
                 {SC_MOVE, !iconic && !zoomed},
                 {SC_SIZE, !iconic && !zoomed},
                 {SC_MINIMIZE, !iconic},
                 {SC_MAXIMIZE, !zoomed},
                 {SC_CLOSE, TRUE}};
    for (const auto& item : items)
        ::EnableMenuItem(menu, item.command,
                         MF_BYCOMMAND | (item.enabled ? MF_ENABLED : MF_GRAYED));
    ::SetMenuDefaultItem(menu, SC_CLOSE, FALSE);
    RECT w;
    GetWindowRect(&w);
    CGameTheme* theme = GetTheme();
    int caption = theme ? theme->GetCaptionHeight() : 24;
    if (caption <= 0)
        caption = 24;
    // Under the caption's icon; over a minimised table's bar, which stands at the screen's foot.
    const int y = iconic ? w.top : w.top + std::min<int>(caption, w.bottom - w.top);
    m_bSystemMenuOpen = TRUE;
    const UINT command = (UINT)::TrackPopupMenu(
        menu,
        TPM_LEFTALIGN | (iconic ? TPM_BOTTOMALIGN : TPM_TOPALIGN) | TPM_LEFTBUTTON | TPM_RETURNCMD |
            TPM_NONOTIFY,
        w.left, y, 0, m_hWnd, NULL);
    m_bSystemMenuOpen = FALSE;
    // The choice is acted on once the menu's loop has ended, as any system command.
    if (command && m_hWnd)
        PostMessage(WM_SYSCOMMAND, command, 0);
}

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* info)
{
    if (!info)
        return;
    info->ptMinTrackSize.x = 640;
    info->ptMinTrackSize.y = 480;
    RECT work;
    if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0))
    {
        info->ptMaxSize.x = work.right;
        info->ptMaxSize.y = work.bottom;
        // At the work area's corner: the system's default puts a maximised window a sizing
        // border's width off the screen, and this frame has no border to hide there (a
        // maximise from the system menu left a black band along the right and bottom edges).
        info->ptMaxPosition.x = work.left;
        info->ptMaxPosition.y = work.top;
    }
}

void CMainFrame::OnNcLButtonDblClk(UINT hitTest, CPoint)
{
    if (hitTest != HTCAPTION)
        return;
    SendMessage(WM_COMMAND, MAKEWPARAM(kMaximizeCommand, BN_CLICKED), (LPARAM)m_buttons[10].m_hWnd);
}

void CMainFrame::OnNcLButtonDown(UINT, CPoint)
{
    // The seconds until the next size change may be lost to the turn clock.
    m_bLostPressed = TRUE;
    m_dwNcPressTicks = HMGetTickCount() | 1;
}

void CMainFrame::BeginCaptionDrag(POINT screen)
{
    RECT w;
    if (!m_hWnd || !IsWindowEnabled() || !::GetWindowRect(m_hWnd, &w))
        return;
    // Only a button really held drags: a press message alone (posted by anyone) would have
    // the next pointer move carry the table with no button down.
    if (!PrimaryButtonDown())
        return;
    m_bCaptionHeld = TRUE;
    m_bCaptionMoved = FALSE;
    m_ptCaptionPress = screen;
    m_ptWindowAtPress.x = w.left;
    m_ptWindowAtPress.y = w.top;
    ::SetCapture(m_hWnd);
}

BOOL CMainFrame::PrimaryButtonDown()
{
    return (::GetAsyncKeyState(::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) &
            0x8000) != 0;
}

BOOL CMainFrame::FollowCaptionDrag(POINT screen, BOOL held)
{
    if (!m_bCaptionHeld)
        return FALSE;
    const int dx = screen.x - m_ptCaptionPress.x, dy = screen.y - m_ptCaptionPress.y;
    // A click that wobbles a pixel or two is still a click.
    if (!m_bCaptionMoved && abs(dx) <= GetSystemMetrics(SM_CXDRAG) &&
        abs(dy) <= GetSystemMetrics(SM_CYDRAG))
    {
        if (!held)
            EndCaptionDrag();
        return held;
    }
    m_bCaptionMoved = TRUE;
    // The table's place as the pointer gives it: at its last point when the button has gone.
    ::SetWindowPos(m_hWnd, NULL, m_ptWindowAtPress.x + dx, m_ptWindowAtPress.y + dy, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!held)
        EndCaptionDrag();
    return held;
}

void CMainFrame::EndCaptionDrag()
{
    if (!m_bCaptionHeld)
        return;
    m_bCaptionHeld = FALSE;
    m_bCaptionMoved = FALSE;
    if (m_hWnd && ::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

void CMainFrame::MeasureLostSeconds()
{
    // Whole seconds since the last non-client press, or since the clock last took its count.
    if (m_dwNcPressTicks)
        m_nLostSeconds = (int)((HMGetTickCount() - m_dwNcPressTicks) / 1000);
}

COLORREF CMainFrame::BorderColour(DWORD skinBack)
{
    switch (skinBack)
    {
    case 0: return RGB(43, 6, 58);
    case 1: return RGB(5, 24, 41);
    case 2: return RGB(67, 118, 59);
    default: return RGB(68, 50, 0);
    }
}

void CMainFrame::OnNcPaint()
{
    HDC dc = ::GetWindowDC(m_hWnd);
    if (!dc)
        return;
    RECT w;
    ::GetWindowRect(m_hWnd, &w);
    const int W = w.right - w.left, H = w.bottom - w.top;
    const int b = 3;
    AppSettings* settings = GetSettings();
    HBRUSH brush = CreateSolidBrush(BorderColour(settings ? settings->SkinBack : 0));
    const RECT bands[4] = {{0, 0, W, b}, {0, b, b, H - b}, {W - b, b, W, H - b}, {0, H - b, W, H}};
    for (const RECT& r : bands)
        FillRect(dc, &r, brush);
    DeleteObject(brush);
    ::ReleaseDC(m_hWnd, dc);
}
