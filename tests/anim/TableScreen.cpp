// The table on a real window of the X display: an empty table, a dealt table with something in
// every seat in both size classes, one tile in each of the 22 views, and the inactive overlay.
// Each scene is rendered by the table view, presented into the window, read back from the
// screen, checked by pixel probes at chosen points and saved as a PNG for people to look at.
#include "TableHarness.h"

#include <math.h>

#include <algorithm>

#include <memory>

#include "support/PlayArea.h"
#include "table/ImageDraw.h"

using namespace tabletest;
using namespace fixture;

namespace
{

// The portraits' colours, by chair.
const COLORREF kPortrait[4] = {RGB(210, 70, 170), RGB(230, 150, 40), RGB(90, 60, 200),
                               RGB(40, 190, 210)};

struct TableWindow
{
    HWND hwnd = NULL;
    TableWindow(int w, int h)
    {
        WNDCLASSA wc;
        memset(&wc, 0, sizeof wc);
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "PexaTableProbe";
        RegisterClassA(&wc);
        hwnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "PexaTableProbe", "",
                               WS_POPUP | WS_VISIBLE, 0, 0, w, h, NULL, NULL, wc.hInstance, NULL);
        Pump();
    }
    ~TableWindow()
    {
        if (hwnd)
            DestroyWindow(hwnd);
    }
    static void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
};

// The screen after presenting the front buffer into the window.
struct Shot
{
    HDC dc = NULL;
    HBITMAP bitmap = NULL;
    HGDIOBJ old = NULL;
    int w, h;
    Shot(Harness& hs, TableWindow& win, const char* png) : w(hs.width), h(hs.height)
    {
        HDC wdc = GetDC(win.hwnd);
        hs.view.Present(wdc, 0, 0, 0, 0);
        GdiFlush();
        TableWindow::Pump();
        // Read back what the window shows on the display.
        dc = CreateCompatibleDC(wdc);
        bitmap = CreateCompatibleBitmap(wdc, w, h);
        old = SelectObject(dc, bitmap);
        BitBlt(dc, 0, 0, w, h, wdc, 0, 0, SRCCOPY);
        ReleaseDC(win.hwnd, wdc);
        EXPECT_TRUE(SavePng(dc, 0, 0, w, h, png)) << png;
    }
    ~Shot()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
};

std::string Name(const char* scene, int w)
{
    return std::string("anim_") + scene + "_" + std::to_string(w) + ".png";
}

void DressTable(Harness& h)
{
    h.StartGame();
    ASSERT_TRUE(h.game.Dress());
}

TEST(TableScreen, EmptyTable)
{
    Harness h;
    TableWindow win(h.width, h.height);
    h.frame.tableGame = nullptr;
    h.CreateSurface(win.hwnd);
    h.view.RenderLayers(LAYER_ALL, NULL);
    Shot shot(h, win, Name("empty", h.width).c_str());
    const RECT area = PlayAreaOf(h.theme);
    EXPECT_TRUE(Near(kFelt, shot.At((area.left + area.right) / 2, (area.top + area.bottom) / 2)));
    EXPECT_TRUE(Near(kWood, shot.At(3, h.height / 2)));
    EXPECT_TRUE(Near(kWood, shot.At(h.width - 3, h.height / 2)));
    EXPECT_TRUE(Near(kWood, shot.At(h.width / 2, h.height - 3)));
}

TEST(TableScreen, DealtTableInBothSizeClasses)
{
    for (int size = 0; size < 2; ++size)
    {
        const int w = size ? 1280 : 1024, hgt = size ? 1024 : 743;
        SCOPED_TRACE(w);
        Harness h(w, hgt);
        TableWindow win(w, hgt);
        DressTable(h);
        h.CreateSurface(win.hwnd);
        h.view.RenderLayers(LAYER_ALL, NULL);
        Shot shot(h, win, Name("seats", w).c_str());
        for (int c = 0; c < 4; ++c)
        {
            CMahjongClientPlayer* p = h.game.Seat(c);
            const int v = p->GetView();
            SCOPED_TRACE(v);
            // A hand tile: the local one shows ivory low on its body, the others their backs.
            CMahjongClientTile* t = ClientTile(p->m_pHand[6]);
            if (v == 3)
                EXPECT_TRUE(Near(kIvory, shot.At(t->m_nX + 3, t->m_nY + t->m_nHeight - 2), 12));
            else
                EXPECT_TRUE(Near(
                    kBack,
                    shot.At(t->m_nX + (v == 2 ? t->m_nWidth - 3 : 3), t->m_nY + t->m_nHeight / 2),
                    12));
            // An upper wall tile that is still there, in the wall's colour.
            const int offset = h.game.GetWallOffset(p);
            for (int k = 0; k < 18; ++k)
            {
                auto* wt = static_cast<CMahjongClientTile*>(h.game.m_pWall[offset + 2 * k]);
                if (!wt)
                    continue;
                EXPECT_TRUE(Near(kWall, shot.At(wt->m_nX + wt->m_nWidth / 2, wt->m_nY + 3), 12))
                    << wt->m_nX << "," << wt->m_nY;
                break;
            }
            // The first discard's body.
            CMahjongClientTile* d = ClientTile(p->m_pDiscards[0]);
            EXPECT_FALSE(Near(kFelt, shot.At(d->m_nX + 2, d->m_nY + d->m_nHeight - 3), 30));
        }
        // Felt between the seats.
        const RECT area = PlayAreaOf(h.theme);
        EXPECT_TRUE(Near(kFelt, shot.At(area.left + 20, area.top + 20)));
    }
}

// A hand's melds laid down on the large table, then the table restored to the small size (its
// pictures made anew for the small class and its tiles laid out again, as a restore does):
// each meld tile takes the small size of its view and its body shows. With the large size kept,
// the body, cut from the small picture, did not fit and was not drawn: only the faces showed.
TEST(TableScreen, MeldsLaidDownOnTheLargeTableKeepTheirBodiesAfterARestore)
{
    Harness h(1280, 1024);
    DressTable(h);
    fixture::BuildTheme(&h.theme, 1024, 743);
    h.width = 1024;
    h.height = 743;
    for (int c = 0; c < 4; ++c)
        h.game.Seat(c)->LayoutSeat();
    TableWindow win(h.width, h.height);
    h.CreateSurface(win.hwnd);
    h.view.RenderLayers(LAYER_ALL, NULL);
    Shot shot(h, win, Name("melds-restored", h.width).c_str());
    for (int c = 1; c < 4; ++c) // the dressed table's other three seats have a pong
    {
        CMahjongClientPlayer* p = h.game.Seat(c);
        SCOPED_TRACE(p->GetView());
        CMahjongClientTile* t = ClientTile(p->GetMeldTile(0, 0));
        ASSERT_TRUE(t);
        int w = 0, hgt = 0;
        GetTileSize(t->m_nView, &w, &hgt, nullptr);
        EXPECT_EQ(w, t->m_nWidth);
        EXPECT_EQ(hgt, t->m_nHeight);
        // The body low on the tile, below its face.
        EXPECT_FALSE(Near(kFelt, shot.At(t->m_nX + 2, t->m_nY + t->m_nHeight - 3), 30))
            << t->m_nX << "," << t->m_nY;
    }
}

TEST(TableScreen, OneTileInEachView)
{
    Harness h;
    TableWindow win(h.width, h.height);
    h.frame.tableGame = nullptr;
    h.CreateSurface(win.hwnd);
    h.view.RenderLayers(LAYER_ALL, NULL);
    std::vector<std::unique_ptr<CMahjongClientTile>> tiles;
    HDC front = h.view.GetFrontDC();
    for (int v = 0; v < 22; ++v)
    {
        auto t = std::make_unique<CMahjongClientTile>(nullptr);
        t->SetCode(v == 20 || v == 21 ? 0x501 : 0x401 + (v % 3)); // dragons; a flower on 20, 21
        t->SetView(v);
        t->SetPos(80 + (v % 8) * 110, 80 + (v / 8) * 140);
        t->Draw(front);
        tiles.push_back(std::move(t));
    }
    // A local tile that may not be played shows the disabled body (its face is drawn over it,
    // the body showing above the face; a picture stretched by the image library fades at its
    // right and bottom edges).
    CMahjongClientTile disabled(nullptr);
    disabled.SetCode(0x011);
    disabled.SetView(3);
    disabled.m_nEnabled = 0;
    disabled.SetPos(80 + 6 * 110, 80 + 2 * 140);
    disabled.Draw(front);
    Shot shot(h, win, Name("views", h.width).c_str());
    EXPECT_TRUE(Near(kGrey, shot.At(disabled.m_nX + 2, disabled.m_nY + 3)));
    for (int v = 0; v < 22; ++v)
    {
        const CMahjongClientTile& t = *tiles[v];
        EXPECT_GT(t.m_nWidth, 0) << v;
        COLORREF body = shot.At(t.m_nX + 2, t.m_nY + t.m_nHeight - 2);
        EXPECT_FALSE(Near(kFelt, body, 20)) << "view " << v;
        EXPECT_TRUE(Near(kFelt, shot.At(t.m_nX + t.m_nWidth + 3, t.m_nY + 2), 20)) << "view " << v;
    }
}

TEST(TableScreen, InactiveOverlayComesAndGoes)
{
    Harness h;
    TableWindow win(h.width, h.height);
    DressTable(h);
    h.CreateSurface(win.hwnd);
    h.view.m_nOverlayOff = 0;
    h.view.RenderLayers(LAYER_ALL, NULL);
    {
        Shot shot(h, win, Name("overlay", h.width).c_str());
        EXPECT_TRUE(Near(kOverlay, shot.At(30, 8)));
        EXPECT_TRUE(Near(kWood, shot.At(5, 30))); // magenta is left out
    }
    h.view.m_nOverlayOff = 1;
    h.view.RenderLayers(LAYER_ANIMATION, NULL); // the next animation pass is clean
    Shot shot(h, win, Name("active", h.width).c_str());
    EXPECT_FALSE(Near(kOverlay, shot.At(30, 8), 30));
}

// A window that presents the table view at each paint, as the frame's paint handler does, and
// counts its paints.
struct PresentingWindow
{
    static CTableView* s_view;
    static LONG s_paints;
    HWND hwnd = NULL;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message != WM_PAINT)
            return DefWindowProcA(hwnd, message, wParam, lParam);
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (s_view)
            s_view->Present(dc, 0, 0, 0, 0);
        EndPaint(hwnd, &ps);
        ++s_paints;
        return 0;
    }
    PresentingWindow(CTableView* view, int w, int h)
    {
        s_view = view;
        WNDCLASSA wc;
        memset(&wc, 0, sizeof wc);
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "PexaPresentingProbe";
        RegisterClassA(&wc);
        hwnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, wc.lpszClassName, "",
                               WS_POPUP | WS_VISIBLE, 0, 0, w, h, NULL, NULL, wc.hInstance, NULL);
        TableWindow::Pump();
    }
    ~PresentingWindow()
    {
        if (hwnd)
            DestroyWindow(hwnd);
        s_view = nullptr;
    }
};
CTableView* PresentingWindow::s_view = nullptr;
LONG PresentingWindow::s_paints = 0;

// A child window of the table's window (as the chat pane and the buttons are the frame's) that
// counts its paints.
struct ChildProbe
{
    static LONG s_paints;
    HWND hwnd = NULL;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message != WM_PAINT)
            return DefWindowProcA(hwnd, message, wParam, lParam);
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        ++s_paints;
        return 0;
    }
    explicit ChildProbe(HWND parent)
    {
        WNDCLASSA wc;
        memset(&wc, 0, sizeof wc);
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "PexaChildPaintProbe";
        RegisterClassA(&wc);
        hwnd = CreateWindowExA(0, wc.lpszClassName, "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 100,
                               parent, NULL, wc.hInstance, NULL);
    }
    ~ChildProbe()
    {
        if (hwnd)
            DestroyWindow(hwnd);
    }
};
LONG ChildProbe::s_paints = 0;

TEST(TableScreen, FramesReachTheScreenWhileMessagesStreamIn)
{
    // A burst of the server's messages keeps the GUI thread's queue full of posted messages;
    // the frames the animation thread renders meanwhile must still be painted, not wait for
    // the queue to run dry.
    Harness h;
    DressTable(h);
    // Its child windows are painted too: by the animation thread's update of the window (a
    // message sent to the window's thread) or once the queue lets them.
    PresentingWindow win(&h.view, h.width, h.height);
    ASSERT_TRUE(win.hwnd != NULL);
    ChildProbe child(win.hwnd);
    ASSERT_TRUE(child.hwnd != NULL);
    h.CreateSurface(win.hwnd);
    TableWindow::Pump();
    PresentingWindow::s_paints = 0;
    ChildProbe::s_paints = 0;
    ASSERT_TRUE(h.view.StartAnimThread(static_cast<CAnimTable*>(&h.view), 0));
    h.view.Invalidate(LAYER_ALL);
    const DWORD start = GetTickCount();
    // Three frames end the stream; a machine that renders slowly (the emulated 32-bit build on two
    // busy cores painted none in 4 s) gets up to 30 s for them.
    while ((PresentingWindow::s_paints < 3 && GetTickCount() - start < 30000) ||
           GetTickCount() - start < 500)
    {
        InvalidateRect(child.hwnd, NULL, FALSE); // moved, or drawn over: it waits for a paint
        h.view.Invalidate(LAYER_ALL);
        PostMessageA(win.hwnd, WM_APP + 7, 0, 0);
        MSG msg;
        if (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    EXPECT_GT(PresentingWindow::s_paints, 0) << "no frame was painted in 30 s of posted messages";
    h.view.StopAnimThread();
    TableWindow::Pump();
    EXPECT_GT(ChildProbe::s_paints, 0) << "the child window never painted";
}

RECT area0(Harness& h)
{
    return PlayAreaOf(h.theme);
}

TEST(TableScreen, DealtTableWithTheGeneratedTheme)
{
    // The build generates the default theme beside the test program.
    char folder[MAX_PATH];
    GetModuleFileNameA(NULL, folder, MAX_PATH);
    *strrchr(folder, '\\') = 0;
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(folder));
    for (int size = 0; size < 2; ++size)
    {
        const int w = size ? 1280 : 1024, hgt = size ? 1024 : 743;
        SCOPED_TRACE(w);
        Harness h(w, hgt, false);
        StartGdiplusOnce();
        ASSERT_TRUE(h.theme.LoadTheme(&h.view, w, hgt));
        TableWindow win(w, hgt);
        DressTable(h);
        h.game.chairRules[0] = 1; // ready: no rule pane over the table
        // Every chair has a portrait, painted by the frame's avatar object in a colour of its
        // own (the seat painter only needs to know the object is there).
        static int avatarObject;
        for (int c = 0; c < 4; ++c)
            h.frame.seatObjects[c] = reinterpret_cast<CHMAvatarHost*>(&avatarObject);
        h.frame.drawAvatarHook = [](int chair, HDC hdc, int x, int y, int aw, int ah)
        {
            HBRUSH brush = CreateSolidBrush(kPortrait[chair & 3]);
            RECT r = {x, y, x + aw, y + ah};
            FillRect(hdc, &r, brush);
            DeleteObject(brush);
            return TRUE;
        };
        h.CreateSurface(win.hwnd);
        h.view.RenderLayers(LAYER_ALL, NULL);
        // A tile of the result and score windows' small set, drawn on the table's corner.
        CMahjongClientTile small(nullptr);
        small.SetCode(0x401);
        small.SetPos(area0(h).left + 20, area0(h).bottom - 60);
        small.DrawSmall(h.view.GetFrontDC());
        Shot shot(h, win, (std::string(previous) + "\\" + Name("theme", w)).c_str());
        // The felt between the left edge and the left hand, and tiles that differ from it.
        const RECT area = PlayAreaOf(h.theme);
        COLORREF felt = shot.At(area.left + 25, area.top + 170);
        // Share of a tile's pixels that are not felt.
        auto drawn = [&](CMahjongClientTile* t)
        {
            int differ = 0, all = 0;
            for (int y = t->m_nY; y < t->m_nY + t->m_nHeight; y += 2)
                for (int x = t->m_nX; x < t->m_nX + t->m_nWidth; x += 2, ++all)
                    differ += !Near(felt, shot.At(x, y), 30);
            return all ? differ * 100 / all : 0;
        };
        for (int c = 0; c < 4; ++c)
        {
            CMahjongClientPlayer* p = h.game.Seat(c);
            EXPECT_GE(drawn(ClientTile(p->m_pHand[5])), 20) << "hand of view " << p->GetView();
            EXPECT_GE(drawn(ClientTile(p->m_pDiscards[0])), 50)
                << "discard of view " << p->GetView();
        }
        SIZE body = BitmapSize(h.theme.m_hResultTileBody);
        small.m_nWidth = body.cx / 2;
        small.m_nHeight = body.cy;
        EXPECT_GE(drawn(&small), 50) << "small tile " << body.cx << "x" << body.cy;

        for (int c = 0; c < 4; ++c)
        {
            CMahjongClientPlayer* p = h.game.Seat(c);
            const int v = p->GetView();
            SCOPED_TRACE("view " + std::to_string(v));
            // The portrait shows whole: nothing of the table is painted over it.
            const RECT& A = h.theme.m_rcAvatar[v];
            int shown = 0, all = 0;
            for (int y = A.top; y < A.bottom; y += 2)
                for (int x = A.left; x < A.right; x += 2, ++all)
                    shown += Near(kPortrait[c], shot.At(x, y), 8);
            EXPECT_EQ(shown, all) << "portrait " << A.left << "," << A.top;
            // Lying tiles read upright from their owner's side: on a character tile the
            // numeral stands above 萬 as its owner sees it, so the way from the numeral to 萬
            // points at the owner (down for the local player, up for the top seat, left and
            // right for the side seats).
            static const int toward[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
            for (int i = 0; i < p->m_nDiscardCount; ++i)
            {
                CMahjongClientTile* t = ClientTile(p->m_pDiscards[i]);
                if (t->m_nKind != 0)
                    continue;
                double red[3] = {}, navy[3] = {};
                // The face only: the next tile of the row may lie over this one's edge.
                const int faceH = t->m_nHeight - h.theme.m_sTileSize[t->m_nView].edge;
                for (int y = t->m_nY; y < t->m_nY + faceH; ++y)
                    for (int x = t->m_nX; x < t->m_nX + t->m_nWidth; ++x)
                    {
                        COLORREF px = shot.At(x, y);
                        int r = GetRValue(px), g = GetGValue(px), b = GetBValue(px);
                        double* sum = nullptr;
                        if (r > 150 && g < 90 && b < 90)
                            sum = red;
                        else if (b > 70 && r < 70 && g < 80 && b - r > 40)
                            sum = navy;
                        if (sum)
                            sum[0] += x, sum[1] += y, sum[2] += 1;
                    }
                ASSERT_GT(red[2], 5) << "no red on the character tile";
                ASSERT_GT(navy[2], 5) << "no numeral on the character tile";
                const double dx = red[0] / red[2] - navy[0] / navy[2];
                const double dy = red[1] / red[2] - navy[1] / navy[2];
                const double along = dx * toward[v][0] + dy * toward[v][1];
                const double across = fabs(dx * toward[v][1]) + fabs(dy * toward[v][0]);
                EXPECT_GT(along, 2.0) << "discard view " << t->m_nView << " dx " << dx << " dy " << dy;
                EXPECT_LT(across, along) << "discard view " << t->m_nView;
                break;
            }
        }

        // The claimed tile of each meld keeps its face under the claim mark: the face is the
        // same with the mark and without it but for its rim, and the mark (what differs) lies
        // on the side of the seat the tile came from.
        std::vector<CMahjongClientTile*> marked;
        for (int c = 1; c < 4; ++c)
            marked.push_back(ClientTile(h.game.Seat(c)->m_pMelds[0][1]));
        auto capture = [&](CMahjongClientTile* t)
        {
            std::vector<COLORREF> px;
            for (int y = t->m_nY - 4; y < t->m_nY + t->m_nHeight + 4; ++y)
                for (int x = t->m_nX - 4; x < t->m_nX + t->m_nWidth + 4; ++x)
                    px.push_back(h.Front(x, y));
            return px;
        };
        std::vector<std::vector<COLORREF>> with, without;
        std::vector<int> marks;
        for (CMahjongClientTile* t : marked)
        {
            marks.push_back(t->m_nMarkIndex);
            ASSERT_GE(t->m_nMarkIndex, 0);
            with.push_back(capture(t));
            t->m_nMarkIndex = -1;
        }
        h.view.RenderLayers(LAYER_ALL, NULL);
        static const int toward[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
        for (size_t i = 0; i < marked.size(); ++i)
        {
            CMahjongClientTile* t = marked[i];
            SCOPED_TRACE("meld view " + std::to_string(t->m_nView));
            without.push_back(capture(t));
            const int cols = t->m_nWidth + 8;
            const int faceH = t->m_nHeight - h.theme.m_sTileSize[t->m_nView].edge;
            int differ = 0, coloured = 0, kept = 0;
            double sx = 0, sy = 0;
            for (size_t k = 0; k < with[i].size(); ++k)
            {
                const int x = (int)k % cols - 4, y = (int)k / cols - 4; // from the tile's corner
                const COLORREF c = without[i][k];
                const int hi = std::max({GetRValue(c), GetGValue(c), GetBValue(c)});
                const int lo = std::min({GetRValue(c), GetGValue(c), GetBValue(c)});
                if (x >= 0 && x < t->m_nWidth && y >= 0 && y < faceH && hi - lo > 60)
                {
                    // A pixel of the face's drawing (ivory and greys are not).
                    ++coloured;
                    kept += with[i][k] == c;
                }
                if (with[i][k] == c)
                    continue;
                ++differ;
                sx += x - t->m_nWidth / 2.0;
                sy += y - faceH / 2.0;
            }
            ASSERT_GT(differ, 8) << "no claim mark drawn";
            ASSERT_GT(coloured, 20) << "no face drawn";
            EXPECT_GE(kept * 100, coloured * 90)
                << "the mark hides the face's drawing: " << kept << " of " << coloured << " kept";
            const int m = marks[i];
            EXPECT_GT((sx * toward[m][0] + sy * toward[m][1]) / differ, 4.0)
                << "mark " << m << " lies elsewhere: " << sx / differ << "," << sy / differ;
        }
    }
    SetCurrentDirectoryA(previous);
}

} // namespace
