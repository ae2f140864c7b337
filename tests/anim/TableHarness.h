// A table without the frame: the recording double stands in for the frame, a theme is built in
// memory, the table view's animation table is real and ticked by the test, and a small client
// game (the model with client tiles and seats) paints the middle and background layers.
#pragma once

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "FixtureGame.h"
#include "FixtureTheme.h"
#include "core/text/Log.h"
#include "rules/MahJongObj.h"
#include "rules/PublicJudge.h"
#include "support/RecordingFrame.h"
#include "table/MahjongClientPlayer.h"
#include "table/MahjongClientTile.h"
#include "table/TableGame.h"
#include "table/TableView.h"

namespace tabletest
{

// A game message: id, body length in bytes, body words (room past the body, as a receive
// buffer has).
inline std::vector<int> Msg(int id, std::vector<int> body)
{
    std::vector<int> m = {id, (int)body.size() * 4};
    m.insert(m.end(), body.begin(), body.end());
    m.resize(m.size() + 8, 0);
    return m;
}

struct Harness
{
    CRecordingFrame frame;
    CGameTheme theme;
    CTableView view;
    FixtureGame game;
    FrameServicesScope scope{&frame};
    int width, height;

    // fixtureTheme false: the theme is left empty for the test to load.
    Harness(int w = 1024, int h = 743, bool fixtureTheme = true) : width(w), height(h)
    {
        if (fixtureTheme)
            fixture::BuildTheme(&theme, w, h);
        frame.theme = &theme;
        frame.tableView = &view;
        frame.tableGame = &game;
        frame.addAnimHook = [this](AnimEntry* e)
        {
            AdjustAnimRequest(e, frame.settings.EnableAnimate);
            return view.Add(e);
        };
        frame.startAnimHook = [this](DWORD id) { return (BOOL)(view.Start(id) > 0); };
        SetHandSlotCount(14);
    }

    // The model set up for a hand (FixtureGame::Start); the frame knows each chair's view.
    void StartGame(int kind = 3)
    {
        ASSERT_TRUE(game.Start(kind));
        for (int c = 0; c < 4; ++c)
            frame.playerViews[c] = game.Seat(c)->GetView();
    }
    void Deal(const std::vector<int>& localCodes) { ASSERT_TRUE(game.Deal(localCodes)); }

    // Ticks the table one step at a time until it is empty (bounded).
    int RunAnimations(DWORD step = 31, int maxTicks = 2000)
    {
        int ticks = 0;
        while (view.GetCount() > 0 && ticks < maxTicks)
        {
            view.Tick(step);
            ++ticks;
        }
        return ticks;
    }

    // Makes the surface (without its thread: the test renders).
    void CreateSurface(HWND hwnd = NULL)
    {
        AnimEngineParams p = {hwnd, 0xE0000000, width, height, 0, 0, width, height, &frame};
        ASSERT_TRUE(view.Create(&p));
        view.StopAnimThread();
    }
    COLORREF Front(int x, int y) { return GetPixel(view.GetFrontDC(), x, y); }
};

// Colours differ a little after the blends (>> 8): compare with a tolerance.
inline bool Near(COLORREF a, COLORREF b, int tolerance = 6)
{
    return abs((int)GetRValue(a) - (int)GetRValue(b)) <= tolerance &&
           abs((int)GetGValue(a) - (int)GetGValue(b)) <= tolerance &&
           abs((int)GetBValue(a) - (int)GetBValue(b)) <= tolerance;
}

} // namespace tabletest
