// Alpha image button: cell choice by state and layout, alpha hit test, clicks and radio groups.
#include <gtest/gtest.h>

#include <objidl.h>
#include <gdiplus.h>

#include "ImageFixtures.h"
#include "core/image/AlphaImageButton.h"

using namespace fx;

// The button's state, rectangles and peer list, read by the tests.
struct AlphaImageButtonTestAccess
{
    static int State(const CAlphaImageButton& b) { return b.m_nState; }
    static const RECT& Source(const CAlphaImageButton& b) { return b.m_rcSource; }
    static const RECT& Button(const CAlphaImageButton& b) { return b.m_rcButton; }
    static int Peers(const CAlphaImageButton& b) { return (int)b.m_peers.GetSize(); }
};
typedef AlphaImageButtonTestAccess Probe;

namespace
{

// A strip of n cells of 4 x 4, opaque except pixel (0, 0) of every cell.
std::string StripFile(int n)
{
    // Each pixel is a 32-bit value with alpha in its low byte, so 0x336699FF is opaque and
    // 0x00000000 fully transparent.
    std::vector<uint32_t> px(4 * n * 4, 0x336699FF);
    // Row 0 holds the first 4 * n pixels, so index c * 4 is the top left pixel of cell c: 0, 4, 8
    // and 12 for four cells.
    for (int c = 0; c < n; ++c)
        px[c * 4] = 0x00000000;
    Bytes png = MakePngRgba(4 * n, 4, px);
    std::string path = TempPath(("pexa_strip" + std::to_string(n) + ".png").c_str());
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD w;
    WriteFile(f, png.data(), (DWORD)png.size(), &w, NULL);
    // The file was opened with share mode 0, so nothing else can open it until this handle is
    // closed.
    CloseHandle(f);
    return path;
}

// One GDI+ session with a graphics object on a memory surface. Startup must come before the
// graphics object is created and shutdown after it is deleted; the surface is a member, so its DC
// outlives the destructor body.
struct Graphics
{
    Surface s;
    Gdiplus::GpGraphics* g = nullptr;
    ULONG_PTR token = 0;
    Graphics() : s(64, 16)
    {
        Gdiplus::GdiplusStartupInput in;
        Gdiplus::GdiplusStartup(&token, &in, NULL);
        Gdiplus::DllExports::GdipCreateFromHDC(s.dc, &g);
    }
    ~Graphics()
    {
        Gdiplus::DllExports::GdipDeleteGraphics(g);
        Gdiplus::GdiplusShutdown(token);
    }
};

// Draws first, then turns the left edge of the source rectangle into a cell index; cells are 4
// pixels wide, so a left edge of 12 is cell 3.
int CellDrawn(CAlphaImageButton& b, Graphics& g)
{
    b.Draw(g.g);
    return Probe::Source(b).left / 4;
}

// Shared by the tests through Recorder, so each test zeroes it before counting. No test pumps
// messages: only a command sent directly, not posted, is counted in time.
int g_commands = 0;
LPARAM g_lastParent = 0;
LRESULT CALLBACK Recorder(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_COMMAND)
    {
        ++g_commands;
        g_lastParent = l;
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

HWND MessageWindow()
{
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = Recorder;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "PexaButtonRecorder";
    // The second test to call this finds the class already registered; that failure is ignored and
    // the window is created from the existing class.
    RegisterClassA(&wc);
    return CreateWindowExA(0, "PexaButtonRecorder", "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL,
                           wc.hInstance, NULL);
}

} // namespace

TEST(AlphaButton, CellForStateAndLayout)
{
    Graphics g;
    struct
    {
        int cells, layout;
        BOOL check;
        // Expected cell indices. With two cells, pressed shares the hover cell and disabled the
        // normal one; with eight cells in layout 1, cells 4 to 7 are the unchecked set and 0 to 3
        // the checked one.
        int normal, hover, pressed, disabled;
    } cases[] = {
        {5, 0, FALSE, 0, 1, 2, 3}, {2, 0, FALSE, 0, 1, 1, 0}, {8, 1, FALSE, 4, 5, 6, 7},
        {8, 1, TRUE, 0, 1, 2, 3},  {1, 2, FALSE, 0, 0, 0, 0},
    };
    for (auto& c : cases)
    {
        std::string path = StripFile(c.cells);
        CAlphaImageButton b;
        b.SetImage(path.c_str(), c.cells, 0);
        RECT r = {0, 0, 0, 0};
        b.SetRect(&r, NULL, 0, c.layout, NULL);
        ASSERT_EQ(0, b.Load()) << c.cells;
        // The rectangle was given with no extent, so the right edge of 4 comes from the width of
        // one cell, not of the whole strip.
        EXPECT_EQ(4, Probe::Button(b).right);
        if (c.check)
            b.SetCheck(TRUE);
        EXPECT_EQ(c.normal, CellDrawn(b, g)) << c.cells << "/" << c.layout;
        // The steps build on each other: hover, then pressed, then disabled while still pressed.
        // Point (2, 2) avoids the transparent corner.
        b.OnMouse(0, 2, 2);
        EXPECT_EQ(c.hover, CellDrawn(b, g)) << c.cells << "/" << c.layout;
        b.OnLButtonDown(MK_LBUTTON, 2, 2);
        EXPECT_EQ(c.pressed, CellDrawn(b, g)) << c.cells << "/" << c.layout;
        b.SetEnabled(FALSE);
        EXPECT_EQ(c.disabled, CellDrawn(b, g)) << c.cells << "/" << c.layout;
        DeleteFileA(path.c_str());
    }
    CAlphaImageButton missing;
    missing.SetImage("Z:\\no\\such.png", 4, 0);
    EXPECT_EQ(-1, missing.Load());
}

TEST(AlphaButton, ClicksFollowAlphaAndVisibility)
{
    Graphics g;
    std::string path = StripFile(4);
    HWND rec = MessageWindow();
    // Not a real window, only a value to recognise in the command's lParam; the message itself
    // goes to rec.
    HWND parent = (HWND)0x1234;
    CAlphaImageButton b;
    b.SetImage(path.c_str(), 4, 0);
    RECT r = {10, 0, 0, 0};
    b.SetRect(&r, parent, 77, 0, rec);
    ASSERT_EQ(0, b.Load());
    b.Draw(g.g);
    // The button starts at x = 10, so these points are cell pixels (0, 0) and (2, 2).
    POINT transparent = {10, 0}, opaque = {12, 2};
    EXPECT_FALSE(b.HitTest(&transparent));
    EXPECT_TRUE(b.HitTest(&opaque));
    b.OnLButtonDown(MK_LBUTTON, 10, 0); // on the transparent pixel
    EXPECT_EQ(0, Probe::State(b));

    g_commands = 0;
    EXPECT_TRUE(b.OnLButtonDown(MK_LBUTTON, 12, 2));
    EXPECT_TRUE(b.OnLButtonUp(0, 12, 2));
    EXPECT_EQ(1, g_commands);
    EXPECT_EQ((LPARAM)parent, g_lastParent);
    b.OnLButtonDown(MK_LBUTTON, 12, 2);
    b.OnMouse(MK_LBUTTON, 40, 2); // moved out before the release
    b.OnLButtonUp(0, 40, 2);
    EXPECT_EQ(1, g_commands);

    b.SetVisible(FALSE);
    EXPECT_FALSE(b.OnLButtonDown(MK_LBUTTON, 12, 2));
    EXPECT_EQ(3, Probe::State(b)); // tracked all the same
    EXPECT_FALSE(b.OnLButtonUp(0, 12, 2));
    EXPECT_EQ(1, g_commands);
    DestroyWindow(rec);
    DeleteFileA(path.c_str());
}

TEST(AlphaButton, RadioGroup)
{
    Graphics g;
    std::string path = StripFile(8);
    HWND rec = MessageWindow();
    CAlphaImageButton a, b, c;
    RECT r = {0, 0, 0, 0};
    for (CAlphaImageButton* x : {&a, &b, &c})
    {
        x->SetImage(path.c_str(), 8, 0);
        // With no separate target window given, the commands counted below arrive at the parent,
        // rec.
        x->SetRect(&r, rec, 5, 2, NULL);
        ASSERT_EQ(0, x->Load());
        x->Draw(g.g);
    }
    a.AddPeer(&b);
    // Linking c to a also links it to b, so each of the three ends up with the other two as peers.
    a.AddPeer(&c);
    EXPECT_EQ(2, Probe::Peers(a));
    EXPECT_EQ(2, Probe::Peers(b));
    EXPECT_EQ(2, Probe::Peers(c));
    a.SetCheck(TRUE);
    // Reset after SetCheck, so that only the clicks on b are counted.
    g_commands = 0;
    b.OnLButtonDown(MK_LBUTTON, 2, 2);
    b.OnLButtonUp(0, 2, 2);
    EXPECT_TRUE(b.GetCheck());
    EXPECT_FALSE(a.GetCheck());
    EXPECT_FALSE(c.GetCheck());
    EXPECT_EQ(1, g_commands);
    b.OnLButtonDown(MK_LBUTTON, 2, 2);
    b.OnLButtonUp(0, 2, 2); // a checked radio button sends nothing
    EXPECT_EQ(1, g_commands);
    {
        CAlphaImageButton d;
        a.AddPeer(&d);
        EXPECT_EQ(3, Probe::Peers(b));
    } // d unlinks itself from every peer
    EXPECT_EQ(2, Probe::Peers(a));
    EXPECT_EQ(2, Probe::Peers(b));
    DestroyWindow(rec);
    DeleteFileA(path.c_str());
}

TEST(AlphaButton, AnsiToWideNeedsRoomForTheTerminator)
{
    wchar_t buf[8];
    // Three characters and the terminator just fit a limit of 4; "abcd" would need 5.
    EXPECT_TRUE(AnsiToWide("abc", buf, 4));
    EXPECT_EQ(0, wcscmp(buf, L"abc"));
    // A marker that shows the refused call leaves the start of the buffer unwritten.
    buf[0] = L'x';
    EXPECT_FALSE(AnsiToWide("abcd", buf, 4));
    EXPECT_EQ(L'x', buf[0]);
}
