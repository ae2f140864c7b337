// The client game object: creation, the game messages, the wall cartoon and the painters.
#include "table/MahjongClient.h"

#include "table/ResultInfo.h"

#include <objidl.h>
#include <gdiplus.h>

#include <string.h>

#include <algorithm>

#include "core/text/Log.h"
#include "net/MessageHeader.h"
#include "rules/MahJongTile.h"
#include "table/FrameServices.h"
#include "net/LaunchInfo.h"
#include "table/GameTheme.h"
#include "table/ImageDraw.h"
#include "table/MahjongClientPlayer.h"
#include "table/MahjongClientTile.h"
#include "table/TableView.h"

namespace
{
const int kHunView = 19;
// The view the indicator tile is drawn in, whichever player discarded; m_nIndicatorView selects
// its place on the table instead.
const int kIndicatorView = 3;
} // namespace

CMahJongClient::CMahJongClient()
    : m_nClientState(0), m_dwRequestSerial(0), m_dwRequestFlags(0), m_nDealCount(0),
      m_pIndicator(NULL), m_nIndicatorView(INDICATOR_HIDDEN), m_nWinResult(JUDGE_NONE),
      m_nReadyResult(JUDGE_NONE), m_nMeldOptionCount(0), m_bPlayAreaShown(FALSE),
      m_nLastRuleWord(0), m_nGameEndReason(0), m_bStopDeal(false), m_bDealing(false),
      m_bWallBuilt(false)
{
    memset(m_nRuleBlock, 0, sizeof m_nRuleBlock);
    memset(m_nDisplay, 0, sizeof m_nDisplay);
    memset(m_nDealCodes, 0, sizeof m_nDealCodes);
    memset(&m_WinInfo, 0, sizeof m_WinInfo);
    memset(m_MeldOptions, 0, sizeof m_MeldOptions);
    memset(m_nHandFaces, 0, sizeof m_nHandFaces);
    memset(m_nChairRule, 0, sizeof m_nChairRule);
}

CMahJongClient::~CMahJongClient()
{
    // Dealing is stopped first, before the callback is detached and the members it may use go
    // away.
    StopDeal();
    // Entries of the table view that still call this object back lose their callback.
    IFrameServices* frame = GetFrameServices();
    if (frame && frame->GetTableView())
        frame->GetTableView()->DetachCallback(this);
    delete m_pIndicator;
    m_pIndicator = NULL;
}

// ---- helpers ----------------------------------------------------------------------------

bool CMahJongClient::IsLookOn() const
{
    IFrameServices* frame = GetFrameServices();
    return frame && frame->IsLookOn();
}

int CMahJongClient::LaunchSeat() const
{
    IFrameServices* frame = GetFrameServices();
    const LaunchInfo* launch = frame ? frame->GetLaunchInfo() : NULL;
    return launch ? (int)launch->seat : 0;
}

int CMahJongClient::GetLocalChair()
{
    // The mask keeps the chair within 0 to 3 whatever the launch data holds: seat 6 becomes chair
    // 2. Without launch data the chair is 0.
    return LaunchSeat() & 3;
}

bool CMahJongClient::BodyHas(const int* b, int highestWord, const char* what) const
{
    if (!b)
        return false;
    // Word w lies at body byte (w - 2) * 4, in a reply at (w - 3) * 4: the status word after
    // the length is not counted in it.
    const bool reply = ((DWORD)b[0] & MSG_REPLY_BIT) != 0;
    // The word itself must fit, so the need is its offset plus 4. For highest word 12 that is 44
    // bytes in a plain message and 40 in a reply.
    const int need = (highestWord - (reply ? 2 : 1)) * 4;
    if (b[1] < need)
    {
        g_Log.Log("【CMahJongClient::%s】body %d bytes, %d needed", what, b[1], need);
        return false;
    }
    return true;
}

// Gives NULL for an invalid chair and for a chair without a player, so chair numbers from messages
// can be passed in and the result tested. The cast holds because CreatePlayer makes client
// players.
CMahjongClientPlayer* CMahJongClient::Seat(int chair) const
{
    return IsValidChair(chair) ? static_cast<CMahjongClientPlayer*>(m_pPlayers[chair]) : NULL;
}

int CMahJongClient::GetRuleWord(int index)
{
    return index >= 0 && index < CLIENT_RULE_WORDS ? m_nRuleBlock[index] : 0;
}

int CMahJongClient::GetChairRuleWord(int chair)
{
    return chair >= 0 && chair < 4 ? m_nChairRule[chair] : 0;
}

BOOL CMahJongClient::SendMsg(const MessageHeader* message)
{
    // The sender given at initialisation has precedence; the frame is the fallback, and without
    // either the message is refused with FALSE.
    IFrameSender* send = static_cast<IFrameSender*>(m_Param.pSend);
    if (!send)
    {
        IFrameServices* frame = GetFrameServices();
        send = frame;
    }
    return send ? send->SendMsg(message, 0) : FALSE;
}

BOOL CMahJongClient::SendToServer(const MessageHeader* message)
{
    return SendMsg(message);
}

// ---- model overrides --------------------------------------------------------------------

BOOL CMahJongClient::OnInitInstance(const MahJongInitParam* pParam)
{
    if (!CMahJongObj::OnInitInstance(pParam))
    {
        g_Log.Log("【CMahJongClient::OnInitInstance】call CMahJong::OnInitInstance() failed!");
        return FALSE;
    }
    // Two words of the start parameters give the hand size: a product of 6 makes 2 * 6 + 2 = 14
    // slots. A result below 2 or above PLAYER_MAX_HAND is replaced by the maximum.
    int slots = 2 * m_Param.words4to7[1] * m_Param.words4to7[2] + 2;
    if (slots < 2 || slots > PLAYER_MAX_HAND)
    {
        g_Log.Log("【CMahJongClient::OnInitInstance】hand of %d slots refused, 14 used", slots);
        slots = PLAYER_MAX_HAND;
    }
    SetHandSlotCount(slots);
    m_nClientState = CLIENT_STATE_CREATED;
    // Initialisation may run again on the same object, so the earlier indicator is freed first.
    // The new one can be NULL when memory is short, which is why its users test it.
    delete m_pIndicator;
    m_pIndicator = new (std::nothrow) CMahjongClientTile(this);
    if (m_pIndicator)
        m_pIndicator->SetView(kIndicatorView);
    IFrameServices* frame = GetFrameServices();
    const LaunchInfo* launch = frame ? frame->GetLaunchInfo() : NULL;
    // Otherwise the play area stays hidden until the local player's ready reply.
    m_bPlayAreaShown = IsLookOn() || (launch && launch->noStartSound);
    return TRUE;
}

BOOL CMahJongClient::OnExitInstance()
{
    return TRUE;
}

CMahJongTile* CMahJongClient::CreateTile(int)
{
    return new (std::nothrow) CMahjongClientTile(this);
}

CMahJongPlayer* CMahJongClient::CreatePlayer(int nChair, int nCount)
{
    CMahjongClientPlayer* p = new (std::nothrow) CMahjongClientPlayer(this, nChair, nCount);
    if (!p)
    {
        g_Log.Log("【CMahjongClientObj::CreatePlayer】malloc failed");
        return NULL;
    }
    // The local hand starts as known and the others as hidden; later messages change this for each
    // player.
    p->m_nHandKnown = nChair == GetLocalChair() ? 1 : 0;
    return p;
}

void CMahJongClient::ResetGameData()
{
    CMahJongObj::ResetGameData();
    m_dwRequestSerial = m_dwRequestFlags = 0;
    m_nIndicatorView = INDICATOR_HIDDEN;
    memset(m_nDealCodes, 0, sizeof m_nDealCodes);
    m_nDealCount = 0;
    memset(m_nHandFaces, 0, sizeof m_nHandFaces);
    // -1 matches no chair and no discard count, so the first winning discard of a hand is not
    // mistaken for one already taken.
    m_nWinTileGiver = m_nWinTileDiscards = -1;
    ResetClaimState();
}

// ---- simple messages --------------------------------------------------------------------

void CMahJongClient::OnGameRule(const int* b)
{
    // 47 is the highest word read one by one below.
    if (!BodyHas(b, 47, "OnGameRule"))
        return;
    // The copy starts at the message header, so index i of GetRuleWord is word i of the message.
    memcpy(m_nRuleBlock, b, sizeof m_nRuleBlock);
    m_nRule[0] = 0;
    // Word 34 is a set of flags. With 9, bit 0 gives m_nRule[1] = 1, bit 3 gives judge option 1 in
    // game kind 2, and the whole 9 is kept in m_nRule[6].
    m_nRule[1] = b[34] & 1;
    m_nRule[2] = b[35];
    m_nRule[4] = b[38];
    m_nRule[3] = b[39];
    m_nRule[6] = b[34];
    for (int i = 0; i < 4; ++i)
        m_nChairRule[i] = b[43 + i];
    m_nLastRuleWord = b[47];
    if (m_Param.nGameKind == 2)
    {
        m_Param.nJudgeOption = (b[34] & 0x8) ? 1 : 0;
        if (m_pJudge)
            m_pJudge->SetJudgeRule(2, m_Param.nJudgeOption);
    }
    // The flags are installed before the mode is set, so the points that the mode gives a
    // flag-dependent fan follow this rule message rather than the previous one.
    if (m_pJudge)
    {
        m_pJudge->SetRuleFlags(m_nRule[6]);
        if (m_Param.nGameKind >= 1 && m_Param.nGameKind <= 6)
            m_pJudge->SetJudgeMode(m_Param.nGameKind, m_Param.nJudgeOption);
        // Passed once more so that this message's flags are the last thing the judge is given,
        // after the mode.
        m_pJudge->SetRuleFlags(m_nRule[6]);
    }
}

void CMahJongClient::OnReadyReply(const int* b)
{
    if (!BodyHas(b, 12, "OnReadyReply"))
        return;
    const int c = b[3];
    CMahjongClientPlayer* p = Seat(c);
    if (!p)
    {
        g_Log.Log("【CMahJongClient::OnReadyReply】chair %d refused", c);
        return;
    }
    const int local = GetLocalChair();
    ClearPlayerTiles(c);
    // The local player's own reply begins a new table, so every player is cleared; a reply for
    // another chair clears that chair alone.
    if (c == local)
    {
        for (int i = 0; i < GetPlayerCount(); ++i)
        {
            CMahjongClientPlayer* q = Seat(i);
            if (!q)
                continue;
            ClearPlayerTiles(i);
            q->ResetGameData();
            if (q->m_nStatus & 2)
                q->SetNameColour(0, 0);
            // The streak count belongs to the banker named in word 7; the other players get 0.
            q->m_nBankerStreak = i == b[7] ? b[12] : 0;
        }
    }
    p->SetNameColour(0, 0);
    // The loop above has reset this player too when the chair is local, so the player's values are
    // written after it.
    p->m_nStatusWord1 = b[5];
    // Two header words, the status word and the body: 40 body bytes give 13 words, indices 0 to
    // 12.
    const int words = 3 + b[1] / 4;
    p->SetStatus(2, 0, b, words);
    p->ClearStatus(4 | 8 | 16 | 32);
    // A refused banker keeps the old one, and the rest of the reply is still applied.
    if (IsValidChair(b[7]))
        m_nBanker = b[7];
    else
        g_Log.Log("【CMahJongClient::OnReadyReply】banker %d refused", b[7]);
    if (c == local)
    {
        // These pointers refer to tiles of the wall and do not own them, so clearing them frees
        // nothing.
        m_pHunTiles[0] = m_pHunTiles[1] = NULL;
        for (int i = 0; i < 4; ++i)
            m_nDisplay[i] = b[8 + i];
        m_bPlayAreaShown = TRUE;
        // An onlooker sees the hand when word 5 says so; a player always sees their own.
        p->m_nHandKnown = IsLookOn() ? b[5] : 1;
    }
    else
        p->m_nHandKnown = 0;
}

void CMahJongClient::OnSeatOrder(const int* b)
{
    if (!BodyHas(b, 7, "OnSeatOrder"))
        return;
    const int n = GetPlayerCount();
    if (!IsValidChair(b[6]))
    {
        g_Log.Log("【CMahJongClient::OnSeatOrder】banker %d refused", b[6]);
        return;
    }
    // All seats are checked before the first one is stored, so a refused message leaves banker and
    // seats as they were.
    for (int i = 0; i < n; ++i)
        if (b[2 + i] < 0 || b[2 + i] >= n)
        {
            g_Log.Log("【CMahJongClient::OnSeatOrder】seat %d of chair %d refused", b[2 + i], i);
            return;
        }
    m_nBanker = b[6];
    for (int i = 0; i < n; ++i)
        if (m_pPlayers[i])
            m_pPlayers[i]->m_nSeat = b[2 + i];
    CMahjongClientPlayer* local = LocalPlayer();
    if (local)
        local->m_nClaimMask = (unsigned)b[7];
    // View positions are relative to the local seat, so they are computed in a second loop, once
    // the new seats are stored. Without a local player seat 0 is the reference.
    const int mySeat = local ? local->m_nSeat : 0;
    for (int i = 0; i < n; ++i)
        if (Seat(i))
            Seat(i)->CalcViewPos(mySeat);
}

void CMahJongClient::OnSetWind(const int* b)
{
    if (!BodyHas(b, 2, "OnSetWind"))
        return;
    if (b[2] < 0 || b[2] > 3)
    {
        g_Log.Log("【CMahJongClient::OnSetWind】wind %d refused", b[2]);
        return;
    }
    SetWind(b[2]);
    // Status bit 2 was set by the ready replies and ends here for every player.
    for (int i = 0; i < GetPlayerCount(); ++i)
        if (m_pPlayers[i])
            m_pPlayers[i]->ClearStatus(2);
}

void CMahJongClient::OnHandTiles(const int* b)
{
    if (!BodyHas(b, 5, "OnHandTiles"))
        return;
    CMahjongClientPlayer* p = Seat(b[3]);
    const int n = b[5];
    if (!p || n < 0 || n > PLAYER_MAX_HAND)
    {
        g_Log.Log("【CMahJongClient::OnHandTiles】chair %d, count %d refused", b[3], n);
        return;
    }
    // The second length check can be made only now that the count is known. The codes are words 6
    // to 5 + n, so 13 tiles need word 18.
    if (n > 0 && !BodyHas(b, 5 + n, "OnHandTiles"))
        return;
    p->m_nStatusWord1 = b[4];
    p->m_nHandKnown = b[4];
    if (n > 0)
    {
        p->ResetHandTileID(b + 6, n, b[6]);
        p->ArrangeHand(0, 1);
        // Counts such as 14, 11 or 8 include a tile beyond the complete groups. The first code
        // sent is that tile, and it is put at the end after the arranging; with 13 tiles nothing
        // is moved.
        if (n % 3 == 2)
            p->PutTileLast(b[6]);
    }
}

void CMahJongClient::OnHandUpdate(const int* b)
{
    if (!BodyHas(b, 2, "OnHandUpdate"))
        return;
    CMahjongClientPlayer* p = Seat(b[2]);
    if (!p)
    {
        g_Log.Log("【CMahJongClient::OnHandUpdate】chair %d refused", b[2]);
        return;
    }
    // The second argument is the message's word count: two header words and the body.
    p->SetHandTiles(b, 2 + b[1] / 4);
}

void CMahJongClient::OnHandResult(const int* b)
{
    if (!b)
        return;
    m_nIndicatorView = INDICATOR_HIDDEN;
    // The body length leaves out the two header words, which are 8 bytes.
    const int length = b[1] + 8; // whole message bytes
    const BYTE* r = reinterpret_cast<const BYTE*>(b);
    for (int c = 0; c < GetPlayerCount(); ++c)
    {
        CMahjongClientPlayer* p = Seat(c);
        if (!p)
            continue;
        // The WinInfo records lie one after another by chair. A message that ends before a chair's
        // record leaves that player's old record in place.
        const int at = static_cast<int>(offsetof(ResultInfo, win) + sizeof(WinInfo) * c);
        if (at + (int)sizeof(WinInfo) <= length)
        {
            WinInfo win;
            // Copied out bytewise, since the message buffer need not be aligned for the structure.
            memcpy(&win, r + at, sizeof win);
            if (win.nPoints > 0)
                p->m_WinInfo = win;
        }
        // ShowHandFromResult takes the length in bytes, AddScore in words.
        p->ShowHandFromResult(r, length);
        p->AddScore(b, length / 4);
    }
}

// ---- the new-hand wall cartoon ----------------------------------------------------------

void CMahJongClient::OnNewHand(const int* b)
{
    const int n = GetPlayerCount();
    if (!BodyHas(b, 3 + n, "OnNewHand"))
        return;
    int m = 0;
    for (int i = 0; i < n; ++i)
        if (b[4 + i] < 0 || b[4 + i] > GetMaxWallStacks())
        {
            g_Log.Log("【CMahJongClient::OnNewHand】%d stacks for chair %d refused", b[4 + i], i);
            return;
        }
    // Each stack is two tiles, and the walls together must fit m_pWall. Four walls of 17 stacks
    // make 136 tiles. Nothing has been changed up to this point, so a refusal keeps the old table.
    long long total = 0;
    for (int i = 0; i < n; ++i)
        total += 2 * (long long)b[4 + i];
    if (total > GAME_TILES)
    {
        g_Log.Log("【CMahJongClient::OnNewHand】%d wall tiles refused", (int)total);
        return;
    }
    m_bWallBuilt = false; // the cartoon builds the new wall
    for (int i = 0; i < n; ++i)
    {
        CMahjongClientPlayer* p = Seat(i);
        if (!p)
            continue;
        p->m_nWallStacks = b[4 + i];
        p->SetNameColour(1, 0);
        // The longest wall, handed to the cartoon entries in extra.
        m = std::max(m, b[4 + i]);
    }
    IFrameServices* frame = GetFrameServices();
    CGameTheme* theme = frame ? frame->GetTheme() : NULL;
    // Used when there is no theme: 10 shuffle steps and 8 push steps of 100 each.
    CartoonTiming shuffle = {100, 10}, push = {100, 8};
    if (theme)
    {
        shuffle = theme->GetCartoonTiming(CARTOON_SHUFFLE);
        push = theme->GetCartoonTiming(CARTOON_PUSHTILE);
    }
    CTableView* view = frame ? frame->GetTableView() : NULL;
    DWORD pushId = 0;
    if (view)
    {
        AnimEntry e;
        memset(&e, 0, sizeof e);
        e.z = 10;
        e.interval = push.nInterval;
        e.frameCount = push.nLoop;
        e.endMode = ANIM_END_REMOVE;
        e.kind = ANIM_KIND_WALL_PUSH;
        e.extra = m;
        e.eventMask = ANIM_EVENT_REMOVE | ANIM_EVENT_FRAME;
        e.callback = this;
        // The push is added first but not started. Its id travels in the shuffle entry's x, and
        // OnAnimEvent starts it when the shuffle is removed, so the two run in sequence.
        pushId = view->Add(&e);
        e.interval = shuffle.nInterval;
        e.frameCount = shuffle.nLoop;
        // The same structure is reused, so depth, end mode, extra, event mask and callback carry
        // over from the push entry.
        e.kind = ANIM_KIND_WALL_SHUFFLE;
        e.x = (int32_t)pushId;
        DWORD id = view->Add(&e);
        // An id of 0 means the entry was not added.
        if (id)
            view->Start(id);
    }
    if (frame)
        frame->DelayMessages(shuffle.nInterval * shuffle.nLoop + push.nInterval * push.nLoop);
}

CMahJongTile** CMahJongClient::WallSource(int offset)
{
    // Until BuildWallNow has run, the wall is filled from m_pTiles. Afterwards it is its own
    // source, so a late cartoon step places what the wall still holds instead of filling it anew.
    return (m_bWallBuilt ? m_pWall : m_pTiles) + offset;
}

void CMahJongClient::PlaceAllWalls()
{
    for (int seat = 0; seat < GetPlayerCount(); ++seat)
    {
        CMahjongClientPlayer* p = static_cast<CMahjongClientPlayer*>(GetPlayerBySeat(seat));
        if (!p)
            continue;
        // A negative offset means the player has no wall in the array, and using it would index
        // before m_pWall.
        const int offset = GetWallOffset(p);
        if (offset < 0)
            continue;
        // A stack needs both of its slots: 34 slots give k from 0 to 16.
        for (int k = 0; 2 * k + 1 < GetWallSlotCount(p); ++k)
        {
            p->PlaceWallTile(TRUE, k, WallSource(offset), m_pWall + offset, 0, 0);
            p->PlaceWallTile(FALSE, k, WallSource(offset), m_pWall + offset, 0, 0);
        }
    }
}

void CMahJongClient::BuildWallNow()
{
    // Lets the game go on before the cartoon has finished, and does nothing on a second call. The
    // flag is tested under the animation table's lock, because cartoon steps write m_pWall too.
    IFrameServices* frame = GetFrameServices();
    CAnimTableLock lock(frame ? frame->GetTableView() : NULL);
    if (m_bWallBuilt)
        return;
    PlaceAllWalls();
    // Set after the placing, since WallSource must still return m_pTiles while the wall is being
    // filled.
    m_bWallBuilt = true;
}

void CMahJongClient::OnAnimEvent(int code, AnimEntry* entry)
{
    if (!entry)
        return;
    IFrameServices* frame = GetFrameServices();
    // The entry's kind selects the cartoon, and code tells whether a step was made or the entry
    // has ended.
    switch (entry->kind)
    {
    case ANIM_KIND_WALL_SHUFFLE:
        if (code == ANIM_EVENT_FRAME)
        {
            for (int i = 0; i < GetPlayerCount(); ++i)
                if (CMahjongClientPlayer* p = Seat(i))
                {
                    const int offset = GetWallOffset(p);
                    if (offset < 0)
                        continue;
                    p->ShuffleWallStep(entry->frame, entry->frameCount, WallSource(offset),
                                       m_pWall + offset);
                }
            // The shuffle sound is posted on odd steps, 1, 3, 5 and so on, so half as often as the
            // tiles move.
            if ((entry->frame & 1) && frame)
                frame->PostPlaySound(5, 12);
        }
        else if (code == ANIM_EVENT_REMOVE)
        {
            CTableView* view = frame ? frame->GetTableView() : NULL;
            // x holds the id of the waiting push entry; 0 means there is none to start.
            if (view && entry->x)
                view->Start((DWORD)entry->x);
            if (frame)
                frame->PostPlaySound(5, 19);
        }
        break;
    case ANIM_KIND_WALL_PUSH:
        if (code == ANIM_EVENT_FRAME)
        {
            for (int i = 0; i < GetPlayerCount(); ++i)
                if (CMahjongClientPlayer* p = Seat(i))
                    if (GetWallOffset(p) >= 0)
                        p->PushWallStep(entry->frame, m_pWall + GetWallOffset(p));
        }
        else if (code == ANIM_EVENT_REMOVE)
        {
            // Places every wall completely at the end, so the final picture does not depend on the
            // push steps that were drawn.
            PlaceAllWalls();
            if (frame)
                frame->Invalidate(LAYER_MIDDLE);
        }
        break;
    case ANIM_KIND_LAYOUT_AFTER_DRAW:
        if (code == ANIM_EVENT_REMOVE)
        {
            // Ends the display of a claimed hand that did not win, begun in OnWinReply; extra is
            // the chair.
            CMahjongClientPlayer* p = Seat(entry->extra);
            if (p)
            {
                p->LayoutHand(1, 1);
                // A hand that is hidden from this client loses the codes that were set for the
                // display.
                if (!p->m_nHandKnown)
                    p->ResetHandTileID(NULL, 0, 0);
            }
            if (frame)
                frame->Invalidate(LAYER_MIDDLE);
        }
        break;
    default: break;
    }
}

void CMahJongClient::OnAnimDraw(HDC hdc, AnimEntry* entry)
{
    // Both wall cartoons show the same thing, the walls at their current positions; entries of
    // other kinds draw nothing here.
    if (!entry || (entry->kind != ANIM_KIND_WALL_SHUFFLE && entry->kind != ANIM_KIND_WALL_PUSH))
        return;
    for (int i = 0; i < GetPlayerCount(); ++i)
        if (CMahjongClientPlayer* p = Seat(i))
            PaintWall(hdc, p);
}

// ---- win reply, hun tiles -----------------------------------------------------------------

// The reply's status word: 0 answers a claim that does not win: the claimed hand, sent with
// it (hand count, display time and codes are present only then), is laid open for that time
// and then stood up and hidden again (the frame plays the no-win voice). Any other status is
// the accepted win: a win on another player's tile moves that tile into the winner's hand,
// and the frame adds the win cartoon; the hands are shown by the result.
void CMahJongClient::OnWinReply(const int* b)
{
    if (!BodyHas(b, 8, "OnWinReply"))
        return;
    const int status = b[2], winner = b[3], giver = b[4], code = b[5];
    CMahjongClientPlayer* w = Seat(winner);
    if (!w || !IsValidChair(giver))
    {
        g_Log.Log("【CMahJongClient::OnWinReply】chairs %d, %d refused", winner, giver);
        return;
    }
    IFrameServices* frame = GetFrameServices();
    if (status == 0)
    {
        const int n = b[7];
        // The codes follow in words 9 to 8 + n, so the count is checked before they are read.
        if (n < 0 || n > PLAYER_MAX_HAND || !BodyHas(b, 8 + n, "OnWinReply"))
        {
            g_Log.Log("【CMahJongClient::OnWinReply】hand of %d refused", n);
            return;
        }
        w->SetTingState(3, 0, 0);
        // A claimed tile that was another player's is not in this hand, so 0 is passed; a
        // self-drawn one is named so that it can be put last.
        const int winCode = winner == giver ? code : 0;
        w->ResetHandTileID(b + 9, n, winCode);
        const int known = w->m_nHandKnown;
        // The hand counts as known just while it is arranged. The old value is restored before the
        // layout, as the end of the display uses it to decide whether to hide the codes again.
        w->m_nHandKnown = 1;
        w->ArrangeHand(0, 1);
        w->PutTileLast(winCode);
        w->m_nHandKnown = known;
        w->LayoutHand(0, 1);
        const int ms = std::max(0, b[8]);
        CTableView* view = frame ? frame->GetTableView() : NULL;
        if (view)
        {
            AnimEntry e;
            memset(&e, 0, sizeof e);
            e.z = 10;
            e.interval = 200;
            // Whole steps of 200: a display time of 3000 gives 15 steps, 2900 gives 14. The
            // message delay below uses the full time.
            e.frameCount = ms / 200;
            e.endMode = ANIM_END_REMOVE;
            e.kind = ANIM_KIND_LAYOUT_AFTER_DRAW;
            e.extra = winner;
            e.eventMask = ANIM_EVENT_REMOVE;
            e.callback = this;
            DWORD id = view->Add(&e);
            if (id)
                view->Start(id);
        }
        if (frame)
        {
            frame->DelayMessages(ms);
            frame->Invalidate(LAYER_MIDDLE);
        }
        return;
    }
    // A self-drawn winning tile already lies in the winner's hand.
    if (winner == giver)
        return;
    CMahJongTile* tile = TakeWinningTile(giver, code);
    if (tile)
        w->AddHandTile(tile);
    else
        g_Log.Log("【CMahJongClient::OnWinReply】no winning tile 0x%03X of chair %d", code, giver);
}

// Unlinks the winning tile from the giver and returns it, or NULL when there is none to take. The
// caller must put the tile into a hand, since the giver's lists no longer hold it.
CMahJongTile* CMahJongClient::TakeWinningTile(int giver, int code)
{
    CMahJongPlayer* g = IsValidChair(giver) ? m_pPlayers[giver] : NULL;
    if (!g)
        return NULL;
    if (IsGangTile(code))
    {
        // A robbed kong: its fourth tile leaves the giver's meld, which is a pong again.
        m_nIndicatorView = INDICATOR_HIDDEN;
        CMahJongTile* tile = g->FindGangTile(code);
        // The fourth slot is what separates a kong from a pong, so emptying it and changing the
        // meld's type belong together.
        for (int m = 0; tile && m < g->m_nMeldCount; ++m)
            if (g->m_pMelds[m][3] == tile)
            {
                g->m_pMelds[m][3] = NULL;
                g->m_nMeldTypes[m] = MELD_PONG;
            }
        return tile;
    }
    // A discard: the tile leaves the giver's river, so one tile is never in two lists. A
    // second winner on the same discard finds it gone: nothing is taken for it.
    if (m_nWinTileGiver == giver && g->GetDiscardCount() == m_nWinTileDiscards)
        return NULL;
    CMahJongTile* last = g->GetDiscard(g->GetDiscardCount() - 1);
    if (!last || !last->IsSameTile(code))
        return NULL;
    CMahJongTile* tile = g->PopLastDiscard();
    m_nWinTileGiver = giver;
    // The count after the removal marks the discard as taken. With 7 discards 6 is stored; a
    // second winner still finds 6 and gets NULL, even if the tile below has the same face. A new
    // discard makes it 7 again and ends the match.
    m_nWinTileDiscards = g->GetDiscardCount();
    return tile;
}

void CMahJongClient::GiveWinningTile(const int* b)
{
    if (!BodyHas(b, 13, "GiveWinningTile"))
        return;
    const int n = b[3], giver = b[12], code = b[13];
    // When the first winner is also the giver, the win was self-drawn and no tile has to move.
    if (n < 1 || n > 4 || !IsValidChair(giver) || !IsValidChair(b[4]) || b[4] == giver)
        return;
    CMahJongTile* tile = TakeWinningTile(giver, code);
    if (!tile)
        return;
    // A tile lies in one list only: the first winner takes the given tile, each other winner
    // one of the same face from the wall's tail (the hand is over, the wall is not drawn
    // from again).
    for (int i = 0; i < n && tile; ++i)
    {
        CMahjongClientPlayer* winner = Seat(b[4 + i]);
        // An invalid chair is passed over and the tile in hand goes to the next winner.
        if (!winner)
            continue;
        winner->AddHandTile(tile);
        if (i + 1 < n)
        {
            // Fetched only when another winner follows, so the last one does not cost the wall a
            // tile. When the wall is empty the loop ends with the remaining winners unserved.
            tile = TakeWallTile(FALSE, 0);
            if (tile)
                tile->SetCode(code);
            else
                g_Log.Log("【CMahJongClient::GiveWinningTile】no wall tile left for winner %d",
                          i + 1);
        }
    }
}

void CMahJongClient::OnHandsShown(const int* b)
{
    if (!b)
        return;
    m_nIndicatorView = INDICATOR_HIDDEN;
    for (int i = 0; i < GetPlayerCount(); ++i)
        if (CMahjongClientPlayer* p = Seat(i))
        {
            // Both calls get the length of the whole message in words: 40 body bytes and the
            // 8-byte header make 12.
            p->ShowHand(b, (b[1] + 8) / 4);
            p->AddScoreEx(b, (b[1] + 8) / 4);
        }
}

void CMahJongClient::OnHunTiles(const int* b)
{
    if (!BodyHas(b, 6, "OnHunTiles"))
        return;
    // The two codes are not adjacent: they are words 3 and 6.
    const int codes[2] = {b[3], b[6]};
    IFrameServices* frame = GetFrameServices();
    for (int k = 0; k < 2; ++k)
    {
        CMahjongClientTile* t = ClientTile(GetWallTile(FALSE, k));
        if (!t || !TileIsValid(codes[k]))
        {
            g_Log.Log("【CMahJongClient::OnHunTiles】hun tile %d (0x%03X) refused", k, codes[k]);
            return;
        }
        t->SetCode(codes[k]);
        t->SetView(kHunView);
        m_pHunTiles[k] = t;
        // The flight returns its duration, and messages are delayed by it so that the next one
        // does not overtake the tile.
        int ms = t->FlyToHunBox(k == 0);
        if (frame)
            frame->DelayMessages(ms);
        // A tile turned face up can no longer be drawn, so it counts as seen and lowers
        // GetUnseenCount.
        AddShowTileCount(codes[k], 1);
    }
    SetHunCode(codes[0]);
}

void CMahJongClient::OnHunTile(const int* b)
{
    if (!BodyHas(b, 3, "OnHunTile"))
        return;
    CMahjongClientTile* t = ClientTile(GetWallTile(FALSE, 1));
    if (!t || !TileIsValid(b[3]))
    {
        g_Log.Log("【CMahJongClient::OnHunTile】hun tile 0x%03X refused", b[3]);
        return;
    }
    t->SetCode(b[3]);
    t->SetView(kHunView);
    // The tiles move up by one place. The first message after a reset leaves place 0 empty and
    // fills place 1; the second moves that tile to place 0 and puts the new one at 1.
    m_pHunTiles[0] = m_pHunTiles[1];
    m_pHunTiles[1] = t;
    int ms = t->FlyToHunBox(0);
    if (IFrameServices* frame = GetFrameServices())
        frame->DelayMessages(ms);
    AddShowTileCount(b[3], 1);
    // The older of the two tiles decides the hun code; while there is one, it is that tile's code.
    SetHunCode(m_pHunTiles[0] ? m_pHunTiles[0]->GetCode() : b[3]);
}

// ---- table ----------------------------------------------------------------------------

CMahjongClientPlayer* CMahJongClient::GetPlayerByView(int view) const
{
    // Views are relative to the local seat, so this search is how a screen position leads back to
    // a player.
    for (int i = 0; i < GetPlayerCount(); ++i)
        if (Seat(i) && Seat(i)->GetView() == view)
            return Seat(i);
    return NULL;
}

void CMahJongClient::SetLastTile(int chair, int code, int faceDown)
{
    CMahjongClientPlayer* p = Seat(chair);
    if (!p || !m_pIndicator)
        return;
    // The indicator is a tile of its own, apart from the model's tiles, so showing a discard moves
    // nothing. Its position is computed in PaintMiddle from the view stored here.
    m_pIndicator->SetCode(code);
    m_pIndicator->m_nFaceDown = faceDown;
    m_nIndicatorView = p->GetView();
}

// The tile-kind table's shown count; the seen counts that the win judgement and the unseen
// count read are the model's own (AddShowTileCount), kept by the game messages.
void CMahJongClient::CountSeenTile(CMahJongTile* tile)
{
    // Code 0 is a tile whose face is unknown, which cannot be counted.
    if (!tile || !tile->GetCode())
        return;
    if (TileKindInfo* info = GetTileKindInfo(tile->GetKind(), tile->GetRank()))
        ++info->nShown;
}

void CMahJongClient::CountHandFaces()
{
    // Cleared first, so each call is a full recount. GetUnseenCount uses this table and is as
    // current as the last call.
    memset(m_nHandFaces, 0, sizeof m_nHandFaces);
    if (CMahjongClientPlayer* p = LocalPlayer())
        p->CountHandFaces(m_nHandFaces);
}

int CMahJongClient::GetUnseenCount(int code) const
{
    unsigned kind, rank;
    if (!TileParseCode(code, &kind, &rank))
        return 0;
    const int face = CPublicJudge::FaceIndex(kind, rank);
    if (face < 0 || face >= TILE_FACE_COUNT)
        return 0;
    // Each face exists four times: one in the hand and two seen leave one. The result is held at 0
    // in case a tile appears in both counts.
    return std::max(0, 4 - m_nHandFaces[face] - m_nSeen[face]);
}

void CMahJongClient::ClearPlayerTiles(int chair)
{
    CMahjongClientPlayer* p = Seat(chair);
    if (!p)
        return;
    const int offset = GetWallOffset(p), slots = GetWallSlotCount(p);
    // Empties the player's slots; the tile objects are not deleted.
    for (int i = 0; offset >= 0 && i < slots; ++i)
        m_pWall[offset + i] = NULL;
}

void CMahJongClient::LayoutTiles()
{
    for (int i = 0; i < GetPlayerCount(); ++i)
        if (CMahjongClientPlayer* p = Seat(i))
        {
            LayoutWall(p);
            p->LayoutSeat();
        }
    CGameTheme* theme = ClientTheme();
    if (theme)
        for (int k = 0; k < 2; ++k)
        {
            CMahjongClientTile* t = ClientTile(m_pHunTiles[k]);
            // A tile with an animation id is in flight, and setting its position would pull it out
            // of its path.
            if (!t || t->m_dwAnimId)
                continue;
            t->SetView(kHunView);
            // The two places lie 80 pixels apart; PaintBackground sets them again, with other
            // offsets in a large window.
            t->SetPos(theme->m_rcRoundWind.left + (k ? 138 : 58), theme->m_rcRoundWind.bottom - 15);
        }
    if (m_pIndicator)
        m_pIndicator->SetView(kIndicatorView);
}

void CMahJongClient::LayoutWall(CMahjongClientPlayer* p)
{
    const int offset = GetWallOffset(p), slots = GetWallSlotCount(p);
    for (int k = 0; offset >= 0 && 2 * k < slots; ++k)
        for (int upper = 0; upper < 2; ++upper)
        {
            // The upper tile of a stack has the even slot and the lower one the odd slot after it:
            // at offset 34, stack 2 is slots 38 and 39. PaintWall uses the same rule, and the two
            // must agree.
            const int slot = offset + 2 * k + (upper ? 0 : 1);
            if (slot < 0 || slot >= GAME_TILES || !m_pWall[slot])
                continue;
            CMahjongClientTile* t = ClientTile(m_pWall[slot]);
            POINT pt = p->GetWallTilePos(k, upper);
            t->SetView(p->GetView() + TILE_VIEW_WALL);
            t->SetPos(pt.x, pt.y);
        }
}

void CMahJongClient::OnSeatChanged()
{
    for (int i = 0; i < GetPlayerCount(); ++i)
        if (CMahjongClientPlayer* p = Seat(i))
        {
            LayoutWall(p);
            p->LayoutDiscardsAndMelds();
        }
    // The indicator's place was stored as a view, which no longer fits after the seats have moved.
    m_nIndicatorView = INDICATOR_HIDDEN;
    if (m_nGameEndReason == 0 || m_nGameEndReason == 1)
        m_pHunTiles[0] = m_pHunTiles[1] = NULL;
}

void CMahJongClient::ResetTable()
{
    IFrameServices* frame = GetFrameServices();
    // There may be fewer users than chairs, so the smaller number bounds the loop.
    const int users = std::min(frame ? frame->GetUserCount() : GetPlayerCount(), GetPlayerCount());
    for (int i = 0; i < users; ++i)
    {
        CMahjongClientPlayer* p = Seat(i);
        if (!p)
            continue;
        ClearPlayerTiles(i);
        p->ResetGameData();
        if (p->m_nStatus & 2)
            p->SetNameColour(0, 0);
        // Bit 2 is not in this mask, so what the ready reply set is not cleared here.
        p->ClearStatus(4 | 8 | 16 | 32);
    }
    // Clears the slots of chairs beyond the user count too, which the loop did not reach.
    memset(m_pWall, 0, sizeof m_pWall);
    memset(m_nHandFaces, 0, sizeof m_nHandFaces);
}

void CMahJongClient::FillReadyRequest(int* b)
{
    if (!b)
        return;
    // The caller provides at least eight words; words 0 to 4 are left to the caller.
    b[5] = m_nFanVersion;
    b[6] = m_nFanSum;
    b[7] = m_nClientState;
}

void CMahJongClient::GetFanList(WinInfo* win, FanItemList* list)
{
    if (m_pJudge && win && list)
        m_pJudge->BuildFanList(win, list);
}

// ---- painters ---------------------------------------------------------------------------

void CMahJongClient::PaintWall(HDC hdc, CMahjongClientPlayer* p)
{
    const int offset = GetWallOffset(p);
    // Rounded up so that a stack with a single slot is painted too: 35 slots give 18 stacks.
    // Without a wall the count is 0 and offset is not used.
    const int S = offset < 0 ? 0 : (GetWallSlotCount(p) + 1) / 2;
    for (int upper = 0; upper < 2; ++upper) // lower tiles first, then the upper ones
        for (int i = 0; i < S; ++i)
        {
            // The player in view 0 is painted from the far end, so with 17 stacks the first is k =
            // 16. The order decides which of two overlapping tiles stays visible.
            const int k = p->GetView() == 0 ? S - 1 - i : i;
            const int slot = offset + 2 * k + (upper ? 0 : 1);
            if (slot < 0 || slot >= GAME_TILES || !m_pWall[slot])
                continue;
            CMahjongClientTile* t = ClientTile(m_pWall[slot]);
            // A moving tile is left to its animation, otherwise it would appear twice.
            if (!t->m_dwAnimId)
                t->Draw(hdc);
        }
}

void CMahJongClient::PaintMiddle(HDC hdc)
{
    for (int i = 0; i < GetPlayerCount(); ++i)
    {
        CMahjongClientPlayer* p = Seat(i);
        if (!p)
            continue;
        p->PaintTiles(hdc);
        PaintWall(hdc, p);
    }
    CGameTheme* theme = ClientTheme();
    // A view outside 0 to 3 means the indicator is hidden, and the check also bounds the index
    // into the shadow rectangles.
    if (!m_pIndicator || m_nIndicatorView < 0 || m_nIndicatorView > 3 || !theme)
        return;
    const RECT& r = theme->m_rcDiscardTileShadow[m_nIndicatorView];
    {
        // The block ends the GDI+ object before plain GDI draws on the same device context again.
        Gdiplus::Graphics g(hdc);
        DrawImageAt(&g, theme->m_pDiscardShadow, r.left, r.top);
    }
    int w, h, e;
    GetTileSize(kIndicatorView, &w, &h, &e);
    // Centres the tile on its shadow: from 100 to 180 with a width of 40, the left edge is (280 -
    // 40) / 2 = 120, with 20 free on both sides.
    m_pIndicator->SetPos((r.left + r.right - w) / 2, (r.top + r.bottom - h) / 2);
    m_pIndicator->Draw(hdc);
}

void CMahJongClient::PaintBackground(HDC hdc)
{
    IFrameServices* frame = GetFrameServices();
    const int users = std::min(frame ? frame->GetUserCount() : GetPlayerCount(), GetPlayerCount());
    for (int i = 0; i < users; ++i)
        if (Seat(i))
            Seat(i)->PaintSeat(hdc);
    CGameTheme* theme = ClientTheme();
    if (!theme)
        return;
    const RECT& box = theme->m_rcRoundWind;
    // Either pair of limits is enough, and both sizes of a pair must be reached: 1400 by 850 is
    // large, 1300 by 900 is not.
    const bool large = (theme->m_nWindowWidth >= 1240 && theme->m_nWindowHeight >= 971) ||
                       (theme->m_nWindowWidth >= 1400 && theme->m_nWindowHeight >= 847);
    for (int k = 0; k < 2; ++k)
    {
        CMahjongClientTile* t = ClientTile(m_pHunTiles[k]);
        if (!t || t->m_dwAnimId)
            continue;
        const int x = large ? box.left + (k ? 136 : 56) : box.left + (k ? 138 : 58);
        const int y = large ? box.bottom - 19 : box.bottom - 15;
        t->SetPos(x, y);
        t->DrawSmall(hdc);
    }
    // Moves the round wind picture and its marks up in game kind 6; the hun tiles above keep their
    // place.
    const int lift = m_Param.nGameKind == 6 ? 20 : 0;
    if (theme->m_hRoundWindBack)
    {
        SIZE s = BitmapSize(theme->m_hRoundWindBack);
        HDC mem = CreateCompatibleDC(hdc);
        HGDIOBJ old = SelectObject(mem, theme->m_hRoundWindBack);
        // The left half of the bitmap is the picture, so half its width is copied.
        BitBlt(hdc, box.left, box.top - lift, s.cx / 2, s.cy, mem, 0, 0, SRCCOPY);
        // The old object goes back in before the context is deleted, so the theme's bitmap is free
        // to be selected again.
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    if (theme->m_hRoundWind)
    {
        SIZE s = BitmapSize(theme->m_hRoundWind);
        // The left half holds twelve cells and the right half their masks. A bitmap 600 wide has
        // cells of 25, and the mask of cell k starts at 300 + 25 * k.
        const int cw = s.cx / 2 / 12;
        // The double remainder brings any number into 0 to 3, so -1 becomes 3 and 5 becomes 1. The
        // third entry is clamped to the twelve cells, and cells 4 and 5 are fixed, so no index
        // leaves the strip.
        const int cells[4] = {((m_nDisplay[1] % 4) + 4) % 4, 4,
                              std::min(11, std::max(0, m_nDisplay[3])), 5};
        for (int i = 0; i < 4; ++i)
        {
            const RECT& m = theme->m_rcRoundWindMark[i];
            BlendBitmap(hdc, m.left, m.top - lift, cw, s.cy, theme->m_hRoundWind, cells[i] * cw, 0,
                        theme->m_hRoundWind, s.cx / 2 + cells[i] * cw, 0);
        }
    }
}
