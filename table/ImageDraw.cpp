/*
 * Measures GDI+ bitmaps and draws them whole, stretched or in part. Drawing ends either in
 * DrawImagePartStretched, which reads the source image, or in DrawImagePart, which prefers a
 * stored copy of the rectangle. The copies sit in one locked map keyed by bitmap address and
 * rectangle; PartOf fills it and ForgetImageParts empties it for one image, which must happen
 * before that bitmap is deleted.
 */
#include "table/ImageDraw.h"

#include <objidl.h>
#include <gdiplus.h>

#include "core/image/DibHelpers.h"

#include <limits.h>

#include <map>
#include <mutex>
#include <tuple>

int ImageWidth(Gdiplus::Bitmap* image)
{
    return image ? (int)image->GetWidth() : 0;
}

int ImageHeight(Gdiplus::Bitmap* image)
{
    return image ? (int)image->GetHeight() : 0;
}

BOOL DrawImageAt(Gdiplus::Graphics* g, Gdiplus::Bitmap* image, int x, int y)
{
    if (!image)
        return FALSE;
    int w = ImageWidth(image), h = ImageHeight(image);
    return DrawImagePartStretched(g, image, x, y, w, h, 0, 0, w, h);
}

BOOL DrawImageStretched(Gdiplus::Graphics* g, Gdiplus::Bitmap* image, int x, int y, int w, int h)
{
    if (!image)
        return FALSE;
    return DrawImagePartStretched(g, image, x, y, w, h, 0, 0, ImageWidth(image),
                                  ImageHeight(image));
}

namespace
{
// The image comes first in the order, so the parts of one image are neighbours in the map;
// ForgetImageParts relies on this.
struct PartKey
{
    Gdiplus::Bitmap* image;
    int x, y, w, h;
    bool operator<(const PartKey& o) const
    {
        return std::tie(image, x, y, w, h) < std::tie(o.image, o.x, o.y, o.w, o.h);
    }
};

// The copies of parts drawn so far (the animation thread draws tiles, the GUI thread buttons
// and the clock): one lock around the map.
std::mutex g_partLock;
std::map<PartKey, Gdiplus::Bitmap*>& Parts()
{
    // Allocated with new, so no destructor runs on the map at exit, when GDI+ may already be shut
    // down.
    static std::map<PartKey, Gdiplus::Bitmap*>* parts = new std::map<PartKey, Gdiplus::Bitmap*>();
    return *parts;
}

// The copy of (sx, sy, sw, sh), made once; NULL when the part is the whole image, lies outside
// it, or cannot be copied (the caller then draws from the image itself).
Gdiplus::Bitmap* PartOf(Gdiplus::Bitmap* image, int sx, int sy, int sw, int sh)
{
    const int iw = ImageWidth(image), ih = ImageHeight(image);
    if (sx < 0 || sy < 0 || sx + sw > iw || sy + sh > ih || (sw == iw && sh == ih))
        return NULL;
    // The lock covers the map, not the drawing that follows. An image's parts must not be
    // forgotten while another thread is still drawing one of them.
    std::lock_guard<std::mutex> hold(g_partLock);
    const PartKey key = {image, sx, sy, sw, sh};
    std::map<PartKey, Gdiplus::Bitmap*>& parts = Parts();
    std::map<PartKey, Gdiplus::Bitmap*>::iterator found = parts.find(key);
    if (found != parts.end())
        return found->second;
    Gdiplus::Bitmap* copy = image->Clone(sx, sy, sw, sh, image->GetPixelFormat());
    if (copy && copy->GetLastStatus() != Gdiplus::Ok)
    {
        delete copy;
        copy = NULL;
    }
    // A failed copy is not stored, so the next draw of that part tries again.
    if (copy)
        parts[key] = copy;
    return copy;
}
} // namespace

BOOL DrawImagePart(Gdiplus::Graphics* g, Gdiplus::Bitmap* image, int x, int y, int sx, int sy,
                   int sw, int sh)
{
    if (!g || !image || sw <= 0 || sh <= 0)
        return FALSE;
    if (Gdiplus::Bitmap* part = PartOf(image, sx, sy, sw, sh))
    {
        Gdiplus::Rect dest(x, y, sw, sh);
        return g->DrawImage(part, dest, 0, 0, sw, sh, Gdiplus::UnitPixel) == Gdiplus::Ok;
    }
    return DrawImagePartStretched(g, image, x, y, sw, sh, sx, sy, sw, sh);
}

void ForgetImageParts(Gdiplus::Bitmap* image)
{
    if (!image)
        return;
    std::lock_guard<std::mutex> hold(g_partLock);
    std::map<PartKey, Gdiplus::Bitmap*>& parts = Parts();
    // INT_MIN in every field sorts before any real part, so this finds the image's first entry.
    std::map<PartKey, Gdiplus::Bitmap*>::iterator it = parts.lower_bound({image, INT_MIN, INT_MIN, INT_MIN, INT_MIN});
    while (it != parts.end() && it->first.image == image)
    {
        delete it->second;
        it = parts.erase(it);
    }
}

BOOL DrawImagePartStretched(Gdiplus::Graphics* g, Gdiplus::Bitmap* image, int x, int y, int w,
                            int h, int sx, int sy, int sw, int sh)
{
    if (!g || !image || w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
        return FALSE;
    Gdiplus::Rect dest(x, y, w, h);
    return g->DrawImage(image, dest, sx, sy, sw, sh, Gdiplus::UnitPixel) == Gdiplus::Ok;
}

SIZE BitmapSize(HBITMAP bitmap)
{
    int w = 0, h = 0;
    // A failed query may leave the sizes half set, so both are zeroed.
    if (!GetBitmapSize(bitmap, &w, &h))
        w = h = 0;
    SIZE size = {w, h};
    return size;
}
