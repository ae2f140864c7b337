// The list control's data: items and cells, the display order, sorting by every column,
// columns and their saved layout, find, the wildcard matcher, tree rows and the clipboard.
#include "ListFixture.h"
#include "odctrl/ODEdit.h"

#include <string.h>

#include <algorithm>

using namespace odlist;

namespace
{
using ListModel = ListFixture;

TEST_F(ListModel, CellsKeepAnyTextAndNoTextIsNotAnEmptyText)
{
    Create(0);
    AddColumns(3);
    ASSERT_EQ(0, list.InsertItem("a|b(1,2,3,4,5)c"));
    ASSERT_EQ(1, list.InsertItem("x"));
    EXPECT_STREQ("a|b(1,2,3,4,5)c", list.GetItemText(0, 0));
    // A cell never written has no text: the buffer stays as it was and the mask says so.
    char buffer[16] = "untouched";
    ODLVITEM item = {};
    item.mask = ODLVIF_TEXT;
    item.row = 0;
    item.column = 2;
    item.text = buffer;
    item.textSize = sizeof(buffer);
    ASSERT_TRUE(list.GetItem(&item));
    EXPECT_EQ(0u, item.mask & ODLVIF_TEXT);
    EXPECT_STREQ("untouched", buffer);
    // An empty text is a text.
    list.SetItemText(0, 2, "");
    item.mask = ODLVIF_TEXT;
    ASSERT_TRUE(list.GetItem(&item));
    EXPECT_NE(0u, item.mask & ODLVIF_TEXT);
    EXPECT_STREQ("", buffer);
    // A short buffer gets a terminated prefix.
    char small[4];
    EXPECT_EQ(3, list.GetItemText(0, 0, small, sizeof(small)));
    EXPECT_STREQ("a|b", small);
    // The separator is the class's: set on another list, this one answers it too, and the
    // texts stored before keep every character.
    {
        CODListCtrl other;
        EXPECT_EQ(static_cast<UINT_PTR>('|'), other.GetOption(8));
        ASSERT_TRUE(other.SetOption(8, '#'));
    }
    EXPECT_EQ(static_cast<UINT_PTR>('#'), list.GetOption(8));
    EXPECT_STREQ("a|b(1,2,3,4,5)c", list.GetItemText(0, 0));
    ASSERT_TRUE(list.SetItemText(1, 0, "x#y"));
    EXPECT_STREQ("x#y", list.GetItemText(1, 0));
    EXPECT_FALSE(list.SetOption(8, 0));
    EXPECT_FALSE(list.SetOption(8, 0x100));
    EXPECT_EQ(static_cast<UINT_PTR>('#'), CODListCtrl().GetOption(8));
    ASSERT_TRUE(CODListCtrl().SetOption(8, '|'));
    // A long text keeps its first 255 bytes; a short buffer never gets half of a double-byte
    // character.
    std::string longText(300, 'x');
    longText += "长文本";
    ASSERT_TRUE(list.SetItemText(1, 1, longText.c_str()));
    EXPECT_EQ(CString(std::string(255, 'x').c_str()), list.GetItemText(1, 1));
    char split[5];
    ASSERT_TRUE(list.SetItemText(1, 2, "ab长"));
    EXPECT_EQ(2, list.GetItemText(1, 2, split, sizeof(split) - 1)); // room for "ab" + half
    EXPECT_STREQ("ab", split);
    // Image and check: -1 for a cell without one and for a cell that is not there.
    EXPECT_EQ(-1, list.GetItemImage(0, 1));
    EXPECT_EQ(-1, list.GetItemImage(7, 1));
    EXPECT_EQ(-1, list.GetItemCheck(0, 9));
    EXPECT_EQ(-1, list.GetItemCheck(-1, 0));
    // Bad rows and columns.
    EXPECT_FALSE(list.GetItem(NULL));
    item.row = 2;
    EXPECT_FALSE(list.GetItem(&item));
    item.row = 0;
    item.column = 3;
    EXPECT_FALSE(list.GetItem(&item));
    EXPECT_EQ(-1, list.InsertItem(static_cast<ODLVITEM*>(NULL)));
}

TEST_F(ListModel, SetItemKeepsSelectionFocusAndTreeBits)
{
    Create(0);
    AddColumns(2);
    list.InsertItem("a");
    ODLVITEM item = {};
    item.mask = ODLVIF_STATE;
    item.row = 0;
    item.column = -1;
    item.state = ODLVIS_SELECTED | ODLVIS_FOCUS | ODLVIS_BOLD | ODLVIS_EXPANDED;
    ASSERT_TRUE(list.SetItem(&item));
    EXPECT_EQ(static_cast<UINT>(ODLVIS_BOLD), list.GetItemState(0));
    EXPECT_EQ(-2, list.GetFirstSelected());
}

TEST_F(ListModel, InsertAndDeleteKeepOrderFocusAndSelection)
{
    Create(0);
    AddColumns(2);
    for (const char* t : {"a", "b", "c"})
        list.InsertItem(t);
    // An index beyond the end appends; the display position equals the row.
    EXPECT_EQ(3, list.InsertItem(99, "d"));
    EXPECT_EQ(3, list.RowToDisplay(3));
    ASSERT_TRUE(list.SelectItem(1, FALSE));
    EXPECT_EQ(0, list.InsertItem(0, "first"));
    EXPECT_EQ(2, list.GetFirstSelected()); // "b" moved down with its selection
    EXPECT_EQ(2, list.GetFocusCell(NULL));
    // Deleting the focused last row moves the focus to the new last row. The parent hears of
    // each deleted row: its row, column 0 and its data in the second value.
    ASSERT_TRUE(list.SetFocusCell(4, -1));
    ASSERT_TRUE(list.SetItemData(4, 0x4D));
    EXPECT_EQ(TRUE, list.DeleteItem(4));
    EXPECT_EQ(3, list.GetFocusCell(NULL));
    EXPECT_EQ(0, list.DeleteItem(-1));
    ASSERT_FALSE(parent.notes.empty());
    EXPECT_EQ(ODLVN_DELETEITEM, parent.notes.back().code);
    EXPECT_EQ(4, parent.notes.back().row);
    EXPECT_EQ(0, parent.notes.back().column);
    EXPECT_EQ(static_cast<UINT_PTR>(0x4D), parent.notes.back().value2);
    ASSERT_TRUE(list.SetItemData(2, 0x2A));
    parent.notes.clear();
    EXPECT_TRUE(list.DeleteAllItems());
    ASSERT_EQ(4u, parent.notes.size());
    for (const Note& n : parent.notes)
    {
        EXPECT_EQ(ODLVN_DELETEITEM, n.code);
        EXPECT_EQ(0, n.column) << n.row;
        EXPECT_EQ(static_cast<UINT_PTR>(n.row == 2 ? 0x2A : 0), n.value2) << n.row;
    }
    EXPECT_EQ(0, list.GetItemCount());
    EXPECT_EQ(-2, list.GetFocusCell(NULL));
}

TEST_F(ListModel, FindWrapsThroughTheTopRowAndFindsPrefixes)
{
    Create(ODLVS_TOPROW);
    AddColumns(1);
    for (const char* t : {"alpha", "beta", "gamma"})
        list.InsertItem(t);
    list.SetItemText(-1, 0, "gamma");
    ODLVFINDINFO f = {0x001 | 0x100, "gamma", 0, 0, 0};
    EXPECT_EQ(-1, list.FindItem(&f, 0, 2)); // wraps from the last row to the top row first
    f.flags = 0x001;
    EXPECT_EQ(-2, list.FindItem(&f, 0, 2));
    ODLVFINDINFO prefix = {0x001 | 0x002, "be", 0, 0, 0};
    EXPECT_EQ(1, list.FindItem(&prefix, 0, -1));
    LVFINDINFOA lv = {};
    lv.flags = LVFI_STRING | LVFI_WRAP;
    lv.psz = "alpha";
    EXPECT_EQ(0, list.SendMessage(LVM_FINDITEMA, 1, reinterpret_cast<LPARAM>(&lv)));
    // Wrapping reaches the top row first: list-view callers get -1 for it as for "not found".
    lv.psz = "gamma";
    EXPECT_EQ(-1, list.SendMessage(LVM_FINDITEMA, 2, reinterpret_cast<LPARAM>(&lv)));
    lv.psz = "none";
    EXPECT_EQ(-1, list.SendMessage(LVM_FINDITEMA, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(&lv)));
    // LVM_GETITEMTEXTA copies what fits and answers the text's own length.
    char shortBuffer[4] = "";
    LVITEMA it = {};
    it.pszText = shortBuffer;
    it.cchTextMax = sizeof(shortBuffer);
    EXPECT_EQ(5, list.SendMessage(LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&it)));
    EXPECT_STREQ("alp", shortBuffer);
}

// Every write of an item goes through the SetRow slot, where a derived class keeps its rows.
TEST_F(ListModel, ItemWritesGoThroughSetRow)
{
    struct CRowSpy : public CODListCtrl
    {
        std::vector<int> rows;
        BOOL SetRow(int row, const ODLVROW& record) override
        {
            rows.push_back(row);
            return CODListCtrl::SetRow(row, record);
        }
    } spy;
    ODLVCOLUMN column = {HDF_STRING, 80, 0, 0, -1, "a"};
    ASSERT_EQ(0, spy.InsertColumn(0, &column, FALSE));
    ASSERT_EQ(0, spy.InsertItem("x"));
    ASSERT_EQ(1, spy.InsertItem("y"));
    spy.SetItemText(0, 0, "z");
    spy.SetItemData(1, 7);
    EXPECT_EQ((std::vector<int>{0, 1, 0, 1}), spy.rows);
    EXPECT_STREQ("z", spy.GetItemText(0, 0));
    EXPECT_EQ(7u, spy.GetItemData(1));
}

// Sorting every column of 10,000 rows, one after another: ordered by the column's key.
TEST_F(ListModel, SortsEveryColumn)
{
    Create(0);
    AddColumns();
    Fill(kRows);
    ASSERT_EQ(kRows, list.GetItemCount());
    for (int column = 0; column < 5; ++column)
        for (BOOL ascending : {TRUE, FALSE})
        {
            ASSERT_TRUE(list.SortColumn(column, ascending));
            const std::vector<int>& order = list.GetDisplayOrder();
            ASSERT_EQ(static_cast<size_t>(kRows), order.size());
            std::vector<int> seen(kRows, 0);
            for (int row : order)
                ASSERT_EQ(1, ++seen[row]);
            for (int i = 1; i < kRows; ++i)
            {
                int c = list.CompareCells(order[i - 1], column, order[i], column);
                ASSERT_TRUE(ascending ? c <= 0 : c >= 0) << "column " << column << " at " << i;
            }
        }
    int column = -1;
    BOOL ascending = TRUE;
    EXPECT_TRUE(list.GetSortColumn(&column, &ascending));
    EXPECT_EQ(4, column);
    EXPECT_FALSE(ascending);
}

// The sort is a quicksort on the middle row: rows with equal keys end where its swaps leave
// them, not in their old order.
TEST_F(ListModel, SortIsAQuicksortOnTheMiddleRow)
{
    Create(0);
    AddColumns(1);
    for (const char* t : {"b", "a", "b", "a"})
        list.InsertItem(t);
    struct
    {
        BOOL ascending;
        std::vector<int> order;
    } cases[] = {{TRUE, {3, 1, 0, 2}}, {FALSE, {2, 0, 3, 1}}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE(list.SetDisplayOrder({0, 1, 2, 3}));
        ASSERT_TRUE(list.SortColumn(0, c.ascending));
        EXPECT_EQ(c.order, list.GetDisplayOrder()) << c.ascending;
    }
}

// A derived class's comparison decides the order; one that never answers 0 still leaves every
// row in the order once.
TEST(ListSortOverride, DerivedComparisonsDecideTheOrder)
{
    struct CNumberList : public CTestList
    {
        BOOL never0 = FALSE;
        int CompareCells(int row1, int column1, int row2, int column2) override
        {
            if (never0)
                return -1;
            int a = atoi(GetItemText(row1, column1)), b = atoi(GetItemText(row2, column2));
            return a < b ? -1 : (a > b ? 1 : 0);
        }
    };
    odtest::InitSkin(0);
    CSpyParent parent;
    ASSERT_TRUE(parent.CreateHost(300, 200));
    CNumberList l;
    RECT r = {0, 0, 280, 180};
    ASSERT_TRUE(l.Create(WS_CHILD | WS_VISIBLE, r, &parent, 1));
    ODLVCOLUMN col = {HDF_STRING, 120, 0, 0, -1, "数"};
    ASSERT_EQ(0, l.InsertColumn(0, &col));
    ASSERT_GE(l.ShowColumn(0, 0), 0);
    for (const char* t : {"100", "9", "10", "2"})
        l.InsertItem(t);
    ASSERT_TRUE(l.SortColumn(0, TRUE));
    EXPECT_EQ((std::vector<int>{3, 1, 2, 0}), l.GetDisplayOrder());
    for (int i = 0; i < 60; ++i)
        l.InsertItem("1");
    l.never0 = TRUE;
    for (BOOL ascending : {TRUE, FALSE})
    {
        ASSERT_TRUE(l.SortColumn(0, ascending));
        std::vector<int> order = l.GetDisplayOrder();
        std::sort(order.begin(), order.end());
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(i, order[i]);
    }
    l.DestroyWindow();
    parent.DestroyWindow();
}

// Cells compare by the first 255 bytes of their texts.
TEST_F(ListModel, CellTextsCompareByTheirFirst255Bytes)
{
    Create(0);
    AddColumns(1);
    std::string head(255, 'x');
    list.InsertItem((head + "a").c_str());
    list.InsertItem((head + "b").c_str());
    list.InsertItem((std::string(254, 'x') + "y").c_str());
    EXPECT_EQ(0, list.CompareCells(0, 0, 1, 0));
    EXPECT_EQ(-1, list.CompareCells(0, 0, 2, 0));
    EXPECT_EQ(1, list.CompareCells(2, 0, 1, 0));
}

TEST_F(ListModel, ComparesGbkTextByCharacterCodeAndEmptyCellsByCheckThenImage)
{
    // Single-byte characters come before double-byte ones; double-byte ones by their code.
    EXPECT_LT(ODCompareMbText("Zed", "阿"), 0);
    EXPECT_LT(ODCompareMbText("阿", "张三"), 0);   // B0A2 < D5C5
    EXPECT_GT(ODCompareMbText("张三", "李四"), 0); // D5C5 > C0EE
    EXPECT_EQ(0, ODCompareMbText("", NULL));
    EXPECT_LT(ODCompareMbText("ab", "abc"), 0);
    Create(0);
    AddColumns(2);
    for (int i = 0; i < 4; ++i)
        list.InsertItem("x");
    int checks[4] = {2, 0, 1, 0};
    for (int i = 0; i < 4; ++i)
        list.SetItemCheck(i, 1, checks[i]);
    ASSERT_TRUE(list.SortColumn(1, TRUE));
    EXPECT_EQ((std::vector<int>{3, 1, 2, 0}), list.GetDisplayOrder()); // the quicksort's order
    for (int i = 0; i < 4; ++i)
        list.SetItemCheck(i, 1, -1), list.SetItemImage(i, 1, 3 - i);
    ASSERT_TRUE(list.SortColumn(1, TRUE));
    EXPECT_EQ((std::vector<int>{3, 2, 1, 0}), list.GetDisplayOrder());
}

TEST_F(ListModel, SortKeepsTheFocusOnItsRow)
{
    Create(0);
    AddColumns(1);
    for (const char* t : {"c", "a", "b"})
        list.InsertItem(t);
    ASSERT_TRUE(list.SetFocusCell(0, -1)); // row 0, "c"
    ASSERT_TRUE(list.SortColumn(0, TRUE));
    EXPECT_EQ(2, list.GetFocusCell(NULL));
    EXPECT_EQ(0, list.DisplayToRow(2));
    EXPECT_FALSE(list.SortColumn(3, TRUE)); // not a column
}

TEST_F(ListModel, ColumnsShowHideAndKeepTheSortArrowOnTheirColumn)
{
    Create(0);
    AddColumns(4);
    list.InsertItem("a");
    EXPECT_EQ(4, list.GetVisibleColumnCount());
    EXPECT_EQ(-1, list.ShowColumn(1, 0)); // already shown
    ASSERT_TRUE(list.SortColumn(2, TRUE));
    ASSERT_TRUE(list.HideColumn(0)); // left of the sorted column
    int column = -1;
    EXPECT_TRUE(list.GetSortColumn(&column, NULL));
    EXPECT_EQ(2, column);
    ASSERT_TRUE(list.HideColumn(2)); // the sorted column itself
    EXPECT_FALSE(list.GetSortColumn(&column, NULL));
    EXPECT_EQ(-1, column);
    EXPECT_EQ(2, list.GetVisibleColumnCount());
    EXPECT_EQ(1, list.VisibleToColumn(0));
    EXPECT_EQ(-1, list.ColumnToVisible(2));
    EXPECT_EQ(110 * 2, list.GetTotalWidth());
    // Widths stay inside the column's limits; the first column's extra is never stored.
    ODLVCOLUMN limited = {HDF_STRING, 80, 50, 120, -1, "限"};
    ASSERT_TRUE(list.SetColumn(1, &limited));
    EXPECT_TRUE(list.SetColumnWidth(1, 500));
    EXPECT_EQ(120, list.GetColumnWidth(1));
    list.SetFirstColumnExtra(16);
    EXPECT_EQ(120, list.GetColumnWidth(1));
    EXPECT_EQ(120 + 16 + 110, list.GetTotalWidth());
    EXPECT_EQ(CString("(4,2) 110 120 110 110 1 3"), list.BuildColumnLayout());
    // Inserting a column renumbers the columns behind it and their cells.
    ODLVCOLUMN fresh = {HDF_STRING, 60, 0, 0, -1, "新"};
    list.SetItemText(0, 1, "one");
    ASSERT_EQ(1, list.InsertColumn(1, &fresh));
    EXPECT_STREQ("one", list.GetItemText(0, 2));
    EXPECT_EQ(2, list.VisibleToColumn(0));
    ASSERT_TRUE(list.DeleteColumn(1));
    EXPECT_STREQ("one", list.GetItemText(0, 1));
}

// A column layout from the profile is checked whole before use.
TEST_F(ListModel, ColumnLayoutIsValidatedBeforeUse)
{
    struct Case
    {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"(3,2) 120 80 200 2 0", true},
        {"(4,2) 120 80 200 2 0", false},   // another column count
        {"(3,0) 120 80 200", false},       // nothing shown
        {"(3,4) 1 2 3 0 1 2 0", false},    // more shown than there are
        {"(3,2) 120 80 200 2 2", false},   // a column twice
        {"(3,2) 120 80 200 2 7", false},   // no such column
        {"(3,2) 120 -5 200 2 0", false},   // negative width
        {"(3,2) 120 80 99999 2 0", false}, // absurd width
        {"(3,2) 120 80 200 2", false},     // too few numbers
        {"(3,2) 120 80 200 2 0 5", false}, // trailing junk
        {"garbage", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        CSpyParent host;
        ASSERT_TRUE(host.CreateHost(300, 200));
        CODListCtrl l;
        RECT r = {0, 0, 280, 180};
        ASSERT_TRUE(l.Create(WS_CHILD | WS_VISIBLE, r, &host, 1));
        for (int i = 0; i < 3; ++i)
        {
            ODLVCOLUMN col = {HDF_STRING, 50, 0, 0, -1, "c"};
            l.InsertColumn(i, &col);
        }
        EXPECT_EQ(c.ok, l.ApplyColumnLayout(c.text) != FALSE) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(2, l.GetVisibleColumnCount());
            EXPECT_EQ(2, l.VisibleToColumn(0));
            EXPECT_EQ(0, l.VisibleToColumn(1));
            EXPECT_EQ(80, l.GetColumnWidth(1));
            EXPECT_EQ(CString(c.text), l.BuildColumnLayout());
        }
        else
        {
            EXPECT_EQ(0, l.GetVisibleColumnCount()) << c.text;
            EXPECT_EQ(50, l.GetColumnWidth(1)) << c.text;
        }
        l.DestroyWindow();
        host.DestroyWindow();
    }
}

TEST(ListWildcard, MatchesAsTheListSelectsRows)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        bool match;
    };
    const Case cases[] = {
        {"Hello", "h?l*", true},
        {"abc", "*b", true},
        {"abc", "a*x", false},
        {"abc", "abc", true},
        {"abc", "ab", false},
        {"ab", "abc", false},
        {"", "*", true},
        {"abc", "*", true},
        {"abc", "a?c", true},
        {"ABC", "abc", true},
        {"x", "", false},
        // After a star the first place of the following run is taken; no second try.
        {"abcbd", "*b?d", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.match, ODWildcardMatch(c.text, c.pattern) != FALSE)
            << c.text << " / " << c.pattern;
}

TEST_F(ListModel, SelectMatchingAndCopyReplaceTheSeparatorInTexts)
{
    Create(0);
    AddColumns(2);
    list.InsertItem("apple");
    list.SetItemText(0, 1, "red\tfruit");
    list.InsertItem("banana");
    list.SetItemCheck(1, 1, 1);
    list.InsertItem("avocado");
    list.SelectMatching(0, "a*", FALSE);
    EXPECT_EQ((std::vector<int>{0, 2}), Selected());
    list.SelectMatching(0, "b*", TRUE);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Selected());
    ASSERT_TRUE(list.CopySelectionToClipboard());
    CString text;
    ASSERT_TRUE(ODGetClipboardText(text));
    EXPECT_STREQ("apple\tred fruit\nbanana\t1\navocado\t\n", text);
}

TEST_F(ListModel, TreeRowsExpandCollapseAndSortTheirChildren)
{
    Create(ODLVS_TREEITEMS);
    AddColumns(2);
    ODLVTREENODE* fruit = list.InsertTreeItem("水果", -1, -1, -1, ODLV_ROOT, ODLV_LAST, -1);
    ODLVTREENODE* veg = list.InsertTreeItem("蔬菜", -1, -1, -1, ODLV_ROOT, ODLV_LAST, -1);
    ASSERT_TRUE(fruit && veg);
    for (const char* t : {"pear", "apple", "fig"})
        ASSERT_TRUE(list.InsertTreeItem(t, -1, -1, -1, fruit, ODLV_LAST, -1));
    ODLVTREENODE* sorted = list.InsertTreeItem("kale", -1, -1, -1, veg, ODLV_SORT, -1);
    list.InsertTreeItem("bean", -1, -1, -1, veg, ODLV_SORT, -1);
    EXPECT_EQ(-2, list.InsertItem("flat")); // rows come from the tree
    EXPECT_EQ(2, list.GetDisplayCount());   // both branches collapsed
    EXPECT_EQ(static_cast<UINT>(ODLVIS_COLLAPSED), list.GetItemState(0) & 0x60);
    EXPECT_EQ(3, list.CountChildren(fruit, FALSE));
    EXPECT_EQ(7, list.CountChildren(ODLV_ROOT, TRUE));
    ASSERT_TRUE(list.Expand(fruit, 1));
    EXPECT_EQ(5, list.GetDisplayCount());
    EXPECT_EQ((std::vector<std::string>{"水果", "pear", "apple", "fig", "蔬菜"}),
              ColumnInOrder(0, 5));
    EXPECT_EQ(static_cast<UINT>(ODLVIS_EXPANDED), list.GetItemState(0) & 0x60);
    EXPECT_EQ(2, list.GetRowNode(list.DisplayToRow(1))->level);
    ASSERT_TRUE(list.ExpandBranch(ODLV_ROOT, 1, -1));
    EXPECT_EQ((std::vector<std::string>{"水果", "pear", "apple", "fig", "蔬菜", "bean", "kale"}),
              ColumnInOrder(0, 7));
    EXPECT_EQ(sorted, list.GetNextNode(list.GetNextNode(veg, 4), 1));
    ASSERT_TRUE(list.SortColumn(0, TRUE)); // top level by GBK code, children recursively
    EXPECT_EQ((std::vector<std::string>{"蔬菜", "bean", "kale", "水果", "apple", "fig", "pear"}),
              ColumnInOrder(0, 7));
    // Collapsing moves the focus from a child to its parent and drops the child's selection.
    ASSERT_TRUE(list.SelectItem(list.GetNodeRow(list.GetNextNode(fruit, 4)), FALSE));
    ASSERT_TRUE(list.Expand(fruit, 0));
    EXPECT_EQ(list.RowToDisplay(list.GetNodeRow(fruit)), list.GetFocusCell(NULL));
    EXPECT_EQ(-2, list.GetFirstSelected());
    CString rowText = list.GetRowText(list.GetNodeRow(fruit), "\t");
    EXPECT_STREQ("+水果\t\n", rowText);
    // The indent string of the row text is the class's: set on another list, it shows here.
    ASSERT_TRUE(list.Expand(fruit, 1));
    int child = list.GetNodeRow(list.GetNextNode(fruit, 4));
    EXPECT_STREQ("   apple\t\n", list.GetRowText(child, "\t"));
    {
        CODListCtrl other;
        ASSERT_TRUE(other.SetOption(15, reinterpret_cast<UINT_PTR>("..")));
    }
    EXPECT_STREQ(".. apple\t\n", list.GetRowText(child, "\t"));
    CODListCtrl().SetOption(15, reinterpret_cast<UINT_PTR>("  "));
    ASSERT_TRUE(list.Expand(fruit, 0));
    // Deleting a branch deletes its rows and keeps the other rows' nodes right.
    ASSERT_TRUE(list.DeleteTreeItem(veg));
    EXPECT_EQ(4, list.GetItemCount());
    EXPECT_STREQ("水果", list.GetItemText(list.GetNodeRow(fruit), 0));
    EXPECT_EQ(1, list.GetDisplayCount());
}

// Sorting children puts each node in front of the first sibling that does not come before
// it, so siblings with equal keys come out in the reverse of their order; collapsing the
// focused node itself drops the selection of the rows it hides.
TEST_F(ListModel, TreeSortReversesEqualKeysAndCollapsingTheFocusedNodeDeselectsItsChildren)
{
    Create(ODLVS_TREEITEMS);
    AddColumns(2);
    ODLVTREENODE* top = list.InsertTreeItem("top", -1, -1, -1, ODLV_ROOT, ODLV_LAST, -1);
    ASSERT_TRUE(top);
    for (const char* tag : {"first", "second", "third"})
    {
        ODLVTREENODE* n = list.InsertTreeItem("same", -1, -1, -1, top, ODLV_LAST, -1);
        ASSERT_TRUE(n);
        list.SetItemText(list.GetNodeRow(n), 1, tag);
    }
    ASSERT_TRUE(list.Expand(top, 1));
    auto tags = [&]()
    {
        std::vector<std::string> out;
        for (ODLVTREENODE* c = list.GetNextNode(top, 4); c; c = list.GetNextNode(c, 1))
            out.push_back(static_cast<const char*>(list.GetItemText(list.GetNodeRow(c), 1)));
        return out;
    };
    list.SortChildren(0, top, TRUE, FALSE);
    EXPECT_EQ((std::vector<std::string>{"third", "second", "first"}), tags());
    list.SortChildren(0, top, FALSE, FALSE);
    EXPECT_EQ((std::vector<std::string>{"first", "second", "third"}), tags());

    int topRow = list.GetNodeRow(top);
    int childRow = list.GetNodeRow(list.GetNextNode(top, 4));
    ASSERT_TRUE(list.SelectItem(childRow, FALSE));
    ASSERT_TRUE(list.SelectItem(topRow, TRUE));
    ASSERT_TRUE(list.SetFocusCell(list.RowToDisplay(topRow), -1));
    ASSERT_EQ(list.RowToDisplay(topRow), list.GetFocusCell(NULL));
    ASSERT_TRUE(list.Expand(top, 0));
    EXPECT_EQ(list.RowToDisplay(topRow), list.GetFocusCell(NULL));
    EXPECT_EQ(topRow, list.GetFirstSelected());
    EXPECT_EQ(0u, list.GetItemState(childRow) & ODLVIS_SELECTED);
}

TEST_F(ListModel, VirtualRowsComeFromTheParentAndRefuseEdits)
{
    struct CVirtualParent : public CSpyParent
    {
        BOOL OnNotify(WPARAM w, LPARAM lParam, LRESULT* pResult) override
        {
            ODLVDISPINFO* di = reinterpret_cast<ODLVDISPINFO*>(lParam);
            if (static_cast<int>(di->hdr.code) == ODLVN_GETDISPINFO)
            {
                if (di->item.text)
                    sprintf(di->item.text, "v%d.%d", di->item.row, di->item.column);
                *pResult = 0;
                return TRUE;
            }
            return CSpyParent::OnNotify(w, lParam, pResult);
        }
    } host;
    ASSERT_TRUE(host.CreateHost(300, 200));
    CODListCtrl l;
    RECT r = {0, 0, 280, 180};
    ASSERT_TRUE(l.Create(WS_CHILD | WS_VISIBLE | ODLVS_VIRTUAL, r, &host, 1));
    ODLVCOLUMN col = {HDF_STRING, 50, 0, 0, -1, "c"};
    l.InsertColumn(0, &col);
    l.InsertColumn(1, &col);
    l.SetItemCount(500);
    EXPECT_EQ(500, l.GetItemCount());
    EXPECT_STREQ("v321.1", l.GetItemText(321, 1));
    EXPECT_EQ(-2, l.InsertItem("x"));
    EXPECT_EQ(-2, l.DeleteItem(0));
    EXPECT_FALSE(l.SetItemText(3, 0, "y"));
    EXPECT_FALSE(l.MoveRowUp(3));
    EXPECT_FALSE(l.DeleteAllItems());
    l.DestroyWindow();
    host.DestroyWindow();
}
} // namespace
