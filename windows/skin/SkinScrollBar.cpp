/*
 * Keeps a scroll position within a page and a total, and shows it through a back bitmap. Geometry
 * sizes the arrows and thumb from the client area, UpdateThumbOffset turns the position into
 * pixels, Redraw composes the bar in the back bitmap, and OnPaint copies that to the window. The
 * mouse and timer handlers change the position through ScrollBy or SetPos, which keep thumb and
 * position in step, and then call Repaint. Create has to succeed before the bar can draw, and
 * SetScrollSize has to supply the sizes before a thumb appears.
 */
#include "windows/skin/SkinScrollBar.h"

#include "core/text/Log.h"
#include "windows/skin/ThemePictures.h"

namespace
{
const UINT_PTR kRepeatTimer = 1;
}

IMPLEMENT_DYNAMIC(CSkinScrollBar, CWnd)

BEGIN_MESSAGE_MAP(CSkinScrollBar, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_TIMER()
END_MESSAGE_MAP()

CSkinScrollBar::CSkinScrollBar(BOOL vertical)
    : m_pParent(NULL), m_bVertical(vertical), m_nPage(0), m_nTotal(0), m_nPressed(0), m_rcArrow1(),
      m_rcArrow2(), m_thumb(), m_nThumbOffset(0), m_nPos(0), m_nDragOffset(0), m_bTracking(FALSE),
      m_bRepeat(FALSE), m_nHover(0), m_hSkinDC(NULL), m_hBackDC(NULL), m_hBack(NULL),
      m_hOldBack(NULL)
{
}

CSkinScrollBar::~CSkinScrollBar()
{
    // The window has to go while the object is still a CSkinScrollBar, so that WM_DESTROY reaches
    // this class's OnDestroy, which frees the DCs and the back bitmap.
    if (m_hWnd)
        DestroyWindow();
}

HBITMAP CSkinScrollBar::Picture() const
{
    return GetThemeScrollBarPicture();
}

// Returns 1 when the bar is ready, -1 when a memory DC cannot be made, and 0 for a null parent or
// a failed window or bitmap.
int CSkinScrollBar::Create(CWnd* parent, const RECT& rect, UINT id)
{
    if (!parent)
        return 0;
    m_pParent = parent;
    if (!CWnd::Create(NULL, "", WS_CHILD | WS_VISIBLE, rect, parent, id))
        return 0;
    HDC screen = ::GetDC(NULL);
    m_hSkinDC = ::CreateCompatibleDC(screen);
    m_hBackDC = ::CreateCompatibleDC(screen);
    if (!m_hSkinDC || !m_hBackDC)
    {
        ::ReleaseDC(NULL, screen);
        g_Log.Log("CreateCompatibleDC Error!");
        return -1;
    }
    // Made from the screen DC because a new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with that would lose the colours.
    m_hBack = ::CreateCompatibleBitmap(screen, rect.right - rect.left, rect.bottom - rect.top);
    ::ReleaseDC(NULL, screen);
    if (!m_hBack)
    {
        g_Log.Log("CreateCompatibleBitmap Error!");
        return 0;
    }
    m_hOldBack = ::SelectObject(m_hBackDC, m_hBack);
    Geometry();
    Redraw();
    return 1;
}

int CSkinScrollBar::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    return CWnd::OnCreate(lpCreateStruct);
}

void CSkinScrollBar::OnDestroy()
{
    ::KillTimer(m_hWnd, kRepeatTimer);
    if (m_hBackDC)
    {
        // The back bitmap must leave the DC before it is deleted below, since GDI does not delete
        // a bitmap that is still selected.
        if (m_hOldBack)
            ::SelectObject(m_hBackDC, m_hOldBack);
        ::DeleteDC(m_hBackDC);
        m_hBackDC = NULL;
    }
    if (m_hBack)
    {
        ::DeleteObject(m_hBack);
        m_hBack = NULL;
    }
    if (m_hSkinDC)
    {
        ::DeleteDC(m_hSkinDC);
        m_hSkinDC = NULL;
    }
    CWnd::OnDestroy();
}

int CSkinScrollBar::Thickness() const
{
    RECT c;
    ::GetClientRect(m_hWnd, &c);
    return m_bVertical ? c.right : c.bottom;
}

// The pixels the thumb can travel: the bar's length less two square arrows and the thumb. A
// vertical bar 16 wide and 200 high with a thumb of 42 leaves 200 - 32 - 42 = 126.
int CSkinScrollBar::FreeTrack() const
{
    RECT c;
    ::GetClientRect(m_hWnd, &c);
    int s = Thickness();
    int along = m_bVertical ? c.bottom : c.right;
    return along - 2 * s - GetThumbLength();
}

void CSkinScrollBar::Geometry()
{
    if (!m_hWnd)
        return;
    RECT c;
    ::GetClientRect(m_hWnd, &c);
    int W = c.right, H = c.bottom;
    // A zero size means no thumb. It stays so when the page covers the total or when the two
    // arrows leave no track between them.
    m_thumb.cx = m_thumb.cy = 0;
    if (m_bVertical)
    {
        SetRect(&m_rcArrow1, 0, 0, W, W);
        SetRect(&m_rcArrow2, 0, H - W, W, H);
        if (m_nTotal > 0 && m_nPage < m_nTotal && 2 * W < H)
        {
            // The thumb takes the page's share of the track: with 16 by 200 pixels, page 10 and
            // total 40, 168 * 10 / 40 = 42. The product is 64-bit so that large totals do not
            // overflow, and a tiny share is raised to 2 pixels.
            long long len = (long long)(H - 2 * W) * m_nPage / m_nTotal;
            m_thumb.cx = W;
            m_thumb.cy = len < 2 ? 2 : (int)len;
        }
    }
    else
    {
        SetRect(&m_rcArrow1, 0, 0, H, H);
        SetRect(&m_rcArrow2, W - H, 0, W, H);
        if (m_nTotal > 0 && m_nPage < m_nTotal && 2 * H < W)
        {
            long long len = (long long)(W - 2 * H) * m_nPage / m_nTotal;
            m_thumb.cy = H;
            m_thumb.cx = len < 2 ? 2 : (int)len;
        }
    }
    UpdateThumbOffset();
}

void CSkinScrollBar::UpdateThumbOffset()
{
    int range = m_nTotal - m_nPage;
    int free = FreeTrack();
    // Besides covering the cases where the thumb cannot move, this keeps the division below from
    // meeting a zero range.
    if (m_nTotal == 0 || GetThumbLength() == 0 || range <= 0 || free <= 0)
    {
        m_nThumbOffset = 0;
        return;
    }
    // Scales the position range onto the free track: position 15 of a range of 30 with 126 free
    // pixels gives offset 63. OnMouseMove does the reverse while dragging.
    m_nThumbOffset = (int)((long long)free * m_nPos / range);
}

RECT CSkinScrollBar::GetPartRect(int part) const
{
    RECT r = {0, 0, 0, 0};
    int s = Thickness();
    RECT c;
    ::GetClientRect(m_hWnd, &c);
    int along = m_bVertical ? c.bottom : c.right;
    int len = GetThumbLength();
    // Without a thumb this is 0, so parts 2 to 4 become empty rectangles and PartAt cannot hit
    // them; the arrows still respond.
    int across = m_bVertical ? m_thumb.cx : m_thumb.cy;
    int a0 = 0, a1 = 0;
    switch (part)
    {
    case 1: return m_rcArrow1;
    case 5: return m_rcArrow2;
    case 2:
        a0 = s;
        a1 = s + m_nThumbOffset;
        break;
    case 3:
        a0 = s + m_nThumbOffset;
        a1 = a0 + len;
        break;
    case 4:
        // The three middle parts share their edges. With thickness 16, offset 63 and thumb 42 on a
        // length of 200, they span 16-79, 79-121 and 121-184.
        a0 = s + m_nThumbOffset + len;
        a1 = along - s;
        break;
    default: return r;
    }
    if (m_bVertical)
        SetRect(&r, 0, a0, across, a1);
    else
        SetRect(&r, a0, 0, a1, across);
    return r;
}

int CSkinScrollBar::PartAt(POINT p, bool arrowsAndThumbOnly) const
{
    static const int all[] = {1, 2, 3, 4, 5};
    // Hovering uses this shorter list because Redraw has no separate look for the track under the
    // mouse.
    static const int some[] = {1, 3, 5};
    const int* parts = arrowsAndThumbOnly ? some : all;
    int n = arrowsAndThumbOnly ? 3 : 5;
    for (int i = 0; i < n; ++i)
    {
        RECT r = GetPartRect(parts[i]);
        if (::PtInRect(&r, p))
            return parts[i];
    }
    return 0;
}

void CSkinScrollBar::SetScrollSize(int page, int total)
{
    if (page <= 0 || total <= 0)
        return;
    m_nPage = page;
    m_nTotal = total;
    Geometry();
    // The old position may lie beyond the new range, so the bar starts again at 0.
    SetPos(0, FALSE);
    Redraw();
}

// Clamps to 0 up to total less page and moves the thumb, without telling the parent. With redraw
// FALSE neither the back bitmap nor the window changes, so the caller has to repaint.
void CSkinScrollBar::SetPos(int pos, BOOL redraw)
{
    int maxPos = m_nTotal - m_nPage;
    if (maxPos < 0)
        maxPos = 0;
    if (pos > maxPos)
        pos = maxPos;
    if (pos < 0)
        pos = 0;
    m_nPos = pos;
    UpdateThumbOffset();
    if (redraw)
    {
        Redraw();
        ::RedrawWindow(m_hWnd, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
}

// Moves by delta within the range and posts the new position to the parent. A min or max of 0
// means no such limit; a negative min, or a min above a nonzero max, makes the call do nothing.
void CSkinScrollBar::ScrollBy(int delta, BOOL redraw, int min, int max)
{
    if (min != 0 && (min < 0 || (max != 0 && min > max)))
        return;
    int pos = m_nPos + delta;
    if (min != 0 && pos < min)
        pos = min;
    if (max != 0 && pos > max)
        pos = max;
    int maxPos = m_nTotal - m_nPage;
    if (pos > maxPos)
        pos = maxPos;
    // This check comes last because the upper bound is negative when the page is larger than the
    // total.
    if (pos < 0)
        pos = 0;
    if (m_pParent && m_pParent->GetSafeHwnd() && delta != 0)
        ::PostMessageA(m_pParent->GetSafeHwnd(), WM_SKINSCROLL, (WPARAM)pos, 0);
    SetPos(pos, redraw);
}

void CSkinScrollBar::Redraw()
{
    if (!m_hBackDC || !m_hWnd)
        return;
    RECT c;
    ::GetClientRect(m_hWnd, &c);
    int s = Thickness();
    int along = m_bVertical ? c.bottom : c.right;
    if (s <= 0)
        return; // no cells of no thickness: the track's loop would never end
    HBITMAP picture = Picture();
    // The theme's picture is selected only for the length of this call, as a bitmap can be in just
    // one DC at a time.
    HGDIOBJ old = ::SelectObject(m_hSkinDC, picture);
    int col0 = m_bVertical ? 0 : 4;
    auto cell = [&](int dx, int dy, int w, int h, int col, int row, int ox, int oy)
    {
        if (w <= 0 || h <= 0)
            return;
        ::BitBlt(m_hBackDC, dx, dy, w, h, m_hSkinDC, col * s + ox, row * s + oy, SRCCOPY);
    };
    auto put = [&](int a, int len, int col, int row, int from)
    {
        // along-axis copy of len pixels from offset 'from' inside the cell
        if (m_bVertical)
            cell(0, a, s, len, col, row, 0, from);
        else
            cell(a, 0, len, s, col, row, from, 0);
    };
    // 1. The track between the arrows.
    for (int a = s; a < along - s; a += s)
    {
        // The last piece is cut so that it stops at the second arrow: on a length of 200 with
        // cells of 16, the piece at 176 is 8 long.
        int len = along - s - a < s ? along - s - a : s;
        put(a, len, col0 + 3, 0, 0);
    }
    // 2. The arrows.
    auto rowOf = [&](int part) { return m_nPressed == part ? 2 : (m_nHover == part ? 1 : 0); };
    // In rowOf the pressed look wins over the hover look when both apply to the same part.
    put(0, s, col0 + 0, rowOf(1), 0);
    put(along - s, s, col0 + 1, rowOf(5), 0);
    // 3. The thumb: caps at both ends, slices between them.
    int len = GetThumbLength();
    if (len > 0)
    {
        int row = rowOf(3);
        int top = s + m_nThumbOffset, end = top + len;
        int half = s / 2 > 0 ? s / 2 : 1;
        if (m_bVertical)
        {
            // The cell's upper half at the top, its lower half at the end, and 4-row slices
            // of the lower half's start between them, the last moved up onto the lower cap.
            int capT = half < len ? half : len;
            put(top, capT, col0 + 2, row, 0);
            // On a thumb shorter than two half cells the lower cap gets what the upper one left:
            // with half 8 and length 10 the caps are 8 and 2.
            int capB = half < len - capT ? half : len - capT;
            int from = half + 4 <= s ? half : 0;
            for (int a = top + capT; a < end - capB; a += 4)
            {
                // The last slice is pulled back so that it ends at the lower cap. For a thumb from
                // 79 to 121 with caps of 8, the slice at 111 moves to 109 and covers 109-113.
                int at = a + 4 > end - capB ? end - capB - 4 : a;
                if (at < top)
                    at = top;
                put(at, end - capB - at < 4 ? end - capB - at : 4, col0 + 2, row, from);
            }
            if (capB > 0)
                put(end - capB, capB, col0 + 2, row, s - capB);
        }
        else
        {
            // The cell's first s columns at the left, slices s/2 wide taken 5 columns into
            // the cell after them, and the last slice, from the cell's right half, moved left
            // to end at the thumb's end.
            int capL = s < len ? s : len;
            put(top, capL, col0 + 2, row, 0);
            int capR = half < len ? half : len;
            int from = 5 + half <= s ? 5 : 0;
            // A slice may run past the start of the right cap, but by less than half a cell, and
            // the cap drawn next covers it. With cells of 16 and a thumb of 42, the slice at 32
            // reaches 40 and the cap fills 34-42.
            for (int a = top + capL; a < end - capR; a += half)
                put(a, half, col0 + 2, row, from);
            put(end - capR, capR, col0 + 2, row, s - capR);
        }
    }
    ::SelectObject(m_hSkinDC, old);
}

void CSkinScrollBar::Repaint()
{
    Redraw();
    ::RedrawWindow(m_hWnd, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CSkinScrollBar::OnPaint()
{
    PAINTSTRUCT ps;
    // BeginPaint is called even without a back DC, because it validates the update region;
    // otherwise WM_PAINT would keep coming.
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT c;
    ::GetClientRect(m_hWnd, &c);
    if (m_hBackDC)
        ::BitBlt(dc, 0, 0, c.right, c.bottom, m_hBackDC, 0, 0, SRCCOPY);
    ::EndPaint(m_hWnd, &ps);
}

BOOL CSkinScrollBar::OnEraseBkgnd(CDC*)
{
    // Reporting the background as erased avoids a flicker before OnPaint copies the finished bar.
    return TRUE;
}

void CSkinScrollBar::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    Geometry();
}

// Arrows step by 1 and the track by 3, whatever the page size. The ScrollBy calls pass FALSE
// because the single Repaint at the end shows both the new position and the pressed look.
void CSkinScrollBar::Press(POINT p)
{
    m_nPressed = 0;
    m_nDragOffset = 0;
    m_nPressed = PartAt(p, false);
    int s = Thickness();
    switch (m_nPressed)
    {
    case 1: ScrollBy(-1, FALSE, 0, 0); break;
    case 2: ScrollBy(-3, FALSE, 0, 0); break;
    // Remembers where inside the thumb it was grabbed, so that it does not jump when the drag
    // begins: a press at 90 with thickness 16 and offset 63 gives 11.
    case 3: m_nDragOffset = (m_bVertical ? p.y : p.x) - s - m_nThumbOffset; break;
    case 4: ScrollBy(3, FALSE, 0, 0); break;
    case 5: ScrollBy(1, FALSE, 0, 0); break;
    }
    // Tested after the first step, so an arrow press that has just reached its end starts no
    // timer.
    if ((m_nPressed == 1 && m_nPos > 0) || (m_nPressed == 5 && m_nPos + m_nPage < m_nTotal))
    {
        m_bRepeat = TRUE;
        ::SetTimer(m_hWnd, kRepeatTimer, 250, NULL);
    }
    Repaint();
}

void CSkinScrollBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    POINT p = {point.x, point.y};
    Press(p);
    CWnd::OnLButtonDown(nFlags, point);
}

// Windows sends the second press of a quick pair as a double click, so it must act as a press too,
// or fast clicking on an arrow would lose steps.
void CSkinScrollBar::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    POINT p = {point.x, point.y};
    Press(p);
    CWnd::OnLButtonDblClk(nFlags, point);
}

void CSkinScrollBar::StopRepeat()
{
    m_bRepeat = FALSE;
    ::KillTimer(m_hWnd, kRepeatTimer);
}

void CSkinScrollBar::OnLButtonUp(UINT nFlags, CPoint point)
{
    m_nPressed = 0;
    StopRepeat();
    Repaint();
    CWnd::OnLButtonUp(nFlags, point);
}

void CSkinScrollBar::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bTracking)
    {
        // A leave request is used up once WM_MOUSELEAVE arrives, so OnMouseLeave clears
        // m_bTracking and the next move asks again.
        TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE | TME_HOVER, m_hWnd, 1};
        ::TrackMouseEvent(&tme);
        m_bTracking = TRUE;
    }
    POINT p = {point.x, point.y};
    int hover = PartAt(p, true);
    if (hover != m_nHover)
    {
        m_nHover = hover;
        Repaint();
    }
    if (m_nPressed == 3)
    {
        int free = FreeTrack();
        int range = m_nTotal - m_nPage;
        // A thumb as long as the track has nowhere to go.
        if (free > 0 && range > 0)
        {
            int along = m_bVertical ? p.y : p.x;
            // Turns the thumb's wanted offset back into a position: grabbed at 11 and dragged to
            // 100 with thickness 16, range 30 and 126 free pixels, it gives 73 * 30 / 126 = 17.
            int pos = (int)((long long)(along - m_nDragOffset - Thickness()) * range / free);
            if (pos != m_nPos && pos >= 0 && pos <= range)
            {
                if (m_pParent && m_pParent->GetSafeHwnd())
                    ::PostMessageA(m_pParent->GetSafeHwnd(), WM_SKINSCROLL, (WPARAM)pos, 0);
                SetPos(pos, FALSE);
                Repaint();
            }
        }
    }
    CWnd::OnMouseMove(nFlags, point);
}

void CSkinScrollBar::OnMouseLeave()
{
    // The mouse is not captured, so a release outside the bar would not be seen here; leaving
    // therefore ends the press and the repeat.
    m_nPressed = 0;
    StopRepeat();
    m_nHover = 0;
    m_bTracking = FALSE;
    Repaint();
}

void CSkinScrollBar::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kRepeatTimer)
    {
        if (!::IsWindowVisible(m_hWnd))
        {
            ::KillTimer(m_hWnd, kRepeatTimer);
        }
        else if (!m_bRepeat)
        {
            ::KillTimer(m_hWnd, kRepeatTimer);
        }
        else
        {
            // True when the held arrow can go no further, and also when the pressed part is not an
            // arrow.
            auto atEnd = [&]()
            {
                return (m_nPressed == 1 && m_nPos == 0) ||
                       (m_nPressed == 5 && m_nPos + m_nPage >= m_nTotal) ||
                       (m_nPressed != 1 && m_nPressed != 5);
            };
            if (atEnd())
            {
                StopRepeat();
            }
            else
            {
                ScrollBy(m_nPressed == 1 ? -1 : 1, FALSE, 0, 0);
                // Checked again after the step, so that the timer stops at once on reaching the
                // end instead of one tick later.
                if (atEnd())
                    StopRepeat();
                Repaint();
            }
        }
    }
    CWnd::OnTimer(nIDEvent);
}
