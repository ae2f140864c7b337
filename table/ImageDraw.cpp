#include "table/ImageDraw.h"

#include <objidl.h>
#include <gdiplus.h>

#include "core/image/DibHelpers.h"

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

BOOL DrawImagePart(Gdiplus::Graphics* g, Gdiplus::Bitmap* image, int x, int y, int sx, int sy,
                   int sw, int sh)
{
    return DrawImagePartStretched(g, image, x, y, sw, sh, sx, sy, sw, sh);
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
    if (!GetBitmapSize(bitmap, &w, &h))
        w = h = 0;
    SIZE size = {w, h};
    return size;
}
