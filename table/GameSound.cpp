/*
 * Turns a SoundRequest into a sound file and has it played in one of two ways. CGameSound::Play
 * resolves the request on the calling thread and sends the path through CMusicAppLink to the
 * external player's window, starting that program when no window is found. Queue stores the
 * request under m_queueLock and signals the worker thread, which resolves it and plays it with
 * g_MusicPlayer. Both ways share ResolveSoundFile and its fallback through theme files. Init must
 * have started the worker before queued requests are played, and Stop ends the worker before
 * closing the events it waits on.
 */
#include "table/GameSound.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "core/data/HMFileUtil.h"
#include "core/text/HMRandom.h"
#include "core/text/IniProfile.h"
#include "core/text/Log.h"
#include "core/text/ProgramDll.h"
#include "net/RegRead.h"
#include "table/FrameServices.h"
#include "table/HMMusicPlayer.h"

CGameSound g_GameSound;

namespace
{

const char kPlayerTitle[] = "HMMusic";
const char kPlayerFile[] = "HMMusic.exe";
const int kMaxNames = 12;
const UINT kSendTimeout = 5000; // a hung player never freezes the table for long

#pragma pack(push, 1)
// Byte layout sent to the player: owner at offset 0, path at offset 4. Packing and field order
// must stay as the receiver reads them.
struct PlayerCommandRecord
{
    uint32_t owner;
    char path[256];
};
#pragma pack(pop)
static_assert(sizeof(PlayerCommandRecord) == 260, "owner word and 256 bytes of path");

// Accepts "C:\Games" and "\\server\share"; refuses "C:Games", "\Games" and an empty string. The
// size test comes first so that the indexing stays inside the string.
bool IsAbsoluteFolder(const std::string& folder)
{
    if (folder.size() >= 3 && folder[1] == ':' && folder[2] == '\\')
        return true;
    return folder.size() >= 3 && folder[0] == '\\' && folder[1] == '\\';
}

std::string LongPath(const std::string& path)
{
    char buffer[MAX_PATH];
    DWORD n = GetLongPathNameA(path.c_str(), buffer, sizeof(buffer));
    // A result as large as the buffer is the size needed, not a success. The path then comes back
    // as given, so a comparison can still be made.
    if (n == 0 || n >= sizeof(buffer))
        return path;
    return buffer;
}

std::string SectionOf(int variant)
{
    if (variant < 0)
        return "Sound";
    char section[32];
    _snprintf(section, sizeof(section), "Sound%d", variant);
    // _snprintf writes no terminator when the text fills the buffer, so the last byte is set by
    // hand.
    section[sizeof(section) - 1] = 0;
    return section;
}

std::string KeyOf(const SoundRequest& request)
{
    char key[32];
    // Kind 2 drops the low four bits of the index, so codes 0x120 to 0x12F share the key "02-120".
    // Other kinds keep the whole index in decimal: kind 1, index 5 gives "01-005".
    if (request.kind == 2)
        _snprintf(key, sizeof(key), "%02d-%03X", 2, (unsigned)(request.index & 0xFF0));
    else
        _snprintf(key, sizeof(key), "%02d-%03d", request.kind, request.index);
    key[sizeof(key) - 1] = 0;
    return key;
}

// A name from a theme file: a plain file name, no folder part.
bool IsPlainName(const std::string& name)
{
    // Separators, a drive colon and ".." are refused, so the joined path stays inside the theme's
    // own sound folder.
    return !name.empty() && name.find_first_of("\\/:") == std::string::npos &&
           name.find("..") == std::string::npos;
}

// Splits at commas and trims spaces: " a.wav , b.wav" gives "a.wav" and "b.wav". A trailing comma
// adds nothing, but an empty entry between commas is kept and takes one of the kMaxNames places.
std::vector<std::string> SplitNames(const char* value)
{
    std::vector<std::string> names;
    const char* p = value;
    while ((int)names.size() < kMaxNames)
    {
        while (*p == ' ')
            ++p;
        if (*p == 0)
            break;
        const char* comma = strchr(p, ',');
        std::string name = comma ? std::string(p, comma - p) : std::string(p);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        names.push_back(name);
        if (!comma)
            break;
        p = comma + 1;
    }
    return names;
}

std::string g_soundBase; // empty: the program's folder

std::string SoundBase()
{
    return g_soundBase.empty() ? GetProgramFolder() : g_soundBase;
}

} // namespace

void SetSoundBaseFolder(const char* folder)
{
    g_soundBase = folder ? folder : "";
}

std::string SoundThemeFile(int theme)
{
    char file[MAX_PATH];
    _snprintf(file, sizeof(file), "%s\\sound\\sound%02d.ini", SoundBase().c_str(), theme);
    file[sizeof(file) - 1] = 0;
    return file;
}

BOOL ResolveSoundFile(const SoundRequest& request, std::string* path)
{
    if (!path || SoundBase().empty())
        return FALSE;
    // Theme and variant come from the server for phrases: keep them to what a file name holds.
    int theme = (request.theme >= 0 && request.theme <= 99) ? request.theme : 0;
    // An out-of-range variant falls back to the plain "Sound" section, an out-of-range theme to
    // theme 0.
    int variant = (request.variant >= -1 && request.variant <= 999) ? request.variant : -1;
    std::string key = KeyOf(request);
    char value[1025] = "";
    // Falls back until a key has a value, theme first. Theme 5, variant 1 tries (5,1), (0,1),
    // (0,0), (0,-1) and then gives up; variant 7 goes from (0,7) straight to (0,-1). Each step
    // moves towards (0,-1), so the loop ends.
    for (;;)
    {
        GetIniString(SectionOf(variant).c_str(), key.c_str(), "", value, sizeof(value) - 1,
                     SoundThemeFile(theme).c_str());
        if (value[0])
            break;
        if (theme != 0)
            theme = 0;
        else if (variant == 1)
            variant = 0;
        else if (variant != -1)
            variant = -1;
        else
            return FALSE;
    }
    std::vector<std::string> names = SplitNames(value);
    if (names.empty())
        return FALSE;
    size_t pick = 0;
    if (names.size() > 1)
    {
        CHMRandom random;
        // Several names for one key are alternatives; the remainder keeps the index inside the
        // list.
        pick = (size_t)random.Rand() % names.size();
    }
    if (!IsPlainName(names[pick]))
    {
        g_Log.Log("【ResolveSoundFile】refused sound name \"%s\" of key %s", names[pick].c_str(),
                  key.c_str());
        return FALSE;
    }
    char full[MAX_PATH];
    // theme is the one the loop ended on, so the file is taken from the folder belonging to the
    // ini file that held the key.
    int n = _snprintf(full, sizeof(full), "%s\\sound\\sound%02d\\%s", SoundBase().c_str(), theme,
                      names[pick].c_str());
    // Negative means cut off, and exactly sizeof(full) means no room for the terminator; both must
    // be refused before full is used as a string.
    if (n < 0 || n >= (int)sizeof(full))
        return FALSE;
    if (!PathExists(full))
        return FALSE;
    *path = full;
    return TRUE;
}

// ---- CMusicAppLink -------------------------------------------------------------------------

CMusicAppLink::CMusicAppLink()
    : m_hOwner(NULL), m_hPlayer(NULL), m_playerProcessId(0), m_hLaunched(NULL), m_launchWait(200)
{
}

CMusicAppLink::~CMusicAppLink()
{
    Reset();
}

// Only lets go of the player: its process keeps running, and the cached owner window and the
// launch wait are kept.
void CMusicAppLink::Reset()
{
    m_hPlayer = NULL;
    m_playerProcessId = 0;
    if (m_hLaunched)
        CloseHandle(m_hLaunched);
    m_hLaunched = NULL;
}

void CMusicAppLink::Play(const char* path, int flag, int mode, HWND owner)
{
    // Any nonzero flag sets the low bit: mode 0 with flag 1 gives 0x11, mode 1 with flag 0 gives
    // 0.
    int command = (mode != 0 ? 0 : 0x10) | (flag != 0 ? 1 : 0);
    SendCommand(owner, path, command);
}

void CMusicAppLink::Stop(const char* path)
{
    SendCommand(NULL, path, 2);
}

void CMusicAppLink::Pause(const char* path)
{
    SendCommand(NULL, path, 6);
}

void CMusicAppLink::StopAll()
{
    SendCommand(NULL, NULL, 8);
}

BOOL CMusicAppLink::SendCommand(HWND owner, const char* path, int command)
{
    if (owner == NULL)
    {
        // The main window is looked up once and then reused for later commands without an owner.
        if (m_hOwner == NULL && GetFrameServices())
            m_hOwner = GetFrameServices()->GetMainWindow();
        owner = m_hOwner;
    }
    PlayerCommandRecord record = {};
    record.owner = (uint32_t)(ULONG_PTR)owner; // window handles keep 32 significant bits
    COPYDATASTRUCT data = {};
    // The command sits above bit 16 and bit 0 tells that a path follows: command 1 with a path is
    // 0x10001, StopAll is 0x80000.
    data.dwData = (ULONG_PTR)command << 16;
    data.cbData = 4;
    if (path)
    {
        size_t len = strlen(path);
        // Checked before the window search, so no player is started for a path that cannot be
        // sent.
        if (len > sizeof(record.path) - 1)
        {
            g_Log.Log("【CMusicAppLink::SendCommand】path too long (%u bytes)", (unsigned)len);
            return FALSE;
        }
        memcpy(record.path, path, len + 1);
        data.dwData |= 1;
        // Only the used part of the record is sent: "C:\a.mp3" has 8 characters, so 4 + 8 + 1 = 13
        // bytes.
        data.cbData = (DWORD)(4 + len + 1);
    }
    data.lpData = &record;
    if (!FindPlayerWindow())
        return FALSE;
    DWORD_PTR result = 0;
    // WM_COPYDATA must be sent, not posted, because record and data live on this stack. The
    // outcome is not examined: TRUE means a player window was found and the send was tried.
    SendMessageTimeoutA(m_hPlayer, WM_COPYDATA, 0, (LPARAM)&data, SMTO_NORMAL | SMTO_ABORTIFHUNG,
                        kSendTimeout, &result);
    return TRUE;
}

BOOL CMusicAppLink::GetPlayerFolder(std::string* folder)
{
    IFrameServices* services = GetFrameServices();
    if (services && services->GetSoundObject())
    {
        char shared[MAX_PATH];
        if (!RegGetString(kRegShareKey, "path", shared, sizeof(shared)))
            return FALSE;
        std::string path = shared;
        while (!path.empty() && path.back() == '\\')
            path.pop_back();
        *folder = path + "\\RIVavir";
        return TRUE;
    }
    *folder = GetProgramFolder();
    return !folder->empty();
}

BOOL CMusicAppLink::IsPlayerProcess(DWORD processId, const std::string& expectedImage)
{
    typedef BOOL(WINAPI * QueryImageFn)(HANDLE, DWORD, LPSTR, PDWORD);
    // Looked up at run time because Windows versions before Vista lack this function; the static
    // keeps the result for later calls.
    static QueryImageFn query = reinterpret_cast<QueryImageFn>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "QueryFullProcessImageNameA"));
    if (!query)
        return FALSE;                   // no way to check the peer: send nothing
    const DWORD kQueryLimited = 0x1000; // PROCESS_QUERY_LIMITED_INFORMATION
    HANDLE process = OpenProcess(kQueryLimited, FALSE, processId);
    if (!process)
        return FALSE;
    char image[MAX_PATH];
    DWORD size = sizeof(image);
    BOOL ok = query(process, 0, image, &size);
    CloseHandle(process);
    if (!ok)
        return FALSE;
    // Both paths are expanded first, so a short 8.3 form of the same file still matches; case is
    // ignored.
    return lstrcmpiA(LongPath(image).c_str(), LongPath(expectedImage).c_str()) == 0;
}

struct CMusicAppLink::PlayerSearch
{
    const std::string* expected;
    HWND found;
    DWORD pid;
    int refused;
};

BOOL CALLBACK CMusicAppLink::FindPlayerProc(HWND window, LPARAM param)
{
    PlayerSearch* s = (PlayerSearch*)param;
    char title[16];
    // The title must be exactly seven characters. A longer one is cut to at most 15 in the buffer
    // and still fails the length test.
    if (GetWindowTextA(window, title, sizeof(title)) != (int)strlen(kPlayerTitle) ||
        strcmp(title, kPlayerTitle) != 0)
        return TRUE;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (!IsPlayerProcess(pid, *s->expected))
    {
        ++s->refused;
        return TRUE;
    }
    s->found = window;
    s->pid = pid;
    return FALSE;
}

BOOL CMusicAppLink::FindPlayerWindow()
{
    // Windows can reuse a window handle, so the cached one counts only while it still belongs to
    // the process that was checked.
    if (m_hPlayer && IsWindow(m_hPlayer))
    {
        DWORD pid = 0;
        GetWindowThreadProcessId(m_hPlayer, &pid);
        if (pid == m_playerProcessId)
            return TRUE;
    }
    m_hPlayer = NULL;
    m_playerProcessId = 0;
    std::string folder;
    if (!GetPlayerFolder(&folder) || !IsAbsoluteFolder(folder))
        return FALSE;
    std::string expected = folder + "\\" + kPlayerFile;

    auto look = [&]()
    {
        PlayerSearch search = {&expected, NULL, 0, 0};
        // The result of EnumWindows is no use here, since it is FALSE when the callback stops at a
        // match; search.found tells.
        EnumWindows(FindPlayerProc, (LPARAM)&search);
        if (search.refused)
            g_Log.Log("【CMusicAppLink::FindPlayerWindow】%d window(s) titled HMMusic are not %s",
                      search.refused, expected.c_str());
        m_hPlayer = search.found;
        m_playerProcessId = search.pid;
        return m_hPlayer != NULL;
    };
    if (look())
        return TRUE;
    if (!LaunchPlayer())
        return FALSE;
    // Idle for input is not always after the window exists: give it the rest of the wait.
    const DWORD start = GetTickCount();
    while (!look())
    {
        // Looks at least once after the launch, then every 20 ms until the wait is used up or the
        // process has ended. The unsigned difference stays right when the tick count wraps.
        if (GetTickCount() - start >= m_launchWait || !m_hLaunched ||
            WaitForSingleObject(m_hLaunched, 0) != WAIT_TIMEOUT)
            return FALSE;
        Sleep(20);
    }
    return TRUE;
}

BOOL CMusicAppLink::LaunchPlayer()
{
    if (m_hLaunched)
    {
        // A player started for an earlier sound may still be coming up: wait for it once more
        // instead of starting a second one.
        if (WaitForSingleObject(m_hLaunched, 0) == WAIT_TIMEOUT)
            return WaitForInputIdle(m_hLaunched, m_launchWait) == 0;
        CloseHandle(m_hLaunched);
        m_hLaunched = NULL;
    }
    std::string folder;
    if (!GetPlayerFolder(&folder) || !IsAbsoluteFolder(folder))
        return FALSE;
    std::string application = folder + "\\" + kPlayerFile;
    if (application.size() >= MAX_PATH || !FileExists(application.c_str()))
        return FALSE;
    // The quotes keep a folder with spaces from being split into several arguments.
    std::string commandLine = "\"" + application + "\"";
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back(0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(application.c_str(), line.data(), NULL, NULL, FALSE, 0, NULL,
                        folder.c_str(), &startup, &process))
    {
        g_Log.Log("【CMusicAppLink::LaunchPlayer】cannot start %s (error %lu)", application.c_str(),
                  GetLastError());
        return FALSE;
    }
    CloseHandle(process.hThread);
    m_hLaunched = process.hProcess;
    // A timeout gives FALSE but the handle stays in m_hLaunched, so the next call waits for this
    // player again.
    return WaitForInputIdle(process.hProcess, m_launchWait) == 0;
}

// ---- CGameSound ----------------------------------------------------------------------------

CGameSound::CGameSound() : m_hWork(NULL), m_hQuit(NULL), m_hThread(NULL)
{
}

CGameSound::~CGameSound()
{
    Stop();
}

// With the mode at 0 no worker is made and that counts as success; a second call with the worker
// running changes nothing.
bool CGameSound::Init()
{
    int mode = GetFrameServices()
                   ? (int)GetFrameServices()->GetProfileInt("Settings", "PlayMusicMode", 0)
                   : 0;
    if (mode == 0)
        return true;
    if (m_hThread)
        return true;
    // Auto-reset events: several signals before the worker wakes count as one, which is why it
    // empties the whole queue each time.
    m_hWork = CreateEventA(NULL, FALSE, FALSE, NULL);
    m_hQuit = CreateEventA(NULL, FALSE, FALSE, NULL);
    if (!m_hWork || !m_hQuit)
        return false;
    m_hThread = CreateThread(NULL, 0, WorkerMain, this, 0, NULL);
    return m_hThread != NULL;
}

// Mode 1 is fixed here, so the command is 0 or 1. Missing sounds and exceptions are swallowed, so
// a sound cannot interrupt the caller.
bool CGameSound::Play(const SoundRequest* request)
{
    if (!request)
        return true;
    try
    {
        std::string path;
        if (ResolveSoundFile(*request, &path))
            m_link.Play(path.c_str(), request->flag, 1, NULL);
    }
    catch (...)
    {
    }
    return true;
}

void CGameSound::Queue(const SoundRequest& request)
{
    {
        std::lock_guard<std::mutex> hold(m_queueLock);
        m_queue.push_back(request);
    }
    if (m_hWork)
        SetEvent(m_hWork);
}

void CGameSound::PlayQueued(const SoundRequest& request)
{
    std::string path;
    if (!ResolveSoundFile(request, &path))
        return;
    size_t n = path.size();
    // Only the last three letters decide, in any case: "A.MP3" goes to PlayMp3, everything else to
    // PlayWaveFile.
    if (n >= 3 && lstrcmpiA(path.c_str() + n - 3, "mp3") == 0)
        g_MusicPlayer.PlayMp3(path.c_str(), request.flag);
    else
        g_MusicPlayer.PlayWaveFile(path.c_str(), 0);
}

DWORD WINAPI CGameSound::WorkerMain(void* param)
{
    CGameSound* self = (CGameSound*)param;
    // Quit comes first because the wait reports the lowest signalled index, so quitting wins over
    // waiting requests.
    HANDLE events[2] = {self->m_hQuit, self->m_hWork};
    for (;;)
    {
        DWORD which = WaitForMultipleObjects(2, events, FALSE, INFINITE);
        if (which != WAIT_OBJECT_0 + 1)
            return 0;
        std::lock_guard<std::mutex> hold(self->m_queueLock);
        while (!self->m_queue.empty())
        {
            SoundRequest request = self->m_queue.front();
            self->m_queue.pop_front();
            self->PlayQueued(request);
        }
    }
}

void CGameSound::Stop()
{
    if (m_hThread)
    {
        SetEvent(m_hQuit);
        if (WaitForSingleObject(m_hThread, 1000) != WAIT_OBJECT_0)
            TerminateThread(m_hThread, 0);
        CloseHandle(m_hThread);
        m_hThread = NULL;
    }
    // The events are closed only after the thread is gone, since it waits on them. The handles are
    // then nulled, so the destructor may call Stop again.
    if (m_hWork)
        CloseHandle(m_hWork);
    if (m_hQuit)
        CloseHandle(m_hQuit);
    m_hWork = m_hQuit = NULL;
}
