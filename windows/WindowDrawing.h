// Drawing helpers shared by the table windows: theme pictures copied through a DC of their
// own (never the theme's shared memory DC, so no lock is needed), text cells, countdown
// digits and the result pictures. Every helper draws nothing for a missing theme or picture.
#pragma once

#include <windows.h>

#include "table/ImageDraw.h" // BitmapSize

class CGameTheme;

// Copies the bitmap (w or h 0: its own size) to (x, y); FALSE when there is nothing to draw.
BOOL DrawThemeBitmap(CGameTheme* theme, HDC dc, HBITMAP bitmap, int x, int y, int w = 0, int h = 0,
                     int sx = 0, int sy = 0);
// The same with magenta (0xFF00FF) left out.
BOOL DrawThemeBitmapKeyed(HDC dc, HBITMAP bitmap, int x, int y, int w = 0, int h = 0, int sx = 0,
                          int sy = 0);
void FillSolid(HDC dc, int x, int y, int w, int h, COLORREF colour);
// One line of text in a cell, vertically centred; align DT_LEFT, DT_CENTER or DT_RIGHT.
void DrawCell(HDC dc, const char* text, int x, int y, int w, int h, COLORREF colour, UINT align);
// A digit of the theme's digit strip at (x, y): cells of w x h, digit d at x = w * d.
void DrawDigit(CGameTheme* theme, HDC dc, int digit, int x, int y, int w, int h);
// The win-type picture by the win flags: a self-drawn win or any other win.
void DrawWinTypeImage(CGameTheme* theme, HDC dc, int flags, int x, int y);
int WinTypeImageWidth(CGameTheme* theme, int flags);
// The draw picture centred in a window of that width (nothing without one).
void DrawDrawImage(CGameTheme* theme, HDC dc, int windowWidth, int y);
// The text colour of the skin scheme (the settings' SkinBack): 0-2 their own, any other the
// fourth.
COLORREF SkinSchemeTextColour(int scheme);
// The colour a picked row is underlaid with in the skin scheme (the score window's selection
// bar, the highlighted item of a skinned list): never the pictures' key colour.
COLORREF SkinSchemeSelectionColour(int scheme);
// The region of a bitmap's rectangle less the key-coloured pixels within corner pixels of two
// edges (the corner squares); NULL for no bitmap. The caller owns it.
HRGN CornerRegionFromBitmap(HBITMAP bitmap, int corner, COLORREF key);

// A window's shape taken from its background picture with CornerRegionFromBitmap, built and
// set only when the window, the picture or its size changes: the result and score windows
// redraw every second, and their shape changes only with the theme. Reset() after a re-skin
// (a new picture may reuse a freed handle).
class CWindowShape
{
public:
    void Apply(HWND window, HBITMAP bitmap, int corner, COLORREF key);
    void Reset();

private:
    HWND m_hWnd = NULL;
    HBITMAP m_hBitmap = NULL;
    SIZE m_size = {0, 0};
};
