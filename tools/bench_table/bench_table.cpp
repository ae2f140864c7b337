// Prints how long the table view takes to render each dirty layer (the animation layer with 0,
// 10 and 50 moving tiles, the middle layer, the whole table) and one whole animation tick
// (tick, render and present into a window), at 1024 x 743 and 1280 x 1024. The theme is the
// tests' in-memory theme; the table is a dealt hand with discards, melds and flowers.
// Run it on a display (Xvfb): the tick presents into a real window.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "FixtureGame.h"
#include "FixtureTheme.h"
#include "support/RecordingFrame.h"
#include "table/TableView.h"

using namespace tabletest;

namespace
{

double Now()
{
    static LARGE_INTEGER f = []
    {
        LARGE_INTEGER q;
        QueryPerformanceFrequency(&q);
        return q;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart * 1000.0 / f.QuadPart;
}

// Median of the runs, in ms.
template <class Fn> double Median(int runs, Fn fn)
{
    fn(); // warm-up
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
    {
        double a = Now();
        fn();
        times.push_back(Now() - a);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

HWND MakeWindow(int w, int h)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "PexaBenchTable";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "PexaBenchTable", "", WS_POPUP | WS_VISIBLE, 0, 0, w, h, NULL,
                                NULL, wc.hInstance, NULL);
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    return hwnd;
}

// Puts `moving` tiles of the walls into long flights (they never end while measured).
void StartFlights(FixtureGame& game, CTableView& view, int moving)
{
    view.Remove(ANIM_ALL);
    int started = 0;
    for (int i = 0; i < GAME_TILES && started < moving; ++i)
    {
        CMahjongClientTile* t = static_cast<CMahjongClientTile*>(game.m_pWall[i]);
        if (!t)
            continue;
        AnimEntry e = {};
        e.x = 300;
        e.y = 200;
        e.z = 100;
        e.interval = 31;
        e.frameCount = 1000000;
        e.endMode = ANIM_END_REMOVE;
        e.kind = 0; // drawn where the tile stands; no steps
        e.callback = t;
        view.Start(view.Add(&e));
        ++started;
    }
}

void Bench(int w, int h, HWND window)
{
    fixture::StartGdiplusOnce();
    CRecordingFrame frame;
    CGameTheme theme;
    CTableView view;
    FixtureGame game;
    FrameServicesScope scope(&frame);
    fixture::BuildTheme(&theme, w, h);
    frame.theme = &theme;
    frame.tableView = &view;
    frame.tableGame = &game;
    if (!game.Start(3) || !game.Dress())
    {
        printf("cannot set the table up\n");
        return;
    }
    AnimEngineParams p = {window, 0xE0000000, w, h, 0, 0, w, h, &frame};
    if (!view.Create(&p))
    {
        printf("cannot create the surface\n");
        return;
    }
    view.StopAnimThread(); // the benchmark drives the passes
    view.RenderLayers(LAYER_ALL, NULL);

    printf("%d x %d\n", w, h);
    for (int moving : {0, 10, 50})
    {
        StartFlights(game, view, moving);
        printf("  animation layer, %2d moving tiles   %7.3f ms\n", moving,
               Median(200, [&] { view.RenderLayers(LAYER_ANIMATION, NULL); }));
    }
    StartFlights(game, view, 0);
    printf("  middle layer (and animations)       %7.3f ms\n",
           Median(50, [&] { view.RenderLayers(LAYER_MIDDLE, NULL); }));
    printf("  whole table                         %7.3f ms\n",
           Median(30, [&] { view.RenderLayers(LAYER_ALL, NULL); }));

    // One tick as the animation thread runs it: advance the table, render the animation layer,
    // then the paint handler's copy of the front buffer into the window.
    HDC wdc = GetDC(window);
    for (int moving : {10, 50})
    {
        StartFlights(game, view, moving);
        double ms = Median(200,
                           [&]
                           {
                               view.Tick(31);
                               view.RenderLayers(LAYER_ANIMATION, NULL);
                               view.Present(wdc, 0, 0, 0, 0);
                               GdiFlush();
                           });
        printf("  whole tick, %2d moving tiles         %7.3f ms\n", moving, ms);
    }
    ReleaseDC(window, wdc);
    view.Remove(ANIM_ALL);
    view.Destroy();
}

} // namespace

int main()
{
    HWND window = MakeWindow(1280, 1024);
    if (!window)
        printf("no window (no display?): the tick presents into nothing\n");
    Bench(1024, 743, window);
    Bench(1280, 1024, window);
    if (window)
        DestroyWindow(window);
    return 0;
}
