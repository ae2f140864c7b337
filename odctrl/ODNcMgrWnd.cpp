/*
 * Draws a coloured frame line after the default non-client painting and holds a background picture
 * for later drawing. A theme message reaching DefWindowProc reloads the shared colour, copies it
 * into the window unless SetBorderColor has claimed it, and repaints. The image loaders hand their
 * bitmap to SetBkImage together with its ownership, and DrawBkImage turns the stored picture back
 * into a temporary bitmap for each draw. SetRedraw's flag is also checked by OnNcPaint, so it
 * holds back the frame as well as the client area.
 */
#include "ODNcMgrWnd.h"

#include <string.h>

#include "ODCtrl.h"
#include "SBContainerWnd.h"
#include "core/image/HMMemBitmap.h"
#include "core/image/ImageDecode.h"
#include "parts/ODDrawBuffer.h"

IMPLEMENT_DYNAMIC(CODNcMgrWnd, CWnd)

BEGIN_MESSAGE_MAP(CODNcMgrWnd, CWnd)
ON_WM_NCPAINT()
ON_WM_CREATE()
END_MESSAGE_MAP()

COLORREF CODNcMgrWnd::ColorBorder = 0xFF0000;

// The picture object lives as long as the window object, so methods use the pointer unchecked; "no
// picture" is a NULL from GetBits.
CODNcMgrWnd::CODNcMgrWnd()
    : m_crBorder(ColorBorder), m_bOwnColor(FALSE), m_bRedraw(TRUE), m_pBkImage(new CHMMemBitmap),
      m_nBkDrawMode(0)
{
}

CODNcMgrWnd::~CODNcMgrWnd()
{
    m_pBkImage->Destroy();
    delete m_pBkImage;
    if (m_hWnd)
        DestroyWindow();
}

void CODNcMgrWnd::LoadTheme()
{
    ColorBorder = ODGetColor("ODNcMgrWnd", "ColorBorder", ColorBorder);
}

void CODNcMgrWnd::ApplyTheme()
{
    if (!m_bOwnColor)
        m_crBorder = ColorBorder;
    // Posted, so the frame is redrawn from the message queue after the current call has returned.
    if (m_hWnd)
        PostMessage(WM_NCPAINT, 0, 0);
}

COLORREF CODNcMgrWnd::SetBorderColor(COLORREF color, BOOL redraw)
{
    COLORREF old = m_crBorder;
    // Set even if the colour is unchanged, so a later theme change leaves this window's colour
    // alone.
    m_bOwnColor = TRUE;
    if (color != m_crBorder)
    {
        m_crBorder = color;
        if (redraw)
            OnNcPaint();
    }
    return old;
}

void CODNcMgrWnd::SetRedraw(BOOL on)
{
    m_bRedraw = on;
    if (m_hWnd == NULL)
        return;
    SendMessage(WM_SETREDRAW, on, 0);
    // The permanent map yields just windows with their own C++ object, which the cast below relies
    // on.
    CWnd* parent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
    if (IsSBContainer(parent))
    {
        CSBContainerWnd* c = static_cast<CSBContainerWnd*>(parent);
        for (int which = 0; which < 2; ++which)
        {
            CWnd* bar = c->GetScrollBar(which);
            if (bar && bar->GetSafeHwnd())
                bar->SendMessage(WM_SETREDRAW, on, 0);
        }
    }
    if (on)
    {
        Invalidate(TRUE);
        UpdateWindow();
    }
}

BOOL CODNcMgrWnd::SetBkImage(BOOL owns, HBITMAP bitmap, int drawMode, BOOL redraw)
{
    // The old picture goes first, so a null bitmap clears the background and returns FALSE.
    m_pBkImage->Destroy();
    BOOL ok = bitmap ? m_pBkImage->CreateFromBitmap(bitmap) : FALSE;
    m_nBkDrawMode = drawMode;
    if (redraw && m_hWnd)
        Invalidate(TRUE);
    if (owns && bitmap)
        DeleteObject(bitmap);
    return ok;
}

BOOL CODNcMgrWnd::SetBkImageFromBitmapId(UINT id, int drawMode, BOOL redraw)
{
    HBITMAP bmp = static_cast<HBITMAP>(::LoadImageA(ODGetResourceHandle(), MAKEINTRESOURCEA(id),
                                                    IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    return SetBkImage(TRUE, bmp, drawMode, redraw);
}

BOOL CODNcMgrWnd::SetBkImageFromResource(UINT id, int drawMode, const char* typeName, int kind,
                                         WORD language, BOOL redraw)
{
    if (typeName == NULL)
        typeName = ODGetResTypeName(kind);
    // Returning here keeps the current picture, whereas a bitmap that fails to load as NULL clears
    // it.
    if (typeName == NULL)
        return FALSE;
    HBITMAP bmp = LoadImageBitmap(ODGetResourceHandle(), MAKEINTRESOURCEA(id), typeName, language);
    return SetBkImage(TRUE, bmp, drawMode, redraw);
}

BOOL CODNcMgrWnd::SetBkImageFromFile(const char* path, int drawMode, BOOL redraw)
{
    HBITMAP bmp = LoadImageBitmap(NULL, path, NULL, 0);
    return SetBkImage(TRUE, bmp, drawMode, redraw);
}

BOOL CODNcMgrWnd::HasBkImage() const
{
    return m_pBkImage->GetBits() != NULL;
}

void CODNcMgrWnd::DrawBkImage(CDC* dc, const RECT* rect)
{
    if (!HasBkImage() || dc == NULL || rect == NULL)
        return;
    HBITMAP bmp = m_pBkImage->CreateHBitmap();
    if (bmp == NULL)
        return;
    ODDrawBitmap(dc, rect, bmp, m_nBkDrawMode);
    DeleteObject(bmp);
}

BOOL CODNcMgrWnd::IsSBContainer(CWnd* wnd)
{
    if (wnd == NULL)
        return FALSE;
    const CRuntimeClass* rc = wnd->GetRuntimeClass();
    // Compares the exact class name, so a derived class with its own runtime name does not match.
    return rc && strcmp(rc->m_lpszClassName, "CSBContainerWnd") == 0;
}

void CODNcMgrWnd::OnNcPaint()
{
    if (m_hWnd == NULL || !IsWindowVisible() || !m_bRedraw)
        return;
    // Default painting runs first; otherwise it would cover the coloured line.
    Default();
    if ((GetStyle() & WS_BORDER) == 0)
        return;
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    int region = ::GetWindowRgn(m_hWnd, probe);
    DeleteObject(probe);
    // ERROR means the window has no region. A shaped window is skipped because a rectangle would
    // not follow its outline.
    if (region != ERROR)
        return;
    HDC hdc = ::GetWindowDC(m_hWnd);
    if (hdc == NULL)
        return;
    RECT wr;
    GetWindowRect(&wr);
    HPEN pen = CreatePen(PS_SOLID, 1, m_crBorder);
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
    // A window DC starts at the window's corner, so width and height suffice; the null brush
    // leaves the inside untouched.
    Rectangle(hdc, 0, 0, wr.right - wr.left, wr.bottom - wr.top);
    SelectObject(hdc, oldBrush);
    SelectObject(hdc, oldPen);
    DeleteObject(pen);
    ::ReleaseDC(m_hWnd, hdc);
}

int CODNcMgrWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    ApplyTheme();
    ODMarkWindow(m_hWnd, "ODNcMgrWnd", OD_MARK_NCMGRWND);
    return 0;
}

LRESULT CODNcMgrWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (ODIsThemeMsg(message, lParam))
    {
        LoadTheme();
        ApplyTheme();
        Invalidate(TRUE);
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}
