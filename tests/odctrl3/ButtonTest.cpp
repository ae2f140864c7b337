// The owner-draw button: its kind from the style, setter results, colour arithmetic, derived
// pictures, radio groups, and its looks on the screen (idle, hovered, pressed, disabled).
#include <gtest/gtest.h>

#include "Gallery3.h"

using namespace odtest;

namespace
{
struct Host
{
    CHostWnd host;
    Host()
    {
        InitSkin(0);
        EXPECT_TRUE(host.CreateHost(400, 200));
    }
    ~Host()
    {
        host.DestroyWindow();
        ODCtrlUninit();
    }
};
} // namespace

TEST(ODButtonTest, KindComesFromTheStyle)
{
    Host h;
    struct Case
    {
        DWORD style;
        bool check, radio, def;
    } cases[] = {
        {BS_PUSHBUTTON, false, false, false},     {BS_DEFPUSHBUTTON, false, false, true},
        {BS_CHECKBOX, true, false, false},        {BS_AUTOCHECKBOX, false, false, false},
        {BS_AUTORADIOBUTTON, false, true, false}, {BS_RADIOBUTTON, false, false, false},
        {BS_OWNERDRAW, true, false, false},       {BS_GROUPBOX, true, false, false},
    };
    // BS_AUTOCHECKBOX (3) has bit 1 set too.
    cases[3].check = true;
    int id = 100;
    for (const Case& c : cases)
    {
        CODButton b;
        RECT r = {10, 10, 90, 36};
        ASSERT_TRUE(b.Create("x", WS_CHILD | WS_VISIBLE | c.style, r, &h.host, id++));
        EXPECT_EQ(b.IsCheckBox() != 0, c.check) << c.style;
        EXPECT_EQ(b.IsRadio() != 0, c.radio) << c.style;
        EXPECT_EQ(b.IsDefault() != 0, c.def) << c.style;
        EXPECT_EQ(b.GetStyle() & 0x1F, static_cast<DWORD>(BS_OWNERDRAW)) << c.style;
        // SetCheck: push buttons ignore it, check boxes store 1, radios keep the value.
        b.SetCheck(5);
        EXPECT_EQ(b.GetCheck(), c.check ? 1 : c.radio ? 5 : 0) << c.style;
        b.DestroyWindow();
    }
}

TEST(ODButtonTest, SettersRejectBadArgumentsAndShadeColours)
{
    Host h;
    CODButton b;
    RECT r = {10, 10, 90, 36};
    ASSERT_TRUE(b.Create("x", WS_CHILD | WS_VISIBLE, r, &h.host, 1));
    COLORREF c = 0;
    EXPECT_EQ(b.SetColor(15, 0), static_cast<DWORD>(ODBTN_INVALIDINDEX));
    EXPECT_EQ(b.GetColor(15, &c), static_cast<DWORD>(ODBTN_INVALIDINDEX));
    EXPECT_EQ(b.SetAlign(4), static_cast<DWORD>(ODBTN_INVALIDALIGN));
    EXPECT_EQ(b.OffsetColor(0, 256), static_cast<DWORD>(ODBTN_BADPARAM));
    EXPECT_EQ(b.SetPressedStyle(2), static_cast<DWORD>(ODBTN_INVALIDPRESSEDSTYLE));
    // The smallest limited shade goes to all three channels.
    struct Shade
    {
        COLORREF in;
        short shade;
        COLORREF out;
    } shades[] = {{RGB(100, 200, 250), 30, RGB(105, 205, 255)},
                  {RGB(100, 20, 250), -30, RGB(80, 0, 230)},
                  {RGB(10, 10, 10), 0, RGB(10, 10, 10)}};
    for (const Shade& s : shades)
    {
        b.SetColor(CODButton::BkOut, s.in, FALSE);
        EXPECT_EQ(b.OffsetColor(CODButton::BkOut, s.shade, FALSE), static_cast<DWORD>(ODBTN_OK));
        b.GetColor(CODButton::BkOut, &c);
        EXPECT_EQ(c, s.out);
    }
    EXPECT_EQ(CODButton::DarkenColor(RGB(200, 100, 40), 0.25), RGB(150, 75, 30));
    EXPECT_EQ(CODButton::DarkenColor(RGB(200, 100, 40), 1.5), RGB(200, 100, 40));
    b.DestroyWindow();
}

TEST(ODButtonTest, DerivedPicturesKeepTheTransparentColour)
{
    HDC screen = ::GetDC(NULL);
    HDC mem = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 4, 1);
    ::ReleaseDC(NULL, screen);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    ::SetPixel(mem, 0, 0, RGB(255, 0, 255));
    ::SetPixel(mem, 1, 0, RGB(200, 100, 40));
    ::SetPixel(mem, 2, 0, RGB(0, 0, 255));
    ::SetPixel(mem, 3, 0, RGB(255, 255, 255));
    ::SelectObject(mem, old);
    HBITMAP dark = CODButton::CreateDarkerImage(bmp, 4, 1, RGB(255, 0, 255));
    HBITMAP gray = CODButton::CreateGrayImage(bmp, 4, 1, RGB(255, 0, 255));
    ASSERT_NE(dark, nullptr);
    ASSERT_NE(gray, nullptr);
    old = ::SelectObject(mem, dark);
    EXPECT_EQ(::GetPixel(mem, 0, 0), RGB(255, 0, 255));
    EXPECT_TRUE(Near(::GetPixel(mem, 1, 0), RGB(150, 75, 30), 8));
    ::SelectObject(mem, gray);
    EXPECT_EQ(::GetPixel(mem, 0, 0), RGB(255, 0, 255));
    EXPECT_TRUE(Near(::GetPixel(mem, 2, 0), RGB(29, 29, 29), 8)); // 0.114 x 255
    EXPECT_TRUE(Near(::GetPixel(mem, 3, 0), RGB(255, 255, 255), 8));
    ::SelectObject(mem, old);
    ::DeleteObject(dark);
    ::DeleteObject(gray);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
}

TEST(ODButtonTest, GalleryButtonStatesAndRadioGroupByPostedInput)
{
    Gallery3 g;
    g.Create();
    CODButton& push = g.page.m_push[0];
    // The skinned push button took the size of its picture; its face shows the Out picture.
    RECT r;
    push.GetClientRect(&r);
    EXPECT_EQ(r.right, 84);
    EXPECT_EQ(r.bottom, 26);
    COLORREF idle = ScreenPixel(&push, 40, 4);
    EXPECT_FALSE(push.IsHovered());
    g.Move(push, 40, 13);
    EXPECT_TRUE(push.IsHovered());
    Settle(push);
    COLORREF hover = ScreenPixel(&push, 40, 4);
    EXPECT_FALSE(Near(idle, hover, 8)) << std::hex << idle << " " << hover;
    // Leaving clears the hover look.
    push.SendMessage(WM_MOUSELEAVE);
    Settle(push);
    EXPECT_FALSE(push.IsHovered());
    EXPECT_TRUE(Near(ScreenPixel(&push, 40, 4), idle, 4))
        << std::hex << ScreenPixel(&push, 40, 4) << " " << idle;
    // Pressed: the In picture, whatever the hover state.
    push.SendMessage(BM_SETSTATE, TRUE);
    Settle(push);
    EXPECT_TRUE(Near(ScreenPixel(&push, 40, 4), hover, 8));
    push.SendMessage(BM_SETSTATE, FALSE);

    // A click notifies the page.
    g.Click(push, 40, 13);
    EXPECT_EQ(g.CountNotes(CGalleryPage3::IdPush, BN_CLICKED), 1);

    // The disabled button draws its caption grey.
    CODButton& off = g.page.m_push[2];
    off.GetClientRect(&r);
    bool grey = false;
    for (int y = 4; y < r.bottom - 4 && !grey; ++y)
        for (int x = 20; x < r.right - 20 && !grey; ++x)
            grey = ScreenPixel(&off, x, y) == RGB(128, 128, 128);
    EXPECT_TRUE(grey);

    // Radio buttons: a click checks one and unchecks the others of the group.
    EXPECT_EQ(g.page.m_radio[0].GetCheck(), 1);
    g.Click(g.page.m_radio[2], 6, 8);
    EXPECT_EQ(g.page.m_radio[2].GetCheck(), 1);
    EXPECT_EQ(g.page.m_radio[0].GetCheck(), 0);
    EXPECT_EQ(g.page.m_radio[1].GetCheck(), 0);
    // Check boxes toggle.
    EXPECT_EQ(g.page.m_check[0].GetCheck(), 0);
    g.Click(g.page.m_check[0], 6, 8);
    EXPECT_EQ(g.page.m_check[0].GetCheck(), 1);
    EXPECT_EQ(g.page.m_check[0].SendMessage(BM_GETCHECK), 1);
}
