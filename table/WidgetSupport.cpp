/*
 * Gives the small table windows their shared lookups and an off-screen image. A window makes its
 * image, may fill it from a table layer with CopyLayer, and OnPaint then copies it to the screen.
 * CMemImage owns its context and bitmap and releases them together.
 */
#include "table/WidgetSupport.h"

#include "core/text/Log.h"
#include "table/FrameServices.h"
#include "table/TableView.h"

namespace
{
// The layer contexts are kept by the back buffer for its own passes; these two readers reach
// them through a member pointer formed in a derived class's scope.
struct LayerReader : CTableView
{
    // The member pointer applies to a plain CTableView, so no cast is needed and no LayerReader
    // object has to exist.
    static HDC Background(CTableView* view) { return view->*(&LayerReader::m_hBackgroundDC); }
    static HDC Middle(CTableView* view) { return view->*(&LayerReader::m_hMiddleDC); }
};
} // namespace

HDC GetTableBackgroundLayer(CTableView* view)
{
    return view ? LayerReader::Background(view) : NULL;
}

HDC GetTableMiddleLayer(CTableView* view)
{
    return view ? LayerReader::Middle(view) : NULL;
}

BEGIN_MESSAGE_MAP(CMemImageWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CGameTheme* FrameTheme()
{
    return GetFrameServices() ? GetFrameServices()->GetTheme() : NULL;
}

CAnimTable* FrameAnimTable()
{
    return GetFrameServices() ? GetFrameServices()->GetTableView() : NULL;
}

AppSettings* FrameSettings()
{
    return GetFrameServices() ? GetFrameServices()->GetSettings() : NULL;
}

int FrameSkinBack()
{
    AppSettings* settings = FrameSettings();
    return settings ? (int)settings->SkinBack : 0;
}

BOOL CMemImage::Make(int width, int height)
{
    // Drops the earlier image first, so Make can be called again for a new size.
    Free();
    HDC screen = ::GetDC(NULL);
    dc = CreateCompatibleDC(screen);
    // Made from the screen context, because a fresh memory context holds a monochrome bitmap and
    // would yield another one.
    bitmap = (width > 0 && height > 0) ? CreateCompatibleBitmap(screen, width, height) : NULL;
    ::ReleaseDC(NULL, screen);
    if (!dc || !bitmap)
    {
        Free();
        return FALSE;
    }
    old = SelectObject(dc, bitmap);
    size = CSize(width, height);
    return TRUE;
}

void CMemImage::Free()
{
    if (dc)
    {
        // The original bitmap goes back in first, since ours cannot be deleted while selected.
        if (old)
            SelectObject(dc, old);
        DeleteDC(dc);
    }
    if (bitmap)
        DeleteObject(bitmap);
    dc = NULL;
    bitmap = NULL;
    old = NULL;
    size = CSize(0, 0);
}

CMemImageWnd::CMemImageWnd()
{
}

CMemImageWnd::~CMemImageWnd()
{
}

void CMemImageWnd::FreeImage()
{
    m_image.Free();
}

BOOL CMemImageWnd::MakeImage(int width, int height, const char* logText)
{
    if (!m_image.Make(width, height))
    {
        g_Log.Log(logText, width, height);
        return FALSE;
    }
    return TRUE;
}

BOOL CMemImageWnd::CopyLayer(HDC layer, int width, int height)
{
    if (!layer || !m_image.dc)
        return FALSE;
    // Maps the window's client origin into its parent's client area: a child at (120, 40) copies
    // the layer from (120, 40) on.
    POINT at = {0, 0};
    ::MapWindowPoints(m_hWnd, ::GetParent(m_hWnd), &at, 1);
    return BitBlt(m_image.dc, 0, 0, width, height, layer, at.x, at.y, SRCCOPY);
}

void CMemImageWnd::OnPaint()
{
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even without an image, so the window is validated and not asked
    // to paint endlessly.
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (m_image.dc)
        BitBlt(dc, 0, 0, m_image.size.cx, m_image.size.cy, m_image.dc, 0, 0, SRCCOPY);
    ::EndPaint(m_hWnd, &ps);
}

BOOL CMemImageWnd::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased, which avoids a flash before OnPaint covers it.
    return TRUE;
}
