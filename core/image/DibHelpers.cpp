// DIB, bitmap, blit, clipboard and resource helpers.
#include "core/image/DibHelpers.h"
#include "core/text/WholeFile.h"

#include "afxwin.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace
{

// Upper limit for the rows alone. It also lets the checked sizes fit the 32-bit size fields and
// casts used below.
const unsigned long long kMaxDibBytes = 256ull * 1024 * 1024;

// Holds the screen's DC for the length of a scope, so that the early returns release it as well.
// The handle can be NULL if the system gives none.
struct ScreenDC
{
    HDC h;
    ScreenDC() : h(GetWindowDC(NULL)) {}
    ~ScreenDC()
    {
        if (h)
            ReleaseDC(NULL, h);
    }
};

} // namespace

// Makes a top-down section that the caller must delete. With bitsOut the caller gets the pixel
// address, valid as long as the bitmap; without it the pixels are cleared here. Bad sizes and
// unlisted depths return NULL.
HBITMAP CreateDibSection(int width, int height, int bpp, void** bitsOut)
{
    if (bitsOut)
        *bitsOut = NULL;
    if (width <= 0 || height <= 0)
        return NULL;
    unsigned long long row;
    int colours = 0;
    switch (bpp)
    {
    case 1:
    case 2:
    case 4:
    case 8:
        // Rounds up to whole 32-bit units: 33 pixels at 1 bit take two units, 8 bytes.
        row = (((unsigned long long)width * bpp + 31) / 32) * 4;
        colours = 1 << bpp;
        break;
    // Two bytes per pixel are always even, so adding 2 is enough to round up: 3 pixels give 8
    // bytes, 2 pixels give 4.
    case 16: row = ((unsigned long long)width * 2 + 2) & ~3ull; break;
    case 24: row = ((unsigned long long)width * 3 + 3) & ~3ull; break;
    case 32: row = (unsigned long long)width * 4; break;
    default: return NULL;
    }
    // The product is formed in 64 bits, where the largest int width and height still fit, so the
    // comparison sees the true size.
    if (row == 0 || row * height > kMaxDibBytes)
        return NULL;
    // A BITMAPINFO with space for the full table; the plain Windows type declares only one entry.
    struct
    {
        BITMAPINFOHEADER h;
        RGBQUAD c[256];
    } bi;
    memset(&bi, 0, sizeof bi);
    bi.h.biSize = sizeof(BITMAPINFOHEADER);
    bi.h.biWidth = width;
    // A negative height asks for top-down rows, so the returned address is that of the top row.
    bi.h.biHeight = -height;
    bi.h.biPlanes = 1;
    bi.h.biBitCount = (WORD)bpp;
    bi.h.biCompression = BI_RGB;
    bi.h.biSizeImage = (DWORD)(row * height);
    if (colours)
    {
        bi.h.biClrUsed = colours;
        PALETTEENTRY pe[256];
        // Entries the stock palette cannot supply stay black from the memset above.
        UINT n = GetPaletteEntries((HPALETTE)GetStockObject(DEFAULT_PALETTE), 0, colours, pe);
        for (UINT i = 0; i < n && i < (UINT)colours; ++i)
        {
            bi.c[i].rgbRed = pe[i].peRed;
            bi.c[i].rgbGreen = pe[i].peGreen;
            bi.c[i].rgbBlue = pe[i].peBlue;
        }
    }
    else if (bpp == 16)
    {
        bi.h.biCompression = BI_BITFIELDS;
        bi.h.biClrUsed = 3;
        // With BI_BITFIELDS the place of the colour table holds the red, green and blue masks,
        // here 5, 6 and 5 bits.
        DWORD* masks = (DWORD*)bi.c;
        masks[0] = 0xF800;
        masks[1] = 0x07E0;
        masks[2] = 0x001F;
    }
    ScreenDC screen;
    void* bits = NULL;
    HBITMAP h = CreateDIBSection(screen.h, (BITMAPINFO*)&bi, DIB_RGB_COLORS, &bits, NULL, 0);
    if (!h)
        return NULL;
    if (bitsOut)
        *bitsOut = bits;
    else if (bits)
        memset(bits, 0, (size_t)(row * height));
    return h;
}

// An explicit biClrUsed wins at any depth and is returned unchecked; only when it is 0 does the
// depth decide, as 8 bits give 256. Depths above 8 bits then have no table.
UINT GetDibPaletteEntryCount(const BITMAPINFOHEADER* h)
{
    if (!h)
        return 0;
    WORD bits;
    // The old core header has no biClrUsed and keeps its bit count at another offset. Its size
    // field comes first in both layouts, so it can be tested before the type is known.
    if (h->biSize == sizeof(BITMAPCOREHEADER))
    {
        bits = ((const BITMAPCOREHEADER*)h)->bcBitCount;
    }
    else
    {
        if (h->biClrUsed)
            return h->biClrUsed;
        bits = h->biBitCount;
    }
    switch (bits)
    {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

UINT GetDibPaletteSize(const BITMAPINFOHEADER* h)
{
    if (!h)
        return 0;
    // Core headers use 3-byte entries, later ones 4-byte entries: 16 colours take 48 or 64 bytes.
    return GetDibPaletteEntryCount(h) * (h->biSize == sizeof(BITMAPCOREHEADER) ? 3 : 4);
}

// Checks that a header, its optional masks, colour table and rows lie within size bytes. The
// outputs are written only on success, and bitsOut points into the caller's memory. A bitmap of 10
// by 2 at 8 bits needs 40 + 1024 + 24 = 1088 bytes; extra bytes at the end are accepted.
BOOL CheckPackedDib(const void* dib, UINT size, const BYTE** bitsOut, UINT* bitsSize)
{
    if (!dib || size < sizeof(BITMAPINFOHEADER))
        return FALSE;
    const BITMAPINFOHEADER* h = (const BITMAPINFOHEADER*)dib;
    if (h->biSize < sizeof(BITMAPINFOHEADER) || h->biSize > 1024 || h->biSize > size)
        return FALSE;
    // Widened before the sign change, because the lowest 32-bit height has no positive counterpart
    // in 32 bits.
    long long w = h->biWidth, ht = h->biHeight < 0 ? -(long long)h->biHeight : h->biHeight;
    if (w <= 0 || ht <= 0 || w > 32767 || ht > 32767 || h->biPlanes != 1)
        return FALSE;
    int bpp = h->biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return FALSE;
    unsigned long long offset = h->biSize;
    if (h->biCompression == BI_BITFIELDS)
    {
        if (bpp != 16 && bpp != 32)
            return FALSE;
        // Only the 40-byte header has its masks behind it; the longer ones carry them inside,
        // where biSize already counts them.
        if (h->biSize == sizeof(BITMAPINFOHEADER))
            offset += 12; // the three masks follow the header
    }
    else if (h->biCompression != BI_RGB)
    {
        return FALSE; // compressed rows are not taken
    }
    unsigned long long entries = h->biClrUsed;
    if (bpp <= 8)
    {
        // Zero stands for a full table, 2 to the power of the depth. A larger count than the depth
        // can index is refused.
        if (entries == 0)
            entries = 1ull << bpp;
        if (entries > (1ull << bpp))
            return FALSE;
    }
    else if (entries > 256)
    {
        return FALSE;
    }
    offset += entries * 4;
    unsigned long long row = ((unsigned long long)w * bpp + 31) / 32 * 4;
    unsigned long long image = row * ht;
    // The sums are 64-bit and the parts already bounded, so a false header cannot make them wrap
    // below size.
    if (image > kMaxDibBytes || offset + image > size)
        return FALSE;
    if (bitsOut)
        *bitsOut = (const BYTE*)dib + offset;
    if (bitsSize)
        *bitsSize = (UINT)image;
    return TRUE;
}

BOOL CheckBmpFile(const void* data, UINT size)
{
    if (!data || size < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))
        return FALSE;
    const BYTE* p = (const BYTE*)data;
    BITMAPFILEHEADER fh;
    // Copied out because the caller's data may have any alignment.
    memcpy(&fh, p, sizeof fh);
    if (fh.bfType != 0x4D42 || fh.bfSize != size)
        return FALSE;
    // Must come before the subtraction below, which would wrap for an offset smaller than the file
    // header.
    if (fh.bfOffBits < sizeof(BITMAPFILEHEADER) || fh.bfOffBits >= size)
        return FALSE;
    // The header, colour table and masks lie between the file header and the rows.
    const BYTE* bits = NULL;
    UINT infoSize = fh.bfOffBits - sizeof(BITMAPFILEHEADER);
    // Tests the layout as if the rows followed the table directly; the real offset is compared
    // next.
    if (!CheckPackedDib(p + sizeof(BITMAPFILEHEADER), size - sizeof(BITMAPFILEHEADER), &bits, NULL))
        return FALSE;
    // The table must end at or before bfOffBits. A gap between them is allowed, which is why the
    // rows are measured again from the real offset in the last step.
    if ((UINT)(bits - (p + sizeof(BITMAPFILEHEADER))) > infoSize)
        return FALSE;
    const BITMAPINFOHEADER* h = (const BITMAPINFOHEADER*)(p + sizeof(BITMAPFILEHEADER));
    long long ht = h->biHeight < 0 ? -(long long)h->biHeight : h->biHeight;
    unsigned long long row = ((unsigned long long)h->biWidth * h->biBitCount + 31) / 32 * 4;
    return (unsigned long long)fh.bfOffBits + row * ht <= size;
}

// Turns a whole .bmp file in memory into a section that the caller must delete. The data is only
// read and may be freed afterwards.
HBITMAP BmpFileToDibSection(const void* data, UINT size)
{
    if (!CheckBmpFile(data, size))
        return NULL;
    const BYTE* p = (const BYTE*)data;
    BITMAPFILEHEADER fh;
    memcpy(&fh, p, sizeof fh);
    UINT infoSize = fh.bfOffBits - sizeof(BITMAPFILEHEADER);
    // Room for the largest colour table or mask block, whatever the file says.
    BITMAPINFO* info =
        (BITMAPINFO*)calloc(1, std::max<UINT>(infoSize, sizeof(BITMAPINFOHEADER)) + 256 * 4 + 12);
    if (!info)
        return NULL;
    // Copies the header with its table or masks into zeroed, aligned memory, as CreateDIBSection
    // expects a BITMAPINFO there.
    memcpy(info, p + sizeof(BITMAPFILEHEADER), infoSize);
    const BITMAPINFOHEADER* h = &info->bmiHeader;
    long long ht = h->biHeight < 0 ? -(long long)h->biHeight : h->biHeight;
    // CheckBmpFile has held this size to the limit and to the file's end, so the cast and the copy
    // below stay in range.
    size_t image = (size_t)(((unsigned long long)h->biWidth * h->biBitCount + 31) / 32 * 4 * ht);
    HBITMAP result = NULL;
    ScreenDC screen;
    if (screen.h)
    {
        void* bits = NULL;
        result = CreateDIBSection(screen.h, info, DIB_RGB_COLORS, &bits, NULL, 0);
        if (result && bits)
        {
            // The section was made with the file's own height sign, so the rows are already in the
            // right order and go over in one copy.
            memcpy(bits, p + fh.bfOffBits, image);
            GdiFlush();
        }
        else if (result)
        {
            DeleteObject(result);
            result = NULL;
        }
    }
    free(info);
    return result;
}

// Returns a global block with header, colour table and rows, which the caller frees, or NULL.
// BI_BITFIELDS is refused because the layout built here puts the rows right behind the colour
// table and leaves no place for masks. The bitmap must not be selected into a DC, as GetDIBits
// requires.
HGLOBAL BitmapToPackedDib(HBITMAP hBitmap, DWORD compression, HPALETTE hPalette)
{
    if (!hBitmap || compression == BI_BITFIELDS)
        return NULL;
    BITMAP bm;
    if (!GetObjectA(hBitmap, sizeof bm, &bm))
        return NULL;
    int depth = bm.bmPlanes * bm.bmBitsPixel;
    if (depth <= 0)
        return NULL;
    UINT colours = depth <= 8 ? (1u << depth) : 0;
    BITMAPINFOHEADER bh;
    memset(&bh, 0, sizeof bh);
    bh.biSize = sizeof bh;
    bh.biWidth = bm.bmWidth;
    bh.biHeight = bm.bmHeight;
    bh.biPlanes = 1;
    bh.biBitCount = (WORD)depth;
    bh.biCompression = compression;
    ScreenDC screen;
    if (!screen.h)
        return NULL;
    // The palette gives the colours for bitmaps that depend on one; the former one is put back
    // before the DC is released.
    HPALETTE pal = hPalette ? hPalette : (HPALETTE)GetStockObject(DEFAULT_PALETTE);
    HPALETTE oldPal = SelectPalette(screen.h, pal, FALSE);
    RealizePalette(screen.h);
    HGLOBAL result = NULL;
    DWORD headSize = sizeof bh + colours * sizeof(RGBQUAD);
    // Room for the three masks that GetDIBits may write for 16 and 32 bits.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, headSize + 3 * sizeof(DWORD));
    if (block)
    {
        BITMAPINFOHEADER* p = (BITMAPINFOHEADER*)block;
        *p = bh;
        // With no row buffer this call only fills in the header, above all biSizeImage, which sets
        // the size for the second call.
        if (GetDIBits(screen.h, hBitmap, 0, bm.bmHeight, NULL, (BITMAPINFO*)p, DIB_RGB_COLORS))
        {
            if (p->biSizeImage == 0)
            {
                // Own estimate if the driver reports no size: 5 pixels at 24 bits are 120 bits,
                // rounded to 128, so 16 bytes a row. Compressed forms get half as much again, as
                // they can grow.
                p->biSizeImage = (((DWORD)depth * bm.bmWidth + 31) & ~31u) / 8 * bm.bmHeight;
                if (compression != BI_RGB)
                    p->biSizeImage = p->biSizeImage * 3 / 2;
            }
            DWORD total = headSize + p->biSizeImage;
            // If growing fails, the old block is still valid and is freed at the end.
            HGLOBAL grown = GlobalReAlloc(block, total + 3 * sizeof(DWORD), GMEM_MOVEABLE);
            if (grown)
            {
                block = grown;
                BITMAPINFOHEADER* q = (BITMAPINFOHEADER*)GlobalLock(block);
                // The first call may have rewritten these fields, so the wanted format is set
                // again before the rows are fetched.
                q->biCompression = compression;
                q->biBitCount = (WORD)depth;
                BYTE* bits = (BYTE*)q + headSize;
                int lines = GetDIBits(screen.h, hBitmap, 0, bm.bmHeight, bits, (BITMAPINFO*)q,
                                      DIB_RGB_COLORS);
                GlobalUnlock(block);
                // A partial read is treated as failure, and the block is then freed below.
                if (lines == bm.bmHeight)
                {
                    // Cuts off the spare room for the masks. Should that fail, the larger block is
                    // still good and is returned.
                    result = GlobalReAlloc(block, total, GMEM_MOVEABLE);
                    if (!result)
                        result = block;
                    // Hands the block over to result, so that the cleanup below does not free it.
                    block = NULL;
                }
            }
        }
        if (block)
            GlobalFree(block);
    }
    SelectPalette(screen.h, oldPal, FALSE);
    return result;
}

// Puts a file header before a packed DIB and writes both in one go. The handle stays with the
// caller. GlobalSize may report more than was asked for at allocation, and such extra bytes go
// into the file too.
BOOL SaveDibFile(LPCSTR path, HGLOBAL hDib)
{
    if (!path || !hDib)
        return FALSE;
    SIZE_T size = GlobalSize(hDib);
    const BYTE* p = (const BYTE*)GlobalLock(hDib);
    if (!p)
        return FALSE;
    // The upper bound keeps the sum with the file header within the 32-bit bfSize.
    if (size < sizeof(DWORD) || size > 0x7FFFFFFF - sizeof(BITMAPFILEHEADER))
    {
        GlobalUnlock(hDib);
        return FALSE;
    }
    const BITMAPINFOHEADER* h = (const BITMAPINFOHEADER*)p;
    BITMAPFILEHEADER fh;
    memset(&fh, 0, sizeof fh);
    fh.bfType = 0x4D42;
    fh.bfSize = (DWORD)(size + sizeof fh);
    fh.bfOffBits = (DWORD)(sizeof fh + h->biSize + GetDibPaletteSize(h));
    BOOL ok = FALSE;
    // A failed allocation is caught here so that the block is still unlocked before returning.
    try
    {
        std::vector<BYTE> file(sizeof fh + size);
        memcpy(file.data(), &fh, sizeof fh);
        memcpy(file.data() + sizeof fh, p, size);
        ok = WriteWholeFile(path, file.data(), (UINT32)file.size());
    }
    catch (const std::bad_alloc&)
    {
        ok = FALSE;
    }
    GlobalUnlock(hDib);
    return ok;
}

void FreeGlobal(HGLOBAL h)
{
    if (h)
        GlobalFree(h);
}

// Either output may be NULL. On failure neither is written, so callers must test the result before
// using them.
BOOL GetBitmapSize(HBITMAP hBitmap, int* width, int* height)
{
    BITMAP bm;
    if (!hBitmap || !GetObjectA(hBitmap, sizeof bm, &bm))
        return FALSE;
    if (width)
        *width = bm.bmWidth;
    if (height)
        *height = bm.bmHeight;
    return TRUE;
}

// Copies between two bitmaps through two memory DCs; a missing rectangle stands for the whole
// bitmap. If the sizes differ the picture is scaled.
BOOL CopyBitmapToBitmap(HBITMAP hDst, HBITMAP hSrc, HPALETTE hPalette, const RECT* srcRect,
                        const RECT* dstRect)
{
    if (!hDst || !hSrc)
        return FALSE;
    RECT sr, dr;
    int w, h;
    if (srcRect)
        sr = *srcRect;
    else
    {
        if (!GetBitmapSize(hSrc, &w, &h))
            return FALSE;
        SetRect(&sr, 0, 0, w, h);
    }
    if (dstRect)
        dr = *dstRect;
    else
    {
        if (!GetBitmapSize(hDst, &w, &h))
            return FALSE;
        SetRect(&dr, 0, 0, w, h);
    }
    ScreenDC screen;
    HDC sdc = CreateCompatibleDC(screen.h);
    HDC ddc = CreateCompatibleDC(screen.h);
    if (!sdc || !ddc)
    {
        if (sdc)
            DeleteDC(sdc);
        if (ddc)
            DeleteDC(ddc);
        return FALSE;
    }
    // Selecting fails for a bitmap that is already in another DC, which includes passing the same
    // bitmap as source and target. The copy is then skipped and FALSE returned.
    HGDIOBJ os = SelectObject(sdc, hSrc);
    HGDIOBJ od = SelectObject(ddc, hDst);
    HPALETTE oldPal = NULL;
    if (hPalette && (GetDeviceCaps(sdc, RASTERCAPS) & RC_PALETTE))
    {
        oldPal = SelectPalette(sdc, hPalette, FALSE);
        RealizePalette(sdc);
    }
    SetStretchBltMode(ddc, COLORONCOLOR);
    int sw = sr.right - sr.left, sh = sr.bottom - sr.top, dw = dr.right - dr.left,
        dh = dr.bottom - dr.top;
    BOOL ok = FALSE;
    if (os && od)
    {
        if (sw == dw && sh == dh)
            ok = BitBlt(ddc, dr.left, dr.top, dw, dh, sdc, sr.left, sr.top, SRCCOPY);
        else
            ok = StretchBlt(ddc, dr.left, dr.top, dw, dh, sdc, sr.left, sr.top, sw, sh, SRCCOPY);
    }
    // Completes the batched drawing, so that a target with directly accessible pixels is up to
    // date on return.
    GdiFlush();
    if (oldPal)
        SelectPalette(sdc, oldPal, FALSE);
    // Both bitmaps must be out of the DCs before these are deleted, or the caller could not select
    // them elsewhere.
    if (os)
        SelectObject(sdc, os);
    if (od)
        SelectObject(ddc, od);
    DeleteDC(sdc);
    DeleteDC(ddc);
    return ok;
}

HBITMAP LoadBitmapFromFile(HINSTANCE hInstance, LPCSTR path)
{
    if (!path)
        return NULL;
    // Zero for both sizes, without LR_DEFAULTSIZE, keeps the size stored in the file. The caller
    // deletes the bitmap.
    return (HBITMAP)LoadImageA(hInstance, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
}

BOOL DrawBitmap(HDC hdc, HBITMAP hBitmap, int x, int y)
{
    int w, h;
    if (!hdc || !GetBitmapSize(hBitmap, &w, &h))
        return FALSE;
    // This stays set in the caller's DC after the return.
    SetStretchBltMode(hdc, COLORONCOLOR);
    HDC mem = CreateCompatibleDC(hdc);
    if (!mem)
        return FALSE;
    HGDIOBJ old = SelectObject(mem, hBitmap);
    BOOL ok = BitBlt(hdc, x, y, w, h, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    return ok;
}

BOOL DrawBitmapStretched(HDC hdc, HBITMAP hBitmap, RECT dst)
{
    int w, h;
    if (!hdc || !GetBitmapSize(hBitmap, &w, &h))
        return FALSE;
    SetStretchBltMode(hdc, COLORONCOLOR);
    HDC mem = CreateCompatibleDC(hdc);
    if (!mem)
        return FALSE;
    HGDIOBJ old = SelectObject(mem, hBitmap);
    int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    // Equal sizes take the plain copy; otherwise the whole bitmap is scaled to dst.
    BOOL ok = (dw == w && dh == h)
                  ? BitBlt(hdc, dst.left, dst.top, w, h, mem, 0, 0, SRCCOPY)
                  : StretchBlt(hdc, dst.left, dst.top, dw, dh, mem, 0, 0, w, h, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    return ok;
}

namespace
{

// One band of the three-part styles: left third, middle third tiled, right third ending at
// the right edge. Cells of width 0 draw nothing.
void DrawThreePartBand(HDC hdc, HDC mem, int dl, int dr, int y, int bandH, int sx, int sy, int cw)
{
    int dw = dr - dl;
    if (dw <= 0 || bandH <= 0)
        return;
    // In a band narrower than one third only the start of the left third is drawn, and no right
    // part follows.
    int leftW = std::min(cw, dw);
    if (leftW > 0)
        BitBlt(hdc, dl, y, leftW, bandH, mem, sx, sy, SRCCOPY);
    int xm = dl + cw;
    if (cw > 0)
    {
        // With cw 10 and a band from 0 to 35, the middle is tiled at 10 with full width and at 20
        // with the remaining 5, stopping at 25 where the right third begins.
        for (int x = dl + cw; x < dr - cw; x += cw)
        {
            int tw = std::min(cw, dr - cw - x);
            BitBlt(hdc, x, y, tw, bandH, mem, sx + cw, sy, SRCCOPY);
        }
        // The right part never starts inside the left one. In a band 15 wide it starts at 10 and
        // has 5 columns left.
        xm = std::max(dl + cw, dr - cw);
    }
    int rightW = dr - xm;
    // Taken from the end of the source, so a shortened right part keeps its outer edge: 5 columns
    // come from sx + 25 to sx + 30 when cw is 10.
    if (rightW > 0 && cw > 0)
        BitBlt(hdc, xm, y, rightW, bandH, mem, sx + 3 * cw - rightW, sy, SRCCOPY);
}

} // namespace

// Fills dst with the bitmap, or with its src part, by style: 1 copies unscaled, 3 tiles, 4 keeps
// left and right thirds and tiles between them, 5 does so in both directions, and other values
// stretch. The last parameter is ignored.
void DrawBitmapInRect(HDC hdc, const RECT* dst, HBITMAP hBitmap, int style, const RECT* src, int)
{
    if (!hdc || !dst || !hBitmap)
        return;
    int bw, bh;
    if (!GetBitmapSize(hBitmap, &bw, &bh))
        return;
    RECT sr = {0, 0, bw, bh};
    if (src)
        sr = *src;
    int w = sr.right - sr.left, h = sr.bottom - sr.top;
    int dw = dst->right - dst->left, dh = dst->bottom - dst->top;
    // Also protects the tiling loops, which step by w and h and would not end with a step of 0.
    if (w <= 0 || h <= 0 || dw <= 0 || dh <= 0)
        return;
    HDC mem = CreateCompatibleDC(hdc);
    if (!mem)
        return;
    HGDIOBJ old = SelectObject(mem, hBitmap);
    int cw = w / 3, ch = h / 3;
    switch (style)
    {
    case 1: BitBlt(hdc, dst->left, dst->top, dw, dh, mem, sr.left, sr.top, SRCCOPY); break;
    case 3:
        // Tiles start at the upper left corner and are clipped at the far edges: a width of 50
        // with tiles of 20 gives 20, 20 and 10.
        for (int y = dst->top; y < dst->bottom; y += h)
            for (int x = dst->left; x < dst->right; x += w)
                BitBlt(hdc, x, y, std::min(w, (int)dst->right - x),
                       std::min(h, (int)dst->bottom - y), mem, sr.left, sr.top, SRCCOPY);
        break;
    case 4:
        for (int y = dst->top; y < dst->bottom; y += h)
            DrawThreePartBand(hdc, mem, dst->left, dst->right, y, std::min(h, (int)dst->bottom - y),
                              sr.left, sr.top, cw);
        break;
    case 5:
        // A source less than 3 rows high has no thirds, and a step of 0 would loop forever.
        if (ch <= 0)
            break;
        for (int y = dst->top; y < dst->bottom; y += ch)
        {
            int bandH = std::min(ch, (int)dst->bottom - y);
            int sy;
            // Chooses the source third for the band. With ch 10 and a height of 40 the bands are
            // top, middle, middle, bottom. With a height of 15 the second band has 5 rows and
            // takes the last 5 of the bottom third, keeping the lower edge.
            if (y == dst->top)
                sy = sr.top;
            else if (y == dst->top + ch && bandH < ch)
                sy = sr.top + 3 * ch - bandH;
            else if (dst->bottom - y <= ch)
                sy = sr.top + 2 * ch;
            else
                sy = sr.top + ch;
            DrawThreePartBand(hdc, mem, dst->left, dst->right, y, bandH, sr.left, sy, cw);
        }
        break;
    default:
        StretchBlt(hdc, dst->left, dst->top, dw, dh, mem, sr.left, sr.top, w, h, SRCCOPY);
        break;
    }
    SelectObject(mem, old);
    DeleteDC(mem);
}

// Draws the bitmap with the pixels of colour key left out. Mode 1 paints it over the target, mode
// 2 XORs it in. A cx or cy of 0 means natural size, and negative values mirror the picture while x
// and y remain its upper left corner.
BOOL DrawBitmapTransparent(HBITMAP hBitmap, COLORREF key, int mode, HDC hdc, int x, int y, int cx,
                           int cy, BOOL grey)
{
    if ((mode != 1 && mode != 2) || !hBitmap || !hdc)
        return FALSE;
    int bw, bh;
    if (!GetBitmapSize(hBitmap, &bw, &bh))
        return FALSE;
    // When the one-bit mask is drawn on hdc, its set bits become the background colour and its
    // clear bits the text colour. White leaves the target as it is under AND. The caller's DC
    // keeps both colours afterwards.
    SetBkColor(hdc, RGB(255, 255, 255));
    SetTextColor(hdc, grey ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0));
    bool mirrorX = false, mirrorY = false;
    int w, h;
    if (cx == 0 || cy == 0)
    {
        w = bw;
        h = bh;
    }
    else
    {
        mirrorX = cx < 0;
        mirrorY = cy < 0;
        w = std::abs(cx);
        h = std::abs(cy);
    }
    HWND desk = GetDesktopWindow();
    HDC deskDC = GetDC(desk);
    if (!deskDC)
        return FALSE;
    HDC srcDC = CreateCompatibleDC(deskDC);
    HDC colDC = CreateCompatibleDC(deskDC);
    HDC maskDC = CreateCompatibleDC(deskDC);
    HBITMAP col = CreateCompatibleBitmap(deskDC, w, h);
    HBITMAP mask = CreateBitmap(w, h, 1, 1, NULL);
    BOOL ok = FALSE;
    if (srcDC && colDC && maskDC && col && mask)
    {
        SetMapMode(srcDC, MM_TEXT);
        SetMapMode(colDC, MM_TEXT);
        HGDIOBJ o1 = SelectObject(srcDC, hBitmap);
        HGDIOBJ o2 = SelectObject(colDC, col);
        HGDIOBJ o3 = SelectObject(maskDC, mask);
        // This mode drops pixels instead of mixing them, so key pixels keep their exact colour and
        // the mask made after scaling still finds them.
        SetStretchBltMode(colDC, COLORONCOLOR);
        if (w == bw && h == bh)
            BitBlt(colDC, 0, 0, w, h, srcDC, 0, 0, SRCCOPY);
        else
            StretchBlt(colDC, 0, 0, w, h, srcDC, 0, 0, bw, bh, SRCCOPY);
        // In a copy from colour to one bit, pixels equal to the source's background colour become
        // 1 and the rest 0. The mask is therefore 1 exactly where the key colour stands.
        SetBkColor(colDC, key);
        BitBlt(maskDC, 0, 0, w, h, colDC, 0, 0, SRCCOPY);
        // Now the mask is spread back to colours, 1 as black and 0 as white, so the AND blackens
        // the key area and leaves the picture untouched.
        SetBkColor(colDC, RGB(0, 0, 0));
        SetTextColor(colDC, RGB(255, 255, 255));
        BitBlt(colDC, 0, 0, w, h, maskDC, 0, 0, SRCAND);
        // Mirrored pictures are put on with negative source extents.
        int sx = mirrorX ? w - 1 : 0, sy = mirrorY ? h - 1 : 0;
        // For a width of 100 a mirrored copy starts at column 99 with extent -100 and so runs back
        // to column 0.
        int sw = mirrorX ? -w : w, sh = mirrorY ? -h : h;
        SetStretchBltMode(hdc, COLORONCOLOR);
        if (mode == 1)
        {
            // The mask's non-key bits take the target's text colour: black, or the grey text
            // colour in grey mode, which ANDs the non-key area with it.
            StretchBlt(hdc, x, y, w, h, maskDC, sx, sy, sw, sh, SRCAND);
            // The AND before it cleared the picture's area and kept the rest, and the key area of
            // colDC is black, so OR joins the two without mixing.
            StretchBlt(hdc, x, y, w, h, colDC, sx, sy, sw, sh, SRCPAINT);
        }
        else
        {
            // XOR with the blackened key area changes nothing there, so no mask is needed in this
            // mode.
            StretchBlt(hdc, x, y, w, h, colDC, sx, sy, sw, sh, SRCINVERT);
        }
        SelectObject(srcDC, o1);
        SelectObject(colDC, o2);
        SelectObject(maskDC, o3);
        ok = TRUE;
    }
    // Runs on success and failure alike and deletes only what was really created; the bitmaps have
    // left their DCs by then.
    if (mask)
        DeleteObject(mask);
    if (col)
        DeleteObject(col);
    if (srcDC)
        DeleteDC(srcDC);
    if (colDC)
        DeleteDC(colDC);
    if (maskDC)
        DeleteDC(maskDC);
    ReleaseDC(desk, deskDC);
    return ok;
}

void DrawGreyMasked(HDC target, int x, int y, int cx, int cy, HDC source)
{
    if (!target || !source || cx <= 0 || cy <= 0)
        return;
    HDC mem = CreateCompatibleDC(target);
    HBITMAP bmp = CreateCompatibleBitmap(target, cx, cy);
    if (mem && bmp)
    {
        HGDIOBJ old = SelectObject(mem, bmp);
        HBRUSH br = CreateSolidBrush(RGB(0x7F, 0x7F, 0x7F));
        RECT r = {0, 0, cx, cy};
        FillRect(mem, &r, br);
        DeleteObject(br);
        // AND with 0x7F clears the top bit of each colour part on a true-colour target, so 200
        // becomes 72 while 100 stays. The OR that follows lays the source on top, where black
        // leaves the darkened target visible.
        BitBlt(target, x, y, cx, cy, mem, 0, 0, SRCAND);
        BitBlt(target, x, y, cx, cy, source, 0, 0, SRCPAINT);
        SelectObject(mem, old);
    }
    if (bmp)
        DeleteObject(bmp);
    if (mem)
        DeleteDC(mem);
}

// On success the system owns the bitmap and the caller must not delete it; on failure it stays
// with the caller. A NULL bitmap still empties the clipboard but returns FALSE.
BOOL SetClipboardBitmap(HBITMAP hBitmap)
{
    if (!OpenClipboard(NULL))
        return FALSE;
    BOOL ok = FALSE;
    if (EmptyClipboard() && hBitmap)
        ok = SetClipboardData(CF_BITMAP, hBitmap) != NULL;
    CloseClipboard();
    return ok;
}

HBITMAP GetClipboardBitmap()
{
    if (!OpenClipboard(NULL))
        return NULL;
    HBITMAP h = (HBITMAP)GetClipboardData(CF_BITMAP);
    CloseClipboard();
    return h;
}

namespace
{

// Copies a resource into a malloc block that the caller frees, and returns its size. On failure
// the result is 0 and out holds NULL.
UINT CopyResource(void** out, HMODULE hModule, LPCSTR name, LPCSTR type, WORD language,
                  bool useLanguage)
{
    *out = NULL;
    // The two calls take type and name in opposite order, so the arguments cannot simply be
    // carried from one to the other.
    HRSRC res = useLanguage ? FindResourceExA(hModule, type, name, language)
                            : FindResourceA(hModule, name, type);
    if (!res)
        return 0;
    DWORD size = SizeofResource(hModule, res);
    HGLOBAL g = LoadResource(hModule, res);
    const void* p = g ? LockResource(g) : NULL;
    if (!p || size == 0)
        return 0;
    void* block = malloc(size);
    if (!block)
        return 0;
    memcpy(block, p, size);
    *out = block;
    return size;
}

} // namespace

UINT LoadDialogTemplate(void** out, HMODULE hModule, LPCSTR name)
{
    if (!out)
        return 0;
    return CopyResource(out, hModule, name, RT_DIALOG, 0, false);
}

// For a dialog this returns the template's bytes in the given language. For a string, name is a
// numeric id in pointer form, the language is not used, and the result counts characters without
// the terminator. The block is freed with free in both cases.
UINT LoadStringOrDialog(void** out, HMODULE hModule, LPCSTR name, BOOL isString, WORD language)
{
    if (!out)
        return 0;
    *out = NULL;
    if (!isString)
        return CopyResource(out, hModule, name, RT_DIALOG, language, true);
    char* block = (char*)malloc(1024);
    if (!block)
        return 0;
    // The buffer holds 1023 characters and the terminator; longer strings are cut.
    int n = LoadStringA(hModule, (UINT)(UINT_PTR)name, block, 1024);
    if (n <= 0)
    {
        free(block);
        return 0;
    }
    *out = block;
    return (UINT)n;
}

// Reads the cursor from the running program's own resources, not from a DLL that may contain this
// code. NULL means it is missing or could not be made.
HCURSOR LoadAniCursor(WORD id)
{
    HMODULE app = GetModuleHandleA(NULL);
    HRSRC res = FindResourceA(app, MAKEINTRESOURCEA(id), "ANICURSORS");
    if (!res)
        return NULL;
    DWORD size = SizeofResource(app, res);
    HGLOBAL g = LoadResource(app, res);
    BYTE* p = g ? (BYTE*)LockResource(g) : NULL;
    if (!p || !size)
        return NULL;
    // FALSE asks for a cursor rather than an icon, and 0x30000 is the format version this call
    // expects.
    return (HCURSOR)CreateIconFromResource(p, size, FALSE, 0x30000);
}

// Cuts a strip into cells of equal width and the strip's height, and adds them to a new image list
// that the caller destroys. The strip stays with the caller and must not be selected into a DC.
HIMAGELIST CreateImageListFromStrip(HBITMAP hStrip, int cellWidth, COLORREF maskColor,
                                    BOOL maskFromPixel)
{
    int w, h;
    if (!hStrip || cellWidth < 1 || !GetBitmapSize(hStrip, &w, &h))
        return NULL;
    // Left-over columns are ignored: a strip 70 wide with cells of 16 gives 4 images and leaves 6
    // columns out.
    int count = w / cellWidth;
    HIMAGELIST list = ImageList_Create(cellWidth, h, ILC_MASK | ILC_COLOR8, 0, count);
    if (!list)
        return NULL;
    if (maskFromPixel)
    {
        HDC screen = GetDC(NULL);
        HDC mem = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(mem, hStrip);
        // The strip's upper left pixel replaces the colour passed in, so that corner must show the
        // background.
        maskColor = GetPixel(mem, 0, 0);
        SelectObject(mem, old);
        DeleteDC(mem);
        ReleaseDC(NULL, screen);
    }
    HDC screen = GetDC(NULL);
    HDC src = CreateCompatibleDC(screen);
    HDC dst = CreateCompatibleDC(screen);
    HGDIOBJ os = SelectObject(src, hStrip);
    for (int i = 0; i < count; ++i)
    {
        HBITMAP cell = CreateCompatibleBitmap(screen, cellWidth, h);
        // Stops early but still returns the list with the cells added so far, so it can hold fewer
        // than count images.
        if (!cell)
            break;
        HGDIOBJ od = SelectObject(dst, cell);
        BitBlt(dst, 0, 0, cellWidth, h, src, i * cellWidth, 0, SRCCOPY);
        // The cell has to leave the DC before it is handed over, since ImageList_AddMasked needs
        // it unselected. The list keeps its own copy, so the cell can be deleted at once.
        SelectObject(dst, od);
        ImageList_AddMasked(list, cell, maskColor);
        DeleteObject(cell);
    }
    SelectObject(src, os);
    DeleteDC(src);
    DeleteDC(dst);
    ReleaseDC(NULL, screen);
    return list;
}

void DrawBitmapInRect(CDC* pDC, const RECT* dst, HBITMAP hBitmap, int style, const RECT* src,
                      int unused)
{
    // A NULL pDC draws nothing; the HDC overload checks the other arguments.
    if (pDC)
        DrawBitmapInRect(pDC->GetSafeHdc(), dst, hBitmap, style, src, unused);
}

void DrawBitmapToRect(CDC* pDC, const RECT* dst, HBITMAP hBitmap, int style, const RECT* src,
                      int unused)
{
    // A second name for the same drawing, with the same styles.
    DrawBitmapInRect(pDC, dst, hBitmap, style, src, unused);
}

void DrawGreyMasked(CDC* target, int x, int y, int cx, int cy, CDC* source)
{
    // Both objects are tested before their handles are fetched; sizes are checked by the HDC
    // overload.
    if (target && source)
        DrawGreyMasked(target->GetSafeHdc(), x, y, cx, cy, source->GetSafeHdc());
}
