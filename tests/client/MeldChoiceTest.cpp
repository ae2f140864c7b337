// The claim-choice widget and the tile picker's grid.
#include <windows.h>

#include <memory>

#include <objidl.h>
#include <gdiplus.h>

#include "ClientTestSupport.h"
#include "table/MeldChoice.h"
#include "table/TilePicker.h"

using namespace clienttest;

namespace
{
MeldInfo Meld(int type, std::vector<int> codes)
{
    MeldInfo m;
    memset(&m, 0, sizeof m);
    m.nType = type;
    for (size_t i = 0; i < codes.size(); ++i)
        m.stones[i].nCode = codes[i];
    return m;
}
} // namespace

TEST(MeldChoice, PongShowsThreeKongRaisesTheFourth)
{
    ClientTable t;
    t.Open(3);
    CMeldChoice choice(t.game);
    EXPECT_EQ(-1, choice.m_nType);
    int w, h, e;
    GetTileSize(19, &w, &h, &e);
    ASSERT_GT(w, 0);

    MeldInfo pong = Meld(MELD_PONG, {0x241, 0x242, 0x243});
    choice.Set(100, 200, &pong);
    int codes[4] = {};
    EXPECT_EQ(3, choice.GetTiles(codes));
    EXPECT_EQ(0x243, codes[2]);
    POINT first = t.theme.m_ptShowGroupFirstTile[0];
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(100 + first.x + 50 + i * w, choice.GetTile(i)->m_nX) << i;
        EXPECT_EQ(200 + first.y + 5, choice.GetTile(i)->m_nY) << i;
    }

    MeldInfo kong = Meld(MELD_KONG, {0x301, 0x302, 0x303, 0x304});
    choice.Set(100, 200, &kong);
    EXPECT_EQ(4, choice.GetTiles(codes));
    EXPECT_EQ(0x304, codes[3]);
    first = t.theme.m_ptShowGroupFirstTile[1];
    EXPECT_EQ(choice.GetTile(1)->m_nX, choice.GetTile(3)->m_nX);
    EXPECT_EQ(choice.GetTile(1)->m_nY - e, choice.GetTile(3)->m_nY);

    // Move uses the vertical offset 7 in the large layout and 4 in the small one.
    choice.Move(10, 20);
    EXPECT_EQ(20 + first.y + 7, choice.GetTile(0)->m_nY);
    t.frame.mainWndSmall = TRUE;
    choice.Move(10, 20);
    EXPECT_EQ(20 + first.y + 4, choice.GetTile(0)->m_nY);
    EXPECT_EQ(10 + first.x + 28, choice.GetTile(0)->m_nX);
}

// Offered on the maximised table and moved when the table is restored to the small size: its
// tiles take their view's size in the new layout (at the old size their bodies, cut from the
// small class's picture, were not drawn).
TEST(MeldChoice, AChoiceMovedIntoTheOtherSizeClassTakesItsTileSize)
{
    ClientTable t;
    fixture::BuildTheme(&t.theme, 1280, 1024);
    t.Open(3);
    CMeldChoice choice(t.game);
    MeldInfo kong = Meld(MELD_KONG, {0x301, 0x302, 0x303, 0x304});
    choice.Set(100, 200, &kong);
    int large = 0, h = 0;
    GetTileSize(19, &large, &h, nullptr);
    ASSERT_EQ(large, choice.GetTile(0)->m_nWidth);

    fixture::BuildTheme(&t.theme, 1024, 743);
    t.frame.mainWndSmall = TRUE;
    int w = 0;
    GetTileSize(19, &w, &h, nullptr);
    ASSERT_NE(large, w);
    choice.Move(10, 20);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(w, choice.GetTile(i)->m_nWidth) << i;
        EXPECT_EQ(h, choice.GetTile(i)->m_nHeight) << i;
    }
}

TEST(MeldChoice, HitTest)
{
    ClientTable t;
    t.Open(3);
    CMeldChoice choice(t.game);
    EXPECT_FALSE(choice.HitTest({5, 5}));
    MeldInfo chow = Meld(MELD_CHOW, {0x011, 0x021, 0x031});
    choice.Set(0, 0, &chow);
    // Without the theme's panel picture the option's area is 224 x 94.
    ASSERT_EQ(nullptr, t.theme.m_pShowGroup);
    EXPECT_TRUE(choice.HitTest({224, 94}));
    EXPECT_TRUE(choice.m_bHover);
    EXPECT_FALSE(choice.HitTest({225, 10}));
    // With it, the option answers where its panel is drawn.
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::Ok, Gdiplus::GdiplusStartup(&token, &input, NULL));
    {
        Gdiplus::Bitmap panel(130, 58, PixelFormat32bppARGB);
        t.theme.m_pShowGroup = &panel;
        choice.Set(0, 0, &chow);
        t.theme.m_pShowGroup = NULL;
    }
    Gdiplus::GdiplusShutdown(token);
    EXPECT_TRUE(choice.HitTest({130, 58}));
    EXPECT_FALSE(choice.HitTest({131, 10}));
    EXPECT_FALSE(choice.HitTest({10, 59}));
    choice.HitTest({5, 5});
    choice.m_bVisible = FALSE; // the frame hides it
    EXPECT_FALSE(choice.HitTest({5, 5}));
    EXPECT_FALSE(choice.m_bHover);
}

// Choices placed by the theme stand their panel's height apart, row over row, the later rows
// above: the frame takes the last choice hit, so a choice must answer only where its panel is
// drawn. With a 224 x 94 area under a 58-pixel panel the choice above took the clicks on the top
// of the one below it (the pong clicked, the chow sent).
TEST(MeldChoice, ChoicesPlacedByTheThemeTakeOnlyTheirOwnClicks)
{
    ClientTable t;
    t.Open(3);
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::Ok, Gdiplus::GdiplusStartup(&token, &input, NULL));
    {
        Gdiplus::Bitmap panel(130, 58, PixelFormat32bppARGB);
        t.theme.m_pShowGroup = &panel;
        t.theme.m_rcMainButton[1] = {700, 600, 760, 640};
        t.theme.m_ptHand[3] = {100, 600};
        const POINT* at = t.theme.GetButtonPositions(3);
        MeldInfo melds[3] = {Meld(MELD_PONG, {0x011, 0x012, 0x013}),
                             Meld(MELD_CHOW, {0x001, 0x011, 0x021}),
                             Meld(MELD_CHOW, {0x011, 0x021, 0x031})};
        std::unique_ptr<CMeldChoice> choices[3];
        for (int i = 0; i < 3; ++i)
        {
            choices[i].reset(new CMeldChoice(t.game));
            choices[i]->Set(at[i].x, at[i].y, &melds[i]);
        }
        t.theme.m_pShowGroup = NULL;
        ASSERT_LT(at[2].y, at[0].y) << "the third choice stands above the first";
        // Inside each panel, near its top and its right edge: the last choice hit is its own.
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            const POINT points[2] = {{at[i].x + 10, at[i].y + 2}, {at[i].x + 127, at[i].y + 55}};
            for (POINT pt : points)
            {
                int last = -1;
                for (int k = 0; k < 3; ++k)
                    if (choices[k]->HitTest(pt))
                        last = k;
                EXPECT_EQ(i, last) << pt.x << "," << pt.y;
            }
        }
    }
    Gdiplus::GdiplusShutdown(token);
}

TEST(TilePicker, GridCodes)
{
    // A face grid of 9 x 5 cells of 30 x 40 with one-pixel lines: 278 x 204.
    TilePickerGrid g = TilePickerGrid::For(9 * 30 + 8, 5 * 40 + 4);
    EXPECT_EQ(30, g.cw);
    EXPECT_EQ(40, g.ch);
    struct
    {
        int x, y, code;
    } cases[] = {
        {0, 0, 0x000},                   // one character
        {8 * 31 + 5, 10, 0x080},         // nine characters
        {2 * 31 + 3, 41 + 3, 0x120},     // three bamboo
        {4 * 31, 2 * 41 + 1, 0x240},     // five dots
        {0, 3 * 40 + 3, 0x300},          // east
        {3 * 31 + 2, 3 * 40 + 5, 0x330}, // north
        {6 * 31 + 2, 3 * 40 + 5, 0x420}, // the third dragon
        {7 * 31 + 2, 3 * 40 + 5, 255},   // right of the seventh honour
        {10, 4 * 40 + 3, 255},           // below the honour row
    };
    for (auto& c : cases)
        EXPECT_EQ(c.code, g.CodeAt(c.x, c.y)) << c.x << "," << c.y;
}
