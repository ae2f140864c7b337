// The score window: row labels and totals, more rows than fit (scrolled, first visible row
// after showing), selection by mouse, and rows from lying handlers.
#include "afxwin.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include "StandIns.h"
#include "WindowFixture.h"
#include "support/LogCapture.h"
#include "support/ScreenLook.h"
#include "table/GameTheme.h"
#include "table/ImageDraw.h"
#include "windows/ScoreWnd.h"
#include "windows/ToolTipObj.h"
#include "windows/skin/SkinInput.h"

using namespace tablewin;

namespace
{

bool NearColour(COLORREF a, COLORREF b, int tolerance)
{
    return abs((int)GetRValue(a) - (int)GetRValue(b)) <= tolerance &&
           abs((int)GetGValue(a) - (int)GetGValue(b)) <= tolerance &&
           abs((int)GetBValue(a) - (int)GetBValue(b)) <= tolerance;
}

class ScoreWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, TestTheme());
        ASSERT_TRUE(owner.CreateOwner());
        score = new CScoreWnd(&owner);
        ASSERT_TRUE(score->CreateWnd());
    }
    void TearDown() override
    {
        delete score;
        owner.DestroyWindow();
    }
    std::vector<std::string> Labels() const
    {
        std::vector<std::string> out;
        for (const ScoreRow& r : score->Rows())
            out.push_back(r.label);
        return out;
    }
    void Click(int row)
    {
        POINT o = score->TableOrigin();
        int y = o.y + row * score->RowHeight() + 2;
        score->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(o.x + 20, y));
    }
    WindowFrame wf;
    COwnerWnd owner;
    CScoreWnd* score = nullptr;
};

TEST_F(ScoreWindow, LabelsAndTotals)
{
    EXPECT_EQ((std::vector<std::string>{"总计"}), Labels());
    const int a[4] = {8, -8, 0, 0}, b[4] = {-2, -2, 6, -2};
    std::vector<BYTE> msg = ResultFixture(0);
    score->AddRound(3, a, WinOf(msg, 0));
    score->AddScores(1, b, FALSE);
    score->AddScores(2, b, FALSE);
    score->AddScores(2, b, TRUE);
    EXPECT_EQ((std::vector<std::string>{"第4局", "第1局", "前2局", "第3局", "总计"}), Labels());
    const ScoreRow& total = score->Rows().back();
    EXPECT_EQ(2, total.scores[0]);
    EXPECT_EQ(-14, total.scores[1]);
    EXPECT_EQ(18, total.scores[2]);
    // A row picked before the table is emptied: a kept pick would name a row that is gone,
    // and then mark (and show the hand of) a hand of the next game that nobody picked.
    Click(0);
    ASSERT_EQ(0, score->GetSelected());
    score->Clear();
    ASSERT_EQ(1u, score->Rows().size());
    EXPECT_EQ(0, score->Rows()[0].scores[0]);
    EXPECT_EQ(-1, score->GetSelected());
    score->AddRound(0, a, WinOf(msg, 0));
    score->Show();
    score->UpdateWindow();
    EXPECT_EQ(-1, score->GetSelected());
    EXPECT_TRUE(score->GetTiles().empty());
}

TEST_F(ScoreWindow, MoreRowsThanFitAreScrolledToTheLastRows)
{
    int m = score->MaxVisible();
    ASSERT_GT(m, 0);
    const int s[4] = {3, -1, -1, -1};
    for (int i = 1; i <= m + 2; ++i)
        score->AddScores(i, s, TRUE);
    int n = static_cast<int>(score->Rows().size());
    EXPECT_EQ(n - m, score->GetFirstVisible()); // the last rows are in view
    EXPECT_TRUE(score->ScrollBar().GetStyle() & WS_VISIBLE);
    score->Show();
    EXPECT_EQ(n - 2, score->GetFirstVisible()); // opened again: the last two rows
    // The scroll bar moves the table.
    score->SendMessage(WM_SKINSCROLL, 1, 0);
    EXPECT_EQ(1, score->GetFirstVisible());
    Click(1);
    EXPECT_EQ(2, score->GetSelected());
    Pump();
    score->UpdateWindow();
    SaveWindowShot(score, "score");
}

// The theme's scroll-bar picture fits the score window's bar: cells of its thickness, so the
// bar is drawn from the picture (not the plain stand-in bar with its log line).
TEST_F(ScoreWindow, TheScrollBarIsDrawnFromTheThemesPicture)
{
    LogCapture log;
    const int s[4] = {3, -1, -1, -1};
    for (int i = 1; i <= score->MaxVisible() + 2; ++i)
        score->AddScores(i, s, TRUE);
    score->Show();
    Pump();
    score->UpdateWindow();
    ASSERT_TRUE(score->ScrollBar().IsWindowVisible());
    CRect bar;
    score->ScrollBar().GetClientRect(&bar);
    const SIZE picture = BitmapSize(TestTheme()->m_hScrollbar);
    EXPECT_EQ(8 * bar.Width(), picture.cx);
    EXPECT_EQ(3 * bar.Width(), picture.cy);
    EXPECT_FALSE(log.Contains("is not 8 x 3 cells"));
}

TEST_F(ScoreWindow, ASkinSwitchGivesTheScrollBarTheNewPicture)
{
    CGameTheme* theme = TestTheme();
    HBITMAP old = theme->m_hScrollbar;
    ASSERT_NE(nullptr, old);
    EXPECT_EQ(old, score->ScrollBar().GetPicture());
    // The theme frees the old picture and loads the new skin's before the windows re-skin.
    HBITMAP next = CreateBitmap(8 * 17, 3 * 17, 1, 32, NULL);
    theme->m_hScrollbar = next;
    score->ApplyTheme(theme);
    EXPECT_EQ(next, score->ScrollBar().GetPicture());
    theme->m_hScrollbar = old;
    score->ApplyTheme(theme);
    DeleteObject(next);
}

TEST_F(ScoreWindow, SelectionShowsTheHandOfARowWithPoints)
{
    const int s[4] = {24, -8, -8, -8};
    std::vector<BYTE> msg = ResultFixture(0);
    score->AddRound(0, s, WinOf(msg, 0));
    WinInfo none = {};
    score->AddRound(1, s, &none);
    score->Show();
    EXPECT_EQ(0, score->GetFirstVisible());
    Click(0);
    EXPECT_EQ(0, score->GetSelected());
    EXPECT_EQ(15u, score->GetTiles().size());
    Click(1); // a row whose record has 0 points shows no tiles
    EXPECT_EQ(1, score->GetSelected());
    EXPECT_TRUE(score->GetTiles().empty());
    Click(3); // below the last row: nothing changes
    EXPECT_EQ(1, score->GetSelected());
    score->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5)); // outside the table
    EXPECT_EQ(1, score->GetSelected());
}

// A player's look at the score window: clicks posted to the window, its scroll bar and its OK
// button, and what the screen shows of it.
class ScoreWindowOnScreen : public ScoreWindow
{
protected:
    static void PostClick(HWND w, int x, int y)
    {
        ::PostMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        ::PostMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        ::PostMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        Pump();
    }
    void ClickRow(int line)
    {
        POINT o = score->TableOrigin();
        PostClick(score->m_hWnd, o.x + 20, o.y + line * score->RowHeight() + 2);
    }
    // The scroll bar's upper (up) or lower arrow.
    void ClickArrow(bool up)
    {
        CRect c;
        score->ScrollBar().GetClientRect(&c);
        PostClick(score->ScrollBar().m_hWnd, c.Width() / 2,
                  up ? c.Width() / 2 : c.Height() - c.Width() / 2);
    }
    void ClickOk()
    {
        HWND ok = ::GetDlgItem(score->m_hWnd, ID_SCORE_OK);
        ASSERT_NE(nullptr, ok);
        CRect c;
        ::GetClientRect(ok, &c);
        PostClick(ok, c.Width() / 2, c.Height() / 2);
    }
    screenlook::Shot Look()
    {
        Pump();
        return screenlook::TakeShot(score->m_hWnd);
    }
    // Whether the label cell of the table's line `line` shows text.
    bool LineShowsText(const screenlook::Shot& shot, int line)
    {
        POINT o = score->TableOrigin();
        const int y = o.y + line * score->RowHeight();
        RECT cell = {o.x, y, o.x + 115, y + score->RowHeight()};
        return screenlook::TextContrast(shot, cell) > 2.0;
    }
    // The selection bar's pixels in the table.
    int BarPixels(const screenlook::Shot& shot)
    {
        POINT o = score->TableOrigin();
        RECT table = {o.x, o.y, o.x + 475, o.y + score->MaxVisible() * score->RowHeight()};
        return screenlook::CountColour(shot, 0x773D6F, &table); // felt 0's selection colour
    }
};

TEST_F(ScoreWindowOnScreen, EveryHandOfTheGameIsListedAndTheEarlierOnesScrolledTo)
{
    const int m = score->MaxVisible();
    ASSERT_GE(m, 3);
    const int s[4] = {1, 0, -1, 0};
    std::vector<BYTE> msg = ResultFixture(0);
    score->AddRound(0, s, WinOf(msg, 0));
    score->AddRound(1, s, WinOf(msg, 0));
    score->Show();
    screenlook::Shot shot = Look();
    // Two hands and the totals: three lines, from the first hand on, and no scroll bar.
    EXPECT_EQ(0, score->GetFirstVisible());
    for (int line = 0; line < 3; ++line)
        EXPECT_TRUE(LineShowsText(shot, line)) << "line " << line;
    EXPECT_FALSE(LineShowsText(shot, 3));
    EXPECT_FALSE(score->ScrollBar().IsWindowVisible());

    // More hands than fit: the last two are shown, the bar scrolls back to the first.
    ClickOk();
    ASSERT_FALSE(score->IsWindowVisible());
    for (int hand = 2; hand < m + 2; ++hand)
        score->AddRound(hand, s, WinOf(msg, 0));
    const int n = static_cast<int>(score->Rows().size());
    score->Show();
    shot = Look();
    ASSERT_TRUE(score->ScrollBar().IsWindowVisible());
    EXPECT_EQ(n - 2, score->GetFirstVisible());
    for (int line = 0; line < 2; ++line)
        EXPECT_TRUE(LineShowsText(shot, line)) << "line " << line;
    EXPECT_FALSE(LineShowsText(shot, 2));
    for (int click = 0; click < n - m + 1; ++click)
        ClickArrow(true);
    EXPECT_EQ(0, score->GetFirstVisible());
    EXPECT_STREQ("第1局", score->Rows()[0].label);
    ClickArrow(false);
    EXPECT_EQ(1, score->GetFirstVisible());
    SaveWindowShot(score, "score-all-hands");
}

// The OK button (确定) stands centred near the window's bottom edge, inside the panel's rim:
// under and beside it the rim shows whole, as the panel's picture draws it, on every felt.
TEST_F(ScoreWindowOnScreen, TheOkButtonStandsInsideThePanelsRim)
{
    for (int felt = 0; felt < 4; ++felt)
    {
        SCOPED_TRACE(felt);
        ASSERT_TRUE(UseTestThemeFolder(felt));
        score->ApplyTheme(TestTheme());
        score->Show();
        screenlook::Shot shot = Look();
        HBITMAP panel = TestTheme()->m_hScoreWnd;
        ASSERT_NE(nullptr, panel);
        HWND ok = ::GetDlgItem(score->m_hWnd, ID_SCORE_OK);
        ASSERT_NE(nullptr, ok);
        RECT b, w;
        ::GetWindowRect(ok, &b);
        ::GetWindowRect(score->m_hWnd, &w);
        const int left = b.left - w.left, right = b.right - w.left;
        HDC dc = ::CreateCompatibleDC(NULL);
        HGDIOBJ old = ::SelectObject(dc, panel);
        // The rim: the bottom rows of the panel, 1 to 5 pixels in from its edge.
        int covered = 0;
        for (int y = shot.height - 6; y < shot.height - 1; ++y)
            for (int x = left; x < right; ++x)
                if (::GetPixel(dc, x, y) != RGB(255, 0, 255) &&
                    !NearColour(shot.At(x, y), ::GetPixel(dc, x, y), 12))
                    ++covered;
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        EXPECT_EQ(0, covered) << "pixels of the rim covered by the button";
        SaveWindowShot(score, felt == 0 ? "score-ok-button" : "score-ok-button-felt");
        ClickOk();
        ASSERT_FALSE(score->IsWindowVisible()) << "the button still closes the window";
    }
    ASSERT_TRUE(UseTestThemeFolder(0));
    score->ApplyTheme(TestTheme());
}

// The picked row's hand stays shown: while its row is scrolled out of view and back, and
// when the window is closed and opened again a hand later.
TEST_F(ScoreWindowOnScreen, ThePickedRowsHandStaysShownWhileScrolledAndReopened)
{
    const int m = score->MaxVisible();
    const int s[4] = {6, -2, -2, -2};
    std::vector<BYTE> msg = ResultFixture(0);
    score->AddRound(0, s, WinOf(msg, 0));
    score->AddRound(1, s, WinOf(msg, 0));
    score->Show();
    ClickRow(0);
    EXPECT_EQ(0, score->GetSelected());
    const std::vector<TilePlace> picked = score->GetTiles();
    EXPECT_FALSE(picked.empty());
    EXPECT_GT(BarPixels(Look()), 0);

    // Closed, a hand later opened again: the first hand is still picked, its tiles shown.
    ClickOk();
    WinInfo none = {};
    score->AddRound(2, s, &none);
    score->Show();
    screenlook::Shot shot = Look();
    EXPECT_EQ(0, score->GetSelected());
    EXPECT_EQ(picked.size(), score->GetTiles().size());
    EXPECT_GT(BarPixels(shot), 0);

    // A row without points shows no tiles.
    ClickRow(2);
    EXPECT_EQ(2, score->GetSelected());
    EXPECT_TRUE(score->GetTiles().empty());

    // The picked row scrolled out of view keeps its hand shown; its bar goes with the row.
    for (int hand = 3; hand < m + 2; ++hand)
        score->AddRound(hand, s, &none);
    ClickOk();
    score->Show();
    for (int click = 0; click < m + 2; ++click)
        ClickArrow(true);
    ASSERT_EQ(0, score->GetFirstVisible());
    ClickRow(1);
    EXPECT_EQ(1, score->GetSelected());
    EXPECT_FALSE(score->GetTiles().empty());
    ClickArrow(false);
    ClickArrow(false);
    EXPECT_EQ(2, score->GetFirstVisible());
    EXPECT_FALSE(score->GetTiles().empty());
    EXPECT_EQ(0, BarPixels(Look()));
    ClickArrow(true);
    EXPECT_FALSE(score->GetTiles().empty());
    EXPECT_GT(BarPixels(Look()), 0);
}

TEST_F(ScoreWindow, ShowWithOneRowStartsAtTheTop)
{
    score->Show();
    EXPECT_EQ(0, score->GetFirstVisible()); // never -1
    EXPECT_TRUE(score->IsWindowVisible());
    score->SendMessage(WM_COMMAND, ID_SCORE_OK, 0);
    EXPECT_FALSE(score->IsWindowVisible());
}

TEST_F(ScoreWindow, LyingRowsNeverCrash)
{
    LogCapture log;
    const int s[4] = {1000000, -1000000, 7, -1};
    std::vector<BYTE> msg = ResultFixture(0);
    WinInfo* w = WinOf(msg, 0);
    w->nGroupCount = 1 << 30;
    w->nDeclaredMelds = -5;
    for (int users : {7, -1, 4})
    {
        wf.frame.userCount = users;
        score->AddRound(0x7FFFFFFF, s, w);
        score->AddScores(-2147483647 - 1, s, FALSE);
    }
    for (const ScoreRow& r : score->Rows())
        EXPECT_LT(strlen(r.label), 16u);
    score->Show();
    // Positions no bar of ours sends: drawn and clicked without harm, nothing selected.
    for (WPARAM pos : {static_cast<WPARAM>(-1), static_cast<WPARAM>(100000)})
    {
        score->SendMessage(WM_SKINSCROLL, pos, 0);
        score->UpdateWindow();
        Click(0);
        EXPECT_EQ(-1, score->GetSelected());
    }
    score->SendMessage(WM_SKINSCROLL, 0, 0);
    Click(0);
    EXPECT_EQ(0, score->GetSelected());
    EXPECT_LE(score->GetTiles().size(), static_cast<size_t>(SMALL_TILE_MAX));
    // The tip of a header cell names the player and the total.
    EXPECT_NE(std::string::npos, std::string(score->HeaderTip(0)).find("东家"));
    EXPECT_TRUE(score->HeaderTip(7).IsEmpty());
    EXPECT_TRUE(score->HeaderTip(-1).IsEmpty());
}

TEST(ScoreWindowTips, HeaderCellsAskTheWindowForTheirText)
{
    WindowFrame wf;
    COwnerWnd owner;
    ASSERT_TRUE(owner.CreateOwner());
    CToolTipObj tip;
    ASSERT_TRUE(tip.Create(&owner, NULL));
    wf.frame.toolTip = &tip;
    {
        CScoreWnd score(&owner);
        ASSERT_TRUE(score.CreateWnd());
        ASSERT_EQ(4, tip.GetToolCount());
        const int s[4] = {5, -5, 0, 0};
        score.AddScores(1, s, TRUE);
        ToolTipItem item = *tip.GetTool(1);
        EXPECT_EQ(1, item.id);
        // The request's number from anyone but the tooltip asking right now is no pointer
        // to write through: a copy of the tool sent by hand gets nothing, and a number posted
        // as another process would post it is dropped.
        score.SendMessage(TTO_GETTEXT, 0, reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ("", item.text);
        score.PostMessage(TTO_GETTEXT, 0, 0x10);
        MSG m;
        while (::PeekMessageA(&m, NULL, 0, 0, PM_REMOVE))
            ::DispatchMessageA(&m);
        // The pointer resting on the cell: the tooltip asks, and the window answers it.
        owner.ShowWindow(SW_SHOW);
        score.Show();
        ASSERT_TRUE(score.IsWindowVisible());
        const RECT cell = tip.GetTool(1)->rect;
        POINT at = {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
        score.ClientToScreen(&at);
        static POINT s_pointer;
        s_pointer = at;
        static const SkinInputSource pointer = {[](POINT* p)
                                                {
                                                    *p = s_pointer;
                                                    return TRUE;
                                                },
                                                NULL};
        SetSkinInputSource(&pointer);
        MSG move = {};
        move.message = WM_MOUSEMOVE;
        move.pt = at;
        tip.RelayEvent(&move);
        ::SendMessageA(tip.GetTipWindow(), WM_TIMER, TTO_TIMER_SHOW, 0);
        SetSkinInputSource(NULL);
        EXPECT_EQ(1, tip.GetCurrentTool().id);
        EXPECT_EQ("南家玩家(南家玩家)：-5分", tip.GetCurrentTool().text);
    }
    owner.DestroyWindow();
}

} // namespace
