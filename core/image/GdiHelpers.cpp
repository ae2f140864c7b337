// GDI and blit helpers.
#include "core/image/GdiHelpers.h"

#include <cstring>

namespace
{

// Copies, stretches, colour-keys and blends pixels between device contexts and bitmaps. The public
// functions unwrap the MFC objects, with a null pointer becoming a NULL handle, fill in a default
// origin or source rectangle, and pass the work to GDI or to the shared routines TransparentBlt,
// StretchTransparent and Blend. The bitmap variants first put the bitmap in a temporary BitmapDC,
// which releases it on every return path. The keyed and blended routines compose off screen and
// write to the target in one final copy, so a failed set-up leaves the target as it was.
HDC Hdc(CDC* dc)
{
    return dc ? dc->GetSafeHdc() : NULL;
}
HBITMAP Hbm(CBitmap* b)
{
    return b ? (HBITMAP)b->GetSafeHandle() : NULL;
}

// Draws without scaling and leaves the target showing wherever the source has the key colour. It
// works by XOR, AND, XOR on a copy of the target. With target byte 0x0F and source byte 0x33 the
// first XOR gives 0x3C. Under a key pixel the mask keeps 0x3C and the second XOR restores 0x0F;
// elsewhere the mask clears it to 0 and the second XOR leaves 0x33.
BOOL TransparentBlt(HDC target, const RECT* rect, HDC source, int sx, int sy, COLORREF key)
{
    if (!target || !rect || !source)
        return FALSE;
    int w = rect->right - rect->left, h = rect->bottom - rect->top;
    if (w <= 0 || h <= 0)
        return FALSE;
    HDC work = CreateCompatibleDC(target);
    // Must be compatible with the target, not with the new memory context, which still holds its
    // default monochrome bitmap and would give a monochrome result.
    HBITMAP workBmp = CreateCompatibleBitmap(target, w, h);
    HDC maskDC = CreateCompatibleDC(source);
    HBITMAP mask = CreateBitmap(w, h, 1, 1, NULL);
    BOOL ok = FALSE;
    if (work && workBmp && maskDC && mask)
    {
        HGDIOBJ ow = SelectObject(work, workBmp), om = SelectObject(maskDC, mask);
        BitBlt(work, 0, 0, w, h, target, rect->left, rect->top, SRCCOPY);
        // When GDI copies colour to a monochrome bitmap, pixels equal to the source's background
        // colour become 1 and the others 0. Setting the key as background therefore makes the next
        // copy build the mask.
        COLORREF oldSrcBk = SetBkColor(source, key);
        BitBlt(maskDC, 0, 0, w, h, source, sx, sy, SRCCOPY);
        // In the other direction, monochrome to colour, 1 bits take the background colour and 0
        // bits the text colour. White and black make the AND below keep key pixels and clear the
        // rest.
        COLORREF oldWorkBk = SetBkColor(work, RGB(255, 255, 255));
        COLORREF oldWorkText = SetTextColor(work, RGB(0, 0, 0));
        int oldMode = SetStretchBltMode(work, COLORONCOLOR);
        BitBlt(work, 0, 0, w, h, source, sx, sy, SRCINVERT);
        BitBlt(work, 0, 0, w, h, maskDC, 0, 0, SRCAND);
        BitBlt(work, 0, 0, w, h, source, sx, sy, SRCINVERT);
        // The return value reflects this last copy alone; the results of the earlier steps are not
        // checked.
        ok = BitBlt(target, rect->left, rect->top, w, h, work, 0, 0, SRCCOPY);
        SetStretchBltMode(work, oldMode);
        SetTextColor(work, oldWorkText);
        SetBkColor(work, oldWorkBk);
        // The source context belongs to the caller, so its background colour has to be put back.
        SetBkColor(source, oldSrcBk);
        // Both bitmaps must leave their contexts before the deletes below, because GDI does not
        // delete a bitmap that is still selected.
        SelectObject(work, ow);
        SelectObject(maskDC, om);
    }
    if (mask)
        DeleteObject(mask);
    if (workBmp)
        DeleteObject(workBmp);
    if (maskDC)
        DeleteDC(maskDC);
    if (work)
        DeleteDC(work);
    return ok;
}

// A memory context holding the bitmap, compatible with the target.
struct BitmapDC
{
    HDC dc;
    HGDIOBJ old;
    // The context stays NULL when either argument is NULL, so callers need only test dc to cover a
    // missing target, a missing bitmap and a failed creation.
    BitmapDC(HDC target, HBITMAP bmp)
        : dc(target && bmp ? CreateCompatibleDC(target) : NULL), old(NULL)
    {
        if (dc)
            old = SelectObject(dc, bmp);
    }
    ~BitmapDC()
    {
        if (dc)
        {
            // Puts the original bitmap back first, so the caller's bitmap is free to be selected
            // elsewhere or deleted.
            SelectObject(dc, old);
            DeleteDC(dc);
        }
    }
};

// Scales the source rectangle to the target's size in a temporary bitmap, then lets TransparentBlt
// do the keying at 1:1.
BOOL StretchTransparent(HDC target, const RECT* rect, HDC source, const RECT* srcRect, COLORREF key)
{
    if (!target || !rect || !source || !srcRect)
        return FALSE;
    int w = rect->right - rect->left, h = rect->bottom - rect->top;
    if (w <= 0 || h <= 0)
        return FALSE;
    HDC mem = CreateCompatibleDC(source);
    HBITMAP bmp = CreateCompatibleBitmap(source, w, h);
    BOOL ok = FALSE;
    if (mem && bmp)
    {
        HGDIOBJ old = SelectObject(mem, bmp);
        // This mode drops or repeats pixels instead of mixing them. A mixing mode would blur key
        // pixels into their neighbours, and they would no longer match the key exactly.
        SetStretchBltMode(mem, COLORONCOLOR);
        StretchBlt(mem, 0, 0, w, h, source, srcRect->left, srcRect->top,
                   srcRect->right - srcRect->left, srcRect->bottom - srcRect->top, SRCCOPY);
        ok = TransparentBlt(target, rect, mem, 0, 0, key);
        SelectObject(mem, old);
    }
    if (bmp)
        DeleteObject(bmp);
    if (mem)
        DeleteDC(mem);
    return ok;
}

// Mixes the source over the target at the given percentage, without scaling. Both areas are copied
// into 32-bit DIB sections of the same shape, mixed in memory and copied back. With keyed set,
// source pixels equal to key leave the target pixel unchanged.
BOOL Blend(HDC target, int x, int y, int w, int h, HDC source, int sx, int sy, int percent,
           bool keyed, DWORD key)
{
    if (!target || !source || w <= 0 || h <= 0)
        return FALSE;
    // Turns the percentage into a weight out of 256, rounded: 50 gives 12850 / 100 = 128 and 100
    // gives 256. The percentage must lie in 0 to 100, or one of the two weights goes negative and
    // the byte results wrap.
    int a = (percent * 256 + 50) / 100;
    // Rounds the width up to an even number, so 5 becomes 6. The extra column is mixed too but not
    // copied back, since the blits use w.
    int rw = (w + 1) & ~1;
    BITMAPINFOHEADER h1, h2;
    void *b1 = NULL, *b2 = NULL;
    HBITMAP d1 = CreateDib32(target, rw, h, &h1, &b1), d2 = CreateDib32(source, rw, h, &h2, &b2);
    HDC m1 = CreateCompatibleDC(target), m2 = CreateCompatibleDC(source);
    BOOL ok = FALSE;
    if (d1 && d2 && m1 && m2 && b1 && b2)
    {
        HGDIOBJ o1 = SelectObject(m1, d1), o2 = SelectObject(m2, d2);
        BitBlt(m1, 0, 0, w, h, target, x, y, SRCCOPY);
        BitBlt(m2, 0, 0, w, h, source, sx, sy, SRCCOPY);
        // GDI may batch drawing calls, so they must be finished before the code touches the DIB
        // memory directly.
        GdiFlush();
        DWORD* p1 = (DWORD*)b1;
        const DWORD* p2 = (const DWORD*)b2;
        // Rows of 32-bit pixels carry no padding, so each bitmap can be walked as one array of rw
        // * h values. Both have the same row order, so an index means the same pixel in each.
        size_t n = (size_t)rw * h;
        for (size_t i = 0; i < n; ++i)
        {
            // Compares all 32 bits, including the fourth byte. The key is in DIB order,
            // 0x00RRGGBB, and not a COLORREF, which has red in the low byte.
            if (keyed && p2[i] == key)
                continue;
            const BYTE* s = (const BYTE*)&p2[i];
            BYTE* d = (BYTE*)&p1[i];
            for (int k = 0; k < 4; ++k)
                d[k] = (BYTE)((s[k] * a + d[k] * (256 - a)) >> 8);
        }
        ok = BitBlt(target, x, y, w, h, m1, 0, 0, SRCCOPY);
        SelectObject(m1, o1);
        SelectObject(m2, o2);
    }
    if (m1)
        DeleteDC(m1);
    if (m2)
        DeleteDC(m2);
    if (d1)
        DeleteObject(d1);
    if (d2)
        DeleteObject(d2);
    return ok;
}

} // namespace

// The source is not checked, which suits raster operations that read none, such as PATCOPY. A null
// origin means the source's top left corner.
BOOL BltFromDC(CDC* target, const RECT* rect, CDC* source, const POINT* origin, DWORD rop)
{
    if (!Hdc(target) || !rect)
        return FALSE;
    POINT o = origin ? *origin : POINT{0, 0};
    return BitBlt(Hdc(target), rect->left, rect->top, rect->right - rect->left,
                  rect->bottom - rect->top, Hdc(source), o.x, o.y, rop);
}

BOOL BltFromBitmap(CDC* target, const RECT* rect, CBitmap* bitmap, const POINT* origin, DWORD rop)
{
    if (!Hdc(target) || !rect || !Hbm(bitmap))
        return FALSE;
    BitmapDC src(Hdc(target), Hbm(bitmap));
    if (!src.dc)
        return FALSE;
    POINT o = origin ? *origin : POINT{0, 0};
    return BitBlt(Hdc(target), rect->left, rect->top, rect->right - rect->left,
                  rect->bottom - rect->top, src.dc, o.x, o.y, rop);
}

// Unlike StretchFromBitmap, this needs a source rectangle, as there is no bitmap here to take a
// default size from.
BOOL StretchFromDC(CDC* target, const RECT* rect, CDC* source, const RECT* srcRect, DWORD rop)
{
    if (!Hdc(target) || !rect || !srcRect)
        return FALSE;
    return StretchBlt(Hdc(target), rect->left, rect->top, rect->right - rect->left,
                      rect->bottom - rect->top, Hdc(source), srcRect->left, srcRect->top,
                      srcRect->right - srcRect->left, srcRect->bottom - srcRect->top, rop);
}

// A null source rectangle stands for the whole bitmap.
BOOL StretchFromBitmap(CDC* target, const RECT* rect, CBitmap* bitmap, const RECT* srcRect,
                       DWORD rop)
{
    if (!Hdc(target) || !rect || !Hbm(bitmap))
        return FALSE;
    RECT sr;
    if (srcRect)
        sr = *srcRect;
    else
    {
        SIZE s = GetBitmapDimensions(bitmap);
        SetRect(&sr, 0, 0, s.cx, s.cy);
    }
    BitmapDC src(Hdc(target), Hbm(bitmap));
    if (!src.dc)
        return FALSE;
    return StretchBlt(Hdc(target), rect->left, rect->top, rect->right - rect->left,
                      rect->bottom - rect->top, src.dc, sr.left, sr.top, sr.right - sr.left,
                      sr.bottom - sr.top, rop);
}

// Only the key is checked here, because it is dereferenced; TransparentBlt rejects a missing
// target, rectangle or source.
BOOL TransparentBltFromDC(CDC* target, const RECT* rect, CDC* source, const POINT* origin,
                          const COLORREF* key)
{
    if (!key)
        return FALSE;
    POINT o = origin ? *origin : POINT{0, 0};
    return TransparentBlt(Hdc(target), rect, Hdc(source), o.x, o.y, *key);
}

// Takes the key from a pixel of the source. That position is in the source's own coordinates and
// is not relative to origin.
BOOL TransparentBltFromDCAt(CDC* target, const RECT* rect, CDC* source, const POINT* origin,
                            const POINT* keyPixel)
{
    if (!Hdc(source) || !keyPixel)
        return FALSE;
    COLORREF key = GetPixel(Hdc(source), keyPixel->x, keyPixel->y);
    return TransparentBltFromDC(target, rect, source, origin, &key);
}

BOOL TransparentBltFromBitmap(CDC* target, const RECT* rect, CBitmap* bitmap, const POINT* origin,
                              const COLORREF* key)
{
    if (!key)
        return FALSE;
    BitmapDC src(Hdc(target), Hbm(bitmap));
    if (!src.dc)
        return FALSE;
    POINT o = origin ? *origin : POINT{0, 0};
    return TransparentBlt(Hdc(target), rect, src.dc, o.x, o.y, *key);
}

BOOL TransparentBltFromBitmapAt(CDC* target, const RECT* rect, CBitmap* bitmap, const POINT* origin,
                                const POINT* keyPixel)
{
    if (!keyPixel)
        return FALSE;
    BitmapDC src(Hdc(target), Hbm(bitmap));
    if (!src.dc)
        return FALSE;
    POINT o = origin ? *origin : POINT{0, 0};
    return TransparentBlt(Hdc(target), rect, src.dc, o.x, o.y,
                          GetPixel(src.dc, keyPixel->x, keyPixel->y));
}

BOOL StretchTransparentFromDC(CDC* target, const RECT* rect, CDC* source, const RECT* srcRect,
                              const COLORREF* key)
{
    if (!key)
        return FALSE;
    return StretchTransparent(Hdc(target), rect, Hdc(source), srcRect, *key);
}

// The key is read from the unscaled source, so keyPixel is independent of both rectangles.
BOOL StretchTransparentFromDCAt(CDC* target, const RECT* rect, CDC* source, const RECT* srcRect,
                                const POINT* keyPixel)
{
    if (!Hdc(source) || !keyPixel)
        return FALSE;
    return StretchTransparent(Hdc(target), rect, Hdc(source), srcRect,
                              GetPixel(Hdc(source), keyPixel->x, keyPixel->y));
}

BOOL StretchTransparentFromBitmap(CDC* target, const RECT* rect, CBitmap* bitmap,
                                  const RECT* srcRect, const COLORREF* key)
{
    if (!key)
        return FALSE;
    BitmapDC src(Hdc(target), Hbm(bitmap));
    if (!src.dc)
        return FALSE;
    RECT sr;
    if (srcRect)
        sr = *srcRect;
    else
    {
        SIZE s = GetBitmapDimensions(bitmap);
        SetRect(&sr, 0, 0, s.cx, s.cy);
    }
    return StretchTransparent(Hdc(target), rect, src.dc, &sr, *key);
}

BOOL StretchTransparentFromBitmapAt(CDC* target, const RECT* rect, CBitmap* bitmap,
                                    const RECT* srcRect, const POINT* keyPixel)
{
    if (!keyPixel)
        return FALSE;
    BitmapDC src(Hdc(target), Hbm(bitmap));
    if (!src.dc)
        return FALSE;
    // Read before any stretching, in the bitmap's own coordinates.
    COLORREF key = GetPixel(src.dc, keyPixel->x, keyPixel->y);
    RECT sr;
    if (srcRect)
        sr = *srcRect;
    else
    {
        SIZE s = GetBitmapDimensions(bitmap);
        SetRect(&sr, 0, 0, s.cx, s.cy);
    }
    return StretchTransparent(Hdc(target), rect, src.dc, &sr, key);
}

BOOL AlphaBlendDC(HDC target, int x, int y, int width, int height, HDC source, int sx, int sy,
                  int percent)
{
    return Blend(target, x, y, width, height, source, sx, sy, percent, false, 0);
}

// The key follows the DIB byte order that Blend compares, so pure red is 0x00FF0000 and not
// RGB(255, 0, 0).
BOOL AlphaBlendDCKeyed(HDC target, int x, int y, int width, int height, HDC source, int sx, int sy,
                       int percent, DWORD key)
{
    return Blend(target, x, y, width, height, source, sx, sy, percent, true, key);
}

// The rectangle gives both position and size, and pt the source's top left corner. Nothing is
// scaled, and an empty rectangle returns FALSE from Blend.
BOOL AlphaBlendRect(HDC target, const RECT* rect, HDC source, const POINT* pt, int percent)
{
    if (!rect || !pt)
        return FALSE;
    return AlphaBlendDC(target, rect->left, rect->top, rect->right - rect->left,
                        rect->bottom - rect->top, source, pt->x, pt->y, percent);
}

BOOL AlphaBlendRectKeyed(HDC target, const RECT* rect, HDC source, const POINT* pt, int percent,
                         DWORD key)
{
    if (!rect || !pt)
        return FALSE;
    return AlphaBlendDCKeyed(target, rect->left, rect->top, rect->right - rect->left,
                             rect->bottom - rect->top, source, pt->x, pt->y, percent, key);
}

// The caller owns the bitmap and must delete it; the pixel memory belongs to the bitmap and goes
// with it. On failure the result and *bits are NULL, though the header is still filled in.
HBITMAP CreateDib32(HDC hdc, int width, int height, BITMAPINFOHEADER* header, void** bits)
{
    BITMAPINFOHEADER h;
    memset(&h, 0, sizeof h);
    h.biSize = sizeof h;
    h.biWidth = width;
    // A positive height makes the DIB bottom-up, so the first row in memory is the lowest one on
    // screen.
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 32;
    if (header)
        *header = h;
    void* p = NULL;
    HBITMAP bmp = CreateDIBSection(hdc, (BITMAPINFO*)&h, DIB_RGB_COLORS, &p, NULL, 0);
    if (bits)
        *bits = p;
    return bmp;
}

// Gives 0 by 0 for a null or unattached bitmap and when GDI cannot describe it.
SIZE GetBitmapDimensions(CBitmap* bitmap)
{
    SIZE s = {0, 0};
    BITMAP bm;
    if (Hbm(bitmap) && GetObjectA(Hbm(bitmap), sizeof bm, &bm))
    {
        s.cx = bm.bmWidth;
        s.cy = bm.bmHeight;
    }
    return s;
}

SIZE GetBitmapInfoSize(const BITMAP* bm)
{
    SIZE s = {0, 0};
    if (bm)
    {
        s.cx = bm->bmWidth;
        s.cy = bm->bmHeight;
    }
    return s;
}

// Returns CLR_INVALID for missing arguments, a failed context or a point outside the bitmap.
COLORREF GetBitmapPixel(CBitmap* bitmap, const POINT* pt)
{
    if (!Hbm(bitmap) || !pt)
        return CLR_INVALID;
    CWnd* main = AfxGetMainWnd();
    // Without a main window the handle is NULL, and GetDC then returns the context of the whole
    // screen.
    HWND wnd = main ? main->GetSafeHwnd() : NULL;
    HDC dc = GetDC(wnd);
    COLORREF c = CLR_INVALID;
    {
        // The inner block ends the memory context's life, and so deselects the bitmap, before the
        // window's context is released.
        BitmapDC mem(dc, Hbm(bitmap));
        if (mem.dc)
            c = GetPixel(mem.dc, pt->x, pt->y);
    }
    ReleaseDC(wnd, dc);
    return c;
}
