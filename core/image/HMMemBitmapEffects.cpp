// CHMMemBitmap: blends, tint and grey, scaling, turned copies, rotation and window regions.
#include "core/image/HMMemBitmap.h"
#include "core/image/DibHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// Combines, recolours, stretches and turns RGB565 pixels directly in memory, and builds window
// regions from GDI bitmaps. Apart from the alpha-map blend, the blend and add calls share one loop
// that chooses a per-pixel formula once HMClipCopy has worked out the source rectangle and
// destination point. A rotation by a free angle is an exact turn to the nearest quarter followed
// by three shears. The functions that give the rotated size and map a point repeat that
// arithmetic, so a change to one has to be made in the others too. Regions come from runs of
// non-key pixels in a 16-bit copy of the bitmap, gathered in batches.
bool HMClipCopy(const RECT* srcRectIn, int srcW, int srcH, int x, int y, int dstW, int dstH,
                POINT origin, const RECT& clip, RECT* outSrc, POINT* outDst);

namespace
{

inline int R5(WORD v)
{
    return (v >> 11) & 31;
}
inline int G6(WORD v)
{
    return (v >> 5) & 63;
}
inline int B5(WORD v)
{
    return v & 31;
}
// The channels are not masked here, so callers must keep red and blue within 0..31 and green
// within 0..63. A green of 64 would set the lowest bit of red.
inline WORD Pack(int r, int g, int b)
{
    return (WORD)((r << 11) | (g << 5) | b);
}

// Pair form: d + floor((s - d + 64) * a / 256) - floor(a / 4). The argument is never negative.
inline int PairCh(int d, int s, int a)
{
    // Adding 64 keeps the product positive, and 64 * a / 256 is then taken off again as a >> 2.
    // The rounding differs from the single form: d = 0, s = 31, a = 255 gives 94 - 63 = 31 here
    // but 30 there. The result stays between d and s, so Pack needs no clamp.
    return d + (((s - d + 64) * a) >> 8) - (a >> 2);
}
// Single form: d + floor((s - d) * a / 256); >> on a negative int rounds toward minus infinity.
inline int SingleCh(int d, int s, int a)
{
    // With d = 10, s = 9, a = 1 the shift gives -1 and the result is 9, where the pair form keeps
    // 10.
    return d + (((s - d) * a) >> 8);
}

inline WORD PairPix(WORD d, WORD s, int a)
{
    return Pack(PairCh(R5(d), R5(s), a), PairCh(G6(d), G6(s), a), PairCh(B5(d), B5(s), a));
}
inline WORD SinglePix(WORD d, WORD s, int a)
{
    return Pack(SingleCh(R5(d), R5(s), a), SingleCh(G6(d), G6(s), a), SingleCh(B5(d), B5(s), a));
}
// Each channel is clamped by itself before packing, since a sum such as 20 + 15 = 35 would spill
// out of its five bits.
inline WORD AddSatPix(WORD d, WORD s)
{
    return Pack(std::min(R5(d) + R5(s), 31), std::min(G6(d) + G6(s), 63),
                std::min(B5(d) + B5(s), 31));
}
// The source is scaled down before the add, so a = 255 adds 30 of a full 31, and a = 0 leaves the
// destination unchanged.
inline WORD AddScaledPix(WORD d, WORD s, int a)
{
    return Pack(std::min(R5(d) + ((R5(s) * a) >> 8), 31), std::min(G6(d) + ((G6(s) * a) >> 8), 63),
                std::min(B5(d) + ((B5(s) * a) >> 8), 31));
}

// The stride is in bytes, not pixels, hence the step through BYTE*. Widening y to size_t keeps the
// product from overflowing int.
inline WORD* RowPtr(WORD* bits, UINT stride, int y)
{
    return (WORD*)((BYTE*)bits + (size_t)y * stride);
}
inline const WORD* RowPtr(const WORD* bits, UINT stride, int y)
{
    return (const WORD*)((const BYTE*)bits + (size_t)y * stride);
}

} // namespace

// Shared loop behind the blend and add calls. Returns FALSE for missing pixels or a failed row
// buffer, before anything has been written. Having nothing to draw after clipping counts as
// success.
BOOL CHMMemBitmap::BlendCommon(const CHMMemBitmap* src, const RECT* srcRect, int x, int y,
                               int alpha, BlendKind kind, BOOL useKey)
{
    if (!src || !src->m_pBits || !m_pBits)
        return FALSE;
    // Only the low byte counts, so 256 acts like 0 and -1 like 255.
    int a = alpha & 0xFF;
    WORD key = 0;
    // The key belongs to the source, not to this bitmap. A source without a key is treated as
    // fully opaque even when useKey is set.
    bool keyed = useKey && src->GetKey565(&key);
    RECT s;
    POINT d;
    if (!HMClipCopy(srcRect, src->m_nWidth, src->m_nHeight, x, y, m_nWidth, m_nHeight, m_ptOrigin,
                    m_rcClip, &s, &d))
        return TRUE;
    int w = s.right - s.left, h = s.bottom - s.top;
    // A source that is also the destination is read from a copy of the rows it overlaps.
    std::vector<WORD> rowCopy;
    bool same = (src == this);
    if (same)
    {
        try
        {
            rowCopy.resize(w);
        }
        catch (...)
        {
            return FALSE;
        }
    }
    for (int i = 0; i < h; ++i)
    {
        // When a bitmap is drawn onto itself further down, the rows are taken bottom-up, so that
        // each source row is read before it is overwritten. Moving up or sideways works top-down.
        int row = (same && d.y > s.top) ? h - 1 - i : i;
        const WORD* sp = RowPtr(src->m_pBits, src->m_nStride, s.top + row) + s.left;
        if (same)
        {
            // The row buffer deals with overlap inside one row: without it, a shift to the right
            // would read pixels this loop has just written.
            memcpy(rowCopy.data(), sp, 2 * (size_t)w);
            sp = rowCopy.data();
        }
        WORD* dp = RowPtr(m_pBits, m_nStride, d.y + row) + d.x;
        // Pixels go in pairs counted from the clipped left edge. The pairing matters for BK_BLEND,
        // because the pair and single forms can round differently.
        for (int c = 0; c < w; c += 2)
        {
            bool pair = c + 1 < w;
            switch (kind)
            {
            case BK_BLEND:
                // The last column of an odd width has no partner and takes the single form.
                if (!pair)
                {
                    if (!keyed || sp[c] != key)
                        dp[c] = SinglePix(dp[c], sp[c], a);
                }
                else if (!keyed)
                {
                    dp[c] = PairPix(dp[c], sp[c], a);
                    dp[c + 1] = PairPix(dp[c + 1], sp[c + 1], a);
                }
                else
                {
                    // When just one pixel of the pair is the key, the other is blended with the
                    // single form, so its result can differ by one step from the same pixel in a
                    // fully visible pair.
                    bool k0 = sp[c] == key, k1 = sp[c + 1] == key;
                    if (!k0 && !k1)
                    {
                        dp[c] = PairPix(dp[c], sp[c], a);
                        dp[c + 1] = PairPix(dp[c + 1], sp[c + 1], a);
                    }
                    else if (!k0)
                    {
                        dp[c] = SinglePix(dp[c], sp[c], a);
                    }
                    else if (!k1)
                    {
                        dp[c + 1] = SinglePix(dp[c + 1], sp[c + 1], a);
                    }
                }
                break;
            case BK_ADDSAT:
                if (!keyed || sp[c] != key)
                    dp[c] = AddSatPix(dp[c], sp[c]);
                // The test for pair comes first so that c + 1 is not read past the end of an odd
                // row.
                if (pair && (!keyed || sp[c + 1] != key))
                    dp[c + 1] = AddSatPix(dp[c + 1], sp[c + 1]);
                break;
            case BK_ADDSCALED:
                if (!keyed || sp[c] != key)
                    dp[c] = AddScaledPix(dp[c], sp[c], a);
                if (pair && (!keyed || sp[c + 1] != key))
                    dp[c + 1] = AddScaledPix(dp[c + 1], sp[c + 1], a);
                break;
            }
        }
    }
    return TRUE;
}

BOOL CHMMemBitmap::Blend(const CHMMemBitmap* src, const RECT* srcRect, int x, int y, int alpha)
{
    return BlendCommon(src, srcRect, x, y, alpha, BK_BLEND, FALSE);
}

// Source pixels equal to the source's key leave the destination as it is. If the source has no
// key, the result is the same as Blend.
BOOL CHMMemBitmap::BlendTransparent(const CHMMemBitmap* src, const RECT* srcRect, int x, int y,
                                    int alpha)
{
    return BlendCommon(src, srcRect, x, y, alpha, BK_BLEND, TRUE);
}

BOOL CHMMemBitmap::AddSaturate(const CHMMemBitmap* src, const RECT* srcRect, int x, int y)
{
    // The alpha of 0 is a filler; the BK_ADDSAT branch does not read it.
    return BlendCommon(src, srcRect, x, y, 0, BK_ADDSAT, FALSE);
}

BOOL CHMMemBitmap::AddSaturateTransparent(const CHMMemBitmap* src, const RECT* srcRect, int x,
                                          int y)
{
    return BlendCommon(src, srcRect, x, y, 0, BK_ADDSAT, TRUE);
}

BOOL CHMMemBitmap::AddScaled(const CHMMemBitmap* src, const RECT* srcRect, int x, int y, int alpha)
{
    return BlendCommon(src, srcRect, x, y, alpha, BK_ADDSCALED, FALSE);
}

BOOL CHMMemBitmap::AddScaledTransparent(const CHMMemBitmap* src, const RECT* srcRect, int x, int y,
                                        int alpha)
{
    return BlendCommon(src, srcRect, x, y, alpha, BK_ADDSCALED, TRUE);
}

// Blends with a separate alpha for each channel, taken from the red, green and blue of alphaMap.
// The key colours of the bitmaps play no part, and each pixel uses the single form.
BOOL CHMMemBitmap::BlendWithAlphaMap(const CHMMemBitmap* alphaMap, const CHMMemBitmap* src,
                                     const RECT* srcRect, int x, int y)
{
    if (!src || !src->m_pBits || !m_pBits || !alphaMap || !alphaMap->m_pBits)
        return FALSE;
    // The alpha image is read at the source pixel's coordinates, so the source is clipped to
    // the part that the alpha image covers.
    int sw = std::min(src->m_nWidth, alphaMap->m_nWidth);
    int sh = std::min(src->m_nHeight, alphaMap->m_nHeight);
    RECT s;
    POINT d;
    if (!HMClipCopy(srcRect, sw, sh, x, y, m_nWidth, m_nHeight, m_ptOrigin, m_rcClip, &s, &d))
        return TRUE;
    int w = s.right - s.left, h = s.bottom - s.top;
    std::vector<WORD> rowCopy;
    try
    {
        rowCopy.resize(w);
    }
    catch (...)
    {
        return FALSE;
    }
    for (int i = 0; i < h; ++i)
    {
        memcpy(rowCopy.data(), RowPtr(src->m_pBits, src->m_nStride, s.top + i) + s.left,
               2 * (size_t)w);
        const WORD* sp = rowCopy.data();
        const WORD* ap = RowPtr(alphaMap->m_pBits, alphaMap->m_nStride, s.top + i) + s.left;
        WORD* dp = RowPtr(m_pBits, m_nStride, d.y + i) + d.x;
        for (int c = 0; c < w; ++c)
        {
            WORD av = ap[c];
            int ar = R5(av), ag = G6(av), ab = B5(av);
            // Widens the 5- and 6-bit alphas to 0..255, adding the low bits only in the upper
            // half: red 15 gives 120, 16 gives 135 and 31 gives 255; green 31 gives 124 and 32
            // gives 131. Zero stays zero, so black in the map leaves the destination alone.
            ar = ar >= 16 ? ar * 8 + 7 : ar * 8;
            ab = ab >= 16 ? ab * 8 + 7 : ab * 8;
            ag = ag >= 32 ? ag * 4 + 3 : ag * 4;
            WORD dv = dp[c], sv = sp[c];
            dp[c] = Pack(SingleCh(R5(dv), R5(sv), ar), SingleCh(G6(dv), G6(sv), ag),
                         SingleCh(B5(dv), B5(sv), ab));
        }
    }
    return TRUE;
}

// Blends one solid colour over part of this bitmap. The rectangle is in bitmap coordinates;
// neither the origin nor the clip rectangle is applied. An empty or reversed rectangle changes
// nothing and still returns TRUE.
BOOL CHMMemBitmap::Tint(COLORREF color, const RECT* rect, int alpha, BOOL honourKey)
{
    if (!m_pBits)
        return FALSE;
    int a = alpha & 0xFF;
    WORD s = ColorRefTo565(color);
    RECT r = {0, 0, m_nWidth, m_nHeight};
    if (rect)
    {
        r.left = std::max(rect->left, (LONG)0);
        r.top = std::max(rect->top, (LONG)0);
        r.right = std::min(rect->right, (LONG)m_nWidth);
        r.bottom = std::min(rect->bottom, (LONG)m_nHeight);
    }
    WORD key = 0;
    // Here the key is this bitmap's own, since the pixels being tinted are also the ones tested.
    bool keyed = honourKey && GetKey565(&key);
    for (int y = r.top; y < r.bottom; ++y)
    {
        WORD* p = RowPtr(m_pBits, m_nStride, y);
        for (int c = r.left; c < r.right; c += 2)
        {
            // An unpaired last column is handled first, so the code below may read p[c + 1].
            if (c + 1 >= r.right)
            {
                if (!keyed || p[c] != key)
                    p[c] = SinglePix(p[c], s, a);
                continue;
            }
            // Both key tests are made before either pixel is written. The choice between pair and
            // single form follows the same rule as BlendCommon.
            bool k0 = keyed && p[c] == key, k1 = keyed && p[c + 1] == key;
            if (!k0 && !k1)
            {
                p[c] = PairPix(p[c], s, a);
                p[c + 1] = PairPix(p[c + 1], s, a);
            }
            else if (!k0)
            {
                p[c] = SinglePix(p[c], s, a);
            }
            else if (!k1)
            {
                p[c + 1] = SinglePix(p[c + 1], s, a);
            }
        }
    }
    return TRUE;
}

BOOL CHMMemBitmap::MakeGrey(const RECT* rect)
{
    if (!m_pBits)
        return FALSE;
    RECT r = {0, 0, m_nWidth, m_nHeight};
    if (rect)
    {
        r.left = std::max(rect->left, (LONG)0);
        r.top = std::max(rect->top, (LONG)0);
        // The rectangle keeps its size when its left or top edge is moved to 0: left -10, right 20
        // covers columns 0..29. Negative sizes count as 0, and the sum is made in long long so
        // that a large width cannot overflow.
        r.right = std::min((long long)r.left + std::max(rect->right - rect->left, (LONG)0),
                           (long long)m_nWidth);
        r.bottom = std::min((long long)r.top + std::max(rect->bottom - rect->top, (LONG)0),
                            (long long)m_nHeight);
    }
    for (int y = r.top; y < r.bottom; ++y)
    {
        WORD* p = RowPtr(m_pBits, m_nStride, y);
        for (int c = r.left; c < r.right; ++c)
        {
            // Red and blue are doubled to bring them to the 6-bit scale of green, so S runs from 0
            // to 187.
            int S = 2 * R5(p[c]) + G6(p[c]) + 2 * B5(p[c]);
            // The difference comes to roughly S / 8, which gives a dark grey. White has S = 187,
            // so level = 93 - 70 = 23. The level never goes below 0 or above 24, so twice the
            // level still fits green's six bits.
            int level = S / 2 - (3 * S) / 8;
            p[c] = Pack(level, 2 * level, level);
        }
    }
    return TRUE;
}

// Paints the whole bitmap into a compatible memory bitmap and lets GDI stretch the wanted part
// from there. Both rectangles are required, and the return value is the result of Draw.
BOOL CHMMemBitmap::StretchDraw(HDC hdc, const RECT* srcRect, const RECT* dstRect)
{
    if (!m_pBits || !hdc || !srcRect || !dstRect)
        return FALSE;
    HDC mem = CreateCompatibleDC(hdc);
    HBITMAP bmp = CreateCompatibleBitmap(hdc, m_nWidth, m_nHeight);
    if (!mem || !bmp)
    {
        if (mem)
            DeleteDC(mem);
        if (bmp)
            DeleteObject(bmp);
        return FALSE;
    }
    HGDIOBJ old = SelectObject(mem, bmp);
    BOOL ok = Draw(mem, NULL, 0, 0);
    // COLORONCOLOR drops surplus rows and columns instead of combining them, so no mixed colours
    // appear. The caller's mode is put back afterwards.
    int m1 = SetStretchBltMode(hdc, COLORONCOLOR);
    int m2 = SetStretchBltMode(mem, COLORONCOLOR);
    StretchBlt(hdc, dstRect->left, dstRect->top, dstRect->right - dstRect->left,
               dstRect->bottom - dstRect->top, mem, srcRect->left, srcRect->top,
               srcRect->right - srcRect->left, srcRect->bottom - srcRect->top, SRCCOPY);
    SetStretchBltMode(hdc, m1);
    SetStretchBltMode(mem, m2);
    // The bitmap must be out of the context before DeleteObject, which fails on a bitmap that is
    // still selected.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    return ok;
}

// Stretches with clipping on both sides while keeping the scale of the requested rectangles. Null
// rectangles mean the whole bitmap. Unlike the blends, it returns FALSE when nothing is left to
// draw.
BOOL CHMMemBitmap::StretchFrom(const CHMMemBitmap* src, const RECT* srcRectIn,
                               const RECT* dstRectIn)
{
    if (!src || !src->m_pBits || !m_pBits)
        return FALSE;
    RECT sr = {0, 0, src->m_nWidth, src->m_nHeight};
    if (srcRectIn)
        sr = *srcRectIn;
    RECT dr = {0, 0, m_nWidth, m_nHeight};
    if (dstRectIn)
        dr = *dstRectIn;
    OffsetRect(&dr, m_ptOrigin.x, m_ptOrigin.y);
    if (IsRectEmpty(&sr) || IsRectEmpty(&dr))
        return FALSE;
    double fx = double(dr.right - dr.left) / double(sr.right - sr.left);
    double fy = double(dr.bottom - dr.top) / double(sr.bottom - sr.top);
    RECT sb = {0, 0, src->m_nWidth, src->m_nHeight}, db = {0, 0, m_nWidth, m_nHeight};
    RECT s2, d2;
    if (!IntersectRect(&s2, &sr, &sb) || !IntersectRect(&d2, &dr, &db))
        return FALSE;
    // Cuts the destination by the part the source lost. With source columns -10..30 of a 20-wide
    // bitmap onto 0..80, fx is 2 and s2 is 0..20, so d3 becomes 20..60.
    RECT d3 = {dr.left + (LONG)((s2.left - sr.left) * fx), dr.top + (LONG)((s2.top - sr.top) * fy),
               dr.right + (LONG)((s2.right - sr.right) * fx),
               dr.bottom + (LONG)((s2.bottom - sr.bottom) * fy)};
    RECT d4;
    if (!IntersectRect(&d4, &d3, &db))
        return FALSE;
    // Carries the destination's clipping back to the source. In the same example, a 50-wide
    // destination makes d4 20..50, and the right edge of s3 becomes 20 + (50 - 60) / 2 = 15.
    RECT s3 = {s2.left + (LONG)((d4.left - d3.left) / fx), s2.top + (LONG)((d4.top - d3.top) / fy),
               s2.right + (LONG)((d4.right - d3.right) / fx),
               s2.bottom + (LONG)((d4.bottom - d3.bottom) / fy)};
    RECT s4;
    if (!IntersectRect(&s4, &s3, &sb))
        return FALSE;
    int sw = s4.right - s4.left, sh = s4.bottom - s4.top;
    int dw = d4.right - d4.left, dh = d4.bottom - d4.top;
    // Equal sizes need no stretching, so the pixels are copied directly without a device context.
    if (sw == dw && sh == dh)
    {
        // The corner already holds the origin; the copy would add it a second time.
        POINT o = m_ptOrigin;
        m_ptOrigin.x = m_ptOrigin.y = 0;
        BOOL ok = CopyFrom(src, &s4, d4.left, d4.top);
        m_ptOrigin = o;
        return ok;
    }
    HDC dc = GetDC();
    if (!dc)
        return FALSE;
    int old = SetStretchBltMode(dc, COLORONCOLOR);
    // The source y is counted from the bottom edge: in a 100-row source, an s4.bottom of 30 is
    // passed as 70.
    int r = StretchDIBits(dc, d4.left, d4.top, dw, dh, s4.left, src->m_nHeight - s4.bottom, sw, sh,
                          src->m_pBits, src->m_pInfo, DIB_RGB_COLORS, SRCCOPY);
    SetStretchBltMode(dc, old);
    ReleaseDC(dc);
    return r != (int)GDI_ERROR;
}

// kind: 0 quarter left, 1 quarter right, 2 half, 3 mirror, 4 flip.
BOOL CHMMemBitmap::TurnedCopy(const CHMMemBitmap* src, const RECT* srcRect, int x, int y, int kind)
{
    if (!src || !src->m_pBits || !m_pBits)
        return FALSE;
    RECT sr = {0, 0, src->m_nWidth, src->m_nHeight};
    if (srcRect)
    {
        RECT b = sr;
        if (!IntersectRect(&sr, srcRect, &b))
            return TRUE;
    }
    int w = sr.right - sr.left, h = sr.bottom - sr.top;
    bool quarter = kind <= 1;
    // A quarter turn swaps the sides: a 3x2 source fills a block 2 wide and 3 high.
    int bw = quarter ? h : w, bh = quarter ? w : h;
    RECT block = {x, y, x + bw, y + bh};
    // The origin, and the clip rectangle below, apply to the half turn, mirror and flip only.
    // Quarter turns place the block at x, y as given.
    if (!quarter)
        OffsetRect(&block, m_ptOrigin.x, m_ptOrigin.y);
    RECT bounds = {0, 0, m_nWidth, m_nHeight};
    RECT area;
    if (!IntersectRect(&area, &block, &bounds))
        return TRUE;
    // An empty clip rectangle means no clipping, not that everything is hidden.
    if (!quarter && !IsRectEmpty(&m_rcClip))
    {
        RECT a2;
        if (!IntersectRect(&a2, &area, &m_rcClip))
            return TRUE;
        area = a2;
    }
    // A source that is also the destination is read from a copy.
    CHMMemBitmap copy;
    const CHMMemBitmap* from = src;
    if (src == this)
    {
        // One buffered row, as in BlendCommon, would not be enough here: a destination row can
        // draw on a whole source column or on a row at the far end.
        if (!copy.Create(m_nWidth, m_nHeight))
            return FALSE;
        // The block copy relies on Create choosing the same stride for the same width.
        memcpy(copy.m_pBits, m_pBits, (size_t)m_nStride * m_nHeight);
        from = &copy;
    }
    for (int Y = area.top; Y < area.bottom; ++Y)
    {
        WORD* dp = RowPtr(m_pBits, m_nStride, Y);
        int by = Y - block.top;
        for (int X = area.left; X < area.right; ++X)
        {
            // bx and by are positions inside the unclipped block. For a 3x2 source turned left,
            // block pixel (0, 0) reads column 2, row 0, and (1, 0) reads column 2, row 1.
            int bx = X - block.left, c, r;
            switch (kind)
            {
            case 0:
                c = w - 1 - by;
                r = bx;
                break; // right column becomes the top row
            case 1:
                c = by;
                r = h - 1 - bx;
                break; // left column, bottom to top
            case 2:
                c = w - 1 - bx;
                r = h - 1 - by;
                break;
            case 3:
                c = w - 1 - bx;
                r = by;
                break;
            default:
                c = bx;
                r = h - 1 - by;
                break;
            }
            dp[X] = RowPtr(from->m_pBits, from->m_nStride, sr.top + r)[sr.left + c];
        }
    }
    return TRUE;
}

BOOL CHMMemBitmap::RotateQuarterLeft(const CHMMemBitmap* s, const RECT* r, int x, int y)
{
    return TurnedCopy(s, r, x, y, 0);
}
BOOL CHMMemBitmap::RotateQuarterRight(const CHMMemBitmap* s, const RECT* r, int x, int y)
{
    return TurnedCopy(s, r, x, y, 1);
}
BOOL CHMMemBitmap::RotateHalf(const CHMMemBitmap* s, const RECT* r, int x, int y)
{
    return TurnedCopy(s, r, x, y, 2);
}
BOOL CHMMemBitmap::MirrorHorizontal(const CHMMemBitmap* s, const RECT* r, int x, int y)
{
    return TurnedCopy(s, r, x, y, 3);
}
BOOL CHMMemBitmap::FlipVertical(const CHMMemBitmap* s, const RECT* r, int x, int y)
{
    return TurnedCopy(s, r, x, y, 4);
}

namespace
{

double NormaliseAngle(double a)
{
    // fmod keeps the sign of its argument, so -90 stays -90 and needs the 360 added to become 270.
    a = std::fmod(a, 360.0);
    if (a < 0)
        a += 360.0;
    return a;
}

// 0 none, 1 quarter left (90), 2 half (180), 3 quarter right (270)
int QuarterTurns(double a)
{
    // The upper limits are inclusive, so the angle left after the quarter turns is above -45 and
    // at most 45: 45 itself makes no quarter turn, while 135 makes one and leaves 45. Angles above
    // 315 return 0, and callers must subtract 360 from them.
    if (a > 45 && a <= 135)
        return 1;
    if (a > 135 && a <= 225)
        return 2;
    if (a > 225 && a <= 315)
        return 3;
    return 0;
}

// One line of a shear. Channels of the background feed the first pixel's carries by the
// weight f, so the first pixel mixes like every other and no channel overflows.
void SkewLine(const WORD* in, int inStep, int n, WORD* out, int outStep, int L, double v, WORD bg)
{
    long long o = (long long)std::floor(v);
    double f = v - (double)o;
    // Leaves the output untouched when the line falls wholly beyond it, so callers must have
    // filled the output with the background beforehand.
    if (o > L)
        return;
    for (long long i = 0; i < std::min<long long>(o, L); ++i)
        out[i * outStep] = bg;
    int cr = (int)(R5(bg) * f), cg = (int)(G6(bg) * f), cb = (int)(B5(bg) * f);
    for (int i = 0; i < n; ++i)
    {
        WORD p = in[(size_t)i * inStep];
        int r = R5(p), g = G6(p), b = B5(p);
        // With v = 2.25 and a red of 20, 5 is carried on and 15 stays, joined by the carry of the
        // pixel before. Subtracting the truncated share instead of multiplying by 1 - f keeps the
        // two parts adding up to 20.
        int pr = (int)(r * f), pg = (int)(g * f), pb = (int)(b * f);
        int orr = std::min(r - pr + cr, 31), og = std::min(g - pg + cg, 63),
            ob = std::min(b - pb + cb, 31);
        cr = pr;
        cg = pg;
        cb = pb;
        long long t = o + i;
        // Pixels outside the line are dropped, but their carries were already updated above, so
        // the first visible pixel still mixes with its hidden neighbour.
        if (t >= 0 && t < L)
            out[t * outStep] = Pack(orr, og, ob);
    }
    long long t = o + n;
    if (t >= 0 && t < L)
        out[t * outStep] = Pack(cr, cg, cb);
    for (long long i = std::max(o + n + 1, 0ll); i < L; ++i)
        out[i * outStep] = bg;
}

} // namespace

// Rotates by three shears: rows, columns, rows. Positive angles turn to the left. The W by H box
// is written with background in its corners wherever it meets this bitmap, without regard to key
// colour, origin or clip rectangle.
BOOL CHMMemBitmap::RotateByShear(double degrees, const CHMMemBitmap* src, const RECT* srcRect,
                                 int x, int y, COLORREF background)
{
    if (!src || !src->m_pBits || !m_pBits)
        return FALSE;
    // The size formula below adds 1, so a zero angle would otherwise yield an image one pixel too
    // wide and too high.
    if (degrees == 0.0)
        return CopyFrom(src, srcRect, x, y);
    double th = degrees * 0.017453292519943295;
    double t = std::tan(th / 2), s = std::sin(th), c = std::cos(th);
    WORD bg = ColorRefTo565(background);
    RECT sr = {0, 0, src->m_nWidth, src->m_nHeight};
    if (srcRect)
        sr = *srcRect;
    int w0 = sr.right - sr.left, h0 = sr.bottom - sr.top;
    // Size of the turned image: 100x50 at 30 degrees gives floor(86.6 + 25) + 1 = 112 by floor(50
    // + 43.3) + 1 = 94. GetRotatedSize must agree with this.
    double Wd = std::floor(w0 * c + h0 * std::fabs(s)) + 1,
           Hd = std::floor(w0 * std::fabs(s) + h0 * c) + 1;
    int W = (int)Wd, H = (int)Hd;
    RECT sb = {0, 0, src->m_nWidth, src->m_nHeight};
    RECT s2;
    if (!IntersectRect(&s2, &sr, &sb))
        return TRUE;
    RECT outR = {x, y, x + W, y + H}, db = {0, 0, m_nWidth, m_nHeight}, o2;
    if (!IntersectRect(&o2, &outR, &db))
        return TRUE;
    int w = s2.right - s2.left, h = s2.bottom - s2.top;
    // W1 has room for the widest shift of the first shear, and H2 is the height after the second.
    // Both use the clipped source, whereas W and H use the rectangle as requested.
    int W1 = w + (int)std::floor(std::fabs(t) * h);
    int H2 = (int)std::floor(w * std::fabs(s) + h * c) + 1;
    if (W1 < 1 || H2 < 1)
        return TRUE;
    std::vector<WORD> img1, img2, line;
    try
    {
        img1.assign((size_t)W1 * h, bg);
        img2.assign((size_t)W1 * H2, bg);
        line.assign(W, bg);
    }
    catch (...)
    {
        return FALSE;
    }
    // First shear: rows.
    for (int r = 0; r < h; ++r)
    {
        // The shift is measured at the row's centre and is positive for either sign of t: with a
        // negative t the top row moves furthest. This pass reads the source completely before the
        // destination is written, so the source may be this bitmap.
        double v = t >= 0 ? (r + 0.5) * t : (r - h + 0.5) * t;
        SkewLine(RowPtr(src->m_pBits, src->m_nStride, s2.top + r) + s2.left, 1, w,
                 &img1[(size_t)r * W1], 1, W1, v, bg);
    }
    // Second shear: columns.
    for (int j = 0; j < W1; ++j)
    {
        // For a positive angle the left column moves down furthest; columns right of the source
        // width get negative shifts and move up.
        double v = s > 0 ? (w - 1 - j) * s : (W1 - w - j) * s;
        SkewLine(&img1[j], W1, h, &img2[j], W1, H2, v, bg);
    }
    // Third shear: rows into the destination.
    for (int k = 0; k < H && k < H2; ++k)
    {
        // k * t continues the shear row by row, while the constant part pulls the image back to
        // the left edge of the box.
        double v = s >= 0 ? -(w - 1) * t * s + k * t : ((1 - H) - (w - 1) * s) * t + k * t;
        // The line must be refilled for each row, because SkewLine may return without writing and
        // would leave the previous row in it.
        std::fill(line.begin(), line.end(), bg);
        SkewLine(&img2[(size_t)k * W1], 1, W1, line.data(), 1, W, v, bg);
        int dy = y + k;
        if (dy < 0 || dy >= m_nHeight)
            continue;
        WORD* dp = RowPtr(m_pBits, m_nStride, dy);
        for (int i = 0; i < W; ++i)
        {
            int dx = x + i;
            if (dx >= 0 && dx < m_nWidth)
                dp[dx] = line[i];
        }
    }
    return TRUE;
}

// Large angles are first reduced by exact quarter turns, so the shears handle at most 45 degrees
// either way. For 100 degrees that is a quarter turn left and a shear by 10; 350 degrees becomes a
// shear by -10.
BOOL CHMMemBitmap::Rotate(double degrees, const CHMMemBitmap* src, const RECT* srcRect, int x,
                          int y, COLORREF background)
{
    if (!src || !src->m_pBits || !m_pBits)
        return FALSE;
    double a = NormaliseAngle(degrees);
    int q = QuarterTurns(a);
    if (q == 0)
        return RotateByShear(a > 315 ? a - 360 : a, src, srcRect, x, y, background);
    RECT sr = {0, 0, src->m_nWidth, src->m_nHeight};
    if (srcRect)
    {
        RECT b = sr;
        if (!IntersectRect(&sr, srcRect, &b))
            return TRUE;
    }
    int w = sr.right - sr.left, h = sr.bottom - sr.top;
    CHMMemBitmap tmp;
    // Quarter turns need a temporary bitmap with the sides swapped. It holds only the clipped
    // source part, so the shear then takes it whole.
    if (!tmp.Create(q == 2 ? w : h, q == 2 ? h : w))
        return FALSE;
    BOOL ok = q == 1   ? tmp.RotateQuarterLeft(src, &sr, 0, 0)
              : q == 2 ? tmp.RotateHalf(src, &sr, 0, 0)
                       : tmp.RotateQuarterRight(src, &sr, 0, 0);
    if (!ok)
        return FALSE;
    return RotateByShear(a - 90.0 * q, &tmp, NULL, x, y, background);
}

UINT GetRotatedSize(double degrees, int width, int height)
{
    double a = NormaliseAngle(degrees);
    int q = QuarterTurns(a);
    // With no quarter turn this subtracts nothing, and an angle such as 350 is still to be brought
    // to -10 below.
    a -= 90.0 * q;
    if (a > 315)
        a -= 360;
    int w = (q & 1) ? height : width, h = (q & 1) ? width : height;
    if (a != 0.0)
    {
        double th = a * 0.017453292519943295, s = std::sin(th), c = std::cos(th);
        int W = (int)std::floor(w * c + h * std::fabs(s)) + 1;
        int H = (int)std::floor(w * std::fabs(s) + h * c) + 1;
        w = W;
        h = H;
    }
    // Each side is cut to 16 bits, so 65536 would come back as 0.
    return ((UINT)(w & 0xFFFF) << 16) | (UINT)(h & 0xFFFF);
}

// Follows one pixel through the steps of Rotate. The point is relative to the corner of srcRect,
// of which only the size is used, and the result is relative to the corner of the rotated image.
void MapRotatedPoint(double degrees, const RECT* srcRect, POINT* pt)
{
    if (!srcRect || !pt)
        return;
    double a = NormaliseAngle(degrees);
    int q = QuarterTurns(a);
    a -= 90.0 * q;
    if (a > 315)
        a -= 360;
    int w = srcRect->right - srcRect->left, h = srcRect->bottom - srcRect->top;
    long px = pt->x, py = pt->y;
    if (q == 1)
    {
        // Inverse of the lookup in TurnedCopy: in a 100x50 source, (10, 20) goes to (20, 89). The
        // sides are swapped afterwards because the shears work on the turned image.
        long nx = py, ny = w - 1 - px;
        px = nx;
        py = ny;
        std::swap(w, h);
    }
    else if (q == 2)
    {
        px = w - 1 - px;
        py = h - 1 - py;
    }
    else if (q == 3)
    {
        long nx = h - 1 - py, ny = px;
        px = nx;
        py = ny;
        std::swap(w, h);
    }
    if (a != 0.0)
    {
        double th = a * 0.017453292519943295, t = std::tan(th / 2), s = std::sin(th),
               c = std::cos(th);
        int W = (int)std::floor(w * c + h * std::fabs(s)) + 1;
        int W1 = w + (int)std::floor(std::fabs(t) * h);
        int H2 = (int)std::floor(w * std::fabs(s) + h * c) + 1;
        double v = t >= 0 ? (py + 0.5) * t : (py - h + 0.5) * t;
        long x1 = px + (long)std::floor(v);
        // A shear step that would leave its intermediate image is skipped, and the coordinate
        // keeps its former value.
        if (x1 >= 0 && x1 < W1)
            px = x1;
        v = s > 0 ? (w - 1 - px) * s : (W1 - w - px) * s;
        long y2 = py + (long)std::floor(v);
        if (y2 >= 0 && y2 < H2)
            py = y2;
        v = s >= 0 ? -(w - 1) * t * s + py * t : ((1 - H2) - (w - 1) * s) * t + py * t;
        long x3 = px + (long)std::floor(v);
        if (x3 >= 0 && x3 < W)
            px = x3;
    }
    pt->x = px;
    pt->y = py;
}

// ---- Regions ----

namespace
{

const int kRectsPerBatch = 800;

// Gathers rectangles in a fixed block laid out as RGNDATA and merges each full block into result.
// It has no destructor, so whoever uses it must take over or delete result.
struct RegionBuilder
{
    BYTE block[sizeof(RGNDATAHEADER) + kRectsPerBatch * sizeof(RECT)];
    HRGN result = NULL;
    bool failed = false;

    RGNDATAHEADER* Hdr() { return (RGNDATAHEADER*)block; }
    RECT* Rects() { return (RECT*)(block + sizeof(RGNDATAHEADER)); }

    RegionBuilder()
    {
        memset(block, 0, sizeof block);
        Hdr()->dwSize = sizeof(RGNDATAHEADER);
        Hdr()->iType = RDH_RECTANGLES;
        ResetBatch();
    }
    void ResetBatch()
    {
        Hdr()->nCount = 0;
        // The bounds start inside out, so the first rectangle added sets all four sides through
        // min and max.
        SetRect(&Hdr()->rcBound, 32767, 32767, 0, 0);
    }
    void Add(int l, int t, int r, int b)
    {
        RGNDATAHEADER* h = Hdr();
        SetRect(&Rects()[h->nCount], l, t, r, b);
        h->rcBound.left = std::min(h->rcBound.left, (LONG)l);
        h->rcBound.top = std::min(h->rcBound.top, (LONG)t);
        h->rcBound.right = std::max(h->rcBound.right, (LONG)r);
        h->rcBound.bottom = std::max(h->rcBound.bottom, (LONG)b);
        // Flushing as soon as the block is full guarantees that the next Add has a free slot.
        if (++h->nCount == kRectsPerBatch)
            Flush();
    }
    void Flush()
    {
        DWORD n = Hdr()->nCount;
        if (n == 0)
            return;
        HRGN part =
            ExtCreateRegion(NULL, sizeof(RGNDATAHEADER) + n * sizeof(RECT), (const RGNDATA*)block);
        if (!part)
        {
            // The failure is only recorded and the batch still emptied, so further calls to Add
            // stay within the block.
            failed = true;
        }
        else if (!result)
        {
            // The first part becomes the result itself; later ones are merged into it and deleted.
            result = part;
        }
        else
        {
            CombineRgn(result, result, part, RGN_OR);
            DeleteObject(part);
        }
        ResetBatch();
    }
};

// Returns a region the caller owns. NULL means either a failure or a bitmap made up entirely of
// the key colour.
HRGN RegionFromBitmap(HBITMAP hBitmap, bool useColor, COLORREF keyColor, int kx, int ky)
{
    BITMAP bm;
    if (!hBitmap || GetObjectA(hBitmap, sizeof bm, &bm) == 0)
        return NULL;
    int w = bm.bmWidth, h = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    void* bits = NULL;
    HBITMAP sec = CreateDibSection(w, h, 16, &bits);
    if (!sec || !bits)
    {
        if (sec)
            DeleteObject(sec);
        return NULL;
    }
    if (!CopyBitmapToBitmap(sec, hBitmap, NULL, NULL, NULL))
    {
        DeleteObject(sec);
        return NULL;
    }
    // GDI may still hold queued drawing, which has to be finished before the section's bits are
    // read directly.
    GdiFlush();
    // Rows of a DIB are padded to four bytes: a width of 3 takes 6 bytes and is rounded up to 8.
    size_t stride = ((size_t)w * 2 + 3) & ~(size_t)3;
    WORD key;
    if (useColor)
    {
        // The key loses its low bits, so colours that differ only in those bits count as the key
        // as well.
        key = ColorRefTo565(keyColor);
    }
    else
    {
        // Negative positions name the last column or row; positions beyond it are held to it.
        int x = (kx < 0 || kx >= w) ? w - 1 : kx;
        int y = (ky < 0 || ky >= h) ? h - 1 : ky;
        key = ((const WORD*)((const BYTE*)bits + (size_t)y * stride))[x];
    }
    // The block of 800 rectangles takes over 12 KB, so it is placed on the heap rather than the
    // stack.
    RegionBuilder* rb = new (std::nothrow) RegionBuilder;
    if (!rb)
    {
        DeleteObject(sec);
        return NULL;
    }
    for (int y = 0; y < h; ++y)
    {
        const WORD* row = (const WORD*)((const BYTE*)bits + (size_t)y * stride);
        int x = 0;
        while (x < w)
        {
            while (x < w && row[x] == key)
                ++x;
            if (x >= w)
                break;
            int start = x;
            while (x < w && row[x] != key)
                ++x;
            // Each run becomes a rectangle one row high with exclusive right and bottom edges. In
            // a row 8 wide with the key at columns 0 and 5, the runs are 1..5 and 6..8.
            rb->Add(start, y, x, y + 1);
        }
    }
    // The last batch is normally only partly filled and would be lost without this call.
    rb->Flush();
    HRGN result = rb->result;
    // A region with a missing batch would have holes, so it is discarded as a whole.
    if (rb->failed && result)
    {
        DeleteObject(result);
        result = NULL;
    }
    delete rb;
    DeleteObject(sec);
    return result;
}

} // namespace

HRGN CreateRgnFromBitmap(HBITMAP hBitmap, COLORREF key)
{
    return RegionFromBitmap(hBitmap, true, key, 0, 0);
}

HRGN CreateRgnFromBitmapAt(HBITMAP hBitmap, int x, int y)
{
    // The colour argument is ignored here; the key is the pixel found at x, y, with -1 standing
    // for the last column or row.
    return RegionFromBitmap(hBitmap, false, 0, x, y);
}

HRGN BitmapToRgn(HBITMAP hBitmap, int x, int y)
{
    return CreateRgnFromBitmapAt(hBitmap, x, y);
}
