/*
 * Stands in for the frame and application services: action methods hand their arguments to Record,
 * which appends a Call to m_calls, and then give back a scripted result where they have one, while
 * plain getters return their field and leave no Call. Calls, Texts, Count and Last read the list
 * back as copies. m_lock guards that list, the profile values and name, the lost time and the
 * animation ids; other scripted fields are read without it, so set them before another thread
 * starts calling. The mutex is not recursive, so no method may call Record or Calls while holding
 * it.
 */
#include "RecordingFrame.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace
{

// Upper bound for header plus body together; Record keeps only the header of a message that claims
// more.
const size_t MAX_MESSAGE = 65536;

// An id with its top bit set marks a reply, whose header has a status word after id and length,
// hence 12 bytes instead of 8.
size_t HeaderSize(DWORD id)
{
    return (id & 0x80000000u) ? 12 : 8;
}

// Small values print in decimal and large ones in hex, so 65535 gives "65535" and 65536 gives
// "0x10000". Hex keeps the low 32 bits only: -65536 gives "0xFFFF0000", and a 64-bit pointer loses
// its upper half here though args holds it whole.
std::string Number(long long value)
{
    char text[32];
    if (value >= 0x10000 || value <= -0x10000)
        snprintf(text, sizeof(text), "0x%llX", (unsigned long long)value & 0xFFFFFFFFull);
    else
        snprintf(text, sizeof(text), "%lld", value);
    return text;
}

// Builds the exact, case-sensitive key that tests must use when they fill profile; a null part
// counts as empty.
std::string Key(const char* section, const char* entry)
{
    return std::string(section ? section : "") + "\\" + (entry ? entry : "");
}

} // namespace

// Joins the parts in a fixed order whatever the method's own parameter order: message id and
// length, then the integers, then the quoted text. The copied words are left out, so a test must
// read those from the Call itself.
std::string CRecordingFrame::Call::Describe() const
{
    std::string out = name + "(";
    bool first = true;
    auto add = [&](const std::string& part)
    {
        if (!first)
            out += ", ";
        out += part;
        first = false;
    };
    if (message.size() >= 8)
    {
        // The length shown is the one in the header, even when Record dropped the body because
        // that length was too large.
        DWORD id, length;
        memcpy(&id, &message[0], 4);
        memcpy(&length, &message[4], 4);
        char text[32];
        snprintf(text, sizeof(text), "0x%lX", (unsigned long)id);
        add(text);
        add(std::to_string(length));
    }
    for (long long a : args)
        add(Number(a));
    if (!text.empty())
        add("\"" + text + "\"");
    return out + ")";
}

CRecordingFrame::CRecordingFrame()
{
    // Settings not named below start at 0, so a test that depends on another one must set it.
    memset(&settings, 0, sizeof(settings));
    settings.EnableSound = 1;
    settings.EnableAnimate = 1;
    settings.ThemeSound = 1;
    settings.Language = 4;
    settings.ListenMode = 1;
    settings.ShowItemTip = 1;
    settings.ShowFlash = 1;
    settings.ShowHelpTip = 1;
}

CRecordingFrame::~CRecordingFrame()
{
}

// Copies all that the pointers refer to, so a Call stays valid after the caller frees its buffers.
// A message must have at least 8 readable bytes, and as many more as its header announces within
// the limit.
void CRecordingFrame::Record(const char* name, std::initializer_list<long long> args,
                             const char* text, const MessageHeader* message, const DWORD* words,
                             size_t wordCount)
{
    Call call;
    call.name = name;
    call.args.assign(args.begin(), args.end());
    if (text)
        call.text = text;
    if (message)
    {
        const BYTE* bytes = (const BYTE*)message;
        DWORD id, length;
        memcpy(&id, bytes, 4);
        memcpy(&length, bytes + 4, 4);
        size_t total = HeaderSize(id) + length;
        // The second test catches a sum that wraps where size_t has 32 bits. For an 8-byte header,
        // length 65528 gives 65536 and is still copied whole, while 65529 leaves just the 8 header
        // bytes.
        if (total > MAX_MESSAGE || total < HeaderSize(id))
            total = HeaderSize(id); // a length no sender may use: keep the header only
        call.message.assign(bytes, bytes + total);
    }
    if (words)
        call.words.assign(words, words + wordCount);
    // The Call is built before the lock is taken, so threads wait only for the append; the order
    // of the list is the order in which they get here.
    std::lock_guard<std::mutex> hold(m_lock);
    m_calls.push_back(call);
}

std::vector<CRecordingFrame::Call> CRecordingFrame::Calls() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_calls;
}

std::vector<CRecordingFrame::Call> CRecordingFrame::Calls(const std::string& name) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<Call> found;
    for (const Call& c : m_calls)
    {
        if (c.name == name)
            found.push_back(c);
    }
    return found;
}

std::vector<std::string> CRecordingFrame::Texts() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<std::string> texts;
    for (const Call& c : m_calls)
        texts.push_back(c.Describe());
    return texts;
}

// Takes no lock itself because Calls does; locking here as well would deadlock.
int CRecordingFrame::Count(const std::string& name) const
{
    return (int)Calls(name).size();
}

CRecordingFrame::Call CRecordingFrame::Last(const std::string& name) const
{
    std::vector<Call> found = Calls(name);
    return found.empty() ? Call() : found.back();
}

// Forgets the calls only: profile values, scripted results and the next animation id carry on.
void CRecordingFrame::Clear()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_calls.clear();
}

DWORD CRecordingFrame::MessageId(const Call& call)
{
    DWORD id = 0;
    if (call.message.size() >= 4)
        memcpy(&id, &call.message[0], 4);
    return id;
}

DWORD CRecordingFrame::MessageStatus(const Call& call)
{
    DWORD status = 0;
    // Both tests are needed, since in a message without the top bit bytes 8 to 11 already belong
    // to the body.
    if (call.message.size() >= 12 && (MessageId(call) & 0x80000000u))
        memcpy(&status, &call.message[8], 4);
    return status;
}

std::vector<BYTE> CRecordingFrame::MessageBody(const Call& call)
{
    size_t header = HeaderSize(MessageId(call));
    // Covers a call without a message too: its id reads as 0, the header counts as 8 bytes, and
    // the size 0 is below that.
    if (call.message.size() <= header)
        return {};
    return std::vector<BYTE>(call.message.begin() + header, call.message.end());
}

// ---- IFrameServices ----

BOOL CRecordingFrame::SendMsg(const MessageHeader* message, DWORD unused)
{
    Record("SendMsg", {(long long)unused}, nullptr, message);
    return sendResult;
}

BOOL CRecordingFrame::IsLookOn()
{
    return lookOn;
}
HWND CRecordingFrame::GetMainWindow()
{
    return mainWindow;
}
void* CRecordingFrame::GetSoundObject()
{
    return soundObject;
}
void CRecordingFrame::CreateSound()
{
    Record("CreateSound", {});
}
int CRecordingFrame::GetUserCount()
{
    return userCount;
}
AppSettings* CRecordingFrame::GetSettings()
{
    return &settings;
}
CGameTheme* CRecordingFrame::GetTheme()
{
    return theme;
}
CMahJongSocket* CRecordingFrame::GetSocket()
{
    return socket;
}

UINT CRecordingFrame::GetProfileInt(const char* section, const char* entry, int defaultValue)
{
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = profile.find(Key(section, entry));
    // The default serves only for a key that is absent; a stored text that is no number gives 0,
    // through atoi.
    return it == profile.end() ? (UINT)defaultValue : (UINT)atoi(it->second.c_str());
}

CString CRecordingFrame::GetProfileString(const char* section, const char* entry,
                                          const char* defaultValue)
{
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = profile.find(Key(section, entry));
    return CString(it == profile.end() ? (defaultValue ? defaultValue : "") : it->second.c_str());
}

BOOL CRecordingFrame::WriteProfileString(const char* section, const char* entry, const char* value)
{
    // Must come before the lock below, which Record takes for itself. A null value is recorded as
    // "section\entry=", the same as an empty one, but it removes the key instead of storing "".
    Record("WriteProfileString", {}, (Key(section, entry) + "=" + (value ? value : "")).c_str());
    std::lock_guard<std::mutex> hold(m_lock);
    if (value)
        profile[Key(section, entry)] = value;
    else
        profile.erase(Key(section, entry));
    return TRUE;
}

CString CRecordingFrame::SetProfileName(const char* name)
{
    Record("SetProfileName", {}, name ? name : "");
    std::lock_guard<std::mutex> hold(m_lock);
    CString previous(profileName.c_str());
    profileName = name ? name : "";
    return previous;
}

BOOL CRecordingFrame::IsMainWndSmall()
{
    return mainWndSmall;
}
CMahJongClient* CRecordingFrame::GetMahJongObj()
{
    return mahJongObj;
}
CTableView* CRecordingFrame::GetTableView()
{
    return tableView;
}

CHMAvatarHost* CRecordingFrame::GetSeatObject(int chair)
{
    return (chair >= 0 && chair < 4) ? seatObjects[chair] : nullptr;
}

int CRecordingFrame::GetPlayerView(int chair)
{
    return (chair >= 0 && chair < 4) ? playerViews[chair] : 0;
}

int CRecordingFrame::GetTableStage()
{
    return tableStage;
}

// Reading uses the values up: a second call gives 0 and FALSE until the test sets them again. Both
// are reset even when a pointer is null.
void CRecordingFrame::TakeLostSeconds(int* seconds, BOOL* pressed)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (seconds)
        *seconds = lostSeconds;
    if (pressed)
        *pressed = lostPressed;
    lostSeconds = 0;
    lostPressed = FALSE;
}

BOOL CRecordingFrame::SendToServer(const MessageHeader* message)
{
    Record("SendToServer", {}, nullptr, message);
    return sendResult;
}

BOOL CRecordingFrame::SendRequest(const MessageHeader* message)
{
    Record("SendRequest", {}, nullptr, message);
    return sendResult;
}

void CRecordingFrame::DiscardTile(CMahjongClientTile* tile)
{
    Record("DiscardTile", {(long long)(INT_PTR)tile});
}
void CRecordingFrame::OnClaimChoice(int index)
{
    Record("OnClaimChoice", {index});
}
void CRecordingFrame::SendTrusteeRequest()
{
    Record("SendTrusteeRequest", {});
}
void CRecordingFrame::OnKickPlayer(int chair)
{
    Record("OnKickPlayer", {chair});
}
void CRecordingFrame::OnSitDown(int chair)
{
    Record("OnSitDown", {chair});
}
void CRecordingFrame::OnWatchPlayer(int chair)
{
    Record("OnWatchPlayer", {chair});
}
void CRecordingFrame::DelayMessages(int milliseconds)
{
    Record("DelayMessages", {milliseconds});
}
void CRecordingFrame::SetSocketDispatch(BOOL on)
{
    Record("SetSocketDispatch", {on});
}

// The request is recorded even when it is refused. tableFull wins over the hook, and without a
// hook the ids count up from 1, so 0 is left to mean failure.
DWORD CRecordingFrame::AddAnim(AnimEntry* request)
{
    Record("AddAnim", {(long long)(INT_PTR)request});
    if (tableFull)
        return 0;
    // The hook runs without m_lock held, so it may call back into this frame.
    if (addAnimHook)
        return addAnimHook(request);
    std::lock_guard<std::mutex> hold(m_lock);
    return m_nextAnimId++;
}

BOOL CRecordingFrame::StartAnim(DWORD id)
{
    Record("StartAnim", {(long long)id});
    // With a hook set, startAnimResult has no effect.
    if (startAnimHook)
        return startAnimHook(id);
    return startAnimResult;
}

void CRecordingFrame::Invalidate(DWORD layers)
{
    Record("Invalidate", {(long long)layers});
}
void CRecordingFrame::StartSeatRefresh()
{
    Record("StartSeatRefresh", {});
}
void CRecordingFrame::DrawClaimChoices(CDC* dc)
{
    Record("DrawClaimChoices", {(long long)(INT_PTR)dc});
}
void CRecordingFrame::DrawTileHint(CDC* dc)
{
    Record("DrawTileHint", {(long long)(INT_PTR)dc});
}

void CRecordingFrame::PlayResourceSound(UINT resourceId)
{
    Record("PlayResourceSound", {(long long)resourceId});
}

BOOL CRecordingFrame::CopyTableBackground(HDC dc, const RECT& frameRect)
{
    Record("CopyTableBackground",
           {frameRect.left, frameRect.top, frameRect.right, frameRect.bottom});
    // An RGB colour has a zero top byte, so the all-ones value cannot clash with a real one.
    if (tableBackground == (COLORREF)-1)
        return FALSE;
    // Only the size of frameRect matters for painting, as the fill starts at the origin of dc:
    // {10, 20, 110, 70} fills {0, 0, 100, 50}.
    RECT r = {0, 0, frameRect.right - frameRect.left, frameRect.bottom - frameRect.top};
    HBRUSH brush = CreateSolidBrush(tableBackground);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    return TRUE;
}

BOOL CRecordingFrame::PlaySound(int kind, int index, int variant, int theme, int flag)
{
    Record("PlaySound", {kind, index, variant, theme, flag});
    return playSoundResult;
}

void CRecordingFrame::ShowButton(int index, BOOL show)
{
    Record("ShowButton", {index, show});
}

void CRecordingFrame::SetPopupText(const char* text, BOOL withLabel)
{
    // The leading 1 or 0 tells an empty text from a null one, because Describe prints no quotes
    // for either.
    Record("SetPopupText", {text ? 1 : 0, withLabel}, text);
}

void CRecordingFrame::ShowClaimChoices(const MeldInfo* options, int count)
{
    // A meld record is 13 words; copies are kept of a sane number of them.
    bool copy = options && count > 0 && count <= 64;
    // The count is recorded as given, even when nothing is copied. Three options give 39 words; a
    // count of 65 gives none. The cast reads the records as plain DWORDs, so the 13 must match the
    // size of MeldInfo.
    Record("ShowClaimChoices", {count}, nullptr, nullptr, copy ? (const DWORD*)options : nullptr,
           copy ? 13 * (size_t)count : 0);
}

void CRecordingFrame::FlashIfInactive()
{
    Record("FlashIfInactive", {});
}

void CRecordingFrame::ShowAvatarMenu(int view, BOOL kick, BOOL sit, BOOL watch)
{
    Record("ShowAvatarMenu", {view, kick, sit, watch});
}

void CRecordingFrame::LoadButtonSkins()
{
    Record("LoadButtonSkins", {});
}
void CRecordingFrame::ReskinAll(CGameTheme* theme)
{
    Record("ReskinAll", {(long long)(INT_PTR)theme});
}
BOOL CRecordingFrame::ApplySkin(int reserved)
{
    Record("ApplySkin", {reserved});
    return TRUE;
}
void CRecordingFrame::SetSkinSwitch(int value)
{
    Record("SetSkinSwitch", {value});
}

// ---- table windows ----

int CRecordingFrame::GetGameKind()
{
    return gameKind;
}

DWORD CRecordingFrame::GetRuleFlags()
{
    return ruleFlags;
}

int CRecordingFrame::GetWildTile()
{
    return wildTile;
}

int CRecordingFrame::GetMyChair()
{
    return myChair;
}

void CRecordingFrame::GetFanList(const WinInfo* win, std::vector<FanItem>* list)
{
    // Only the points of the win are kept, with -1 standing for a null win.
    Record("GetFanList", {win != nullptr ? win->nPoints : -1});
    if (list)
        *list = fanList;
}

// The full form repeats the name in brackets, so chair 0 gives "east" or "east(east)" by default;
// a chair outside 0 to 3 gives an empty string.
CString CRecordingFrame::GetPlayerName(int chair, BOOL full)
{
    if (chair < 0 || chair > 3)
        return CString();
    std::string name = playerNames[chair];
    if (full)
        name += "(" + name + ")";
    return CString(name.c_str());
}

DWORD CRecordingFrame::GetPlayerStatus(int chair)
{
    return chair >= 0 && chair <= 3 ? playerStatus[chair] : 0;
}

BOOL CRecordingFrame::IsNoStartSound()
{
    return noStartSound;
}

void CRecordingFrame::OpenLinkA()
{
    Record("OpenLinkA", {});
}

void CRecordingFrame::OpenServerLink()
{
    Record("OpenServerLink", {});
}

void CRecordingFrame::OpenLinkB()
{
    Record("OpenLinkB", {});
}

void CRecordingFrame::SetErrorBoxFlag(int value)
{
    Record("SetErrorBoxFlag", {value});
}

// Returns at once with messageAnswer, so a test never waits on a dialog; set the answer before the
// code under test asks.
int CRecordingFrame::ShowMessage(const char* text, int a, int b, int c, int d)
{
    Record("ShowMessage", {a, b, c, d}, text ? text : "");
    return messageAnswer;
}

void CRecordingFrame::LeaveTable()
{
    Record("LeaveTable", {});
}

ITableGame* CRecordingFrame::GetTableGame()
{
    return tableGame;
}

void CRecordingFrame::PostPlaySound(int kind, int index)
{
    Record("PostPlaySound", {kind, index});
}

void CRecordingFrame::PostSeatWidget(int view, BOOL show)
{
    Record("PostSeatWidget", {view, show});
}

CString CRecordingFrame::GetVersionText()
{
    return versionText;
}

const LaunchInfo* CRecordingFrame::GetLaunchInfo()
{
    return launchInfo;
}

// Shares sendResult with the other send methods, but its own name in the list lets a test tell
// which path a message took.
BOOL CRecordingFrame::SendFromWorker(const MessageHeader* message)
{
    Record("SendFromWorker", {}, nullptr, message);
    return sendResult;
}

// The hdc is not recorded, as its value would differ from run to run. A hook takes over completely
// and is called before the null check, so it has to cope with a null hdc.
BOOL CRecordingFrame::DrawSeatAvatar(int chair, HDC hdc, int x, int y, int w, int h)
{
    Record("DrawSeatAvatar", {chair, x, y, w, h});
    if (drawAvatarHook)
        return drawAvatarHook(chair, hdc, x, y, w, h);
    if (!hdc || seatAvatarColour == (COLORREF)-1)
        return FALSE;
    HBRUSH brush = CreateSolidBrush(seatAvatarColour);
    // FillRect leaves out the right and bottom edges, so x 10 and w 40 paint columns 10 to 49,
    // exactly w of them.
    RECT box = {x, y, x + w, y + h};
    FillRect(hdc, &box, brush);
    DeleteObject(brush);
    return TRUE;
}

BOOL CRecordingFrame::ShowLoadingWindow(int kind)
{
    Record("ShowLoadingWindow", {kind});
    return loadingWindowResult;
}

void CRecordingFrame::CloseLoadingWindow()
{
    Record("CloseLoadingWindow", {});
}
