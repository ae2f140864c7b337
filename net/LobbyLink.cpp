#include "net/LobbyLink.h"

#include <stdio.h>
#include <string.h>

#include "net/FrameworkHelpers.h"
#include "net/MessageHeader.h"

namespace {

HANDLE g_hRoomMap = NULL;
HM_ROOM_REC* g_pRoomRec = NULL;

std::string Lower(std::string s)
{
    for (char& c : s)
        c = (char)tolower((BYTE)c);
    return s;
}

std::string ProcessImagePath(DWORD pid)
{
    typedef BOOL(WINAPI * QueryFn)(HANDLE, DWORD, LPSTR, PDWORD);
    static QueryFn query =
        FunctionFrom<QueryFn>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "QueryFullProcessImageNameA"));
    if (query == NULL)
        return std::string();
    HANDLE h = OpenProcess(0x1000 /* PROCESS_QUERY_LIMITED_INFORMATION */, FALSE, pid);
    if (h == NULL)
        return std::string();
    char path[MAX_PATH];
    DWORD n = MAX_PATH;
    BOOL ok = query(h, 0, path, &n);
    CloseHandle(h);
    return ok ? std::string(path, n) : std::string();
}

} // namespace

std::string GetRoomPath(const HM_ROOM_REC* rec)
{
    if (rec == NULL)
        return std::string();
    const char* p = (const char*)rec->data + kRoomRecPathOffset;
    size_t max = sizeof(rec->data) - kRoomRecPathOffset;
    size_t n = 0;
    while (n < max && n < MAX_PATH - 1 && p[n])
        ++n;
    return std::string(p, n);
}

BOOL OpenRoomRec()
{
    if (g_pRoomRec)
        return TRUE;
    g_hRoomMap = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, "HM_ROOM_REC");
    if (g_hRoomMap == NULL)
        return FALSE;
    g_pRoomRec = (HM_ROOM_REC*)MapViewOfFile(g_hRoomMap, FILE_MAP_WRITE, 0, 0, sizeof(HM_ROOM_REC));
    if (g_pRoomRec == NULL) {
        CloseHandle(g_hRoomMap);
        g_hRoomMap = NULL;
        return FALSE;
    }
    return TRUE;
}

void CloseRoomRec()
{
    if (g_pRoomRec)
        UnmapViewOfFile(g_pRoomRec);
    if (g_hRoomMap)
        CloseHandle(g_hRoomMap);
    g_pRoomRec = NULL;
    g_hRoomMap = NULL;
}

HM_ROOM_REC* GetRoomRec()
{
    return g_pRoomRec;
}

static HWND LobbyWindow()
{
    if (g_pRoomRec == NULL)
        return NULL;
    DWORD h;
    memcpy(&h, g_pRoomRec->data + kRoomRecLobbyWndOffset, 4);
    HWND w = (HWND)(ULONG_PTR)h;
    return (w && IsWindow(w) && IsPlatformWindow(w)) ? w : NULL;
}

void PostLobbyNotify()
{
    HWND w = LobbyWindow();
    if (w)
        PostMessageA(w, 0x48E, 4, 0);
}

BOOL SendLobbyCopyData(LPCSTR name, DWORD value, WPARAM wParam)
{
    bool opened = false;
    if (g_pRoomRec == NULL) {
        if (!OpenRoomRec())
            return FALSE;
        opened = true;
    }
    BOOL sent = FALSE;
    HWND w = LobbyWindow();
    if (w) {
        BYTE rec[40];
        memset(rec, 0, sizeof(rec));
        lstrcpynA((char*)rec, name ? name : "", 32);
        memcpy(rec + 32, &value, 4);
        COPYDATASTRUCT cds;
        cds.dwData = 0xFFF03001;
        cds.cbData = sizeof(rec);
        cds.lpData = rec;
        SendMessageA(w, WM_COPYDATA, wParam, (LPARAM)&cds);
        sent = TRUE;
    }
    if (opened)
        CloseRoomRec();
    return sent;
}

BOOL IsPlatformWindow(HWND hWnd)
{
    std::string shared = GetSharedFolder();
    if (shared.empty() || hWnd == NULL)
        return FALSE;
    size_t slash = shared.rfind('\\');
    std::string platform = Lower(slash == std::string::npos ? shared : shared.substr(0, slash)) + "\\";
    DWORD pid = 0;
    GetWindowThreadProcessId(hWnd, &pid);
    if (pid == 0)
        return FALSE;
    std::string image = Lower(ProcessImagePath(pid));
    return !image.empty() && image.compare(0, platform.size(), platform) == 0;
}

HWND FindLobbySwitchWindow()
{
    HWND w = FindWindowA(NULL, "switch window");
    return (w && IsPlatformWindow(w)) ? w : NULL;
}
