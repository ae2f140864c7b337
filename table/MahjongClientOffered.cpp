// Operations of the seat and the client game that the table itself does not call: moving a
// hand or the walls by fractional offsets, the hand as text, the hands shown from the
// other result layout, and the revealed marked wall tiles of game kind 6.
#include <math.h>
#include <mutex>
#include <stdio.h>
#include <string.h>

#include "core/text/Log.h"
#include "rules/MahJongObj.h"
#include "table/MahjongClient.h"
#include "table/MahjongClientPlayer.h"

namespace
{
typedef std::lock_guard<std::recursive_mutex> HandLock;

int Round(double v)
{
    if (!(v == v) || v > 1e6 || v < -1e6) // NaN or absurd: no move
        return 0;
    return (int)lround(v);
}
} // namespace

// ---- the seat ----------------------------------------------------------------------------

void CMahjongClientPlayer::MoveHandBy(double dx, double dy)
{
    const int x = Round(dx), y = Round(dy);
    HandLock hold(m_Lock);
    for (int i = 0; i < m_nHandCount; ++i)
        if (CMahjongClientTile* t = ClientTile(m_pHand[i]))
            t->MoveBy(x, y);
}

std::string CMahjongClientPlayer::HandText()
{
    char head[64];
    snprintf(head, sizeof(head), "我(%s)手中的牌:", m_szName);
    std::string text = head;
    HandLock hold(m_Lock);
    for (int i = 0; i < m_nHandCount; ++i)
        if (m_pHand[i])
            text += m_pHand[i]->GetShortName();
    return text;
}

void CMahjongClientPlayer::ShowHand(const int* msg, int words)
{
    // Chairs in words 3-6, the winning tile in word 11, each chair's count from word 23 and
    // its codes from byte 108 (word 27), 20 words a chair.
    const int kChairs = 3, kWinTile = 11, kCounts = 23, kCodes = 27, kBlock = 20;
    if (!msg || words < kCodes)
    {
        g_Log.Log("【CMahjongClientPlayer::ShowHand】%d words: too short", words);
        return;
    }
    int at = -1;
    for (int i = 0; i < 4 && at < 0; ++i)
        if (msg[kChairs + i] == m_nChair)
            at = i;
    if (at < 0 || msg[kCounts + at] == 0)
        return; // this chair is not in the message, or shows nothing
    const int count = msg[kCounts + at];
    if (count < 0 || count > kBlock || kCodes + kBlock * at + count > words)
    {
        g_Log.Log("【CMahjongClientPlayer::ShowHand】chair %d: count %d refused", m_nChair, count);
        return;
    }
    // A full hand (2 mod 3) is the winner's: its winning tile goes apart at the end.
    const int winCode = count % 3 == 2 ? msg[kWinTile] : 0;
    m_nHandKnown = 1;
    ResetHandTileID(msg + kCodes + kBlock * at, count, winCode);
    ArrangeHand(0, 1);
    if (winCode && m_nHandCount > 0)
        PutTileLast(winCode);
    LayoutHand(0, 1);
}

void CMahjongClientPlayer::MoveWallBy(double dx, double dy, CMahJongTile** wall)
{
    if (!wall || !m_pGame)
        return;
    const int x = Round(dx), y = Round(dy);
    const int slots = m_pGame->GetWallSlotCount(this); // wall starts at this player's offset
    for (int slot = 0; slot < slots; ++slot)
        if (CMahjongClientTile* t = ClientTile(wall[slot]))
            t->MoveBy(x, y);
}

// ---- the client game ---------------------------------------------------------------------

void CMahJongClient::MoveWallsBy(double dx, double dy)
{
    for (int i = 0; i < GetPlayerCount(); ++i)
        if (CMahjongClientPlayer* p = Seat(i))
        {
            const int offset = GetWallOffset(p);
            if (offset >= 0 && offset < GAME_TILES)
                p->MoveWallBy(dx, dy, m_pWall + offset);
            p->LayoutSeat();
        }
}

void CMahJongClient::RevealMarkedWallTiles()
{
    if (m_Param.nGameKind != 6)
        return;
    for (int i = 0; i < GetPlayerCount(); ++i)
    {
        CMahjongClientPlayer* p = Seat(i);
        if (!p)
            continue;
        const int offset = GetWallOffset(p), slots = GetWallSlotCount(p);
        for (int k = 0; offset >= 0 && 2 * k < slots; ++k)
            for (int upper = 0; upper < 2; ++upper)
            {
                const int slot = offset + 2 * k + (upper ? 0 : 1);
                if (slot < 0 || slot >= GAME_TILES || !m_pWall[slot] || !m_pWall[slot]->m_nMarked)
                    continue;
                CMahjongClientTile* t = ClientTile(m_pWall[slot]);
                POINT pt = p->GetWallTilePos(k, upper);
                t->SetView(p->GetView() + TILE_VIEW_DISCARD);
                t->SetPos(pt.x, pt.y);
            }
    }
}
