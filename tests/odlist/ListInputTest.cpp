// The list control driven by posted input in a spy parent: selection with Shift and Ctrl,
// keyboard navigation, editing in place, tree buttons, the header's sorting, column drag and
// divider drag, the wheel, and what the list paints.
#include "ListFixture.h"

#include <algorithm>

#include "odctrl/list/ODListEdit.h"

using namespace odlist;
using namespace odtest;

namespace
{
using ListInput = ListFixture;
const int CHG = ODLVN_ITEMCHANGING, CHD = ODLVN_ITEMCHANGED, CLK = ODLVN_CLICK;

TEST_F(ListInput, ClicksSelectWithShiftAndCtrlAndTheParentHearsEachChange)
{
    Create(0);
    AddColumns();
    Fill(kRows);
    Click(2);
    EXPECT_EQ((std::vector<int>{CHG, CHD, CLK}), parent.Codes());
    EXPECT_EQ(2, parent.notes[0].row);
    EXPECT_EQ(static_cast<UINT_PTR>(ODLVIS_SELECTED | ODLVIS_FOCUS), parent.notes[0].value1);
    parent.notes.clear();
    Click(5, 1, MK_SHIFT);
    EXPECT_EQ((std::vector<int>{2, 3, 4, 5}), Selected());
    // Three rows become selected (2 already was): three pairs, then the click.
    EXPECT_EQ((std::vector<int>{CHG, CHD, CHG, CHD, CHG, CHD, CLK}), parent.Codes());
    parent.notes.clear();
    Click(3, 0, MK_CONTROL);
    EXPECT_EQ((std::vector<int>{2, 4, 5}), Selected());
    EXPECT_EQ((std::vector<int>{CHG, CHD, CLK}), parent.Codes());
    EXPECT_EQ(3, list.GetAnchor());
    Click(7, 0, MK_CONTROL | MK_SHIFT); // adds 3..7 to what is selected
    EXPECT_EQ((std::vector<int>{2, 3, 4, 5, 6, 7}), Selected());
    // A plain click on a row: the others are deselected, except one the parent keeps.
    parent.vetoRows = {4};
    parent.notes.clear();
    Click(0);
    EXPECT_EQ((std::vector<int>{0, 4}), Selected());
    int vetoed = 0;
    for (const Note& n : parent.notes)
        vetoed += n.code == CHG && n.row == 4;
    EXPECT_EQ(1, vetoed);
    EXPECT_EQ(CLK, parent.notes.back().code);
}

TEST_F(ListInput, AClickBelowTheRowsDeselectsWithoutItemNotifications)
{
    Create(0);
    AddColumns(2);
    Fill(3);
    Click(0);
    Click(1, 0, MK_CONTROL);
    ASSERT_EQ((std::vector<int>{0, 1}), Selected());
    parent.notes.clear();
    PostMouse(&list, WM_LBUTTONDOWN, 40, list.GetRowsRect().bottom - 5, MK_LBUTTON);
    Pump();
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ((std::vector<int>{CLK}), parent.Codes());
    EXPECT_EQ(-2, parent.notes[0].row);
}

TEST_F(ListInput, SingleSelectionTakesOnlyTheClickedRow)
{
    Create(ODLVS_SINGLESEL);
    AddColumns(2);
    Fill(20);
    Click(1);
    Click(4, 0, MK_CONTROL);
    EXPECT_EQ((std::vector<int>{4}), Selected());
    Click(6, 0, MK_SHIFT);
    EXPECT_EQ((std::vector<int>{6}), Selected());
}

TEST_F(ListInput, KeysMoveTheFocusAndExtendTheSelection)
{
    Create(0);
    AddColumns();
    Fill(kRows);
    Click(0);
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(2, list.GetFocusCell(NULL));
    EXPECT_EQ((std::vector<int>{2}), Selected());
    Key(VK_DOWN, true);
    Key(VK_DOWN, true);
    EXPECT_EQ((std::vector<int>{2, 3, 4}), Selected());
    Key(VK_UP, false, true); // Ctrl moves the focus alone
    EXPECT_EQ(3, list.GetFocusCell(NULL));
    EXPECT_EQ((std::vector<int>{2, 3, 4}), Selected());
    Key(VK_SPACE, false, true); // Ctrl+Space toggles the focus row
    EXPECT_EQ((std::vector<int>{2, 4}), Selected());
    int page = list.GetCountPerPage(TRUE);
    ASSERT_GT(page, 5);
    Key(VK_NEXT);
    EXPECT_EQ(page - 1, list.GetFocusCell(NULL)); // the last row that fits
    Key(VK_NEXT);
    EXPECT_EQ(2 * page - 1, list.GetFocusCell(NULL)); // a page on: the view followed
    EXPECT_GT(list.GetTopIndex(), 0);
    EXPECT_TRUE(list.IsItemVisible(list.DisplayToRow(2 * page - 1), FALSE));
    Key(VK_END);
    EXPECT_EQ(kRows - 1, list.GetFocusCell(NULL));
    EXPECT_TRUE(list.IsItemVisible(kRows - 1, FALSE));
    EXPECT_EQ((std::vector<int>{kRows - 1}), Selected());
    Key(VK_DOWN); // nothing below the last row
    EXPECT_EQ(kRows - 1, list.GetFocusCell(NULL));
    Key(VK_HOME, true); // Shift+Home selects to the anchor
    EXPECT_EQ(0, list.GetFocusCell(NULL));
    EXPECT_EQ(0, list.GetTopIndex());
    EXPECT_EQ(static_cast<size_t>(kRows), Selected().size());
    // The parent can take a key over.
    parent.answers[ODLVN_KEYDOWN] = 1;
    Key(VK_DOWN);
    EXPECT_EQ(0, list.GetFocusCell(NULL));
}

TEST_F(ListInput, PageDownPassesARowThatExactlyFillsTheView)
{
    Create(ODLVS_NOHEADER);
    AddColumns(1);
    Fill(50);
    int rh = list.GetRowHeight();
    list.SetWindowPos(NULL, 0, 0, 300, rh * 6, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    EXPECT_EQ(5, list.GetCountPerPage(TRUE)); // the sixth row fills the view exactly
    EXPECT_EQ(6, list.GetCountPerPage(FALSE));
    list.PageDown();
    EXPECT_EQ(5, list.GetTopIndex());
}

TEST_F(ListInput, TheWheelScrollsByTheSystemSettingOrByPages)
{
    struct CPageWheelList : public CTestList
    {
        int lines = 3;
        int GetWheelScrollLines() override { return lines; }
    };
    Create(0);
    AddColumns(1);
    Fill(200);
    list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    Pump();
    int lines = list.GetWheelScrollLines();
    EXPECT_EQ(lines == -1 ? list.GetCountPerPage(TRUE) : lines, list.GetTopIndex());
    CSpyParent host;
    ASSERT_TRUE(host.CreateHost(300, 200));
    CPageWheelList pages;
    pages.lines = -1;
    RECT r = {0, 0, 280, 180};
    ASSERT_TRUE(pages.Create(WS_CHILD | WS_VISIBLE, r, &host, 1));
    ODLVCOLUMN col = {HDF_STRING, 50, 0, 0, -1, "c"};
    pages.InsertColumn(0, &col);
    pages.ShowColumn(0, 0);
    for (int i = 0; i < 100; ++i)
        pages.InsertItem("row");
    pages.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    Pump();
    EXPECT_EQ(pages.GetCountPerPage(TRUE), pages.GetTopIndex());
    pages.DestroyWindow();
    host.DestroyWindow();
}

// Editing: a click on the focused cell opens the editor, Enter stores, Escape does not, the
// parent may refuse the result, and typing in a focus cell replaces its text.
TEST_F(ListInput, CellsAreEditedInPlace)
{
    Create(ODLVS_CELLFOCUS);
    AddColumns();
    Fill(100);
    list.SetFocus();
    Click(3, 1);
    EXPECT_EQ(nullptr, list.GetEditor());
    parent.notes.clear();
    Click(3, 1); // the same cell again
    HWND editor = list.GetEditor();
    ASSERT_NE(nullptr, editor);
    ASSERT_FALSE(parent.notes.empty());
    EXPECT_EQ(ODLVN_BEGINEDIT, parent.notes[0].code);
    EXPECT_EQ(1, parent.notes[0].column);
    CWnd* wnd = CWnd::FromHandlePermanent(editor);
    CODInplaceEdit* edit = dynamic_cast<CODInplaceEdit*>(wnd);
    ASSERT_NE(nullptr, edit);
    // Typed after the cell's own (double-byte) text.
    edit->PostMessage(WM_CHAR, 'a', 1);
    edit->PostMessage(WM_CHAR, 'b', 1);
    Pump();
    CString expected = list.GetItemText(3, 1) + "ab";
    edit->PostMessage(WM_KEYDOWN, VK_RETURN, 1);
    Pump();
    EXPECT_EQ(nullptr, list.GetEditor());
    EXPECT_FALSE(::IsWindow(editor));
    EXPECT_STREQ(expected, list.GetItemText(3, 1));
    EXPECT_EQ(ODLVN_ENDEDIT, parent.notes.back().code);
    EXPECT_EQ(static_cast<UINT_PTR>(VK_RETURN), parent.notes.back().value1);

    // Escape leaves the text as it was.
    Click(3, 1);
    editor = list.GetEditor();
    ASSERT_NE(nullptr, editor);
    ::SendMessageA(editor, WM_CHAR, 'x', 1);
    ::PostMessageA(editor, WM_KEYDOWN, VK_ESCAPE, 1);
    Pump();
    EXPECT_EQ(nullptr, list.GetEditor());
    EXPECT_STREQ(expected, list.GetItemText(3, 1));

    // A parent that answers the end with nonzero keeps the old text.
    parent.answers[ODLVN_ENDEDIT] = 1;
    Click(3, 1);
    ASSERT_NE(nullptr, list.GetEditor());
    ::SendMessageA(list.GetEditor(), WM_CHAR, 'y', 1);
    ::PostMessageA(list.GetEditor(), WM_KEYDOWN, VK_TAB, 1);
    Pump();
    EXPECT_STREQ(expected, list.GetItemText(3, 1));
    parent.answers.erase(ODLVN_ENDEDIT);

    // Typing a letter in the focus cell replaces its text with that letter.
    Key('Q');
    list.PostMessage(WM_CHAR, 'q', 1);
    Pump();
    ASSERT_NE(nullptr, list.GetEditor());
    ::PostMessageA(list.GetEditor(), WM_KEYDOWN, VK_RETURN, 1);
    Pump();
    EXPECT_STREQ("q", list.GetItemText(3, 1));

    // A read-only row and a cell without any text are not edited by the built-in editor.
    list.SetItemState(5, ODLVIS_READONLY, ODLVIS_READONLY);
    ODLVITEM ro = {};
    ro.mask = ODLVIF_STATE;
    ro.row = 5;
    ro.column = -1;
    ro.state = ODLVIS_READONLY;
    list.SetItem(&ro);
    EXPECT_FALSE(list.EditCell(list.RowToDisplay(5), 1, 1));
    EXPECT_FALSE(list.EditCell(list.RowToDisplay(6), 3, 1)); // column 3 holds only checks
    EXPECT_EQ(nullptr, list.GetEditor());
}

TEST_F(ListInput, TreeButtonsExpandAndCollapseWithNotifications)
{
    Create(ODLVS_TREEITEMS);
    AddColumns(2);
    ODLVTREENODE* a = list.InsertTreeItem("组一", -1, -1, -1, ODLV_ROOT, ODLV_LAST, -1);
    ODLVTREENODE* b = list.InsertTreeItem("组二", -1, -1, -1, ODLV_ROOT, ODLV_LAST, -1);
    for (int i = 0; i < 3; ++i)
    {
        list.InsertTreeItem("子", -1, -1, -1, a, ODLV_LAST, -1);
        list.InsertTreeItem("子", -1, -1, -1, b, ODLV_LAST, -1);
    }
    Pump();
    ASSERT_EQ(2, list.GetDisplayCount());
    RECT cell;
    ASSERT_TRUE(list.GetCellRect(0, 0, &cell, 0));
    int rh = list.GetRowHeight();
    int bx = cell.left + rh / 2, by = cell.top + rh / 2; // the button of a level-1 row
    ODLVHITTEST hit = {};
    hit.x = bx;
    hit.y = by;
    list.HitTest(&hit);
    EXPECT_EQ(static_cast<UINT>(ODLVHT_ONBUTTON), hit.flags);
    PostMouse(&list, WM_LBUTTONDOWN, bx, by, MK_LBUTTON);
    Pump();
    EXPECT_EQ(5, list.GetDisplayCount());
    EXPECT_EQ((std::vector<int>{ODLVN_EXPANDING, ODLVN_EXPANDED}), parent.Codes());
    // A veto keeps the branch as it is.
    parent.answers[ODLVN_EXPANDING] = 1;
    PostMouse(&list, WM_LBUTTONDOWN, bx, by, MK_LBUTTON);
    Pump();
    EXPECT_EQ(5, list.GetDisplayCount());
    parent.answers.clear();
    // Keys: Right on a child does nothing, Left goes to the parent, Left again collapses.
    Click(2, 1);
    EXPECT_EQ(2, list.GetFocusCell(NULL));
    Key(VK_LEFT);
    EXPECT_EQ(0, list.GetFocusCell(NULL));
    Key(VK_LEFT);
    EXPECT_EQ(2, list.GetDisplayCount());
    Key(VK_DOWN);
    Key(VK_RIGHT); // expands the second group
    EXPECT_EQ(5, list.GetDisplayCount());
    Key(VK_RIGHT); // and goes to its first child
    EXPECT_EQ(2, list.GetFocusCell(NULL));
    // A double click on a parent toggles it.
    ASSERT_TRUE(list.GetCellRect(1, 1, &cell, 0));
    PostMouse(&list, WM_LBUTTONDBLCLK, cell.left + 5, cell.top + 3, MK_LBUTTON);
    Pump();
    EXPECT_EQ(2, list.GetDisplayCount());
}

// A node column names one of the list's columns: any other number is refused, and a node whose
// column was deleted since is hit as a plain row. Nodes are selected by their rows.
TEST_F(ListInput, NodeColumnsStayWithinTheColumnsAndNodesAreSelectedByTheirRows)
{
    Create(ODLVS_TREEITEMS);
    AddColumns(2);
    ODLVTREENODE* a = list.InsertTreeItem("组一", -1, -1, -1, ODLV_ROOT, ODLV_LAST, 9);
    ODLVTREENODE* b = list.InsertTreeItem("组二", -1, -1, -1, ODLV_ROOT, ODLV_LAST, -1);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(-1, list.NodeColumnOf(a));
    list.SetNodeColumn(a, 2);
    EXPECT_EQ(-1, list.NodeColumnOf(a));
    list.SetNodeColumn(a, -5);
    EXPECT_EQ(-1, list.NodeColumnOf(a));
    list.SetNodeColumn(a, 1);
    EXPECT_EQ(1, list.NodeColumnOf(a));
    Pump();
    POINT p = CellPoint(0, 0);
    ODLVHITTEST hit = {};
    hit.x = p.x + 20;
    hit.y = p.y;
    EXPECT_EQ(list.GetNodeRow(a), list.HitTest(&hit));
    EXPECT_EQ(1, hit.column); // the node's row spans into its column
    // The column goes: a click on the node reads only columns that exist.
    ASSERT_TRUE(list.DeleteColumn(1));
    Pump();
    EXPECT_EQ(-1, list.NodeColumnOf(a));
    p = CellPoint(0, 0);
    hit = ODLVHITTEST{};
    hit.x = p.x + 20;
    hit.y = p.y;
    list.HitTest(&hit);
    EXPECT_EQ(0, hit.column);
    parent.notes.clear();
    PostMouse(&list, WM_LBUTTONDOWN, p.x + 20, p.y, MK_LBUTTON);
    PostMouse(&list, WM_LBUTTONUP, p.x + 20, p.y);
    Pump();
    for (const odlist::Note& n : parent.notes)
        EXPECT_LT(n.column, 1) << n.code;
    // Tree forms of the selection.
    ASSERT_TRUE(list.SelectItem(b, FALSE));
    EXPECT_EQ((std::vector<int>{list.GetNodeRow(b)}), Selected());
    ODLVTREENODE* both[] = {a, b};
    ASSERT_TRUE(list.SelectItems(both, 2, FALSE));
    EXPECT_EQ(2u, Selected().size());
    EXPECT_FALSE(list.SelectItem(static_cast<ODLVTREENODE*>(NULL), FALSE));
}

// The header: a click sorts (again reverses), dragging an item reorders the shown columns,
// dragging a divider resizes within the column's limits.
TEST_F(ListInput, HeaderSortsReordersAndResizes)
{
    Create(0);
    AddColumns();
    Fill(300);
    CODListHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(nullptr, header);
    RECT item;
    ASSERT_TRUE(header->GetItemRect(2, &item));
    int y = (item.top + item.bottom) / 2;
    auto clickHeader = [&](int x)
    {
        PostMouse(header, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        PostMouse(header, WM_LBUTTONUP, x, y, 0);
        Pump();
    };
    clickHeader((item.left + item.right) / 2);
    int column = -1;
    BOOL ascending = FALSE;
    EXPECT_TRUE(list.GetSortColumn(&column, &ascending));
    EXPECT_EQ(2, column);
    EXPECT_TRUE(ascending);
    EXPECT_STREQ("000", list.GetItemText(list.DisplayToRow(0), 2));
    EXPECT_EQ(ODLVN_COLUMNCLICK, parent.notes.back().code);
    EXPECT_EQ(2, parent.notes.back().column);
    clickHeader((item.left + item.right) / 2);
    EXPECT_TRUE(list.GetSortColumn(&column, &ascending));
    EXPECT_FALSE(ascending);
    EXPECT_STREQ("999", list.GetItemText(list.DisplayToRow(0), 2));

    // Drag column 0 to the right of column 2.
    RECT first, third;
    header->GetItemRect(0, &first);
    header->GetItemRect(2, &third);
    int fx = (first.left + first.right) / 2;
    PostMouse(header, WM_LBUTTONDOWN, fx, y, MK_LBUTTON);
    PostMouse(header, WM_MOUSEMOVE, fx + 20, y, MK_LBUTTON);
    PostMouse(header, WM_MOUSEMOVE, third.right - 10, y, MK_LBUTTON);
    Pump();
    EXPECT_EQ(3, header->GetHotDivider());
    PostMouse(header, WM_LBUTTONUP, third.right - 10, y, 0);
    Pump();
    EXPECT_EQ(0, header->GetDropResult());
    RECT client;
    list.GetClientRect(&client);
    list.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(1, list.VisibleToColumn(0));
    EXPECT_EQ(2, list.VisibleToColumn(1));
    EXPECT_EQ(0, list.VisibleToColumn(2));
    EXPECT_EQ(CString("(5,5) 110 110 110 110 110 1 2 0 3 4"), list.BuildColumnLayout());

    // Dragging a column back onto its own place changes nothing.
    header->GetItemRect(3, &item);
    int x3 = (item.left + item.right) / 2;
    PostMouse(header, WM_LBUTTONDOWN, x3, y, MK_LBUTTON);
    PostMouse(header, WM_MOUSEMOVE, x3 + 12, y, MK_LBUTTON);
    Pump();
    EXPECT_EQ(-1, header->GetHotDivider());
    PostMouse(header, WM_LBUTTONUP, x3 + 12, y, 0);
    Pump();
    EXPECT_EQ(3, list.VisibleToColumn(3));

    // Resize column 4's divider: 110 -> 150, then past its maximum of 160.
    ODLVCOLUMN limited = {HDF_STRING | HDF_LEFT, 110, 60, 160, -1, "分组"};
    ASSERT_TRUE(list.SetColumn(4, &limited));
    header->GetItemRect(4, &item);
    int total = list.GetTotalWidth();
    PostMouse(header, WM_LBUTTONDOWN, item.right - 1, y, MK_LBUTTON);
    PostMouse(header, WM_MOUSEMOVE, item.right + 40, y, MK_LBUTTON);
    Pump();
    EXPECT_EQ(150, list.GetColumnWidth(4));
    PostMouse(header, WM_MOUSEMOVE, item.right + 200, y, MK_LBUTTON);
    PostMouse(header, WM_LBUTTONUP, item.right + 200, y, 0);
    Pump();
    EXPECT_EQ(160, list.GetColumnWidth(4));
    EXPECT_EQ(total + 50, list.GetTotalWidth());
    EXPECT_EQ(ODLVN_COLUMNCHANGED, parent.notes.back().code);
    // A fixed-width column's divider does not move.
    ODHeaderItemEx ex;
    ASSERT_TRUE(header->GetItemEx(4, &ex));
    ex.flags |= ODHIX_FIXED;
    header->StoreItemEx(4, &ex);
    header->GetItemRect(4, &item);
    PostMouse(header, WM_LBUTTONDOWN, item.right - 1, y, MK_LBUTTON);
    PostMouse(header, WM_MOUSEMOVE, item.right - 60, y, MK_LBUTTON);
    PostMouse(header, WM_LBUTTONUP, item.right - 60, y, 0);
    Pump();
    EXPECT_EQ(160, list.GetColumnWidth(4));
}

// What the list paints: selected rows in the selection colour, other rows in the background.
// Left in a grid of focusable cells goes back over the columns that take the focus; from the
// second visible column, or when no such column is left, the whole row has the focus (-1).
TEST_F(ListInput, LeftInACellGridEndsOnTheWholeRowFromTheSecondColumn)
{
    Create(ODLVS_CELLFOCUS);
    struct Case
    {
        int noFocus; // visible column whose cells never take the focus, -1 none
        int from;
        int to;
    };
    const Case cases[] = {
        {-1, 1, -1}, {-1, 0, -1}, {-1, 3, 2}, {2, 3, 1}, {1, 2, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "no focus in " << c.noFocus << ", from " << c.from);
        list.DeleteAllItems();
        while (list.GetColumnCount() > 0)
            list.DeleteColumn(0);
        for (int col = 0; col < 4; ++col)
        {
            ODLVCOLUMN info = {HDF_STRING | HDF_LEFT | (col == c.noFocus ? ODLVCF_NOFOCUS : 0u),
                               80, 20, 0, -1, "列"};
            ASSERT_EQ(col, list.InsertColumn(col, &info));
            ASSERT_GE(list.ShowColumn(col, col), 0);
        }
        for (int row = 0; row < 3; ++row)
            ASSERT_EQ(row, list.InsertItem("格"));
        list.SetFocus();
        ASSERT_TRUE(list.SetFocusCell(1, c.from));
        Key(VK_LEFT);
        int column = -5;
        EXPECT_EQ(1, list.GetFocusCell(&column));
        EXPECT_EQ(c.to, column);
    }
}

// A row of a flat list that has an indent reaches at least to the end of its indent, as a tree
// row does: selected, it is filled that far even where the columns end before.
TEST_F(ListInput, AFlatRowWithAnIndentIsPaintedToTheEndOfItsIndent)
{
    Create(0);
    AddColumns(1, 40);
    for (int row = 0; row < 4; ++row)
        ASSERT_EQ(row, list.InsertItem("行"));
    ODLVITEM item = {};
    item.mask = ODLVIF_INDENT;
    item.column = -1;
    item.indent = 12;
    for (int row : {1, 2})
    {
        item.row = row;
        ASSERT_TRUE(list.SetItem(&item));
    }
    list.SetFocus();
    Click(1);
    Click(2, 0, MK_CONTROL);
    list.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
    RECT r;
    ASSERT_TRUE(list.GetCellRect(1, -1, &r, 0));
    int x = r.left + 40 + 30; // past the column, within twelve row heights
    ASSERT_LT(x, r.left + 12 * (r.bottom - r.top));
    for (int display : {1, 2})
    {
        ASSERT_TRUE(list.GetCellRect(display, -1, &r, 0));
        COLORREF c = ScreenPixel(&list, x, (r.top + r.bottom) / 2);
        EXPECT_TRUE(Near(c, list.GetColour(CODListCtrl::ColBkSelected))) << display << std::hex << " " << c;
    }
    // A selected row without an indent ends with its columns.
    Click(3);
    list.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
    ASSERT_TRUE(list.GetCellRect(3, -1, &r, 0));
    EXPECT_TRUE(Near(ScreenPixel(&list, x, (r.top + r.bottom) / 2),
                     list.GetColour(CODListCtrl::ColBackground)));
}

TEST_F(ListInput, PaintsSelectedRowsInTheSkinColours)
{
    Create(0);
    AddColumns(5, 76);
    Fill(kRows);
    list.SetFocus();
    Click(1);
    list.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
    RECT r;
    ASSERT_TRUE(list.GetCellRect(1, 4, &r, 0));
    COLORREF selected = ScreenPixel(&list, r.right - 3, r.top + 2);
    ASSERT_TRUE(list.GetCellRect(2, 4, &r, 0));
    COLORREF plain = ScreenPixel(&list, r.right - 3, r.top + 2);
    EXPECT_TRUE(Near(selected, list.GetColour(CODListCtrl::ColBkSelected))) << std::hex << selected;
    EXPECT_TRUE(Near(plain, list.GetColour(CODListCtrl::ColBackground))) << std::hex << plain;
}
} // namespace
