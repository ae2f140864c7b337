// The client game object on a table without the frame: the recording double stands in for the
// frame, a theme is built in memory, the table view's animation table is real and ticked by the
// test. Messages are word arrays as the frame hands them over.
#pragma once

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "FixtureTheme.h"
#include "TableHarness.h"
#include "net/MessageHeader.h"
#include "rules/MahJongTile.h"
#include "net/LaunchInfo.h"
#include "support/RecordingFrame.h"
#include "table/MahjongClient.h"
#include "table/MahjongClientPlayer.h"
#include "table/MahjongClientTile.h"
#include "table/TableView.h"

namespace clienttest
{

// A server message: id, body length, body words, room after the body.
using tabletest::Msg;

// A reply: id, body length (the status word not counted), status word, body.
inline std::vector<int> Reply(int id, int status, std::vector<int> body)
{
    std::vector<int> m = {id, (int)body.size() * 4, status};
    m.insert(m.end(), body.begin(), body.end());
    m.resize(m.size() + 8, 0);
    return m;
}

// The rule message: 48 words, header included.
inline std::vector<int> RuleMsg(int flags34)
{
    std::vector<int> m(48 + 8, 0);
    m[0] = 0xB002;
    m[1] = 46 * 4;
    m[34] = flags34;
    m[39] = 1;
    for (int i = 43; i < 47; ++i)
        m[i] = 0;
    return m;
}

struct ClientTable
{
    CRecordingFrame frame;
    CGameTheme theme;
    CTableView view;
    LaunchInfo launch;
    CMahJongClient* game = nullptr;
    FrameServicesScope scope{&frame};
    int width = 1024, height = 743;

    explicit ClientTable(int seat = 0, bool lookOn = false)
    {
        fixture::BuildTheme(&theme, width, height);
        memset(&launch, 0, sizeof launch);
        launch.seat = seat;
        frame.launchInfo = &launch;
        frame.lookOn = lookOn;
        frame.theme = &theme;
        frame.tableView = &view;
        frame.addAnimHook = [this](AnimEntry* e)
        {
            AdjustAnimRequest(e, frame.settings.EnableAnimate);
            return view.Add(e);
        };
        frame.startAnimHook = [this](DWORD id) { return (BOOL)(view.Start(id) > 0); };
        CMahJongClient::s_nDealStepMs = 0;
    }
    ~ClientTable()
    {
        view.Remove(ANIM_ALL);
        delete game;
    }

    // The game object as the frame makes it on 0xB001: kind, four players, every tile.
    void Open(int kind = 3)
    {
        game = new CMahJongClient();
        frame.mahJongObj = game;
        frame.tableGame = game;
        MahJongInitParam p;
        memset(&p, 0, sizeof p);
        p.nGameKind = kind;
        p.nPlayers = 4;
        p.nTileSet = 0x7F;
        p.words4to7[1] = 2;
        p.words4to7[2] = 3;
        p.words4to7[3] = 1;
        ASSERT_TRUE(game->InitInstance(&p));
        game->ResetGameData();
    }

    // Seats in chair order, chair 0 the banker, winds dealt, every chair's view known. The
    // claim mask (bytes chow, pong, kong, win; a bit per chair): chow from the left player
    // (chair 3), pong from the others, kong and win from anyone.
    void Seat(unsigned claimMask = 0x0F0F0E08u)
    {
        game->OnSeatOrder(Msg(0xB005, {0, 1, 2, 3, 0, (int)claimMask}).data());
        game->OnSetWind(Msg(0xB006, {0}).data());
        for (int c = 0; c < 4; ++c)
            frame.playerViews[c] = game->Seat(c)->GetView();
    }

    int RunAnimations(DWORD step = 31, int maxTicks = 3000)
    {
        int ticks = 0;
        while (view.GetCount() > 0 && ticks < maxTicks)
        {
            view.Tick(step);
            ++ticks;
        }
        return ticks;
    }

    // A new hand with 18 stacks a wall, the cartoon played to its end.
    void NewHand()
    {
        game->ResetGameData();
        game->OnNewHand(Msg(0xB010, {0, 0, 18, 18, 18, 18}).data());
        RunAnimations();
    }

    // The deal of the local player's codes (13, or 14 for the banker), finished.
    void Deal(const std::vector<int>& codes, int dice = 7)
    {
        std::vector<int> body = {0, dice, (int)codes.size()};
        body.insert(body.end(), codes.begin(), codes.end());
        game->OnDeal(Msg(0xB012, body).data());
        game->WaitDeal();
    }

    int WallCount()
    {
        int n = 0;
        for (int i = 0; i < GAME_TILES; ++i)
            n += game->m_pWall[i] != nullptr;
        return n;
    }

    void CreateSurface()
    {
        AnimEngineParams p = {NULL, 0xE0000000, width, height, 0, 0, width, height, &frame};
        ASSERT_TRUE(view.Create(&p));
        view.StopAnimThread();
    }
    // Renders every layer and saves the picture.
    void Shot(const char* name)
    {
        view.RenderLayers(LAYER_ALL, NULL);
        std::string path = std::string("client_") + name + ".png";
        EXPECT_TRUE(fixture::SavePng(view.GetFrontDC(), 0, 0, width, height, path.c_str()));
    }
};

} // namespace clienttest
