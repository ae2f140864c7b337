// The list's truncated-cell tip as a derived list shows it from its cell-tip hook (the mouse
// over a cell, the tip over the cell, fading in, a double click on it reaching the list), and
// the list view that holds a list in a scroll container.
#include <gtest/gtest.h>

#include "ListFixture.h"
#include "odctrl/list/ODListTip.h"

using namespace odtest;
using namespace odlist;

namespace
{
// A list that shows the whole text of a truncated cell in a tip, as a derived list would.
class CTipList : public CTestList
{
public:
    CODListTipCtrl tip;
    int asked = 0;
    int alphaAtShow = -1;
    void OnCellTip(ODLVITEM* item, const RECT& label) override
    {
        ++asked;
        if (!tip.GetSafeHwnd())
            tip.Create(this);
        tip.Show(label, item->text, NULL);
        if (alphaAtShow < 0)
            alphaAtShow = tip.GetAlpha();
    }
};

struct ListTip : public ::testing::Test
{
    CSpyParent parent;
    CTipList list;
    void SetUp() override
    {
        InitSkin(0);
        ASSERT_TRUE(parent.CreateHost(300, 200));
        RECT r = {10, 10, 290, 190};
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | ODLVS_CELLTIPS, r, &parent, 77));
        static const int kWidths[] = {60, 200};
        for (int c = 0; c < 2; ++c)
        {
            ODLVCOLUMN col = {HDF_STRING | HDF_LEFT, kWidths[c], 20, 0, -1, "列"};
            ASSERT_EQ(c, list.InsertColumn(c, &col));
            ASSERT_GE(list.ShowColumn(c, c), 0);
        }
        list.InsertItem("一个放不下的很长很长的名字");
        list.SetItemText(0, 1, "短");
        list.SetFocus();
        Pump();
    }
    void TearDown() override
    {
        if (list.tip.GetSafeHwnd())
            list.tip.DestroyWindow();
        list.DestroyWindow();
        parent.DestroyWindow();
        Pump();
    }
    POINT Cell(int column)
    {
        RECT r = {};
        EXPECT_TRUE(list.GetCellRect(0, column, &r, 0));
        return POINT{r.left + 20, (r.top + r.bottom) / 2};
    }
};

TEST_F(ListTip, ATruncatedCellShowsItsTipOverTheCellAndItFadesIn)
{
    POINT p = Cell(0);
    PostMouse(&list, WM_MOUSEMOVE, p.x, p.y);
    Pump();
    ASSERT_GT(list.asked, 0);
    ASSERT_TRUE(list.tip.GetSafeHwnd() && list.tip.IsWindowVisible());
    RECT tr, cell;
    list.tip.GetWindowRect(&tr);
    list.GetCellRect(0, 0, &cell, 0);
    list.ClientToScreen(&cell);
    EXPECT_GT(tr.right - tr.left, cell.right - cell.left); // wider than the cell
    EXPECT_LE(tr.top, cell.top + 1);
    EXPECT_LE(std::abs(tr.left - cell.left), list.GetOption(1) + 2);
    if (list.tip.IsFading())
    {
        // It starts see-through and comes to full strength by its own timer.
        EXPECT_EQ(0, list.alphaAtShow);
        EXPECT_TRUE(PumpUntil([&] { return list.tip.GetAlpha() == 255; }));
        EXPECT_TRUE(list.tip.IsWindowVisible());
        // Hidden and shown again at once (the mouse on to the next cell), it shows at full
        // strength; the hide's timer then takes the strength back to nothing for the next
        // tip, which fades in again.
        RECT label;
        ASSERT_TRUE(list.GetCellRect(0, 0, &label, 0));
        list.tip.Hide();
        ASSERT_TRUE(list.tip.Show(label, "一个放不下的很长很长的名字", NULL));
        EXPECT_EQ(255, list.tip.GetAlpha());
        EXPECT_TRUE(PumpUntil([&] { return list.tip.GetAlpha() == 0; }));
        EXPECT_TRUE(list.tip.IsWindowVisible());
    }
    // A double click on the tip reaches the list as a double click on the cell.
    parent.notes.clear();
    POINT on = {tr.left + 30, (tr.top + tr.bottom) / 2};
    POINT inTip = on, inList = on;
    list.tip.ScreenToClient(&inTip);
    list.ScreenToClient(&inList);
    for (int i = 0; i < 2; ++i)
    {
        MSG msg = {list.tip.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON,
                   MAKELPARAM(inTip.x, inTip.y)};
        EXPECT_TRUE(list.tip.PreTranslateMessage(&msg));
        EXPECT_FALSE(list.tip.IsWindowVisible()); // the click hides it and goes on
        Pump();
        PostMouse(&list, WM_LBUTTONUP, inList.x, inList.y);
        Pump();
    }
    bool dbl = false;
    for (const Note& n : parent.notes)
        dbl |= n.code == ODLVN_DBLCLK && n.row == 0;
    EXPECT_TRUE(dbl);
}

TEST_F(ListTip, ATextThatFitsShowsNoTip)
{
    POINT p = Cell(1);
    PostMouse(&list, WM_MOUSEMOVE, p.x, p.y);
    Pump();
    EXPECT_GT(list.asked, 0);
    EXPECT_TRUE(!list.tip.GetSafeHwnd() || !list.tip.IsWindowVisible());
}

// The view keeps a list in a scroll container over its whole client area and hands it the
// focus.
TEST(ListView, HoldsAListInAContainerThatFollowsItsSize)
{
    InitSkin(0);
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost(300, 220));
    CODListView owned;
    CODListView* view = &owned;
    RECT r = {0, 0, 240, 160};
    ASSERT_TRUE(view->Create(NULL, NULL, WS_CHILD | WS_VISIBLE | ODLVS_HGRID, r, &host, 5));
    view->OnInitialUpdate();
    CODListCtrl* list = view->GetListCtrl();
    ASSERT_NE(nullptr, list->GetSafeHwnd());
    EXPECT_TRUE(list->GetListStyle() & ODLVS_HGRID);
    CWnd* container = list->GetParent();
    ASSERT_NE(nullptr, container);
    EXPECT_EQ(view->GetSafeHwnd(), container->GetParent()->GetSafeHwnd());
    view->SetWindowPos(NULL, 0, 0, 280, 200, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    RECT c;
    container->GetWindowRect(&c);
    EXPECT_EQ(280, c.right - c.left);
    EXPECT_EQ(200, c.bottom - c.top);
    view->SetFocus();
    Pump();
    EXPECT_EQ(list->GetSafeHwnd(), ::GetFocus());
    view->DestroyWindow();
    host.DestroyWindow();
    Pump();
}
} // namespace
