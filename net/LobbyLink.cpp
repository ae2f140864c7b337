/*
 * Ties the table client to the lobby and to the platform installed around it. The lobby is reached
 * through a shared-memory record that must be mapped first: its window handle is read from there,
 * checked, and then used for posted or sent messages. That check and much of the rest build on the
 * shared folder and on per-game registry keys, which yield program paths, file types, path macros,
 * portraits and advert texts. The drawing helpers at the end keep no GDI state of their own, and
 * icons or fonts they return belong to the caller.
 */
#include "net/LobbyLink.h"

#include <stdio.h>
#include <string.h>

#include "afxwin.h"
#include "core/text/Log.h"
#include "core/text/TextReplace.h"
#include "net/FrameworkHelpers.h"
#include "net/MessageHeader.h"
#include "net/MsgReader.h"
#include "net/NetSettings.h"

namespace
{

// Handle and view are set and cleared together: after a failed open or a close both are NULL, so
// testing g_pRoomRec alone tells whether the record is usable.
HANDLE g_hRoomMap = NULL;
HM_ROOM_REC* g_pRoomRec = NULL;

std::string Lower(std::string s)
{
    // The cast to BYTE matters: tolower is undefined for negative values, which a signed char
    // gives for bytes from 0x80 up.
    for (char& c : s)
        c = (char)tolower((BYTE)c);
    return s;
}

// Full path of a process's program, or an empty string when the process cannot be opened or
// queried. Callers must treat empty as "unknown", not as a match.
std::string ProcessImagePath(DWORD pid)
{
    typedef BOOL(WINAPI * QueryFn)(HANDLE, DWORD, LPSTR, PDWORD);
    // Looked up at run time and kept in a static, so a system without this export gets an empty
    // path here instead of a program that fails to load.
    static QueryFn query = FunctionFrom<QueryFn>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "QueryFullProcessImageNameA"));
    if (query == NULL)
        return std::string();
    HANDLE h = OpenProcess(0x1000 /* PROCESS_QUERY_LIMITED_INFORMATION */, FALSE, pid);
    if (h == NULL)
        return std::string();
    char path[MAX_PATH];
    // Goes in as the buffer size and comes back as the length without the terminator, which is why
    // the string is built from path and n.
    DWORD n = MAX_PATH;
    BOOL ok = query(h, 0, path, &n);
    CloseHandle(h);
    return ok ? std::string(path, n) : std::string();
}

} // namespace

// Copies the path out of the record, ending at the first zero byte, at the end of the data array
// or at 259 characters, whichever comes first. The text therefore needs no terminator in shared
// memory.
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

// Attaches to a mapping that must already exist; it never creates one. Opens are not counted: a
// second call just returns TRUE, and a single CloseRoomRec unmaps the record for all users.
BOOL OpenRoomRec()
{
    if (g_pRoomRec)
        return TRUE;
    g_hRoomMap = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, "HM_ROOM_REC");
    if (g_hRoomMap == NULL)
        return FALSE;
    g_pRoomRec = (HM_ROOM_REC*)MapViewOfFile(g_hRoomMap, FILE_MAP_WRITE, 0, 0, sizeof(HM_ROOM_REC));
    if (g_pRoomRec == NULL)
    {
        // Without a view the handle is of no use, and keeping it would leak it when the next call
        // opens the mapping again.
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

// NULL until OpenRoomRec succeeds; the pointer is dead after CloseRoomRec, so it should not be
// kept across one.
HM_ROOM_REC* GetRoomRec()
{
    return g_pRoomRec;
}

// The lobby's window as stored in the record, or NULL if the record is not mapped. The value may
// be stale and Windows reuses handles, so the window must still exist and belong to a platform
// program.
static HWND LobbyWindow()
{
    if (g_pRoomRec == NULL)
        return NULL;
    DWORD h;
    // The record holds the handle as 4 bytes in 32-bit and 64-bit builds alike, so it is copied as
    // a DWORD and widened. memcpy also works if the offset is not aligned.
    memcpy(&h, g_pRoomRec->data + kRoomRecLobbyWndOffset, 4);
    HWND w = (HWND)(ULONG_PTR)h;
    return (w && IsWindow(w) && IsPlatformWindow(w)) ? w : NULL;
}

// Posts without waiting for an answer. It does not open the record itself, so nothing is sent
// unless OpenRoomRec has succeeded before.
void PostLobbyNotify()
{
    HWND w = LobbyWindow();
    if (w)
        PostMessageA(w, 0x48E, 4, 0);
}

// Maps the record just for this call if it was not mapped yet. TRUE means the lobby's window
// handled the message in time; the value it answered is not passed on. A missing window gives
// FALSE without a log line.
BOOL SendLobbyCopyData(LPCSTR name, DWORD value, WPARAM wParam)
{
    bool opened = false;
    if (g_pRoomRec == NULL)
    {
        if (!OpenRoomRec())
            return FALSE;
        opened = true;
    }
    BOOL sent = FALSE;
    HWND w = LobbyWindow();
    if (w)
    {
        // Layout of the 40 bytes: name in 0-31, cut to 31 characters plus terminator, value in
        // 32-35, zeros in 36-39. The buffer may live on the stack because WM_COPYDATA is sent, not
        // posted.
        BYTE rec[40];
        memset(rec, 0, sizeof(rec));
        lstrcpynA((char*)rec, name ? name : "", 32);
        memcpy(rec + 32, &value, 4);
        COPYDATASTRUCT cds;
        cds.dwData = 0xFFF03001;
        cds.cbData = sizeof(rec);
        cds.lpData = rec;
        // A hung or slow lobby must not freeze the table: give the message up instead.
        DWORD_PTR answer = 0;
        sent =
            SendMessageTimeoutA(w, WM_COPYDATA, wParam, (LPARAM)&cds, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                                GetNetSettings().lobbyTimeoutMs, &answer) != 0;
        if (!sent)
            g_Log.Log("【SendLobbyCopyData】the lobby did not take \"%s\" (error %lu)",
                      name ? name : "", GetLastError());
    }
    // Only a mapping made by this call is undone; one the caller had opened stays in place.
    if (opened)
        CloseRoomRec();
    return sent;
}

// Tells whether the window's process runs from the platform's folder, taken as the parent of the
// shared folder. With a shared folder C:\Plat\Share the prefix is "c:\plat\", so
// C:\Plat\Lobby\a.exe matches. The closing backslash keeps C:\Plat2\a.exe out. Whatever cannot be
// determined counts as FALSE.
BOOL IsPlatformWindow(HWND hWnd)
{
    std::string shared = GetSharedFolder();
    if (shared.empty() || hWnd == NULL)
        return FALSE;
    size_t slash = shared.rfind('\\');
    std::string platform =
        Lower(slash == std::string::npos ? shared : shared.substr(0, slash)) + "\\";
    DWORD pid = 0;
    GetWindowThreadProcessId(hWnd, &pid);
    if (pid == 0)
        return FALSE;
    std::string image = Lower(ProcessImagePath(pid));
    return !image.empty() && image.compare(0, platform.size(), platform) == 0;
}

// The title alone proves little, since any program can use it, hence the check of the owning
// process.
HWND FindLobbySwitchWindow()
{
    HWND w = FindWindowA(NULL, "switch window");
    return (w && IsPlatformWindow(w)) ? w : NULL;
}

// ---------------------------------------------------------------------------------------
// File types, path macros and registry values of games

namespace
{

// Ends in a backslash so that a game's name can be appended directly.
const char kGameKey[] = "Software\\Hollowmere\\Game\\";

// Creates the key if needed and writes one REG_SZ value, terminator included. A NULL value name
// sets the key's default value, which is what the file type entries rely on.
bool RegString(HKEY root, const std::string& key, const char* value, const std::string& text)
{
    HKEY h;
    if (RegCreateKeyExA(root, key.c_str(), 0, NULL, 0, KEY_WRITE, NULL, &h, NULL) != ERROR_SUCCESS)
        return false;
    LONG r = RegSetValueExA(h, value, 0, REG_SZ, (const BYTE*)text.c_str(), (DWORD)text.size() + 1);
    RegCloseKey(h);
    return r == ERROR_SUCCESS;
}

// Reads a game's folder from its "Path" value; "hmworld" is kept under the key "share". A missing
// key, a missing value or a type other than REG_SZ gives an empty string.
std::string GameFolder(LPCSTR game)
{
    char buf[MAX_PATH] = "";
    std::string key = std::string(kGameKey) + (lstrcmpiA(game, "hmworld") == 0 ? "share" : game);
    HKEY h;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return std::string();
    // One byte is held back because registry strings need not be terminated: at most 259 bytes are
    // read, so the zero written at buf[n] still fits.
    DWORD type = 0, n = sizeof(buf) - 1;
    LONG r = RegQueryValueExA(h, "Path", NULL, &type, (BYTE*)buf, &n);
    RegCloseKey(h);
    if (r != ERROR_SUCCESS || type != REG_SZ)
        return std::string();
    buf[n < sizeof(buf) ? n : sizeof(buf) - 1] = 0;
    return buf;
}

} // namespace

// Writes the type's keys first and the extension last, so the extension points to this type only
// once its commands exist. A failure returns at once and leaves the keys written so far.
BOOL RegisterFileType(LPCSTR suffix, LPCSTR game, LPCSTR description, LPCSTR extension,
                      int iconIndex, BOOL withPrint, BOOL withPrintTo)
{
    std::string type = std::string("Hollowmere.") + suffix;
    std::string folder = GameFolder(game);
    char icon[MAX_PATH + 64];
    snprintf(icon, sizeof(icon), "%s\\%s_Res.Dll,%d", folder.c_str(), game, iconIndex);
    // The first form runs the game through the platform's launcher, the second the game's own
    // program; both quote the document.
    std::string shared = GetSharedFolder();
    // With shared folder C:\Plat\Share and game "abc" the open command becomes
    // "C:\Plat\Share\run.exe" abc "%1"; without a shared folder it is "<folder>\abc" "%1".
    std::string program = !shared.empty() ? "\"" + shared + "\\run.exe\" " + game
                                          : "\"" + folder + "\\" + game + "\"";
    if (!RegString(HKEY_CLASSES_ROOT, type, NULL, description) ||
        !RegString(HKEY_CLASSES_ROOT, type + "\\DefaultIcon", NULL, icon) ||
        !RegString(HKEY_CLASSES_ROOT, type + "\\Shell\\Open\\Command", NULL, program + " \"%1\""))
        return FALSE;
    if (withPrint && !RegString(HKEY_CLASSES_ROOT, type + "\\Shell\\Print\\Command", NULL,
                                program + " /p \"%1\""))
        return FALSE;
    if (withPrintTo && !RegString(HKEY_CLASSES_ROOT, type + "\\Shell\\PrintTo\\Command", NULL,
                                  program + " /pt \"%1\" \"%2\" \"%3\" \"%4\""))
        return FALSE;
    return RegString(HKEY_CLASSES_ROOT, extension, NULL, type) ? TRUE : FALSE;
}

// Works in place; size is the capacity of text, not its length. FALSE also means that no known
// macro was found.
BOOL ExpandPathMacros(char* text, int size)
{
    if (text == NULL || size <= 0)
        return FALSE;
    char sys[MAX_PATH] = "", win[MAX_PATH] = "";
    GetSystemDirectoryA(sys, sizeof(sys));
    GetWindowsDirectoryA(win, sizeof(win));
    std::string shared = GetSharedFolder();
    // Starts empty because GetGameFilePath leaves its buffer untouched when the game has no
    // folder.
    char game[MAX_PATH] = "";
    GetGameFilePath(GetGamePaths().product, "", game, sizeof(game));
    struct Macro
    {
        const char* name;
        std::string value;
    } macros[] = {{"%system%", sys},
                  {"%Windows%", win},
                  {"%Room%", shared},
                  {"%game%", game},
                  {"%advert%", shared + "\\Advert"}};
    // Handles one macro name per call, in table order and not in text order: with "%game%" and
    // "%system%" in one text, "%system%" is replaced and "%game%" waits for another call.
    for (const Macro& m : macros)
    {
        if (StrStrNoCase(text, m.name))
            return StrReplaceNoCase(text, (size_t)size, m.name, m.value.c_str());
    }
    // "%LRC...%": a key of section "WorldPath" of the platform's language file.
    char* start = StrStrNoCase(text, "%LRC");
    if (start)
    {
        char* end = strchr(start + 1, '%');
        if (end && end - start - 1 <= 63)
        {
            // The key keeps its LRC prefix: "%LRCHome%\a" looks up "LRCHome". An unknown key reads
            // as an empty value, and names over 63 characters are not treated as macros.
            std::string name(start + 1, end - start - 1), macro = "%" + name + "%";
            char value[MAX_PATH];
            GetPrivateProfileStringA("WorldPath", name.c_str(), "", value, sizeof(value),
                                     (shared + "\\LangRsc.ini").c_str());
            return StrReplaceNoCase(text, (size_t)size, macro.c_str(), value);
        }
    }
    return FALSE;
}

// A NULL or empty game means the program's own folder, and a NULL or empty file asks for the
// folder alone.
BOOL GetGameFilePath(LPCSTR game, LPCSTR file, char* out, int size)
{
    if (out == NULL || size <= 0)
        return FALSE;
    std::string folder = (game == NULL || *game == 0) ? GetProgramFolder() : GameFolder(game);
    if (folder.empty())
        return FALSE;
    // A path that does not fit the caller's buffer is no path (never one cut short).
    const int n = file && *file ? snprintf(out, size, "%s\\%s", folder.c_str(), file)
                                : snprintf(out, size, "%s", folder.c_str());
    // snprintf returns the length it wanted to write, without the terminator: a 10-character
    // folder and a 5-character file give 16 and need a size of at least 17.
    if (n < 0 || n >= size)
    {
        out[0] = 0;
        return FALSE;
    }
    return TRUE;
}

// The buffer is zeroed first, so a failed open leaves zeros and a short value is followed by them.
// A value larger than size gives FALSE. Unlike GameFolder, the game's name is used as it stands,
// with no "share" mapping.
BOOL RegReadGameValue(LPCSTR game, LPCSTR value, void* buffer, DWORD size, DWORD* type)
{
    if (buffer == NULL)
        return FALSE;
    memset(buffer, 0, size);
    HKEY h;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(kGameKey) + game).c_str(), 0, KEY_READ, &h) !=
        ERROR_SUCCESS)
        return FALSE;
    DWORD n = size;
    LONG r = RegQueryValueExA(h, value, NULL, type, (BYTE*)buffer, &n);
    RegCloseKey(h);
    return r == ERROR_SUCCESS;
}

// NULL text is stored as an empty string; the value itself is not deleted.
BOOL RegWriteGameString(LPCSTR game, LPCSTR value, LPCSTR text)
{
    return RegString(HKEY_CURRENT_USER, std::string(kGameKey) + game, value, text ? text : "");
}

int FrameworkReserved1()
{
    return 0;
}
int FrameworkReserved2()
{
    return 0;
}
int FrameworkReserved3()
{
    return 0;
}

// ---------------------------------------------------------------------------------------
// Portrait icons, advertising texts and drawing helpers

namespace
{

typedef HICON(WINAPI* GetIconFn)(int index);

// The platform's portrait library lives in its shared folder; it is loaded by its full path
// there, never from the program's folder nor through the search order.
HICON LoadPortrait(int index)
{
    if (index < 0)
        return NULL;
    std::string shared = GetSharedFolder();
    if (shared.empty())
        return NULL;
    HMODULE lib = LoadProgramDll("visage.dll", shared.c_str());
    if (lib == NULL)
        return NULL;
    GetIconFn get = FunctionFrom<GetIconFn>(GetProcAddress(lib, "GetIcon"));
    HICON icon = get ? get(index) : NULL;
    // The library is unloaded before returning, so the caller gets a copy that does not depend on
    // it and must destroy that copy.
    HICON copy = icon ? CopyIcon(icon) : NULL;
    if (icon)
        DestroyIcon(icon);
    FreeLibrary(lib);
    return copy;
}

} // namespace

// Loads the library and the icon anew on each call and frees both, so nothing is cached between
// repaints.
BOOL DrawPortraitIcon(HDC dc, int x, int y, int index)
{
    HICON icon = LoadPortrait(index);
    if (icon == NULL)
        return FALSE;
    BOOL ok = DrawIconEx(dc, x, y, icon, 32, 32, 0, NULL, DI_NORMAL);
    DestroyIcon(icon);
    return ok;
}

// The caller owns the icon and must release it with DestroyIcon.
HICON GetPortraitIcon(int index)
{
    return LoadPortrait(index);
}

// Extracts the text of an advert message, either by its file number or from the message body.
// Value is zeroed first, so it is non-zero only for id 0x207. Other ids than the three tested give
// an empty text.
CString GetAdvertText(const BYTE* message, DWORD* value)
{
    if (value)
        *value = 0;
    if (message == NULL)
        return CString();
    const MessageHeader* h = (const MessageHeader*)message;
    // The two top bits of the id are masked off before comparing, so messages that differ only
    // there are treated alike.
    DWORD id = h->id & 0x3FFFFFFF;
    if (id != 0x205 && id != 0x206 && id != 0x207)
        return CString();
    size_t total = (size_t)MsgTotalSize(h);
    // Fields beyond the message's end read as 0. In a 50-byte message offset 48 would need 52
    // bytes, so the file number is 0 and the text is taken from the body.
    auto u32At = [&](size_t off) -> DWORD
    {
        DWORD v = 0;
        if (off + 4 <= total)
            memcpy(&v, message + off, 4);
        return v;
    };
    if (id == 0x207 && value)
        *value = u32At(52);
    DWORD file = u32At(48);
    if (file)
    {
        // A file number names a text the platform keeps in its own profile: section
        // "FileAdvert" of the "Share" key, entry "File<number>".
        char key[32], buf[1024];
        snprintf(key, sizeof(key), "File%d", (int)file);
        if (!RegGetString(kRegShareAdvertKey, key, buf, sizeof(buf)))
            buf[0] = 0;
        return CString(buf);
    }
    if (total <= 8)
        return CString();
    return CString(CMsgReader::CString0(message + 8, total - 8).c_str());
}

// Copies a rectangle but leaves the target visible wherever the source has the key colour. The
// result is composed in memory and put on the target in one BitBlt, so no half-drawn state shows.
BOOL DrawTransparent(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy,
                     COLORREF key)
{
    HDC mem = CreateCompatibleDC(dst);
    HBITMAP copy = CreateCompatibleBitmap(dst, width, height);
    HDC maskDC = CreateCompatibleDC(dst);
    HBITMAP mask = CreateBitmap(width, height, 1, 1, NULL);
    if (!mem || !copy || !maskDC || !mask)
    {
        if (mask)
            DeleteObject(mask);
        if (maskDC)
            DeleteDC(maskDC);
        if (copy)
            DeleteObject(copy);
        if (mem)
            DeleteDC(mem);
        return FALSE;
    }
    HGDIOBJ oldCopy = SelectObject(mem, copy);
    HGDIOBJ oldMask = SelectObject(maskDC, mask);
    BitBlt(mem, 0, 0, width, height, dst, x, y, SRCCOPY);
    // When colour is copied to a monochrome bitmap, pixels equal to the source DC's background
    // colour become 1. The DC is the caller's, so its colour is put back right after.
    COLORREF oldBk = SetBkColor(src, key);
    BitBlt(maskDC, 0, 0, width, height, src, sx, sy, SRCCOPY); // key colour -> 1
    SetBkColor(src, oldBk);
    // Copying the mask back to colour turns 1 into the background and 0 into the text colour.
    // White and black make the AND below keep or clear a pixel exactly.
    COLORREF oldBk2 = SetBkColor(mem, RGB(255, 255, 255));
    COLORREF oldText = SetTextColor(mem, RGB(0, 0, 0));
    // XOR, AND, XOR: a key pixel passes the mask unchanged and the second XOR cancels the first,
    // giving the target again. Any other pixel is cleared to 0 by the mask, and the second XOR
    // leaves the source.
    BitBlt(mem, 0, 0, width, height, src, sx, sy, SRCINVERT);
    BitBlt(mem, 0, 0, width, height, maskDC, 0, 0, SRCAND);
    BitBlt(mem, 0, 0, width, height, src, sx, sy, SRCINVERT);
    SetBkColor(mem, oldBk2);
    SetTextColor(mem, oldText);
    BitBlt(dst, x, y, width, height, mem, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted properly while selected into a DC, so the old objects go back
    // first.
    SelectObject(maskDC, oldMask);
    SelectObject(mem, oldCopy);
    DeleteObject(mask);
    DeleteDC(maskDC);
    DeleteObject(copy);
    DeleteDC(mem);
    return TRUE;
}

// Mixes the source over the target; percent is the share of the target that stays, so 100 leaves
// it as it was and 0 shows the source alone. Expected range is 0 to 100.
BOOL BlendDC(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int percent)
{
    if (width <= 0 || height <= 0)
        return FALSE;
    // Scales percent to 0-256 with rounding, so the loop can shift instead of divide: 50 gives
    // 12850 / 100 = 128.
    int a = (percent * 256 + 50) / 100;
    int w = (width + 1) & ~1;
    void *dbits = NULL, *sbits = NULL;
    HBITMAP db = CreateDib32(dst, w, height, NULL, &dbits);
    HBITMAP sb = CreateDib32(dst, w, height, NULL, &sbits);
    HDC dm = CreateCompatibleDC(dst), sm = CreateCompatibleDC(dst);
    BOOL ok = db && sb && dm && sm;
    if (ok)
    {
        HGDIOBJ od = SelectObject(dm, db), os = SelectObject(sm, sb);
        BitBlt(dm, 0, 0, width, height, dst, x, y, SRCCOPY);
        BitBlt(sm, 0, 0, width, height, src, sx, sy, SRCCOPY);
        // GDI may batch its calls; the copies must be finished before the bitmap memory is read
        // directly.
        GdiFlush();
        BYTE* d = (BYTE*)dbits;
        const BYTE* s = (const BYTE*)sbits;
        // Runs over whole rows including the column added by rounding the width up to even, which
        // is never copied back. With a = 128, target 200 and source 100: 100 + ((100 * 128) >> 8)
        // = 150.
        for (size_t i = 0, n = (size_t)w * height * 4; i < n; ++i)
            d[i] = (BYTE)((s[i] + (((d[i] - s[i]) * a) >> 8)) & 255);
        BitBlt(dst, x, y, width, height, dm, 0, 0, SRCCOPY);
        SelectObject(dm, od);
        SelectObject(sm, os);
    }
    if (dm)
        DeleteDC(dm);
    if (sm)
        DeleteDC(sm);
    if (db)
        DeleteObject(db);
    if (sb)
        DeleteObject(sb);
    return ok;
}

// The face name comes from the string resources. The caller owns the font and must delete it.
HFONT CreateTextFont()
{
    std::string face = HMLoadString(29931);
    return CreateFontA(14, 7, 0, 0, 500, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face.c_str());
}

void AttachTextFont(CFont* font)
{
    if (font == NULL)
        return;
    // Attach only takes over a new handle, so the old font has to be deleted first or it would
    // leak.
    font->DeleteObject();
    font->Attach(CreateTextFont());
}

// Returns the text unchanged if it fits into width with extra pixels set aside, otherwise the
// longest fitting start plus "...". If not even one character fits, the result is just the dots.
CString FitTextEllipsis(HDC dc, LPCSTR text, int width, int extra)
{
    static char s_buf[1024];
    if (text == NULL)
        return CString();
    SIZE sz;
    int len = lstrlenA(text);
    GetTextExtentPoint32A(dc, text, len, &sz);
    if (sz.cx + extra <= width)
        return CString(text);
    SIZE dots;
    GetTextExtentPoint32A(dc, "...", 3, &dots);
    int best = 0;
    // The limit keeps the cut at 1019 bytes or less, so dots and terminator still fit into the
    // 1024-byte buffer. Widths grow with n, so the first cut that is too wide ends the search.
    for (int n = 1; n <= len && n < (int)sizeof(s_buf) - 4; ++n)
    {
        GetTextExtentPoint32A(dc, text, n, &sz);
        if (sz.cx + extra + dots.cx > width)
            break;
        // not inside a double-byte character: an even run of high-bit bytes before the cut
        int high = 0;
        for (int i = n - 1; i >= 0 && ((BYTE)text[i] & 0x80); --i)
            ++high;
        // For the bytes C4 E3 BA C3 a cut after 3 sees a run of 3 and is refused, so best stays at
        // 2 until a cut after 4 fits.
        if (high % 2 == 0)
            best = n;
    }
    memcpy(s_buf, text, best);
    lstrcpyA(s_buf + best, "...");
    return CString(s_buf);
}
