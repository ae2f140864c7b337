/*
 * Keeps ready-to-blend copies of tile pictures in a map and draws from them. DrawBody and DrawCell
 * take the lock, look the picture up by source and rectangle, make the copy if it is missing, and
 * pass it to Blit. Find, MakeBody, MakeCell and Blit rely on that lock being held already. The key
 * holds only the source's handle or address, not its content, so a picture changed in place or a
 * reused handle keeps showing the old copy until Clear.
 */
#include "table/TileSprites.h"

#include <objidl.h>
#include <gdiplus.h>

#include <string.h>

#include <vector>

namespace
{

HBITMAP NewSection(int w, int h, DWORD** bits)
{
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h; // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    // The pixel memory belongs to the bitmap and goes with it at DeleteObject, so bits must not be
    // freed or used after that.
    HBITMAP b = CreateDIBSection(NULL, &bi, DIB_RGB_COLORS, &p, NULL, 0);
    *bits = (DWORD*)p;
    return b;
}

// Reads a w x h area of a bitmap as top-down 32-bit pixels.
bool ReadPixels(HBITMAP bitmap, int sx, int sy, int w, int h, std::vector<DWORD>* out)
{
    BITMAP info;
    // The whole area must lie inside the bitmap; BitBlt would not report a part that falls
    // outside.
    if (!GetObjectA(bitmap, sizeof(info), &info) || sx < 0 || sy < 0 || sx + w > info.bmWidth ||
        sy + h > info.bmHeight)
        return false;
    HDC screen = GetDC(NULL);
    HDC from = CreateCompatibleDC(screen);
    HDC to = CreateCompatibleDC(screen);
    ReleaseDC(NULL, screen);
    DWORD* bits;
    HBITMAP section = NewSection(w, h, &bits);
    bool ok = section && from && to;
    if (ok)
    {
        HGDIOBJ oldFrom = SelectObject(from, bitmap);
        HGDIOBJ oldTo = SelectObject(to, section);
        ok = BitBlt(to, 0, 0, w, h, from, sx, sy, SRCCOPY) != 0;
        // GDI may batch the blit, so it is flushed before the pixels are read straight from
        // memory.
        GdiFlush();
        if (ok)
            out->assign(bits, bits + (size_t)w * h);
        // A bitmap cannot be deleted while selected into a context, so both are deselected before
        // the cleanup below.
        SelectObject(to, oldTo);
        SelectObject(from, oldFrom);
    }
    if (section)
        DeleteObject(section);
    if (from)
        DeleteDC(from);
    if (to)
        DeleteDC(to);
    return ok;
}

} // namespace

CTileSprites& CTileSprites::Instance()
{
    static CTileSprites sprites;
    return sprites;
}

CTileSprites::CTileSprites() : m_hDC(NULL)
{
}

CTileSprites::~CTileSprites()
{
    Clear();
    if (m_hDC)
        DeleteDC(m_hDC);
}

void CTileSprites::Clear()
{
    std::lock_guard<std::mutex> hold(m_lock);
    for (auto& s : m_sprites)
        DeleteObject(s.second.bitmap);
    m_sprites.clear();
}

const CTileSprites::Sprite* CTileSprites::Find(const Key& key)
{
    auto it = m_sprites.find(key);
    return it == m_sprites.end() ? nullptr : &it->second;
}

const CTileSprites::Sprite* CTileSprites::MakeBody(const Key& key, HBITMAP body, int w, int h)
{
    std::vector<DWORD> picture, mask;
    // The mask is read from x = w on, so a body narrower than 2 * w gives no sprite and nothing is
    // drawn.
    if (!ReadPixels(body, 0, 0, w, h, &picture) || !ReadPixels(body, w, 0, w, h, &mask))
        return nullptr;
    DWORD* bits;
    HBITMAP section = NewSection(w, h, &bits);
    if (!section)
        return nullptr;
    for (size_t i = 0; i < picture.size(); ++i)
    {
        // The mask's blue channel weighs the background; the picture gets the rest.
        DWORD a = 255 - (mask[i] & 0xFF);
        DWORD p = picture[i];
        DWORD r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255,
              b = (p & 0xFF) * a / 255;
        // AlphaBlend expects colours already multiplied by alpha. A mask value of 55 gives a =
        // 200, and a red of 128 is stored as 128 * 200 / 255 = 100.
        bits[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    GdiFlush();
    // Map entries do not move when others are added, so the returned pointer holds until Clear.
    // Both makers run only after Find missed, so no bitmap handle is overwritten here. A failure
    // stores nothing and is tried again at the next draw.
    return &(m_sprites[key] = Sprite{section, w, h});
}

const CTileSprites::Sprite* CTileSprites::MakeCell(const Key& key, Gdiplus::Bitmap* image, int sx,
                                                   int sy, int sw, int sh)
{
    if (sx < 0 || sy < 0 || sx + sw > (int)image->GetWidth() || sy + sh > (int)image->GetHeight())
        return nullptr;
    Gdiplus::BitmapData data;
    Gdiplus::Rect area(sx, sy, sw, sh);
    // GDI+ converts to premultiplied pixels here, whatever format the image has.
    if (image->LockBits(&area, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) !=
        Gdiplus::Ok)
        return nullptr;
    DWORD* bits;
    HBITMAP section = NewSection(sw, sh, &bits);
    if (section)
    {
        // Copied row by row because the locked rows are Stride bytes apart, which need not equal
        // sw * 4.
        for (int y = 0; y < sh; ++y)
            memcpy(bits + (size_t)y * sw, (const BYTE*)data.Scan0 + (size_t)y * data.Stride,
                   (size_t)sw * 4);
        GdiFlush();
    }
    // Unlocked before the section is checked, so the failing path releases the image too.
    image->UnlockBits(&data);
    if (!section)
        return nullptr;
    return &(m_sprites[key] = Sprite{section, sw, sh});
}

BOOL CTileSprites::Blit(HDC hdc, int x, int y, int w, int h, const Sprite* sprite)
{
    if (!m_hDC)
    {
        HDC screen = GetDC(NULL);
        m_hDC = CreateCompatibleDC(screen);
        ReleaseDC(NULL, screen);
        if (!m_hDC)
            return FALSE;
    }
    // The sprite is selected only for the blend; left in m_hDC, it could not be deleted by Clear.
    HGDIOBJ old = SelectObject(m_hDC, sprite->bitmap);
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    BOOL ok = AlphaBlend(hdc, x, y, w, h, m_hDC, 0, 0, sprite->w, sprite->h, blend);
    SelectObject(m_hDC, old);
    return ok;
}

BOOL CTileSprites::DrawBody(HDC hdc, int x, int y, int w, int h, HBITMAP body)
{
    if (!hdc || !body || w <= 0 || h <= 0)
        return FALSE;
    std::lock_guard<std::mutex> hold(m_lock);
    Key key(body, 0, 0, w, h);
    const Sprite* s = Find(key);
    if (!s)
        s = MakeBody(key, body, w, h);
    return s ? Blit(hdc, x, y, w, h, s) : FALSE;
}

BOOL CTileSprites::DrawCell(HDC hdc, int x, int y, int w, int h, Gdiplus::Bitmap* image, int sx,
                            int sy, int sw, int sh)
{
    if (!hdc || !image || w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
        return FALSE;
    std::lock_guard<std::mutex> hold(m_lock);
    // The target size is not part of the key: one cell drawn at several sizes shares a sprite,
    // which AlphaBlend stretches.
    Key key(image, sx, sy, sw, sh);
    const Sprite* s = Find(key);
    if (!s)
        s = MakeCell(key, image, sx, sy, sw, sh);
    return s ? Blit(hdc, x, y, w, h, s) : FALSE;
}
