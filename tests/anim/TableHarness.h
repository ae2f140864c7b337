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

// The model with client tiles and seats, painted as the client game paints it.
class FixtureGame : public CMahJongObj, public ITableGame
{
public:
    int rules[64] = {};
    int chairRules[4] = {};
    int localChair = 0;
    BOOL playArea = TRUE;

    CMahJongTile* CreateTile(int) override { return new CMahjongClientTile(this); }
    CMahJongPlayer* CreatePlayer(int chair, int count) override
    {
        return new CMahjongClientPlayer(this, chair, count);
    }
    CMahjongClientPlayer* Seat(int chair)
    {
        return static_cast<CMahjongClientPlayer*>(GetPlayer(chair));
    }
    CMahjongClientTile* Tile(int i) { return static_cast<CMahjongClientTile*>(m_pTiles[i]); }

    CMahJongObj* GetModel() override { return this; }
    void PaintBackground(HDC hdc) override
    {
        for (int c = 0; c < GetPlayerCount(); ++c)
            if (Seat(c))
                Seat(c)->PaintSeat(hdc);
    }
    void PaintMiddle(HDC hdc) override
    {
        for (int c = 0; c < GetPlayerCount(); ++c)
        {
            CMahjongClientPlayer* p = Seat(c);
            if (!p)
                continue;
            p->PaintTiles(hdc);
            // The seat's wall: lower tiles, then upper tiles (the left seat from its last stack).
            int offset = GetWallOffset(p);
            for (int upper = 0; upper < 2; ++upper)
            {
                for (int i = 0; i < p->m_nWallStacks; ++i)
                {
                    int k = p->GetView() == 0 ? p->m_nWallStacks - 1 - i : i;
                    int slot = offset + 2 * k + (upper ? 0 : 1);
                    if (slot < 0 || slot >= GAME_TILES)
                        continue;
                    auto* t = static_cast<CMahjongClientTile*>(m_pWall[slot]);
                    if (t && !t->m_dwAnimId)
                        t->Draw(hdc);
                }
            }
        }
    }
    int GetRuleWord(int index) override { return index >= 0 && index < 64 ? rules[index] : 0; }
    int GetChairRuleWord(int chair) override
    {
        return chair >= 0 && chair < 4 ? chairRules[chair] : 0;
    }
    int GetLocalChair() override { return localChair; }
    BOOL IsPlayAreaShown() override { return playArea; }
};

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

    Harness(int w = 1024, int h = 743) : width(w), height(h)
    {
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

    // The model set up for a hand: kind, four players, seats in chair order with chair 0 the
    // banker and the local player, winds dealt, 18 stacks per wall, every tile in the wall.
    void StartGame(int kind = 3)
    {
        FILE* f = fopen("anim_test_fans.dat", "wb");
        if (f)
        {
            fputs("[Info]\r\nVersion=1\r\n[mode0]\r\ncolor0=1 2 3\r\n", f);
            fclose(f);
        }
        CPublicJudge::SetFanFilePath("anim_test_fans.dat");
        MahJongInitParam p;
        memset(&p, 0, sizeof p);
        p.nGameKind = kind;
        p.nPlayers = 4;
        p.nTileSet = 0x7F;
        ASSERT_TRUE(game.InitInstance(&p));
        game.ResetGameData();
        int chairs[4] = {0, 1, 2, 3};
        game.SetGameSeatAndBanker(chairs, 0, TRUE, TRUE);
        game.SetWind(0);
        for (int c = 0; c < 4; ++c)
        {
            game.Seat(c)->CalcViewPos(game.GetPlayer(0)->m_nSeat);
            game.Seat(c)->ResetGameData();
            game.Seat(c)->m_nWallStacks = 18;
            game.Seat(c)->m_nSeatTaken = 1;
            snprintf(game.Seat(c)->m_szName, PLAYER_NAME_SIZE, "player%d", c);
            snprintf(game.Seat(c)->m_szSecondName, PLAYER_NAME_SIZE, "P%d", c);
        }
        for (int i = 0; i < game.m_nWallSize; ++i)
            game.SetWallTile(i, game.m_pTiles[i]);
        game.SetWallStart(0, 7);
        for (int c = 0; c < 4; ++c)
        {
            CMahjongClientPlayer* seat = game.Seat(c);
            seat->CalcViewPos(game.GetPlayer(0)->m_nSeat);
            frame.playerViews[c] = seat->GetView();
            int offset = game.GetWallOffset(seat);
            for (int k = 0; k < 18; ++k)
            {
                seat->PlaceWallTile(TRUE, k, game.m_pWall + offset, game.m_pWall + offset, 0, 0);
                seat->PlaceWallTile(FALSE, k, game.m_pWall + offset, game.m_pWall + offset, 0, 0);
            }
        }
    }

    // Deals 13 tiles to each seat from the wall's head; the local hand gets codes (the
    // others stay hidden: code 0), then each hand is laid out.
    void Deal(const std::vector<int>& localCodes)
    {
        for (int c = 0; c < 4; ++c)
        {
            CMahjongClientPlayer* seat = game.Seat(c);
            for (int i = 0; i < 13; ++i)
            {
                CMahJongTile* t = game.TakeWallTile(TRUE, 0);
                ASSERT_TRUE(t != NULL);
                t->SetCode(c == 0 && i < (int)localCodes.size() ? localCodes[i] : 0);
                seat->AddDealtTiles(&t, 1);
            }
            seat->m_nHandKnown = c == 0 ? 1 : 0;
            seat->ArrangeHand(0, 1);
        }
    }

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
