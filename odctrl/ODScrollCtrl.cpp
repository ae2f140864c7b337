/*
 * Implements a window that scrolls a surface larger than itself, with the sizes kept in device
 * pixels and the positions kept in the scroll bars. Bar access goes through a small set of
 * wrappers that pick either the bars of a surrounding container or the window's own native bars,
 * so the rest of the code need not know which is in use. Setting sizes or resizing the window
 * leads to UpdateBars, which decides which bars are needed and sets their range and page. Scroll
 * messages and the wheel end in OnScrollBy, which clamps and stores the new position. OnPaint then
 * reads that position back and shifts the drawing origin before it calls OnDraw.
 */
#include "ODScrollCtrl.h"

#include <stdlib.h>

#include "ODCtrl.h"
#include "ODWndHelpers.h"
#include "ODScrollBarCtrl.h"
#include "SBContainerWnd.h"
#include "core/text/Log.h"
#include "odctrl/parts/ODMemDC.h"

IMPLEMENT_DYNAMIC(CODScrollCtrl, CODNcMgrWnd)

BEGIN_MESSAGE_MAP(CODScrollCtrl, CODNcMgrWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_MBUTTONDOWN()
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace
{
// The value -2 marks the setting as unread, because -1 is already taken: it is what
// WHEEL_PAGESCROLL becomes when cast to int.
int g_nWheelLines = -2; // not read yet
} // namespace

// Map mode 0 stands for no sizes set yet. Elsewhere only values above 0 are used as real mapping
// modes, and -1 means scale to fit, where nothing scrolls.
CODScrollCtrl::CODScrollCtrl()
    : m_bPaint(TRUE), m_bScrollWindow(TRUE), m_pAnchor(NULL),
      m_nMapMode(0), m_totalLog{0, 0}, m_totalDev{0, 0}, m_pageDev{0, 0}, m_lineDev{0, 0},
      m_bInsideUpdate(FALSE)
{
    ODRegisterWindowClass("ODScrollCtrl", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                          "CODScrollCtrl::CODScrollCtrl");
}

CODScrollCtrl::~CODScrollCtrl()
{
    // The anchor window is owned by this object: its window is destroyed first, then the C++
    // object is deleted.
    if (m_pAnchor)
    {
        m_pAnchor->DestroyWindow();
        delete m_pAnchor;
    }
    // Done here and not left to the base destructor, so that messages sent during destruction
    // still find this class's handlers. Those of a derived class are already gone by now.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CODScrollCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(GetWindowClassName(), NULL, style, rect, parent, id);
}

int CODScrollCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    return CODNcMgrWnd::OnCreate(lpCreateStruct);
}

// Looks the parent up afresh on each call, so a change of parent takes effect at once.
// FromHandlePermanent finds only windows that already have a lasting CWnd object and never creates
// a temporary one, which the cast below could not use. NULL means the native bars apply.
CSBContainerWnd* CODScrollCtrl::GetContainer()
{
    if (m_hWnd == NULL)
        return NULL;
    CWnd* parent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
    return IsSBContainer(parent) ? static_cast<CSBContainerWnd*>(parent) : NULL;
}

void CODScrollCtrl::SetRedraw(BOOL on)
{
    // The container's bars are windows of their own, so turning drawing off for this window does
    // not reach them and they must be told separately.
    CODNcMgrWnd::SetRedraw(on);
    if (CSBContainerWnd* c = GetContainer())
        c->SetBarsRedraw(on);
}

CODScrollBarCtrl* CODScrollCtrl::GetScrollBarCtrl(int which)
{
    CSBContainerWnd* c = GetContainer();
    return c ? c->GetScrollBar(which) : NULL;
}

// Draws nothing by default. OnPaint calls it with a buffer whose origin already follows the scroll
// position, so drawing code uses surface coordinates and must not subtract the position again.
void CODScrollCtrl::OnDraw(CDC*)
{
}

int CODScrollCtrl::GetScrollPos(int which)
{
    if (CSBContainerWnd* c = GetContainer())
        return c->GetScrollPos(which);
    return ::GetScrollPos(m_hWnd, which);
}

int CODScrollCtrl::SetScrollPos(int which, int pos, BOOL redraw)
{
    // A redraw request counts only while drawing is on for the window. The other setters below
    // apply the same rule.
    redraw = redraw && m_bRedraw;
    if (CSBContainerWnd* c = GetContainer())
        return c->SetScrollPos(which, pos, redraw);
    return ::SetScrollPos(m_hWnd, which, pos, redraw);
}

void CODScrollCtrl::GetScrollRange(int which, int* minimum, int* maximum)
{
    if (CSBContainerWnd* c = GetContainer())
        c->GetScrollRange(which, minimum, maximum);
    else
        ::GetScrollRange(m_hWnd, which, minimum, maximum);
}

void CODScrollCtrl::SetScrollRange(int which, int minimum, int maximum, BOOL redraw)
{
    redraw = redraw && m_bRedraw;
    if (CSBContainerWnd* c = GetContainer())
        c->SetScrollRange(which, minimum, maximum, redraw);
    else
        ::SetScrollRange(m_hWnd, which, minimum, maximum, redraw);
}

BOOL CODScrollCtrl::GetScrollInfo(int which, SCROLLINFO* info)
{
    if (info == NULL)
        return FALSE;
    // The container answers according to the caller's fMask, so the caller must set it beforehand.
    if (CSBContainerWnd* c = GetContainer())
        return c->GetScrollInfo(which, info, info->fMask);
    // The native path overwrites the caller's size and mask and fetches all fields, whatever was
    // asked for.
    info->cbSize = sizeof(SCROLLINFO);
    info->fMask = SIF_ALL;
    return ::GetScrollInfo(m_hWnd, which, info);
}

// The caller must pass a valid info with fMask set; unlike GetScrollInfo there is no NULL check.
// The native path also writes cbSize into the caller's structure.
BOOL CODScrollCtrl::SetScrollInfo(int which, SCROLLINFO* info, BOOL redraw)
{
    redraw = redraw && m_bRedraw;
    if (CSBContainerWnd* c = GetContainer())
        return c->SetScrollInfo(which, info, redraw);
    info->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(m_hWnd, which, info, redraw);
    // The native call returns the thumb position, where 0 is a normal value, so it is not passed
    // on as a success flag.
    return TRUE;
}

void CODScrollCtrl::ShowScrollBar(int which, BOOL show)
{
    if (CSBContainerWnd* c = GetContainer())
        c->ShowScrollBar(which == SB_BOTH ? 3 : which, show);
    else
        ::ShowScrollBar(m_hWnd, which, show);
}

BOOL CODScrollCtrl::EnableScrollBar(int which, UINT flags)
{
    if (CSBContainerWnd* c = GetContainer())
        return ::EnableScrollBar(c->GetSafeHwnd(), which, flags);
    return ::EnableScrollBar(m_hWnd, which, flags);
}

int CODScrollCtrl::GetScrollLimit(int which)
{
    int minimum = 0, maximum = 0;
    GetScrollRange(which, &minimum, &maximum);
    SCROLLINFO si = {sizeof(si), SIF_PAGE, 0, 0, 0, 0, 0};
    // The range maximum is inclusive and the page covers part of it, so the last reachable
    // position is maximum - (page - 1). With a surface of 1000 pixels and a page of 300 the bar
    // holds 999 and 300, and the limit is 999 - 299 = 700. A page of 0 takes nothing off.
    if (GetScrollInfo(which, &si))
        maximum -= (si.nPage > 0 ? static_cast<int>(si.nPage) - 1 : 0);
    return maximum;
}

int CODScrollCtrl::GetBarThickness(int which)
{
    if (CSBContainerWnd* c = GetContainer())
        return which == SB_HORZ ? c->GetHorzBarHeight() : c->GetVertBarWidth();
    return which == SB_HORZ ? GetSystemMetrics(SM_CYHSCROLL) : GetSystemMetrics(SM_CXVSCROLL);
}

void CODScrollCtrl::GetScrollBarSizes(SIZE* size)
{
    size->cx = size->cy = 0;
    if (GetContainer())
        return; // the container's bars are controls beside the window
    // With WS_BORDER one pixel is taken off each thickness, so a 17 pixel bar counts as 16.
    int border = (GetStyle() & WS_BORDER) ? 1 : 0;
    size->cx = GetBarThickness(SB_VERT) - border;
    size->cy = GetBarThickness(SB_HORZ) - border;
}

BOOL CODScrollCtrl::BarExists(int which)
{
    if (CSBContainerWnd* c = GetContainer())
    {
        // A container may have no bar object for this direction, or one whose window is not
        // created yet; both count as no bar, as does a hidden one.
        CODScrollBarCtrl* bar = c->GetScrollBar(which);
        return bar && bar->GetSafeHwnd() && bar->IsShown();
    }
    return (GetStyle() & (which == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) != 0;
}

// Converts the three logical sizes to device pixels once, so that scrolling can work in pixels
// throughout. The logical total is kept as well, because OnSize hands it back to SetScaleToFitSize
// in scale-to-fit mode.
void CODScrollCtrl::SetScrollSizes(int mapMode, SIZE total, SIZE page, SIZE line)
{
    int oldMode = m_nMapMode;
    m_nMapMode = mapMode;
    m_totalLog = total;
    HDC screen = ::GetDC(NULL);
    ::SetMapMode(screen, mapMode > 0 ? mapMode : MM_TEXT);
    POINT pts[3] = {{total.cx, total.cy}, {page.cx, page.cy}, {line.cx, line.cy}};
    ::LPtoDP(screen, pts, 3);
    ::ReleaseDC(NULL, screen);
    // In the metric and English mapping modes the y axis points up, so positive logical heights
    // convert to negative device values. Sizes must be positive for the comparisons with the
    // client area.
    m_totalDev.cx = abs(pts[0].x);
    m_totalDev.cy = abs(pts[0].y);
    m_pageDev.cx = abs(pts[1].x);
    m_pageDev.cy = abs(pts[1].y);
    m_lineDev.cx = abs(pts[2].x);
    m_lineDev.cy = abs(pts[2].y);
    // Missing page and line sizes are derived in this order, since the line default depends on the
    // page. A total of 2000 pixels gives a page of 200 and a line of 20. A given size that
    // converts to 0 pixels is replaced too.
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalDev.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalDev.cy / 10;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0)
        m_lineDev.cy = m_pageDev.cy / 10;
    // Before the window exists the sizes are just stored; the first OnSize then sets up the bars
    // from them.
    if (m_hWnd)
    {
        UpdateBars();
        if (oldMode != mapMode)
            Invalidate(TRUE);
    }
}

void CODScrollCtrl::CalcWindowRect(RECT* clientRect, UINT adjustType)
{
    if (clientRect == NULL)
        return;
    // The value 1 is CWnd::adjustOutside, the request to make room for the scroll bars too. For
    // other requests just the frame is added, and the client edge is left out of it.
    if (adjustType != 1)
    {
        ::AdjustWindowRectEx(clientRect, GetStyle(), FALSE, GetExStyle() & ~WS_EX_CLIENTEDGE);
        return;
    }
    ::AdjustWindowRectEx(clientRect, 0, FALSE, GetExStyle());
    // A scaled surface fits the window, so no room for bars is added.
    if (m_nMapMode == -1)
        return;
    // The bars a window of this size needs for the total size (none in a scroll container,
    // whose bars lie beside the window).
    LONG cx = clientRect->right - clientRect->left, cy = clientRect->bottom - clientRect->top;
    SIZE bars;
    GetScrollBarSizes(&bars);
    // The axes cross over here: a surface that is too wide needs the horizontal bar, which takes
    // height, and one that is too tall needs the vertical bar, which takes width.
    if (m_totalDev.cx > cx)
        clientRect->bottom += bars.cy;
    if (m_totalDev.cy > cy)
        clientRect->right += bars.cx;
}

// Fills the client area beyond the surface as two strips that do not overlap. For a client of 800
// x 600 and a surface of 500 x 400, the right strip runs from x 500 to 800 over the full height,
// and the lower one covers x 0 to 500 from y 400 to 600. The brush is only borrowed.
void CODScrollCtrl::FillOutsideRect(CDC* dc, CBrush* brush)
{
    if (dc == NULL || brush == NULL || m_hWnd == NULL)
        return;
    RECT client;
    GetClientRect(&client);
    RECT right = client;
    right.left = m_totalDev.cx;
    if (!::IsRectEmpty(&right))
        ::FillRect(dc->GetSafeHdc(), &right, static_cast<HBRUSH>(brush->GetSafeHandle()));
    RECT below = client;
    below.right = m_totalDev.cx < client.right ? m_totalDev.cx : client.right;
    below.top = m_totalDev.cy;
    if (!::IsRectEmpty(&below))
        ::FillRect(dc->GetSafeHdc(), &below, static_cast<HBRUSH>(brush->GetSafeHandle()));
}

void CODScrollCtrl::ResizeParentToFit(BOOL shrinkOnly)
{
    // In scale-to-fit mode the device total was taken from the client area itself, so there is no
    // natural size to fit the frame to.
    if (m_hWnd == NULL || m_nMapMode == -1)
        return;
    CWnd* frame = GetTopLevelParent();
    if (frame == NULL || frame == this || frame->GetSafeHwnd() == NULL)
        return;
    // The client area as it would be without the window's own bars.
    RECT client, frameRect;
    GetClientRect(&client);
    DWORD style = GetStyle();
    // A visible native bar has already been cut out of the client rectangle. Without adding it
    // back, the frame would be made too large by the bar's thickness.
    if (style & WS_VSCROLL)
        client.right += ::GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL)
        client.bottom += ::GetSystemMetrics(SM_CYHSCROLL);
    ::GetWindowRect(frame->GetSafeHwnd(), &frameRect);
    // The frame changes by the same amount the client area must change, so its borders and other
    // contents keep their size. For a surface of 500 x 400 in a client of 800 x 300 this gives
    // -300 and +100; with shrinkOnly the +100 becomes 0.
    LONG dx = m_totalDev.cx - client.right, dy = m_totalDev.cy - client.bottom;
    if (shrinkOnly)
    {
        if (dx > 0)
            dx = 0;
        if (dy > 0)
            dy = 0;
    }
    if (dx == 0 && dy == 0)
        return;
    ::SetWindowPos(frame->GetSafeHwnd(), NULL, 0, 0, frameRect.right - frameRect.left + dx,
                   frameRect.bottom - frameRect.top + dy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CODScrollCtrl::SetScaleToFitSize(SIZE total)
{
    m_nMapMode = -1;
    m_totalLog = total;
    if (m_hWnd == NULL)
        return;
    if (GetStyle() & (WS_HSCROLL | WS_VSCROLL))
    {
        // Positions go back to zero while the bars are still there, then the bars are hidden. The
        // client rectangle is read after that, so it includes the space they gave up.
        SetScrollPos(SB_HORZ, 0);
        SetScrollPos(SB_VERT, 0);
        ShowScrollBar(SB_BOTH, FALSE);
    }
    RECT c;
    GetClientRect(&c);
    // Taking the client size as the total leaves nothing to scroll, so UpdateBars normally finds
    // no bar necessary.
    m_totalDev.cx = c.right;
    m_totalDev.cy = c.bottom;
    UpdateBars();
    Invalidate(TRUE);
}

POINT CODScrollCtrl::GetDeviceScrollPosition()
{
    POINT p = {GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT)};
    return p;
}

// Gives the position in logical units. In mapping modes with y pointing up, a surface scrolled
// down reports a negative y, which is also the form ScrollToPosition expects.
POINT CODScrollCtrl::GetScrollPosition()
{
    if (m_nMapMode == -1)
        return POINT{0, 0};
    POINT p = GetDeviceScrollPosition();
    if (m_nMapMode > 0 && m_nMapMode != MM_TEXT)
    {
        HDC screen = ::GetDC(NULL);
        ::SetMapMode(screen, m_nMapMode);
        ::DPtoLP(screen, &p, 1);
        ::ReleaseDC(NULL, screen);
    }
    return p;
}

void CODScrollCtrl::ScrollToPosition(POINT pt)
{
    if (m_nMapMode > 0 && m_nMapMode != MM_TEXT)
    {
        HDC screen = ::GetDC(NULL);
        ::SetMapMode(screen, m_nMapMode);
        ::LPtoDP(screen, &pt, 1);
        ::ReleaseDC(NULL, screen);
    }
    // The limits are in device pixels, so clamping has to follow the conversion above.
    int xMax = GetScrollLimit(SB_HORZ), yMax = GetScrollLimit(SB_VERT);
    if (pt.x < 0)
        pt.x = 0;
    else if (pt.x > xMax)
        pt.x = xMax;
    if (pt.y < 0)
        pt.y = 0;
    else if (pt.y > yMax)
        pt.y = yMax;
    ScrollToDevicePosition(pt.x, pt.y);
}

void CODScrollCtrl::ScrollToDevicePosition(int x, int y)
{
    // Negative targets are ignored as a whole, not clamped; ScrollToPosition clamps before it
    // calls this.
    if (x < 0 || y < 0)
        return;
    int oldX = GetScrollPos(SB_HORZ), oldY = GetScrollPos(SB_VERT);
    SetScrollPos(SB_HORZ, x);
    SetScrollPos(SB_VERT, y);
    // The positions are read back because setting them may have clamped the values. The contents
    // then move by the distance really covered, not by the one requested.
    if (m_bScrollWindow)
        ScrollWindow(oldX - GetScrollPos(SB_HORZ), oldY - GetScrollPos(SB_VERT));
    Invalidate(FALSE);
}

void CODScrollCtrl::GetDeviceScrollSizes(int* mapMode, SIZE* total, SIZE* page, SIZE* line) const
{
    // Any of the output pointers may be NULL when the caller does not need that value.
    if (mapMode)
        *mapMode = m_nMapMode;
    if (total)
        *total = m_totalDev;
    if (page)
        *page = m_pageDev;
    if (line)
        *line = m_lineDev;
}

// Gives a tenth of the passed distance for each enabled axis and 0 for the other, so 200 x 150
// with both enabled becomes 20 x 15.
void CODScrollCtrl::GetWheelScrollDistance(SIZE distance, BOOL horz, BOOL vert, SIZE* out)
{
    out->cx = horz ? distance.cx / 10 : 0;
    out->cy = vert ? distance.cy / 10 : 0;
}

void CODScrollCtrl::UpdateBars()
{
    // Showing or hiding a native bar changes the client area and sends WM_SIZE, which leads back
    // here through OnSize. The flag stops that nested call from working on half-updated bars.
    if (m_bInsideUpdate || m_hWnd == NULL)
        return;
    m_bInsideUpdate = TRUE;
    RECT rect;
    GetClientRect(&rect);
    SIZE client = {rect.right, rect.bottom};
    SIZE bars;
    GetScrollBarSizes(&bars);
    BOOL measuringTrue = FALSE;
    HWND parent = ::GetParent(m_hWnd);
    RECT fill = rect;
    // A parent that answers WM_RECALCPARENT supplies the available area through the rectangle, and
    // that replaces the window's own client size. The rectangle is a local, so the message has to
    // be sent and not posted.
    if (parent &&
        ::SendMessage(parent, WM_RECALCPARENT, 0, reinterpret_cast<LPARAM>(&fill)))
    {
        client.cx = fill.right - fill.left;
        client.cy = fill.bottom - fill.top;
    }
    else if (!GetContainer())
    {
        // Bars that are showing have already reduced the client area. Adding them back gives the
        // size without bars, so the decision below does not depend on what happens to be visible
        // now.
        DWORD style = GetStyle();
        if (style & WS_VSCROLL)
            client.cx += bars.cx;
        if (style & WS_HSCROLL)
            client.cy += bars.cy;
        measuringTrue = TRUE;
        if (client.cx <= bars.cx && client.cy <= bars.cy)
        {
            if (rect.right > 0 && rect.bottom > 0)
                ShowScrollBar(SB_BOTH, FALSE);
            // The flag must be cleared on this early exit as well, or each later call would return
            // at once.
            m_bInsideUpdate = FALSE;
            return;
        }
    }
    SIZE range = {m_totalDev.cx - client.cx, m_totalDev.cy - client.cy};
    POINT pos = GetDeviceScrollPosition();
    BOOL needH = range.cx > 0, needV = range.cy > 0;
    if (!needH)
        pos.x = 0;
    else if (measuringTrue)
        range.cy += bars.cy;
    if (!needV)
        pos.y = 0;
    else
        range.cx += bars.cx;
    // The vertical bar takes width, so a surface that just fitted may now need the horizontal bar
    // too. Take native 17 pixel bars, a surface of 500 x 900 and an area of 500 x 400: the ranges
    // start at 0 and 500, the vertical bar raises the first to 17, and the horizontal bar raises
    // the second to 517. The page sizes become 483 and 383.
    if (needV && !needH && range.cx > 0)
    {
        needH = TRUE;
        range.cy += bars.cy;
    }
    // When the window grows, the old position can lie past the new end. A surface of 1000 pixels
    // at position 700 in a view enlarged from 300 to 600 moves back to 400.
    if (range.cx > 0 && pos.x >= range.cx)
        pos.x = range.cx;
    if (range.cy > 0 && pos.y >= range.cy)
        pos.y = range.cy;
    if (needH)
        client.cy -= bars.cy;
    if (needV)
        client.cx -= bars.cx;
    ScrollToDevicePosition(pos.x, pos.y);
    ShowScrollBar(SB_HORZ, needH);
    if (needH)
    {
        // The maximum is inclusive, hence the total less 1, and the page is the visible width
        // after the bars are taken off. SIF_POS is absent, so the position set just before is
        // kept.
        SCROLLINFO si = {
            sizeof(si), SIF_PAGE | SIF_RANGE, 0, m_totalDev.cx - 1, static_cast<UINT>(client.cx), 0,
            0};
        SetScrollInfo(SB_HORZ, &si, TRUE);
    }
    ShowScrollBar(SB_VERT, needV);
    if (needV)
    {
        SCROLLINFO si = {
            sizeof(si), SIF_PAGE | SIF_RANGE, 0, m_totalDev.cy - 1, static_cast<UINT>(client.cy), 0,
            0};
        SetScrollInfo(SB_VERT, &si, TRUE);
    }
    m_bInsideUpdate = FALSE;
}

void CODScrollCtrl::OnSize(UINT nType, int cx, int cy)
{
    (void)nType;
    (void)cx;
    (void)cy;
    // The default processing runs first, before the bars are recalculated for the new size.
    Default();
    if (m_nMapMode == -1)
        SetScaleToFitSize(m_totalLog);
    else
        UpdateBars();
}

void CODScrollCtrl::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (pScrollBar != NULL && ReflectLastMsg(pScrollBar->GetSafeHwnd()))
        return; // the scroll-bar control took it itself
    // The value 0xFF in the other half matches no case in OnScroll, so that axis stays where it
    // is. OnVScroll does the same with the halves swapped.
    OnScroll(MAKEWORD(nSBCode & 0xFF, 0xFF), nPos & 0xFFFF, TRUE);
}

void CODScrollCtrl::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (pScrollBar != NULL && ReflectLastMsg(pScrollBar->GetSafeHwnd()))
        return; // the scroll-bar control took it itself
    OnScroll(MAKEWORD(0xFF, nSBCode & 0xFF), nPos & 0xFFFF, TRUE);
}

BOOL CODScrollCtrl::OnScroll(UINT codes, UINT pos, BOOL doScroll)
{
    int x = GetScrollPos(SB_HORZ), y = GetScrollPos(SB_VERT);
    int ox = x, oy = y;
    // One routine serves both axes, since the left and right codes have the same values as up and
    // down. Codes without a case, such as SB_THUMBPOSITION and SB_ENDSCROLL, change nothing;
    // SB_THUMBTRACK has already followed the drag by then.
    auto apply = [&](int code, int& v, int line, int page)
    {
        switch (code)
        {
        case SB_LINEUP: v -= line; break;
        case SB_LINEDOWN: v += line; break;
        case SB_PAGEUP: v -= page; break;
        case SB_PAGEDOWN: v += page; break;
        case SB_THUMBTRACK: v = static_cast<int>(pos); break;
        case SB_TOP: v = 0; break;
        case SB_BOTTOM: v = 0x7FFFFFFF; break;
        default: break;
        }
    };
    apply(LOBYTE(codes), x, m_lineDev.cx, m_pageDev.cx);
    apply(HIBYTE(codes), y, m_lineDev.cy, m_pageDev.cy);
    // The difference is taken in 64 bits: SB_BOTTOM's large value is clamped afterwards.
    long long dx = static_cast<long long>(x) - ox, dy = static_cast<long long>(y) - oy;
    if (dx > 0x7FFFFFFF)
        dx = 0x7FFFFFFF;
    if (dy > 0x7FFFFFFF)
        dy = 0x7FFFFFFF;
    SIZE by = {static_cast<LONG>(dx), static_cast<LONG>(dy)};
    BOOL result = OnScrollBy(by, doScroll);
    if (doScroll)
    {
        if (!result)
            Invalidate(FALSE);
        // Paints at once instead of waiting for the message queue to empty, so the contents keep
        // up with a thumb being dragged.
        UpdateWindow();
    }
    return result;
}

// Moves by a distance in device pixels and returns whether the position changes. With doScroll
// FALSE nothing is moved, so it serves as a test. An axis without a bar is left alone.
BOOL CODScrollCtrl::OnScrollBy(SIZE size, BOOL doScroll)
{
    if (!BarExists(SB_HORZ))
        size.cx = 0;
    if (!BarExists(SB_VERT))
        size.cy = 0;
    int ox = GetScrollPos(SB_HORZ), oy = GetScrollPos(SB_VERT);
    // The 64-bit sum cannot overflow when a very large step is added, and the clamp then brings it
    // into range. From position 650 with a limit of 700, a step of 100 ends at 700.
    long long x = static_cast<long long>(ox) + size.cx, y = static_cast<long long>(oy) + size.cy;
    int xMax = GetScrollLimit(SB_HORZ), yMax = GetScrollLimit(SB_VERT);
    if (x < 0)
        x = 0;
    else if (x > xMax)
        x = xMax;
    if (y < 0)
        y = 0;
    else if (y > yMax)
        y = yMax;
    if (x == ox && y == oy)
        return FALSE;
    if (doScroll)
    {
        if (m_bScrollWindow)
            ScrollWindow(ox - static_cast<int>(x), oy - static_cast<int>(y));
        Invalidate(FALSE);
        // The new position must be stored before the caller runs UpdateWindow, because OnPaint
        // takes its origin from the bars.
        if (x != ox)
            SetScrollPos(SB_HORZ, static_cast<int>(x));
        if (y != oy)
            SetScrollPos(SB_VERT, static_cast<int>(y));
    }
    return TRUE;
}

BOOL CODScrollCtrl::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    (void)pt;
    if (nFlags & (MK_SHIFT | MK_CONTROL))
        return FALSE;
    // The wheel moves the vertical axis if that bar exists and turns to the horizontal one only
    // when it does not.
    BOOL hasH = BarExists(SB_HORZ), hasV = BarExists(SB_VERT);
    if (!hasH && !hasV)
        return FALSE;
    // Read on the first wheel message that finds a bar, then shared by all windows of this class
    // for the life of the process.
    if (g_nWheelLines == -2)
    {
        UINT lines = 3;
        if (SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0))
            g_nWheelLines = static_cast<int>(lines);
        else
            g_nWheelLines = 3;
    }
    int lines = g_nWheelLines;
    // Turning the wheel away from the user gives a positive delta and must lower the position,
    // hence the minus sign. One notch of 120 at 3 lines gives -3; with a line of 20 pixels that is
    // -60, or -50 if the page is only 50.
    int amount = MulDiv(-zDelta, lines, 120);
    // One page per notch for page scrolling, else the lines' height, at most a page.
    auto distance = [&](int page, int line)
    {
        if (lines == -1 || lines == static_cast<int>(WHEEL_PAGESCROLL))
            return zDelta > 0 ? -page : page;
        int d = amount * line;
        return d > page ? page : (d < -page ? -page : d);
    };
    BOOL result = hasV ? OnScrollBy(SIZE{0, distance(m_pageDev.cy, m_lineDev.cy)}, TRUE)
                       : OnScrollBy(SIZE{distance(m_pageDev.cx, m_lineDev.cx), 0}, TRUE);
    if (result)
        UpdateWindow();
    // Counts as handled even at the end of the range, so the message does not go on to a parent
    // window.
    return TRUE;
}

void CODScrollCtrl::OnMButtonDown(UINT nFlags, CPoint point)
{
    (void)point;
    if ((nFlags & (MK_SHIFT | MK_CONTROL)) || !GetSystemMetrics(SM_MOUSEWHEELPRESENT))
    {
        Default();
        return;
    }
    if (m_pAnchor)
    {
        m_pAnchor->DestroyWindow();
        delete m_pAnchor;
        // The pointer must be cleared after the delete, or the destructor would delete the anchor
        // a second time.
        m_pAnchor = NULL;
        return;
    }
    Default();
}

void CODScrollCtrl::OnPaint()
{
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even when nothing is to be drawn. Without them the update region
    // would stay invalid and WM_PAINT would keep arriving.
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    if (m_bPaint && m_bRedraw && IsWindowVisible())
    {
        POINT pos = GetDeviceScrollPosition();
        // The buffer uses the paint DC, so its scope has to end before EndPaint releases that DC.
        CODMemDC mem(CDC::FromHandle(hdc));
        RECT r;
        if (mem.GetSafeHdc() && ::GetClipBox(hdc, &r) != ERROR)
        {
            // The buffer shows the paint area; while OnDraw runs its logical origin follows
            // the scroll position, so OnDraw draws in surface coordinates.
            CPoint origin = mem.SetWindowOrg(r.left + pos.x, r.top + pos.y);
            OnDraw(&mem);
            // The origin is put back as soon as drawing is done, so the shift applies to OnDraw
            // alone. With a paint area starting at x 100 and a position of 300, the buffer's left
            // edge was surface x 400.
            mem.SetWindowOrg(origin.x, origin.y);
        }
    }
    ::EndPaint(m_hWnd, &ps);
}
