// The progress control's range, position, text and snake mode, and the block painter.
#include <gtest/gtest.h>

#include "OdTestSupport.h"
#include "odctrl/ODCtrl.h"
#include "odctrl/ODProgressCtrl.h"

using namespace odtest;

namespace
{
// A progress bar of 200 by 20 pixels on a visible host window. The bar is declared after the host,
// so it is destroyed first, while its parent still exists.
struct Host
{
    CHostWnd host;
    CODProgressCtrl bar;
    void Create()
    {
        ASSERT_TRUE(host.CreateHost());
        RECT r = {10, 10, 210, 30};
        ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, r, &host, 5));
    }
    void Paint()
    {
        // UpdateWindow has the invalidated bar paint at once, so no message pump is needed.
        bar.Invalidate(TRUE);
        bar.UpdateWindow();
    }
};
} // namespace

TEST(ODProgressTest, RangeAndPositionAreKeptInBounds)
{
    InitSkin(0);
    Host h;
    h.Create();
    int lo = -1, hi = -1;
    // Reversed bounds are swapped, so the range reads back as 0 to 100.
    h.bar.SetRange(100, 0);
    h.bar.GetRange(&lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    // SetPos returns the previous position, here 0, while the new one is clamped to the upper
    // bound.
    EXPECT_EQ(h.bar.SetPos(150), 0);
    EXPECT_EQ(h.bar.GetPos(), 100);
    h.bar.SetPos(-5);
    EXPECT_EQ(h.bar.GetPos(), 0);

    // Bounds cut to 16 bits, and equal bounds: nothing divides by zero, nothing is filled.
    struct Case
    {
        // Only the low 16 bits of a bound survive: 65536 becomes 0, and 70000 becomes 70000 -
        // 65536 = 4464. The negative bound -10 keeps its sign.
        int lower, upper, expectLo, expectHi;
    } cases[] = {{0, 65536, 0, 0}, {-10, 70000, -10, 4464}, {7, 7, 7, 7}};
    for (const Case& c : cases)
    {
        h.bar.SetRange32(c.lower, c.upper);
        h.bar.GetRange(&lo, &hi);
        EXPECT_EQ(lo, c.expectLo);
        EXPECT_EQ(hi, c.expectHi);
        h.bar.SetPos(3);
        for (int mode = 0; mode < 4; ++mode)
        {
            h.bar.SetPrgMode(mode);
            h.Paint();
        }
        // Holds for the first and third cases, where the range is empty. The fraction is then 0,
        // and the percent text stays empty as it does at position zero.
        if (lo == hi)
        {
            EXPECT_EQ(h.bar.GetFraction(), 0.0);
            EXPECT_STREQ(h.bar.BuildText(ODPB_PERCENT), "");
        }
    }
}

TEST(ODProgressTest, TextShowsPositionOrPercentOnlyAboveZero)
{
    InitSkin(0);
    Host h;
    h.Create();
    // With a range of 0 to 200, position 100 reads as 50% in percent mode but as 100 in position
    // mode. A caption is joined to the value by " : ", and stands alone when the position is zero.
    h.bar.SetRange(0, 200);
    struct Case
    {
        int pos;
        DWORD mode;
        const char* text;
        const char* expected;
    } cases[] = {
        {0, ODPB_PERCENT, "", ""},
        {100, ODPB_PERCENT, "", "50%"},
        {100, ODPB_POSITION, "", "100"},
        {100, 0x300, "", ""},
        {100, ODPB_PERCENT, "下载", "下载 : 50%"},
        {0, ODPB_PERCENT, "等待", "等待"},
    };
    for (const Case& c : cases)
    {
        h.bar.SetPos(c.pos);
        h.bar.SetText(c.text);
        EXPECT_STREQ(h.bar.BuildText(c.mode), c.expected) << c.pos << " " << c.mode;
    }
}

TEST(ODProgressTest, SnakeRunsToTheEndAndTurns)
{
    InitSkin(0);
    Host h;
    h.Create();
    h.bar.ModifyBarStyle(0, ODPB_SNAKE);
    h.bar.SetRange(0, 100);
    h.bar.SetStep(10);
    // Ten steps of 10 bring the head to 100 with the tail at 60, so the snake is 40 long.
    for (int i = 0; i < 10; ++i)
        h.bar.StepIt();
    EXPECT_EQ(h.bar.GetPos(), 100);
    EXPECT_EQ(h.bar.GetSnakeStart(), 60);
    // The head now waits at the end while the tail catches up, one step at a time, until both
    // stand at 100.
    const int starts[] = {70, 80, 90, 100};
    for (int s : starts)
    {
        h.bar.StepIt();
        EXPECT_EQ(h.bar.GetPos(), 100);
        EXPECT_EQ(h.bar.GetSnakeStart(), s);
    }
    EXPECT_EQ(h.bar.GetBarStyle() & ODPB_REVERSE, 0u);
    // The fifteenth step turns the snake round: the reverse bit is set, and the run starts again
    // with the tail at 0 and the head at 10.
    h.bar.StepIt();
    EXPECT_EQ(h.bar.GetPos(), 10);
    EXPECT_EQ(h.bar.GetSnakeStart(), 0);
    EXPECT_NE(h.bar.GetBarStyle() & ODPB_REVERSE, 0u);
    h.Paint();
}

TEST(ODProgressSkinTest, BlocksAreLitAndPlacedAsTheFractionSays)
{
    CODProgressSkin s;
    s.SetBlockCount(10);
    s.SetBlockSpace(1);
    RECT r = {0, 0, 105, 10};
    RECT b;
    // Blocks 9 pixels wide with a space of 1 stand 10 apart, so block 9 covers 90 up to 99.
    s.GetBlockRect(&r, 9, 9, 10, &b);
    EXPECT_EQ(b.left, 90);
    EXPECT_EQ(b.right, 99);
    s.SetReverse(TRUE);
    // In reverse the blocks count from the other end, so block 0 takes the place block 9 had.
    s.GetBlockRect(&r, 0, 9, 10, &b);
    EXPECT_EQ(b.left, 90);
    s.SetReverse(FALSE);
    SIZE ideal;
    s.GetIdealSize(&ideal, &r);
    // Ten blocks of 9 plus the nine spaces between them make 99; the last block has no space after
    // it.
    EXPECT_EQ(ideal.cx, 99);

    // 20 blocks of 10 pixels (space 0): BlockFill 0 lights only the tenth at one half.
    HDC screen = ::GetDC(NULL);
    HDC mem = ::CreateCompatibleDC(screen);
    // Made from the screen DC, because a new memory DC holds a monochrome bitmap and a bitmap
    // compatible with it would lose the colours.
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 200, 10);
    ::ReleaseDC(NULL, screen);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    // The wrapper from FromHandle does not own the handle, so the DC is deleted explicitly at the
    // end, after the old bitmap has been selected back.
    CDC* dc = CDC::FromHandle(mem);
    s.SetBlockCount(20);
    s.SetBlockSpace(0);
    s.SetColor(RGB(10, 10, 10), 0);
    s.SetColor(RGB(100, 100, 100), 1);
    s.SetColor(RGB(20, 20, 20), 2);
    s.SetColor(RGB(250, 200, 0), 3);
    s.SetBlockFill(0);
    RECT rr = {0, 0, 200, 10};
    s.Draw(dc, &rr, 0.5f);
    // Pixel 95 lies in the tenth block (90 to 99) and shows colour 3; pixel 85 lies in the block
    // before it and shows the unlit colour 1.
    EXPECT_EQ(dc->GetPixel(95, 5), RGB(250, 200, 0));
    EXPECT_EQ(dc->GetPixel(85, 5), RGB(100, 100, 100));
    // BlockFill 1 at 0.625: twelve lit, the thirteenth filled 5 pixels inside its inset.
    s.SetBlockFill(1);
    // 0.625 is exact in binary, so 20 x 0.625 gives 12.5 without rounding. The thirteenth block
    // starts at 120, which puts 121 in its filled half and 127 beyond it.
    s.Draw(dc, &rr, 0.625f);
    EXPECT_EQ(dc->GetPixel(115, 5), RGB(250, 200, 0));
    EXPECT_EQ(dc->GetPixel(121, 5), RGB(250, 200, 0));
    EXPECT_EQ(dc->GetPixel(127, 5), RGB(100, 100, 100));
    // No blocks at all: nothing drawn, nothing divided by zero.
    s.SetBlockCount(0);
    // Repainted first, so that pixels left from the previous drawing cannot pass for a result of
    // this one.
    dc->FillSolidRect(&rr, RGB(1, 2, 3));
    s.Draw(dc, &rr, 0.5f);
    EXPECT_EQ(dc->GetPixel(50, 5), RGB(1, 2, 3));
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
}

TEST(ODProgressTest, TooltipShowsTheValueInTheLibraryTip)
{
    InitSkin(0);
    Host h;
    h.Create();
    h.bar.SetPos(40);
    h.bar.EnableTip();
    CODTooltip& tip = h.bar.GetTooltip();
    ASSERT_NE(tip.GetSafeHwnd(), nullptr);
    EXPECT_EQ(::GetPropA(tip.GetSafeHwnd(), "ODToolTip"), reinterpret_cast<HANDLE>(0x1008));
    // A short initial delay lets the tip appear soon after the mouse move, which is only posted
    // here and gets handled inside PumpUntil.
    tip.SetDelayTime(TTDT_INITIAL, 10);
    PostMouse(&h.bar, WM_MOUSEMOVE, 50, 10);
    // The tip shows when its delay timer fires.
    ASSERT_TRUE(PumpUntil([&] { return tip.IsWindowVisible() != FALSE; }, 60000));
    EXPECT_NE(tip.GetCurrentTip().text.Find("40"), -1) << tip.GetCurrentTip().text;
    // The value follows the position.
    h.bar.SetPos(75);
    // No messages are pumped between SetPos and this query, so the tool's text has to be current
    // without waiting for a timer or a paint.
    ODTooltipInfo info;
    ASSERT_TRUE(tip.GetTool(0, &info));
    EXPECT_NE(info.text.Find("75"), -1) << info.text;
}
