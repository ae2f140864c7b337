// The frame's play handlers: the server's requests, draws, discards, claims, replacements,
// ready declarations, hand updates, wild tiles and the answer to a win declaration.
#include <algorithm>
#include <memory>

#include "core/text/Log.h"
#include "net/LaunchInfo.h"
#include "shell/frame/FrameDispatch.h"
#include "shell/frame/MainFrame.h"
#include "table/CtrlTimer.h"
#include "table/GameTheme.h"
#include "table/MahjongClient.h"
#include "table/MahjongClientPlayer.h"
#include "table/MahjongClientTile.h"
#include "table/MeldChoice.h"

namespace
{

// The meld-choice widgets are held as plain or owning pointers.
inline CMeldChoice* Widget(CMeldChoice* p)
{
    return p;
}
inline CMeldChoice* Widget(const std::unique_ptr<CMeldChoice>& p)
{
    return p.get();
}

const int kWinCartoonKind = 55;
const int kClaimCartoonKind = 42;

} // namespace

// ---- shared steps ----------------------------------------------------------------------------

void CMainFrame::CountSeen(int chair, CMahJongTile* tile)
{
    // A missing tile is accepted, so OnBuFeng and OnFangfeng can pass on what the model gave them
    // without testing it. Tiles of a chair whose hand is known are not counted here.
    if (!tile || !m_pGame)
        return;
    CMahJongPlayer* p = m_pGame->GetPlayer(chair);
    if (p && !p->m_nHandKnown)
        m_pGame->CountSeenTile(tile);
}

void CMainFrame::PlayVoice(int chair, int kind, int index)
{
    CMahJongPlayer* p = m_pGame ? m_pGame->GetPlayer(chair) : NULL;
    // Without a game or a player at that chair the sound is still asked for, with voice word 0.
    PlaySound(kind, index, p ? p->m_nUserWordA : 0, (int)GetSettings()->Language, 0);
}

void CMainFrame::HideMeldChoices()
{
    // Only the visible flags are cleared; the widgets stay for the next request. OnReqReply reads
    // the same flags to learn which claims are still on offer.
    for (auto& choice : m_pMeldChoice)
        if (CMeldChoice* w = Widget(choice))
            w->m_bVisible = FALSE;
    Invalidate(LAYER_MIDDLE);
}

void CMainFrame::ClearMarkedDiscard()
{
    // The highlight is taken off before the pointer is dropped, as nothing else here remembers
    // which tile carried it. The tile is not deleted: this pointer does not own it.
    if (m_pMarkedDiscard)
        m_pMarkedDiscard->m_nHighlight = 0;
    m_pMarkedDiscard = NULL;
}

void CMainFrame::RemoveWinCartoons()
{
    m_dwLastWinCartoon = 0;
    // The table view is told to remove each cartoon while its id is still known; clearing the list
    // first would leave the cartoons there with no id to remove them by.
    for (DWORD id : m_winCartoonIds)
        m_tableView.Remove(id);
    m_winCartoonIds.clear();
    m_winCartoons.clear();
}

// ---- requests ----------------------------------------------------------------------------

void CMainFrame::OnReqRequest(MessageHeader* message)
{
    const int chair = BodyDword(message, 0);
    const int flags = BodyDword(message, 2);
    const int seconds = BodyDword(message, 3);
    const int mine = FrameMyChair();
    CMahjongClientPlayer* me = MyPlayer();
    // A request to my own chair is dropped whole, clock included, while my player has an active
    // status and does not play automatically.
    if (chair == mine && me && me->HasActiveStatus() && !me->IsAutoPlay())
        return;
    // A time of zero or less leaves the clock as it is. An onlooker gets a running clock only with
    // flag 32; without it the clock is stopped.
    if (seconds > 0)
    {
        if (IsLookOn() && !(flags & 32))
            StopClock();
        else
            StartClock(GetPlayerView(chair), seconds);
    }
    // An exception from the model or from automatic play ends in a log line here and does not
    // reach the dispatcher.
    try
    {
        const int result = m_pGame->OnRequest(MsgWords(message));
        // The own turn is played with the mouse: once the hand has landed the table takes
        // clicks, whatever became of the message that should have installed their handler.
        if (chair == mine && !IsLookOn() && (flags & REQ_OWN_TURN) && m_pGame->m_dwRequestFlags &&
            !m_dwHandLanding && !m_bReadyMode && !TakesTableClicks())
        {
            g_Log.Log("【CMainFrame::OnReqRequest】own turn on a landed hand without its "
                      "mouse handler: installed");
            // With meld choices on the table the clicks go to the claim handler, otherwise to the
            // one that plays a tile.
            SetMouseHandler(m_nMeldChoiceCount > 0 ? &CMainFrame::OnClaimMouse
                                                   : &CMainFrame::OnPlayMouse,
                            MOUSE_MOVE | MOUSE_LDOWN);
        }
        // Automatic play steps in only after the model returned 0 for a request to my own chair,
        // and not in ting states 1 and 2.
        if (result == 0 && chair == mine && !IsLookOn() && me && me->m_nTingState != 1 &&
            me->m_nTingState != 2 && me->IsAutoPlay())
            AutoPlayStep();
    }
    catch (...)
    {
        g_Log.Log("[exception]CMainFrame::OnReqRequest,line=%d", 6255);
    }
}

void CMainFrame::OnReqReply(MessageHeader* message)
{
    // A reply whose serial differs from the current request's belongs to another request and must
    // not pass on this one.
    if ((DWORD)BodyDword(message, 1) != m_pGame->m_dwRequestSerial)
        return;
    const DWORD mask = (DWORD)BodyDword(message, 2);
    // Collects what the player could still do, in the bits of the reply's mask: 1 chow, 2 pong, 4
    // kong, 16 for button 2 when it is enabled.
    DWORD offered = 0;
    if (m_buttons[2].m_hWnd && m_buttons[2].IsWindowEnabled())
        offered |= 16;
    for (auto& choice : m_pMeldChoice)
    {
        CMeldChoice* w = Widget(choice);
        if (!w || !w->m_bVisible)
            continue;
        if (w->m_nType == MELD_CHOW)
            offered |= 1;
        else if (w->m_nType == MELD_PONG)
            offered |= 2;
        else if (w->m_nType == MELD_KONG)
            offered |= 4;
    }
    // Passes when the mask covers every offer. With pong and kong on offer (2 + 4 = 6) a mask of 6
    // or 7 passes and a mask of 2 does not, since the kong remains. With no offer left the test
    // holds for any mask.
    if ((offered & mask) == offered)
        RunCommand(FRAME_BUTTON_FIRST_ID + 1); // pass
}

// ---- draws, discards, replacements ---------------------------------------------------------

void CMainFrame::OnChangeFlower(MessageHeader* message)
{
    const int chair = BodyDword(message, 0);
    CMahJongTile* tile = m_pGame->PlayerChangeFlower(MsgWords(message));
    // Nothing is voiced or counted unless the model took the flower.
    if (!tile)
    {
        g_Log.Log("【CMainFrame::OnChangeFlower】flower not applied");
        return;
    }
    PlayVoice(chair, 4, 64);
    CountSeen(chair, tile);
}

void CMainFrame::OnBuFeng(MessageHeader* message)
{
    const int chair = BodyDword(message, 0);
    CMahJongTile* tile = m_pGame->PlayerBuFeng(MsgWords(message));
    // There is no return here: the table is redrawn even when the replacement failed, and
    // CountSeen ignores the missing tile.
    if (!tile)
        g_Log.Log("【CMainFrame::OnBuFeng】wind replacement not applied");
    Invalidate(LAYER_ALL);
    CountSeen(chair, tile);
}

// Reached from DispatchMsg with a deciphered message and from OnPlayerAction with one built there.
// Both give a 16-byte body: the chair in dword 0, the ready mark in dword 2 and the tile code in
// dword 3.
void CMainFrame::OnDiscard(MessageHeader* message)
{
    const int chair = BodyDword(message, 0);
    const int mine = FrameMyChair();
    // Another chair's discard lays out my hand again; a discard of the watched chair starts the
    // onlooker's clock instead.
    if (chair != mine)
    {
        if (CMahjongClientPlayer* me = MyPlayer())
            me->RelayoutHand();
    }
    else if (IsLookOn() && m_pClock)
        m_pClock->Start(4, 0);
    if (chair == mine)
    {
        // My own discard never carries the ready mark here.
        const int32_t zero = 0;
        // Byte 8 is dword 2. It is cleared in the message itself, before the read below and before
        // the model gets the same words, so both see a plain discard.
        memcpy(MsgBody(message) + 8, &zero, 4);
    }
    const int ready = BodyDword(message, 2);
    const int code = BodyDword(message, 3);
    CMahJongTile* tile = m_pGame->PlayerDiscardTile(MsgWords(message));
    // The old mark goes even when the new discard was not applied.
    ClearMarkedDiscard();
    if (!tile)
    {
        g_Log.Log("【CMainFrame::OnDiscard】discard not applied");
        return;
    }
    // A plain discard is voiced by its tile code. One with the ready mark is silent here and
    // becomes the highlighted discard, until the next discard or the hand's result clears it.
    if (ready == 0)
        PlayVoice(chair, 2, code);
    else
    {
        m_pMarkedDiscard = ClientTile(tile);
        m_pMarkedDiscard->m_nHighlight = 1;
    }
    m_pGame->SetLastTile(chair, code, ready);
    CountSeen(chair, tile);
}

void CMainFrame::OnDrawTile(MessageHeader* message)
{
    const int chair = BodyDword(message, 0);
    CMahJongTile* tile = m_pGame->PlayerDrawTile(MsgWords(message));
    if (!tile)
    {
        g_Log.Log("【CMainFrame::OnDrawTile】draw not applied");
        return;
    }
    CountSeen(chair, tile);
    CMahjongClientPlayer* p = m_pGame->Seat(chair);
    const int kind = m_pGame->m_Param.nGameKind;
    // Lays out another seat's hand again after its draw, only in ting states 1 and 2 with a win
    // restriction, under rule bit 0x400 and in game kinds 5 and 6.
    if (p && chair != FrameMyChair() && (p->m_nTingState == 1 || p->m_nTingState == 2) &&
        p->m_nTingWinRestriction != 0 && (m_pGame->m_nRule[6] & 0x400) && (kind == 5 || kind == 6))
        p->LayoutHand(0, 1);
}

void CMainFrame::OnPlayerAction(MessageHeader* message)
{
    const int chair = BodyDword(message, 0);
    CMahJongPlayer* p = m_pGame->GetPlayer(chair);
    if (!p)
        return;
    // The state is set before the discard below, so the model already has it when the tile is
    // played.
    p->SetTingState(BodyDword(message, 5), BodyDword(message, 3), BodyDword(message, 4));
    const BOOL voiced = PlaySound(4, 8, p->m_nUserWordA, (int)GetSettings()->Language, 0);
    const int code = BodyDword(message, 2);
    if (code != 0)
    {
        // The pause holds up this handler, and with it the discard, for half a second, but only if
        // the sound really played. A sleep function set in m_pfnSleep replaces the system's.
        if (voiced)
        {
            if (m_pfnSleep)
                m_pfnSleep(500);
            else
                Sleep(500);
        }
        // A plain message: 8 bytes of header (no status word), then the 16-byte body.
        int32_t discard[2 + 4] = {0xB016, 16, chair, 0, BodyDword(message, 6), code};
        // Called directly, not through DispatchMsg: this body is already plain and must not go
        // through the cipher. Dword 6 of the action becomes the ready mark, dword 2 the tile code.
        // OnDiscard may write into the array, which lives only for this call.
        OnDiscard(reinterpret_cast<MessageHeader*>(discard));
    }
    // Every earlier discard is drawn greyed.
    const int n = p->GetDiscardCount();
    // The last discard is left alone: with five discards, 0 to 3 are greyed, and with none or one
    // the loop does nothing.
    for (int i = 0; i + 1 < n; ++i)
        if (CMahJongTile* t = p->GetDiscard(i))
            ClientTile(t)->m_nEnabled = 0;
}

// ---- claims --------------------------------------------------------------------------------

// Another seat's claim plays its cartoon at that seat; the player's own claim, made by the
// player's own click, plays none (an onlooker sees every seat's).
void CMainFrame::ShowClaimCartoon(int chair, int kind, int)
{
    if (chair == FrameMyChair() && !IsLookOn())
        return;
    POINT pt = {0, 0};
    uint32_t interval = 0, frames = 0;
    // Kinds 1, 2 and 3 are chow, pong and kong, as OnChi, OnPeng and OnGang pass them. Twenty
    // frames of 150 ms make a cartoon of three seconds.
    if (kind >= 1 && kind <= 3)
    {
        if (CGameTheme* theme = GetTheme())
            pt = theme->GetCartoonPoint(GetPlayerView(chair), kind);
        interval = 150;
        frames = 20;
    }
    AnimEntry e = FrameAnim(pt.x, pt.y, 10, interval, frames, ANIM_END_REMOVE, kClaimCartoonKind,
                            kind, 40, this);
    // An id of 0 means that the animation was not added, so there is nothing to start.
    if (DWORD id = m_tableView.Add(&e))
        m_tableView.Start(id);
}

void CMainFrame::ClaimTookDiscard(CMahJongTile* claimed)
{
    // The claimed tile leaves the discarder's river for the claimer's meld: the last-discard
    // marker that showed it large at the discarder's seat goes with it.
    CMahjongClientTile* indicator = m_pGame->GetIndicatorTile();
    // Compared by face, not by pointer, so an indicator that shows a different tile stays.
    if (claimed && indicator && TileSameFace(indicator->GetCode(), claimed->GetCode()))
    {
        m_pGame->HideIndicator();
        Invalidate(LAYER_MIDDLE);
    }
}

void CMainFrame::OnChi(MessageHeader* message)
{
    const int chair = BodyDword(message, 0);
    CMahJongTile* tiles[3] = {NULL, NULL, NULL};
    // The model fills the array with the tiles of the set and returns the one taken from the
    // river, or NULL when it refused the claim. Nothing is shown, voiced or counted in that case.
    CMahJongTile* claimed = m_pGame->PlayerChiTile(MsgWords(message), tiles);
    if (!claimed)
    {
        g_Log.Log("【CMainFrame::OnChi】claim not applied");
        return;
    }
    ClaimTookDiscard(claimed);
    ShowClaimCartoon(chair, 1, 1000);
    PlayVoice(chair, 4, 1);
    for (CMahJongTile* t : tiles)
        if (t != claimed)
            CountSeen(chair, t); // the claimed discard was counted when it was discarded
}

void CMainFrame::OnPeng(MessageHeader* message)
{
    const int chair = BodyDword(message, 0);
    CMahJongTile* tiles[3] = {NULL, NULL, NULL};
    CMahJongTile* claimed = m_pGame->PlayerPengTile(MsgWords(message), tiles);
    if (!claimed)
    {
        g_Log.Log("【CMainFrame::OnPeng】claim not applied");
        return;
    }
    ClaimTookDiscard(claimed);
    ShowClaimCartoon(chair, 2, 1000);
    PlayVoice(chair, 4, 2);
    // The claimed tile is left out because its discard already counted it; counting it again would
    // make one tile look like two.
    for (CMahJongTile* t : tiles)
        if (t != claimed)
            CountSeen(chair, t);
}

void CMainFrame::OnGang(MessageHeader* message)
{
    const int chair = BodyDword(message, 0);
    CMahJongTile* tiles[4] = {NULL, NULL, NULL, NULL};
    int count = 0;
    // A kong on a discard returns the claimed tile; a concealed kong and a tile added to a
    // pong return none, so the kong count tells whether the model took the kong.
    const int kongsBefore = m_pGame->GetGangCount();
    CMahJongTile* kong = m_pGame->PlayerGangTile(MsgWords(message), tiles, &count);
    // Compares the count from before the call with the one after it; an unchanged count means no
    // kong was made, whatever the returned pointer.
    if (m_pGame->GetGangCount() == kongsBefore)
    {
        g_Log.Log("【CMainFrame::OnGang】kong not applied");
        return;
    }
    if (kong)
        ClaimTookDiscard(kong);
    ShowClaimCartoon(chair, 3, 1000);
    PlayVoice(chair, 4, 4);
    const int flags = BodyDword(message, 3);
    // The tiles are counted only with flag 1. For a kong without a claimed tile the comparison
    // drops just the empty entries, so all tiles given are counted.
    if (flags & 1)
        for (CMahJongTile* t : tiles)
            if (t != kong)
                CountSeen(chair, t);
}

void CMainFrame::OnFangfeng(MessageHeader* message)
{
    const int chair = BodyDword(message, 0);
    CMahJongTile* tiles[3] = {NULL, NULL, NULL};
    m_pGame->PlayerFangfeng(MsgWords(message), tiles);
    // The first entry tells whether the model applied the set; CountSeen skips the others if they
    // are empty.
    if (!tiles[0])
    {
        g_Log.Log("【CMainFrame::OnFangfeng】wind set not applied");
        return;
    }
    PlayVoice(chair, 4, 128);
    for (CMahJongTile* t : tiles)
        CountSeen(chair, t);
}

// ---- hands -----------------------------------------------------------------------------------

void CMainFrame::OnGameData(MessageHeader* message)
{
    FlashIfInactive();
    m_pGame->OnHandUpdate(MsgWords(message));
    Invalidate(LAYER_MIDDLE);
}

void CMainFrame::OnTileHighlight(MessageHeader* message)
{
    CMahjongClientPlayer* me = MyPlayer();
    // An onlooker who does not know the watched hand has no codes to exchange.
    if (!me || (!me->m_nHandKnown && IsLookOn()))
        return;
    const int n = BodyDword(message, 0);
    int oldCodes[14], newCodes[14];
    // The dispatcher has checked that n is 0-14 and that the body holds both lists, so neither
    // copy can overrun. For three tiles the old codes are bytes 4-15 and the new ones bytes 16-27.
    memcpy(oldCodes, MsgBody(message) + 4, 4 * n);
    memcpy(newCodes, MsgBody(message) + 4 + 4 * n, 4 * n);
    me->ChangeHandTile(oldCodes, newCodes, n);
    me->ArrangeHand(1, 0);
    Invalidate(LAYER_MIDDLE);
    // Done after the exchange, because the highlight looks for the new codes, which the hand holds
    // only from then on. Onlookers get the new tiles without it.
    if (!IsLookOn())
        for (int i = 0; i < n; ++i)
            me->SetTileHighlight(newCodes[i], 2);
}

void CMainFrame::OnPlayerToggle(MessageHeader* message)
{
    CMahJongPlayer* p = m_pGame->GetPlayer(BodyDword(message, 0));
    // State 3 counts as 1 and every other state as 0. The state is reset only when that differs
    // from dword 2: a player in state 3 is reset by 0 and left alone by 1.
    if (p && BodyDword(message, 1) == 0 && (p->m_nTingState == 3 ? 1 : 0) != BodyDword(message, 2))
        p->SetTingState(0, 0, 0);
    Invalidate(LAYER_ALL);
}

void CMainFrame::OnPlayerValue(MessageHeader* message)
{
    // Kind 3: the player's value word, the one after its voice word.
    CMahJongPlayer* p = m_pGame->GetPlayer(BodyDword(message, 0));
    if (p && BodyDword(message, 1) == 3)
        p->m_nUserWordD = BodyDword(message, 2);
}

// ---- the win reply ---------------------------------------------------------------------------

void CMainFrame::OnWinReply(MessageHeader* message)
{
    // The win is settled, so open claims are taken off the table whatever the status says.
    HideMeldChoices();
    m_pGame->OnWinReply(MsgWords(message));
    const int winner = BodyDword(message, 0);
    const int supplier = BodyDword(message, 1);
    const int code = BodyDword(message, 2);
    const int flags = BodyDword(message, 3);
    // Status 0 gets a sound and no cartoon.
    if (message->status == 0)
    {
        PlayVoice(winner, 5, 0);
        return;
    }
    Invalidate(LAYER_MIDDLE);
    // Winner and supplier share one number: winner 2 on a tile from chair 1 gives 2 * 256 + 1 =
    // 513. The frame count starts at 0 and is set by each branch below before the entry is added.
    AnimEntry e = FrameAnim(0, 0, 10, 150, 0, ANIM_END_HOLD, kWinCartoonKind,
                            winner * 256 + supplier, 36, this);
    int voice;
    // Winner and supplier are the same chair when no other player gave the tile. Flag 32 is tested
    // before flag 64 and so wins when both are set; game kind 1 has its own cartoon for it.
    if (supplier == winner)
    {
        if ((flags & 32) && m_pGame->m_Param.nGameKind != 1)
            voice = 25, e.frameCount = 22;
        else if (flags & 32)
            voice = 21, e.frameCount = 28, e.interval = 120, e.extra |= 0x20000;
        else if (flags & 64)
            voice = 23, e.frameCount = 28, e.extra |= 0x10000;
        else
            voice = 23, e.frameCount = 28, e.extra |= 0x40000;
    }
    else
    {
        // The player who supplied the tile hears voice 22, everyone else, onlookers included,
        // voice 21.
        voice = supplier == FrameMyChair() && !IsLookOn() ? 22 : 21;
        e.frameCount = 36;
        if (m_pGame->IsGangTile(code))
            e.extra |= 0x90000;
        else
            e.interval = 120, e.extra |= 0x20000;
    }
    const DWORD id = m_tableView.Add(&e);
    // The id and the entry are stored together and only for a cartoon that was added, so the two
    // lists keep the same length and order until RemoveWinCartoons empties both.
    if (id)
    {
        m_dwLastWinCartoon = id;
        m_winCartoonIds.push_back(id);
        m_winCartoons.push_back(e);
    }
    PlayVoice(winner, 5, voice);
}

// ---- wild tiles ------------------------------------------------------------------------------

void CMainFrame::OnWildcardTile(MessageHeader* message)
{
    m_pGame->OnHunTile(MsgWords(message));
}

void CMainFrame::OnWildcardTiles(MessageHeader* message)
{
    m_pGame->OnHunTiles(MsgWords(message));
}
