// The frame's table view and the windows over the table: creation, layout, clipping and
// destruction.
#include "shell/frame/MainFrame.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <vector>

#include "core/text/Log.h"
#include "shell/MahJongApp.h"
#include "table/AvartNull.h"
#include "table/BalloonWnd.h"
#include "table/CtrlTimer.h"
#include "windows/dialogs/SmallTableDialogs.h"
#include "table/GameTheme.h"
#include "table/MahjongClient.h"
#include "table/MeldChoice.h"
#include "windows/AvatarWnd.h"
#include "windows/DlgMultipleScore.h"
#include "windows/DlgWinFail.h"
#include "windows/HMAvatarHost.h"
#include "windows/HelpWnd.h"
#include "windows/ResultWnd.h"
#include "windows/ScoreWnd.h"
#include "windows/SkinStyle.h"
#include "windows/SmallTiles.h"
#include "windows/ThemeSoundWnd.h"

namespace
{

const char kChildFailed[] = "【CMahjongClientPlayer::m_pAvartNull】malloc failed";

// Measures a theme image; writes non-zero sizes back.
void MeasureImage(Gdiplus::Bitmap* image, int* width, int* height)
{
    *width = 0;
    *height = 0;
    if (!image)
        return;
    *width = (int)image->GetWidth();
    *height = (int)image->GetHeight();
}

template <class T> void DestroyAndDelete(T*& wnd)
{
    if (!wnd)
        return;
    if (::IsWindow(wnd->m_hWnd))
        wnd->DestroyWindow();
    delete wnd;
    wnd = NULL;
}

// A popup's theme point in screen coordinates.
CPoint ToScreen(CWnd* frame, POINT p)
{
    CPoint s(p);
    frame->ClientToScreen(&s);
    return s;
}

} // namespace

BOOL CMainFrame::CreateTableView()
{
    RECT work = {0, 0, 0, 0};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0) || work.right <= work.left)
        SetRect(&work, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    AnimEngineParams params;
    params.hWnd = m_hWnd;
    params.style = 0xE0000000;
    params.bufferWidth = 2 * (work.right - work.left);
    params.bufferHeight = work.bottom - work.top;
    params.originX = 0;
    params.originY = 0;
    params.viewWidth = params.bufferWidth;
    params.viewHeight = params.bufferHeight;
    params.owner = this;
    if (!m_tableView.Create(&params))
    {
        g_Log.Log("【CMainFrame::OnCreate】the table view was not created");
        return FALSE;
    }
    return TRUE;
}

BOOL CMainFrame::CreateChildren()
{
    CGameTheme* theme = GetTheme();
    const char* savebits = AfxRegisterWndClass(CS_SAVEBITS);
    // The result and score windows draw their small tiles with the theme's pictures.
    SetSmallTileDrawer(DrawThemeSmallTile);

    if (!m_pThemeSoundWnd)
    {
        m_pThemeSoundWnd = new CThemeSoundWnd(this);
        if (!m_pThemeSoundWnd->CreateEx(0, savebits, "ThemeSoundWnd", WS_POPUP, 0, 0, 0, 0, m_hWnd,
                                        NULL))
        {
            g_Log.Log("【CMainFrame::OnCreate】ThemeSoundWnd not created");
            return FALSE;
        }
    }
    if (!m_pMultipleScore)
    {
        m_pMultipleScore = new CDlgMultipleScore(this);
        if (!m_pMultipleScore->CreateWnd())
        {
            g_Log.Log("【CMainFrame::OnCreate】MultipleScore not created");
            return FALSE;
        }
    }
    if (!m_pClock)
    {
        int w = 0, h = 0;
        MeasureImage(theme ? theme->m_pTimerBack : NULL, &w, &h);
        m_pClock = new CCtrlTimer(this);
        if (!m_pClock->CreateEx(0, savebits, "CtrlTimer", WS_CHILD | WS_VISIBLE, 0, 0, w / 5, h,
                                m_hWnd, NULL))
        {
            g_Log.Log(kChildFailed);
            delete m_pClock;
            m_pClock = NULL;
        }
        else
            m_pClock->ShowWindow(SW_HIDE);
    }
    int users = GetUserCount();
    if (users < 0 || users > 4)
        users = 4;
    for (int i = 0; i < users; ++i)
    {
        if (m_pAvartNull[i])
            continue;
        int w = 0, h = 0;
        MeasureImage(theme ? theme->m_pAvatarBack : NULL, &w, &h);
        m_pAvartNull[i] = new CAvartNull(this);
        if (!m_pAvartNull[i]->CreateEx(0, savebits, "AvartNull", WS_CHILD | WS_VISIBLE, 0, 0, w, h,
                                       m_hWnd, NULL))
        {
            g_Log.Log(kChildFailed);
            delete m_pAvartNull[i];
            m_pAvartNull[i] = NULL;
            continue;
        }
        m_pAvartNull[i]->Hide();
    }
    if (!m_pAvatarWnd)
    {
        // Visible from the start with no size: the menu takes its size when it is shown over
        // a seat (CAvatarWnd::ShowFor).
        m_pAvatarWnd = new CAvatarWnd(this);
        if (!m_pAvatarWnd->CreateEx(0, savebits, "AvatarWnd", WS_POPUP | WS_CHILD | WS_VISIBLE, 0,
                                    0, 0, 0, m_hWnd, NULL))
        {
            g_Log.Log("【CMainFrame::OnCreate】AvatarWnd not created");
            return FALSE;
        }
    }
    if (!m_pWinFail)
    {
        m_pWinFail = new CDlgWinFail(this);
        if (!m_pWinFail->CreateWnd())
        {
            g_Log.Log("【CMainFrame::OnCreate】ExchangeWnd not created");
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CMainFrame::CreateBalloons()
{
    for (int i = 0; i < FRAME_BALLOONS; ++i)
    {
        if (m_pBalloon[i])
            continue;
        m_pBalloon[i] = new CBalloonWnd;
        if (!m_pBalloon[i]->Create(this))
        {
            g_Log.Log("【CMainFrame::OnCreate】balloon %d not created", i);
            return FALSE;
        }
        // Dark text on the balloon's light fill.
        CBalloonWnd* b = m_pBalloon[i];
        BalloonStyle style = b->GetStyle();
        style.textColour = RGB(0x28, 0x28, 0x28);
        if (i < 4)
            style.hideDelay = 8000;
        b->SetStyle(&style);
        // A seat's balloon goes at a click on it.
        if (i < 4)
            b->SetHideOnClick(TRUE);
        b->SetTransparency(i < 4 ? 60 : 80);
        b->SetTailSize(12, 8);
        b->SetMinSize(150, 60);
        b->SetMaxSize(150, 300);
        if (i == 4)
            b->SelectFont(0);
    }
    return TRUE;
}

void CMainFrame::LayoutChildren()
{
    CGameTheme* theme = GetTheme();
    if (!theme)
        return;
    if (::IsWindow(m_chat.m_hWnd))
    {
        const RECT& r = theme->GetChatRect();
        m_chat.MoveWindow(&r);
    }
    // A moved button draws itself anew at its place: what the screen held where it stood may by
    // then show a neighbour moved there first (the control buttons beside the chat pane go down
    // together on a maximise), and a copy of it kept a piece of the music button over the score
    // button's top.
    for (int i = 0; i < FRAME_BUTTON_COUNT; ++i)
        if (m_buttons[i].m_hWnd)
        {
            const RECT& r = theme->m_rcMainButton[i];
            m_buttons[i].SetWindowPos(NULL, r.left, r.top, 0, 0,
                                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
        }
    int used = m_nMeldChoiceCount;
    if (used > 0)
    {
        if (used > FRAME_MELD_CHOICES)
            used = FRAME_MELD_CHOICES;
        POINT* at = theme->GetButtonPositions(used);
        for (int i = 0; i < used && at; ++i)
            if (m_pMeldChoice[i])
                m_pMeldChoice[i]->Move(at[i].x, at[i].y);
    }
    if (m_pResultWnd && ::IsWindow(m_pResultWnd->m_hWnd))
    {
        CPoint p = ToScreen(this, theme->m_ptResultWnd);
        m_pResultWnd->SetWindowPos(NULL, p.x, p.y, 0, 0,
                                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (m_pHelpWnd && ::IsWindow(m_pHelpWnd->m_hWnd))
    {
        CPoint p = ToScreen(this, theme->m_sHelp.m_ptWnd);
        m_pHelpWnd->SetWindowPos(NULL, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (m_pClock && ::IsWindow(m_pClock->m_hWnd))
    {
        const RECT& r = theme->m_rcTimerBack;
        m_pClock->SetWindowPos(NULL, r.left, r.top, r.right - r.left, r.bottom - r.top,
                               SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (m_pMultipleScore && ::IsWindow(m_pMultipleScore->m_hWnd))
    {
        const MultipleScoreLayout& m = theme->m_sMultipleScore;
        CPoint p = ToScreen(this, CPoint(m.m_rcWnd.left, m.m_rcWnd.top));
        m_pMultipleScore->SetWindowPos(NULL, p.x, p.y, m.m_rcWnd.right - m.m_rcWnd.left,
                                       m.m_rcWnd.bottom - m.m_rcWnd.top,
                                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Where its button shows it (the small table's place is left of the theme's point): a
    // chooser open across a restore came back 130 pixels right of where it had opened.
    if (m_pThemeSoundWnd && ::IsWindow(m_pThemeSoundWnd->m_hWnd))
        m_pThemeSoundWnd->Place();
    for (int i = 0; i < 4; ++i)
        if (m_pAvartNull[i] && ::IsWindow(m_pAvartNull[i]->m_hWnd))
        {
            const RECT& r = theme->GetPortraitRect(i);
            m_pAvartNull[i]->MoveTo(r.left, r.top);
        }
    // An open felt chooser stays under its button.
    if (m_pSkinStyle && ::IsWindow(m_pSkinStyle->m_hWnd))
        m_pSkinStyle->Place();
    // The ready options stay beside the ready button.
    if (m_pOptionPopup && ::IsWindow(m_pOptionPopup->m_hWnd) && m_pOptionPopup->IsWindowVisible())
        m_pOptionPopup->Place();
    KeepScoreWindowOnTheTable();
    m_szChildrenLaidOut = CSize(theme->m_nWindowWidth, theme->m_nWindowHeight);
    BringPopupsForward();
}

void CMainFrame::KeepScoreWindowOnTheTable()
{
    // The score window has no point of the layout: it opens in the table's middle, and the
    // player may drag it. It keeps its place from the table's middle wherever the table goes.
    if (!m_hWnd || IsIconic())
        return;
    CRect frame;
    GetWindowRect(&frame);
    const POINT centre = frame.CenterPoint();
    if (m_bLaidOut && m_pScoreWnd && ::IsWindow(m_pScoreWnd->m_hWnd) &&
        (centre.x != m_ptLaidOutCentre.x || centre.y != m_ptLaidOutCentre.y))
    {
        CRect r;
        m_pScoreWnd->GetWindowRect(&r);
        m_pScoreWnd->SetWindowPos(NULL, r.left + centre.x - m_ptLaidOutCentre.x,
                                  r.top + centre.y - m_ptLaidOutCentre.y, 0, 0,
                                  SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_ptLaidOutCentre = centre;
    m_bLaidOut = TRUE;
}

void CMainFrame::BringPopupsForward()
{
    // The pop-ups shown over the table stay in front of it: on the screen a maximised or
    // restored table is raised over the windows it owns (Wine's stacking), though the window
    // list keeps them above it.
    // They keep their order among themselves, the one the player put on top on top: each is
    // raised in turn in the order they were last brought forward (those never brought forward
    // first, from the lowest of the window list up). Not the window list's order: raising the
    // table (a restore) puts the windows it owns back above it in an order of the system's
    // own, and the score window came over the phrase chooser opened after it.
    CWnd* popups[] = {m_pResultWnd,     m_pScoreWnd,      m_pHelpWnd,      m_pMultipleScore,
                      m_pThemeSoundWnd, m_pSkinStyle,     m_pOptionPopup};
    auto raised = [&](HWND w)
    { return std::find(m_popupsRaised.begin(), m_popupsRaised.end(), w) != m_popupsRaised.end(); };
    std::vector<CWnd*> order;
    for (HWND w = ::GetTopWindow(NULL); w; w = ::GetWindow(w, GW_HWNDNEXT))
        for (CWnd* popup : popups)
            if (popup && popup->m_hWnd == w && !raised(w))
                order.insert(order.begin(), popup);
    const std::vector<HWND> before = m_popupsRaised;
    for (HWND w : before)
        for (CWnd* popup : popups)
            if (popup && popup->m_hWnd == w)
                order.push_back(popup);
    for (CWnd* popup : order)
        BringForward(popup);
}

void CMainFrame::ExcludeChildWindows(CDC* dc)
{
    if (!dc)
        return;
    for (int i = 0; i < FRAME_BUTTON_COUNT; ++i)
        if (m_buttons[i].m_hWnd)
            m_buttons[i].ExcludeFromClip(dc);
    CWnd* children[6] = {&m_chat,         m_pClock,        m_pAvartNull[0],
                         m_pAvartNull[1], m_pAvartNull[2], m_pAvartNull[3]};
    for (CWnd* child : children)
    {
        if (!child || !::IsWindow(child->m_hWnd) ||
            !(::GetWindowLongA(child->m_hWnd, GWL_STYLE) & WS_VISIBLE))
            continue;
        CRect r;
        child->GetWindowRect(&r);
        ScreenToClient(&r);
        dc->ExcludeClipRect(&r);
    }
}

void CMainFrame::DestroyChildren()
{
    SetSmallTileDrawer(NULL);
    for (CHMAvatarHost*& host : m_pAvatarHost)
        DestroyAndDelete(host);
    DestroyAndDelete(m_pResultWnd);
    DestroyAndDelete(m_pThemeSoundWnd);
    DestroyAndDelete(m_pScoreWnd);
    DestroyAndDelete(m_pClock);
    for (CAvartNull*& seat : m_pAvartNull)
        DestroyAndDelete(seat);
    DestroyAndDelete(m_pHelpWnd);
    DestroyAndDelete(m_pMultipleScore);
    for (CBalloonWnd*& balloon : m_pBalloon)
        DestroyAndDelete(balloon);
    DestroyAndDelete(m_pWinFail);
    DestroyAndDelete(m_pAvatarWnd);
    DestroyAndDelete(m_pSkinStyle);
}

void CMainFrame::StopClock()
{
    if (m_pClock && ::IsWindow(m_pClock->m_hWnd))
        m_pClock->Start(4, 0);
}

void CMainFrame::StartClock(int state, int seconds)
{
    if (seconds > 0 && m_pClock && ::IsWindow(m_pClock->m_hWnd))
        m_pClock->Start(state, seconds);
}

namespace
{

// The system menu holds the system's window commands and, added below, the game's about item:
// an item the system under the program adds of its own (an about box of its own, on the
// same key as ours) is taken out, with the separators that would stand alone.
void KeepStandardSystemItems(HMENU menu)
{
    const UINT standard[] = {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE};
    for (int i = ::GetMenuItemCount(menu) - 1; i >= 0; --i)
    {
        MENUITEMINFOA info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU;
        if (!::GetMenuItemInfoA(menu, (UINT)i, TRUE, &info) || (info.fType & MFT_SEPARATOR))
            continue;
        if (!info.hSubMenu &&
            std::find(std::begin(standard), std::end(standard), info.wID & 0xFFF0) !=
                std::end(standard))
            continue;
        ::DeleteMenu(menu, (UINT)i, MF_BYPOSITION);
    }
    // No separator first, last or after another.
    BOOL lastWasSeparator = TRUE;
    for (int i = 0; i < ::GetMenuItemCount(menu);)
    {
        MENUITEMINFOA info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE;
        const BOOL separator =
            ::GetMenuItemInfoA(menu, (UINT)i, TRUE, &info) && (info.fType & MFT_SEPARATOR);
        const BOOL last = i == ::GetMenuItemCount(menu) - 1;
        if (separator && (lastWasSeparator || last))
        {
            ::DeleteMenu(menu, (UINT)i, MF_BYPOSITION);
            continue;
        }
        lastWasSeparator = separator;
        ++i;
    }
}

} // namespace

BOOL CMainFrame::AddSystemMenuItem()
{
    CString text;
    if (!text.LoadString(2) || text.IsEmpty() || !m_hWnd)
        return FALSE;
    HMENU menu = ::GetSystemMenu(m_hWnd, FALSE);
    if (!menu)
        return FALSE;
    KeepStandardSystemItems(menu);
    ::AppendMenuA(menu, MF_SEPARATOR, 0, NULL);
    return ::AppendMenuA(menu, MF_STRING, 16, text);
}
