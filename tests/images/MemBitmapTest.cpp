// Memory bitmap: conversions, storage, clipping, key colours, copies, draws and the DC hand-out.
#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "core/image/HMMemBitmap.h"

using namespace fx;

TEST(Rgb565, EveryValueRoundTripsAndKnownValues)
{
    for (unsigned v = 0; v < 65536; ++v)
        ASSERT_EQ(v, ColorRefTo565(Rgb565ToColorRef((WORD)v))) << v;
    EXPECT_EQ(0x080408u, Rgb565ToColorRef(0x0821));
    EXPECT_EQ(0xF800, ColorRefTo565(0x0000FF));
    EXPECT_EQ(0x0000FFu, Rgb565ToColorRef(0xF800));
    EXPECT_EQ(0x00FF00u, Rgb565ToColorRef(0x07E0));
    EXPECT_EQ(0x001F, ColorRefTo565(RGB(0, 0, 0xFF)));
}

TEST(MemBitmap, StrideAndHeader)
{
    struct
    {
        int w, stride;
    } cases[] = {{1, 4}, {3, 8}, {4, 8}, {5, 12}};
    for (auto& c : cases)
    {
        CHMMemBitmap b;
        ASSERT_TRUE(b.Create(c.w, 2));
        EXPECT_EQ((UINT)c.stride, b.GetStride()) << c.w;
        const BITMAPINFOHEADER& h = b.GetHeader()->bmiHeader;
        EXPECT_EQ(-2, h.biHeight);
        EXPECT_EQ(BI_BITFIELDS, h.biCompression);
        EXPECT_EQ((DWORD)c.stride * 2, h.biSizeImage);
        const DWORD* m = (const DWORD*)b.GetHeader()->bmiColors;
        EXPECT_EQ(0xF800u, m[0]);
        EXPECT_EQ(0x07E0u, m[1]);
        EXPECT_EQ(0x001Fu, m[2]);
    }
    CHMMemBitmap empty;
    EXPECT_FALSE(empty.Create(0, 5));
    EXPECT_FALSE(empty.Create(100000, 100000)); // refused, not wrapped around
    // A stride of 2 x width + 3 that wraps to 0 in 32 bits would give a buffer of no bytes.
    EXPECT_FALSE(empty.Create(0x7FFFFFFF, 2));
    EXPECT_EQ(nullptr, empty.GetBits());
    EXPECT_EQ(0u, empty.GetPixel(0, 0));
    CHMMemBitmap other;
    ASSERT_TRUE(other.Create(2, 2));
    EXPECT_FALSE(empty.CopyFrom(&other, NULL, 0, 0));
    EXPECT_FALSE(other.CopyFrom(NULL, NULL, 0, 0));
    EXPECT_FALSE(other.CopyFrom(&empty, NULL, 0, 0));
}

TEST(MemBitmap, ClipRectIsClampedOrEmpty)
{
    CHMMemBitmap b;
    ASSERT_TRUE(b.Create(30, 20));
    struct
    {
        RECT in;
        RECT out;
    } cases[] = {
        {{-5, -5, 35, 25}, {0, 0, 30, 20}},
        {{10, 10, 20, 20}, {10, 10, 20, 20}},
        {{10, 10, 10, 20}, {0, 0, 0, 0}},
        {{40, 0, 50, 10}, {0, 0, 0, 0}},
    };
    for (auto& c : cases)
    {
        b.SetClipRect(&c.in);
        EXPECT_TRUE(EqualRect(&c.out, &b.GetClipRect())) << c.in.left << "," << c.in.right;
    }
    b.SetClipRect(NULL);
    EXPECT_TRUE(IsRectEmpty(&b.GetClipRect()));
}

// A source whose pixel (x, y) holds x + 64 * y, so every copied pixel tells where it came from.
static void NumberedPixels(CHMMemBitmap& b, int w, int h)
{
    ASSERT_TRUE(b.Create(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.FillRect(x, y, 1, 1, (WORD)(x + 64 * y + 1));
}

TEST(MemBitmap, CopiesClipAgainstBoundsClipRectAndOrigin)
{
    CHMMemBitmap src;
    NumberedPixels(src, 10, 10);
    CHMMemBitmap dst;
    ASSERT_TRUE(dst.Create(30, 30));

    // x = -5 copies the source from its sixth column on, to column 0.
    FillMem(dst, 0);
    EXPECT_TRUE(dst.CopyFrom(&src, NULL, -5, 0));
    EXPECT_EQ(src.GetPixel565(5, 0), dst.GetPixel565(0, 0));
    EXPECT_EQ(src.GetPixel565(9, 3), dst.GetPixel565(4, 3));
    EXPECT_EQ(0, dst.GetPixel565(5, 0));

    // A clip rectangle limits every copy to its area.
    FillMem(dst, 0);
    RECT clip = {10, 10, 20, 20};
    dst.SetClipRect(&clip);
    EXPECT_TRUE(dst.CopyFrom(&src, NULL, 5, 5));
    EXPECT_EQ(0, dst.GetPixel565(9, 9));
    EXPECT_EQ(src.GetPixel565(5, 5), dst.GetPixel565(10, 10));
    EXPECT_EQ(src.GetPixel565(9, 9), dst.GetPixel565(14, 14));
    dst.SetClipRect(NULL);

    // The origin moves every destination position.
    FillMem(dst, 0);
    dst.SetOrigin(3, 4);
    RECT part = {2, 2, 4, 4};
    EXPECT_TRUE(dst.CopyFrom(&src, &part, 0, 0));
    EXPECT_EQ(src.GetPixel565(2, 2), dst.GetPixel565(3, 4));
    dst.SetOrigin(0, 0);

    // Nothing visible: success without effect.
    FillMem(dst, 7);
    EXPECT_TRUE(dst.CopyFrom(&src, NULL, 100, 100));
    EXPECT_TRUE(dst.CopyFrom(&src, NULL, -10, 0));
    EXPECT_EQ(7, dst.GetPixel565(0, 0));
}

TEST(MemBitmap, OverlappingMovesInsideOneBitmapAreExact)
{
    CHMMemBitmap b;
    NumberedPixels(b, 8, 8);
    CHMMemBitmap ref;
    NumberedPixels(ref, 8, 8);
    RECT r = {0, 0, 6, 6};
    EXPECT_TRUE(b.CopyFrom(&b, &r, 1, 2)); // right and down
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(ref.GetPixel565(x, y), b.GetPixel565(x + 1, y + 2));
    NumberedPixels(b, 8, 8);
    RECT r2 = {2, 2, 8, 8};
    EXPECT_TRUE(b.CopyTransparentFrom(&b, &r2, 0, 0)); // left and up, no key: plain copy
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(ref.GetPixel565(x + 2, y + 2), b.GetPixel565(x, y));
}

TEST(MemBitmap, KeyModes)
{
    CHMMemBitmap src;
    ASSERT_TRUE(src.Create(4, 1));
    WORD red = P565(31, 0, 0), blue = P565(0, 0, 31), green = P565(0, 63, 0);
    src.FillRect(0, 0, 1, 1, red);
    src.FillRect(1, 0, 1, 1, blue);
    src.FillRect(2, 0, 1, 1, red);
    src.FillRect(3, 0, 1, 1, blue);
    CHMMemBitmap dst;
    ASSERT_TRUE(dst.Create(4, 1));

    EXPECT_FALSE(src.GetTransparentColor(NULL));
    src.SetTransparentTopLeft();
    COLORREF key;
    EXPECT_TRUE(src.GetTransparentColor(&key));
    EXPECT_EQ(Rgb565ToColorRef(red), key);
    FillMem(dst, green);
    dst.CopyTransparentFrom(&src, NULL, 0, 0);
    EXPECT_EQ(green, dst.GetPixel565(0, 0));
    EXPECT_EQ(blue, dst.GetPixel565(1, 0));
    // Mode 2 follows the pixel at (0, 0).
    src.FillRect(0, 0, 1, 1, blue);
    FillMem(dst, green);
    dst.CopyTransparentFrom(&src, NULL, 0, 0);
    EXPECT_EQ(green, dst.GetPixel565(1, 0));
    EXPECT_EQ(red, dst.GetPixel565(2, 0));

    // A key colour that truncates to the same RGB565 value matches.
    src.SetTransparentColor(RGB(0x07, 0x03, 0xFF));
    FillMem(dst, green);
    dst.CopyTransparentFrom(&src, NULL, 0, 0);
    EXPECT_EQ(green, dst.GetPixel565(3, 0));
    EXPECT_EQ(red, dst.GetPixel565(2, 0));

    src.SetTransparentColorAt(2, 0);
    EXPECT_TRUE(src.GetTransparentColor(&key));
    EXPECT_EQ(Rgb565ToColorRef(red), key);
    src.SetTransparentColorAt(9, 0); // outside: unchanged
    EXPECT_TRUE(src.GetTransparentColor(&key));
    EXPECT_EQ(Rgb565ToColorRef(red), key);
    EXPECT_EQ(1, src.GetKeyMode());

    src.Destroy();
    EXPECT_EQ(0, src.GetKeyMode());
}

TEST(MemBitmap, FillAndReplace)
{
    CHMMemBitmap b;
    ASSERT_TRUE(b.Create(5, 5));
    FillMem(b, 1);
    b.FillRect(3, 3, 10, 10, 2); // clipped to the bitmap
    EXPECT_EQ(2, b.GetPixel565(4, 4));
    EXPECT_EQ(1, b.GetPixel565(2, 4));
    b.ReplaceColor(2, 9);
    EXPECT_EQ(9, b.GetPixel565(3, 3));
    EXPECT_EQ(1, b.GetPixel565(0, 0));
}

TEST(MemBitmap, DrawReadsBackExactlyAndClipsNegativePositions)
{
    CHMMemBitmap b;
    NumberedPixels(b, 10, 6);
    b.FillRect(0, 0, 10, 6, P565(31, 0, 0));
    b.FillRect(5, 0, 5, 6, P565(0, 63, 0));
    b.FillRect(0, 3, 10, 3, P565(3, 7, 9));
    Surface s(20, 20, 0x123456);
    EXPECT_TRUE(b.Draw(s.dc, NULL, 2, 3));
    EXPECT_EQ(0xFF0000u, s.At(2, 3));
    EXPECT_EQ(0x00FF00u, s.At(7, 3));
    EXPECT_EQ(Rgb(Rgb565ToColorRef(P565(3, 7, 9))), s.At(11, 8));
    EXPECT_EQ(0x123456u, s.At(12, 3));
    EXPECT_EQ(0x123456u, s.At(2, 9));

    // At a negative position only the part at 0 or more is drawn.
    Surface t(20, 20, 0x123456);
    EXPECT_TRUE(b.Draw(t.dc, NULL, -6, -4));
    EXPECT_EQ(Rgb(Rgb565ToColorRef(P565(3, 7, 9))), t.At(0, 0)); // the source's (6, 4)
    EXPECT_EQ(Rgb(Rgb565ToColorRef(P565(3, 7, 9))), t.At(3, 1));
    EXPECT_EQ(0x123456u, t.At(4, 0));
    EXPECT_EQ(0x123456u, t.At(0, 2));
}

TEST(MemBitmap, TransparentDrawLeavesKeyPixelsAndReadsBackExactly)
{
    CHMMemBitmap b;
    ASSERT_TRUE(b.Create(7, 5));
    WORD key = P565(31, 0, 31);
    FillMem(b, key);
    b.FillRect(1, 1, 3, 2, P565(10, 20, 30));
    b.FillRect(4, 3, 2, 2, P565(31, 63, 0));
    for (int mode = 1; mode <= 2; ++mode)
    {
        if (mode == 1)
            b.SetTransparentColor(RGB(0xFF, 0, 0xFF));
        else
            b.SetTransparentTopLeft();
        Surface s(10, 10, 0x0A0B0C);
        EXPECT_TRUE(b.DrawTransparent(s.dc, NULL, 1, 1));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
            {
                WORD v = b.GetPixel565(x, y);
                uint32_t want = v == key ? 0x0A0B0C : Rgb(Rgb565ToColorRef(v));
                ASSERT_EQ(want, s.At(x + 1, y + 1)) << mode << " " << x << "," << y;
            }
        EXPECT_EQ(0x0A0B0Cu, s.At(0, 0));
    }
    // A key colour that no pixel has exactly: the nearest rendered colour is taken.
    b.SetTransparentColor(RGB(0xFE, 0x01, 0xFE));
    Surface s(10, 10, 0x0A0B0C);
    EXPECT_TRUE(b.DrawTransparent(s.dc, NULL, 0, 0));
    EXPECT_EQ(0x0A0B0Cu, s.At(0, 0));
    EXPECT_EQ(Rgb(Rgb565ToColorRef(P565(10, 20, 30))), s.At(1, 1));
}

// The mask method picks the rendered key only among pixels near the key: a visible part with
// no key pixel at all stays whole (the nearest colour in it is not made transparent).
TEST(MemBitmap, TransparentDrawOfAnOpaquePartKeepsEveryPixel)
{
    CHMMemBitmap b;
    ASSERT_TRUE(b.Create(4, 3));
    FillMem(b, P565(28, 0, 28)); // near magenta, but not within the 16-bit rounding
    b.FillRect(2, 0, 2, 3, P565(0, 40, 0));
    b.SetTransparentColor(RGB(0xFF, 0, 0xFF));
    Surface s(6, 6, 0x0A0B0C);
    EXPECT_TRUE(b.DrawTransparent(s.dc, NULL, 0, 0));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(Rgb(Rgb565ToColorRef(b.GetPixel565(x, y))), s.At(x, y)) << x << "," << y;
}

// The hand-out context and the screen bitmap copy the whole picture: the clip rectangle and the
// origin are for drawing onto others, and a hand-out drawn through them would write back a
// picture cut to the clip (the pixels outside it lost) at ReleaseDC.
TEST(MemBitmap, HandOutAndScreenCopyIgnoreClipAndOrigin)
{
    CHMMemBitmap b;
    ASSERT_TRUE(b.Create(8, 8));
    FillMem(b, P565(0, 0, 31));
    b.FillRect(0, 0, 2, 2, P565(31, 0, 0));
    RECT clip = {4, 4, 6, 6};
    b.SetClipRect(&clip);
    b.SetOrigin(3, 1);
    HDC dc = b.GetDC();
    ASSERT_NE(nullptr, dc);
    EXPECT_EQ(0xFF0000u, Rgb(GetPixel(dc, 0, 0)));
    EXPECT_EQ(0x0000FFu, Rgb(GetPixel(dc, 7, 7)));
    EXPECT_TRUE(b.ReleaseDC(dc));
    EXPECT_EQ(P565(31, 0, 0), b.GetPixel565(1, 1));
    EXPECT_EQ(P565(0, 0, 31), b.GetPixel565(7, 0));
    HBITMAP h = b.CreateHBitmap();
    ASSERT_NE(nullptr, h);
    CHMMemBitmap back;
    ASSERT_TRUE(back.CreateFromBitmap(h));
    DeleteObject(h);
    EXPECT_EQ(P565(31, 0, 0), back.GetPixel565(0, 0));
    EXPECT_EQ(P565(0, 0, 31), back.GetPixel565(7, 7));
}

TEST(MemBitmap, CreateFromBitmapAndCreateHBitmapRoundTrip)
{
    Surface s(6, 4, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            s.bits[y * 6 + x] = (x * 40) << 16 | (y * 60) << 8 | 0x87;
    SelectObject(s.dc, s.old); // the bitmap must not be selected elsewhere
    CHMMemBitmap b;
    ASSERT_TRUE(b.CreateFromBitmap(s.bmp));
    EXPECT_EQ(6, b.GetWidth());
    EXPECT_EQ(4, b.GetHeight());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(ColorRefTo565(RGB(x * 40, y * 60, 0x87)), b.GetPixel565(x, y));
    s.old = SelectObject(s.dc, s.bmp);

    HBITMAP h = b.CreateHBitmap();
    ASSERT_NE(nullptr, h);
    CHMMemBitmap back;
    ASSERT_TRUE(back.CreateFromBitmap(h));
    DeleteObject(h);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(b.GetPixel565(x, y), back.GetPixel565(x, y));
    CHMMemBitmap empty;
    EXPECT_EQ(nullptr, empty.CreateHBitmap());
    EXPECT_FALSE(empty.CreateFromBitmap(NULL));
}

TEST(MemBitmap, DeviceContextHandOut)
{
    CHMMemBitmap b;
    ASSERT_TRUE(b.Create(8, 8));
    FillMem(b, P565(0, 0, 31));
    HDC dc = b.GetDC();
    ASSERT_NE(nullptr, dc);
    EXPECT_EQ(nullptr, b.GetDC()); // second hand-out refused
    HDC other = CreateCompatibleDC(NULL);
    EXPECT_FALSE(b.ReleaseDC(other));
    DeleteDC(other);
    EXPECT_EQ(0x0000FFu, Rgb(GetPixel(dc, 3, 3))); // the context shows the pixels
    HBRUSH br = CreateSolidBrush(RGB(255, 0, 0));
    RECT r = {2, 2, 4, 4};
    ::FillRect(dc, &r, br);
    DeleteObject(br);
    EXPECT_TRUE(b.ReleaseDC(dc));
    EXPECT_EQ(P565(31, 0, 0), b.GetPixel565(2, 2));
    EXPECT_EQ(P565(0, 0, 31), b.GetPixel565(5, 5));
    EXPECT_FALSE(b.ReleaseDC(dc)); // nothing out any more

    // Made larger while the context is out: copying the new size back would read far past the
    // small section (and a destroyed bitmap has no pixels to copy into); the release copies nothing.
    dc = b.GetDC();
    ASSERT_NE(nullptr, dc);
    ASSERT_TRUE(b.Create(1500, 1500));
    FillMem(b, 5);
    EXPECT_TRUE(b.ReleaseDC(dc));
    EXPECT_EQ(5, b.GetPixel565(1499, 1499));
    dc = b.GetDC();
    ASSERT_NE(nullptr, dc);
    b.Destroy();
    EXPECT_TRUE(b.ReleaseDC(dc)); // destroying does not release the context
    EXPECT_EQ(nullptr, b.GetBits());
}
