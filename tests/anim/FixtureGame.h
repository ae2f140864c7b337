// The game model with client tiles and seats, painting the middle and background layers as
// the client game does; used by the table tests and the table benchmark.
#pragma once

#include <stdio.h>
#include <string.h>

#include <vector>

#include "rules/MahJongObj.h"
#include "rules/PublicJudge.h"
#include "table/MahjongClientPlayer.h"
#include "table/MahjongClientTile.h"
#include "table/TableGame.h"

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

    // Set up for a hand: kind, four players, seats in chair order with chair 0 the banker and
    // the local player, winds dealt, 18 stacks per wall, every tile in the wall and placed.
    bool Start(int kind)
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
        if (!InitInstance(&p))
            return false;
        ResetGameData();
        int chairs[4] = {0, 1, 2, 3};
        SetGameSeatAndBanker(chairs, 0, TRUE, TRUE);
        SetWind(0);
        SetHandSlotCount(14);
        for (int c = 0; c < 4; ++c)
        {
            Seat(c)->CalcViewPos(GetPlayer(0)->m_nSeat);
            Seat(c)->ResetGameData();
            Seat(c)->m_nWallStacks = 18;
            Seat(c)->m_nSeatTaken = 1;
            snprintf(Seat(c)->m_szName, PLAYER_NAME_SIZE, "player%d", c);
            snprintf(Seat(c)->m_szSecondName, PLAYER_NAME_SIZE, "P%d", c);
        }
        for (int i = 0; i < m_nWallSize; ++i)
            m_pWall[i] = m_pTiles[i];
        SetWallStart(0, 7);
        for (int c = 0; c < 4; ++c)
        {
            CMahjongClientPlayer* seat = Seat(c);
            int offset = GetWallOffset(seat);
            for (int k = 0; k < 18; ++k)
            {
                seat->PlaceWallTile(TRUE, k, m_pWall + offset, m_pWall + offset, 0, 0);
                seat->PlaceWallTile(FALSE, k, m_pWall + offset, m_pWall + offset, 0, 0);
            }
        }
        return true;
    }

    // Deals 13 tiles to each seat from the wall's head; the local hand gets codes (the others
    // stay hidden: code 0), then each hand is laid out.
    bool Deal(const std::vector<int>& localCodes)
    {
        for (int c = 0; c < 4; ++c)
        {
            CMahjongClientPlayer* seat = Seat(c);
            for (int i = 0; i < 13; ++i)
            {
                CMahJongTile* t = TakeWallTile(TRUE, 0);
                if (!t)
                    return false;
                t->SetCode(c == 0 && i < (int)localCodes.size() ? localCodes[i] : 0);
                seat->AddDealtTiles(&t, 1);
            }
            seat->m_nHandKnown = c == 0 ? 1 : 0;
            seat->ArrangeHand(0, 1);
        }
        return true;
    }

    // A hand of 13 for the local seat and something in every seat: discards, a meld, flowers, a
    // seat wind, badges and a status mark.
    bool Dress()
    {
        if (!Deal({0x001, 0x011, 0x021, 0x111, 0x121, 0x131, 0x211, 0x221, 0x231, 0x301, 0x302,
                   0x401, 0x402}))
            return false;
        const int discards[4][6] = {{0x031, 0x141, 0x311, 0x251, 0x061, 0x421},
                                    {0x071, 0x321, 0x181, 0x201, 0x411, 0x041},
                                    {0x151, 0x051, 0x331, 0x261, 0x171, 0x281},
                                    {0x241, 0x161, 0x012, 0x312, 0x022, 0x112}};
        // Tiles for the discards, melds and flowers come from the wall's tail.
        auto take = [this]() { return TakeWallTile(FALSE, 0); };
        for (int c = 0; c < 4; ++c)
        {
            CMahjongClientPlayer* p = Seat(c);
            for (int i = 0; i < 6; ++i)
            {
                CMahJongTile* t = take();
                t->SetCode(discards[c][i]);
                p->AddDiscardTile(t);
            }
            if (c != 0)
            {
                // Three hidden hand tiles become a pong of fives laid open.
                CMahJongTile* meld[3];
                for (int k = 0; k < 3; ++k)
                {
                    meld[k] = p->m_pHand[0];
                    p->RemoveHandTile(meld[k]);
                    meld[k]->SetCode(((c - 1) << 8) | (4 << 4) | (k + 1));
                    ClientTile(meld[k])->SetView(p->GetView() + 4);
                }
                p->AddMeld(MELD_PONG, meld, 3);
                ClientTile(meld[1])->m_nMarkIndex = (p->GetView() + 1) % 4;
            }
            CMahJongTile* flower = take();
            flower->SetCode(0x500 + (c << 4) + 1);
            p->AddFlowerTile(flower);
            p->m_nSeatWind = c;
            p->m_nBankerStreak = c == 0 ? 2 : 0;
            p->LayoutSeat();
        }
        Seat(1)->m_nStatus = 32; // trustee mark
        rules[34] = 0x80;
        Seat(2)->m_nMultiplier = 3;
        return true;
    }
};

} // namespace tabletest
