// CMainFrame: the table frame. It owns the table's windows (the sixteen skin buttons and the
// windows over the table), paints the table, sends every message of the table to the server
// (look-on rule, retries), paces server messages around animations, runs the keep-alive and
// idle timers and the closing path, and is the frame services object of the table code.
#pragma once

#include <windows.h>

#include "afxwin.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "net/HMDesCipher.h"
#include "table/FrameServices.h"
#include "table/AnimTable.h"
#include "shell/frame/WelcomeTip.h"
#include "table/MahjongClientTile.h"
#include "table/MeldChoice.h"
#include "table/SeatWndEvents.h"
#include "table/FlyingSprite.h"
#include "table/TableView.h"
#include "windows/VODuvaRa.h"
#include "windows/skin/SkinButton.h"

class CHMSocket;
class CMahJongTile;
class CMahjongClientPlayer;
class CMahjongClientTile;
class CAvartNull;
class CLoadingWnd;
class CAvatarWnd;
class CBalloonWnd;
class CCtrlTimer;
class CDlgMultipleScore;
class CDlgOptionPopup;
class CDlgWinFail;
class CHelpWnd;
class CMeldChoice;
class CResultWnd;
class CScoreWnd;
class CSkinStyle;
class CThemeSoundWnd;
struct MahJongInitParam;
struct SoundRequest;
class CMahJongPlayer;

// Whether a sound is a voice (kind 2; kind 4 with index 1, 2, 4, 8 or 64; kind 5 with index
// 21-25): with ListenMode on, voices use the settings' voice set.
BOOL SoundIsVoice(int kind, int index);
// Splits a received chat line: the speaker between the first "[" and the next "<" (or "]"),
// the words after the full-width colon (or the name's "]"). FALSE when there is no speaker.
BOOL ParseChatLine(const char* line, std::string* speaker, std::string* message);
// Whether a seat effect's id is a phrase of sound theme 0 (its phrases are read once, by
// the first call, on the GUI thread).
BOOL IsSoundThemePhrase(int effect);

// Frame timers.
enum
{
    FRAME_TIMER_RELEASE = 1,   // one-shot: held-back server messages are released
    FRAME_TIMER_IDLE = 2,      // keep-alive and idle check, once a second
    FRAME_TIMER_REPAINT = 3,   // repaint burst
    FRAME_TIMER_TRUSTEE = 4,   // one-shot: the trustee request (nothing sets it today)
    FRAME_TIMER_KEEPALIVE = 6, // keep-alive while the socket is open
    FRAME_TIMER_HIDE_RESULT = 10, // one-shot: hides the result window (nothing sets it today)
    FRAME_TIMER_SCORES = 5,    // one-shot: the queued score cartoons, one a tick, then the
                               // default multiplier (nothing sets it today)
    FRAME_TIMER_TIP = 11,      // hides the welcome tip
    FRAME_TIMER_CLOSE = 12,    // the deferred close's next try
    FRAME_TIMER_WINDOW = 13,   // one-shot: the window command that waited for its turn
    FRAME_TIMER_SEATS = 150,   // empty-seat windows redrawn
};

const UINT WM_FRAME_CLOSE_REQUEST = WM_APP + 300;  // 0x812C
const UINT WM_FRAME_SEND = WM_USER + 1002;         // a send handed over by another thread
const UINT WM_FRAME_SEAT_REFRESH = WM_USER + 1003; // the seat refresh asked from another thread
const UINT WM_FRAME_TURN_ENDING = WM_USER + 1004;  // the local turn indicator nears its end
const UINT WM_FRAME_DEAL_DONE = WM_USER + 1005;    // the local hand's deal or draw has landed
const UINT WM_FRAME_SEAT_WIDGET = WM_USER + 1006;  // wParam view, lParam 1 show / 0 hide
const UINT WM_FRAME_PORTRAIT = WM_USER + 1037;     // wParam chair, lParam MAKELPARAM(width, height)
// The requests above (and WM_FRAME_SOCKET_CONTROL, WM_FRAME_PLAY_SOUND) are the frame's own:
// their parameters wait in the frame's request queue and the posted message only wakes the
// GUI thread to run what is queued. The same number posted by another process finds nothing
// queued and does nothing.
const UINT WM_CHAT_RECEIVED = 0x4BC;
const UINT WM_CHAT_SENT = 0x4BD;
const int FRAME_BUTTON_COUNT = 16;
const int FRAME_MELD_CHOICES = 7;
const int FRAME_BALLOONS = 5; // one per seat and the general one (index 4)
const UINT FRAME_CHAT_ID = 29741;
const UINT FRAME_BUTTON_FIRST_ID = 169;
// The period of the deferred close's tries while the chat control holds it back.
const UINT FRAME_CLOSE_RETRY_MS = 100;
// The longest hold of the server's messages that anything may ask for (a longer one is cut):
// a hold is a number the server sends (a win's display time, its own hold).
const int FRAME_LONGEST_HOLD_MS = 60000;
// Sends a message the way the frame does: in look-on mode only the seat-change request
// 0x1AB leaves. A send that fails while the socket is open is tried again up to ten times,
// the k-th try after 100 x k ms (5.5 s at most, on the calling thread); sleep is the pause
// (::Sleep unless given).
BOOL SendFromFrame(CHMSocket* socket, const MessageHeader* message, BOOL lookOn,
                   void (*sleep)(DWORD ms) = NULL);

class CMainFrame : public CFrameWnd,
                   public IFrameServices,
                   public CAnimCallback,
                   public CControlEventTarget,
                   public ISeatWndEvents
{
public:
    CMainFrame();
    ~CMainFrame() override;

    using CWnd::Invalidate;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The application's first filter; nonzero when the message was handled here.
    BOOL PreTranslateHook(MSG* pMsg);
    // A mouse message for a hidden window that holds the mouse: the mouse released, the
    // message given to the window under the pointer (FALSE) or dropped (TRUE).
    BOOL RedirectFromHiddenCapture(MSG* pMsg);
    void LayoutChildren();
    void AddChatLine(const char* text, COLORREF colour, int size);
    BOOL IsForegroundProcess();
    // Whether a left click on the table reaches a handler: not from a hand's result until the
    // next dealt hand has landed.
    BOOL TakesTableClicks() const;
    // The dealt hand has landed: sorted, laid out, and the GUI thread told to install the
    // handlers that play it (any thread).
    void HandLanded();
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
    BOOL SendRequest(const MessageHeader* message) override;
    void SendTrusteeRequest() override;
    void DelayMessages(int milliseconds) override;
    void SetSocketDispatch(BOOL on) override;
    DWORD AddAnim(AnimEntry* request) override;
    BOOL StartAnim(DWORD id) override;
    void Invalidate(DWORD layers) override;
    void StartSeatRefresh() override;
    BOOL SendFromWorker(const MessageHeader* message) override;
    const LaunchInfo* GetLaunchInfo() override;
    BOOL CopyTableBackground(HDC dc, const RECT& frameRect) override;
    BOOL PlaySound(int kind, int index, int variant, int theme, int flag) override;
    // The voice set of a sound about to be queued: with ListenMode on, a voice (SoundIsVoice)
    // takes the settings' Language; any other sound keeps the one the caller gave.
    void ChooseVoiceLanguage(int kind, int index, int* language);
    void ShowButton(int index, BOOL show) override;
    void FlashIfInactive() override;
    void LoadButtonSkins() override;
    void ReskinAll(CGameTheme* theme) override;
    BOOL ApplySkin(int chatSkin) override;
    void SetSkinSwitch(int value) override { m_nSkinSwitch = value; }
    // What the table's windows read of the running game (MainFrameWindowData.cpp).
    int GetGameKind() override;
    DWORD GetRuleFlags() override;
    int GetWildTile() override;
    int GetMyChair() override;
    void GetFanList(const WinInfo* win, std::vector<FanItem>* list) override;
    CString GetPlayerName(int chair, BOOL full) override;
    DWORD GetPlayerStatus(int chair) override;
    // What belongs to the application, and the seat painter's two services
    // (MainFrameAppServices.cpp).
    BOOL IsNoStartSound() override;
    void SetErrorBoxFlag(int value) override;
    int ShowMessage(const char* text, int a, int b, int c, int d) override;
    void LeaveTable() override;
    // The table's own ways out ask for the close here; the close request's window message
    // alone, which any process can post, ends nothing.
    void PostCloseRequest();
    CToolTipObj* GetToolTip() override;
    void PostPlaySound(int kind, int index) override;
    BOOL DrawSeatAvatar(int chair, HDC hdc, int x, int y, int w, int h) override;
    void PostSeatWidget(int view, BOOL show) override;
    CString GetVersionText() override;
    BOOL ShowLoadingWindow(int kind) override;
    void CloseLoadingWindow() override;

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
    // The flying items of message 0xB011 (whole message words); holds further messages back
    // for the flight. Returns the flight's length in ms (0: nothing started).
    int ShowScoreAnims(const int* message);
    int ShowScoreAnims(const MessageHeader* message);
    // Keeps a copy of a score-animation message (0xB011) for timer 5 to play, at most three
    // waiting (offered: nothing queues one, as nothing starts timer 5).
    void QueueScoreAnims(const MessageHeader* message);
    // The copies waiting for timer 5, whole message words each.
    std::deque<std::vector<int>> m_queuedScoreAnims;
    // The other end-of-hand layout (every hand shown, a score row without a win record, the
    // result acknowledged with 1): offered, no message id leads here.
    void OnHandsShownMsg(MessageHeader* message);
    // One automatic play step in trustee mode: the win when the rules allow it and the win
    // button is up, else the discard the local player's hand chooses on its own turn, else a
    // pass when the pass button is up.
    void AutoPlayStep();
    // The chat control's user list shows every player's number.
    void UpdateChatScores();
    // A seat animation of kind 71 over the chair's portrait; its length in ms (0: none).
    int ShowSeatAnim(int chair, int imageIndex, int repeat);
    // The skin buttons' commands (169-184).
    void OnReadyCommand();
    void OnPassCommand();
    void OnWinCommand();
    void OnSkinChooserCommand();
    void OnWatchCommand();
    void OnSoundThemeCommand();
    void OnScreenshotCommand();
    void OnHelpCommand();
    // The help window's page of that scoring item (-1: the index page), when the window
    // exists.
    void ShowHelpPage(int fanIndex);
    void OnMaximizeCommand();
    void OpenServerLink() override;
    void OnSoundChooserCommand();
    void OnTrusteeCommand();
    void OnScoreCommand();
    // The chat control: every user's name entry; the first player (of the user count)
    // whose name equals the text, ignoring case; a line in a chair's balloon.
    void UpdateChatNames();
    CMahJongPlayer* FindPlayerByName(const char* name);
    void ShowChatBalloon(int chair, const char* text, int style);
    BOOL m_bChatCreated;
    BOOL m_bFirstChatSetup; // the skin switch sends the chat identity the first time
    // Clips the children out of a device context.
    void ExcludeChildWindows(CDC* dc);
    // A shown pop-up of the table brought in front of it and wholly onto the table's screen.
    void BringForward(CWnd* popup);
    // Each shown pop-up of the table (the choosers, the result, score, help and multiplier
    // windows).
    void BringPopupsForward();
    // The score window keeps its place from the table's middle when the table moves or
    // changes its size.
    void KeepScoreWindowOnTheTable();
    // Appends a separator and command 16 (string 2) to the system menu; FALSE without either.
    BOOL AddSystemMenuItem();
    // Forwards to the clock: stop (state 4), start (only with positive seconds).
    void StopClock();
    void StartClock(int state, int seconds);

    // Set to 1 once the table set-up (message 0xB021, sub-code 16) has run.
    int m_bSetupDone;
    CTableView m_tableView;
    // The score items of a hand's end: up to four a chair, item i on sprite i.
    CFlyingSprite m_flyingSprites[4];
    CHMDesCipher m_desCipher;
    CVODuvaRa m_chat; // the chat control's host, control id FRAME_CHAT_ID
    HACCEL m_hAccel;  // accelerator table 116
    CPPToolTip m_welcomeTip;
    char m_szServerLink[256]; // address text of message 0xB082
    CCtrlTimer* m_pClock;
    CAvartNull* m_pAvartNull[4];
    CHMAvatarHost* m_pAvatarHost[4]; // the seat objects, created by message 0xB066
    // Each seat's portrait as its avatar control painted it on the GUI thread; the seat painter
    // (animation thread) copies it under the table lock and never calls the control itself.
    struct SeatPortrait
    {
        HDC dc;
        HBITMAP bitmap;
        HGDIOBJ old;
        int width, height;
        BOOL asked; // a picture of another size has been asked for
    };
    SeatPortrait m_portrait[4] = {};
    // Under the table lock (or with the animation thread stopped).
    void FreePortrait(int chair);
    // GUI thread: the seat's portrait painted by its avatar host at that size.
    void MakePortrait(int chair, int width, int height);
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
    BOOL m_bResultHiddenForScore; // command 184 hid the result window
    // The middle of the table when it last moved or was laid out (the score window keeps its
    // place from it).
    POINT m_ptLaidOutCentre;
    // The pop-ups in the order they were last brought forward, the last on top: the order the
    // player sees them in (the system reorders a table's owned windows when it raises the table).
    std::vector<HWND> m_popupsRaised;
    BOOL m_bLaidOut;
    // The layout size the children were last placed for (a size change lays the table out
    // before the window takes the size, the children once it has it).
    CSize m_szChildrenLaidOut;

    // Socket call-backs (registered in OnCreate).
    void OnSocketClosed(DWORD reason);
    void DispatchMsg(MessageHeader* message);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    // Lays the table and its children out for the window's present size: always, or only when
    // the layout is of another size.
    void FitLayoutToWindow(BOOL always);
    // The table's layout for a size (and the pictures of its size class), the children left
    // where they are.
    void LayOutTableFor(int width, int height);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnClose();
    afx_msg LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSendFromThread(WPARAM wParam, LPARAM lParam);
    // Any of the frame's own request messages: runs every queued request, in order.
    afx_msg LRESULT OnFrameRequests(WPARAM wParam, LPARAM lParam);
    // The queued requests' handlers, run on the GUI thread.
    LRESULT OnSocketControl(WPARAM wParam, LPARAM lParam);
    LRESULT OnSeatRefresh(WPARAM wParam, LPARAM lParam);
    LRESULT OnPlaySoundMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnTurnEnding(WPARAM wParam, LPARAM lParam);
    LRESULT OnDealDone(WPARAM wParam, LPARAM lParam);
    LRESULT OnSeatWidget(WPARAM wParam, LPARAM lParam);
    LRESULT OnPortraitRequest(WPARAM wParam, LPARAM lParam);
    // Queues a request of this process (any thread) and wakes the GUI thread with its message.
    void PostFrameRequest(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL OnGuiThread();
    afx_msg LRESULT OnChatSent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnChatReceived(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* params);
    afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnMove(int x, int y);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnSkinButton(UINT nID);
    afx_msg LRESULT OnDisplayChange(WPARAM wParam, LPARAM lParam);

    void CreateButtons();
    void SetButtonImages();
    void SetButtonFrames();
    void ShowMaximizeState();
    BOOL CreateTableView();
    BOOL CreateChildren();
    BOOL CreateBalloons();
    void DestroyChildren();
    // TRUE when the chat control lets the frame close now (no chat control: TRUE).
    BOOL ChatAllowsClose();
    // The current window message comes from this process's own GUI thread.
    BOOL IsFromOwnThread();

    CMahJongClient* m_pGame;
    // The loading window a skin change shows (ShowLoadingWindow), NULL otherwise.
    CLoadingWnd* m_pSkinLoading = NULL;
    int m_nTableStage;
    int m_nSkinSwitch;
    int m_nControlSkin; // the style whose owner-draw skin is loaded
    int m_nLostSeconds;
    BOOL m_bLostPressed;
    DWORD m_dwCloseStart;
    BOOL m_bCloseRequested = FALSE; // set by PostCloseRequest: the table is really closing
    int m_nKeepAliveCount;
    int m_nRearmCount;
    // When the current hold of the server's messages must have ended at the latest (tick
    // count; 0: no hold). A hold whose release never comes (a flight cut before its end) is
    // lifted by the idle timer once this has passed, so the table never stops listening.
    std::atomic<DWORD> m_dwHoldDeadline{0};
    // The release timer ends the current hold (a delay's); an untimed hold cancels it.
    BOOL m_bReleaseTimed = FALSE;
    // The dealt hand's landing animation while it runs (0 once it has landed).
    std::atomic<DWORD> m_dwHandLanding{0};
    void ReleaseHeldMessages();
    static const DWORD kUntimedHoldMs = 20000;
    static const DWORD kTimedHoldGraceMs = 2000;
    // Sends that other threads of this process are handing over (see SendMsg).
    CRITICAL_SECTION m_handOverLock;
    std::vector<const MessageHeader*> m_handOvers;
    // Copies of messages a worker thread asked to send; sent by the GUI thread in order.
    std::deque<std::string> m_workerSends;
    // The frame's own requests from any thread of this process (PostFrameRequest).
    struct FrameRequest
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::deque<FrameRequest> m_requests;
    CRITICAL_SECTION m_queueLock; // both queues
    // A hold that has outlived its latest end is lifted (the idle and keep-alive timers).
    void LiftOverdueHold();

public:
    // ---- the frame's own timers and its pulse (FrameTimers.cpp)
    // A timer message is any process's to post: it acts only when the frame armed that timer
    // and the timer's time has come. Every timer of the frame's window is set and killed
    // through these two (they hide CWnd's), which keep the record the check reads (the one
    // record of the table's timers, table/TimerRecord.h, which the turn clock keeps too).
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = NULL);
    BOOL KillTimer(UINT_PTR id);
    // TRUE, and the tick counted, when the timer is armed and a tick of it is due that it has
    // not had yet.
    BOOL TakeTimerTick(UINT_PTR id);
    BOOL IsTimerArmed(UINT_PTR id);
    // What each timer does when its time comes (OnTimer and the pulse).
    void RunTimer(UINT_PTR id);
    // The table's timers (the keep-alive, the idle check, the release of held messages, the
    // turn clock and the others) are window timers, whose messages come only when no posted
    // message waits: another process posting without end would hold them back. A thread of
    // the frame watches the record of armed timers and, when one is late, raises the frame's
    // pulse; the message loops run it between two messages they take (RunPulseIfDue: the
    // program's loops from PreTranslateHook, the system's own modal loops through a message
    // filter hook), where the timers' and the socket's own messages would have run: the late
    // timers, the frame's queued requests and the socket's reading that waits behind the
    // posted notices. Never inside the handling of a message: a server message is handled
    // whole before the next is read.
    void RunPulseIfDue();
    void RunPulse();
    void StartPulse();
    void StopPulse();
    static DWORD WINAPI PulseThread(void* param);
    HANDLE m_hPulseThread = NULL;
    HANDLE m_hPulseStop = NULL;
    std::atomic<LONG> m_nPulsePending{0};
    // Timer ticks the pulse ran and timer messages refused (tests read them).
    int m_nPulsedTicks = 0;
    int m_nRefusedTicks = 0;
    DWORD m_dwRefusedLogged = 0; // when a refused tick was last logged

    // ---- window commands: minimise, maximise, restore (buttons and system menu)
    // A window command is applied at once, unless one was applied a moment ago: then it waits
    // (timer 13) and the commands that come meanwhile fold into one, the last deciding, a
    // maximise toggle counted from the state the waiting one leads to. However many another
    // process posts, the table lays itself out at most a few times a second, and its timers
    // (keep-alive included) and the server's messages keep their turn.
public:
    enum WindowCommand
    {
        WINDOW_NONE,
        WINDOW_MINIMIZE,
        WINDOW_MAXIMIZE,
        WINDOW_NORMAL,
        WINDOW_TOGGLE, // the maximise button: maximise, or restore a maximised table
    };
    void RequestWindowCommand(WindowCommand command);
    // Window commands applied so far (tests read it).
    int m_nWindowCommandsApplied = 0;

    // ---- the skin buttons' commands (MainFrameCommands.cpp): a command whose run has not
    // ended (its dialog is open) is not run again inside itself. The table's own commands
    // (RunCommand) run as they come.
    void RequestSkinCommand(int index);
    void RunSkinCommand(int index);
    struct CommandFold
    {
        BOOL running = FALSE;
    };
    CommandFold m_commandFold[FRAME_BUTTON_COUNT];
    BOOL m_bOwnCommand = FALSE; // RunCommand's command is being handled

protected:
    void ApplyWindowCommand();
    void MaximizeToWorkArea();
    void RestoreToNormal();
    WindowCommand m_pendingWindow = WINDOW_NONE;
    DWORD m_dwWindowApplied = 0; // tick count of the last applied command (0: none yet)
    DWORD m_dwWindowCost = 0;    // how long it took

    // ---- player input, seat requests and avatar menu
public:
    // A handler of routed mouse events: (event bit, key flags, x, y) in client pixels.
    typedef void (CMainFrame::*MouseHandler)(UINT event, UINT flags, int x, int y);
    enum
    {
        MOUSE_MOVE = 1,
        MOUSE_LDOWN = 2,
        MOUSE_LUP = 4,
        MOUSE_LDBLCLK = 8,
        MOUSE_RDOWN = 16,
        MOUSE_RUP = 32,
        MOUSE_RDBLCLK = 64,
        MOUSE_EVENT_COUNT = 7,
        CLAIM_WIDGET_COUNT = 7,
        CLAIM_NONE = 255,
    };
    // Installs the handler for every event whose bit is set in mask (NULL empties them).
    void SetMouseHandler(MouseHandler handler, UINT mask);
    // Calls the handler of the lowest set event bit; nothing when it has none.
    void RouteMouseEvent(UINT event, UINT flags, int x, int y);
    void OnPlayMouse(UINT event, UINT flags, int x, int y);
    void OnClaimMouse(UINT event, UINT flags, int x, int y);
    void OnReadyMouse(UINT event, UINT flags, int x, int y);
    void DiscardTile(CMahjongClientTile* tile) override;
    void ShowClaimChoices(const MeldInfo* options, int count) override;
    void OnClaimChoice(int index) override;
    // Command 172: the ready declaration on the player's own turn, the options reply otherwise.
    void OnOptionCommand();
    // The ready-hint panel over the highlighted tile; DrawTileHint is its service name.
    void DrawReadyHint(CDC* dc);
    void DrawTileHint(CDC* dc) override { DrawReadyHint(dc); }
    void DrawClaimChoices(CDC* dc) override;
    void SetPopupText(const char* text, BOOL withLabel) override;
    void ShowPopupText(const char* text) { SetPopupText(text, FALSE); }
    // Back to play mode: no claim offered, ready mode off, buttons 1-3 hidden.
    void ResetRequestState();
    // The view position (0-3) whose seat area holds the client point, -1 for none.
    int SeatAreaAt(int x, int y);
    // Moves the hand tile that waited for the hover delay (timer 5005).
    void ApplyPendingHover();

    void ShowAvatarMenu(int view, BOOL kick, BOOL sit, BOOL watch) override;
    void OnKickPlayer(int chair) override;
    void OnSitDown(int chair) override;
    void OnWatchPlayer(int chair) override;
    void OnChatKickEvent(const char* name);
    // Events of the controls the frame hosts: the chat control's event 2 names a user to kick.
    void OnControlEvent(CWnd* pControl, UINT nID, DISPID dispid, DISPPARAMS* pParams) override;
    BOOL SendKickRequest(const char* name);
    BOOL SendSeatRequest(int chair, int watch);
    void ShowSeatChangeText(BOOL watching);
    void OpenLinkA() override;
    void OpenLinkB() override;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // The system menu's about item (16) shows the about box; FALSE for other commands.
    BOOL OnSysCommand(UINT id, LPARAM lParam);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnNcLButtonDblClk(UINT hitTest, CPoint point);
    void OnNcLButtonDown(UINT hitTest, CPoint point);
    void OnNcPaint();
    // The caption drag: a press on the caption strip holds the pointer; the table follows it
    // once it has moved past the drag threshold with the button held, and stops at the release
    // (or when the frame loses the pointer). A click moves nothing. The window manager is not
    // asked to move the table: a move it starts for a press already released never ends.
    void BeginCaptionDrag(POINT screen);
    // A pointer message while the caption is held: (the pointer on the screen, button still
    // held). TRUE while the drag goes on.
    BOOL FollowCaptionDrag(POINT screen, BOOL held);
    // Whether the primary mouse button is down now (not as a message says).
    static BOOL PrimaryButtonDown();
    void EndCaptionDrag();
    BOOL m_bCaptionHeld = FALSE;
    BOOL m_bCaptionMoved = FALSE;
    POINT m_ptCaptionPress = {0, 0};
    POINT m_ptWindowAtPress = {0, 0};
    // The system menu (the caption's icon, Alt+Space): shown where the icon is, its choice
    // posted as a system command once the menu has gone. Nothing while one is open.
    void ShowSystemMenu();
    BOOL m_bSystemMenuOpen = FALSE;
    // A modal loop of the frame's own runs: a box that disabled the table (the about box, a
    // question) or the system menu.
    BOOL InOwnModalLoop();
    // The border colour for a SkinBack value.
    static COLORREF BorderColour(DWORD skinBack);

    // Offer state.
    MouseHandler m_mouseHandlers[MOUSE_EVENT_COUNT] = {&CMainFrame::OnPlayMouse,
                                                       &CMainFrame::OnPlayMouse};
    int m_nHoverClaim = CLAIM_NONE;
    CMahjongClientTile* m_pHighlightTile = NULL;
    CMahjongClientTile* m_pHoverTile = NULL;
    DWORD m_dwLastMove = 0;
    BOOL m_bReadyMode = FALSE;
    DWORD m_dwLastSeatClick = 0;
    BOOL m_bSeatClicked = FALSE;
    std::unique_ptr<CMahjongClientTile> m_pHintTile[2];
    // The ready options of ready mode: per discard, at most two waits, the likeliest first.
    std::vector<TingInfo> m_readyOptions;
    // The option pop-up's text and label switch (NULL text: hidden).
    CString m_strPopupText;
    BOOL m_bPopupShown = FALSE;
    BOOL m_bPopupLabel = FALSE;
    // The option pop-up beside the ready button: made with the frame, its two boxes fill
    // words 5 and 6 of the ready reply 0xB018.
    CDlgOptionPopup* m_pOptionPopup = NULL;
    BOOL CreateOptionPopup();
    void DestroyOptionPopup();
    // Words 5 and 6 (header words first) of a 0xB018 reply from the pop-up's boxes.
    void ReadPopupOptions(DWORD* reply);
    // The win and pass buttons shown when ready mode began (shown again when it ends).
    BOOL m_bReadyHidWin = FALSE;
    BOOL m_bReadyHidPass = FALSE;
    // The time (milliseconds) of the last press on the non-client area, 0 before any: the
    // seconds until the next size change may be lost to the turn clock (the clock takes no
    // more than its own ticks are behind).
    DWORD m_dwNcPressTicks = 0;
    void MeasureLostSeconds();
    // Steps of the repaint burst after a table state (timer 3).
    int m_nRepaintSteps = 0;
    // Test seam: the millisecond clock of the input timings (NULL: GetTickCount).
    DWORD (*m_pfnTickCount)() = NULL;

protected:
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT flags, CPoint point);
    DWORD InputTicks();
    // A click outside the skin chooser's area hides it.
    void HideSkinChooserOutside(CPoint point);
    // Marks or clears (NULL) tile codes in the local hand.
    void MarkHandTiles(const int* codes, int count);
    CMahjongClientPlayer* InputPlayer();
    BOOL GeneralBalloonShown();
    void InvalidateMiddle();

    DECLARE_MESSAGE_MAP()

    // ---- server messages
public:
    // The handlers of the server's messages, one per id, reached only through DispatchMsg
    // (shell/frame/FrameDispatch.h holds the id table with each id's checks).
    void OnAdInfo(MessageHeader* message);             // 0x205
    void OnPlayerOffline(MessageHeader* message);      // 0x229
    void OnPlayerBack(MessageHeader* message);         // 0x22A
    void OnQuerySettings(MessageHeader* message);      // 0x23A
    void OnBeanShortage(MessageHeader* message);       // 0x23B
    void OnExchangeNotice(MessageHeader* message);     // 0x23D
    void OnPlayerNotice(MessageHeader* message);       // 0x23E
    void OnTableInfo(MessageHeader* message);          // 0x241
    void OnPlayerLeft(MessageHeader* message);         // 0x250
    void OnCreateGame(MessageHeader* message);         // 0xB001
    void OnGameRule(MessageHeader* message);           // 0xB002
    void OnFanTree(MessageHeader* message);            // 0xB004
    void OnSeatOrder(MessageHeader* message);          // 0xB005
    void OnSetWind(MessageHeader* message);            // 0xB006
    void OnHandResult(MessageHeader* message);         // 0xB008
    void OnLeaveParams(MessageHeader* message);        // 0xB009
    void OnMultipleScore(MessageHeader* message);      // 0xB00A
    void OnSeatAnim(MessageHeader* message);           // 0xB00B
    void OnNewHand(MessageHeader* message);            // 0xB010
    void OnScoreAnims(MessageHeader* message);         // 0xB011
    void OnDeal(MessageHeader* message);               // 0xB012
    void OnReqRequest(MessageHeader* message);         // 0xB014
    void OnChangeFlower(MessageHeader* message);       // 0xB015
    void OnDiscard(MessageHeader* message);            // 0xB016
    void OnDrawTile(MessageHeader* message);           // 0xB017
    void OnPlayerAction(MessageHeader* message);       // 0xB018
    void OnChi(MessageHeader* message);                // 0xB019
    void OnPeng(MessageHeader* message);               // 0xB01A
    void OnGang(MessageHeader* message);               // 0xB01B
    void OnGameState(MessageHeader* message);          // 0xB01D
    void OnSeatEffect(MessageHeader* message);         // 0xB020
    void OnGameEvent(MessageHeader* message);          // 0xB021
    void OnPlayerValue(MessageHeader* message);        // 0xB022
    void OnDelayMsg(MessageHeader* message);           // 0xB023
    void OnTileHighlight(MessageHeader* message);      // 0xB060
    void OnPlayerToggle(MessageHeader* message);       // 0xB062
    void OnCreateAvatars(MessageHeader* message);      // 0xB066
    void OnViewPositions(MessageHeader* message);      // 0xB067
    void OnMyValue(MessageHeader* message);            // 0xB068
    void OnLookOnMode(MessageHeader* message);         // 0xB069
    void OnServerLink(MessageHeader* message);         // 0xB082
    void OnGameData(MessageHeader* message);           // 0xB0A0
    void OnFangfeng(MessageHeader* message);           // 0xB0A1
    void OnBuFeng(MessageHeader* message);             // 0xB0A2
    void OnSoundCommand(MessageHeader* message);       // 0x66100
    void OnChangeSeatReply(MessageHeader* message);    // 0x800001AB
    void OnTrusteeQuitMsg(MessageHeader* message);     // 0x8000021A
    void OnTrusteeStateMsg(MessageHeader* message);    // 0x8000021B
    void OnExchangeReply(MessageHeader* message);      // 0x8000023C
    void OnTableInfoReply(MessageHeader* message);     // 0x80000242
    void OnReadyReply(MessageHeader* message);         // 0x8000B003
    void OnHandTiles(MessageHeader* message);          // 0x8000B007
    void OnMultipleScoreReply(MessageHeader* message); // 0x8000B00A
    void OnReqReply(MessageHeader* message);           // 0x8000B014
    void OnWinReply(MessageHeader* message);           // 0x8000B01C
    void OnAllowance(MessageHeader* message);          // 0x8000B032
    void OnWildcardTile(MessageHeader* message);       // 0x8000B091
    void OnWildcardTiles(MessageHeader* message);      // 0x8000B092
    void OnIgnoredMsg(MessageHeader*) {}

    // The table set-up (0xB021 sub-code 16).
    void OnReqBaseInfo();
    // The claim cartoon of a chow (1), pong (2) or kong (3) over a player's seat.
    void ShowClaimCartoon(int chair, int kind, int unused);
    // A claim took the last discard: its marker at the discarder's seat is hidden.
    void ClaimTookDiscard(CMahJongTile* claimed);
    // The message the checks refused: counted and logged.
    void RefuseServerMessage(const MessageHeader* message, const char* why);
    // Removes the win cartoons from the table view and empties both lists.
    void RemoveWinCartoons();
    // The local player's seat of the game object (NULL before the game).
    CMahjongClientPlayer* MyPlayer();
    // The skin button of a command (169-184) and what the handlers set on it.
    CSkinButton& CommandButton(UINT command);
    void EnableCommand(UINT command, BOOL enable);
    void SetButtonFrames(UINT command, BOOL upper); // state frames 4-7 (upper) or 0-3
    void SetButtonTip(UINT command, UINT stringId);
    // Runs a command of the frame as its button would.
    void RunCommand(UINT command);
    // The hand's discard key from the message's 27 words at body offset at; FALSE (and no key
    // in use) when they are missing or refused.
    BOOL SetDiscardKey(const MessageHeader* message, DWORD at);
    void DestroyAvatarHost(int chair);
    // Players the handlers walk: the user count, bounded by the game's players.
    int HandlerUserCount();
    // Counts a tile that became visible, unless the player's hand was visible already.
    void CountSeen(int chair, CMahJongTile* tile);
    // Plays a voice of a chair's player (its voice word, the settings' language).
    void PlayVoice(int chair, int kind, int index);
    // The meld-choice widgets hidden.
    void HideMeldChoices();
    // The marked discard loses its mark.
    void ClearMarkedDiscard();
    // The player whose zero-terminated name (20 bytes) is at body offset at, among the users.
    CMahjongClientPlayer* PlayerNamedAt(const MessageHeader* message, DWORD at);
    // The name at body offset 0.
    std::string NameText(const MessageHeader* message);
    // A bold red system line in the chat control.
    void AddSystemLine(const char* text);
    // The chat control set up again for the seat (name: the watched player's, "" none).
    void ResetChatControl(const char* name);

    // The discard key table is in place (a failed table leaves none in use).
    BOOL m_bDesKeyValid = FALSE;
    // The discard that came with a ready declaration, until the next discard or the hand's end.
    CMahjongClientTile* m_pMarkedDiscard = nullptr;
    // The win cartoons added by the win reply, started by 0xB021 sub-code 17.
    std::vector<DWORD> m_winCartoonIds;
    std::vector<AnimEntry> m_winCartoons;
    DWORD m_dwLastWinCartoon = 0;
    // View of the last seat effect (drawn by the animation call-back).
    int m_nSeatEffectView = 0;
    // Hands played since the table came (the score window's round).
    int m_nRound = 0;
    // An onlooker adds score rows too (0xB021 sub-code 5).
    BOOL m_bOnlookerScores = FALSE;
    // Messages refused by the checks so far (tests read it).
    int m_nRefused = 0;

    // ---- seat-window events and the chat list's refresh
public:
    // The seat-window interface (the platform's sound object calls it).
    int WINAPI OnSeatWndEvent(int code, DWORD flags, const void* item) override;
    // WM_COMMAND with this whole word refreshes the chat control's player list.
    static const int FRAME_COMMAND_CHAT_REFRESH = -100;
};
