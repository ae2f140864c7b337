/*
 * Supplies folders, registry and ini values, message boxes, code-page conversion and theme
 * resources as free functions over a little shared state. Order matters for some of them:
 * InitGamePaths fills the paths that LoadThemeResDll reads, LoadCodePageDll has to succeed before
 * ConvertCodePage really converts, and the boxes use a custom dialog only once SetMessageBoxDialog
 * has stored one. The message-box variants all end in ShowBox.
 */
#include "net/FrameworkHelpers.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "afxwin.h"
#include "core/data/HMFileUtil.h"
#include "core/text/NumberText.h"
#include "net/LobbyLink.h"
#include "net/MessageHeader.h"
#include "net/RegRead.h"

namespace
{

HMBoxDialogFn g_pfnBoxDialog = NULL;
HMODULE g_hThemeRes = NULL;
// Serves as the default when the theme file has no UseThemeResDll key, and then holds the last
// mode read. A value other than 0 or 1, such as this -1, selects the executable's own resources.
int g_nThemeResMode = -1;

} // namespace

GamePaths& GetGamePaths()
{
    // Starts zeroed, so the paths are empty strings until InitGamePaths has run.
    static GamePaths p = {};
    return p;
}

std::string GetExecutableFolder()
{
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
    // A path that filled the buffer was cut short: no folder rather than a wrong one.
    if (n == 0 || n >= MAX_PATH)
        return std::string();
    path[n] = 0;
    return StripFileName(path) ? std::string(path) : std::string();
}

BOOL InitGamePaths(LPCSTR product, BOOL sharedTheme, const HM_ROOM_REC* roomRecord)
{
    GamePaths& g = GetGamePaths();
    std::string folder = GetExecutableFolder();
    // Leaves before anything is written, so a failure keeps the earlier paths.
    if (folder.empty())
        return FALSE;
    lstrcpynA(g.programFolder, folder.c_str(), MAX_PATH);
    snprintf(g.iniPath, MAX_PATH, "%s\\%s.ini", g.programFolder, product);
    lstrcpynA(g.product, product, sizeof(g.product));
    std::string room = roomRecord ? GetRoomPath(roomRecord) : std::string();
    if (sharedTheme)
    {
        // Only copies are lowered. Lowering byte by byte keeps the length, so an offset found in
        // the copy also fits the original folder.
        std::string lower = folder, game = std::string("game\\") + product;
        for (char& c : lower)
            c = (char)tolower((BYTE)c);
        for (char& c : game)
            c = (char)tolower((BYTE)c);
        // With folder "C:\Hall\Game\Chess" and product "Chess" the match is at 8, the base becomes
        // "C:\Hall\Game\Share\" and the theme file "C:\Hall\Game\Share\Theme\Chess.thm". Without a
        // match the share folder is looked for under the program folder.
        size_t at = lower.find(game);
        std::string base =
            (at == std::string::npos ? folder + "\\" : folder.substr(0, at)) + "Game\\Share\\";
        snprintf(g.themeFolder, MAX_PATH, "%sTheme\\share\\", base.c_str());
        snprintf(g.themeFile, MAX_PATH, "%sTheme\\%s.thm", base.c_str(), product);
    }
    else
    {
        // A null room record or an empty room path falls back to the program folder.
        const std::string& base = room.empty() ? folder : room;
        snprintf(g.themeFolder, MAX_PATH, "%s\\Theme\\", base.c_str());
        snprintf(g.themeFile, MAX_PATH, "%s\\%s.thm", base.c_str(), product);
    }
    g.skinnedBoxes = TRUE;
    return TRUE;
}

CString RegReadString(LPCSTR key, LPCSTR value, LPCSTR def)
{
    char buf[1025];
    if (RegGetString(key, value, buf, sizeof(buf)))
        return CString(buf);
    return CString(def ? def : "");
}

std::string GetSharedFolder()
{
    char buf[MAX_PATH];
    if (!RegGetString(kRegShareKey, "Path", buf, sizeof(buf)))
        return std::string();
    std::string s = buf;
    // Callers append a backslash and a file name, so trailing ones go first.
    while (!s.empty() && s.back() == '\\')
        s.pop_back();
    return s;
}

CString GetLangRscUrl(LPCSTR key)
{
    std::string file = GetSharedFolder() + "\\LangRsc.ini";
    char buf[256];
    GetPrivateProfileStringA("URL", key, "", buf, sizeof(buf), file.c_str());
    return CString(buf);
}

CString GetLangRscString(int id)
{
    std::string file = GetSharedFolder() + "\\LangRsc.ini";
    char key[16], buf[1024];
    snprintf(key, sizeof(key), "%d", id);
    GetPrivateProfileStringA("String", key, "", buf, sizeof(buf), file.c_str());
    return CString(buf);
}

std::string HMLoadString(UINT id)
{
    char buf[4096];
    // Text beyond 4095 bytes is cut. A missing string gives 0 and so an empty result.
    int n = LoadStringA(AfxGetResourceHandle(), id, buf, sizeof(buf));
    if (n <= 0)
        return std::string();
    return std::string(buf, n);
}

// ---------------------------------------------------------------------------------------
// Message boxes

void SetMessageBoxDialog(HMBoxDialogFn fn)
{
    g_pfnBoxDialog = fn;
}

HWND GetMainWindowHandle()
{
    CWnd* w = AfxGetMainWnd();
    return w ? w->GetSafeHwnd() : NULL;
}

BOOL IsMainWindowVisible()
{
    HWND h = GetMainWindowHandle();
    // Reads the window's own style bit, so a hidden parent does not count here as it would with
    // IsWindowVisible.
    return h && IsWindow(h) && (GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE) != 0;
}

static BOOL CALLBACK CancelModeProc(HWND h, LPARAM)
{
    // Posted rather than sent, so a busy child cannot hold up the caller; the cancel takes effect
    // once messages are pumped again.
    PostMessageA(h, WM_CANCELMODE, 0, 0);
    return TRUE;
}

void CancelChildModes()
{
    HWND h = GetMainWindowHandle();
    if (h && IsWindow(h))
        EnumChildWindows(h, CancelModeProc, 0);
}

// When entered is given, it receives a malloc block that the caller must free. It stays NULL when
// both fields are empty, the allocation fails or the system box is used.
static int ShowBox(LPCSTR text, UINT type, UINT countdown, char** entered)
{
    if (entered)
        *entered = NULL;
    if (g_pfnBoxDialog)
    {
        CString f1, f2;
        int r = g_pfnBoxDialog(text, type, countdown, entered != NULL, &f1, &f2);
        if (entered && (!f1.IsEmpty() || !f2.IsEmpty()))
        {
            // The two fields are joined without a separator: "ab" and "cd" need 5 bytes and give
            // "abcd".
            size_t n = f1.GetLength() + f2.GetLength() + 1;
            char* p = (char*)malloc(n);
            if (p)
            {
                snprintf(p, n, "%s%s", (LPCSTR)f1, (LPCSTR)f2);
                *entered = p;
            }
        }
        return r;
    }
    // The program installs its dialogs first thing at start-up; only a program that never
    // does (the network layer on its own) gets the system box.
    return AfxMessageBox(text ? text : "", type & 0x7FFFFFFF);
}

int HMMessageBox(LPCSTR text, UINT type, UINT countdown)
{
    return ShowBox(text, type, countdown, NULL);
}

int HMMessageBoxId(UINT id, UINT type, UINT countdown)
{
    // The temporary string lives until ShowBox has returned, so the pointer stays valid for the
    // whole time the box is open.
    return ShowBox(HMLoadString(id).c_str(), type, countdown, NULL);
}

int HMMessageBoxEx(LPCSTR text, UINT type, UINT countdown, char** entered)
{
    CancelChildModes();
    return ShowBox(text, type, countdown, entered);
}

int HMMessageBoxTop(LPCSTR text, UINT type, UINT countdown)
{
    CancelChildModes();
    return HMMessageBox(text, type, countdown);
}

int HMMessageBoxIdTop(UINT id, UINT type, UINT countdown)
{
    CancelChildModes();
    return HMMessageBoxId(id, type, countdown);
}

// ---------------------------------------------------------------------------------------
// Code pages

CodePageState& GetCodePageState()
{
    static CodePageState s = {936, NULL, NULL, NULL, NULL};
    return s;
}

BOOL LoadCodePageDll()
{
    std::string cp = HMLoadString(29936);
    if (cp.empty())
        return FALSE;
    CodePageState& s = GetCodePageState();
    // Takes effect as soon as the string exists, even if the DLL then fails to load.
    s.platformCodePage = atoi(cp.c_str());
    if (s.module == NULL)
        s.module = LoadProgramDll("txmapper.dll");
    if (s.module == NULL)
        return FALSE;
    s.tranCodePage = GetProcAddress(s.module, "TranCodePage");
    s.tranDatCodePage = GetProcAddress(s.module, "TranDatCodePage");
    s.tranStrCodePage =
        FunctionFrom<TranStrCodePageFn>(GetProcAddress(s.module, "TranStrCodePage"));
    // All three entry points or none: ConvertCodePage tests only tranStrCodePage. The module
    // handle is kept, so a later call does not load the DLL again.
    if (!s.tranCodePage || !s.tranDatCodePage || !s.tranStrCodePage)
    {
        s.tranCodePage = s.tranDatCodePage = NULL;
        s.tranStrCodePage = NULL;
        return FALSE;
    }
    return TRUE;
}

// Copies src into out (capacity outSize) cut on a character boundary of the code page.
static void CopyOnBoundary(LPSTR out, int outSize, LPCSTR src, int codePage)
{
    if (outSize <= 0)
        return;
    int i = 0;
    while (src[i])
    {
        // The lead byte gives the character's width. With outSize 4 and a one-byte character
        // followed by a three-byte UTF-8 one, 1 + 3 exceeds the 3 usable bytes, so only the first
        // is copied.
        BYTE c = (BYTE)src[i];
        int w = 1;
        if (codePage == CP_UTF8)
            w = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        else if (IsDBCSLeadByteEx(codePage, c))
            w = 2;
        // A character cut off by the terminator shrinks to the bytes it has; otherwise the scan
        // would step over the end of the string.
        for (int k = 1; k < w; ++k)
            if (src[i + k] == 0)
                w = k;
        if (i + w > outSize - 1)
            break;
        i += w;
    }
    memcpy(out, src, i);
    out[i] = 0;
}

BOOL ConvertCodePage(LPSTR out, int outSize, LPCSTR in, int toCodePage, int fromCodePage,
                     int replacement)
{
    if (out == NULL || outSize <= 0 || in == NULL)
        return FALSE;
    const CodePageState& s = GetCodePageState();
    // FALSE can still come with usable text: out then holds the input bytes unconverted. The
    // argument check above returns FALSE without touching out.
    if (s.tranStrCodePage == NULL)
    {
        CopyOnBoundary(out, outSize, in, fromCodePage);
        return FALSE;
    }
    // The converter writes without a limit: give it room for the worst case (4 bytes per
    // source byte), then cut into the caller's buffer.
    std::vector<char> tmp(strlen(in) * 4 + 16, 0);
    s.tranStrCodePage(in, tmp.data(), fromCodePage, toCodePage, replacement);
    // Guarantees an end for the scan in CopyOnBoundary, whatever the converter wrote.
    tmp.back() = 0;
    CopyOnBoundary(out, outSize, tmp.data(), toCodePage);
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// Settings, skin values and GDI helpers

int GetIdleSeconds()
{
    DWORD v;
    return RegGetDword(kRegShareKey, "IdleSecond", &v) ? (int)v : 120;
}

COLORREF GetProfileColor(LPCSTR section, LPCSTR key, COLORREF def, LPCSTR file)
{
    char buf[65];
    GetPrivateProfileStringA(section, key, "", buf, sizeof(buf), file);
    if (buf[0] == 0)
        return def;
    // A single character is taken as the plain colour value.
    if (strlen(buf) < 2)
        return (COLORREF)atoi(buf);
    if (strchr(buf, ',') == NULL)
    {
        unsigned long v = (unsigned long)ParseNumber(buf);
        // The number is read as 0xRRGGBB while COLORREF keeps red in the low byte, so the outer
        // bytes swap: 0x112233 becomes 0x332211.
        return (COLORREF)(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
    }
    // Decimal "r,g,b" form: "255,128,0" gives 255 + 128 * 256 = 33023. Components that are left
    // out stay 0.
    int c[3] = {0, 0, 0};
    const char* p = buf;
    for (int i = 0; i < 3 && p; ++i)
    {
        c[i] = atoi(p);
        p = strchr(p, ',');
        if (p)
            ++p;
    }
    return (COLORREF)(c[0] + c[1] * 256 + c[2] * 65536);
}

// Callers must fill out with defaults first: a missing key changes nothing, and a value without a
// comma changes only out[0].
void GetProfilePoint(LPCSTR section, LPCSTR key, int out[2], LPCSTR file)
{
    char buf[64];
    GetPrivateProfileStringA(section, key, "", buf, sizeof(buf), file);
    if (buf[0] == 0)
        return;
    out[0] = atoi(buf);
    const char* comma = strchr(buf, ',');
    if (comma)
        out[1] = atoi(comma + 1);
}

HBITMAP CreateDib32(HDC dc, int width, int height, BITMAPINFO* info, void** bits)
{
    BITMAPINFO local;
    BITMAPINFO* bi = info ? info : &local;
    // Clears just the header, which is all a 32-bit BI_RGB bitmap needs. A caller's info gets the
    // finished header back.
    memset(bi, 0, sizeof(BITMAPINFOHEADER));
    bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi->bmiHeader.biWidth = width;
    // A positive height makes the rows bottom-up, so bits points at the lowest line of the
    // picture. That memory belongs to the bitmap and goes with it on DeleteObject.
    bi->bmiHeader.biHeight = height;
    bi->bmiHeader.biPlanes = 1;
    bi->bmiHeader.biBitCount = 32;
    bi->bmiHeader.biCompression = BI_RGB;
    void* p = NULL;
    HBITMAP h = CreateDIBSection(dc, bi, DIB_RGB_COLORS, &p, NULL, 0);
    if (bits)
        *bits = p;
    return h;
}

int GetScreenWidth()
{
    return GetSystemMetrics(SM_CXSCREEN);
}
int GetScreenHeight()
{
    return GetSystemMetrics(SM_CYSCREEN);
}

BOOL LoadThemeResDll(LPCSTR product)
{
    const GamePaths& g = GetGamePaths();
    int mode = GetPrivateProfileIntA("Settings", "UseThemeResDll", g_nThemeResMode, g.themeFile);
    g_nThemeResMode = mode;
    // Runs before any new handle is stored, so switching modes does not leak the earlier DLL. In
    // mode 0 no theme module remains.
    FreeThemeResDll();
    if (mode == 0)
        return TRUE;
    if (mode == 1)
    {
        char path[MAX_PATH];
        snprintf(path, sizeof(path), "%s\\%s_thm.dll", g.programFolder, product);
        // Loaded as a data file: its resources can be read but none of its code runs.
        g_hThemeRes = LoadLibraryExA(path, NULL, LOAD_LIBRARY_AS_DATAFILE);
        return g_hThemeRes != NULL;
    }
    g_hThemeRes = GetModuleHandleA(NULL);
    return TRUE;
}

void FreeThemeResDll()
{
    // GetModuleHandleA adds no reference, so the executable's own handle must not be passed to
    // FreeLibrary.
    if (g_hThemeRes && g_hThemeRes != GetModuleHandleA(NULL))
        FreeLibrary(g_hThemeRes);
    g_hThemeRes = NULL;
}

HMODULE GetThemeResModule()
{
    return g_hThemeRes;
}
