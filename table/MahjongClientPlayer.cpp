// The seat's geometry, layout, hit test and painters.
#include "table/MahjongClientPlayer.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <mutex>
#include <stdio.h>
#include <string.h>

#include "core/text/Log.h"
#include "rules/MahJongObj.h"
#include "table/FrameServices.h"
#include "table/GameTheme.h"
#include "table/ImageDraw.h"
#include "table/TableGame.h"
#include "table/TableView.h"
#include "table/WidgetSupport.h"

namespace
{

// GetHandSlotPos numbers the slots from 0, the place set apart for a drawn tile, up to this count
// minus 1, the slot at the hand's anchor. Changing the count therefore shifts the whole hand at
// its next layout.
volatile int g_nHandSlots = 14;

typedef std::lock_guard<std::recursive_mutex> HandLock;

int DiscardPaintLimit()
{
    return PLAYER_MAX_DISCARDS; // indices from 48 on are placed but never painted
}

// Number of decimal digits, by repeated division: 9 gives 1, 10 gives 2. Zero and negative values
// skip the loop and give 1; the badge code clamps negatives to 0 before it calls this.
int Digits(int value)
{
    int k = 1;
    while (value >= 10)
    {
        value /= 10;
        ++k;
    }
    return k;
}

} // namespace

int GetHandSlotCount()
{
    return g_nHandSlots;
}

// A count outside 2 to 32 is logged and the old one stays. Nothing is moved here: tiles already
// placed keep their positions until the seat is laid out again.
void SetHandSlotCount(int slots)
{
    if (slots < 2 || slots > 32)
    {
        g_Log.Log("【SetHandSlotCount】%d slots refused, keeping %d", slots, g_nHandSlots);
        return;
    }
    g_nHandSlots = slots;
}

// The game is kept as a plain pointer that the destructor does not delete. The zero discard grid
// means "not chosen yet": GetDiscardPos fills it on first use, because the grid depends on the
// view, which CalcViewPos has still to work out.
CMahjongClientPlayer::CMahjongClientPlayer(CMahJongObj* game, int nChair, int nCount)
    : CMahJongPlayer(nChair, nCount), m_nView(0), m_nNameShade(0), m_nDiscardColumns(0),
      m_nDiscardRows(0), m_nBankerStreak(0), m_nShadeHighlighted(0), m_nSavedShade(0),
      m_nTilesHighlighted(0), m_pGame(game)
{
}

CMahjongClientPlayer::~CMahjongClientPlayer()
{
    // A pending rearrange entry must not call the destroyed seat back.
    IFrameServices* frame = GetFrameServices();
    // The cast is unchecked, so the table view handed out by the frame must be a CAnimTable. With
    // no frame or no view there is nothing to detach from.
    if (CTableView* view = frame ? frame->GetTableView() : nullptr)
        static_cast<CAnimTable*>(view)->DetachCallback(this);
}

// ---- geometry --------------------------------------------------------------------------

void CMahjongClientPlayer::CalcViewPos(int mySeat)
{
    // Turns a seat number into a side of the table as seen from mySeat, which gets view 3. With
    // four players and mySeat 0, seats 1, 2 and 3 get views 2, 1 and 0. With three, seat 1 gets
    // view 2 and seat 2 view 0, so view 1 stays empty. Adding the modulus again keeps the result
    // non-negative even for a seat number out of range. Without a game four players are assumed.
    const int s = m_nSeat, m = mySeat;
    const int players = m_pGame ? m_pGame->GetPlayerCount() : 4;
    if (s == m)
        m_nView = 3;
    else if (players == 2)
        m_nView = 1;
    else if (players == 3)
        m_nView = (((s - m + 2) % 3 + 3) % 3) == 1 ? 0 : 2;
    else
        m_nView = ((m - s + 3) % 4 + 4) % 4;
}

// Place of one hand slot on screen. The outputs are zeroed first, so both pointers must be valid
// and a FALSE return leaves 0, 0. tileView is the view of the tile to be placed; it matters only
// when the tile lies face up, since such a hand takes its line from the melds.
BOOL CMahjongClientPlayer::GetHandSlotPos(int slot, int* x, int* y, int tileView)
{
    *x = *y = 0;
    const int N = GetHandSlotCount();
    CGameTheme* theme = ClientTheme();
    if (slot < 0 || slot >= N || !theme || m_nView < 0 || m_nView > 3)
        return FALSE;
    const int v = m_nView;
    int W, H, E;
    GetTileSize(v, &W, &H, &E);
    int hx = theme->m_ptHand[v].x, hy = theme->m_ptHand[v].y;
    if (tileView == v + TILE_VIEW_FACEUP)
    {
        int mx, my;
        // With no melds the index passed is -1 and resolves to -1 again inside, which shifts the
        // result along the row by one meld. That does no harm, because just the coordinate across
        // the row is taken from it, and that one does not depend on the meld index.
        GetMeldTilePos(0, &mx, &my, m_nMeldCount - 1);
        if (v == 0 || v == 2)
            hx = mx;
        else
            hy = my;
    }
    // Steps from the anchor. With 14 slots, slot 13 is at the anchor (k = 0), slot 1 is 12 steps
    // away and slot 0 is 13 steps plus 5 pixels, the gap that shows the drawn tile apart.
    const int k = N - slot - 1;
    const int apart = slot == 0 ? 5 : 0;
    switch (v)
    {
    // Views 0 and 2 run down and up the screen in steps of E, views 1 and 3 run left and right in
    // steps of W - 1, so that neighbours in a horizontal hand share one pixel column.
    case 0:
        *x = hx;
        *y = hy + k * E + 10 + apart;
        break;
    case 1:
        *x = hx - k * (W - 1) - apart;
        *y = hy;
        break;
    case 2:
        *x = hx;
        *y = hy - k * E - 10 - apart;
        break;
    default:
        *x = hx + k * (W - 1) + apart;
        *y = hy;
        break;
    }
    return TRUE;
}

// Place of tile pos in a meld: 0 to 2 are the row, 3 is the fourth tile, lying on the middle one.
// A meldIndex of -1 means the last meld. As in GetHandSlotPos, failure returns FALSE with both
// outputs at 0.
BOOL CMahjongClientPlayer::GetMeldTilePos(int pos, int* x, int* y, int meldIndex)
{
    *x = *y = 0;
    CGameTheme* theme = ClientTheme();
    if (pos < 0 || pos > 3 || meldIndex < -1 || !theme || m_nView < 0 || m_nView > 3)
        return FALSE;
    const int v = m_nView;
    const int m = meldIndex == -1 ? m_nMeldCount - 1 : meldIndex;
    int W, H, E;
    GetTileSize(v + TILE_VIEW_FACEUP, &W, &H, &E);
    int mx = theme->m_ptMeld[v].x, my = theme->m_ptMeld[v].y;
    switch (v)
    {
    // Three tiles stepping by H - E cover 2 * (H - E) + H = 3H - 2E pixels, and the 3 more is the
    // gap to the next meld. The middle tile is at H - E, so the fourth, raised by E, comes to H -
    // 2E; view 2 uses the same figures going upwards.
    case 0:
        *x = mx;
        *y = my + (3 * H + 3 - 2 * E) * m;
        *y += pos < 3 ? (H - E) * pos : H - 2 * E;
        break;
    // This view and view 2 lay the row the other way round on screen, hence 2 - pos: tile 0 is the
    // rightmost here and the lowest in view 2. PaintTiles reverses its meld order for these two
    // views to match.
    case 1:
        *x = mx - 3 * (W + 1) * m;
        *y = my;
        if (pos < 3)
            *x += (2 - pos) * W;
        else
        {
            *x += W;
            *y = my - E;
        }
        break;
    case 2:
        *x = mx;
        *y = my - (3 * H + 3 - 2 * E) * m;
        *y += pos < 3 ? (H - E) * (2 - pos) : H - 2 * E;
        break;
    default:
        *x = mx + (3 * W + 5) * m;
        *y = my;
        if (pos < 3)
            *x += W * pos;
        else
        {
            *x += W;
            *y = my - E;
        }
        break;
    }
    return TRUE;
}

void CMahjongClientPlayer::SetDiscardGrid()
{
    // Game kind 1 keeps its 6 x 5 grid of the hand's reset: the painter sets the grid before
    // every paint and would otherwise turn it back into the seat's own one.
    if (m_pGame && m_pGame->m_Param.nGameKind == 1)
    {
        m_nDiscardColumns = 6;
        m_nDiscardRows = 5;
    }
    else if (m_nView == 1 || m_nView == 3)
    {
        // The product is what one layer holds: 22 tiles here, 21 in the side views, 30 in game
        // kind 1. GetDiscardPos stacks further discards on a new layer.
        m_nDiscardColumns = 11;
        m_nDiscardRows = 2;
    }
    else
    {
        m_nDiscardColumns = 7;
        m_nDiscardRows = 3;
    }
}

// Place of the discard with this index, counted from the first one thrown. No upper limit is
// checked: a high index simply lands on a higher layer. On failure both outputs are 0.
BOOL CMahjongClientPlayer::GetDiscardPos(int index, int* x, int* y)
{
    *x = *y = 0;
    CGameTheme* theme = ClientTheme();
    if (index < 0 || !theme || m_nView < 0 || m_nView > 3)
        return FALSE;
    if (m_nDiscardColumns <= 0 || m_nDiscardRows <= 0)
        SetDiscardGrid();
    const int v = m_nView, C = m_nDiscardColumns, R = m_nDiscardRows;
    int W, H, E;
    GetTileSize(v + TILE_VIEW_DISCARD, &W, &H, &E);
    const RECT& rc = theme->m_rcDiscard[v];
    // For an 11 by 2 grid, index 25 gives column 3 and row 2; row 2 is past the grid, so it
    // becomes layer 1, row 0. The tile then lies over index 3, raised by E.
    int c = index % C, row = index / C, layer = 0;
    if (row >= R)
    {
        layer = row / R;
        row %= R;
    }
    switch (v)
    {
    // In the side views a river row is a vertical line on screen: the column moves the tile along
    // y and the row along x. Views 1 and 3 do the reverse. View 0 counts from the left and top,
    // view 1 from the right and top, view 2 from the right and bottom, view 3 from the left and
    // bottom.
    case 0:
        *x = rc.left + W * row;
        *y = rc.top + (H - E) * c;
        break;
    case 1:
        *x = rc.right - (c + 1) * W;
        *y = rc.top + (H - E) * row;
        break;
    case 2:
        *x = rc.right - (row + 1) * W;
        *y = rc.bottom - (H - E) * (c + 1);
        break;
    default:
        *x = rc.left + W * c;
        *y = rc.bottom - (H - E) * (row + 1);
        break;
    }
    *y -= E * layer;
    return TRUE;
}

// Place of a wall tile, or 0, 0 without a theme or a valid view. The stack number is not checked
// here, so callers must keep it within the wall.
POINT CMahjongClientPlayer::GetWallTilePos(int stack, BOOL upper)
{
    POINT p = {0, 0};
    CGameTheme* theme = ClientTheme();
    if (!theme || m_nView < 0 || m_nView > 3)
        return p;
    const int v = m_nView, S = m_nWallStacks;
    int stepX = 0, stepY = 0, edge;
    if (v == 0 || v == 2)
    {
        int H12;
        GetTileSize(12, nullptr, &H12, &edge);
        stepY = H12 - edge;
    }
    else
        GetTileSize(15, &stepX, nullptr, &edge);
    // Stacks are numbered along the wall in a direction that depends on the side. Views 0 and 3
    // count back from the far end: with S = 17, stack 0 is at i = 16 and stack 16 at i = 0. The
    // upper tile is the same place raised by edge.
    const int i = (v == 1 || v == 2) ? stack : S - stack - 1;
    p.x = theme->m_rcWall[v].left + i * stepX;
    p.y = theme->m_rcWall[v].top + i * stepY - (upper ? edge : 0);
    return p;
}

void CMahjongClientPlayer::PlaceWallTile(BOOL upper, int stack, CMahJongTile** src,
                                         CMahJongTile** dst, int dx, int dy)
{
    // src and dst start at this player's first wall slot: only the slots that lie inside the
    // wall from there are touched.
    if (!src || !dst || !m_pGame || stack < 0 || 2 * stack + 1 >= m_pGame->GetWallSlotCount(this))
        return;
    // The upper tile of a stack comes first in the array: stack 3 uses slot 6 above and slot 7
    // below. RevealMarkedWallTiles relies on the same order. The check above demands that both
    // slots lie inside the wall, whichever one is asked for.
    const int slot = upper ? 2 * stack : 2 * stack + 1;
    if (src != dst) // the wall as its own source: only the tiles still in it are placed
        dst[slot] = src[slot];
    CMahjongClientTile* tile = ClientTile(dst[slot]);
    if (!tile)
        return;
    tile->SetView(m_nView + TILE_VIEW_WALL);
    POINT p = GetWallTilePos(stack, upper);
    tile->SetPos(p.x + dx, p.y + dy);
}

// ---- layout ----------------------------------------------------------------------------

void CMahjongClientPlayer::LayoutHand(int standing, int faceUp)
{
    // Sets the view of the hand and its coordinate across the row, leaving the one along the row
    // untouched. The tiles must therefore have been spread by PlaceHand, as ShowHand does by
    // calling ArrangeHand first. faceUp counts only when standing is 0.
    CGameTheme* theme = ClientTheme();
    if (!theme || m_nView < 0 || m_nView > 3)
        return;
    const int v = m_nView;
    int across;
    if (standing)
        across = (v == 0 || v == 2) ? theme->m_ptHand[v].x : theme->m_ptHand[v].y;
    else
    {
        int mx, my;
        // A laid-down hand lines up with the melds. With no melds the index is -1, which leaves
        // the coordinate used here unaffected.
        GetMeldTilePos(0, &mx, &my, m_nMeldCount - 1);
        across = (v == 0 || v == 2) ? mx : my;
    }
    const int view = v + (standing ? 0 : (faceUp ? TILE_VIEW_FACEUP : TILE_VIEW_FACEDOWN));
    // The animation thread lays the hand out while the hand lands; the table's lock first
    // (always before the hand's), so that no slide starts from a view being changed.
    CAnimTableLock table(FrameAnimTable());
    HandLock hold(m_Lock);
    for (int i = 0; i < m_nHandCount; ++i)
    {
        CMahjongClientTile* t = ClientTile(m_pHand[i]);
        if (!t)
            continue;
        t->SetView(view);
        // A tile still sliding or being sorted into its slot ends in this view, not in the
        // one it had when it set off (a hand laid face down then stood up while it moved).
        if (t->m_dwAnimId &&
            (t->m_nAnimKind == ANIM_KIND_SLIDE || t->m_nAnimKind == ANIM_KIND_SORT))
            t->m_nToView = view;
        if (v == 0 || v == 2)
            t->m_nX = across;
        else
            t->m_nY = across;
    }
}

// Sorts, then places the hand. Returns the longest time reported by the tile moves, or 0 when
// animate is 0. With sortAll at 0 the last tile keeps its place at the end.
int CMahjongClientPlayer::ArrangeHand(int animate, int sortAll)
{
    return PlaceHand(animate, sortAll, TRUE);
}

// Puts the tiles back on their slots at once and in their present order, for a layout change that
// must not disturb a drawn tile.
void CMahjongClientPlayer::PlaceHandTiles()
{
    PlaceHand(0, 0, FALSE);
}

int CMahjongClientPlayer::PlaceHand(int animate, int sortAll, BOOL sort)
{
    // Views and places are read as the animation thread leaves them, never halfway.
    CAnimTableLock table(FrameAnimTable());
    CMahJongTile* hand[PLAYER_MAX_HAND];
    int count;
    CMahJongTile* drawn;
    {
        // Sorting and copying happen under the hand's lock; the placing below works on the copy
        // with just the table's lock held. The drawn tile is read in the same step, so it matches
        // the copied order.
        HandLock hold(m_Lock);
        count = m_nHandCount;
        if (sort && m_nHandKnown && count > 0)
        {
            // A hand whose codes are not known keeps its order. When sortAll is 0 the last tile
            // stays out of the sort: with 14 tiles the first 13 are ordered and the new one
            // remains apart.
            int n = sortAll ? count : count - 1;
            std::sort(m_pHand, m_pHand + n,
                      [](const CMahJongTile* a, const CMahJongTile* b)
                      { return CompareTile(a, b) < 0; });
        }
        memcpy(hand, m_pHand, sizeof(hand));
        drawn = m_pDrawnTile;
    }
    const int v = m_nView;
    int longest = 0;
    // A count of 2 modulo 3 (14, 11, 8, 5, 2) is a hand with one tile more than it rests at, so
    // its last tile goes to slot 0. Otherwise slot 0 stays empty and the last tile takes slot 1.
    // Going backwards, 13 tiles fill slots 1 to 13, while 10 tiles fill 1 to 10 and leave the free
    // slots at the anchor's end.
    int slot = (count % 3 == 2) ? 0 : 1;
    for (int i = count - 1; i >= 0; --i, ++slot)
    {
        CMahjongClientTile* t = ClientTile(hand[i]);
        // The loop still advances the slot, so a missing tile leaves a gap and the others keep
        // their places.
        if (!t)
            continue;
        int x, y;
        if (!GetHandSlotPos(slot, &x, &y, t->m_nView))
            continue;
        if (!animate)
        {
            // The running move has to end before the new place is set; otherwise it would go on
            // from its old path and carry the tile off again.
            t->StopAnim();
            t->SetPos(x, y);
            // A tile lying face up stays so, since its slot was worked out on the meld line; any
            // other view becomes the standing one.
            t->SetView(t->m_nView == v + TILE_VIEW_FACEUP ? v + TILE_VIEW_FACEUP : v);
            continue;
        }
        int ms;
        // The drawn tile is sorted in with its own kind of move, unless it ends up in slot 1,
        // right beside the gap, where a plain slide is enough.
        if (hand[i] == drawn && slot != 1)
            ms = t->SortTo(x, y);
        else
            ms = t->SlideTo(x, y, 0);
        longest = std::max(longest, ms);
    }
    return longest;
}

// Closes the hand up after a tile has left it: no sort, no animation, standing view for the tiles
// placed. A hand that still has its extra tile (2 modulo 3) is left alone and gives 0. The result
// is the number of tiles whose x changed.
int CMahjongClientPlayer::RelayoutHand()
{
    CMahJongTile* hand[PLAYER_MAX_HAND];
    int count;
    {
        HandLock hold(m_Lock);
        count = m_nHandCount;
        memcpy(hand, m_pHand, sizeof(hand));
    }
    if (count % 3 == 2)
        return 0;
    int moved = 0, slot = 1;
    for (int i = count - 1; i >= 0; --i, ++slot)
    {
        CMahjongClientTile* t = ClientTile(hand[i]);
        int x, y;
        if (!t || !GetHandSlotPos(slot, &x, &y, m_nView))
            continue;
        if (t->m_nX != x)
            ++moved;
        t->SetPos(x, y);
        t->SetView(m_nView);
    }
    return moved;
}

// Moves one tile of this code to the end of the hand and puts the affected tiles on their slots.
// ShowHand uses it after a full sort to set the winning tile apart. A code that is not held
// changes nothing. The search runs from the end, so of several equal tiles the nearest to the end
// moves and the shift is shortest.
void CMahjongClientPlayer::PutTileLast(int code)
{
    HandLock hold(m_Lock);
    int at = -1;
    for (int i = m_nHandCount - 1; i >= 0; --i)
    {
        if (m_pHand[i] && m_pHand[i]->IsSameTile(code))
        {
            at = i;
            break;
        }
    }
    if (at < 0)
        return;
    CMahJongTile* moved = m_pHand[at];
    // Closes the gap by one place; when the tile is already last the length is 0 and nothing is
    // copied.
    memmove(&m_pHand[at], &m_pHand[at + 1], sizeof(m_pHand[0]) * (size_t)(m_nHandCount - at - 1));
    m_pHand[m_nHandCount - 1] = moved;
    // Same slot rule as in PlaceHand: in a hand of 14, index 13 goes to slot 0 and index 12 to
    // slot 1. Tiles before the old position keep both index and slot, so the loop can start there.
    const int base = (m_nHandCount % 3 == 2) ? 0 : 1;
    for (int i = at; i < m_nHandCount; ++i)
    {
        CMahjongClientTile* t = ClientTile(m_pHand[i]);
        int x, y;
        if (t && GetHandSlotPos(base + (m_nHandCount - 1 - i), &x, &y, t->m_nView))
            t->SetPos(x, y);
    }
}

void CMahjongClientPlayer::LayoutDiscards()
{
    // The table's lock first (a flight is stopped under it), then the hand's, as everywhere.
    CAnimTableLock table(FrameAnimTable());
    HandLock hold(m_Lock);
    for (int i = 0; i < m_nDiscardCount; ++i)
    {
        CMahjongClientTile* t = ClientTile(m_pDiscards[i]);
        int x, y;
        if (!t || !GetDiscardPos(i, &x, &y))
            continue;
        // A discard still flying lands here now (its end actions run): its flight was aimed
        // at the last layout's place, where it would land after a resize, on the top wall of
        // the maximised table, leaving a gap in its river.
        t->StopAnim();
        t->SetView(m_nView + TILE_VIEW_DISCARD);
        t->SetPos(x, y);
    }
}

// Goes over four places in a meld; an empty fourth place of a meld of three is skipped.
void CMahjongClientPlayer::LayoutMelds()
{
    HandLock hold(m_Lock);
    for (int m = 0; m < m_nMeldCount; ++m)
    {
        for (int k = 0; k < 4; ++k)
        {
            CMahjongClientTile* t = ClientTile(m_pMelds[m][k]);
            int x, y;
            if (!t || !GetMeldTilePos(k, &x, &y, m))
                continue;
            // Its size in its view taken again: a meld laid down on the large table is drawn
            // at the small table's size after a restore (with the old size its body, read from
            // the small picture, does not fit and is not drawn).
            t->SetView(t->m_nView);
            t->SetPos(x, y);
        }
    }
}

void CMahjongClientPlayer::LayoutDiscardsAndMelds()
{
    // This takes the table's lock, which must come before the hand's, so the caller must not be
    // holding the hand's lock alone.
    LayoutDiscards();
    LayoutMelds();
}

void CMahjongClientPlayer::LayoutSeat()
{
    LayoutDiscards();
    // A new layout (a felt, a tile set, a window size) changes where the hand lies, never its
    // order: the tile just drawn stays apart at slot 0 until it is discarded or the game sorts
    // the hand. Outside the hand lock: it stops animations under the table lock.
    PlaceHandTiles();
    LayoutMelds();
}

// ---- mouse -----------------------------------------------------------------------------

CMahjongClientTile* CMahjongClientPlayer::HitTestHandTile(int x, int y)
{
    CGameTheme* theme = ClientTheme();
    if (!theme || m_nView < 0 || m_nView > 3)
        return nullptr;
    const int v = m_nView;
    int W, H;
    GetTileSize(v, &W, &H, nullptr);
    const POINT& hand = theme->m_ptHand[v];
    // Cheap rejection before the locks are taken. The box runs right from the anchor, as view 3
    // lays its tiles, and includes the 5 pixel gap before slot 0: with 14 slots and W = 40 it is
    // 565 pixels wide. It also reaches 16 pixels above the hand line.
    if (x < hand.x || x > hand.x + GetHandSlotCount() * W + 5 || y < hand.y - 16 || y > hand.y + H)
        return nullptr;
    POINT p = {x, y};
    // A sliding tile is hit where the animation thread has put it: its place and its kind are
    // read under the table's lock (before the hand's, as everywhere), never halfway.
    CAnimTableLock table(FrameAnimTable());
    HandLock hold(m_Lock);
    for (int i = 0; i < m_nHandCount; ++i)
    {
        CMahjongClientTile* t = ClientTile(m_pHand[i]);
        // A tile that is not in the standing view cannot be hit. Where two tiles share pixels, the
        // earlier one in the hand wins.
        if (t && t->m_nView == v && t->HitTest(p))
            return t;
    }
    return nullptr;
}

// Limits which hand tiles are enabled. No list, or an empty one, enables the whole hand and
// returns TRUE. Otherwise listed tiles are enabled and the rest disabled, and the result tells
// whether all the listed codes were found. The flags are changed even when it is FALSE. Codes are
// checked one by one, so a code listed twice is satisfied by a single tile.
BOOL CMahjongClientPlayer::EnableHandTiles(const int* codes, int n)
{
    HandLock hold(m_Lock);
    if (!codes || n <= 0)
    {
        for (int i = 0; i < m_nHandCount; ++i)
            if (m_pHand[i])
                ClientTile(m_pHand[i])->m_nEnabled = 1;
        return TRUE;
    }
    BOOL all = TRUE;
    for (int i = 0; i < m_nHandCount; ++i)
    {
        CMahjongClientTile* t = ClientTile(m_pHand[i]);
        if (!t)
            continue;
        bool listed = false;
        for (int k = 0; k < n && !listed; ++k)
            listed = t->IsSameTile(codes[k]) != 0;
        t->m_nEnabled = listed ? 1 : 0;
    }
    // Every listed code must be held.
    for (int k = 0; k < n; ++k)
    {
        bool found = false;
        for (int i = 0; i < m_nHandCount && !found; ++i)
            found = m_pHand[i] && m_pHand[i]->IsSameTile(codes[k]);
        if (!found)
            all = FALSE;
    }
    return all;
}

// Marks the first tile of this code and leaves further copies unmarked. The flag set with it tells
// ClearTileHighlight that there is something to undo; an unknown code sets neither.
void CMahjongClientPlayer::SetTileHighlight(int code, int value)
{
    HandLock hold(m_Lock);
    for (int i = 0; i < m_nHandCount; ++i)
    {
        if (m_pHand[i] && m_pHand[i]->IsSameTile(code))
        {
            ClientTile(m_pHand[i])->m_nHighlight = value;
            m_nTilesHighlighted = 1;
            return;
        }
    }
}

void CMahjongClientPlayer::ClearTileHighlight()
{
    if (!m_nTilesHighlighted)
        return;
    HandLock hold(m_Lock);
    for (int i = 0; i < m_nHandCount; ++i)
        if (m_pHand[i])
            ClientTile(m_pHand[i])->m_nHighlight = 0;
    m_nTilesHighlighted = 0;
}

// In mode 1, which = 0 turns the highlight on and another value turns it off; in other modes which
// picks the normal shade, 200 or 120. The shade is the blue part of the colour key PaintSeat uses
// when it copies the portrait.
void CMahjongClientPlayer::SetNameColour(int which, int mode)
{
    if (mode == 1)
    {
        if (which == 0)
        {
            // Saved just on the first call: a second highlight in a row would otherwise save 255
            // and the normal shade would be lost.
            if (!m_nShadeHighlighted)
                m_nSavedShade = m_nNameShade;
            m_nNameShade = 255;
            m_nShadeHighlighted = 1;
        }
        else if (m_nShadeHighlighted)
        {
            m_nNameShade = (BYTE)m_nSavedShade;
            m_nShadeHighlighted = 0;
        }
        return;
    }
    int shade = which == 0 ? 200 : 120;
    // While highlighted, a new normal shade waits in the saved value. From 120, highlight shows
    // 255, choosing 200 changes nothing on screen yet, and ending the highlight shows 200.
    if (m_nShadeHighlighted)
        m_nSavedShade = shade;
    else
        m_nNameShade = (BYTE)shade;
}

// ---- painting --------------------------------------------------------------------------

void CMahjongClientPlayer::DrawTileIfStill(HDC hdc, CMahJongTile* tile)
{
    // Empty places are skipped, and so are tiles with an animation under way, which must not
    // appear as resting tiles in this pass.
    CMahjongClientTile* t = ClientTile(tile);
    if (t && !t->m_dwAnimId)
        t->Draw(hdc);
}

void CMahjongClientPlayer::PaintStatusMark(HDC hdc, CGameTheme* theme)
{
    const int v = m_nView;
    // One mark is chosen, in falling priority: a status of 68 (64 + 4) gives image 1, not 2. The
    // ting state is looked at only if none of the three bits is set.
    int image = -1;
    if (m_nStatus & 64)
        image = 1;
    else if (m_nStatus & 4)
        image = 2;
    else if (m_nStatus & 32)
        image = 0;
    else if (m_nTingState == 3)
        image = 3;
    if (image >= 0 && theme->m_hPlayerState[image])
    {
        // The bitmap holds two halves side by side: half its width is drawn, and the offsets of
        // both halves are passed on.
        SIZE s = BitmapSize(theme->m_hPlayerState[image]);
        const RECT& rc = theme->m_rcState[v];
        BlendBitmapSelf(hdc, rc.left, rc.top, s.cx / 2, s.cy, theme->m_hPlayerState[image], 0, 0,
                        s.cx / 2, 0);
    }
    // Ting states 1 and 2 have a rectangle of their own, so this mark can appear together with one
    // of those above.
    if ((m_nTingState == 1 || m_nTingState == 2) && theme->m_hPlayerState[3])
    {
        SIZE s = BitmapSize(theme->m_hPlayerState[3]);
        const RECT& rc = theme->m_rcPlayerState[v];
        BlendBitmapSelf(hdc, rc.left, rc.top, s.cx / 2, s.cy, theme->m_hPlayerState[3], 0, 0,
                        s.cx / 2, 0);
    }
}

void CMahjongClientPlayer::PaintTiles(HDC hdc)
{
    CGameTheme* theme = ClientTheme();
    if (!hdc || !theme || m_nView < 0 || m_nView > 3)
        return;
    const int v = m_nView;
    {
        HandLock hold(m_Lock);
        // Discards, bottom layer first.
        const int count = std::min(m_nDiscardCount, DiscardPaintLimit());
        if (count > 0)
        {
            SetDiscardGrid();
            const int C = m_nDiscardColumns, R = m_nDiscardRows, perLayer = C * R;
            // Rounded up: 25 discards on layers of 22 need 2 layers.
            const int layers = (count + perLayer - 1) / perLayer;
            for (int layer = 0; layer < layers; ++layer)
            {
                for (int r = 0; r < R; ++r)
                {
                    // Tiles overlap by E down the screen, so those higher up are painted first and
                    // the nearer ones cover their edges. Row 0 is the lowest in view 3 and column
                    // 0 the lowest in view 2, which is why those run backwards.
                    int row = (v == 0 || v == 3) ? R - 1 - r : r;
                    for (int c = 0; c < C; ++c)
                    {
                        int column = v == 2 ? C - 1 - c : c;
                        int index = layer * perLayer + row * C + column;
                        // Must skip, not stop: in a reversed row the unfilled places come before
                        // the filled ones.
                        if (index < count)
                            DrawTileIfStill(hdc, m_pDiscards[index]);
                    }
                }
            }
        }
        // Melds, each fourth tile after its three.
        const bool reverse = v == 1 || v == 2;
        // Views 1 and 2 place melds and their tiles from the right or from the bottom, so they are
        // painted from the last to the first to keep the left-to-right and top-down order.
        for (int i = 0; i < m_nMeldCount; ++i)
        {
            int m = reverse ? m_nMeldCount - 1 - i : i;
            for (int k = 0; k < 3; ++k)
                DrawTileIfStill(hdc, m_pMelds[m][reverse ? 2 - k : k]);
            DrawTileIfStill(hdc, m_pMelds[m][3]);
        }
        // Hand.
        for (int i = 0; i < m_nHandCount; ++i)
            DrawTileIfStill(hdc, m_pHand[reverse ? m_nHandCount - 1 - i : i]);
        PaintStatusMark(hdc, theme);
    }

    // Flower marks beside the seat's badges.
    HBITMAP flower = theme->m_hFlower;
    if (!flower || !theme->m_hMemDC)
        return;
    SIZE fs = BitmapSize(flower);
    // The flower bitmap is two pictures side by side: the left half is the flower, the right half
    // its mask.
    const int fw = fs.cx / 2, fh = fs.cy;
    const RECT& R = theme->m_rcFlowerArea[v];
    const int hT = ImageHeight(theme->m_pTrend[3]);
    int x, y, dx = 0, dy = 0;
    switch (v)
    {
    case 0:
        // The row of flowers starts past the room the badges take and moves away from them by one
        // flower's size a time, in the direction in which this side's badges grow.
        x = R.left + (R.right - R.left - fw) / 2;
        y = R.bottom + BadgeRoom(theme, true);
        dy = fh;
        break;
    case 1:
        x = R.left - BadgeRoom(theme, false) - fw;
        y = R.top + (R.bottom - R.top - fh) / 2;
        dx = -fw;
        break;
    case 2:
        x = R.left + (R.right - R.left - fw) / 2;
        y = R.top - BadgeRoom(theme, true) - fh;
        dy = -fh;
        break;
    default:
        x = R.right + BadgeRoom(theme, false);
        y = R.top + (hT - fh) / 2;
        dx = fw;
        break;
    }
    const int marks = std::min(m_nFlowerCount, (int)PLAYER_MAX_FLOWERS);
    for (int i = 0; i < marks; ++i)
    {
        // The mask is combined with AND first to clear the flower's shape, then the picture is
        // added with OR. In the other order the mask would cut into the picture.
        theme->BltBitmap(hdc, x + i * dx, y + i * dy, fw, fh, flower, fw, 0, SRCAND);
        theme->BltBitmap(hdc, x + i * dx, y + i * dy, fw, fh, flower, 0, 0, SRCPAINT);
    }
    // Painted a second time so that the flowers just drawn do not cover it.
    if (marks > 0)
        PaintStatusMark(hdc, theme);
}

// Length the badges take up along their row, so that the flowers can start after it. A badge
// counts as its icon's height when stacked, or its full width when side by side, plus 10 pixels.
// With digits 10 wide and an icon 30 wide, the value 12 needs 2 * 10 + 30 + 10 = 60.
int CMahjongClientPlayer::BadgeRoom(CGameTheme* theme, bool vertical)
{
    Gdiplus::Bitmap* icons = theme->m_pPlayerAnalysis;
    Gdiplus::Bitmap* digits = theme->m_pNumberAnalysis;
    const int iw = ImageWidth(icons) / 3, ih = ImageHeight(icons), dw = ImageWidth(digits) / 10;
    ITableGame* game = GetFrameServices() ? GetFrameServices()->GetTableGame() : nullptr;
    int room = 0;
    auto add = [&](int value)
    {
        int width = dw * Digits(value > 0 ? value : 0) + iw;
        room += 10 + (vertical ? ih : width);
    };
    if (game && (game->GetRuleWord(34) & 0x80))
        add(m_nMultiplier);
    if (m_nBankerStreak != 0)
        add(m_nBankerStreak);
    if (m_nWindSetCount != 0)
        add(m_nWindSetCount);
    return room;
}

void CMahjongClientPlayer::PaintBadges(HDC hdc, CGameTheme* theme)
{
    Gdiplus::Bitmap* icons = theme->m_pPlayerAnalysis;
    Gdiplus::Bitmap* digits = theme->m_pNumberAnalysis;
    if (!icons || !digits)
        return;
    const int v = m_nView;
    const int iw = ImageWidth(icons) / 3, ih = ImageHeight(icons);
    const int DW = ImageWidth(digits), dw = DW / 10, DH = ImageHeight(digits);
    const RECT& R = theme->m_rcFlowerArea[v];
    const int hT = ImageHeight(theme->m_pTrend[3]);
    ITableGame* game = GetFrameServices() ? GetFrameServices()->GetTableGame() : nullptr;
    Gdiplus::Graphics g(hdc);
    // Running edge for the next badge: views 1 and 3 advance cx, views 0 and 2 advance cy,
    // starting from the side of the flower area where the badges begin.
    int cx = v == 3 ? R.right : R.left;
    int cy = v == 0 ? R.bottom : R.top;

    struct Badge
    {
        // A badge is skipped when shown is false; cell is its column in the strip of three icons.
        bool shown;
        int cell, value, shift0, shift1, shift2;
    };
    // shift0: view 0 extra x; shift1: view 1 extra x; shift2: view 2 extra x.
    const Badge badges[] = {
        {game && (game->GetRuleWord(34) & 0x80) && m_nMultiplier != -1, 0, m_nMultiplier, 3, 0, 0},
        {m_nBankerStreak != 0, 2, m_nBankerStreak, 4, -8, 0},
        {m_nWindSetCount != 0, 1, m_nWindSetCount, 6, 0, 2},
    };
    for (const Badge& b : badges)
    {
        if (!b.shown)
            continue;
        const int value = b.value > 0 ? b.value : 0;
        const int k = Digits(value);
        // Nominal width, one full cell per digit plus the icon. Centring and spacing use it,
        // though the digits are drawn closer together than this. In view 3 with digits 10 and icon
        // 30 wide, a one-digit badge starting at x = 100 puts the next one at 145.
        const int Wb = dw * k + iw;
        int x, y;
        switch (v)
        {
        case 0:
            x = R.left + (R.right - R.left - Wb) / 2 + b.shift0;
            y = cy;
            cy += ih + 5;
            break;
        case 1:
            x = cx - Wb + b.shift1;
            y = R.top + (R.bottom - R.top - ih) / 2;
            cx = x - 5;
            break;
        case 2:
            x = R.left + (R.right - R.left - Wb) / 2 + b.shift2;
            y = cy - ih;
            cy = y - 5;
            break;
        default:
            x = cx;
            y = R.top + (hT - ih) / 2;
            cx += Wb + 5;
            break;
        }
        char text[16];
        snprintf(text, sizeof(text), "%d", value);
        // The multiplier has its digits before the icon; the other two badges have the icon first.
        if (b.cell == 0)
        {
            // The digit's source column is multiplied before it is divided, so a strip whose width
            // is not a multiple of 10 does not drift: at 205 wide, digit 7 starts at 143, where 7
            // * (205 / 10) would give 140.
            for (int i = 0; i < k; ++i)
                DrawImagePartStretched(&g, digits, x + 4 + i * (dw - 5), y, dw, ih,
                                       DW * (text[i] - '0') / 10, 0, DW / 10, DH);
            DrawImagePartStretched(&g, icons, x + 4 + k * (dw - 5), y, iw, ih, 0, 0,
                                   ImageWidth(icons) / 3, ih);
        }
        else
        {
            DrawImagePartStretched(&g, icons, x, y, iw, ih, b.cell * iw, 0, ImageWidth(icons) / 3,
                                   ih);
            for (int i = 0; i < k; ++i)
                DrawImagePartStretched(&g, digits, x + iw - 4 + i * (dw - 8), y, dw, ih,
                                       DW * (text[i] - '0') / 10, 0, DW / 10, DH);
        }
    }
}

void CMahjongClientPlayer::PaintSeat(HDC hdc)
{
    IFrameServices* frame = GetFrameServices();
    CGameTheme* theme = ClientTheme();
    if (!hdc || !frame || !theme || m_nView < 0 || m_nView > 3)
        return;
    const int v = m_nView;
    const RECT& A = theme->m_rcAvatar[v];
    const int aw = A.right - A.left, ah = A.bottom - A.top;

    // Avatar, through the theme's second surface and back with the seat's colour key.
    bool hasAvatar = frame->GetSeatObject(m_nChair) != nullptr;
    if (m_nSeatTaken && hasAvatar && theme->m_hBufDC && aw > 0 && ah > 0 && aw <= 800 && ah <= 201)
    {
        // The table behind the portrait is copied to the buffer first, so the parts the portrait
        // leaves open still show it when the buffer comes back. Pixels equal to the key colour are
        // left out of that copy. If the drawing fails, the table stays as it was.
        BitBlt(theme->m_hBufDC, 0, 0, aw, ah, hdc, A.left, A.top, SRCCOPY);
        if (frame->DrawSeatAvatar(m_nChair, theme->m_hBufDC, 0, 0, aw, ah))
            TransparentBlt(hdc, A.left, A.top, aw, ah, theme->m_hBufDC, 0, 0, aw, ah,
                           RGB(0, 0, m_nNameShade));
    }
    // The seat's widget is turned off once an avatar is there and on when there is none. The
    // player's own side is the exception: it gets the widget just when looking on at a seat nobody
    // has taken.
    if (hasAvatar)
        frame->PostSeatWidget(v, FALSE);
    else if (v != 3 || (frame->IsLookOn() && !m_nSeatTaken))
        frame->PostSeatWidget(v, TRUE);

    // Names.
    if (m_nSeatTaken)
    {
        // Font, background mode and text colour are kept and put back below, since the device
        // context belongs to the caller.
        HGDIOBJ oldFont = SelectObject(hdc, theme->m_hFont);
        int oldMode = SetBkMode(hdc, TRANSPARENT);
        COLORREF colour;
        switch (frame->GetSettings() ? frame->GetSettings()->SkinBack : 0)
        {
        case 0: colour = RGB(247, 188, 219); break;
        case 1: colour = RGB(151, 184, 255); break;
        case 2: colour = RGB(167, 194, 117); break;
        default: colour = RGB(255, 216, 119); break;
        }
        COLORREF oldColour = SetTextColor(hdc, colour);
        char lines[2][64];
        int n;
        // The top and bottom seats have room for both names on one line; the side seats use two.
        // snprintf cuts a line that would not fit in its 64 bytes.
        if (v == 1 || v == 3)
        {
            snprintf(lines[0], sizeof(lines[0]), "%s[%s]", m_szSecondName, m_szName);
            n = 1;
        }
        else
        {
            snprintf(lines[0], sizeof(lines[0]), "[%s]", m_szName);
            snprintf(lines[1], sizeof(lines[1]), "%s", m_szSecondName);
            n = 2;
        }
        // The top seat's name goes above its portrait, the others' below, with 2 pixels of space
        // at the sides.
        int top = v == 1 ? A.top - 12 : A.bottom + ((v == 0 || v == 2) ? 2 : 0);
        // Each line centred on the portrait, never left of the table's edge.
        for (int i = 0; i < n; ++i)
        {
            SIZE size = {0, 0};
            int len = (int)strlen(lines[i]);
            GetTextExtentPoint32A(hdc, lines[i], len, &size);
            // A text wider than the portrait sticks out evenly on both sides: left 10, width 50
            // and text 90 would give -10, which becomes 0.
            int x = std::max(0, (int)(A.left + (aw - size.cx) / 2));
            TextOutA(hdc, x, top, lines[i], len);
            top += size.cy;
        }
        SetTextColor(hdc, oldColour);
        SetBkMode(hdc, oldMode);
        if (oldFont)
            SelectObject(hdc, oldFont);
    }

    // Wind icon.
    if (m_nSeatWind != -1)
    {
        // -1 means no wind and is skipped quietly; any other value outside 0 to 3 is logged,
        // because it would index past the four icons.
        if (m_nSeatWind < 0 || m_nSeatWind > 3)
            g_Log.Log("【CMahjongClientPlayer::PaintSeat】wind %d out of range", m_nSeatWind);
        else
        {
            Gdiplus::Graphics g(hdc);
            DrawImageAt(&g, theme->m_pTrend[m_nSeatWind], theme->m_rcFlowerArea[v].left,
                        theme->m_rcFlowerArea[v].top);
        }
    }
    PaintBadges(hdc, theme);
}
