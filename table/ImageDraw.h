// Small GDI+ drawing helpers for the theme's images, in pixel units, doing nothing for a NULL
// image or graphics object. Each returns FALSE when nothing was drawn.
#pragma once

#include <windows.h>

namespace Gdiplus
{
class Bitmap;
class Graphics;
} // namespace Gdiplus

int ImageWidth(Gdiplus::Bitmap* image);
int ImageHeight(Gdiplus::Bitmap* image);
// The whole image at its own size.
BOOL DrawImageAt(Gdiplus::Graphics* g, Gdiplus::Bitmap* image, int x, int y);
// The whole image stretched over (x, y, w, h).
BOOL DrawImageStretched(Gdiplus::Graphics* g, Gdiplus::Bitmap* image, int x, int y, int w, int h);
// The source rectangle (sx, sy, sw, sh) at (x, y), its own size.
BOOL DrawImagePart(Gdiplus::Graphics* g, Gdiplus::Bitmap* image, int x, int y, int sx, int sy,
                   int sw, int sh);
// The source rectangle (sx, sy, sw, sh) stretched over (x, y, w, h).
BOOL DrawImagePartStretched(Gdiplus::Graphics* g, Gdiplus::Bitmap* image, int x, int y, int w,
                            int h, int sx, int sy, int sw, int sh);
// A bitmap's size from GDI (0, 0 for NULL).
SIZE BitmapSize(HBITMAP bitmap);
