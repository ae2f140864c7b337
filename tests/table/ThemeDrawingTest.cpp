// The theme's drawing helpers: masked blends, colour-keyed copies, award frames and window
// shapes, read back pixel by pixel.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "ThemeTestSupport.h"
#include "table/GameTheme.h"

namespace
{
// A 32-bit top-down DIB section selected into a memory DC, with direct pixel access.
struct Surface
{
    HDC dc = NULL;
    HBITMAP bitmap = NULL;
    HGDIOBJ old = NULL;
    // Points into the memory of the DIB section, so it is valid only until the bitmap is deleted.
    // Each pixel is one DWORD, so rows have no padding and pixel (x, y) is at y * w + x.
    DWORD* bits = NULL;
    int w = 0, h = 0;

    Surface(int width, int height, COLORREF fill) : w(width), h(height)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        // The negative height puts the top row first in memory; a positive one would store the
        // rows bottom up and turn every y of Set and Get upside down.
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* p = NULL;
        bitmap = CreateDIBSection(NULL, &info, DIB_RGB_COLORS, &p, NULL, 0);
        bits = static_cast<DWORD*>(p);
        dc = CreateCompatibleDC(NULL);
        old = SelectObject(dc, bitmap);
        Fill(0, 0, w, h, fill);
    }
    ~Surface()
    {
        // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
        // in first.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    void Set(int x, int y, COLORREF c)
    {
        // GDI may batch its drawing calls; they must be finished before the pixels are touched
        // directly.
        GdiFlush();
        // A COLORREF keeps red in its low byte, while the DIB keeps blue there, so the channels
        // are swapped: RGB(10, 20, 30) is stored as 0x0A141E. Get undoes the same swap.
        bits[y * w + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
    void Fill(int x, int y, int cx, int cy, COLORREF c)
    {
        for (int j = y; j < y + cy; ++j)
            for (int i = x; i < x + cx; ++i)
                Set(i, j, c);
    }
    COLORREF Get(int x, int y)
    {
        GdiFlush();
        DWORD v = bits[y * w + x];
        return RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
    }
    // Hands the bitmap over (deselected) for use as a source; the surface keeps owning it.
    HBITMAP Release()
    {
        // A bitmap can be selected into only one DC at a time, and the drawing code must select
        // this one into its own. The destructor still deletes it, so the caller must not, and the
        // surface must outlive each use of the handle.
        SelectObject(dc, old);
        return bitmap;
    }
};

std::string Hex(COLORREF c)
{
    char buf[16];
    snprintf(buf, sizeof(buf), "%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return buf;
}
} // namespace

// Each case: image value, mask weight (blue channel), background value, and the two results.
// BlendBitmap weights the background by the mask; BlendBitmapSelf weights the image. The
// weights divide by 256, so a full weight gives 255/256 of the value.
TEST(ThemeDrawing, MaskedBlendPixelTable)
{
    struct Case
    {
        // The expected results follow from (image * (255 - mask) + background * mask) / 256,
        // rounded down, and with the two weights exchanged for blendSelf. Image 200, mask 128 and
        // background 100 give (200 * 127 + 100 * 128) / 256 = 149.
        int image, mask, background;
        int blend, blendSelf;
    } cases[] = {
        {200, 0, 100, 199, 99},    // black mask: the image / the background
        {200, 255, 100, 99, 199},  // white mask: the background / the image
        {200, 128, 100, 149, 149}, // half and half
        {255, 64, 0, 190, 63},     {0, 64, 255, 63, 190},
        {255, 255, 255, 254, 254}, {10, 1, 250, 10, 248},
    };
    const int n = sizeof(cases) / sizeof(cases[0]);
    // The image in the left half of one bitmap, the mask in the right half.
    Surface source(2 * n, 1, RGB(0, 0, 0));
    for (int i = 0; i < n; ++i)
    {
        source.Set(i, 0, RGB(cases[i].image, cases[i].image, cases[i].image));
        // Red and green of the mask stay 0, so a blend that took its weight from either of them
        // would see a black mask and miss the expected values.
        source.Set(n + i, 0, RGB(0, 0, cases[i].mask));
    }
    HBITMAP bitmap = source.Release();
    Surface blended(n, 1, RGB(0, 0, 0)), blendedSelf(n, 1, RGB(0, 0, 0));
    for (int i = 0; i < n; ++i)
    {
        blended.Set(i, 0, RGB(cases[i].background, cases[i].background, cases[i].background));
        blendedSelf.Set(i, 0, RGB(cases[i].background, cases[i].background, cases[i].background));
    }
    // One bitmap serves as image and mask: the image is read from x = 0, the mask from x = n.
    ASSERT_TRUE(BlendBitmap(blended.dc, 0, 0, n, 1, bitmap, 0, 0, bitmap, n, 0));
    ASSERT_TRUE(BlendBitmapSelf(blendedSelf.dc, 0, 0, n, 1, bitmap, 0, 0, n, 0));
    for (int i = 0; i < n; ++i)
    {
        const Case& c = cases[i];
        EXPECT_EQ(GetRValue(blended.Get(i, 0)), c.blend) << "case " << i;
        EXPECT_EQ(GetBValue(blended.Get(i, 0)), c.blend) << "case " << i;
        EXPECT_EQ(GetGValue(blendedSelf.Get(i, 0)), c.blendSelf) << "case " << i;
    }
}

// The source has the key colour at 0 and 2. It is copied to x = 1 of a target two pixels wider, so
// target pixels 1 and 3 must keep the background because of the key, and 0 and 5 because they lie
// outside the copy.
TEST(ThemeDrawing, ColourKeyedCopyLeavesTheKeyOutOnBothPaths)
{
    Surface source(4, 1, RGB(0, 0, 0));
    COLORREF pixels[4] = {RGB(255, 0, 255), RGB(200, 40, 40), RGB(255, 0, 255), RGB(16, 200, 64)};
    for (int i = 0; i < 4; ++i)
        source.Set(i, 0, pixels[i]);
    HBITMAP bitmap = source.Release();
    for (BOOL win9x : {FALSE, TRUE})
    {
        CGameTheme theme;
        theme.m_bWin9x = win9x;
        Surface target(6, 1, RGB(8, 8, 8));
        ASSERT_TRUE(
            theme.TransparentBltBitmap(target.dc, 1, 0, 4, 1, bitmap, 0, 0, RGB(255, 0, 255)));
        COLORREF expected[6] = {RGB(8, 8, 8), RGB(8, 8, 8),     RGB(200, 40, 40),
                                RGB(8, 8, 8), RGB(16, 200, 64), RGB(8, 8, 8)};
        for (int i = 0; i < 6; ++i)
        {
            COLORREF got = target.Get(i, 0);
            if (win9x && expected[i] != RGB(8, 8, 8))
            {
                // The memory-bitmap path goes through RGB565: the same colour to 565 precision.
                EXPECT_EQ(GetRValue(got) >> 3, GetRValue(expected[i]) >> 3) << i;
                // Green has six bits in RGB565, red and blue five. A red of 200 gives 200 >> 3 =
                // 25, so anything from 200 to 207 passes.
                EXPECT_EQ(GetGValue(got) >> 2, GetGValue(expected[i]) >> 2) << i;
                EXPECT_EQ(GetBValue(got) >> 3, GetBValue(expected[i]) >> 3) << i;
            }
            else if (win9x)
            {
                // Pixels left out by the key, or outside the copy, must be exact on this path too:
                // they may not lose precision on the way.
                EXPECT_EQ(got, expected[i]) << "win9x " << i << " " << Hex(got);
            }
            else
            {
                EXPECT_EQ(got, expected[i]) << i << " " << Hex(got);
            }
        }
    }
}

// With a corner size of 20 on a 100 by 100 picture, the key counts at coordinates 0 to 20 and
// again from 80 on. So (20, 20) and (80, 5) are cut out, while (21, 5) and (79, 79) stay although
// they have the key colour; (1, 1) stays because it has not.
TEST(ThemeDrawing, RegionLeavesOutKeyPixelsOfTheCornerSquaresOnly)
{
    Surface picture(100, 100, RGB(120, 80, 40));
    struct Pixel
    {
        int x, y;
        bool key;
        bool inRegion;
    } pixels[] = {
        {0, 0, true, false},  {20, 20, true, false}, {99, 99, true, false}, {80, 5, true, false},
        {5, 80, true, false}, {21, 5, true, true},   {50, 50, true, true},  {10, 50, true, true},
        {50, 10, true, true}, {1, 1, false, true},   {79, 79, true, true},
    };
    for (const Pixel& p : pixels)
        if (p.key)
            picture.Set(p.x, p.y, RGB(255, 0, 255));
    HBITMAP bitmap = picture.Release();

    HWND window =
        CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 100, NULL, NULL, NULL, NULL);
    ASSERT_NE(window, (HWND)NULL);
    CGameTheme theme;
    // No theme is loaded here, so the test supplies the memory DC itself.
    theme.m_hMemDC = CreateCompatibleDC(NULL);
    ASSERT_TRUE(theme.SetWindowRgnFromBitmap(window, bitmap, 20, RGB(255, 0, 255)));
    // GetWindowRgn copies into a region that must already exist. The copy belongs to the test,
    // which therefore deletes it; the window keeps its own.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(window, region), ERROR);
    for (const Pixel& p : pixels)
        EXPECT_EQ(PtInRegion(region, p.x, p.y) != 0, p.inRegion) << p.x << "," << p.y;
    // The right edge is exclusive: column 99 is the last one inside.
    EXPECT_TRUE(PtInRegion(region, 99, 50));
    EXPECT_FALSE(PtInRegion(region, 100, 50));
    DeleteObject(region);
    DestroyWindow(window);
}

TEST(ThemeDrawing, AwardFrameOutOfRangeDrawsTheLastAndAnEmptyAnimationNothing)
{
    ThemeWorkDir dir;
    ThemeFrame frame;
    CGameTheme theme;
    ASSERT_TRUE(theme.LoadTheme(NULL, 1024, 743));
    CHMAnimImage& anim = theme.m_AwardAnim[0];
    CHMAnimImage& alpha = theme.m_AwardAnimA[0];
    int w = anim.GetWidth(), h = anim.GetHeight(), last = anim.GetFrameCount(0) - 1;
    ASSERT_GT(last, 0);
    // Each call draws on a fresh surface of the same colour, so two results differ only by the
    // frame drawn. The pixels are copied out because the surface ends with the call.
    auto draw = [&](int f)
    {
        Surface s(w, h, RGB(30, 90, 50));
        EXPECT_TRUE(theme.DrawAnimFrame(s.dc, &anim, &alpha, f, 0, 0)) << f;
        GdiFlush();
        return std::vector<DWORD>(s.bits, s.bits + w * h);
    };
    std::vector<DWORD> lastFrame = draw(last);
    std::vector<DWORD> first = draw(0);
    EXPECT_NE(first, lastFrame);
    EXPECT_EQ(draw(-1), lastFrame);
    EXPECT_EQ(draw(last + 1), lastFrame);
    EXPECT_EQ(draw(1000), lastFrame);
    // The alpha map keeps the table where it is black: the corner stays the table colour.
    EXPECT_EQ(lastFrame[0] & 0xF8FCF8, (DWORD)((30 << 16 | 90 << 8 | 50) & 0xF8FCF8));

    CHMAnimImage empty;
    Surface s(8, 8, RGB(1, 2, 3));
    EXPECT_FALSE(theme.DrawAnimFrame(s.dc, &empty, &empty, 0, 0, 0));
    EXPECT_EQ(s.Get(4, 4), RGB(1, 2, 3));
}

// The award animation plays at a seat's portrait, of its size: every frame of the generated
// theme's three leaves the portrait's middle as it was and lights its rim.
TEST(ThemeDrawing, AwardOverAPortraitLeavesItsMiddleToThePortrait)
{
    ThemeWorkDir dir;
    ThemeFrame frame;
    CGameTheme theme;
    ASSERT_TRUE(theme.LoadTheme(NULL, 1024, 743));
    const COLORREF portrait = RGB(200, 150, 110);
    // The mask keeps the top 5, 6 and 5 bits of the channels, so rounding to 565 does not count as
    // a change: 200, 150, 110 becomes 200, 148, 104.
    const DWORD shown = (200 << 16 | 150 << 8 | 110) & 0xF8FCF8;
    for (int i = 0; i < 3; ++i)
    {
        CHMAnimImage& anim = theme.m_AwardAnim[i];
        const int w = anim.GetWidth(), h = anim.GetHeight();
        for (int view = 0; view < 4; ++view)
        {
            const RECT& A = theme.GetPortraitRect(view);
            EXPECT_EQ(w, A.right - A.left) << "award " << i << " view " << view;
            EXPECT_EQ(h, A.bottom - A.top) << "award " << i << " view " << view;
        }
        // The middle begins ten pixels in from each side; above 24 it is at least five pixels wide
        // and high, so the count of covered pixels cannot be zero for want of pixels.
        ASSERT_GT(w, 24);
        ASSERT_GT(h, 24);
        for (int f = 0; f < anim.GetFrameCount(0); ++f)
        {
            Surface s(w, h, portrait);
            ASSERT_TRUE(theme.DrawAnimFrame(s.dc, &anim, &theme.m_AwardAnimA[i], f, 0, 0));
            int covered = 0, rim = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const bool middle = x >= 10 && x < w - 10 && y >= 10 && y < h - 10;
                    const COLORREF c = s.Get(x, y);
                    const DWORD value =
                        (GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c)) & 0xF8FCF8;
                    if (value != shown)
                        ++(middle ? covered : rim);
                }
            EXPECT_EQ(covered, 0) << "award " << i << " frame " << f;
            // An outline one pixel thick has 2 * (w + h) - 4 pixels, so the lit rim must be
            // thicker than that in every frame.
            EXPECT_GT(rim, 2 * (w + h)) << "award " << i << " frame " << f;
        }
    }
}

TEST(ThemeDrawing, CopyThroughTheSharedContextRestoresIt)
{
    Surface source(2, 1, RGB(0, 0, 0));
    // The wanted pixel is at x = 1 and its neighbour is black like the target, so a copy that
    // ignored the source offset would fail.
    source.Set(1, 0, RGB(10, 20, 30));
    HBITMAP bitmap = source.Release();
    CGameTheme theme;
    theme.m_hMemDC = CreateCompatibleDC(NULL);
    HGDIOBJ before = GetCurrentObject(theme.m_hMemDC, OBJ_BITMAP);
    Surface target(1, 1, RGB(0, 0, 0));
    ASSERT_TRUE(theme.BltBitmap(target.dc, 0, 0, 1, 1, bitmap, 1, 0, SRCCOPY));
    EXPECT_EQ(target.Get(0, 0), RGB(10, 20, 30));
    // A bitmap left selected in the shared DC could be neither selected into another one nor
    // deleted.
    EXPECT_EQ(GetCurrentObject(theme.m_hMemDC, OBJ_BITMAP), before);
}
