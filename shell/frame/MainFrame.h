// CMainFrame: the table frame. It owns the table's windows (the sixteen skin buttons and the
// windows over the table), paints the table, sends every message of the table to the server
// (look-on rule, retries), paces server messages around animations, runs the keep-alive and
// idle timers and the closing path, and is the frame services object of the table code.
#pragma once

#include <windows.h>

#include "afxwin.h"

#include <deque>
#include <string>
#include "net/HMDesCipher.h"
#include "shell/FrameServices.h"
#include "shell/frame/WelcomeTip.h"
#include "table/FlyingSprite.h"
#include "table/TableView.h"
#include "windows/VODuvaRa.h"
#include "windows/skin/SkinButton.h"

class CHMSocket;
class CAvartNull;
class CAvatarWnd;
class CBalloonWnd;
class CCtrlTimer;
class CDlgMultipleScore;
class CDlgWinFail;
class CHelpWnd;
class CMeldChoice;
class CResultWnd;
class CScoreWnd;
class CSkinStyle;
class CThemeSoundWnd;
struct MahJongInitParam;
struct SoundRequest;

// Whether a sound is a voice (kind 2; kind 4 with index 1, 2, 4, 8 or 64; kind 5 with index
// 21-25): with ListenMode on, voices use the settings' voice set.
BOOL SoundIsVoice(int kind, int index);

// Frame timers.
enum
{
    FRAME_TIMER_RELEASE = 1,   // one-shot: held-back server messages are released
    FRAME_TIMER_IDLE = 2,      // keep-alive and idle check, once a second
    FRAME_TIMER_REPAINT = 3,   // repaint burst
    FRAME_TIMER_KEEPALIVE = 6, // keep-alive while the socket is open
    FRAME_TIMER_TIP = 11,      // hides the welcome tip
    FRAME_TIMER_CLOSE = 12,    // the deferred close's next try
    FRAME_TIMER_SEATS = 150,   // empty-seat windows redrawn
};

const UINT WM_FRAME_CLOSE_REQUEST = WM_APP + 300;  // 0x812C
const UINT WM_FRAME_SEND = WM_USER + 1002;         // a send handed over by another thread
const UINT WM_FRAME_SEAT_REFRESH = WM_USER + 1003; // the seat refresh asked from another thread
const UINT WM_FRAME_TURN_ENDING = WM_USER + 1004;  // the local turn indicator nears its end
const UINT WM_CHAT_RECEIVED = 0x4BC;
const UINT WM_CHAT_SENT = 0x4BD;
const int FRAME_BUTTON_COUNT = 16;
const int FRAME_MELD_CHOICES = 7;
const int FRAME_BALLOONS = 5; // one per seat and the general one (index 4)
const UINT FRAME_CHAT_ID = 29741;
const UINT FRAME_BUTTON_FIRST_ID = 169;
// How long the deferred close waits for the chat control before it closes anyway, and the
// period of its tries.
const DWORD FRAME_CLOSE_GIVE_UP_MS = 5000;
const UINT FRAME_CLOSE_RETRY_MS = 100;

// Sends a message the way the frame does: in look-on mode only the seat-change request
// 0x1AB leaves; a failed send is retried up to ten times (100 ms x try between them) while
// the socket is open. sleepFn NULL: Sleep.
BOOL SendWithRetry(CHMSocket* socket, const MessageHeader* message, BOOL lookOn,
                   void (*sleepFn)(DWORD ms));

class CMainFrame : public CFrameWnd, public IFrameServices, public CAnimCallback
{
public:
    CMainFrame();
    ~CMainFrame() override;

    using CWnd::Invalidate;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The application's first filter; nonzero when the message was handled here.
    BOOL PreTranslateHook(MSG* pMsg);
    void LayoutChildren();
    void AddChatLine(const char* text, COLORREF colour, int size);
    BOOL IsForegroundProcess();
    void CheckWindowSize();
    // The frame's state word: why the game ended (1 asked to stand up, 2 all in trustee,
    // 3 a player in trustee, 10 asked to leave), 50 while resizing, 88 after a display change.
    int m_nState;
    int m_nIdleSeconds; // seconds since the last server message
    int m_nDispatched;  // server messages handed to the frame so far
    int m_nTableMode;   // first word of the table's mode message, -1 before it
    CSkinButton m_buttons[FRAME_BUTTON_COUNT];
    CSize m_windowSize;
    BOOL m_bActive;
    // Test seam: how the send retries wait (NULL: Sleep).
    void (*m_pfnSleep)(DWORD ms);
    // Test seams of the sounds: whether the program is in front (NULL: the foreground
    // window's process), where queued sound requests and resource sounds go (NULL: the
    // program's sound object, the system's wave player).
    BOOL (*m_pfnForeground)();
    BOOL (*m_pfnSoundSink)(const SoundRequest* request);
    void (*m_pfnResourceSoundSink)(UINT resourceId);

    // ---- IFrameSender / IFrameServices -----------------------------------------------
    BOOL SendMsg(const MessageHeader* message, DWORD unused) override;
    BOOL IsLookOn() override;
    HWND GetMainWindow() override { return m_hWnd; }
    void* GetSoundObject() override;
    void CreateSound() override;
    int GetUserCount() override;
    AppSettings* GetSettings() override;
    CGameTheme* GetTheme() override;
    CMahJongSocket* GetSocket() override;
    UINT GetProfileInt(const char* section, const char* entry, int defaultValue) override;
    CString GetProfileString(const char* section, const char* entry,
                             const char* defaultValue) override;
    BOOL WriteProfileString(const char* section, const char* entry, const char* value) override;
    CString SetProfileName(const char* name) override;
    BOOL IsMainWndSmall() override;
    void PlayResourceSound(UINT resourceId) override;
    CMahJongClient* GetMahJongObj() override { return m_pGame; }
    CTableView* GetTableView() override { return &m_tableView; }
    CHMAvatarHost* GetSeatObject(int chair) override;
    ITableGame* GetTableGame() override;
    int GetPlayerView(int chair) override;
    int GetTableStage() override { return m_nTableStage; }
    void TakeLostSeconds(int* seconds, BOOL* pressed) override;
    BOOL SendToServer(const MessageHeader* message) override { return SendMsg(message, 0); }
    BOOL SendRequest(const MessageHeader* message) override { return SendMsg(message, 0); }
    void DiscardTile(CMahjongClientTile*) override {}
    void OnClaimChoice(int) override {}
    void SendTrusteeRequest() override;
    void OnKickPlayer(int) override {}
    void OnSitDown(int) override {}
    void OnWatchPlayer(int) override {}
    void DelayMessages(int milliseconds) override;
    void SetSocketDispatch(BOOL on) override;
    DWORD AddAnim(AnimEntry* request) override;
    BOOL StartAnim(DWORD id) override;
    void Invalidate(DWORD layers) override;
    void StartSeatRefresh() override;
    void DrawClaimChoices(CDC*) override {}
    void DrawTileHint(CDC*) override {}
    BOOL SendFromWorker(const MessageHeader* message) override;
    const LaunchInfo* GetLaunchInfo() override;
    BOOL CopyTableBackground(HDC dc, const RECT& frameRect) override;
    BOOL PlaySound(int kind, int index, int variant, int theme, int flag) override;
    void ShowButton(int index, BOOL show) override;
    void SetPopupText(const char*, BOOL) override {}
    void ShowClaimChoices(const MeldInfo*, int) override {}
    void FlashIfInactive() override;
    void ShowAvatarMenu(int, BOOL, BOOL, BOOL) override {}
    void LoadButtonSkins() override;
    void ReskinAll(CGameTheme* theme) override;
    void ApplySkin(int) override {}
    void SetSkinSwitch(int value) override { m_nSkinSwitch = value; }

    // ---- animation call-backs ------------------------------------------------------------
    void OnAnimEvent(int code, AnimEntry* entry) override;
    void OnAnimDraw(HDC hdc, AnimEntry* entry) override;

    // ---- the game object and the table's windows ----------------------------------------
    // Creates the game object with its set-up record (the send interface goes in as word 9)
    // when there is none; FALSE, with a log line, when it cannot be made or initialised.
    BOOL CreateGameObject(const MahJongInitParam* param);
    // Shows the welcome tip at the help button (timer 11 hides it).
    void ShowWelcomeTip(const char* title, const char* gameName, const char* address,
                        const char* linkText);
    // A seat animation of kind 71 over the chair's portrait; its length in ms (0: none).
    int ShowSeatAnim(int chair, int imageIndex, int repeat);
    // Clips the children out of a device context.
    void ExcludeChildWindows(CDC* dc);
    // Forwards to the clock: stop (state 4), start (only with positive seconds).
    void StopClock();
    void StartClock(int state, int seconds);

    // Set to 1 once the table set-up (message 0xB021, sub-code 16) has run.
    int m_bSetupDone;
    CTableView m_tableView;
    CFlyingSprite m_flyingSprites[4];
    CHMDesCipher m_desCipher;
    CVODuvaRa m_chat; // the chat control's host, control id FRAME_CHAT_ID
    HACCEL m_hAccel;  // accelerator table 116
    CPPToolTip m_welcomeTip;
    char m_szServerLink[256]; // address text of message 0xB082
    CCtrlTimer* m_pClock;
    CAvartNull* m_pAvartNull[4];
    CHMAvatarHost* m_pAvatarHost[4]; // the seat objects, created by message 0xB066
    CMeldChoice* m_pMeldChoice[FRAME_MELD_CHOICES];
    int m_nMeldChoiceCount;
    CResultWnd* m_pResultWnd;
    CScoreWnd* m_pScoreWnd;
    CHelpWnd* m_pHelpWnd;
    CSkinStyle* m_pSkinStyle;
    CThemeSoundWnd* m_pThemeSoundWnd;
    CDlgMultipleScore* m_pMultipleScore;
    CBalloonWnd* m_pBalloon[FRAME_BALLOONS];
    CDlgWinFail* m_pWinFail;
    CAvatarWnd* m_pAvatarWnd;
    int m_n23DValue;    // value of message 0x23D, 1000 at first
    CString m_strLinkA; // opened by the win/fail window's commands
    CString m_strLinkB;

    // Socket call-backs (registered in OnCreate).
    void OnSocketClosed(DWORD reason);
    void DispatchMsg(MessageHeader* message);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnClose();
    afx_msg LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSocketControl(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSendFromThread(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSeatRefresh(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPlaySoundMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTurnEnding(WPARAM wParam, LPARAM lParam);
    BOOL OnGuiThread();
    afx_msg LRESULT OnChatSent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnChatReceived(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* params);
    afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnSkinButton(UINT nID);

    void CreateButtons();
    void SetButtonImages();
    void SetButtonFrames();
    BOOL CreateTableView();
    BOOL CreateChildren();
    BOOL CreateBalloons();
    void DestroyChildren();
    // TRUE when the chat control lets the frame close now (no chat control: TRUE).
    BOOL ChatAllowsClose();
    // The current window message comes from this process's own GUI thread.
    BOOL IsFromOwnThread();

    CMahJongClient* m_pGame;
    int m_nTableStage;
    int m_nSkinSwitch;
    int m_nLostSeconds;
    BOOL m_bLostPressed;
    DWORD m_dwCloseStart;
    int m_nKeepAliveCount;
    int m_nRearmCount;
    // A send handed over by another thread of this process (see SendMsg).
    CRITICAL_SECTION m_handOverLock;
    const MessageHeader* volatile m_pHandOver;
    // Copies of messages a worker thread asked to send; sent by the GUI thread in order.
    std::deque<std::string> m_workerSends;
    CRITICAL_SECTION m_queueLock;

    DECLARE_MESSAGE_MAP()
};
