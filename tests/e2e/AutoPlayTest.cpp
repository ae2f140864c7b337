// Automatic play's choice of answer to each kind of request, on the client game object with
// the recording frame. How the answer reaches the table (mouse messages to the frame's window)
// is proven by the end-to-end games.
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

TEST(AutoPlay, ChoosesTheAnswerToEachRequest)
{
    struct Case
    {
        const char* name;
        const std::vector<int>* deal;
        int localDiscard; // the local player discards first (it then holds 13 tiles)
        int otherChair;   // this chair then discards otherCode (0: nothing)
        int otherCode;
        int flags;
        int options; // meld choices the game object offers
        AutoPlayMove::Kind kind;
        int claim; // the claim widget's index
    } cases[] = {
        // clang-format off
        {"own turn with a winning hand: the win",
         &kWinning, 0, 0, 0, REQ_OWN_TURN | REQ_WIN, 0, AutoPlayMove::WIN, -1},
        {"own turn: a discard",
         &kScattered, 0, 0, 0, REQ_OWN_TURN, 0, AutoPlayMove::DISCARD, -1},
        {"a pong offer: claimed",
         &kNorthPair, 0x401, 1, 0x333, REQ_CHOW | REQ_PONG, 1, AutoPlayMove::CLAIM, 0},
        {"a chow offer: never taken, a pass",
         &kChowable, 0x401, 3, 0x021, REQ_CHOW, 1, AutoPlayMove::PASS, -1},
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
        const AutoPlayMove move = AutoPlayChoose(t.game);
        // Choosing only looks: nothing is sent or asked of the frame.
        EXPECT_TRUE(t.frame.Calls().empty());
        EXPECT_EQ(c.kind, move.kind);
        EXPECT_EQ(c.claim, move.claim);
        if (c.kind == AutoPlayMove::DISCARD)
        {
            // The tile is one of the local hand's, the one the player's own choice picks.
            CMahJongTile* pick = t.game->LocalPlayer()->GetAutoPlayTile();
            EXPECT_EQ(ClientTile(pick), move.tile);
            EXPECT_EQ(0x411, pick->GetCode());
        }
        else
            EXPECT_EQ(nullptr, move.tile);
        if (c.kind == AutoPlayMove::WIN)
        {
            // Without the win the own turn is a discard.
            EXPECT_EQ(AutoPlayMove::DISCARD, AutoPlayChoose(t.game, false).kind);
        }
        // Without the frame's window there is nothing to click.
        EXPECT_FALSE(AutoPlayInput(&t.frame, t.game, move));
        EXPECT_TRUE(t.frame.Calls().empty());
    }
}
