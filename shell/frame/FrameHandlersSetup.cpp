// The frame's handlers of the game's set-up and table-state messages: the game object, rules,
// seats, winds, new hands, the deal, the whole state of a running table, the table's events
// and set-up, the avatars and the switch between playing and watching.
#include "net/MahJongSocket.h"

#include <algorithm>
#include <new>

#include "core/text/Log.h"
#include "platform/RIVavir/SoundObjectApi.h"
#include "net/FrameworkHelpers.h"
#include "net/LaunchInfo.h"
#include "shell/MahJongApp.h"
#include "shell/ShellCallbacks.h"
#include "shell/frame/FrameDispatch.h"
#include "shell/frame/MainFrame.h"
#include "table/CtrlTimer.h"
#include "table/MahjongClient.h"
#include "table/MahjongClientPlayer.h"
#include "table/MahjongClientTile.h"
#include "table/MeldChoice.h"
#include "windows/HMAvatarHost.h"
#include "windows/HelpWnd.h"
#include "windows/ResultWnd.h"
#include "windows/ScoreWnd.h"
#include "windows/SkinStyle.h"
#include "windows/ThemeSoundWnd.h"

namespace
{
// The table takes 4 * 27 = 108 bytes. It starts at byte 28 of a new-hand message and at byte 2260
// of a state message, so those bodies need at least 136 and 2368 bytes to carry it.
const int kKeyTableWords = 27;
const DWORD kNewHandKeyAt = 28;
const DWORD kStateKeyAt = 2260;
const DWORD kStateScoresAt = 2032;
// Size in bytes of one player's record in the avatar message. Its last four bytes, from 60, are
// the chair.
const int kSetupUserRecord = 64;
// The longest hold of server messages a server's word can ask for (sub-codes 13 and 17).
const int32_t kLongestServerHoldMs = 60000;
} // namespace

// The player at the frame's own chair, which is the watched one while looking on. The answer
// changes when the seat does, so handlers that write g_LaunchInfo.seat call it afterwards. It is
// NULL without a game object.
CMahjongClientPlayer* CMainFrame::MyPlayer()
{
    return m_pGame ? m_pGame->Seat(FrameMyChair()) : NULL;
}

// The smaller of the user count and the game's seats. A count of zero or less falls back to the
// seats: with 4 seats, 2 users give 2, while 6 or 0 give 4. Before the game object exists the
// seats count as 4.
int CMainFrame::HandlerUserCount()
{
    const int players = m_pGame ? m_pGame->GetPlayerCount() : 4;
    const int users = GetUserCount();
    return users > 0 && users < players ? users : players;
}

CSkinButton& CMainFrame::CommandButton(UINT command)
{
    // The subtraction is unsigned, so an id below the first one wraps to a huge index and the
    // single test below catches both ends. An unknown command lands on button 0, never outside the
    // array.
    UINT index = command - FRAME_BUTTON_FIRST_ID;
    if (index >= (UINT)FRAME_BUTTON_COUNT)
        index = 0;
    return m_buttons[index];
}

void CMainFrame::EnableCommand(UINT command, BOOL enable)
{
    CSkinButton& b = CommandButton(command);
    if (b.m_hWnd)
        b.EnableWindow(enable);
}

void CMainFrame::SetButtonFrames(UINT command, BOOL upper)
{
    CSkinButton& b = CommandButton(command);
    // Upper takes picture frames 4 to 7, otherwise 0 to 3. The choice is stored even before the
    // button has a window; only the redraw needs one.
    const int four[4] = {0, 1, 2, 3}, ones[4] = {1, 1, 1, 1}, high[4] = {4, 5, 6, 7};
    b.SetStateFrames(upper ? high : four, ones);
    if (b.m_hWnd)
        b.Invalidate(FALSE);
}

void CMainFrame::SetButtonTip(UINT command, UINT stringId)
{
    CSkinButton& b = CommandButton(command);
    CMahJongApp* app = GetMahJongApp();
    CString tip;
    // The string is loaded last, so a missing one leaves the tip the button already has.
    if (app && b.m_hWnd && tip.LoadString(stringId))
        app->m_toolTip.AddTool(&b, tip);
}

void CMainFrame::RunCommand(UINT command)
{
    if (!m_hWnd)
        return;
    // The table's own command: not folded with the player's (OnSkinButton).
    const BOOL own = m_bOwnCommand;
    // SendMessage returns only after the command has been handled, so the flag covers all of that
    // work. Putting back the saved value instead of FALSE keeps it set for an outer RunCommand
    // when one runs inside another.
    m_bOwnCommand = TRUE;
    SendMessage(WM_COMMAND, command, 0);
    m_bOwnCommand = own;
}

// Loads the key for the hand's discards from byte `at` of the body. It returns TRUE only when the
// whole table was there and the cipher took it.
BOOL CMainFrame::SetDiscardKey(const MessageHeader* message, DWORD at)
{
    // A failed table leaves no key in use: the hand's discards are then dropped and the table
    // asked again, rather than deciphered with the last hand's key.
    m_bDesKeyValid = FALSE;
    // The first test keeps the unsigned subtraction from wrapping on a short body. With `at` 28, a
    // length of 100 leaves 72 bytes and is refused; 136 leaves exactly the 108 needed.
    if (message->length < at || message->length - at < (DWORD)(4 * kKeyTableWords))
    {
        g_Log.Log("【CMainFrame::SetDiscardKey】key table missing (%u bytes)",
                  (unsigned)message->length);
        return FALSE;
    }
    int table[kKeyTableWords];
    memcpy(table, MsgBody(message) + at, sizeof table);
    if (!m_desCipher.SetKeyTable(table, kKeyTableWords))
    {
        g_Log.Log("【CMainFrame::SetDiscardKey】key table refused");
        return FALSE;
    }
    m_bDesKeyValid = TRUE;
    return TRUE;
}

// ---- 0xB001 ------------------------------------------------------------------------------

void CMainFrame::OnCreateGame(MessageHeader* message)
{
    MahJongInitParam param;
    memset(&param, 0, sizeof param);
    // Only the first 32 bytes come from the server. The rest starts as zero, and the judge option,
    // the sender and the reserved field are set here after the copy, so the message cannot supply
    // them.
    memcpy(&param, MsgBody(message), 32);
    param.nJudgeOption = 0;
    param.pSend = static_cast<IFrameSender*>(this);
    param.nReserved = 0;
    if (!CreateGameObject(&param) || !m_pGame)
    {
        g_Log.Log("【CMainFrame::OnCreateGame】create game object failed!");
        AfxPostQuitMessage(1);
        return;
    }
    // Counted only after the object exists, because the number of seats comes from it.
    const int users = HandlerUserCount();
    for (int i = 0; i < users; ++i)
    {
        if (CMahJongPlayer* p = m_pGame->GetPlayer(i))
            p->Reset(i, users);
        // A host may be left from an earlier game object. The seat was reset, so its avatar goes
        // too, and OnCreateAvatars makes a new one.
        DestroyAvatarHost(i);
    }
}

void CMainFrame::DestroyAvatarHost(int chair)
{
    // A chair out of range or without a host is simply ignored, so callers may pass the chair
    // straight from a message.
    if (chair < 0 || chair > 3 || !m_pAvatarHost[chair])
        return;
    // The seat painter draws through the host on the animation thread under this lock.
    CAnimTableLock hold(&m_tableView);
    // The portrait goes while the host still exists, then the window, then the object that wraps
    // it.
    FreePortrait(chair);
    if (m_pAvatarHost[chair]->m_hWnd)
        m_pAvatarHost[chair]->DestroyWindow();
    delete m_pAvatarHost[chair];
    // Cleared while the lock is still held, so the painter finds either a whole host or NULL,
    // never a deleted one.
    m_pAvatarHost[chair] = NULL;
}

// ---- rules, seats, winds ------------------------------------------------------------------

void CMainFrame::OnGameRule(MessageHeader* message)
{
    m_pGame->OnGameRule(MsgWords(message));
    // Read after the game has taken the rules, because the chair's ready word is asked of the
    // game.
    const BOOL ready = m_pGame->GetChairRuleWord(FrameMyChair()) != 0;
    // The ready button appears only for a player who is not ready yet, and not when noStartSound
    // is set in the launch data.
    if (!g_LaunchInfo.noStartSound && !IsLookOn() && !ready && m_buttons[0].m_hWnd)
        m_buttons[0].ShowWindow(SW_SHOW);
    if (BodyDword(message, 32) & 0x40)
        RunCommand(FRAME_BUTTON_FIRST_ID); // the ready command, without a click
    Invalidate(LAYER_ALL);
}

void CMainFrame::OnReadyReply(MessageHeader* message)
{
    m_pGame->OnReadyReply(MsgWords(message));
    // The game takes every chair's reply; what follows is only for the user's own.
    if (BodyDword(message, 0) == FrameMyChair())
    {
        if (m_buttons[0].m_hWnd)
            m_buttons[0].ShowWindow(SW_HIDE);
        // A minimised frame is restored without taking the focus from the window the user is
        // working in.
        if (m_hWnd && IsIconic())
            ShowWindow(SW_SHOWNOACTIVATE);
        if (m_pResultWnd)
            m_pResultWnd->ShowResult(NULL, 0);
        RemoveWinCartoons();
        // Bit 2 marks the player as ready. OnCreateAvatars tests it for the name colour and
        // OnPlayerLeft clears it.
        if (CMahjongClientPlayer* me = MyPlayer())
            me->m_nStatus |= 2;
        // My chair's ready flag: the table view's rule pane goes with it.
        const int chair = FrameMyChair();
        if (chair >= 0 && chair < 4)
            m_pGame->m_nChairRule[chair] = 1;
    }
    Invalidate(LAYER_ALL);
}

void CMainFrame::OnFanTree(MessageHeader* message)
{
    // Two words lead the body, so the tree's data starts at byte 8 and its size is the length less
    // those eight bytes.
    m_pGame->SetFanTree(BodyDword(message, 0), BodyDword(message, 1), MsgBody(message) + 8,
                        (int)message->length - 8);
}

void CMainFrame::OnSeatOrder(MessageHeader* message)
{
    m_pGame->OnSeatOrder(MsgWords(message));
    Invalidate(LAYER_MIDDLE);
}

void CMainFrame::OnSetWind(MessageHeader* message)
{
    m_pGame->OnSetWind(MsgWords(message));
    Invalidate(LAYER_ALL);
}

void CMainFrame::OnHandTiles(MessageHeader* message)
{
    // Only a watching frame takes tiles from this message, and only for the chair it watches. A
    // playing frame ignores it.
    if (!IsLookOn() || BodyDword(message, 0) != FrameMyChair())
        return;
    m_pGame->OnHandTiles(MsgWords(message));
    m_pGame->LayoutTiles();
    Invalidate(LAYER_MIDDLE);
}

// ---- a new hand --------------------------------------------------------------------------

void CMainFrame::OnNewHand(MessageHeader* message)
{
    // A key is needed only when m_nLastRuleWord is set. The key is tried before anything is reset,
    // so a refused message leaves the old table standing, though with no valid key.
    if (m_pGame->m_nLastRuleWord && !SetDiscardKey(message, kNewHandKeyAt))
    {
        g_Log.Log("【CMainFrame::OnNewHand】new hand without a usable key table");
        return;
    }
    m_pGame->ResetGameData();
    // The hovered tile belonged to the hand just reset, so the pointer must not be carried into
    // the new one.
    m_pHoverTile = NULL;
    m_pGame->OnNewHand(MsgWords(message));
    Invalidate(LAYER_MIDDLE);
}

void CMainFrame::OnDeal(MessageHeader* message)
{
    m_pGame->OnDeal(MsgWords(message));
}

// ---- the whole table ---------------------------------------------------------------------

void CMainFrame::OnGameState(MessageHeader* message)
{
    // A state the table refuses changes nothing, its key table included: the discards that
    // follow are still read with the key in use.
    if (!m_pGame->CheckGameState(MsgWords(message)))
    {
        // Nothing of the table changes: the message is logged and dropped.
        RefuseServerMessage(message, "state message refused");
        return;
    }
    // The key is changed only after the state has passed its check, and before the table is
    // touched. If it fails, the old table stays but its key is no longer valid.
    if (m_pGame->m_nLastRuleWord && !SetDiscardKey(message, kStateKeyAt))
    {
        g_Log.Log("【CMainFrame::OnGameState】no usable key table: the table is not restored");
        return;
    }
    // The turn the clock counted belongs to the table being replaced: its time running out
    // would ask the server to play a turn of the restored table.
    if (m_pClock)
        m_pClock->Stop();
    m_nRound = 0;
    if (m_pScoreWnd)
        m_pScoreWnd->Clear();
    if (m_hWnd)
    {
        // Each table state gets its whole burst.
        m_nRepaintSteps = 0;
        // Setting a timer id that is already running replaces it, so a second state message starts
        // the five seconds afresh.
        SetTimer(FRAME_TIMER_REPAINT, 5000, NULL);
    }
    m_pGame->OnGameState(MsgWords(message));
    const BOOL lookOn = IsLookOn();
    if (!lookOn)
    {
        AppSettings* settings = GetSettings();
        // Word 35 is the server's view of whether this player may be watched. Setting and button
        // change only when it differs; 0 gives the upper frames and tip 13128.
        const DWORD watchable = (DWORD)BodyDword(message, 35);
        if (settings->Watchable != watchable)
        {
            settings->Watchable = watchable;
            SetButtonFrames(174, watchable == 0);
            SetButtonTip(174, watchable ? 13120 : 13128);
        }
    }
    // The score sheet was cleared above, so this adds its first row again. It needs a round number
    // above zero and a body that reaches past the four scores: 2032 + 16 = 2048 bytes.
    if (m_pScoreWnd && BodyDword(message, 1) > 0 && message->length >= kStateScoresAt + 16)
    {
        int scores[4];
        memcpy(scores, MsgBody(message) + kStateScoresAt, sizeof scores);
        m_pScoreWnd->AddRound(BodyDword(message, 1), scores, NULL);
    }
    if (!lookOn)
    {
        if (BodyDword(message, 0) == 1)
            EnableCommand(182, FALSE);
        // Button 183 gets the look that OnTrusteeStateMsg gives it for a nonzero value, so after a
        // restore it shows trustee as on.
        EnableCommand(183, TRUE);
        SetButtonFrames(183, TRUE);
        SetButtonTip(183, 13256);
        CString text;
        // The question is asked only if its text loads. The answer 1 runs command 183 as the
        // table's own command, just as a click would reach it.
        if (text.LoadString(13264) && ShowMessage(text, 1, 0, 0, 0) == 1)
            RunCommand(183);
    }
    Invalidate(LAYER_ALL);
}

// ---- table events ------------------------------------------------------------------------

void CMainFrame::OnGameEvent(MessageHeader* message)
{
    const int code = BodyDword(message, 0);
    // Both words are set before the switch, so they change for codes it does not handle as well.
    m_nTableMode = code;
    m_nTableStage = code;
    char text[1024];
    // The text follows the code word, from byte 4. It is read ahead for all codes, but only 8, 10,
    // 11 and 15 use it.
    BodyText(message, 4, message->length, text, sizeof text);
    const BOOL lookOn = IsLookOn();
    switch (code)
    {
    case 2:
        PlaySound(5, 11, -1, 0, 0);
        DelayMessages(2000);
        if (!lookOn)
        {
            EnableCommand(180, FALSE);
            EnableCommand(182, FALSE);
            if (m_pThemeSoundWnd)
                m_pThemeSoundWnd->Hide();
        }
        break;
    case 3:
    {
        Invalidate(LAYER_ALL);
        AnimEntry e = FrameAnim(0, 0, 100, 300, 2, ANIM_END_REMOVE, 24, 0, 40, this);
        const DWORD landing = AddAnim(&e);
        // The id is kept before the animation starts, so it is in place however soon the end is
        // reported. Zero means the animation could not be added.
        m_dwHandLanding = landing;
        if (landing)
            StartAnim(landing);
        else
        {
            // Without its animation the hand lands at once: it must still be played.
            g_Log.Log("【CMainFrame::OnGameEvent】the hand's landing could not be animated");
            HandLanded();
        }
        PlaySound(5, 17, -1, 0, 0);
        DelayMessages(600);
        if (!lookOn)
        {
            EnableCommand(180, TRUE);
            EnableCommand(182, TRUE);
            EnableCommand(183, TRUE);
        }
        // This button is set for both roles, so a watcher has it switched off, while the three
        // above are left alone when looking on.
        EnableCommand(181, !lookOn);
        break;
    }
    case 5: m_bOnlookerScores = TRUE; break;
    case 8:
        if (message->length > 4)
            AddChatLine(text, 0xFF0000, 8);
        break;
    case 10: m_strLinkA = text; break;
    case 11: m_strLinkB = text; break;
    case 12:
        if (m_pScoreWnd)
            m_pScoreWnd->Show();
        break;
    case 13:
        // A hold the server names is bounded as the win cartoons' is: no number from the
        // server stops the table listening for longer.
        DelayMessages(std::min(BodyDword(message, 1), kLongestServerHoldMs));
        break;
    case 15: ShowMessage(text, 0, 0, 0, 0); break;
    case 16: OnReqBaseInfo(); break;
    case 17:
    {
        // The win cartoons all start together, so messages are held for the longest one, not for
        // the sum. With 20 frames of 100 ms and 15 of 200 ms the hold is 3000 ms. Ids and entries
        // are two lists matched by index.
        DWORD longest = 0;
        for (size_t i = 0; i < m_winCartoonIds.size(); ++i)
        {
            m_tableView.Start(m_winCartoonIds[i]);
            const AnimEntry& e = m_winCartoons[i];
            longest = std::max<DWORD>(longest, e.frameCount * e.interval);
        }
        if (m_pClock)
            m_pClock->Stop();
        if (m_pClock && m_pClock->m_hWnd)
            m_pClock->ShowWindow(SW_HIDE);
        DelayMessages((int)std::min<DWORD>(longest, (DWORD)kLongestServerHoldMs));
        break;
    }
    default: break;
    }
}

// Builds what the frame needs around a game. It may run again on event 16: each part is made only
// if it is not there yet. A part that fails returns early, so the setup flag at the end is set
// only when all the windows exist, and a later call tries the missing one again.
void CMainFrame::OnReqBaseInfo()
{
    if (m_pGame)
    {
        CMahjongClientPlayer* me = MyPlayer();
        // View positions are worked out from the user's own seat, with 0 standing in when there is
        // no own player.
        const int mySeat = me ? me->m_nSeat : 0;
        for (int i = 0; i < m_pGame->GetPlayerCount(); ++i)
            if (CMahjongClientPlayer* p = m_pGame->Seat(i))
                p->CalcViewPos(mySeat);
    }
    if (m_hWnd)
        SetTimer(FRAME_TIMER_IDLE, 1000, NULL);
    if (m_pGame)
    {
        // The hint sprites are held by smart pointers, while the meld choices below are plain
        // pointers; both loops fill only the empty slots.
        for (auto& sprite : m_pHintTile)
            if (!sprite)
            {
                sprite.reset(new CMahjongClientTile(m_pGame));
                sprite->SetView(19);
            }
        for (CMeldChoice*& choice : m_pMeldChoice)
            if (!choice)
                choice = new CMeldChoice(m_pGame);
    }
    if (!m_pResultWnd)
    {
        m_pResultWnd = new (std::nothrow) CResultWnd(this);
        // One branch serves a failed allocation and a failed window, since deleting NULL does
        // nothing. The pointer is cleared so that later tests see no window.
        if (!m_pResultWnd || !m_pResultWnd->CreateWnd())
        {
            delete m_pResultWnd;
            m_pResultWnd = NULL;
            g_Log.Log("【CMainFrame::OnReqBaseInfo】create result wnd failed!");
            // The result window is the one part the program does not go on without: it asks to
            // quit here, while the other failures just return.
            AfxPostQuitMessage(1);
            return;
        }
    }
    if (!m_pScoreWnd)
    {
        m_pScoreWnd = new (std::nothrow) CScoreWnd(this);
        if (!m_pScoreWnd || !m_pScoreWnd->CreateWnd())
        {
            delete m_pScoreWnd;
            m_pScoreWnd = NULL;
            g_Log.Log("【CMainFrame::OnReqBaseInfo】create score wnd failed!");
            return;
        }
    }
    if (!m_pSkinStyle)
    {
        m_pSkinStyle = new (std::nothrow) CSkinStyle(this);
        // Made with no size as a popup of this frame.
        if (!m_pSkinStyle ||
            !m_pSkinStyle->CreateEx(0, AfxRegisterWndClass(CS_SAVEBITS), "SkinStyle", WS_POPUP, 0,
                                    0, 0, 0, m_hWnd, NULL))
        {
            delete m_pSkinStyle;
            m_pSkinStyle = NULL;
            g_Log.Log("【CMainFrame::OnReqBaseInfo】create score wnd failed!");
            return;
        }
    }
    // A help window that exists is kept: it was made for this game's kind.
    if (m_pGame && !m_pHelpWnd)
    {
        m_pHelpWnd = new (std::nothrow) CHelpWnd(this, m_pGame->m_Param.nGameKind);
        if (!m_pHelpWnd || !m_pHelpWnd->CreateWnd())
        {
            delete m_pHelpWnd;
            m_pHelpWnd = NULL;
            return;
        }
    }
    if (IHMSoundObject* sound = (IHMSoundObject*)GetSoundObject())
    {
        if (!IsLookOn())
        {
            CMahjongClientPlayer* me = MyPlayer();
            // Two numbers share one value: the chair in the low byte and the user word above it. A
            // word of 3 and chair 2 give 0x302. Only a player sends it, not a watcher.
            const int value = ((me ? me->m_nUserWordA : 0) << 8) | FrameMyChair();
            sound->OnMessage(4, (WPARAM)value, (LPARAM)GetSocket());
        }
        // The cast to the interface comes before the conversion to a number: with several bases
        // the interface's address can differ from the frame's, and the receiver gets only the
        // number.
        sound->OnMessage(3, (WPARAM) static_cast<ISeatWndEvents*>(this), 0);
    }
    ApplySkin((int)GetSettings()->SkinBack);
    // Reached only when every window above exists.
    m_bSetupDone = 1;
    EnableCommand(173, TRUE);
    EnableCommand(175, TRUE);
    Invalidate(LAYER_ALL);
}

// ---- avatars and seats -------------------------------------------------------------------

void CMainFrame::OnCreateAvatars(MessageHeader* message)
{
    // The count is followed at byte 4 by 64-byte records, so record 2 starts at body byte 4 + 128
    // = 132. In each, the name takes bytes 0 to 19, a second text 20 to 39, and the chair the four
    // bytes from 60.
    const int n = BodyDword(message, 0);
    const BYTE* records = MsgBody(message) + 4;
    const int users = HandlerUserCount();
    for (int i = 0; i < n; ++i)
    {
        const BYTE* record = records + kSetupUserRecord * i;
        int32_t chair;
        memcpy(&chair, record + 60, 4);
        CMahJongPlayer* p = m_pGame->GetPlayer(chair);
        if (!p)
            continue;
        // A seat already taken keeps its data, so a repeated message does not start the player
        // over.
        if (!p->m_nSeatTaken)
            p->Init(record);
        if (!m_pAvatarHost[chair])
        {
            char name[21], second[21];
            memcpy(name, record, 20);
            // A name that fills all 20 bytes has no zero of its own. These copies serve the log
            // line below.
            name[20] = 0;
            memcpy(second, record + 20, 20);
            second[20] = 0;
            CHMAvatarHost* host = new (std::nothrow) CHMAvatarHost;
            if (!host ||
                !host->Create((const char*)record,
                              CMahJongApp::GetGameId(m_pGame->m_Param.nGameKind), this, chair, 0))
            {
                delete host;
                g_Log.Log("【CMainFrame::OnReqBaseInfo】create no.%d avatar (%s[%s]) failed", chair,
                          name, second);
                AfxPostQuitMessage(1);
                return;
            }
            if (host->m_hWnd)
                host->ShowWindow(SW_HIDE);
            // Stored only after Create has succeeded, so the array never holds a half-made host.
            m_pAvatarHost[chair] = host;
        }
    }
    // Hosts whose seat is no longer taken are removed after the records have been read, when the
    // seat flags are up to date.
    for (int i = 0; i < users; ++i)
    {
        CMahJongPlayer* p = m_pGame->GetPlayer(i);
        if (p && !p->m_nSeatTaken)
            DestroyAvatarHost(i);
    }
    for (int i = 0; i < m_pGame->GetPlayerCount(); ++i)
    {
        CMahjongClientPlayer* p = m_pGame->Seat(i);
        // Only seated players with the ready bit get this name colour.
        if (p && p->m_nSeatTaken && (p->m_nStatus & 2))
            p->SetNameColour(0, 0);
    }
    Invalidate(LAYER_ALL);
}

void CMainFrame::OnViewPositions(MessageHeader* message)
{
    // The seat is written first, because the own player looked up next, and every view position
    // after it, must follow the new one.
    g_LaunchInfo.seat = (DWORD)BodyDword(message, 0);
    CMahjongClientPlayer* me = MyPlayer();
    const int mySeat = me ? me->m_nSeat : 0;
    for (int i = 0; i < m_pGame->GetPlayerCount(); ++i)
        if (CMahjongClientPlayer* p = m_pGame->Seat(i))
            p->CalcViewPos(mySeat);
    Invalidate(LAYER_ALL);
}

void CMainFrame::OnMyValue(MessageHeader* message)
{
    if (CMahjongClientPlayer* me = MyPlayer())
        me->m_nClaimMask = (unsigned)BodyDword(message, 0);
}

void CMainFrame::OnLookOnMode(MessageHeader* message)
{
    // The flag is the word at byte 4, the same place as in the seat change's answer. It goes to
    // the app before the seats are reset.
    const BOOL lookOn = BodyDword(message, 1) != 0;
    if (CMahJongApp* app = GetMahJongApp())
        app->m_bLookOn = lookOn;
    const int users = HandlerUserCount();
    for (int i = 0; i < users; ++i)
        if (CMahJongPlayer* p = m_pGame->GetPlayer(i))
        {
            p->Reset(i, users);
            // Done after Reset so that this value is the one that stays: a watcher starts with no
            // hand known at any seat.
            if (lookOn)
                p->m_nHandKnown = 0;
        }
}
