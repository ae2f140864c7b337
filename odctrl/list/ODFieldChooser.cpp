/*
 * Lists a list control's hidden columns and turns a drag out of the box into a ShowColumn call.
 * Refresh stores each column's index as item data, and painting and dragging read it back from
 * there. In a drag, BeginDrag records the column and makes the floating window, Dragging moves
 * that window and asks the header for an insert position, and Dropped or CancelDrag ends it. The
 * column and position are -1 when there is none.
 */
#include "odctrl/list/ODFieldChooser.h"

#include "odctrl/list/ODHeaderDragWnd.h"
#include "odctrl/list/ODListCtrl.h"

IMPLEMENT_DYNAMIC(CODFieldChooserList, CDragListBox)

CODFieldChooserList::CODFieldChooserList()
    : m_pList(NULL), m_nDragColumn(-1), m_pDragWnd(NULL), m_dragItem(), m_nInsertPos(-1)
{
    m_dragText[0] = 0;
    ::SetRectEmpty(&m_rcBox);
    ::SetRectEmpty(&m_rcHeader);
}

// The drag ends first, while the list pointer can still reach the header to clear its marker. The
// list is then told to drop its pointer to this box, but only if it still refers to this one.
CODFieldChooserList::~CODFieldChooserList()
{
    EndColumnDrag();
    if (m_pList && m_pList->GetFieldChooser() == this)
        m_pList->SetFieldChooser(NULL);
    if (m_hWnd)
        DestroyWindow();
}

void CODFieldChooserList::PreSubclassWindow()
{
    CDragListBox::PreSubclassWindow();
    // A height of 16 becomes 18; the frame that DrawItem paints takes two pixels from each side.
    int height = static_cast<int>(::SendMessageA(m_hWnd, LB_GETITEMHEIGHT, 0, 0));
    if (height > 0)
        ::SendMessageA(m_hWnd, LB_SETITEMHEIGHT, 0, MAKELPARAM(height + 2, 0));
}

// Only empties the box; Refresh has to follow to fill it for the new list. NULL is refused and
// keeps the old list, so letting go of one is left to ForgetListCtrl.
BOOL CODFieldChooserList::SetListCtrl(CODListCtrl* list)
{
    if (!list)
        return FALSE;
    m_pList = list;
    if (m_hWnd)
        ResetContent();
    return TRUE;
}

void CODFieldChooserList::Refresh()
{
    if (!m_hWnd)
        return;
    ResetContent();
    if (!m_pList)
        return;
    for (int c = 0; c < m_pList->GetColumnCount(); ++c)
    {
        if (m_pList->IsColumnVisible(c) || !IsColumnListed(c))
            continue;
        int item = AddString(m_pList->m_columns[c].text);
        // The index returned by AddString is used because a sorted box may insert the item
        // anywhere; a negative value means the add failed. The stored column index holds only
        // until the columns are renumbered, after which Refresh must run again.
        if (item >= 0)
            SetItemData(item, static_cast<DWORD_PTR>(c));
    }
}

LRESULT CODFieldChooserList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND && !IsWindowEnabled())
    {
        RECT c;
        ::GetClientRect(m_hWnd, &c);
        ::FillRect(reinterpret_cast<HDC>(wParam), &c, ::GetSysColorBrush(COLOR_BTNFACE));
        return TRUE;
    }
    // The floating window and the header's marker are outside this window, so they must be removed
    // before it goes.
    if (message == WM_DESTROY)
        EndColumnDrag();
    return CDragListBox::WindowProc(message, wParam, lParam);
}

void CODFieldChooserList::DrawItem(LPDRAWITEMSTRUCT dis)
{
    HDC hdc = dis->hDC;
    RECT r = dis->rcItem;
    // A list box with no items can still ask for drawing, with item -1, to show the focus; there
    // is no item data to read then.
    if (static_cast<int>(dis->itemID) < 0 || GetCount() <= 0)
    {
        ::FillRect(hdc, &r, ::GetSysColorBrush(COLOR_WINDOW));
        return;
    }
    int column = static_cast<int>(GetItemData(dis->itemID));
    BOOL locked = IsColumnLocked(column);
    // Both ways of drawing the frame leave r two pixels smaller on each side, so the selection and
    // text code below serves both. This one uses the list's colours when there is a list.
    if (GetExStyle() & WS_EX_STATICEDGE)
    {
        COLORREF light = m_pList ? m_pList->m_colours[CODListCtrl::Col3DHilight]
                                 : ::GetSysColor(COLOR_BTNHIGHLIGHT);
        COLORREF dark = m_pList ? m_pList->m_colours[CODListCtrl::Col3DDarkShadow]
                                : ::GetSysColor(COLOR_3DDKSHADOW);
        COLORREF face =
            m_pList ? m_pList->m_colours[CODListCtrl::Col3DFace] : ::GetSysColor(COLOR_BTNFACE);
        CDC::FromHandle(hdc)->Draw3dRect(&r, light, dark);
        ::InflateRect(&r, -1, -1);
        ::SetBkColor(hdc, face);
        ::ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &r, NULL, 0, NULL);
        ::InflateRect(&r, -1, -1);
    }
    else
    {
        ::DrawFrameControl(hdc, &r, DFC_BUTTON, DFCS_BUTTONPUSH);
        ::InflateRect(&r, -2, -2);
    }
    BOOL selected = (dis->itemState & ODS_SELECTED) != 0;
    if (selected)
        ::FillRect(hdc, &r, ::GetSysColorBrush(COLOR_BTNSHADOW));
    CString title;
    GetText(dis->itemID, title);
    int oldMode = ::SetBkMode(hdc, TRANSPARENT);
    const UINT fmt =
        DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP | DT_END_ELLIPSIS | DT_LEFT;
    RECT text = r;
    if (selected)
        ::SetTextColor(hdc, ::GetSysColor(locked ? COLOR_BTNFACE : COLOR_BTNHIGHLIGHT));
    else if (locked)
    {
        // Embossed: a light copy one pixel down and right under the shadow colour.
        RECT lower = text;
        ::OffsetRect(&lower, 1, 1);
        ::SetTextColor(hdc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        ::DrawTextA(hdc, title, -1, &lower, fmt);
        ::SetTextColor(hdc, ::GetSysColor(COLOR_BTNSHADOW));
    }
    else
        ::SetTextColor(hdc, ::GetSysColor(COLOR_WINDOWTEXT));
    ::DrawTextA(hdc, title, -1, &text, fmt);
    ::SetBkMode(hdc, oldMode);
}

// Returning FALSE keeps the drag from starting, which is how locked columns stay in the box.
BOOL CODFieldChooserList::BeginDrag(CPoint pt)
{
    if (GetCount() <= 0 || !m_pList)
        return FALSE;
    int item = ItemFromPt(pt, TRUE);
    if (item < 0)
        return FALSE;
    int column = static_cast<int>(GetItemData(item));
    if (IsColumnLocked(column))
    {
        m_nDragColumn = -1;
        return FALSE;
    }
    CODListHeaderCtrl* header = m_pList->GetHeaderCtrl();
    if (!header)
        return FALSE;
    m_nDragColumn = column;
    // Only the size of this rectangle matters for long, as Dragging centres the window on the
    // pointer.
    RECT first;
    GetItemRect(0, &first);
    ::MapWindowPoints(m_hWnd, NULL, reinterpret_cast<POINT*>(&first), 2);
    m_dragItem = HDITEMA();
    m_dragItem.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT;
    m_dragItem.fmt = HDF_STRING;
    m_dragItem.cxy = first.right - first.left;
    // The text is copied into a member because m_dragItem keeps a pointer to it after this call. A
    // title longer than 79 characters is cut.
    lstrcpynA(m_dragText, m_pList->m_columns[column].text, sizeof(m_dragText));
    m_dragItem.pszText = m_dragText;
    m_dragItem.cchTextMax = sizeof(m_dragText);
    m_pDragWnd = new CODHeaderDragWnd();
    // A failed creation has deleted the window object (it deletes itself).
    if (!m_pDragWnd->Create(first.left, first.top, first.right, first.bottom, header, column,
                            &m_dragItem))
        m_pDragWnd = NULL;
    // Both rectangles are in screen coordinates, like the point Dragging tests against them, and
    // are taken once for the whole drag.
    GetWindowRect(&m_rcBox);
    header->GetWindowRect(&m_rcHeader);
    m_nInsertPos = -1;
    return TRUE;
}

UINT CODFieldChooserList::Dragging(CPoint pt)
{
    if (m_pDragWnd && m_pDragWnd->GetSafeHwnd())
    {
        RECT r;
        m_pDragWnd->GetWindowRect(&r);
        // The window is centred on the pointer: 100x18 at pointer (300, 200) puts its corner at
        // (250, 191). It is shown without activation, so the focus stays where it was.
        int w = r.right - r.left, h = r.bottom - r.top;
        ::SetWindowPos(m_pDragWnd->GetSafeHwnd(), HWND_TOPMOST, pt.x - w / 2, pt.y - h / 2, 0, 0,
                       SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    POINT p = {pt.x, pt.y};
    if (::PtInRect(&m_rcBox, p))
        return DL_MOVECURSOR;
    CODListHeaderCtrl* header = m_pList ? m_pList->GetHeaderCtrl() : NULL;
    if (header)
    {
        POINT client = p;
        header->ScreenToClient(&client);
        // With TRUE the header takes a point in its client coordinates, highlights the matching
        // divider and returns its index, which is kept for Dropped.
        m_nInsertPos = static_cast<int>(
            header->SendMessage(HDM_SETHOTDIVIDER, TRUE, MAKELPARAM(client.x, client.y)));
    }
    return ::PtInRect(&m_rcHeader, p) ? DL_MOVECURSOR : DL_STOPCURSOR;
}

// Can run repeatedly, or with no drag under way. It leaves m_nDragColumn and m_nInsertPos alone,
// so Dropped can read them afterwards. The pointer is cleared before DestroyWindow, because the
// window object deletes itself there.
void CODFieldChooserList::EndColumnDrag()
{
    CODListHeaderCtrl* header = m_pList ? m_pList->GetHeaderCtrl() : NULL;
    if (header)
        header->SendMessage(HDM_SETHOTDIVIDER, FALSE, -1);
    if (m_pDragWnd)
    {
        CODHeaderDragWnd* wnd = m_pDragWnd;
        m_pDragWnd = NULL;
        if (wnd->GetSafeHwnd())
            wnd->DestroyWindow(); // deletes itself
        else
            delete wnd;
    }
}

void CODFieldChooserList::CancelDrag(CPoint)
{
    EndColumnDrag();
    m_nDragColumn = -1;
}

// The drag state is copied and reset before ShowColumn, so whatever that call sets off finds no
// drag in progress.
void CODFieldChooserList::Dropped(int, CPoint)
{
    EndColumnDrag();
    int column = m_nDragColumn;
    int position = m_nInsertPos;
    m_nDragColumn = -1;
    m_nInsertPos = -1;
    if (column < 0 || !m_pList)
        return;
    // With no visible column there is no divider to aim at, so the column goes to position 0.
    // Otherwise a negative position leaves it hidden, and 2 shows it at position 2.
    if (m_pList->GetVisibleColumnCount() == 0)
        m_pList->ShowColumn(column, 0);
    else if (position >= 0)
        m_pList->ShowColumn(column, position);
}
