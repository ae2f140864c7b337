// Skin parts: gradient spans and bands, the hex reader, the frame painter's colours and empty
// borders, strip images (states, animation, tiles), the off-screen buffers and the palette
// bitmap.
#include <gtest/gtest.h>

#include <string>

#include "OdTestSupport.h"
#include "odctrl/ODCtrl.h"
#include "odctrl/ODDib.h"
#include "odctrl/parts/ODDrawBuffer.h"
#include "odctrl/parts/ODGradient.h"
#include "odctrl/parts/ODImage.h"
#include "odctrl/parts/ODMemDC.h"
#include "odctrl/parts/ODSkinFrame.h"

using namespace odtest;

namespace
{
// A 32-bit memory DC of w x h, filled with fill.
struct MemSurface
{
    CDC dc;
    CBitmap bmp;
    CBitmap* old;
    MemSurface(int w, int h, COLORREF fill = RGB(1, 2, 3))
    {
        HDC screen = ::GetDC(NULL);
        dc.Attach(::CreateCompatibleDC(screen));
        bmp.Attach(::CreateCompatibleBitmap(screen, w, h));
        ::ReleaseDC(NULL, screen);
        old = dc.SelectObject(&bmp);
        dc.FillSolidRect(0, 0, w, h, fill);
    }
    ~MemSurface() { dc.SelectObject(old); }
    COLORREF At(int x, int y) { return dc.GetPixel(x, y); }
};

int SpanTotal(const ODColorSpans& s)
{
    int n = 0;
    for (const ODColorSpan& x : s)
        n += x.length;
    return n;
}
} // namespace

TEST(ODGradientTest, SpansCoverTheLengthWithTheFewestSteps)
{
    CODGradient g;
    g.SetColors(RGB(0, 0, 0), RGB(255, 255, 255));
    ODColorSpans s;
    g.BuildSpans(s, 10, 0, -1);
    EXPECT_EQ(s.size(), 10u); // ten one-pixel steps, not 255
    EXPECT_EQ(SpanTotal(s), 10);
    EXPECT_EQ(s.front().color, RGB(0, 0, 0));

    ODColorSpans one;
    CODGradient single;
    single.AddColor(RGB(9, 9, 9));
    single.BuildSpans(one, 50, 0, -1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].length, 50);

    ODColorSpans same;
    CODGradient flat;
    flat.SetColors(3, RGB(5, 5, 5), RGB(5, 5, 5), RGB(5, 5, 5));
    flat.BuildSpans(same, 40, 0, -1);
    EXPECT_EQ(same.size(), 2u); // one band per segment
    EXPECT_EQ(SpanTotal(same), 40);

    ODColorSpans part;
    g.BuildSpans(part, 100, 20, 60);
    EXPECT_EQ(SpanTotal(part), 40);
}

TEST(ODGradientTest, DirectionsFactorAndPhaseAsDrawn)
{
    CODGradient g;
    g.SetColors(RGB(255, 0, 0), RGB(0, 0, 255));
    struct Case
    {
        int direction;
        POINT first;
        POINT last;
    } cases[] = {
        {0, {0, 5}, {99, 5}},
        {1, {99, 5}, {0, 5}},
        {2, {5, 0}, {5, 99}},
        {3, {5, 99}, {5, 0}},
    };
    for (const Case& c : cases)
    {
        MemSurface m(100, 100);
        g.SetDirection(c.direction);
        g.Draw(&m.dc, RECT{0, 0, 100, 100});
        EXPECT_TRUE(Near(m.At(c.first.x, c.first.y), RGB(255, 0, 0), 6)) << c.direction;
        EXPECT_TRUE(Near(m.At(c.last.x, c.last.y), RGB(0, 0, 255), 6)) << c.direction;
    }
    // Factor 2: only the first half shows.
    MemSurface half(100, 10);
    g.SetDirection(0);
    g.SetFactor(2.0f);
    g.Draw(&half.dc, RECT{0, 0, 100, 10});
    EXPECT_TRUE(Near(half.At(99, 5), RGB(128, 0, 127), 10));
    g.SetFactor(0.5f);
    EXPECT_FLOAT_EQ(g.GetFactor(), 1.0f);
    // A phase shifts forward: the end wraps to the front.
    MemSurface shifted(100, 10);
    g.Draw(&shifted.dc, RECT{0, 0, 100, 10}, 0, -1, 30);
    EXPECT_TRUE(Near(shifted.At(0, 5), RGB(76, 0, 179), 12));
    EXPECT_TRUE(Near(shifted.At(30, 5), RGB(255, 0, 0), 6));
    // Drawing into an empty rectangle draws nothing.
    MemSurface none(10, 10);
    g.Draw(&none.dc, RECT{5, 5, 5, 5});
    EXPECT_EQ(none.At(5, 5), RGB(1, 2, 3));
}

TEST(ODHelpersTest, HexTextAndResourceTypeNames)
{
    struct Case
    {
        const char* text;
        int value;
    } cases[] = {{"1z", 16}, {"ff", 255}, {"", 0}, {"1A", 26}, {"10", 16}};
    for (const Case& c : cases)
    {
        char buf[16];
        lstrcpyA(buf, c.text);
        EXPECT_EQ(ODHexToInt(buf), c.value) << c.text;
    }
    EXPECT_STREQ(ODGetResTypeName(3), "ODRES_PNG");
    EXPECT_EQ(ODGetResTypeName(4), nullptr);
}

TEST(ODSkinFrameTest, ColoursBandsAndEmptyBorders)
{
    CODSkinFrame f;
    EXPECT_EQ(f.SetColor(RGB(1, 1, 1), 4), static_cast<COLORREF>(-1));
    EXPECT_EQ(f.GetColor(4), static_cast<COLORREF>(-1));
    f.SetColor(RGB(200, 10, 10), 0);
    MemSurface m(40, 30);
    RECT r = {0, 0, 40, 30};
    f.Draw(&m.dc, &r, 0);
    EXPECT_EQ(m.At(0, 0), RGB(200, 10, 10));
    EXPECT_EQ(m.At(39, 29), RGB(200, 10, 10));
    EXPECT_EQ(m.At(1, 15), RGB(200, 10, 10)); // width 2
    EXPECT_EQ(m.At(20, 15), RGB(1, 2, 3));
    RECT zero = {0, 0, 0, 0}, old;
    f.SetBorderWidths(&old, &zero);
    EXPECT_EQ(old.left, 2);
    MemSurface n(40, 30);
    f.Draw(&n.dc, &r, 0);
    EXPECT_EQ(n.At(0, 0), RGB(1, 2, 3));
    EXPECT_EQ(f.GetTransparentRegion(&r), nullptr);
}

TEST(ODImageTest, StripStatesFramesAndAnimation)
{
    InitSkin(0);
    // Image 213: two block states side by side (unlit, lit), 10 x 14 each, keyed.
    CODImage img;
    ODLoadImage("0,113,0,2,2", &img);
    ASSERT_EQ(img.GetKind(), 1);
    EXPECT_EQ(img.GetStateCount(), 2);
    EXPECT_FALSE(img.Start()); // one frame per state never animates
    MemSurface m(30, 20, RGB(255, 255, 255));
    RECT r = {0, 0, 10, 14};
    img.Draw(&m.dc, &r, 1);
    COLORREF lit = m.At(5, 7);
    img.Draw(&m.dc, &r, 0);
    COLORREF unlit = m.At(5, 7);
    EXPECT_FALSE(Near(lit, unlit, 10));
    img.Draw(&m.dc, &r, 7); // out of range: state 0
    EXPECT_EQ(m.At(5, 7), unlit);

    // A two-frame strip on an owner without a window animates on a worker thread, which is
    // stopped and joined by Stop.
    CODImage anim;
    HBITMAP bmp = ODGetImage(113, "HMImage");
    ASSERT_NE(bmp, nullptr);
    CBitmap b;
    b.Attach(bmp);
    ASSERT_EQ(anim.LoadFromBitmap(&b, -1, 2, 1, 2, 10, FALSE), 1);
    EXPECT_EQ(anim.LoadFromBitmap(NULL, -1, 2, 1, 2, 10, FALSE), 0);
    EXPECT_TRUE(anim.Start());
    EXPECT_EQ(anim.LoadFromBitmap(&b, -1, 2, 1, 2, 10, FALSE), 0); // refused while running
    // The worker really steps the frames: both show (a worker on a loaded machine runs late,
    // so it is looked at often, for as long as it takes, within a bound).
    bool seen[2] = {false, false};
    for (const DWORD start = ::GetTickCount();
         !(seen[0] && seen[1]) && ::GetTickCount() - start < 60000;)
    {
        int frame = anim.GetCurrentFrame();
        if (frame >= 0 && frame < 2)
            seen[frame] = true;
        ::Sleep(3);
    }
    EXPECT_TRUE(seen[0] && seen[1]);
    EXPECT_TRUE(anim.Stop(TRUE));
    EXPECT_EQ(anim.GetCurrentFrame(), 0);
    {
        // Started on a worker while its owner had no window, stopped once the owner has one:
        // the worker ends (the owner's timer was never set) and the frame stays where it is.
        CHostWnd owner;
        CODImage late(&owner, 5, TRUE);
        ASSERT_EQ(late.LoadFromBitmap(&b, -1, 2, 1, 2, 5, FALSE), 1);
        EXPECT_TRUE(late.Start());
        ASSERT_TRUE(owner.CreateHost(20, 20));
        EXPECT_TRUE(late.Stop(FALSE));
        int frame = late.GetCurrentFrame();
        bool moved = false;
        for (const DWORD start = ::GetTickCount(); !moved && ::GetTickCount() - start < 200;)
        {
            moved = late.GetCurrentFrame() != frame;
            ::Sleep(3);
        }
        EXPECT_FALSE(moved);
        owner.DestroyWindow();
    }
    // Tiles repeat the frame over the requested size.
    anim.SetDrawMode(1);
    MemSurface t(50, 14, RGB(255, 255, 255));
    RECT wide = {0, 0, 50, 14};
    anim.Draw(&t.dc, &wide, 0);
    EXPECT_EQ(t.At(2, 7), t.At(22, 7));
    ODCtrlUninit();
}

TEST(ODOffscreenTest, BeginTwiceKeepsTheFirstBuffer)
{
    MemSurface m(50, 50);
    CODOffscreenDC off;
    off.Begin(&m.dc, RECT{10, 10, 30, 30});
    off.Begin(&m.dc, RECT{0, 0, 50, 50});
    POINT p;
    off.ToLocal(&p, 15, 15);
    EXPECT_EQ(p.x, 5);
    off.FillSolidRect(0, 0, 20, 20, RGB(0, 200, 0));
    off.End(TRUE);
    EXPECT_EQ(m.At(10, 10), RGB(0, 200, 0));
    EXPECT_EQ(m.At(30, 30), RGB(1, 2, 3));
}

// The memory paint buffer covers the target's clip box in the target's own coordinates and
// copies exactly that box back.
TEST(ODMemDCTest, DrawsInTargetCoordinatesAndCopiesTheClipBoxBack)
{
    MemSurface m(60, 60);
    HRGN clip = ::CreateRectRgn(20, 20, 40, 40);
    ::SelectClipRgn(m.dc.GetSafeHdc(), clip);
    ::DeleteObject(clip);
    {
        CODMemDC mem(&m.dc);
        ASSERT_NE(mem.GetSafeHdc(), nullptr);
        ASSERT_NE(mem.GetSafeHdc(), m.dc.GetSafeHdc());
        mem.FillSolidRect(0, 0, 60, 60, RGB(0, 0, 200));
        mem.FillSolidRect(25, 25, 5, 5, RGB(200, 0, 0));
        EXPECT_EQ(m.At(27, 27), RGB(1, 2, 3)); // nothing on the target before the copy
    }
    ::SelectClipRgn(m.dc.GetSafeHdc(), NULL);
    EXPECT_EQ(m.At(27, 27), RGB(200, 0, 0));
    EXPECT_EQ(m.At(21, 21), RGB(0, 0, 200));
    EXPECT_EQ(m.At(10, 10), RGB(1, 2, 3)); // outside the clip box
    EXPECT_EQ(m.At(45, 45), RGB(1, 2, 3));
}

// The colour table of a palette bitmap lies between its header and its rows.
static const RGBQUAD* DibPalette(const CODDib& d)
{
    return (const RGBQUAD*)(d.GetBits() - d.GetPaletteSize());
}

// The tooltip's palette bitmap: pixels by palette index, palette blending, a palette changed
// after the first drawing shows at the next, copies, files, and sizes that cannot be made.
TEST(ODDibTest, PaletteBitmapOperations)
{
    CODDib dib;
    EXPECT_EQ(nullptr, dib.Create(70000, 70000, 8)); // more than can be allocated
    ASSERT_NE(nullptr, dib.Create(6, 3, 8));
    EXPECT_EQ(256, dib.GetPaletteEntries());
    EXPECT_EQ(8u, dib.GetLineWidth()); // rows padded to four bytes
    EXPECT_EQ(40 + 256 * 4 + 8 * 3, dib.GetTotalSize());
    dib.SetGrayPalette();
    EXPECT_EQ(255, DibPalette(dib)[255].rgbRed);
    dib.Clear(0);
    dib.SetPaletteIndex(7, 10, 200, 30);
    dib.SetPaletteIndex(256, 1, 1, 1); // out of range: ignored
    dib.SetPixelIndex(2, 1, 7);
    dib.SetPixelIndex(6, 1, 7); // outside: ignored
    EXPECT_EQ(7, dib.GetBits()[1 * 8 + 2]); // row 1 from the top of three is block row 1
    EXPECT_EQ(0, dib.GetBits()[1 * 8 + 3]);

    MemSurface m(20, 20);
    dib.Draw(m.dc.GetSafeHdc(), 5, 5);
    EXPECT_EQ(m.At(7, 6), RGB(10, 200, 30));
    EXPECT_EQ(m.At(5, 5), RGB(0, 0, 0));
    // Blending half way to white moves every entry.
    dib.BlendPalette(RGB(255, 255, 255), 50);
    EXPECT_EQ(132, DibPalette(dib)[7].rgbRed);

    CODDib copy;
    ASSERT_TRUE(copy.Clone(dib));
    EXPECT_EQ(7, copy.GetBits()[1 * 8 + 2]);
    EXPECT_EQ(DibPalette(dib)[7].rgbGreen, DibPalette(copy)[7].rgbGreen);

    std::string path = TempSkinFolder() + "dib.bmp";
    ASSERT_TRUE(dib.WriteBMP(path.c_str()));
    HBITMAP back = static_cast<HBITMAP>(::LoadImageA(NULL, path.c_str(), IMAGE_BITMAP, 0, 0,
                                                     LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    ASSERT_NE(nullptr, back);
    BITMAP bm = {};
    ::GetObject(back, sizeof(bm), &bm);
    EXPECT_EQ(6, bm.bmWidth);
    EXPECT_EQ(3, bm.bmHeight);
    EXPECT_EQ(8, bm.bmBitsPixel);
    ::DeleteObject(back);
    EXPECT_FALSE(dib.WriteBMP(""));
}
