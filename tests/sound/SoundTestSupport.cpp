#include "sound/SoundTestSupport.h"

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <fstream>
#include <sstream>

#include "core/text/ProgramDll.h"

namespace
{
const char kShareKey[] = "Software\\Hollowmere\\Game\\Share";
}

CStandinLogScope::CStandinLogScope()
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    char file[MAX_PATH];
    // With 0 as the unique number the call also creates the file, so the name is taken and Lines()
    // finds an empty file before anything is logged.
    GetTempFileNameA(temp, "sl", 0, file);
    m_path = file;
    SetEnvironmentVariableA("PEXA_STANDIN_LOG", m_path.c_str());
}

CStandinLogScope::~CStandinLogScope()
{
    // NULL removes the variable; an earlier value is not brought back.
    SetEnvironmentVariableA("PEXA_STANDIN_LOG", NULL);
    DeleteFileA(m_path.c_str());
}

std::vector<std::string> CStandinLogScope::Lines() const
{
    std::vector<std::string> lines;
    // The file is opened anew on each call, so lines added since the last one are seen. Binary
    // mode leaves the carriage returns in, and the loop strips them.
    std::ifstream in(m_path.c_str(), std::ios::binary);
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> CStandinLogScope::Lines(const std::string& component) const
{
    std::vector<std::string> out;
    // The space after the name is part of the match: "HMMusic" finds "HMMusic play" but not
    // "HMMusic2 play", nor a line with the name alone.
    for (const std::string& line : Lines())
        if (line.compare(0, component.size() + 1, component + " ") == 0)
            out.push_back(line);
    return out;
}

std::vector<std::string> CStandinLogScope::WaitFor(const std::string& component, size_t n,
                                                   DWORD ms) const
{
    DWORD start = GetTickCount();
    for (;;)
    {
        std::vector<std::string> lines = Lines(component);
        // A timeout returns the lines found so far, so the caller must check the count. The
        // unsigned subtraction stays right when the tick count wraps to 0.
        if (lines.size() >= n || GetTickCount() - start > ms)
            return lines;
        PumpMessages(20);
    }
}

std::string ProgramFolderForTest()
{
    return GetProgramFolder();
}

std::string StandinTestFolder()
{
    return GetProgramFolder() + "\\standin_test";
}

CShareFolderScope::CShareFolderScope(const char* folder) : m_root(NULL)
{
    static int made = 0;
    // Process id and counter keep keys apart between programs and between scopes: the first scope
    // of process 1234 gets "sound-1234-1".
    m_name = "Software\\PexaTests\\sound-" + std::to_string(GetCurrentProcessId()) + "-" +
             std::to_string(++made);
    if (RegCreateKeyExA(HKEY_CURRENT_USER, m_name.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL,
                        &m_root, NULL) != ERROR_SUCCESS ||
        RegOverridePredefKey(HKEY_CURRENT_USER, m_root) != ERROR_SUCCESS)
    {
        ADD_FAILURE() << "no private registry for the test";
        // Leaving here skips SetSharePath, which without the override would write to the user's
        // own key.
        return;
    }
    if (folder)
        SetSharePath(folder);
}

CShareFolderScope::~CShareFolderScope()
{
    // The override must go first: the deletes below give paths under the real HKEY_CURRENT_USER
    // and would otherwise be looked up inside the private key.
    RegOverridePredefKey(HKEY_CURRENT_USER, NULL);
    if (m_root)
        RegCloseKey(m_root);
    // SetSharePath creates subkeys in here, and RegDeleteKeyA refuses a key that has any, so the
    // whole tree is deleted.
    SHDeleteKeyA(HKEY_CURRENT_USER, m_name.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\PexaTests"); // only when no other run's is left
}

std::string MakeTempFolder(const char* tag)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    char name[MAX_PATH];
    // GetTempPathA ends its result with a backslash, so the name follows %s directly.
    wsprintfA(name, "%spexa_%s_%lu_%lu", temp, tag, GetCurrentProcessId(), GetTickCount());
    CreateDirectoryA(name, NULL);
    return name;
}

void PumpMessages(DWORD ms)
{
    DWORD start = GetTickCount();
    // The test comes last, so even ms 0 empties the queue once and sleeps once.
    do
    {
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(5);
    } while (GetTickCount() - start < ms);
}

void SetSharePath(const char* value)
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kShareKey, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key,
                        NULL) != ERROR_SUCCESS)
        return;
    if (value)
        RegSetValueExA(key, "path", 0, REG_SZ, (const BYTE*)value, lstrlenA(value) + 1);
    else
        RegDeleteValueA(key, "path");
    RegCloseKey(key);
}

std::string GetSharePath(bool* exists)
{
    char buffer[MAX_PATH] = "";
    // One byte is held back from the zeroed buffer, so a value stored without its terminator still
    // ends in a zero.
    DWORD size = sizeof(buffer) - 1, type = 0;
    HKEY key;
    *exists = false;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kShareKey, 0, KEY_READ, &key) == ERROR_SUCCESS)
    {
        *exists = RegQueryValueExA(key, "path", NULL, &type, (BYTE*)buffer, &size) == ERROR_SUCCESS;
        RegCloseKey(key);
    }
    return buffer;
}

#include "core/image/ImageDecode.h"

std::string SaveScreenPng(const RECT& area, const char* name)
{
    std::string folder = GetProgramFolder() + "\\shots";
    CreateDirectoryA(folder.c_str(), NULL);
    std::string path = folder + "\\" + name + ".png";
    int w = area.right - area.left, h = area.bottom - area.top;
    HDC screen = GetDC(NULL);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, w, h, screen, area.left, area.top, SRCCOPY);
    // The bitmap leaves the DC before it is written out, since GDI calls such as GetDIBits need it
    // unselected.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(NULL, screen);
    BOOL ok = WriteBmpToPNGFile(bitmap, path.c_str());
    DeleteObject(bitmap);
    return ok ? path : "";
}

COLORREF ScreenPixel(int x, int y)
{
    HDC screen = GetDC(NULL);
    COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(NULL, screen);
    return c;
}

namespace
{
LRESULT CALLBACK HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    return DefWindowProcA(w, m, wp, lp);
}
} // namespace

// The caller owns the window and destroys it.
HWND MakeHostWindow(int x, int y, int width, int height, COLORREF background)
{
    static bool registered = false;
    // The brushes are kept for the life of the process, because the registered classes go on using
    // them.
    static HBRUSH brushes[8];
    static COLORREF colours[8];
    static int used = 0;
    HBRUSH brush = NULL;
    for (int i = 0; i < used; ++i)
        if (colours[i] == background)
            brush = brushes[i];
    if (!brush && used < 8)
    {
        colours[used] = background;
        brush = brushes[used++] = CreateSolidBrush(background);
    }
    char cls[32];
    // The background belongs to the window class, so each colour needs a class name of its own:
    // RGB(255, 0, 0) gives "SoundTestHost0000FF". Registering a name again fails and leaves the
    // first class in use.
    wsprintfA(cls, "SoundTestHost%06lX", (unsigned long)background);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.hbrBackground = brush;
    wc.lpszClassName = cls;
    RegisterClassA(&wc);
    (void)registered;
    HWND w = CreateWindowExA(0, cls, "host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, x, y, width,
                             height, NULL, NULL, wc.hInstance, NULL);
    UpdateWindow(w);
    return w;
}
