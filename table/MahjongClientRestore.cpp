// The client game object: a running table rebuilt from the server's state message 0xB01D.
//
// The message is read by byte offsets from its start (header included); every count is
// checked against the room the message has for it and the lists the seats hold before
// anything changes: a message that does not fit is logged and refused whole (the frame asks the
// server for the table again, 0xB090) instead of showing half of it.
#include "table/MahjongClient.h"

#include <string.h>

#include "core/text/Log.h"
#include "rules/MahJongTile.h"
#include "table/FrameServices.h"
#include "table/MahjongClientPlayer.h"
#include "table/MahjongClientTile.h"

namespace
{
// The highest field read is the wind-set count of chair 3 at 2252 + 4 * 3 = 2264, and its four
// bytes end at 2268. A field read further on would need a larger size here.
const int kStateBytes = 2268; // the whole message up to the last wind-set count

// Offsets are in bytes and must be multiples of 4: W(b, 168) reads b[42]. Nothing is tested here,
// so callers rely on the length and count tests of CheckGameState.
inline int W(const int* b, int offset)
{
    return b[offset / 4];
}
} // namespace

// Reads the message and logs but changes nothing, so OnGameState can refuse with the running table
// untouched. RestoreState uses the counts passed here as loop limits without testing them again.
bool CMahJongClient::CheckGameState(const int* b)
{
    // b[1] is taken as the length without the first 8 bytes, so a value under 2260 is turned away
    // before any field of the table is read.
    if (!b || b[1] + 8 < kStateBytes)
        return false;
    const int n = GetPlayerCount();
    long long stacks = 0; // summed wide: no count can wrap the sum back into range
    for (int c = 0; c < n; ++c)
    {
        const int hand = W(b, 168 + 4 * c), melds = W(b, 264 + 4 * c);
        const int discards = W(b, 1112 + 4 * c), flowers = W(b, 1896 + 4 * c);
        const int windSet = W(b, 2252 + 4 * c), wall = W(b, 68 + 4 * c);
        if (hand < 0 || hand > PLAYER_MAX_HAND || melds < 0 || melds > PLAYER_MAX_MELDS ||
            discards < 0 || discards > PLAYER_MAX_DISCARDS || flowers < 0 ||
            flowers > PLAYER_MAX_FLOWERS || windSet < 0 || windSet > PLAYER_MAX_WINDSET || wall < 0 ||
            wall > GetMaxWallStacks())
        {
            g_Log.Log("【CMahJongClient::OnGameState】chair %d: hand %d, melds %d, discards %d, "
                      "flowers %d, wind set %d, wall %d refused",
                      c, hand, melds, discards, flowers, windSet, wall);
            return false;
        }
        for (int m = 0; m < melds; ++m)
        {
            // A chair has 208 bytes of melds, four records of 52, with the type in the last word
            // of a record: meld 2 of chair 1 has it at 280 + 208 + 104 + 48 = 640. An unknown type
            // must stop here, because RestoreState handles whatever is not a chow, pong or wind
            // set as a kong of four tiles.
            const int t = W(b, 280 + 208 * c + 52 * m + 48);
            if (t != MELD_CHOW && t != MELD_PONG && t != MELD_KONG && t != MELD_CONCEALED_KONG &&
                t != MELD_WIND_SET)
            {
                g_Log.Log("【CMahJongClient::OnGameState】meld %d of chair %d: type %d refused", m,
                          c, t);
                return false;
            }
        }
        stacks += wall;
    }
    // A stack is two tiles, so the walls together may not ask for more tiles than exist, even when
    // each wall alone is within its limit.
    if (2 * stacks > GAME_TILES)
    {
        g_Log.Log("【CMahJongClient::OnGameState】%lld wall stacks refused", stacks);
        return false;
    }
    // Has to stay the same condition as the one that rebuilds the wall in OnGameState, where
    // m_nDisplay[0] is the word at 12. Otherwise SetWallStart could be given a chair that was not
    // tested.
    const bool rebuild = W(b, 8) >= 1 || (W(b, 8) == 0 && W(b, 12) > 0);
    if (rebuild && !IsValidChair(W(b, 60)))
    {
        g_Log.Log("【CMahJongClient::OnGameState】wall start chair %d refused", W(b, 60));
        return false;
    }
    // The kong chair may also be -1 or 255, which are not seats. The discard chair must be a real
    // one, because phase 6 makes it the current discard chair.
    if (W(b, 8) == 6 &&
        (!IsValidChair(W(b, 36)) || (W(b, 44) != -1 && !IsValidChair(W(b, 44)) && W(b, 44) != 255)))
    {
        g_Log.Log("【CMahJongClient::OnGameState】discard chair %d, kong chair %d refused",
                  W(b, 36), W(b, 44));
        return false;
    }
    return true;
}

// The steps build on one another: the wall is set up first, the seats take their tiles off it, the
// hun tiles are picked from what is left, and the last discard and kong are looked up among the
// tiles laid down.
BOOL CMahJongClient::OnGameState(const int* b)
{
    if (!CheckGameState(b))
        return FALSE;
    StopDeal();
    ResetGameData();
    const int phase = W(b, 8);
    for (int i = 0; i < 4; ++i)
        m_nDisplay[i] = W(b, 12 + 4 * i);
    // A size outside 1 to GAME_TILES is ignored and the present one stays.
    m_nWallSize = W(b, 28) > 0 && W(b, 28) <= GAME_TILES ? W(b, 28) : m_nWallSize;
    for (int c = 0; c < GetPlayerCount(); ++c)
        m_nFirstTurn[c] = W(b, 132 + 4 * c);

    if (phase >= 1 || (phase == 0 && m_nDisplay[0] > 0)) // checked above: the start is valid
    {
        // The wall is refilled with the tile objects in their fixed order. Which object a seat
        // gets does not matter, since RestoreState sets the code of the tiles it takes.
        for (int i = 0; i < GAME_TILES; ++i)
            m_pWall[i] = m_pTiles[i];
        for (int c = 0; c < GetPlayerCount(); ++c)
            if (m_pPlayers[c])
                m_pPlayers[c]->m_nWallStacks = W(b, 68 + 4 * c);
        SetWallStart(W(b, 60), W(b, 64));
        m_bWallBuilt = false;
        PlaceAllWalls();
        m_bWallBuilt = true;
    }

    const int local = GetLocalChair();
    for (int c = 0; c < GetPlayerCount(); ++c)
        if (CMahjongClientPlayer* p = Seat(c))
            p->RestoreState(b, local);
    for (int c = 0; c < GetPlayerCount(); ++c)
        if (m_pPlayers[c] && (m_pPlayers[c]->m_nStatus & 2))
            ClearPlayerTiles(c);

    if (m_Param.nGameKind == 6)
    {
        const int codes[2] = {W(b, 92), W(b, 96)};
        for (int k = 0; k < 2; ++k)
        {
            // Counted on the wall as the seats have left it, so this must follow their restoring.
            // A missing tile or an invalid code skips that one tile alone.
            CMahjongClientTile* t = ClientTile(GetWallTile(FALSE, k));
            if (!t || !TileIsValid(codes[k]))
                continue;
            t->SetCode(codes[k]);
            // The same view FlyToHunBox lands a tile in.
            t->SetView(19);
            m_pHunTiles[k] = t;
            AddShowTileCount(codes[k], 1);
        }
        // The second code is shown on the table but is not passed on as the hun code.
        if (TileIsValid(codes[0]))
            SetHunCode(codes[0]);
    }

    CMahjongClientPlayer* me = LocalPlayer();
    // With the local seat ready in phase 0, what was just restored for the other seats is wiped
    // again, and the names of those that are ready too get their colours after the reset.
    if (phase == 0 && me && (me->m_nStatus & 2))
    {
        m_pHunTiles[0] = m_pHunTiles[1] = NULL;
        for (int c = 0; c < GetPlayerCount(); ++c)
        {
            CMahjongClientPlayer* p = Seat(c);
            if (!p || c == local)
                continue;
            ClearPlayerTiles(c);
            p->ResetGameData();
            if (p->m_nStatus & 2)
                p->SetNameColour(0, 0);
        }
    }
    if (phase == 1 && !IsLookOn())
    {
        // Four 4-byte words without padding, so the struct can be sent as a message: id, length
        // and status, then the chair. The length of 4 covers the chair alone.
        struct
        {
            DWORD id, length, status;
            int32_t chair;
        } reply = {0x8000B012, 4, 0, local};
        SendMsg(reinterpret_cast<MessageHeader*>(&reply));
    }
    // Needs the seats restored, because both tiles are searched by code among those on the table.
    // When the discard is not found, SetLastTile is not called; a kong code of 0 gives no kong
    // tile.
    if (phase == 6)
    {
        SetCurDiscardChair(W(b, 36));
        m_pCurDiscardTile = FindDiscardTile(W(b, 40));
        if (m_pCurDiscardTile)
            SetLastTile(W(b, 36), W(b, 40), 0);
        m_nLastKongChair = W(b, 44);
        m_pLastKongTile = W(b, 48) ? FindShowTile(W(b, 48)) : NULL;
    }
    LayoutTiles();
    if (IFrameServices* frame = GetFrameServices())
        frame->Invalidate(LAYER_ALL);
    return TRUE;
}

// Expects a message that passed CheckGameState, and lists emptied by the game's reset. Hand,
// discards and the first three tiles of a meld come off the wall's head, the fourth kong tile and
// the flowers off the other end. When the wall runs out, a loop stops with what it has placed.
void CMahjongClientPlayer::RestoreState(const int* b, int local)
{
    CMahJongClient* game = static_cast<CMahJongClient*>(m_pGame);
    if (!game || !b)
        return;
    const int c = m_nChair;
    IFrameServices* frame = GetFrameServices();
    const int v = GetView();
    m_nWindSetCount = W(b, 2252 + 4 * c);
    m_nStatus = W(b, 100 + 4 * c);
    m_nTingState = W(b, 116 + 4 * c);
    if (m_nStatus & 2)
    {
        SetNameColour(0, 0);
    }
    else
    {
        // Hand: tiles from the wall's head, laid from the far end of the row.
        const int n = W(b, 168 + 4 * c);
        for (int k = n; k >= 1; --k)
        {
            CMahJongTile* t = game->TakeWallTile(TRUE, 0);
            if (!t)
                break;
            // Code 0 is drawn as a tile's back. The local player's real codes follow at the end,
            // through ResetHandTileID.
            t->SetCode(0);
            CMahjongClientTile* ct = ClientTile(t);
            ct->SetView(v);
            int x, y;
            // Slot 0 is used when the count leaves 2 over threes: 14 tiles fill slots 13 down to
            // 0, while 13 tiles fill 13 down to 1 and leave slot 0 free.
            if (GetHandSlotPos(n % 3 == 2 ? k - 1 : k, &x, &y, v))
                ct->SetPos(x, y);
            AddHandTile(t);
        }
        // Discards.
        const int nd = W(b, 1112 + 4 * c);
        for (int i = 0; i < nd; ++i)
        {
            CMahJongTile* t = game->TakeWallTile(TRUE, 0);
            if (!t)
                break;
            // A chair's discards take 192 bytes, room for 48 codes; a higher count would read into
            // the next chair's.
            t->SetCode(W(b, 1128 + 192 * c + 4 * i));
            CMahjongClientTile* ct = ClientTile(t);
            ct->SetView(v + TILE_VIEW_DISCARD);
            int x, y;
            if (GetDiscardPos(i, &x, &y))
                ct->SetPos(x, y);
            AddDiscardTile(t);
            game->CountSeenTile(t);
            game->AddShowTileCount(t->GetCode(), 1);
        }
        // Melds: every tile counts as seen, as the claim messages count it in play.
        const int nm = W(b, 264 + 4 * c);
        for (int m = 0; m < nm; ++m)
        {
            // A meld record is four 12-byte tile entries, the code in the first word of each, and
            // then the type at 48.
            const int at = 280 + 208 * c + 52 * m;
            const int type = W(b, at + 48);
            CMahJongTile* tiles[4] = {};
            bool complete = true;
            for (int k = 0; k < 3 && complete; ++k)
            {
                tiles[k] = game->TakeWallTile(TRUE, 0);
                complete = tiles[k] != NULL;
                if (!complete)
                    break;
                tiles[k]->SetCode(W(b, at + 12 * k));
                CMahjongClientTile* ct = ClientTile(tiles[k]);
                ct->SetView(v +
                            (type == MELD_CONCEALED_KONG ? TILE_VIEW_FACEDOWN : TILE_VIEW_FACEUP));
                int x, y;
                if (GetMeldTilePos(k, &x, &y, m))
                    ct->SetPos(x, y);
                game->CountSeenTile(tiles[k]);
                game->AddShowTileCount(tiles[k]->GetCode(), 1);
            }
            if (!complete)
                break;
            // A pair of words for each meld, the claimed code and the chair it came from. An
            // invalid chair gives mark -1, which draws nothing.
            const int claimed = W(b, 2120 + 32 * c + 8 * m);
            const int from = W(b, 2124 + 32 * c + 8 * m);
            const int mark = frame && game->IsValidChair(from) ? frame->GetPlayerView(from) : -1;
            if (type == MELD_CHOW || type == MELD_PONG || type == MELD_WIND_SET)
            {
                AddMeld(type, tiles, 3);
                if (type == MELD_CHOW)
                {
                    // A chow is marked on the first tile with the claimed code. A pong is marked
                    // on its middle tile and an open kong on its fourth.
                    for (int k = 0; k < 3; ++k)
                        if (claimed && tiles[k]->GetCode() == claimed)
                        {
                            ClientTile(tiles[k])->m_nMarkIndex = mark;
                            break;
                        }
                }
                else if (type == MELD_PONG)
                    ClientTile(tiles[1])->m_nMarkIndex = mark;
            }
            else
            {
                tiles[3] = game->TakeWallTile(FALSE, 0);
                if (!tiles[3])
                    break;
                const int code = W(b, at + 36);
                tiles[3]->SetCode(code);
                CMahjongClientTile* ct = ClientTile(tiles[3]);
                // The fourth tile goes by its own code, not by the meld type: a concealed kong
                // whose fourth code is known shows three backs and one face.
                ct->SetView(v + (code == 0 ? TILE_VIEW_FACEDOWN : TILE_VIEW_FACEUP));
                int x, y;
                if (GetMeldTilePos(3, &x, &y, m))
                    ct->SetPos(x, y);
                AddMeld(type, tiles, 4);
                game->CountSeenTile(tiles[3]);
                game->AddShowTileCount(code, 1);
                if (type == MELD_KONG)
                    ct->m_nMarkIndex = mark;
            }
        }
        // Flowers.
        const int nf = W(b, 1896 + 4 * c);
        for (int i = 0; i < nf; ++i)
        {
            CMahJongTile* t = game->TakeWallTile(FALSE, 0);
            if (!t)
                break;
            t->SetCode(W(b, 1912 + 32 * c + 4 * i));
            AddFlowerTile(t);
            game->CountSeenTile(t);
            game->AddShowTileCount(t->GetCode(), 1);
        }
    }
    m_nScore = W(b, 2040 + 4 * c);
    m_nWins = W(b, 2056 + 4 * c);
    m_nLosses = W(b, 2072 + 4 * c);
    m_nDraws = W(b, 2088 + 4 * c);
    // The message has one streak for the whole table, and it belongs to the banker.
    m_nBankerStreak = c == game->m_nBanker ? W(b, 2248) : 0;
    // A ready seat keeps no tiles (above), but the local player's own words still come.
    if (c == local)
    {
        // The codes start at byte 184, which is b + 46. The count is what the seat really holds,
        // which is less than the message's if the wall ran out.
        ResetHandTileID(b + 184 / 4, m_nHandCount, W(b, 184));
        m_nStatusWord1 = W(b, 148);
        m_nAllowance = W(b, 156);
        m_nTingWinRestriction = W(b, 160);
        m_nKongPermission = W(b, 164);
        if (W(b, 148) == 0 && game->IsLookOn())
            m_nHandKnown = 0;
        else
        {
            // A hand the client sees is counted shown in the tile-kind table. The unseen
            // count of the hints is the model's own (the seen discards and melds, and the
            // hand's faces apart), which this does not touch.
            m_nHandKnown = 1;
            for (int i = 0; i < m_nHandCount; ++i)
                game->CountSeenTile(m_pHand[i]);
        }
        ArrangeHand(0, 1);
    }
    else if (game->IsLookOn())
        m_nHandKnown = 0;
}
