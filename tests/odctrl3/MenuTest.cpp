// The popup menu built from a menu with a sub-menu, navigated by keyboard and by mouse, and
// kept on the screen near its edges.
#include <gtest/gtest.h>

#include "Gallery3.h"

using namespace odtest;

namespace
{
void Key(CWnd& w, UINT key)
{
    ::PostMessage(w.GetSafeHwnd(), WM_KEYDOWN, key, 0);
    PumpFor(20);
}

void OpenMenu(Gallery3& g)
{
    RECT r;
    g.page.m_menuButton.GetClientRect(&r);
    g.Click(g.page.m_menuButton, r.right / 2, r.bottom / 2);
    PumpFor(30);
}
} // namespace

TEST(ODMenuTest, KeyboardNavigatesIntoTheSubMenuAndChooses)
{
    Gallery3 g;
    g.Create();
    OpenMenu(g);
    CODMenuWnd& menu = g.page.m_menu;
    ASSERT_TRUE(menu.GetSafeHwnd() && menu.IsWindowVisible());
    ASSERT_EQ(menu.GetItemCount(), 5);
    EXPECT_EQ(menu.GetItem(2), nullptr); // the separator
    EXPECT_TRUE(menu.GetItem(1)->IsChecked());
    ASSERT_NE(menu.GetSubmenu(3), nullptr);
    // The hot item shows in the themed hot colours.
    Key(menu, VK_DOWN);
    EXPECT_EQ(menu.GetCurrentIndex(), 0);
    Key(menu, VK_DOWN);
    Key(menu, VK_DOWN); // skips the separator
    EXPECT_EQ(menu.GetCurrentIndex(), 3);
    EXPECT_EQ(menu.GetItem(3)->GetState(), 2); // hot
    EXPECT_EQ(menu.GetItem(0)->GetState(), 0);
    // Right opens the sub-menu with its first item current; Left only hides it.
    Key(menu, VK_RIGHT);
    CODMenuWnd* sub = menu.GetSubmenu(3);
    ASSERT_TRUE(sub->IsWindowVisible());
    EXPECT_EQ(sub->GetCurrentIndex(), 0);
    Key(*sub, VK_LEFT);
    EXPECT_FALSE(sub->IsWindowVisible());
    EXPECT_TRUE(menu.IsWindowVisible());
    // Into it again, down one, Enter: the command reaches the owner and the chain closes.
    Key(menu, VK_RIGHT);
    ASSERT_TRUE(sub->IsWindowVisible());
    Key(*sub, VK_DOWN);
    EXPECT_EQ(sub->GetCurrentIndex(), 1);
    g.page.m_notes.clear();
    Key(*sub, VK_RETURN);
    EXPECT_EQ(menu.GetSafeHwnd(), nullptr);
    EXPECT_EQ(g.CountNotes(CGalleryPage3::IdMenuFirst + 11, 0), 1);
    // Escape in a sub-menu closes the whole chain.
    OpenMenu(g);
    Key(menu, VK_END);
    EXPECT_EQ(menu.GetCurrentIndex(), 4);
    Key(menu, VK_HOME);
    EXPECT_EQ(menu.GetCurrentIndex(), 0);
    Key(menu, '3'); // the third item that is not a separator: the sub-menu
    sub = menu.GetSubmenu(3);
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->IsWindowVisible());
    Key(*sub, VK_ESCAPE);
    EXPECT_EQ(menu.GetSafeHwnd(), nullptr);
}

TEST(ODMenuTest, MouseOpensTheSubMenuAfterTheDelayAndChooses)
{
    Gallery3 g;
    g.Create();
    OpenMenu(g);
    CODMenuWnd& menu = g.page.m_menu;
    ASSERT_TRUE(menu.GetSafeHwnd() && menu.IsWindowVisible());
    RECT r;
    menu.GetItemRect(3, 0, &r);
    g.Move(menu, r.left + 20, (r.top + r.bottom) / 2);
    EXPECT_EQ(menu.GetCurrentIndex(), 3);
    CODMenuWnd* sub = menu.GetSubmenu(3);
    EXPECT_FALSE(sub->IsWindowVisible());
    PumpFor(700);
    ASSERT_TRUE(sub->IsWindowVisible());
    // The sub-menu opens beside its item.
    RECT mw, sw;
    menu.GetWindowRect(&mw);
    sub->GetWindowRect(&sw);
    EXPECT_GE(sw.left, mw.right - 4);
    RECT sr;
    sub->GetItemRect(2, 0, &sr);
    g.page.m_notes.clear();
    g.Move(*sub, sr.left + 20, (sr.top + sr.bottom) / 2);
    PostMouse(sub, WM_LBUTTONUP, sr.left + 20, (sr.top + sr.bottom) / 2);
    PumpFor(30);
    EXPECT_EQ(menu.GetSafeHwnd(), nullptr);
    EXPECT_EQ(g.CountNotes(CGalleryPage3::IdMenuFirst + 12, 0), 1);
    // A click on the item that holds the sub-menu chooses nothing.
    OpenMenu(g);
    menu.GetItemRect(3, 0, &r);
    PostMouse(&menu, WM_LBUTTONUP, r.left + 20, (r.top + r.bottom) / 2);
    PumpFor(30);
    EXPECT_NE(menu.GetSafeHwnd(), nullptr);
    Key(menu, VK_ESCAPE);
}

TEST(ODMenuTest, StaysOnTheScreenNearItsEdges)
{
    InitSkin(0);
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost(100, 100));
    RECT area;
    CODMenuWnd::GetWorkArea(&area);
    struct Case
    {
        UINT flags;
        int x, y;
    } cases[] = {{0, area.right - 2, area.bottom - 2},
                 {0, area.right + 300, area.bottom + 300},
                 {ODMENU_RIGHT, area.left + 3, 40},
                 {ODMENU_RIGHT | ODMENU_FIT, area.left + 3, 40},
                 {ODMENU_CENTERX | ODMENU_CENTERY, -500, -500},
                 {ODMENU_FIT, area.right - 1, 10}};
    for (const Case& c : cases)
    {
        CODMenuWnd menu;
        ASSERT_TRUE(menu.Create(&host, 1, FALSE));
        for (int i = 0; i < 6; ++i)
            menu.AddItem(("菜单项 " + std::to_string(i)).c_str(), 100 + i);
        menu.ShowAt(c.flags, c.x, c.y, &host);
        RECT w;
        menu.GetWindowRect(&w);
        EXPECT_GE(w.left, area.left) << c.flags << " " << c.x;
        EXPECT_GE(w.top, area.top) << c.flags << " " << c.x;
        EXPECT_LE(w.right, area.right) << c.flags << " " << c.x;
        EXPECT_LE(w.bottom, area.bottom) << c.flags << " " << c.x;
        if (c.flags == 0 && c.x == area.right - 2)
        {
            EXPECT_EQ(w.right, c.x); // to the left of and above the point
            EXPECT_EQ(w.bottom, c.y);
        }
        if (c.flags == ODMENU_RIGHT)
            EXPECT_EQ(w.left, c.x); // opens to the right of the point
        menu.DestroyWindow();
    }
    host.DestroyWindow();
    ODCtrlUninit();
}
