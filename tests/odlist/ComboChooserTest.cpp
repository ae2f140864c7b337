// The combo box with a list-control drop-down, the field chooser that shows hidden columns by
// dragging them onto the header, and a combo box as a parent-supplied cell editor.
#include "ListFixture.h"

#include <algorithm>

#include "odctrl/ODComboList.h"
#include "odctrl/SBContainerWnd.h"
#include "odctrl/list/ODFieldChooser.h"
#include "odctrl/list/ODInplaceCombo.h"

using namespace odlist;
using namespace odtest;

namespace
{
// Records the combo's notification codes.
class CComboHost : public CSpyParent
{
public:
    std::vector<int> codes;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The focus codes depend on where the focus was: left out.
        int code = HIWORD(wParam);
        if (lParam && code != CBN_SETFOCUS && code != CBN_KILLFOCUS)
            codes.push_back(code);
        return CSpyParent::OnCommand(wParam, lParam);
    }
};

struct ComboList : public ::testing::Test
{
    CComboHost host;
    CODComboList combo;
    void SetUp() override
    {
        InitSkin(0);
        ASSERT_TRUE(host.CreateHost(300, 320));
    }
    void TearDown() override
    {
        if (combo.m_hWnd)
            combo.DestroyWindow();
        host.DestroyWindow();
        Pump();
    }
    void Make(DWORD style, int rows)
    {
        RECT r = {10, 10, 210, 34};
        ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | style, r, &host, 5));
        for (int i = 0; i < rows; ++i)
        {
            char text[32];
            sprintf(text, "项目%02d", i);
            ASSERT_EQ(i, combo.AddString(text));
        }
    }
    void Open()
    {
        combo.SendMessage(WM_COMMAND, MAKEWPARAM(CODComboBox::IdButton, BN_CLICKED),
                          reinterpret_cast<LPARAM>(combo.GetButton()->GetSafeHwnd()));
        Pump();
        ASSERT_TRUE(combo.GetDroppedState());
        ASSERT_TRUE(combo.GetDropList()->IsWindowVisible());
    }
    CString Field()
    {
        char text[64] = "";
        combo.SendMessage(WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
        return text;
    }
};

TEST_F(ComboList, AClickOnARowTakesItsTextClosesTheListAndFocusesTheField)
{
    Make(CBS_DROPDOWN, 30);
    EXPECT_EQ(2, combo.SetCurSel(2));
    EXPECT_STREQ("项目02", Field());
    host.codes.clear();
    Open();
    CODListCtrl* list = combo.GetListCtrl();
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(list->GetSafeHwnd(), ::GetFocus());
    // One column, captioned "Column0".
    ASSERT_EQ(1, list->GetVisibleColumnCount());
    char caption[32] = "";
    HDITEMA hdi = {};
    hdi.mask = HDI_TEXT | HDI_WIDTH;
    hdi.pszText = caption;
    hdi.cchTextMax = sizeof(caption);
    ASSERT_TRUE(list->GetHeaderCtrl()->GetItem(0, &hdi));
    EXPECT_STREQ("Column0", caption);
    RECT cell;
    ASSERT_TRUE(list->GetCellRect(4, 0, &cell, 0));
    PostMouse(list, WM_LBUTTONDOWN, cell.left + 20, (cell.top + cell.bottom) / 2, MK_LBUTTON);
    PostMouse(list, WM_LBUTTONUP, cell.left + 20, (cell.top + cell.bottom) / 2);
    Pump();
    EXPECT_STREQ("项目04", Field());
    EXPECT_EQ(4, combo.GetCurSel());
    EXPECT_EQ(4, static_cast<int>(combo.SendMessage(CB_GETCURSEL)));
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_FALSE(combo.GetDropList()->IsWindowVisible());
    EXPECT_EQ(combo.GetEdit()->GetSafeHwnd(), ::GetFocus());
    // Every change the list reports is a selection change: the new row's and the click's own
    // (a single-selection list clears the old row without a report).
    EXPECT_EQ((std::vector<int>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELCHANGE, CBN_SELENDOK,
                                CBN_CLOSEUP}),
              host.codes);

    // Typing in the field.
    host.codes.clear();
    combo.GetEdit()->SendMessage(WM_CHAR, 'x', 1);
    Pump(); // the field posts its change
    EXPECT_NE(host.codes.end(), std::find(host.codes.begin(), host.codes.end(), CBN_EDITCHANGE));
}

TEST_F(ComboList, KeysMoveTheChoiceEnterTakesItEscapeCancelsAndTheScrollBarKeepsItOpen)
{
    Make(CBS_DROPDOWN, 30);
    combo.SetCurSel(0);
    Open();
    CODListCtrl* list = combo.GetListCtrl();
    host.codes.clear();
    list->PostMessage(WM_KEYDOWN, VK_DOWN, 1);
    Pump();
    EXPECT_STREQ("项目01", Field());
    // The key, and the row that became selected.
    EXPECT_EQ((std::vector<int>{CBN_SELCHANGE, CBN_SELCHANGE}), host.codes);
    host.codes.clear();
    list->PostMessage(WM_KEYDOWN, VK_RETURN, 1);
    Pump();
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_EQ(1, combo.GetCurSel());
    // The pop-up closes on the key before the list reports it; the list's Enter then takes the
    // focus row once more.
    EXPECT_EQ((std::vector<int>{CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}), host.codes);

    // A click on the pop-up's scroll bar keeps it open.
    Open();
    CODScrollBarCtrl* bar = combo.GetDropList()->GetContainer()->GetScrollBar(SB_VERT);
    ASSERT_NE(nullptr, bar);
    ASSERT_TRUE(bar->IsWindowVisible());
    RECT b;
    bar->GetClientRect(&b);
    PostMouse(bar, WM_LBUTTONDOWN, b.right / 2, b.bottom / 2, MK_LBUTTON);
    PostMouse(bar, WM_LBUTTONUP, b.right / 2, b.bottom / 2);
    Pump();
    EXPECT_TRUE(combo.GetDroppedState());
    EXPECT_TRUE(combo.GetDropList()->IsWindowVisible());

    host.codes.clear();
    list->SetFocus();
    list->PostMessage(WM_KEYDOWN, VK_ESCAPE, 1);
    Pump();
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_FALSE(combo.GetDropList()->IsWindowVisible());
    // Escape is a key like any other to the list: the focus row is taken again.
    EXPECT_EQ((std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_SELCHANGE}), host.codes);
    EXPECT_STREQ("项目01", Field());
}

// A click on another control while the list is open closes the list as cancelled and leaves
// the focus on that control (it does not go back to the combo's field).
TEST_F(ComboList, AClickOnAnotherControlClosesTheListAndKeepsTheFocusThere)
{
    Make(CBS_DROPDOWN, 30);
    CEdit other;
    RECT r = {220, 10, 290, 34};
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, r, &host, 9));
    Open();
    host.codes.clear();
    PostMouse(&other, WM_LBUTTONDOWN, 20, 10, MK_LBUTTON);
    PostMouse(&other, WM_LBUTTONUP, 20, 10);
    Pump();
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_FALSE(combo.GetDropList()->IsWindowVisible());
    EXPECT_EQ(other.GetSafeHwnd(), ::GetFocus());
    EXPECT_NE(host.codes.end(),
              std::find(host.codes.begin(), host.codes.end(), CBN_SELENDCANCEL));
    other.DestroyWindow();
}

TEST_F(ComboList, ItemOperationsWorkOnTheListRows)
{
    Make(CBS_DROPDOWN, 5);
    CString text;
    EXPECT_EQ(6, combo.GetLBText(3, text));
    EXPECT_STREQ("项目03", text);
    EXPECT_EQ(-1, combo.GetLBText(9, text));
    EXPECT_EQ(0, combo.SetItemData(3, 77));
    EXPECT_EQ(77u, combo.GetItemData(3));
    EXPECT_EQ(1, combo.InsertString(1, "新"));
    EXPECT_EQ(77u, combo.GetItemData(4)); // the data moved with its row
    EXPECT_EQ(6, combo.GetCount());
    EXPECT_EQ(-1, combo.FindStringExact(-1, "新"));
    EXPECT_EQ(-1, combo.SelectString(-1, "新"));
    EXPECT_EQ(-1, combo.SetCurSel(6));
    EXPECT_EQ(TRUE, combo.DeleteString(0)); // the list control's answer
    EXPECT_EQ(0, combo.DeleteString(5));
    EXPECT_EQ(0, combo.SetCurSel(0));
    EXPECT_STREQ("新", Field());

    // A click below the rows closes the list with the choice it shows.
    host.codes.clear();
    Open();
    CODListCtrl* list = combo.GetListCtrl();
    RECT last, lc;
    ASSERT_TRUE(list->GetCellRect(4, 0, &last, 0));
    list->GetClientRect(&lc);
    ASSERT_LT(last.bottom, lc.bottom - 8);
    PostMouse(list, WM_LBUTTONDOWN, 20, lc.bottom - 4, MK_LBUTTON);
    PostMouse(list, WM_LBUTTONUP, 20, lc.bottom - 4);
    Pump();
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_FALSE(combo.GetDropList()->IsWindowVisible());
    EXPECT_EQ((std::vector<int>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}),
              host.codes);
    EXPECT_STREQ("新", Field());
    EXPECT_EQ(0, combo.GetCurSel());

    // Emptying is not offered: the rows and the field stay.
    EXPECT_EQ(0, combo.ResetContent());
    EXPECT_EQ(5, combo.GetCount());
    EXPECT_EQ(0, combo.GetCurSel());
    EXPECT_STREQ("新", Field());
}

// The drop-list face shows only its background: choosing an item leaves it as it was, where
// the list-box combo's face shows the item.
TEST_F(ComboList, ADropListFaceNeverPaintsTheSelectedText)
{
    Make(CBS_DROPDOWNLIST, 3);
    CODComboBox plain;
    RECT r = {10, 60, 210, 84};
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, r, &host, 6));
    plain.AddString("项目01");
    auto face = [](CWnd* wnd)
    {
        wnd->Invalidate();
        wnd->UpdateWindow();
        Pump();
        RECT c;
        wnd->GetClientRect(&c);
        std::vector<COLORREF> pixels;
        for (int y = 2; y < c.bottom - 2; y += 2)
            for (int x = 2; x < 120; x += 2)
                pixels.push_back(ScreenPixel(wnd, x, y));
        return pixels;
    };
    std::vector<COLORREF> before = face(&combo), plainBefore = face(&plain);
    ASSERT_EQ(1, combo.SetCurSel(1));
    ASSERT_EQ(0, plain.SetCurSel(0));
    EXPECT_NE(plainBefore, face(&plain));
    EXPECT_EQ(before, face(&combo));
    plain.DestroyWindow();
}

// ---------------------------------------------------------------------------------------------
// Field chooser

struct Chooser : public ::testing::Test
{
    CSpyParent host;
    CODListCtrl list;
    void SetUp() override
    {
        InitSkin(0);
        ASSERT_TRUE(host.CreateHost(520, 320));
        RECT r = {10, 10, 310, 310};
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | ODLVS_DRAGOUTHIDES, r, &host, 77));
        static const char* const kTitles[] = {"编号", "名字", "分数", "勾选", "分组"};
        for (int c = 0; c < 5; ++c)
        {
            ODLVCOLUMN col = {HDF_STRING, 55, 20, 0, -1, kTitles[c]};
            ASSERT_EQ(c, list.InsertColumn(c, &col));
            ASSERT_GE(list.ShowColumn(c, c), 0);
        }
        list.InsertItem("R0");
    }
    void TearDown() override
    {
        if (list.m_hWnd)
            list.DestroyWindow();
        host.DestroyWindow();
        Pump();
    }
    std::vector<int> Listed(CODFieldChooserList& box)
    {
        std::vector<int> out;
        for (int i = 0; i < box.GetCount(); ++i)
            out.push_back(static_cast<int>(box.GetItemData(i)));
        return out;
    }
    // Drags the chooser's item onto a point of the header.
    void DragToHeader(CODFieldChooserList& box, int item, POINT headerPt)
    {
        RECT ir;
        box.GetItemRect(item, &ir);
        int x = (ir.left + ir.right) / 2, y = (ir.top + ir.bottom) / 2;
        PostMouse(&box, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        PostMouse(&box, WM_MOUSEMOVE, x + 12, y + 6, MK_LBUTTON);
        Pump();
        POINT p = headerPt;
        ::MapWindowPoints(list.GetHeaderCtrl()->GetSafeHwnd(), box.GetSafeHwnd(), &p, 1);
        PostMouse(&box, WM_MOUSEMOVE, p.x, p.y, MK_LBUTTON);
        Pump();
        PostMouse(&box, WM_LBUTTONUP, p.x, p.y);
        Pump();
    }
};

TEST_F(Chooser, HiddenColumnsAreListedAndShownWhereTheyAreDroppedOnTheHeader)
{
    list.HideColumn(3);
    list.HideColumn(4);
    CODFieldChooserList box;
    RECT r = {330, 10, 500, 200};
    ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                               LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                           r, &host, 78));
    list.SetFieldChooser(&box);
    box.Refresh(); // the chooser starts empty: its owner fills it
    EXPECT_EQ(&box, list.GetFieldChooser());
    ASSERT_EQ((std::vector<int>{3, 4}), Listed(box));
    CString title;
    box.GetText(0, title);
    EXPECT_STREQ("勾选", title);

    // Dropped right of the middle of the first column: shown second.
    CODHeaderCtrl* header = list.GetHeaderCtrl();
    RECT first;
    header->GetItemRect(header->OrderToIndex(0), &first);
    DragToHeader(box, 0, POINT{first.right - 5, (first.top + first.bottom) / 2});
    EXPECT_EQ(3, list.VisibleToColumn(1));
    EXPECT_EQ(4, list.GetVisibleColumnCount());
    EXPECT_EQ((std::vector<int>{4}), Listed(box));
    EXPECT_EQ(-1, header->GetHotDivider());
    EXPECT_FALSE(box.IsDragging());

    // A header item dragged onto the chooser is hidden and listed there.
    int item = header->OrderToIndex(3); // column 2
    ASSERT_EQ(2, list.VisibleToColumn(3));
    RECT ir;
    header->GetItemRect(item, &ir);
    int x = (ir.left + ir.right) / 2, y = (ir.top + ir.bottom) / 2;
    PostMouse(header, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    PostMouse(header, WM_MOUSEMOVE, x + 10, y + 4, MK_LBUTTON);
    Pump();
    POINT over = {60, 60};
    ::MapWindowPoints(box.GetSafeHwnd(), header->GetSafeHwnd(), &over, 1);
    PostMouse(header, WM_MOUSEMOVE, over.x, over.y, MK_LBUTTON);
    Pump();
    EXPECT_EQ(1, header->GetDropResult());
    PostMouse(header, WM_LBUTTONUP, over.x, over.y);
    Pump();
    EXPECT_FALSE(list.IsColumnVisible(2));
    EXPECT_EQ((std::vector<int>{2, 4}), Listed(box));

    // Onto an empty header: shown first.
    ASSERT_TRUE(list.HideAllColumns());
    EXPECT_EQ(5, box.GetCount());
    RECT hr;
    header->GetClientRect(&hr);
    DragToHeader(box, 1, POINT{hr.right / 2, hr.bottom / 2});
    EXPECT_EQ(1, list.GetVisibleColumnCount());
    EXPECT_EQ(1, list.VisibleToColumn(0));

    // A drop away from the header shows nothing.
    DragToHeader(box, 0, POINT{hr.right / 2, hr.bottom + 150});
    EXPECT_EQ(1, list.GetVisibleColumnCount());

    // A list that shows no columns takes the dropped one first, wherever it lands.
    ASSERT_TRUE(list.HideAllColumns());
    DragToHeader(box, 2, POINT{hr.right / 2, hr.bottom + 150});
    EXPECT_EQ(1, list.GetVisibleColumnCount());
    EXPECT_EQ(2, list.VisibleToColumn(0));
}

TEST_F(Chooser, LockedColumnsDoNotDragAndAChooserGoingAwayLeavesTheList)
{
    struct CLockedBox : public CODFieldChooserList
    {
        BOOL IsColumnLocked(int column) override { return column == 4; }
    };
    list.HideColumn(4);
    {
        CLockedBox box;
        RECT r = {330, 10, 500, 200};
        ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                                   LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                               r, &host, 78));
        list.SetFieldChooser(&box);
        box.Refresh();
        ASSERT_EQ((std::vector<int>{4}), Listed(box));
        RECT hr;
        list.GetHeaderCtrl()->GetClientRect(&hr);
        DragToHeader(box, 0, POINT{20, hr.bottom / 2});
        EXPECT_FALSE(list.IsColumnVisible(4));
        EXPECT_EQ(1, box.GetCount());
    }
    EXPECT_EQ(nullptr, list.GetFieldChooser());
    EXPECT_TRUE(list.HideColumn(0)); // no chooser to refresh
}

// ---------------------------------------------------------------------------------------------
// A combo box as the cell editor

class CComboEditHost : public CSpyParent
{
public:
    HWND made = NULL;
    BOOL OnNotify(WPARAM w, LPARAM lParam, LRESULT* pResult) override
    {
        ODLVEDITNOTIFY* e = reinterpret_cast<ODLVEDITNOTIFY*>(lParam);
        if (static_cast<int>(e->hdr.code) != ODLVN_BEGINEDIT)
            return CSpyParent::OnNotify(w, lParam, pResult);
        CSpyParent::OnNotify(w, lParam, pResult);
        CODInplaceCombo* combo = new CODInplaceCombo(e->row, e->column);
        RECT r = e->rect;
        r.bottom += 120;
        if (!combo->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, r,
                           CWnd::FromHandle(e->hdr.hwndFrom), 0))
        {
            // The failed creation deleted the combo (it deletes itself).
            *pResult = 1;
            return TRUE;
        }
        for (const char* t : {"甲", "乙", "丙"})
            combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
        combo->SetWindowText(e->text ? e->text : "");
        combo->SetInitialChar(e->ch);
        e->editor = combo->GetSafeHwnd();
        made = e->editor;
        *pResult = 1;
        return TRUE;
    }
};

TEST(ListComboEditor, AParentSuppliedComboStoresOnEnterAndNotOnEscape)
{
    InitSkin(0);
    CComboEditHost host;
    ASSERT_TRUE(host.CreateHost(340, 260));
    CTestList l;
    RECT r = {10, 10, 330, 250};
    ASSERT_TRUE(l.Create(WS_CHILD | WS_VISIBLE | ODLVS_CELLFOCUS, r, &host, 9));
    for (int c = 0; c < 2; ++c)
    {
        ODLVCOLUMN col = {HDF_STRING, 140, 20, 0, -1, c ? "分组" : "编号"};
        l.InsertColumn(c, &col);
        l.ShowColumn(c, c);
    }
    for (int i = 0; i < 5; ++i)
    {
        l.InsertItem("R");
        l.SetItemText(i, 1, "甲");
    }
    l.SetFocus();
    auto clickCell = [&](int display, int visible)
    {
        RECT cell;
        ASSERT_TRUE(l.GetCellRect(display, visible, &cell, 0));
        PostMouse(&l, WM_LBUTTONDOWN, cell.left + 30, (cell.top + cell.bottom) / 2, MK_LBUTTON);
        PostMouse(&l, WM_LBUTTONUP, cell.left + 30, (cell.top + cell.bottom) / 2);
        Pump();
    };
    clickCell(2, 1);
    clickCell(2, 1);
    HWND editor = l.GetEditor();
    ASSERT_NE(nullptr, editor);
    ASSERT_EQ(host.made, editor);
    CODInplaceCombo* combo = dynamic_cast<CODInplaceCombo*>(CWnd::FromHandlePermanent(editor));
    ASSERT_NE(nullptr, combo);
    EXPECT_EQ(static_cast<LRESULT>(DLGC_WANTALLKEYS), combo->SendMessage(WM_GETDLGCODE));
    combo->SetCurSel(2);
    HWND field = ::GetWindow(editor, GW_CHILD);
    ASSERT_NE(nullptr, field);
    ::PostMessageA(field, WM_KEYDOWN, VK_RETURN, 1);
    Pump();
    EXPECT_EQ(nullptr, l.GetEditor());
    EXPECT_FALSE(::IsWindow(editor));
    EXPECT_STREQ("丙", l.GetItemText(2, 1));
    EXPECT_EQ(ODLVN_ENDEDIT, host.notes.back().code);
    EXPECT_EQ(static_cast<UINT_PTR>(VK_RETURN), host.notes.back().value1);

    // Escape keeps the text; so does a second end (the combo reports once).
    clickCell(2, 1);
    editor = l.GetEditor();
    ASSERT_NE(nullptr, editor);
    combo = dynamic_cast<CODInplaceCombo*>(CWnd::FromHandlePermanent(editor));
    ASSERT_NE(nullptr, combo);
    combo->SetCurSel(1);
    ::PostMessageA(::GetWindow(editor, GW_CHILD), WM_KEYDOWN, VK_ESCAPE, 1);
    Pump();
    EXPECT_EQ(nullptr, l.GetEditor());
    EXPECT_STREQ("丙", l.GetItemText(2, 1));
    size_t ends = std::count_if(host.notes.begin(), host.notes.end(),
                                [](const Note& n) { return n.code == ODLVN_ENDEDIT; });
    EXPECT_EQ(2u, ends);
    l.DestroyWindow();
    host.DestroyWindow();
    Pump();
}
} // namespace
