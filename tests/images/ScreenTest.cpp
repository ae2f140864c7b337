// Drawing onto a real window of the screen: transparent draws read back exactly, on the test
// display and (run again by ctest on an X display of 16 bits of its own) on a 16-bit one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ImageFixtures.h"
#include "core/image/DibHelpers.h"
#include "core/image/HMMemBitmap.h"
#include "core/image/TextFit.h"
#include "core/text/Tick.h"

using namespace fx;

namespace
{

// Paints on a visible window, copies the window back into a 32-bit section and compares pixels as
// RGB565 values, so that the same expectations hold on screens of 16 and of more bits. ProbeWindow
// supplies the surface and Capture the read-back. The remaining tests cover the clipboard's bitmap
// and the window slides, which run on a made-up clock.
struct ProbeWindow
{
    HWND hwnd = NULL;
    ProbeWindow(int w, int h)
    {
        WNDCLASSA wc;
        memset(&wc, 0, sizeof wc);
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "PexaImageProbe";
        RegisterClassA(&wc);
        // Topmost and without a border: other ordinary windows do not cover it, and its client
        // area is exactly w x h, so client and capture coordinates agree.
        hwnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "PexaImageProbe", "",
                               WS_POPUP | WS_VISIBLE, 0, 0, w, h, NULL, NULL, wc.hInstance, NULL);
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    ~ProbeWindow()
    {
        if (hwnd)
            DestroyWindow(hwnd);
    }
};

// What the window shows, read through a 32-bit DIB section.
struct Capture : Surface
{
    Capture(HDC from, int w, int h) : Surface(w, h)
    {
        BitBlt(dc, 0, 0, w, h, from, 0, 0, SRCCOPY);
        // GDI may batch its calls; the section's memory may be read directly only after a flush.
        GdiFlush();
    }
    WORD At565(int x, int y)
    {
        // The section holds red in the high colour byte, a COLORREF in the low one, hence the
        // reordering before the reduction: 0xFF00FF becomes 0xF81F.
        return ColorRefTo565(RGB((bits[y * w + x] >> 16) & 255, (bits[y * w + x] >> 8) & 255,
                                 bits[y * w + x] & 255));
    }
};

} // namespace

TEST(Screen, TransparentDrawReadsBackExactly)
{
    ProbeWindow win(64, 48);
    ASSERT_NE(nullptr, win.hwnd);
    HDC dc = GetDC(win.hwnd);
    ASSERT_NE(nullptr, dc);
    int depth = GetDeviceCaps(dc, BITSPIXEL);
    const char* expect = getenv("PEXA_EXPECT_DEPTH");
    // Without the variable any depth is accepted and only recorded.
    if (expect)
    {
        EXPECT_EQ(atoi(expect), depth) << "the second display must have 16 bits";
    }
    RecordProperty("screen_depth", depth);

    // The background differs from the key and from both fills, so an unpainted pixel cannot pass
    // for a painted one.
    const WORD bg = P565(4, 9, 20), key = P565(31, 0, 31);
    HBRUSH br = CreateSolidBrush(Rgb565ToColorRef(bg));
    RECT all = {0, 0, 64, 48};
    FillRect(dc, &all, br);
    DeleteObject(br);

    CHMMemBitmap b;
    ASSERT_TRUE(b.Create(20, 10));
    FillMem(b, key);
    b.FillRect(2, 2, 10, 3, P565(17, 33, 5));
    b.FillRect(12, 5, 6, 5, P565(0, 63, 31));
    for (int mode = 1; mode <= 2; ++mode)
    {
        if (mode == 1)
            b.SetTransparentColor(RGB(255, 0, 255));
        else
            b.SetTransparentTopLeft();
        // Mode 1 draws at columns 5 to 24 and mode 2 at 30 to 49, so the second draw lands on
        // untouched background.
        int ox = 5 + (mode - 1) * 25, oy = 10;
        EXPECT_TRUE(b.DrawTransparent(dc, NULL, ox, oy));
        GdiFlush();
        Capture cap(dc, 64, 48);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
            {
                WORD v = b.GetPixel565(x, y);
                ASSERT_EQ(v == key ? bg : v, cap.At565(ox + x, oy + y))
                    << "depth " << depth << " mode " << mode << " at " << x << "," << y;
            }
        EXPECT_EQ(bg, cap.At565(ox - 1, oy));
    }
    // A plain draw at a negative position shows only the part at 0 or more.
    EXPECT_TRUE(b.Draw(dc, NULL, -3, -2));
    GdiFlush();
    Capture cap(dc, 64, 48);
    EXPECT_EQ(P565(17, 33, 5), cap.At565(0, 0)); // the source's (3, 2)
    // The plain draw covers columns 0 to 16 and rows 0 to 7, and the earlier draws began at row
    // 10, so this pixel was never painted.
    EXPECT_EQ(bg, cap.At565(20, 9));
    ReleaseDC(win.hwnd, dc);
}

TEST(Screen, ClipboardBitmap)
{
    // Passing NULL reports FALSE but still empties the clipboard.
    EXPECT_FALSE(SetClipboardBitmap(NULL));
    EXPECT_EQ(nullptr, GetClipboardBitmap()); // emptied
    HBITMAP h = CreateDibSection(4, 4, 24, NULL);
    EXPECT_TRUE(SetClipboardBitmap(h)); // the clipboard owns it now
    EXPECT_NE(nullptr, GetClipboardBitmap());
    SetClipboardBitmap(NULL);
}

namespace
{
DWORD g_fake = 5000;
DWORD Advancing()
{
    // Time moves only when it is read, 7 per call, so 100 ticks pass within 15 reads (15 x 7 =
    // 105) whatever the machine's speed.
    return g_fake += 7;
}
} // namespace

TEST(Screen, SlidesEndOnTheFinalRectangle)
{
    HWND w = CreateWindowExA(0, "STATIC", "", WS_POPUP, 10, 10, 50, 40, NULL, NULL, NULL, NULL);
    ASSERT_NE(nullptr, w);
    // Replaced only after the window check, because a failed ASSERT returns at once and would
    // leave the made-up clock in place for later tests.
    HMTickSource old = SetTickSource(Advancing);
    RECT fin = {30, 20, 80, 60};
    EXPECT_TRUE(SlideWindowOut(w, 1, &fin, 0)); // a duration of 0 acts as 1
    RECT now;
    GetWindowRect(w, &now);
    EXPECT_TRUE(EqualRect(&fin, &now));
    EXPECT_TRUE(SlideWindowIn(w, 2, &fin, 100));
    GetWindowRect(w, &now);
    EXPECT_TRUE(EqualRect(&fin, &now));
    SetTickSource(old);
    DestroyWindow(w);
}
