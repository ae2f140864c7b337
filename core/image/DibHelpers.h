// DIB sections, packed DIBs, ".bmp" files, bitmap copies, blit helpers, the clipboard's bitmap
// and resource loaders shared by the image types and the windows.
#pragma once

#include <windows.h>
#include <commctrl.h>

class CDC;

// DIB sections (top-down) of 1, 2, 4, 8, 16 (RGB565 masks), 24 or 32 bits per pixel.
HBITMAP CreateDibSection(int width, int height, int bitsPerPixel, void** bits);
UINT GetDibPaletteEntryCount(const BITMAPINFOHEADER* header);
UINT GetDibPaletteSize(const BITMAPINFOHEADER* header);

// Packed DIBs and ".bmp" files.
HGLOBAL BitmapToPackedDib(HBITMAP hBitmap, DWORD compression, HPALETTE hPalette);
BOOL SaveDibFile(LPCSTR path, HGLOBAL hDib);
void FreeGlobal(HGLOBAL h);

// Checks a packed DIB (header, colour table or masks, rows) of the given size: header size,
// colour table, BI_BITFIELDS masks and rows must all lie inside. On success the outputs (each
// may be NULL) receive the row data and its length.
BOOL CheckPackedDib(const void* dib, UINT size, const BYTE** bits, UINT* bitsSize);
// Checks a whole ".bmp" file in memory the same way, with bfSize = size and bfOffBits inside.
BOOL CheckBmpFile(const void* data, UINT size);
// Makes a DIB section from a checked ".bmp" file in memory; NULL when it does not pass.
HBITMAP BmpFileToDibSection(const void* data, UINT size);

BOOL GetBitmapSize(HBITMAP hBitmap, int* width, int* height);
BOOL CopyBitmapToBitmap(HBITMAP hDst, HBITMAP hSrc, HPALETTE hPalette, const RECT* srcRect,
                        const RECT* dstRect);
HBITMAP LoadBitmapFromFile(HINSTANCE hInstance, LPCSTR path);

// Drawing.
BOOL DrawBitmap(HDC hdc, HBITMAP hBitmap, int x, int y);
BOOL DrawBitmapStretched(HDC hdc, HBITMAP hBitmap, RECT dst);
void DrawBitmapInRect(HDC hdc, const RECT* dst, HBITMAP hBitmap, int style, const RECT* src,
                      int unused);
void DrawBitmapInRect(CDC* pDC, const RECT* dst, HBITMAP hBitmap, int style, const RECT* src,
                      int unused);
// The name the windows use for DrawBitmapInRect.
void DrawBitmapToRect(CDC* pDC, const RECT* dst, HBITMAP hBitmap, int style, const RECT* src,
                      int unused);
BOOL DrawBitmapTransparent(HBITMAP hBitmap, COLORREF key, int mode, HDC hdc, int x, int y, int cx,
                           int cy, BOOL grey);
void DrawGreyMasked(HDC target, int x, int y, int cx, int cy, HDC source);
void DrawGreyMasked(CDC* target, int x, int y, int cx, int cy, CDC* source);

// Clipboard.
BOOL SetClipboardBitmap(HBITMAP hBitmap);
HBITMAP GetClipboardBitmap();

// Resources and lists.
UINT LoadDialogTemplate(void** out, HMODULE hModule, LPCSTR name);
UINT LoadStringOrDialog(void** out, HMODULE hModule, LPCSTR name, BOOL isString, WORD language);
HCURSOR LoadAniCursor(WORD id);
HIMAGELIST CreateImageListFromStrip(HBITMAP hStrip, int cellWidth, COLORREF maskColor,
                                    BOOL maskFromPixel);
