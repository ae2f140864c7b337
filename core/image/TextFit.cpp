// Text-fit drawing and window slide helpers.
#include "core/image/TextFit.h"
#include "core/text/Tick.h"

#include <cstring>
#include <vector>

namespace
{

// Bytes of the next line: at most fit bytes, ending before a line feed, never inside a
// double-byte character, and at least one character so that the loop always moves on.
int LineLength(const char* p, int remaining, int fit, bool* lineFeed)
{
    *lineFeed = false;
    // Scanning stops at whichever comes first, the bytes that fit the width or the end of the
    // text.
    int limit = fit < remaining ? fit : remaining;
    int i = 0;
    while (i < limit)
    {
        if (p[i] == '\n')
        {
            *lineFeed = true;
            return i;
        }
        // A lead byte that is the last byte of the text has no partner, so it counts as a single
        // byte and the read stays within the text.
        int step = (IsDBCSLeadByte((BYTE)p[i]) && i + 1 < remaining) ? 2 : 1;
        // A double-byte character that straddles the limit is left whole for the next line.
        if (i + step > limit)
            break;
        i += step;
    }
    // Nothing fitted, so one character is taken even though it is wider than the line; returning 0
    // without a line feed would keep the caller looping for ever.
    if (i == 0 && remaining > 0)
    {
        if (p[0] == '\n')
        {
            *lineFeed = true;
            return 0;
        }
        i = (IsDBCSLeadByte((BYTE)p[0]) && remaining > 1) ? 2 : 1;
    }
    return i;
}

void MoveStep(HWND hwnd, int x, int y)
{
    SetWindowPos(hwnd, NULL, x, y, 0, 0, 0x2235);
    // Paints at once, because the slide loops that call this do not pump messages between steps.
    UpdateWindow(hwnd);
    UpdateWindow(GetDesktopWindow());
}

} // namespace

// Draws or measures with the same line breaking. Measuring writes rect's right and bottom only
// after every line is counted, so a failed measurement leaves rect as it was.
BOOL DrawTextWrapped(HDC hdc, const char* text, int maxWidth, RECT* rect, BOOL measureOnly)
{
    if (!text)
        return TRUE;
    if (!hdc || !rect)
        return FALSE;
    int remaining = (int)strlen(text);
    const char* p = text;
    int fit = 0;
    SIZE sz;
    if (!GetTextExtentExPointA(hdc, p, remaining, maxWidth, &fit, NULL, &sz))
        return FALSE;
    // The first measurement sets the height used for every line, blank ones included.
    int h = sz.cy;
    int y = rect->top;
    std::vector<char> line;
    while (remaining > 0)
    {
        bool lf;
        int len = LineLength(p, remaining, fit, &lf);
        if (!measureOnly)
        {
            // Works on a copy so that carriage returns can become blanks without changing the
            // caller's text.
            line.assign(p, p + len);
            for (char& c : line)
                if (c == '\r')
                    c = ' ';
            RECT lr = {rect->left, y, rect->right, rect->bottom};
            DrawTextA(hdc, line.data(), len, &lr, DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX);
        }
        y += h;
        // The line feed is consumed but not drawn: "ab\ncd" with all 5 bytes fitting gives len 2
        // and used 3, leaving "cd".
        int used = len + (lf ? 1 : 0);
        p += used;
        remaining -= used;
        // The fit belongs to the text starting at p, so it is measured again for each line.
        if (remaining > 0 && !GetTextExtentExPointA(hdc, p, remaining, maxWidth, &fit, NULL, &sz))
            return FALSE;
    }
    if (measureOnly)
    {
        rect->right = rect->left + maxWidth;
        rect->bottom = y;
    }
    return TRUE;
}

BOOL DrawEmbossedText(CDC* pDC, const RECT* rect, const char* text, BOOL grey)
{
    if (!pDC || !rect || !text)
        return TRUE;
    HDC dc = pDC->GetSafeHdc();
    COLORREF old = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    RECT moved = *rect;
    OffsetRect(&moved, 1, 1);
    // The highlight copy, one pixel right and down, goes first so that the main text lies over it.
    DrawTextA(dc, text, -1, &moved, DT_VCENTER | DT_SINGLELINE);
    SetTextColor(dc, grey ? GetSysColor(COLOR_BTNSHADOW) : RGB(0, 0, 0));
    RECT r = *rect;
    DrawTextA(dc, text, -1, &r, DT_VCENTER | DT_SINGLELINE);
    SetTextColor(dc, old);
    return TRUE;
}

void DrawFittedText3D(CDC* pDC, const char* text, const RECT* rect, COLORREF face,
                      const LOGFONT* font)
{
    if (!pDC || !text || !rect)
        return;
    HDC dc = pDC->GetSafeHdc();
    LOGFONTA lf;
    if (font)
        lf = *font;
    else
        GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    // A zero height would stay zero when scaled below, so a starting size is needed.
    if (lf.lfHeight == 0)
        lf.lfHeight = 20;
    // Zero width lets GDI choose a width matching the height, so scaling the height scales the
    // whole text.
    lf.lfWidth = 0;
    lf.lfWeight = 1000;
    lf.lfEscapement = lf.lfOrientation = 0;
    int n = (int)strlen(text);
    HFONT first = CreateFontIndirectA(&lf);
    HGDIOBJ oldFont = SelectObject(dc, first);
    SIZE s = {0, 0};
    GetTextExtentPoint32A(dc, text, n, &s);
    int W = rect->right - rect->left, H = rect->bottom - rect->top;
    if (s.cx > 0 && s.cy > 0)
    {
        // Compares W / s.cx with H / s.cy without dividing, and scales by the tighter side. With W
        // 200, H 50, text 100 x 20 and height 20, 4000 is below 5000, so the width decides: 20 *
        // 200 / 100 - 1 = 39.
        if ((long long)W * s.cy > (long long)H * s.cx)
            lf.lfHeight = MulDiv(lf.lfHeight, H, s.cy) - 1;
        else
            lf.lfHeight = MulDiv(lf.lfHeight, W, s.cx) - 1;
    }
    HFONT fitted = CreateFontIndirectA(&lf);
    SelectObject(dc, fitted);
    GetTextExtentPoint32A(dc, text, n, &s);
    int x = rect->left + (W - s.cx) / 2 + 3, y = rect->top + (H - s.cy) / 2 + 3;
    // An opaque background would let each copy wipe out parts of the ones before it.
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = GetTextColor(dc);
    struct
    {
        int colour;
        int dx, dy;
    } steps[] = {
        {COLOR_3DDKSHADOW, -2, 2}, {COLOR_3DDKSHADOW, 2, -2}, {COLOR_3DDKSHADOW, 2, 2},
        {COLOR_3DHILIGHT, 1, -2},  {COLOR_3DHILIGHT, -2, 1},  {COLOR_3DHILIGHT, -2, -2},
        {COLOR_BTNSHADOW, -1, 1},  {COLOR_BTNSHADOW, 1, -1},  {COLOR_BTNSHADOW, 1, 1},
        {COLOR_3DLIGHT, 0, -1},    {COLOR_3DLIGHT, -1, 0},    {COLOR_3DLIGHT, -1, -1},
    };
    // The copies two pixels out come before those one pixel out, and the face comes last, so the
    // inner layers cover the outer ones.
    for (auto& st : steps)
    {
        SetTextColor(dc, GetSysColor(st.colour));
        TextOutA(dc, x + st.dx, y + st.dy, text, n);
    }
    SetTextColor(dc, face);
    TextOutA(dc, x, y, text, n);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    // The fonts must be out of the device context before they are deleted.
    SelectObject(dc, oldFont);
    DeleteObject(first);
    DeleteObject(fitted);
}

// Moves the window off one screen edge (1 left, 2 right, 3 top, otherwise bottom), then places it
// at final. The calling thread is held for the whole duration.
BOOL SlideWindowOut(HWND hwnd, int direction, const RECT* final, int duration)
{
    if (!hwnd || !final)
        return FALSE;
    // Keeps the divisions by d below from dividing by zero.
    int d = duration < 1 ? 1 : duration;
    int SW = GetSystemMetrics(SM_CXSCREEN), SH = GetSystemMetrics(SM_CYSCREEN);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    DWORD start = HMGetTickCount();
    // Position follows elapsed time, so slow painting gives fewer steps rather than a longer
    // slide.
    for (DWORD now; (now = HMGetTickCount()) - start < (DWORD)d;)
    {
        long long t = now - start;
        int x = wr.left, y = wr.top;
        switch (direction)
        {
        // Heads for minus the window's width: left 100, right 300 and d 200 give -50 at t 100,
        // nearing -200 at the end.
        case 1: x = (int)(wr.left - t * wr.right / d); break;
        case 2: x = (int)(wr.left + t * (SW - wr.left) / d); break;
        case 3: y = (int)(wr.top - t * wr.bottom / d); break;
        default: y = (int)(wr.top + t * (SH - wr.top) / d); break;
        }
        MoveStep(hwnd, x, y);
    }
    return MoveWindow(hwnd, final->left, final->top, final->right - final->left,
                      final->bottom - final->top, TRUE);
}

BOOL SlideWindowIn(HWND hwnd, int direction, const RECT* final, int duration)
{
    if (!hwnd || !final)
        return FALSE;
    int d = duration < 1 ? 1 : duration;
    int SW = GetSystemMetrics(SM_CXSCREEN), SH = GetSystemMetrics(SM_CYSCREEN);
    int w = final->right - final->left, h = final->bottom - final->top;
    // Puts the window just outside its edge before the clock starts, so the slide begins out of
    // view.
    switch (direction)
    {
    case 1: MoveStep(hwnd, -w, final->top); break;
    case 2: MoveStep(hwnd, SW, final->top); break;
    case 3: MoveStep(hwnd, final->left, -h); break;
    default: MoveStep(hwnd, final->left, SH); break;
    }
    DWORD start = HMGetTickCount();
    for (DWORD now; (now = HMGetTickCount()) - start < (DWORD)d;)
    {
        long long t = now - start;
        switch (direction)
        {
        // Runs from -w towards 0: with w 200 and d 400, t 100 gives 50 - 200 = -150.
        case 1: MoveStep(hwnd, (int)(t * w / d - w), final->top); break;
        case 2: MoveStep(hwnd, (int)(SW - t * w / d), final->top); break;
        case 3: MoveStep(hwnd, final->left, (int)(t * h / d - h)); break;
        default: MoveStep(hwnd, final->left, (int)(SH - t * h / d)); break;
        }
    }
    // The loop ends without a step at exactly t = d, so this call sets the exact final position
    // and size.
    return MoveWindow(hwnd, final->left, final->top, w, h, TRUE);
}
