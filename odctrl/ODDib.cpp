// The tooltip's background painters (into its CODDib and others).
#include "ODDib.h"

#include <stdlib.h>
#include <string.h>

#include "ODTooltip.h"

// ---------------------------------------------------------------------------------------------
// Tooltip backgrounds

void CODTooltip::FillGradient(CDC* dc, int left, int top, int right, int bottom, COLORREF from,
                              COLORREF to, BOOL horizontal)
{
    int start = horizontal ? left : top;
    int length = horizontal ? right - left : bottom - top;
    int fr = GetRValue(from), fg = GetGValue(from), fb = GetBValue(from);
    int dr = GetRValue(to) - fr, dg = GetGValue(to) - fg, db = GetBValue(to) - fb;
    // Splits the length into 64 bands. Each band ends where the next begins, so rounding leaves no
    // gaps: a length of 100 gives 0 to 1, 1 to 3 and finally 98 to 100. Below 64 some bands are
    // empty and skipped.
    for (int i = 0; i < 64; ++i)
    {
        int a = start + ((length * i) >> 6), b = start + ((length * (i + 1)) >> 6);
        if (a == b)
            continue;
        // The last band has weight 63/64, so the end colour is approached but not reached: 0 to
        // 255 stops at 251.
        COLORREF c = RGB((fr * 64 + i * dr) / 64, (fg * 64 + i * dg) / 64, (fb * 64 + i * db) / 64);
        if (horizontal)
            dc->FillSolidRect(a, top, b - a, bottom - top, c);
        else
            dc->FillSolidRect(left, a, right - left, b - a, c);
    }
}

// A bitmap takes precedence over the colour effects: 18 tiles it, 16 copies it unscaled and
// cropped, other values stretch it. Copies go to 0,0 and use r for its size alone, so r has to
// start at the origin.
void CODTooltip::FillBackground(CDC* dc, const RECT* r)
{
    int w = r->right - r->left, h = r->bottom - r->top;
    if (m_tip.bitmap)
    {
        if (m_tip.effect == 18)
        {
            // Deleting a pattern brush doesn't delete its bitmap, which m_tip goes on using.
            HBRUSH brush = ::CreatePatternBrush(m_tip.bitmap);
            ::FillRect(dc->GetSafeHdc(), r, brush);
            ::DeleteObject(brush);
            return;
        }
        BITMAP bm;
        if (!::GetObjectA(m_tip.bitmap, sizeof(bm), &bm))
            return;
        HDC mem = ::CreateCompatibleDC(dc->GetSafeHdc());
        // A bitmap can be selected into only one DC at a time, so the old object is put back
        // before the DC is deleted.
        HGDIOBJ old = ::SelectObject(mem, m_tip.bitmap);
        if (m_tip.effect == 16)
            ::BitBlt(dc->GetSafeHdc(), 0, 0, w < bm.bmWidth ? w : bm.bmWidth,
                     h < bm.bmHeight ? h : bm.bmHeight, mem, 0, 0, SRCCOPY);
        else
            ::StretchBlt(dc->GetSafeHdc(), 0, 0, w, h, mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
        return;
    }
    COLORREF B = m_colors[17], M = m_colors[18], E = m_colors[19];
    int midX = (r->left + r->right) / 2, midY = (r->top + r->bottom) / 2;
    switch (m_tip.effect)
    {
    case 1: FillGradient(dc, r->left, r->top, r->right, r->bottom, B, E, TRUE); break;
    case 2: FillGradient(dc, r->left, r->top, r->right, r->bottom, B, E, FALSE); break;
    // Mirrored halves that meet in E at the middle; effects 5 and 6 instead pass through M there.
    case 3:
        FillGradient(dc, r->left, r->top, midX, r->bottom, B, E, TRUE);
        FillGradient(dc, midX, r->top, r->right, r->bottom, E, B, TRUE);
        break;
    case 4:
        FillGradient(dc, r->left, r->top, r->right, midY, B, E, FALSE);
        FillGradient(dc, r->left, midY, r->right, r->bottom, E, B, FALSE);
        break;
    case 5:
        FillGradient(dc, r->left, r->top, midX, r->bottom, B, M, TRUE);
        FillGradient(dc, midX, r->top, r->right, r->bottom, M, E, TRUE);
        break;
    case 6:
        FillGradient(dc, r->left, r->top, r->right, midY, B, M, FALSE);
        FillGradient(dc, r->left, midY, r->right, r->bottom, M, E, FALSE);
        break;
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    // Effects 7 to 15 only copy the finished image, so BuildEffectImage must have run for this
    // size and effect first.
    case 15: m_dib.Draw(dc->GetSafeHdc(), 0, 0); break;
    default: dc->FillSolidRect(r, B); break;
    }
}

namespace
{
// Random offset around zero: g = 10 gives a divisor of 1638 and results from -10 to 10. The
// minimum span of 1 avoids a division by zero when g is 0. The scaling expects rand() to stop at
// 32767.
inline int Noise(int g)
{
    int span = 2 * g > 1 ? 2 * g : 1;
    return rand() / (32767 / span) - g;
}

// A cubic curve, flat in the middle and steep at the ends. With g = 0, t = -127 gives 3, 0 gives
// 128, 64 gives 144 and 127 gives 253. A larger g flattens it to leave room for the noise.
inline int Bump(int t, int g)
{
    return (((t * t * t / 128) / 128) * (128 - g)) / 128 + 128;
}
} // namespace

void CODTooltip::BuildEffectImage(RECT rect, UINT32 effect, BYTE granularity, int percent,
                                  COLORREF tint)
{
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (!m_dib.Create(w, h, 8))
        return;
    int g = granularity;
    COLORREF begin = m_tip.begin, middle = m_tip.middle, end = m_tip.end;
    // Palette index works as a position between colours: 0 is end, about 128 is middle and 255 is
    // begin. The effects below therefore compute brightness-like positions, not colours.
    for (int i = 0; i <= 128; ++i)
        m_dib.SetPaletteIndex(
            i, static_cast<BYTE>(((128 - i) * GetRValue(end) + i * GetRValue(middle)) / 128),
            static_cast<BYTE>(((128 - i) * GetGValue(end) + i * GetGValue(middle)) / 128),
            static_cast<BYTE>(((128 - i) * GetBValue(end) + i * GetBValue(middle)) / 128));
    // Starts at index 128 again, replacing the pure middle colour with one 1/128 of the way to
    // begin.
    for (int i = 1; i <= 128; ++i)
        m_dib.SetPaletteIndex(
            127 + i,
            static_cast<BYTE>(((128 - i) * GetRValue(middle) + i * GetRValue(begin)) / 128),
            static_cast<BYTE>(((128 - i) * GetGValue(middle) + i * GetGValue(begin)) / 128),
            static_cast<BYTE>(((128 - i) * GetBValue(middle) + i * GetBValue(begin)) / 128));
    m_dib.BlendPalette(tint, percent);
    BYTE* bits = m_dib.GetBits();
    // Bitmap rows are padded, so rows are stepped by the line width rather than by w.
    int lw = m_dib.GetLineWidth();
    // Row i counts from the bottom row, which is the first row of the buffer.
    auto px = [&](int i, int j) -> BYTE& { return bits[i * lw + j]; };
    switch (effect)
    {
    case 7:
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j)
                px(i, j) = static_cast<BYTE>(128 + Noise(g));
        break;
    case 8:
    {
        // Keeps g free at both ends so that noise can't wrap the byte. For g = 10, a is 117 and
        // the sum stays within 10 + 117 + 117 + 10 = 254.
        int a = (255 - 2 * g) / 2;
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j)
                px(i, j) = static_cast<BYTE>(g + a * i / h + a * (w - j) / w + Noise(g));
        break;
    }
    case 9:
    case 10:
    {
        int a = 255 - 2 * g;
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j)
                px(i, j) =
                    static_cast<BYTE>(g + (effect == 9 ? a * i / h : a * (w - j) / w) + Noise(g));
        break;
    }
    case 11:
    case 12:
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j)
            {
                int t = effect == 11 ? 255 * i / h - 127 : 255 * (w - j) / w - 127;
                px(i, j) = static_cast<BYTE>(Bump(t, g) + Noise(g));
            }
        break;
    case 13:
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j)
            {
                int ty = 255 * i / h - 127, tx = 255 * (w - j) / w - 127;
                // Two cubes can add up beyond a byte: both at -127 with g = 0 give -250 + 128 =
                // -122. Clamping to g and 255 - g leaves space for the noise.
                int v =
                    ((tx * tx * tx / 128 / 128 + ty * ty * ty / 128 / 128) * (128 - g)) / 128 + 128;
                if (v < g)
                    v = g;
                if (v > 255 - g)
                    v = 255 - g;
                px(i, j) = static_cast<BYTE>(v + Noise(g));
            }
        break;
    case 14:
    {
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j)
            {
                int t = 255 * i / h - 127;
                // The factor (64 - g) * 2 holds back 2 * g, because these pixels receive noise
                // twice.
                px(i, j) = static_cast<BYTE>(((t * t * t / 128 / 128) * (64 - g) * 2) / 128 + 128 +
                                             Noise(g));
            }
        // The sides: none on a tip narrower than 6 (m = 0), whose rows still get the second
        // noise.
        int m = w / 6 < 16 ? w / 6 : 16;
        // Zero for a height of 1, where the division below would fail.
        int hh = (h * h) / 4;
        if (hh > 0)
            for (int i = 0; i < h; ++i)
            {
                // A parabola bounds the side bands, widest at mid-height and gone at the top and
                // bottom. With w = 120 and h = 40, m is 16: row 20 gives d = 44, so columns above
                // 104 and below 16 are shaded, while row 0 gives d = 60 and none are.
                int d = m * (i - h / 2) * (i - h / 2) / hh - m + w / 2;
                for (int j = 0; j < w; ++j)
                {
                    int dx = j - w / 2;
                    if (m > 0 && dx > d)
                        px(i, j) = static_cast<BYTE>(128 * (w - j) / m + g);
                    if (m > 0 && d + dx < 0)
                        px(i, j) = static_cast<BYTE>(255 - g - 128 * j / m);
                    px(i, j) = static_cast<BYTE>(px(i, j) + Noise(g));
                }
            }
        break;
    }
    case 15:
    {
        // The strokes touch only some pixels and the final pass adds to what is there, so the
        // image must start at 0.
        m_dib.Clear(0);
        int mn = w < h ? w : h;
        for (int k = 0; k < 200; ++k)
        {
            int x0 = rand() / (32767 / w > 0 ? 32767 / w : 1);
            int y0 = rand() / (32767 / h > 0 ? 32767 / h : 1);
            int L = (rand() / (32767 / mn > 0 ? 32767 / mn : 1)) / 2;
            // Gives 0 to 40, the part of the byte range that the 215 below leaves free.
            BYTE value = static_cast<BYTE>(rand() / 819);
            for (int s = 0; s < L; ++s)
            {
                if (x0 - s >= 1 && y0 + s < h)
                    m_dib.SetPixelIndex(x0 - s, y0 + s, value);
                if (x0 + s < w && y0 - s > 0)
                    m_dib.SetPixelIndex(w - x0 + s, y0 - s, value);
            }
        }
        // For g = 10, a is 97, so stroke, both slopes and noise reach at most 40 + 97 + 97 + 20 =
        // 254.
        int a = (215 - 2 * g) / 2;
        int span = 2 * g > 1 ? 2 * g : 1;
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j)
                px(i, j) = static_cast<BYTE>(px(i, j) + a * (w - j) / w + a * i / h +
                                             rand() / (32767 / span));
        break;
    }
    default: m_dib.Clear(128); break;
    }
}
