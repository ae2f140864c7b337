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
// The source rectangle (sx, sy, sw, sh) at (x, y), its own size. A part smaller than its image
// (a cell of a strip) is drawn from a copy of that part made at its first draw: GDI+ prepares
// the whole source image at each draw, so a cell drawn from a large strip costs the whole strip
// (a tile face from the face sheet some fifteen times the cell's own cost).
BOOL DrawImagePart(Gdiplus::Graphics* g, Gdiplus::Bitmap* image, int x, int y, int sx, int sy,
                   int sw, int sh);
// Drops the copies made of an image's parts: whoever deletes a picture drawn by parts calls it
// first (a new picture may take the old one's address).
void ForgetImageParts(Gdiplus::Bitmap* image);
// The source rectangle (sx, sy, sw, sh) stretched over (x, y, w, h).
BOOL DrawImagePartStretched(Gdiplus::Graphics* g, Gdiplus::Bitmap* image, int x, int y, int w,
                            int h, int sx, int sy, int sw, int sh);
// A bitmap's size from GDI (0, 0 for NULL).
SIZE BitmapSize(HBITMAP bitmap);
