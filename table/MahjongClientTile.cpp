/*
 * Keeps one tile's place, view and flight, and draws it with the theme's pictures. The moving
 * methods go through StartTimed, which takes the pace from the theme, to StartAnim, which ends a
 * running flight, records start and target and adds an entry to the view's animation table. The
 * table calls back into OnAnimEvent: a frame moves the tile through Step, and the removal lands it
 * and runs EndActions. m_dwAnimId ties tile and entry together and is 0 when nothing flies. The
 * animation thread changes place and view too, so starting and stopping take the table's lock.
 */
#include "table/MahjongClientTile.h"

#include <objidl.h>
#include <gdiplus.h>

#include "core/text/Log.h"
#include "rules/MahJongObj.h"
#include "table/FrameServices.h"
#include "table/GameTheme.h"
#include "table/ImageDraw.h"
#include "table/TableView.h"

namespace
{

// x = from + (to - from) * num / den; a denominator of 0 or less lands on the target.
int Lerp(int from, int to, int num, int den)
{
    if (den <= 0)
        return to;
    // The product is taken in 64 bits and the division drops the fraction: from 10 to 0 at 1 of 3
    // gives 10 - 3 = 7. num is not limited, so a value above den overshoots.
    return from + (int)((long long)(to - from) * num / den);
}

// Moves value by step towards target without passing it.
int Towards(int value, int target, int step)
{
    // step must be positive. From 10 towards 13 by 4 gives 13, not 14, and a value already on the
    // target stays there.
    if (value < target)
        return value + step > target ? target : value + step;
    return value - step < target ? target : value - step;
}

CAnimTable* ViewTable()
{
    IFrameServices* frame = GetFrameServices();
    CTableView* view = frame ? frame->GetTableView() : nullptr;
    return view ? static_cast<CAnimTable*>(view) : nullptr;
}

void InvalidateLayer(DWORD layer)
{
    if (IFrameServices* frame = GetFrameServices())
        frame->Invalidate(layer);
}

int GameKind(CMahJongObj* owner)
{
    return owner ? owner->m_Param.nGameKind : 0;
}

} // namespace

CGameTheme* ClientTheme()
{
    IFrameServices* frame = GetFrameServices();
    return frame ? frame->GetTheme() : nullptr;
}

// Any of the three pointers may be null. Without a theme, or for a view out of range, the sizes
// come back as 0 rather than being left unset.
void GetTileSize(int view, int* width, int* height, int* edge)
{
    CGameTheme* theme = ClientTheme();
    bool ok = theme && view >= 0 && view < TILE_VIEW_COUNT;
    if (width)
        *width = ok ? theme->m_sTileSize[view].cx : 0;
    if (height)
        *height = ok ? theme->m_sTileSize[view].cy : 0;
    if (edge)
        *edge = ok ? theme->m_sTileSize[view].edge : 0;
}

CMahjongClientTile::CMahjongClientTile(CMahJongObj* pOwner) : CMahJongTile(pOwner)
{
    ClearFields();
}

CMahjongClientTile::~CMahjongClientTile()
{
    // The running flight ends here, with its end actions (a held server message is released),
    // and no entry may call the destroyed tile back.
    if (CAnimTable* table = ViewTable())
    {
        // Held across both calls, so no event can come between them. StopAnim goes first because
        // the removal event must still reach this tile to run the end actions.
        CAnimTableLock hold(table);
        StopAnim();
        table->DetachCallback(this);
    }
}

void CMahjongClientTile::ClearFields()
{
    m_nX = m_nY = m_nWidth = m_nHeight = m_nView = 0;
    m_nFromX = m_nFromY = m_nFromView = 0;
    m_nToX = m_nToY = m_nToView = 0;
    m_dwAnimId = 0;
    m_nAnimKind = 0;
    m_nEnabled = 1;
    // -1 is the value Draw takes as no mark; 0 would draw the first one.
    m_nMarkIndex = -1;
    m_nFaceDown = 0;
    m_nHighlight = 0;
}

void CMahjongClientTile::Reset()
{
    CMahJongTile::Reset();
    ClearFields();
}

// View and size change together, since drawing, hit testing and Step use the stored size. A view
// out of range leaves both as they were.
void CMahjongClientTile::SetViewOnly(int view)
{
    if (view < 0 || view >= TILE_VIEW_COUNT)
    {
        g_Log.Log("【CMahjongClientTile::SetView】view %d out of range", view);
        return;
    }
    m_nView = view;
    GetTileSize(view, &m_nWidth, &m_nHeight, nullptr);
}

void CMahjongClientTile::SetView(int view)
{
    SetViewOnly(view);
}

void CMahjongClientTile::SetPos(int x, int y)
{
    m_nX = x;
    m_nY = y;
}

void CMahjongClientTile::GetPos(int* x, int* y) const
{
    if (x)
        *x = m_nX;
    if (y)
        *y = m_nY;
}

int CMahjongClientTile::MoveBy(int dx, int dy)
{
    m_nX += dx;
    m_nY += dy;
    return m_nY;
}

// Finds a face in a strip of 9 columns and 5 rows. Dragons share row 3 from column 4, so rank 2 is
// column 6; flowers and the last kind share row 4 in columns 0 to 7, which leaves column 8 for the
// back. On FALSE the outputs are not written.
BOOL CMahjongClientTile::GetFaceCell(unsigned kind, unsigned rank, int* column, int* row)
{
    int c, r;
    if (kind > 6 || rank > 8 || (kind == TILE_WINDS && rank > 3) ||
        (kind == TILE_DRAGONS && rank > 2))
        return FALSE;
    if (kind <= TILE_WINDS)
    {
        c = (int)rank;
        r = (int)kind;
    }
    else if (kind == TILE_DRAGONS)
    {
        c = (int)rank + 4;
        r = 3;
    }
    else if (kind == TILE_FLOWERS)
    {
        if (rank > 3)
            return FALSE;
        c = (int)rank;
        r = 4;
    }
    else
    {
        if (rank > 3)
            return FALSE;
        c = (int)rank + 4;
        r = 4;
    }
    *column = c;
    *row = r;
    return TRUE;
}

BOOL CMahjongClientTile::ShownCell(int* column, int* row) const
{
    // Tested before kind and rank, so a tile without a code is drawn as a back instead of being
    // refused by GetFaceCell.
    if (m_nCode == 0 || m_nFaceDown)
    {
        *column = 8; // the back
        *row = 4;
        return TRUE;
    }
    return GetFaceCell(m_nKind, m_nRank, column, row);
}

// Paints body, face and mark in that order, each over the one before. A missing strip or an
// unknown face ends the drawing early, so the mark is left out as well.
void CMahjongClientTile::Draw(HDC hdc)
{
    CGameTheme* theme = ClientTheme();
    if (!hdc || !theme)
        return;
    const int view = m_nView;
    if (view < 0 || view >= TILE_VIEW_COUNT)
    {
        g_Log.Log("【CMahjongClientTile::Draw】view %d out of range", view);
        return;
    }
    // Body.
    if (HBITMAP body = theme->m_hTileBody[view])
    {
        if (view == 3 && (IsHun() || !m_nEnabled))
        {
            Gdiplus::Graphics g(hdc);
            if (!DrawImageStretched(&g, theme->m_pTileDisAble, m_nX, m_nY, m_nWidth, m_nHeight))
                g_Log.Log(" theApp.Theme().m_pTileDisAble ");
        }
        else
        {
            if (GameKind(m_pOwner) == 6 && m_nMarked)
            {
                // In game kind 6 a marked tile gets another body picture; if the theme lacks it,
                // the usual body stays.
                HBITMAP marked = theme->m_hTileBody[(view == 12 || view == 14) ? 20 : 21];
                if (marked)
                    body = marked;
            }
            // Picture in the left half, its mask in the right half (white keeps the table).
            BlendBitmap(hdc, m_nX, m_nY, m_nWidth, m_nHeight, body, 0, 0, body, m_nWidth, 0);
        }
    }
    // Face.
    Gdiplus::Bitmap* strip = theme->m_pTileFace[view];
    if (!strip)
        return;
    int column, row;
    if (!ShownCell(&column, &row))
        return;
    const int cw = theme->m_sFaceCell[view].cx, ch = theme->m_sFaceCell[view].cy;
    const int dy = (view == 16 || view == 18) ? 1 : 2;
    const int yo = view == 3 ? theme->m_nFaceOffsetY : 0;
    Gdiplus::Graphics g(hdc);
    // Cells lie one pixel apart, hence the + 1: with a cell width of 30, column 8 starts at 8 * 31
    // = 248.
    if (!DrawImagePart(&g, strip, m_nX + 2, m_nY + dy + yo, column * (cw + 1), row * (ch + 1), cw,
                       ch))
        return;
    // Gain mark: from whom the tile was claimed.
    if (m_nMarkIndex == -1)
        return;
    if (m_nMarkIndex < 0 || m_nMarkIndex > 3)
    {
        g_Log.Log("【CMahjongClientTile::Draw】mark %d out of range", m_nMarkIndex);
        return;
    }
    Gdiplus::Bitmap* marks = (view % 4 == 3) ? theme->m_pGDIGainFlagSmall : theme->m_pGDIGainFlag;
    if (!marks)
        return;
    // The four marks stand side by side in one picture, and m_nMarkIndex picks the column. The
    // mark is centred on the tile's height less its edge, so it sits on the face.
    const int mw = ImageWidth(marks) / 4, mh = ImageHeight(marks);
    DrawImagePart(&g, marks, m_nX + (m_nWidth - mw) / 2,
                  m_nY + yo + (m_nHeight - theme->m_sTileSize[view].edge - mh) / 2,
                  m_nMarkIndex * mw, 0, mw, mh);
}

void CMahjongClientTile::DrawSmall(HDC hdc)
{
    CGameTheme* theme = ClientTheme();
    if (!hdc || !theme)
        return;
    if (HBITMAP body = theme->m_hResultTileBody)
    {
        SIZE size = BitmapSize(body);
        int half = size.cx / 2;
        // The mask in the right half is laid first and cuts the tile's shape out of the table,
        // then the picture in the left half is added with OR. In the other order the mask would
        // wipe the picture.
        theme->BltBitmap(hdc, m_nX, m_nY, half, size.cy, body, half, 0, SRCAND);
        theme->BltBitmap(hdc, m_nX, m_nY, half, size.cy, body, 0, 0, SRCPAINT);
    }
    Gdiplus::Bitmap* strip = theme->m_pResultTileFace;
    if (!strip)
        return;
    int column, row;
    if (!ShownCell(&column, &row))
        return;
    // Takes the one-pixel gaps off before dividing, 8 between 9 columns and 4 between 5 rows: a
    // strip 278 wide gives cells of (278 - 8) / 9 = 30.
    const int cw = (ImageWidth(strip) - 8) / 9, ch = (ImageHeight(strip) - 4) / 5;
    const int yo = m_nView == 3 ? theme->m_nFaceOffsetY : 0;
    Gdiplus::Graphics g(hdc);
    DrawImagePart(&g, strip, m_nX + 2, m_nY + 2 + yo, column * (cw + 1), row * (ch + 1), cw, ch);
}

BOOL CMahjongClientTile::HitTest(POINT point)
{
    if (IsHun())
        return FALSE;
    if (point.x < m_nX || point.x > m_nX + m_nWidth)
        return FALSE;
    // In flight a tile can be hit only while it is being raised or lowered, and then at any height
    // within its width.
    if (m_dwAnimId)
        return m_nAnimKind == ANIM_KIND_RAISE;
    // The kind and both y values outlast the flight, so they still tell that the last move went
    // up. Without the gap, a pointer near the lower edge would lose the tile it had just raised.
    if (m_nAnimKind == ANIM_KIND_RAISE && m_nToY < m_nFromY)
        return TRUE; // raised: the whole column, the gap below included
    return point.y >= m_nY && point.y <= m_nY + m_nHeight;
}

// ---- animations ----------------------------------------------------------------------

void CMahjongClientTile::StartAnim(int interval, int* count, int kind, int extra, int fromX,
                                   int fromY, int fromView, int toX, int toY, int toView)
{
    // count goes in as the wanted number of frames and comes back as the number used, 0 when no
    // entry could be added. The lock covers the change from the old flight to the new one.
    CAnimTable* table = ViewTable();
    CAnimTableLock hold(table);
    // Must come before the new target is stored, because StopAnim puts the tile into the view held
    // in m_nToView, which is still that of the old flight.
    StopAnim();
    m_nFromX = fromX;
    m_nFromY = fromY;
    m_nFromView = fromView;
    m_nToX = toX;
    m_nToY = toY;
    m_nToView = toView;
    m_nAnimKind = kind;

    AnimEntry request = {};
    request.x = toX - fromX;
    request.y = toY - fromY;
    request.z = 100;
    request.interval = interval > 0 ? (uint32_t)interval : 1;
    request.frameCount = *count > 0 ? (uint32_t)*count : 0;
    request.endMode = ANIM_END_REMOVE;
    request.kind = kind;
    request.extra = extra;
    request.eventMask = ANIM_EVENT_REMOVE | ANIM_EVENT_FRAME;
    request.callback = this;
    IFrameServices* frame = GetFrameServices();
    DWORD id = frame ? frame->AddAnim(&request) : 0;
    if (!id)
    {
        // No room for an animation: the tile lands at once and the end actions still run, so
        // chained entries, sounds and held server messages are not lost.
        g_Log.Log("【CMahjongClientTile::StartAnim】no animation entry for kind %d", kind);
        SetPos(toX, toY);
        SetViewOnly(toView);
        InvalidateLayer(LAYER_MIDDLE);
        EndActions(kind, extra);
        *count = 0;
        return;
    }
    *count = (int)request.frameCount;
    // Set before the entry starts, because OnAnimEvent lands the tile only when the ids match.
    m_dwAnimId = id;
    frame->StartAnim(id);
}

// Ends the flight at the present place and returns its kind, or 0 when nothing was flying. The
// removal still raises its event, so the end actions run although the tile did not arrive.
int CMahjongClientTile::StopAnim()
{
    if (!m_dwAnimId)
        return 0;
    CAnimTable* table = ViewTable();
    CAnimTableLock hold(table);
    DWORD id = m_dwAnimId;
    AnimEntry* e = table ? table->Find(id) : nullptr;
    int kind = e ? e->kind : m_nAnimKind;
    m_dwAnimId = 0; // the removal's end event then leaves the tile where it is
    if (table)
        table->Remove(id);
    // Where it is, but in the view it was going to: a drawn tile caught halfway from the wall
    // by the hand closing up is a hand tile from now on, not a wall tile lying in the hand.
    if (m_nView != m_nToView)
        SetViewOnly(m_nToView);
    return kind;
}

int CMahjongClientTile::StartTimed(int cartoon, int extraFrames, int kind, int extra, int toX,
                                   int toY, int toView)
{
    // Returns the flight's duration, frames times interval: 10 loops and 5 extra frames at 20 give
    // 300. Without a theme it returns 0 and the tile stays put; when no entry was free it also
    // returns 0, but the tile has landed.
    CGameTheme* theme = ClientTheme();
    if (!theme)
        return 0;
    CartoonTiming timing = theme->GetCartoonTiming(cartoon);
    int interval = timing.nInterval > 0 ? timing.nInterval : 1;
    int count = (timing.nLoop > 0 ? timing.nLoop : 0) + extraFrames;
    StartAnim(interval, &count, kind, extra, m_nX, m_nY, m_nView, toX, toY, toView);
    return count * interval;
}

int CMahjongClientTile::Hover(int raise)
{
    CGameTheme* theme = ClientTheme();
    if (!theme || m_nView != 3)
        return 0;
    if (m_dwAnimId && m_nAnimKind != ANIM_KIND_RAISE)
        return 0;
    // Measured from the hand row, not from the tile's present y, so repeated calls do not add up.
    // At 4 pixels a frame the 12 pixels take three frames.
    int y = theme->m_ptHand[3].y - (raise ? 12 : 0);
    return StartTimed(CARTOON_UP, 0, ANIM_KIND_RAISE, 0, m_nX, y, 3);
}

int CMahjongClientTile::SortTo(int x, int y)
{
    // Place and view are read under the table's lock: the animation thread changes them while
    // a hand lands.
    CAnimTableLock hold(ViewTable());
    if (x == m_nX && y == m_nY)
        return 0;
    StopAnim(); // first: the tile sorts in the view the stopped flight was bringing it to
    return StartTimed(CARTOON_SORT, 0, ANIM_KIND_SORT, 0, x, y, m_nView);
}

int CMahjongClientTile::SlideTo(int x, int y, int delay)
{
    CAnimTableLock hold(ViewTable()); // as in SortTo
    if (x == m_nX && y == m_nY)
        return 0;
    if (delay < 0)
        delay = 0;
    StopAnim(); // as in SortTo
    // delay is a number of frames and is passed twice: it lengthens the flight, and as extra it
    // tells Step how many frames to wait, so the slide itself keeps its usual length.
    return StartTimed(CARTOON_MOVE, delay, ANIM_KIND_SLIDE, delay, x, y, m_nView);
}

int CMahjongClientTile::FlyExtraWind(int x, int y, DWORD next)
{
    // Adding TILE_VIEW_FACEUP turns the tile over but keeps its seat, which Step gets back by
    // subtracting it from the starting view. next is the entry to start when this one ends.
    if (m_nView < TILE_VIEW_FACEUP)
        SetViewOnly(m_nView + TILE_VIEW_FACEUP);
    return StartTimed(CARTOON_MOVE, 0, ANIM_KIND_FLY_WINDSET, (int)next, x, y, m_nView);
}

int CMahjongClientTile::FlyFlower(int x, int y, DWORD next)
{
    if (m_nView < TILE_VIEW_FACEUP)
        SetViewOnly(m_nView + TILE_VIEW_FACEUP);
    return StartTimed(CARTOON_MOVE, 0, ANIM_KIND_FLY_FLOWER, (int)next, x, y, m_nView);
}

int CMahjongClientTile::FlyDiscard(int x, int y, int view, DWORD next)
{
    return StartTimed(CARTOON_DISCARD, 0, ANIM_KIND_FLY_DISCARD, (int)next, x, y, view);
}

int CMahjongClientTile::FlyDraw(int x, int y, int view, int keepView)
{
    // extra is a flag here: 1 shows the target view right after the rise, while 0 flies in the
    // wall view and turns to the target view on landing.
    return StartTimed(CARTOON_DRAWTILE, 0, ANIM_KIND_FLY_DRAW, keepView ? 1 : 0, x, y, view);
}

int CMahjongClientTile::ShowTo(int x, int y, int view)
{
    // A tile starting in views 16 to 19 goes straight to its target; from other views it first
    // moves out of its row.
    int fromDiscard = (m_nView >= 16 && m_nView <= 19) ? 1 : 0;
    return StartTimed(CARTOON_SHOWTILE, 0, ANIM_KIND_SHOW, fromDiscard, x, y, view);
}

int CMahjongClientTile::FlyToHunBox(int first)
{
    CGameTheme* theme = ClientTheme();
    if (!theme)
        return 0;
    const RECT& box = theme->m_rcRoundWind;
    // The two hun tiles lie side by side, 50 pixels apart, below the round wind box.
    int x = box.left + (first ? 12 : 62);
    return StartTimed(CARTOON_HUNTILE, 0, ANIM_KIND_FLY_HUN, 0, x, box.bottom + 12, 19);
}

void CMahjongClientTile::OnAnimEvent(int code, AnimEntry* entry)
{
    if (!entry)
        return;
    if (code == ANIM_EVENT_FRAME)
    {
        if (entry->frame == 1)
            InvalidateLayer(LAYER_MIDDLE); // the static layer without the moving tile
        Step(entry);
    }
    else if (code == ANIM_EVENT_REMOVE)
    {
        // Matches when the entry ended by itself, and the tile then snaps to its exact target.
        // After StopAnim the id is already 0, so the tile is left alone, but the end actions below
        // run in both cases.
        if (m_dwAnimId && m_dwAnimId == entry->id)
        {
            SetPos(m_nToX, m_nToY);
            SetViewOnly(m_nToView);
            m_dwAnimId = 0;
            InvalidateLayer(LAYER_MIDDLE);
        }
        EndActions(entry->kind, entry->extra);
    }
}

void CMahjongClientTile::EndActions(int kind, int extra)
{
    IFrameServices* frame = GetFrameServices();
    if (!frame)
        return;
    // extra is an entry id for these three kinds alone. For the others it is a flag or a frame
    // count and must not be started.
    if ((kind == ANIM_KIND_FLY_WINDSET || kind == ANIM_KIND_FLY_FLOWER ||
         kind == ANIM_KIND_FLY_DISCARD) &&
        extra != 0)
        frame->StartAnim((DWORD)extra); // the chained entry
    if (kind == ANIM_KIND_FLY_HUN)
        frame->Invalidate(LAYER_ALL);
    if (kind == ANIM_KIND_FLY_DRAW)
    {
        frame->PostPlaySound(5, 14);
        // Lets held server messages through again. This has to happen however the flight ends, or
        // they would stay held.
        frame->SetSocketDispatch(TRUE);
    }
    if (kind == ANIM_KIND_FLY_DISCARD)
        frame->PostPlaySound(5, 15);
}

void CMahjongClientTile::OnAnimDraw(HDC hdc, AnimEntry* entry)
{
    Draw(hdc);
}

// Places the tile for frame f of n. Most cases work from the stored start and target rather than
// from the last frame, and rounding does not matter because the removal event sets the exact
// target.
void CMahjongClientTile::Step(const AnimEntry* entry)
{
    const int f = (int)entry->frame, n = (int)entry->frameCount;
    const int w = m_nWidth, h = m_nHeight;
    switch (entry->kind)
    {
    case ANIM_KIND_RAISE: m_nY = Towards(m_nY, m_nToY, 4); break;
    case ANIM_KIND_SORT:
        // Up, across, down. With a height of 60 the tile rises 22 a frame to 66, the same as h + 6
        // used for the way across. With n = 12 it crosses in frames 4 to 9 and comes down in the
        // last three.
        if (f <= 3)
        {
            m_nX = m_nFromX;
            m_nY = m_nFromY - f * (2 + h / 3);
        }
        else if (f + 3 <= n)
        {
            m_nX = Lerp(m_nFromX, m_nToX, f - 3, n - 6);
            m_nY = m_nFromY - h - 6;
        }
        else
        {
            m_nX = m_nToX;
            m_nY = m_nY + h / 3 + 2 > m_nToY ? m_nToY : m_nY + h / 3 + 2;
        }
        break;
    case ANIM_KIND_SLIDE:
        // Until the delay is over the tile stays where it is. With a delay of 5 and n = 15 it
        // leaves after frame 5 and arrives at 15.
        if (f >= entry->extra)
            m_nX = Lerp(m_nFromX, m_nToX, f - entry->extra, n - entry->extra);
        break;
    case ANIM_KIND_FLY_WINDSET:
    case ANIM_KIND_FLY_FLOWER:
    {
        // The first step leaves the row by the seat's view: 0 to the right, 1 down, 2 to the left,
        // 3 up. A starting view outside these four does not move until the landing.
        static const int dirs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        int seat = m_nFromView - TILE_VIEW_FACEUP;
        if (seat < 0 || seat > 3)
            break;
        const int dx = dirs[seat][0], dy = dirs[seat][1];
        if (f <= 3)
        {
            m_nX = m_nFromX + dx * f * (w / 3);
            m_nY = m_nFromY + dy * f * (h / 3);
        }
        else
        {
            m_nX = Lerp(m_nFromX + dx * w, m_nToX, f - 3, n - 3);
            m_nY = Lerp(m_nFromY + dy * h, m_nToY, f - 3, n - 3);
        }
        break;
    }
    case ANIM_KIND_FLY_DISCARD:
        if (f <= 3)
        {
            m_nX = m_nFromX;
            m_nY = m_nFromY - f * (h / 3);
        }
        else
        {
            // Turned after the rise; this also changes m_nHeight, so h no longer fits the tile
            // below.
            if (m_nView != m_nToView)
                SetViewOnly(m_nToView);
            // From the rise's top at the size the tile now has.
            m_nX = Lerp(m_nFromX, m_nToX, f - 3, n - 3);
            m_nY = Lerp(m_nFromY - m_nHeight, m_nToY, f - 3, n - 3);
        }
        break;
    case ANIM_KIND_FLY_DRAW:
    case ANIM_KIND_FLY_HUN:
        if (f <= 3)
        {
            m_nX = m_nFromX;
            m_nY = m_nFromY - 4 * f;
        }
        else
        {
            int view = m_nToView;
            if (entry->kind == ANIM_KIND_FLY_DRAW && entry->extra != 1)
                view = m_nToView + TILE_VIEW_WALL;
            if (m_nView != view)
                SetViewOnly(view);
            m_nX = Lerp(m_nFromX, m_nToX, f - 3, n - 3);
            // 12 is the height reached in the three frames of 4 pixels above, so the path goes on
            // without a jump.
            m_nY = Lerp(m_nFromY - 12, m_nToY, f - 3, n - 3);
        }
        break;
    case ANIM_KIND_SHOW:
        if (entry->extra == 1)
        {
            if (f >= 4 && m_nView != m_nToView)
                SetViewOnly(m_nToView);
            m_nX = Lerp(m_nFromX, m_nToX, f, n);
            m_nY = Lerp(m_nFromY, m_nToY, f, n);
        }
        else
        {
            const int s = m_nFromView;
            if (s < 0 || s > 3)
                break; // nothing moves; the end snaps the tile to its target
            int H;
            GetTileSize(s, nullptr, &H, nullptr);
            // A third of the tile's height plus 6, so three frames clear the row: a height of 60
            // gives 22 a frame and 66 in all. Seat view 1 moves just 6 a frame, 18 in all.
            const int step = (H + 6) / 3;
            if (f <= 3)
            {
                if (s == 0)
                    m_nX = m_nFromX + f * step;
                else if (s == 1)
                    m_nY = m_nFromY + 6 * f;
                else if (s == 2)
                    m_nX = m_nFromX - f * step;
                else
                    m_nY = m_nFromY - f * step;
                break;
            }
            if (m_nView != m_nToView)
                SetViewOnly(m_nToView);
            // Travels along the row at the distance gained above, and with n - 6 as divisor it is
            // level with the target three frames before the end.
            if (f + 3 <= n)
            {
                if (s == 0 || s == 2)
                {
                    m_nX = s == 0 ? m_nFromX + H + 6 : m_nFromX - H - 6;
                    m_nY = Lerp(m_nFromY, m_nToY, f - 3, n - 6);
                }
                else
                {
                    m_nY = s == 1 ? m_nFromY + 18 : m_nFromY - H - 6;
                    m_nX = Lerp(m_nFromX, m_nToX, f - 3, n - 6);
                }
            }
            else if (s == 0 || s == 2)
            {
                m_nY = m_nToY;
                m_nX = Towards(m_nX, m_nToX, step);
            }
            else
            {
                m_nX = m_nToX;
                // Closes in at the pace the tile moved out with. Towards stops it at the target,
                // and what is left after the last frame is made up by the landing.
                m_nY = Towards(m_nY, m_nToY, s == 1 ? 6 : step);
            }
        }
        break;
    default: break;
    }
}
