// The tab control switched through posted clicks and its skinned scroll arrows, and the spin
// button changing its buddy through its skinned halves, clamped at its limits.
#include <gtest/gtest.h>

#include "Gallery3.h"

using namespace odtest;

TEST(ODTabCtrlTest, SwitchingTabsByPostedInputAndSkinnedArrows)
{
    Gallery3 g;
    g.Create();
    CGalleryTab& tab = g.page.m_tab;
    ASSERT_EQ(tab.GetItemCount(), 8);
    EXPECT_EQ(tab.GetCurSel(), 0);
    // The tabs overflow: the common control's arrows are covered by the skinned spin button.
    EXPECT_TRUE(tab.IsUpDownSkinned());
    ASSERT_NE(tab.GetSpin().GetButton(0), nullptr);
    EXPECT_TRUE(tab.GetSpin().GetButton(0)->HasImage(0));
    RECT r1, r0;
    tab.GetItemRect(1, &r1);
    tab.GetItemRect(0, &r0);
    // The selected tab is drawn in the selected colour, the others in the back-tab colour.
    COLORREF sel = tab.GetSelTabColor(), back = tab.GetBackTabColor();
    EXPECT_TRUE(Near(ScreenPixel(&tab, r1.left + 3, r1.top + 3), back));
    EXPECT_TRUE(Near(ScreenPixel(&tab, r0.left + 3, r0.top + 4), sel));
    g.Click(tab, (r1.left + r1.right) / 2, (r1.top + r1.bottom) / 2);
    EXPECT_EQ(tab.GetCurSel(), 1);
    EXPECT_EQ(g.CountNotes(CGalleryPage3::IdTab, 0), 0); // notifications go by WM_NOTIFY
    tab.GetItemRect(1, &r1);
    tab.GetItemRect(0, &r0);
    Settle(tab);
    EXPECT_TRUE(Near(ScreenPixel(&tab, r1.left + 3, r1.top + 3), sel));
    EXPECT_TRUE(Near(ScreenPixel(&tab, r0.left + 3, r0.top + 4), back));
    // The skinned right arrow is replayed to the common control's arrows: their position
    // moves on by one.
    CODSpinButton& arrows = tab.GetSpin();
    int before = arrows.GetCurrentPos();
    CODButton* right = arrows.GetButton(1);
    RECT br;
    right->GetClientRect(&br);
    g.Click(*right, br.right / 2, br.bottom / 2);
    EXPECT_EQ(arrows.GetCurrentPos(), before + 1);
    // ... and the tabs scroll on by one: the selected second tab now starts where the first
    // one did, and is painted there in the selected colour.
    RECT s0, s1;
    tab.GetItemRect(0, &s0);
    tab.GetItemRect(1, &s1);
    EXPECT_EQ(s1.left, r0.left);
    EXPECT_LT(s0.right, s1.left + 2);
    Settle(tab);
    EXPECT_TRUE(Near(ScreenPixel(&tab, r0.left + 3, r0.top + 3), sel));
    // The left arrow scrolls back.
    CODButton* left = arrows.GetButton(0);
    g.Click(*left, br.right / 2, br.bottom / 2);
    EXPECT_EQ(arrows.GetCurrentPos(), before);
    tab.GetItemRect(0, &s0);
    EXPECT_EQ(s0.left, r0.left);
    Settle(tab);
    EXPECT_TRUE(Near(ScreenPixel(&tab, r0.left + 3, r0.top + 4), back));
}

TEST(ODSpinButtonTest, HalvesChangeTheBuddyWithinTheRange)
{
    Gallery3 g;
    g.Create();
    CODSpinButton& spin = g.page.m_spin;
    EXPECT_EQ(spin.GetLower(), 0);
    EXPECT_EQ(spin.GetUpper(), 10);
    auto buddy = [&]()
    {
        char t[16] = "";
        g.page.m_buddy.GetWindowText(t, sizeof(t));
        return std::string(t);
    };
    EXPECT_EQ(buddy(), "5");
    CODButton* up = spin.GetButton(0);
    CODButton* down = spin.GetButton(1);
    RECT r;
    up->GetClientRect(&r);
    // The pointer goes to the button, then the button is clicked there.
    auto press = [&](CODButton* b)
    {
        POINT at = {r.right / 2, r.bottom / 2};
        b->ClientToScreen(&at);
        ::SetCursorPos(at.x, at.y);
        g.Click(*b, r.right / 2, r.bottom / 2);
    };
    press(up);
    EXPECT_EQ(buddy(), "6");
    press(down);
    press(down);
    EXPECT_EQ(buddy(), "4");
    // At the upper limit a click changes nothing.
    spin.SetPos(10);
    spin.Init();
    g.page.m_buddy.SetWindowText("10");
    press(up);
    EXPECT_EQ(buddy(), "10");
    EXPECT_EQ(spin.GetCurrentPos(), 10);
    // A range given upside down is used with its limits swapped.
    spin.SetRange32(8, 2);
    EXPECT_EQ(spin.GetLower(), 2);
    EXPECT_EQ(spin.GetUpper(), 8);
}
