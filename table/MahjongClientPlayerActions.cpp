// The seat's game actions with their tile animations, automatic play, the result display and
// the wall cartoon steps.
#include "table/MahjongClientPlayer.h"

#include <algorithm>
#include <mutex>
#include <string.h>

#include "core/text/Log.h"
#include "rules/MahJongObj.h"
#include "table/FrameServices.h"
#include "table/GameTheme.h"

namespace
{

// The mutex is recursive, so code that holds a hand's lock may enter another method that takes it
// again. DrawTile ends its guard before the first tile moves, which keeps the lock order of table
// before hand.
typedef std::lock_guard<std::recursive_mutex> HandLock;

// Copies the bytes instead of casting the pointer, so the offset needs no alignment. There is no
// bounds check here: the caller must have tested the message length.
int ReadWord(const BYTE* data, int offset)
{
    int v;
    memcpy(&v, data + offset, 4);
    return v;
}

// The view of a chair as the frame knows it; -1 when it is not a view.
int ViewOfChair(int chair)
{
    // Without frame services the view counts as -1 as well. Callers store the result as a tile's
    // mark index, where GangTile reads -1 as "no mark".
    IFrameServices* frame = GetFrameServices();
    int view = frame ? frame->GetPlayerView(chair) : -1;
    if (view < 0 || view > 3)
    {
        g_Log.Log("【CMahjongClientPlayer】chair %d has no view (%d)", chair, view);
        return -1;
    }
    return view;
}

void Delay(int ms)
{
    if (IFrameServices* frame = GetFrameServices())
        frame->DelayMessages(ms);
}

} // namespace

// Running time of one theme cartoon, interval times loop count: an interval of 31 with 10 loops
// gives 310. Without a theme it is 0, so nothing is waited for.
int CMahjongClientPlayer::CartoonMs(int kind)
{
    CGameTheme* theme = ClientTheme();
    if (!theme)
        return 0;
    CartoonTiming t = theme->GetCartoonTiming(kind);
    return t.nInterval * t.nLoop;
}

// Registers an entry that only passes time; its removal triggers OnAnimEvent, which tidies the
// hand. With start false the caller hands the id to a tile's flight as the follow-up, so the
// tidying waits for the landing. Returns 0 when there is no frame.
DWORD CMahjongClientPlayer::AddRearrange(int interval, int frames, bool start)
{
    IFrameServices* frame = GetFrameServices();
    if (!frame)
        return 0;
    AnimEntry request = {};
    request.z = 10;
    request.interval = interval > 0 ? (uint32_t)interval : 1;
    request.frameCount = frames > 0 ? (uint32_t)frames : 0;
    request.endMode = ANIM_END_REMOVE;
    request.kind = ANIM_KIND_REARRANGE;
    request.eventMask = ANIM_EVENT_REMOVE;
    request.callback = this;
    DWORD id = frame->AddAnim(&request);
    if (id && start)
        frame->StartAnim(id);
    return id;
}

// The end of a rearrange entry re-sorts the hand and slides the tiles to their slots. It reads the
// lists as they are at that moment, so changes made while the entry was waiting are included.
void CMahjongClientPlayer::OnAnimEvent(int code, AnimEntry* entry)
{
    if (code == ANIM_EVENT_REMOVE && entry && entry->kind == ANIM_KIND_REARRANGE)
        ArrangeHand(1, 1);
}

// ---- overridden game operations --------------------------------------------------------

void CMahjongClientPlayer::Reset(int nChair, int nCount)
{
    CMahJongPlayer::Reset(nChair, nCount);
    m_nHandKnown = 0;
    m_nNameShade = 0;
    m_nDiscardColumns = m_nDiscardRows = 0;
    m_nBankerStreak = 0;
    m_nShadeHighlighted = m_nSavedShade = m_nTilesHighlighted = 0;
}

void CMahjongClientPlayer::ResetGameData()
{
    CMahJongPlayer::ResetGameData();
    m_nNameShade = 120;
    SetDiscardGrid(); // 6 x 5 in game kind 1, else by the seat's view
}

// Only the value 1 turns automatic play on. The 4 that SetStatus stores for bit 64 does not.
BOOL CMahjongClientPlayer::IsAutoPlay()
{
    return m_nTrustee == 1;
}

// Picks the most isolated tile: each one scores the sum of its distances to its two neighbours in
// sorted order. It needs a known hand of 3k + 2 tiles, the size at which a discard is due, and
// otherwise returns null. The hand list stays sorted afterwards, but no tile is moved on screen.
CMahJongTile* CMahjongClientPlayer::GetAutoPlayTile()
{
    HandLock hold(m_Lock);
    const int n = m_nHandCount;
    if (n % 3 != 2 || !m_nHandKnown)
        return nullptr;
    std::sort(m_pHand, m_pHand + n,
              [](const CMahJongTile* a, const CMahJongTile* b) { return CompareTile(a, b) < 0; });
    int best = -1, bestScore = 0;
    for (int i = 0; i < n; ++i)
    {
        if (!m_pHand[i])
            continue;
        int score = 0;
        if (!m_pHand[i]->IsHun())
        {
            // A missing neighbour counts 500, so the ends of the row are favoured. With distances
            // 2 and 3 an inner tile scores 5, while an end tile whose one neighbour is at distance
            // 1 scores 501. Wild tiles keep 0 and are never candidates.
            score += i == 0 ? 500 : GetTileDistance(m_pHand[i - 1], m_pHand[i]);
            score += i == n - 1 ? 500 : GetTileDistance(m_pHand[i], m_pHand[i + 1]);
        }
        // On equal scores the later tile wins because of the >=.
        if (score >= 1 && score >= bestScore)
        {
            best = i;
            bestScore = score;
        }
    }
    // A hand of wild tiles only has no candidate: the last tile goes.
    return best >= 0 ? m_pHand[best] : m_pHand[n - 1];
}

void CMahjongClientPlayer::FlyToFlowerArea(CMahJongTile* pTile, bool flower)
{
    CMahjongClientTile* tile = ClientTile(pTile);
    CGameTheme* theme = ClientTheme();
    if (!tile || !theme || m_nView < 0 || m_nView > 3)
        return;
    // The hand closes up (re-sorted and slid) when the flight has landed.
    DWORD next = m_nHandKnown ? AddRearrange(31, 1, false) : 0;
    const RECT& area = theme->m_rcFlowerArea[m_nView];
    int ms = flower ? tile->FlyFlower(area.left, area.top, next)
                    : tile->FlyExtraWind(area.left, area.top, next);
    // A known hand also closes its gap after the flight, so the sort cartoon's time is added
    // before further messages are let in. A hidden hand has no such step.
    Delay(m_nHandKnown ? ms + CartoonMs(CARTOON_SORT) : ms);
}

void CMahjongClientPlayer::ChangeFlower(CMahJongTile* pTile)
{
    CMahJongPlayer::ChangeFlower(pTile);
    FlyToFlowerArea(pTile, true);
}

void CMahjongClientPlayer::BuFeng(CMahJongTile* pTile)
{
    CMahJongPlayer::BuFeng(pTile);
    FlyToFlowerArea(pTile, false);
}

// After the base has taken the tile in, the hand size decides the flight: with 3k + 2 tiles it
// goes to the separate slot 0, otherwise it joins the row and the other tiles make room.
int CMahjongClientPlayer::DrawTile(CMahJongTile* pTile, int nDrawKind)
{
    if (pTile)
        pTile->m_nMarked = 0;
    int result = CMahJongPlayer::DrawTile(pTile, nDrawKind);
    CMahjongClientTile* tile = ClientTile(pTile);
    IFrameServices* frame = GetFrameServices();
    CGameTheme* theme = ClientTheme();
    if (!tile || !frame || !theme)
        return result;

    // A copy of the list, so that the tiles can be moved after the hand lock is released.
    CMahJongTile* hand[PLAYER_MAX_HAND];
    int n;
    {
        HandLock hold(m_Lock);
        n = m_nHandCount;
        // Sorted only when the tile joins the row. At 3k + 2 tiles the drawn one must stay apart,
        // so the order is left alone.
        if (n % 3 != 2 && m_nHandKnown)
            std::sort(m_pHand, m_pHand + n,
                      [](const CMahJongTile* a, const CMahJongTile* b)
                      { return CompareTile(a, b) < 0; });
        memcpy(hand, m_pHand, sizeof(hand));
    }
    int x = 0, y = 0, keepView;
    if (n % 3 == 2)
    {
        GetHandSlotPos(0, &x, &y, m_nView);
        keepView = 0; // flies as a wall tile and turns at the end
    }
    else
    {
        keepView = 1;
        if (!m_nHandKnown)
            GetHandSlotPos(1, &x, &y, m_nView);
        else
        {
            // The neighbours wait for five draw intervals, converted into move frames: a draw
            // interval of 30 and a move interval of 15 give 5 * 30 / 15 = 10. Draw cartoons of 8
            // loops or fewer get no wait.
            CartoonTiming draw = theme->GetCartoonTiming(CARTOON_DRAWTILE);
            CartoonTiming move = theme->GetCartoonTiming(CARTOON_MOVE);
            int delay =
                (draw.nLoop > 8 && move.nInterval > 0) ? 5 * draw.nInterval / move.nInterval : 0;
            // Slots run against the list order: with 13 tiles, index 12 goes to slot 1 and index 0
            // to slot 13. Slot 0 stays free.
            int slot = 1;
            for (int i = n - 1; i >= 0; --i, ++slot)
            {
                int sx, sy;
                if (!hand[i] || !GetHandSlotPos(slot, &sx, &sy, m_nView))
                    continue;
                // The new tile only notes its target here; it gets there by its own flight below.
                if (hand[i] == pTile)
                {
                    x = sx;
                    y = sy;
                }
                else
                    ClientTile(hand[i])->SlideTo(sx, sy, delay);
            }
        }
    }
    tile->FlyDraw(x, y, m_nView, keepView);
    // Server messages stay held until the flight ends (its end resumes them); a flight that
    // could not start has already landed and resumed nothing, so nothing is held.
    if (tile->m_dwAnimId)
        frame->SetSocketDispatch(FALSE);
    return result;
}

void CMahjongClientPlayer::DiscardTile(CMahJongTile* pTile, int nFaceDown)
{
    // Must be read before the base call, which changes the hand; the comparison below needs the
    // tile that was drawn for this turn.
    CMahJongTile* drawn = m_pDrawnTile;
    CMahJongPlayer::DiscardTile(pTile, 0);
    CMahjongClientTile* tile = ClientTile(pTile);
    if (!tile)
        return;
    DWORD next = 0;
    // Only a tile taken out of the row leaves a gap to close. Discarding the drawn tile, or any
    // tile of a hidden hand, needs no rearranging.
    if (nFaceDown == 0 && m_nHandKnown && pTile != drawn)
        next = AddRearrange(31, 1, false);
    tile->m_nFaceDown = nFaceDown;
    int x, y;
    // The base has already added the tile to the discards, so its own place is the last index.
    GetDiscardPos(m_nDiscardCount - 1, &x, &y);
    Delay(tile->FlyDiscard(x, y, m_nView + TILE_VIEW_DISCARD, next));
}

// Lays three tiles out face up as a meld and then closes up the hand. The time returned is that of
// the last tile shown, not a sum, because the tiles move together.
int CMahjongClientPlayer::ShowMeld(CMahJongTile** ppTiles)
{
    int ms = 0;
    for (int k = 0; k < 3 && ppTiles; ++k)
    {
        CMahjongClientTile* t = ClientTile(ppTiles[k]);
        int x, y;
        if (t && GetMeldTilePos(k, &x, &y, -1))
            ms = t->ShowTo(x, y, m_nView + TILE_VIEW_FACEUP);
    }
    CGameTheme* theme = ClientTheme();
    // Started at once and not chained to a tile: two frames of three show intervals each, so an
    // interval of 40 tidies the hand after about 240.
    if (theme)
        AddRearrange(3 * theme->GetCartoonTiming(CARTOON_SHOWTILE).nInterval, 2, true);
    Delay(ms);
    return ms;
}

int CMahjongClientPlayer::ChiTile(CMahJongTile* pClaimed, CMahJongTile** ppTiles, int nFromChair)
{
    int m = CMahJongPlayer::ChiTile(pClaimed, ppTiles, nFromChair);
    if (m < 0)
        return m;
    ShowMeld(ppTiles);
    // The claimed tile carries the view of the seat it came from. A negative result from the base
    // has returned before this, with nothing moved.
    if (pClaimed)
        ClientTile(pClaimed)->m_nMarkIndex = ViewOfChair(nFromChair);
    return m;
}

int CMahjongClientPlayer::PengTile(CMahJongTile* pClaimed, CMahJongTile** ppTiles, int nFromChair)
{
    int m = CMahJongPlayer::PengTile(pClaimed, ppTiles, nFromChair);
    if (m < 0)
        return m;
    ShowMeld(ppTiles);
    // For a pong the middle tile carries the mark; GangTile looks for it there when the pong grows
    // into a kong.
    if (ppTiles && ppTiles[1])
        ClientTile(ppTiles[1])->m_nMarkIndex = ViewOfChair(nFromChair);
    return m;
}

// These tiles come with no source chair, so unlike ChiTile and PengTile no mark is set.
int CMahjongClientPlayer::Fangfeng(CMahJongTile** ppTiles)
{
    int m = CMahJongPlayer::Fangfeng(ppTiles);
    if (m >= 0)
        ShowMeld(ppTiles);
    return m;
}

int CMahjongClientPlayer::GangTile(CMahJongTile* pClaimed, CMahJongTile** ppTiles, int n,
                                   int nFromChair)
{
    int m = CMahJongPlayer::GangTile(pClaimed, ppTiles, n, nFromChair);
    if (m < 0 || m >= PLAYER_MAX_MELDS || !ppTiles)
        return m;
    const int v = m_nView;
    int ms = 0;
    // One tile means a fourth added to an existing meld m: it goes to position 3 and the three
    // lying there stay put.
    if (n == 1)
    {
        CMahjongClientTile* t = ClientTile(ppTiles[0]);
        int x, y;
        if (t && GetMeldTilePos(3, &x, &y, m))
            ms = t->ShowTo(x, y, v + TILE_VIEW_FACEUP);
    }
    else
    {
        for (int i = 0; i < 4 && i < n; ++i)
        {
            CMahjongClientTile* t = ClientTile(ppTiles[i]);
            int x, y;
            if (!t || !GetMeldTilePos(i, &x, &y, -1))
                continue;
            int view = v + TILE_VIEW_FACEUP;
            // Wild tiles stay face up, and so does the fourth tile of the local player's known
            // hand: at view 3, tiles 0-2 are turned down and tile 3 is shown.
            if (!pClaimed && !t->IsHun() && !(i == 3 && v == 3 && m_nHandKnown))
                view = v + TILE_VIEW_FACEDOWN; // a concealed kong lies face down
            ms = t->ShowTo(x, y, view);
        }
    }
    if (CGameTheme* theme = ClientTheme())
        AddRearrange(3 * theme->GetCartoonTiming(CARTOON_SHOWTILE).nInterval, 2, true);
    Delay(ms);
    if (m_nMeldTypes[m] == MELD_KONG)
    {
        CMahjongClientTile* second = ClientTile(m_pMelds[m][1]);
        CMahjongClientTile* fourth = ClientTile(m_pMelds[m][3]);
        if (fourth)
        {
            // A pong's mark moves from the middle tile to the fourth: a second tile marked 2 hands
            // the 2 on and becomes -1. If there is no old mark, the source chair of this kong is
            // used.
            if (second && second->m_nMarkIndex != -1)
            {
                fourth->m_nMarkIndex = second->m_nMarkIndex;
                second->m_nMarkIndex = -1;
            }
            else
                fourth->m_nMarkIndex = ViewOfChair(nFromChair);
        }
    }
    return m;
}

// ---- further operations ------------------------------------------------------------------

void CMahjongClientPlayer::SetHandTiles(const int* msg, int words)
{
    if (!msg || words < 4)
        return;
    // Word 3 is the count and the codes start at word 4, so 13 tiles need at least 17 words.
    const int count = msg[3];
    if (count < 0 || count > PLAYER_MAX_HAND || 4 + count > words)
    {
        g_Log.Log("【CMahjongClientPlayer::SetHandTiles】count %d refused (%d words)", count,
                  words);
        return;
    }
    m_nHandKnown = 1;
    ResetHandTileID(msg + 4, count, 0);
    // Sort first, then turn the tiles face up.
    ArrangeHand(0, 1);
    LayoutHand(0, 1);
}

void CMahjongClientPlayer::SetStatus(int bit, int value, const int* msg, int words)
{
    // Bits are only added here, never cleared. When 64 and 32 come together, the value passed for
    // 32 wins because it is stored last.
    m_nStatus |= bit;
    if (bit & 64)
        m_nTrustee = 4;
    if (bit & 32)
        m_nTrustee = value;
    if ((bit & 2) && msg && words >= 7)
    {
        m_nStatusWord1 = msg[5];
        m_nStatusWord2 = msg[6];
        m_nUserWordA = msg[4];
    }
}

void CMahjongClientPlayer::AddDealtTiles(CMahJongTile** tiles, int n)
{
    if (!tiles)
        return;
    const int N = GetHandSlotCount();
    for (int i = 0; i < n; ++i)
    {
        // Taken before the tile is added, since it decides the slot: with 14 slots the first tile
        // goes to slot 13, the thirteenth to slot 1 and the fourteenth to slot 0.
        int before = m_nHandCount;
        if (!tiles[i] || !AddHandTile(tiles[i]))
            continue;
        CMahjongClientTile* t = ClientTile(tiles[i]);
        int x, y;
        t->SetView(m_nView);
        if (GetHandSlotPos(N - before - 1, &x, &y, m_nView))
            t->SetPos(x, y);
    }
}

void CMahjongClientPlayer::ShowHandFromResult(const BYTE* r, int length)
{
    const int c = m_nChair;
    if (!r || c < 0 || c > 3)
        return;
    // Each chair has a record of 776 bytes, so chair 2's starts at 392 + 1552 = 1944. Words up to
    // 162 are read, which makes 1944 + 652 = 2596 bytes the least length for that chair.
    const int record = 392 + 776 * c;
    if (length < record + 163 * 4 || length < 64 + 80 * 4)
    {
        g_Log.Log("【CMahjongClientPlayer::ShowHandFromResult】%d bytes: too short", length);
        return;
    }
    m_nHandKnown = 1;
    // The record's first word names the winner only if its third word is positive; otherwise
    // nobody counts as the winner.
    int winner = ReadWord(r, record + 8) > 0 ? ReadWord(r, record) : -1;
    int winCode = winner == c ? ReadWord(r, record + 162 * 4) : 0;
    int count = ReadWord(r, 48 + 4 * c);
    if (count < 0 || count > 20)
    {
        g_Log.Log("【CMahjongClientPlayer::ShowHandFromResult】count %d refused", count);
        return;
    }
    int codes[20];
    for (int i = 0; i < count; ++i)
        codes[i] = ReadWord(r, 64 + 80 * c + 4 * i);
    ResetHandTileID(codes, count, winCode);
    // The winning tile is set last only after the sort, which would otherwise put it back among
    // the others.
    ArrangeHand(0, 1);
    if (winner == c && m_nHandCount > 0)
        PutTileLast(winCode);
    LayoutHand(0, 1);
}

// Adds to the counts already there, so the caller clears the 34 entries first if it wants this
// hand alone.
void CMahjongClientPlayer::CountHandFaces(int* counts)
{
    if (!counts)
        return;
    HandLock hold(m_Lock);
    for (int i = 0; i < m_nHandCount; ++i)
    {
        CMahJongTile* t = m_pHand[i];
        if (!t || t->m_nCode == 0)
            continue; // a hidden tile shows no face
        int face = -1;
        // Kind 1 with rank 4 counts at index 13, and a dragon of rank 2 at index 33. Other kinds
        // keep -1 and are left out.
        if (t->m_nKind <= TILE_WINDS)
            face = (int)(t->m_nKind * 9 + t->m_nRank);
        else if (t->m_nKind == TILE_DRAGONS)
            face = 31 + (int)t->m_nRank;
        if (face >= 0 && face < 34)
            ++counts[face];
    }
}

void CMahjongClientPlayer::ShuffleWallStep(int f, int n, CMahJongTile** tiles, CMahJongTile** wall)
{
    const int S = m_nWallStacks;
    if (S <= 0 || !tiles || !wall)
        return;
    // With no frames to play, the step jumps to the finished state: the whole wall is placed.
    if (n <= 0)
        f = n = 1;
    // Each view's wall is built 80 pixels away from its final place; PushWallStep brings it back
    // along the opposite direction.
    static const int out[4][2] = {{-80, 0}, {0, -80}, {80, 0}, {0, 80}};
    const int v = m_nView < 0 || m_nView > 3 ? 3 : m_nView;
    int lo, hi;
    if (S % 2 == 1)
    {
        // The built part grows from the middle outwards. With 17 stacks half is 8: at a quarter of
        // the frames stacks 6-10 stand, at the last frame 0-16.
        int half = (S - 1) / 2;
        lo = half - half * f / n;
        hi = half + half * f / n;
    }
    else
    {
        // An even wall starts from its two middle stacks: 8 and 9 of 18. At the last frame hi
        // comes to 18, which the clamp below brings back to 17.
        lo = (S - 1) / 2 - ((S - 1) / 2) * f / n;
        hi = (S + 1) / 2 + ((S + 1) / 2) * f / n;
    }
    lo = std::max(lo, 0);
    hi = std::min(hi, S - 1);
    for (int k = lo; k <= hi; ++k)
    {
        PlaceWallTile(TRUE, k, tiles, wall, out[v][0], out[v][1]);
        PlaceWallTile(FALSE, k, tiles, wall, out[v][0], out[v][1]);
    }
}

void CMahjongClientPlayer::PushWallStep(int f, CMahJongTile** wall)
{
    // The eight steps add up to 80, the offset ShuffleWallStep placed the tiles at. Change one and
    // the other must follow, or the wall ends beside its place.
    static const int table[8] = {15, 15, 10, 10, 10, 10, 5, 5};
    static const int in[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    if (!wall || !m_pGame || m_nView < 0 || m_nView > 3)
        return;
    // Frames past the end of the table (a longer push in the theme) move nothing.
    const int d = (f >= 1 && f <= 8) ? table[f - 1] : 0;
    if (d == 0)
        return;
    const int slots = m_pGame->GetWallSlotCount(this); // wall starts at this player's offset
    for (int slot = 0; slot < slots; ++slot)
    {
        CMahjongClientTile* t = ClientTile(wall[slot]);
        if (t)
            t->MoveBy(in[m_nView][0] * d, in[m_nView][1] * d);
    }
}
