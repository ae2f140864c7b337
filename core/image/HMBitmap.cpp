// CHMBitmap.
#include "core/image/HMBitmap.h"
#include "core/image/DibHelpers.h"
#include "core/image/JpegHeader.h"
#include "core/image/PngChunks.h"
#include "core/text/TextReplace.h"

#include <ole2.h>
#include <olectl.h>

#include <algorithm>
#include <cstring>
#include <new>

// Loads pictures into a GDI bitmap and draws them plain, centred, tiled, stretched, masked or as a
// nine-piece frame. BMP files and DIB resources pass a bounds check, then become a device bitmap
// through CreateFromDIB; other picture files go through the OLE picture loader in RenderPicture.
// The class holds one bitmap and, on displays of 8 bits per pixel or less, a palette that the
// drawing code selects around its blits. The drawing methods end in Draw, which takes its mode
// from style bits. The free functions at the end return bare bitmap handles, which the caller must
// delete.
IMPLEMENT_DYNAMIC(CHMBitmap, CBitmap)

namespace
{

// Renders picture bytes (a moveable block, freed with the stream) into a screen-compatible bitmap.
// pfnRead, when given, is called with pContext once the picture has been read and before the new
// bitmap is made.
HBITMAP RenderPicture(HGLOBAL block, DWORD size, void (*pfnRead)(void*) = NULL,
                      void* pContext = NULL)
{
    // JPEG data must show headers that agree, and PNG data chunks within the data, before the
    // picture loader sees them.
    const BYTE* head = (const BYTE*)GlobalLock(block);
    // Only data with a JPEG or PNG signature is checked here; other formats go straight on to the
    // loader. The size tests come first so that the signature bytes are not read past the end of a
    // tiny block.
    bool refuse =
        !head ||
        (size >= 2 && head[0] == 0xFF && head[1] == 0xD8 && !CheckJpegHeader(head, size)) ||
        (size >= 4 && head[0] == 0x89 && memcmp(head + 1, "PNG", 3) == 0 &&
         !CheckPngChunks(head, size));
    GlobalUnlock(block);
    if (refuse)
    {
        GlobalFree(block);
        return NULL;
    }
    IStream* stream = NULL;
    // TRUE hands the block to the stream, whose last Release frees it. If creation fails the block
    // still belongs to this function and must be freed here.
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream)))
    {
        GlobalFree(block);
        return NULL;
    }
    IPicture* pic = NULL;
    HRESULT hr = OleLoadPicture(stream, (LONG)size, FALSE, IID_IPicture, (void**)&pic);
    HBITMAP result = NULL;
    if (SUCCEEDED(hr) && pic)
    {
        OLE_XSIZE_HIMETRIC hw = 0;
        OLE_YSIZE_HIMETRIC hh = 0;
        pic->get_Width(&hw);
        pic->get_Height(&hh);
        if (pfnRead)
            pfnRead(pContext);
        HDC screen = GetDC(NULL);
        // Picture sizes are in hundredths of a millimetre, 2540 to the inch. At 96 dots per inch a
        // width of 5292 gives 5292 * 96 / 2540, rounded to 200 pixels.
        int w = MulDiv(hw, GetDeviceCaps(screen, LOGPIXELSX), 2540);
        int h = MulDiv(hh, GetDeviceCaps(screen, LOGPIXELSY), 2540);
        HDC mem = CreateCompatibleDC(screen);
        // Sizes outside 1 to 32767 get no bitmap. This also catches the -1 that MulDiv returns on
        // overflow.
        HBITMAP bmp = (w > 0 && h > 0 && w <= 32767 && h <= 32767)
                          ? CreateCompatibleBitmap(screen, w, h)
                          : NULL;
        if (mem && bmp)
        {
            HGDIOBJ old = SelectObject(mem, bmp);
            // The source starts at the full height and runs by a negative height because the
            // picture's y axis points up while the bitmap's points down; with a positive height
            // the image would come out upside down.
            hr = pic->Render(mem, 0, 0, w, h, 0, hh, hw, -hh, NULL);
            SelectObject(mem, old);
            if (SUCCEEDED(hr))
            {
                // Ownership moves to result, and clearing bmp keeps the cleanup below from
                // deleting the bitmap being returned. A failed render leaves bmp set, so it is
                // deleted.
                result = bmp;
                bmp = NULL;
            }
        }
        if (bmp)
            DeleteObject(bmp);
        if (mem)
            DeleteDC(mem);
        ReleaseDC(NULL, screen);
    }
    if (pic)
        pic->Release();
    stream->Release();
    return result;
}

// Returns a moveable block, the kind CreateStreamOnHGlobal requires, which the caller owns until
// RenderPicture takes it. The size must not be zero, since an empty moveable block has no memory
// to lock.
HGLOBAL CopyToBlock(const void* p, DWORD size)
{
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!g)
        return NULL;
    void* d = GlobalLock(g);
    memcpy(d, p, size);
    GlobalUnlock(g);
    return g;
}

} // namespace

CHMBitmap::CHMBitmap()
    : m_dwRop(SRCCOPY), m_bPaletteBackground(TRUE), m_hPalette(NULL), m_nColors(0)
{
}

CHMBitmap::~CHMBitmap()
{
    FreeAll();
}

// Drops both the palette and the bitmap, leaving the object ready for a new Attach. The loaders
// call it before attaching, because Attach does not free a handle already held. m_nColors keeps
// its old value until the next CreatePalette.
void CHMBitmap::FreeAll()
{
    if (m_hPalette)
        ::DeleteObject(m_hPalette);
    m_hPalette = NULL;
    DeleteObject();
}

// Does two jobs: it stores the colour table length in m_nColors, which CreateFromDIB needs to find
// the pixels, and it builds a palette if the display needs one. With biClrUsed at 0, a
// single-plane 4-bit image counts 16 colours and an 8-bit one 256.
void CHMBitmap::CreatePalette(const BITMAPINFO* info)
{
    if (!info)
        return;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int count = (int)h.biClrUsed;
    if (count == 0)
    {
        // Above 8 bits per pixel, a biClrUsed of 0 means there is no colour table, so the pixels
        // directly follow the header or its masks.
        if (h.biBitCount > 8)
        {
            m_nColors = 0;
            return;
        }
        count = 1 << h.biBitCount;
        if (h.biPlanes != 1)
            count *= 1 << std::min<int>(h.biPlanes, 8);
    }
    if (count > 256)
        count = 256;
    // Stored before the display test below, since the pixel offset depends on it even when no
    // palette is made.
    m_nColors = count;
    HDC screen = GetDC(NULL);
    int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(NULL, screen);
    if (bits > 8)
        return;
    // LOGPALETTE already contains one entry, so this size leaves room for one more than count.
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT,
                            sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
    if (!g)
        return;
    LOGPALETTE* lp = (LOGPALETTE*)GlobalLock(g);
    lp->palVersion = 0x300;
    lp->palNumEntries = (WORD)count;
    for (int i = 0; i < count; ++i)
    {
        // Copied field by field because RGBQUAD stores blue first and PALETTEENTRY stores red
        // first.
        lp->palPalEntry[i].peRed = info->bmiColors[i].rgbRed;
        lp->palPalEntry[i].peGreen = info->bmiColors[i].rgbGreen;
        lp->palPalEntry[i].peBlue = info->bmiColors[i].rgbBlue;
        lp->palPalEntry[i].peFlags = 0;
    }
    if (m_hPalette)
        ::DeleteObject(m_hPalette);
    m_hPalette = ::CreatePalette(lp);
    GlobalUnlock(g);
    GlobalFree(g);
}

// Takes no length, so the header, colour table and pixels must all lie behind info;
// CreateFromCheckedDIB is the entry that checks this. The old bitmap goes first, so a failure
// leaves the object empty. The second argument is ignored.
BOOL CHMBitmap::CreateFromDIB(const BITMAPINFO* info, BOOL)
{
    FreeAll();
    if (!info)
        return FALSE;
    CreatePalette(info);
    HDC screen = GetDC(NULL);
    HPALETTE old = NULL;
    if (m_hPalette)
    {
        // The palette must be selected and realized before CreateDIBitmap, which maps the image's
        // colours through the palette of this DC.
        old = SelectPalette(screen, m_hPalette, FALSE);
        ::RealizePalette(screen);
    }
    // The rows follow the header and the colour table, and for a 40-byte BI_BITFIELDS header
    // also its three masks (read as the first pixels otherwise).
    const BYTE* bits = (const BYTE*)info + info->bmiHeader.biSize + 4 * m_nColors;
    // For example, an 8-bit image with 256 colours has its pixels at 40 + 4 * 256 = 1064, while a
    // 16-bit image with masks and no colour table has them at 40 + 12 = 52.
    if (info->bmiHeader.biCompression == BI_BITFIELDS &&
        info->bmiHeader.biSize == sizeof(BITMAPINFOHEADER))
        bits += 12;
    HBITMAP h = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
    if (m_hPalette)
    {
        SelectPalette(screen, old, FALSE);
        ::RealizePalette(screen);
    }
    ReleaseDC(NULL, screen);
    if (!h)
        return FALSE;
    return Attach(h);
}

BOOL CHMBitmap::CreateFromCheckedDIB(const void* dib, UINT size)
{
    // The check runs before CreateFromDIB frees anything, so refused data leaves the current
    // bitmap in place.
    if (!CheckPackedDib(dib, size, NULL, NULL))
        return FALSE;
    return CreateFromDIB((const BITMAPINFO*)dib, TRUE);
}

BOOL CHMBitmap::LoadFromModule(HMODULE module, LPCSTR name, BOOL dib)
{
    // Without dib, Windows makes the bitmap, and the old one is freed only once that has worked.
    // With dib, the raw resource is used: it is a DIB without a file header, so it can go to
    // CreateFromCheckedDIB as it stands.
    if (!dib)
    {
        HBITMAP h = ::LoadBitmapA(module, name);
        if (!h)
            return FALSE;
        FreeAll();
        return Attach(h);
    }
    HRSRC res = FindResourceA(module, name, RT_BITMAP);
    if (!res)
        return FALSE;
    DWORD size = SizeofResource(module, res);
    HGLOBAL g = ::LoadResource(module, res);
    const void* p = g ? LockResource(g) : NULL;
    if (!p)
        return FALSE;
    return CreateFromCheckedDIB(p, size);
}

BOOL CHMBitmap::LoadResource(LPCSTR name, BOOL dib)
{
    // The plain route searches the MFC module chain for the one that holds the resource; the DIB
    // route looks only in the current resource module.
    if (!dib)
        return LoadFromModule(AfxFindResourceHandle(name, RT_BITMAP), name, FALSE);
    return LoadFromModule(AfxGetResourceHandle(), name, TRUE);
}

BOOL CHMBitmap::LoadBitmap(UINT id, BOOL dib)
{
    return LoadResource(MAKEINTRESOURCEA(id), dib);
}

// The offset and size apply to the BMP route only; other files are read whole by LoadPictureFile.
// A size of 0 means up to the end of the file: offset 100 in a file of 1000 bytes reads 900.
BOOL CHMBitmap::LoadFile(LPCSTR path, BOOL, DWORD offset, DWORD size)
{
    if (!path)
        return FALSE;
    if (!StrStrNoCase(path, ".bmp"))
        return LoadPictureFile(path);
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (f == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD length = GetFileSize(f, NULL);
    if (size == 0)
    {
        if (length == INVALID_FILE_SIZE || offset >= length)
        {
            CloseHandle(f);
            return FALSE;
        }
        size = length - offset;
    }
    // At least two bytes are needed for the signature test below, and the upper limit of 64 MB
    // bounds the allocation.
    if (size < 2 || size > 64u * 1024 * 1024)
    {
        CloseHandle(f);
        return FALSE;
    }
    BYTE* buf = new (std::nothrow) BYTE[size];
    if (!buf)
    {
        CloseHandle(f);
        return FALSE;
    }
    DWORD got = 0;
    // A short read counts as failure, so an explicit size that runs past the end of the file is
    // refused.
    BOOL ok = SetFilePointer(f, offset, NULL, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
              ReadFile(f, buf, size, &got, NULL) && got == size;
    CloseHandle(f);
    BOOL result = FALSE;
    // Requiring more than the file header keeps the subtraction from wrapping. The pixels are
    // copied into the device bitmap, so the buffer can be deleted afterwards.
    if (ok && buf[0] == 'B' && buf[1] == 'M' && size > sizeof(BITMAPFILEHEADER))
        result =
            CreateFromCheckedDIB(buf + sizeof(BITMAPFILEHEADER), size - sizeof(BITMAPFILEHEADER));
    delete[] buf;
    return result;
}

BOOL CHMBitmap::LoadPictureFile(LPCSTR path)
{
    if (!path)
        return FALSE;
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (f == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD size = GetFileSize(f, NULL);
    HGLOBAL g = (size != INVALID_FILE_SIZE && size > 0 && size <= 64u * 1024 * 1024)
                    ? GlobalAlloc(GMEM_MOVEABLE, size)
                    : NULL;
    BOOL read = FALSE;
    if (g)
    {
        void* p = GlobalLock(g);
        DWORD got = 0;
        read = ReadFile(f, p, size, &got, NULL) && got == size;
        GlobalUnlock(g);
    }
    CloseHandle(f);
    // The block is freed here only when reading failed. After this point RenderPicture owns it and
    // frees it on success and failure alike.
    if (!read)
    {
        if (g)
            GlobalFree(g);
        return FALSE;
    }
    // The bitmap held goes once the picture is read: a failed render leaves none.
    HBITMAP h = RenderPicture(
        g, size, [](void* self) { ((CHMBitmap*)self)->FreeAll(); }, this);
    if (!h)
        return FALSE;
    return Attach(h);
}

// On failure the output is left untouched, so a caller that ignores the result must set it
// beforehand, as Draw does.
BOOL CHMBitmap::GetSize(SIZE* size) const
{
    BITMAP bm;
    if (!m_hObject || !size || !::GetObjectA(m_hObject, sizeof bm, &bm))
        return FALSE;
    size->cx = bm.bmWidth;
    size->cy = bm.bmHeight;
    return TRUE;
}

// Leaves the palette selected in the DC and does not hand back the previous one. The result is 1
// when the palette was applied, not the number of entries changed.
int CHMBitmap::RealizePalette(CDC* pDC, BOOL forceBackground)
{
    if (!m_hPalette || !pDC)
        return 0;
    SelectPalette(pDC->GetSafeHdc(), m_hPalette, forceBackground);
    ::RealizePalette(pDC->GetSafeHdc());
    return 1;
}

int CHMBitmap::RealizePalette(CWnd* pWnd, CDC* pDC, BOOL forceBackground)
{
    if (!m_hPalette)
        return 0;
    if (pDC)
        return RealizePalette(pDC, forceBackground);
    if (!pWnd || !pWnd->GetSafeHwnd())
        return 0;
    HDC dc = ::GetDC(pWnd->GetSafeHwnd());
    if (!dc)
        return 0;
    // On a window's own DC the palette is realized and then swapped out again, so the DC is
    // released without it.
    HPALETTE old = SelectPalette(dc, m_hPalette, forceBackground);
    ::RealizePalette(dc);
    SelectPalette(dc, old, TRUE);
    ::ReleaseDC(pWnd->GetSafeHwnd(), dc);
    return 1;
}

// Style bits: 0x01 centres horizontally, 0x02 vertically, 0x04 tiles, 0x08 stretches and 0x10
// draws through a mask. Tiling wins over stretching, and both ignore centring. The raster
// operation in m_dwRop is used for unmasked drawing only.
BOOL CHMBitmap::Draw(CDC* pDC, int x, int y, int cx, int cy, int style, const POINT* src,
                     const POINT* mask, const SIZE* size)
{
    if (!m_hObject || !pDC)
        return FALSE;
    HDC target = pDC->GetSafeHdc();
    HDC mem = CreateCompatibleDC(target);
    if (!mem)
        return FALSE;
    HGDIOBJ oldBmp = SelectObject(mem, m_hObject);
    HPALETTE oldPalT = NULL, oldPalM = NULL;
    if (m_hPalette)
    {
        oldPalT = SelectPalette(target, m_hPalette, m_bPaletteBackground);
        oldPalM = SelectPalette(mem, m_hPalette, m_bPaletteBackground);
        ::RealizePalette(target);
        ::RealizePalette(mem);
    }
    SIZE bmSize = {0, 0};
    GetSize(&bmSize);
    bool masked = (style & 0x10) != 0;
    POINT cellOrg = {0, 0}, maskOrg = {0, 0};
    SIZE cell = bmSize;
    // A cell is taken only when both its origin and its size are given; otherwise the whole bitmap
    // is the cell.
    if (src && size)
    {
        cellOrg = *src;
        cell = *size;
        if (masked && mask)
            maskOrg = *mask;
        else if (masked)
            masked = false; // no mask origin to read: the cell is drawn unmasked, not from NULL
    }
    else if (masked)
    {
        // With no cell given, the left half holds the picture and the right half its mask: a
        // bitmap 64 wide gives a cell 32 wide with the mask at x = 32.
        cell.cx = bmSize.cx / 2;
        maskOrg.x = cell.cx;
    }
    int saved = 0;
    // Clipping cuts partial tiles and oversized cells at the rectangle. A zero width or height
    // means no clipping, which DrawAt relies on.
    if (cx != 0 && cy != 0)
    {
        saved = SaveDC(target);
        IntersectClipRect(target, x, y, x + cx, y + cy);
    }
    HDC comp = NULL;
    HBITMAP compBmp = NULL;
    HGDIOBJ oldComp = NULL;
    if (masked && cell.cx > 0 && cell.cy > 0)
    {
        comp = CreateCompatibleDC(target);
        // Made compatible with the target, because a new memory DC holds only a monochrome bitmap
        // and would lose the colours.
        compBmp = ::CreateCompatibleBitmap(target, std::max<int>(cx, cell.cx),
                                           std::max<int>(cy, cell.cy));
        if (comp && compBmp)
            oldComp = SelectObject(comp, compBmp);
    }
    auto composeAt = [&](int tx, int ty)
    {
        if (!oldComp)
            return; // no composing surface: the masked cell is not drawn
        // The result is built off screen and copied once, so the half-masked stage never shows on
        // the target. White mask pixels keep the background and black ones clear it, then the
        // picture is ORed in: background 0xC0 under a black mask becomes 0, and a picture byte of
        // 0x35 gives 0x35. The picture should be black where the mask is white.
        BitBlt(comp, 0, 0, cell.cx, cell.cy, target, tx, ty, SRCCOPY);
        BitBlt(comp, 0, 0, cell.cx, cell.cy, mem, maskOrg.x, maskOrg.y, SRCAND);
        BitBlt(comp, 0, 0, cell.cx, cell.cy, mem, cellOrg.x, cellOrg.y, SRCPAINT);
        BitBlt(target, tx, ty, cell.cx, cell.cy, comp, 0, 0, SRCCOPY);
    };
    if (cell.cx > 0 && cell.cy > 0)
    {
        if (style & 0x04)
        {
            // Cells of width or height 0 never reach here, so the loops always advance.
            for (int oy = 0; oy < cy; oy += cell.cy)
                for (int ox = 0; ox < cx; ox += cell.cx)
                {
                    // Tiles keep their full size and the clip region trims the last ones: a width
                    // of 100 with 32-pixel cells starts tiles at 0, 32, 64 and 96, the last
                    // showing 4 pixels.
                    RECT tile = {x + ox, y + oy, x + ox + cell.cx, y + oy + cell.cy};
                    if (!RectVisible(target, &tile))
                        continue;
                    if (masked)
                        composeAt(tile.left, tile.top);
                    else
                        BitBlt(target, tile.left, tile.top, cell.cx, cell.cy, mem, cellOrg.x,
                               cellOrg.y, m_dwRop);
                }
        }
        else if (style & 0x08)
        {
            if (masked)
            {
                // The masked stretch works directly on the target, so the AND must come before the
                // OR: it clears the area that the picture then fills.
                StretchBlt(target, x, y, cx, cy, mem, maskOrg.x, maskOrg.y, cell.cx, cell.cy,
                           SRCAND);
                StretchBlt(target, x, y, cx, cy, mem, cellOrg.x, cellOrg.y, cell.cx, cell.cy,
                           SRCPAINT);
            }
            else
            {
                StretchBlt(target, x, y, cx, cy, mem, cellOrg.x, cellOrg.y, cell.cx, cell.cy,
                           m_dwRop);
            }
        }
        else
        {
            int px = x, py = y;
            // A cell 40 wide in a width of 100 moves right by 30. If the cell is the wider one the
            // shift is negative and the clip trims both sides; with a width of 0 the cell is
            // centred on x itself.
            if (style & 0x01)
                px += (cx - cell.cx) / 2;
            if (style & 0x02)
                py += (cy - cell.cy) / 2;
            if (masked)
                composeAt(px, py);
            else
                BitBlt(target, px, py, cell.cx, cell.cy, mem, cellOrg.x, cellOrg.y, m_dwRop);
        }
    }
    if (comp)
    {
        // The composing bitmap has to leave its DC before it is deleted, as GDI will not delete a
        // bitmap that is still selected.
        if (oldComp)
            SelectObject(comp, oldComp);
        DeleteDC(comp);
    }
    if (compBmp)
        ::DeleteObject(compBmp);
    if (m_hPalette)
    {
        SelectPalette(mem, oldPalM, FALSE);
        SelectPalette(target, oldPalT, TRUE);
        ::RealizePalette(mem);
        ::RealizePalette(target);
    }
    if (saved)
        RestoreDC(target, saved);
    // Frees the held bitmap for the next call, since a bitmap can be selected into only one DC at
    // a time.
    SelectObject(mem, oldBmp);
    DeleteDC(mem);
    return TRUE;
}

BOOL CHMBitmap::DrawAt(CDC* pDC, int x, int y, int style, const POINT* src, const POINT* mask,
                       const SIZE* size)
{
    // The zero extent turns clipping off and draws the cell at its own size. The tile and stretch
    // styles draw nothing this way, as they have no area to fill.
    return Draw(pDC, x, y, 0, 0, style, src, mask, size);
}

BOOL CHMBitmap::DrawInRect(CDC* pDC, const RECT* rect, int style, const POINT* src,
                           const POINT* mask, const SIZE* size)
{
    if (!pDC)
        return FALSE;
    RECT r;
    if (rect)
    {
        r = *rect;
    }
    else
    {
        // Without a rectangle the client area of the DC's window is used, so a memory DC, which
        // has no window, returns FALSE.
        HWND wnd = WindowFromDC(pDC->GetSafeHdc());
        if (!wnd)
            return FALSE;
        ::GetClientRect(wnd, &r);
    }
    return Draw(pDC, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, style, src, mask,
                size);
}

// Treats the bitmap as a grid of three by three cells: corners are drawn once, edges and centre
// are tiled to fit. Returns TRUE even when nothing is drawn. A negative inflate shrinks the frame.
BOOL CHMBitmap::DrawFrame(CDC* pDC, const RECT* rect, int inflate, BOOL drawCentre)
{
    if (!pDC || !rect)
        return TRUE;
    RECT R = *rect;
    InflateRect(&R, inflate, inflate);
    int W = R.right - R.left, H = R.bottom - R.top;
    SIZE bm;
    if (!GetSize(&bm))
        return TRUE;
    // Division drops the remainder: a bitmap 32 wide gives cells of 10 and leaves its last two
    // columns unused.
    int s = bm.cx / 3, t = bm.cy / 3;
    // A picture smaller than three cells has nothing to draw.
    if (s <= 0 || t <= 0)
        return TRUE;
    SIZE cell = {s, t};
    // Each entry holds the cell's origin in the bitmap, then its place and extent in the target.
    // With 10-pixel cells and a frame 100 wide, the top edge spans 80. When the frame is narrower
    // than two cells that span is negative, and the tiling loops do not run.
    struct Piece
    {
        int ox, oy, x, y, cx, cy, style;
        bool centre;
    } pieces[] = {
        {0, 0, R.left, R.top, s, t, 0, false},
        {s, 0, R.left + s, R.top, W - 2 * s, t, 4, false},
        {2 * s, 0, R.left + W - s, R.top, s, t, 0, false},
        {0, t, R.left, R.top + t, s, H - 2 * t, 4, false},
        {s, t, R.left + s, R.top + t, W - 2 * s, H - 2 * t, 4, true},
        {2 * s, t, R.left + W - s, R.top + t, s, H - 2 * t, 4, false},
        {0, 2 * t, R.left, R.top + H - t, s, t, 0, false},
        {s, 2 * t, R.left + s, R.top + H - t, W - 2 * s, t, 4, false},
        {2 * s, 2 * t, R.left + W - s, R.top + H - t, s, t, 0, false},
    };
    for (const Piece& p : pieces)
    {
        if (p.centre && !drawCentre)
            continue;
        POINT org = {p.ox, p.oy};
        Draw(pDC, p.x, p.y, p.cx, p.cy, p.style, &org, NULL, &cell);
    }
    return TRUE;
}

HBITMAP LoadPictureResource(HMODULE module, LPCSTR name, LPCSTR type)
{
    if (!module)
        module = AfxGetResourceHandle();
    HRSRC res = FindResourceA(module, name, type);
    if (!res)
        return NULL;
    DWORD size = SizeofResource(module, res);
    HGLOBAL g = LoadResource(module, res);
    const void* p = g ? LockResource(g) : NULL;
    if (!p || !size)
        return NULL;
    // Resource memory belongs to the module, whereas the stream frees its block, so the data is
    // copied first.
    HGLOBAL block = CopyToBlock(p, size);
    if (!block)
        return NULL;
    return RenderPicture(block, size);
}

HBITMAP LoadPictureResourceById(HMODULE module, WORD id, LPCSTR type)
{
    return LoadPictureResource(module, MAKEINTRESOURCEA(id), type);
}

HBITMAP LoadImageFromModule(HMODULE module, LPCSTR name, int kind)
{
    // Kinds 1 to 3 differ only in the resource type searched for. Kind 0 passes the module on
    // unchanged, so a NULL module is replaced by the MFC resource module only for the picture
    // kinds.
    switch (kind)
    {
    case 0: return ::LoadBitmapA(module, name);
    case 1: return LoadPictureResource(module, name, "JPG");
    case 2: return LoadPictureResource(module, name, "JPEG");
    case 3: return LoadPictureResource(module, name, "GIF");
    default: return NULL;
    }
}

HBITMAP LoadImageFromModuleById(HMODULE module, WORD id, int kind)
{
    return LoadImageFromModule(module, MAKEINTRESOURCEA(id), kind);
}
