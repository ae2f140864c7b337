// A recording stand-in for the frame and application services.
//
// Every call is recorded with its arguments, in order, as a Call and as a short text such as
// "ShowButton(1, 1)". Messages handed to the send operations are copied (header and body), so
// a test can read them after the caller has freed its buffer. Results are scripted through
// the public fields. Calls may come from several threads (the deal thread sends and plays
// sounds); recording is locked.
//
//   CRecordingFrame frame;
//   FrameServicesScope installed(&frame);
//   frame.lookOn = TRUE;
//   ... code under test ...
//   EXPECT_EQ(frame.Texts(), (std::vector<std::string>{"ShowButton(1, 1)", "Invalidate(0x40000000)"}));
#pragma once

#include "table/FrameServices.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CRecordingFrame : public IFrameServices
{
public:
    struct Call
    {
        std::string name;
        std::vector<long long> args;  // integer arguments in order (pointers as values)
        std::string text;             // text argument, if any
        std::vector<BYTE> message;    // copy of a sent message: header and body
        std::vector<DWORD> words;     // copy of the records handed over (claim choices)
        std::string Describe() const; // "Name(arg, arg, ...)" as in Texts()
    };

    CRecordingFrame();
    virtual ~CRecordingFrame();

    // ---- what was called ----
    std::vector<Call> Calls() const;
    std::vector<Call> Calls(const std::string& name) const;
    std::vector<std::string> Texts() const;
    int Count(const std::string& name) const;
    // The last call of that name (an empty call, name "", when there is none).
    Call Last(const std::string& name) const;
    void Clear();

    // Id, body length and body of a recorded message (a reply has a status word after the
    // length; status is 0 otherwise).
    static DWORD MessageId(const Call& call);
    static DWORD MessageStatus(const Call& call);
    static std::vector<BYTE> MessageBody(const Call& call);

    // ---- scripted results ----
    BOOL sendResult = TRUE; // SendMsg, SendToServer, SendRequest
    BOOL lookOn = FALSE;
    HWND mainWindow = NULL;
    void* soundObject = nullptr;
    int userCount = 4;
    AppSettings settings; // defaults: sound, animation, theme sound and voices on
    CGameTheme* theme = nullptr;
    CMahJongSocket* socket = nullptr;
    BOOL mainWndSmall = FALSE;
    CMahJongClient* mahJongObj = nullptr;
    CTableView* tableView = nullptr;
    CHMAvatarHost* seatObjects[4] = {};
    int playerViews[4] = {0, 1, 2, 3}; // view of each chair
    int tableStage = -1;
    int lostSeconds = 0;
    BOOL lostPressed = FALSE;
    BOOL tableFull = FALSE; // AddAnim returns 0
    BOOL startAnimResult = TRUE;
    BOOL playSoundResult = TRUE;
    // CopyTableBackground fills the rectangle with this colour (-1: returns FALSE).
    COLORREF tableBackground = (COLORREF)-1;
    // Table play: the running game as the table sees it, the version text and the launch
    // record (NULL: none).
    ITableGame* tableGame = nullptr;
    CString versionText;
    const LaunchInfo* launchInfo = nullptr;
    // When set, AddAnim and StartAnim are also handed to these (a test forwards them to a real
    // animation table); AddAnim then returns what the hook returns.
    std::function<DWORD(AnimEntry*)> addAnimHook;
    std::function<BOOL(DWORD)> startAnimHook;
    // DrawSeatAvatar paints a portrait through this when set (the frame's avatar host does it
    // in the program); FALSE without it.
    std::function<BOOL(int chair, HDC hdc, int x, int y, int w, int h)> drawAvatarHook;
    // Profile values by "section\entry"; WriteProfileString stores into it.
    std::map<std::string, std::string> profile;
    std::string profileName = "Game";

    // ---- IFrameServices ----
    BOOL SendMsg(const MessageHeader* message, DWORD unused) override;
    BOOL IsLookOn() override;
    HWND GetMainWindow() override;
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
    CMahJongClient* GetMahJongObj() override;
    CTableView* GetTableView() override;
    CHMAvatarHost* GetSeatObject(int chair) override;
    int GetPlayerView(int chair) override;
    int GetTableStage() override;
    void TakeLostSeconds(int* seconds, BOOL* pressed) override;
    BOOL SendToServer(const MessageHeader* message) override;
    BOOL SendRequest(const MessageHeader* message) override;
    void DiscardTile(CMahjongClientTile* tile) override;
    void OnClaimChoice(int index) override;
    void SendTrusteeRequest() override;
    void OnKickPlayer(int chair) override;
    void OnSitDown(int chair) override;
    void OnWatchPlayer(int chair) override;
    void DelayMessages(int milliseconds) override;
    void SetSocketDispatch(BOOL on) override;
    DWORD AddAnim(AnimEntry* request) override;
    BOOL StartAnim(DWORD id) override;
    void Invalidate(DWORD layers) override;
    void StartSeatRefresh() override;
    void DrawClaimChoices(CDC* dc) override;
    void DrawTileHint(CDC* dc) override;
    BOOL CopyTableBackground(HDC dc, const RECT& frameRect) override;
    BOOL PlaySound(int kind, int index, int variant, int theme, int flag) override;
    void ShowButton(int index, BOOL show) override;
    void SetPopupText(const char* text, BOOL withLabel) override;
    void ShowClaimChoices(const MeldInfo* options, int count) override;
    void FlashIfInactive() override;
    void ShowAvatarMenu(int view, BOOL kick, BOOL sit, BOOL watch) override;
    void LoadButtonSkins() override;
    void ReskinAll(CGameTheme* theme) override;
    BOOL ApplySkin(int reserved) override;
    void SetSkinSwitch(int value) override;
    ITableGame* GetTableGame() override;
    void PostPlaySound(int kind, int index) override;
    void PostSeatWidget(int view, BOOL show) override;
    CString GetVersionText() override;
    const LaunchInfo* GetLaunchInfo() override;
    BOOL SendFromWorker(const MessageHeader* message) override;
    // Without drawAvatarHook, DrawSeatAvatar fills the rectangle with this colour (-1: no
    // avatar, returns FALSE).
    COLORREF seatAvatarColour = (COLORREF)-1;
    BOOL DrawSeatAvatar(int chair, HDC hdc, int x, int y, int w, int h) override;
    BOOL loadingWindowResult = TRUE;
    BOOL ShowLoadingWindow(int kind) override;
    void CloseLoadingWindow() override;

    // ---- table windows ----
    int gameKind = 3;
    DWORD ruleFlags = 0;
    int wildTile = 0;
    int myChair = 0;
    std::vector<FanItem> fanList; // what GetFanList answers
    std::string playerNames[4] = {"east", "south", "west", "north"};
    DWORD playerStatus[4] = {};
    BOOL noStartSound = FALSE;
    int GetGameKind() override;
    DWORD GetRuleFlags() override;
    int GetWildTile() override;
    int GetMyChair() override;
    void GetFanList(const WinInfo* win, std::vector<FanItem>* list) override;
    CString GetPlayerName(int chair, BOOL full) override;
    DWORD GetPlayerStatus(int chair) override;
    BOOL IsNoStartSound() override;
    void OpenLinkA() override;
    void OpenServerLink() override;
    void OpenLinkB() override;
    void SetErrorBoxFlag(int value) override;
    int messageAnswer = 1; // what ShowMessage answers (1 OK, 2 cancel)
    int ShowMessage(const char* text, int a, int b, int c, int d) override;
    void LeaveTable() override;
    CToolTipObj* toolTip = nullptr;
    CToolTipObj* GetToolTip() override { return toolTip; }

private:
    void Record(const char* name, std::initializer_list<long long> args, const char* text = nullptr,
                const MessageHeader* message = nullptr, const DWORD* words = nullptr,
                size_t wordCount = 0);

    mutable std::mutex m_lock;
    std::vector<Call> m_calls;
    DWORD m_nextAnimId = 1;
};

// Installs services for one scope and restores the previous ones.
class FrameServicesScope
{
public:
    explicit FrameServicesScope(IFrameServices* services) : m_previous(SetFrameServices(services))
    {
    }
    ~FrameServicesScope() { SetFrameServices(m_previous); }
    FrameServicesScope(const FrameServicesScope&) = delete;
    FrameServicesScope& operator=(const FrameServicesScope&) = delete;

private:
    IFrameServices* m_previous;
};
