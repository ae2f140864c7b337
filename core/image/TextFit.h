// Wrapped, embossed and fitted three-dimensional text, and sliding windows off or onto the screen.
#pragma once

#include "afxwin.h"

BOOL DrawTextWrapped(HDC hdc, const char* text, int maxWidth, RECT* rect, BOOL measureOnly);
BOOL DrawEmbossedText(CDC* pDC, const RECT* rect, const char* text, BOOL grey);
void DrawFittedText3D(CDC* pDC, const char* text, const RECT* rect, COLORREF face,
                      const LOGFONT* font);
// Directions: 1 left, 2 right, 3 up, anything else down.
BOOL SlideWindowOut(HWND hwnd, int direction, const RECT* final, int duration);
BOOL SlideWindowIn(HWND hwnd, int direction, const RECT* final, int duration);
