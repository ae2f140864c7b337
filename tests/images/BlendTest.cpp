// Memory bitmap: blends, tint and grey, scaling, turns, rotation and regions.
#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "core/image/HMMemBitmap.h"

using namespace fx;

namespace
{

// Blends a red channel s over d with opacity a, once as the first pixel of a pair (2 x 1) and
// once as the single last pixel of an odd row (1 x 1); returns the two results.
std::pair<int, int> BlendRed(int s, int d, int a, bool transparentCall = false)
{
    int out[2];
    for (int form = 0; form < 2; ++form)
    {
        int w = form == 0 ? 2 : 1;
        CHMMemBitmap src, dst;
        src.Create(w, 1);
        dst.Create(w, 1);
        FillMem(src, P565(s, 0, 0));
        FillMem(dst, P565(d, 0, 0));
        if (transparentCall)
            dst.BlendTransparent(&src, NULL, 0, 0, a);
        else
            dst.Blend(&src, NULL, 0, 0, a);
        out[form] = (dst.GetPixel565(0, 0) >> 11) & 31;
    }
    return {out[0], out[1]};
}

} // namespace

TEST(Blend, PairAndSingleRoundingTable)
{
    struct
    {
        int a, s, d, pair, single;
    } cases[] = {
        {0, 31, 0, 0, 0}, // a = 0 leaves the destination
        {0, 0, 31, 31, 31},
        {255, 31, 0, 31, 30}, // the two forms differ
        {255, 0, 31, 0, 0},
        {128, 31, 0, 15, 15}, // multiples of 4 agree
        {3, 0, 31, 31, 30},
        {256 + 128, 31, 0, 15, 15}, // only the low 8 bits of the opacity count
        {64, 20, 10, 12, 12},
    };
    for (auto& c : cases)
    {
        auto r = BlendRed(c.s, c.d, c.a);
        EXPECT_EQ(c.pair, r.first) << "a=" << c.a << " s=" << c.s << " d=" << c.d;
        EXPECT_EQ(c.single, r.second) << "a=" << c.a << " s=" << c.s << " d=" << c.d;
        // without key the transparent blend is the same blend
        auto t = BlendRed(c.s, c.d, c.a, true);
        EXPECT_EQ(r, t);
    }
    // Green has 6 bits and stays within 0..63.
    CHMMemBitmap src, dst;
    src.Create(2, 1);
    dst.Create(2, 1);
    FillMem(src, P565(0, 63, 0));
    FillMem(dst, 0);
    dst.Blend(&src, NULL, 0, 0, 255);
    EXPECT_EQ(P565(0, 63, 0), dst.GetPixel565(0, 0));
}

TEST(Blend, TransparentPairWithOneKeyPixelBlendsTheOtherAlone)
{
    CHMMemBitmap src, dst;
    src.Create(4, 1);
    dst.Create(4, 1);
    WORD key = P565(31, 0, 31);
    FillMem(src, P565(31, 0, 0));
    src.FillRect(1, 0, 1, 1, key);
    src.FillRect(2, 0, 2, 1, key);
    src.SetTransparentColor565(key);
    FillMem(dst, 0);
    EXPECT_TRUE(dst.BlendTransparent(&src, NULL, 0, 0, 255));
    EXPECT_EQ(P565(30, 0, 0), dst.GetPixel565(0, 0)); // single form
    EXPECT_EQ(0, dst.GetPixel565(1, 0));
    EXPECT_EQ(0, dst.GetPixel565(2, 0));
    EXPECT_EQ(0, dst.GetPixel565(3, 0));
}

TEST(Blend, AlphaMapAndAdditiveBlends)
{
    CHMMemBitmap src, dst, white, black;
    src.Create(4, 4);
    dst.Create(4, 4);
    white.Create(4, 4);
    black.Create(4, 4);
    FillMem(white, 0xFFFF);
    FillMem(black, 0);
    FillMem(src, P565(31, 10, 0));
    FillMem(dst, P565(0, 40, 31));
    EXPECT_TRUE(dst.BlendWithAlphaMap(&white, &src, NULL, 0, 0));
    // brighter source channel: one less; darker: the source's value
    EXPECT_EQ(P565(30, 10, 0), dst.GetPixel565(2, 2));
    FillMem(dst, P565(0, 40, 31));
    EXPECT_TRUE(dst.BlendWithAlphaMap(&black, &src, NULL, 0, 0));
    EXPECT_EQ(P565(0, 40, 31), dst.GetPixel565(2, 2));

    // An alpha image smaller than the source limits the blend to what it covers.
    CHMMemBitmap small;
    small.Create(2, 2);
    FillMem(small, 0xFFFF);
    FillMem(dst, 0);
    EXPECT_TRUE(dst.BlendWithAlphaMap(&small, &src, NULL, 0, 0));
    EXPECT_EQ(P565(30, 9, 0), dst.GetPixel565(1, 1)); // both brighter than black: one less
    EXPECT_EQ(0, dst.GetPixel565(2, 1));
    EXPECT_EQ(0, dst.GetPixel565(1, 2));
    EXPECT_FALSE(dst.BlendWithAlphaMap(NULL, &src, NULL, 0, 0));

    FillMem(src, 0xFFFF);
    FillMem(dst, P565(3, 4, 5));
    EXPECT_TRUE(dst.AddSaturate(&src, NULL, 0, 0));
    EXPECT_EQ(0xFFFF, dst.GetPixel565(3, 3));
    FillMem(src, P565(20, 40, 20));
    FillMem(dst, P565(20, 40, 20));
    EXPECT_TRUE(dst.AddScaled(&src, NULL, 0, 0, 0));
    EXPECT_EQ(P565(20, 40, 20), dst.GetPixel565(0, 0));
    EXPECT_TRUE(dst.AddScaled(&src, NULL, 0, 0, 128));
    EXPECT_EQ(P565(30, 60, 30), dst.GetPixel565(0, 0));
    src.FillRect(0, 0, 1, 1, 0x1234);
    src.SetTransparentTopLeft();
    FillMem(dst, 0);
    EXPECT_TRUE(dst.AddSaturateTransparent(&src, NULL, 0, 0));
    EXPECT_EQ(0, dst.GetPixel565(0, 0));
    EXPECT_EQ(P565(20, 40, 20), dst.GetPixel565(1, 0));
}

TEST(Blend, TintAndGrey)
{
    CHMMemBitmap b;
    b.Create(3, 1);
    WORD key = P565(31, 0, 31);
    FillMem(b, 0);
    b.FillRect(1, 0, 1, 1, key);
    b.SetTransparentColor565(key);
    EXPECT_TRUE(b.Tint(RGB(255, 255, 255), NULL, 255, TRUE));
    EXPECT_EQ(P565(30, 62, 30), b.GetPixel565(0, 0)); // single form beside a key pixel
    EXPECT_EQ(key, b.GetPixel565(1, 0));
    EXPECT_EQ(P565(30, 62, 30), b.GetPixel565(2, 0)); // last pixel of an odd row
    FillMem(b, 0);
    b.Tint(RGB(255, 255, 255), NULL, 255, FALSE);
    EXPECT_EQ(P565(31, 63, 31), b.GetPixel565(0, 0)); // pair form

    FillMem(b, 0xFFFF);
    EXPECT_TRUE(b.MakeGrey(NULL));
    EXPECT_EQ(P565(23, 46, 23), b.GetPixel565(1, 0));
    CHMMemBitmap empty;
    EXPECT_FALSE(empty.MakeGrey(NULL));
    EXPECT_FALSE(empty.Tint(0, NULL, 10, FALSE));
}

TEST(Blend, StretchFromScalesAndEqualSizesCopy)
{
    CHMMemBitmap src, dst;
    src.Create(2, 2);
    src.FillRect(0, 0, 1, 1, 1);
    src.FillRect(1, 0, 1, 1, 2);
    src.FillRect(0, 1, 1, 1, 3);
    src.FillRect(1, 1, 1, 1, 4);
    dst.Create(4, 4);
    FillMem(dst, 0);
    EXPECT_TRUE(dst.StretchFrom(&src, NULL, NULL));
    EXPECT_EQ(1, dst.GetPixel565(1, 1));
    EXPECT_EQ(2, dst.GetPixel565(2, 0));
    EXPECT_EQ(4, dst.GetPixel565(3, 3));
    RECT d = {1, 1, 3, 3};
    FillMem(dst, 0);
    EXPECT_TRUE(dst.StretchFrom(&src, NULL, &d));
    EXPECT_EQ(1, dst.GetPixel565(1, 1));
    EXPECT_EQ(4, dst.GetPixel565(2, 2));
    EXPECT_EQ(0, dst.GetPixel565(0, 0));
    RECT empty = {0, 0, 0, 0};
    EXPECT_FALSE(dst.StretchFrom(&src, &empty, NULL));

    // Equal sizes with an origin and a clip rectangle: the origin moves the picture once, the
    // clip rectangle limits the copy.
    FillMem(dst, 0);
    dst.SetOrigin(1, 1);
    RECT clip = {0, 0, 2, 4};
    dst.SetClipRect(&clip);
    RECT same = {0, 0, 2, 2};
    EXPECT_TRUE(dst.StretchFrom(&src, NULL, &same));
    EXPECT_EQ(1, dst.GetPixel565(1, 1));
    EXPECT_EQ(3, dst.GetPixel565(1, 2));
    EXPECT_EQ(0, dst.GetPixel565(2, 1)); // outside the clip rectangle
    EXPECT_EQ(0, dst.GetPixel565(2, 2));
    EXPECT_EQ(0, dst.GetPixel565(3, 3)); // not offset twice
}

TEST(Blend, ASourceThatIsTheDestinationIsReadBeforeItIsWritten)
{
    // Pixels 1..16 row by row; a half turn of the bitmap onto itself and a blend of it onto
    // itself one row down must read every source pixel before it is overwritten.
    CHMMemBitmap b;
    ASSERT_TRUE(b.Create(4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            b.FillRect(x, y, 1, 1, (WORD)(1 + y * 4 + x));
    EXPECT_TRUE(b.RotateHalf(&b, NULL, 0, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(16 - (y * 4 + x), b.GetPixel565(x, y)) << x << "," << y;
    const int red[4] = {1, 2, 4, 8};
    for (int y = 0; y < 4; ++y)
        b.FillRect(0, y, 4, 1, P565(red[y], 0, 0));
    EXPECT_TRUE(b.AddSaturate(&b, NULL, 0, 1)); // each row gains the one above it as it was
    const int want[4] = {1, 3, 6, 12};
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(P565(want[y], 0, 0), b.GetPixel565(2, y)) << y;
}

namespace
{

void Numbered(CHMMemBitmap& b, int w, int h)
{
    b.Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.FillRect(x, y, 1, 1, (WORD)(1 + x + 16 * y));
}

bool Same(const CHMMemBitmap& a, const CHMMemBitmap& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.GetPixel565(x, y) != b.GetPixel565(x, y))
                return false;
    return true;
}

} // namespace

TEST(Turns, QuarterTurnsMirrorsAndRotationByQuarters)
{
    CHMMemBitmap src;
    Numbered(src, 3, 2); // 1 2 3 / 17 18 19
    CHMMemBitmap left, right;
    left.Create(2, 3);
    right.Create(2, 3);
    EXPECT_TRUE(left.RotateQuarterLeft(&src, NULL, 0, 0));
    // anticlockwise: the right column becomes the top row
    EXPECT_EQ(3, left.GetPixel565(0, 0));
    EXPECT_EQ(19, left.GetPixel565(1, 0));
    EXPECT_EQ(1, left.GetPixel565(0, 2));
    EXPECT_TRUE(right.RotateQuarterRight(&src, NULL, 0, 0));
    // clockwise: the left column read bottom to top becomes the top row
    EXPECT_EQ(17, right.GetPixel565(0, 0));
    EXPECT_EQ(1, right.GetPixel565(1, 0));
    EXPECT_EQ(19, right.GetPixel565(0, 2));

    CHMMemBitmap half, mirror, flip;
    half.Create(3, 2);
    mirror.Create(3, 2);
    flip.Create(3, 2);
    half.RotateHalf(&src, NULL, 0, 0);
    mirror.MirrorHorizontal(&src, NULL, 0, 0);
    flip.FlipVertical(&src, NULL, 0, 0);
    EXPECT_EQ(19, half.GetPixel565(0, 0));
    EXPECT_EQ(3, mirror.GetPixel565(0, 0));
    EXPECT_EQ(17, flip.GetPixel565(0, 0));

    // Rotate by 90 is the quarter turn left, by -90 the quarter turn right, by 360 a copy.
    CHMMemBitmap r90, r270, r360;
    r90.Create(2, 3);
    r270.Create(2, 3);
    r360.Create(3, 2);
    EXPECT_TRUE(r90.Rotate(90, &src, NULL, 0, 0, 0));
    EXPECT_TRUE(r270.Rotate(-90, &src, NULL, 0, 0, 0));
    EXPECT_TRUE(r360.Rotate(360, &src, NULL, 0, 0, 0));
    EXPECT_TRUE(Same(r90, left));
    EXPECT_TRUE(Same(r270, right));
    EXPECT_TRUE(Same(r360, src));

    EXPECT_EQ((40u << 16) | 30u, GetRotatedSize(0, 40, 30));
    EXPECT_EQ((30u << 16) | 40u, GetRotatedSize(90, 40, 30));
    EXPECT_EQ((40u << 16) | 30u, GetRotatedSize(-180, 40, 30));
}

TEST(Turns, ShearRotationStaysInsideAndKeepsTheMiddle)
{
    CHMMemBitmap src;
    src.Create(21, 21);
    FillMem(src, P565(10, 20, 30));
    UINT size = GetRotatedSize(30, 21, 21);
    int W = size >> 16, H = size & 0xFFFF;
    EXPECT_GT(W, 21);
    CHMMemBitmap dst;
    dst.Create(W, H);
    FillMem(dst, 0);
    EXPECT_TRUE(dst.Rotate(30, &src, NULL, 0, 0, RGB(0, 0, 0)));
    EXPECT_EQ(P565(10, 20, 30), dst.GetPixel565(W / 2, H / 2));
    EXPECT_EQ(0, dst.GetPixel565(0, 0)); // a corner stays background
    // Written partly outside the destination: only inside pixels change.
    CHMMemBitmap small;
    small.Create(5, 5);
    EXPECT_TRUE(small.Rotate(-20, &src, NULL, -10, -10, RGB(0, 0, 0)));
    EXPECT_TRUE(small.RotateByShear(-40, &src, NULL, 3, 3, RGB(255, 0, 0)));
    POINT p = {0, 0};
    RECT r = {0, 0, 21, 21};
    MapRotatedPoint(0, &r, &p);
    EXPECT_EQ(0, p.x);
    EXPECT_EQ(0, p.y);
}

namespace
{

HBITMAP BitmapOf(const CHMMemBitmap& b)
{
    return const_cast<CHMMemBitmap&>(b).CreateHBitmap();
}

int RectCount(HRGN rgn)
{
    DWORD n = GetRegionData(rgn, 0, NULL);
    std::vector<BYTE> buf(n);
    GetRegionData(rgn, n, (RGNDATA*)buf.data());
    return (int)((RGNDATA*)buf.data())->rdh.nCount;
}

} // namespace

TEST(Regions, KeyRunsBecomeRectangles)
{
    WORD key = P565(31, 0, 31);
    CHMMemBitmap all;
    all.Create(10, 10);
    FillMem(all, key);
    HBITMAP h = BitmapOf(all);
    EXPECT_EQ(nullptr, CreateRgnFromBitmap(h, RGB(255, 0, 255)));
    EXPECT_EQ(nullptr, CreateRgnFromBitmapAt(h, -1, -1));
    DeleteObject(h);

    CHMMemBitmap one;
    one.Create(1, 1);
    FillMem(one, 0);
    h = BitmapOf(one);
    HRGN r = CreateRgnFromBitmap(h, RGB(255, 0, 255));
    ASSERT_NE(nullptr, r);
    RECT box;
    GetRgnBox(r, &box);
    RECT want = {0, 0, 1, 1};
    EXPECT_TRUE(EqualRect(&want, &box));
    DeleteObject(r);
    DeleteObject(h);

    // 801 separate runs: two batches, combined.
    CHMMemBitmap runs;
    runs.Create(2 * 801, 1);
    FillMem(runs, key);
    for (int i = 0; i < 801; ++i)
        runs.FillRect(2 * i + 1, 0, 1, 1, 0);
    h = BitmapOf(runs);
    r = CreateRgnFromBitmapAt(h, 0, 0);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(801, RectCount(r));
    EXPECT_TRUE(PtInRegion(r, 1601, 0));
    EXPECT_FALSE(PtInRegion(r, 1600, 0));
    DeleteObject(r);
    r = BitmapToRgn(h, -1, 0); // last column is a run pixel: the key pixels become the region
    ASSERT_NE(nullptr, r);
    EXPECT_TRUE(PtInRegion(r, 0, 0));
    EXPECT_FALSE(PtInRegion(r, 1, 0));
    DeleteObject(r);
    DeleteObject(h);
    EXPECT_EQ(nullptr, CreateRgnFromBitmap(NULL, 0));
}
