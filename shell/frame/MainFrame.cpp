#include "shell/frame/MainFrame.h"

#include <algorithm>
#include <objidl.h>
#include <gdiplus.h>
#include <stdio.h>
#include <string.h>

#include "core/text/Log.h"
#include "core/text/Tick.h"
#include "net/FrameworkHelpers.h"
#include "net/MahJongSocket.h"
#include "net/MessageHeader.h"
#include "shell/CrashDump.h"
#include "net/LaunchInfo.h"
#include "shell/MahJongApp.h"
#include "shell/TestSeams.h"
#include "table/GameSound.h"
#include "table/GameTheme.h"
#include "table/MahjongClient.h"
#include "table/MahjongClientPlayer.h"
#include "table/AvartNull.h"
#include "table/CtrlTimer.h"
#include "table/MeldChoice.h"
#include "windows/AvatarWnd.h"
#include "windows/DlgMultipleScore.h"
#include "windows/DlgWinFail.h"
#include "windows/HelpWnd.h"
#include "windows/ResultWnd.h"
#include "windows/ScoreWnd.h"
#include "windows/SkinStyle.h"
#include "windows/ThemeSoundWnd.h"

namespace
{

// Frame counts of the sixteen skin buttons.
const int kButtonFrames[FRAME_BUTTON_COUNT] = {5, 5, 5, 10, 4, 8, 4, 4, 4, 4, 8, 4, 4, 4, 8, 4};
const DWORD kSeatChangeRequest = 0x1AB;
// Pages of the platform's web site the win/fail window opens until the server names others.
const char kDefaultLinkA[] = "http://www.pexa.example/";
const char kDefaultLinkB[] = "http://game.pexa.example/mahjong/";

} // namespace

BOOL SendFromFrame(CHMSocket* socket, const MessageHeader* message, BOOL lookOn,
                   void (*sleep)(DWORD ms))
{
    if (!socket || !message)
        return FALSE;
    if (lookOn)
        return message->id == kSeatChangeRequest ? socket->SendPacket(message, NULL, 0) : FALSE;
    BOOL result = socket->SendPacket(message, NULL, 0);
    for (DWORD k = 1; !result && k <= 10 && socket->IsOpen(); ++k)
    {
        g_Log.Log("【CMainFrame::SendMsg】发送消息(0x%08X)失败！", (unsigned)message->id);
        if (sleep)
            sleep(100 * k);
        else
            ::Sleep(100 * k);
        result = socket->SendPacket(message, NULL, 0);
    }
    return result;
}

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_CLOSE()
ON_WM_NCHITTEST()
ON_WM_NCCALCSIZE()
ON_WM_ACTIVATEAPP()
ON_WM_ACTIVATE()
ON_WM_MOVE()
ON_WM_MOUSEACTIVATE()
ON_MESSAGE(WM_FRAME_CLOSE_REQUEST, OnCloseRequest)
ON_MESSAGE(WM_FRAME_SEND, OnSendFromThread)
ON_MESSAGE(WM_FRAME_SOCKET_CONTROL, OnFrameRequests)
ON_MESSAGE(WM_FRAME_SEAT_REFRESH, OnFrameRequests)
ON_MESSAGE(WM_FRAME_PLAY_SOUND, OnFrameRequests)
ON_MESSAGE(WM_FRAME_TURN_ENDING, OnFrameRequests)
ON_MESSAGE(WM_FRAME_DEAL_DONE, OnFrameRequests)
ON_MESSAGE(WM_FRAME_SEAT_WIDGET, OnFrameRequests)
ON_MESSAGE(WM_FRAME_PORTRAIT, OnFrameRequests)
ON_MESSAGE(WM_DISPLAYCHANGE, OnDisplayChange)
ON_MESSAGE(WM_CHAT_SENT, OnChatSent)
ON_MESSAGE(WM_CHAT_RECEIVED, OnChatReceived)
ON_COMMAND_RANGE(FRAME_BUTTON_FIRST_ID, FRAME_BUTTON_FIRST_ID + FRAME_BUTTON_COUNT - 1,
                 OnSkinButton)
END_MESSAGE_MAP()

CMainFrame::CMainFrame()
    : m_nState(0), m_nIdleSeconds(0), m_nDispatched(0), m_nTableMode(-1), m_windowSize(0, 0),
      m_bActive(TRUE), m_pfnSleep(NULL), m_pfnForeground(NULL), m_pfnSoundSink(NULL),
      m_pfnResourceSoundSink(NULL), m_pGame(NULL), m_nTableStage(-1), m_nSkinSwitch(0),
      m_nControlSkin(0), m_nLostSeconds(0), m_bLostPressed(FALSE), m_dwCloseStart(0),
      m_nKeepAliveCount(0), m_nRearmCount(0)
{
    m_bSetupDone = 0;
    m_hAccel = NULL;
    m_pClock = NULL;
    m_nMeldChoiceCount = 0;
    m_pResultWnd = NULL;
    m_pScoreWnd = NULL;
    m_pHelpWnd = NULL;
    m_pSkinStyle = NULL;
    m_pThemeSoundWnd = NULL;
    m_pMultipleScore = NULL;
    m_pWinFail = NULL;
    m_pAvatarWnd = NULL;
    m_n23DValue = 1000;
    m_bResultHiddenForScore = FALSE;
    m_ptLaidOutCentre.x = m_ptLaidOutCentre.y = 0;
    m_szChildrenLaidOut = CSize(0, 0);
    m_bLaidOut = FALSE;
    m_bChatCreated = FALSE;
    m_bFirstChatSetup = TRUE;
    m_szServerLink[0] = 0;
    for (int i = 0; i < 4; ++i)
    {
        m_pAvartNull[i] = NULL;
        m_pAvatarHost[i] = NULL;
    }
    for (CMeldChoice*& choice : m_pMeldChoice)
        choice = NULL;
    for (CBalloonWnd*& balloon : m_pBalloon)
        balloon = NULL;
    InitializeCriticalSection(&m_handOverLock);
    InitializeCriticalSection(&m_queueLock);
    SetFrameServices(this);
}

CMainFrame::~CMainFrame()
{
    // The animation thread goes first: it paints the game and calls back into the frame.
    m_tableView.Destroy();
    for (int chair = 0; chair < 4; ++chair)
        FreePortrait(chair);
    if (m_pGame)
    {
        m_pGame->ExitInstance();
        delete m_pGame;
        m_pGame = NULL;
    }
    DestroyChildren();
    DestroyOptionPopup();
    for (CMeldChoice*& choice : m_pMeldChoice)
    {
        delete choice;
        choice = NULL;
    }
    if (GetFrameServices() == this)
        SetFrameServices(NULL);
    DeleteCriticalSection(&m_handOverLock);
    DeleteCriticalSection(&m_queueLock);
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    cs.style |= WS_CLIPCHILDREN;
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(NULL, IDC_ARROW), NULL, NULL);
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    int width = 0, height = 0;
    CMahJongApp::FrameSizeForScreen(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                    &width, &height);
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    CMahJongApp* app = GetMahJongApp();
    CGameTheme* theme = GetTheme();
    // Start-up loaded the owner-draw skin of the chosen style.
    if (AppSettings* settings = GetSettings())
        m_nControlSkin = (int)settings->SkinBack;
    if (app)
        app->m_toolTip.Create(this, theme ? theme->m_hFont : NULL);

    CRect r;
    GetWindowRect(&r);
    m_windowSize = CSize(r.Width(), r.Height());
    CString title;
    if (title.LoadString(100))
        SetWindowText(title);

    // Socket handlers: the close, the player notices and every other message come here.
    if (CMahJongSocket* socket = GetSocket())
    {
        socket->SetOwner(this);
        socket->SetHandler(HMSH_CLOSE, HMCodeThunk<CMainFrame, &CMainFrame::OnSocketClosed>);
        for (int i : {HMSH_PLAYER_OFFLINE, HMSH_PLAYER_BACK, HMSH_TRUSTEE_STATE, HMSH_TRUSTEE_QUIT})
            socket->SetHandler(i, HMMessageThunk<CMainFrame, &CMainFrame::DispatchMsg>);
        socket->SetAlsoBase(FALSE, FALSE);
        socket->SetDefaultHandler(HMMessageThunk<CMainFrame, &CMainFrame::DispatchMsg>);
    }

    if (!CreateTableView())
        return -1;
    if (theme)
        theme->ReLayout(width, height);
    m_tableView.Invalidate(LAYER_ALL);
    SetTimer(FRAME_TIMER_KEEPALIVE, 1000, NULL);
    CreateButtons();
    m_buttons[5].EnableWindow(!IsLookOn());
    m_buttons[12].EnableWindow(FALSE);
    m_buttons[13].EnableWindow(!IsLookOn());
    m_hAccel = ::LoadAcceleratorsA(AfxGetResourceHandle(), MAKEINTRESOURCEA(116));
    m_buttons[4].EnableWindow(FALSE);
    m_buttons[6].EnableWindow(FALSE);
    if (!CreateChildren() || !CreateOptionPopup())
        return -1;
    if (m_welcomeTip.Create(this, TRUE))
    {
        m_welcomeTip.AddTipCheckBox(theme ? &theme->m_bmpCheckOut : NULL,
                                    theme ? &theme->m_bmpCheckIn : NULL,
                                    GetSettings()->ShowHelpTip == 0);
        m_welcomeTip.SetMargins(4, 4);
    }
    LayoutChildren();
    for (int i : {3, 2, 1, 14, 12})
        m_buttons[i].EnableWindow(FALSE);
    m_buttons[5].EnableWindow(!IsLookOn());
    for (int i : {0, 1, 3, 2})
        m_buttons[i].ShowWindow(SW_HIDE);
    // Sound requests raised on other threads (the deal) are played on this thread; a sound
    // object that cannot start ends the creation.
    if (!g_GameSound.Init())
    {
        g_Log.Log("【CMainFrame::OnCreate】the sound worker was not started");
        return -1;
    }
    if (app)
        app->CreateSound();
    HICON icon = (HICON)::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(122), IMAGE_ICON, 0,
                                     0, LR_DEFAULTSIZE);
    if (icon)
    {
        SendMessage(WM_SETICON, ICON_BIG, (LPARAM)icon);
        SendMessage(WM_SETICON, ICON_SMALL, (LPARAM)icon);
    }
    AddSystemMenuItem();
    if (!CreateBalloons())
        return -1;
    m_strLinkA = kDefaultLinkA;
    m_strLinkB = kDefaultLinkB;
    StartTestActions(this);
    return 0;
}

void CMainFrame::CreateButtons()
{
    CGameTheme* theme = GetTheme();
    for (int i = 0; i < FRAME_BUTTON_COUNT; ++i)
    {
        RECT rect = theme ? theme->m_rcMainButton[i] : RECT{0, 0, 0, 0};
        m_buttons[i].Create("", WS_VISIBLE | BS_OWNERDRAW | WS_CHILD, rect, this,
                            FRAME_BUTTON_FIRST_ID + i);
    }
    SetButtonImages();
    for (int i = 4; i <= 11; ++i)
    {
        CString tip;
        UINT id = i == 5 ? (GetSettings()->Watchable ? 13120 : 13128) : 13295 + i;
        if (tip.LoadString(id) && GetMahJongApp())
            GetMahJongApp()->m_toolTip.AddTool(&m_buttons[i], tip);
    }
}

void CMainFrame::SetButtonImages()
{
    CGameTheme* theme = GetTheme();
    if (!theme)
        return;
    POINT textPos = {144, 286};
    m_buttons[0].SetImage(theme->m_pMainButton0, kButtonFrames[0], &textPos, 0, 0, 0, 250);
    // Even a missing picture is set: a button never keeps a picture the theme has freed.
    for (int i = 1; i <= 3; ++i)
        if (m_buttons[i].m_hWnd)
            m_buttons[i].SetImage(theme->m_pMainButton[i - 1], kButtonFrames[i], NULL, 0, 0, 0,
                                  250);
    if (m_nState != 50)
        for (int i = 4; i < FRAME_BUTTON_COUNT; ++i)
            if (m_buttons[i].m_hWnd)
                m_buttons[i].SetBitmap(theme->m_hMainButton[i], kButtonFrames[i], 0, 250, NULL,
                                       NULL, 0);
    SetButtonFrames();
}

void CMainFrame::SetButtonFrames()
{
    const int first[4] = {0, 2, 3, 4}, count[4] = {2, 1, 1, 1};
    for (int i : {1, 2, 3, 0})
        m_buttons[i].SetStateFrames(first, count);
    // A re-skin during the ready choice (a maximise into the other size class) leaves 听 in its
    // ready-mode frames: the tiles stay marked and the option pop-up open, and a 听 shown
    // unpressed would say the choice had ended.
    if (m_bReadyMode)
    {
        const int ready[4] = {5, 7, 8, 9};
        m_buttons[3].SetStateFrames(ready, count);
    }
    const int four[4] = {0, 1, 2, 3}, ones[4] = {1, 1, 1, 1}, upper[4] = {4, 5, 6, 7};
    ShowMaximizeState();
    m_buttons[5].SetStateFrames(GetSettings()->Watchable ? four : upper, ones);
    CMahJongApp* app = GetMahJongApp();
    BOOL automatic = !IsLookOn() && app && m_pGame && app->IsMyPlayerAutoPlay();
    m_buttons[14].SetStateFrames(automatic ? upper : four, ones);
}

void CMainFrame::LoadButtonSkins()
{
    // Before the theme reloads its pictures: no button keeps one of the old ones.
    CGameTheme* theme = GetTheme();
    POINT textPos = {144, 286};
    if (theme)
        m_buttons[0].SetImage(theme->m_pMainButton0, kButtonFrames[0], &textPos, 0, 0, 0, 250);
    for (int i = 1; i <= 3; ++i)
        if (m_buttons[i].m_hWnd)
            m_buttons[i].SetBitmap(NULL, kButtonFrames[i], 0, 250, NULL, NULL, 0);
}

void CMainFrame::ReskinAll(CGameTheme* theme)
{
    if (!theme)
        theme = GetTheme();
    SetButtonImages();
    m_nState = 0;
    BOOL lookOn = IsLookOn();
    m_buttons[5].EnableWindow(!lookOn);
    m_buttons[13].EnableWindow(!lookOn);
    if (m_nTableMode > 0 && !lookOn)
        m_buttons[12].EnableWindow(TRUE);
    if (!theme)
        return;
    if (m_pScoreWnd && ::IsWindow(m_pScoreWnd->m_hWnd))
        m_pScoreWnd->ApplyTheme(theme);
    if (m_pResultWnd && ::IsWindow(m_pResultWnd->m_hWnd))
        m_pResultWnd->ApplyTheme(theme);
    if (m_pAvatarWnd && ::IsWindow(m_pAvatarWnd->m_hWnd))
        m_pAvatarWnd->SetSkin();
    if (m_pSkinStyle && ::IsWindow(m_pSkinStyle->m_hWnd))
        m_pSkinStyle->SetSkin();
    if (m_pHelpWnd && ::IsWindow(m_pHelpWnd->m_hWnd))
        m_pHelpWnd->ApplyTheme(theme);
    if (m_pClock && ::IsWindow(m_pClock->m_hWnd))
        m_pClock->SetSkin(theme);
    if (m_pGame)
        m_pGame->LayoutTiles();
    {
        // The ready hint's tiles take the size of their view in the new pictures.
        CAnimTableLock hold(&m_tableView);
        for (auto& sprite : m_pHintTile)
            if (sprite)
                sprite->SetView(19);
    }
    for (CAvartNull* seat : m_pAvartNull)
        if (seat && ::IsWindow(seat->m_hWnd))
            seat->SetSkin();
    for (CMeldChoice* choice : m_pMeldChoice)
        if (choice)
            choice->InitSize();
    if (m_pMultipleScore && ::IsWindow(m_pMultipleScore->m_hWnd))
        m_pMultipleScore->ApplyTheme(theme);
    if (m_pThemeSoundWnd && ::IsWindow(m_pThemeSoundWnd->m_hWnd))
        m_pThemeSoundWnd->SetSkin(theme);
    if (m_pWinFail && ::IsWindow(m_pWinFail->m_hWnd))
        m_pWinFail->ApplyTheme(theme);
    if (::IsWindow(m_chat.m_hWnd))
        m_chat.Invalidate(FALSE);
}

void CMainFrame::OnDestroy()
{
    StopPulse();
    KillTimer(FRAME_TIMER_IDLE);
    KillTimer(FRAME_TIMER_KEEPALIVE);
    if (CMahJongSocket* socket = GetSocket())
    {
        // Nothing may call into a window that is going away.
        socket->ClearHandlers();
        socket->SetOwner(NULL);
    }
    // Stops the animation thread: nothing paints or calls back from here on.
    m_tableView.Destroy();
    for (CMeldChoice*& choice : m_pMeldChoice)
    {
        delete choice;
        choice = NULL;
    }
    m_nMeldChoiceCount = 0;
    DestroyOptionPopup();
    CloseLoadingWindow();
    g_GameSound.Stop();
    CFrameWnd::OnDestroy();
}

void CMainFrame::Invalidate(DWORD layers)
{
    // Any thread: the animation thread renders the layers, the next paint shows them.
    m_tableView.Invalidate(layers);
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, NULL, FALSE);
}

void CMainFrame::OnPaint()
{
    CPaintDC dc(this);
    ExcludeChildWindows(&dc);
    m_tableView.Present(dc.m_hDC, 0, 0, 0, 0);
}

BOOL CMainFrame::CopyTableBackground(HDC dc, const RECT& frameRect)
{
    if (!dc || !m_tableView.GetFrontDC())
        return FALSE;
    // The frame's client area starts at the view's top-left corner.
    BitBlt(dc, 0, 0, frameRect.right - frameRect.left, frameRect.bottom - frameRect.top,
           m_tableView.GetFrontDC(), frameRect.left, frameRect.top, SRCCOPY);
    return TRUE;
}

DWORD CMainFrame::AddAnim(AnimEntry* request)
{
    if (!request)
        return 0;
    AdjustAnimRequest(request, GetSettings()->EnableAnimate);
    return m_tableView.Add(request);
}

BOOL CMainFrame::StartAnim(DWORD id)
{
    return m_tableView.Start(id) > 0;
}

BOOL CMainFrame::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CMainFrame::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*)
{
    // The whole window is client area.
}

LRESULT CMainFrame::OnNcHitTest(CPoint point)
{
    CPoint p = point;
    ScreenToClient(&p);
    CGameTheme* theme = GetTheme();
    int caption = theme ? theme->GetCaptionHeight() : 24;
    if (caption <= 0)
        caption = 24;
    if (p.y >= caption)
        return HTCLIENT;
    return p.x < 20 ? HTSYSMENU : HTCAPTION;
}

void CMainFrame::ShowWelcomeTip(const char* title, const char* gameName, const char* address,
                                const char* linkText)
{
    CGameTheme* theme = GetTheme();
    if (!theme || !::IsWindow(m_welcomeTip.m_hWnd))
        return;
    // The middle of one of the help button's four frames.
    BITMAP bm = {};
    if (theme->m_hMainButton[8])
        GetObject(theme->m_hMainButton[8], sizeof(bm), &bm);
    POINT at = {theme->m_rcMainButton[8].left + bm.bmWidth / 8,
                theme->m_rcMainButton[8].top + bm.bmHeight / 2};
    m_welcomeTip.ShowText(at, BuildWelcomeTipMarkup(title, gameName, address, linkText));
}

// The maximise button's picture and tip say what a click does to the window as it is now. The
// table is laid out for a maximise or restore before the window changes, so the window's own
// size change sets them again.
void CMainFrame::ShowMaximizeState()
{
    if (!m_buttons[10].m_hWnd)
        return;
    const BOOL zoomed = IsZoomed();
    const int four[4] = {0, 1, 2, 3}, ones[4] = {1, 1, 1, 1}, upper[4] = {4, 5, 6, 7};
    m_buttons[10].SetStateFrames(zoomed ? upper : four, ones);
    m_buttons[10].Invalidate(FALSE);
    CString tip;
    if (tip.LoadString(zoomed ? 13240 : 13241) && GetMahJongApp())
        GetMahJongApp()->m_toolTip.AddTool(&m_buttons[10], tip);
}

void CMainFrame::OnSize(UINT nType, int cx, int cy)
{
    CFrameWnd::OnSize(nType, cx, cy);
    if (nType == SIZE_MINIMIZED)
        return;
    ShowMaximizeState();
    // Before the table set-up the table keeps the layout it was created with.
    if (!m_bSetupDone)
        return;
    MeasureLostSeconds();
    FitLayoutToWindow(TRUE);
}

void CMainFrame::FitLayoutToWindow(BOOL always)
{
    if (!m_hWnd || !m_bSetupDone || IsIconic())
        return;
    CGameTheme* theme = GetTheme();
    // The size the window has now, not one a message carried: the messages of one size change
    // come in the system's order (a restore's move before its size), and the table is laid out
    // for the size the window finally has. The whole window is client area here.
    CRect client;
    GetClientRect(&client);
    const int width = client.Width(), height = client.Height();
    if (width <= 0 || height <= 0)
        return;
    if (!always && theme && theme->m_nWindowWidth == width && theme->m_nWindowHeight == height &&
        m_szChildrenLaidOut.cx == width && m_szChildrenLaidOut.cy == height)
        return;
    m_nState = 50;
    LayOutTableFor(width, height);
    LayoutChildren();
    Invalidate(LAYER_ALL);
    Invalidate(LAYER_MIDDLE);
    m_nState = 0;
}

void CMainFrame::LayOutTableFor(int width, int height)
{
    CGameTheme* theme = GetTheme();
    if (!theme || width <= 0 || height <= 0)
        return;
    // The painters read the theme on the animation thread.
    CAnimTableLock hold(&m_tableView);
    const BOOL wasSmall = CGameTheme::IsSmallLayout(theme->m_nWindowWidth, theme->m_nWindowHeight);
    const BOOL sizeChanged = theme->m_nWindowWidth != width || theme->m_nWindowHeight != height;
    theme->ReLayout(width, height);
    // A size class change frees pictures the buttons and windows hold: they take the new ones
    // (as a size change takes them: the state word says resizing meanwhile), the tiles with
    // them. Within one class the pictures stay, but the places move: the tiles go to theirs.
    if (wasSmall != CGameTheme::IsSmallLayout(theme->m_nWindowWidth, theme->m_nWindowHeight))
    {
        const int state = m_nState;
        m_nState = 50;
        ReskinAll(theme);
        m_nState = state;
    }
    else if (sizeChanged && m_pGame)
        m_pGame->LayoutTiles();
}

void CMainFrame::CheckWindowSize()
{
    if (m_nState == 88)
        m_nState = 0;
    if (!m_hWnd)
        return;
    CRect r;
    GetWindowRect(&r);
    if (r.Width() <= 800 && r.Height() <= 600)
        return;
    int width = 0, height = 0;
    CMahJongApp::GetDefaultFrameSize(&width, &height);
    if (m_windowSize == CSize(width, height))
        return;
    CGameTheme* theme = GetTheme();
    if (theme)
    {
        // The animation thread reads the layout while it paints.
        CAnimTableLock hold(&m_tableView);
        theme->ReLayout(width, height);
    }
    MoveWindow(0, 0, width, height);
    CenterWindow();
    if (CGameTheme::IsSmallLayout(width, height) !=
        CGameTheme::IsSmallLayout(m_windowSize.cx, m_windowSize.cy))
        ReskinAll(theme);
    LayoutChildren();
    m_windowSize = CSize(width, height);
    m_tableView.Invalidate(LAYER_ALL);
    ::InvalidateRect(m_hWnd, NULL, TRUE);
    UpdateWindow();
}

int CMainFrame::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    CheckWindowSize();
    return CFrameWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
}

void CMainFrame::OnActivateApp(BOOL bActive, DWORD dwThreadID)
{
    CFrameWnd::OnActivateApp(bActive, dwThreadID);
    if (bActive)
        CheckWindowSize();
    m_bActive = bActive;
    InterlockedExchange(&m_tableView.m_nOverlayOff, bActive ? 1 : 0);
    Invalidate(LAYER_ANIMATION);
}

void CMainFrame::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CFrameWnd::OnActivate(nState, pWndOther, bMinimized);
    // A table restored from minimised is raised over its pop-ups on the screen only after its
    // size changed: they come in front of it again once it is active. Not while a modal
    // question is open over it (the table is disabled then), whose own order stands.
    if (nState != WA_INACTIVE && !bMinimized && IsWindowEnabled())
        BringPopupsForward();
}

void CMainFrame::OnMove(int x, int y)
{
    CFrameWnd::OnMove(x, y);
    // A move that comes with a size change comes before the size (a restore): the table is
    // laid out for the new size first, so that nothing is placed from the old size's layout
    // (the open felt chooser stood where the maximised table had its button).
    FitLayoutToWindow(FALSE);
    // An open felt chooser stays under its button wherever the table goes: a restore can move
    // the table after its new size was laid out, and the frame's clicks take the chooser to be
    // under the button.
    if (m_pSkinStyle && ::IsWindow(m_pSkinStyle->m_hWnd) && !IsIconic())
        m_pSkinStyle->Place();
    KeepScoreWindowOnTheTable();
}

void CMainFrame::FlashIfInactive()
{
    if (m_hWnd && ::GetForegroundWindow() != m_hWnd)
        ::FlashWindow(m_hWnd, TRUE);
}

BOOL CMainFrame::IsForegroundProcess()
{
    HWND fg = ::GetForegroundWindow();
    DWORD pid = 0;
    if (fg)
        GetWindowThreadProcessId(fg, &pid);
    return fg && pid == GetCurrentProcessId();
}

// ---- sending and pacing ---------------------------------------------------------------

BOOL CMainFrame::SendMsg(const MessageHeader* message, DWORD)
{
    // The socket belongs to the GUI thread: another thread's send is handed over to it.
    // The message is noted as handed over first and the lock is not held while the GUI
    // thread sends it.
    if (m_hWnd && GetWindowThreadProcessId(m_hWnd, NULL) != GetCurrentThreadId())
    {
        EnterCriticalSection(&m_handOverLock);
        m_handOvers.push_back(message);
        LeaveCriticalSection(&m_handOverLock);
        BOOL r = (BOOL)::SendMessage(m_hWnd, WM_FRAME_SEND, 0, (LPARAM)message);
        EnterCriticalSection(&m_handOverLock);
        m_handOvers.erase(std::find(m_handOvers.begin(), m_handOvers.end(), message));
        LeaveCriticalSection(&m_handOverLock);
        return r;
    }
    return SendFromFrame(GetSocket(), message, IsLookOn());
}

BOOL CMainFrame::OnGuiThread()
{
    return !m_hWnd || GetWindowThreadProcessId(m_hWnd, NULL) == GetCurrentThreadId();
}

BOOL CMainFrame::SendFromWorker(const MessageHeader* message)
{
    if (!message || MsgTotalSize(message) > MSG_MAX_SIZE)
        return FALSE;
    if (OnGuiThread())
        return SendMsg(message, 0);
    // A copy waits in the frame's own queue; the posted message carries nothing.
    EnterCriticalSection(&m_queueLock);
    m_workerSends.push_back(std::string((const char*)message, (size_t)MsgTotalSize(message)));
    LeaveCriticalSection(&m_queueLock);
    ::PostMessage(m_hWnd, WM_FRAME_SEND, 1, 0);
    return TRUE;
}

const LaunchInfo* CMainFrame::GetLaunchInfo()
{
    return &g_LaunchInfo;
}

LRESULT CMainFrame::OnSendFromThread(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 1)
    {
        // The worker threads' queue, in order.
        for (;;)
        {
            std::string copy;
            EnterCriticalSection(&m_queueLock);
            if (!m_workerSends.empty())
            {
                copy.swap(m_workerSends.front());
                m_workerSends.pop_front();
            }
            LeaveCriticalSection(&m_queueLock);
            if (copy.empty())
                break;
            SendFromFrame(GetSocket(), (const MessageHeader*)copy.data(), IsLookOn());
        }
        return TRUE;
    }
    // Only a message one of our own threads handed over is sent: an address from elsewhere
    // is not among them and sends nothing.
    const MessageHeader* message = (const MessageHeader*)lParam;
    EnterCriticalSection(&m_handOverLock);
    const bool ours = message && std::find(m_handOvers.begin(), m_handOvers.end(), message) !=
                                     m_handOvers.end();
    LeaveCriticalSection(&m_handOverLock);
    if (!ours)
        return FALSE;
    return SendFromFrame(GetSocket(), message, IsLookOn());
}

void CMainFrame::DelayMessages(int milliseconds)
{
    // Whoever asks (a win's display time, a flight, the server's own hold), the table never
    // stops listening longer than this.
    if (milliseconds > FRAME_LONGEST_HOLD_MS)
    {
        g_Log.Log("【CMainFrame::DelayMessages】a hold of %d ms cut to %d ms", milliseconds,
                  FRAME_LONGEST_HOLD_MS);
        milliseconds = FRAME_LONGEST_HOLD_MS;
    }
    milliseconds = TestPaced(milliseconds);
    if (milliseconds <= 0 || !m_hWnd)
        return;
    KillTimer(FRAME_TIMER_RELEASE);
    SetSocketDispatch(FALSE);
    if (TestPaceTrace())
        g_Log.Log("pace: hold %d ms", milliseconds);
    m_dwHoldDeadline = ::GetTickCount() + (DWORD)milliseconds + kTimedHoldGraceMs;
    m_bReleaseTimed = TRUE;
    SetTimer(FRAME_TIMER_RELEASE, (UINT)milliseconds, NULL);
}

void CMainFrame::SetSocketDispatch(BOOL on)
{
    if (!m_hWnd)
        return;
    // A hold without a timer of its own (a flight's, the deal's) ends with the call that
    // turns dispatch on again; should that never come, the keep-alive timer lifts it.
    m_dwHoldDeadline = on ? 0 : ::GetTickCount() + kUntimedHoldMs;
    if (TestPaceTrace())
        g_Log.Log(on ? "pace: hold ended" : "pace: hold until its end");
    // The GUI thread switches at once. Another thread's switch is queued for the GUI thread
    // and not waited for: the deal's thread switches as it ends, while the GUI thread may be
    // waiting for it to end (a new deal, the hand's end), and a wait on either side would
    // stop both for good.
    if (OnGuiThread())
        OnSocketControl((WPARAM)(on ? 1 : 0), 0);
    else
        PostFrameRequest(WM_FRAME_SOCKET_CONTROL, (WPARAM)(on ? 1 : 0), 0);
}

void CMainFrame::PostFrameRequest(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_hWnd)
        return;
    EnterCriticalSection(&m_queueLock);
    m_requests.push_back(FrameRequest{message, wParam, lParam});
    LeaveCriticalSection(&m_queueLock);
    ::PostMessage(m_hWnd, message, 0, 0);
}

LRESULT CMainFrame::OnFrameRequests(WPARAM, LPARAM)
{
    // The message's own parameters are never read: only what this process queued runs, one
    // request at a time (a request may pump messages, and the next wake-up finds the rest).
    for (;;)
    {
        FrameRequest request;
        EnterCriticalSection(&m_queueLock);
        const bool any = !m_requests.empty();
        if (any)
        {
            request = m_requests.front();
            m_requests.pop_front();
        }
        LeaveCriticalSection(&m_queueLock);
        if (!any)
            return 0;
        const WPARAM w = request.wParam;
        const LPARAM l = request.lParam;
        switch (request.message)
        {
        case WM_FRAME_SOCKET_CONTROL: OnSocketControl(w, l); break;
        case WM_FRAME_SEAT_REFRESH: OnSeatRefresh(w, l); break;
        case WM_FRAME_PLAY_SOUND: OnPlaySoundMsg(w, l); break;
        case WM_FRAME_TURN_ENDING: OnTurnEnding(w, l); break;
        case WM_FRAME_DEAL_DONE: OnDealDone(w, l); break;
        case WM_FRAME_SEAT_WIDGET: OnSeatWidget(w, l); break;
        case WM_FRAME_PORTRAIT: OnPortraitRequest(w, l); break;
        default: break;
        }
    }
}

LRESULT CMainFrame::OnSocketControl(WPARAM wParam, LPARAM)
{
    if (!wParam)
    {
        // A hold without a timer of its own (the deal's, a flight's) ends only with its own
        // end: an earlier delay's release timer must not end it halfway (the deal's hold
        // lifted that way let the table start while tiles were still being dealt).
        KillTimer(FRAME_TIMER_RELEASE);
        m_bReleaseTimed = FALSE;
    }
    if (CMahJongSocket* socket = GetSocket())
    {
        if (wParam)
            socket->EnableReceive();
        else
            socket->DisableReceive();
    }
    return 1;
}

void CMainFrame::LiftOverdueHold()
{
    CMahJongSocket* socket = GetSocket();
    const DWORD deadline = m_dwHoldDeadline;
    if (deadline && socket && !socket->IsReceiveEnabled() &&
        (LONG)(::GetTickCount() - deadline) > 0)
    {
        g_Log.Log("【CMainFrame::OnTimer】server messages held past their time: resumed");
        ReleaseHeldMessages();
    }
}

// Ends the current hold of the server's messages: the release timer's tick, or the idle
// timer once the hold has outlived its latest end.
void CMainFrame::ReleaseHeldMessages()
{
    KillTimer(FRAME_TIMER_RELEASE);
    m_bReleaseTimed = FALSE;
    m_dwHoldDeadline = 0;
    if (TestPaceTrace())
        g_Log.Log("pace: hold released");
    if (CMahJongSocket* socket = GetSocket())
        socket->EnableReceive();
}

// ---- timers and closing -------------------------------------------------------------------

void CMainFrame::OnTimer(UINT_PTR nIDEvent)
{
    // The window procedure has checked that the frame armed the timer and that it is due
    // (OnWndMsg, TakeTimerTick).
    RunTimer(nIDEvent);
    CFrameWnd::OnTimer(nIDEvent);
}

void CMainFrame::RunTimer(UINT_PTR nIDEvent)
{
    CMahJongSocket* socket = GetSocket();
    switch (nIDEvent)
    {
    case FRAME_TIMER_RELEASE:
        // A tick already queued when an untimed hold took over ends nothing.
        if (m_bReleaseTimed)
            ReleaseHeldMessages();
        else
            KillTimer(FRAME_TIMER_RELEASE);
        break;
    case FRAME_TIMER_IDLE:
    {
        int idle = GetIdleSeconds();
        if (++m_nKeepAliveCount >= idle)
        {
            m_nKeepAliveCount = 0;
            if (socket && socket->IsOpen())
                socket->SendKeepAlive();
        }
        ++m_nIdleSeconds;
        ++m_nRearmCount;
        LiftOverdueHold();
        if (m_nIdleSeconds > 6 && m_nRearmCount > 6 && socket && socket->IsReceiveEnabled())
        {
            m_nRearmCount = 0;
            socket->DisableReceive();
            socket->EnableReceive();
        }
        break;
    }
    case FRAME_TIMER_KEEPALIVE:
        if (socket && socket->IsOpen())
            socket->SendKeepAlive();
        else
            KillTimer(FRAME_TIMER_KEEPALIVE);
        // It runs from the frame's creation (the idle timer only from the table's set-up):
        // a hold begun before the set-up ends in time too.
        LiftOverdueHold();
        break;
    case FRAME_TIMER_WINDOW:
        KillTimer(FRAME_TIMER_WINDOW);
        ApplyWindowCommand();
        break;
    case FRAME_TIMER_TIP:
        KillTimer(FRAME_TIMER_TIP);
        m_welcomeTip.HideTip();
        break;
    case FRAME_TIMER_TRUSTEE:
        KillTimer(FRAME_TIMER_TRUSTEE);
        SendTrusteeRequest();
        break;
    case FRAME_TIMER_SCORES:
        // The queued score cartoons play in up to three stages, one a tick, each starting
        // the timer again for its flight; then the default multiplier goes out when its
        // window is not offering the choice.
        KillTimer(FRAME_TIMER_SCORES);
        if (!m_queuedScoreAnims.empty())
        {
            const std::vector<int> message = m_queuedScoreAnims.front();
            m_queuedScoreAnims.pop_front();
            const int length = ShowScoreAnims(message.data());
            SetTimer(FRAME_TIMER_SCORES, length > 0 ? (UINT)length : 1, NULL);
            break;
        }
        if (m_pMultipleScore && m_pMultipleScore->m_hWnd && !m_pMultipleScore->IsWindowVisible())
            m_pMultipleScore->SendChoice();
        break;
    case FRAME_TIMER_HIDE_RESULT:
        KillTimer(FRAME_TIMER_HIDE_RESULT);
        if (m_pResultWnd && ::IsWindow(m_pResultWnd->m_hWnd))
            m_pResultWnd->ShowResult(NULL, 0);
        break;
    case FRAME_TIMER_REPAINT:
        // The burst after a table state: the whole table at steps 1, 3 and 5, then it ends.
        ++m_nRepaintSteps;
        if (m_nRepaintSteps == 1 || m_nRepaintSteps == 3 || m_nRepaintSteps == 5)
            Invalidate(LAYER_ALL);
        if (m_nRepaintSteps == 5)
            KillTimer(FRAME_TIMER_REPAINT);
        break;
    case FRAME_TIMER_SEATS:
        KillTimer(FRAME_TIMER_SEATS);
        for (CAvartNull* seat : m_pAvartNull)
        {
            if (!seat || !::IsWindow(seat->m_hWnd))
                continue;
            CClientDC dc(seat);
            seat->Draw(dc.m_hDC);
            seat->Invalidate(FALSE);
        }
        break;
    case FRAME_TIMER_CLOSE:
        KillTimer(FRAME_TIMER_CLOSE);
        PostCloseRequest();
        break;
    case TEST_ACTIONS_TIMER:
        // Only a test build starts it (StartTestActions).
        KillTimer(TEST_ACTIONS_TIMER);
        RunTestActions(this);
        break;
    }
}

void CMainFrame::StartSeatRefresh()
{
    // Called on the animation thread: the GUI thread sets the timer.
    PostFrameRequest(WM_FRAME_SEAT_REFRESH, 0, 0);
}

LRESULT CMainFrame::OnSeatRefresh(WPARAM, LPARAM)
{
    SetTimer(FRAME_TIMER_SEATS, 200, NULL);
    return 0;
}

void CMainFrame::OnClose()
{
    CMahJongSocket* socket = GetSocket();
    CMahJongApp* app = GetMahJongApp();
    if (!socket || !socket->IsOpen())
    {
        // Nothing is left to leave: the window always closes.
        PostCloseRequest();
        return;
    }
    if (!socket->m_bMayClose)
        return;
    if (socket->m_bServerClosing || socket->m_bLeftByTrusteeQuit)
    {
        if (socket->m_bServerClosing)
            socket->Leave();
        PostCloseRequest();
        return;
    }
    if (app && !app->CanClose())
        return;
    socket->Leave();
    PostCloseRequest();
}

void CMainFrame::PostCloseRequest()
{
    m_bCloseRequested = TRUE;
    if (m_hWnd)
        PostMessage(WM_FRAME_CLOSE_REQUEST, 0, 0);
}

LRESULT CMainFrame::OnCloseRequest(WPARAM, LPARAM)
{
    if (!m_bCloseRequested)
    {
        // Not one of ours: another process posted the number. The table stays.
        g_Log.Log("【CMainFrame::OnCloseRequest】a close request the table did not make: ignored");
        return 0;
    }
    if (OpenGameDialogs() > 0)
    {
        // A dialog of the table still runs its loop inside one of this window's handlers: the
        // window goes once the player has answered it, never from under it.
        SetTimer(FRAME_TIMER_CLOSE, FRAME_CLOSE_RETRY_MS, NULL);
        return 1;
    }
    if (!ChatAllowsClose())
    {
        // The chat control holds the close back: it is tried again until the control lets the
        // table go. By a timer, not a request posted again at once: that would keep the queue
        // full, and the table's paints and timers would not come meanwhile.
        if (m_dwCloseStart == 0)
        {
            m_dwCloseStart = GetTickCount() | 1;
            g_Log.Log("【CMainFrame::OnCloseRequest】the chat control holds the close back");
        }
        SetTimer(FRAME_TIMER_CLOSE, FRAME_CLOSE_RETRY_MS, NULL);
        return 1;
    }
    g_Log.Log("【CMainFrame::OnCloseRequest】closing the table");
    CFrameWnd::OnClose();
    return 1;
}

void CMainFrame::OnSocketClosed(DWORD reason)
{
    KillTimer(FRAME_TIMER_IDLE);
    g_Log.Log("【CMainFrame::OnSocketClosed】connection closed (%u)", (unsigned)reason);
    if (CMahJongApp* app = GetMahJongApp())
        app->SetLeaveTerms(0, 1);
    // A question about leaving the table no longer applies (a notice of the closed connection
    // has already been answered).
    EndGameQuestions(IDCANCEL);
    // The table ends with its connection, through the window's own close path.
    if (m_hWnd)
        PostMessage(WM_CLOSE, 0, 0);
}

void CMainFrame::SendTrusteeRequest()
{
    // The turn clock ran out on the local player: a claim offer is passed, the own turn is
    // left to the server's trustee play.
    CMahJongApp* app = GetMahJongApp();
    if (IsLookOn() || !app || app->IsMyPlayerAway() || !m_pGame)
        return;
    CMahjongClientPlayer* me = m_pGame->LocalPlayer();
    if (me)
        me->ClearTileHighlight();
    if (!(m_pGame->m_dwRequestFlags & REQ_OWN_TURN))
    {
        g_Log.Log("【CMainFrame::SendTrusteeRequest】time is up: pass");
        OnPassCommand();
        return;
    }
    g_Log.Log("【CMainFrame::SendTrusteeRequest】time is up: the server plays the turn");
#pragma pack(push, 1)
    struct
    {
        DWORD id;
        DWORD length;
        DWORD kind;
        char name[20];
    } request;
#pragma pack(pop)
    static_assert(sizeof(request) == 8 + 24, "the trustee body is 24 bytes");
    memset(&request, 0, sizeof(request));
    request.id = 0x21B;
    request.length = 24;
    request.kind = 2;
    lstrcpynA(request.name, me && me->m_szName[0] ? me->m_szName : g_LaunchInfo.userName,
              sizeof(request.name));
    SendRequest((const MessageHeader*)&request);
}

// ---- commands and chat --------------------------------------------------------------------

void CMainFrame::OnWatchCommand()
{
    AppSettings* settings = GetSettings();
    settings->Watchable = settings->Watchable ? 0 : 1;
    const int four[4] = {0, 1, 2, 3}, ones[4] = {1, 1, 1, 1}, upper[4] = {4, 5, 6, 7};
    m_buttons[5].SetStateFrames(settings->Watchable ? four : upper, ones);
    m_buttons[5].Invalidate(FALSE);
    CString tip;
    if (tip.LoadString(settings->Watchable ? 13120 : 13128) && GetMahJongApp())
        GetMahJongApp()->m_toolTip.AddTool(&m_buttons[5], tip);
    // The plain header (id, length): the body follows at once.
    DWORD body[4] = {0xB007, 8, g_LaunchInfo.seat & 3, settings->Watchable};
    SendToServer((const MessageHeader*)body);
}

void CMainFrame::OnScreenshotCommand()
{
    CMahJongApp* app = GetMahJongApp();
    CString path;
    if (app && ShowScreenshotSaved(app->m_strSnapshotPath, &path))
    {
        CString line;
        line.Format("截图已存储到%s", (LPCSTR)app->m_strSnapshotPath);
        AddChatLine(line, 0xFF0000, 8);
    }
}

BOOL CMainFrame::PreTranslateHook(MSG* pMsg)
{
    // Between two messages of a loop: where the late timers' work may run (FrameTimers.cpp).
    RunPulseIfDue();
    // The chat notifications carry pointers: a posted one is never ours.
    if (pMsg && (pMsg->message == WM_CHAT_RECEIVED || pMsg->message == WM_CHAT_SENT))
    {
        g_Log.Log("【CMainFrame::PreTranslateHook】posted chat notification 0x%X dropped",
                  pMsg->message);
        return TRUE;
    }
    if (!pMsg || !m_hWnd)
        return FALSE;
    if (RedirectFromHiddenCapture(pMsg))
        return TRUE;
    // Ctrl+S takes a screenshot once per key press.
    static BOOL latch = FALSE;
    if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) && pMsg->wParam == 'S' &&
        (GetKeyState(VK_CONTROL) & 0x8000) && !latch)
    {
        OnSkinButton(FRAME_BUTTON_FIRST_ID + 7);
        latch = TRUE;
        return TRUE;
    }
    if ((pMsg->message == WM_KEYUP || pMsg->message == WM_SYSKEYUP) && pMsg->wParam == 'S')
        latch = FALSE;
    // Alt+Enter (maximise) comes as a system key with Alt held. A plain Enter is never it, even
    // when the thread still counts Alt as down: under a window manager the Alt key's release can
    // go to the manager (its Alt+F4), the thread then keeps Alt "held", and the accelerator
    // would take the chat line's Enter.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN &&
        !(HIWORD(pMsg->lParam) & KF_ALTDOWN) && (::GetKeyState(VK_MENU) & 0x8000))
    {
        g_Log.Log("【CMainFrame::PreTranslateHook】Enter without Alt held (the thread's Alt state "
                  "is stale, the key's own says up): no maximise");
        return FALSE;
    }
    if (m_hAccel)
        return ::TranslateAcceleratorA(m_hWnd, m_hAccel, pMsg) != 0;
    return FALSE;
}

BOOL CMainFrame::RedirectFromHiddenCapture(MSG* pMsg)
{
    // A button lights up under the pointer by holding the mouse. When its pop-up closes with
    // the pointer still there (its countdown, a server message, a key), the hidden button
    // keeps the mouse, and every press at that place would go to it (and press it) instead of
    // the table. The mouse goes back to the system and the message to the window it is over.
    const UINT m = pMsg->message;
    // The moves, presses and releases (0x200-0x20D); a wheel goes to the focus, not the mouse.
    if (m < WM_MOUSEMOVE || m > 0x020D || m == WM_MOUSEWHEEL)
        return FALSE;
    if (!pMsg->hwnd || pMsg->hwnd != ::GetCapture() || ::IsWindowVisible(pMsg->hwnd))
        return FALSE;
    g_Log.Log("【CMainFrame::RedirectFromHiddenCapture】hidden window 0x%p held the mouse: "
              "released",
              (void*)pMsg->hwnd);
    ::ReleaseCapture();
    const POINT pt = pMsg->pt;
    HWND under = ::WindowFromPoint(pt);
    if (!under || ::GetWindowThreadProcessId(under, NULL) != ::GetCurrentThreadId() ||
        !::IsWindowEnabled(under))
        return TRUE;
    const LRESULT hit = ::SendMessage(under, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
    if (hit == HTCLIENT)
    {
        POINT client = pt;
        ::ScreenToClient(under, &client);
        pMsg->lParam = MAKELPARAM(client.x, client.y);
    }
    else if (hit > HTCLIENT && m <= WM_MBUTTONDBLCLK)
    {
        // The caption, a border, a frame button: the system's own handling of that part.
        pMsg->message = m - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        pMsg->wParam = (WPARAM)hit;
        pMsg->lParam = MAKELPARAM(pt.x, pt.y);
    }
    else
        return TRUE;
    pMsg->hwnd = under;
    return FALSE;
}

BOOL CMainFrame::IsFromOwnThread()
{
    return !InSendMessage();
}

// ---- services -----------------------------------------------------------------------------

BOOL CMainFrame::IsLookOn()
{
    CMahJongApp* app = GetMahJongApp();
    return app && app->m_bLookOn;
}

int CMainFrame::GetUserCount()
{
    CMahJongApp* app = GetMahJongApp();
    return app ? app->m_nUserCount : 0;
}

AppSettings* CMainFrame::GetSettings()
{
    static AppSettings fallback;
    CMahJongApp* app = GetMahJongApp();
    return app ? app->GetSettings() : &fallback;
}

CGameTheme* CMainFrame::GetTheme()
{
    CMahJongApp* app = GetMahJongApp();
    return app ? &app->m_theme : NULL;
}

CMahJongSocket* CMainFrame::GetSocket()
{
    CMahJongApp* app = GetMahJongApp();
    return app ? &app->m_socket : NULL;
}

UINT CMainFrame::GetProfileInt(const char* section, const char* entry, int defaultValue)
{
    CWinApp* app = AfxGetApp();
    return app ? app->GetProfileInt(section, entry, defaultValue) : (UINT)defaultValue;
}

CString CMainFrame::GetProfileString(const char* section, const char* entry,
                                     const char* defaultValue)
{
    CWinApp* app = AfxGetApp();
    return app ? app->GetProfileString(section, entry, defaultValue) : CString(defaultValue);
}

BOOL CMainFrame::WriteProfileString(const char* section, const char* entry, const char* value)
{
    CWinApp* app = AfxGetApp();
    return app ? app->WriteProfileString(section, entry, value) : FALSE;
}

CString CMainFrame::SetProfileName(const char* name)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return CString();
    CString previous(app->m_pszProfileName ? app->m_pszProfileName : "");
    free((void*)app->m_pszProfileName);
    app->m_pszProfileName = _strdup(name ? name : "");
    return previous;
}

BOOL CMainFrame::IsMainWndSmall()
{
    if (!m_hWnd)
        return FALSE;
    CRect r;
    GetWindowRect(&r);
    if (r.Width() >= 1240 && r.Height() >= 971)
        return FALSE;
    return r.Width() < 1400 || r.Height() < 847;
}

int CMainFrame::GetPlayerView(int chair)
{
    if (chair < 0 || chair > 3)
        return -1;
    CMahjongClientPlayer* player = m_pGame ? m_pGame->Seat(chair) : NULL;
    return player ? player->GetView() : 0;
}

CHMAvatarHost* CMainFrame::GetSeatObject(int chair)
{
    return chair >= 0 && chair < 4 ? m_pAvatarHost[chair] : NULL;
}

ITableGame* CMainFrame::GetTableGame()
{
    return m_pGame;
}

BOOL CMainFrame::CreateGameObject(const MahJongInitParam* param)
{
    if (m_pGame)
        return TRUE;
    if (!param)
        return FALSE;
    MahJongInitParam copy = *param;
    copy.pSend = static_cast<IFrameSender*>(this);
    CMahJongClient* game = new CMahJongClient;
    if (!game->InitInstance(&copy))
    {
        g_Log.Log("【CMainFrame::CreateGameObject】the game object was not initialised");
        delete game;
        return FALSE;
    }
    m_pGame = game;
    return TRUE;
}

void CMainFrame::TakeLostSeconds(int* seconds, BOOL* pressed)
{
    if (seconds)
        *seconds = m_nLostSeconds;
    if (pressed)
        *pressed = m_bLostPressed;
    m_nLostSeconds = 0;
    m_bLostPressed = FALSE;
    // A move or size still under way counts on from here: what the clock took is not lost
    // twice.
    if (m_dwNcPressTicks)
        m_dwNcPressTicks = HMGetTickCount() | 1;
}

void CMainFrame::ShowButton(int index, BOOL show)
{
    if (index < 0 || index >= FRAME_BUTTON_COUNT || !m_buttons[index].m_hWnd)
        return;
    if (index <= 3 && IsLookOn())
        return;
    m_buttons[index].ShowWindow(show ? SW_SHOW : SW_HIDE);
    m_buttons[index].EnableWindow(show);
}
