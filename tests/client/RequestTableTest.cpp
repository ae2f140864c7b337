// Requests 0xB014 for the local player: request flags x hand x ready state -> what the frame
// is asked to do and the exact bytes sent.
#include "ClientTestSupport.h"

using namespace clienttest;

namespace
{

// 123 characters, 234 bamboo, 5 dots pair, 678 dots, three easts: a complete hand.
const std::vector<int> kWinning = {0x001, 0x011, 0x021, 0x111, 0x121, 0x131, 0x241,
                                   0x242, 0x251, 0x261, 0x271, 0x301, 0x302, 0x303};
// The same with a flower for the last east.
const std::vector<int> kFlower = {0x001, 0x011, 0x021, 0x111, 0x121, 0x131, 0x241,
                                  0x242, 0x251, 0x261, 0x271, 0x301, 0x302, 0x501};
// Nothing near a win.
const std::vector<int> kScattered = {0x001, 0x041, 0x081, 0x111, 0x151, 0x181, 0x201,
                                     0x241, 0x281, 0x301, 0x311, 0x321, 0x401, 0x411};
// Ready once the red dragon goes: waits on 6 or 9 dots.
const std::vector<int> kReady = {0x001, 0x011, 0x021, 0x111, 0x121, 0x131, 0x241,
                                 0x242, 0x261, 0x271, 0x301, 0x302, 0x303, 0x401};

struct Case
{
    const char* name;
    int kind;
    int rule34;
    const std::vector<int>* deal;
    int localDiscard; // 0: the local player keeps 14 tiles (own turn)
    int otherChair;   // the chair whose discard the request is about (-1: none)
    int otherCode;
    int ting;
    int flags;
    std::vector<std::string> calls; // what the frame sees, in order
    std::vector<int> sent;          // body words of the one message sent, empty: none
};

std::vector<int> Words(const std::vector<BYTE>& bytes)
{
    std::vector<int> w(bytes.size() / 4);
    memcpy(w.data(), bytes.data(), w.size() * 4);
    return w;
}

} // namespace

TEST(RequestTable, FlagsHandAndReadyState)
{
    const Case cases[] = {
        {"flower answered at once",
         3,
         0,
         &kFlower,
         0,
         -1,
         0,
         0,
         REQ_OWN_TURN | REQ_FLOWER,
         {"SendMsg(0xB015, 12, 0)"},
         {0, 7, 0x501}},
        {"own turn, nothing to choose",
         3,
         0,
         &kWinning,
         0,
         -1,
         0,
         0,
         REQ_OWN_TURN,
         {"FlashIfInactive"},
         {}},
        {"own turn while ready discards the drawn tile",
         3,
         0,
         &kReady,
         0,
         -1,
         0,
         1,
         REQ_OWN_TURN,
         {"DiscardTile"},
         {}},
        {"self-drawn win while ready is claimed at once",
         3,
         0,
         &kWinning,
         0,
         -1,
         0,
         1,
         REQ_OWN_TURN | REQ_WIN,
         {"SendRequest(0xB01C, 508)"},
         {}},
        {"self-drawn win offered",
         3,
         0,
         &kWinning,
         0,
         -1,
         0,
         0,
         REQ_OWN_TURN | REQ_WIN,
         {"ShowButton(2, 1)", "FlashIfInactive"},
         {}},
        {"no chow or pong possible: pass",
         3,
         0,
         &kWinning,
         0x303,
         3,
         0x421,
         0,
         REQ_CHOW | REQ_PONG,
         {"SendRequest(0x8000B014, 12)"},
         {0, 7, 0}},
        {"chow of the left player's discard",
         3,
         0,
         &kWinning,
         0x303,
         3,
         0x281,
         0,
         REQ_CHOW | REQ_PONG,
         {"ShowClaimChoices", "FlashIfInactive"},
         {}},
        {"chow refused from the player opposite: pass",
         3,
         0,
         &kReady,
         0x401,
         2,
         0x281,
         0,
         REQ_CHOW,
         {"SendRequest(0x8000B014, 12)"},
         {0, 7, 0}},
        {"ready offered with the rule bit",
         3,
         0x2,
         &kReady,
         0,
         -1,
         0,
         0,
         REQ_OWN_TURN | REQ_READY,
         {"ShowButton(3, 1)", "ShowButton(1, 0)", "FlashIfInactive"},
         {}},
        {"ready never offered in kind 1 without the rule bit",
         1,
         0,
         &kReady,
         0,
         -1,
         0,
         0,
         REQ_OWN_TURN | REQ_READY,
         {"FlashIfInactive"},
         {}},
        {"ready offered without the rule bit in kind 3",
         3,
         0,
         &kReady,
         0,
         -1,
         0,
         0,
         REQ_OWN_TURN | REQ_READY,
         {"ShowButton(3, 1)", "ShowButton(1, 0)", "FlashIfInactive"},
         {}},
        {"a hand that is not ready is not offered the declaration",
         3,
         0x2,
         &kScattered,
         0,
         -1,
         0,
         0,
         REQ_OWN_TURN | REQ_READY,
         {"FlashIfInactive"},
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClientTable t;
        t.Open(c.kind);
        t.game->OnGameRule(RuleMsg(c.rule34).data());
        t.Seat();
        t.NewHand();
        t.Deal(*c.deal);
        if (c.localDiscard)
            ASSERT_TRUE(t.game->PlayerDiscardTile(Msg(0xB016, {0, 0, 0, c.localDiscard}).data()));
        if (c.otherChair >= 0)
        {
            ASSERT_TRUE(t.game->PlayerDrawTile(Msg(0xB017, {c.otherChair, 0, 1, 0, 0}).data()));
            ASSERT_TRUE(
                t.game->PlayerDiscardTile(Msg(0xB016, {c.otherChair, 0, 0, c.otherCode}).data()));
        }
        t.game->Seat(0)->m_nTingState = c.ting;
        t.RunAnimations();
        t.frame.Clear();
        EXPECT_EQ(0, t.game->OnRequest(Msg(0xB014, {0, 7, c.flags}).data()));
        std::vector<std::string> calls;
        for (auto& call : t.frame.Calls())
            calls.push_back(call.message.empty() && call.name != "ShowButton" ? call.name
                                                                              : call.Describe());
        EXPECT_EQ(c.calls, calls);
        std::vector<CRecordingFrame::Call> sent;
        for (auto& call : t.frame.Calls())
            if (!call.message.empty())
                sent.push_back(call);
        if (!c.sent.empty())
        {
            ASSERT_EQ(1u, sent.size());
            EXPECT_EQ(c.sent, Words(CRecordingFrame::MessageBody(sent[0])));
        }
    }
}

// The automatic win claim: 508 bytes, the win record's words where the server reads them.
TEST(RequestTable, WinClaimLayout)
{
    ClientTable t;
    t.Open(3);
    t.Seat();
    t.NewHand();
    t.Deal(kWinning);
    t.game->Seat(0)->m_nTingState = 1;
    t.frame.Clear();
    t.game->OnRequest(Msg(0xB014, {0, 9, REQ_OWN_TURN | REQ_WIN}).data());
    ASSERT_EQ(1, t.frame.Count("SendRequest"));
    auto call = t.frame.Last("SendRequest");
    ASSERT_EQ(8u + 508u, call.message.size());
    std::vector<int> body = Words(CRecordingFrame::MessageBody(call));
    ASSERT_EQ(127u, body.size());
    const int32_t* W = reinterpret_cast<const int32_t*>(&t.game->m_WinInfo);
    EXPECT_EQ(0, body[0]);
    EXPECT_EQ(9, body[1]);
    EXPECT_EQ(0, body[2]); // self-drawn: from the local chair
    EXPECT_NE(0, body[3]);
    EXPECT_EQ(W[40], body[4]);
    EXPECT_EQ(W[161], body[5]);
    EXPECT_EQ(W[190], body[6]);
    EXPECT_EQ(0, memcmp(&body[7], &W[41], 78 * 4));
    EXPECT_EQ(0, memcmp(&body[85], &W[119], 42 * 4));
    ASSERT_EQ(1u, t.game->m_PassedWins.size());
    EXPECT_EQ(1, t.game->m_PassedWins[0].nSelfDrawn);
}

// A win let pass on a discarded face is not offered again on a later discard of that face in
// the same hand; drawing that face still wins.
TEST(RequestTable, PassedWinNotOfferedAgainOnADiscard)
{
    ClientTable t;
    t.Open(3);
    t.Seat();
    t.NewHand();
    t.Deal(kReady);
    ASSERT_TRUE(t.game->PlayerDiscardTile(Msg(0xB016, {0, 0, 0, 0x401}).data()));
    ASSERT_TRUE(t.game->PlayerDrawTile(Msg(0xB017, {1, 0, 1, 0, 0}).data()));
    ASSERT_TRUE(t.game->PlayerDiscardTile(Msg(0xB016, {1, 0, 0, 0x251}).data()));
    t.frame.Clear();
    t.game->OnRequest(Msg(0xB014, {0, 1, REQ_WIN | REQ_CHOW}).data());
    EXPECT_EQ(JUDGE_YES, t.game->m_nWinResult);
    EXPECT_EQ(
        std::vector<std::string>({"ShowButton(2, 1)", "ShowButton(1, 1)", "FlashIfInactive()"}),
        t.frame.Texts());
    t.game->ResetClaimState(); // the player passes

    ASSERT_TRUE(t.game->PlayerDrawTile(Msg(0xB017, {2, 0, 1, 0, 0}).data()));
    ASSERT_TRUE(t.game->PlayerDiscardTile(Msg(0xB016, {2, 0, 0, 0x252}).data()));
    t.frame.Clear();
    t.game->OnRequest(Msg(0xB014, {0, 2, REQ_WIN | REQ_PONG}).data());
    EXPECT_EQ(JUDGE_NONE, t.game->m_nWinResult);
    EXPECT_EQ(0, t.frame.Count("ShowButton"));
    EXPECT_EQ(1, t.frame.Count("SendRequest")); // nothing left to choose: pass

    ASSERT_TRUE(t.game->PlayerDrawTile(Msg(0xB017, {3, 0, 1, 0, 0}).data()));
    ASSERT_TRUE(t.game->PlayerDiscardTile(Msg(0xB016, {3, 0, 0, 0x421}).data()));
    ASSERT_TRUE(t.game->PlayerDrawTile(Msg(0xB017, {0, 0, 1, 0, 0x253}).data()));
    t.frame.Clear();
    t.game->OnRequest(Msg(0xB014, {0, 3, REQ_OWN_TURN | REQ_WIN}).data());
    EXPECT_EQ(JUDGE_YES, t.game->m_nWinResult);
    EXPECT_EQ(std::vector<std::string>({"ShowButton(2, 1)", "FlashIfInactive()"}), t.frame.Texts());
}

// A claim judged without the tile it is about is "no claim", never a read of nothing.
TEST(RequestTable, ClaimWithoutItsTileJudgedNone)
{
    ClientTable t;
    t.Open(3);
    t.Seat();
    t.NewHand();
    t.Deal(kReady);
    ASSERT_TRUE(t.game->PlayerDiscardTile(Msg(0xB016, {0, 0, 0, 0x401}).data()));
    t.game->m_pCurDiscardTile = nullptr;
    t.frame.Clear();
    t.game->OnRequest(Msg(0xB014, {0, 5, REQ_WIN | REQ_CHOW | REQ_PONG}).data());
    EXPECT_EQ(JUDGE_NONE, t.game->m_nWinResult);
    EXPECT_EQ(0, t.game->m_nMeldOptionCount);
    EXPECT_EQ(std::vector<std::string>({"SendRequest(0x8000B014, 12)"}), t.frame.Texts());

    // Robbing a kong with no kong recorded.
    HandInfo hand;
    memset(&hand, 0, sizeof hand);
    t.game->m_dwRequestFlags = REQ_WIN;
    t.game->m_pLastKongTile = nullptr;
    t.game->FillWinCheckParam(&hand);
    WinClaimMessage claim;
    EXPECT_EQ(JUDGE_NONE, t.game->CalcWin(&hand, &claim));
}

// The ready command on the player's own turn: one judgement over every discard candidate of
// the hand, read back through the ting options.
TEST(RequestTable, SelfReadyListsEveryDiscard)
{
    ClientTable t;
    t.Open(3);
    t.Seat();
    t.NewHand();
    t.Deal(kReady);
    EXPECT_EQ(JUDGE_YES, t.game->CheckSelfReady());
    const TingInfoList* hints = nullptr;
    EXPECT_EQ(JUDGE_YES, t.game->GetTingOptions(&hints));
    ASSERT_TRUE(hints && !hints->empty());
    bool red = false;
    for (const TingInfo& h : *hints)
        if (h.nDiscard == 0x401 || TileSameFace(h.nDiscard, 0x401))
        {
            red = true;
            std::vector<int> faces;
            for (int i = 0; i < h.nCount; ++i)
                faces.push_back(h.faces[i][0] & 0xFF0);
            std::sort(faces.begin(), faces.end());
            EXPECT_EQ(std::vector<int>({0x250, 0x280}), faces);
        }
    EXPECT_TRUE(red);
}

// The claim options the ready mode counts: kongs on the own turn, a win on the own tile, the
// ready options; none for a scattered hand.
TEST(RequestTable, ClaimOptionsOfTheLocalHand)
{
    std::vector<int> fourEasts = kWinning;
    fourEasts[10] = 0x304; // the 9 dots gives way to the fourth east
    struct OptionsCase
    {
        const char* name;
        const std::vector<int>* deal;
        int kongs;
        bool wins;
    } cases[] = {{"complete hand", &kWinning, 0, true},
                 {"four easts", &fourEasts, 1, false},
                 {"scattered", &kScattered, 0, false}};
    for (const OptionsCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClientTable t;
        t.Open(3);
        t.Seat();
        t.NewHand();
        t.Deal(*c.deal);
        t.game->m_dwRequestFlags = REQ_OWN_TURN;
        EXPECT_EQ(c.kongs, t.game->GetGangOptions());
        EXPECT_EQ(c.wins, t.game->CheckSelfWin() == JUDGE_YES);
        t.game->CheckSelfReady();
        const TingInfoList* a = nullptr;
        const TingInfoList* b = nullptr;
        EXPECT_EQ(t.game->GetTingOptions(&a), t.game->GetChiOptions(&b));
        EXPECT_EQ(a, b);
    }
}

// A kong of the fourth tile of a concealed triplet while ready: taken at once when the hand
// stays ready and the player holds the kong permission; without the permission, or for a
// pong, nothing is offered and the pass goes out.
TEST(RequestTable, KongWhileReady)
{
    struct KongCase
    {
        const char* name;
        int permission;
        int flags;
        std::vector<std::string> calls;
    };
    const KongCase cases[] = {
        {"kong kept: the hand stays ready on 6 and 9 dots",
         1,
         REQ_KONG | REQ_PONG,
         {"ShowClaimChoices", "OnClaimChoice"}},
        {"no kong permission: pass", 0, REQ_KONG | REQ_PONG, {"SendRequest(0x8000B014, 12)"}},
        {"a pong while ready is never offered", 1, REQ_PONG, {"SendRequest(0x8000B014, 12)"}},
    };
    for (const KongCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClientTable t;
        t.Open(3);
        t.Seat();
        t.NewHand();
        t.Deal(kReady);
        ASSERT_TRUE(t.game->PlayerDiscardTile(Msg(0xB016, {0, 0, 0, 0x401}).data()));
        ASSERT_TRUE(t.game->PlayerDrawTile(Msg(0xB017, {3, 0, 1, 0, 0}).data()));
        ASSERT_TRUE(t.game->PlayerDiscardTile(Msg(0xB016, {3, 0, 0, 0x304}).data()));
        CMahjongClientPlayer* me = t.game->Seat(0);
        me->m_nTingState = 1;
        me->m_nKongPermission = c.permission;
        t.RunAnimations();
        t.frame.Clear();
        EXPECT_EQ(0, t.game->OnRequest(Msg(0xB014, {0, 7, c.flags}).data()));
        std::vector<std::string> calls;
        for (auto& call : t.frame.Calls())
            calls.push_back(call.message.empty() ? call.name : call.Describe());
        EXPECT_EQ(c.calls, calls);
        if (c.calls.size() == 2)
            EXPECT_EQ(0, t.frame.Last("OnClaimChoice").args[0]);
    }
}
