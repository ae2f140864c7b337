/*
 * Turns raw mouse, key and capture messages into the drag of one list item. WindowProc records a
 * press, waits for the drag distance to be passed and then calls the virtual BeginDrag and
 * Dragging; EndDragging finishes through Dropped or CancelDrag. The default hooks share m_nLast,
 * the row that carries the inverted line, so an old line is taken away before a new one is drawn.
 */
#include "afxwin.h"

#include "AfxDragList.h"

#include <string>

IMPLEMENT_DYNAMIC(CDragListBox, CListBox)

CDragListBox::CDragListBox() : m_nLast(-1), m_nSource(-1), m_bPressed(FALSE), m_bDragging(FALSE)
{
    m_ptPress.x = m_ptPress.y = 0;
}

CDragListBox::~CDragListBox()
{
}

int CDragListBox::ItemFromPt(CPoint pt, BOOL bAutoScroll) const
{
    if (m_hWnd == NULL)
        return -1;
    POINT client = {pt.x, pt.y};
    ::ScreenToClient(m_hWnd, &client);
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    if (client.x < rc.left || client.x >= rc.right)
        return -1;
    if (client.y < rc.top || client.y >= rc.bottom)
    {
        if (bAutoScroll)
        {
            int top = GetTopIndex();
            // With row 4 on top, a point above the box asks for row 3 and a point below it for row
            // 5; the range check stops at both ends of the list. The answer is still -1, as the
            // point is on no item.
            int next = client.y < rc.top ? top - 1 : top + 1;
            if (next >= 0 && next < GetCount())
                ::SendMessage(m_hWnd, LB_SETTOPINDEX, next, 0);
        }
        return -1;
    }
    DWORD r = static_cast<DWORD>(
        ::SendMessage(m_hWnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(client.x, client.y)));
    if (HIWORD(r))
        return -1;
    int item = LOWORD(r);
    return item < GetCount() ? item : -1;
}

BOOL CDragListBox::BeginDrag(CPoint pt)
{
    DrawInsert(ItemFromPt(pt));
    return TRUE;
}

void CDragListBox::CancelDrag(CPoint)
{
    DrawInsert(-1);
}

UINT CDragListBox::Dragging(CPoint pt)
{
    DrawInsert(ItemFromPt(pt));
    return DL_MOVECURSOR;
}

void CDragListBox::Dropped(int nSrcIndex, CPoint pt)
{
    // The mark goes first, while the rows still stand where it was drawn.
    DrawInsert(-1);
    int dest = ItemFromPt(pt, FALSE);
    // The item lands in front of dest, so for source 2 both dest 2 and dest 3 would leave the
    // order as it is.
    if (nSrcIndex < 0 || dest < 0 || dest == nSrcIndex || dest == nSrcIndex + 1)
        return;
    int len = GetTextLen(nSrcIndex);
    if (len < 0)
        return;
    // LB_GETTEXT also writes a terminating null, hence the extra character.
    std::string text(static_cast<size_t>(len) + 1, '\0');
    GetText(nSrcIndex, &text[0]);
    // Read before DeleteString, which discards the item together with its data.
    DWORD_PTR data = GetItemData(nSrcIndex);
    DeleteString(nSrcIndex);
    // Deleting the source moves later rows up by one: with source 1 and dest 4, the target row is
    // now 3, and inserting at 3 puts the text in front of it.
    if (dest > nSrcIndex)
        --dest;
    int at = InsertString(dest, text.c_str());
    if (at >= 0)
    {
        SetItemData(at, data);
        SetCurSel(at);
    }
}

void CDragListBox::DrawInsertLine(int nItem)
{
    if (nItem < 0 || m_hWnd == NULL)
        return;
    RECT r;
    if (GetItemRect(nItem, &r) == LB_ERR)
        return;
    HDC dc = ::GetDC(m_hWnd);
    if (dc == NULL)
        return;
    RECT line = {r.left, r.top, r.right, r.top + 2};
    ::InvertRect(dc, &line);
    ::ReleaseDC(m_hWnd, dc);
}

void CDragListBox::DrawInsert(int nItem)
{
    if (nItem == m_nLast)
        return;
    // Inverting twice puts the pixels back.
    DrawInsertLine(m_nLast);
    m_nLast = nItem;
    DrawInsertLine(m_nLast);
}

void CDragListBox::EndDragging(BOOL drop, CPoint pt)
{
    // The state is copied and cleared before ReleaseCapture, because that call sends
    // WM_CAPTURECHANGED back into WindowProc at once; with the flags still set, a drop would be
    // ended there as a cancel.
    BOOL dragging = m_bDragging;
    int source = m_nSource;
    m_bDragging = FALSE;
    m_bPressed = FALSE;
    m_nSource = -1;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    if (!dragging)
        return;
    if (drop)
        Dropped(source, pt);
    else
        CancelDrag(pt);
}

LRESULT CDragListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
    {
        POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        POINT screen = pt;
        ::ClientToScreen(m_hWnd, &screen);
        LRESULT r = CListBox::WindowProc(message, wParam, lParam);
        // The base handling can notify the parent, whose handler may destroy the window.
        if (m_hWnd == NULL)
            return r;
        m_nSource = ItemFromPt(CPoint(screen.x, screen.y), FALSE);
        m_bPressed = m_nSource >= 0;
        m_ptPress = pt;
        if (m_bPressed && ::GetCapture() != m_hWnd)
            ::SetCapture(m_hWnd);
        return r;
    }
    case WM_MOUSEMOVE:
    {
        if (!m_bPressed || !(wParam & MK_LBUTTON))
            break;
        // While the mouse is captured, coordinates can be negative: a low word of 0xFFFB has to be
        // read as -5, not 65531.
        POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        POINT screen = pt;
        ::ClientToScreen(m_hWnd, &screen);
        if (!m_bDragging)
        {
            // Both axes must stay within the limit: with a drag distance of 4, a move of 4 is
            // still a press and 5 starts the drag.
            if (abs(pt.x - m_ptPress.x) <= ::GetSystemMetrics(SM_CXDRAG) &&
                abs(pt.y - m_ptPress.y) <= ::GetSystemMetrics(SM_CYDRAG))
                return 0;
            // The drag starts from the item that was pressed.
            POINT press = m_ptPress;
            ::ClientToScreen(m_hWnd, &press);
            if (!BeginDrag(CPoint(press.x, press.y)))
            {
                // A refusal forgets the press, so later moves go to the list box until the next
                // press.
                m_bPressed = FALSE;
                m_nSource = -1;
                if (::GetCapture() == m_hWnd)
                    ::ReleaseCapture();
                return 0;
            }
            m_bDragging = TRUE;
            if (::GetCapture() != m_hWnd)
                ::SetCapture(m_hWnd);
        }
        UINT cursor = Dragging(CPoint(screen.x, screen.y));
        LPCSTR shape = cursor == DL_STOPCURSOR ? IDC_NO : IDC_ARROW;
        ::SetCursor(::LoadCursor(NULL, shape));
        return 0;
    }
    case WM_LBUTTONUP:
    {
        if (!m_bPressed && !m_bDragging)
            break;
        POINT screen = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ::ClientToScreen(m_hWnd, &screen);
        // EndDragging clears the flag, so it is read first. A plain click still reaches the base
        // class, which has to finish its own handling of the press.
        BOOL dragging = m_bDragging;
        EndDragging(TRUE, CPoint(screen.x, screen.y));
        if (dragging)
            return 0;
        break;
    }
    case WM_KEYDOWN:
        if (m_bDragging && wParam == VK_ESCAPE)
        {
            POINT screen;
            ::GetCursorPos(&screen);
            EndDragging(FALSE, CPoint(screen.x, screen.y));
            return 0;
        }
        break;
    case WM_CAPTURECHANGED:
        // lParam is the window gaining the capture; taking it again for this window ends nothing.
        if ((m_bDragging || m_bPressed) && reinterpret_cast<HWND>(lParam) != m_hWnd)
        {
            POINT screen;
            ::GetCursorPos(&screen);
            EndDragging(FALSE, CPoint(screen.x, screen.y));
        }
        break;
    default: break;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}
