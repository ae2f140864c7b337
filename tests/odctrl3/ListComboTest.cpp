// The owner-drawn list box (items, selection styles, keys, hit testing, owner-drawn items on
// the screen) and the combo box with its drop-down, driven by posted input in the gallery.
#include <gtest/gtest.h>

#include "AfxDataExchange.h"
#include "Gallery3.h"
#include "odctrl/ODComboList.h"

using namespace odtest;

namespace
{
struct ListHost
{
    CHostWnd host;
    CODListBox list;
    std::vector<int> codes;
    void Create(DWORD style, int items)
    {
        InitSkin(0);
        ASSERT_TRUE(host.CreateHost(300, 200));
        RECT r = {0, 0, 200, 100}; // ten items of 10 pixels fit
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | style, r, &host, 7));
        list.SetItemHeight(0, 10);
        for (int i = 0; i < items; ++i)
            list.AddString(("item" + std::to_string(i)).c_str(), i * 10);
    }
    ~ListHost()
    {
        host.DestroyWindow();
        ODCtrlUninit();
    }
    std::vector<int> Selected()
    {
        std::vector<int> out(list.GetCount());
        out.resize(list.GetSelItems(static_cast<int>(out.size()), out.data()));
        return out;
    }
};

// Rows of a variable-height list, each measured 24 pixels high.
class CTallRows : public CODListBox
{
public:
    void MeasureItem(MEASUREITEMSTRUCT* mis) override { mis->itemHeight = 24; }
};
} // namespace

TEST(ODListBoxTest, ItemsAndHitTesting)
{
    ListHost h;
    h.Create(0, 0);
    EXPECT_EQ(h.list.GetTopIndex(), -1);
    EXPECT_EQ(h.list.AddString("b"), 0);
    EXPECT_EQ(h.list.InsertString(0, "a"), 0);
    EXPECT_EQ(h.list.InsertString(2, "c"), 2);
    EXPECT_EQ(h.list.InsertString(1, "ab"), 1);
    CString t;
    const char* order[] = {"a", "ab", "b", "c"};
    for (int i = 0; i < 4; ++i)
    {
        h.list.GetText(i, t);
        EXPECT_STREQ(t, order[i]);
    }
    EXPECT_EQ(h.list.FindStringExact(-1, "b"), 2);
    EXPECT_EQ(h.list.FindStringExact(2, "b"), -1);
    EXPECT_EQ(h.list.ItemFromPoint(5, 25), 2);
    EXPECT_EQ(h.list.ItemFromPoint(5, 45), -1);
    RECT r;
    ASSERT_TRUE(h.list.GetItemRect(3, &r));
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.bottom, 40);
    EXPECT_EQ(h.list.DeleteString(1), 3);
    EXPECT_EQ(h.list.DeleteString(9), -1);
    EXPECT_EQ(h.list.GetItemData(9), 0u);
    EXPECT_EQ(h.list.SetItemData(9, 1), -1);
    // -1 (any index of 0 or less) inserts at the front; past the end appends.
    EXPECT_EQ(h.list.InsertString(-1, "front"), 0);
    EXPECT_EQ(h.list.InsertString(99, "end"), 4);
    h.list.GetText(0, t);
    EXPECT_STREQ(t, "front");
    h.list.GetText(4, t);
    EXPECT_STREQ(t, "end");
    // Items may be added before the window exists and show once it does.
    CODListBox early;
    EXPECT_EQ(early.AddString("one", 0), 0);
    EXPECT_EQ(early.InsertString(-1, "zero"), 0);
    RECT er = {0, 100, 100, 150};
    ASSERT_TRUE(early.Create(WS_CHILD | WS_VISIBLE, er, &h.host, 8));
    EXPECT_EQ(early.GetCount(), 2);
    early.GetText(1, t);
    EXPECT_STREQ(t, "one");
    early.DestroyWindow();
    // A new font leaves the rows of a variable-height list at their measured heights.
    CTallRows tall;
    RECT tr = {100, 0, 200, 100};
    ASSERT_TRUE(tall.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE, tr, &h.host, 9));
    tall.AddString("x", 0);
    tall.AddString("y", 0);
    CFont font;
    ASSERT_TRUE(font.CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0,
                                "SimSun"));
    tall.SetFont(&font, TRUE);
    EXPECT_EQ(tall.GetItemHeight(0), 24);
    ASSERT_TRUE(tall.GetItemRect(1, &r));
    EXPECT_EQ(r.top, 24);
    tall.DestroyWindow();
}

// An item's image is drawn plain (all of it, its corner colour too) and in the selected look
// when the item is selected.
TEST(ODListBoxTest, ItemImagesArePlainUnlessSelected)
{
    ListHost h;
    h.Create(0, 0);
    CImageList images;
    ASSERT_TRUE(images.Create(8, 8, ILC_COLOR24, 1, 1));
    HDC screen = ::GetDC(NULL);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 8, 8);
    ::ReleaseDC(NULL, screen);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    RECT all = {0, 0, 8, 8}, middle = {2, 2, 6, 6};
    HBRUSH green = ::CreateSolidBrush(RGB(0, 200, 0)), red = ::CreateSolidBrush(RGB(220, 0, 0));
    ::FillRect(dc, &all, green);
    ::FillRect(dc, &middle, red);
    ::DeleteObject(green);
    ::DeleteObject(red);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ImageList_Add(images.GetSafeHandle(), bmp, NULL);
    ::DeleteObject(bmp);
    h.list.SetImageList(&images);
    ODListBoxItem item = {10, const_cast<char*>("x"), 0, 0, ODLB_FLAG_TEXT | ODLB_FLAG_IMAGE, 0, 0};
    ASSERT_EQ(0, h.list.InsertItem(0, &item));
    h.list.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
    EXPECT_TRUE(Near(ScreenPixel(&h.list, 0, 0), RGB(0, 200, 0), 8))
        << std::hex << ScreenPixel(&h.list, 0, 0);
    EXPECT_TRUE(Near(ScreenPixel(&h.list, 4, 4), RGB(220, 0, 0), 8));
}

TEST(ODListBoxTest, SelectionStylesClicksKeysAndMouseMoves)
{
    {
        ListHost h;
        h.Create(LBS_EXTENDEDSEL, 8);
        h.list.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 55)); // item 5, the anchor
        h.list.SendMessage(WM_LBUTTONDOWN, MK_SHIFT, MAKELPARAM(5, 25));
        EXPECT_EQ(h.Selected(), (std::vector<int>{2, 3, 4, 5}));
        h.list.SendMessage(WM_LBUTTONDOWN, MK_CONTROL, MAKELPARAM(5, 75));
        EXPECT_EQ(h.Selected(), (std::vector<int>{2, 3, 4, 5, 7}));
        EXPECT_EQ(h.list.SetCurSel(1), -1); // ignored for multi-selection styles
        // A mouse move replaces the selection with the item under the mouse.
        h.list.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        EXPECT_EQ(h.Selected(), (std::vector<int>{0}));
        // SelectString adds to the selection.
        EXPECT_EQ(h.list.SelectString(-1, "item6"), 6);
        EXPECT_EQ(h.Selected(), (std::vector<int>{0, 6}));
        // Deleting the anchor item forgets it: a Shift-click then reaches from the first item.
        h.list.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 55)); // item 5, the anchor
        EXPECT_EQ(h.list.DeleteString(5), 7);
        h.list.SendMessage(WM_LBUTTONDOWN, MK_SHIFT, MAKELPARAM(5, 25));
        EXPECT_EQ(h.Selected(), (std::vector<int>{0, 1, 2}));
    }
    {
        // A single-selection list: an index off the list leaves the selection as it is.
        ListHost h;
        h.Create(0, 5);
        EXPECT_EQ(h.list.SetCurSel(3), 3);
        for (int bad : {-1, 5, 99})
        {
            EXPECT_EQ(h.list.SetCurSel(bad), -1) << bad;
            EXPECT_EQ(h.list.GetCurSel(), 3) << bad;
            EXPECT_EQ(h.list.GetHotItem(), 3) << bad;
        }
    }
    {
        ListHost h;
        h.Create(0, 30);
        h.list.SetCurSel(0);
        h.list.SendMessage(WM_KEYDOWN, VK_UP, 0);
        EXPECT_EQ(h.list.GetCurSel(), 29);
        EXPECT_EQ(h.list.GetHotItem(), 29);
        RECT r;
        EXPECT_TRUE(h.list.IsItemVisible(29, &r, FALSE));
        h.list.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
        EXPECT_EQ(h.list.GetCurSel(), 0);
        EXPECT_EQ(h.list.GetTopIndex(), 0);
    }
}

TEST(ODListBoxTest, GalleryListsPaintTheirItems)
{
    Gallery3 g;
    g.Create();
    // The plain list paints its hot (selected) item in the skin's selection colour.
    CODListBox& list = g.page.m_list;
    EXPECT_EQ(list.GetCurSel(), 3);
    EXPECT_TRUE(Near(ScreenPixel(&list, 100, 3 * 16 + 8), RGB(60, 110, 210)));
    g.Move(list, 100, 16 + 8);
    Settle(list);
    EXPECT_EQ(list.GetCurSel(), 1);
    EXPECT_TRUE(Near(ScreenPixel(&list, 100, 16 + 8), RGB(60, 110, 210)));
    EXPECT_FALSE(Near(ScreenPixel(&list, 100, 3 * 16 + 8), RGB(60, 110, 210)));
    // The owner-drawn list: its DrawItem paints a swatch per item, 20 pixels high.
    CSwatchList& sw = g.page.m_swatch;
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Near(ScreenPixel(&sw, 12, i * 20 + 10), CSwatchList::SwatchColor(i))) << i;
    g.Move(sw, 100, 2 * 20 + 10);
    Settle(sw);
    EXPECT_TRUE(Near(ScreenPixel(&sw, 100, 2 * 20 + 10), RGB(255, 236, 180)));
}

TEST(ODComboBoxTest, DropDownOpensSelectsAndCloses)
{
    Gallery3 g;
    g.Create();
    CODComboBox& combo = g.page.m_combo[1]; // drop-list, "红中" selected
    CString text;
    combo.GetWindowText(text);
    EXPECT_STREQ(text, "红中");
    EXPECT_EQ(combo.SendMessage(CB_SETCURSEL, combo.GetCount()), CB_ERR);
    EXPECT_EQ(combo.GetCurSel(), 7);

    // A click on the drop button opens the pop-up under the combo.
    CODButton* button = combo.GetButton();
    RECT br;
    button->GetClientRect(&br);
    EXPECT_TRUE(button->IsWindowVisible());
    // The drop button shows the skin's picture (a down arrow on the face).
    EXPECT_TRUE(button->HasImage(0));
    EXPECT_TRUE(button->HasImage(1));
    EXPECT_EQ(br.right, 20);
    g.Click(*button, br.right / 2, br.bottom / 2);
    ASSERT_TRUE(combo.GetDroppedState());
    EXPECT_EQ(g.CountNotes(CGalleryPage3::IdCombo + 1, CBN_DROPDOWN), 1);
    CODComboLB* pop = combo.GetDropDown();
    EXPECT_TRUE(pop->IsWindowVisible());
    RECT pr, cr;
    pop->GetWindowRect(&pr);
    combo.GetWindowRect(&cr);
    EXPECT_EQ(pr.top, cr.bottom);
    EXPECT_EQ(pr.left, cr.left);
    // The list scrolled towards the selected item (as far as its length allows), which
    // shows in the selection colour.
    CODListBox* list = pop->GetListBox();
    EXPECT_GT(list->GetTopIndex(), 0);
    RECT item;
    ASSERT_TRUE(list->IsItemVisible(7, &item, FALSE));
    Settle(list);
    EXPECT_TRUE(Near(ScreenPixel(list, 40, (item.top + item.bottom) / 2), RGB(60, 110, 210)));

    // Escape closes it as cancelled.
    g.page.m_notes.clear();
    pop->SetFocus();
    ::PostMessage(pop->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
    PumpFor(30);
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_FALSE(pop->IsWindowVisible());
    ASSERT_GE(g.page.m_notes.size(), 2u);
    EXPECT_EQ(g.CountNotes(CGalleryPage3::IdCombo + 1, CBN_SELENDCANCEL), 1);
    EXPECT_EQ(g.CountNotes(CGalleryPage3::IdCombo + 1, CBN_CLOSEUP), 1);

    // Open again and click an item: it becomes the selection and the field's text.
    g.Click(*button, br.right / 2, br.bottom / 2);
    ASSERT_TRUE(combo.GetDroppedState());
    g.page.m_notes.clear();
    int top = list->GetTopIndex();
    g.Move(*list, 30, 12 + 5);
    g.Click(*list, 30, 12 + 5);
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_EQ(combo.GetCurSel(), top + 1);
    CString expect;
    combo.GetLBText(top + 1, expect);
    combo.GetWindowText(text);
    EXPECT_STREQ(text, expect);
    EXPECT_GE(g.CountNotes(CGalleryPage3::IdCombo + 1, CBN_SELCHANGE), 1);
    EXPECT_EQ(g.CountNotes(CGalleryPage3::IdCombo + 1, CBN_SELENDOK), 1);

    // A selection made by the program while the list is open is one change: one CBN_SELCHANGE,
    // and the list stays open. Down in the open list moves the selection by one item, again
    // with one CBN_SELCHANGE, and the list stays open.
    g.Click(*button, br.right / 2, br.bottom / 2);
    ASSERT_TRUE(combo.GetDroppedState());
    g.page.m_notes.clear();
    EXPECT_EQ(combo.SetCurSel(2), 2);
    EXPECT_EQ(g.CountNotes(CGalleryPage3::IdCombo + 1, CBN_SELCHANGE), 1);
    EXPECT_TRUE(combo.GetDroppedState());
    g.page.m_notes.clear();
    list->PostMessage(WM_KEYDOWN, VK_DOWN, 1);
    PumpFor(30);
    EXPECT_EQ(combo.GetCurSel(), 3);
    EXPECT_TRUE(combo.GetDroppedState());
    EXPECT_EQ(g.CountNotes(CGalleryPage3::IdCombo + 1, CBN_SELCHANGE), 1);
    combo.GetLBText(3, expect);
    combo.GetWindowText(text);
    EXPECT_STREQ(text, expect);
    list->PostMessage(WM_KEYDOWN, VK_ESCAPE, 1);
    PumpFor(30);
    EXPECT_FALSE(combo.GetDroppedState());

    // Resizing gives the pop-up the combo's width again.
    combo.SetDroppedWidth(50);
    combo.SetWindowPos(NULL, 0, 0, 190, 22, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(combo.GetDroppedWidth(), 190);
}

namespace
{
// A dialog-like host that records its controls' notifications.
class CNoteHost : public CHostWnd
{
public:
    std::vector<std::pair<int, int>> notes; // id, code
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        notes.push_back({LOWORD(wParam), HIWORD(wParam)});
        return CHostWnd::OnCommand(wParam, lParam);
    }
};
} // namespace

// Data exchange puts the library's combo box (and its list-control form) in the place of a
// dialog's combo box, with its items; the player then opens it and picks an item.
TEST(ODComboBoxTest, DataExchangeReplacesADialogComboBox)
{
    InitSkin(0);
    CNoteHost host;
    ASSERT_TRUE(host.CreateHost(400, 300));
    HWND plain =
        ::CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 20, 30, 180,
                          200, host.GetSafeHwnd(), reinterpret_cast<HMENU>(88), NULL, NULL);
    ASSERT_NE(plain, nullptr);
    for (const char* t : {"东风", "南风", "西风"})
        ::SendMessageA(plain, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    RECT pr;
    ::GetWindowRect(plain, &pr);
    host.ScreenToClient(&pr);
    CODComboBox combo;
    CDataExchange dx(&host, FALSE);
    DDX_ODControl(&dx, 88, &combo);
    ASSERT_NE(combo.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(::IsWindow(plain));
    EXPECT_EQ(::GetDlgItem(host.GetSafeHwnd(), 88), combo.GetSafeHwnd());
    RECT cr;
    combo.GetWindowRect(&cr);
    host.ScreenToClient(&cr);
    EXPECT_EQ(cr.left, pr.left);
    EXPECT_EQ(cr.top, pr.top);
    EXPECT_EQ(cr.right, pr.right);
    ASSERT_EQ(combo.GetCount(), 3);
    CString text;
    combo.GetLBText(1, text);
    EXPECT_STREQ(text, "南风");

    CODButton* button = combo.GetButton();
    RECT br;
    button->GetClientRect(&br);
    PostMouse(button, WM_LBUTTONDOWN, br.right / 2, br.bottom / 2, MK_LBUTTON);
    Pump();
    PostMouse(button, WM_LBUTTONUP, br.right / 2, br.bottom / 2);
    PumpFor(30);
    ASSERT_TRUE(combo.GetDroppedState());
    CODListBox* list = combo.GetDropDown()->GetListBox();
    RECT second;
    ASSERT_TRUE(list->IsItemVisible(1, &second, FALSE));
    int y = (second.top + second.bottom) / 2;
    PostMouse(list, WM_MOUSEMOVE, 20, y);
    PumpFor(30);
    PostMouse(list, WM_LBUTTONDOWN, 20, y, MK_LBUTTON);
    Pump();
    PostMouse(list, WM_LBUTTONUP, 20, y);
    PumpFor(30);
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_EQ(combo.GetCurSel(), 1);
    combo.GetWindowText(text);
    EXPECT_STREQ(text, "南风");
    bool changed = false;
    for (const auto& n : host.notes)
        changed = changed || (n.first == 88 && n.second == CBN_SELCHANGE);
    EXPECT_TRUE(changed);

    // A second exchange leaves the live combo alone; a list-control combo takes another item.
    HWND now = combo.GetSafeHwnd();
    DDX_ODControl(&dx, 88, &combo);
    EXPECT_EQ(combo.GetSafeHwnd(), now);
    HWND plain2 =
        ::CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 20, 80, 180,
                          200, host.GetSafeHwnd(), reinterpret_cast<HMENU>(89), NULL, NULL);
    ::SendMessageA(plain2, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("北风"));
    CODComboList listCombo;
    DDX_ODControl(&dx, 89, &listCombo);
    ASSERT_NE(listCombo.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(::IsWindow(plain2));
    EXPECT_EQ(::GetDlgItem(host.GetSafeHwnd(), 89), listCombo.GetSafeHwnd());
    // An object of another class is left alone.
    HWND plain3 =
        ::CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST, 20, 130, 180, 200,
                          host.GetSafeHwnd(), reinterpret_cast<HMENU>(90), NULL, NULL);
    CODButton other;
    DDX_ODControl(&dx, 90, &other);
    EXPECT_EQ(other.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(::IsWindow(plain3));
    host.DestroyWindow();
}

TEST(ODComboBoxTest, PlacementNearTheScreenEdgesAndPasswordText)
{
    InitSkin(0);
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost(200, 100));
    int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
    host.SetWindowPos(NULL, sw - 150, sh - 60, 150, 60, SWP_NOZORDER);
    CODComboBox combo;
    RECT r = {0, 0, 120, 22};
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, r, &host, 9));
    combo.SetDroppedWidth(200);
    combo.SetDroppedHeight(100);
    RECT w, d;
    combo.GetWindowRect(&w);
    combo.GetDroppedControlRect(&d);
    EXPECT_EQ(d.bottom, w.top);  // opens above
    EXPECT_EQ(d.right, w.right); // right edges aligned
    combo.GetEdit()->ModifyStyle(0, ES_PASSWORD);
    char buf[16] = "x";
    EXPECT_EQ(combo.SendMessage(WM_GETTEXT, sizeof(buf), reinterpret_cast<LPARAM>(buf)), 0);
    EXPECT_EQ(combo.SendMessage(WM_GETTEXTLENGTH), 0);
    combo.DestroyWindow();
    host.DestroyWindow();
    ODCtrlUninit();
}
