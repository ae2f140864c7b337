// The balloon tip: line cutting, measuring, the tail's twelve placements drawn on the screen,
// the " ..." ending, clicks and hiding.
#include <gtest/gtest.h>

#include "sound/SoundTestSupport.h"
#include "table/BalloonWnd.h"

namespace
{

const COLORREF kFill = 0xDCDCDC;

LPARAM g_spyLast = 0;
LRESULT CALLBACK SpyProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_RBUTTONUP)
        g_spyLast = lp;
    return DefWindowProcA(w, m, wp, lp);
}

TEST(BalloonText, LinesNeverSplitADoubleByteCharacter)
{
    std::string ascii(30, 'x');
    std::string lead21 = std::string(21, 'x') + "中文"; // byte 22 is a lead byte
    struct Case
    {
        std::string text;
        int n;
        int bytes;
    } cases[] = {
        {ascii, 22, 22}, {lead21, 22, 21},
        {"中文", 1, 2}, // a line keeps one whole character even when n is smaller
        {"ab", 5, 2},    {"", 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BalloonLineBytes(c.text.c_str(), (int)c.text.size(), c.n), c.bytes) << c.text;
    EXPECT_EQ(BalloonCharBoundary("a中文b", 6, 2), 1);
    EXPECT_EQ(BalloonCharBoundary("ab中文", 6, 2), 2);
    EXPECT_EQ(BalloonCharBoundary("abc", 3, -1), 0);
}

TEST(BalloonText, TailCaseByWhereThePointLies)
{
    // Box (100, 100) 150 x 60.
    struct Case
    {
        int px, py, tailCase;
    } cases[] = {
        {70, 90, 3},  // 30 left, 10 above
        {90, 70, 0},  // 10 left, 30 above
        {80, 80, 0},  // a tie goes to the top edge
        {80, 130, 4}, // left, within the height
        {60, 170, 5}, {95, 200, 6}, {170, 50, 1},   {170, 130, 7},  {170, 300, 7},
        {300, 95, 9}, {255, 40, 2}, {300, 130, 10}, {300, 170, 11}, {255, 220, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BalloonTailCase(c.px, c.py, 100, 100, 150, 60), c.tailCase)
            << c.px << "," << c.py;
}

TEST(BalloonText, WrappingAndTheShortenedLastLine)
{
    HDC dc = CreateCompatibleDC(NULL);
    HFONT font = CreateFontA(-12, 0, 0, 0, 400, 0, 0, 0, GB2312_CHARSET, 3, 2, 1, 2, "宋体");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE a;
    GetTextExtentPoint32A(dc, "a", 1, &a);
    int n = 134 / a.cx; // maximum width 150, margins 8
    BalloonStyle style = DefaultBalloonStyle();

    // Two short lines separated by a line feed stay two lines.
    BalloonMeasure m = MeasureBalloonText(dc, "ab\ncd", style);
    EXPECT_FALSE(m.singleLine);
    EXPECT_EQ(m.lines, 2);
    EXPECT_EQ(m.width, 2 * a.cx + 16);

    // A long text wraps into lines of n bytes; with a height limit the last visible line ends
    // with " ...".
    std::string text(5 * n + 3, 'w');
    m = MeasureBalloonText(dc, text.c_str(), style);
    EXPECT_EQ(m.lines, 6);
    EXPECT_EQ(m.longest, n);
    SIZE whole;
    GetTextExtentPoint32A(dc, text.c_str(), (int)text.size(), &whole);
    int bottom = 2 * (whole.cy + 2) + whole.cy - 1; // room for two lines and a bit
    std::vector<BalloonLine> lines = WrapBalloonLines(dc, text.c_str(), 0, 0, 134, bottom, 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, std::string(n, 'w'));
    EXPECT_EQ(lines[1].text, std::string(n - 4, 'w') + " ...");

    // A last line shorter than four bytes loses all of it, never more; a double-byte character
    // is never cut in half for the " ...".
    struct Case
    {
        const char* paragraph;
        const char* shown;
    } cases[] = {{"ab", " ..."}, {"a中文b", "a ..."}, {"ab中文", "ab ..."}};
    for (const Case& c : cases)
    {
        std::string t = std::string(c.paragraph) + "\nmore";
        std::vector<BalloonLine> l = WrapBalloonLines(dc, t.c_str(), 0, 0, 134, whole.cy, 2);
        ASSERT_EQ(l.size(), 1u);
        EXPECT_EQ(l[0].text, c.shown);
    }
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
}

class BalloonWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = MakeHostWindow(0, 0, 1000, 700, RGB(20, 90, 40));
        hostWnd.Attach(host);
    }
    void TearDown() override
    {
        hostWnd.Detach();
        DestroyWindow(host);
    }
    // The frame's seat balloon settings.
    void Configure(CBalloonWnd& b)
    {
        ASSERT_TRUE(b.Create(&hostWnd));
        b.SetHideDelay(0);
        b.SetTransparency(100); // probes read exact colours
        b.SetTextColour(0x282828);
        b.SetTailSize(12, 8);
        b.SetMinSize(150, 60);
        b.SetMaxSize(150, 300);
    }
    HWND host = NULL;
    CWnd hostWnd;
};

TEST_F(BalloonWindowTest, ShortTextBoxAndCornerModes)
{
    CBalloonWnd b;
    Configure(b);
    b.ShowText("hello", 200, 100, 150, 200, 3);
    EXPECT_TRUE(b.IsShown());
    EXPECT_TRUE(b.IsSingleLine());
    EXPECT_EQ(b.GetBoxSize(), CSize(150, 60));
    // Mode 3: the box's bottom-right pixel is the anchor.
    EXPECT_EQ(b.GetBoxOrigin() + b.GetBoxSize() - CSize(1, 1), CPoint(200, 100));
    // Its hide timer hides it; a move that keeps the tail's offset only moves the window.
    b.MoveTo(210, 110, 160, 210, 3);
    EXPECT_EQ(b.GetBoxOrigin() + b.GetBoxSize() - CSize(1, 1), CPoint(210, 110));
    b.SendMessage(WM_TIMER, 1, 0);
    EXPECT_FALSE(b.IsShown());
    EXPECT_TRUE(b.GetText().IsEmpty());
    b.ShowText("hello", 200, 100, 150, 200, 3);
    // A click with hide-on-click hides it.
    b.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
    EXPECT_FALSE(b.IsShown());
    EXPECT_FALSE(b.IsWindowVisible());
}

TEST_F(BalloonWindowTest, ClickWithoutHideOnClickGoesToTheOwner)
{
    SetWindowLongPtrA(host, GWLP_WNDPROC, (LONG_PTR)SpyProc);
    CBalloonWnd b;
    Configure(b);
    b.SetHideOnClick(FALSE);
    b.ShowText("hello", 100, 100, 90, 90, 0);
    b.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(7, 9));
    EXPECT_EQ(g_spyLast, MAKELPARAM(7, 9)); // in the balloon's client coordinates
    EXPECT_TRUE(b.IsShown());
}

TEST_F(BalloonWindowTest, TwelveTailCasesDrawnAndProbed)
{
    // Each balloon's box sits in a cell of a 4 x 3 grid; the tail point is placed around it so
    // that every case appears once.
    struct Spot
    {
        int dx, dy; // tail point relative to the box's top-left (box 150 x 60)
    } spots[12] = {
        {-10, -40}, {75, -40}, {160, -40}, // 0 1 2
        {-40, -10}, {-40, 30}, {-40, 70},  // 3 4 5
        {-10, 100}, {75, 100}, {160, 100}, // 6 7 8
        {190, -10}, {190, 30}, {190, 70},  // 9 10 11
    };
    CBalloonWnd balloons[12];
    for (int i = 0; i < 12; ++i)
    {
        Configure(balloons[i]);
        int bx = 60 + (i % 4) * 240, by = 70 + (i / 4) * 200;
        char text[64];
        wsprintfA(text, i == 11 ? "case %d: 一段比较长的文字，会换行显示在气泡里面。" : "case %d",
                  i);
        balloons[i].ShowText(text, bx, by, bx + spots[i].dx, by + spots[i].dy, 0);
        EXPECT_EQ(balloons[i].GetTailCase(), i);
    }
    PumpMessages(300);
    for (int i = 0; i < 12; ++i)
    {
        CBalloonWnd& b = balloons[i];
        // The balloon painted into a bitmap of the window's size, and the window's region: read
        // there, so that no other window on the shared display can cover the probes.
        CRect wr;
        b.GetWindowRect(&wr);
        HDC screen = GetDC(NULL);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, wr.Width(), wr.Height());
        ReleaseDC(NULL, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, wr.Width(), wr.Height(), BLACKNESS);
        b.Paint(dc);
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(GetWindowRgn(b.GetSafeHwnd(), region), ERROR);

        // A point inside the tail, 60 % of the way from the tip to its base's middle.
        POINT s, e;
        CSize size = b.GetBoxSize();
        BalloonTailBase(i, size.cx, size.cy, 12, 8, &s, &e);
        CPoint box = b.GetBoxOrigin() - b.GetWindowOrigin();
        CPoint tip = b.GetTailTip();
        CPoint mid(box.x + (s.x + e.x) / 2, box.y + (s.y + e.y) / 2);
        CPoint probe(tip.x + (mid.x - tip.x) * 6 / 10, tip.y + (mid.y - tip.y) * 6 / 10);
        EXPECT_TRUE(PtInRegion(region, probe.x, probe.y)) << "case " << i;
        EXPECT_EQ(GetPixel(dc, probe.x, probe.y), kFill) << "tail of case " << i;
        // Just beyond the tip the window has no pixels: the table shows through.
        CPoint outside(tip.x + (tip.x - mid.x) / 8, tip.y + (tip.y - mid.y) / 8);
        EXPECT_FALSE(PtInRegion(region, outside.x, outside.y)) << "case " << i;
        // The body's top middle is filled.
        CPoint centre = box + CSize(size.cx / 2, 4);
        EXPECT_EQ(GetPixel(dc, centre.x, centre.y), kFill) << "body of case " << i;
        DeleteObject(region);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    RECT all = {0, 0, 1000, 700};
    EXPECT_FALSE(SaveScreenPng(all, "balloon_tails").empty());
}

} // namespace
