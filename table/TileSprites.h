// Premultiplied 32-bit copies of the theme's tile pictures, drawn with one AlphaBlend each.
//
// A tile is drawn many times a second: its body blended through its mask, its face cut from a
// face sheet, its gain mark. Blending through DIB copies and GDI+ per tile costs a fraction of
// a millisecond each time; these sprites are made once per picture and then cost one blit.
// Bodies are the theme's body bitmaps (picture in the left half, its mask in the right half,
// white keeping the background); cells are rectangles of the theme's GDI+ images.
//
// The sprites copy the theme's pictures, so they must be dropped whenever the theme replaces
// them: the table view drops them at every whole-table redraw (a theme switch and a new size
// both end with one), and Clear drops them at once. Safe from any thread (one lock).
#pragma once

#include <windows.h>

#include <map>
#include <mutex>
#include <tuple>

namespace Gdiplus
{
class Bitmap;
}

class CTileSprites
{
public:
    static CTileSprites& Instance();
    ~CTileSprites();

    void Clear();
    // The body bitmap's left w x h picture blended through its mask at (w, 0) into (x, y).
    BOOL DrawBody(HDC hdc, int x, int y, int w, int h, HBITMAP body);
    // The image's rectangle (sx, sy, sw, sh) over (x, y, w, h), with its alpha.
    BOOL DrawCell(HDC hdc, int x, int y, int w, int h, Gdiplus::Bitmap* image, int sx, int sy,
                  int sw, int sh);

private:
    CTileSprites();
    struct Sprite
    {
        HBITMAP bitmap;
        int w, h;
    };
    typedef std::tuple<const void*, int, int, int, int> Key;
    const Sprite* Find(const Key& key);
    const Sprite* MakeBody(const Key& key, HBITMAP body, int w, int h);
    const Sprite* MakeCell(const Key& key, Gdiplus::Bitmap* image, int sx, int sy, int sw, int sh);
    BOOL Blit(HDC hdc, int x, int y, int w, int h, const Sprite* sprite);

    std::mutex m_lock;
    std::map<Key, Sprite> m_sprites;
    HDC m_hDC;
};
