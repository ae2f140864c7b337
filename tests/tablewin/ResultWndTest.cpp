// The result window from a fixture result message: the winner, the laid-out hand, the
// scoring items and total, the countdown that posts the ready command once, and result
// messages that lie.
#include "afxwin.h"

#include <objidl.h>
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>

#include "StandIns.h"
#include "WindowFixture.h"
#include "support/LogCapture.h"
#include "support/ScreenLook.h"
#include "table/GameTheme.h"
#include "table/ImageDraw.h"
#include "rules/MahJongPlayer.h"
#include "table/MahjongClient.h"
#include "windows/ResultWnd.h"

using namespace tablewin;

namespace
{

class ResultWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, TestTheme());
        ASSERT_TRUE(owner.CreateOwner());
        wf.frame.mainWindow = owner.m_hWnd;
        wf.frame.fanList = {Fan(7, 6), Fan(12, 1), Fan(3, 16), Fan(21, 1)};
        result = new CResultWnd(&owner);
        ASSERT_TRUE(result->CreateWnd());
    }
    void TearDown() override
    {
        delete result;
        owner.DestroyWindow();
    }
    static FanItem Fan(int id, int points)
    {
        FanItem f = {};
        f.nFan = id;
        f.nPoints = points;
        return f;
    }
    // The window's own one-second timer is stopped: on a loaded machine a real second can pass
    // inside a test, and its tick would count down once more than the ticks the test sends.
    void ShowWithoutItsClock(const std::vector<BYTE>& msg)
    {
        result->ShowResult(msg.data(), msg.size());
        ::KillTimer(result->m_hWnd, 1);
    }
    void Tick(int n)
    {
        for (int i = 0; i < n; ++i)
            result->SendMessage(WM_TIMER, 1, 0);
        Pump();
    }
    WindowFrame wf;
    COwnerWnd owner;
    CResultWnd* result = nullptr;
};

TEST_F(ResultWindow, ShowsTheWinnersHandFansAndTotal)
{
    std::vector<BYTE> msg = ResultFixture(1);
    result->ShowResult(msg.data(), msg.size());
    EXPECT_TRUE(result->IsWindowVisible());
    EXPECT_EQ(1, result->GetWinner());
    ASSERT_EQ(1, wf.frame.Count("GetFanList"));
    EXPECT_EQ(24, wf.frame.Last("GetFanList").args[0]);
    EXPECT_EQ(4u, result->GetFans().size());
    EXPECT_EQ(24, result->GetTotal());
    EXPECT_EQ(30, result->GetCountdown());

    // Five groups: the exposed chow first, the concealed ones in face order (4, 6, 9), the
    // pair last; the kong's fourth stone rides above its middle stone.
    const std::vector<TilePlace>& tiles = result->GetTiles();
    ASSERT_EQ(15u, tiles.size());
    std::vector<int> ranks;
    for (const TilePlace& t : tiles)
        ranks.push_back((t.code >> 4) & 0xF);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 4, 4, 4, 4, 5, 6, 7, 8, 8, 8, 3, 3}), ranks);
    EXPECT_EQ(9, tiles[3].view); // concealed kong
    EXPECT_EQ(19, tiles[6].view);
    EXPECT_EQ(tiles[4].x, tiles[6].x);
    EXPECT_LT(tiles[6].y, tiles[4].y);
    EXPECT_EQ(tiles[1].x - tiles[0].x, tiles[0].width);
    EXPECT_EQ(tiles[3].x - tiles[2].x, tiles[0].width + 4); // the gap between groups
    EXPECT_EQ(0x071, result->GetWinningTile().code);

    Pump();
    result->UpdateWindow();
    // The small tiles are on the screen where they were laid out.
    EXPECT_EQ(RGB(250, 248, 235), ScreenPixel(result, tiles[0].x + 2, tiles[0].y + 3));
    SaveWindowShot(result, "result");
}

TEST_F(ResultWindow, CountdownPostsTheReadyCommandOnceThroughTheTickSeam)
{
    std::vector<BYTE> msg = ResultFixture(0);
    ShowWithoutItsClock(msg);
    Tick(29);
    EXPECT_EQ(1, result->GetCountdown());
    EXPECT_TRUE(owner.commands.empty());
    Tick(1);
    EXPECT_EQ((std::vector<UINT>{ID_FRAME_READY}), owner.commands);
    EXPECT_FALSE(result->IsCounting());
    Tick(3); // a late tick posts nothing more
    EXPECT_EQ(1u, owner.commands.size());
    EXPECT_TRUE(result->IsWindowVisible()); // the frame hides it

    // Pressing the button at 17 posts at once.
    owner.commands.clear();
    ShowWithoutItsClock(msg);
    Tick(13);
    EXPECT_EQ(17, result->GetCountdown());
    result->SendMessage(WM_COMMAND, ID_RESULT_START, 0);
    Pump();
    EXPECT_EQ((std::vector<UINT>{ID_FRAME_READY}), owner.commands);
    Tick(20);
    EXPECT_EQ(1u, owner.commands.size());
}

// The window's shape comes from the background picture. It is set when the window is
// shown, not rebuilt at every redraw: a shape change moves the window's frame (it sends
// WM_WINDOWPOSCHANGING), which a countdown second must not do.
namespace
{
HWND g_watched = NULL;
int g_posChanges = 0;
LRESULT CALLBACK WatchPos(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && m->hwnd == g_watched && m->message == WM_WINDOWPOSCHANGING)
        ++g_posChanges;
    return ::CallNextHookEx(NULL, code, wParam, lParam);
}
} // namespace

TEST_F(ResultWindow, TheShapeIsSetOncePerPictureNotAtEachRedraw)
{
    std::vector<BYTE> msg = ResultFixture(1);
    ShowWithoutItsClock(msg);
    Pump();
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, ::GetWindowRgn(result->m_hWnd, rgn)); // shaped
    RECT box;
    ::GetRgnBox(rgn, &box);
    ::DeleteObject(rgn);
    g_watched = result->m_hWnd;
    g_posChanges = 0;
    HHOOK hook = ::SetWindowsHookExA(WH_CALLWNDPROC, WatchPos, NULL, ::GetCurrentThreadId());
    ASSERT_NE(nullptr, hook);
    Tick(5);
    EXPECT_EQ(25, result->GetCountdown());
    EXPECT_EQ(0, g_posChanges);
    // A new theme may bring a new picture: the shape is built again.
    result->ApplyTheme(TestTheme());
    EXPECT_EQ(1, g_posChanges);
    ::UnhookWindowsHookEx(hook);
    rgn = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, ::GetWindowRgn(result->m_hWnd, rgn));
    RECT again;
    ::GetRgnBox(rgn, &again);
    ::DeleteObject(rgn);
    EXPECT_TRUE(::EqualRect(&box, &again));
}

TEST_F(ResultWindow, AnOnlookerSeesTheStartButtonDisabled)
{
    wf.frame.lookOn = TRUE;
    std::vector<BYTE> msg = ResultFixture(2);
    result->ShowResult(msg.data(), msg.size());
    CWnd* start = result->GetDlgItem(ID_RESULT_START);
    ASSERT_NE(nullptr, start);
    EXPECT_FALSE(start->IsWindowEnabled());
}

TEST_F(ResultWindow, DrawsAndTies)
{
    // The no-winner flag: no fans, no tiles, total 0 even in kind 6.
    wf.frame.gameKind = 6;
    std::vector<BYTE> draw = ResultFixture(1);
    int32_t one = 1;
    memcpy(&draw[8], &one, 4);
    result->ShowResult(draw.data(), draw.size());
    EXPECT_EQ(-1, result->GetWinner());
    EXPECT_TRUE(result->GetFans().empty());
    EXPECT_TRUE(result->GetTiles().empty());
    EXPECT_EQ(0, result->GetTotal());
    Pump();
    SaveWindowShot(result, "result-draw");

    // Two chairs with the same highest points: the earlier chair's hand.
    wf.frame.gameKind = 3;
    std::vector<BYTE> tie = ResultFixture(2);
    *WinOf(tie, 1) = *WinOf(tie, 2);
    result->ShowResult(tie.data(), tie.size());
    EXPECT_EQ(1, result->GetWinner());
}

TEST_F(ResultWindow, TotalsByGameKind)
{
    struct Case
    {
        int kind;
        int flowers;
        int bonus;
        long long total;
    } cases[] = {
        {3, 0, 0, 24},                  // the sum
        {4, 0, 0, 20},                  // the sum of points - 1
        {6, 0, 0, 6 * 1 * 16 * 1},      // the product
        {5, 3, 1, 24 * 2 * 3},          // doubled by the bonus, times the flowers
        {5, 2147483647, 1, 1000000000}, // lying flower count: bounded
    };
    for (const Case& c : cases)
    {
        wf.frame.gameKind = c.kind;
        std::vector<BYTE> msg = ResultFixture(1);
        WinOf(msg, 1)->nFlowerPoints = c.flowers;
        WinOf(msg, 1)->nMode5Mark = c.bonus;
        result->ShowResult(msg.data(), msg.size());
        EXPECT_EQ(c.total, result->GetTotal()) << "kind " << c.kind;
    }
}

TEST_F(ResultWindow, LyingResultMessagesAreClampedNeverFollowed)
{
    struct Case
    {
        const char* what;
        size_t length; // bytes received
        int userCount;
        int groups;
        int exposed;
        int kind;
        int noWinner;
        const char* log; // expected log text, or NULL
    } cases[] = {
        {"short message", 100, 4, 5, 1, 0, 0, "short result of 100 bytes"},
        {"empty message", 0, 4, 5, 1, 0, 0, "short result of 0 bytes"},
        {"huge group count", 3644, 4, 100000, 1, 0, 0, NULL},
        {"negative counts", 3644, 4, -3, -9, 0, 0, NULL},
        {"exposed above groups", 3644, 4, 2, 50, 9, 0, NULL},
        {"user count 7", 3644, 7, 5, 1, 0, 0, NULL},
        {"user count -1", 3644, -1, 5, 1, 0, 0, "no chair holds points"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        wf.frame.userCount = c.userCount;
        std::vector<BYTE> msg = ResultFixture(3);
        WinInfo* w = WinOf(msg, 3);
        w->nGroupCount = c.groups;
        w->nDeclaredMelds = c.exposed;
        w->nKind = c.kind;
        for (StoneInfo& s : w->stones)
            s.nCode = 0x7FFFFFFF; // no tile
        result->ShowResult(msg.data(), c.length);
        EXPECT_LE(result->GetTiles().size(), static_cast<size_t>(SMALL_TILE_MAX));
        EXPECT_LE(result->GetWinner(), 3);
        EXPECT_EQ(30, result->GetCountdown());
        if (c.log)
            EXPECT_TRUE(log.Contains(c.log));
        Pump();
    }
    // A short message keeps only what arrived: the rest is zero.
    std::vector<BYTE> msg = ResultFixture(1);
    result->ShowResult(msg.data(), 20);
    EXPECT_EQ(0, result->InfoDword(5));
    EXPECT_EQ(0, result->InfoDword(RESULT_INFO_DWORDS - 1));
    EXPECT_EQ(-1, result->GetWinner()); // no chair holds points: a draw
}

TEST_F(ResultWindow, FanNamesComeFromTheResourceStrings)
{
    struct Case
    {
        int kind;
        DWORD rules;
        int id;
        const char* name;
    } cases[] = {{3, 0, 0, "三豪华七对"}, {3, 0, 24, "报听"}, {3, 0, 25, "二五八将"},
                 {3, 0, 28, "天听"},      {3, 0, 12, "自摸"}, {3, 0x400, 12, "暗楼"},
                 // the plain win, scored only when nothing else is (not the all-chows hand)
                 {3, 0, 22, "鸡和"},
                 {4, 0x400, 12, "自摸"}};
    for (const Case& c : cases)
    {
        wf.frame.gameKind = c.kind;
        wf.frame.ruleFlags = c.rules;
        EXPECT_STREQ(c.name, result->FanName(c.id)) << c.id;
    }
}

TEST_F(ResultWindow, AdvertisingRecordIsCutAndNeverReachesAWindowlessHost)
{
    ASSERT_TRUE(Advert().Registered());
    Advert().Clear();
    LogCapture log;
    std::vector<BYTE> huge(5000, 0);
    uint32_t id = 0x205, len = 4992;
    memcpy(&huge[0], &id, 4);
    memcpy(&huge[4], &len, 4);
    result->SetAdInfo(huge.data(), huge.size());
    EXPECT_TRUE(log.Contains("advertising record of 5000 bytes cut"));
    Pump(); // a host without a control window takes no call, from any thread
    EXPECT_TRUE(Advert().Lines().empty());
}

} // namespace

namespace
{

// The pixels of a w x h area of a 32-bit DIB section.
std::vector<COLORREF> Area(HDC dc, int x, int y, int w, int h)
{
    std::vector<COLORREF> out;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            out.push_back(::GetPixel(dc, x + i, y + j));
    return out;
}

} // namespace

TEST_F(ResultWindow, TheFramesDrawerPaintsTheThemesTilePictures)
{
    CGameTheme* theme = TestTheme();
    ASSERT_NE(nullptr, theme->m_hResultTileBody);
    ASSERT_NE(nullptr, theme->m_pResultTileFace);
    const SIZE body = BitmapSize(theme->m_hResultTileBody);
    const int w = body.cx / 2, h = body.cy;
    const COLORREF magenta = RGB(255, 0, 255);

    HDC screen = ::GetDC(NULL);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 6 * (w + 10), h + 20);
    ::ReleaseDC(NULL, screen);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    RECT all = {0, 0, 6 * (w + 10), h + 20};
    HBRUSH fill = ::CreateSolidBrush(magenta);
    ::FillRect(dc, &all, fill);
    ::DeleteObject(fill);

    // One pin, two pins, one pin as a concealed kong's stone, an invalid code, a wild one pin.
    const TilePlace tiles[] = {{0x011, 19, 5, 5, w, h, FALSE},
                               {0x021, 19, 5 + (w + 10), 5, w, h, FALSE},
                               {0x011, 9, 5 + 2 * (w + 10), 5, w, h, FALSE},
                               {0x7FF, 19, 5 + 3 * (w + 10), 5, w, h, FALSE},
                               {0x011, 19, 5 + 4 * (w + 10), 5, w, h, TRUE}};
    SmallTileDrawer previous = SetSmallTileDrawer(DrawThemeSmallTile);
    for (const TilePlace& t : tiles)
        DrawSmallTile(dc, t);
    SetSmallTileDrawer(previous);

    std::vector<std::vector<COLORREF>> faces;
    for (const TilePlace& t : tiles)
    {
        // The body covers its cell and stops at the picture's edge.
        EXPECT_NE(magenta, ::GetPixel(dc, t.x + w / 2, t.y + h / 2)) << t.code;
        EXPECT_EQ(magenta, ::GetPixel(dc, t.x + w + 2, t.y + h / 2)) << t.code;
        faces.push_back(Area(dc, t.x + 3, t.y + 3, w - 6, h - 10));
    }
    EXPECT_NE(faces[0], faces[1]) << "each face its own cell";
    EXPECT_NE(faces[0], faces[2]) << "a concealed kong's stone shows its back";
    EXPECT_NE(faces[0], faces[3]) << "an invalid code draws no face";
    EXPECT_NE(faces[2], faces[3]);
    // The wild tile: the same face inside a gold frame.
    EXPECT_EQ(RGB(255, 200, 40), ::GetPixel(dc, tiles[4].x + w / 2, tiles[4].y + 1));

    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);

    // The whole window with the theme's tiles, for a person to look at.
    previous = SetSmallTileDrawer(DrawThemeSmallTile);
    std::vector<BYTE> msg = ResultFixture(1);
    result->ShowResult(msg.data(), msg.size());
    Pump();
    result->UpdateWindow();
    SaveWindowShot(result, "result_themed");
    SetSmallTileDrawer(previous);
}

namespace
{

// A pixel of a bitmap, read the way the screen shows it.
COLORREF BitmapPixel(HBITMAP bitmap, int x, int y)
{
    HDC screen = ::GetDC(NULL);
    HDC dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(NULL, screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    COLORREF c = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return c;
}

} // namespace

// The frame grows into the large layout (and back): the theme loads that class's pictures and
// the window takes them whole: its surface, its size and its start button follow the picture.
TEST_F(ResultWindow, TheWindowFollowsTheLayoutClassesPicture)
{
    struct Case
    {
        int width, height;
        BOOL small;
    } cases[] = {{1280, 960, TRUE}, {1600, 1000, FALSE}, {1280, 960, TRUE}};
    struct Restore
    {
        ~Restore() { RelayoutTestTheme(1280, 960); }
    } restore;
    std::vector<BYTE> msg = ResultFixture(1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        ASSERT_TRUE(RelayoutTestTheme(c.width, c.height));
        CGameTheme* theme = TestTheme();
        wf.frame.mainWndSmall = c.small;
        result->ApplyTheme(theme); // what the frame's re-skin does after the resize
        result->ShowResult(msg.data(), msg.size());
        // Where the whole window is on the screen (the lower right is busy with other tests).
        result->SetWindowPos(NULL, 560, 260, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Pump();
        result->UpdateWindow();
        const SIZE bg = BitmapSize(theme->m_hResultWnd);
        CRect rc;
        result->GetWindowRect(&rc);
        EXPECT_EQ(bg.cx, rc.Width());
        EXPECT_EQ(bg.cy, rc.Height());
        // The picture reaches the window's right and bottom edges (inside the rounded corner).
        for (POINT p : {POINT{bg.cx - 25, bg.cy - 25}, POINT{bg.cx - 8, bg.cy / 2},
                        POINT{bg.cx / 3, bg.cy - 6}})
            EXPECT_EQ(BitmapPixel(theme->m_hResultWnd, p.x, p.y), ScreenPixel(result, p.x, p.y))
                << p.x << "," << p.y;
        // The start button: centred, a few pixels above the bottom edge.
        CWnd* start = result->GetDlgItem(ID_RESULT_START);
        ASSERT_NE(nullptr, start);
        CRect b;
        start->GetWindowRect(&b);
        result->ScreenToClient(&b);
        const SIZE strip = BitmapSize(theme->m_hResultBtnStart);
        EXPECT_EQ((bg.cx - strip.cx / 4) / 2, b.left);
        EXPECT_EQ(bg.cy - (c.small ? 3 : 8), b.bottom);
        SaveWindowShot(result, c.small ? "result-small-class" : "result-large-class");
    }
}

// ---- what the Part's pictures and the advertisement rest on, as the screen shows them -------

namespace
{

// The share of the picture's opaque pixels that the screen shows at (x, y) of the window.
double PictureMatch(const screenlook::Shot& shot, Gdiplus::Bitmap* picture, int x, int y)
{
    int opaque = 0, same = 0;
    const int w = static_cast<int>(picture->GetWidth()), h = static_cast<int>(picture->GetHeight());
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
        {
            Gdiplus::Color c;
            picture->GetPixel(i, j, &c);
            if (c.GetA() != 255 || x + i >= shot.width || y + j >= shot.height)
                continue;
            ++opaque;
            const COLORREF s = shot.At(x + i, y + j);
            if (abs(GetRValue(s) - c.GetR()) <= 8 && abs(GetGValue(s) - c.GetG()) <= 8 &&
                abs(GetBValue(s) - c.GetB()) <= 8)
                ++same;
        }
    return opaque ? static_cast<double>(same) / opaque : 0.0;
}

} // namespace

// How the hand was won, by the winner's flags: the banker's first-turn win (0x20) first, else
// the first-turn self-drawn win (0x40), else any other win; the picture shown is the one of
// the flag and no other.
TEST_F(ResultWindow, TheWinTypePictureFollowsTheWinnersFlags)
{
    CGameTheme* theme = TestTheme();
    const struct
    {
        int flags;
        int picture;
    } cases[] = {{WINF_BANKER_FIRST, 0},
                 {WINF_FIRST_SELF, 1},
                 {WINF_BANKER_FIRST | WINF_FIRST_SELF, 0},
                 {WINF_SELF_DRAWN | WINF_FIRST_SELF, 1},
                 {WINF_SELF_DRAWN, 2},
                 {0, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flags);
        std::vector<BYTE> msg = ResultFixture(2);
        WinOf(msg, 2)->nFlags = c.flags;
        ShowWithoutItsClock(msg);
        result->SetWindowPos(NULL, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Pump();
        const screenlook::Shot shot = screenlook::TakeShot(result->m_hWnd);
        double match[3];
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_NE(nullptr, theme->m_pResultText[i]);
            match[i] = PictureMatch(shot, theme->m_pResultText[i], theme->m_rcWinMode.left,
                                    theme->m_rcWinMode.top);
        }
        EXPECT_GT(match[c.picture], 0.97) << "picture " << c.picture << " is not shown whole";
        for (int i = 0; i < 3; ++i)
            if (i != c.picture)
                EXPECT_LT(match[i], match[c.picture] - 0.02) << "picture " << i << " shows";
        // The winning tile stands after the picture.
        EXPECT_EQ(theme->m_rcWinMode.left + (int)theme->m_pResultText[c.picture]->GetWidth() + 5,
                  result->GetWinningTile().x);
    }
}

// The banner under the title: at (36, 38) in the large layout and (17, 36) in the small one,
// 466 x 59 of its picture however large the picture is.
TEST_F(ResultWindow, TheBannerIsDrawnAtItsLayoutsPlaceIn466By59)
{
    CGameTheme* theme = TestTheme();
    const HBITMAP banner = theme->m_hResultDefault;
    ASSERT_NE(nullptr, banner);
    // A banner picture larger than its place, in one colour.
    const COLORREF green = RGB(20, 200, 40);
    HDC screen = ::GetDC(NULL);
    HBITMAP large = ::CreateCompatibleBitmap(screen, 520, 90);
    HDC mem = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(mem, large);
    FillSolid(mem, 0, 0, 520, 90, green);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    ::ReleaseDC(NULL, screen);
    theme->m_hResultDefault = large;
    const struct
    {
        BOOL small;
        int x, y;
    } cases[] = {{FALSE, 36, 38}, {TRUE, 17, 36}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.small ? "small" : "large");
        wf.frame.mainWndSmall = c.small;
        std::vector<BYTE> msg = ResultFixture(0);
        ShowWithoutItsClock(msg);
        result->SetWindowPos(NULL, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Pump();
        const screenlook::Shot shot = screenlook::TakeShot(result->m_hWnd);
        RECT inside = {c.x, c.y, c.x + 466, c.y + 59};
        EXPECT_EQ(466 * 59, screenlook::CountColour(shot, green, &inside));
        RECT right = {c.x + 466, c.y, c.x + 520, c.y + 59};
        RECT below = {c.x, c.y + 59, c.x + 466, c.y + 90};
        RECT before = {c.x - 4, c.y - 4, c.x, c.y + 59};
        EXPECT_EQ(0, screenlook::CountColour(shot, green, &right));
        EXPECT_EQ(0, screenlook::CountColour(shot, green, &below));
        EXPECT_EQ(0, screenlook::CountColour(shot, green, &before));
    }
    theme->m_hResultDefault = banner;
    ::DeleteObject(large);
    wf.frame.mainWndSmall = FALSE;
}

namespace
{

std::mutex g_adLock;
std::vector<std::string> g_adPages;
bool g_adThrows = false;

void SeeAdPage(const char* page)
{
    bool throws;
    {
        std::lock_guard<std::mutex> hold(g_adLock);
        g_adPages.push_back(page ? page : "(null)");
        throws = g_adThrows;
    }
    if (throws)
        throw std::runtime_error("the advertising control failed");
}

size_t AdPages()
{
    std::lock_guard<std::mutex> hold(g_adLock);
    return g_adPages.size();
}

// The advertising record 0x205 of slot 5 whose page (text 3) names the winner by %1 and %2.
std::vector<BYTE> AdRecord()
{
    const std::string page = "http://ads.example/win?u=%1&s=%2";
    std::vector<BYTE> r(8 + 28 + page.size(), 0);
    const uint32_t id = 0x205, len = static_cast<uint32_t>(r.size() - 8), slot = 5;
    memcpy(&r[0], &id, 4);
    memcpy(&r[4], &len, 4);
    memcpy(&r[8], &slot, 4);
    r[8 + 24 + 2] = static_cast<BYTE>(page.size());
    memcpy(&r[8 + 28], page.data(), page.size());
    return r;
}

} // namespace

// The advertisement after a hand: the advertising thread gets the page with the winner's name
// and the winner's own second name; a draw names nobody; a result in which no chair holds
// points asks for nothing; and whatever the control throws on that thread ends there.
TEST_F(ResultWindow, TheAdvertisingThreadGetsTheWinnersNamesAndSwallowsWhatTheControlThrows)
{
    CMahJongClient game;
    MahJongInitParam p = {};
    p.nGameKind = 3;
    p.nPlayers = 4;
    p.nTileSet = 0x7F;
    ASSERT_TRUE(game.InitInstance(&p));
    wf.frame.mahJongObj = &game;
    wf.frame.playerNames[1] = "winner1";
    strcpy(game.GetPlayer(1)->m_szSecondName, "alias1");
    strcpy(game.GetPlayer(0)->m_szSecondName, "alias0");
    const ResultAdHook previous = SetResultAdHook(SeeAdPage);
    {
        std::lock_guard<std::mutex> hold(g_adLock);
        g_adPages.clear();
        g_adThrows = false;
    }
    const std::vector<BYTE> ad = AdRecord();
    auto waitPages = [](size_t n)
    {
        const DWORD start = ::GetTickCount();
        while (AdPages() < n && ::GetTickCount() - start < 30000)
        {
            Pump();
            ::Sleep(5);
        }
        return AdPages();
    };
    // Nobody holds points: no request. Then chair 1's win: its name and its second name.
    std::vector<BYTE> nobody = ResultFixture(1);
    for (int i = 0; i < 4; ++i)
        WinOf(nobody, i)->nPoints = -1;
    ShowWithoutItsClock(nobody);
    result->SetAdInfo(ad.data(), ad.size());
    ShowWithoutItsClock(ResultFixture(1));
    result->SetAdInfo(ad.data(), ad.size());
    ASSERT_EQ(1u, waitPages(1));
    // A draw: the names are empty.
    std::vector<BYTE> draw = ResultFixture(0);
    memset(&draw[8], 0xFF, 4); // the no-winner flag
    for (int i = 0; i < 4; ++i)
        WinOf(draw, i)->nPoints = -1;
    ShowWithoutItsClock(draw);
    result->SetAdInfo(ad.data(), ad.size());
    ASSERT_EQ(2u, waitPages(2));
    // The control throws on the thread: the table goes on, and so does the next request.
    {
        std::lock_guard<std::mutex> hold(g_adLock);
        g_adThrows = true;
    }
    ShowWithoutItsClock(ResultFixture(1));
    result->SetAdInfo(ad.data(), ad.size());
    ASSERT_EQ(3u, waitPages(3));
    {
        std::lock_guard<std::mutex> hold(g_adLock);
        g_adThrows = false;
    }
    result->SetAdInfo(ad.data(), ad.size());
    ASSERT_EQ(4u, waitPages(4));
    {
        std::lock_guard<std::mutex> hold(g_adLock);
        EXPECT_EQ((std::vector<std::string>{
                      "http://ads.example/win?u=winner1&s=alias1",
                      "http://ads.example/win?u=&s=", "http://ads.example/win?u=winner1&s=alias1",
                      "http://ads.example/win?u=winner1&s=alias1"}),
                  g_adPages);
    }
    SetResultAdHook(previous);
    wf.frame.mahJongObj = nullptr;
    wf.frame.playerNames[1] = "south";
}
