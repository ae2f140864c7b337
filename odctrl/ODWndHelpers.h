// Small window helpers the library's controls share: class registration, the default and the
// inherited font, and painting the parent's pixels back.
#pragma once
#include "afxwin.h"

class CODBkSnapshot;

// Registers a window class of the module once: DefWindowProc, the arrow cursor and the
// background brush value given (button face by default, 0 for none). A class that cannot be
// registered is logged with the caller's name and throws the resource exception
// (CResourceException*), as a failed AfxRegisterWndClass does.
void ODRegisterWindowClass(const char* name, UINT style, const char* caller,
                           INT_PTR brush = COLOR_BTNFACE + 1);

// The library's default font description: 12-pixel "宋体", GB2312.
void ODDefaultLogFont(LOGFONT* lf);
// The font of the nearest dialog ancestor that has one, else the parent's; FALSE when neither
// has a font (out is then the system's icon-title font).
BOOL ODFindInheritedFont(HWND hWnd, LOGFONT* out);

// Paints the parent's pixels under rect (client coordinates of hWnd) from the snapshot,
// taking it from the parent on the first call.
void ODPaintParentPixels(CODBkSnapshot& snapshot, CDC* dc, HWND hWnd, const RECT* rect);
