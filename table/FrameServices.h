// What the game, table and network code use of the application object and the table frame.
//
// The table code never reaches the frame or the application directly: it calls the
// services below through GetFrameServices(). The real frame and application implement them;
// tests install a recording double (tests/support/RecordingFrame.h), so the table code runs
// without any window. Every service is pure: the frame, and any double, implements each
// one, so a service the frame forgets is a compile error rather than a silent no-op.
//
// The frame's send interface (IFrameSender) is a separate base with one operation, so that
// the game object can hold it by itself (it is handed over as word 9 of the game's set-up
// record) without knowing the rest of the frame.
#pragma once

#include <windows.h>

#include "afx.h"
#include "table/AppSettings.h"
#include "rules/JudgeRecords.h"

#include <vector>

struct AnimEntry;
struct MeldInfo;
struct MessageHeader;
class CDC;
class CGameTheme;
class CHMAvatarHost;
class CMahJongClient;
class CMahJongSocket;
class CMahjongClientTile;
class CTableView;
class CToolTipObj;
class ITableGame;
struct LaunchInfo;

// Window messages posted to the frame by code that runs on other threads.
const UINT WM_FRAME_SOCKET_CONTROL = WM_USER + 1000; // wParam 0 suspends, 1 resumes dispatch
const UINT WM_FRAME_PLAY_SOUND = WM_USER + 1001;     // wParam kind, lParam index

// Repaint layers for IFrameServices::Invalidate.
const DWORD LAYER_ANIMATION = 0x20000000; // the animation layer
const DWORD LAYER_MIDDLE = 0x40000000;    // the middle layer and above
const DWORD LAYER_ALL = 0x80000000;       // the whole table

class IFrameSender
{
public:
    // Frames and sends a message (header and body); unused is not read. In look-on mode
    // only the seat-change request 0x1AB is sent, everything else is dropped with FALSE.
    // A failed send is retried. Callable from the GUI thread and from the deal thread.
    virtual BOOL SendMsg(const MessageHeader* message, DWORD unused) = 0;

protected:
    ~IFrameSender() {}
};

class IFrameServices : public IFrameSender
{
public:
    // ---- application -----------------------------------------------------------------
    // Nonzero when the local user watches from an onlooker's place.
    virtual BOOL IsLookOn() = 0;
    // The frame's window (NULL before it exists).
    virtual HWND GetMainWindow() = 0;
    // The platform's sound object, NULL unless it was created.
    virtual void* GetSoundObject() = 0;
    // Creates the platform's sound object when the platform is new enough and none exists.
    virtual void CreateSound() = 0;
    // Number of users at the table.
    virtual int GetUserCount() = 0;
    // The user's settings block; changes are kept in memory and saved at exit.
    virtual AppSettings* GetSettings() = 0;
    virtual CGameTheme* GetTheme() = 0;
    virtual CMahJongSocket* GetSocket() = 0;
    // The registry profile of the game (section and entry under the profile key).
    virtual UINT GetProfileInt(const char* section, const char* entry, int defaultValue) = 0;
    virtual CString GetProfileString(const char* section, const char* entry,
                                     const char* defaultValue) = 0;
    virtual BOOL WriteProfileString(const char* section, const char* entry, const char* value) = 0;
    // Switches the profile name the three calls above use; returns the previous one.
    virtual CString SetProfileName(const char* name) = 0;
    // TRUE when the frame uses the small layout.
    virtual BOOL IsMainWndSmall() = 0;
    // Plays a WAVE resource of the resource module through the sound-effect object when
    // sound effects are on (stopping the current one); nothing when they are off.
    virtual void PlayResourceSound(UINT resourceId) = 0;

    // ---- table frame: state ----------------------------------------------------------
    // The running game's client object, NULL before the game opens. GUI and animation thread.
    virtual CMahJongClient* GetMahJongObj() = 0;
    virtual CTableView* GetTableView() = 0;
    // The avatar host of a chair (0-3), or NULL.
    virtual CHMAvatarHost* GetSeatObject(int chair) = 0;
    // The view position (0-3, 3 the local player) of the player in a chair.
    virtual int GetPlayerView(int chair) = 0;
    // The table stage word of the last stage message, -1 before any.
    virtual int GetTableStage() = 0;
    // Reads and clears the whole seconds lost to a non-client mouse press and its flag.
    virtual void TakeLostSeconds(int* seconds, BOOL* pressed) = 0;

    // ---- table frame: sending ----------------------------------------------------------
    virtual BOOL SendToServer(const MessageHeader* message) = 0;
    // Ends the pending request on the table (clock, highlights, claim widgets, buttons,
    // mouse handler), then sends the message.
    virtual BOOL SendRequest(const MessageHeader* message) = 0;
    // Discards the tile when the pending request allows it (tile may be NULL: nothing).
    virtual void DiscardTile(CMahjongClientTile* tile) = 0;
    // Sends the claim of a meld-choice widget.
    virtual void OnClaimChoice(int index) = 0;
    // Asks the server to play for the local user (not in look-on mode or while busy).
    virtual void SendTrusteeRequest() = 0;
    virtual void OnKickPlayer(int chair) = 0;
    virtual void OnSitDown(int chair) = 0;
    virtual void OnWatchPlayer(int chair) = 0;

    // ---- table frame: pacing of server messages ------------------------------------------
    // Holds received server messages back for that time (a new call replaces the old time).
    virtual void DelayMessages(int milliseconds) = 0;
    // 0 suspends the processing of received server messages, nonzero resumes it; any thread.
    // From another thread than the GUI thread it only posts WM_FRAME_SOCKET_CONTROL.
    virtual void SetSocketDispatch(BOOL on) = 0;

    // ---- table frame: animation, drawing and sound -----------------------------------
    // Adds an animation (not started) to the table view's table; may change the request's
    // frame count in place first (AdjustAnimRequest of table/AnimTable.h with the settings'
    // EnableAnimate). Returns the entry id, 0 when the table is full.
    virtual DWORD AddAnim(AnimEntry* request) = 0;
    virtual BOOL StartAnim(DWORD id) = 0;
    // Marks repaint layers dirty (LAYER_*). Any thread, never waits.
    virtual void Invalidate(DWORD layers) = 0;
    // Redraws the empty-seat windows shortly after a flipped frame. Called on the animation
    // thread: it only posts (the frame sets its timer on the GUI thread).
    virtual void StartSeatRefresh() = 0;
    // Drawn by the table view's middle layer.
    virtual void DrawClaimChoices(CDC* dc) = 0;
    virtual void DrawTileHint(CDC* dc) = 0;
    // Copies the table view's back buffer under a rectangle of the frame's client area into
    // dc at (0, 0); FALSE when there is no table view yet.
    virtual BOOL CopyTableBackground(HDC dc, const RECT& frameRect) = 0;
    // Plays a sound when sound is on, the program is in front and the socket is open.
    // Callable from the GUI thread and from the deal thread.
    virtual BOOL PlaySound(int kind, int index, int variant, int theme, int flag) = 0;

    // ---- table frame: widgets -------------------------------------------------------------
    // Shows and enables (TRUE) or hides and disables action button index (1 pass, 2 win,
    // 3 ready).
    virtual void ShowButton(int index, BOOL show) = 0;
    // Shows the option pop-up with the text (NULL hides it).
    virtual void SetPopupText(const char* text, BOOL withLabel) = 0;
    // Offers claim choices (records of 13 words).
    virtual void ShowClaimChoices(const MeldInfo* options, int count) = 0;
    virtual void FlashIfInactive() = 0;
    virtual void ShowAvatarMenu(int view, BOOL kick, BOOL sit, BOOL watch) = 0;

    // ---- table frame: skins ------------------------------------------------------------
    virtual void LoadButtonSkins() = 0;
    virtual void ReskinAll(CGameTheme* theme) = 0;
    // FALSE when the controls' skin of the chosen style did not load (the previous one stays).
    virtual BOOL ApplySkin(int reserved) = 0;
    // The skin-switch value: 200 makes the next ApplySkin re-apply an unchanged skin.
    virtual void SetSkinSwitch(int value) = 0;

    // ---- table windows -----------------------------------------------------------------
    // What the result, score, multiplier and message windows read of the running game; before
    // a game opens the frame answers 0, an empty list, an empty name.
    virtual int GetGameKind() = 0;    // 1-6
    virtual DWORD GetRuleFlags() = 0; // the game's option word
    virtual int GetWildTile() = 0;    // the current wild tile code, 0 none
    virtual int GetMyChair() = 0;     // the launch seat modulo 4
    // The displayed fans of a win record, as the game object lists them.
    virtual void GetFanList(const WinInfo* win, std::vector<FanItem>* list) = 0;
    // A player's display name (full: with the second name) and status word, chair 0-3.
    virtual CString GetPlayerName(int chair, BOOL full) = 0;
    virtual DWORD GetPlayerStatus(int chair) = 0;
    // The launch record's no-start-sound flag.
    virtual BOOL IsNoStartSound() = 0;
    // The frame's link commands 189, 190 and 191.
    virtual void OpenLinkA() = 0;
    virtual void OpenServerLink() = 0;
    virtual void OpenLinkB() = 0;
    // The message function's error-box flag (0: later connection errors show nothing).
    virtual void SetErrorBoxFlag(int value) = 0;
    // Shows a text in the game's skinned message box over the frame and returns its answer
    // (1 OK, 2 cancel): a = 1 asks a question (OK / Cancel); b, c a server text's type and help
    // value; d = 1 a trustee notice. Modal, GUI thread.
    virtual int ShowMessage(const char* text, int a, int b, int c, int d) = 0;
    // Leaves the table: the socket's leave message, then the close request 0x812C to the frame.
    virtual void LeaveTable() = 0;
    // The application's tooltip object (NULL when there is none).
    virtual CToolTipObj* GetToolTip() = 0;

    // ---- table play ----------------------------------------------------------------------
    // What the table view and the seats read of the running client game, NULL before the
    // game opens. GUI and animation thread.
    virtual ITableGame* GetTableGame() = 0;
    // Any thread, never waits: posts WM_FRAME_PLAY_SOUND (kind, index) to the frame, whose
    // handler plays it on the GUI thread. The animation thread plays sounds only this way.
    virtual void PostPlaySound(int kind, int index) = 0;
    // Draws the avatar of a chair into (x, y, w, h) of hdc through the frame's avatar object;
    // FALSE when there is none. Called by the seat panel painter on the animation thread,
    // under the animation table's lock.
    virtual BOOL DrawSeatAvatar(int chair, HDC hdc, int x, int y, int w, int h) = 0;
    // Shows (TRUE) or hides the empty-seat widget of a view. Called while the background
    // layer paints, on the animation thread: the frame posts the change to itself.
    virtual void PostSeatWidget(int view, BOOL show) = 0;
    // The program's version text ("%d.%02d.%d.%d") for the table's title line.
    virtual CString GetVersionText() = 0;
    // The lobby's launch record, NULL when there is none.
    virtual const LaunchInfo* GetLaunchInfo() = 0;
    // Sends a message for code running on another thread than the GUI thread (the deal
    // thread): the frame copies it and sends it from the GUI thread.
    virtual BOOL SendFromWorker(const MessageHeader* message) = 0;

    // ---- skin chooser --------------------------------------------------------------------
    // Shows the loading window of that kind while a skin change runs; FALSE when it cannot be
    // made. CloseLoadingWindow destroys it.
    virtual BOOL ShowLoadingWindow(int kind) = 0;
    virtual void CloseLoadingWindow() = 0;

protected:
    ~IFrameServices() {}
};

namespace frame_services_detail
{
inline IFrameServices* volatile g_pFrameServices = nullptr;
}

// The installed services, NULL when none (before the frame exists, or in a test without
// a double).
inline IFrameServices* GetFrameServices()
{
    return frame_services_detail::g_pFrameServices;
}

// Installs the services; returns the previous ones.
inline IFrameServices* SetFrameServices(IFrameServices* services)
{
    IFrameServices* previous = frame_services_detail::g_pFrameServices;
    frame_services_detail::g_pFrameServices = services;
    return previous;
}
