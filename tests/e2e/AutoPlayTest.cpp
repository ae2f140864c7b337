// Automatic play's answer to each kind of request, on the client game object with the
// recording frame: the win and pass commands reach the frame's window, claims and discards go
// through the frame's services.
#include "../client/ClientTestSupport.h"
#include "shell/AutoPlay.h"

using namespace clienttest;

namespace
{

// 123 characters, 234 bamboo, 5 dots pair, 678 dots, three easts: a complete hand.
const std::vector<int> kWinning = {0x001, 0x011, 0x021, 0x111, 0x121, 0x131, 0x241,
                                   0x242, 0x251, 0x261, 0x271, 0x301, 0x302, 0x303};
// Nothing near a win; a lone red dragon at the end.
const std::vector<int> kScattered = {0x001, 0x041, 0x081, 0x111, 0x151, 0x181, 0x201,
                                     0x241, 0x281, 0x301, 0x311, 0x321, 0x401, 0x411};
// 1 and 2 characters among scattered tiles: a chow of 3 characters.
const std::vector<int> kChowable = {0x001, 0x011, 0x081, 0x111, 0x151, 0x181, 0x201,
                                    0x241, 0x281, 0x301, 0x311, 0x321, 0x401, 0x411};
// A pair of north winds among scattered tiles.
const std::vector<int> kNorthPair = {0x001, 0x041, 0x081, 0x111, 0x151, 0x181, 0x201,
                                     0x241, 0x281, 0x331, 0x332, 0x321, 0x401, 0x411};

// The commands posted to the test window.
std::vector<UINT> PostedCommands(HWND w)
{
    std::vector<UINT> out;
    MSG m;
    while (PeekMessageA(&m, w, WM_COMMAND, WM_COMMAND, PM_REMOVE))
        out.push_back(LOWORD(m.wParam));
    return out;
}

} // namespace

TEST(AutoPlay, AnswersEachRequestThroughTheFramesInputPath)
{
    struct Case
    {
        const char* name;
        const std::vector<int>* deal;
        int localDiscard; // the local player discards first (it then holds 13 tiles)
        int otherChair;   // this chair then discards otherCode (0: nothing)
        int otherCode;
        int flags;
        int options;                // meld choices the game object offers
        std::vector<UINT> commands; // posted to the frame's window
        const char* service;        // the frame service called ("" none)
        int claimIndex;             // OnClaimChoice's index
    } cases[] = {
        // clang-format off
        {"own turn with a winning hand: the win command",
         &kWinning, 0, 0, 0, REQ_OWN_TURN | REQ_WIN, 0, {171}, "", 0},
        {"own turn: a discard",
         &kScattered, 0, 0, 0, REQ_OWN_TURN, 0, {}, "DiscardTile", 0},
        {"a pong offer: claimed",
         &kNorthPair, 0x401, 1, 0x333, REQ_CHOW | REQ_PONG, 1, {}, "OnClaimChoice", 0},
        {"a chow offer: never taken, the pass command",
         &kChowable, 0x401, 3, 0x021, REQ_CHOW, 1, {170}, "", 0},
        // clang-format on
    };
    HWND window = CreateWindowA("STATIC", "autoplay", 0, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    ASSERT_NE((HWND)NULL, window);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClientTable t;
        t.Open(3);
        t.game->OnGameRule(RuleMsg(0).data());
        t.Seat();
        t.NewHand();
        t.Deal(*c.deal);
        if (c.localDiscard)
        {
            ASSERT_TRUE(t.game->PlayerDiscardTile(Msg(0xB016, {0, 0, 0, c.localDiscard}).data()));
        }
        if (c.otherCode)
        {
            ASSERT_TRUE(t.game->PlayerDrawTile(Msg(0xB017, {c.otherChair, 0, 1, 0, 0}).data()));
            ASSERT_TRUE(
                t.game->PlayerDiscardTile(Msg(0xB016, {c.otherChair, 0, 0, c.otherCode}).data()));
        }
        t.RunAnimations();
        t.game->OnRequest(Msg(0xB014, {0, 7, c.flags}).data());
        ASSERT_EQ(c.options, t.game->m_nMeldOptionCount);
        t.frame.Clear();
        PostedCommands(window);
        AutoPlayAnswer(&t.frame, t.game, window);
        EXPECT_EQ(c.commands, PostedCommands(window));
        std::vector<std::string> calls;
        for (const CRecordingFrame::Call& call : t.frame.Calls())
            calls.push_back(call.name);
        if (!*c.service)
        {
            EXPECT_TRUE(calls.empty()) << calls.front();
        }
        else
        {
            ASSERT_EQ(std::vector<std::string>{c.service}, calls);
            const CRecordingFrame::Call call = t.frame.Last(c.service);
            if (!strcmp(c.service, "OnClaimChoice"))
                EXPECT_EQ(c.claimIndex, call.args[0]);
            else
            {
                // The tile is one of the local hand's, the one the player's own choice picks.
                CMahJongTile* pick = t.game->LocalPlayer()->GetAutoPlayTile();
                EXPECT_EQ((long long)(INT_PTR)ClientTile(pick), call.args[0]);
                EXPECT_EQ(0x411, pick->GetCode());
            }
        }
    }
    DestroyWindow(window);
}
