// The frame's handlers of the room's and the platform's messages: players going offline and
// back, trustee, players leaving, the seat change's answer, balances and their exchange, the
// table dialog, the settings query, the leave terms, the server link and the sound object's
// commands.
#include "net/MahJongSocket.h"

#include <algorithm>

#include "core/text/Log.h"
#include "net/FrameworkHelpers.h"
#include "net/LaunchInfo.h"
#include "shell/ChatSetup.h"
#include "shell/MahJongApp.h"
#include "shell/ResDll.h"
#include "shell/ShellCallbacks.h"
#include "shell/frame/FrameDispatch.h"
#include "shell/frame/MainFrame.h"

#include "platform/RIVavir/SoundObjectApi.h"
#include "table/CtrlTimer.h"
#include "table/MahjongClient.h"
#include "table/MahjongClientPlayer.h"
#include "table/MahjongClientTile.h"
#include "windows/ResultWnd.h"
#include "windows/ScoreWnd.h"
#include "windows/dialogs/ExchangeDlg.h"
#include "windows/dialogs/SmallTableDialogs.h"


namespace
{
const DWORD kSettingsAnswer = 0x8000023A;
// Names travel as 20-byte fields that need not end in a zero, so every buffer for one has a 21st
// byte for the terminator.
const DWORD kNameSize = 20;
} // namespace

// Turns the name found at byte offset `at` of the body into a seat. It gives NULL for an empty
// name, a missing game object, an unknown name or a chair out of range, so callers test only the
// pointer and then leave the table as it is.
CMahjongClientPlayer* CMainFrame::PlayerNamedAt(const MessageHeader* message, DWORD at)
{
    char name[kNameSize + 1];
    BodyText(message, at, kNameSize, name, sizeof name);
    if (!name[0] || !m_pGame)
        return NULL;
    CMahJongPlayer* p = m_pGame->GetPlayerByName(name);
    // The name may belong to a player without a seat in use. With two users, for instance, only
    // chairs 0 and 1 pass.
    if (!p || p->m_nChair < 0 || p->m_nChair >= HandlerUserCount())
        return NULL;
    return m_pGame->Seat(p->m_nChair);
}

// Sets the chat control up again after the user's role or the watched player changes. The name is
// the watched player's; an empty one is passed when nobody is watched any more.
void CMainFrame::ResetChatControl(const char* name)
{
    if (!::IsWindow(m_chat.m_hWnd))
        return;
    // Bit 0x20 of rule word 6 picks 101 in place of 29926. Without a game object there is no rule
    // to ask, so 29926 stands.
    const UINT fourth = (m_pGame && (m_pGame->m_nRule[6] & 0x20)) ? 101 : 29926;
    InitChatControl(&m_chat, 29925, fourth, name);
    // The socket gets the address of a member of this frame, so the pointer is good only while the
    // frame lives.
    if (CMahJongSocket* socket = GetSocket())
        socket->m_pChat = &m_chat;
}

void CMainFrame::AddSystemLine(const char* text)
{
    AddChatLine(text, 0xFF0000, 8);
}

// ---- offline, back, trustee ----------------------------------------------------------------

void CMainFrame::OnPlayerOffline(MessageHeader* message)
{
    if (CMahjongClientPlayer* p = PlayerNamedAt(message, 0))
    {
        // Status 4 stays on the seat until OnPlayerBack finds the same name and clears it.
        p->SetStatus(4, 0);
        Invalidate(LAYER_MIDDLE);
    }
}

void CMainFrame::OnPlayerBack(MessageHeader* message)
{
    if (CMahjongClientPlayer* p = PlayerNamedAt(message, 0))
    {
        p->ClearStatus(4);
        Invalidate(LAYER_MIDDLE);
    }
}

void CMainFrame::OnTrusteeQuitMsg(MessageHeader* message)
{
    if (CMahjongClientPlayer* p = PlayerNamedAt(message, 0))
    {
        // Quitting is marked with status 64, apart from the 32 that OnTrusteeStateMsg turns on and
        // off.
        p->SetStatus(64, 0);
        Invalidate(LAYER_MIDDLE);
    }
}

void CMainFrame::OnTrusteeStateMsg(MessageHeader* message)
{
    // The name starts at byte 4 here, because the body opens with the 16-bit value read below. A
    // header status of 0 means there is nothing to apply.
    CMahjongClientPlayer* p = PlayerNamedAt(message, 4);
    if (!p || message->status == 0)
        return;
    uint16_t value;
    memcpy(&value, MsgBody(message), 2);
    if (value == 0)
    {
        p->ClearStatus(32);
        PlaySound(6, 39, -1, 0, 0);
    }
    else
    {
        p->SetStatus(32, value);
        PlaySound(6, 38, -1, 0, 0);
    }
    // Only the playing user's own change touches button 183. A value of 0 gives the lower frames
    // and tip 13250, any other value the upper frames and tip 13256.
    if (!IsLookOn() && p == MyPlayer())
    {
        EnableCommand(183, TRUE);
        SetButtonTip(183, value == 0 ? 13250 : 13256);
        SetButtonFrames(183, value != 0);
        // The status is already changed by now, so IsAutoPlay answers for the new state and the
        // step runs at once, without waiting for another message.
        if (p->IsAutoPlay())
            AutoPlayStep();
    }
    Invalidate(LAYER_MIDDLE);
}

// ---- players leaving, seats ------------------------------------------------------------------

void CMainFrame::OnPlayerLeft(MessageHeader* message)
{
    // One player leaving ends the hand for the whole table. The leaver's tiles and seat are reset
    // first, then the data shared by all seats.
    const int chair = BodyDword(message, 0);
    const int users = HandlerUserCount();
    m_pGame->ClearPlayerTiles(chair);
    CMahjongClientPlayer* p = m_pGame->Seat(chair);
    if (p)
        p->Reset(chair, users);
    // OnChangeSeatReply gave the chat control the watched player's name; an empty one replaces it
    // here.
    if (IsLookOn() && chair == FrameMyChair())
        ResetChatControl(""); // the watched player left
    if (p)
        p->ClearStatus(2);
    // The chair's ready flag goes with its player: no hand runs until it is taken again.
    if (chair >= 0 && chair < 4)
        m_pGame->m_nChairRule[chair] = 0;
    m_nRound = 0;
    m_pGame->ResetGameData();
    if (m_pScoreWnd)
        m_pScoreWnd->Clear();
    // This goes over all the seats in use, not just the one that was left, because the hand is
    // over for everybody.
    for (int i = 0; i < users; ++i)
        if (CMahJongPlayer* q = m_pGame->GetPlayer(i))
            q->m_nStatusWord1 = 0;
    RemoveWinCartoons();
    DestroyAvatarHost(chair);
    Invalidate(LAYER_ALL);
}

void CMainFrame::OnChangeSeatReply(MessageHeader* message)
{
    // This is the player before the change, good for the failure line only. It is looked up again
    // once the seat has been rewritten.
    CMahjongClientPlayer* me = MyPlayer();
    CString line;
    // Only status 1 is a success. Any other answer adds a chat line and leaves seat, table and
    // buttons as they were.
    if (message->status != 1)
    {
        line.Format("游戏者%s换座位失败", me ? me->m_szName : "");
        AddSystemLine(line);
        return;
    }
    // Body layout: byte 0 is the new seat, the word at byte 4 tells whether the user now watches,
    // and the chat channel's text starts at byte 8.
    g_LaunchInfo.seat = MsgBody(message)[0];
    const BOOL lookOn = BodyDword(message, 1) != 0;
    if (CMahJongApp* app = GetMahJongApp())
        app->m_bLookOn = lookOn;
    // Seat and watching flag have just been rewritten, so the pointer taken at the top may be the
    // old chair's.
    me = MyPlayer();
    if (m_pClock)
        m_pClock->Stop();
    if (m_pClock && m_pClock->m_hWnd)
        m_pClock->ShowWindow(SW_HIDE);
    if (m_pResultWnd)
        m_pResultWnd->ShowResult(NULL, 0);
    RemoveWinCartoons();
    // Only a user who sits down to play gets a cleared table; a watcher's is left for
    // OnSeatChanged below.
    if (!lookOn)
        m_pGame->ResetTable();
    EnableCommand(174, !lookOn);
    EnableCommand(182, !lookOn);
    // One byte less than the buffer is asked for, which leaves room for the terminator.
    BodyText(message, 8, sizeof g_LaunchInfo.chatChannel - 1, g_LaunchInfo.chatChannel,
             sizeof g_LaunchInfo.chatChannel);
    if (lookOn)
    {
        line.Format("旁观玩家 %s", me ? me->m_szName : "");
        AddSystemLine(line);
        // Button 0 is the ready button. A watcher has nothing to be ready for, so it is hidden
        // here and shown in the other branch.
        if (m_buttons[0].m_hWnd)
            m_buttons[0].ShowWindow(SW_HIDE);
        ResetChatControl(me ? me->m_szName : "");
    }
    else
    {
        line.Format("游戏者%s换座位成功", me ? me->m_szName : "");
        AddSystemLine(line);
        if (m_buttons[0].m_hWnd)
            m_buttons[0].ShowWindow(SW_SHOW);
        ResetChatControl("");
        m_pGame->HideIndicator();
    }
    // Why the last game ended (the state word) decides whether the hun tiles stay.
    m_pGame->m_nGameEndReason = m_nState;
    // The reason must be stored before this call, and the layout comes last so that it places the
    // tiles that remain.
    m_pGame->OnSeatChanged();
    m_pGame->LayoutTiles();
    Invalidate(LAYER_ALL);
}

// ---- settings, balances, exchange, table dialog ------------------------------------------------

DWORD PackedFileVersion(WORD a, WORD b, WORD c, WORD d)
{
    // Each part keeps only its low byte, the first part on top: 1, 2, 3, 4 gives 0x01020304. A
    // part above 255 loses its upper bits, so 300 is sent as 44.
    return (DWORD)(a & 0xFF) << 24 | (DWORD)(b & 0xFF) << 16 | (DWORD)(c & 0xFF) << 8 |
           (DWORD)(d & 0xFF);
}

void CMainFrame::OnQuerySettings(MessageHeader*)
{
#pragma pack(push, 1)
    // The struct is sent as it lies in memory, so it is packed: padding would shift the fields the
    // receiver reads.
    struct
    {
        MessageHeader header;
        DWORD blockLength;
        DWORD version;
        AppSettings settings;
    } answer;
#pragma pack(pop)
    static_assert(sizeof(answer) == 12 + 8 + 304, "the settings answer is 312 body bytes");
    answer.header.id = kSettingsAnswer;
    // The length counts the body without the 12-byte header: two words of 4 bytes and 304 bytes of
    // settings.
    answer.header.length = 312;
    answer.header.status = 1;
    answer.blockLength = sizeof(AppSettings);
    answer.version = PackedFileVersion(HIWORD(g_VersionRecord.programMS),
                                       LOWORD(g_VersionRecord.programMS),
                                       HIWORD(g_VersionRecord.programLS),
                                       LOWORD(g_VersionRecord.programLS));
    answer.settings = *GetSettings();
    SendToServer(&answer.header);
}

void CMainFrame::OnBeanShortage(MessageHeader*)
{
    HMMessageBoxTop("您的麻将豆不足，必须退出游戏，请兑换麻将豆后重新游戏", MB_ICONEXCLAMATION, 10);
    // The socket leaves first and the close is asked for afterwards. Without a socket the frame is
    // still closed.
    if (CMahJongSocket* socket = GetSocket())
        socket->Leave();
    PostCloseRequest();
}

void CMainFrame::OnExchangeNotice(MessageHeader* message)
{
    // The first four bytes are not text. A body with nothing after them keeps the notice already
    // set, and the test also stops length - 4 from going below zero.
    if (message->length <= 4)
        return;
    char text[1024];
    BodyText(message, 4, message->length - 4, text, sizeof text);
    SetExchangeNotice(text);
}

void CMainFrame::OnPlayerNotice(MessageHeader* message)
{
    CMahJongPlayer* p = m_pGame->GetPlayerByName(NameText(message).c_str());
    if (!p)
        return;
    // BodyDword counts in 4-byte words, so word 5 is byte 20, right behind the name. It is stored
    // before UpdateChatScores so that the refresh has the new balance to show.
    p->m_nUserWordC = BodyDword(message, 5);
    UpdateChatScores();
    CString line;
    line.Format(13191, p->m_szName, p->m_nUserWordC);
    AddSystemLine(line);
}

void CMainFrame::OnExchangeReply(MessageHeader* message)
{
    CString text;
    // Statuses 1 and 2 are successes and return from inside the switch. The others only choose a
    // text, which is shown once after it.
    switch (message->status)
    {
    case 1:
    case 2:
    {
        CMahJongPlayer* p = m_pGame ? m_pGame->GetPlayerByName(NameText(message).c_str()) : NULL;
        if (!p)
            return;
        // Words 5 and 6 hold the new balances themselves, not differences, so they overwrite the
        // old ones. Both are stored before the two chat refreshes.
        p->m_nUserWordC = BodyDword(message, 5);
        p->m_nUserWordD = BodyDword(message, 6);
        UpdateChatScores();
        UpdateChatNames();
        ShowSeatAnim(p->m_nChair, 1, 2);
        text.Format(13162, p->m_szName, BodyDword(message, 5), BodyDword(message, 6));
        AddSystemLine(text);
        return;
    }
    case 0: text.LoadString(13164); break;
    // The one failure that carries a number: word 5 goes into the text.
    case 4: text.Format(13165, BodyDword(message, 5)); break;
    case 5: text.LoadString(13166); break;
    default: text.LoadString(13167); break;
    }
    ShowMessage(text, 0, 0, 0, 0);
}

void CMainFrame::OnTableInfo(MessageHeader* message)
{
    CDlgTableInfo dialog(this);
    // The dialog gets a pointer into the message, so the message must stay alive until ShowModal
    // returns.
    dialog.ShowModal(MsgBody(message), message->length);
}

void CMainFrame::OnTableInfoReply(MessageHeader* message)
{
    UINT id;
    // Status 0 is the success and returns by itself after updating the player. Every other status
    // maps to a string id, with 13174 for those not listed.
    switch (message->status)
    {
    case 0:
    {
        CMahJongPlayer* p = m_pGame ? m_pGame->GetPlayerByName(NameText(message).c_str()) : NULL;
        if (!p)
            return;
        p->m_nUserWordC = BodyDword(message, 8);
        UpdateChatScores();
        ShowSeatAnim(p->m_nChair, 1, 2);
        const BYTE* body = MsgBody(message);
        // These 16-bit fields are named after their byte offsets in the body. They are copied out
        // with memcpy, so the body needs no alignment.
        uint16_t at28, at30, at40, at42;
        memcpy(&at28, body + 28, 2);
        memcpy(&at30, body + 30, 2);
        memcpy(&at40, body + 40, 2);
        memcpy(&at42, body + 42, 2);
        CString line;
        // The field at byte 42 chooses which amount the line names: nonzero takes the one at 28,
        // zero the one at 30. With 5 at 28, 7 at 30 and 0 at 42, the line says 7.
        line.Format(13163, p->m_szName, BodyDword(message, 8), (int)at40,
                    (int)(at42 ? at28 : at30));
        AddSystemLine(line);
        return;
    }
    case 2: id = 13170; break;
    case 3: id = 13171; break;
    case 4: id = 13172; break;
    case 5: id = 13175; break;
    case 11: id = 13173; break;
    default: id = 13174; break;
    }
    CString text;
    text.LoadString(id);
    ShowMessage(text, 0, 0, 0, 0);
}

// Returns a string by value because the buffer is local. Callers may use c_str() inside the same
// call expression, since the temporary lives until that expression ends.
std::string CMainFrame::NameText(const MessageHeader* message)
{
    char name[kNameSize + 1];
    BodyText(message, 0, kNameSize, name, sizeof name);
    return name;
}

// ---- leave terms, link, sound object -----------------------------------------------------------

void CMainFrame::OnLeaveParams(MessageHeader* message)
{
    if (CMahJongApp* app = GetMahJongApp())
        app->SetLeaveTerms(BodyDword(message, 0), BodyDword(message, 1));
}

void CMainFrame::OnServerLink(MessageHeader* message)
{
    // Kept as text only: the link command opens it through the address check.
    BodyText(message, 0, sizeof m_szServerLink - 1, m_szServerLink, sizeof m_szServerLink);
}

void CMainFrame::OnSoundCommand(MessageHeader* message)
{
    // The command's body is the sound object's, not ours to read: it gets the whole message.
    IHMSoundObject* sound = (IHMSoundObject*)GetSoundObject();
    // Without a sound object the command is dropped, not kept for later.
    if (!sound)
        return;
    sound->OnPlatformCommand(message, (DWORD)MsgTotalSize(message));
}
