// The popup menu built from a menu with a sub-menu, navigated by keyboard and by mouse, and
// kept on the screen near its edges.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "Gallery3.h"
#include "odctrl/ODResMgr.h"

using namespace odtest;

namespace
{
void Key(CWnd& w, UINT key)
{
    ::PostMessage(w.GetSafeHwnd(), WM_KEYDOWN, key, 0);
    PumpFor(20);
}

// Opens the page's popup menu by its button; TRUE when it shows.
bool OpenMenu(Gallery3& g)
{
    RECT r;
    g.page.m_menuButton.GetClientRect(&r);
    g.Click(g.page.m_menuButton, r.right / 2, r.bottom / 2);
    PumpFor(30);
    return g.page.m_menu.GetSafeHwnd() && g.page.m_menu.IsWindowVisible();
}
} // namespace

TEST(ODMenuTest, KeyboardNavigatesIntoTheSubMenuAndChooses)
{
    Gallery3 g;
    g.Create();
    ASSERT_TRUE(OpenMenu(g));
    CODMenuWnd& menu = g.page.m_menu;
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
    {
        // On the screen: the hot item in the skin's hot background, the others not.
        COLORREF hot = menu.GetItemColor(0, 2);
        ASSERT_NE(hot, 0xFFFFFFFFu);
        RECT hr, nr;
        menu.GetItemRect(3, 0, &hr);
        menu.GetItemRect(4, 0, &nr);
        Settle(menu);
        EXPECT_TRUE(Near(ScreenPixel(&menu, hr.right - 24, hr.top + 3), hot, 6));
        EXPECT_FALSE(Near(ScreenPixel(&menu, nr.right - 24, nr.top + 3), hot, 6));
    }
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
    ASSERT_TRUE(OpenMenu(g));
    CODMenuWnd& menu = g.page.m_menu;
    RECT r;
    menu.GetItemRect(3, 0, &r);
    g.Move(menu, r.left + 20, (r.top + r.bottom) / 2);
    EXPECT_EQ(menu.GetCurrentIndex(), 3);
    CODMenuWnd* sub = menu.GetSubmenu(3);
    EXPECT_FALSE(sub->IsWindowVisible());
    // The delay is 500 ms; on a busy machine the timer can come late (or a stray move from
    // the display can restart it): wait for it, moving onto the item once more if need be.
    for (int i = 0; i < 60 && !sub->IsWindowVisible(); ++i)
    {
        if (i == 30)
            g.Move(menu, r.left + 21, (r.top + r.bottom) / 2);
        PumpFor(100);
    }
    ASSERT_TRUE(sub->IsWindowVisible());
    // The sub-menu opens one column width right of the item's hit rectangle, which reaches
    // the frame's left edge: the column width is the window's less the frame and side bands.
    RECT mw, sw, border;
    menu.GetWindowRect(&mw);
    sub->GetWindowRect(&sw);
    menu.GetBorderWidths(&border);
    int bands = 0;
    for (int b : {2, 3})
        if (menu.GetBand(b))
            bands += menu.GetBandPart(b)->GetSize();
    EXPECT_EQ(sw.left, mw.right - border.right - border.left - bands);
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

namespace
{
// Sub-menus whose memory is never given back while a case runs: a deleted one is filled with
// zeros and kept, so any write into it after the delete shows as a non-zero byte.
struct Kept
{
    unsigned char* p;
    size_t n;
};
std::vector<Kept>& KeptBlocks()
{
    static std::vector<Kept> kept;
    return kept;
}

class CWatchedMenu : public CODMenuWnd
{
public:
    static void* operator new(size_t n) { return ::operator new(n); }
    static void operator delete(void* p, size_t n)
    {
        memset(p, 0, n);
        KeptBlocks().push_back({static_cast<unsigned char*>(p), n});
    }
};

bool AllZero(const Kept& k)
{
    for (size_t i = 0; i < k.n; ++i)
        if (k.p[i])
            return false;
    return true;
}
} // namespace

// Whatever closes the chain from inside an open sub-menu (Escape, choosing an item, the focus
// going elsewhere, the application losing the foreground), the sub-menu's object outlives the
// message it was handling: nothing is written into it once it has been deleted, and it is
// deleted exactly once.
TEST(ODMenuTest, ClosingTheChainFromASubMenuLeavesItsMemoryAlone)
{
    InitSkin(0);
    enum How
    {
        Escape,
        Choose,
        FocusLost,
        AppDeactivated
    };
    for (How how : {Escape, Choose, FocusLost, AppDeactivated})
    {
        SCOPED_TRACE(how);
        CHostWnd host;
        ASSERT_TRUE(host.CreateHost(200, 150));
        host.ShowWindow(SW_SHOW);
        CODMenuWnd menu;
        ASSERT_TRUE(menu.Create(&host, 1, FALSE));
        menu.AddItem("第一项", 301);
        menu.AddItem("子菜单", 302);
        CWatchedMenu* sub = new CWatchedMenu;
        ASSERT_TRUE(sub->Create(&menu, 1, FALSE));
        sub->AddItem("子项一", 311);
        sub->AddItem("子项二", 312);
        ASSERT_TRUE(menu.SetSubmenu(1, sub));
        menu.ShowAt(0, 200, 200, &host);
        PumpFor(30);
        Key(menu, '2'); // the second item opens its sub-menu
        ASSERT_TRUE(sub->IsWindowVisible());
        ASSERT_EQ(sub->GetSafeHwnd(), ::GetFocus());
        switch (how)
        {
        case Escape: Key(*sub, VK_ESCAPE); break;
        case Choose: Key(*sub, VK_RETURN); break;
        case FocusLost:
            host.SetFocus();
            PumpFor(20);
            break;
        case AppDeactivated:
            sub->PostMessage(WM_ACTIVATEAPP, FALSE, 0);
            PumpFor(20);
            break;
        }
        EXPECT_EQ(menu.GetSafeHwnd(), nullptr);
        ASSERT_EQ(KeptBlocks().size(), 1u);
        EXPECT_TRUE(AllZero(KeptBlocks()[0])) << "written after its delete";
        ::operator delete(KeptBlocks()[0].p);
        KeptBlocks().clear();
        host.DestroyWindow();
    }
    ODCtrlUninit();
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
        {
            EXPECT_EQ(w.left, c.x); // opens to the right of the point
        }
        menu.DestroyWindow();
    }
    host.DestroyWindow();
    ODCtrlUninit();
}

// A pixel of a skin picture as the menu loaded it.
COLORREF PicturePixel(CODImage& image, int x, int y)
{
    SIZE s = image.GetFrameSize();
    HDC screen = ::GetDC(NULL);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, s.cx, s.cy);
    ::ReleaseDC(NULL, screen);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    RECT r = {0, 0, s.cx, s.cy};
    image.Draw(CDC::FromHandle(dc), &r, 0);
    COLORREF c = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    return c;
}

// Under both skins: the frame is the skin's edge pictures (their sizes are the border widths),
// the title band is as high as its picture, the items show pictures from the skin and from the
// menu's image list, and a colour the menu sets itself outlives a theme change.
TEST(ODMenuTest, FrameBandsAndItemPicturesArePainted)
{
    for (int skin = 0; skin < 2; ++skin)
    {
        SCOPED_TRACE(skin ? "skin 1" : "skin 0");
        Gallery3 g;
        g.Create(skin);
        ASSERT_TRUE(OpenMenu(g));
        CODMenuWnd& menu = g.page.m_menu;
        Settle(menu);
        RECT c, first, last, border;
        menu.GetClientRect(&c);
        menu.GetItemRect(0, 0, &first);
        menu.GetItemRect(4, 0, &last);
        menu.GetBorderWidths(&border);
        ASSERT_FALSE(menu.Part(0).IsEmpty());
        EXPECT_EQ(menu.Part(0).GetFrameSize().cx, border.left);
        EXPECT_EQ(menu.Part(1).GetFrameSize().cx, border.right);
        EXPECT_EQ(menu.Part(2).GetFrameSize().cy, border.top);
        EXPECT_EQ(menu.Part(3).GetFrameSize().cy, border.bottom);
        EXPECT_GT(border.left, 1);
        // The left and bottom edges and a corner as their pictures show them.
        int midY = (first.top + last.bottom) / 2;
        for (int x = 0; x < border.left; ++x)
            EXPECT_TRUE(Near(ScreenPixel(&menu, x, midY), PicturePixel(menu.Part(0), x, 3), 8))
                << "left edge x=" << x;
        EXPECT_TRUE(Near(ScreenPixel(&menu, c.right / 2, c.bottom - 1),
                         PicturePixel(menu.Part(3), 3, border.bottom - 1), 8));
        EXPECT_TRUE(Near(ScreenPixel(&menu, c.right - 1, 0),
                         PicturePixel(menu.Part(5), border.right - 1, 0), 8));
        // The title band inside the frame, as high as its picture and in its colours.
        CODStatePart* top = menu.GetBandPart(0);
        ASSERT_FALSE(top->Image().IsEmpty());
        EXPECT_EQ(top->Image().GetFrameSize().cy, top->GetSize());
        EXPECT_GE(first.top, border.top + top->GetSize());
        EXPECT_TRUE(Near(ScreenPixel(&menu, border.left + 2, border.top + 1),
                         PicturePixel(top->Image(), 2, 1), 8));
        // The left band is orange to red, between the frame and the items.
        CODStatePart* left = menu.GetBandPart(2);
        COLORREF side = ScreenPixel(&menu, border.left + 2, (first.top + first.bottom) / 2);
        EXPECT_TRUE(GetRValue(side) > 200 && GetBValue(side) < 60) << std::hex << side;
        EXPECT_GE(first.left, border.left + left->GetSize());
        // A skin picture beside the first item: pixels differ from the column's colour.
        SIZE s = menu.GetItem(0)->GetImage(0)->GetFrameSize();
        ASSERT_GT(s.cx, 0);
        int differ = 0;
        COLORREF plain = ScreenPixel(&menu, first.left + 1, first.top + 1);
        for (int x = first.left + 2; x < first.left + 2 + s.cx; ++x)
            differ += ScreenPixel(&menu, x, (first.top + first.bottom) / 2) != plain;
        EXPECT_GE(differ, 3);
        // "退出" shows picture 0 of the menu's image list (a red disc) in its image column.
        EXPECT_EQ(&g.page.m_menuImages, menu.GetImageList());
        EXPECT_EQ(0, menu.GetItem(4)->GetImageIndex(0));
        int red = 0;
        for (int x = last.left; x < last.left + 30; ++x)
            red += Near(ScreenPixel(&menu, x, (last.top + last.bottom) / 2), RGB(210, 40, 40), 10);
        EXPECT_GE(red, 6);
        // A text-area colour of the menu's own stays over a theme change.
        const COLORREF mine = RGB(250, 240, 10);
        COLORREF themed = menu.GetTextBkColor();
        EXPECT_EQ(themed, menu.SetTextBkColor(mine));
        ODSendThemeMsg(menu.GetSafeHwnd());
        EXPECT_EQ(mine, menu.GetTextBkColor());
        Settle(menu);
        EXPECT_TRUE(Near(ScreenPixel(&menu, last.right - 6, last.bottom), mine, 6));
        Key(menu, VK_ESCAPE);
    }
}

TEST(ODButtonMenuTest, DropDownMenuIsTrackedAndSendsItsCommand)
{
    Gallery3 g;
    g.Create();
    CODButton& b = g.page.m_dropButton;
    RECT r;
    b.GetClientRect(&r);
    // The keys wait in the queue behind the click and reach the menu while it is tracked.
    struct Case
    {
        std::vector<WPARAM> keys;
        int notes; // of the second item's command
    } cases[] = {{{VK_ESCAPE}, 0}, {{VK_DOWN, VK_DOWN, VK_RETURN}, 1}};
    for (const Case& c : cases)
    {
        g.page.m_notes.clear();
        PostMouse(&b, WM_LBUTTONDOWN, r.right / 2, r.bottom / 2, MK_LBUTTON);
        PostMouse(&b, WM_LBUTTONUP, r.right / 2, r.bottom / 2);
        for (WPARAM key : c.keys)
            b.PostMessage(WM_KEYDOWN, key, 1);
        Pump(); // the click tracks the menu to its end, then the command arrives
        EXPECT_FALSE(b.IsMenuOpen());
        EXPECT_EQ(g.CountNotes(CGalleryPage3::IdMenuFirst + 21, 0), c.notes);
    }
}

// The theme message makes the menu read its section again before it takes the values: a skin
// loaded behind the class's back shows in the menu once the message arrives.
TEST(ODMenuTest, ThemeMessageReadsTheSectionAgain)
{
    InitSkin(0);
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost(100, 100));
    CODMenuWnd menu;
    ASSERT_TRUE(menu.Create(&host, 1, FALSE));
    COLORREF first = menu.GetTextBkColor();
    ASSERT_TRUE(g_ODResMgr.Init(SkinPath(1).c_str(), 1));
    COLORREF second = static_cast<COLORREF>(ODGetInt("ODMenu", "TextBkColor", -1));
    ASSERT_NE(first, second);
    ODSendThemeMsg(menu.GetSafeHwnd());
    EXPECT_EQ(second, menu.GetTextBkColor());
    menu.DestroyWindow();
    host.DestroyWindow();
    ODCtrlUninit();
}
