/*
 * Reads a window's pixels back from the screen and measures them. TakeShot forces a repaint and
 * then uses ReadShot, which fills a Shot with top-down rows of COLORREF values; SaveShot,
 * TextContrast and CountColour work on that copy and need no window. Since the source is the
 * screen itself, whatever covers the window at that moment is in the shot too.
 */
#include "ScreenLook.h"

#include <algorithm>
#include <cmath>

namespace screenlook
{

Shot TakeShot(HWND window)
{
    if (!::IsWindow(window))
        return Shot();
    ::RedrawWindow(window, NULL, NULL,
                   RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // Runs whatever is queued for this thread, for its other windows as well, so that work posted
    // during the repaint is done before the pixels are read.
    MSG msg;
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return ReadShot(window);
}

Shot ReadShot(HWND window)
{
    Shot shot;
    if (!::IsWindow(window))
        return shot;
    RECT rc;
    ::GetWindowRect(window, &rc);
    shot.width = rc.right - rc.left;
    shot.height = rc.bottom - rc.top;
    if (shot.width <= 0 || shot.height <= 0)
        return Shot();
    HDC screen = ::GetDC(NULL);
    HDC mem = ::CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = shot.width;
    // With 32 bits a pixel the rows have no padding, so the bits can be copied below as one run of
    // width times height values.
    bi.bmiHeader.biHeight = -shot.height; // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = NULL;
    HBITMAP dib = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    if (dib != NULL && bits != NULL)
    {
        // GDI may batch its drawing, so GdiFlush has to run before bits is read directly; the old
        // bitmap goes back in because a selected one cannot be deleted.
        HGDIOBJ old = ::SelectObject(mem, dib);
        ::BitBlt(mem, 0, 0, shot.width, shot.height, screen, rc.left, rc.top, SRCCOPY);
        ::GdiFlush();
        ::SelectObject(mem, old);
        const DWORD* p = static_cast<const DWORD*>(bits);
        shot.pixels.resize(static_cast<size_t>(shot.width) * shot.height);
        // The DIB holds 0x00RRGGBB and a COLORREF is 0x00BBGGRR, so 0x00112233 becomes 0x00332211.
        for (size_t i = 0; i < shot.pixels.size(); ++i)
            shot.pixels[i] = RGB((p[i] >> 16) & 0xFF, (p[i] >> 8) & 0xFF, p[i] & 0xFF);
    }
    if (dib)
        ::DeleteObject(dib);
    ::DeleteDC(mem);
    ::ReleaseDC(NULL, screen);
    return shot;
}

bool SaveShot(const Shot& shot, const std::string& path)
{
    if (shot.Empty())
        return false;
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
    const DWORD stride = (static_cast<DWORD>(shot.width) * 3 + 3) & ~3u;
    std::vector<BYTE> rows(static_cast<size_t>(stride) * shot.height, 0);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
        {
            COLORREF c = shot.At(x, y);
            // A positive biHeight means the bottom row comes first, so in a shot 10 high, row 0 is
            // written as row 9.
            BYTE* d = &rows[static_cast<size_t>(shot.height - 1 - y) * stride + 3 * x];
            d[0] = GetBValue(c);
            d[1] = GetGValue(c);
            d[2] = GetRValue(c);
        }
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    ih.biSize = sizeof(ih);
    ih.biWidth = shot.width;
    ih.biHeight = shot.height;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof(fh) + sizeof(ih);
    fh.bfSize = fh.bfOffBits + static_cast<DWORD>(rows.size());
    size_t slash = path.find_last_of("\\/");
    // Creates the last folder of the path only. The result is ignored because the call also fails
    // when the folder exists; a folder that is really absent shows up when the file is opened.
    if (slash != std::string::npos)
        ::CreateDirectoryA(path.substr(0, slash).c_str(), NULL); // its folder, when new
    HANDLE f = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    DWORD done = 0;
    bool ok = ::WriteFile(f, &fh, sizeof(fh), &done, NULL) &&
              ::WriteFile(f, &ih, sizeof(ih), &done, NULL) &&
              ::WriteFile(f, rows.data(), static_cast<DWORD>(rows.size()), &done, NULL);
    ::CloseHandle(f);
    return ok;
}

namespace
{
// Turns an sRGB channel of 0 to 255 into linear light of 0 to 1, which the weights in Luminance
// require.
double Channel(int v)
{
    double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(COLORREF c)
{
    return 0.2126 * Channel(GetRValue(c)) + 0.7152 * Channel(GetGValue(c)) +
           0.0722 * Channel(GetBValue(c));
}
} // namespace

double ContrastRatio(COLORREF a, COLORREF b)
{
    double la = Luminance(a), lb = Luminance(b);
    // Puts the lighter colour on top, so the order of the arguments does not matter. The 0.05
    // keeps black from dividing by zero: white on black is 1.05 / 0.05 = 21.
    if (la < lb)
        std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

double TextContrast(const Shot& shot, RECT area)
{
    RECT all = {0, 0, shot.width, shot.height};
    RECT in;
    // Clipping to the shot keeps At within its pixels, and leaving on an empty overlap means seen
    // has at least one entry for the median.
    if (shot.Empty() || !::IntersectRect(&in, &area, &all))
        return 1.0;
    std::vector<std::pair<double, COLORREF>> seen;
    for (int y = in.top; y < in.bottom; ++y)
        for (int x = in.left; x < in.right; ++x)
            seen.push_back({Luminance(shot.At(x, y)), shot.At(x, y)});
    // A full sort is not needed, only the middle entry. With 70 white and 30 black pixels, index
    // 50 falls among the white ones, so white is the usual colour and the black pixels give 21.
    std::nth_element(seen.begin(), seen.begin() + seen.size() / 2, seen.end(),
                     [](const std::pair<double, COLORREF>& a, const std::pair<double, COLORREF>& b)
                     { return a.first < b.first; });
    const COLORREF usual = seen[seen.size() / 2].second;
    double best = 1.0;
    for (const auto& p : seen)
        best = std::max(best, ContrastRatio(p.second, usual));
    return best;
}

// Counts exact matches only, so pixels blended at a smoothed edge are left out. An area wholly
// outside the shot gives 0.
int CountColour(const Shot& shot, COLORREF colour, const RECT* area)
{
    RECT all = {0, 0, shot.width, shot.height};
    RECT in = all;
    if (area != NULL && !::IntersectRect(&in, area, &all))
        return 0;
    int n = 0;
    for (int y = in.top; y < in.bottom; ++y)
        for (int x = in.left; x < in.right; ++x)
            n += shot.At(x, y) == colour ? 1 : 0;
    return n;
}

// The work area is that of the primary monitor without its taskbar, so a window on another monitor
// gives false. Touching an edge still counts as inside.
bool InsideWorkArea(HWND window)
{
    RECT rc, work;
    if (!::GetWindowRect(window, &rc) || !::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0))
        return false;
    return rc.left >= work.left && rc.top >= work.top && rc.right <= work.right &&
           rc.bottom <= work.bottom;
}

} // namespace screenlook
