// Icon helpers: the ICO layout is the published icon file format (6-byte directory, 16-byte
// entries, each image a header with doubled height, colour table, colour bits and mask bits).
#include "core/image/IconHelpers.h"
#include "core/image/DibHelpers.h"
#include "core/text/WholeFile.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

#pragma pack(push, 1)
// Converts icons between handles, ICO files, module resources and bitmaps. Saving goes from an
// icon handle through GetBitmapDIB to a header, colour table, colour bits and mask bits, which are
// put behind a directory and written in one call. Extraction rebuilds the same file layout from an
// icon group and the single icon resources it refers to. The functions keep no shared state;
// handles and buffers obtained on the way are released before they return, and a returned icon
// belongs to the caller.
struct IconDirEntry
{
    BYTE width, height, colors, reserved;
    WORD planes, bitCount;
    DWORD bytes, offset;
};
// Equal to IconDirEntry in its first 12 bytes, but ends in a 2-byte resource id instead of a
// 4-byte file offset. Packing keeps it at 14 bytes; default alignment would pad it to 16 and
// misplace the second entry.
struct GroupEntry
{
    BYTE width, height, colors, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// An explicit biClrUsed wins. Otherwise 4 bits give 16 entries, 8 bits give 256, and deeper
// formats have no table.
UINT TableEntries(const BITMAPINFOHEADER* h)
{
    if (h->biClrUsed)
        return h->biClrUsed;
    return h->biBitCount <= 8 ? (1u << h->biBitCount) : 0;
}

void Append(std::vector<BYTE>& out, const void* p, size_t n)
{
    out.insert(out.end(), (const BYTE*)p, (const BYTE*)p + n);
}

// A short read counts as failure. Zero bytes succeed without a read, which covers an empty vector.
bool ReadAll(HANDLE f, void* p, DWORD n)
{
    DWORD done = 0;
    return n == 0 || (ReadFile(f, p, n, &done, NULL) && done == n);
}

// One icon as an ICO image: entry (offset left 0) and the image bytes.
bool IconImage(HICON hIcon, IconDirEntry* entry, std::vector<BYTE>* image)
{
    ICONINFO ii;
    if (!hIcon || !GetIconInfo(hIcon, &ii))
        return false;
    bool ok = false;
    BITMAPINFO *ci = NULL, *mi = NULL;
    void *cb = NULL, *mb = NULL;
    // An icon without a colour bitmap is refused here, and the mask is read once the colour part
    // has succeeded.
    if (ii.hbmColor && GetBitmapDIB(ii.hbmColor, &ci, &cb) && GetBitmapDIB(ii.hbmMask, &mi, &mb))
    {
        BITMAPINFOHEADER h = ci->bmiHeader;
        UINT table = TableEntries(&h) * 4;
        UINT colourBits = h.biSizeImage, maskBits = mi->bmiHeader.biSizeImage;
        memset(entry, 0, sizeof *entry);
        // The size fields are one byte wide: 256 is stored as 0, which the icon format reads as
        // 256.
        entry->width = (BYTE)h.biWidth;
        entry->height = (BYTE)h.biHeight;
        // Four bits per pixel give 16 colours; from 8 bits on the count no longer fits a byte and
        // 0 is stored.
        int exponent = h.biPlanes * h.biBitCount;
        entry->colors = exponent < 8 ? (BYTE)(1 << exponent) : 0;
        entry->planes = h.biPlanes;
        entry->bitCount = h.biBitCount;
        // A 32 x 32 icon with 32 bits takes 40 + 0 + 4096 + 128 = 4264 bytes, since mask rows are
        // padded to 4 bytes.
        entry->bytes = 40 + table + colourBits + maskBits;
        BITMAPINFOHEADER out = h;
        // The stored height spans the colour rows and the mask rows together, so 32 becomes 64.
        out.biHeight = h.biHeight * 2;
        image->resize(entry->bytes);
        BYTE* p = image->data();
        memcpy(p, &out, 40);
        memcpy(p + 40, ci->bmiColors, table);
        memcpy(p + 40 + table, cb, colourBits);
        memcpy(p + 40 + table + colourBits, mb, maskBits);
        ok = true;
    }
    // The pointers start as NULL and free accepts NULL, so this cleanup serves every outcome
    // above.
    free(ci);
    free(cb);
    free(mi);
    free(mb);
    if (ii.hbmColor)
        DeleteObject(ii.hbmColor);
    if (ii.hbmMask)
        DeleteObject(ii.hbmMask);
    return ok;
}

} // namespace

// Returns a header with colour table and, when bits is given, the pixel rows. Both blocks are
// released by the caller with free; on failure the outputs are NULL. info is required.
BOOL GetBitmapDIB(HBITMAP hBitmap, BITMAPINFO** info, void** bits)
{
    if (info)
        *info = NULL;
    if (bits)
        *bits = NULL;
    BITMAP bm;
    if (!info || !hBitmap || !GetObjectA(hBitmap, sizeof bm, &bm) || bm.bmWidth <= 0 ||
        bm.bmHeight <= 0)
        return FALSE;
    int depth = bm.bmPlanes * bm.bmBitsPixel;
    // Up to 8 bits the table follows the header; the 3 extra slots leave room for colour masks
    // that GetDIBits may write.
    UINT entries = depth <= 8 ? (1u << depth) : 0;
    BITMAPINFO* bi =
        (BITMAPINFO*)calloc(1, sizeof(BITMAPINFOHEADER) + (entries + 3) * sizeof(RGBQUAD));
    if (!bi)
        return FALSE;
    bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi->bmiHeader.biWidth = bm.bmWidth;
    bi->bmiHeader.biHeight = bm.bmHeight;
    bi->bmiHeader.biPlanes = 1;
    bi->bmiHeader.biBitCount = (WORD)depth;
    bi->bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateDCA("DISPLAY", NULL, NULL, NULL);
    if (!dc)
    {
        free(bi);
        return FALSE;
    }
    // Without a buffer GetDIBits fills in the header and may alter the format, so the fields below
    // are set again before the pixels are read.
    BOOL ok = GetDIBits(dc, hBitmap, 0, bm.bmHeight, NULL, bi, DIB_RGB_COLORS) != 0;
    if (ok)
    {
        bi->bmiHeader.biCompression = BI_RGB;
        bi->bmiHeader.biBitCount = (WORD)depth;
        bi->bmiHeader.biClrUsed = 0;
        // Rows are rounded up to 4 bytes: 17 pixels at 24 bits are 408 bits, (408 + 31) / 32 = 13
        // words, so 52 bytes.
        bi->bmiHeader.biSizeImage = ((bm.bmWidth * depth + 31) / 32) * 4 * bm.bmHeight;
        if (bits)
        {
            void* b = malloc(bi->bmiHeader.biSizeImage);
            ok = b && GetDIBits(dc, hBitmap, 0, bm.bmHeight, b, bi, DIB_RGB_COLORS) == bm.bmHeight;
            if (ok)
                *bits = b;
            else
                free(b);
        }
    }
    DeleteDC(dc);
    if (!ok)
    {
        free(bi);
        return FALSE;
    }
    *info = bi;
    return TRUE;
}

// Uses the first directory entry, whatever the count says. The header fields are copied out with
// memcpy because the data need not be aligned.
HICON CreateIconFromIcoData(const BYTE* data, UINT size)
{
    if (!data || size < 6 + sizeof(IconDirEntry))
        return NULL;
    WORD reserved, type, count;
    memcpy(&reserved, data, 2);
    memcpy(&type, data + 2, 2);
    memcpy(&count, data + 4, 2);
    if (reserved != 0 || type != 1 || count == 0)
        return NULL;
    IconDirEntry e;
    memcpy(&e, data + 6, sizeof e);
    // The offset is tested first so that size - e.offset cannot wrap. With size 100 and offset 70,
    // an image of 40 bytes exceeds the remaining 30. At least 40 bytes are needed for the header
    // read below.
    if (e.offset > size || e.bytes > size - e.offset || e.bytes < 40)
        return NULL;
    const BYTE* img = data + e.offset;
    BITMAPINFOHEADER bh;
    memcpy(&bh, img, sizeof bh);
    // The stored height counts colour and mask rows, so 64 means an icon 32 high.
    int w = bh.biWidth, h = bh.biHeight / 2, bits = bh.biBitCount;
    HICON icon =
        CreateIconFromResourceEx((PBYTE)img, e.bytes, TRUE, 0x30000, w, h, LR_DEFAULTCOLOR);
    // A second try without a requested size, skipped for 16-bit images.
    if (!icon && bits != 16)
        icon = CreateIconFromResource((PBYTE)img, e.bytes, TRUE, 0x30000);
    return icon;
}

BOOL SaveIconToNewFile(HICON hIcon, LPCSTR path)
{
    IconDirEntry e;
    std::vector<BYTE> image;
    if (!path || !IconImage(hIcon, &e, &image))
        return FALSE;
    // A single image starts right after the header and one entry, at 6 + 16 = 22.
    e.offset = 6 + sizeof e;
    WORD head[3] = {0, 1, 1};
    std::vector<BYTE> file;
    Append(file, head, 6);
    Append(file, &e, sizeof e);
    Append(file, image.data(), image.size());
    return WriteWholeFile(path, file.data(), (UINT32)file.size());
}

BOOL SaveIconToFile(HICON hIcon, LPCSTR path, BOOL append)
{
    if (!append)
        return SaveIconToNewFile(hIcon, path);
    IconDirEntry e;
    std::vector<BYTE> image;
    if (!path || !IconImage(hIcon, &e, &image))
        return FALSE;
    // The icons already in the file are read whole; the new file is written beside it and
    // renamed into place.
    bool ok = true;
    std::vector<IconDirEntry> entries;
    std::vector<BYTE> images;
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (f != INVALID_HANDLE_VALUE)
    {
        DWORD size = GetFileSize(f, NULL);
        if (size == INVALID_FILE_SIZE)
            ok = false;
        else if (size > 6)
        {
            WORD head[3];
            ok = ReadAll(f, head, 6);
            if (ok && head[2] > 0)
            {
                DWORD dirBytes = 6 + (DWORD)head[2] * sizeof(IconDirEntry);
                // The count comes from the file, so the directory must fit in the file's size
                // before it is read.
                ok = dirBytes <= size;
                if (ok)
                {
                    entries.resize(head[2]);
                    ok = ReadAll(f, entries.data(), head[2] * sizeof(IconDirEntry));
                }
                if (ok)
                {
                    // Everything behind the directory is kept as one block, so the old images keep
                    // their distances to each other.
                    images.resize(size - dirBytes);
                    ok = ReadAll(f, images.data(), (DWORD)images.size());
                }
            }
            else if (ok)
            {
                images.resize(size - 6);
                ok = ReadAll(f, images.data(), (DWORD)images.size());
            }
        }
        CloseHandle(f);
    }
    else if (GetLastError() != ERROR_FILE_NOT_FOUND)
    {
        return FALSE; // there, but unreadable: never replaced by a file of one icon
    }
    // The count is a 16-bit field: 65534 old entries still leave room for one more, while 65535
    // would wrap to 0.
    if (ok && entries.size() >= 0xFFFF)
        ok = false;
    if (!ok)
        return FALSE;
    // The directory grows by one 16-byte entry, which pushes the old images back: offset 22
    // becomes 38.
    for (auto& old : entries)
        old.offset += sizeof(IconDirEntry);
    e.offset = entries.empty() ? 6 + sizeof e : entries.back().offset + entries.back().bytes;
    WORD head[3] = {0, 1, (WORD)(entries.size() + 1)};
    std::vector<BYTE> file;
    Append(file, head, 6);
    Append(file, entries.data(), entries.size() * sizeof(IconDirEntry));
    Append(file, &e, sizeof e);
    Append(file, images.data(), images.size());
    Append(file, image.data(), image.size());
    return WriteWholeFile(path, file.data(), (UINT32)file.size());
}

// Builds a grey colour bitmap pixel by pixel and joins it with the original mask, so the icon
// keeps its shape. An icon without a colour bitmap gives NULL.
HICON CreateGreyIcon(HICON hIcon)
{
    ICONINFO ii;
    if (!hIcon || !GetIconInfo(hIcon, &ii))
        return NULL;
    HICON result = NULL;
    BITMAP bm;
    if (ii.hbmColor && GetObjectA(ii.hbmColor, sizeof bm, &bm))
    {
        int w = bm.bmWidth, h = bm.bmHeight;
        HDC screen = GetDC(NULL);
        HDC src = CreateCompatibleDC(screen), dst = CreateCompatibleDC(screen);
        HBITMAP grey = CreateBitmap(w, h, bm.bmPlanes, bm.bmBitsPixel, NULL);
        if (src && dst && grey)
        {
            HGDIOBJ os = SelectObject(src, ii.hbmColor), od = SelectObject(dst, grey);
            // CreateBitmap without initial bits leaves the contents undefined. Black is laid down
            // first, which lets the loop skip black pixels.
            PatBlt(dst, 0, 0, w, h, BLACKNESS);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    COLORREF c = GetPixel(src, x, y);
                    if ((c & 0xFFFFFF) == 0)
                        continue;
                    // Weighted brightness: pure red gives 0.299 * 255 = 76.2, so grey level 76.
                    int g =
                        (int)(0.587 * GetGValue(c) + 0.114 * GetBValue(c) + 0.299 * GetRValue(c));
                    SetPixel(dst, x, y, RGB(g, g, g));
                }
            // Both bitmaps leave their DCs before the icon is made. CreateIconIndirect copies
            // them, so they can be deleted afterwards.
            SelectObject(src, os);
            SelectObject(dst, od);
            ICONINFO gi = ii;
            gi.fIcon = TRUE;
            gi.hbmColor = grey;
            result = CreateIconIndirect(&gi);
        }
        if (grey)
            DeleteObject(grey);
        if (src)
            DeleteDC(src);
        if (dst)
            DeleteDC(dst);
        ReleaseDC(NULL, screen);
    }
    if (ii.hbmColor)
        DeleteObject(ii.hbmColor);
    if (ii.hbmMask)
        DeleteObject(ii.hbmMask);
    return result;
}

BOOL ExtractIconGroupToFile(LPCSTR modulePath, LPCSTR groupName, LPCSTR outPath)
{
    if (!modulePath || !groupName || !outPath)
        return FALSE;
    // Mapped as data, so the module's code does not run. The resource pointers stay valid until
    // FreeLibrary, after the file is written.
    HMODULE mod = LoadLibraryExA(modulePath, NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (!mod)
        return FALSE;
    BOOL ok = FALSE;
    HRSRC grp = FindResourceA(mod, groupName, RT_GROUP_ICON);
    DWORD gsize = grp ? SizeofResource(mod, grp) : 0;
    HGLOBAL gg = grp ? LoadResource(mod, grp) : NULL;
    const BYTE* g = gg ? (const BYTE*)LockResource(gg) : NULL;
    WORD count = 0;
    if (g && gsize >= 6)
        memcpy(&count, g + 4, 2);
    // The count is checked against the resource's size: 3 entries need 6 + 3 * 14 = 48 bytes.
    if (g && count > 0 && gsize >= 6 + (DWORD)count * sizeof(GroupEntry))
    {
        std::vector<const BYTE*> imgs(count);
        std::vector<DWORD> sizes(count);
        bool found = true;
        for (WORD i = 0; i < count && found; ++i)
        {
            GroupEntry ge;
            memcpy(&ge, g + 6 + i * sizeof ge, sizeof ge);
            HRSRC r = FindResourceA(mod, MAKEINTRESOURCEA(ge.id), RT_ICON);
            HGLOBAL rg = r ? LoadResource(mod, r) : NULL;
            imgs[i] = rg ? (const BYTE*)LockResource(rg) : NULL;
            sizes[i] = r ? SizeofResource(mod, r) : 0;
            // One missing or empty icon stops the search, and no file is written.
            found = imgs[i] && sizes[i];
        }
        if (found)
        {
            std::vector<BYTE> file;
            Append(file, g, 6);
            // Images follow the whole directory, so with 2 entries the first lies at 6 + 32 = 38.
            DWORD offset = 6 + 16 * (DWORD)count;
            for (WORD i = 0; i < count; ++i)
            {
                IconDirEntry e;
                // The 12 bytes shared by both layouts are taken over; the resource id gives way to
                // a file offset. Offsets advance by the sizes appended in the loop below, in the
                // same order.
                memcpy(&e, g + 6 + i * sizeof(GroupEntry), 12);
                e.offset = offset;
                offset += sizes[i];
                Append(file, &e, sizeof e);
            }
            for (WORD i = 0; i < count; ++i)
                Append(file, imgs[i], sizes[i]);
            ok = WriteWholeFile(outPath, file.data(), (UINT32)file.size());
        }
    }
    FreeLibrary(mod);
    return ok;
}

// Collects names in enumeration order. A string name is copied because its pointer need not
// outlive the callback. Exceptions are caught so they do not pass through the system's
// enumeration; FALSE ends it.
BOOL CALLBACK EnumIconGroupNameProc(HMODULE, LPCSTR, LPSTR name, LONG_PTR list)
{
    IconGroupNameList* names = (IconGroupNameList*)list;
    if (!names)
        return TRUE;
    try
    {
        IconGroupName n;
        if (IS_INTRESOURCE(name))
            n.id = name;
        else
        {
            n.text = name;
            n.id = NULL;
        }
        names->push_back(n);
    }
    catch (...)
    {
        return FALSE;
    }
    return TRUE;
}

BOOL ExtractIconGroupByIndex(LPCSTR modulePath, int index, LPCSTR outPath)
{
    if (!modulePath || index < 0)
        return FALSE;
    HMODULE mod = LoadLibraryExA(modulePath, NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (!mod)
        return FALSE;
    IconGroupNameList names;
    EnumResourceNamesA(mod, RT_GROUP_ICON, (ENUMRESNAMEPROCA)EnumIconGroupNameProc,
                       (LONG_PTR)&names);
    // The names outlive the module: strings were copied, and integer ids are plain numbers in
    // pointer form.
    FreeLibrary(mod);
    if (index >= (int)names.size())
        return FALSE;
    return ExtractIconGroupToFile(modulePath, names[index].Get(), outPath);
}

// Takes a 16-bit bitmap and treats its first pixel in memory as the background colour. Pixels
// equal to it become transparent.
HICON CreateIconFromBitmap16(HBITMAP hBitmap)
{
    BITMAP bm;
    if (!hBitmap || !GetObjectA(hBitmap, sizeof bm, &bm) || bm.bmBitsPixel != 16 ||
        bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return NULL;
    int w = bm.bmWidth, h = bm.bmHeight;
    void *cbits = NULL, *mbits = NULL;
    HBITMAP colour = CreateDibSection(w, h, 16, &cbits);
    HBITMAP mask = CreateDibSection(w, h, 1, &mbits);
    HICON icon = NULL;
    if (colour && mask && cbits && mbits && CopyBitmapToBitmap(colour, hBitmap, NULL, NULL, NULL))
    {
        // The mask's colour table must be black and white.
        HDC mem = CreateCompatibleDC(NULL);
        HGDIOBJ old = SelectObject(mem, mask);
        RGBQUAD bw[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        SetDIBColorTable(mem, 0, 2, bw);
        SelectObject(mem, old);
        DeleteDC(mem);
        // Finishes pending GDI drawing before the pixel memory is accessed directly.
        GdiFlush();
        // Both row sizes are multiples of 4 bytes: 17 pixels take 34, rounded to 36, for colour
        // and 4 for the mask.
        size_t crow = ((size_t)w * 2 + 3) & ~(size_t)3, mrow = (((size_t)w + 31) / 32) * 4;
        WORD key = *(WORD*)cbits;
        for (int y = 0; y < h; ++y)
        {
            WORD* c = (WORD*)((BYTE*)cbits + y * crow);
            BYTE* m = (BYTE*)mbits + y * mrow;
            memset(m, 0, mrow);
            for (int x = 0; x < w; ++x)
                if (c[x] == key)
                {
                    // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte
                    // 1. The colour is zeroed as well, since a set mask bit with a black pixel
                    // leaves the background unchanged.
                    m[x >> 3] |= (BYTE)(0x80 >> (x & 7));
                    c[x] = 0;
                }
        }
        ICONINFO ii;
        ii.fIcon = TRUE;
        ii.xHotspot = w / 2;
        ii.yHotspot = h / 2;
        ii.hbmMask = mask;
        ii.hbmColor = colour;
        icon = CreateIconIndirect(&ii);
    }
    if (colour)
        DeleteObject(colour);
    if (mask)
        DeleteObject(mask);
    return icon;
}
