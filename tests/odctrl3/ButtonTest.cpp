// The owner-draw button: its kind from the style, setter results, colour arithmetic, derived
// pictures, radio groups, and its looks on the screen (idle, hovered, pressed, disabled).
#include <gtest/gtest.h>

#include <functional>

#include "Gallery3.h"
#include "odctrl/parts/ODDrawBuffer.h"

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

namespace
{
// A pixel of the window on the screen once it meets the condition, or as it is after five
// seconds: on a loaded machine the screen shows a window's painting a moment after it.
COLORREF SettledPixel(CWnd& w, int x, int y, const std::function<bool(COLORREF)>& ok)
{
    COLORREF c = ScreenPixel(&w, x, y);
    for (DWORD start = GetTickCount(); !ok(c) && GetTickCount() - start < 5000;
         c = ScreenPixel(&w, x, y))
        PumpFor(20);
    return c;
}
} // namespace

// A raised button that is the default or has the focus keeps its one-pixel black frame: the
// raised edge is drawn inside it.
TEST(ODButtonTest, RaisedEdgeStandsInsideTheBlackFrame)
{
    Host h;
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    ASSERT_NE(RGB(0, 0, 0), light);
    struct Case
    {
        DWORD style;
        bool focus;
    } cases[] = {{BS_DEFPUSHBUTTON, false}, {BS_PUSHBUTTON, true}};
    int id = 300;
    for (const Case& c : cases)
    {
        CODButton b;
        RECT r = {10, 10, 110, 40};
        ASSERT_TRUE(b.Create("", WS_CHILD | WS_VISIBLE | c.style, r, &h.host, id++));
        // No skin pictures: the face, the frame and the edge are all that is painted.
        b.SetImages(FALSE, static_cast<HBITMAP>(NULL), 0, static_cast<HBITMAP>(NULL), 0);
        b.SetFlat(FALSE);
        if (c.focus)
            b.SetFocus();
        b.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
        Pump();
        RECT client;
        b.GetClientRect(&client);
        const int midX = client.right / 2, midY = client.bottom / 2;
        COLORREF frame =
            SettledPixel(b, 0, midY, [](COLORREF p) { return p == RGB(0, 0, 0); });
        EXPECT_EQ(RGB(0, 0, 0), frame) << c.style;
        EXPECT_EQ(RGB(0, 0, 0), ScreenPixel(&b, midX, 0)) << c.style;
        EXPECT_TRUE(Near(ScreenPixel(&b, 1, midY), light, 8)) << c.style;
        EXPECT_TRUE(Near(ScreenPixel(&b, midX, 1), light, 8)) << c.style;
        b.DestroyWindow();
    }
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
    COLORREF hover = SettledPixel(push, 40, 4, [&](COLORREF c) { return !Near(c, idle, 8); });
    EXPECT_FALSE(Near(idle, hover, 8)) << std::hex << idle << " " << hover;
    // Leaving clears the hover look. The pointer goes off the button first: a move to the
    // button that the system delivers late (a loaded machine) hovers it again, and the leave
    // that its tracking then reports ends that hover too.
    ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 2, ::GetSystemMetrics(SM_CYSCREEN) - 2);
    PumpFor(30);
    push.SendMessage(WM_MOUSELEAVE);
    Settle(push);
    EXPECT_TRUE(PumpUntil([&]() { return !push.IsHovered(); }));
    COLORREF now = SettledPixel(push, 40, 4, [&](COLORREF c) { return Near(c, idle, 4); });
    EXPECT_TRUE(Near(now, idle, 4)) << std::hex << now << " " << idle;
    // Pressed: the In picture, whatever the hover state.
    push.SendMessage(BM_SETSTATE, TRUE);
    Settle(push);
    now = SettledPixel(push, 40, 4, [&](COLORREF c) { return Near(c, hover, 8); });
    EXPECT_TRUE(Near(now, hover, 8)) << std::hex << now << " " << hover;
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

namespace
{
// A 24-bit bottom-up BMP file of w x h pixels, each from pixel(x, y).
template <class F> std::string WriteBmp(const char* name, int w, int h, F pixel)
{
    char tmp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, tmp);
    std::string path = std::string(tmp) + name + std::to_string(::GetCurrentProcessId()) + ".bmp";
    int stride = (w * 3 + 3) & ~3;
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof(fh) + sizeof(ih);
    fh.bfSize = fh.bfOffBits + stride * h;
    ih.biSize = sizeof(ih);
    ih.biWidth = w;
    ih.biHeight = h;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    std::string data(reinterpret_cast<char*>(&fh), sizeof(fh));
    data.append(reinterpret_cast<char*>(&ih), sizeof(ih));
    for (int y = h - 1; y >= 0; --y)
    {
        std::string row(stride, '\0');
        for (int x = 0; x < w; ++x)
        {
            COLORREF c = pixel(x, y);
            row[x * 3] = static_cast<char>(GetBValue(c));
            row[x * 3 + 1] = static_cast<char>(GetGValue(c));
            row[x * 3 + 2] = static_cast<char>(GetRValue(c));
        }
        data += row;
    }
    WriteFile(path, data);
    return path;
}
} // namespace

TEST(ODButtonTest, PicturesFromFilesAndTypedResources)
{
    Host h;
    CODButton b;
    RECT r = {10, 10, 90, 50};
    ASSERT_TRUE(b.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, r, &h.host, 300));
    std::string in = WriteBmp("odbtn_in", 12, 8, [](int x, int) {
        return x < 6 ? RGB(255, 0, 255) : RGB(200, 100, 40);
    });
    std::string out = WriteBmp("odbtn_out", 10, 6, [](int, int) { return RGB(0, 0, 255); });

    // Both pictures from files: the button takes their sizes and leaves the theme.
    ASSERT_TRUE(b.SetImages(in.c_str(), RGB(255, 0, 255), out.c_str(), 0xFFFFFFFF));
    EXPECT_FALSE(b.IsThemed());
    EXPECT_EQ(b.GetImageSize(0).cx, 12);
    EXPECT_EQ(b.GetImageSize(0).cy, 8);
    EXPECT_EQ(b.GetImageSize(1).cx, 10);
    EXPECT_EQ(b.GetImageSize(1).cy, 6);
    // A derived Out picture has the In picture's size; none leaves the Out slot empty.
    ASSERT_TRUE(b.SetImages(in.c_str(), RGB(255, 0, 255), NULL, 0, (int)ODBTN_AUTO_GRAY));
    EXPECT_EQ(b.GetImageSize(1).cx, 12);
    ASSERT_TRUE(b.SetImages(in.c_str(), RGB(255, 0, 255), NULL, 0));
    EXPECT_FALSE(b.HasImage(1));
    // The drawn face shows the picture keyed on magenta: its right half, not the key colour.
    b.UpdateWindow();
    HDC dc = ::GetDC(b.m_hWnd);
    COLORREF c = ::GetPixel(dc, 9, 4);
    EXPECT_NEAR(GetRValue(c), 200, 8);
    EXPECT_NEAR(GetGValue(c), 100, 8);
    EXPECT_NEAR(GetBValue(c), 40, 8);
    EXPECT_NE(::GetPixel(dc, 2, 4), RGB(255, 0, 255));
    ::ReleaseDC(b.m_hWnd, dc);

    // Failures say so and take nothing: a missing file, an unknown kind, an absent resource.
    EXPECT_FALSE(b.SetImages("no_such_picture.bmp", 0, NULL, 0));
    EXPECT_TRUE(b.HasImage(0)); // the previous picture stays
    EXPECT_FALSE(b.SetImages(101, 0, 0, 0, NULL, 4, 0));
    EXPECT_FALSE(b.SetImages(0x5A5B, 0, 0, 0, NULL, 3, 0));
    EXPECT_FALSE(b.SetImages(0x5A5B, 0, 0, 0, "ODRES_GIF", 0, 0));
    ::DeleteFileA(in.c_str());
    ::DeleteFileA(out.c_str());
    b.DestroyWindow();
}

// Pictures from typed resources of the library's resource module, by type name or by kind,
// as the button draws them.
TEST(ODButtonTest, PicturesFromTypedResourcesLoadAndShow)
{
    Host h;
    HINSTANCE old = ODSetResourceHandle(::GetModuleHandleA(NULL)); // the test holds them
    struct Restore
    {
        HINSTANCE module;
        ~Restore() { ODSetResourceHandle(module); }
    } restore = {old};
    CODButton b;
    RECT r = {10, 10, 90, 36};
    ASSERT_TRUE(b.Create("", WS_CHILD | WS_VISIBLE, r, &h.host, 5));
    const COLORREF key = RGB(255, 0, 255);
    ASSERT_TRUE(b.SetImages(301, key, 302, key, "ODRES_BITMAP", 3, 0)); // the name decides
    EXPECT_EQ(b.GetImageSize(0).cx, 12);
    EXPECT_EQ(b.GetImageSize(0).cy, 8);
    EXPECT_EQ(b.GetImageSize(1).cx, 12);
    EXPECT_EQ(b.GetImageSize(1).cy, 6);
    // The idle face shows the Out picture at the origin, all of it: it has no pixel of the key
    // colour.
    b.Invalidate();
    b.UpdateWindow();
    PumpFor(100);
    COLORREF c = ScreenPixel(&b, 5, 3);
    EXPECT_TRUE(Near(c, RGB(40, 90, 200), 8)) << std::hex << c;
    ASSERT_TRUE(b.SetImages(301, key, ODBTN_AUTO_DARKER, 0, NULL, 0, 0)); // kind 0: bitmaps
    EXPECT_EQ(b.GetImageSize(1).cx, 12);
    ASSERT_TRUE(b.SetImages(301, key, 0, 0, NULL, 0, 0));
    EXPECT_FALSE(b.HasImage(1));
    b.Invalidate();
    b.UpdateWindow();
    PumpFor(100);
    // Without an Out picture the In picture shows: its orange part, not the key colour.
    c = ScreenPixel(&b, 8, 4);
    EXPECT_TRUE(Near(c, RGB(200, 100, 40), 8)) << std::hex << c;
    EXPECT_NE(ScreenPixel(&b, 1, 4), key);
    // The picture of another kind is not there.
    EXPECT_FALSE(b.SetImages(301, key, 0, 0, NULL, 3, 0));
    EXPECT_TRUE(b.HasImage(0));
    b.DestroyWindow();
}

TEST(ODButtonTest, ImageMaskIsWhiteWhereTheKeyColourWas)
{
    Host h;
    HDC screen = ::GetDC(NULL);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 4, 2);
    HDC mem = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    const COLORREF key = RGB(255, 0, 255);
    const COLORREF px[2][4] = {{key, RGB(10, 20, 30), key, RGB(255, 255, 255)},
                               {RGB(0, 0, 0), key, RGB(255, 0, 254), key}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            ::SetPixel(mem, x, y, px[y][x]);
    ::SelectObject(mem, old);

    HBITMAP mask = CODButton::CreateImageMask(bmp, 4, 2, key);
    ASSERT_NE(mask, nullptr);
    BITMAP bm = {};
    ::GetObjectA(mask, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    HDC mdc = ::CreateCompatibleDC(screen);
    old = ::SelectObject(mdc, mask);
    HDC bdc = ::CreateCompatibleDC(screen);
    HGDIOBJ oldB = ::SelectObject(bdc, bmp);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
        {
            bool keyed = px[y][x] == key;
            EXPECT_EQ(::GetPixel(mdc, x, y), keyed ? RGB(255, 255, 255) : RGB(0, 0, 0)) << x << y;
            // The picture's own keyed pixels turn black; the others stay.
            EXPECT_EQ(::GetPixel(bdc, x, y), keyed ? RGB(0, 0, 0) : px[y][x]) << x << y;
        }
    ::SelectObject(bdc, oldB);
    ::SelectObject(mdc, old);
    ::DeleteDC(bdc);
    ::DeleteDC(mdc);
    ::DeleteDC(mem);
    ::ReleaseDC(NULL, screen);
    ::DeleteObject(mask);
    ::DeleteObject(bmp);
}

TEST(ODButtonTest, IconsAtTheirOwnSizes)
{
    Host h;
    CODButton b;
    RECT r = {10, 10, 90, 50};
    ASSERT_TRUE(b.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, r, &h.host, 301));
    b.SetColor(CODButton::BkOut, RGB(0, 128, 0), FALSE);
    // The system's own icons stand in for the library's resource module.
    HINSTANCE user32 = ::GetModuleHandleA("user32.dll");
    int id = 0;
    for (int c : {100, 101, 102, 103, 104, 32512, 32516})
        if (HICON probe = static_cast<HICON>(
                ::LoadImageA(user32, MAKEINTRESOURCEA(c), IMAGE_ICON, 16, 16, 0)))
        {
            ::DestroyIcon(probe);
            id = c;
            break;
        }
    ASSERT_NE(id, 0);
    HINSTANCE old = ODSetResourceHandle(user32);
    auto paintedPixels = [&b]() {
        b.RedrawWindow();
        b.UpdateWindow();
        HDC dc = ::GetDC(b.m_hWnd);
        int n = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 80; ++x)
                n += ::GetPixel(dc, x, y) != RGB(0, 128, 0);
        ::ReleaseDC(b.m_hWnd, dc);
        return n;
    };
    b.SetIcons(HICON(NULL), HICON(NULL)); // drops the skin's picture too
    const int bare = paintedPixels();
    // The idle look shows the Out icon at its own size: 32 x 32 covers more than 16 x 16.
    EXPECT_EQ(b.SetIcons(id, 16, 16, id, 32, 32), static_cast<DWORD>(ODBTN_OK));
    int big = paintedPixels();
    EXPECT_EQ(b.SetIcons(id, 16, 16, 0, 0, 0), static_cast<DWORD>(ODBTN_OK));
    int small = paintedPixels();
    EXPECT_GT(small, bare);
    EXPECT_GT(big, small + 200);
    // An id that does not load is an error and leaves no icon behind.
    const int missing = 0x5A5A;
    EXPECT_EQ(b.SetIcons(missing, 16, 16, 0, 0, 0), static_cast<DWORD>(ODBTN_INVALIDRESOURCE));
    EXPECT_EQ(b.SetIcons(id, 16, 16, id, 32, 32), static_cast<DWORD>(ODBTN_OK));
    EXPECT_EQ(b.SetIcons(id, 16, 16, missing, 24, 24), static_cast<DWORD>(ODBTN_INVALIDRESOURCE));
    EXPECT_EQ(paintedPixels(), bare);
    ODSetResourceHandle(old);
    b.DestroyWindow();
}

namespace
{
struct MenuSpy
{
    static HWND s_button;
    static std::vector<MEASUREITEMSTRUCT> s_measured;
    static std::vector<LRESULT> s_menuChar;
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        const CWPRETSTRUCT* m = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (code == HC_ACTION && m->hwnd == s_button)
        {
            if (m->message == WM_MEASUREITEM)
                s_measured.push_back(*reinterpret_cast<MEASUREITEMSTRUCT*>(m->lParam));
            else if (m->message == WM_MENUCHAR)
                s_menuChar.push_back(m->lResult);
        }
        return ::CallNextHookEx(NULL, code, wParam, lParam);
    }
};
HWND MenuSpy::s_button;
std::vector<MEASUREITEMSTRUCT> MenuSpy::s_measured;
std::vector<LRESULT> MenuSpy::s_menuChar;

// An extension that fills the button's menu members, as the library itself never does.
class CMenuButton : public CODButton
{
public:
    void Fill(HMENU bar, HWND target, HWND notify, UINT msg, LPARAM param)
    {
        m_hMenu = bar;
        m_hMenuTarget = target;
        m_hNotify = notify;
        m_nNotifyMsg = msg;
        m_lNotifyParam = param;
    }
};

// Receives the menu's notification (and answers it with the keys that choose the second
// item) and the chosen command.
struct MenuTarget
{
    static const UINT kNotify = WM_APP + 17;
    static CMenuButton* s_button;
    static std::vector<std::vector<LPARAM>> s_seen; // message, wParam, lParam, menu open
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == kNotify || msg == WM_COMMAND)
            s_seen.push_back({static_cast<LPARAM>(msg), static_cast<LPARAM>(wParam), lParam,
                              s_button->IsMenuOpen() ? 1 : 0});
        if (msg == kNotify)
            for (WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN})
                s_button->PostMessage(WM_KEYDOWN, key, 1);
        return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    }
};
CMenuButton* MenuTarget::s_button;
std::vector<std::vector<LPARAM>> MenuTarget::s_seen;

void AddOwnerDrawn(HMENU menu, UINT id, const char* text)
{
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
    mii.fType = MFT_OWNERDRAW;
    mii.wID = id;
    mii.dwTypeData = const_cast<char*>(text);
    ::InsertMenuItemA(menu, ::GetMenuItemCount(menu), TRUE, &mii);
}
} // namespace

// The button's own menu shown by the system with owner-drawn items: the button measures them
// in its menu's look and answers the keys that mark them.
TEST(ODButtonTest, OwnMenuItemsAreMeasuredAndFoundByKey)
{
    Host h;
    CMenuButton b;
    RECT r = {10, 10, 90, 50};
    ASSERT_TRUE(b.Create("menu", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, r, &h.host, 302));
    HMENU bar = ::CreateMenu();
    HMENU sub = ::CreatePopupMenu();
    AddOwnerDrawn(sub, 501, "&Copy");
    AddOwnerDrawn(sub, 502, "&Paste");
    ::AppendMenuA(sub, MF_SEPARATOR | MF_OWNERDRAW, 0, NULL);
    AddOwnerDrawn(sub, 503, "Pri&nt");
    AddOwnerDrawn(sub, 504, "&Print all");
    ::AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Edit");
    b.Fill(bar, h.host.m_hWnd, NULL, 0, 0);

    // Keys the system would send: one mark runs its item, several step through them, none or a
    // menu that is not the button's is left alone.
    struct Case
    {
        UINT key;
        HMENU menu;
        LRESULT result;
    } cases[] = {
        {'c', sub, MAKELRESULT(0, MNC_EXECUTE)},   {'n', sub, MAKELRESULT(3, MNC_EXECUTE)},
        {'p', sub, MAKELRESULT(1, MNC_SELECT)},    {'z', sub, MAKELRESULT(0, MNC_IGNORE)},
        {'c', ::CreatePopupMenu(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(b.SendMessage(WM_MENUCHAR, MAKEWPARAM(c.key, MF_POPUP),
                                reinterpret_cast<LPARAM>(c.menu)),
                  c.result)
            << static_cast<char>(c.key);
    ::DestroyMenu(cases[4].menu);

    // Shown by the system with the button as owner; a key then chooses an item.
    MenuSpy::s_button = b.m_hWnd;
    HHOOK hook = ::SetWindowsHookExA(WH_CALLWNDPROCRET, MenuSpy::Hook, NULL, ::GetCurrentThreadId());
    b.PostMessage(WM_CHAR, 'c', 1);
    b.PostMessage(WM_KEYDOWN, VK_ESCAPE, 1);
    POINT pt = {20, 60};
    ::ClientToScreen(h.host.m_hWnd, &pt);
    UINT cmd = ::TrackPopupMenu(sub, TPM_RETURNCMD | TPM_NONOTIFY, pt.x, pt.y, 0, b.m_hWnd, NULL);
    ::UnhookWindowsHookEx(hook);
    MSG msg;
    while (::PeekMessageA(&msg, b.m_hWnd, 0, 0, PM_REMOVE))
        ;
    EXPECT_EQ(cmd, 501u);
    ASSERT_EQ(MenuSpy::s_measured.size(), 5u);
    LOGFONT lf;
    b.GetDropMenu().GetFont(&lf);
    for (const MEASUREITEMSTRUCT& m : MenuSpy::s_measured)
    {
        EXPECT_EQ(m.CtlType, static_cast<UINT>(ODT_MENU));
        if (m.itemID == 0) // the separator
        {
            EXPECT_EQ(m.itemHeight, 5u);
            continue;
        }
        EXPECT_GE(m.itemHeight, 20u) << m.itemID;
    }
    // A longer text measures wider.
    EXPECT_GT(MenuSpy::s_measured[4].itemWidth, MenuSpy::s_measured[0].itemWidth);
    EXPECT_GT(MenuSpy::s_measured[0].itemWidth, 16u + 8u + 16u);
    b.DestroyWindow();
}

// A click on a button whose menu an extension filled: the notification window hears of the
// sub-menu first, the menu is tracked with the button drawn pressed, and the chosen command is
// posted to the command window once the menu is closed.
TEST(ODButtonTest, AFilledMenuIsTrackedAndItsChoicePosted)
{
    Host h;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = MenuTarget::Proc;
    wc.hInstance = ::GetModuleHandleA(NULL);
    wc.lpszClassName = "ODButtonMenuTarget";
    ::RegisterClassA(&wc);
    HWND target = ::CreateWindowA("ODButtonMenuTarget", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL,
                                  wc.hInstance, NULL);
    ASSERT_TRUE(target != NULL);
    CMenuButton b;
    MenuTarget::s_button = &b;
    MenuTarget::s_seen.clear();
    RECT r = {10, 10, 90, 50};
    ASSERT_TRUE(b.Create("menu", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, r, &h.host, 303));
    HMENU bar = ::CreateMenu();
    HMENU sub = ::CreatePopupMenu();
    ::AppendMenuA(sub, MF_STRING, 601, "one");
    ::AppendMenuA(sub, MF_STRING, 602, "two");
    ::AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "menu");
    b.Fill(bar, target, target, MenuTarget::kNotify, 0x5A5A);
    PostMouse(&b, WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    PostMouse(&b, WM_LBUTTONUP, 20, 20);
    Pump(); // the click tracks the menu to its end, then the command arrives
    ASSERT_EQ(MenuTarget::s_seen.size(), 2u);
    EXPECT_EQ(MenuTarget::s_seen[0],
              (std::vector<LPARAM>{MenuTarget::kNotify, reinterpret_cast<LPARAM>(sub), 0x5A5A, 1}));
    EXPECT_EQ(MenuTarget::s_seen[1], (std::vector<LPARAM>{WM_COMMAND, 602, 0, 0}));
    EXPECT_FALSE(b.IsMenuOpen());
    b.DestroyWindow();
    ::DestroyWindow(target);
}
