// The real program, started the way the lobby starts it, against a scripted server that
// plays one fixed hand: what the client sends, in order and byte for byte, is checked against
// the server's transcript. The client plays in automatic play (shell/AutoPlay.h), which
// answers through the frame's own input path.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "../net/ScriptedServer.h"
#include "../shell/ShellTestSupport.h"
#include "E2eSupport.h"

using namespace e2e;

namespace
{

// The client (chair 0, the banker) holds a hand that waits on 5 bamboo once its east wind
// is gone; chair 1 then discards 5 bamboo and the client wins on it.
const std::vector<int> kHand = {0x001, 0x011, 0x021, 0x031, 0x041, 0x051, 0x061,
                                0x071, 0x081, 0x201, 0x211, 0x221, 0x141, 0x301};
const int kEast = 0x301, kFive = 0x142;

// Chair 1 draws and discards 5 bamboo; the client is asked whether it wins (serial 3).
void SendDiscardToWinOn(ServerConn& c)
{
    c.Send(0xB017, Words({1, 0, 1, 0, 0}));
    c.Send(0xB014, Words({1, 2, 0x20}));
    c.Send(0xB016, Words({1, 2, 0, kFive}));
    c.Send(0xB014, Words({0, 3, 0x11})); // a win on the discard
}

// The win, the cartoons, the scores and the result; the client acknowledges the result.
void SendHandEnd(ServerConn& c, std::vector<int> hand)
{
    hand.push_back(kFive);
    std::vector<int32_t> reply = {0, 1, kFive, 0, (int32_t)hand.size(), 1000};
    reply.insert(reply.end(), hand.begin(), hand.end());
    c.Send(0x8000B01C, Words(reply), 1); // status 1: the win stands
    c.Send(0xB021, Words({17}));
    c.Send(0xB011, Words({0, 0, 1, 8}));
    c.Send(0xB011, Words({1, 0, 1, -8}));
    c.Send(0xB00B, Words({0}));
    std::string result(3636, '\0');
    int32_t scores[4] = {8, -8, 0, 0};
    memcpy(&result[8], scores, sizeof(scores));
    c.Send(0xB008, result);
}

// A whole hand from the deal to the result, for a client at chair 0.
std::function<void(ServerConn&)> WholeHand(bool onlooker)
{
    return [onlooker](ServerConn& c)
    {
        if (!ExpectLogin(c))
            return;
        SendSetUp(c, true);
        if (!onlooker && NextFromClient(c).id != 0xB003)
            return c.Error("no ready after the rule that asks for it");
        for (int chair = 0; chair < 4; ++chair)
            c.Send(0x8000B003, Words({chair, 0, 1, 0, 0, 0, 0, 0, 0, 0}), 1);
        SendNewHand(c, kHand);
        if (onlooker)
            c.Send(0xB021, Words({3}));
        else
        {
            if (NextFromClient(c).id != 0x8000B012)
                return c.Error("no answer to the deal");
            c.Send(0xB021, Words({3}));
        }
        c.Send(0xB014, Words({0, 1, 0x20}));
        if (!onlooker)
        {
            WireMsg d = NextFromClient(c);
            if (d.id != 0xB016)
                return c.Error("no discard on the client's turn");
            c.Send(0xB016, d.body);
        }
        else
            c.Send(0xB016, Words({0, 1, 0, kEast}));
        SendDiscardToWinOn(c);
        if (!onlooker && NextFromClient(c).id != 0xB01C)
            return c.Error("no win claim on the winning discard");
        std::vector<int> left(kHand.begin(), kHand.end() - 1);
        SendHandEnd(c, left);
        if (onlooker)
        {
            // An onlooker's table closes with the connection.
            WaitIdle(c, 4000);
            return;
        }
        if (NextFromClient(c).id != 0x8000B008)
            return c.Error("no acknowledgement of the result");
        // The client closes after its hand (automatic play for one hand).
        if (NextFromClient(c).id != 0x202)
            return c.Error("no leave after the hand");
        c.Send(0x80000202, Fixed("bye", 4), 1);
        c.WaitClosed();
    };
}

} // namespace

TEST(EndToEnd, WholeHandFromLoginToTheResultWithTheTranscriptAsOracle)
{
    ScriptedServer server(WholeHand(false));
    E2eRun run = RunClient(server.port(), "1", 1);
    ASSERT_TRUE(run.child.exited) << LogTail(run);
    EXPECT_TRUE(server.errors().empty()) << Joined(server.errors()) << run.child.log;
    EXPECT_EQ(0u, run.child.exitCode);

    std::vector<WireMsg> sent = ClientMessages(server);
    std::vector<Expected> oracle = {
        {0x200, ""},                             // login: checked below
        {0x208, ""},                             // ready for the table
        {0xB003, ""},                            // ready: its first word checked below
        {0x8000B012, Words({0}), true},          // the deal is shown
        {0xB016, Words({0, 1, 0, kEast}), true}, // discard: the lone east wind
        {0xB01C, ""},                            // the win claim: its words checked below
        {0x8000B008, Words({0, 0}), true},       // the result acknowledged
        {0x202, ""},                             // leave
    };
    ExpectTranscript(oracle, sent);
    ASSERT_EQ(oracle.size(), sent.size());
    EXPECT_EQ(0u, ReadU32(sent[2].body, 0)); // the ready's chair
    EXPECT_EQ(508u, sent[5].length);         // the win claim
    EXPECT_EQ(0u, ReadU32(sent[5].body, 0)); // chair
    EXPECT_EQ(3u, ReadU32(sent[5].body, 4)); // serial of the win request
    EXPECT_EQ(NoErrorLines(run.child.log), "");
    EXPECT_NE(std::string::npos, run.child.log.find("autoplay: hand 1 over"));
    EXPECT_TRUE(run.child.boxes.empty() || run.child.boxes.find("box:") != std::string::npos);
}

TEST(EndToEnd, OnlookerSendsNothing)
{
    ScriptedServer server(WholeHand(true));
    E2eRun run = RunClient(server.port(), "5", 1);
    ASSERT_TRUE(run.child.exited) << LogTail(run) << Joined(server.errors());
    EXPECT_TRUE(server.errors().empty()) << Joined(server.errors());
    // The onlooker logs in and says it is ready for the table; no game request leaves, not
    // even the answer to the deal or the acknowledgement of the result.
    std::vector<WireMsg> sent = ClientMessages(server);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(0x200u, sent[0].id);
    EXPECT_EQ(0x208u, sent[1].id);
    for (size_t i = 2; i < sent.size(); ++i)
        EXPECT_EQ(0x202u, sent[i].id) << "the onlooker sent 0x" << std::hex << sent[i].id;
    EXPECT_EQ(NoErrorLines(run.child.log), "");
}

// A client that joins the running hand again gets the table from the state message 0xB01D
// and the request it owes: it discards from the restored hand. Until that request comes (another
// chair thinks; here for longer than automatic play waits before it declares ready) it sends
// nothing: the table it was restored to offers no ready.
TEST(EndToEnd, ReconnectInTheMiddleOfAHandIsRestoredFromTheStateMessage)
{
    ScriptedServer server(
        [](ServerConn& c)
        {
            if (!ExpectLogin(c))
                return;
            SendSetUp(c, false);
            SendSeats(c);
            c.Send(0xB01D, StateBody(kHand, /*phase*/ 2, /*discards of chair 3*/ {0x331, 0x401}));
            // Messages are handled in order, and not while the restored player's question is
            // open: the settings query's answer says the state has been handled and answered.
            c.Send(0x23A, "");
            if (NextFromClient(c).id != 0x8000023A)
                return c.Error("no answer to the settings query");
            WaitIdle(c, 4000);
            c.Send(0xB014, Words({0, 41, 0x20}));
            WireMsg d = NextFromClient(c);
            if (d.id != 0xB016)
                return c.Error("no discard after the restore");
            c.Send(0xB016, d.body);
            // The table then goes away: the client closes with the connection.
        });
    // The restored player is asked whether the server should play for it: no.
    E2eRun run = RunClient(server.port(), "1", 0, 240000, IDCANCEL);
    ASSERT_TRUE(run.child.exited) << LogTail(run);
    EXPECT_TRUE(server.errors().empty()) << Joined(server.errors()) << run.child.log;
    std::vector<WireMsg> sent = ClientMessages(server);
    if (!sent.empty() && sent.back().id == 0x202)
        sent.pop_back(); // the close path may still say goodbye to a closed connection
    std::vector<Expected> oracle = {
        {0x200, ""},
        {0x208, ""},
        {0x8000023A, ""},
        {0xB016, Words({0, 41, 0, kEast}), true},
    };
    ExpectTranscript(oracle, sent);
    EXPECT_EQ(NoErrorLines(run.child.log), "");
    EXPECT_EQ(std::string::npos, run.child.log.find("asking the server for the table again"));
}

// A state message the client cannot use (a hand of 15 tiles) is dropped and logged, and the
// client goes on with the messages after it: it asks the server for nothing, and the settings
// query that follows is answered (messages are handled in order).
TEST(EndToEnd, ARefusedStateMessageIsDroppedAndTheTableGoesOn)
{
    std::vector<int> fifteen(kHand);
    fifteen.push_back(0x031);
    const std::string refused = StateBody(fifteen, /*phase*/ 2, {});
    ScriptedServer server(
        [&refused](ServerConn& c)
        {
            if (!ExpectLogin(c))
                return;
            SendSetUp(c, false);
            SendSeats(c);
            for (int i = 0; i < 3; ++i)
                c.Send(0xB01D, refused);
            c.Send(0x23A, "");
            for (;;)
            {
                WireMsg m = NextFromClient(c);
                if (m.id == 0)
                    return c.Error("the client went before answering the settings query");
                if (m.id == 0x8000023A)
                    break;
            }
            // The table then goes away: the client closes with the connection.
        });
    E2eRun run = RunClient(server.port(), "1", 0, 240000, IDCANCEL);
    ASSERT_TRUE(run.child.exited) << LogTail(run);
    EXPECT_TRUE(server.errors().empty()) << Joined(server.errors()) << LogTail(run);
    for (const WireMsg& m : ClientMessages(server))
        EXPECT_NE(0xB090u, m.id) << "the client asked for the table";
    EXPECT_NE(std::string::npos, run.child.log.find("dropped: state message refused"))
        << LogTail(run);
}
