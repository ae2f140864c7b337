// The table view's layers as the frame sees them (seat refresh after each frame, meld choices
// and hint after the players' tiles, entries without an owner), the rule pane and the logo,
// and values from game messages that do not fit.
#include "TableHarness.h"

#include <string.h>

#include <algorithm>

#include <objidl.h>
#include <gdiplus.h>

#include "support/LogCapture.h"

using namespace tabletest;

namespace
{

Gdiplus::Bitmap* Solid(int w, int h, BYTE r, BYTE g, BYTE b)
{
    auto* image = new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB);
    Gdiplus::Graphics gr(image);
    gr.Clear(Gdiplus::Color(255, r, g, b));
    return image;
}

TEST(TableView, EachFrameAsksForTheSeatRefreshAndTheMiddleLayerEndsWithTheFramesWidgets)
{
    Harness h;
    h.StartGame();
    h.Deal({});
    h.CreateSurface();
    h.frame.Clear();
    h.view.RenderLayers(LAYER_MIDDLE, NULL);
    std::vector<std::string> names;
    for (const auto& c : h.frame.Calls())
        if (c.name != "GetTheme")
            names.push_back(c.name);
    EXPECT_EQ((std::vector<std::string>{"DrawClaimChoices", "DrawTileHint", "StartSeatRefresh"}),
              names);
    // Without a game the middle layer draws nothing of the frame's.
    h.frame.tableGame = nullptr;
    h.frame.Clear();
    h.view.RenderLayers(LAYER_MIDDLE, NULL);
    EXPECT_EQ(0, h.frame.Count("DrawClaimChoices"));
    EXPECT_EQ(1, h.frame.Count("StartSeatRefresh"));
}

TEST(TableView, AnEntryWithoutAnOwnerIsSkipped)
{
    Harness h;
    h.CreateSurface();
    AnimEntry orphan = {};
    orphan.interval = 31;
    orphan.frameCount = 5;
    h.view.Start(h.view.Add(&orphan));
    CMahjongClientTile tile(nullptr);
    tile.SetCode(0x011);
    tile.SetView(19);
    tile.SetPos(200, 200);
    AnimEntry owned = {};
    owned.interval = 31;
    owned.frameCount = 5;
    owned.callback = &tile;
    h.view.Start(h.view.Add(&owned));
    h.view.RenderLayers(LAYER_ALL, NULL);
    EXPECT_TRUE(Near(fixture::kIvory, h.Front(203, 200 + tile.m_nHeight - 6), 40));
}

TEST(TableView, RulePaneUntilTheReadyAnswerAndNeverForOnlookers)
{
    Harness h;
    h.theme.m_pMiniHelp = Solid(60, 40, 200, 0, 200);
    h.theme.CalcLayout(h.width, h.height);
    h.StartGame();
    h.CreateSurface();
    const RECT& pane = h.theme.m_rcMiniHelp;
    struct Row
    {
        int readyWord;
        BOOL lookOn;
        bool shown;
    };
    for (Row r : {Row{0, FALSE, true}, Row{1, FALSE, false}, Row{0, TRUE, false}})
    {
        h.game.chairRules[0] = r.readyWord;
        h.frame.lookOn = r.lookOn;
        h.view.RenderLayers(LAYER_ALL, NULL);
        EXPECT_EQ(r.shown, Near(RGB(200, 0, 200), h.Front(pane.left + 5, pane.top + 5)))
            << r.readyWord << " " << r.lookOn;
    }
}

TEST(TableView, TheLogoAndTailFollowTheRuleKind)
{
    Harness h;
    const COLORREF logos[4] = {RGB(250, 0, 0), RGB(0, 250, 0), RGB(0, 0, 250), RGB(250, 250, 0)};
    for (int k = 0; k < 4; ++k)
        h.theme.m_pMajongLogo[k] =
            Solid(30, 20, GetRValue(logos[k]), GetGValue(logos[k]), GetBValue(logos[k]));
    h.theme.m_pTailEnd = Solid(20, 10, 0, 250, 250);
    h.CreateSurface();
    struct Row
    {
        int kind, logo;
        bool tail;
    };
    for (Row r : {Row{6, 3, true}, Row{2, 0, false}, Row{3, 0, false}, Row{5, 2, false}})
    {
        h.StartGame(r.kind);
        h.view.RenderLayers(LAYER_ALL, NULL);
        EXPECT_TRUE(Near(logos[r.logo], h.Front(5, 30))) << r.kind;
        const RECT& box = h.theme.m_rcRoundWind;
        EXPECT_EQ(r.tail, Near(RGB(0, 250, 250), h.Front(box.left + 14, box.bottom - 24)))
            << r.kind;
    }
}

TEST(Untrusted, ValuesOutOfRangeAreLoggedAndNotDrawn)
{
    Harness h;
    h.StartGame();
    h.Deal({0x001});
    h.CreateSurface();
    LogCapture log;
    HDC dc = h.view.GetBackDC();
    CMahjongClientTile tile(nullptr);
    tile.SetView(19);
    tile.SetView(22); // no such view: kept at 19
    EXPECT_EQ(19, tile.m_nView);
    EXPECT_TRUE(log.Contains("view 22 out of range"));
    tile.SetCode(0x011);
    tile.SetPos(100, 100);
    tile.m_nMarkIndex = 9;
    tile.Draw(dc);
    EXPECT_TRUE(log.Contains("mark 9 out of range"));
    // A seat wind of another range is not drawn.
    h.game.Seat(1)->m_nSeatWind = 7;
    h.game.Seat(1)->PaintSeat(dc);
    EXPECT_TRUE(log.Contains("wind 7 out of range"));
    // A chair whose view the frame does not know gives no gain mark.
    h.frame.playerViews[3] = 6;
    h.game.PlayerDiscardTile(Msg(0xB016, {3, 0, 0, 0x403}).data());
    h.RunAnimations();
    CMahJongTile* claim[4] = {};
    h.game.Seat(0)->m_nHandKnown = 0; // a hidden hand holds whatever the claim names
    h.game.PlayerPengTile(Msg(0xB01A, {0, 0, 0x403, 0x401, 0x403, 0x402}).data(), claim);
    h.RunAnimations();
    ASSERT_EQ(1, h.game.Seat(0)->m_nMeldCount);
    EXPECT_EQ(-1, ClientTile(h.game.Seat(0)->m_pMelds[0][1])->m_nMarkIndex);
    EXPECT_TRUE(log.Contains("chair 3 has no view (6)"));
    // A hand-shown message whose count runs past its body is refused.
    std::vector<int> shown = Msg(0xB0A0, {1, 20});
    h.game.Seat(1)->SetHandTiles(shown.data(), 4);
    EXPECT_TRUE(log.Contains("count 20 refused"));
    // The push step past the end of its table moves nothing.
    CMahJongTile* wall[144] = {};
    wall[0] = h.game.m_pTiles[100];
    ClientTile(wall[0])->SetPos(10, 10);
    h.game.Seat(0)->PushWallStep(12, wall);
    EXPECT_EQ(10, ClientTile(wall[0])->m_nY);
}

} // namespace

namespace
{

HANDLE WINAPI NoThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD,
                       LPDWORD)
{
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return NULL;
}

TEST(TableView, ACreationWhoseThreadDoesNotStartFailsWithALogLine)
{
    Harness h;
    LogCapture log;
    CAnimEngine::ThreadStarter saved = CAnimEngine::s_pfnCreateThread;
    CAnimEngine::s_pfnCreateThread = NoThread;
    AnimEngineParams p = {NULL, 0xE0000000, 64, 48, 0, 0, 64, 48, &h.frame};
    EXPECT_FALSE(h.view.Create(&p));
    CAnimEngine::s_pfnCreateThread = saved;
    EXPECT_TRUE(log.Contains("the animation thread did not start"));
    EXPECT_EQ((HANDLE)NULL, h.view.GetThreadHandle());
    // Started normally, the thread is stopped and joined by Destroy.
    ASSERT_TRUE(h.view.Create(&p));
    EXPECT_NE((HANDLE)NULL, h.view.GetThreadHandle());
    h.view.Destroy();
    EXPECT_EQ((HANDLE)NULL, h.view.GetThreadHandle());
}

TEST(Seat, StatusNameShadeAndFaceCounts)
{
    Harness h;
    h.StartGame();
    h.Deal({0x001, 0x002, 0x011, 0x301, 0x401, 0x402, 0x403});
    CMahjongClientPlayer* me = h.game.Seat(0);
    int counts[34] = {};
    me->CountHandFaces(counts);
    EXPECT_EQ(2, counts[0]);  // 1 characters twice
    EXPECT_EQ(1, counts[1]);  // 2 characters
    EXPECT_EQ(1, counts[27]); // east
    EXPECT_EQ(3, counts[31]); // red dragon
    // Status bits: 64 sets the trustee value 4, 32 takes the value given, 2 copies words 4-6.
    me->SetStatus(64, 0);
    EXPECT_EQ(4, me->m_nTrustee);
    me->SetStatus(32, 1);
    EXPECT_TRUE(me->IsAutoPlay());
    std::vector<int> msg = Msg(0x8000B003, {0, 0, 77, 5, 6});
    me->SetStatus(2, 0, msg.data(), (int)msg.size());
    EXPECT_EQ(77, me->m_nUserWordA);
    EXPECT_EQ(5, me->m_nStatusWord1);
    EXPECT_EQ(6, me->m_nStatusWord2);
    EXPECT_EQ(64 | 32 | 2, me->m_nStatus);
    // Name shade: highlighted at 255, plain shades saved while highlighted, restored after.
    struct Row
    {
        int which, mode, shade;
    };
    const Row rows[] = {{1, 0, 120}, {0, 1, 255}, {0, 0, 255}, {1, 1, 200}, {1, 0, 120}};
    for (const Row& r : rows)
    {
        me->SetNameColour(r.which, r.mode);
        EXPECT_EQ(r.shade, me->m_nNameShade) << r.which << " " << r.mode;
    }
}

} // namespace

namespace
{

// A tile's body is blended into the table by its mask (the body's right half) with the blend
// routine's shift by 8: a black mask gives 255/256 of the picture, a white one 255/256 of the
// table, a grey one the mix.
TEST(TileDraw, BodyBlendsByItsMaskWithAShiftBy8)
{
    Harness h;
    h.StartGame();
    h.CreateSurface();
    const int view = 16;
    const int w = h.theme.m_sTileSize[view].cx, ht = h.theme.m_sTileSize[view].cy;
    ASSERT_GE(w, 9);
    // The picture white; the mask black, grey (128) and white by thirds of the width.
    HDC screen = GetDC(NULL);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP body = CreateCompatibleBitmap(screen, 2 * w, ht);
    ReleaseDC(NULL, screen);
    HGDIOBJ old = SelectObject(mem, body);
    const COLORREF masks[3] = {RGB(0, 0, 0), RGB(128, 128, 128), RGB(255, 255, 255)};
    RECT r = {0, 0, w, ht};
    FillRect(mem, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    for (int k = 0; k < 3; ++k)
    {
        RECT part = {w + k * w / 3, 0, w + (k + 1) * w / 3, ht};
        HBRUSH brush = CreateSolidBrush(masks[k]);
        FillRect(mem, &part, brush);
        DeleteObject(brush);
    }
    SelectObject(mem, old);
    DeleteDC(mem);
    HBITMAP savedBody = h.theme.m_hTileBody[view];
    Gdiplus::Bitmap* savedFace = h.theme.m_pTileFace[view];
    h.theme.m_hTileBody[view] = body;
    h.theme.m_pTileFace[view] = nullptr;
    HDC dc = h.view.GetBackDC();
    RECT all = {0, 0, 200, 200};
    HBRUSH table = CreateSolidBrush(RGB(100, 100, 100));
    FillRect(dc, &all, table);
    DeleteObject(table);
    CMahjongClientTile tile(nullptr);
    tile.SetView(view);
    tile.SetCode(0x011);
    tile.SetPos(50, 50);
    tile.Draw(dc);
    // (255 x (255 - m) + 100 x m) >> 8 for m = 0, 128, 255.
    const int expected[3] = {254, 176, 99};
    for (int k = 0; k < 3; ++k)
    {
        COLORREF c = GetPixel(dc, 50 + k * w / 3 + 1, 50 + ht / 2);
        EXPECT_EQ(expected[k], GetRValue(c)) << "mask " << GetRValue(masks[k]);
        EXPECT_EQ(expected[k], GetBValue(c)) << "mask " << GetRValue(masks[k]);
    }
    h.theme.m_hTileBody[view] = savedBody;
    h.theme.m_pTileFace[view] = savedFace;
    DeleteObject(body);
}

// A taken seat's name lines are centred on its portrait, whatever the table's play area, and
// start no further left than the table's edge; a long name is drawn whole.
TEST(Seat, NamesCentredOnThePortraitNeverLeftOfTheEdge)
{
    struct Row
    {
        int view;
        RECT portrait;
        int band; // the first line's top
        bool atEdge;
    };
    const Row rows[] = {
        {1, {400, 100, 440, 140}, 88, false}, // one line, 12 above the portrait
        {0, {2, 300, 42, 340}, 342, true},    // "[name]" 2 below; centred it would start left of 0
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.view);
        Harness h;
        h.StartGame();
        h.CreateSurface();
        h.frame.settings.SkinBack = 0;
        CMahjongClientPlayer* seat = nullptr;
        for (int c = 0; c < 4; ++c)
            if (h.game.Seat(c)->GetView() == r.view)
                seat = h.game.Seat(c);
        ASSERT_NE(nullptr, seat);
        h.theme.m_rcAvatar[r.view] = r.portrait;
        SetRectEmpty(&h.theme.m_rcSeatStrip[r.view]);
        seat->m_nSeatTaken = 1;
        seat->m_nSeatWind = -1;
        strcpy(seat->m_szName, "一二三四五六七八九");
        strcpy(seat->m_szSecondName, "东风");
        HDC dc = h.view.GetBackDC();
        RECT all = {0, 0, h.width, h.height};
        FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
        seat->PaintSeat(dc);
        const char* line = r.view == 1 ? "东风[一二三四五六七八九]" : "[一二三四五六七八九]";
        HGDIOBJ old = SelectObject(dc, h.theme.m_hFont);
        SIZE size;
        GetTextExtentPoint32A(dc, line, (int)strlen(line), &size);
        SelectObject(dc, old);
        int left = h.width, right = -1;
        for (int y = r.band; y < r.band + size.cy; ++y)
            for (int x = 0; x < 700; ++x)
            {
                COLORREF c = GetPixel(dc, x, y);
                if (GetRValue(c) > 80 || GetGValue(c) > 80 || GetBValue(c) > 80)
                    left = std::min(left, x), right = std::max(right, x);
            }
        ASSERT_GE(right, 0) << "no name drawn";
        const int centre = (r.portrait.left + r.portrait.right) / 2;
        const int expectedLeft = std::max(0, centre - (int)size.cx / 2);
        EXPECT_NEAR(expectedLeft, left, 3);
        EXPECT_NEAR(expectedLeft + size.cx, right, 4) << "the name is drawn whole";
        if (r.atEdge)
            EXPECT_LE(left, 2);
    }
}

TEST(Seat, EmptySeatWidgetsFollowTheAvatarsAndAreOnlyPosted)
{
    struct Row
    {
        int chair;
        bool avatar, taken;
        BOOL lookOn;
        const char* posted; // "" when nothing is posted
    };
    // Chair 0 is the local player (view 3), chair 1 sits at view 2.
    const Row rows[] = {
        {1, false, true, FALSE, "PostSeatWidget(2, 1)"},
        {1, true, true, FALSE, "PostSeatWidget(2, 0)"},
        {0, false, true, FALSE, ""},
        {0, false, false, TRUE, "PostSeatWidget(3, 1)"},
        {0, false, true, TRUE, ""},
        {0, true, true, FALSE, "PostSeatWidget(3, 0)"},
    };
    for (const Row& r : rows)
    {
        Harness h;
        h.StartGame();
        h.CreateSurface();
        CHMAvatarHost* fake = reinterpret_cast<CHMAvatarHost*>(&h);
        h.frame.seatObjects[r.chair] = r.avatar ? fake : nullptr;
        h.frame.lookOn = r.lookOn;
        h.game.Seat(r.chair)->m_nSeatTaken = r.taken ? 1 : 0;
        h.frame.Clear();
        h.game.Seat(r.chair)->PaintSeat(h.view.GetBackDC());
        std::string posted = h.frame.Count("PostSeatWidget")
                                 ? h.frame.Last("PostSeatWidget").Describe()
                                 : std::string();
        EXPECT_EQ(r.posted, posted) << r.chair << " " << r.avatar << r.taken << r.lookOn;
        EXPECT_EQ(0, h.frame.Count("ShowAvatarMenu"));
    }
}

} // namespace
