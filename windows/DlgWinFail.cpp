/*
 * Shows a theme picture in a shaped popup, drawn into a memory bitmap and copied from there at
 * each paint. OnCreate takes shape and size from the picture and sets the bitmap up, Render
 * refills it, and OnDestroy takes it apart. The link commands are passed on to the frame services
 * when these exist.
 */
#include "windows/DlgWinFail.h"

#include "core/text/Log.h"
#include "table/FrameServices.h"
#include "table/AnimTable.h"
#include "table/GameTheme.h"
#include "table/WidgetSupport.h"
#include "windows/WindowDrawing.h"

namespace
{
CGameTheme* Theme()
{
    return GetFrameServices() ? GetFrameServices()->GetTheme() : NULL;
}

HBITMAP Background()
{
    CGameTheme* theme = Theme();
    return theme ? theme->m_sExchangeBmpInfo.hbmpWnd : NULL;
}
} // namespace

BEGIN_MESSAGE_MAP(CDlgWinFail, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_RBUTTONDOWN()
ON_COMMAND(189, OnLinkA)
ON_COMMAND(190, OnServerLink)
ON_COMMAND(191, OnLinkB)
END_MESSAGE_MAP()

CDlgWinFail::CDlgWinFail(CWnd* owner) : m_pOwner(owner), m_hOldBmp(NULL)
{
    m_size.cx = m_size.cy = 0;
}

CDlgWinFail::~CDlgWinFail()
{
    if (m_hWnd != NULL)
        DestroyWindow();
}

BOOL CDlgWinFail::CreateWnd()
{
    return CreateEx(0, AfxRegisterWndClass(0), "ExchangeWnd", WS_POPUP, 0, 0, 10, 10,
                    m_pOwner ? m_pOwner->GetSafeHwnd() : NULL, NULL);
}

int CDlgWinFail::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
    {
        g_Log.Log("【CDlgWinFail::OnCreate】call CWnd::OnCreate() failed");
        return -1;
    }
    HBITMAP bg = Background();
    if (CGameTheme* theme = Theme())
    {
        CAnimTableLock hold(FrameAnimTable());
        theme->SetWindowRgnFromBitmap(m_hWnd, bg, 20, RGB(255, 0, 255));
    }
    // The size is taken only here; ApplyTheme redraws the content but keeps this size, shape and
    // bitmap.
    m_size = BitmapSize(bg);
    MoveWindow(0, 0, m_size.cx, m_size.cy, FALSE);
    if (m_pOwner && m_pOwner->GetSafeHwnd())
        CenterWindow(m_pOwner);
    CClientDC screen(NULL);
    // Returning -1 makes window creation fail, so CreateWnd returns FALSE.
    if (!m_memDC.CreateCompatibleDC(&screen) ||
        !m_bmp.CreateCompatibleBitmap(&screen, m_size.cx, m_size.cy))
        return -1;
    m_hOldBmp = m_memDC.SelectObject(static_cast<HGDIOBJ>(m_bmp.GetSafeHandle()));
    Render();
    return 0;
}

void CDlgWinFail::OnDestroy()
{
    if (m_hOldBmp)
    {
        // GDI does not delete a bitmap properly while a DC holds it, so the first bitmap goes back
        // in before either is deleted.
        m_memDC.SelectObject(m_hOldBmp);
        m_hOldBmp = NULL;
    }
    m_bmp.DeleteObject();
    m_memDC.DeleteDC();
    CWnd::OnDestroy();
}

void CDlgWinFail::Render()
{
    CGameTheme* theme = Theme();
    HBITMAP bg = Background();
    // When something is missing, the bitmap keeps what it held before.
    if (!theme || !theme->m_hMemDC || !bg || !m_memDC.GetSafeHdc())
        return;
    CAnimTableLock hold(FrameAnimTable());
    theme->BltBitmap(m_memDC.GetSafeHdc(), 0, 0, m_size.cx, m_size.cy, bg, 0, 0, SRCCOPY);
}

// The argument is not used: Render asks the frame services for the theme, so they must already
// hold the new one.
void CDlgWinFail::ApplyTheme(CGameTheme*)
{
    Render();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CDlgWinFail::ShowWnd()
{
    Render();
    ShowWindow(SW_SHOW);
}

void CDlgWinFail::OnPaint()
{
    CPaintDC dc(this);
    if (m_memDC.GetSafeHdc())
        dc.BitBlt(0, 0, m_size.cx, m_size.cy, &m_memDC, 0, 0, SRCCOPY);
}

void CDlgWinFail::OnRButtonDown(UINT, CPoint)
{
    // Only hides the window; it and its bitmap stay ready for ShowWnd.
    ShowWindow(SW_HIDE);
}

void CDlgWinFail::OnLinkA()
{
    if (GetFrameServices())
        GetFrameServices()->OpenLinkA();
}

void CDlgWinFail::OnServerLink()
{
    if (GetFrameServices())
        GetFrameServices()->OpenServerLink();
}

void CDlgWinFail::OnLinkB()
{
    if (GetFrameServices())
        GetFrameServices()->OpenLinkB();
}
