// The handlers' main paths on a real frame: the table's set-up, a hand with an enciphered
// discard, a claim and a win to the result window and its acknowledgement, the hand-end and
// scoring messages, and the room's messages.
#include <gtest/gtest.h>

#include <algorithm>

#include "DispatchFixture.h"

#include "windows/DlgMultipleScore.h"
#include "net/HMDesCipher.h"
#include "net/LaunchInfo.h"
#include "shell/MahJongApp.h"
#include "shell/ResDll.h"
#include "support/LogCapture.h"
#include "table/MahjongClient.h"
#include "table/MahjongClientPlayer.h"
#include "table/MahjongClientTile.h"
#include "table/PhraseBook.h"
#include "windows/HMAvatarHost.h"
#include "windows/ResultWnd.h"
#include "windows/ScoreWnd.h"

using namespace dispatchtest;

namespace
{

// My hand (banker): 123 characters, 234 bamboo, 55 and 78 dots, east pair, red and green.
const std::vector<int32_t> kDeal = {0x001, 0x011, 0x021, 0x111, 0x121, 0x131, 0x241,
                                    0x242, 0x261, 0x271, 0x301, 0x302, 0x401, 0x411};

// A discard body enciphered with the fixture's key table, as the server sends it.
Wire EncipheredDiscard(int chair, int serial, int ready, int code)
{
    Wire w = Msg(0xB016, {chair, serial, ready, code});
    CHMDesCipher des;
    std::vector<int32_t> key = KeyTable();
    EXPECT_TRUE(des.SetKeyTable(key.data(), 27));
    BYTE* body = (BYTE*)&w.words[2];
    EXPECT_TRUE(des.Crypt(body, body, 16, false, false));
    return w;
}

// Whether a sound of that kind, index and voice (the player's word 10) was asked.
bool Asked(const std::vector<SoundRequest>& sounds, int kind, int index, int voice)
{
    for (const SoundRequest& r : sounds)
        if (r.kind == kind && r.index == index && r.variant == voice)
            return true;
    return false;
}

int32_t Word(const std::string& body, size_t k)
{
    return (int32_t)ReadU32(body, 4 * k);
}

} // namespace

TEST_F(DispatchFrameTest, SetUpCreatesTheGameAvatarsAndWindowsOnce)
{
    g_LaunchInfo.noStartSound = 0;
    SetUpTable(0, 0);
    CMahJongClient* game = frame->GetMahJongObj();
    ASSERT_NE(nullptr, game);
    EXPECT_EQ(4, game->GetPlayerCount());
    EXPECT_STREQ("south", game->GetPlayer(1)->m_szName);
    for (int c = 0; c < 4; ++c)
    {
        ASSERT_NE(nullptr, frame->m_pAvatarHost[c]) << c;
        EXPECT_FALSE(frame->m_pAvatarHost[c]->IsWindowVisible());
    }
    ASSERT_NE(nullptr, frame->m_pResultWnd);
    ASSERT_NE(nullptr, frame->m_pScoreWnd);
    EXPECT_EQ(1, frame->m_bSetupDone);
    EXPECT_TRUE(frame->m_buttons[0].IsWindowVisible()) << "the ready button";
    EXPECT_EQ(0, frame->m_nTableMode);
    EXPECT_TRUE(TakeSentIds().empty());

    // The set-up and the records again: no second window, host or player initialisation.
    CResultWnd* result = frame->m_pResultWnd;
    CScoreWnd* score = frame->m_pScoreWnd;
    CHMAvatarHost* host = frame->m_pAvatarHost[1];
    Dispatch(Msg(0xB021, {16}));
    std::string users(4, '\0');
    users[0] = 1;
    users += UserRecord("intruder", 1);
    Dispatch(MsgBytes(0xB066, users));
    EXPECT_EQ(result, frame->m_pResultWnd);
    EXPECT_EQ(score, frame->m_pScoreWnd);
    EXPECT_EQ(host, frame->m_pAvatarHost[1]);
    EXPECT_STREQ("south", game->GetPlayer(1)->m_szName);

    // What the table's windows read of the game through the frame.
    EXPECT_STREQ("south", (const char*)frame->GetPlayerName(1, FALSE));
    EXPECT_EQ(game->m_Param.nGameKind, frame->GetGameKind());
    EXPECT_TRUE(frame->GetPlayerName(7, FALSE).IsEmpty());
    WinInfo win = {};
    win.fans[3] = 1;
    win.fans[12] = 1;
    std::vector<FanItem> fans;
    frame->GetFanList(&win, &fans);
    ASSERT_EQ(2u, fans.size()) << "the scoring items of a win record";
    EXPECT_EQ(3, fans[0].nFan);
    EXPECT_EQ(12, fans[1].nFan);

    SaveScreen("dispatch_rule_pane.png");
    // Another chair's ready answer leaves the button and the rule pane; mine takes both away.
    Dispatch(Msg(0x8000B003, {2, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 1));
    EXPECT_TRUE(frame->m_buttons[0].IsWindowVisible());
    EXPECT_EQ(0, game->GetChairRuleWord(0));
    Dispatch(Msg(0x8000B003, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 1));
    EXPECT_FALSE(frame->m_buttons[0].IsWindowVisible());
    EXPECT_EQ(1, game->GetChairRuleWord(0)) << "my chair is ready: no rule pane";
}

namespace
{
// Commands the frame receives, seen by a hook on this thread's window procedures.
std::vector<WPARAM> g_commands;
LRESULT CALLBACK CommandHook(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT* c = (const CWPSTRUCT*)lParam;
    if (code == HC_ACTION && c->message == WM_COMMAND)
        g_commands.push_back(c->wParam);
    return CallNextHookEx(NULL, code, wParam, lParam);
}
} // namespace

TEST_F(DispatchFrameTest, RuleWithAutoReadyRunsTheReadyCommandAndAnOnlookerSeesNoButton)
{
    g_commands.clear();
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, CommandHook, NULL, GetCurrentThreadId());
    ASSERT_NE((HHOOK)NULL, hook);
    SetUpTable(0, 0x40);
    EXPECT_EQ(1, std::count(g_commands.begin(), g_commands.end(), (WPARAM)169));
    // The ready command sends the ready request.
    const std::vector<DWORD> ready = TakeSentIds();
    EXPECT_EQ(1, std::count(ready.begin(), ready.end(), 0xB003u));

    // Without the flag nothing runs. An onlooker does not see the button; the rule runs the
    // ready command for him too, and the send path lets nothing of it out.
    g_commands.clear();
    Dispatch(Msg(0xB002, RuleBody(0, 0)));
    EXPECT_TRUE(g_commands.empty());
    GetMahJongApp()->m_bLookOn = TRUE;
    g_LaunchInfo.noStartSound = 0;
    frame->m_buttons[0].ShowWindow(SW_HIDE);
    Dispatch(Msg(0xB002, RuleBody(0x40, 0)));
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(1, std::count(g_commands.begin(), g_commands.end(), (WPARAM)169));
    EXPECT_FALSE(frame->m_buttons[0].IsWindowVisible());
    EXPECT_TRUE(TakeSentIds().empty());
}

// The tile table's shown counts follow what becomes visible of hidden hands: a discard, the
// two hand tiles of a pong or a chow (the claimed discard was counted already), the three
// tiles of a wind set. What the local player's own known hand lays out counts nothing.
TEST_F(DispatchFrameTest, TilesLeavingHiddenHandsAreCountedShown)
{
    SetUpTable();
    StartHand(kDeal);
    CMahJongClient* game = frame->GetMahJongObj();
    ASSERT_NE(nullptr, game);
    auto shown = [&](int code)
    {
        TileKindInfo* info = game->GetTileKindInfo(code >> 8 & 0xF, code >> 4 & 0xF);
        return info ? info->nShown : -1;
    };
    struct Step
    {
        const char* what;
        std::vector<int32_t> message; // id, then the body
        int code, more;
    };
    const Step steps[] = {
        {"chair 1 draws", {0xB017, 1, 0, 1, 0, 0}, 0x311, 0},
        {"chair 1 discards a south wind", {0xB016, 1, 5, 0, 0x311}, 0x311, 1},
        {"chair 2 pongs it", {0xB01A, 2, 0, 0x311, 0x311, 0x312, 0x313}, 0x311, 2},
        {"chair 2 discards 3 dots", {0xB016, 2, 6, 0, 0x221}, 0x221, 1},
        {"chair 3 chows it", {0xB019, 3, 0, 0x221, 0x211, 0x221, 0x231}, 0x211, 1},
        {"chair 3 lays a wind set", {0xB0A1, 3, 0, 0x301, 0x321, 0x331}, 0x321, 1},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        const int before = shown(step.code);
        Dispatch(Msg(step.message[0],
                     std::vector<int32_t>(step.message.begin() + 1, step.message.end())));
        EXPECT_EQ(before + step.more, shown(step.code));
        RunAnimations();
    }
    EXPECT_EQ(1, game->Seat(2)->m_nMeldCount);
    EXPECT_EQ(2, game->Seat(3)->m_nMeldCount);
}

TEST_F(DispatchFrameTest, HandWithEncipheredDiscardClaimAndWinEndsInTheResultAndItsAnswer)
{
    SetUpTable(1);
    StartHand(kDeal);
    CMahJongClient* game = frame->GetMahJongObj();
    ASSERT_NE(nullptr, game);
    ASSERT_EQ(14, game->Seat(0)->m_nHandCount);
    const std::vector<WireMsg> dealt = TakeSent();
    ASSERT_EQ(1u, dealt.size());
    EXPECT_EQ(0x8000B012u, dealt[0].id);
    EXPECT_TRUE(frame->m_bDesKeyValid);

    // Chair 1 draws and discards a south wind, enciphered; the table counts it as seen.
    const int unseen = game->GetUnseenCount(0x311);
    Dispatch(Msg(0xB017, {1, 0, 1, 0, 0}));
    EXPECT_EQ(14, game->Seat(1)->m_nHandCount);
    sounds.clear();
    Dispatch(EncipheredDiscard(1, 5, 0, 0x311));
    EXPECT_TRUE(Asked(sounds, 2, 0x311, 1)) << "the tile voice of chair 1";
    ASSERT_EQ(1, game->Seat(1)->GetDiscardCount());
    EXPECT_EQ(0x311, game->Seat(1)->GetDiscard(0)->GetCode());
    EXPECT_EQ(unseen - 1, game->GetUnseenCount(0x311));
    RunAnimations();

    // Chair 2 pongs it: the claim cartoon over chair 2, two more tiles seen.
    const int entries = frame->m_tableView.GetCount();
    Dispatch(Msg(0xB01A, {2, 0, 0x311, 0x311, 0x312, 0x313}));
    EXPECT_TRUE(Asked(sounds, 4, 2, 2)) << "the pong voice of chair 2";
    EXPECT_EQ(1, game->Seat(2)->m_nMeldCount);
    EXPECT_EQ(0, game->Seat(1)->GetDiscardCount());
    EXPECT_EQ(unseen - 3, game->GetUnseenCount(0x311));
    bool cartoon = false;
    for (int i = 0; i < frame->m_tableView.GetCount(); ++i)
        if (AnimEntry* e = frame->m_tableView.GetAt(i))
            cartoon = cartoon || (e->kind == 42 && e->extra == 2);
    EXPECT_TRUE(cartoon);
    EXPECT_GE(frame->m_tableView.GetCount(), entries);
    RunAnimations();

    // Chair 2 discards, chair 1 draws and discards the west that chair 2 wins on.
    Dispatch(EncipheredDiscard(2, 6, 0, 0x331));
    // Chair 1 declares ready with its discard: the ready voice, no tile voice, the mark.
    Dispatch(Msg(0xB017, {1, 0, 1, 0, 0}));
    sounds.clear();
    Dispatch(Msg(0xB018, {1, 0, 0x422, 0, 0, 1, 1}));
    EXPECT_TRUE(Asked(sounds, 4, 8, 1));
    EXPECT_FALSE(Asked(sounds, 2, 0x422, 1));
    EXPECT_EQ(1, game->Seat(1)->m_nTingState);
    ASSERT_NE(nullptr, frame->m_pMarkedDiscard);
    EXPECT_EQ(0x422, frame->m_pMarkedDiscard->GetCode());
    Dispatch(Msg(0xB017, {1, 0, 1, 0, 0}));
    Dispatch(EncipheredDiscard(1, 7, 0, 0x321));
    EXPECT_EQ(nullptr, frame->m_pMarkedDiscard) << "the next discard takes the mark away";
    RunAnimations();
    EXPECT_TRUE(TakeSentIds().empty()) << "every move applied: no resynchronisation";
    SaveScreen("dispatch_hand.png");
    Dispatch(Msg(0x8000B01C, {2, 1, 0x321, 0, 0, 0}, 1));
    EXPECT_TRUE(Asked(sounds, 5, 21, 2)) << "the win voice: another chair gave the tile";
    ASSERT_EQ(1u, frame->m_winCartoonIds.size());
    AnimEntry* win = frame->m_tableView.Find(frame->m_winCartoonIds[0]);
    ASSERT_NE(nullptr, win);
    EXPECT_EQ(ANIM_IDLE, win->state) << "added, started by the event";
    EXPECT_EQ((2 * 256 + 1) | 0x20000, win->extra);
    Dispatch(Msg(0xB021, {17}));
    EXPECT_EQ(ANIM_RUNNING, frame->m_tableView.Find(frame->m_winCartoonIds[0])->state);

    // The result: chair 2 won 8 from chair 1.
    std::string result(3636, '\0');
    const int32_t scores[4] = {0, -8, 8, 0};
    memcpy(&result[8], scores, sizeof scores);
    const int32_t points = 8;
    memcpy(&result[384 + 776 * 2 + 8], &points, 4);
    Dispatch(MsgBytes(0xB008, result));
    EXPECT_TRUE(frame->m_pResultWnd->IsWindowVisible());
    SaveScreen("dispatch_result.png");
    ASSERT_EQ(2u, frame->m_pScoreWnd->Rows().size()) << "the hand and the total";
    EXPECT_EQ(8, frame->m_pScoreWnd->Rows()[0].scores[2]);
    EXPECT_EQ(8, frame->m_pScoreWnd->Rows()[0].win.nPoints);
    const std::vector<WireMsg> ack = TakeSent();
    ASSERT_EQ(1u, ack.size());
    EXPECT_EQ(0x8000B008u, ack[0].id);
    EXPECT_EQ(1u, ack[0].status);
    EXPECT_EQ(std::string(8, '\0'), ack[0].body) << "my chair 0, then 0";

    // My next ready answer hides the result and takes the cartoons away.
    Dispatch(Msg(0x8000B003, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 1));
    EXPECT_FALSE(frame->m_pResultWnd->IsWindowVisible());
    EXPECT_TRUE(frame->m_winCartoonIds.empty());
    EXPECT_EQ(nullptr, frame->m_tableView.Find(win->id));
}

TEST_F(DispatchFrameTest, AFailedKeyTableLeavesNoKeyAndDropsTheHandsDiscards)
{
    SetUpTable(1);
    StartHand(kDeal);
    CMahJongClient* game = frame->GetMahJongObj();
    ASSERT_TRUE(frame->m_bDesKeyValid);
    TakeSent();
    LogCapture log;
    // The next hand's message comes without its key table: the old key is not used again.
    Dispatch(Msg(0xB010, {7, 0, 18, 18, 18, 18, 0}));
    EXPECT_FALSE(frame->m_bDesKeyValid);
    EXPECT_TRUE(TakeSentIds().empty());
    Dispatch(Msg(0xB017, {1, 0, 1, 0, 0}));
    const int discards = game->Seat(1)->GetDiscardCount();
    Dispatch(EncipheredDiscard(1, 5, 0, 0x311));
    EXPECT_EQ(discards, game->Seat(1)->GetDiscardCount());
    EXPECT_TRUE(log.Contains("no discard key for this hand"));
    EXPECT_TRUE(TakeSentIds().empty());

    // The whole table with a key brings it back.
    std::string state(2368, '\0');
    std::vector<int32_t> key = KeyTable();
    memcpy(&state[2260], key.data(), 108);
    Dispatch(MsgBytes(0xB01D, state));
    EXPECT_TRUE(frame->m_bDesKeyValid);
}

// Every table state starts its own repaint burst of five 5-second steps, which then ends: a
// second state's burst ends too, however many steps the first one ran.
TEST_F(DispatchFrameTest, EachTableStateGetsARepaintBurstThatEnds)
{
    SetUpTable(1);
    StartHand(kDeal);
    std::string state(2368, '\0');
    std::vector<int32_t> key = KeyTable();
    memcpy(&state[2260], key.data(), 108);
    for (int burst = 0; burst < 2; ++burst)
    {
        SCOPED_TRACE(burst);
        Dispatch(MsgBytes(0xB01D, state));
        for (int step = 1; step <= 5; ++step)
        {
            ASSERT_TRUE(frame->IsTimerArmed(FRAME_TIMER_REPAINT)) << "before step " << step;
            // Its time has come: set again with 1 ms and ticked.
            TickFrameTimer(FRAME_TIMER_REPAINT);
        }
        EXPECT_FALSE(frame->IsTimerArmed(FRAME_TIMER_REPAINT)) << "the burst ends at step 5";
    }
}

// A state message the table refuses (a hand of 99 tiles) changes nothing, its key table
// included: the next enciphered discard is still read with the hand's key.
TEST_F(DispatchFrameTest, ARefusedStateKeepsTheKeyInUse)
{
    SetUpTable(1);
    StartHand(kDeal);
    CMahJongClient* game = frame->GetMahJongObj();
    ASSERT_TRUE(frame->m_bDesKeyValid);
    TakeSent();
    std::string state(2368, '\0');
    const int32_t hand = 99;
    memcpy(&state[160], &hand, 4); // chair 0's hand count
    std::vector<int32_t> other = KeyTable();
    for (int32_t& k : other)
        k ^= 0x5A5A5A5A;
    memcpy(&state[2260], other.data(), 108);
    Dispatch(MsgBytes(0xB01D, state));
    EXPECT_TRUE(TakeSentIds().empty()) << "refused: dropped and logged, nothing sent";
    Dispatch(Msg(0xB017, {1, 0, 1, 0, 0}));
    Dispatch(EncipheredDiscard(1, 5, 0, 0x311));
    ASSERT_EQ(1, game->Seat(1)->GetDiscardCount());
    EXPECT_EQ(0x311, game->Seat(1)->GetDiscard(0)->GetCode());
}

// Seat effects: a phrase of the sound theme shows its caption at the seat and is heard; a
// thousand ids the theme has not (each one new) add no entry and ask for no sound.
TEST_F(DispatchFrameTest, SeatEffectsTakeOnlyTheSoundThemesPhrases)
{
    SetUpTable(0);
    RunAnimations();
    const DWORD themeSound = GetMahJongApp()->GetSettings()->ThemeSound;
    GetMahJongApp()->GetSettings()->ThemeSound = 1;
    auto effect = [](int id) { return Msg(0xB020, {1, 0, 0, 0, 0, 0, 1, 0, id}); };
    sounds.clear();
    const int entries = frame->m_tableView.GetCount();
    for (int id = 0; id < 1000; ++id)
        Dispatch(effect(id < 500 ? 20001 + id : -id));
    EXPECT_EQ(entries, frame->m_tableView.GetCount());
    EXPECT_TRUE(sounds.empty());
    ASSERT_TRUE(IsSoundThemePhrase(PHRASE_FIRST_ID)) << "the generated theme has its phrases";
    Dispatch(effect(PHRASE_FIRST_ID));
    EXPECT_EQ(entries + 1, frame->m_tableView.GetCount());
    EXPECT_TRUE(Asked(sounds, 1, PHRASE_FIRST_ID, 1));
    bool caption = false;
    for (int i = 0; i < frame->m_tableView.GetCount(); ++i)
        if (AnimEntry* e = frame->m_tableView.GetAt(i))
            caption = caption || (e->kind == 61 && e->extra == PHRASE_FIRST_ID);
    EXPECT_TRUE(caption);
    GetMahJongApp()->GetSettings()->ThemeSound = themeSound;
}

TEST_F(DispatchFrameTest, ScoringMessagesMultipliersExtensionsAndTheOneOffYield)
{
    SetUpTable(0);
    CMahJongClient* game = frame->GetMahJongObj();
    struct
    {
        std::vector<int32_t> body;
        int expected[4];
    } multipliers[] = {
        {{0, 1, 2, 3, 1}, {1, 2, 4, 8}},
        {{33, 0, 31, 40, 3}, {6, 3, (int)0x80000000, 768}}, // exponents modulo 32, shifted
        {{1, 1, 1, 1, -5}, {-10, -10, -10, -10}},
    };
    for (auto& m : multipliers)
    {
        Dispatch(Msg(0x8000B00A, m.body, 1));
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.expected[c], game->GetPlayer(c)->m_nMultiplier) << c;
    }

    // A time extension refused for my chair: no counter change, only the extensions left.
    LogCapture log;
    const int allowance = game->GetPlayer(0)->m_nAllowance;
    Dispatch(Msg(0x8000B032, {0, 15, 2}, 0));
    EXPECT_EQ(allowance, game->GetPlayer(0)->m_nAllowance);
    const std::vector<std::string> lines = log.Lines();
    EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(),
                               [](const std::string& l)
                               { return l.find("AddChatLine") != std::string::npos; }));
    const int other = game->GetPlayer(1)->m_nAllowance;
    Dispatch(Msg(0x8000B032, {1, 15, 2}, 1));
    EXPECT_EQ(other - 1, game->GetPlayer(1)->m_nAllowance);

    // 0xB023: kinds 6-8 ask for a hold of no time, which stops nothing; other kinds do not ask.
    CMahJongSocket& socket = *frame->GetSocket();
    socket.EnableReceive();
    for (int kind : {5, 6, 7, 8, 9})
    {
        Dispatch(Msg(0xB023, {0, kind}));
        EXPECT_TRUE(socket.IsReceiveEnabled()) << kind;
    }
}

// Two routines nothing in the table reaches: frame timer 5 (the default multiplier goes out
// only while its window does not offer the choice) and the other end-of-hand layout (a score
// row without a record, the result acknowledged with 1).
TEST_F(DispatchFrameTest, TimerFiveAndTheOtherEndOfHandRoutine)
{
    SetUpTable(0);
    TakeSent();
    ASSERT_NE(nullptr, frame->m_pMultipleScore);
    frame->m_pMultipleScore->ShowChoice(2, 10);
    // The timer acts only when the frame set it and its time has come: set, then ticked.
    auto tick = [&] { TickFrameTimer(FRAME_TIMER_SCORES); };
    tick();
    EXPECT_TRUE(TakeSentIds().empty()) << "the window offers the choice";
    frame->m_pMultipleScore->OnChoice(1); // hides it; nothing pending, nothing sent
    TakeSent();
    tick();
    std::vector<WireMsg> sent = TakeSent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(0xB00Au, sent[0].id);
    ASSERT_EQ(12u, sent[0].body.size());
    EXPECT_EQ(0u, ReadU32(sent[0].body, 0));
    EXPECT_EQ(1u, ReadU32(sent[0].body, 4)) << "the default choice";

    const size_t rows = frame->m_pScoreWnd->Rows().size();
    Wire shown = Msg(0xB008, {0, 0, 8, -8, 0, 0});
    frame->OnHandsShownMsg(shown.header());
    EXPECT_EQ(rows + 1, frame->m_pScoreWnd->Rows().size());
    sent = TakeSent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(0x8000B008u, sent[0].id);
    ASSERT_GE(sent[0].body.size(), 8u);
    EXPECT_EQ(0u, ReadU32(sent[0].body, sent[0].body.size() - 8));
    EXPECT_EQ(1u, ReadU32(sent[0].body, sent[0].body.size() - 4));
}

// Each hand's row in the score window carries its own number: nothing else counts the hands
// played, so the frame's round counter goes up with every result.
TEST_F(DispatchFrameTest, EachHandResultAddsARowOfItsOwnRound)
{
    SetUpTable(0);
    const std::string drawn = std::string("\x01\0\0\0", 4) + std::string(20, '\0');
    const size_t rows = frame->m_pScoreWnd->Rows().size();
    for (int i = 0; i < 3; ++i)
        Dispatch(MsgBytes(0xB008, drawn));
    const std::vector<ScoreRow>& all = frame->m_pScoreWnd->Rows();
    ASSERT_EQ(rows + 3, all.size());
    const std::string a = all[rows].label, b = all[rows + 1].label, c = all[rows + 2].label;
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
}

TEST_F(DispatchFrameTest, AnOnlookerAddsScoreRowsOnlyWhenAllowedAndNeverAnswersTheResult)
{
    SetUpTable(0);
    TakeSent();
    GetMahJongApp()->m_bLookOn = TRUE;
    const std::string drawn = std::string("\x01\0\0\0", 4) + std::string(20, '\0');
    const size_t rows = frame->m_pScoreWnd->Rows().size();
    Dispatch(MsgBytes(0xB008, drawn));
    EXPECT_EQ(rows, frame->m_pScoreWnd->Rows().size());
    Dispatch(Msg(0xB021, {5}));
    Dispatch(MsgBytes(0xB008, drawn));
    ASSERT_GT(frame->m_pScoreWnd->Rows().size(), rows);
    EXPECT_EQ(0, frame->m_pScoreWnd->Rows()[0].win.nPoints) << "a drawn hand has no record";
    EXPECT_TRUE(TakeSentIds().empty());
}

TEST_F(DispatchFrameTest, RoomMessagesFindPlayersByNameAndAnswerTheSettingsQuery)
{
    SetUpTable(0);
    CMahJongClient* game = frame->GetMahJongObj();
    Dispatch(MsgBytes(0x229, std::string("SOUTH") + std::string(15, '\0')));
    EXPECT_TRUE(game->GetPlayer(1)->m_nStatus & 4);
    Dispatch(MsgBytes(0x22A, std::string("south") + std::string(15, '\0')));
    EXPECT_FALSE(game->GetPlayer(1)->m_nStatus & 4);
    Dispatch(MsgBytes(0x229, std::string("nobody") + std::string(14, '\0')));
    for (int c = 0; c < 4; ++c)
        EXPECT_FALSE(game->GetPlayer(c)->m_nStatus & 4) << c;

    // Trustee off for my player: the button on, frames 0-3.
    std::string trustee(4, '\0');
    trustee += std::string("east") + std::string(16, '\0');
    game->GetPlayer(0)->m_nStatus |= 32;
    Dispatch(MsgBytes(0x8000021B, trustee, 1));
    EXPECT_FALSE(game->GetPlayer(0)->m_nStatus & 32);
    EXPECT_TRUE(frame->CommandButton(183).IsWindowEnabled());

    // A refused seat change only writes its line.
    LogCapture log;
    const DWORD seat = g_LaunchInfo.seat;
    Dispatch(Msg(0x800001AB, {1, 1}, 0));
    EXPECT_EQ(seat, g_LaunchInfo.seat);
    EXPECT_TRUE(log.Contains("换座位失败"));

    // The settings query: 312 bytes, the block's length, the version the start-up check
    // recorded (2.5.7.9 here) and the block.
    const ProgramVersionRecord versions = g_VersionRecord;
    g_VersionRecord.programMS = 0x00020005;
    g_VersionRecord.programLS = 0x00070009;
    TakeSent();
    Dispatch(Msg(0x23A, {}));
    g_VersionRecord = versions;
    const std::vector<WireMsg> sent = TakeSent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(0x8000023Au, sent[0].id);
    EXPECT_EQ(1u, sent[0].status);
    ASSERT_EQ(312u, sent[0].body.size());
    EXPECT_EQ(304, Word(sent[0].body, 0));
    EXPECT_EQ(0x02050709, Word(sent[0].body, 1));

    // A player leaves: the seat is reset and its avatar goes.
    Dispatch(Msg(0x250, {3}));
    EXPECT_EQ(nullptr, frame->m_pAvatarHost[3]);
    EXPECT_EQ(0, game->GetPlayer(3)->m_nSeatTaken);
    // A link longer than its field is cut.
    Dispatch(MsgBytes(0xB082, std::string(400, 'x')));
    EXPECT_EQ(255u, strlen(frame->m_szServerLink));
}

// The exchange's and the table dialog's refusals are read by their status alone: a refusal
// with a short body still shows its box; a reply whose status reads more than its body holds
// is dropped.
TEST_F(DispatchFrameTest, ShortRefusalsOfTheExchangeAndTheTableDialogShowTheirBoxes)
{
    SetUpTable(0);
    auto text = [](UINT id)
    {
        CString s;
        s.LoadString(id);
        return std::string("dialog: message: ") + (const char*)s;
    };
    const struct
    {
        DWORD id, status;
        std::vector<int32_t> body;
        UINT shown; // 0: dropped, no box
    } cases[] = {
        {0x8000023C, 0, {}, 13164},
        {0x8000023C, 5, {0}, 13166},
        {0x8000023C, 9, {}, 13167},
        {0x8000023C, 4, {0, 0, 0, 0, 0}, 0},       // the amount (dword 5) missing
        {0x8000023C, 1, {0, 0, 0, 0, 0, 7}, 0},    // the second balance missing
        {0x80000242, 11, {}, 13173},
        {0x80000242, 7, {}, 13174},
        {0x80000242, 1, {}, 13174},
        {0x80000242, 3, {0}, 13171},
        {0x80000242, 0, std::vector<int32_t>(10, 0), 0}, // ends before body+40
    };
    for (const auto& c : cases)
    {
        boxes.clear();
        Dispatch(Msg(c.id, c.body, c.status));
        if (c.shown)
            EXPECT_EQ(boxes, std::vector<std::string>{text(c.shown)})
                << std::hex << c.id << " status " << c.status;
        else
            EXPECT_TRUE(boxes.empty()) << std::hex << c.id << " status " << c.status;
    }
    // Refusal 4 names the amount from dword 5.
    boxes.clear();
    Dispatch(Msg(0x8000023C, {0, 0, 0, 0, 0, 35}, 4));
    CString amount;
    amount.Format(13165, 35);
    EXPECT_EQ(boxes, std::vector<std::string>{"dialog: message: " + std::string(amount)});
}

// The three kinds of kong as the server flags them (0x1 concealed, 0x2 a tile added to a pong,
// neither: on the latest discard), each followed by its replacement draw: the table takes
// every one and never asks for the whole table again.
TEST_F(DispatchFrameTest, EveryKindOfKongIsAppliedWithItsReplacementDraw)
{
    SetUpTable(1);
    StartHand(kDeal);
    CMahJongClient* game = frame->GetMahJongObj();
    ASSERT_NE(nullptr, game);
    TakeSent();
    // The kong goes in as the seat's only meld of that type, leaving ten tiles in the hand;
    // the replacement from the tail makes eleven.
    auto kong = [&](int chair, std::vector<int32_t> body, int type)
    {
        CMahjongClientPlayer* p = game->Seat(chair);
        Dispatch(Msg(0xB01B, body));
        ASSERT_EQ(1, p->m_nMeldCount) << chair;
        EXPECT_EQ(type, p->m_nMeldTypes[0]) << chair;
        EXPECT_EQ(10, p->m_nHandCount) << chair;
        Dispatch(Msg(0xB017, {chair, 1, 0, 0, 0}));
        EXPECT_EQ(11, p->m_nHandCount) << chair;
    };

    // Chair 1 draws and declares a concealed kong.
    Dispatch(Msg(0xB017, {1, 0, 1, 0, 0}));
    kong(1, {1, 0, 0x201, 1, 0x201, 0x202, 0x203, 0x204}, MELD_CONCEALED_KONG);
    Dispatch(EncipheredDiscard(1, 2, 0, 0x311));
    RunAnimations();

    // Chair 2 kongs that discard with three held tiles.
    kong(2, {2, 0, 0x311, 0, 0x311, 0x312, 0x313, 0x314}, MELD_KONG);
    EXPECT_EQ(0, game->Seat(1)->GetDiscardCount());
    Dispatch(EncipheredDiscard(2, 3, 0, 0x321));
    RunAnimations();

    // Chair 3 pongs it, discards, and later adds the fourth tile to the pong.
    Dispatch(Msg(0xB01A, {3, 0, 0x321, 0x321, 0x322, 0x323}));
    Dispatch(EncipheredDiscard(3, 4, 0, 0x101));
    Dispatch(Msg(0xB017, {3, 0, 1, 0, 0}));
    kong(3, {3, 0, 0x324, 2, 0x321, 0x322, 0x323, 0x324}, MELD_KONG);
    RunAnimations();
    EXPECT_TRUE(TakeSentIds().empty()) << "every kong applied: no resynchronisation";
}

// 0xB022: kind 3 sets the value word of the chair's player (the word after its voice word);
// every other kind leaves the players as they are.
TEST_F(DispatchFrameTest, PlayerValueOfKindThreeIsThePlayersOwnWord)
{
    SetUpTable(0);
    CMahJongClient* game = frame->GetMahJongObj();
    ASSERT_NE(nullptr, game);
    struct Case
    {
        int chair, kind, value;
        int32_t expected[4]; // every chair's value word afterwards
    } cases[] = {
        {2, 3, 777, {0, 0, 777, 0}},
        {1, 2, 555, {0, 0, 777, 0}},
        {0, 3, -5, {-5, 0, 777, 0}},
        {2, 4, 1, {-5, 0, 777, 0}},
        {2, 3, 9, {-5, 0, 9, 0}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.chair << " " << k.kind << " " << k.value);
        Dispatch(Msg(0xB022, {k.chair, k.kind, k.value}));
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(k.expected[c], game->GetPlayer(c)->m_nUserWordD) << c;
    }
    EXPECT_TRUE(TakeSentIds().empty());
}

// Timer 5's stages: the queued score cartoons play one a tick (at most three wait), then the
// default multiplier goes out.
TEST_F(DispatchFrameTest, TimerFivePlaysTheQueuedScoreCartoonsThenSendsTheMultiplier)
{
    SetUpTable(0);
    TakeSent();
    for (int k = 0; k < 4; ++k)
        frame->QueueScoreAnims(Msg(0xB011, {k, 0, 2, 10 + k, 20 + k}).header());
    EXPECT_EQ(3u, frame->m_queuedScoreAnims.size()) << "at most three wait";
    // The timer acts only when the frame set it and its time has come: set, then ticked.
    auto tick = [&] { TickFrameTimer(FRAME_TIMER_SCORES); };
    for (int stage = 0; stage < 3; ++stage)
    {
        SCOPED_TRACE(stage);
        tick();
        frame->KillTimer(FRAME_TIMER_SCORES); // the test ticks it
        // Item i of each stage flies on sprite i.
        EXPECT_EQ(10 + stage, frame->m_flyingSprites[0].GetFace());
        EXPECT_EQ(20 + stage, frame->m_flyingSprites[1].GetFace());
        EXPECT_TRUE(TakeSentIds().empty());
    }
    EXPECT_TRUE(frame->m_queuedScoreAnims.empty());
    tick();
    EXPECT_EQ(std::vector<DWORD>{0xB00A}, TakeSentIds());
}
