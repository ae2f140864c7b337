// The table layout calculation: golden tables of every computed record at three frame sizes,
// seats inside the play area, tile hit boxes apart, and the claim-choice button positions.
#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ThemeTestSupport.h"
#include "support/PlayArea.h"
#include "table/GameTheme.h"

namespace
{
std::string R(const RECT& r)
{
    char buf[64];
    snprintf(buf, sizeof(buf), "%d,%d,%d,%d", (int)r.left, (int)r.top, (int)r.right, (int)r.bottom);
    return buf;
}

std::string P(const POINT& p)
{
    char buf[32];
    snprintf(buf, sizeof(buf), "%d,%d", (int)p.x, (int)p.y);
    return buf;
}

// Every record the layout calculation computes, as text tables.
std::string Dump(const CGameTheme& t)
{
    std::ostringstream o;
    o << "frame " << t.m_nWindowWidth << "x" << t.m_nWindowHeight << "\n\n";
    o << "| record | value |\n|---|---|\n";
    o << "| play area | " << R(PlayAreaOf(t)) << " |\n";
    o << "| bottom bar | " << R(t.m_rcBottomBar) << " |\n";
    o << "| rule pane | " << R(t.m_rcMiniHelp) << " |\n";
    o << "| pane text | " << R(t.m_rcPaneText) << " |\n";
    o << "| table centre | " << R(t.m_rcTableCentre) << " |\n";
    o << "| timer back | " << R(t.m_rcTimerBack) << " |\n";
    o << "| timer digits | " << R(t.m_rcTimerDigits) << " |\n";
    o << "| round wind | " << R(t.m_rcRoundWind) << " |\n";
    for (int k = 0; k < 4; ++k)
        o << "| round wind mark " << k << " | " << R(t.m_rcRoundWindMark[k]) << " |\n";
    o << "| multiple score window | " << R(t.m_sMultipleScore.m_rcWnd) << " |\n";
    for (int k = 0; k < 5; ++k)
        o << "| multiple score button " << k << " | " << R(t.m_sMultipleScore.m_rcBtn[k]) << " |\n";
    o << "| multiple score countdown | " << R(t.m_sMultipleScore.m_rcCountdown) << " |\n";
    o << "| multiple score text | " << P(t.m_sMultipleScore.m_ptText) << " |\n";
    o << "| multiple score marker offset | " << R(t.m_sMultipleScore.m_rcMarkOffset) << " |\n";
    o << "| result bitmap | " << t.m_nResultBmpWidth << "x" << t.m_nResultBmpHeight << " |\n";
    o << "| result offsets | ";
    for (int k = 0; k < 5; ++k)
        o << t.m_nResultOffset[k] << (k < 4 ? "," : " |\n");
    for (int k = 0; k < 16; ++k)
        o << "| main button " << k << " | " << R(t.m_rcMainButton[k]) << " |\n";
    for (int k = 0; k < 15; ++k)
        o << "| show group " << k << " | " << P(t.m_ptShowGroup[k]) << " |\n";
    o << "| sound window | " << P(t.m_sThemeSound.m_ptWnd) << " |\n";

    o << "\n| seat record | left (0) | top (1) | right (2) | bottom (3) |\n|---|---|---|---|---|\n";
    auto row = [&](const char* name, auto get)
    {
        o << "| " << name << " |";
        for (int s = 0; s < 4; ++s)
            o << " " << get(s) << " |";
        o << "\n";
    };
    row("avatar", [&](int s) { return R(t.m_rcAvatar[s]); });
    row("seat strip", [&](int s) { return R(t.m_rcSeatStrip[s]); });
    row("wall", [&](int s) { return R(t.m_rcWall[s]); });
    row("hand", [&](int s) { return P(t.m_ptHand[s]); });
    row("meld", [&](int s) { return P(t.m_ptMeld[s]); });
    row("discard", [&](int s) { return R(t.m_rcDiscard[s]); });
    row("flower area", [&](int s) { return R(t.m_rcFlowerArea[s]); });
    row("discard shadow", [&](int s) { return R(t.m_rcDiscardTileShadow[s]); });
    row("state icon", [&](int s) { return R(t.m_rcState[s]); });
    row("player state", [&](int s) { return R(t.m_rcPlayerState[s]); });
    row("show point", [&](int s) { return P(t.m_ptShowTail[s][0]); });
    row("tail point", [&](int s) { return P(t.m_ptShowTail[s][1]); });
    row("tip point", [&](int s) { return P(t.m_sThemeSound.m_ptTip[s]); });
    for (int k = 0; k < 11; ++k)
    {
        std::string name = "cartoon " + std::to_string(k);
        row(name.c_str(), [&](int s) { return P(t.m_ptCartoon[s][k]); });
    }
    o << "\n| tile view | cx | cy | edge | face cell |\n|---|---|---|---|---|\n";
    for (int v = 0; v < THEME_TILE_VIEWS; ++v)
        o << "| " << v << " | " << t.m_sTileSize[v].cx << " | " << t.m_sTileSize[v].cy << " | "
          << t.m_sTileSize[v].edge << " | " << t.m_sFaceCell[v].cx << "x" << t.m_sFaceCell[v].cy
          << " |\n";
    return o.str();
}

// The text of a golden file without carriage returns.
std::string ReadText(const std::string& path)
{
    std::string out;
    for (char c : ReadFileText(path))
        if (c != '\r')
            out += c;
    return out;
}

struct FrameSize
{
    int w, h;
};
const FrameSize kSizes[] = {{1024, 743}, {1240, 960}, {1280, 1024}};

bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::string Text(const RECT& r)
{
    return "{" + R(r) + "}";
}
} // namespace

TEST(TableLayout, GoldenTablesOfEveryComputedRecord)
{
    ThemeWorkDir dir;
    ThemeFrame frame;
    for (const FrameSize& s : kSizes)
    {
        CGameTheme theme;
        ASSERT_TRUE(theme.LoadTheme(NULL, s.w, s.h));
        std::string dump = Dump(theme);
        char name[64];
        snprintf(name, sizeof(name), "%s\\layout_%dx%d.md", PEXA_THEME_GOLDEN_DIR, s.w, s.h);
        // The source folder is a path of the build machine: under Wine it lies on drive Z.
        std::string path = name[0] == '/' ? std::string("Z:") + name : std::string(name);
        for (char& c : path)
            if (c == '/')
                c = '\\';
        if (getenv("PEXA_UPDATE_GOLDEN"))
        {
            FILE* f = fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr) << path;
            fwrite(dump.data(), 1, dump.size(), f);
            fclose(f);
            continue;
        }
        std::string golden = ReadText(path);
        ASSERT_FALSE(golden.empty())
            << "no golden table " << path << " (PEXA_UPDATE_GOLDEN=1 writes it)";
        EXPECT_EQ(dump, golden) << s.w << "x" << s.h;
    }
}

TEST(TableLayout, SeatRecordsLieInsideThePlayArea)
{
    ThemeWorkDir dir;
    ThemeFrame frame;
    for (const FrameSize& s : kSizes)
    {
        CGameTheme theme;
        ASSERT_TRUE(theme.LoadTheme(NULL, s.w, s.h));
        const RECT area = PlayAreaOf(theme);
        for (int seat = 0; seat < 4; ++seat)
        {
            struct Named
            {
                const char* name;
                RECT rc;
            } records[] = {{"avatar", theme.m_rcAvatar[seat]},
                           {"wall", theme.m_rcWall[seat]},
                           {"discard", theme.m_rcDiscard[seat]},
                           {"flower area", theme.m_rcFlowerArea[seat]},
                           {"discard shadow", theme.m_rcDiscardTileShadow[seat]},
                           {"state icon", theme.m_rcState[seat]},
                           {"player state", theme.m_rcPlayerState[seat]}};
            for (const Named& r : records)
                EXPECT_TRUE(Inside(r.rc, area))
                    << s.w << "x" << s.h << " seat " << seat << " " << r.name << " " << Text(r.rc)
                    << " outside " << Text(area);
            // The hand row: 14 standing tiles from the origin.
            const TileSize& t = theme.m_sTileSize[seat];
            POINT h = theme.m_ptHand[seat];
            RECT hand;
            if (seat == 0)
                hand = RECT{h.x, h.y + 10, h.x + t.cx, h.y + 13 * t.edge + 15 + 10 + t.cy};
            else if (seat == 1)
                hand = RECT{h.x - 13 * (t.cx - 1) - 5, h.y, h.x + t.cx, h.y + t.cy};
            else if (seat == 2)
                hand = RECT{h.x, h.y - 13 * t.edge - 15 - 10, h.x + t.cx, h.y - 10 + t.cy};
            else
                hand = RECT{h.x, h.y, h.x + 13 * (t.cx - 1) + 5 + t.cx, h.y + t.cy};
            EXPECT_TRUE(Inside(hand, area))
                << s.w << "x" << s.h << " seat " << seat << " hand " << Text(hand);
        }
        // The walls close the table centre, and the clock stands inside it.
        EXPECT_LT(theme.m_rcTableCentre.left, theme.m_rcTableCentre.right);
        EXPECT_LT(theme.m_rcTableCentre.top, theme.m_rcTableCentre.bottom);
        EXPECT_TRUE(Inside(theme.m_rcTimerBack, theme.m_rcTableCentre)) << s.w;
        EXPECT_EQ(theme.m_rcRoundWind.left, s.w - 199);
    }
}

TEST(TableLayout, SmallAndLargeConstants)
{
    ThemeWorkDir dir;
    ThemeFrame frame;
    struct Case
    {
        int w, h, handDy, margin;
    } cases[] = {{1024, 743, 14, 128}, {1280, 1024, 17, 214}, {1240, 960, 17, 214}};
    for (const Case& c : cases)
    {
        CGameTheme theme;
        ASSERT_TRUE(theme.LoadTheme(NULL, c.w, c.h));
        const RECT a = PlayAreaOf(theme);
        EXPECT_EQ(theme.m_ptHand[1].y, a.top + c.handDy) << c.w;
        // The control buttons end where the right wall's margin begins.
        int cw = (int)theme.m_pCtrlButBack->GetWidth();
        EXPECT_EQ(theme.m_rcMainButton[3].left + cw,
                  a.right - c.margin - theme.m_sTileSize[14].cx - theme.m_sTileSize[2].cx + 10)
            << c.w;
        EXPECT_EQ(theme.m_rcWall[0].left, a.left + theme.m_sTileSize[0].cx + c.margin) << c.w;
    }
    // 1240 x 960: large layout constants with small images.
    CGameTheme mixed;
    ASSERT_TRUE(mixed.LoadTheme(NULL, 1240, 960));
    EXPECT_EQ(mixed.m_sTileSize[3].cx, 44);
    EXPECT_EQ(mixed.m_sTileSize[3].edge, 25);
}

// The local player's hand and melds, placed as the client player places them: the hit boxes
// of neighbouring tiles (each tile's step along the row) never overlap, with 0 to 4 melds.
TEST(TableLayout, LocalHandAndMeldHitBoxesDoNotOverlap)
{
    ThemeWorkDir dir;
    ThemeFrame frame;
    for (const FrameSize& s : kSizes)
    {
        CGameTheme theme;
        ASSERT_TRUE(theme.LoadTheme(NULL, s.w, s.h));
        const TileSize& stand = theme.m_sTileSize[3];
        const TileSize& lie = theme.m_sTileSize[7];
        const int N = 14;
        for (int melds = 0; melds <= 4; ++melds)
        {
            std::vector<RECT> boxes;
            POINT m = theme.m_ptMeld[3];
            for (int k = 0; k < melds; ++k)
                for (int pos = 0; pos < 3; ++pos)
                {
                    int x = m.x + (3 * lie.cx + 5) * k + lie.cx * pos;
                    boxes.push_back(RECT{x, m.y, x + lie.cx, m.y + lie.cy});
                }
            int handTiles = 14 - 3 * melds;
            POINT h = theme.m_ptHand[3];
            for (int slot = 0; slot < handTiles; ++slot)
            {
                int k = N - slot - 1;
                int x = h.x + k * (stand.cx - 1) + (slot == 0 ? 5 : 0);
                boxes.push_back(RECT{x, h.y, x + stand.cx - 1, h.y + stand.cy});
            }
            for (size_t i = 0; i < boxes.size(); ++i)
                for (size_t j = i + 1; j < boxes.size(); ++j)
                {
                    RECT out;
                    EXPECT_FALSE(IntersectRect(&out, &boxes[i], &boxes[j]))
                        << s.w << "x" << s.h << " melds " << melds << ": " << Text(boxes[i])
                        << " and " << Text(boxes[j]);
                }
            for (const RECT& b : boxes)
                EXPECT_TRUE(Inside(b, PlayAreaOf(theme))) << Text(b);
        }
        // The control buttons stand above the hand.
        EXPECT_LE(theme.m_rcMainButton[1].bottom, theme.m_ptHand[3].y);
    }
}

TEST(TableLayout, ClaimChoiceButtonPositions)
{
    ThemeWorkDir dir;
    ThemeFrame frame;
    CGameTheme theme;
    ASSERT_TRUE(theme.LoadTheme(NULL, 1024, 743));
    int w = (int)theme.m_pShowGroup->GetWidth(), h = (int)theme.m_pShowGroup->GetHeight();
    BITMAP bm;
    GetObject(theme.m_hGamePane[4], sizeof(bm), &bm);
    int g = bm.bmWidth;
    int X = theme.m_rcMainButton[1].left - 10, Y = theme.m_ptHand[3].y;

    POINT* p = theme.GetButtonPositions(1);
    EXPECT_EQ(p[0].x, X - w - g - 5);
    EXPECT_EQ(p[0].y, Y - h);

    p = theme.GetButtonPositions(5);
    int x0 = X - 3 * w - g - 5;
    POINT expected[5] = {{x0, Y - h},
                         {x0 + w + 5, Y - h},
                         {x0 + 2 * w + 5, Y - h},
                         {x0, Y - 2 * h - 2},
                         {x0 + w + 5, Y - 2 * h - 2}};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(p[i].x, expected[i].x) << i;
        EXPECT_EQ(p[i].y, expected[i].y) << i;
    }

    // More than fifteen: fifteen are placed and the rest is logged.
    LogCapture log;
    p = theme.GetButtonPositions(40);
    EXPECT_TRUE(HasLogLine(log, "【CGameTheme::GetButtonPositions】40 buttons asked, 15 placed"));
    EXPECT_EQ(p[14].x, x0 + 2 * w + 5);
    EXPECT_EQ(p[14].y, Y - h - 4 * (h + 2));
    EXPECT_EQ(theme.GetButtonPositions(-3), theme.m_ptShowGroup);
}

namespace
{
// Where a seat's tiles lie: its hand row (14 slots, the drawn-tile slot apart) and each tile
// of four melds, from the layout's origins as the client player places them.
std::vector<RECT> SeatTiles(const CGameTheme& t, int seat)
{
    std::vector<RECT> out;
    const TileSize& s = t.m_sTileSize[seat];
    const TileSize& m = t.m_sTileSize[seat + 4];
    const POINT h = t.m_ptHand[seat], o = t.m_ptMeld[seat];
    if (seat == 0)
        out.push_back(RECT{h.x, h.y + 10, h.x + s.cx, h.y + 13 * s.edge + 15 + 10 + s.cy});
    else if (seat == 1)
        out.push_back(RECT{h.x - 13 * (s.cx - 1) - 5, h.y, h.x + s.cx, h.y + s.cy});
    else if (seat == 2)
        out.push_back(RECT{h.x, h.y - 13 * s.edge - 15 - 10, h.x + s.cx, h.y - 10 + s.cy});
    else
        out.push_back(RECT{h.x, h.y, h.x + 13 * (s.cx - 1) + 5 + s.cx, h.y + s.cy});
    for (int k = 0; k < 4; ++k)
        for (int pos = 0; pos < 4; ++pos)
        {
            int x = o.x, y = o.y;
            const int W = m.cx, H = m.cy, E = m.edge;
            switch (seat)
            {
            case 0: y += (3 * H + 3 - 2 * E) * k + (pos < 3 ? (H - E) * pos : H - 2 * E); break;
            case 1:
                x += -3 * (W + 1) * k + (pos < 3 ? (2 - pos) * W : W);
                y -= pos < 3 ? 0 : E;
                break;
            case 2: y += -(3 * H + 3 - 2 * E) * k + (pos < 3 ? (H - E) * (2 - pos) : H - 2 * E); break;
            default:
                x += (3 * W + 5) * k + (pos < 3 ? W * pos : W);
                y -= pos < 3 ? 0 : E;
                break;
            }
            out.push_back(RECT{x, y, x + W, y + H});
        }
    return out;
}

bool Overlap(const RECT& a, const RECT& b)
{
    RECT out;
    return IntersectRect(&out, &a, &b) != 0;
}

// Where a cartoon strip draws within its frame: the box round every pixel that shows in any of
// its frames.
RECT DrawnPart(Gdiplus::Bitmap* strip, int frames)
{
    RECT box = {0, 0, 0, 0};
    const int w = (int)strip->GetWidth(), h = (int)strip->GetHeight();
    if (frames <= 0 || w / frames <= 0)
        return box;
    const int cell = w / frames;
    Gdiplus::Rect all(0, 0, w, h);
    Gdiplus::BitmapData data;
    if (strip->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) !=
        Gdiplus::Ok)
        return box;
    int left = cell, top = h, right = 0, bottom = 0;
    for (int y = 0; y < h; ++y)
    {
        const BYTE* row = (const BYTE*)data.Scan0 + y * data.Stride;
        for (int x = 0; x < cell * frames; ++x)
            if (row[4 * x + 3] > 16)
            {
                const int cx = x % cell;
                left = std::min(left, cx), right = std::max(right, cx + 1);
                top = std::min(top, y), bottom = std::max(bottom, y + 1);
            }
    }
    strip->UnlockBits(&data);
    if (left < right)
        box = {left, top, right, bottom};
    return box;
}
} // namespace

// The hand tiles paint over the seat panels: the top and the local portraits, centred on their
// own hand rows (the top one at the row's top, the local one at the row's bottom), would be
// hidden under them, the local one wholly. They stand on the table clear of every seat's tiles.
TEST(TableLayout, PortraitsAndCartoonsStayInSight)
{
    ThemeWorkDir dir;
    ThemeFrame frame;
    for (const FrameSize& s : kSizes)
    {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        CGameTheme t;
        ASSERT_TRUE(t.LoadTheme(NULL, s.w, s.h));
        // What covers the table: hand rows, melds, walls (with the upper layer's rise) and
        // rivers of every seat.
        std::vector<std::pair<std::string, RECT>> tiles;
        for (int seat = 0; seat < 4; ++seat)
        {
            for (const RECT& r : SeatTiles(t, seat))
                tiles.push_back({"seat " + std::to_string(seat) + " hand/meld", r});
            RECT wall = t.m_rcWall[seat];
            wall.top -= t.m_sTileSize[12 + seat].edge;
            tiles.push_back({"seat " + std::to_string(seat) + " wall", wall});
            tiles.push_back({"seat " + std::to_string(seat) + " river", t.m_rcDiscard[seat]});
        }
        for (int seat : {1, 3})
        {
            const RECT& A = t.m_rcAvatar[seat];
            EXPECT_TRUE(Inside(A, PlayAreaOf(t))) << "seat " << seat << " portrait " << Text(A);
            for (const auto& c : tiles)
                EXPECT_FALSE(Overlap(A, c.second))
                    << "seat " << seat << " portrait " << Text(A) << " under " << c.first << " "
                    << Text(c.second);
        }
        // The seats' cartoons are seen: the drawing of each picture that plays at a point
        // (cartoons 1-3 at the chow, pong and kong points 1-3, the win and loser cartoons at
        // point 4) lies on the table, clear of the portraits and of the turn clock, a window
        // over the table's middle. The table's points lie off the window for pictures drawn at
        // their frames' corner (the top seat's chow point 195 pixels above the table's top).
        struct Played
        {
            int point, cartoon;
            Gdiplus::Bitmap* picture;
        };
        std::vector<Played> played;
        for (int k = 1; k <= 3; ++k)
            played.push_back({k, k, t.GetCartoon(k)});
        for (int n : {0, 1, 2, 4, 8, 9})
            played.push_back({4, n, t.GetWinCartoon(n)});
        for (const Played& p : played)
        {
            ASSERT_NE(p.picture, nullptr) << p.cartoon;
            const RECT drawn = DrawnPart(p.picture, CartoonFrameCount(p.cartoon));
            ASSERT_LT(drawn.left, drawn.right) << "cartoon " << p.cartoon << " draws nothing";
            for (int seat = 0; seat < 4; ++seat)
            {
                RECT r = drawn;
                OffsetRect(&r, t.m_ptCartoon[seat][p.point].x, t.m_ptCartoon[seat][p.point].y);
                const std::string where = "cartoon " + std::to_string(p.cartoon) + " at seat " +
                                          std::to_string(seat) + " point " +
                                          std::to_string(p.point) + " " + Text(r);
                EXPECT_TRUE(Inside(r, PlayAreaOf(t))) << where;
                for (int other = 0; other < 4; ++other)
                    EXPECT_FALSE(Overlap(r, t.m_rcAvatar[other]))
                        << where << " over seat " << other << "'s portrait";
                EXPECT_FALSE(Overlap(r, t.m_rcTimerBack))
                    << where << " under the clock " << Text(t.m_rcTimerBack);
            }
        }
    }
}

// 1024 x 743 to 1240 x 960 keeps the small images but enters the large layout class: the
// table comes out as a theme loaded at 1240 x 960 lays it out, tile edges included.
TEST(TableLayout, ResizeIntoTheLargeLayoutClassTakesItsTileEdges)
{
    ThemeWorkDir dir;
    ThemeFrame frame;
    CGameTheme resized, fresh;
    ASSERT_TRUE(resized.LoadTheme(NULL, 1024, 743));
    EXPECT_EQ(23, resized.m_sTileSize[3].edge);
    ASSERT_TRUE(resized.ReLayout(1240, 960));
    EXPECT_EQ(25, resized.m_sTileSize[3].edge);
    EXPECT_EQ(12, resized.m_sTileSize[12].edge);
    ASSERT_TRUE(fresh.LoadTheme(NULL, 1240, 960));
    EXPECT_EQ(Dump(fresh), Dump(resized));
    // And back.
    ASSERT_TRUE(resized.ReLayout(1024, 743));
    EXPECT_EQ(23, resized.m_sTileSize[3].edge);
}

namespace
{
std::string SizeOf(Gdiplus::Bitmap* image)
{
    return image ? std::to_string(image->GetWidth()) + "x" + std::to_string(image->GetHeight())
                 : "none";
}

std::string SizeOf(HBITMAP bitmap)
{
    BITMAP bm;
    if (!bitmap || !GetObject(bitmap, sizeof(bm), &bm))
        return "none";
    return std::to_string(bm.bmWidth) + "x" + std::to_string(bm.bmHeight);
}

// The sizes of every picture the theme loads by size class, one line each.
std::string SizedPictures(const CGameTheme& t)
{
    std::ostringstream o;
    auto line = [&](const std::string& name, const std::string& size)
    { o << name << " " << size << "\n"; };
    line("minihelp.png", SizeOf(t.m_pMiniHelp));
    for (int i = 0; i < 4; ++i)
        line("ResultText" + std::to_string(i) + ".png", SizeOf(t.m_pResultText[i]));
    for (int i = 0; i < 3; ++i)
        line("CtrlButton" + std::to_string(i) + ".png", SizeOf(t.m_pCtrlButton[i]));
    line("CtrlButBack.png", SizeOf(t.m_pCtrlButBack));
    for (int i = 0; i < 4; ++i)
        line("Trend" + std::to_string(i) + ".png", SizeOf(t.m_pTrend[i]));
    line("showgroup.png", SizeOf(t.m_pShowGroup));
    line("calltip.png", SizeOf(t.m_pCallTip));
    line("discardtileshadow.png", SizeOf(t.m_pDiscardShadow));
    line("timerBack.png", SizeOf(t.m_pTimerBack));
    line("showgroup1.png", SizeOf(t.m_pShowGroup1));
    line("timernumber.png", SizeOf(t.m_pTimerNumber));
    for (int i = 0; i < 3; ++i)
        line("mainbutton" + std::to_string(i + 1) + ".png", SizeOf(t.m_pMainButton[i]));
    line("ResultWnd.bmp", SizeOf(t.m_hResultWnd));
    line("timer3.bmp", SizeOf(t.m_hTimer[3]));
    line("tilebodyDisAble.png", SizeOf(t.m_pTileDisAble));
    line("gaintilemarkm.png", SizeOf(t.m_pGDIGainFlag));
    line("gaintilemarkl.png", SizeOf(t.m_pGDIGainFlagSmall));
    for (int v = 0; v < THEME_TILE_VIEWS; ++v)
    {
        line("tilebody" + std::to_string(v), SizeOf(t.m_hTileBody[v]));
        line("tileface" + std::to_string(v), SizeOf(t.m_pTileFace[v]));
    }
    return o.str();
}
} // namespace

// A table maximised and restored again and again, on a screen where maximising changes the
// size class: after each step every record and every sized picture is what a table opened at
// that size has. The sound window's and the claim choices' points once moved by the bottom
// portrait's shift beside the hand row at each class change (the phrase chooser ended past the
// table's edge), and the control buttons' back kept the first class's size, so buttons 1-3
// stood apart by the other class's width.
TEST(TableLayout, EveryMaximiseAndRestoreLaysTheTableOutAsItOpensAtThatSize)
{
    ThemeWorkDir dir;
    ThemeFrame frame;
    const FrameSize small = {1024, 743};
    for (const FrameSize large : {FrameSize{1600, 1200}, FrameSize{1280, 1024}})
    {
        CGameTheme freshSmall, freshLarge, table;
        ASSERT_TRUE(freshSmall.LoadTheme(NULL, small.w, small.h));
        ASSERT_TRUE(freshLarge.LoadTheme(NULL, large.w, large.h));
        ASSERT_TRUE(table.LoadTheme(NULL, small.w, small.h));
        for (int round = 1; round <= 2; ++round)
        {
            for (const CGameTheme* fresh : {&freshLarge, &freshSmall})
            {
                const int w = fresh->m_nWindowWidth, h = fresh->m_nWindowHeight;
                ASSERT_TRUE(table.ReLayout(w, h)) << w << "x" << h << " round " << round;
                EXPECT_EQ(Dump(*fresh), Dump(table)) << w << "x" << h << " round " << round;
                EXPECT_EQ(SizedPictures(*fresh), SizedPictures(table))
                    << w << "x" << h << " round " << round;
            }
        }
        // The control buttons stand side by side on the back of their own class.
        const int cw = (int)table.m_pCtrlButBack->GetWidth();
        ASSERT_TRUE(table.ReLayout(large.w, large.h));
        EXPECT_EQ((int)freshLarge.m_pCtrlButBack->GetWidth(), (int)table.m_pCtrlButBack->GetWidth());
        EXPECT_NE(cw, (int)table.m_pCtrlButBack->GetWidth()) << "one back for both classes";
        for (int k = 1; k < 3; ++k)
            EXPECT_EQ((int)table.m_pCtrlButBack->GetWidth(),
                      table.m_rcMainButton[k + 1].left - table.m_rcMainButton[k].left)
                << large.w << "x" << large.h;
    }
}

// At every size a table takes (restored, maximised on the usual screens, the two layout
// classes with either image class): the phrase chooser, where it opens (the layout's point,
// 130 pixels further left on a small table), covers no tile of the player's hand or melds (a
// tile raised under the pointer included), nor the control buttons above the hand, nor its own
// button, and stays inside the table; and a seat's effect (a picked phrase in the caption
// picture at the seat's effect point) covers no tile of any seat's hand or melds, nor a
// portrait or a wind badge.
TEST(TableLayout, ThePhraseChooserAndTheSeatEffectsCoverNoHand)
{
    ThemeWorkDir dir;
    ThemeFrame frame;
    const FrameSize sizes[] = {{1024, 743}, {1024, 768}, {1280, 800}, {1366, 768},
                               {1240, 960}, {1280, 1024}, {1600, 1200}};
    for (const FrameSize& s : sizes)
    {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        CGameTheme t;
        ASSERT_TRUE(t.LoadTheme(NULL, s.w, s.h));
        BITMAP wnd = {}, tip = {};
        ASSERT_TRUE(GetObject(t.m_hThemeSoundWnd, sizeof(wnd), &wnd));
        ASSERT_TRUE(GetObject(t.m_hThemeSoundTip[0], sizeof(tip), &tip));
        const bool small = !(s.w >= 1240 && s.h >= 971) && (s.w < 1400 || s.h < 847);
        POINT at = t.m_sThemeSound.m_ptWnd;
        if (small)
            at.x -= 130;
        const RECT chooser = {at.x, at.y, at.x + wnd.bmWidth, at.y + wnd.bmHeight};
        EXPECT_TRUE(Inside(chooser, RECT{0, 0, s.w, s.h})) << "chooser " << Text(chooser);
        // Seat 3's hand row first (a tile of it rises under the pointer), then its melds.
        std::vector<RECT> local = SeatTiles(t, 3);
        local[0].top -= 12;
        std::vector<std::pair<std::string, RECT>> mine;
        for (const RECT& r : local)
            mine.push_back({"hand or meld", r});
        for (int k : {1, 2, 3, 13})
            mine.push_back({"main button " + std::to_string(k), t.m_rcMainButton[k]});
        for (const auto& m : mine)
            EXPECT_FALSE(Overlap(chooser, m.second))
                << "the chooser " << Text(chooser) << " covers the " << m.first << " "
                << Text(m.second);

        for (int seat = 0; seat < 4; ++seat)
        {
            const POINT p = t.m_sThemeSound.m_ptTip[seat];
            const RECT effect = {p.x, p.y, p.x + tip.bmWidth, p.y + tip.bmHeight};
            EXPECT_TRUE(Inside(effect, PlayAreaOf(t)))
                << "seat " << seat << "'s effect " << Text(effect);
            for (int other = 0; other < 4; ++other)
                for (const RECT& r : other == 3 ? local : SeatTiles(t, other))
                {
                    EXPECT_FALSE(Overlap(effect, r))
                        << "seat " << seat << "'s effect " << Text(effect) << " covers seat "
                        << other << "'s tiles " << Text(r);
                }
            // Nor a portrait or a wind badge.
            for (int other = 0; other < 4; ++other)
                for (const RECT& r : {t.m_rcAvatar[other], t.m_rcFlowerArea[other]})
                    EXPECT_FALSE(Overlap(effect, r))
                        << "seat " << seat << "'s effect " << Text(effect) << " covers seat "
                        << other << "'s portrait or wind " << Text(r);
        }
    }
}
