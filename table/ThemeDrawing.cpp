// The theme's drawing helpers: copies, colour-keyed copies, masked blends, award animation
// frames and window shapes cut from bitmaps.
#include "table/GameTheme.h"

#include <string.h>

#include <vector>

#include "core/image/DibHelpers.h"
#include "core/image/HMMemBitmap.h"
#include "core/text/Log.h"

namespace
{
// A 24-bit bottom-up DIB section selected into its own memory DC.
struct Dib24
{
    HDC dc = NULL;
    HBITMAP bitmap = NULL;
    // The bitmap the new DC held at first; it must go back in before the DC is deleted.
    HGDIOBJ old = NULL;
    // Points into memory owned by bitmap, so it is valid only while bitmap exists.
    BYTE* bits = NULL;
    int stride = 0;

    // The positive height makes the rows run bottom-up, so row 0 in bits is the lowest line. A
    // FALSE return may leave some members set; the destructor releases whatever was made. Use one
    // object for one Create, since a second call would overwrite the handles.
    BOOL Create(HDC compatible, int w, int h)
    {
        BITMAPINFO info;
        memset(&info, 0, sizeof(info));
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        void* p = NULL;
        bitmap = CreateDIBSection(compatible, &info, DIB_RGB_COLORS, &p, NULL, 0);
        if (!bitmap || !p)
            return FALSE;
        bits = static_cast<BYTE*>(p);
        // DIB rows are padded to a multiple of four bytes: w = 5 gives 15 + 3 = 18, and masking
        // the low two bits leaves 16.
        stride = (w * 3 + 3) & ~3;
        dc = CreateCompatibleDC(compatible);
        if (!dc)
            return FALSE;
        old = SelectObject(dc, bitmap);
        return TRUE;
    }
    ~Dib24()
    {
        if (dc)
        {
            // A bitmap cannot be deleted while it is selected into a DC, so the order is deselect,
            // delete the DC, then delete the bitmap.
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        if (bitmap)
            DeleteObject(bitmap);
    }
};

// Copies (sx, sy, w, h) of a bitmap into the section.
BOOL CopyFromBitmap(Dib24& dib, HDC compatible, HBITMAP source, int sx, int sy, int w, int h)
{
    // GDI allows a bitmap in one DC at a time, so source must not be selected elsewhere when this
    // is called.
    HDC dc = CreateCompatibleDC(compatible);
    if (!dc)
        return FALSE;
    HGDIOBJ old = SelectObject(dc, source);
    BOOL ok = BitBlt(dib.dc, 0, 0, w, h, dc, sx, sy, SRCCOPY);
    SelectObject(dc, old);
    DeleteDC(dc);
    return ok;
}

// Says which side the mask value weights: a mask byte of 255 keeps the background with the first
// kind and shows the image with the second.
enum BlendKind
{
    BLEND_MASK_ON_BACKGROUND,
    BLEND_MASK_ON_IMAGE
};

// Copies image, mask and the present target area into three sections of equal size, mixes them
// byte by byte in dst, and writes dst back in one blit. The target is therefore not touched unless
// all the copies succeeded.
BOOL MaskedBlend(HDC hdc, int x, int y, int w, int h, HBITMAP image, int sx, int sy, HBITMAP mask,
                 int mx, int my, BlendKind kind)
{
    if (!hdc || !image || !mask || w <= 0 || h <= 0)
        return FALSE;
    Dib24 img, msk, dst;
    if (!img.Create(hdc, w, h) || !msk.Create(hdc, w, h) || !dst.Create(hdc, w, h))
        return FALSE;
    GdiFlush();
    if (!CopyFromBitmap(img, hdc, image, sx, sy, w, h) ||
        !CopyFromBitmap(msk, hdc, mask, mx, my, w, h) ||
        !BitBlt(dst.dc, 0, 0, w, h, hdc, x, y, SRCCOPY))
        return FALSE;
    // GDI may batch its drawing; without this flush the loop could read section memory before the
    // blits have reached it.
    GdiFlush();
    for (int row = 0; row < h; ++row)
    {
        const BYTE* ip = img.bits + (size_t)row * img.stride;
        const BYTE* mp = msk.bits + (size_t)row * msk.stride;
        BYTE* dp = dst.bits + (size_t)row * dst.stride;
        for (int col = 0; col < w; ++col, ip += 3, mp += 3, dp += 3)
        {
            // Only the first byte of a mask pixel is read and used for all three channels, so the
            // mask is expected to be grey.
            unsigned m = mp[0];
            for (int c = 0; c < 3; ++c)
            {
                // The weights add up to 255 but the shift divides by 256, so results come out
                // slightly low: a background byte of 200 under m = 255 becomes 51000 >> 8 = 199.
                if (kind == BLEND_MASK_ON_BACKGROUND)
                    dp[c] = (BYTE)((ip[c] * (255 - m) + dp[c] * m) >> 8);
                else
                    dp[c] = (BYTE)((ip[c] * m + dp[c] * (255 - m)) >> 8);
            }
        }
    }
    return BitBlt(hdc, x, y, w, h, dst.dc, 0, 0, SRCCOPY);
}
} // namespace

// Borrows the shared m_hMemDC and puts its former bitmap back afterwards, so that the next user,
// such as SetWindowRgnFromBitmap, finds it as before and bitmap is free for other DCs.
BOOL CGameTheme::BltBitmap(HDC hdc, int x, int y, int w, int h, HBITMAP bitmap, int sx, int sy,
                           DWORD rop)
{
    if (!hdc || !bitmap || !m_hMemDC)
        return FALSE;
    HGDIOBJ old = SelectObject(m_hMemDC, bitmap);
    BOOL ok = BitBlt(hdc, x, y, w, h, m_hMemDC, sx, sy, rop);
    SelectObject(m_hMemDC, old);
    return ok;
}

// Pixels of colour key are left out. Source and target have the same size, so nothing is scaled.
// With m_bWin9x set the work goes through a CHMMemBitmap copy, otherwise through TransparentBlt.
BOOL CGameTheme::TransparentBltBitmap(HDC hdc, int x, int y, int w, int h, HBITMAP bitmap, int sx,
                                      int sy, COLORREF key)
{
    if (!hdc || !bitmap)
        return FALSE;
    if (m_bWin9x)
    {
        CHMMemBitmap image;
        if (!image.CreateFromBitmap(bitmap))
            return FALSE;
        image.SetTransparentColor(key);
        RECT src = {sx, sy, sx + w, sy + h};
        return image.DrawTransparent(hdc, &src, x, y);
    }
    HDC dc = CreateCompatibleDC(hdc);
    if (!dc)
        return FALSE;
    HGDIOBJ old = SelectObject(dc, bitmap);
    BOOL ok = TransparentBlt(hdc, x, y, w, h, dc, sx, sy, w, h, key);
    SelectObject(dc, old);
    DeleteDC(dc);
    return ok;
}

// Blends one frame over a copy of what hdc shows at (x, y), using the matching frame of alpha as
// the map, then draws the result back.
BOOL CGameTheme::DrawAnimFrame(HDC hdc, CHMAnimImage* anim, CHMAnimImage* alpha, int frame, int x,
                               int y)
{
    if (!hdc || !anim || !alpha)
        return FALSE;
    int count = anim->GetFrameCount(0);
    // An animation without frames (or an alpha map without them) draws nothing.
    if (count <= 0 || alpha->GetFrameCount(0) <= 0)
        return FALSE;
    // A frame number out of range selects the last frame: with 8 frames, -1 and 8 both give 7. If
    // alpha has only 5 frames, the index is then lowered to 4.
    int n = (frame < 0 || frame >= count) ? count - 1 : frame;
    if (n >= alpha->GetFrameCount(0))
        n = alpha->GetFrameCount(0) - 1;
    int W = anim->GetWidth(), H = anim->GetHeight();
    if (W <= 0 || H <= 0)
        return FALSE;

    HBITMAP back = CreateCompatibleBitmap(hdc, W, H);
    if (!back)
        return FALSE;
    BOOL ok = FALSE;
    HDC dc = CreateCompatibleDC(hdc);
    if (dc)
    {
        HGDIOBJ old = SelectObject(dc, back);
        BitBlt(dc, 0, 0, W, H, hdc, x, y, SRCCOPY);
        // back is taken out of the DC before CreateFromBitmap reads it, because a bitmap selected
        // in one DC cannot be used freely through another.
        SelectObject(dc, old);
        DeleteDC(dc);

        HBITMAP picture = anim->RenderFrame(0, n);
        HBITMAP map = alpha->RenderFrame(0, n);
        CHMMemBitmap image, alphaMap, background;
        if (picture && map && image.CreateFromBitmap(picture) && alphaMap.CreateFromBitmap(map) &&
            background.CreateFromBitmap(back))
        {
            RECT all = {0, 0, W, H};
            background.BlendWithAlphaMap(&alphaMap, &image, &all, 0, 0);
            ok = background.Draw(hdc, &all, x, y);
        }
        // The rendered frames belong to this method. Each is tested alone, since one may exist
        // where the other failed.
        if (picture)
            DeleteObject(picture);
        if (map)
            DeleteObject(map);
    }
    DeleteObject(back);
    return ok;
}

// Here the mask marks the background: 0 shows the image, 255 leaves the target nearly as it was.
BOOL BlendBitmap(HDC hdc, int x, int y, int w, int h, HBITMAP image, int sx, int sy, HBITMAP mask,
                 int mx, int my)
{
    return MaskedBlend(hdc, x, y, w, h, image, sx, sy, mask, mx, my, BLEND_MASK_ON_BACKGROUND);
}

// The mask is another area of the same bitmap, at (mx, my), and its sense is opposite to
// BlendBitmap: 255 shows the image, 0 leaves the background.
BOOL BlendBitmapSelf(HDC hdc, int x, int y, int w, int h, HBITMAP bitmap, int sx, int sy, int mx,
                     int my)
{
    return MaskedBlend(hdc, x, y, w, h, bitmap, sx, sy, bitmap, mx, my, BLEND_MASK_ON_IMAGE);
}

// Starts with a rectangle of the bitmap's size and cuts out the pixels of the given colour,
// looking only at the four corner squares. The same colour elsewhere stays part of the window.
BOOL CGameTheme::SetWindowRgnFromBitmap(HWND window, HBITMAP bitmap, int corner, COLORREF colour)
{
    BITMAP bm;
    if (!bitmap || !m_hMemDC || !GetObject(bitmap, sizeof(bm), &bm))
        return FALSE;
    int W = bm.bmWidth, H = bm.bmHeight;
    HRGN region = CreateRectRgn(0, 0, W, H);
    if (!region)
        return FALSE;
    HGDIOBJ old = SelectObject(m_hMemDC, bitmap);
    for (int x = 0; x < W; ++x)
    {
        // With W = 100 and corner = 10 this visits columns 0 to 10 and 90 to 99. The test on y
        // does the same for rows, and a pixel must pass both.
        if (!(x <= corner || x >= W - corner))
            continue;
        for (int y = 0; y < H; ++y)
        {
            if (!(y <= corner || y >= H - corner))
                continue;
            if (GetPixel(m_hMemDC, x, y) == colour)
            {
                HRGN pixel = CreateRectRgn(x, y, x + 1, y + 1);
                if (pixel)
                {
                    // XOR works as a removal because the pixel lies inside the region and is
                    // visited once.
                    CombineRgn(region, region, pixel, RGN_XOR);
                    DeleteObject(pixel);
                }
            }
        }
    }
    SelectObject(m_hMemDC, old);
    // After success the system owns the region and it must not be deleted or used here; after
    // failure it is still ours to delete.
    if (!SetWindowRgn(window, region, TRUE))
    {
        DeleteObject(region);
        return FALSE;
    }
    return TRUE;
}

// Only right and bottom are read, as width and height, so rect is taken to start at (0, 0).
// Ownership of the region passes to the system on success.
BOOL SetRoundRectRegion(HWND window, const RECT* rect)
{
    if (!rect)
        return FALSE;
    HRGN region = CreateRoundRectRgn(0, 0, rect->right, rect->bottom, 3, 3);
    if (!region)
        return FALSE;
    if (!SetWindowRgn(window, region, TRUE))
    {
        DeleteObject(region);
        return FALSE;
    }
    return TRUE;
}

// Darkens the target by the source, byte by byte, on two 32-bit copies, and then writes the target
// copy back.
BOOL AlphaMultiplyBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy)
{
    if (!dst || !src || w <= 0 || h <= 0)
        return FALSE;
    // Rounds the width up to an even number, 5 to 6. The spare column is part of the byte loop but
    // is not copied back.
    int ew = (w + 1) & ~1;
    void* dbits = NULL;
    void* sbits = NULL;
    HBITMAP dbmp = CreateDibSection(ew, h, 32, &dbits);
    HBITMAP sbmp = CreateDibSection(ew, h, 32, &sbits);
    HDC ddc = CreateCompatibleDC(dst);
    HDC sdc = CreateCompatibleDC(dst);
    BOOL ok = FALSE;
    if (dbmp && sbmp && ddc && sdc && dbits && sbits)
    {
        HGDIOBJ od = SelectObject(ddc, dbmp);
        HGDIOBJ os = SelectObject(sdc, sbmp);
        BitBlt(ddc, 0, 0, w, h, dst, x, y, SRCCOPY);
        BitBlt(sdc, 0, 0, w, h, src, sx, sy, SRCCOPY);
        GdiFlush();
        BYTE* d = static_cast<BYTE*>(dbits);
        const BYTE* s = static_cast<const BYTE*>(sbits);
        size_t bytes = (size_t)ew * h * 4;
        // Source bytes of 250 and above leave the target unchanged, so near-white areas do not
        // darken it through the shift. Otherwise 200 with a source of 128 gives 25600 >> 8 = 100.
        for (size_t i = 0; i < bytes; ++i)
            if (s[i] < 250 && d[i] != 0)
                d[i] = (BYTE)((d[i] * s[i]) >> 8);
        ok = BitBlt(dst, x, y, w, h, ddc, 0, 0, SRCCOPY);
        SelectObject(ddc, od);
        SelectObject(sdc, os);
    }
    // Some of the four objects may be missing when creation failed, so each is tested by itself.
    // The bitmaps are already deselected at this point.
    if (ddc)
        DeleteDC(ddc);
    if (sdc)
        DeleteDC(sdc);
    if (dbmp)
        DeleteObject(dbmp);
    if (sbmp)
        DeleteObject(sbmp);
    return ok;
}

// Composes the picture in m_hBufDC and blends that buffer onto hdc with one constant alpha. The
// two unnamed arguments are ignored: source is read from (0, 0). The buffer's bitmap must be at
// least w by h.
BOOL CGameTheme::AlphaBltBitmap(HDC hdc, int x, int y, int w, int h, HDC source, int, int,
                                BYTE alpha, BOOL masked)
{
    if (!hdc || !source || !m_hBufDC || w <= 0 || h <= 0)
        return FALSE;
    BitBlt(m_hBufDC, 0, 0, w, h, hdc, x, y, SRCCOPY);
    if (masked)
    {
        // The mask lies directly right of the picture, at x = w. AND keeps the background where
        // the mask is white and clears it where black; OR then adds the picture, which must be
        // black outside its shape.
        BitBlt(m_hBufDC, 0, 0, w, h, source, w, 0, SRCAND);
        BitBlt(m_hBufDC, 0, 0, w, h, source, 0, 0, SRCPAINT);
    }
    else
    {
        BitBlt(m_hBufDC, 0, 0, w, h, source, 0, 0, SRCCOPY);
    }
    // The last 0 means that no per-pixel alpha is used; alpha = 128 mixes about half of the buffer
    // into the target.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, 0};
    return AlphaBlend(hdc, x, y, w, h, m_hBufDC, 0, 0, w, h, blend);
}
