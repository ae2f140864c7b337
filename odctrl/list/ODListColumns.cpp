// The list control's columns: definitions, shown columns in the header, widths, the header's
// notifications, sorting, the saved column layout and the wildcard matcher.
#include "odctrl/list/ODListCtrl.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "AfxWinApp.h"
#include "core/text/Log.h"
#include "odctrl/list/ODFieldChooser.h"

namespace
{
const int kListColumnsDefaultWidth = 200;
const int kMaxLayoutColumns = 256;
const int kMaxLayoutWidth = 16384;
} // namespace

int ODCompareMbText(const char* a, const char* b)
{
    // Under code page 936 every lead byte (0x81-0xFE) is above every single-byte character and
    // a double-byte character compares by lead then trail byte, so comparing unsigned bytes
    // gives the multibyte order.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a ? a : "");
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b ? b : "");
    // The loop ends at the first difference or at the end of a. If b is shorter, its closing zero
    // differs from *p, so neither pointer runs past its text. "ab" against "abc" stops with 0
    // against 'c' and gives -1.
    while (*p && *p == *q)
        ++p, ++q;
    return *p < *q ? -1 : (*p > *q ? 1 : 0);
}

// Matches without regard to case, on lowered copies of both strings; NULL counts as empty. '?'
// takes one byte and '*' jumps to the next place where the literal text after it occurs, with no
// going back to try a later place. When that literal runs to the pattern's end, finding it is
// enough: "a*c" accepts "abcd".
BOOL ODWildcardMatch(const char* text, const char* pattern)
{
    std::string t = text ? text : "", p = pattern ? pattern : "";
    // The cast matters: tolower is undefined for the negative values a signed char gives for bytes
    // above 0x7F.
    for (char& c : t)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    for (char& c : p)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    size_t ti = 0, pi = 0;
    while (ti < t.size() && pi < p.size())
    {
        char c = p[pi];
        if (c == '*')
        {
            ++pi;
            if (pi >= p.size())
                return TRUE;
            // The segment is the literal text up to the next wildcard. In "**" or "*?" it is
            // empty, and find then answers ti itself, so the text position stays and the next
            // wildcard is handled by the next round.
            size_t end = p.find_first_of("*?", pi);
            std::string segment =
                p.substr(pi, end == std::string::npos ? std::string::npos : end - pi);
            size_t found = t.find(segment, ti);
            if (found == std::string::npos)
                return FALSE;
            if (end == std::string::npos)
                return TRUE;
            // Both positions now stand at the start of the segment, and the following rounds step
            // through it byte by byte until the next wildcard.
            ti = found;
        }
        else if (c == '?' || c == t[ti])
        {
            ++ti;
            ++pi;
        }
        else
            return FALSE;
    }
    if (ti >= t.size() && pi >= p.size())
        return TRUE;
    // Text is left over but the pattern is used up, as with "abc" against "ab".
    if (pi >= p.size())
        return FALSE;
    // Here the text ended first. A '*' can stand for nothing, so "ab" matches "ab*", while "ab"
    // against "abc" fails.
    return p[pi] == '*';
}

// ---------------------------------------------------------------------------------------------
// Header items and columns

int CODListCtrl::ColumnOfHeaderItem(int item)
{
    // Three numberings meet in this class: the column (index into m_columns), the header item (the
    // header's own index) and the visible position (index into m_visible). The link from item to
    // column is kept in the item's extra2, so it must be renumbered whenever columns are inserted
    // or deleted.
    ODHeaderItemEx ex;
    if (!m_header.GetItemEx(item, &ex))
        return -1;
    return static_cast<int>(ex.extra2);
}

int CODListCtrl::VisibleToColumn(int visible)
{
    if (visible < 0 || visible >= static_cast<int>(m_visible.size()))
        return -1;
    // m_visible holds header items in display order. With m_visible = {2, 0, 1}, position 0 is
    // header item 2, and that item's extra2 names the column.
    return ColumnOfHeaderItem(m_visible[visible]);
}

int CODListCtrl::ColumnToVisible(int column)
{
    // A search through the shown items. The answer -1 also serves the other methods as the test
    // that a column is hidden.
    for (size_t v = 0; v < m_visible.size(); ++v)
        if (ColumnOfHeaderItem(m_visible[v]) == column)
            return static_cast<int>(v);
    return -1;
}

void CODListCtrl::FillHeaderEx(int headerItem, int column)
{
    const ColumnDef& def = m_columns[column];
    ODHeaderItemEx ex;
    // Bits 16 to 23 of the column flags go to the header's extended flags, so 0x00020003 gives 2.
    // The low 16 bits are the header item format and travel separately through HDITEM.
    ex.flags = (def.flags >> 16) & 0xFF;
    ex.minWidth = def.minWidth;
    ex.maxWidth = def.maxWidth;
    if (def.flags & ODLVCF_SORTHINT)
        ex.tooltip.Format(m_strSortHint, static_cast<const char*>(def.text));
    ex.extra1 = 0;
    // This is the link ColumnOfHeaderItem reads back; without it the item belongs to no known
    // column.
    ex.extra2 = static_cast<UINT32>(column);
    m_header.SetItemEx(headerItem, &ex);
}

void CODListCtrl::InsertBlankCell(int column)
{
    // A record may hold fewer cells than there are columns, since CellOf grows it on demand. The
    // clamp keeps the insert position inside such a short record.
    m_topRow.cells.insert(m_topRow.cells.begin() + std::min<size_t>(column, m_topRow.cells.size()),
                          ODLVCELL());
    if (IsVirtual())
    {
        // Virtual rows have no stored records to widen. The cached ones still have the old column
        // numbering, so they are all dropped and asked for again.
        InvalidateCachedRow(-2);
        return;
    }
    for (ODLVROW& r : m_rows)
        r.cells.insert(r.cells.begin() + std::min<size_t>(column, r.cells.size()), ODLVCELL());
}

int CODListCtrl::InsertColumn(int index, const ODLVCOLUMN* column, BOOL refresh)
{
    if (!column)
        return -1;
    int count = static_cast<int>(m_columns.size());
    // A negative index or one past the end appends the column.
    if (index < 0 || index > count)
        index = count;
    try
    {
        // The new column is defined but not shown; it gets a header item when ShowColumn is
        // called.
        ColumnDef def;
        def.flags = column->flags;
        def.width = column->width < 0 ? kListColumnsDefaultWidth : column->width;
        def.minWidth = column->minWidth;
        def.maxWidth = column->maxWidth;
        def.image = (column->flags & HDF_IMAGE) ? column->image : -1;
        def.text = column->text ? column->text : "";
        m_columns.insert(m_columns.begin() + index, def);
    }
    catch (...)
    {
        return -1;
    }
    try
    {
        InsertBlankCell(index);
    }
    catch (...)
    {
        // Rows that took the blank cell give it back; the definitions stay as they were.
        m_columns.erase(m_columns.begin() + index);
        // The definitions are already back to the old count, so a full record that took the blank
        // is one cell too long: with 3 columns it has 4 cells, and one not yet reached has 3.
        if (m_topRow.cells.size() > m_columns.size())
            m_topRow.cells.erase(m_topRow.cells.begin() + index);
        for (ODLVROW& r : m_rows)
            if (r.cells.size() > m_columns.size())
                r.cells.erase(r.cells.begin() + index);
        return -1;
    }
    // Shown columns at or after the new one have moved up by one, so their links follow. After an
    // insert at 1, items linked to columns 1 and 2 link to 2 and 3.
    for (int i = 0; i < m_header.GetItemCount(); ++i)
    {
        ODHeaderItemEx ex;
        if (m_header.GetItemEx(i, &ex) && static_cast<int>(ex.extra2) >= index)
        {
            ++ex.extra2;
            m_header.StoreItemEx(i, &ex);
        }
    }
    if (refresh && m_pChooser)
        m_pChooser->Refresh();
    return index;
}

BOOL CODListCtrl::SetColumn(int index, const ODLVCOLUMN* column, BOOL refresh)
{
    if (!column || index < 0 || index >= static_cast<int>(m_columns.size()))
        return FALSE;
    ColumnDef& def = m_columns[index];
    def.flags = column->flags;
    def.minWidth = column->minWidth;
    def.maxWidth = column->maxWidth;
    def.image = (column->flags & HDF_IMAGE) ? column->image : -1;
    def.text = column->text ? column->text : "";
    int visible = ColumnToVisible(index);
    if (visible >= 0)
    {
        HDITEMA hdi = {};
        hdi.mask = HDI_FORMAT | HDI_TEXT;
        // The low 16 bits of the flags are the HDF_ format of the header item.
        hdi.fmt = def.flags & 0xFFFF;
        hdi.pszText = const_cast<char*>(static_cast<const char*>(def.text));
        m_header.SetItem(m_visible[visible], &hdi);
        FillHeaderEx(m_visible[visible], index);
    }
    if (refresh && m_pChooser)
        m_pChooser->Refresh();
    // The width comes last so that it is clamped to the limits stored above. SetColumnWidth also
    // takes the first column's extra off and puts it on again, which restores the extra in the
    // limits FillHeaderEx has just written.
    return SetColumnWidth(index, column->width);
}

BOOL CODListCtrl::DeleteColumn(int index)
{
    if (index < 0 || index >= static_cast<int>(m_columns.size()))
        return FALSE;
    // The column is hidden while its index still agrees with the header links; after the erase the
    // same number would mean the next column.
    HideColumn(index);
    m_columns.erase(m_columns.begin() + index);
    for (int i = 0; i < m_header.GetItemCount(); ++i)
    {
        ODHeaderItemEx ex;
        // The deleted column's item is gone, so the links above it close the gap: after deleting
        // column 1, a link to 3 becomes 2.
        if (m_header.GetItemEx(i, &ex) && static_cast<int>(ex.extra2) > index)
        {
            --ex.extra2;
            m_header.StoreItemEx(i, &ex);
        }
    }
    if (index < static_cast<int>(m_topRow.cells.size()))
        m_topRow.cells.erase(m_topRow.cells.begin() + index);
    if (!IsVirtual())
        for (ODLVROW& r : m_rows)
            if (index < static_cast<int>(r.cells.size()))
                r.cells.erase(r.cells.begin() + index);
    InvalidateCachedRow(-2);
    if (m_pChooser)
        m_pChooser->Refresh();
    if (m_hWnd)
        Invalidate(FALSE);
    return TRUE;
}

void CODListCtrl::DeleteAllColumns()
{
    // DeleteColumn erases the definition for a valid index whether or not hiding worked, so the
    // loop comes to an end.
    while (!m_columns.empty())
        DeleteColumn(0);
}

// Takes the first column's extra width out of the header again. Methods that change shown columns
// or widths call it first and ApplyExtra last, so that between the two the header holds the plain
// widths.
void CODListCtrl::RemoveExtra()
{
    if (!m_bExtraApplied)
        return;
    // Cleared before the header item changes, so that the change report takes the new header width
    // as the plain width. With the flag still set the extra would be subtracted a second time.
    m_bExtraApplied = FALSE;
    // The item that received the extra is remembered, because m_visible[0] may be a different item
    // by now.
    int item = m_nExtraItem;
    int column = ColumnOfHeaderItem(item);
    if (column < 0)
        return;
    HDITEMA hdi = {};
    hdi.mask = HDI_WIDTH;
    m_header.GetItem(item, &hdi);
    hdi.cxy -= m_nFirstExtra;
    m_header.SetItem(item, &hdi);
    m_nTotalWidth -= m_nFirstExtra;
    const ColumnDef& def = m_columns[column];
    m_header.SetItemMinMax(item, def.minWidth, def.maxWidth);
}

void CODListCtrl::ApplyExtra()
{
    // With the flag already set nothing happens, so repeated calls do not widen the column twice.
    if (m_bExtraApplied || m_nFirstExtra == 0 || m_visible.empty())
        return;
    int item = m_visible[0];
    int column = ColumnOfHeaderItem(item);
    if (column < 0)
        return;
    m_nExtraItem = item;
    const ColumnDef& def = m_columns[column];
    // The limits move along with the width. A maximum of 0 or less means no limit and is passed on
    // unchanged.
    m_header.SetItemMinMax(item, def.minWidth + m_nFirstExtra,
                           def.maxWidth > 0 ? def.maxWidth + m_nFirstExtra : def.maxWidth);
    HDITEMA hdi = {};
    hdi.mask = HDI_WIDTH;
    m_header.GetItem(item, &hdi);
    hdi.cxy += m_nFirstExtra;
    // Set first: the header's change report then leaves the extra out of the stored width.
    m_bExtraApplied = TRUE;
    m_header.SetItem(item, &hdi);
    // With width 100 and extra 20 the header item becomes 120, the change report still stores 100,
    // and the extra enters the total here.
    m_nTotalWidth += m_nFirstExtra;
}

void CODListCtrl::SetFirstColumnExtra(int width)
{
    // The old extra has to come off before m_nFirstExtra is replaced, since RemoveExtra subtracts
    // whatever the field holds.
    RemoveExtra();
    m_nFirstExtra = width;
    ApplyExtra();
}

// Gives a defined column a header item at the display position and answers the item's index, or -1
// when the column is unknown, already shown or could not be added.
int CODListCtrl::ShowColumn(int column, int position)
{
    if (column < 0 || column >= static_cast<int>(m_columns.size()) || ColumnToVisible(column) >= 0)
        return -1;
    // The new column may take the first place, so the extra is taken off here and put on whichever
    // column is first at the end.
    RemoveExtra();
    const ColumnDef& def = m_columns[column];
    HDITEMA hdi = {};
    hdi.mask = HDI_WIDTH | HDI_FORMAT | HDI_ORDER;
    hdi.cxy = def.width;
    hdi.fmt = def.flags & 0xFFFF;
    int count = m_header.GetItemCount();
    hdi.iOrder = position;
    if (def.flags & HDF_IMAGE)
    {
        hdi.mask |= HDI_IMAGE;
        hdi.iImage = def.image;
    }
    if (def.flags & HDF_STRING)
    {
        hdi.mask |= HDI_TEXT;
        hdi.pszText = const_cast<char*>(static_cast<const char*>(def.text));
    }
    // The item is added behind all the others, so the existing item indices stay valid; iOrder
    // alone decides where it is displayed.
    int item = m_header.InsertItem(count, &hdi);
    if (item >= 0)
    {
        m_nTotalWidth += def.width;
        try
        {
            FillHeaderEx(item, column);
            HDITEMA back = {};
            back.mask = HDI_WIDTH;
            m_header.GetItem(item, &back);
            // The header may hold another width than the one asked for once the limits are set. If
            // 30 was added and it now holds 50, the total gets the missing 20 and the definition
            // stores 50.
            m_nTotalWidth += back.cxy - def.width;
            m_columns[column].width = back.cxy;
            // Must run before ApplyExtra, which looks up the first column in m_visible.
            SyncVisibleColumns();
        }
        catch (...)
        {
            m_header.DeleteItem(item);
            m_nTotalWidth -= def.width;
            item = -1;
            SyncVisibleColumns();
        }
        if (item >= 0 && m_bRedraw)
            ApplyScroll(SB_HORZ);
    }
    // Runs after a failed insert too, to pair with the RemoveExtra above.
    ApplyExtra();
    if (m_hWnd)
        Invalidate(FALSE);
    return item;
}

BOOL CODListCtrl::HideColumn(int column)
{
    int visible = ColumnToVisible(column);
    if (visible < 0)
        return FALSE;
    RemoveExtra();
    int item = m_visible[visible];
    BOOL ascending = TRUE;
    // The header keeps its sort mark by item index, and deleting an item moves the later ones
    // down. With the mark on item 3, hiding item 1 moves it to 2; hiding the sorted item itself
    // clears it.
    int sort = m_header.GetSortColumn(&ascending);
    if (sort == item)
        m_header.SetSortColumn(-1, TRUE);
    else if (sort > item)
        m_header.SetSortColumn(sort - 1, ascending);
    HDITEMA hdi = {};
    hdi.mask = HDI_WIDTH;
    // The width has to be read before the item is deleted, as the total is reduced by it
    // afterwards.
    m_header.GetItem(item, &hdi);
    BOOL ok = m_header.DeleteItem(item);
    if (ok)
        m_nTotalWidth -= hdi.cxy;
    // m_visible still holds the old item indices until this call, and ApplyExtra relies on them.
    SyncVisibleColumns();
    if (m_bRedraw)
        ApplyScroll(SB_HORZ);
    ApplyExtra();
    if (m_hWnd)
        Invalidate(FALSE);
    return ok;
}

BOOL CODListCtrl::HideAllColumns()
{
    BOOL ok = TRUE;
    while (!m_visible.empty())
    {
        int column = VisibleToColumn(0);
        // Leaving on a failure matters: a column that stays shown would keep the loop running for
        // ever.
        if (column < 0 || !HideColumn(column))
        {
            ok = FALSE;
            break;
        }
    }
    return ok;
}

void CODListCtrl::SyncVisibleColumns()
{
    int count = m_header.GetItemCount();
    if (count <= 0)
    {
        m_visible.clear();
        m_nFocusColumn = -1;
    }
    else
    {
        if (m_nFocusColumn > count - 1)
            m_nFocusColumn = count - 1;
        // The focus column is a display position, which has a meaning under one order only. The
        // column behind it is therefore looked up before m_visible is refilled.
        int focusColumn = VisibleToColumn(m_nFocusColumn);
        m_visible.resize(count);
        m_header.GetOrderArray(m_visible.data(), count);
        int again = focusColumn > 0 ? ColumnToVisible(focusColumn) : -1;
        m_nFocusColumn = again;
    }
    if (m_pChooser)
        m_pChooser->Refresh();
    // The order array is fresh again, so a pending header drag is settled.
    m_bHeaderOrderChanged = FALSE;
}

BOOL CODListCtrl::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= static_cast<int>(m_columns.size()))
        return FALSE;
    RemoveExtra();
    ColumnDef& def = m_columns[column];
    // Negative asks for the default of 200. The limits apply after that, with a maximum of 0 or
    // less meaning none: 10 with a minimum of 40 becomes 40.
    if (width < 0)
        width = kListColumnsDefaultWidth;
    if (width < def.minWidth)
        width = def.minWidth;
    if (def.maxWidth > 0 && width > def.maxWidth)
        width = def.maxWidth;
    // Stored before the header item changes. The header's change report then finds no difference
    // and leaves the total alone; otherwise the change would be counted there and again below. A
    // hidden column keeps the width here for its next showing.
    def.width = width;
    BOOL ok = TRUE;
    int visible = ColumnToVisible(column);
    if (visible >= 0)
    {
        HDITEMA hdi = {};
        hdi.mask = HDI_WIDTH;
        m_header.GetItem(m_visible[visible], &hdi);
        int old = hdi.cxy;
        hdi.cxy = width;
        ok = m_header.SetItem(m_visible[visible], &hdi);
        if (ok)
            m_nTotalWidth += width - old;
    }
    ApplyExtra();
    if (m_hWnd)
        Invalidate(FALSE);
    return ok;
}

int CODListCtrl::GetColumnWidth(int column) const
{
    if (column < 0 || column >= static_cast<int>(m_columns.size()))
        return 0;
    // The stored width leaves out the first column's extra, so it can be smaller than what the
    // header shows.
    return m_columns[column].width;
}

void CODListCtrl::AutoSizeColumn(int headerItem)
{
    int column = ColumnOfHeaderItem(headerItem);
    if (column < 0)
        return;
    int widest = 0;
    for (int r = 0; r < GetItemCount(); ++r)
    {
        SIZE sz = {};
        if (MeasureCell(r, column, &sz, FALSE))
        {
            ODLVROW* row = GetRow(r, -1, 0);
            // The indent is drawn in the first shown column only, in steps of one row height:
            // indent 2 with rows of 18 adds 36 pixels.
            if (row && row->indent > 0 && VisibleToColumn(0) == column)
                sz.cx += row->indent * m_nRowHeight;
            widest = std::max<int>(widest, sz.cx);
        }
    }
    HDITEMA hdi = {};
    hdi.mask = HDI_WIDTH;
    hdi.cxy = widest;
    // The definition's width is not set here; it follows through the header's change report in
    // HeaderNotify.
    m_header.SetItem(headerItem, &hdi);
}

void CODListCtrl::EnableHeaderDragDrop(BOOL enable)
{
    if (m_header.m_hWnd)
        m_header.ModifyStyle(enable ? 0 : HDS_DRAGDROP, enable ? HDS_DRAGDROP : 0);
}

void CODListCtrl::SetFieldChooser(CODFieldChooserList* chooser)
{
    if (m_header.m_hWnd)
        m_header.SetProperty(5, 0);
    m_pChooser = chooser;
    if (!chooser)
        return;
    // The header receives the window handle the chooser has at this moment, so the chooser's
    // window should exist before this call.
    if (m_header.m_hWnd)
        m_header.SetProperty(5, reinterpret_cast<INT_PTR>(chooser->GetSafeHwnd()));
    chooser->SetListCtrl(this);
}

// ---------------------------------------------------------------------------------------------
// The header's notifications

BOOL CODListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
    // The second test keeps a NULL sender from matching a header that has not been created.
    if (hdr && hdr->hwndFrom == m_header.m_hWnd && m_header.m_hWnd)
    {
        *pResult = 0;
        HeaderNotify(reinterpret_cast<NMHEADERA*>(lParam), pResult);
        return TRUE;
    }
    if (hdr && m_hEditor && hdr->hwndFrom == m_hEditor &&
        static_cast<int>(hdr->code) == ODLVN_ENDEDIT)
    {
        const ODLVEDITNOTIFY* in = reinterpret_cast<const ODLVEDITNOTIFY*>(lParam);
        // A copy is changed, not the editor's own record. Row and column come from the control,
        // which knows the cell being edited.
        ODLVEDITNOTIFY nm = *in;
        nm.row = m_nEditRow;
        nm.column = m_nEditColumn;
        // The parent sees the result first. A nonzero answer ends the edit with FALSE and no
        // record; otherwise the record is handed on, with FALSE again if Escape ended it.
        if (SendNotify(&nm.hdr))
            EndEdit(FALSE, NULL);
        else
            EndEdit(nm.ch != VK_ESCAPE, &nm);
        *pResult = 0;
        return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
}

void CODListCtrl::HeaderNotify(NMHEADERA* nm, LRESULT* result)
{
    // Actions that affect columns first end an open editor, since it lies over a cell that may
    // move. The A and W codes are handled alike because the header can report in either form.
    switch (nm->hdr.code)
    {
    case HDN_ITEMCHANGEDA:
    case HDN_ITEMCHANGEDW:
    {
        if (m_hEditor)
            EndEdit(TRUE, NULL);
        int column = ColumnOfHeaderItem(nm->iItem);
        if (column < 0 || !nm->pitem)
            break;
        HDITEMA now = {};
        now.mask = HDI_WIDTH | HDI_FORMAT;
        m_header.GetItem(nm->iItem, &now);
        // The low two bits are the justification; the other column flags stay as they were.
        if (nm->pitem->mask & HDI_FORMAT)
            m_columns[column].flags = (m_columns[column].flags & ~3u) | (now.fmt & 3);
        if (nm->pitem->mask & HDI_WIDTH)
        {
            int stored = m_columns[column].width;
            // The extra belongs to the first item and must not reach the stored width. With extra
            // 20, stored 100 and a drag to 150, the total grows by 150 - 20 - 100 = 30 and 130 is
            // stored.
            int extra = (m_bExtraApplied && !m_visible.empty() && m_visible[0] == nm->iItem)
                            ? m_nFirstExtra
                            : 0;
            m_nTotalWidth += now.cxy - extra - stored;
            m_columns[column].width = now.cxy - extra;
        }
        if (!m_header.IsFitting())
            ApplyScroll(SB_HORZ);
        NotifyColumn(ODLVN_COLUMNCHANGED, column);
        Invalidate(FALSE);
        break;
    }
    case HDN_ITEMCLICKA:
    case HDN_ITEMCLICKW:
    {
        if (m_hEditor)
            EndEdit(TRUE, NULL);
        int column = ColumnOfHeaderItem(nm->iItem);
        // The parent is told of the click in any case, and a nonzero answer stops the sort. A
        // virtual list has no rows of its own to sort.
        if (NotifyColumn(ODLVN_COLUMNCLICK, column) || IsVirtual() ||
            (m_dwStyle & ODLVS_NOSORTHEADER))
            break;
        BOOL ascending = TRUE;
        int sortItem = m_header.GetSortColumn(&ascending);
        // A click on the sorted column turns the direction round; another column starts ascending.
        SortColumn(column, sortItem == nm->iItem ? !ascending : TRUE);
        break;
    }
    case HDN_BEGINDRAG:
        if (m_hEditor)
            EndEdit(TRUE, NULL);
        break;
    case HDN_ENDDRAG:
    {
        int drop = m_header.GetDropResult();
        if (drop != -1 && drop != 1)
        {
            // The shown order is merely marked stale; BuildColumnLayout sees the flag and runs
            // SyncVisibleColumns before it reads the order.
            m_bHeaderOrderChanged = TRUE;
            m_nExtraItem = m_header.OrderToIndex(0);
            Invalidate(FALSE);
            *result = 0;
        }
        else
        {
            // Dropped off the header or onto the field chooser.
            if (m_dwStyle & ODLVS_DRAGOUTHIDES)
                HideColumn(ColumnOfHeaderItem(nm->iItem));
            *result = 1;
        }
        break;
    }
    case HDN_DIVIDERDBLCLICKA:
    case HDN_DIVIDERDBLCLICKW:
    {
        if (m_hEditor)
            EndEdit(TRUE, NULL);
        int column = ColumnOfHeaderItem(nm->iItem);
        // The column is checked for -1 before m_columns is indexed with it.
        if (NotifyColumn(ODLVN_DIVIDERDBLCLK, column) || IsVirtual() || column < 0 ||
            (m_columns[column].flags & ODLVCF_FIXEDWIDTH))
            break;
        int widest = 0;
        for (int r = 0; r < GetItemCount(); ++r)
        {
            SIZE sz = {};
            if (MeasureCell(r, column, &sz, FALSE))
                widest = std::max<int>(widest, sz.cx);
        }
        HDITEMA hdi = {};
        hdi.mask = HDI_WIDTH;
        hdi.cxy = widest;
        m_header.SetItem(nm->iItem, &hdi);
        break;
    }
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Sorting

int CODListCtrl::CompareCells(int row1, int column1, int row2, int column2)
{
    // A callback replaces the built-in comparison altogether. It receives row indices, not display
    // positions.
    if (m_pCompare)
        return m_pCompare(row1, column1, row2, column2, m_lCompareUser);
    // Each cell is read into a buffer of 256 bytes: texts compare by their first 255.
    struct Read
    {
        // The cells are copied because, for virtual rows, fetching the second row can refill the
        // record the first pointer refers to.
        bool hasText;
        int check, image;
        char text[256];
    } cells[2];
    const int rows[2] = {row1, row2}, columns[2] = {column1, column2};
    for (int k = 0; k < 2; ++k)
    {
        ODLVCELL* c = CellOf(GetRow(rows[k], columns[k], ODLVIF_TEXT), columns[k]);
        cells[k].hasText = c && c->hasText;
        cells[k].check = c ? c->check : -1;
        cells[k].image = c ? c->image : -1;
        cells[k].text[0] = 0;
        if (cells[k].hasText)
            ODCopyMbText(cells[k].text, sizeof(cells[k].text), c->text.c_str());
    }
    const Read& a = cells[0];
    const Read& b = cells[1];
    int r;
    // One text is enough to compare by text; the cell without one counts as empty and comes first.
    // Without texts the check states decide, then the images, where an unset value of -1 sorts
    // before the set ones.
    if (a.hasText || b.hasText)
        r = ODCompareMbText(a.text, b.text);
    else if (a.check >= 0 || b.check >= 0)
        r = a.check < b.check ? -1 : (a.check > b.check ? 1 : 0);
    else
        r = a.image < b.image ? -1 : (a.image > b.image ? 1 : 0);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CODListCtrl::CompareItems(const ODLVITEM* item1, const ODLVITEM* item2)
{
    if (!item1 || !item2)
        return -1;
    const char* t1 = item1->text ? item1->text : "";
    const char* t2 = item2->text ? item2->text : "";
    // An empty text counts as no text here, so two such items go on to check and image.
    if (!*t1 && !*t2)
    {
        if (item1->check >= 0 || item2->check >= 0)
            return item1->check < item2->check ? -1 : (item1->check > item2->check ? 1 : 0);
        return item1->image < item2->image ? -1 : (item1->image > item2->image ? 1 : 0);
    }
    int r = ODCompareMbText(t1, t2);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// A quicksort of the display order by the column's cells (CompareCells); rows that compare
// equal may change places. The scans stop at the range's ends, so a comparison that never
// answers 0 (a derived class's or a callback's) cannot run them out of the order.
void CODListCtrl::SortRange(int column, int low, int high, BOOL ascending)
{
    if (low < 0 || high >= static_cast<int>(m_order.size()) || low >= high)
        return;
    // The pivot is kept as a row index, since the swaps below may move it to another position. For
    // rows "c", "a", "b" in order {0, 1, 2} the pivot is row 1; the first pass gives {1, 0, 2},
    // and sorting positions 1 to 2 gives {1, 2, 0}.
    int pivot = m_order[(low + high) / 2];
    int i = low, j = high;
    while (i <= j)
    {
        if (ascending)
        {
            while (i < high && CompareCells(m_order[i], column, pivot, column) < 0)
                ++i;
            while (j > low && CompareCells(m_order[j], column, pivot, column) > 0)
                --j;
        }
        else
        {
            while (i < high && CompareCells(m_order[i], column, pivot, column) > 0)
                ++i;
            while (j > low && CompareCells(m_order[j], column, pivot, column) < 0)
                --j;
        }
        if (i <= j)
        {
            if (i != j)
                std::swap(m_order[i], m_order[j]);
            // Both ends move on even when the rows were equal or the same, so the loop always
            // makes progress.
            ++i;
            --j;
        }
    }
    if (low < j)
        SortRange(column, low, j, ascending);
    if (i < high)
        SortRange(column, i, high, ascending);
}

BOOL CODListCtrl::SortColumn(int column, BOOL ascending)
{
    int visible = ColumnToVisible(column);
    if (IsVirtual() || visible < 0)
        return FALSE;
    // The sort mark is set before the rows are looked at, so an empty list keeps it and a later
    // ReSort can use it.
    m_header.SetSortColumn(m_visible[visible], ascending);
    if (IsTree())
    {
        // In a tree the children are sorted within their parents and the display order is built
        // anew from the nodes.
        ODLVTREENODE* focus = SaveFocusNode();
        SortChildren(column, &m_root, ascending, TRUE);
        RebuildOrder();
        RestoreFocusNode(focus);
    }
    else
    {
        if (m_order.empty())
            return FALSE;
        // The focus is a display position. The row under it is noted before sorting and found
        // again afterwards; m_bOrderChanged must be set in between, or RowToDisplay would answer
        // from the old order.
        int focusRow = DisplayToRow(m_nFocus);
        SortRange(column, 0, static_cast<int>(m_order.size()) - 1, ascending);
        m_bOrderChanged = TRUE;
        if (focusRow >= 0)
            m_nFocus = RowToDisplay(focusRow);
    }
    if (m_hWnd)
        Invalidate(FALSE);
    return TRUE;
}

BOOL CODListCtrl::GetSortColumn(int* column, BOOL* ascending)
{
    BOOL asc = TRUE;
    int item = m_header.GetSortColumn(&asc);
    // The header knows items, callers know columns. An unsorted header gives column -1 and FALSE.
    int c = item >= 0 ? ColumnOfHeaderItem(item) : -1;
    if (column)
        *column = c;
    if (ascending)
        *ascending = asc;
    return c >= 0;
}

BOOL CODListCtrl::ReSort()
{
    int column = -1;
    BOOL ascending = TRUE;
    if (!GetSortColumn(&column, &ascending))
        return FALSE;
    return SortColumn(column, ascending);
}

// ---------------------------------------------------------------------------------------------
// The saved column layout: "(columns,shown)" then each column's width, then the shown columns
// in display order.

CString CODListCtrl::BuildColumnLayout()
{
    RemoveExtra();
    // After a header drag m_visible is out of date and would save the old order.
    if (m_bHeaderOrderChanged)
        SyncVisibleColumns();
    CString out;
    // Three columns of widths 100, 50 and 80, with column 2 shown before column 0, give "(3,2) 100
    // 50 80 2 0".
    out.Format("(%d,%d)", GetColumnCount(), GetVisibleColumnCount());
    for (const ColumnDef& def : m_columns)
    {
        CString part;
        part.Format(" %d", def.width);
        out += part;
    }
    for (int v = 0; v < GetVisibleColumnCount(); ++v)
    {
        CString part;
        part.Format(" %d", VisibleToColumn(v));
        out += part;
    }
    ApplyExtra();
    return out;
}

// The whole string is checked before anything changes: the column count must be ours, the
// shown count 1..columns, every width 0..16384 and the shown columns a set of distinct
// columns. A string that fails is logged and ignored.
BOOL CODListCtrl::ApplyColumnLayout(const char* layout)
{
    if (!layout || !*layout)
        return FALSE;
    int columns = 0, shown = 0, used = 0;
    // sscanf counts the two numbers but not the closing bracket. %n is reached only past the
    // bracket, so used staying 0 reveals that it is missing.
    if (sscanf(layout, " (%d,%d)%n", &columns, &shown, &used) != 2 || used <= 0)
    {
        g_Log.Log("【CODListCtrl::LoadColumnLayout】列布局\"%.64s\"格式不对，不用", layout);
        return FALSE;
    }
    if (columns != GetColumnCount() || columns > kMaxLayoutColumns || shown <= 0 || shown > columns)
    {
        g_Log.Log("【CODListCtrl::LoadColumnLayout】列布局\"%.64s\"的列数不符(%d列)，不用", layout,
                  GetColumnCount());
        return FALSE;
    }
    // The counts have been checked, so a damaged string cannot ask for a huge allocation.
    std::vector<int> widths(columns), order(shown);
    const char* p = layout + used;
    std::vector<char> seen(columns, 0);
    for (int i = 0; i < columns + shown; ++i)
    {
        int value = 0, n = 0;
        // %n does not count as a conversion, so one number read gives 1; n then moves p behind it.
        if (sscanf(p, " %d%n", &value, &n) != 1)
        {
            g_Log.Log("【CODListCtrl::LoadColumnLayout】列布局\"%.64s\"缺数，不用", layout);
            return FALSE;
        }
        p += n;
        if (i < columns)
        {
            if (value < 0 || value > kMaxLayoutWidth)
            {
                g_Log.Log("【CODListCtrl::LoadColumnLayout】列宽%d不对，不用", value);
                return FALSE;
            }
            widths[i] = value;
        }
        else
        {
            if (value < 0 || value >= columns || seen[value])
            {
                g_Log.Log("【CODListCtrl::LoadColumnLayout】列序号%d不对或重复，不用", value);
                return FALSE;
            }
            seen[value] = 1;
            order[i - columns] = value;
        }
    }
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    if (*p)
    {
        g_Log.Log("【CODListCtrl::LoadColumnLayout】列布局\"%.64s\"末尾多余，不用", layout);
        return FALSE;
    }
    RemoveExtra();
    for (int c = 0; c < columns; ++c)
        m_columns[c].width = widths[c];
    // ShowColumn refuses a column that is already shown, so the saved order takes full effect when
    // the columns are hidden beforehand.
    for (int i = 0; i < shown; ++i)
        ShowColumn(order[i], i);
    SyncVisibleColumns();
    ApplyExtra();
    return TRUE;
}

BOOL CODListCtrl::SaveColumnLayout(const char* section, const char* entry)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return FALSE;
    return app->WriteProfileString(section, entry, BuildColumnLayout());
}

BOOL CODListCtrl::LoadColumnLayout(const char* section, const char* entry)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return FALSE;
    // A missing entry gives an empty string, which ApplyColumnLayout refuses without logging.
    CString layout = app->GetProfileString(section, entry, "");
    return ApplyColumnLayout(layout);
}
