// The client game object: the server's requests, the local player's claims and the deal.
#include "table/MahjongClient.h"

#include <string.h>

#include <algorithm>
#include <chrono>

#include "core/text/Log.h"
#include "net/MessageHeader.h"
#include "rules/MahJongTile.h"
#include "table/FrameServices.h"
#include "table/MahjongClientPlayer.h"
#include "table/MahjongClientTile.h"
#include "table/TableView.h"

// Pause after each step of the deal, in milliseconds. DealStep sleeps it in slices.
int CMahJongClient::s_nDealStepMs = 125;

namespace
{
// A message of a header and up to 3 body words.
struct ShortMessage
{
    // The length counts the body alone: 12 for three words.
    DWORD id;
    DWORD length;
    int32_t body[3];
};

} // namespace

// Forgets the request and every offer made for it. The win record and the list of passed wins are
// not touched here.
void CMahJongClient::ResetClaimState()
{
    m_dwRequestSerial = m_dwRequestFlags = 0;
    m_nReadyResult = JUDGE_NONE;
    m_nWinResult = JUDGE_NONE;
    m_TingList.clear();
    m_nMeldOptionCount = 0;
    memset(m_MeldOptions, 0, sizeof m_MeldOptions);
}

// Answers from the claim mask, after the limits of a ready hand: in ready states 1 and 2 chow and
// pong are out, and kong and win must also pass CheckTingClaim. State 3 rules out a win.
BOOL CMahJongClient::CanClaim(int action, int fromChair) const
{
    const CMahjongClientPlayer* p = LocalPlayer();
    if (!p || fromChair < 0 || fromChair > 7)
        return FALSE;
    const bool ting = p->m_nTingState == 1 || p->m_nTingState == 2;
    int byte;
    switch (action)
    {
    case CLAIM_CHOW:
    case CLAIM_PONG:
        if (ting)
            return FALSE;
        byte = action == CLAIM_CHOW ? 0 : 1;
        break;
    case CLAIM_KONG:
        if (ting && !p->CheckTingClaim(CLAIM_KONG, 0))
            return FALSE;
        byte = 2;
        break;
    case CLAIM_WIN:
        if (p->m_nTingState == 3)
            return FALSE;
        if (ting && !p->CheckTingClaim(CLAIM_WIN, fromChair))
            return FALSE;
        byte = 3;
        break;
    default: return FALSE;
    }
    // The mask holds one byte per action and one bit per source chair, hence the 0-7 limit on the
    // chair. A pong from chair 2 is bit 8 * 1 + 2 = 10.
    return (p->m_nClaimMask >> (8 * byte + fromChair)) & 1;
}

// True only if each of the 1-4 stones has the face of the wild tile. Without a wild code, or with
// an empty stone, it is false.
BOOL CMahJongClient::AllHun(const StoneInfo* stones, int n) const
{
    if (!stones || n < 1 || n > 4 || !m_nHunCode)
        return FALSE;
    for (int i = 0; i < n; ++i)
        if (!stones[i].nCode || !TileSameFace(stones[i].nCode, m_nHunCode))
            return FALSE;
    return TRUE;
}

// Fills the hand for the judge and adds the discard on offer when the request is a claim on one.
// FALSE means that there is no usable tile, and OnRequest then offers neither a win nor a claim.
BOOL CMahJongClient::FillWinCheckParam(HandInfo* hand)
{
    CMahjongClientPlayer* p = LocalPlayer();
    if (!hand || !p)
        return FALSE;
    p->FillCheckParam(hand);
    // Turns the wind's index into a tile code: index 2 becomes 0x32 << 4 = 0x320.
    hand->nPrevailingWind = (m_nPrevailingWind + 0x30) << 4;
    hand->nRule = m_nRule[3];
    const DWORD f = m_dwRequestFlags;
    // On the own turn the hand already holds the drawn tile, so nothing is added.
    if (!(f & REQ_OWN_TURN) && (f & (REQ_CHOW | REQ_PONG | REQ_KONG)))
    {
        if (!m_pCurDiscardTile)
        {
            g_Log.Log("不是自摸的,别人打的牌或杠的牌 m_pCurDiscardTile == NUL TYPE( %d )", (int)f);
            return FALSE;
        }
        if (hand->nStoneCount >= HAND_MAX_STONES)
            return FALSE;
        // The hand leaves stone 0 free when it holds 1 mod 3 tiles.
        m_pCurDiscardTile->GetStone(&hand->stones[0]);
        hand->nStoneCount += 1;
    }
    return TRUE;
}

// Finds out who gave the winning tile, lets the judge decide and, if out is given, builds the
// claim message. The request flags must be stored before the call, and the hand is changed, so
// callers that still need it pass a copy.
int CMahJongClient::CalcWin(HandInfo* hand, WinClaimMessage* out)
{
    const int local = GetLocalChair();
    CMahjongClientPlayer* p = LocalPlayer();
    if (!hand || !p || !m_pJudge)
        return JUDGE_NONE;
    int giver, code;
    const DWORD f = m_dwRequestFlags;
    if (f & REQ_OWN_TURN)
    {
        giver = local;
        code = hand->stones[0].nCode;
    }
    else if (f & REQ_CHOW)
    {
        if (!m_pCurDiscardTile)
        {
            g_Log.Log("【CMahJongClient::CalcWin】no current discard: no claim");
            return JUDGE_NONE;
        }
        // The discard already lies in stone 0, put there by FillWinCheckParam, so only its giver
        // and code are needed.
        giver = m_nDiscardChair;
        code = m_pCurDiscardTile->GetCode();
    }
    else
    {
        // Robbing a kong: the latest kong's tile completes the hand.
        if (!m_pLastKongTile || !IsValidChair(m_nLastKongChair) ||
            hand->nStoneCount >= HAND_MAX_STONES)
        {
            g_Log.Log("【CMahJongClient::CalcWin】no kong tile to rob: no claim");
            return JUDGE_NONE;
        }
        giver = m_nLastKongChair;
        code = m_pLastKongTile->GetCode();
        // The ranges overlap, hence memmove; one stone fewer than the array holds is moved, so the
        // copy stays within it.
        memmove(&hand->stones[1], &hand->stones[0], sizeof(StoneInfo) * (HAND_MAX_STONES - 1));
        m_pLastKongTile->GetStone(&hand->stones[0]);
        hand->nStoneCount += 1;
    }
    hand->nFlags = WinMode(local, giver, code);
    memset(&m_WinInfo, 0, sizeof m_WinInfo);
    int result = m_pJudge->CheckWin(hand, &m_WinInfo);
    // A face already recorded as a win is refused when another seat gives it; a self-drawn win, or
    // game kind 5, is exempt. This returns before out is filled, so the message may be used only
    // after JUDGE_YES.
    if (m_Param.nGameKind != 5 && result == JUDGE_YES && giver != local)
        for (const PassedWin& w : m_PassedWins)
            if (TileSameFace(w.nCode, code))
                return JUDGE_NONE;
    if (!out)
        return result;
    memset(out, 0, sizeof *out);
    out->id = 0xB01C;
    out->length = WIN_CLAIM_WORDS * 4;
    out->body[0] = local;
    out->body[1] = (int32_t)m_dwRequestSerial;
    out->body[2] = giver;
    out->body[3] = code;
    if (result != JUDGE_YES)
    {
        // A refused hand still gets a complete message head, with -1 in place of the result.
        out->body[4] = -1;
        return result;
    }
    // The record is read as plain words, so this depends on the exact layout of WinInfo. Words
    // 41-118 go to body 7-84 and words 119-160 follow directly at body 85-126.
    const int32_t* W = reinterpret_cast<const int32_t*>(&m_WinInfo);
    out->body[4] = W[40];
    out->body[5] = W[161];
    out->body[6] = W[190];
    memcpy(&out->body[7], &W[41], 78 * 4);
    memcpy(&out->body[85], &W[119], 42 * 4);
    // Recorded when the win is found, not when the player takes it. If the player lets it go, the
    // check above refuses the same face from another seat later.
    m_PassedWins.push_back({code, W[2], giver == local ? 1 : 0, giver != local ? 1 : 0});
    return JUDGE_YES;
}

// Asks whether the local hand is ready and keeps both the answer and the list, which
// GetTingOptions then hands out.
int CMahJongClient::CheckSelfReady()
{
    HandInfo hand;
    memset(&hand, 0, sizeof hand);
    CMahjongClientPlayer* p = LocalPlayer();
    if (!p || !m_pJudge)
        return JUDGE_NONE;
    p->FillCheckParam(&hand);
    hand.nRule = m_nRule[3];
    hand.nPrevailingWind = (m_nPrevailingWind + 0x30) << 4;
    if (GetLocalChair() == m_nBanker && IsValidChair(m_nBanker) && m_nFirstTurn[m_nBanker])
        hand.nFlags |= 0x500;
    // The question is about waiting for a tile, not about a win by the drawn one, so the
    // self-drawn flag must be off.
    hand.nFlags &= ~WINF_SELF_DRAWN;
    m_TingList.clear();
    m_nReadyResult = m_pJudge->CheckTing(&hand, &m_TingList);
    return m_nReadyResult;
}

int CMahJongClient::GetTingOptions(const TingInfoList** list) const
{
    // The caller gets a pointer to the member, not a copy: the next ready check or ResetClaimState
    // changes what it sees.
    if (list)
        *list = &m_TingList;
    return m_nReadyResult;
}

// Returns only the number of kongs; the melds themselves go into a local array and are dropped.
// The stored request flags decide whether a discard is added or the hand counts as self-drawn.
int CMahJongClient::GetGangOptions()
{
    HandInfo hand;
    memset(&hand, 0, sizeof hand);
    if (!LocalPlayer() || !m_pJudge)
        return 0;
    FillWinCheckParam(&hand);
    if (m_dwRequestFlags & REQ_OWN_TURN)
        hand.nFlags |= WINF_SELF_DRAWN;
    MeldInfo options[HAND_MAX_STONES];
    return m_pJudge->GetGangOptions(&hand, options);
}

// Tests the hand as it stands, with stone 0 as the drawn tile. Unlike CalcWin it uses a win record
// of its own, so neither m_WinInfo nor the passed wins change.
int CMahJongClient::CheckSelfWin()
{
    CMahjongClientPlayer* p = LocalPlayer();
    if (!p || !m_pJudge)
        return JUDGE_NONE;
    HandInfo hand;
    memset(&hand, 0, sizeof hand);
    p->FillCheckParam(&hand);
    hand.nRule = m_nRule[3];
    hand.nPrevailingWind = (m_nPrevailingWind + 0x30) << 4;
    const int local = GetLocalChair();
    hand.nFlags = WinMode(local, local, hand.stones[0].nCode);
    WinInfo win;
    memset(&win, 0, sizeof win);
    return m_pJudge->CheckWin(&hand, &win);
}

// Gives the same answer as GetTingOptions: the ready result and its list.
int CMahJongClient::GetChiOptions(const TingInfoList** list) const
{
    return GetTingOptions(list);
}

int CMahJongClient::GetWinResult(const WinInfo** record) const
{
    // Points at the member that CalcWin clears and refills at each check that reaches the judge.
    if (record)
        *record = &m_WinInfo;
    return m_nWinResult;
}

// Handles one request: word 2 is the chair, word 3 the serial, word 4 the flags. Flowers come
// first, then win, ready and the meld claims; what is left is answered automatically or waits for
// the player. Returns 1 if the request was not for the local player to handle, else 0.
int CMahJongClient::OnRequest(const int* b)
{
    if (!BodyHas(b, 4, "OnRequest"))
        return 1;
    const DWORD flags = (DWORD)b[4];
    // Done before the look-on test, so that an onlooker's table follows the turn too.
    if ((flags & REQ_OWN_TURN) && IsValidChair(b[2]))
        SetCurDiscardChair(b[2]);
    const int local = GetLocalChair();
    if (IsLookOn())
        return 1;
    // A request to another seat ends whatever was still on offer here.
    if (b[2] != local)
    {
        ResetClaimState();
        return 1;
    }
    CMahjongClientPlayer* p = LocalPlayer();
    IFrameServices* frame = GetFrameServices();
    if (!p)
        return 1;
    // Stored before the hand is filled, because FillWinCheckParam and CalcWin read these members
    // and not the message.
    m_dwRequestSerial = (DWORD)b[3];
    m_dwRequestFlags = flags;

    // Flower and wind-set tiles are answered at once.
    if (flags & REQ_FLOWER)
        if (CMahJongTile* t = p->GetOneFlowerTile())
        {
            // The serial goes back unchanged with the tile's code. The request is then finished:
            // clearing the claim state leaves no older offer open.
            ShortMessage m = {0xB015, 12, {local, b[3], t->GetCode()}};
            SendMsg(reinterpret_cast<MessageHeader*>(&m));
            ResetClaimState();
            return 0;
        }
    if (flags & REQ_WIND_TILE)
        if (CMahJongTile* t = p->GetOneFeng())
        {
            ShortMessage m = {0xB0A2, 12, {local, b[3], t->GetCode()}};
            SendMsg(reinterpret_cast<MessageHeader*>(&m));
            ResetClaimState();
            return 0;
        }

    HandInfo hand;
    memset(&hand, 0, sizeof hand);
    const BOOL haveTile = FillWinCheckParam(&hand);
    const bool ownTurn = (flags & REQ_OWN_TURN) != 0;
    const bool ting = p->m_nTingState == 1 || p->m_nTingState == 2;
    // On the own turn the player is his own source, so CanClaim looks at the bit of the local
    // chair.
    const int discarder = ownTurn ? local : m_nDiscardChair;

    // Win.
    if (flags & REQ_WIN)
    {
        if (haveTile && IsValidChair(discarder) && CanClaim(CLAIM_WIN, discarder))
        {
            WinClaimMessage claim;
            // CalcWin may shift the stones and sets the flags; the ready and claim steps below
            // still need the hand as filled.
            HandInfo copy = hand;
            m_nWinResult = CalcWin(&copy, &claim);
            if (m_nWinResult == JUDGE_YES)
            {
                // A ready hand wins without asking: the claim is sent at once and nothing else is
                // offered.
                if (ting)
                {
                    if (frame)
                        frame->SendRequest(reinterpret_cast<MessageHeader*>(&claim));
                    return 0;
                }
                // In game kind 6 the button appears only if the win mode has bit 0x1 or 0x20 set.
                // The result stays JUDGE_YES either way, and the steps below go by it.
                if (!(m_Param.nGameKind == 6 && !(copy.nFlags & (0x1 | 0x20))) && frame)
                {
                    frame->ShowButton(2, TRUE);
                    if (!ownTurn)
                        frame->ShowButton(1, TRUE);
                }
            }
        }
        else
            m_nWinResult = JUDGE_NONE;
    }

    // Ready hand.
    if ((flags & REQ_READY) && !ting)
    {
        // With this rule bit the hand is really tested. Without it the offer depends only on the
        // game kind and the ready state.
        if (m_nRuleBlock[34] & 0x2)
        {
            // A hand that already wins is not tested again but taken as ready, except when at most
            // four stones are left and all of them are wild.
            if (m_nWinResult != JUDGE_YES)
            {
                HandInfo h = hand;
                // An empty stone 0 is closed up before the test: {0, a, b, c} becomes {a, b, c,
                // 0}. The stone count stays as it was.
                if (flags != REQ_READY && h.stones[0].nCode == 0 && h.nStoneCount > 0)
                {
                    memmove(&h.stones[0], &h.stones[1], sizeof(StoneInfo) * (HAND_MAX_STONES - 1));
                    memset(&h.stones[HAND_MAX_STONES - 1], 0, sizeof(StoneInfo));
                }
                const bool bankerFirst =
                    local == m_nBanker && IsValidChair(m_nBanker) && m_nFirstTurn[m_nBanker];
                h.nFlags = 0;
                if (m_Param.nGameKind == 2 && (flags == REQ_READY || bankerFirst))
                    h.nFlags = 0x500;
                m_TingList.clear();
                if (m_pJudge)
                    m_nReadyResult = m_pJudge->CheckTing(&h, &m_TingList);
            }
            else
                m_nReadyResult =
                    hand.nStoneCount > 4
                        ? JUDGE_YES
                        : (AllHun(hand.stones, hand.nStoneCount) ? JUDGE_NONE : JUDGE_YES);
        }
        else if (p->m_nTingState != 3)
            m_nReadyResult = m_Param.nGameKind == 1 ? JUDGE_NONE : JUDGE_YES;
        if (m_nReadyResult == JUDGE_YES && frame)
        {
            frame->ShowButton(3, TRUE);
            if (!ownTurn)
            {
                frame->ShowButton(1, TRUE);
                frame->SetPopupText("", (m_nRuleBlock[34] & 0x400) != 0);
            }
            else
                frame->ShowButton(1, FALSE);
        }
    }

    // Claims.
    if (flags & (REQ_CHOW | REQ_PONG | REQ_KONG | REQ_WIND_SET))
    {
        int m = 0;
        // On the own turn only a kong or a wind set can be laid. Against a discard, each claim
        // needs both the request's flag and the permission bit of the discarder's chair.
        if (ownTurn)
        {
            if (CanClaim(CLAIM_KONG, local))
                m |= MELDOPT_KONG;
            if (flags & REQ_WIND_SET)
                m |= MELDOPT_WIND_SET;
        }
        else if (IsValidChair(discarder))
        {
            if ((flags & REQ_CHOW) && CanClaim(CLAIM_CHOW, discarder))
                m |= MELDOPT_CHOW;
            if ((flags & REQ_PONG) && CanClaim(CLAIM_PONG, discarder))
                m |= MELDOPT_PONG;
            if ((flags & REQ_KONG) && CanClaim(CLAIM_KONG, discarder))
                m |= MELDOPT_KONG;
        }
        // Once the wall is exhausted no meld is offered.
        if (m_nWallExhausted)
            m = 0;
        if (!ownTurn && !haveTile)
            m = 0; // no tile on offer: nothing to claim
        if (m_pJudge)
        {
            // Set on each pass, also to false, so that a mark from an earlier request does not
            // linger in the judge.
            m_pJudge->SetClaimMark(discarder == b[2] && m == MELDOPT_KONG &&
                                   m_Param.nGameKind == 6);
            HandInfo h = hand;
            m_nMeldOptionCount =
                m ? m_pJudge->GetMeldOptions(&h, m, m_MeldOptions, CLIENT_MELD_OPTIONS) : 0;
        }
        if (m_Param.nGameKind == 6 && m_nKind6End)
            m_nMeldOptionCount = 0;
        // The count is later passed on with the fixed array, so it is held between 0 and the
        // array's size.
        m_nMeldOptionCount = std::max(0, std::min(m_nMeldOptionCount, (int)CLIENT_MELD_OPTIONS));

        // A kong while ready keeps the hand ready or is not offered.
        if (m_nMeldOptionCount > 0 && (flags & REQ_KONG) && ting && p->m_nKongPermission)
        {
            const StoneInfo& offered = m_MeldOptions[0].stones[0];
            bool keep = false;
            // Adding the fourth tile to an exposed pong takes nothing out of the waiting part of
            // the hand, so the hand stays ready without a test.
            for (int k = 0; k < hand.nMeldCount && !keep; ++k)
                keep = hand.melds[k].nType == MELD_PONG &&
                       TileSameFace(hand.melds[k].stones[0].nCode, offered.nCode);
            if (!keep)
            {
                // Otherwise the kong is tried on a copy: stone 0 and its three equals become a
                // meld, and the judge tests the rest. From 14 stones 10 remain, stored at 1-10
                // with a count of 11.
                HandInfo h = hand;
                int same[HAND_MAX_STONES], n = 0;
                for (int i = 1; i < h.nStoneCount; ++i)
                    if (h.stones[i].nCode && TileSameFace(h.stones[i].nCode, hand.stones[0].nCode))
                        same[n++] = i;
                // Exactly three equals are needed: together with stone 0 they make the four tiles
                // of the kong.
                if (n == 3 && h.nMeldCount < HAND_MAX_MELDS && m_pJudge)
                {
                    MeldInfo& meld = h.melds[h.nMeldCount++];
                    memset(&meld, 0, sizeof meld);
                    meld.stones[0] = h.stones[0];
                    for (int k = 0; k < 3; ++k)
                        meld.stones[k + 1] = h.stones[same[k]];
                    meld.nType = MELD_KONG;
                    StoneInfo rest[HAND_MAX_STONES];
                    int r = 0;
                    for (int i = 1; i < h.nStoneCount; ++i)
                        if (i != same[0] && i != same[1] && i != same[2])
                            rest[r++] = h.stones[i];
                    memset(h.stones, 0, sizeof h.stones);
                    for (int i = 0; i < r; ++i)
                        h.stones[i + 1] = rest[i];
                    h.nStoneCount = r + 1; // stone 0 stays empty: a ready hand of 3k + 1
                    h.nExposedKongs += 1;
                    h.nFlags &= ~WINF_SELF_DRAWN;
                    // A local list, so the trial does not overwrite the ready options kept for the
                    // player.
                    TingInfoList list;
                    keep = m_pJudge->CheckTing(&h, &list) == JUDGE_YES;
                }
            }
            if (!keep)
                m_nMeldOptionCount = 0;
        }
        else if (m_nMeldOptionCount > 0 && ting && !(flags & REQ_KONG))
            m_nMeldOptionCount = 0;

        if (m_nMeldOptionCount > 0 && frame)
        {
            frame->ShowClaimChoices(m_MeldOptions, m_nMeldOptionCount);
            // A ready player is not asked: the first choice is taken at once.
            if (ting)
            {
                frame->OnClaimChoice(0);
                return 0;
            }
        }
    }

    // Own turn while ready: the drawn tile goes at once.
    if (ownTurn && ting && frame)
    {
        // A win or a kong has returned by now, so for a ready hand only the drawn tile is left to
        // go.
        frame->DiscardTile(ClientTile(p->m_pDrawnTile));
        return 0;
    }
    // The buttons are up, and the player's click answers the request. This must come before the
    // automatic refusal below, which would give the win away.
    if (((flags & REQ_WIN) && m_nWinResult == JUDGE_YES) ||
        ((flags & REQ_READY) && m_nReadyResult == JUDGE_YES))
    {
        if (frame)
            frame->FlashIfInactive();
        return 0;
    }
    // Nothing can be claimed from another seat's tile, so the request is declined at once with a
    // last word of 0 and the table need not wait for the player.
    if (m_nMeldOptionCount == 0 && !ownTurn)
    {
        // A reply carries a status word after the length.
        struct
        {
            // The status word is not part of the length, which stays at 12 for the three body
            // words.
            DWORD id, length, status;
            int32_t body[3];
        } reply = {0x8000B014, 12, 0, {local, b[3], 0}};
        if (frame)
            frame->SendRequest(reinterpret_cast<MessageHeader*>(&reply));
        return 0;
    }
    if (frame)
        frame->FlashIfInactive();
    return 0;
}

// ---- the deal ---------------------------------------------------------------------------

void CMahJongClient::OnDeal(const int* b)
{
    // The length is checked twice: first far enough to read the code count in word 4, then for the
    // codes that follow it.
    if (!BodyHas(b, 4, "OnDeal"))
        return;
    const int n = b[4];
    if (n < 0 || n > CLIENT_DEAL_CODES)
    {
        g_Log.Log("【CMahJongClient::OnDeal】%d deal codes refused", n);
        return;
    }
    if (!BodyHas(b, 4 + n, "OnDeal"))
        return;
    if (!IsValidChair(b[2]) || !IsValidChair(m_nBanker))
    {
        g_Log.Log("【CMahJongClient::OnDeal】chair %d, banker %d refused", b[2], m_nBanker);
        return;
    }
    // Ends and joins an earlier deal first, because its thread reads the code buffer that is
    // rewritten below.
    StopDeal();
    // The deal takes tiles from the wall: the wall must be whole first, even when its
    // cartoon is still running.
    BuildWallNow();
    SetWallStart(b[2], b[3]);
    memset(m_nDealCodes, 0, sizeof m_nDealCodes);
    memcpy(m_nDealCodes, b + 5, n * sizeof(int));
    m_nDealCount = n;
    IFrameServices* frame = GetFrameServices();
    // Further messages are held until the deal thread lets them in again at its end.
    if (frame)
        frame->SetSocketDispatch(FALSE);
    // StopDeal left the stop flag set, so it must be cleared before the thread starts. The dealing
    // flag is set here for the same reason: the thread itself clears it when it finishes.
    m_bStopDeal = false;
    m_bDealing = true;
    try
    {
        m_DealThread = std::thread(&CMahJongClient::DealAnimation, this);
    }
    catch (...)
    {
        // Starting a std::thread can throw. No thread will then release the messages, so both
        // steps are undone here.
        g_Log.Log("【CMahJongClient::OnDeal】the deal thread did not start");
        m_bDealing = false;
        if (frame)
            frame->SetSocketDispatch(TRUE);
    }
}

// Cancels the deal and returns when its thread has ended. It must not be called on the deal
// thread, which cannot join itself. The flag stays set until the next OnDeal.
void CMahJongClient::StopDeal()
{
    m_bStopDeal = true;
    if (m_DealThread.joinable())
        m_DealThread.join();
}

// Lets the deal run to its end, unlike StopDeal, which breaks it off.
void CMahJongClient::WaitDeal()
{
    if (m_DealThread.joinable())
        m_DealThread.join();
}

// One grab of tiles for one chair, followed by the sound, the repaint and the pause. It runs on
// the deal thread.
void CMahJongClient::DealStep(int chair, int count, int tailFrom)
{
    IFrameServices* frame = GetFrameServices();
    CTableView* view = frame ? frame->GetTableView() : NULL;
    CMahjongClientPlayer* p = Seat(chair);
    if (!p)
        return;
    {
        // The painters use the same tiles on the animation thread. The block ends before the
        // pause, so painting goes on while this thread sleeps.
        CAnimTableLock lock(view);
        const bool local = chair == GetLocalChair();
        for (int i = 0; i < count; ++i)
        {
            // The first tile comes from the very start of the wall, any further one from tailFrom
            // places on. An empty wall ends the grab early.
            CMahJongTile* t = TakeWallTile(TRUE, i == 0 ? 0 : tailFrom);
            if (!t)
                break;
            if (local)
            {
                // The next code of the deal buffer, in the order the tiles arrive.
                const int used = p->m_nHandCount;
                // The hand count serves as the index into the codes, so the code must be set
                // before the tile is added. Tiles beyond the codes received get 0. Other seats'
                // tiles are given no code here.
                t->SetCode(used < m_nDealCount ? m_nDealCodes[used] : 0);
            }
            p->AddDealtTiles(&t, 1);
        }
    }
    if (frame)
    {
        frame->PlaySound(5, 14, -1, 0, 0);
        frame->Invalidate(LAYER_MIDDLE);
    }
    // Sleeps in slices of at most 25 ms, so a StopDeal does not wait for the whole pause: 125 ms
    // makes five slices.
    for (int waited = 0; waited < s_nDealStepMs && !m_bStopDeal; waited += 25)
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::min(25, s_nDealStepMs - waited)));
}

// Deals w6 rounds of 2 * w5 tiles from the banker on, then one more tile each and two for the
// banker. With w5 = 2 and w6 = 3 that is 12 + 1 = 13 tiles, and 14 for the banker.
void CMahJongClient::DealAnimation()
{
    const int w5 = m_Param.words4to7[1], w6 = m_Param.words4to7[2], w7 = m_Param.words4to7[3];
    const int P = GetPlayerCount();
    const int start = m_nBanker;
    for (int round = 0; round < w6 && !m_bStopDeal; ++round)
    {
        int c = start;
        for (int k = 0; k < P && !m_bStopDeal; ++k, c = GetNextChair(c))
            DealStep(c, 2 * w5, 0);
    }
    IFrameServices* frame = GetFrameServices();
    // Reported after the full rounds, before the last single tiles. A stopped deal and an onlooker
    // report nothing.
    if (!m_bStopDeal && !IsLookOn())
    {
        struct
        {
            DWORD id, length, status;
            int32_t chair;
        } reply = {0x8000B012, 4, 0, GetLocalChair()};
        // This is the deal thread, so the reply goes through the frame's call for workers; SendMsg
        // is used only when there is no frame.
        if (frame)
            frame->SendFromWorker(reinterpret_cast<MessageHeader*>(&reply));
        else
            SendMsg(reinterpret_cast<MessageHeader*>(&reply));
    }
    int c = start;
    for (int k = 0; k < P && !m_bStopDeal; ++k, c = GetNextChair(c))
        DealStep(c, c == m_nBanker ? 2 : 1, w7);
    // Also reached when the deal was stopped; without it the messages held by OnDeal would stay
    // held.
    if (frame)
        frame->SetSocketDispatch(TRUE);
    m_bDealing = false;
}
