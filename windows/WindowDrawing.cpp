/*
 * Paints the small pieces of the table windows and cuts window shapes from pictures. Both bitmap
 * entry points end in CopyBitmap, which selects the picture into a memory DC made for that one
 * call, while the result words are GDI+ images drawn at their own pixel size.
 * CornerRegionFromBitmap turns key-coloured corner pixels into a region, and CWindowShape hands
 * that region to a window and remembers what it was built from, so a repeated Apply costs almost
 * nothing. The skin scheme functions at the end are plain lookups.
 */
#include "windows/WindowDrawing.h"

#include <algorithm>
#include <cstdio>
#include <vector>

using std::max;
using std::min;
#include <objidl.h>
#include <gdiplus.h>

#include "rules/JudgeRecords.h"
#include "table/GameTheme.h"

namespace
{
// Source and target have the same size, so nothing is scaled; a w or h of 0 or less takes the
// bitmap's own. The result is FALSE when a handle is missing or a GDI step fails.
BOOL CopyBitmap(HDC dc, HBITMAP bitmap, int x, int y, int w, int h, int sx, int sy, bool keyed)
{
    if (dc == NULL || bitmap == NULL)
        return FALSE;
    SIZE s = BitmapSize(bitmap);
    if (w <= 0)
        w = s.cx;
    if (h <= 0)
        h = s.cy;
    HDC src = ::CreateCompatibleDC(dc);
    if (src == NULL)
        return FALSE;
    // SelectObject gives NULL for a bitmap that is selected into another DC; then nothing is drawn
    // and there is nothing to put back.
    HGDIOBJ old = ::SelectObject(src, bitmap);
    BOOL ok = old != NULL && (keyed ? ::TransparentBlt(dc, x, y, w, h, src, sx, sy, w, h, 0xFF00FF)
                                    : ::BitBlt(dc, x, y, w, h, src, sx, sy, SRCCOPY));
    // The old bitmap goes back before the DC is deleted, so the picture is free to be selected
    // elsewhere.
    if (old)
        ::SelectObject(src, old);
    ::DeleteDC(src);
    return ok;
}
} // namespace

BOOL DrawThemeBitmap(CGameTheme*, HDC dc, HBITMAP bitmap, int x, int y, int w, int h, int sx,
                     int sy)
{
    return CopyBitmap(dc, bitmap, x, y, w, h, sx, sy, false);
}

BOOL DrawThemeBitmapKeyed(HDC dc, HBITMAP bitmap, int x, int y, int w, int h, int sx, int sy)
{
    return CopyBitmap(dc, bitmap, x, y, w, h, sx, sy, true);
}

void FillSolid(HDC dc, int x, int y, int w, int h, COLORREF colour)
{
    // FillRect leaves out the right and bottom edges, so exactly w x h pixels are filled.
    RECT rc = {x, y, x + w, y + h};
    HBRUSH b = ::CreateSolidBrush(colour);
    ::FillRect(dc, &rc, b);
    ::DeleteObject(b);
}

// Font and background mode are whatever the caller has set on the DC; only the text colour is
// changed, and it is put back afterwards. DT_VCENTER works only together with DT_SINGLELINE, and
// DT_NOPREFIX keeps an "&" in the text as it is.
void DrawCell(HDC dc, const char* text, int x, int y, int w, int h, COLORREF colour, UINT align)
{
    if (text == NULL || *text == 0)
        return;
    RECT rc = {x, y, x + w, y + h};
    COLORREF old = ::SetTextColor(dc, colour);
    ::DrawTextA(dc, text, -1, &rc, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SetTextColor(dc, old);
}

void DrawDigit(CGameTheme* theme, HDC dc, int digit, int x, int y, int w, int h)
{
    // Brings any number into 0-9, negative ones too: 23 gives 3, and -3 gives -3 + 10 = 7. The
    // offset w * digit therefore stays within ten cells.
    digit = ((digit % 10) + 10) % 10;
    if (theme && theme->m_hTimerNumber)
        DrawThemeBitmapKeyed(dc, theme->m_hTimerNumber, x, y, w, h, w * digit, 0);
}

namespace
{
// The banker's flag is tested first and wins when both flags are set. The image still belongs to
// the theme, and it can be NULL.
Gdiplus::Bitmap* WinTypeImage(CGameTheme* theme, int flags)
{
    if (theme == NULL)
        return NULL;
    // The theme's result words: 0 the banker's first-turn win, 1 a first-turn self-drawn
    // win, 2 any other win; 3 a hand without a winner.
    int i = (flags & WINF_BANKER_FIRST) ? 0 : (flags & WINF_FIRST_SELF) ? 1 : 2;
    return theme->m_pResultText[i];
}
} // namespace

void DrawWinTypeImage(CGameTheme* theme, HDC dc, int flags, int x, int y)
{
    Gdiplus::Bitmap* image = WinTypeImage(theme, flags);
    if (image == NULL)
        return;
    Gdiplus::Graphics g(dc);
    // Width and height are passed in pixels because GDI+ would otherwise scale the image by its
    // stored resolution.
    g.DrawImage(image, x, y, static_cast<INT>(image->GetWidth()),
                static_cast<INT>(image->GetHeight()));
}

int WinTypeImageWidth(CGameTheme* theme, int flags)
{
    Gdiplus::Bitmap* image = WinTypeImage(theme, flags);
    return image ? static_cast<int>(image->GetWidth()) : 0;
}

void DrawDrawImage(CGameTheme* theme, HDC dc, int windowWidth, int y)
{
    Gdiplus::Bitmap* image = theme ? theme->m_pResultText[3] : NULL;
    if (image == NULL)
        return;
    Gdiplus::Graphics g(dc);
    int w = static_cast<int>(image->GetWidth());
    // A 120 pixel image in a window of 400 starts at x = 140; one wider than the window gets a
    // negative x and is cut on both sides.
    g.DrawImage(image, (windowWidth - w) / 2, y, w, static_cast<INT>(image->GetHeight()));
}

HRGN CornerRegionFromBitmap(HBITMAP bitmap, int corner, COLORREF key)
{
    SIZE s = BitmapSize(bitmap);
    if (s.cx <= 0 || s.cy <= 0)
        return NULL;
    // The pixels are read once, top-down, as 32-bit BGR words.
    std::vector<DWORD> pixels(static_cast<size_t>(s.cx) * s.cy);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = s.cx;
    // A negative height asks for top-down rows, so row y starts at y * s.cx; 32-bit rows need no
    // padding.
    bi.bmiHeader.biHeight = -s.cy;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC screen = ::GetDC(NULL);
    int rows = ::GetDIBits(screen, bitmap, 0, s.cy, pixels.data(), &bi, DIB_RGB_COLORS);
    ::ReleaseDC(NULL, screen);
    HRGN rgn = ::CreateRectRgn(0, 0, s.cx, s.cy);
    // When the pixels cannot be read in full, the whole rectangle is returned and the window
    // simply stays square.
    if (rows != s.cy)
        return rgn;
    // A COLORREF holds red in its low byte but the pixel words hold it in the third, so the key is
    // turned round: 0x0000FF (red) becomes 0xFF0000. The unused top byte is masked off in the
    // comparisons.
    const DWORD wanted = (GetRValue(key) << 16) | (GetGValue(key) << 8) | GetBValue(key);
    auto cut = [&](int x0, int x1, int y)
    {
        // Runs of key-coloured pixels in [x0, x1) of row y leave the region.
        for (int x = std::max(x0, 0); x < std::min(x1, static_cast<int>(s.cx));)
        {
            if ((pixels[static_cast<size_t>(y) * s.cx + x] & 0xFFFFFF) != wanted)
            {
                ++x;
                continue;
            }
            int end = x + 1;
            while (end < x1 && end < s.cx &&
                   (pixels[static_cast<size_t>(y) * s.cx + end] & 0xFFFFFF) == wanted)
                ++end;
            HRGN run = ::CreateRectRgn(x, y, end, y + 1);
            ::CombineRgn(rgn, rgn, run, RGN_DIFF);
            ::DeleteObject(run);
            x = end;
        }
    };
    for (int y = 0; y < s.cy; ++y)
    {
        // Only the top and bottom rows can be cut: with corner 20 and a height of 50, rows 20 to
        // 29 are skipped.
        if (y >= corner && y < s.cy - corner)
            continue;
        // When the two corner strips would meet or overlap, the row is scanned once as a whole.
        if (2 * corner >= s.cx)
            cut(0, s.cx, y);
        else
        {
            cut(0, corner, y);
            cut(s.cx - corner, s.cx, y);
        }
    }
    return rgn;
}

void CWindowShape::Apply(HWND window, HBITMAP bitmap, int corner, COLORREF key)
{
    SIZE size = BitmapSize(bitmap);
    if (!window || !bitmap || size.cx <= 0 || size.cy <= 0)
        return;
    // Only window, picture and size are compared; a different corner or key alone takes effect
    // after Reset.
    if (window == m_hWnd && bitmap == m_hBitmap && size.cx == m_size.cx && size.cy == m_size.cy)
        return;
    HRGN rgn = CornerRegionFromBitmap(bitmap, corner, key);
    if (!rgn)
        return;
    // Once SetWindowRgn succeeds the system owns the region, so it is deleted here only on
    // failure. The members are set after success only, which lets the next Apply try again.
    if (!::SetWindowRgn(window, rgn, FALSE))
    {
        ::DeleteObject(rgn);
        return;
    }
    m_hWnd = window;
    m_hBitmap = bitmap;
    m_size = size;
}

// Forgets what was applied without touching the window, whose region stays until the next Apply
// builds a new one.
void CWindowShape::Reset()
{
    m_hWnd = NULL;
    m_hBitmap = NULL;
    m_size.cx = m_size.cy = 0;
}

COLORREF SkinSchemeSelectionColour(int scheme)
{
    switch (scheme)
    {
    case 0: return 0x773D6F;
    case 1: return 0x835D3D;
    case 2: return 0x288D42;
    default: return 0x002632;
    }
}

COLORREF SkinSchemeTextColour(int scheme)
{
    switch (scheme)
    {
    case 0: return 0xD1A0BE;
    case 1: return 0xF4DDB9;
    case 2: return 0xABE6C0;
    default: return 0xBCDDE9;
    }
}
