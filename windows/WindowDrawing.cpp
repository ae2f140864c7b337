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
    HGDIOBJ old = ::SelectObject(src, bitmap);
    BOOL ok = old != NULL && (keyed ? ::TransparentBlt(dc, x, y, w, h, src, sx, sy, w, h, 0xFF00FF)
                                    : ::BitBlt(dc, x, y, w, h, src, sx, sy, SRCCOPY));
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
    RECT rc = {x, y, x + w, y + h};
    HBRUSH b = ::CreateSolidBrush(colour);
    ::FillRect(dc, &rc, b);
    ::DeleteObject(b);
}

void DrawCell(HDC dc, const char* text, int x, int y, int w, int h, COLORREF colour, UINT align)
{
    if (text == NULL || *text == 0)
        return;
    RECT rc = {x, y, x + w, y + h};
    COLORREF old = ::SetTextColor(dc, colour);
    ::DrawTextA(dc, text, -1, &rc, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SetTextColor(dc, old);
}

void DrawDigit(CGameTheme* theme, HDC dc, int digit, int x, int y)
{
    digit = ((digit % 10) + 10) % 10;
    if (theme && theme->m_hTimerNumber &&
        DrawThemeBitmapKeyed(dc, theme->m_hTimerNumber, x, y, 13, 23, 13 * digit, 0))
        return;
    char text[2] = {static_cast<char>('0' + digit), 0};
    DrawCell(dc, text, x, y, 13, 23, RGB(255, 220, 0), DT_CENTER);
}

namespace
{
Gdiplus::Bitmap* WinTypeImage(CGameTheme* theme, int flags)
{
    if (theme == NULL)
        return NULL;
    // The theme's result words: 0 a win, 1 a self-drawn win, 2 a draw, 3 a discard win.
    int i = (flags & (WINF_SELF_DRAWN | WINF_FIRST_SELF)) ? 1 : 0;
    return theme->m_pResultText[i];
}
} // namespace

void DrawWinTypeImage(CGameTheme* theme, HDC dc, int flags, int x, int y)
{
    Gdiplus::Bitmap* image = WinTypeImage(theme, flags);
    if (image == NULL)
        return;
    Gdiplus::Graphics g(dc);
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
    Gdiplus::Bitmap* image = theme ? theme->m_pResultText[2] : NULL;
    if (image == NULL)
    {
        DrawCell(dc, "流局", 0, y, windowWidth, 40, RGB(255, 220, 120), DT_CENTER);
        return;
    }
    Gdiplus::Graphics g(dc);
    int w = static_cast<int>(image->GetWidth());
    g.DrawImage(image, (windowWidth - w) / 2, y, w, static_cast<INT>(image->GetHeight()));
}

HRGN CornerRegionFromBitmap(HBITMAP bitmap, int corner, COLORREF key)
{
    SIZE s = BitmapSize(bitmap);
    if (s.cx <= 0 || s.cy <= 0)
        return NULL;
    HRGN rgn = ::CreateRectRgn(0, 0, s.cx, s.cy);
    HDC screen = ::GetDC(NULL);
    HDC src = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(src, bitmap);
    for (int y = 0; y < s.cy; ++y)
    {
        bool rowIn = y < corner || y >= s.cy - corner;
        if (!rowIn)
            continue;
        for (int x = 0; x < s.cx; ++x)
        {
            bool colIn = x < corner || x >= s.cx - corner;
            if (colIn && (::GetPixel(src, x, y) & 0xFFFFFF) == key)
            {
                HRGN dot = ::CreateRectRgn(x, y, x + 1, y + 1);
                ::CombineRgn(rgn, rgn, dot, RGN_DIFF);
                ::DeleteObject(dot);
            }
        }
    }
    ::SelectObject(src, old);
    ::DeleteDC(src);
    ::ReleaseDC(NULL, screen);
    return rgn;
}
