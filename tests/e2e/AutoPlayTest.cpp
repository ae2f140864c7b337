// Automatic play's answer to each kind of request, on the client game object with the
// recording frame: what it asks of the frame's services, and the bodies it sends.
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
        int options;         // meld choices the game object offers
        const char* service; // the one frame service called
        int detail;          // OnClaimChoice's index, or the id of the message sent
    } cases[] = {
        // clang-format off
        {"own turn with a winning hand: the win claim",
         &kWinning, 0, 0, 0, REQ_OWN_TURN | REQ_WIN, 0, "SendRequest", 0xB01C},
        {"own turn: a discard",
         &kScattered, 0, 0, 0, REQ_OWN_TURN, 0, "DiscardTile", 0},
        {"a pong offer: claimed",
         &kNorthPair, 0x401, 1, 0x333, REQ_CHOW | REQ_PONG, 1, "OnClaimChoice", 0},
        {"a chow offer: never taken, a pass",
         &kChowable, 0x401, 3, 0x021, REQ_CHOW, 1, "SendRequest", (int)0x8000B014},
        // clang-format on
    };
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
        AutoPlayAnswer(&t.frame, t.game);
        std::vector<std::string> calls;
        for (const CRecordingFrame::Call& call : t.frame.Calls())
            calls.push_back(call.name);
        ASSERT_EQ(std::vector<std::string>{c.service}, calls);
        const CRecordingFrame::Call call = t.frame.Last(c.service);
        if (!strcmp(c.service, "OnClaimChoice"))
            EXPECT_EQ(c.detail, call.args[0]);
        else if (!strcmp(c.service, "SendRequest"))
        {
            EXPECT_EQ((DWORD)c.detail, CRecordingFrame::MessageId(call));
            std::vector<BYTE> body = CRecordingFrame::MessageBody(call);
            ASSERT_GE(body.size(), 12u);
            int words[3];
            memcpy(words, body.data(), sizeof words);
            EXPECT_EQ(0, words[0]); // chair
            EXPECT_EQ(7, words[1]); // the request's serial
            if (c.detail == (int)0x8000B014)
            {
                EXPECT_EQ(12u, body.size());
                EXPECT_EQ(0, words[2]);
            }
            else
            {
                EXPECT_EQ(508u, body.size());
            }
        }
        else
        {
            // The tile is one of the local hand's, the one the player's own choice picks.
            CMahJongTile* pick = t.game->LocalPlayer()->GetAutoPlayTile();
            EXPECT_EQ((long long)(INT_PTR)ClientTile(pick), call.args[0]);
            EXPECT_EQ(0x411, pick->GetCode());
        }
    }
}
