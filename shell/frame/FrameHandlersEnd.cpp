// The frame's handlers of a hand's end and its scoring: the result with its window, score row
// and acknowledgement, the multiplier offer and its outcome, score and seat animations, seat
// effects, the one-off yield of the message stream, time extensions and the result window's
// advertising record.
#include <algorithm>

#include "core/text/Log.h"
#include "net/LaunchInfo.h"
#include "shell/frame/FrameDispatch.h"
#include "shell/frame/MainFrame.h"
#include "table/CtrlTimer.h"
#include "table/GameTheme.h"
#include "table/MahjongClient.h"
#include "table/MahjongClientPlayer.h"
#include "table/MahjongClientTile.h"
#include "table/ResultInfo.h"
#include "windows/AvatarWnd.h"
#include "windows/DlgMultipleScore.h"
#include "windows/ResultWnd.h"
#include "windows/ScoreWnd.h"

namespace
{
const DWORD kResultAck = 0x8000B008;
// The chairs' win records in the body of the result (ResultInfo less its 8-byte header).
const DWORD kWinRecordAt = offsetof(ResultInfo, win) - 8;
const DWORD kWinRecordSize = sizeof(WinInfo);
const int kSeatEffectKind = 61;
} // namespace

// The first chair, in chair order, whose points exceed every earlier chair's and -1; -1 when
// no chair has points of 0 or more. Chairs whose record lies past the body are not read.
int FindResultWinner(const MessageHeader* message, int users)
{
    int best = -1, winner = -1;
    for (int i = 0; i < users && i < 4; ++i)
    {
        const DWORD at = kWinRecordAt + kWinRecordSize * i + 8;
        if (message->length < at + 4)
            break;
        int32_t points;
        memcpy(&points, MsgBody(message) + at, 4);
        if (points > best)
        {
            best = points;
            winner = i;
        }
    }
    return winner;
}

void CMainFrame::OnHandResult(MessageHeader* message)
{
    SetMouseHandler(NULL, 255);
    if (m_pClock)
    {
        m_pClock->Stop();
        if (m_pClock->m_hWnd)
            m_pClock->ShowWindow(SW_HIDE);
    }
    FlashIfInactive();
    HideMeldChoices();
    for (int i : {1, 3, 2})
        if (m_buttons[i].m_hWnd)
            m_buttons[i].ShowWindow(SW_HIDE);
    EnableCommand(183, FALSE);
    EnableCommand(181, FALSE);
    m_pGame->OnHandResult(MsgWords(message));
    UpdateChatScores();
    Invalidate(LAYER_MIDDLE);
    ClearMarkedDiscard();
    if (CMahjongClientTile* indicator = m_pGame->GetIndicatorTile())
        indicator->m_nFaceDown = 0;
    if (m_pScoreWnd && (!IsLookOn() || m_bOnlookerScores))
    {
        int scores[4];
        for (int i = 0; i < 4; ++i)
            scores[i] = BodyDword(message, 2 + i);
        const int winner = FindResultWinner(message, HandlerUserCount());
        WinInfo win;
        const WinInfo* record = NULL;
        if (winner >= 0 &&
            message->length >= kWinRecordAt + kWinRecordSize * winner + (DWORD)sizeof(WinInfo))
        {
            memcpy(&win, MsgBody(message) + kWinRecordAt + kWinRecordSize * winner, sizeof win);
            record = &win;
        }
        m_pScoreWnd->AddRound(m_nRound, scores, record);
    }
    ++m_nRound;
    if (m_pResultWnd)
        m_pResultWnd->ShowResult(message, (size_t)MsgTotalSize(message));
#pragma pack(push, 1)
    struct
    {
        MessageHeader header;
        int32_t chair;
        int32_t zero;
    } ack = {{kResultAck, 8, 1}, FrameMyChair(), 0};
#pragma pack(pop)
    SendToServer(&ack.header);
}

void CMainFrame::OnHandsShownMsg(MessageHeader* message)
{
    m_pGame->OnHandsShown(MsgWords(message));
    if (m_pScoreWnd)
    {
        int scores[4];
        for (int i = 0; i < 4; ++i)
            scores[i] = BodyDword(message, 2 + i);
        m_pScoreWnd->AddScores(m_nRound, scores, FALSE);
    }
    Invalidate(LAYER_MIDDLE);
#pragma pack(push, 1)
    struct
    {
        MessageHeader header;
        int32_t chair;
        int32_t shown;
    } ack = {{kResultAck, 8, 1}, FrameMyChair(), 1};
#pragma pack(pop)
    SendToServer(&ack.header);
}

void CMainFrame::OnMultipleScore(MessageHeader* message)
{
    if (m_pAvatarWnd && m_pAvatarWnd->m_hWnd)
        m_pAvatarWnd->ShowWindow(SW_HIDE);
    if (!m_pMultipleScore)
        return;
    m_pMultipleScore->ShowChoice(BodyDword(message, 1) & 0xFF, BodyDword(message, 2));
    if (m_pMultipleScore->m_hWnd && m_pMultipleScore->IsWindowVisible())
        m_pMultipleScore->m_bAnswerPending = TRUE;
    FlashIfInactive();
}

// The base shifted left by the exponent (taken modulo 32).
int MultiplierOf(int32_t base, int32_t exponent)
{
    return (int32_t)((uint32_t)base << ((uint32_t)exponent & 31u));
}

void CMainFrame::OnMultipleScoreReply(MessageHeader* message)
{
    const int32_t base = BodyDword(message, 4);
    const int users = HandlerUserCount();
    for (int i = 0; i < users && i < 4; ++i)
        if (CMahJongPlayer* p = m_pGame->GetPlayer(i))
            p->m_nMultiplier = MultiplierOf(base, BodyDword(message, i));
    Invalidate(LAYER_ALL);
}

void CMainFrame::OnSeatAnim(MessageHeader* message)
{
    // What the server sends next waits for the animation.
    DelayMessages(ShowSeatAnim(BodyDword(message, 0), 1, 2));
}

void CMainFrame::OnScoreAnims(MessageHeader* message)
{
    ShowScoreAnims(message);
}

void CMainFrame::OnSeatEffect(MessageHeader* message)
{
    const int chair = BodyDword(message, 0);
    const int effect = BodyDword(message, 8);
    // Only the phrases of the sound theme: any other id would draw nothing and ask for a
    // sound the theme has not.
    if (!IsSoundThemePhrase(effect))
    {
        RefuseServerMessage(message, "seat effect of no phrase");
        return;
    }
    const int view = GetPlayerView(chair);
    // The phrase's text at the seat's effect point (beside the seat's portrait, clear of every
    // hand) for three seconds.
    CGameTheme* theme = GetTheme();
    if (theme && view >= 0 && view <= 3)
    {
        const POINT pt = theme->m_sThemeSound.m_ptTip[view];
        AnimEntry e =
            FrameAnim(pt.x, pt.y, 60, 500, 6, ANIM_END_REMOVE, kSeatEffectKind, effect, 0, this);
        if (DWORD id = AddAnim(&e))
            StartAnim(id);
        m_nSeatEffectView = view;
    }
    if (GetSettings()->ThemeSound)
        PlaySound(1, effect, BodyDword(message, 6), BodyDword(message, 7), 0);
}

void CMainFrame::OnDelayMsg(MessageHeader* message)
{
    const int kind = BodyDword(message, 1);
    if (kind == 6 || kind == 7 || kind == 8)
        DelayMessages(0);
}

void CMainFrame::OnAllowance(MessageHeader* message)
{
    const int chair = BodyDword(message, 0);
    CMahJongPlayer* p = m_pGame->GetPlayer(chair);
    if (message->status != 0 && p)
    {
        p->AddAllowance(-1);
        CString line;
        line.Format(13156, p->m_szSecondName, p->m_szName, BodyDword(message, 1));
        AddChatLine(line, 0xFF0000, 8);
    }
    if (chair == FrameMyChair() && !IsLookOn())
    {
        CString line;
        line.Format(13157, BodyDword(message, 2));
        AddChatLine(line, 0xFF0000, 8);
    }
}

void CMainFrame::OnAdInfo(MessageHeader* message)
{
    if (m_pResultWnd)
        m_pResultWnd->SetAdInfo(message, (size_t)MsgTotalSize(message));
}
