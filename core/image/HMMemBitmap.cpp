// CHMMemBitmap: storage, key colour, copies, draws, loaders and the device-context hand-out.
#include "core/image/HMMemBitmap.h"
#include "core/image/DibHelpers.h"
#include "core/image/ImageDecode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

// Keeps a picture as top-down RGB565 rows in heap memory and moves it between that buffer, other
// such buffers and GDI. Create allocates the pixels and the matching DIB header; the image loaders
// produce a temporary HBITMAP that CreateFromBitmap copies into them. Copies and draws cut their
// rectangles in HMClipCopy, and the transparent ones skip the key colour. GetDC lends out a copy
// in a DIB section, and what is drawn there reaches the buffer when ReleaseDC copies it back, so
// the calls must be paired. Create and Destroy reset the key, so set it after the picture exists.
WORD ColorRefTo565(COLORREF c)
{
    return (WORD)(((GetRValue(c) >> 3) << 11) | ((GetGValue(c) >> 2) << 5) | (GetBValue(c) >> 3));
}

// Repeats the top bits of each channel in its low bits, so full intensity stays full: red 31 gives
// 248 | 7 = 255, where a plain shift would stop at 248. ColorRefTo565 drops those low bits again,
// so a 565 value survives the round trip unchanged.
COLORREF Rgb565ToColorRef(WORD v)
{
    int r5 = (v >> 11) & 31, g6 = (v >> 5) & 63, b5 = v & 31;
    return RGB((r5 << 3) | (r5 >> 2), (g6 << 2) | (g6 >> 4), (b5 << 3) | (b5 >> 2));
}

namespace
{

// Largest pixel buffer accepted (bytes); guards the size arithmetic against outside sizes.
const unsigned long long kMaxPixelBytes = 256ull * 1024 * 1024;

// Right and bottom are exclusive, so rectangles that merely touch, such as 0..10 and 10..20, count
// as not meeting. The result is then set empty.
bool IntersectR(RECT* out, const RECT& a, const RECT& b)
{
    out->left = std::max(a.left, b.left);
    out->top = std::max(a.top, b.top);
    out->right = std::min(a.right, b.right);
    out->bottom = std::min(a.bottom, b.bottom);
    if (out->left >= out->right || out->top >= out->bottom)
    {
        SetRectEmpty(out);
        return false;
    }
    return true;
}

bool IsEmptyR(const RECT& r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

} // namespace

// Destination clipping shared by the copies, blends and draws. Returns false when nothing is
// left (the caller then reports success without effect).
bool HMClipCopy(const RECT* srcRectIn, int srcW, int srcH, int x, int y, int dstW, int dstH,
                POINT origin, const RECT& clip, RECT* outSrc, POINT* outDst)
{
    // A caller's rectangle may reach outside the source; the steps below cut it and move the
    // destination to match.
    RECT src;
    if (srcRectIn)
        src = *srcRectIn;
    else
        SetRect(&src, 0, 0, srcW, srcH);
    // 1. destination rectangle of the source rectangle's size, offset by the origin
    RECT dst = {x + origin.x, y + origin.y, x + origin.x + (src.right - src.left),
                y + origin.y + (src.bottom - src.top)};
    // 2. source against its bounds
    RECT srcBounds = {0, 0, srcW, srcH};
    RECT s2;
    if (!IntersectR(&s2, src, srcBounds))
        return false;
    // 3. destination must meet its bounds; then follows the source's movement
    RECT dstBounds = {0, 0, dstW, dstH};
    RECT tmp;
    if (!IntersectR(&tmp, dst, dstBounds))
        return false;
    // Each destination edge moves as far as its source edge did, so the remaining pixels keep
    // their place. With src.left = -4 the cut source starts at 0 and dst.left moves 4 to the
    // right.
    dst.left += s2.left - src.left;
    dst.top += s2.top - src.top;
    dst.right += s2.right - src.right;
    dst.bottom += s2.bottom - src.bottom;
    // 4. destination against bounds and clip rectangle
    RECT d2;
    if (!IntersectR(&d2, dst, dstBounds))
        return false;
    // An empty clip rectangle means no clipping, not that everything is clipped away.
    if (!IsEmptyR(clip))
    {
        RECT d3;
        if (!IntersectR(&d3, d2, clip))
            return false;
        d2 = d3;
    }
    // 5. source follows the destination's movement
    RECT s3 = {s2.left + (d2.left - dst.left), s2.top + (d2.top - dst.top),
               s2.right + (d2.right - dst.right), s2.bottom + (d2.bottom - dst.bottom)};
    // Example: a source 10 wide drawn at x = -3 into a width of 100 has dst -3..7 and d2 0..7. The
    // source then becomes 3..10, so 7 columns land at x = 0.
    RECT s4;
    if (!IntersectR(&s4, s3, srcBounds))
        return false;
    // Never let the two sizes differ.
    int w = std::min(s4.right - s4.left, d2.right - d2.left);
    int h = std::min(s4.bottom - s4.top, d2.bottom - d2.top);
    if (w <= 0 || h <= 0)
        return false;
    SetRect(outSrc, s4.left, s4.top, s4.left + w, s4.top + h);
    outDst->x = d2.left;
    outDst->y = d2.top;
    return true;
}

CHMMemBitmap::CHMMemBitmap()
    : m_nWidth(0), m_nHeight(0), m_nStride(0), m_pBits(NULL), m_pInfo(NULL), m_hDC(NULL),
      m_hOldBitmap(NULL), m_pSectionBits(NULL), m_clrKey(0), m_nKeyMode(0), m_hSection(NULL),
      m_nSectionWidth(0), m_nSectionHeight(0)
{
    // Empty stands for no clip rectangle, so a new object draws unrestricted.
    SetRectEmpty(&m_rcClip);
    m_ptOrigin.x = m_ptOrigin.y = 0;
}

CHMMemBitmap::~CHMMemBitmap()
{
    Destroy();
}

// Releases the lent device context without saving its pixels, so ReleaseDC has to copy them back
// before calling this. The old bitmap is selected back first, because GDI does not delete a bitmap
// that is still selected into a context.
void CHMMemBitmap::FreeHandOut()
{
    if (!m_hDC)
        return;
    if (m_hOldBitmap)
        SelectObject(m_hDC, m_hOldBitmap);
    if (m_hSection)
        DeleteObject(m_hSection);
    DeleteDC(m_hDC);
    m_hDC = NULL;
    m_hOldBitmap = NULL;
    m_hSection = NULL;
    m_pSectionBits = NULL;
}

// Drops the old picture and key before checking the size, so a refused size also leaves the object
// empty. The clip rectangle and origin carry over, and the new pixels are not initialised.
BOOL CHMMemBitmap::Create(int width, int height)
{
    Destroy();
    if (width <= 0 || height <= 0)
        return FALSE;
    // Rounds each row up to a multiple of 4 bytes, as DIB rows require: width 3 gives 6 + 3 = 9,
    // cut to 8. The 64-bit type keeps the products from overflowing before the limit is tested.
    unsigned long long stride = ((unsigned long long)width * 2 + 3) & ~3ull;
    unsigned long long bytes = stride * (unsigned long long)height;
    if (bytes > kMaxPixelBytes)
        return FALSE;
    // BI_BITFIELDS needs three DWORD colour masks directly behind the header, hence the extra
    // room.
    BITMAPINFO* info = (BITMAPINFO*)calloc(1, sizeof(BITMAPINFOHEADER) + 3 * sizeof(DWORD));
    WORD* bits = (WORD*)malloc((size_t)bytes);
    if (!info || !bits)
    {
        free(info);
        free(bits);
        return FALSE;
    }
    BITMAPINFOHEADER& bh = info->bmiHeader;
    bh.biSize = sizeof(BITMAPINFOHEADER);
    bh.biWidth = width;
    // A negative height marks the rows as top-down, so row 0 of the buffer is the top line, as the
    // pixel methods assume.
    bh.biHeight = -height;
    bh.biPlanes = 1;
    bh.biBitCount = 16;
    bh.biCompression = BI_BITFIELDS;
    bh.biSizeImage = (DWORD)bytes;
    bh.biClrUsed = 3;
    DWORD* masks = (DWORD*)info->bmiColors;
    masks[0] = 0xF800;
    masks[1] = 0x07E0;
    masks[2] = 0x001F;
    m_pInfo = info;
    m_pBits = bits;
    m_nWidth = width;
    m_nHeight = height;
    m_nStride = (UINT)stride;
    return TRUE;
}

// Frees the header and pixels and forgets the key, but leaves a lent device context alone.
// ReleaseDC can therefore still end that loan, and it then finds no buffer to copy back to.
void CHMMemBitmap::Destroy()
{
    free(m_pInfo);
    free(m_pBits);
    m_pInfo = NULL;
    m_pBits = NULL;
    m_nWidth = m_nHeight = 0;
    m_nStride = 0;
    m_clrKey = 0;
    m_nKeyMode = 0;
}

// Cuts the rectangle to the current bitmap size, so call it after the picture has been created. A
// null rectangle, or one with nothing left after the cut, removes the clipping.
void CHMMemBitmap::SetClipRect(const RECT* rect)
{
    SetRectEmpty(&m_rcClip);
    if (!rect)
        return;
    RECT r = {std::max(rect->left, (LONG)0), std::max(rect->top, (LONG)0),
              std::min(rect->right, (LONG)m_nWidth), std::min(rect->bottom, (LONG)m_nHeight)};
    if (!IsEmptyR(r))
        m_rcClip = r;
}

// The full colour is kept for the device match in DrawTransparent, while comparisons in the buffer
// use its 565 form. Nearby colours can share that form: RGB(1,2,3) and black both become 0.
void CHMMemBitmap::SetTransparentColor(COLORREF color)
{
    m_clrKey = color;
    m_nKeyMode = 1;
}

void CHMMemBitmap::SetTransparentColor565(WORD value)
{
    m_clrKey = Rgb565ToColorRef(value);
    m_nKeyMode = 1;
}

// Stores no colour: the key is looked up at pixel (0,0) on each use, so it follows later changes
// of that pixel.
void CHMMemBitmap::SetTransparentTopLeft()
{
    m_nKeyMode = 2;
}

// Takes the pixel's colour once, so later drawing over that position does not change the key. A
// position outside the bitmap leaves the previous key in force.
void CHMMemBitmap::SetTransparentColorAt(int x, int y)
{
    if (!m_pBits || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return;
    m_clrKey = GetPixel(x, y);
    m_nKeyMode = 1;
}

BOOL CHMMemBitmap::GetTransparentColor(COLORREF* color) const
{
    if (m_nKeyMode == 0)
        return FALSE;
    if (color)
        *color = (m_nKeyMode == 1) ? m_clrKey : GetPixel(0, 0);
    return TRUE;
}

// Leaves *key untouched when no key is set, so callers must look at the result or know that a mode
// is active.
BOOL CHMMemBitmap::GetKey565(WORD* key) const
{
    if (m_nKeyMode == 1)
    {
        *key = ColorRefTo565(m_clrKey);
        return TRUE;
    }
    if (m_nKeyMode == 2)
    {
        *key = GetPixel565(0, 0);
        return TRUE;
    }
    return FALSE;
}

// Returns 0 outside the bitmap, which cannot be told from a black pixel. The offset is counted in
// bytes because a row of odd width ends in two bytes of padding.
WORD CHMMemBitmap::GetPixel565(int x, int y) const
{
    if (!m_pBits || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return 0;
    return *(const WORD*)((const BYTE*)m_pBits + (size_t)y * m_nStride + 2 * (size_t)x);
}

COLORREF CHMMemBitmap::GetPixel(int x, int y) const
{
    if (!m_pBits || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return 0;
    return Rgb565ToColorRef(GetPixel565(x, y));
}

// Shifts the area by the origin and cuts it to the bitmap; m_rcClip takes no part. A zero or
// negative size fills nothing.
void CHMMemBitmap::FillRect(int x, int y, int cx, int cy, WORD value)
{
    if (!m_pBits)
        return;
    // 64-bit sums keep a large position plus a large size from wrapping before the cut.
    long long l = (long long)x + m_ptOrigin.x, t = (long long)y + m_ptOrigin.y;
    long long r = l + cx, b = t + cy;
    l = std::max(l, 0ll);
    t = std::max(t, 0ll);
    r = std::min(r, (long long)m_nWidth);
    b = std::min(b, (long long)m_nHeight);
    if (l >= r || t >= b)
        return;
    for (long long row = t; row < b; ++row)
    {
        WORD* p = (WORD*)((BYTE*)m_pBits + row * m_nStride) + l;
        for (long long i = l; i < r; ++i)
            *p++ = value;
    }
}

// Compares exact 565 values over the whole bitmap, without regard to origin or clip rectangle, and
// leaves the row padding alone.
void CHMMemBitmap::ReplaceColor(WORD oldValue, WORD newValue)
{
    if (!m_pBits)
        return;
    for (int row = 0; row < m_nHeight; ++row)
    {
        WORD* p = (WORD*)((BYTE*)m_pBits + (size_t)row * m_nStride);
        for (int i = 0; i < m_nWidth; ++i)
            if (p[i] == oldValue)
                p[i] = newValue;
    }
}

// Copies raw pixels, key colour included. An area that is clipped away entirely counts as success;
// FALSE means that one of the two bitmaps has no pixels.
BOOL CHMMemBitmap::CopyFrom(const CHMMemBitmap* src, const RECT* srcRect, int x, int y)
{
    if (!src || !src->m_pBits || !m_pBits)
        return FALSE;
    RECT s;
    POINT d;
    if (!HMClipCopy(srcRect, src->m_nWidth, src->m_nHeight, x, y, m_nWidth, m_nHeight, m_ptOrigin,
                    m_rcClip, &s, &d))
        return TRUE;
    int w = s.right - s.left, h = s.bottom - s.top;
    // When a bitmap is copied onto itself further down, the last row must go first. Moving rows
    // 0..9 down by one from the top would overwrite row 1 before it had been read.
    bool sameRowsUpward = (src == this) && d.y > s.top;
    for (int i = 0; i < h; ++i)
    {
        int row = sameRowsUpward ? h - 1 - i : i;
        const BYTE* sp =
            (const BYTE*)src->m_pBits + (size_t)(s.top + row) * src->m_nStride + 2 * (size_t)s.left;
        BYTE* dp = (BYTE*)m_pBits + (size_t)(d.y + row) * m_nStride + 2 * (size_t)d.x;
        // Source and destination may overlap within one row when src is this bitmap, which memmove
        // allows and memcpy does not.
        memmove(dp, sp, 2 * (size_t)w);
    }
    return TRUE;
}

// Uses the source's key, not this bitmap's, and becomes a plain copy when the source has none. The
// key is read once before the loop, so a self-copy that overwrites pixel (0,0) does not change it
// midway.
BOOL CHMMemBitmap::CopyTransparentFrom(const CHMMemBitmap* src, const RECT* srcRect, int x, int y)
{
    if (!src || !src->m_pBits || !m_pBits)
        return FALSE;
    WORD key;
    if (!src->GetKey565(&key))
        return CopyFrom(src, srcRect, x, y);
    RECT s;
    POINT d;
    if (!HMClipCopy(srcRect, src->m_nWidth, src->m_nHeight, x, y, m_nWidth, m_nHeight, m_ptOrigin,
                    m_rcClip, &s, &d))
        return TRUE;
    int w = s.right - s.left, h = s.bottom - s.top;
    bool upward = (src == this) && d.y > s.top;
    // For a self-copy to the right, each row runs from its last pixel backwards, so that pixels
    // are read before they are overwritten. The row order alone does not cover a purely horizontal
    // shift.
    bool leftward = (src == this) && d.x > s.left;
    for (int i = 0; i < h; ++i)
    {
        int row = upward ? h - 1 - i : i;
        const WORD* sp =
            (const WORD*)((const BYTE*)src->m_pBits + (size_t)(s.top + row) * src->m_nStride) +
            s.left;
        WORD* dp = (WORD*)((BYTE*)m_pBits + (size_t)(d.y + row) * m_nStride) + d.x;
        if (leftward)
        {
            for (int c = w - 1; c >= 0; --c)
                if (sp[c] != key)
                    dp[c] = sp[c];
        }
        else
        {
            for (int c = 0; c < w; ++c)
                if (sp[c] != key)
                    dp[c] = sp[c];
        }
    }
    return TRUE;
}

// Paints the clipped part without regard to the key. TRUE is also returned when clipping leaves
// nothing to draw.
BOOL CHMMemBitmap::Draw(HDC hdc, const RECT* srcRect, int x, int y)
{
    if (!m_pBits || !hdc)
        return FALSE;
    RECT s;
    POINT d;
    // The device's real size is not queried: 65535 stands in as a wide bound, while negative
    // positions are still cut at 0.
    if (!HMClipCopy(srcRect, m_nWidth, m_nHeight, x, y, 65535, 65535, m_ptOrigin, m_rcClip, &s, &d))
        return TRUE;
    int w = s.right - s.left, h = s.bottom - s.top;
    // The source y is the distance from the bottom of the picture to the lower edge of the part:
    // with height 100 and s.bottom 30 it is 70.
    int lines = SetDIBitsToDevice(hdc, d.x, d.y, w, h, s.left, m_nHeight - s.bottom, 0, m_nHeight,
                                  m_pBits, m_pInfo, DIB_RGB_COLORS);
    // The call reports the scan lines given (the bitmap's height), not the clipped height: a
    // draw cut at the top or bottom that lands would read as failed. 0 is failure.
    return lines > 0;
}

// Without a key this is Draw. On a 16-bit device the visible background is read, merged with the
// picture and written back; on other depths a monochrome mask separates picture from background.
BOOL CHMMemBitmap::DrawTransparent(HDC hdc, const RECT* srcRect, int x, int y)
{
    if (!m_pBits || !hdc)
        return FALSE;
    if (m_nKeyMode == 0)
        return Draw(hdc, srcRect, x, y);
    RECT s;
    POINT d;
    if (!HMClipCopy(srcRect, m_nWidth, m_nHeight, x, y, 65535, 65535, m_ptOrigin, m_rcClip, &s, &d))
        return TRUE;
    int w = s.right - s.left, h = s.bottom - s.top;
    WORD key = 0;
    GetKey565(&key);

    if (GetDeviceCaps(hdc, BITSPIXEL) == 16)
    {
        void* bits = NULL;
        HBITMAP sec = CreateDibSection(w, h, 16, &bits);
        if (!sec || !bits)
        {
            if (sec)
                DeleteObject(sec);
            return FALSE;
        }
        HDC mem = CreateCompatibleDC(hdc);
        if (!mem)
        {
            DeleteObject(sec);
            return FALSE;
        }
        HGDIOBJ old = SelectObject(mem, sec);
        // GDI may batch its calls, so they have to be finished before the section's memory is
        // accessed directly; the flush after the BitBlt makes sure the background has arrived
        // there.
        GdiFlush();
        BitBlt(mem, 0, 0, w, h, hdc, d.x, d.y, SRCCOPY);
        GdiFlush();
        // The section is only as wide as the visible part, so its row length comes from w and not
        // from m_nStride: w = 5 gives 10 bytes, padded to 12.
        size_t rowBytes = ((size_t)w * 2 + 3) & ~(size_t)3;
        for (int r = 0; r < h; ++r)
        {
            const WORD* sp =
                (const WORD*)((const BYTE*)m_pBits + (size_t)(s.top + r) * m_nStride) + s.left;
            WORD* dp = (WORD*)((BYTE*)bits + (size_t)r * rowBytes);
            for (int c = 0; c < w; ++c)
                if (sp[c] != key)
                    dp[c] = sp[c];
        }
        // Writes background and picture back in one blit, so the background is not seen without
        // the picture in between.
        BitBlt(hdc, d.x, d.y, w, h, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(sec);
        return TRUE;
    }

    // Mask method.
    COLORREF oldBk = SetBkColor(hdc, RGB(255, 255, 255));
    // When a monochrome bitmap is blitted to a colour device, 1 bits take the background colour
    // and 0 bits the text colour. White and black therefore turn the mask into keep and clear for
    // the SRCAND onto hdc.
    COLORREF oldText = SetTextColor(hdc, RGB(0, 0, 0));
    BOOL ok = FALSE;
    HDC imgDC = CreateCompatibleDC(hdc);
    HDC maskDC = CreateCompatibleDC(hdc);
    HBITMAP img = CreateCompatibleBitmap(hdc, m_nWidth, m_nHeight);
    HBITMAP mask = CreateBitmap(m_nWidth, m_nHeight, 1, 1, NULL);
    if (imgDC && maskDC && img && mask)
    {
        HGDIOBJ oldImg = SelectObject(imgDC, img);
        HGDIOBJ oldMask = SelectObject(maskDC, mask);
        // Rendering into a device-compatible bitmap first may change colours, so the key has to be
        // found among the rendered pixels and not in the buffer.
        SetDIBitsToDevice(imgDC, 0, 0, m_nWidth, m_nHeight, 0, 0, 0, m_nHeight, m_pBits, m_pInfo,
                          DIB_RGB_COLORS);
        COLORREF rendered;
        if (m_nKeyMode == 2)
        {
            // The key pixel's position is known in this mode, so its rendered colour can be read
            // directly without a search.
            rendered = ::GetPixel(imgDC, 0, 0);
        }
        else
        {
            // The key as the device renders it: the first exact match in the visible part,
            // else the pixel nearest to the key as the difference of the two COLORREF values
            // (the first wins a tie). Only pixels within the 16-bit pixels' rounding of the key
            // (8 per channel) are candidates: a visible part without any would otherwise lose
            // its pixels nearest the key, holes in an opaque picture.
            rendered = m_clrKey;
            BITMAPINFO bi;
            memset(&bi, 0, sizeof bi);
            bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            bi.bmiHeader.biWidth = w;
            // Top-down again, so px runs from the top row and the first match is the topmost one.
            bi.bmiHeader.biHeight = -h;
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 32;
            bi.bmiHeader.biCompression = BI_RGB;
            DWORD* px = (DWORD*)malloc((size_t)w * h * 4);
            HDC partDC = CreateCompatibleDC(hdc);
            HBITMAP part = CreateCompatibleBitmap(hdc, w, h);
            if (px && partDC && part)
            {
                HGDIOBJ oldPart = SelectObject(partDC, part);
                BitBlt(partDC, 0, 0, w, h, imgDC, s.left, s.top, SRCCOPY);
                // GetDIBits requires that the bitmap is not selected into a device context, so it
                // is taken out before the pixels are fetched.
                SelectObject(partDC, oldPart);
                if (GetDIBits(imgDC, part, 0, h, px, &bi, DIB_RGB_COLORS) == h)
                {
                    bool found = false, haveNear = false;
                    DWORD best = 0;
                    for (size_t i = 0, n = (size_t)w * h; i < n && !found; ++i)
                    {
                        DWORD v = px[i];
                        // A 32-bit DIB pixel holds red in bits 16 to 23, whereas COLORREF holds
                        // blue there, so the channels are swapped before comparing.
                        COLORREF c = RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
                        if (c == m_clrKey)
                        {
                            rendered = c;
                            found = true;
                            continue;
                        }
                        // For a key of RGB(255,0,255), a pixel rendered as (248,0,248) is 7 away
                        // in two channels and qualifies; (240,0,240) is 15 away and does not.
                        if (abs(GetRValue(c) - GetRValue(m_clrKey)) > 8 ||
                            abs(GetGValue(c) - GetGValue(m_clrKey)) > 8 ||
                            abs(GetBValue(c) - GetBValue(m_clrKey)) > 8)
                            continue;
                        // Blue is the high byte of a COLORREF, so one step of blue weighs 65536
                        // and one of red only 1. The difference ranks the candidates by number,
                        // not by how alike they look.
                        DWORD diff = c > m_clrKey ? c - m_clrKey : m_clrKey - c;
                        if (!haveNear || diff < best)
                        {
                            best = diff;
                            rendered = c;
                            haveNear = true;
                        }
                    }
                }
            }
            if (part)
                DeleteObject(part);
            if (partDC)
                DeleteDC(partDC);
            free(px);
        }
        // A blit from colour to monochrome sets 1 where a pixel equals the source context's
        // background colour and 0 elsewhere, so this colour decides what becomes transparent.
        SetBkColor(imgDC, rendered);
        BitBlt(maskDC, 0, 0, m_nWidth, m_nHeight, imgDC, 0, 0, SRCCOPY);
        // The reverse of the colours on hdc: key pixels become black and the rest white, so the
        // SRCAND into imgDC blanks the key and leaves the picture.
        SetBkColor(imgDC, RGB(0, 0, 0));
        SetTextColor(imgDC, RGB(255, 255, 255));
        BitBlt(imgDC, 0, 0, m_nWidth, m_nHeight, maskDC, 0, 0, SRCAND);
        // At a key pixel the background is ANDed with white and stays, then ORed with black and
        // still stays. Elsewhere it is ANDed to black, and the OR puts in the picture's colour.
        BitBlt(hdc, d.x, d.y, w, h, maskDC, s.left, s.top, SRCAND);
        BitBlt(hdc, d.x, d.y, w, h, imgDC, s.left, s.top, SRCPAINT);
        // Both bitmaps must leave their contexts before the deletes below can free them.
        SelectObject(maskDC, oldMask);
        SelectObject(imgDC, oldImg);
        ok = TRUE;
    }
    // Runs after a partial failure too, so each handle is tested on its own.
    if (mask)
        DeleteObject(mask);
    if (img)
        DeleteObject(img);
    if (maskDC)
        DeleteDC(maskDC);
    if (imgDC)
        DeleteDC(imgDC);
    // The caller's context gets its colours back on success and on failure alike.
    SetBkColor(hdc, oldBk);
    SetTextColor(hdc, oldText);
    return ok;
}

// Makes an independent bitmap in the screen's format, which the caller must delete. Key, origin
// and clip rectangle have no effect on it.
HBITMAP CHMMemBitmap::CreateHBitmap()
{
    if (!m_pBits)
        return NULL;
    HDC screen = ::GetDC(NULL);
    if (!screen)
        return NULL;
    HBITMAP bmp = CreateCompatibleBitmap(screen, m_nWidth, m_nHeight);
    HDC mem = CreateCompatibleDC(screen);
    ::ReleaseDC(NULL, screen);
    if (!bmp || !mem)
    {
        if (bmp)
            DeleteObject(bmp);
        if (mem)
            DeleteDC(mem);
        return NULL;
    }
    HGDIOBJ old = SelectObject(mem, bmp);
    int lines = SetDIBitsToDevice(mem, 0, 0, m_nWidth, m_nHeight, 0, 0, 0, m_nHeight, m_pBits,
                                  m_pInfo, DIB_RGB_COLORS);
    // Taken out of the context before it is returned, because a bitmap can be selected into only
    // one context at a time.
    SelectObject(mem, old);
    DeleteDC(mem);
    // The whole picture is drawn here, so a count below the height means that part of it is
    // missing.
    if (lines != m_nHeight)
    {
        DeleteObject(bmp);
        return NULL;
    }
    return bmp;
}

// Lets GDI convert from the source's format by blitting into a 565 section, then copies that into
// the buffer. The passed bitmap remains the caller's. The key is reset, and the size becomes that
// of the source.
BOOL CHMMemBitmap::CreateFromBitmap(HBITMAP hBitmap)
{
    BITMAP bm;
    if (!hBitmap || GetObjectA(hBitmap, sizeof bm, &bm) == 0)
        return FALSE;
    if (!Create(bm.bmWidth, bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight))
        return FALSE;
    HDC screen = GetWindowDC(NULL);
    if (!screen)
        return FALSE;
    void* secBits = NULL;
    // Built from this bitmap's own header, so the section has the same row length, order and masks
    // as the buffer and a single memcpy is enough.
    HBITMAP sec = CreateDIBSection(screen, m_pInfo, DIB_RGB_COLORS, &secBits, NULL, 0);
    HDC srcDC = CreateCompatibleDC(screen);
    HDC dstDC = CreateCompatibleDC(screen);
    BOOL ok = FALSE;
    if (sec && secBits && srcDC && dstDC)
    {
        HGDIOBJ o1 = SelectObject(srcDC, hBitmap);
        HGDIOBJ o2 = SelectObject(dstDC, sec);
        // SelectObject returns null if hBitmap is still selected into another context; the method
        // then fails without copying.
        if (o1 && o2)
        {
            ok = BitBlt(dstDC, 0, 0, m_nWidth, m_nHeight, srcDC, 0, 0, SRCCOPY);
            // The blit may still be queued, so it is completed before the section is read
            // directly.
            GdiFlush();
            if (ok)
                memcpy(m_pBits, secBits, (size_t)m_nStride * m_nHeight);
        }
        if (o1)
            SelectObject(srcDC, o1);
        if (o2)
            SelectObject(dstDC, o2);
    }
    if (srcDC)
        DeleteDC(srcDC);
    if (dstDC)
        DeleteDC(dstDC);
    if (sec)
        DeleteObject(sec);
    ::ReleaseDC(NULL, screen);
    return ok;
}

BOOL CHMMemBitmap::LoadBitmapFile(HINSTANCE hInstance, LPCSTR fileName)
{
    HBITMAP bmp = LoadBitmapFromFile(hInstance, fileName);
    if (!bmp)
        return FALSE;
    BOOL ok = CreateFromBitmap(bmp);
    // CreateFromBitmap has copied the pixels by now, so the temporary bitmap is deleted whether or
    // not that worked.
    DeleteObject(bmp);
    return ok;
}

BOOL CHMMemBitmap::CreateFromImageData(const void* data, UINT size)
{
    HBITMAP bmp = DecodeImageToBitmap(data, size);
    if (!bmp)
        return FALSE;
    BOOL ok = CreateFromBitmap(bmp);
    DeleteObject(bmp);
    return ok;
}

BOOL CHMMemBitmap::LoadImage(HMODULE hModule, LPCSTR name, LPCSTR type, WORD language)
{
    HBITMAP bmp = LoadImageBitmap(hModule, name, type, language);
    if (!bmp)
        return FALSE;
    BOOL ok = CreateFromBitmap(bmp);
    DeleteObject(bmp);
    return ok;
}

// Passes the path where LoadImage takes the resource name, with a null module and type.
BOOL CHMMemBitmap::LoadImageFile(LPCSTR path)
{
    return LoadImage(NULL, path, NULL, 0);
}

// Lends a memory context holding a copy of the picture, one at a time: a second call before
// ReleaseDC returns NULL. Until then the pixel methods still see the old buffer, and direct
// changes to it are overwritten by the copy back.
HDC CHMMemBitmap::GetDC()
{
    if (m_hDC)
    {
        OutputDebugStringA(
            "\r\nError:在没有释放先前GetDC得到的句柄情况下又调用了CHMMemBitmap的GetDC()\r\n");
        return NULL;
    }
    if (!m_pBits)
        return NULL;
    HDC screen = ::GetDC(NULL);
    HDC mem = CreateCompatibleDC(screen);
    if (screen)
        ::ReleaseDC(NULL, screen);
    if (!mem)
        return NULL;
    void* bits = NULL;
    HBITMAP sec = CreateDibSection(m_nWidth, m_nHeight, 16, &bits);
    if (!sec || !bits)
    {
        if (sec)
            DeleteObject(sec);
        DeleteDC(mem);
        return NULL;
    }
    // The section has the same rows as the pixel buffer, so the picture goes in as one copy.
    memcpy(bits, m_pBits, (size_t)m_nStride * m_nHeight);
    // The context's original bitmap is kept so that the section can be deselected, and so freed,
    // later.
    m_hOldBitmap = (HBITMAP)SelectObject(mem, sec);
    m_hDC = mem;
    m_hSection = sec;
    m_pSectionBits = bits;
    // Remembered because the picture may be recreated with another size during the loan; ReleaseDC
    // compares both values before copying back.
    m_nSectionWidth = m_nWidth;
    m_nSectionHeight = m_nHeight;
    return mem;
}

// Ends the loan and brings the drawing into the buffer. A foreign handle is refused and the loan
// stays open, so the right handle can still be released afterwards.
BOOL CHMMemBitmap::ReleaseDC(HDC hdc)
{
    if (!m_hDC)
        return FALSE;
    if (hdc != m_hDC)
    {
        OutputDebugStringA(
            "\r\nError:在CHMMemBitmap的ReleaseDC中释放的HDC与开始分配的句柄不同\r\n");
        return FALSE;
    }
    // The return value is the bitmap that was selected until now. If the caller left a different
    // one in the context, it is not m_hSection and nothing is copied back.
    HGDIOBJ back = SelectObject(m_hDC, m_hOldBitmap);
    // Pending drawing must reach the section before its memory is read.
    GdiFlush();
    // Copy back only when the bitmap still has the size the section was made for: a Create or
    // Destroy in between must not make either copy run past its buffer.
    if (back == m_hSection && m_pSectionBits && m_pBits && m_nWidth == m_nSectionWidth &&
        m_nHeight == m_nSectionHeight)
        memcpy(m_pBits, m_pSectionBits, (size_t)m_nStride * m_nHeight);
    // The old bitmap is already back in place, so clearing this keeps FreeHandOut from selecting
    // it a second time.
    m_hOldBitmap = NULL;
    FreeHandOut();
    return TRUE;
}
