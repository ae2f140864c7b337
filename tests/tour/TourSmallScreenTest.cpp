// The table on the small screens a player has (1024 x 768, 1366 x 768, 1280 x 800), where the
// window's own maximise button keeps the table in its small size class: after each maximise and
// restore the four control buttons beside the chat pane (music, automatic play, score, web site)
// show each its own whole picture at its new place, no piece of a neighbour drawn over it.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "../shell/ShellTestSupport.h"
#include "TourSupport.h"
#include "support/TestFiles.h"

using namespace tour;

namespace
{

enum : int
{
    kReady = 169,
    kMaximize = 179,
};
// The control buttons right of the chat pane.
const struct
{
    int id;
    const char* name;
} kControls[] = {{181, "web site"}, {182, "music"}, {183, "automatic play"}, {184, "score"}};

bool Shown(HWND w)
{
    return w && IsWindow(w) && IsWindowVisible(w);
}

// What the screen shows of a button: the pixels of its window rectangle, row by row.
struct Picture
{
    RECT at = {};
    std::vector<COLORREF> pixels;
};

Picture OnScreen(HWND button)
{
    Picture p;
    GetWindowRect(button, &p.at);
    const int w = p.at.right - p.at.left, h = p.at.bottom - p.at.top;
    if (w <= 0 || h <= 0)
        return p;
    HDC screen = GetDC(NULL);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = NULL;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    if (dib && bits)
    {
        HGDIOBJ old = SelectObject(mem, dib);
        BitBlt(mem, 0, 0, w, h, screen, p.at.left, p.at.top, SRCCOPY);
        GdiFlush();
        const DWORD* px = static_cast<const DWORD*>(bits);
        p.pixels.reserve((size_t)w * h);
        for (int i = 0; i < w * h; ++i)
            p.pixels.push_back(RGB((px[i] >> 16) & 0xff, (px[i] >> 8) & 0xff, px[i] & 0xff));
        SelectObject(mem, old);
    }
    if (dib)
        DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(NULL, screen);
    return p;
}

// Of the button's own pixels (inside its window region, where it has one), the rows in which
// the screen shows something else than the whole picture taken at the start: "" when none.
std::string Differences(HWND button, const Picture& first, const Picture& now)
{
    const int w = first.at.right - first.at.left, h = first.at.bottom - first.at.top;
    if (now.at.right - now.at.left != w || now.at.bottom - now.at.top != h ||
        now.pixels.size() != first.pixels.size())
        return "its size changed";
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    const bool shaped = GetWindowRgn(button, rgn) != ERROR;
    int own = 0, differ = 0, top = -1, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (shaped && !PtInRegion(rgn, x, y))
                continue;
            ++own;
            const size_t i = (size_t)y * w + x;
            if (ColourDistance(first.pixels[i], now.pixels[i]) > 48)
            {
                ++differ;
                if (top < 0)
                    top = y;
                bottom = y;
            }
        }
    DeleteObject(rgn);
    // A few pixels of the antialiased edge may fall on a different felt behind it.
    if (own == 0 || differ * 100 < own * 2)
        return "";
    return std::to_string(differ) + " of its " + std::to_string(own) + " pixels differ, rows " +
           std::to_string(top) + "-" + std::to_string(bottom);
}

} // namespace

TEST(TourSmallScreen, TheControlButtonsShowTheirWholePicturesAfterEachMaximiseAndRestore)
{
    TableServerOptions opt;
    opt.seed = 31;
    opt.turnSeconds = 600; // nothing is played while the table is looked at
    opt.clientTimeoutMs = 600000;
    LocalTable table(opt);
    ASSERT_TRUE(table.Start());
    ProgramOptions o;
    o.autoPlay = false;
    o.answer = -1;
    o.quiet = false; // the ready button comes once the table is set up
    Program p;
    ASSERT_TRUE(p.Start(table.port(), o));
    HWND frame = p.Frame();
    ASSERT_TRUE(frame) << p.Log();
    const std::string screen = ScreenSize();
    SCOPED_TRACE("screen " + screen);
    if (!OwnScreen().empty())
        ASSERT_EQ(OwnScreen(), screen) << "the tour's own screen";
    ASSERT_TRUE(WaitFor([&] { return Shown(GetDlgItem(frame, kReady)); }, 90000)) << p.Log();
    ASSERT_FALSE(LargeClass(frame)) << "the table opens in its small size class";

    // Each button's picture as the freshly drawn table shows it (once it stands still).
    Picture first[4];
    for (int k = 0; k < 4; ++k)
    {
        HWND b = GetDlgItem(frame, kControls[k].id);
        ASSERT_TRUE(Shown(b)) << kControls[k].name;
        WaitFor(
            [&]
            {
                const Picture before = OnScreen(b);
                Sleep(300);
                first[k] = OnScreen(b);
                return before.pixels == first[k].pixels;
            },
            20000);
        ASSERT_FALSE(first[k].pixels.empty()) << kControls[k].name;
    }
    StepShot("small-" + screen + "-open");

    for (int round = 1; round <= 2; ++round)
        for (const bool zoomed : {true, false})
        {
            const std::string step =
                std::string(zoomed ? "maximised" : "restored") + "-" + std::to_string(round);
            SCOPED_TRACE(step);
            RECT before = {};
            GetWindowRect(GetDlgItem(frame, kControls[1].id), &before);
            ASSERT_TRUE(ClickChild(frame, kMaximize));
            ASSERT_TRUE(WaitFor([&] { return (IsZoomed(frame) != 0) == zoomed; }, 60000));
            EXPECT_FALSE(LargeClass(frame)) << "the table keeps its small size class";
            // The buttons moved with the table's bottom edge.
            EXPECT_TRUE(WaitFor(
                [&]
                {
                    RECT now = {};
                    GetWindowRect(GetDlgItem(frame, kControls[1].id), &now);
                    return now.top != before.top;
                },
                30000))
                << "the music button stayed where it stood";
            for (int k = 0; k < 4; ++k)
            {
                HWND b = GetDlgItem(frame, kControls[k].id);
                std::string wrong;
                // Once the table has drawn itself at its new size, each picture is whole.
                const bool whole = WaitFor(
                    [&]
                    {
                        wrong = Differences(b, first[k], OnScreen(b));
                        return wrong.empty();
                    },
                    20000);
                EXPECT_TRUE(whole) << "the " << kControls[k].name
                                   << " button does not show its own picture: " << wrong;
            }
            StepShot("small-" + screen + "-" + step);
        }
    ASSERT_TRUE(p.Answers()) << p.Log();
}
