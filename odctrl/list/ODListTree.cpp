// The list control's tree rows: nodes, insertion, deletion, expanding, the display order
// built from the tree, sorting children and the tree lines.
#include "odctrl/list/ODListCtrl.h"

#include <algorithm>

namespace
{
// These markers are passed in place of a node pointer, so they must be ruled out before a pointer
// is dereferenced. ODLV_ROOT is not among them; callers test it separately.
bool IsPosition(ODLVTREENODE* p)
{
    return p == ODLV_FIRST || p == ODLV_LAST || p == ODLV_SORT;
}
} // namespace

ODLVTREENODE* CODListCtrl::InsertTreeItem(const char* text, int image, int check, int colour,
                                          ODLVTREENODE* parent, ODLVTREENODE* after, int nodeColumn)
{
    ODLVITEM it = ODMakeItem(text, image, check, colour);
    return InsertTreeItem(&it, parent, after, nodeColumn);
}

// Needs the tree style. The new row goes to the end of m_rows, and the links alone decide where it
// shows, through RebuildOrder. The focus is held as a node meanwhile, because its display index
// can shift.
ODLVTREENODE* CODListCtrl::InsertTreeItem(ODLVITEM* item, ODLVTREENODE* parent, ODLVTREENODE* after,
                                          int nodeColumn)
{
    if (!item || !(m_dwStyle & ODLVS_TREEITEMS))
        return NULL;
    ODLVTREENODE* parentNode = parent == ODLV_ROOT || !parent ? &m_root : parent;
    ODLVTREENODE* focus = SaveFocusNode();
    ODLVTREENODE* node = new ODLVTREENODE();
    node->row = -2;
    node->nodeColumn = -1;
    int row = static_cast<int>(m_rows.size());
    try
    {
        ODLVROW fresh;
        fresh.cells.resize(m_columns.size());
        m_rows.push_back(std::move(fresh));
    }
    catch (...)
    {
        delete node;
        RestoreFocusNode(focus);
        return NULL;
    }
    ODLVITEM copy = *item;
    copy.row = row;
    copy.column = 0;
    BOOL redraw = m_bRedraw;
    m_bRedraw = FALSE;
    // The cells are filled before LinkNode, because a sorted insert compares the new row with its
    // siblings. Redraw is off while the row has no place in the order yet.
    SetItem(&copy, FALSE);
    m_bRedraw = redraw;
    node->row = row;
    node->nodeColumn = nodeColumn;
    LinkNode(node, parentNode, after, 0, TRUE);
    m_rows[row].node = node;
    node->level = parentNode == &m_root ? 1 : parentNode->level + 1;
    m_rows[row].indent = node->level;
    RebuildOrder();
    RestoreFocusNode(focus);
    if (m_hWnd && m_bRedraw)
        Invalidate(FALSE);
    return node;
}

// Links a node under a parent: first, last, after a sibling, or at its sorted place (in front
// of the first sibling that does not compare before it, so among equals the new one is first).
void CODListCtrl::LinkNode(ODLVTREENODE* node, ODLVTREENODE* parent, ODLVTREENODE* after,
                           int defaultColumn, BOOL ascending)
{
    node->parent = parent;
    node->nextSibling = NULL;
    if (!parent->firstChild)
    {
        parent->firstChild = node;
        return;
    }
    if (after == ODLV_FIRST)
    {
        node->nextSibling = parent->firstChild;
        parent->firstChild = node;
        return;
    }
    if (after == ODLV_SORT)
    {
        ODLVTREENODE* prev = NULL;
        for (ODLVTREENODE* s = parent->firstChild; s; prev = s, s = s->nextSibling)
        {
            int c1 = NodeColumnOf(node) >= 0 ? NodeColumnOf(node) : defaultColumn;
            int c2 = NodeColumnOf(s) >= 0 ? NodeColumnOf(s) : defaultColumn;
            int c = CompareCells(node->row, c1, s->row, c2);
            if (ascending ? c <= 0 : c >= 0)
            {
                node->nextSibling = s;
                if (prev)
                    prev->nextSibling = node;
                else
                    parent->firstChild = node;
                return;
            }
        }
        prev->nextSibling = node;
        return;
    }
    ODLVTREENODE* last = parent->firstChild;
    // A sibling counts only if it is a child of this parent. ODLV_LAST, NULL and a node from
    // another branch lead to the end of the list.
    if (after && !IsPosition(after) && after != ODLV_ROOT && after->parent == parent)
    {
        node->nextSibling = after->nextSibling;
        after->nextSibling = node;
        return;
    }
    while (last->nextSibling)
        last = last->nextSibling;
    last->nextSibling = node;
}

// Adds rows depth first, parents before children, leaving out what lies under a collapsed node.
// With A expanded over A1 and A2, and B collapsed over B1, the order is A, A1, A2, B. State bits
// and indent are refreshed on the way, so hidden rows keep old ones until they show again.
void CODListCtrl::AppendBranch(ODLVTREENODE* node)
{
    for (ODLVTREENODE* c = node->firstChild; c; c = c->nextSibling)
    {
        if (c->row < 0 || c->row >= static_cast<int>(m_rows.size()))
            continue;
        m_order.push_back(c->row);
        ODLVROW& r = m_rows[c->row];
        r.state &= ~(ODLVIS_COLLAPSED | ODLVIS_EXPANDED);
        r.indent = c->level;
        if (c->firstChild)
            r.state |= c->expanded ? ODLVIS_EXPANDED : ODLVIS_COLLAPSED;
        if (c->expanded)
            AppendBranch(c);
    }
}

// Needed after a change to links or expanded flags. Earlier display indexes no longer hold, which
// is why callers put it between SaveFocusNode and RestoreFocusNode.
void CODListCtrl::RebuildOrder()
{
    m_order.clear();
    AppendBranch(&m_root);
    m_bOrderChanged = TRUE;
}

// Turns the focus from a display index into its node, which outlasts a reorder. It must run while
// m_order still matches m_nFocus, so before RebuildOrder; until the restore, m_nFocus is -2.
ODLVTREENODE* CODListCtrl::SaveFocusNode()
{
    ODLVTREENODE* node = NULL;
    if (m_nFocus >= 0)
    {
        int row = DisplayToRow(m_nFocus);
        if (row >= 0 && row < static_cast<int>(m_rows.size()))
        {
            m_rows[row].state &= ~ODLVIS_FOCUS;
            node = m_rows[row].node;
        }
    }
    m_nFocus = -2;
    return node;
}

void CODListCtrl::RestoreFocusNode(ODLVTREENODE* node)
{
    if (!node)
    {
        m_nFocus = -1;
        return;
    }
    int display = RowToDisplay(node->row);
    // The node lies under a collapsed one: no row gets the focus, and the list scrolls back to its
    // top.
    if (display < 0)
    {
        m_nFocus = -2;
        m_nTopIndex = 0;
        ApplyScroll(SB_VERT);
        return;
    }
    m_nFocus = display;
    m_rows[node->row].state |= ODLVIS_FOCUS;
    if (m_hWnd)
        EnsureDisplayVisible(display, FALSE);
}

BOOL CODListCtrl::DeleteTreeItem(ODLVTREENODE* node)
{
    if (!node || node == ODLV_ROOT || IsPosition(node) || !(m_dwStyle & ODLVS_TREEITEMS))
        return FALSE;
    ODLVTREENODE* focus = SaveFocusNode();
    // The focus must leave the branch before it is freed: to the next sibling, else to the parent,
    // else, for the last top-level node, nowhere.
    if (focus && (focus == node || IsAncestorOf(node, focus)))
        focus =
            node->nextSibling ? node->nextSibling : (node->parent != &m_root ? node->parent : NULL);
    DeleteNode(node);
    RebuildOrder();
    RestoreFocusNode(focus);
    if (m_hWnd)
    {
        ApplyScroll(SB_VERT);
        Invalidate(FALSE);
    }
    return TRUE;
}

// Each nested call unlinks its child from this node, so firstChild moves on until the loop ends.
// The node's own memory goes last, after its row and its link.
void CODListCtrl::DeleteNode(ODLVTREENODE* node)
{
    while (node->firstChild)
        DeleteNode(node->firstChild);
    ODLVTREENODE* parent = node->parent;
    if (node->row >= 0 && node->row < static_cast<int>(m_rows.size()))
    {
        m_rows[node->row].node = NULL;
        DeleteRowInternal(node->row);
    }
    if (parent)
    {
        if (parent->firstChild == node)
            parent->firstChild = node->nextSibling;
        else
            for (ODLVTREENODE* s = parent->firstChild; s; s = s->nextSibling)
                if (s->nextSibling == node)
                {
                    s->nextSibling = node->nextSibling;
                    break;
                }
    }
    delete node;
}

// Code 0 gives the top-level ancestor, 1 the next sibling, 2 the previous one, 3 the parent, 4 the
// first child. Code 5 gives the focused node and needs only that the argument is not NULL. A
// top-level node has no parent here: code 3 returns NULL, not the internal root.
ODLVTREENODE* CODListCtrl::GetNextNode(ODLVTREENODE* node, int code)
{
    if (!node)
        return NULL;
    if (code == 5)
        return m_nFocus >= 0 ? GetRowNode(DisplayToRow(m_nFocus)) : NULL;
    ODLVTREENODE* n = RootOf(node);
    switch (code)
    {
    case 0:
        while (n->parent && n->parent != &m_root)
            n = n->parent;
        return n == &m_root ? NULL : n;
    case 1: return n->nextSibling;
    case 2:
    {
        if (!n->parent || n->parent->firstChild == n)
            return NULL;
        for (ODLVTREENODE* s = n->parent->firstChild; s; s = s->nextSibling)
            if (s->nextSibling == n)
                return s;
        return NULL;
    }
    case 3: return n->parent == &m_root ? NULL : n->parent;
    case 4: return n->firstChild;
    default: return NULL;
    }
}

ODLVTREENODE* CODListCtrl::GetRowNode(int row)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return NULL;
    return m_rows[row].node;
}

// The column is stored unchecked and nothing is sorted again; NodeColumnOf filters out a column
// the list does not have.
void CODListCtrl::SetNodeColumn(ODLVTREENODE* node, int column)
{
    if (node && node != ODLV_ROOT && !IsPosition(node))
        node->nodeColumn = column;
}

int CODListCtrl::NodeColumnOf(const ODLVTREENODE* node) const
{
    if (!node || node->nodeColumn < 0 || node->nodeColumn >= static_cast<int>(m_columns.size()))
        return -1; // none, or no column of the list (the cell readers index the columns)
    return node->nodeColumn;
}

BOOL CODListCtrl::NodeHasChildren(ODLVTREENODE* node) const
{
    return node && node != ODLV_ROOT ? node->firstChild != NULL : m_root.firstChild != NULL;
}

BOOL CODListCtrl::IsParentOf(ODLVTREENODE* parent, ODLVTREENODE* node) const
{
    return parent && node && node != ODLV_ROOT && node->parent == parent;
}

// The walk begins at the parent, so a node is not its own ancestor; DeleteTreeItem tests that case
// itself.
BOOL CODListCtrl::IsAncestorOf(ODLVTREENODE* ancestor, ODLVTREENODE* node) const
{
    if (!ancestor || !node || node == ODLV_ROOT)
        return FALSE;
    for (ODLVTREENODE* p = node->parent; p; p = p->parent)
        if (p == ancestor)
            return TRUE;
    return FALSE;
}

// Collapsed children count too. Two children, one of them with three of its own, give 2, or 5 with
// recursive.
int CODListCtrl::CountChildren(ODLVTREENODE* node, BOOL recursive) const
{
    const ODLVTREENODE* n = node == ODLV_ROOT ? &m_root : node;
    if (!n)
        return 0;
    int count = 0;
    for (ODLVTREENODE* c = n->firstChild; c; c = c->nextSibling)
        count += 1 + (recursive ? CountChildren(c, TRUE) : 0);
    return count;
}

BOOL CODListCtrl::Expand(ODLVTREENODE* node, int code)
{
    if (!IsTree() || !node || node == ODLV_ROOT || code < 0 || code > 2)
        return FALSE;
    // Code 0 collapses, 1 expands and 2 toggles.
    node->expanded = code == 2 ? !node->expanded : code;
    ODLVTREENODE* focus = SaveFocusNode();
    RebuildOrder();
    if (focus)
    {
        // The focus goes to the highest collapsed ancestor that is still shown.
        ODLVTREENODE* shown = focus;
        // The walk goes on to the top and keeps the last hit: with A over B over C, the focus on C
        // and both A and B collapsed, it ends at A.
        for (ODLVTREENODE* p = focus->parent; p && p != &m_root; p = p->parent)
            if (!p->expanded)
                shown = p;
        // Selected rows below that node are deselected. The loop runs over a copy, so it does not
        // depend on m_sel staying unchanged.
        std::vector<int> rows = m_sel;
        for (int r : rows)
            if (r >= 0 && r < static_cast<int>(m_rows.size()) &&
                IsAncestorOf(shown, m_rows[r].node))
                SetItemState(r, 0, ODLVIS_SELECTED);
        RestoreFocusNode(shown);
    }
    if (m_hWnd)
    {
        ApplyScroll(SB_VERT);
        Invalidate(FALSE);
    }
    return TRUE;
}

// Depth 0 changes the node alone, 1 its children as well, and a negative depth the whole branch;
// childless nodes below it are skipped. Toggling flips each node by itself, so a mixed branch
// stays mixed. Unlike in Expand, a focus that ends up hidden does not move to an ancestor.
BOOL CODListCtrl::ExpandBranch(ODLVTREENODE* node, int code, int depth)
{
    if (!IsTree() || !node)
        return FALSE;
    ODLVTREENODE* n = RootOf(node);
    if (n != &m_root)
        n->expanded = code == 2 ? !n->expanded : code;
    if (depth != 0)
        for (ODLVTREENODE* c = n->firstChild; c; c = c->nextSibling)
            if (c->firstChild)
                ExpandBranch(c, code, depth < 0 ? -1 : depth - 1);
    ODLVTREENODE* focus = SaveFocusNode();
    RebuildOrder();
    RestoreFocusNode(focus);
    if (m_hWnd)
    {
        ApplyScroll(SB_VERT);
        Invalidate(FALSE);
    }
    return TRUE;
}

BOOL CODListCtrl::EnsureNodeVisible(ODLVTREENODE* node, BOOL partial)
{
    if (!node || node == ODLV_ROOT)
        return FALSE;
    BOOL changed = FALSE;
    // Opens the ancestors only; the node's own state stays. The order is rebuilt before
    // EnsureVisible so that the row has a place in it.
    for (ODLVTREENODE* p = node->parent; p && p != &m_root; p = p->parent)
        if (!p->expanded)
        {
            p->expanded = 1;
            changed = TRUE;
        }
    if (changed)
    {
        ODLVTREENODE* focus = SaveFocusNode();
        RebuildOrder();
        RestoreFocusNode(focus);
    }
    return EnsureVisible(node->row, partial);
}

// Insertion sort on the sibling links: the chain is detached and each node linked back at its
// place, so the cost can grow with the square of the sibling count. m_order is not touched, so the
// new order shows only after a RebuildOrder.
void CODListCtrl::SortChildren(int column, ODLVTREENODE* node, BOOL ascending, BOOL recursive)
{
    ODLVTREENODE* n = RootOf(node);
    if (!n)
        return;
    ODLVTREENODE* list = n->firstChild;
    n->firstChild = NULL;
    while (list)
    {
        ODLVTREENODE* next = list->nextSibling;
        if (recursive && list->firstChild)
            SortChildren(column, list, ascending, TRUE);
        // In front of the first sibling that does not come before it: equal keys reverse.
        ODLVTREENODE* prev = NULL;
        ODLVTREENODE* s = n->firstChild;
        // Ascending, with keys A 2, B 1 and C 1, the list grows as A, then B A, then C B A.
        for (; s; prev = s, s = s->nextSibling)
        {
            int c1 = NodeColumnOf(list) >= 0 ? NodeColumnOf(list) : column;
            int c2 = NodeColumnOf(s) >= 0 ? NodeColumnOf(s) : column;
            int c = CompareCells(list->row, c1, s->row, c2);
            if (ascending ? c <= 0 : c >= 0)
                break;
        }
        list->nextSibling = s;
        list->parent = n;
        if (prev)
            prev->nextSibling = list;
        else
            n->firstChild = list;
        list = next;
    }
}

void CODListCtrl::SetTreeLines(BOOL on)
{
    if (on != m_bTreeLines)
    {
        m_bTreeLines = on;
        if (m_hWnd && IsWindowVisible())
            Invalidate(FALSE);
    }
}

namespace
{
struct TreeLineDots
{
    HDC hdc;
    COLORREF colour;
    int step;
};

// LineDDA calls this for each pixel of a line. step counts the calls, so pixels 0, 2, 4 are set;
// it starts at 0 for each line.
void CALLBACK TreeLineDot(int x, int y, LPARAM data)
{
    TreeLineDots* dots = reinterpret_cast<TreeLineDots*>(data);
    if ((dots->step++ & 1) == 0)
        ::SetPixel(dots->hdc, x, y, dots->colour);
}
} // namespace

// Dotted lines, every second pixel in the tree-line colour: each row gets a stub from its
// label back across its button, and a row with a next sibling a line down its button column
// to that sibling.
void CODListCtrl::DrawTreeLines(HDC hdc)
{
    int count = GetDisplayCount();
    const int rh = m_nRowHeight;
    const int left = m_rcRows.left - m_nHPos;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // Starts at display row 0, even when that is scrolled out, because a row above the view can
    // have a line reaching down into it. With m_nTopIndex 3 and height 20, y starts 60 above the
    // rows.
    int y = m_rcRows.top - m_nTopIndex * rh;
    for (int d = 0; d < count; ++d)
    {
        int row = DisplayToRow(d);
        int h = RowHeightOf(d);
        int top = y;
        y += h;
        if (row < 0 || row >= static_cast<int>(m_rows.size()) || !m_rows[row].node)
            continue;
        ODLVTREENODE* node = m_rows[row].node;
        int x = left + m_rows[row].indent * rh;
        int mid = top + rh / 2;
        TreeLineDots dots = {hdc, m_colours[ColTreeLine], 0};
        ::LineDDA(x + rh / 2 - 2, mid, x - rh / 2, mid, TreeLineDot,
                  reinterpret_cast<LPARAM>(&dots));
        if (!node->nextSibling)
            continue;
        // With row height 20, left 0 and indent 1, x is 20: the stub runs from 28 back towards 10
        // and this column is 10, so the two meet.
        int column = x - rh + h / 2;
        RECT sibling;
        int bottom = client.bottom;
        if (GetSubItemRect(node->nextSibling->row, -1, &sibling, 0) && !::IsRectEmpty(&sibling))
            bottom = sibling.top + 10;
        dots.step = 0;
        ::LineDDA(column, top, column, bottom, TreeLineDot, reinterpret_cast<LPARAM>(&dots));
    }
}

BOOL CODListCtrl::SelectItem(ODLVTREENODE* node, BOOL add)
{
    if (!node || node == ODLV_ROOT || IsPosition(node) || node->row < 0)
        return FALSE;
    return SelectItem(node->row, add);
}

// Only the first node follows add; the later ones pass TRUE so that they join the selection.
// Entries that SelectItem refuses are passed over, and the result is still TRUE.
BOOL CODListCtrl::SelectItems(ODLVTREENODE* const* nodes, int count, BOOL add)
{
    if (!nodes)
        return FALSE;
    for (int i = 0; i < count; ++i)
        SelectItem(nodes[i], add || i > 0);
    return TRUE;
}
