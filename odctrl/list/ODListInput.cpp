// The list control's layout, geometry, scrolling, hit tests, selection, focus, keyboard,
// mouse and clipboard.
#include "odctrl/list/ODListCtrl.h"

#include <string.h>

#include <algorithm>

#include "odctrl/ODEdit.h"
#include "odctrl/SBContainerWnd.h"

// GetKeyState gives the key state as of the message being handled, not of this instant, so a
// queued key press still sees the Shift or Ctrl it was typed with. The high bit means down; the
// low bit is the toggle state and is masked out.
BOOL CODListCtrl::IsKeyDown(int vk) const
{
    return (::GetKeyState(vk) & 0x8000) != 0;
}

// ---------------------------------------------------------------------------------------------
// Layout and scroll bars

void CODListCtrl::Layout(int cx, int cy)
{
    m_rcRows.left = 0;
    m_rcRows.top = 0;
    m_rcRows.right = cx;
    m_rcRows.bottom = cy;
    ::SetRectEmpty(&m_rcHeader);
    if (m_header.m_hWnd)
    {
        // The header window is kept at height 0 instead of being destroyed, because GetCellRect
        // and HitTest read the column widths from its items.
        if (m_dwStyle & ODLVS_NOHEADER)
        {
            m_header.SetWindowPos(NULL, 0, 0, cx, 0, SWP_NOZORDER | SWP_NOACTIVATE);
            m_rcHeader.right = cx;
        }
        else
        {
            // The header control computes its own place for HDM_LAYOUT and returns it in wp; only
            // then is it moved there and the row area started below it.
            WINDOWPOS wp = {};
            RECT area = m_rcRows;
            HDLAYOUT hl = {&area, &wp};
            m_header.SendMessage(HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&hl));
            m_header.SetWindowPos(NULL, wp.x, wp.y, wp.cx, wp.cy, SWP_NOZORDER | SWP_NOACTIVATE);
            m_rcHeader.left = wp.x;
            m_rcHeader.top = wp.y;
            m_rcHeader.right = wp.x + wp.cx;
            m_rcHeader.bottom = wp.y + wp.cy;
            m_rcRows.top = m_rcHeader.bottom;
        }
    }
    ::SetRectEmpty(&m_rcTopRow);
    if (m_dwStyle & ODLVS_TOPROW)
    {
        m_rcTopRow = m_rcRows;
        m_rcTopRow.bottom = m_rcRows.top + m_nRowHeight + 2 * ::GetSystemMetrics(SM_CYDLGFRAME);
        m_rcRows.top = m_rcTopRow.bottom;
    }
    // In a window too low for header and top row the row area gets height 0, so that CountFit
    // never works with a negative space.
    if (m_rcRows.bottom < m_rcRows.top)
        m_rcRows.bottom = m_rcRows.top;
    // Setting a scroll bar can show or hide it, which resizes the client area and sends WM_SIZE
    // back into this method. The nested call still recomputes the rectangles but skips this block,
    // which stops the recursion.
    if (!m_bInLayout)
    {
        m_bInLayout = TRUE;
        ApplyScroll(SB_HORZ);
        ApplyScroll(SB_VERT);
        m_bInLayout = FALSE;
    }
}

void CODListCtrl::OnSize(UINT nType, int cx, int cy)
{
    // The editor lies over a cell whose place is about to change, so the edit ends before the new
    // layout.
    if (m_hEditor)
        EndEdit(TRUE, NULL);
    Default();
    Layout(cx, cy);
    (void)nType;
}

// Finds out whether the parent supplies the scroll bars. The test compares the exact MFC runtime
// class name, so a class derived from the container under its own name is not recognised and the
// list then uses its own window's bars.
CWnd* CODListCtrl::ScrollContainer()
{
    CWnd* parent = GetParent();
    if (parent && strcmp(parent->GetRuntimeClass()->m_lpszClassName, "CSBContainerWnd") == 0)
        return parent;
    return NULL;
}

// Single point of access for reading and writing scroll data, whether the bars belong to the
// container or to this window. For reading, the caller must have filled in fMask, since it decides
// which fields come back.
BOOL CODListCtrl::ScrollInfo(int bar, SCROLLINFO* info, BOOL set)
{
    CSBContainerWnd* box = static_cast<CSBContainerWnd*>(ScrollContainer());
    if (box)
    {
        if (set)
        {
            // A bar is needed when the range is larger than a page: rows 0 to 99 with a page of 20
            // give 100 > 20, so it shows; with a page of 100 it is hidden.
            BOOL show = info->nMax - info->nMin + 1 > static_cast<int>(info->nPage);
            if (bar == SB_HORZ && !m_bHScroll)
                show = FALSE;
            BOOL ok = box->SetScrollInfo(bar, info, m_bRedraw);
            box->ShowScrollBar(bar, show);
            if (bar == SB_VERT && !show && m_header.m_hWnd)
                m_header.Invalidate();
            return ok;
        }
        return box->GetScrollInfo(bar, info, info->fMask);
    }
    if (!m_hWnd)
        return FALSE;
    if (set)
    {
        // With horizontal scrolling switched off the bar is hidden and success reported without
        // storing the values; m_nHPos remains the list's own record of the position.
        if (bar == SB_HORZ && !m_bHScroll)
        {
            ::ShowScrollBar(m_hWnd, SB_HORZ, FALSE);
            return TRUE;
        }
        ::SetScrollInfo(m_hWnd, bar, info, m_bRedraw);
        return TRUE;
    }
    return ::GetScrollInfo(m_hWnd, bar, info);
}

// Limits a scroll position to what the content allows and passes it to the scroll bar.
void CODListCtrl::ApplyScroll(int bar)
{
    if (!m_hWnd)
        return;
    SCROLLINFO si = {sizeof(si)};
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    if (bar == SB_VERT)
    {
        // The highest allowed top row is found by filling the page backwards from the last row,
        // which also works when rows differ in height. With 100 rows of which the last 20 fit,
        // maxTop is 80, so the list cannot scroll past its end into empty space. At least one row
        // counts as fitting, which keeps the top index on a real row.
        int count = GetDisplayCount();
        int first = count, last = count - 1;
        int fit = count > 0 ? CountFit(TRUE, &first, &last, TRUE) : 0;
        int maxTop = count > 0 ? std::max(0, count - std::max(fit, 1)) : 0;
        if (count > 0 && fit >= count)
            maxTop = 0;
        if (m_nTopIndex > maxTop)
            m_nTopIndex = maxTop;
        if (m_nTopIndex < 0)
            m_nTopIndex = 0;
        // The page is counted from m_nTopIndex, so it must come after the limits above. Windows
        // lets the thumb go up to nMax - nPage + 1: 99 - 20 + 1 = 80, the same as maxTop when rows
        // are equally high.
        int page = CountFit(TRUE, NULL, NULL, FALSE);
        si.nMin = 0;
        si.nMax = count > 0 ? count - 1 : 0;
        si.nPage = static_cast<UINT>(std::max(page, 1));
        si.nPos = m_nTopIndex;
        // Without this flag Windows hides a bar that has nothing to scroll instead of showing it
        // disabled.
        si.fMask &= ~SIF_DISABLENOSCROLL;
    }
    else
    {
        // Horizontal positions are pixels: content 900 wide in a view of 600 allows 0 to 300. The
        // range end is the width less one because the range includes both ends.
        int width = m_rcRows.right - m_rcRows.left;
        int maxPos = std::max(0, m_nTotalWidth - width);
        if (m_nHPos > maxPos)
            m_nHPos = maxPos;
        if (m_nHPos < 0)
            m_nHPos = 0;
        si.nMin = 0;
        si.nMax = std::max(0, m_nTotalWidth - 1);
        si.nPage = static_cast<UINT>(std::max(width, 1));
        si.nPos = m_nHPos;
        si.fMask &= ~SIF_DISABLENOSCROLL;
        if (m_header.m_hWnd)
        {
            int hh = m_rcHeader.bottom - m_rcHeader.top;
            // The header scrolls by being moved left as a whole window, so it must be as wide as
            // all columns together, or those at the right would be cut off. This keeps the column
            // heads above their cells, which are shifted by the same m_nHPos.
            m_header.SetWindowPos(NULL, -m_nHPos, m_rcHeader.top, std::max(width, m_nTotalWidth),
                                  hh,
                                  SWP_NOZORDER | SWP_NOACTIVATE |
                                      ((m_dwStyle & ODLVS_NOHEADER) ? SWP_HIDEWINDOW
                                                                    : SWP_SHOWWINDOW));
        }
    }
    ScrollInfo(bar, &si, TRUE);
    if (m_bRedraw)
    {
        if (!::IsRectEmpty(&m_rcTopRow))
            InvalidateRect(&m_rcTopRow, FALSE);
        InvalidateRect(&m_rcRows, FALSE);
    }
}

void CODListCtrl::UpdateScrollBars()
{
    ApplyScroll(SB_VERT);
    ApplyScroll(SB_HORZ);
}

// Reads the position from the bar, or the thumb's current place during a drag when tracking is
// set. The result is held between 0 and the row count or content width, and is 0 when no scroll
// data can be read.
int CODListCtrl::GetScrollPos(int bar, BOOL tracking)
{
    SCROLLINFO si = {sizeof(si)};
    si.fMask = tracking ? SIF_TRACKPOS : SIF_POS;
    if (!ScrollInfo(bar, &si, FALSE))
        return 0;
    int pos = tracking ? si.nTrackPos : si.nPos;
    int limit = bar == SB_VERT ? GetDisplayCount() : m_nTotalWidth;
    return std::max(0, std::min(pos, limit));
}

// Moves just the thumb. The content follows m_nTopIndex and m_nHPos, which stay as they are here;
// ScrollTo is the method that moves both.
void CODListCtrl::SetScrollPos(int bar, int position, BOOL redraw)
{
    if (CSBContainerWnd* box = static_cast<CSBContainerWnd*>(ScrollContainer()))
        box->SetScrollPos(bar, position, redraw);
    else if (m_hWnd)
        ::SetScrollPos(m_hWnd, bar, position, redraw);
}

// Callers may pass a position out of range, because ApplyScroll limits the stored value before it
// reaches the bar. While the row area is empty the request is dropped and the old position kept.
void CODListCtrl::ScrollTo(int bar, int position)
{
    if (::IsRectEmpty(&m_rcRows))
        return;
    if (bar == SB_VERT)
        m_nTopIndex = position;
    else
        m_nHPos = position;
    ApplyScroll(bar);
    // Painting at once lets the rows keep up with a dragged thumb or a held key instead of waiting
    // for the message queue to empty.
    if (IsWindowVisible() && m_bRedraw)
        UpdateWindow();
}

// Counts the rows that fit in the row area, adding up their individual heights. Forwards, *first
// is the start (the top row if NULL) and *last receives the last row counted; backwards, *last is
// the start (the last row if NULL) and *first receives the result. If none fits, the result lies
// one step before the start in the direction of the count. With space 100 and rows of 20,
// stopPartial gives 4, since the fifth leaves nothing over; without it the count is 5.
int CODListCtrl::CountFit(BOOL stopPartial, int* first, int* last, BOOL backwards)
{
    int count = GetDisplayCount();
    int space = m_rcRows.bottom - m_rcRows.top;
    int n = 0;
    if (!backwards)
    {
        int i = first ? *first : m_nTopIndex;
        if (i < 0)
            i = 0;
        int used = 0, lastIndex = i - 1;
        for (; i < count; ++i)
        {
            int h = RowHeightOf(i);
            // With the partial-row stop a row counts only when space is left after it.
            if (stopPartial ? used + h >= space : used >= space)
                break;
            used += h;
            lastIndex = i;
            ++n;
        }
        if (last)
            *last = lastIndex;
        return n;
    }
    int i = last ? *last : count - 1;
    if (i >= count)
        i = count - 1;
    int used = 0, firstIndex = i + 1;
    for (; i >= 0; --i)
    {
        int h = RowHeightOf(i);
        if (stopPartial ? used + h >= space : used >= space)
            break;
        used += h;
        firstIndex = i;
        ++n;
    }
    if (first)
        *first = firstIndex;
    return n;
}

int CODListCtrl::GetCountPerPage(BOOL stopPartial)
{
    return CountFit(stopPartial, NULL, NULL, FALSE);
}

// Gives the rectangle of a cell, or of the whole row when visible is -1, in client coordinates.
// Display -1 is the fixed top row, which scrolls sideways only. The height is the basic
// m_nRowHeight even if RowHeightOf gives the row more. Rows outside the view yield FALSE.
BOOL CODListCtrl::GetCellRect(int display, int visible, RECT* rect, int part)
{
    if (!rect || (visible < 0 && part != 0))
        return FALSE;
    RECT r;
    if (display == -1)
    {
        if (!(m_dwStyle & ODLVS_TOPROW))
            return FALSE;
        r.left = m_rcTopRow.left - m_nHPos;
        r.right = m_rcTopRow.right - m_nHPos;
        r.top = m_rcTopRow.top;
        r.bottom = r.top + m_nRowHeight;
    }
    else
    {
        int last = -1;
        // The count includes a row cut off at the bottom, so a partly visible row still has a
        // rectangle.
        CountFit(FALSE, NULL, &last, FALSE);
        if (display < m_nTopIndex || display > last)
            return FALSE;
        int top = m_rcRows.top;
        for (int i = m_nTopIndex; i < display; ++i)
            top += RowHeightOf(i);
        r.top = top;
        r.bottom = top + m_nRowHeight;
        r.left = m_rcRows.left - m_nHPos;
        r.right = m_rcRows.right - m_nHPos;
    }
    if (visible >= 0)
    {
        if (visible >= static_cast<int>(m_visible.size()))
            return FALSE;
        // Columns have no stored positions; the left edge is the sum of the widths before it. With
        // m_nHPos 30 and widths 50 and 80, the second cell runs from -30 + 50 = 20 to 100.
        int left = r.left;
        for (int v = 0; v < visible; ++v)
        {
            RECT hr;
            m_header.GetItemRect(m_visible[v], &hr);
            left += hr.right - hr.left;
        }
        RECT hr;
        m_header.GetItemRect(m_visible[visible], &hr);
        int rowLeft = r.left;
        r.left = left;
        // Part 4 lets the cell run on to the end of the last column, for a tree node whose text
        // spans the row.
        r.right = part == 4 ? rowLeft + m_nTotalWidth : left + (hr.right - hr.left);
    }
    *rect = r;
    return TRUE;
}

// Gives the rectangle of a piece of a cell: part 0 the whole cell, 1 the image, 2 the check mark,
// 4 the label of a spanning node, anything else the ordinary label. FALSE means the row or column
// is not shown, the piece is absent or there is no room for it.
BOOL CODListCtrl::GetSubItemRect(int row, int column, RECT* rect, int part)
{
    int display = RowToDisplay(row);
    int visible = part == 4 ? 0 : ColumnToVisible(column);
    if (display == -2 || (column >= 0 && visible < 0) || !rect)
        return FALSE;
    RECT r;
    if (!GetCellRect(display, column < 0 ? -1 : visible, &r, part == 4 ? 4 : 0))
        return FALSE;
    if (part == 0)
    {
        *rect = r;
        return TRUE;
    }
    ODLVROW* rec = GetRow(row, column, ODLVIF_TEXT);
    ODLVCELL* cell = CellOf(rec, column < 0 ? 0 : column);
    if (!rec || !cell)
        return FALSE;
    // Only the first visible column carries the tree indent, one row height for each level. An
    // indent that uses up the cell leaves nothing to return.
    if (visible == 0 && rec->indent >= 0)
    {
        r.left += rec->indent * m_nRowHeight;
        if (r.left >= r.right)
            return FALSE;
    }
    // The pieces follow each other with a margin before each one. With margin 2, image 16 and
    // check 13, the image starts at 2, the check at 20 and the label at 35; an absent piece takes
    // no space. HitTest steps through the same widths, so a change here must be made there too.
    int x = r.left + m_nMargin;
    if (part == 1)
    {
        if (cell->image < 0 || x + m_nImageW > r.right - m_nMargin)
            return FALSE;
        ::SetRect(rect, x, r.top, x + m_nImageW, r.bottom);
        return TRUE;
    }
    if (cell->image >= 0)
        x += m_nImageW + m_nMargin;
    if (part == 2)
    {
        if (cell->check < 0 || x + m_nCheckW > r.right - m_nMargin)
            return FALSE;
        ::SetRect(rect, x, r.top, x + m_nCheckW, r.bottom);
        return TRUE;
    }
    if (cell->check >= 0)
        x += m_nCheckW + m_nMargin;
    ::SetRect(rect, x, r.top, r.right - m_nMargin, r.bottom);
    // The label rectangle has already been written at this point, so a caller must go by the
    // return value: a label without width gives FALSE.
    return rect->right > rect->left;
}

// Computes the width a cell needs for its margins, optional image and check, and text, without
// regard to the current column width. A negative column asks for a whole row and gets a fixed 200.
BOOL CODListCtrl::MeasureCell(int row, int column, SIZE* size, BOOL withoutImages)
{
    if (!size)
        return FALSE;
    size->cy = m_nRowHeight;
    if (column < 0)
    {
        size->cx = 200;
        return TRUE;
    }
    ODLVROW* rec = GetRow(row, column, ODLVIF_TEXT);
    ODLVCELL* cell = CellOf(rec, column);
    if (!rec || !cell)
        return FALSE;
    int w = m_nMargin;
    if (!withoutImages)
    {
        if (cell->image >= 0)
            w += m_nImageW + m_nMargin;
        if (cell->check >= 0)
            w += m_nCheckW + m_nMargin;
    }
    HDC dc = ::GetDC(m_hWnd);
    // Bold text is wider, so the row's own font must be measured. The old font goes back into the
    // DC before the release, as a DC must not be given back with a foreign font selected.
    HGDIOBJ old = ::SelectObject(dc, (rec->state & ODLVIS_BOLD) ? m_hBold : m_hFont);
    SIZE sz = {};
    ::GetTextExtentPoint32A(dc, cell->text.c_str(), static_cast<int>(cell->text.size()), &sz);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    size->cx = w + sz.cx + m_nMargin;
    return TRUE;
}

BOOL CODListCtrl::IsItemVisible(int row, BOOL partial)
{
    int display = RowToDisplay(row);
    if (display < 0)
        return display == -1 && (m_dwStyle & ODLVS_TOPROW);
    int last = -1;
    // When a partly shown row is good enough, the count must run on over the cut-off row, hence
    // the negated flag.
    CountFit(!partial, NULL, &last, FALSE);
    return display >= m_nTopIndex && display <= last;
}

// Scrolls as little as possible: a row above the view becomes the top row, one below it the last
// whole row. The top row (-1) needs no scrolling and gives TRUE; other indexes outside the list
// give FALSE.
BOOL CODListCtrl::EnsureDisplayVisible(int display, BOOL partial)
{
    if (display < 0 || display >= GetDisplayCount())
        return display == -1;
    if (display < m_nTopIndex)
    {
        ScrollTo(SB_VERT, display);
        return TRUE;
    }
    int last = -1;
    CountFit(!partial, NULL, &last, FALSE);
    if (display > last)
    {
        // Filling a page backwards from the wanted row gives the new top. With 4 rows to a page,
        // row 10 gives 10, 9, 8, 7, so row 7 goes to the top.
        int first = display;
        int target = display;
        CountFit(TRUE, &first, &target, TRUE);
        ScrollTo(SB_VERT, first);
    }
    return TRUE;
}

BOOL CODListCtrl::EnsureVisible(int row, BOOL partial)
{
    return EnsureDisplayVisible(RowToDisplay(row), partial);
}

void CODListCtrl::EnsureColumnVisible(int visible)
{
    RECT r;
    // GetCellRect needs a row on screen, so the column is measured in the top one. An empty list
    // has none, and nothing scrolls.
    int topDisplay = m_nTopIndex < GetDisplayCount() ? m_nTopIndex : -1;
    if (topDisplay < 0 || !GetCellRect(topDisplay, visible, &r, 0))
        return;
    int width = m_rcRows.right - m_rcRows.left;
    if (r.left < m_rcRows.left)
        ScrollTo(SB_HORZ, m_nHPos + r.left - m_rcRows.left);
    else if (r.right > m_rcRows.right)
        ScrollTo(SB_HORZ,
                 std::min(m_nHPos + r.right - m_rcRows.right, m_nHPos + r.left - m_rcRows.left));
    (void)width;
}

void CODListCtrl::RedrawItems(int first, int last)
{
    if (!m_hWnd)
        return;
    // The arguments are rows, which need not lie next to each other on screen after sorting, so a
    // real range repaints the whole area. A last of -2 means the first row alone.
    if (first != last && last != -2)
    {
        InvalidateRect(&m_rcRows, FALSE);
        return;
    }
    RedrawDisplayItems(RowToDisplay(first), RowToDisplay(first), FALSE);
}

// Takes display indexes, unlike RedrawItems. A single row that is scrolled out has no rectangle
// and costs nothing; -2 for both means no row and is ignored.
void CODListCtrl::RedrawDisplayItems(int first, int last, BOOL updateNow)
{
    if (!m_hWnd || (first == -2 && last == -2))
        return;
    if (first != last && last != -2)
        InvalidateRect(&m_rcRows, FALSE);
    else
    {
        RECT r;
        if (GetCellRect(first, -1, &r, 0))
        {
            // GetCellRect gives the basic height and a rectangle shifted by the horizontal scroll.
            // Both are corrected to the row's full height and the view's full width, or the extra
            // space and a strip at the right would keep old pixels.
            r.bottom = r.top + RowHeightOf(first);
            r.left = m_rcRows.left;
            r.right = m_rcRows.right;
            InvalidateRect(&r, TRUE);
        }
        // The top row's area is taller than its cell by the frame that Layout adds, so it is
        // repainted as a whole.
        if (first == -1)
            InvalidateRect(&m_rcTopRow, TRUE);
    }
    if (updateNow)
        UpdateWindow();
}

// Turns a scroll request into a new top row. Besides the scroll bar, the wheel (by posted
// messages) and the paging keys (by direct calls) come through here, so they all share the same
// page rules and all end an open edit first.
void CODListCtrl::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    if (m_hEditor)
        EndEdit(TRUE, NULL);
    int count = GetDisplayCount();
    int first = m_nTopIndex;
    int fit = CountFit(TRUE, NULL, NULL, FALSE);
    int target = first;
    switch (nSBCode)
    {
    case SB_LINEUP: target = std::max(0, first - 1); break;
    case SB_LINEDOWN:
        // Moves on only while a row lies beyond those that fit whole.
        if (first + fit < count)
            target = first + 1;
        break;
    case SB_PAGEUP:
    {
        // The page is filled backwards from the present top row, and one more row is taken so that
        // this row leaves the view. With 4 rows to a page and top 20, the fill reaches 17 and the
        // new top is 16, showing 16 to 19.
        int pageFirst = first, last = first;
        CountFit(TRUE, &pageFirst, &last, TRUE);
        target = std::max(0, pageFirst - 1);
        break;
    }
    case SB_PAGEDOWN:
    {
        // Finds the page that starts after the whole rows now shown, then fills backwards from its
        // last row so that the final page is full. With 4 to a page and top 20, 100 rows give
        // start 24, last 27 and top 24; 26 rows give start 24, last 25 and top 22.
        int start = std::min(first + std::max(fit, 1), std::max(0, count - 1));
        int last = start;
        CountFit(TRUE, &start, &last, FALSE);
        if (last < start)
            last = start;
        int pageFirst = last;
        CountFit(TRUE, &pageFirst, &last, TRUE);
        // Keeps a page down from ever moving the list upwards.
        target = std::max(first, pageFirst);
        break;
    }
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
    {
        // The position in the message has just 16 bits; the scroll data holds the full value, so
        // long lists need it. nPos is the fallback.
        SCROLLINFO si = {sizeof(si)};
        si.fMask = SIF_TRACKPOS;
        target = ScrollInfo(SB_VERT, &si, FALSE) ? si.nTrackPos : static_cast<int>(nPos);
        break;
    }
    case SB_TOP: target = 0; break;
    case SB_BOTTOM:
    {
        int pageFirst = 0, last = count - 1;
        CountFit(TRUE, &pageFirst, &last, TRUE);
        target = pageFirst;
        break;
    }
    default: return;
    }
    if (target < 0)
        target = 0;
    if (target > count - 1)
        target = std::max(0, count - 1);
    ScrollTo(SB_VERT, target);
}

void CODListCtrl::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    if (m_hEditor)
        EndEdit(TRUE, NULL);
    int width = m_rcRows.right - m_rcRows.left;
    int pos = m_nHPos;
    switch (nSBCode)
    {
    case SB_LINELEFT: pos -= width / 8; break; // a line is an eighth of the width
    case SB_LINERIGHT: pos += width / 8; break;
    case SB_PAGELEFT: pos -= width; break;
    case SB_PAGERIGHT: pos = m_nTotalWidth >= width + pos ? pos + width : m_nTotalWidth; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
    {
        SCROLLINFO si = {sizeof(si)};
        si.fMask = SIF_TRACKPOS;
        pos = ScrollInfo(SB_HORZ, &si, FALSE) ? si.nTrackPos : static_cast<int>(nPos);
        break;
    }
    case SB_LEFT: pos = 0; break;
    case SB_RIGHT: pos = m_nTotalWidth; break;
    default: return;
    }
    // The steps above may overshoot at either end; this brings them back between 0 and content
    // width less view width.
    pos = std::max(0, std::min(pos, std::max(0, m_nTotalWidth - width)));
    ScrollTo(SB_HORZ, pos);
}

// The wheel setting of the system: lines per notch, -1 for a page.
int CODListCtrl::GetWheelScrollLines()
{
    UINT lines = 3;
    if (!::SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0))
        return 3;
    if (lines == WHEEL_PAGESCROLL)
        return -1;
    return static_cast<int>(lines);
}

// The distance becomes a number of line or page steps: a delta of 120 at 3 lines gives 3 steps up,
// -240 gives 6 down. Each step is posted as WM_VSCROLL, so OnVScroll does the work. The system
// setting is read on each turn, so nothing has to be refreshed when it changes.
BOOL CODListCtrl::OnMouseWheel(UINT, short zDelta, CPoint)
{
    int n = GetWheelScrollLines();
    if (n != -1)
    {
        int k = zDelta * n / WHEEL_DELTA;
        for (int i = 0; i < (k > 0 ? k : -k); ++i)
            PostMessage(WM_VSCROLL, k > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    }
    else
    {
        int k = zDelta / WHEEL_DELTA;
        for (int i = 0; i < (k > 0 ? k : -k); ++i)
            PostMessage(WM_VSCROLL, k > 0 ? SB_PAGEUP : SB_PAGEDOWN, 0);
    }
    return TRUE;
}

void CODListCtrl::OnSettingChange(UINT, LPCTSTR)
{
    Default();
}

// ---------------------------------------------------------------------------------------------
// Hit test

int CODListCtrl::HitTest(ODLVHITTEST* hit)
{
    if (!hit)
        return -1;
    hit->flags = 0;
    hit->node = NULL;
    hit->row = hit->display = -2;
    hit->column = hit->visible = -1;
    ::SetRectEmpty(&hit->rect);
    POINT pt = {hit->x, hit->y};
    RECT band = m_rcTopRow;
    // Takes off the frame that Layout added below the top row. A point on the frame belongs to
    // neither area and is reported as above the rows.
    band.bottom -= 2 * ::GetSystemMetrics(SM_CYDLGFRAME);
    RECT rowRect = {};
    if ((m_dwStyle & ODLVS_TOPROW) && ::PtInRect(&band, pt))
    {
        hit->display = hit->row = -1;
        hit->flags = ODLVHT_TOPROW;
        rowRect = band;
    }
    else
    {
        // Outside the rows the flags tell the direction and can combine, such as above and to the
        // left.
        if (!::PtInRect(&m_rcRows, pt))
        {
            if (pt.y < m_rcRows.top)
                hit->flags |= ODLVHT_ABOVE;
            if (pt.y >= m_rcRows.bottom)
                hit->flags |= ODLVHT_BELOW;
            if (pt.x < m_rcRows.left)
                hit->flags |= ODLVHT_TOLEFT;
            if (pt.x >= m_rcRows.right)
                hit->flags |= ODLVHT_TORIGHT;
            return -2;
        }
        int count = GetDisplayCount();
        int top = m_rcRows.top;
        for (int d = m_nTopIndex; d < count && top < m_rcRows.bottom; ++d)
        {
            int h = RowHeightOf(d);
            // A row ends with its last column, so a point to the right of all columns hits nothing
            // even at the height of a row.
            if (pt.y >= top && pt.y < top + h && pt.x >= m_rcRows.left - m_nHPos &&
                pt.x < m_rcRows.left - m_nHPos + m_nTotalWidth)
            {
                hit->display = d;
                hit->row = DisplayToRow(d);
                ODLVROW* r = GetRow(hit->row, -1, 0);
                hit->node = r ? r->node : NULL;
                ::SetRect(&rowRect, m_rcRows.left - m_nHPos, top,
                          m_rcRows.left - m_nHPos + m_nTotalWidth, top + m_nRowHeight);
                // The space below the basic height belongs to the row but to none of its cells, so
                // the search ends before looking for a column.
                if (pt.y >= top + m_nRowHeight)
                {
                    hit->flags |= ODLVHT_ONEXTRA;
                    return hit->row;
                }
                break;
            }
            top += h;
        }
        if (hit->display == -2)
        {
            hit->flags = ODLVHT_NOWHERE;
            return -2;
        }
    }
    // A node with a column of its own spans the row, so the header's column borders do not apply
    // and the whole row counts as its first visible cell.
    if (IsTree() && NodeColumnOf(hit->node) >= 0)
    {
        hit->column = NodeColumnOf(hit->node);
        hit->visible = 0;
        hit->rect = rowRect;
    }
    else
    {
        int x = rowRect.left;
        for (size_t v = 0; v < m_visible.size(); ++v)
        {
            RECT hr;
            m_header.GetItemRect(m_visible[v], &hr);
            int w = hr.right - hr.left;
            if (pt.x >= x && pt.x < x + w)
            {
                hit->visible = static_cast<int>(v);
                hit->column = ColumnOfHeaderItem(m_visible[v]);
                ::SetRect(&hit->rect, x, rowRect.top, x + w, rowRect.bottom);
                break;
            }
            x += w;
        }
        if (hit->column < 0)
        {
            hit->flags |= ODLVHT_NOWHERE;
            return hit->row;
        }
    }
    ODLVROW* rec = GetRow(hit->row, hit->column, ODLVIF_TEXT);
    ODLVCELL* cell = CellOf(rec, hit->column);
    if (!rec || !cell)
    {
        hit->flags |= ODLVHT_NOWHERE;
        return hit->row;
    }
    RECT cr = hit->rect;
    if (hit->visible == 0 && rec->indent >= 0)
    {
        cr.left += rec->indent * m_nRowHeight;
        // The expand button fills the square just left of the indented content, and exists only on
        // rows marked collapsed or expanded. With rows 18 high and indent 2 the content starts at
        // 36 and the button covers 18 to 35.
        if ((rec->state & (ODLVIS_COLLAPSED | ODLVIS_EXPANDED)) && pt.x < cr.left &&
            pt.x >= cr.left - m_nRowHeight)
        {
            hit->flags |= ODLVHT_ONBUTTON;
            ::SetRect(&hit->rect, cr.left - m_nRowHeight, cr.top, cr.left, cr.top + m_nRowHeight);
            return hit->row;
        }
    }
    // x1 moves on inside the conditions, so the order of the tests matters: a failed image test
    // leaves x1 behind the image, where the check begins, while an absent piece does not move it.
    // With margin 2, image 16 and check 13, the image counts up to 19, the check up to 34 and the
    // label from 35. The margins before a piece count as that piece.
    int x1 = cr.left + m_nMargin;
    if (cell->image >= 0 && pt.x < (x1 += m_nImageW + m_nMargin))
        hit->flags |= ODLVHT_ONIMAGE;
    else if (cell->check >= 0 && pt.x < (x1 += (cell->image >= 0 ? 0 : 0) + m_nCheckW + m_nMargin))
        hit->flags |= ODLVHT_ONCHECK;
    else if (pt.x >= x1 && pt.x < cr.right - m_nMargin)
        hit->flags |= ODLVHT_ONLABEL;
    else
        hit->flags |= ODLVHT_NOWHERE;
    return hit->row;
}

// ---------------------------------------------------------------------------------------------
// Selection and focus

void CODListCtrl::SelectState(int display, BOOL select, BOOL toggle, BOOL notify, BOOL* vetoed)
{
    int row = DisplayToRow(display);
    ODLVROW* rec = GetRow(row, -1, ODLVIF_STATE);
    if (vetoed)
        *vetoed = FALSE;
    if (!rec)
        return;
    UINT old = rec->state;
    UINT state = toggle ? (old ^ ODLVIS_SELECTED)
                        : (select ? (old | ODLVIS_SELECTED) : (old & ~ODLVIS_SELECTED));
    if (state == old)
        return;
    if (notify && NotifyRow(ODLVN_ITEMCHANGING, row, state, rec->data))
    {
        if (vetoed)
            *vetoed = TRUE;
        return;
    }
    SetItemState(row, state, ODLVIS_SELECTED);
    if (notify)
        NotifyRow(ODLVN_ITEMCHANGED, row, state, GetItemData(row));
}

// Moves the focus mark from one row record to the other and redraws both. -1 is the top row and
// anything lower means no focus. It neither scrolls nor selects, nor does it tell the owner.
void CODListCtrl::SetFocusInternal(int display)
{
    if (m_nFocus >= -1 && m_nFocus != display)
    {
        ODLVROW* old = GetRow(DisplayToRow(m_nFocus), -1, 0);
        if (old)
            old->state &= ~ODLVIS_FOCUS;
        RedrawDisplayItems(m_nFocus, m_nFocus, FALSE);
    }
    m_nFocus = display;
    if (display >= -1)
    {
        ODLVROW* now = GetRow(DisplayToRow(display), -1, 0);
        if (now)
            now->state |= ODLVIS_FOCUS;
        RedrawDisplayItems(display, display, FALSE);
    }
}

// The common path for mouse and keyboard selection. The range may be given in either direction;
// select FALSE moves just the focus, add FALSE deselects the rows outside the range, and toggle
// flips the rows inside it.
void CODListCtrl::SelectRange(int first, int last, BOOL select, BOOL add, BOOL toggle, BOOL notify)
{
    // Single selection shrinks any range to its first row and clears the other rows beforehand,
    // without notifying the owner of each.
    if (m_dwStyle & ODLVS_SINGLESEL)
    {
        last = first;
        add = FALSE;
        if (select)
        {
            // A virtual list stores no rows: its selection list names the selected ones.
            std::vector<int> rows = m_sel;
            if (!IsVirtual())
            {
                rows.clear();
                for (int r = 0; r < static_cast<int>(m_rows.size()); ++r)
                    rows.push_back(r);
            }
            for (int r : rows)
                SetItemState(r, 0, ODLVIS_SELECTED);
            if (m_hWnd)
                Invalidate(FALSE);
        }
    }
    // Must come before the swap: the focus belongs to the end the user went to. A call with 8 and
    // 3 focuses row 8 and then selects 3 to 8.
    SetFocusInternal(first);
    if (first > last)
        std::swap(first, last);
    if (select)
    {
        for (int d = first; d <= last; ++d)
            SelectState(d, TRUE, toggle, notify, NULL);
        RedrawDisplayItems(first, last, FALSE);
        if (!add)
        {
            // Works on a copy because m_sel may change while rows are being deselected. A row
            // whose change the owner refuses stays selected.
            std::vector<int> rows = m_sel;
            for (int r : rows)
            {
                int d = RowToDisplay(r);
                if (d >= first && d <= last)
                    continue;
                BOOL vetoed = FALSE;
                SelectState(d, FALSE, FALSE, notify, &vetoed);
                RedrawDisplayItems(d, d, FALSE);
            }
        }
    }
    else
        RedrawDisplayItems(first, first, FALSE);
    if (m_hWnd)
        UpdateWindow();
}

void CODListCtrl::DeselectAll()
{
    std::vector<int> rows;
    // The list is emptied first and the flags then cleared directly in the records, so no
    // notifications are sent.
    rows.swap(m_sel);
    for (int r : rows)
    {
        ODLVROW* rec = GetRow(r, -1, 0);
        if (rec)
            rec->state &= ~ODLVIS_SELECTED;
        RedrawItems(r, r);
    }
}

void CODListCtrl::SelectAll()
{
    int focus = m_nFocus;
    DeselectAll();
    // After DeselectAll the toggle acts as a plain select. The loop runs over display indexes, so
    // rows that are not displayed, such as children of a collapsed node, are not reached.
    for (int d = 0; d < GetDisplayCount(); ++d)
        SelectState(d, TRUE, TRUE, FALSE, NULL);
    SetFocusInternal(focus);
    if (m_hWnd)
        InvalidateRect(&m_rcRows, FALSE);
}

void CODListCtrl::InvertSelection()
{
    int focus = m_nFocus;
    for (int d = 0; d < GetDisplayCount(); ++d)
        SelectState(d, TRUE, TRUE, FALSE, NULL);
    SetFocusInternal(focus);
    if (m_hWnd)
        InvalidateRect(&m_rcRows, FALSE);
}

// Also moves the focus to the row, and does not notify the owner. The top row (-1) is accepted; a
// row that is not displayed gives FALSE.
BOOL CODListCtrl::SelectItem(int row, BOOL add)
{
    int d = RowToDisplay(row);
    if (d < -1)
        return FALSE;
    SelectRange(d, d, TRUE, add, FALSE, FALSE);
    return TRUE;
}

BOOL CODListCtrl::SelectItems(const int* rows, int count, BOOL add)
{
    if (!rows)
        return FALSE;
    for (int i = 0; i < count; ++i)
        SelectItem(rows[i], add || i > 0);
    return TRUE;
}

int CODListCtrl::GetFirstSelected()
{
    return GetNextSelected(-1);
}

// m_sel is not kept in row order, so the whole list is searched for the smallest row above the
// given one: with 7, 2 and 5 selected, 2 gives 5. A loop must stop at -2, because passing that
// back in would start again from the beginning.
int CODListCtrl::GetNextSelected(int row)
{
    int best = -2;
    for (int r : m_sel)
        if (r > row && (best == -2 || r < best))
            best = r;
    return best;
}

// Returns the full number selected even if the buffer is smaller, so a call with NULL can be used
// to find the size needed. The order is by row number, not by place on screen.
int CODListCtrl::GetSelectedRows(int* rows, int size)
{
    std::vector<int> sorted = m_sel;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; rows && i < size && i < static_cast<int>(sorted.size()); ++i)
        rows[i] = sorted[i];
    return static_cast<int>(sorted.size());
}

std::vector<int> CODListCtrl::GetSelectedDisplayIndexes()
{
    std::vector<int> out;
    for (int r : m_sel)
    {
        int d = RowToDisplay(r);
        // Leaves out the top row and selected rows that are not displayed.
        if (d >= 0)
            out.push_back(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A column of -1 focuses the whole row, and a display index of -2 takes the focus away. Columns
// marked ODLVCF_NOFOCUS are refused. The selection stays as it is.
BOOL CODListCtrl::SetFocusCell(int display, int visible)
{
    int column = VisibleToColumn(visible);
    if (column >= 0 && (m_columns[column].flags & ODLVCF_NOFOCUS))
        return FALSE;
    if (display < -2 || display >= GetDisplayCount() || visible < -1 ||
        visible >= GetVisibleColumnCount())
        return FALSE;
    m_nFocusColumn = visible;
    SetFocusInternal(display);
    return TRUE;
}

int CODListCtrl::GetFocusCell(int* visible) const
{
    if (visible)
        *visible = m_nFocusColumn;
    return m_nFocus;
}

// Looks at displayed rows only and does not notify the owner. With add the earlier selection stays
// and matches join it.
void CODListCtrl::SelectMatching(int column, const char* pattern, BOOL add)
{
    if (!add)
        DeselectAll();
    for (int d = 0; d < GetDisplayCount(); ++d)
    {
        CString text = GetItemText(DisplayToRow(d), column);
        if (ODWildcardMatch(text, pattern))
            SelectState(d, TRUE, FALSE, FALSE, NULL);
    }
    if (m_hWnd)
        InvalidateRect(&m_rcRows, FALSE);
}

void CODListCtrl::SelectByData(int column, UINT_PTR limit, BOOL add)
{
    (void)column;
    if (!add)
        DeselectAll();
    for (int d = 0; d < GetDisplayCount(); ++d)
        if (GetItemData(DisplayToRow(d)) <= limit)
            SelectState(d, TRUE, FALSE, FALSE, NULL);
    if (m_hWnd)
        InvalidateRect(&m_rcRows, FALSE);
}

// ---------------------------------------------------------------------------------------------
// Row text and the clipboard

CString CODListCtrl::GetRowText(int row, const char* separator)
{
    std::string out;
    const std::string sep = separator ? separator : "";
    ODLVROW* rec = GetRow(row, -1, 0);
    for (int v = 0; v < GetVisibleColumnCount(); ++v)
    {
        int column = VisibleToColumn(v);
        ODLVROW* r = GetRow(row, column, ODLVIF_TEXT);
        ODLVCELL* cell = CellOf(r, column);
        std::string text;
        if (cell && cell->hasText)
        {
            text = cell->text;
            // Separator characters inside a cell become spaces, so that the columns can still be
            // told apart: with "," as separator, "a,b" is written as "a b".
            if (!sep.empty())
                for (char& c : text)
                    if (sep.find(c) != std::string::npos)
                        c = ' ';
        }
        else if (cell && cell->image >= 0)
            text = std::to_string(cell->image);
        else if (cell && cell->check >= 0)
            text = std::to_string(cell->check);
        if (v == 0 && IsTree() && rec && rec->indent >= 0)
        {
            std::string prefix;
            // The outermost level gets no indent: indent 3 adds two. Then comes "-" for an
            // expanded node, "+" for a collapsed one or a space.
            for (int i = 1; i < rec->indent; ++i)
                prefix += static_cast<const char*>(s_strIndent);
            prefix += (rec->state & ODLVIS_EXPANDED)    ? "-"
                      : (rec->state & ODLVIS_COLLAPSED) ? "+"
                                                        : " ";
            text = prefix + text;
        }
        if (v > 0)
            out += sep;
        out += text;
    }
    out += "\n";
    return CString(out.c_str());
}

BOOL CODListCtrl::CopySelectionToClipboard()
{
    if (!ODOpenClipboard(m_hWnd))
        return FALSE;
    // Emptying also makes this window the clipboard's owner, and must come before the data is set.
    // From here on the old content is gone, even if nothing is selected.
    if (!::EmptyClipboard())
    {
        ::CloseClipboard();
        return FALSE;
    }
    std::vector<int> displays = GetSelectedDisplayIndexes();
    HGLOBAL block = NULL;
    size_t used = 0;
    BOOL complete = TRUE;
    for (int d : displays)
    {
        CString line = GetRowText(DisplayToRow(d), m_strCopySep);
        size_t len = static_cast<size_t>(line.GetLength());
        // used counts the text without its closing zero, so each line overwrites the zero of the
        // one before. The block must have room for at least used + len + 1 bytes.
        size_t need = used + 2 * len + 1;
        HGLOBAL grown = block ? ::GlobalReAlloc(block, need, GMEM_MOVEABLE | GMEM_ZEROINIT)
                              : ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, need);
        if (!grown)
        {
            // A failed GlobalReAlloc leaves the old block valid, so the lines gathered so far
            // still go to the clipboard, while the result reports FALSE.
            complete = FALSE;
            break;
        }
        block = grown;
        // Growing may move the block, so it is locked again for each line.
        char* p = static_cast<char*>(::GlobalLock(block));
        if (!p)
        {
            complete = FALSE;
            break;
        }
        memcpy(p + used, static_cast<const char*>(line), len);
        used += len;
        p[used] = 0;
        ::GlobalUnlock(block);
    }
    BOOL ok = FALSE;
    if (block)
    {
        ok = ::SetClipboardData(CF_TEXT, block) != NULL;
        // Once SetClipboardData succeeds the system owns the block; it may be freed here only when
        // that call failed.
        if (!ok)
            ::GlobalFree(block);
    }
    ::CloseClipboard();
    return ok && complete;
}

// ---------------------------------------------------------------------------------------------
// Mouse

LRESULT CODListCtrl::NotifyMouse(int code, UINT keys, CPoint point, const ODLVHITTEST& hit)
{
    ODLVNOTIFY nm = {};
    nm.hdr.code = static_cast<UINT>(code);
    nm.key = keys;
    nm.x = point.x;
    nm.y = point.y;
    nm.flags = hit.flags;
    nm.node = hit.node;
    nm.row = hit.row;
    nm.column = hit.column;
    nm.value2 = hit.row >= -1 ? GetItemData(hit.row) : 0;
    return SendNotify(&nm.hdr);
}

void CODListCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Taking the focus ends an open edit, so this comes before the hit test and any change of
    // selection.
    SetFocus();
    ODLVHITTEST hit = {};
    hit.x = point.x;
    hit.y = point.y;
    HitTest(&hit);
    if (IsTree() && (hit.flags & ODLVHT_ONBUTTON))
    {
        // A nonzero answer forbids the change. In either case a click on the button ends here,
        // with selection and focus untouched.
        if (!NotifyMouse(ODLVN_EXPANDING, nFlags, point, hit))
        {
            Expand(hit.node, 2);
            NotifyMouse(ODLVN_EXPANDED, nFlags, point, hit);
        }
        return;
    }
    // Remembered before anything changes, to recognise below a second click on the cell that
    // already has the focus.
    int oldFocus = m_nFocus, oldColumn = m_nFocusColumn;
    int column = hit.visible;
    // Testing hit.column first protects the index into m_columns, since a hit beside the cells
    // gives -1.
    if (!(m_dwStyle & ODLVS_CELLFOCUS) || hit.column < 0 ||
        (m_columns[hit.column].flags & ODLVCF_NOFOCUS))
        column = -1;
    m_nFocusColumn = column;
    if (hit.display == -2)
        DeselectAll();
    else
    {
        BOOL shift = (nFlags & MK_SHIFT) != 0, ctrl = (nFlags & MK_CONTROL) != 0;
        // Without an anchor the clicked row serves as its own, so Shift selects just that row.
        int anchor = m_nAnchor >= -1 ? m_nAnchor : hit.display;
        // Shift alone keeps the anchor, so the range can be redrawn from the same end: with anchor
        // 3, Shift-clicks on 8 and then 5 select 3 to 8 and then 3 to 5. Ctrl flips one row, Ctrl
        // with Shift adds a range, and both move the anchor to the clicked row.
        if (shift && !ctrl)
            SelectRange(hit.display, anchor, TRUE, FALSE, FALSE, TRUE);
        else if (ctrl && !shift)
        {
            SelectRange(hit.display, hit.display, TRUE, TRUE, TRUE, TRUE);
            m_nAnchor = hit.display;
        }
        else if (ctrl && shift)
        {
            SelectRange(hit.display, anchor, TRUE, TRUE, FALSE, TRUE);
            m_nAnchor = hit.display;
        }
        else
        {
            SelectRange(hit.display, hit.display, TRUE, FALSE, FALSE, TRUE);
            m_nAnchor = hit.display;
            if (oldFocus == m_nFocus && oldColumn == m_nFocusColumn && m_nFocusColumn >= 0 &&
                (m_nFocus == -1 || (m_dwStyle & ODLVS_CELLFOCUS)))
                EditCell(m_nFocus, m_nFocusColumn, 1);
        }
    }
    // Sent after the selection has changed, so the owner sees the new state.
    if (NotifyMouse(ODLVN_CLICK, nFlags, point, hit))
        Default();
}

void CODListCtrl::OnRButtonDown(UINT nFlags, CPoint point)
{
    SetFocus();
    ODLVHITTEST hit = {};
    hit.x = point.x;
    hit.y = point.y;
    HitTest(&hit);
    // A right click on a row that is already selected keeps the selection, so that a context menu
    // can act on all of it; any other row becomes the sole selection first.
    if (hit.display >= -1 && !(nFlags & (MK_SHIFT | MK_CONTROL)) &&
        !(GetItemState(hit.row) & ODLVIS_SELECTED))
    {
        SelectRange(hit.display, hit.display, TRUE, FALSE, FALSE, TRUE);
        m_nAnchor = hit.display;
    }
    if (NotifyMouse(ODLVN_RCLICK, nFlags, point, hit))
        Default();
}

void CODListCtrl::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    ODLVHITTEST hit = {};
    hit.x = point.x;
    hit.y = point.y;
    HitTest(&hit);
    // A nonzero answer passes the click to the default handling and leaves the node as it is.
    if (NotifyMouse(ODLVN_DBLCLK, nFlags, point, hit))
    {
        Default();
        return;
    }
    if (IsTree() && hit.node && hit.node->firstChild)
    {
        Expand(hit.node, 2);
        NotifyMouse(ODLVN_EXPANDED, nFlags, point, hit);
    }
}

void CODListCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    // A tip is looked for only while the list has the focus, no mouse button is held and no editor
    // covers a cell. The hook gets the text and the label's rectangle, which for a spanning node
    // runs to the row's end.
    if (m_bHasFocus && !(nFlags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) &&
        (m_dwStyle & ODLVS_CELLTIPS) && !m_hEditor)
    {
        ODLVHITTEST hit = {};
        hit.x = point.x;
        hit.y = point.y;
        HitTest(&hit);
        if (hit.display >= -1 && (hit.flags & ODLVHT_ONLABEL))
        {
            char text[256] = "";
            ODLVITEM item = {};
            item.mask = ODLVIF_TEXT;
            item.row = hit.row;
            item.column = hit.column;
            item.text = text;
            item.textSize = sizeof(text);
            RECT label;
            BOOL span = IsTree() && NodeColumnOf(hit.node) >= 0;
            if (GetItem(&item) && text[0] &&
                GetSubItemRect(hit.row, hit.column, &label, span ? 4 : 3))
                OnCellTip(&item, label);
        }
    }
    Default();
}

void CODListCtrl::OnCellTip(ODLVITEM*, const RECT&)
{
}

// ---------------------------------------------------------------------------------------------
// Keyboard

BOOL CODListCtrl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    ::SetCursor(::LoadCursor(NULL, IDC_ARROW));
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

UINT CODListCtrl::OnGetDlgCode()
{
    // In a dialog this brings the arrow keys to OnKeyDown instead of letting them move between
    // controls. Tab and Enter stay with the dialog.
    return DLGC_WANTARROWS;
}

void CODListCtrl::OnSetFocus(CWnd*)
{
    Default();
    m_bHasFocus = TRUE;
    Invalidate(FALSE);
}

void CODListCtrl::OnKillFocus(CWnd* pNewWnd)
{
    Default();
    HWND to = pNewWnd ? pNewWnd->m_hWnd : NULL;
    // When the focus goes to a child window, such as the cell editor, the list still counts as
    // focused. The owner is told in either case, with the new window's handle in value2.
    if (!(to && ::IsChild(m_hWnd, to)))
        m_bHasFocus = FALSE;
    ODLVNOTIFY nm = {};
    nm.hdr.code = static_cast<UINT>(ODLVN_KILLFOCUS);
    nm.row = -2;
    nm.value2 = reinterpret_cast<UINT_PTR>(to);
    SendNotify(&nm.hdr);
    Invalidate(FALSE);
}

// Moves the focus to a display index as Up and Down do: with Ctrl without selecting, with
// Shift selecting the range to the anchor, else selecting the row alone.
void CODListCtrl::KeyMove(int target, BOOL shift, BOOL ctrl)
{
    if (ctrl)
        SelectRange(target, target, FALSE, TRUE, FALSE, TRUE);
    else if (shift)
        SelectRange(target, m_nAnchor >= -1 ? m_nAnchor : target, TRUE, FALSE, FALSE, TRUE);
    else
        SelectRange(target, target, TRUE, FALSE, FALSE, TRUE);
    // With Shift the anchor stays where the range began, so repeated moves grow or shrink the same
    // range; other moves take it along.
    if (!shift)
        m_nAnchor = target;
    EnsureDisplayVisible(target, FALSE);
}

void CODListCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    ODLVNOTIFY nm = {};
    nm.hdr.code = static_cast<UINT>(ODLVN_KEYDOWN);
    nm.key = nChar;
    nm.x = static_cast<int>(nFlags);
    nm.row = DisplayToRow(m_nFocus);
    nm.column = VisibleToColumn(m_nFocusColumn);
    nm.value2 = nm.row >= -1 ? GetItemData(nm.row) : 0;
    // The owner sees each key first. A nonzero answer skips all of the list's own key handling.
    if (SendNotify(&nm.hdr))
    {
        Default();
        return;
    }
    // WM_CHAR is handled after its WM_KEYDOWN, so this flag tells OnChar what kind of key it came
    // from. Keys handled here leave it off; otherwise Space would select the row and also open the
    // editor.
    m_bTypeToEdit = FALSE;
    BOOL shift = IsKeyDown(VK_SHIFT), ctrl = IsKeyDown(VK_CONTROL);
    int count = GetDisplayCount();
    int first = m_nTopIndex, last = first;
    CountFit(TRUE, NULL, &last, FALSE);
    if (last < first)
        last = first;
    switch (nChar)
    {
    case VK_ESCAPE: Default(); break;
    case VK_SPACE:
        if (m_nFocus >= -1)
            SelectRange(m_nFocus, m_nFocus, TRUE, TRUE, ctrl, TRUE);
        break;
    case VK_PRIOR:
    case VK_NEXT:
    {
        if (count == 0)
            break;
        BOOL up = nChar == VK_PRIOR;
        // The first press goes to the edge of the page, and the list scrolls only if the focus is
        // already there. With rows 20 to 23 shown and focus on 21, Page Down goes to 23; the next
        // press scrolls to 24 and focuses 27.
        if (m_nFocus == (up ? first : last))
        {
            OnVScroll(up ? SB_PAGEUP : SB_PAGEDOWN, 0, NULL);
            // The scroll has changed the top row, so the page's edges must be found again before
            // the target is chosen.
            first = m_nTopIndex;
            last = first;
            CountFit(TRUE, NULL, &last, FALSE);
            if (last < first)
                last = first;
        }
        int target = std::min(up ? first : last, count - 1);
        if (!ctrl)
        {
            // Moving the anchor first makes the range below a single row; with Shift the old
            // anchor holds the other end.
            if (!shift)
                m_nAnchor = target;
            SelectRange(target, m_nAnchor, TRUE, FALSE, FALSE, TRUE);
        }
        else
        {
            SelectRange(target, target, FALSE, TRUE, FALSE, TRUE);
            m_nAnchor = target;
        }
        break;
    }
    case VK_END:
    case VK_HOME:
    {
        if (count == 0)
            break;
        int target = nChar == VK_END ? count - 1 : 0;
        if (m_nFocus != target)
            OnVScroll(nChar == VK_END ? SB_BOTTOM : SB_TOP, 0, NULL);
        if (!shift)
            m_nAnchor = target;
        if (!ctrl)
            SelectRange(target, m_nAnchor, TRUE, FALSE, FALSE, TRUE);
        else
            SelectRange(target, target, FALSE, TRUE, FALSE, TRUE);
        Default();
        break;
    }
    case VK_LEFT:
    {
        // With the focus on a whole tree row, Left closes an open node, otherwise goes to its
        // parent. Nodes directly under m_root have no parent row, so from there it goes to the top
        // row if there is one.
        if (IsTree() && m_nFocus >= 0 && (m_nFocusColumn < 0 || !(m_dwStyle & ODLVS_CELLFOCUS)))
        {
            ODLVTREENODE* node = GetRowNode(DisplayToRow(m_nFocus));
            if (node && node->firstChild && node->expanded)
                Expand(node, 0);
            else if (node && node->parent && node->parent != &m_root)
                KeyMove(RowToDisplay(node->parent->row), FALSE, FALSE);
            else if (m_dwStyle & ODLVS_TOPROW)
                KeyMove(-1, FALSE, FALSE);
            break;
        }
        if (!(m_dwStyle & ODLVS_CELLFOCUS))
        {
            int w = m_rcRows.right - m_rcRows.left;
            ScrollTo(SB_HORZ, std::max(0, m_nHPos - w / 8));
            break;
        }
        // Back over the columns that take the focus; from the second visible column (or when
        // none of those is left) the focus goes to the whole row.
        int v = m_nFocusColumn - 1;
        while (v >= 1 && (m_columns[VisibleToColumn(v)].flags & ODLVCF_NOFOCUS))
            --v;
        m_nFocusColumn = v >= 1 ? v : -1;
        if (m_nFocusColumn >= 0)
            EnsureColumnVisible(m_nFocusColumn);
        RedrawDisplayItems(m_nFocus, m_nFocus, FALSE);
        break;
    }
    case VK_RIGHT:
    {
        // The counterpart of Left: opens a closed node, goes from an open one to its first child,
        // and does nothing on a node without children.
        if (IsTree() && m_nFocus >= 0 && (m_nFocusColumn < 0 || !(m_dwStyle & ODLVS_CELLFOCUS)))
        {
            ODLVTREENODE* node = GetRowNode(DisplayToRow(m_nFocus));
            if (node && node->firstChild && !node->expanded)
                Expand(node, 1);
            else if (node && node->firstChild)
                KeyMove(RowToDisplay(node->firstChild->row), FALSE, FALSE);
            break;
        }
        if (!(m_dwStyle & ODLVS_CELLFOCUS))
        {
            int w = m_rcRows.right - m_rcRows.left;
            ScrollTo(SB_HORZ, std::min(m_nHPos + w / 8, std::max(0, m_nTotalWidth - w)));
            break;
        }
        int v = m_nFocusColumn + 1;
        while (v < GetVisibleColumnCount() &&
               (m_columns[VisibleToColumn(v)].flags & ODLVCF_NOFOCUS))
            ++v;
        // If no further column takes the focus, the focus column stays where it is.
        if (v < GetVisibleColumnCount())
            m_nFocusColumn = v;
        if (m_nFocusColumn >= 0)
            EnsureColumnVisible(m_nFocusColumn);
        RedrawDisplayItems(m_nFocus, m_nFocus, FALSE);
        break;
    }
    case VK_UP:
        // From the first row Up leads to the fixed top row, if the style has one; without a focus
        // it does nothing.
        if (m_nFocus < 1)
        {
            if (m_nFocus == 0 && (m_dwStyle & ODLVS_TOPROW))
                KeyMove(-1, shift, ctrl);
            break;
        }
        KeyMove(m_nFocus - 1, shift, ctrl);
        break;
    case VK_DOWN:
    {
        if (m_nFocus >= count - 1)
            break;
        int from = m_nFocus;
        // Without a focus the start is taken as -1, so Down goes to row 0.
        if (from < -1 || (from == -1 && !(m_dwStyle & ODLVS_TOPROW)))
            from = -1;
        KeyMove(from + 1, shift, ctrl);
        break;
    }
    default:
        // Ctrl combinations are commands, not text, and must not open the editor.
        if (!ctrl)
            m_bTypeToEdit = TRUE;
        Default();
        break;
    }
    (void)nRepCnt;
}

void CODListCtrl::OnChar(UINT nChar, UINT, UINT)
{
    // Typing on a focused cell opens its editor and hands it the character. The top row can be
    // edited this way without ODLVS_CELLFOCUS. If no editor opens, the character gets the default
    // handling.
    if (m_bTypeToEdit && m_nFocusColumn >= 0 && (m_nFocus == -1 || (m_dwStyle & ODLVS_CELLFOCUS)) &&
        EditCell(m_nFocus, m_nFocusColumn, nChar))
        return;
    Default();
}
