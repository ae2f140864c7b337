// A short hand played as the server's word arrays against the recording frame: after every
// message the model's state, the delays the frame was asked for and what was sent. Pictures
// are saved at the rule, the new hand, the deal, the pong and the win.
#include "ClientTestSupport.h"

#include <set>

using namespace clienttest;

namespace
{

// The local (banker) hand: 123 characters, 234 bamboo, 55 and 78 dots, east pair, red and
// green dragon. After the red and the green go and a discarded east is ponged, it waits on
// 6 or 9 dots.
const std::vector<int> kScriptedDeal = {0x001, 0x011, 0x021, 0x111, 0x121, 0x131, 0x241,
                                        0x242, 0x261, 0x271, 0x301, 0x302, 0x401, 0x411};

std::vector<std::string> Names(CRecordingFrame& f)
{
    std::vector<std::string> names;
    for (auto& c : f.Calls())
        names.push_back(c.name);
    return names;
}

int Discard(CMahJongClient* g, CRecordingFrame& f, int chair, int code)
{
    CMahJongTile* t = g->PlayerDiscardTile(Msg(0xB016, {chair, 0, 0, code}).data());
    if (!t)
        return 0;
    g->CountSeenTile(t);
    g->SetLastTile(chair, code, 0);
    return t->GetCode();
}

bool Draw(CMahJongClient* g, int chair, int code)
{
    return g->PlayerDrawTile(Msg(0xB017, {chair, 0, 1, 0, code}).data()) != nullptr;
}

} // namespace

TEST(ScriptedHand, RuleNewHandDealPongAndWin)
{
    ClientTable t;
    t.Open(3);
    t.CreateSurface();

    // Rule: model rule words and the engine's flags follow the message.
    t.game->OnGameRule(RuleMsg(0x2).data());
    EXPECT_EQ(0x2, t.game->GetRuleWord(34));
    EXPECT_EQ(0x2, t.game->m_nRule[6]);
    EXPECT_EQ(1, t.game->m_nRule[3]);
    EXPECT_EQ(0x2, t.game->m_pJudge->GetRuleFlags());
    EXPECT_FALSE(t.game->IsPlayAreaShown());
    t.Seat();
    t.Shot("rule");

    // Ready replies: the local one shows the play area and takes the display words.
    for (int c = 3; c >= 0; --c)
        t.game->OnReadyReply(Reply(0x8000B003, 0, {c, 0, 1, 0, 0, 5, 2, 0, 1, 0}).data());
    EXPECT_TRUE(t.game->IsPlayAreaShown());
    EXPECT_EQ(std::vector<int>({5, 2, 0, 1}),
              std::vector<int>(t.game->m_nDisplay, t.game->m_nDisplay + 4));
    EXPECT_EQ(0, t.game->m_nBanker);
    EXPECT_EQ(1, t.game->Seat(0)->m_nHandKnown);
    EXPECT_EQ(0, t.game->Seat(1)->m_nHandKnown);
    EXPECT_EQ(0, t.frame.Count("SendMsg"));

    // New hand: the shuffle and the push, the messages held for both.
    t.frame.Clear();
    t.game->ResetGameData();
    t.game->OnNewHand(Msg(0xB010, {0, 0, 18, 18, 18, 18}).data());
    ASSERT_EQ(1, t.frame.Count("DelayMessages"));
    CartoonTiming sh = t.theme.GetCartoonTiming(CARTOON_SHUFFLE);
    CartoonTiming pu = t.theme.GetCartoonTiming(CARTOON_PUSHTILE);
    EXPECT_EQ(sh.nInterval * sh.nLoop + pu.nInterval * pu.nLoop,
              t.frame.Last("DelayMessages").args[0]);
    EXPECT_EQ(2, t.view.GetCount()); // the push waits for the shuffle
    t.RunAnimations();
    EXPECT_EQ(144, t.WallCount());
    t.Shot("newhand");

    // The deal: 14 tiles for the banker, 13 for the others, the reply sent from the worker.
    t.frame.Clear();
    t.Deal(kScriptedDeal);
    EXPECT_EQ(14, t.game->Seat(0)->m_nHandCount);
    for (int c = 1; c < 4; ++c)
        EXPECT_EQ(13, t.game->Seat(c)->m_nHandCount) << c;
    EXPECT_EQ(144 - 53, t.WallCount());
    ASSERT_EQ(1, t.frame.Count("SendFromWorker"));
    auto reply = t.frame.Last("SendFromWorker");
    EXPECT_EQ(0x8000B012u, CRecordingFrame::MessageId(reply));
    EXPECT_EQ(std::vector<BYTE>({0, 0, 0, 0}), CRecordingFrame::MessageBody(reply));
    auto names = Names(t.frame);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ("SetSocketDispatch", names.front());
    EXPECT_EQ(0, t.frame.Calls("SetSocketDispatch").front().args[0]);
    EXPECT_EQ(1, t.frame.Calls("SetSocketDispatch").back().args[0]);
    EXPECT_EQ(16, t.frame.Count("PlaySound")); // three rounds and the last pass, 4 seats each
    std::vector<int> hand;
    for (int i = 0; i < 14; ++i)
        hand.push_back(t.game->Seat(0)->m_pHand[i]->GetCode());
    std::sort(hand.begin(), hand.end());
    EXPECT_EQ(kScriptedDeal, hand);
    t.Shot("deal");

    // Own turn with nothing to claim: the frame flashes, nothing is sent.
    t.frame.Clear();
    EXPECT_EQ(0, t.game->OnRequest(Msg(0xB014, {0, 1, REQ_OWN_TURN}).data()));
    EXPECT_EQ(std::vector<std::string>({"FlashIfInactive()"}), t.frame.Texts());
    EXPECT_EQ(1u, t.game->m_dwRequestSerial);
    ASSERT_EQ(0x401, Discard(t.game, t.frame, 0, 0x401));
    EXPECT_EQ(t.game->Seat(0)->GetView(), t.game->GetIndicatorView());

    // Another chair's request resets the claim state and is not answered.
    t.frame.Clear();
    EXPECT_EQ(1, t.game->OnRequest(Msg(0xB014, {1, 2, REQ_OWN_TURN}).data()));
    EXPECT_EQ(0u, t.game->m_dwRequestSerial);
    EXPECT_TRUE(t.frame.Texts().empty());
    ASSERT_TRUE(Draw(t.game, 1, 0));
    ASSERT_EQ(0x303, Discard(t.game, t.frame, 1, 0x303));

    // A pong of the east: one option offered, no answer yet.
    t.frame.Clear();
    EXPECT_EQ(0, t.game->OnRequest(Msg(0xB014, {0, 3, REQ_PONG}).data()));
    ASSERT_EQ(1, t.frame.Count("ShowClaimChoices"));
    EXPECT_EQ(1, t.game->m_nMeldOptionCount);
    EXPECT_EQ(MELD_PONG, t.game->m_MeldOptions[0].nType);
    EXPECT_EQ(0, t.frame.Count("SendRequest"));
    CMahJongTile* meld[4] = {};
    ASSERT_TRUE(t.game->PlayerPengTile(Msg(0xB01A, {0, 0, 0x303, 0x301, 0x303, 0x302}).data(),
                                       meld) != nullptr);
    t.RunAnimations();
    EXPECT_EQ(1, t.game->Seat(0)->m_nMeldCount);
    EXPECT_EQ(11, t.game->Seat(0)->m_nHandCount);
    // The seat's read accessors of a meld: its type and its tiles by position; nothing past
    // the melds or a meld's four places.
    CMahjongClientPlayer* me = t.game->Seat(0);
    EXPECT_EQ(MELD_PONG, me->GetMeldType(0));
    std::set<CMahJongTile*> placed = {me->GetMeldTile(0, 0), me->GetMeldTile(0, 1),
                                      me->GetMeldTile(0, 2)};
    EXPECT_EQ(std::set<CMahJongTile*>({meld[0], meld[1], meld[2]}), placed);
    EXPECT_EQ(nullptr, me->GetMeldTile(0, 3));
    for (int bad : {-1, 1, 4})
    {
        EXPECT_EQ(0, me->GetMeldType(bad)) << bad;
        EXPECT_EQ(nullptr, me->GetMeldTile(bad, 0)) << bad;
    }
    EXPECT_EQ(nullptr, me->GetMeldTile(0, 4));
    EXPECT_EQ(nullptr, me->GetMeldTile(0, -1));
    ASSERT_EQ(0x411, Discard(t.game, t.frame, 0, 0x411));
    t.RunAnimations();
    t.Shot("pong");

    // Chair 2 discards 6 dots: the win is offered with its pass button.
    ASSERT_TRUE(Draw(t.game, 2, 0));
    ASSERT_EQ(0x251, Discard(t.game, t.frame, 2, 0x251));
    t.frame.Clear();
    EXPECT_EQ(0, t.game->OnRequest(Msg(0xB014, {0, 4, REQ_WIN | REQ_CHOW | REQ_PONG}).data()));
    EXPECT_EQ(JUDGE_YES, t.game->m_nWinResult);
    EXPECT_EQ(
        std::vector<std::string>({"ShowButton(2, 1)", "ShowButton(1, 1)", "FlashIfInactive()"}),
        t.frame.Texts());

    // A win reply with status 0 (the claim does not win) lays the claimed hand open and holds
    // the messages for its time.
    t.frame.Clear();
    std::vector<int> win = {0,     2,     0x251, 0,     10,    3000,  0x001, 0x011,
                            0x021, 0x111, 0x121, 0x131, 0x241, 0x242, 0x261, 0x271};
    t.game->OnWinReply(Reply(0x8000B01C, 0, win).data());
    EXPECT_EQ(3, t.game->Seat(0)->m_nTingState);
    EXPECT_EQ(std::vector<std::string>({"DelayMessages(3000)", "Invalidate(0x40000000)"}),
              t.frame.Texts());
    int standUp = 0; // the entry that stands the winner's hand up again
    for (int i = 0; i < t.view.GetCount(); ++i)
        standUp += t.view.GetAt(i)->kind == ANIM_KIND_LAYOUT_AFTER_DRAW &&
                   t.view.GetAt(i)->extra == 0 && t.view.GetAt(i)->frameCount == 15;
    EXPECT_EQ(1, standUp);
    t.Shot("win");
    t.RunAnimations(200);
    EXPECT_EQ(0, t.view.GetCount());
}

// The win reply's status word: 0 answers a claim that does not win (the hand the server sends
// is laid open for a while); any other value is the win, which adds the winning tile to the
// winner's hand when it came from another player.
TEST(ScriptedHand, WinReplyStatusValues)
{
    for (int status : {0, 1})
    {
        SCOPED_TRACE(status);
        ClientTable t;
        t.Open(3);
        t.Seat();
        t.NewHand();
        t.Deal(kScriptedDeal);
        ASSERT_EQ(0x401, Discard(t.game, t.frame, 0, 0x401));
        ASSERT_TRUE(Draw(t.game, 1, 0));
        ASSERT_EQ(0x202, Discard(t.game, t.frame, 1, 0x202));
        const int before = t.game->Seat(2)->m_nHandCount;
        const int discards = t.game->Seat(1)->m_nDiscardCount;
        t.frame.Clear();
        std::vector<int> body = {2, 1, 0x202, 0, 13, 1000};
        const int shown[13] = {0x001, 0x011, 0x021, 0x111, 0x121, 0x131, 0x241,
                               0x242, 0x261, 0x271, 0x301, 0x302, 0x303};
        body.insert(body.end(), shown, shown + 13);
        t.game->OnWinReply(Reply(0x8000B01C, status, body).data());
        int open = 0;
        for (int i = 0; i < t.game->Seat(2)->m_nHandCount; ++i)
            open += t.game->Seat(2)->m_pHand[i]->GetCode() != 0;
        if (status == 0)
        {
            EXPECT_EQ(before, t.game->Seat(2)->m_nHandCount);
            EXPECT_EQ(13, open); // the faces the reply names
            EXPECT_EQ(0, t.game->Seat(2)->m_nHandKnown);
            EXPECT_EQ(3, t.game->Seat(2)->m_nTingState);
            EXPECT_EQ(1, t.frame.Count("DelayMessages"));
        }
        else
        {
            EXPECT_EQ(before + 1, t.game->Seat(2)->m_nHandCount);
            EXPECT_EQ(1, open); // only the winning tile is known
            // The tile moves: it leaves the giver's river, one tile object in one list.
            CMahJongTile* won = t.game->Seat(2)->m_pHand[t.game->Seat(2)->m_nHandCount - 1];
            EXPECT_EQ(0x202, won->GetCode());
            EXPECT_EQ(discards - 1, t.game->Seat(1)->m_nDiscardCount);
            for (int i = 0; i < t.game->Seat(1)->m_nDiscardCount; ++i)
                EXPECT_NE(won, t.game->Seat(1)->m_pDiscards[i]);
            EXPECT_EQ(0, t.frame.Count("DelayMessages"));
        }
    }
}

// The win takes the winning tile from the giver's river only when the river ends with it; two
// winners on one discard: the first gets the tile, the second nothing (no tile in two hands).
TEST(ScriptedHand, WinReplyTakesOnlyTheWinningDiscardAndOnlyOnce)
{
    ClientTable t;
    t.Open(3);
    t.Seat();
    t.NewHand();
    t.Deal(kScriptedDeal);
    ASSERT_EQ(0x401, Discard(t.game, t.frame, 0, 0x401));
    ASSERT_TRUE(Draw(t.game, 1, 0));
    ASSERT_EQ(0x202, Discard(t.game, t.frame, 1, 0x202));
    CMahjongClientPlayer* giver = t.game->Seat(1);
    const int discards = giver->m_nDiscardCount;
    auto win = [&](int winner, int code)
    { t.game->OnWinReply(Reply(0x8000B01C, 1, {winner, 1, code, 0, 0, 1000}).data()); };
    struct Case
    {
        const char* what;
        int winner, code;
        int giverDiscards, handGrows;
    };
    const Case cases[] = {
        {"a code that is not the last discard", 2, 0x203 + 0x010, discards, 0},
        {"the first winner", 2, 0x202, discards - 1, 1},
        {"a second winner on the same discard", 3, 0x202, discards - 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int before = t.game->Seat(c.winner)->m_nHandCount;
        win(c.winner, c.code);
        EXPECT_EQ(c.giverDiscards, giver->m_nDiscardCount);
        EXPECT_EQ(before + c.handGrows, t.game->Seat(c.winner)->m_nHandCount);
    }
    CMahjongClientPlayer* first = t.game->Seat(2);
    CMahJongTile* won = first->m_pHand[first->m_nHandCount - 1];
    EXPECT_EQ(0x202, won->GetCode());
    for (int i = 0; i < t.game->Seat(3)->m_nHandCount; ++i)
        EXPECT_NE(won, t.game->Seat(3)->m_pHand[i]);
}

// The several winners' variant (offered, no message leads to it): every winner's hand takes
// the winning tile, each a tile of its own; the given one leaves the giver's river, the others
// come from the wall. A giver who is the first winner gives nothing.
TEST(ScriptedHand, SeveralWinnersEachGetATileOfTheirOwn)
{
    struct Case
    {
        const char* what;
        std::vector<int> winners;
        int riverShrinks, wallShrinks;
    };
    const Case cases[] = {
        {"two winners", {2, 3}, 1, 1},
        {"three winners", {0, 2, 3}, 1, 2},
        {"the giver first", {1, 2}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ClientTable t;
        t.Open(3);
        t.Seat();
        t.NewHand();
        t.Deal(kScriptedDeal);
        ASSERT_EQ(0x401, Discard(t.game, t.frame, 0, 0x401));
        ASSERT_TRUE(Draw(t.game, 1, 0));
        ASSERT_EQ(0x202, Discard(t.game, t.frame, 1, 0x202));
        const int river = t.game->Seat(1)->m_nDiscardCount, wall = t.WallCount();
        std::vector<int> hands;
        for (int chair = 0; chair < 4; ++chair)
            hands.push_back(t.game->Seat(chair)->m_nHandCount);
        std::vector<int> body(11, 0);
        body[0] = (int)c.winners.size();
        for (size_t i = 0; i < c.winners.size(); ++i)
            body[1 + i] = c.winners[i];
        body[9] = 1; // the giver
        body[10] = 0x202;
        t.game->GiveWinningTile(Reply(0x8000B01C, 1, body).data());
        EXPECT_EQ(river - c.riverShrinks, t.game->Seat(1)->m_nDiscardCount);
        EXPECT_EQ(wall - c.wallShrinks, t.WallCount());
        std::vector<CMahJongTile*> won;
        for (int winner : c.winners)
        {
            CMahjongClientPlayer* p = t.game->Seat(winner);
            EXPECT_EQ(hands[winner] + c.riverShrinks, p->m_nHandCount) << winner;
            if (c.riverShrinks && p->m_nHandCount > 0)
            {
                won.push_back(p->m_pHand[p->m_nHandCount - 1]);
                EXPECT_EQ(0x202, won.back()->GetCode()) << winner;
            }
        }
        // No tile in two hands.
        for (size_t i = 0; i < won.size(); ++i)
            for (size_t j = i + 1; j < won.size(); ++j)
                EXPECT_NE(won[i], won[j]);
    }
}

// An onlooker's client answers nothing: not the deal, not a request.
TEST(ScriptedHand, OnlookerSendsNothing)
{
    ClientTable t(4, true);
    t.Open(3);
    EXPECT_TRUE(t.game->IsPlayAreaShown());
    t.Seat();
    t.NewHand();
    t.frame.Clear();
    t.Deal(std::vector<int>(kScriptedDeal.begin(), kScriptedDeal.end()));
    EXPECT_EQ(14, t.game->Seat(0)->m_nHandCount);
    EXPECT_EQ(1, t.game->OnRequest(Msg(0xB014, {0, 1, REQ_OWN_TURN | REQ_FLOWER}).data()));
    EXPECT_EQ(1, t.game->OnRequest(Msg(0xB014, {0, 2, REQ_CHOW | REQ_PONG}).data()));
    for (const char* send : {"SendMsg", "SendFromWorker", "SendRequest", "SendToServer"})
        EXPECT_EQ(0, t.frame.Count(send)) << send;
}

// Deal messages that do not fit are refused before anything changes.
TEST(ScriptedHand, BadDealRefused)
{
    ClientTable t;
    t.Open(3);
    t.Seat();
    t.NewHand();
    t.frame.Clear();
    std::vector<int> body = {0, 7, 25};
    for (int i = 0; i < 25; ++i)
        body.push_back(0x001);
    t.game->OnDeal(Msg(0xB012, body).data());
    std::vector<int> shortBody = Msg(0xB012, {0, 7, 13, 0x001}); // says 13, holds 1
    t.game->OnDeal(shortBody.data());
    t.game->OnDeal(Msg(0xB012, {9, 7, 0}).data()); // chair out of range
    t.game->WaitDeal();
    EXPECT_FALSE(t.game->IsDealing());
    EXPECT_TRUE(t.frame.Texts().empty());
    EXPECT_EQ(144, t.WallCount());
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(0, t.game->Seat(c)->m_nHandCount);
}

// A deal still running when the game object goes away is stopped and joined.
TEST(ScriptedHand, DealStoppedWithTheGame)
{
    ClientTable t;
    t.Open(3);
    t.Seat();
    t.NewHand();
    CMahJongClient::s_nDealStepMs = 125;
    std::vector<int> body = {0, 7, 14};
    body.insert(body.end(), kScriptedDeal.begin(), kScriptedDeal.end());
    t.game->OnDeal(Msg(0xB012, body).data());
    delete t.game;
    t.game = nullptr;
    EXPECT_EQ(0, t.frame.Count("SendFromWorker"));
    EXPECT_EQ(1, t.frame.Calls("SetSocketDispatch").back().args[0]);
}

// Handlers refuse short bodies and chairs out of range without touching the model.
TEST(ScriptedHand, ShortAndOutOfRangeMessagesIgnored)
{
    ClientTable t;
    t.Open(3);
    t.Seat();
    const int banker = t.game->m_nBanker;
    std::vector<int> rule = RuleMsg(0x2);
    rule[1] = 40; // far shorter than the 48 words read
    t.game->OnGameRule(rule.data());
    EXPECT_EQ(0, t.game->GetRuleWord(34));
    t.game->OnReadyReply(Reply(0x8000B003, 0, {7, 0, 1, 0, 0, 2, 0, 1, 0, 0}).data());
    t.game->OnReadyReply(Reply(0x8000B003, 0, {0, 0, 1}).data());
    EXPECT_FALSE(t.game->IsPlayAreaShown());
    t.game->OnSeatOrder(Msg(0xB005, {0, 1, 2, 3, 6, 0}).data());
    EXPECT_EQ(banker, t.game->m_nBanker);
    t.game->OnHandTiles(Reply(0x8000B007, 0, {0, 1, 15}).data());
    t.game->OnHandTiles(Reply(0x8000B007, 0, {5, 1, 1, 0x001}).data());
    EXPECT_EQ(0, t.game->Seat(0)->m_nHandCount);
    t.game->OnNewHand(Msg(0xB010, {0, 0, 18, 18, 18, 90}).data());
    EXPECT_EQ(0, t.view.GetCount());
    t.game->OnWinReply(Reply(0x8000B01C, 0, {0, 0, 0x001, 0, 30, 100}).data());
    EXPECT_EQ(0, t.game->Seat(0)->m_nTingState);
}

// The deal may come while the wall cartoon still runs (a slow machine, or shortened pauses):
// the wall is whole for the deal, and the rest of the cartoon puts no dealt tile back.
TEST(ScriptedHand, DealDuringTheWallCartoonKeepsTheDealtTilesOutOfTheWall)
{
    for (int ticksBefore : {0, 3})
    {
        ClientTable t;
        t.Open(3);
        t.CreateSurface();
        t.Seat();
        t.game->ResetGameData();
        t.game->OnNewHand(Msg(0xB010, {0, 0, 18, 18, 18, 18}).data());
        for (int i = 0; i < ticksBefore; ++i)
            t.view.Tick(31);
        ASSERT_GT(t.view.GetCount(), 0) << "the cartoon is still running";
        t.Deal(kScriptedDeal);
        t.RunAnimations();
        EXPECT_EQ(144 - 53, t.WallCount()) << ticksBefore;
        for (int c = 0; c < 4; ++c)
        {
            CMahjongClientPlayer* p = t.game->Seat(c);
            for (int k = 0; k < p->m_nHandCount; ++k)
                for (int i = 0; i < GAME_TILES; ++i)
                    ASSERT_NE(p->m_pHand[k], t.game->m_pWall[i])
                        << "chair " << c << " tile " << k << " is still in the wall";
        }
    }
}

// Game kind 6: the hun tiles come from the wall's tail with the faces the server names, fly
// to the hun box (each flight holds the messages back) and count as seen; a later single hun
// message makes the old second tile the first. A code that is no tile is refused.
TEST(ScriptedHand, HunTilesOfKindSixFlyToTheHunBox)
{
    ClientTable t;
    t.Open(6);
    t.CreateSurface();
    t.Seat();
    t.NewHand();
    t.Deal(kScriptedDeal);
    t.RunAnimations();
    CMahJongTile* tail0 = t.game->GetWallTile(FALSE, 0);
    CMahJongTile* tail1 = t.game->GetWallTile(FALSE, 1);
    ASSERT_TRUE(tail0 && tail1);
    const int seen = t.game->m_nSeen[CMahJongObj::GetKindIndex(0x251)];
    t.frame.Clear();
    t.game->OnHunTiles(Reply(0x8000B092, 0, {0x251, 0, 0, 0x261}).data());
    EXPECT_EQ(tail0, t.game->m_pHunTiles[0]);
    EXPECT_EQ(tail1, t.game->m_pHunTiles[1]);
    EXPECT_EQ(0x251, tail0->GetCode());
    EXPECT_EQ(0x261, tail1->GetCode());
    EXPECT_EQ(2, t.frame.Count("DelayMessages"));
    EXPECT_EQ(seen + 1, t.game->m_nSeen[CMahJongObj::GetKindIndex(0x251)]);
    t.RunAnimations();
    t.game->LayoutTiles();
    const RECT& box = t.theme.m_rcRoundWind;
    int x = 0, y = 0;
    static_cast<CMahjongClientTile*>(tail0)->GetPos(&x, &y);
    EXPECT_EQ(box.left + 58, x);
    EXPECT_EQ(box.bottom - 15, y);
    static_cast<CMahjongClientTile*>(tail1)->GetPos(&x, &y);
    EXPECT_EQ(box.left + 138, x);
    t.Shot("hun_box");

    CMahJongTile* next = t.game->GetWallTile(FALSE, 1);
    CMahJongTile* oldSecond = t.game->m_pHunTiles[1];
    t.frame.Clear();
    t.game->OnHunTile(Reply(0x8000B091, 0, {0x271}).data());
    EXPECT_EQ(oldSecond, t.game->m_pHunTiles[0]);
    EXPECT_EQ(next, t.game->m_pHunTiles[1]);
    EXPECT_EQ(0x271, next->GetCode());
    EXPECT_EQ(1, t.frame.Count("DelayMessages"));

    t.frame.Clear();
    t.game->OnHunTile(Reply(0x8000B091, 0, {0x999}).data());
    EXPECT_EQ(next, t.game->m_pHunTiles[1]);
    EXPECT_EQ(0, t.frame.Count("DelayMessages"));
}
