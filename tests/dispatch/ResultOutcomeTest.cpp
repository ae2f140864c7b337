// The local table server's hand results read by a real frame: the result window takes each
// chair's outcome and the winning tile from them, and draws the winner's outcome in gold.
#include <gtest/gtest.h>

#include "DispatchFixture.h"
#include "rules/JudgeRecords.h"
#include "table/FrameServices.h"
#include "tools/tableserver/TableServer.h"
#include "windows/ResultWnd.h"

using namespace dispatchtest;

namespace
{
const int kOutcomeDword = 907;

// Gold pixels in chair i's outcome cell of the result window's players' table.
int GoldInOutcomeCell(CResultWnd* wnd, int chair, bool small)
{
    int rowH = small ? 18 : 19, nameW = small ? 116 : 136, outW = small ? 102 : 116;
    int y0 = 230 + chair * (rowH + 5), x0 = 20 + nameW;
    HDC dc = ::GetDC(wnd->GetSafeHwnd());
    int gold = 0;
    for (int y = y0; y < y0 + rowH; ++y)
        for (int x = x0; x < x0 + outW; ++x)
        {
            // Smoothed glyph edges blend into the background: count the strong gold pixels.
            COLORREF p = ::GetPixel(dc, x, y);
            gold += p != CLR_INVALID && GetRValue(p) >= 0xE0 && GetGValue(p) >= 0xB0 &&
                    GetGValue(p) <= 0xF0 && GetBValue(p) <= 0x60;
        }
    ::ReleaseDC(wnd->GetSafeHwnd(), dc);
    return gold;
}
} // namespace

TEST_F(DispatchFrameTest, ResultWindowShowsTheTableServersOutcomesAndWinningTile)
{
    struct Case
    {
        const char* what;
        bool won;
        int winner, giver;
        bool selfDrawn;
        int delta[4];
        int outcomes[4];
    } cases[] = {
        {"chair 2 wins on chair 1's discard", true, 2, 1, false, {0, -8, 8, 0}, {0, -1, 1, 0}},
        {"chair 0 draws its own winning tile", true, 0, 0, true, {9, -3, -3, -3}, {1, -1, -1, -1}},
        {"the wall runs out", false, -1, -1, false, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    SetUpTable(0);
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        TakeSent();
        WinInfo win = {};
        win.nPoints = k.delta[k.won ? k.winner : 0];
        const int tile = 0x321;
        std::vector<BYTE> body =
            BuildResultBody(k.won ? &win : nullptr, k.winner, k.giver, tile, k.selfDrawn, k.delta);
        Dispatch(MsgBytes(0xB008, std::string(body.begin(), body.end())));
        CResultWnd* wnd = frame->m_pResultWnd;
        ASSERT_TRUE(wnd->IsWindowVisible());
        EXPECT_EQ(k.won ? k.winner : -1, wnd->GetWinner());
        if (k.won)
            EXPECT_EQ(tile, wnd->GetWinningTile().code) << "the tile beside the win badge";
        wnd->RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
        // The window lays itself out by what the frame services say.
        bool small = GetFrameServices()->IsMainWndSmall() != FALSE;
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_EQ(k.outcomes[c], wnd->InfoDword(kOutcomeDword + c)) << "chair " << c;
            // Only a won outcome ("胜") is drawn in gold.
            if (k.outcomes[c] > 0)
                EXPECT_GT(GoldInOutcomeCell(wnd, c, small), 0) << "chair " << c;
            else
                EXPECT_EQ(0, GoldInOutcomeCell(wnd, c, small)) << "chair " << c;
        }
        const std::vector<WireMsg> ack = TakeSent();
        ASSERT_EQ(1u, ack.size());
        EXPECT_EQ(0x8000B008u, ack[0].id);
    }
    SaveScreen("dispatch_result_outcomes.png");
}
