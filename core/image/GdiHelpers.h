// Blits that copy, stretch or colour-key a device context or a bitmap into a target rectangle,
// alpha blending of two device-context areas, and size and pixel queries.
#pragma once

#include "afxwin.h"

// Declares free functions over GDI objects; the signatures carry no state from one call to the
// next. The blits share one parameter order: target, target rectangle, source, then the source
// area. The source is either a device context or a bitmap. Plain blits take just a source origin,
// while the stretching ones take a whole source rectangle, so the two sizes may differ.
// Colour-keyed blits have no raster operation, and their key arrives as a colour or as the
// position of a pixel.
BOOL BltFromDC(CDC* target, const RECT* rect, CDC* source, const POINT* origin, DWORD rop);
BOOL BltFromBitmap(CDC* target, const RECT* rect, CBitmap* bitmap, const POINT* origin, DWORD rop);
BOOL StretchFromDC(CDC* target, const RECT* rect, CDC* source, const RECT* srcRect, DWORD rop);
BOOL StretchFromBitmap(CDC* target, const RECT* rect, CBitmap* bitmap, const RECT* srcRect,
                       DWORD rop);
BOOL TransparentBltFromDC(CDC* target, const RECT* rect, CDC* source, const POINT* origin,
                          const COLORREF* key);
// Takes the key as a point, so the caller need not know the colour value.
BOOL TransparentBltFromDCAt(CDC* target, const RECT* rect, CDC* source, const POINT* origin,
                            const POINT* keyPixel);
BOOL TransparentBltFromBitmap(CDC* target, const RECT* rect, CBitmap* bitmap, const POINT* origin,
                              const COLORREF* key);
BOOL TransparentBltFromBitmapAt(CDC* target, const RECT* rect, CBitmap* bitmap, const POINT* origin,
                                const POINT* keyPixel);
BOOL StretchTransparentFromDC(CDC* target, const RECT* rect, CDC* source, const RECT* srcRect,
                              const COLORREF* key);
BOOL StretchTransparentFromDCAt(CDC* target, const RECT* rect, CDC* source, const RECT* srcRect,
                                const POINT* keyPixel);
BOOL StretchTransparentFromBitmap(CDC* target, const RECT* rect, CBitmap* bitmap,
                                  const RECT* srcRect, const COLORREF* key);
BOOL StretchTransparentFromBitmapAt(CDC* target, const RECT* rect, CBitmap* bitmap,
                                    const RECT* srcRect, const POINT* keyPixel);
// One width and height serve both areas; the source adds just its corner, so there is no scaling
// to ask for.
BOOL AlphaBlendDC(HDC target, int x, int y, int width, int height, HDC source, int sx, int sy,
                  int percent);
BOOL AlphaBlendDCKeyed(HDC target, int x, int y, int width, int height, HDC source, int sx, int sy,
                       int percent, DWORD key);
// Takes the target area as a RECT, where AlphaBlendDC takes corner and size apart.
BOOL AlphaBlendRect(HDC target, const RECT* rect, HDC source, const POINT* pt, int percent);
BOOL AlphaBlendRectKeyed(HDC target, const RECT* rect, HDC source, const POINT* pt, int percent,
                         DWORD key);
HBITMAP CreateDib32(HDC hdc, int width, int height, BITMAPINFOHEADER* header, void** bits);
SIZE GetBitmapDimensions(CBitmap* bitmap);
SIZE GetBitmapInfoSize(const BITMAP* bm);
COLORREF GetBitmapPixel(CBitmap* bitmap, const POINT* pt);
