/*
 * Supports window tests that compare real pixels and drive controls with a scripted pointer. Pixel
 * reads come either from a live window or from a bitmap file in the program's Theme folder, and
 * Near compares the two channel by channel. FakePointer and TempSkin change process-wide state,
 * the skin input source and the game paths, for as long as the object lives. A TempSkin therefore
 * has to exist before the code under test reads its theme paths.
 */
#include "SkinTestSupport.h"

#include <stdio.h>
#include <stdlib.h>

#include "net/FrameworkHelpers.h"
#include "windows/skin/DlgSkin.h"
#include "windows/skin/SkinInput.h"

namespace skintest
{

// Runs at most five rounds, each emptying the queue, and stops early after a round that found no
// message.
void Pump()
{
    for (int round = 0; round < 5; ++round)
    {
        MSG msg;
        bool any = false;
        while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
        {
            any = true;
            // WM_QUIT is taken off the queue and dropped, so a quit posted by one test does not
            // end a later message loop.
            if (msg.message == WM_QUIT)
                continue;
            // MFC sees the message first; TRUE means it was consumed, so dispatching it as well
            // would handle it twice.
            if (!AfxPreTranslateMessage(&msg))
            {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
        }
        if (!any)
            break;
    }
}

POINT CentreOf(HWND window)
{
    RECT r;
    ::GetWindowRect(window, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

COLORREF Probe(HWND window, int x, int y)
{
    ::UpdateWindow(window);
    // A window DC has its origin at the corner of the whole window, so x and y count from the
    // frame, not the client area.
    HDC dc = ::GetWindowDC(window);
    COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(window, dc);
    return c;
}

void Screenshot(HWND window, const char* name)
{
    RECT r;
    ::GetWindowRect(window, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return;
    ::UpdateWindow(window);
    HDC dc = ::GetWindowDC(window);
    HDC mem = ::CreateCompatibleDC(dc);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    // A positive height makes the rows bottom-up, the order a BMP file stores, so the bits can be
    // written out unchanged.
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = NULL;
    HBITMAP dib = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    HGDIOBJ old = ::SelectObject(mem, dib);
    ::BitBlt(mem, 0, 0, w, h, dc, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    std::string folder = GetProgramFolder() + "\\screens";
    ::CreateDirectoryA(folder.c_str(), NULL);
    std::string path = folder + "\\" + name + ".bmp";
    // Rows are padded to four bytes: w = 5 needs 15 bytes, and (15 + 3) / 4 * 4 gives 16.
    int stride = ((w * 3 + 3) / 4) * 4;
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof(fh) + sizeof(bi.bmiHeader);
    fh.bfSize = fh.bfOffBits + stride * h;
    FILE* f = fopen(path.c_str(), "wb");
    if (f)
    {
        fwrite(&fh, sizeof(fh), 1, f);
        fwrite(&bi.bmiHeader, sizeof(bi.bmiHeader), 1, f);
        fwrite(bits, stride * h, 1, f);
        fclose(f);
    }
    ::DeleteObject(dib);
    ::DeleteDC(mem);
    ::ReleaseDC(window, dc);
}

COLORREF SkinPixel(const char* file, int x, int y)
{
    std::string path = GetProgramFolder() + "\\Theme\\" + file;
    // LR_CREATEDIBSECTION keeps the file's own colours instead of converting them to the display's
    // format.
    HBITMAP bmp = (HBITMAP)::LoadImageA(NULL, path.c_str(), IMAGE_BITMAP, 0, 0,
                                        LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    if (!bmp)
        return CLR_INVALID;
    HDC mem = ::CreateCompatibleDC(NULL);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    COLORREF c = ::GetPixel(mem, x, y);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    ::DeleteObject(bmp);
    return c;
}

// The caller owns the returned bitmap and must delete it.
HBITMAP SolidBitmap(int w, int h, COLORREF colour)
{
    // The screen DC gives the bitmap its colour format; a fresh memory DC would yield a monochrome
    // one.
    HDC screen = ::GetDC(NULL);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, w, h);
    ::ReleaseDC(NULL, screen);
    FillIn(bmp, RECT{0, 0, w, h}, colour);
    return bmp;
}

// The bitmap must not be selected into another DC during the call. FillRect leaves out the right
// and bottom edges of the rectangle.
void FillIn(HBITMAP bitmap, const RECT& rect, COLORREF colour)
{
    HDC mem = ::CreateCompatibleDC(NULL);
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    HBRUSH b = ::CreateSolidBrush(colour);
    ::FillRect(mem, &rect, b);
    ::DeleteObject(b);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
}

// Static because the callbacks in g_fake receive no object; tests move the pointer by assigning
// these directly.
POINT FakePointer::pos = {0, 0};
BOOL FakePointer::down = FALSE;

namespace
{
BOOL FakePos(POINT* p)
{
    *p = FakePointer::pos;
    return TRUE;
}
BOOL FakeDown()
{
    return FakePointer::down;
}
const SkinInputSource g_fake = {FakePos, FakeDown};
} // namespace

FakePointer::FakePointer()
{
    // Starts far away from a window placed at the screen origin, with the button up.
    pos = POINT{-1000, -1000};
    down = FALSE;
    SetSkinInputSource(&g_fake);
}

FakePointer::~FakePointer()
{
    SetSkinInputSource(NULL);
}

TempSkin::TempSkin()
{
    char tmp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, tmp);
    char name[64];
    static int counter = 0;
    // Process id and counter keep folders apart between parallel runs and between successive
    // objects in one run.
    snprintf(name, sizeof(name), "pexa-skin-%lu-%d", ::GetCurrentProcessId(), ++counter);
    m_folder = std::string(tmp) + name;
    ::CreateDirectoryA(m_folder.c_str(), NULL);
    ::CreateDirectoryA((m_folder + "\\Theme").c_str(), NULL);
    GamePaths& g = GetGamePaths();
    // The current paths must be saved before the next two lines overwrite them; nested objects
    // then unwind correctly in reverse order.
    lstrcpynA(m_savedFile, g.themeFile, MAX_PATH);
    lstrcpynA(m_savedFolder, g.themeFolder, MAX_PATH);
    lstrcpynA(g.themeFile, (m_folder + "\\PEXA.thm").c_str(), MAX_PATH);
    lstrcpynA(g.themeFolder, (m_folder + "\\Theme\\").c_str(), MAX_PATH);
}

TempSkin::~TempSkin()
{
    GamePaths& g = GetGamePaths();
    lstrcpynA(g.themeFile, m_savedFile, MAX_PATH);
    lstrcpynA(g.themeFolder, m_savedFolder, MAX_PATH);
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA((m_folder + "\\Theme\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE)
    {
        // The listing also yields "." and "..", on which DeleteFileA merely fails. The folder must
        // be emptied, and the search handle closed, before RemoveDirectoryA can succeed.
        do
            ::DeleteFileA((m_folder + "\\Theme\\" + fd.cFileName).c_str());
        while (::FindNextFileA(h, &fd));
        ::FindClose(h);
    }
    ::RemoveDirectoryA((m_folder + "\\Theme").c_str());
    ::DeleteFileA((m_folder + "\\PEXA.thm").c_str());
    ::RemoveDirectoryA(m_folder.c_str());
}

// Creates the skin file on first use and replaces the value of an existing key. The full path
// matters, since a bare file name would go to the Windows directory.
void TempSkin::Set(const char* section, const char* key, const char* value)
{
    ::WritePrivateProfileStringA(section, key, value, (m_folder + "\\PEXA.thm").c_str());
}

void TempSkin::CopyPicture(const char* file, const char* as)
{
    std::string from = GetProgramFolder() + "\\Theme\\" + file;
    std::string to = m_folder + "\\Theme\\" + (as ? as : file);
    ::CopyFileA(from.c_str(), to.c_str(), FALSE);
}

void TempSkin::WritePicture(const char* file, const std::string& bytes)
{
    // Binary mode and the explicit size write the bytes unchanged, including zeros and line feeds.
    FILE* f = fopen((m_folder + "\\Theme\\" + file).c_str(), "wb");
    if (f)
    {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
}

::testing::AssertionResult Near(COLORREF expected, COLORREF actual, int tolerance)
{
    int d[3] = {abs((int)GetRValue(expected) - (int)GetRValue(actual)),
                abs((int)GetGValue(expected) - (int)GetGValue(actual)),
                abs((int)GetBValue(expected) - (int)GetBValue(actual))};
    // CLR_INVALID has 255 in all three channels, so without this check a failed probe would match
    // white. With tolerance 8, 34 against 42 passes and 34 against 43 fails.
    if (actual != CLR_INVALID && d[0] <= tolerance && d[1] <= tolerance && d[2] <= tolerance)
        return ::testing::AssertionSuccess();
    char buf[128];
    snprintf(buf, sizeof(buf), "expected (%d,%d,%d), got (%d,%d,%d)", GetRValue(expected),
             GetGValue(expected), GetBValue(expected), GetRValue(actual), GetGValue(actual),
             GetBValue(actual));
    return ::testing::AssertionFailure() << buf;
}

BOOL CHostWnd::CreateHost(int x, int y, int cx, int cy)
{
    LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(NULL, IDC_ARROW),
                                      (HBRUSH)::GetStockObject(WHITE_BRUSH));
    // Topmost keeps ordinary windows from covering the host, which would disturb pixel probes and
    // hit tests by screen point.
    if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, cls, "host", WS_POPUP | WS_VISIBLE, x, y, cx,
                  cy, NULL, NULL))
        return FALSE;
    ::UpdateWindow(m_hWnd);
    return TRUE;
}

} // namespace skintest
