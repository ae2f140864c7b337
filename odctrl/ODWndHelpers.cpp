/*
 * Supplies controls with a window class, a LOGFONT taken from preset values or from an ancestor
 * window, and the parent's pixels beneath them. Nothing is kept here between calls; the pixel
 * snapshot is passed in by the caller. A failed class registration throws, while a missing font
 * falls back to a system one.
 */
#include "ODWndHelpers.h"

#include <string.h>

#include "core/text/Log.h"
#include "parts/ODDrawBuffer.h"

void ODRegisterWindowClass(const char* name, UINT style, const char* caller, INT_PTR brush)
{
    WNDCLASSA wc;
    HINSTANCE inst = AfxGetInstanceHandle();
    // A class already known under this name is left as it is, so a later call with another style
    // or brush has no effect.
    if (::GetClassInfoA(inst, name, &wc))
        return;
    memset(&wc, 0, sizeof(wc));
    wc.style = style;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = inst;
    wc.hCursor = ::LoadCursor(NULL, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(brush);
    wc.lpszClassName = name;
    if (!::RegisterClassA(&wc))
    {
        g_Log.Log("【%s】窗口类%s注册失败(%lu)", caller, name, ::GetLastError());
        AfxThrowResourceException();
    }
}

void ODDefaultLogFont(LOGFONT* lf)
{
    memset(lf, 0, sizeof(*lf));
    lf->lfHeight = -12;
    lf->lfWeight = 400;
    lf->lfCharSet = 134;
    lf->lfOutPrecision = 3;
    lf->lfClipPrecision = 2;
    lf->lfQuality = 1;
    lf->lfPitchAndFamily = 2;
    lstrcpyA(lf->lfFaceName, "宋体");
}

BOOL ODFindInheritedFont(HWND hWnd, LOGFONT* out)
{
    HWND parent = hWnd ? ::GetParent(hWnd) : NULL;
    HFONT font = NULL;
    for (HWND w = parent; w && font == NULL; w = ::GetParent(w))
    {
        char cls[16];
        ::GetClassNameA(w, cls, sizeof(cls));
        // A dialog that returns no font does not end the search; the loop goes on to its parent.
        if (strcmp(cls, "#32770") == 0)
            font = reinterpret_cast<HFONT>(::SendMessage(w, WM_GETFONT, 0, 0));
    }
    if (font == NULL && parent)
        font = reinterpret_cast<HFONT>(::SendMessage(parent, WM_GETFONT, 0, 0));
    if (font && ::GetObject(font, sizeof(*out), out))
        return TRUE;
    SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof(*out), out, 0);
    return FALSE;
}

void ODPaintParentPixels(CODBkSnapshot& snapshot, CDC* dc, HWND hWnd, const RECT* rect)
{
    HWND parent = ::GetParent(hWnd);
    if (parent == NULL || rect == NULL)
        return;
    // For a control at (100, 50) in its parent's client area, a rect starting at (0, 0) gives the
    // source point (100, 50).
    RECT inParent = *rect;
    ::MapWindowPoints(hWnd, parent, reinterpret_cast<POINT*>(&inParent), 2);
    HDC pdc = ::GetDC(parent);
    POINT at = {inParent.left, inParent.top};
    snapshot.Paint(dc, CDC::FromHandle(pdc), rect, &at);
    ::ReleaseDC(parent, pdc);
}
