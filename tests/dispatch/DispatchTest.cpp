// The dispatcher's checks: every id of the table fed short, lying and out-of-range bodies,
// first against the checks alone, then through a real frame whose socket records every message
// it sends.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "DispatchFixture.h"
#include "shell/frame/FrameDispatch.h"
#include "support/HostileBody.h"
#include "support/LogCapture.h"
#include "table/MahjongClient.h"

using namespace dispatchtest;

namespace
{

std::vector<FrameRoute> Routes()
{
    int n = 0;
    const FrameRoute* r = GetFrameRoutes(&n);
    return std::vector<FrameRoute>(r, r + n);
}

// A body of n bytes: chairs 0 in the words the checks read as chairs, counts 0.
Wire Plain(const FrameRoute& route, DWORD n, DWORD status = 1)
{
    return MsgBytes(route.id, std::string(n, '\0'), status);
}

void SetWord(Wire* w, int k, int32_t v)
{
    const int at = (w->words[0] & MSG_REPLY_BIT) ? 3 : 2;
    w->words[at + k] = v;
}

} // namespace

TEST(DispatchTable, SortedAndEveryIdFound)
{
    const std::vector<FrameRoute> routes = Routes();
    ASSERT_EQ(66u, routes.size()); // 0x225 and 0x234 never reach the frame
    for (size_t i = 0; i < routes.size(); ++i)
    {
        if (i > 0)
        {
            EXPECT_LT(routes[i - 1].id, routes[i].id);
        }
        EXPECT_EQ(routes[i].id, FindFrameRoute(routes[i].id)->id);
    }
    for (DWORD unknown : {0u, 0x202u, 0x225u, 0x234u, 0xB003u, 0x8000B016u, 0xFFFFFFFFu})
        EXPECT_EQ(nullptr, FindFrameRoute(unknown)) << std::hex << unknown;
}

// Short bodies, chairs and seats out of range, counts that lie about the body, and what has
// to wait for the game object: every case refused by the checks alone.
TEST(DispatchChecks, ShortLyingAndOutOfRangeBodiesAreRefused)
{
    for (const FrameRoute& route : Routes())
    {
        SCOPED_TRACE(testing::Message() << std::hex << route.id);
        const DWORD full = std::max<DWORD>(route.minBody, 64);
        Wire ok = Plain(route, full);
        if (route.id == 0xB001)
        {
            SetWord(&ok, 0, 1);
            SetWord(&ok, 2, 4);
        }
        EXPECT_EQ(nullptr, CheckFrameMessage(route, ok.header(), 4, TRUE));
        if (route.minBody > 0)
        {
            Wire shortBody = Plain(route, route.minBody - 1);
            EXPECT_NE(nullptr, CheckFrameMessage(route, shortBody.header(), 4, TRUE));
        }
        if (route.checks & FMC_GAME)
        {
            EXPECT_NE(nullptr, CheckFrameMessage(route, ok.header(), 4, FALSE));
        }
        for (int word : {0, 1})
        {
            if (!(route.checks & (word == 0 ? FMC_CHAIR0 : FMC_CHAIR1)))
                continue;
            for (int32_t chair : {-1, 4, 0x7FFFFFFF})
            {
                Wire bad = ok;
                SetWord(&bad, word, chair);
                EXPECT_NE(nullptr, CheckFrameMessage(route, bad.header(), 4, TRUE)) << chair;
            }
            // With three players at the table chair 3 is out of range too.
            Wire three = ok;
            SetWord(&three, word, 3);
            EXPECT_NE(nullptr, CheckFrameMessage(route, three.header(), 3, TRUE));
        }
        if (route.checks & FMC_SEAT0)
        {
            Wire bad = ok;
            SetWord(&bad, 0, 8);
            EXPECT_NE(nullptr, CheckFrameMessage(route, bad.header(), 4, TRUE));
        }
    }

    struct Case
    {
        const char* what;
        DWORD id;
        std::vector<int32_t> body;
        DWORD status;
    } cases[] = {
        {"game kind 0", 0xB001, {0, 0, 4, 0x7F, 0, 2, 3, 1}, 0},
        {"five players", 0xB001, {1, 0, 5, 0x7F, 0, 2, 3, 1}, 0},
        {"five user records", 0xB066,
         []
         {
             std::vector<int32_t> b(1 + 16 * 5, 0);
             b[0] = 5;
             return b;
         }(),
         0},
        {"two records claimed, one sent", 0xB066,
         []
         {
             std::vector<int32_t> b(1 + 16, 0);
             b[0] = 2;
             return b;
         }(),
         0},
        {"record chair 4", 0xB066,
         []
         {
             std::vector<int32_t> b(1 + 16, 0);
             b[0] = 1;
             b[16] = 4;
             return b;
         }(),
         0},
        {"negative record count", 0xB066, {-1}, 0},
        {"fifteen changed tiles", 0xB060, std::vector<int32_t>(1 + 30, 0), 0},
        {"changed tiles past the body", 0xB060, {3, 0x101, 0x102, 0x103}, 0},
        {"score items past the body", 0xB011, {0, 0, 4, 10}, 0},
        {"delay event without its time", 0xB021, {13}, 0},
        {"seat 8 in the seat change", 0x800001AB, {8, 0}, 1},
    };
    for (Case& c : cases)
    {
        Wire w = Msg(c.id, c.body, c.status);
        if (c.id == 0xB060 && c.body.size() == 31)
            w.words[2] = 15;
        EXPECT_NE(nullptr, CheckFrameMessage(*FindFrameRoute(c.id), w.header(), 4, TRUE)) << c.what;
    }
    // The same messages told truthfully pass.
    EXPECT_EQ(nullptr, CheckFrameMessage(*FindFrameRoute(0xB060),
                                         Msg(0xB060, {1, 0x101, 0x102}).header(), 4, TRUE));
    EXPECT_EQ(nullptr, CheckFrameMessage(*FindFrameRoute(0x800001AB),
                                         Msg(0x800001AB, {8, 0}, 0).header(), 4, TRUE))
        << "a refused seat change names no seat";
}

// Every id through the frame: a short body, chairs out of range and a random body. Nothing
// crashes, every refusal is logged, and a refusal sends nothing.
TEST_F(DispatchFrameTest, EveryIdRefusesBadBodiesAndSendsNothing)
{
    SetUpTable(0);
    ASSERT_NE(nullptr, frame->GetMahJongObj());
    TakeSent();
    LogCapture log;
    for (const FrameRoute& route : Routes())
    {
        SCOPED_TRACE(testing::Message() << std::hex << route.id);
        std::vector<Wire> bad;
        if (route.minBody > 0)
            bad.push_back(Plain(route, route.minBody - 1));
        for (int word : {0, 1})
            if (route.checks & (word == 0 ? FMC_CHAIR0 : FMC_CHAIR1))
                for (int32_t chair : {-1, 4})
                {
                    Wire w = Plain(route, std::max<DWORD>(route.minBody, 64));
                    SetWord(&w, word, chair);
                    bad.push_back(w);
                }
        for (Wire& w : bad)
        {
            const int refused = frame->m_nRefused;
            Dispatch(w);
            EXPECT_EQ(refused + 1, frame->m_nRefused);
            EXPECT_TRUE(TakeSentIds().empty());
        }
    }
    EXPECT_TRUE(log.Contains("【CMainFrame::DispatchMsg】0x0000B016 (15 bytes) dropped"));

    // Random bodies of the least length and a little more: whatever the handlers make of
    // them, nothing crashes and only answers the protocol knows go out. Left out: the table
    // dialog (modal), the bean shortage (it leaves), a new game and the fan table (a file).
    std::mt19937 rng(20261214);
    const std::set<DWORD> answers = {0x8000B008, 0x8000023A, 0xB003, 0x8000B014,
                                     0xB015, 0xB0A2,     0x8000B012, 0xB01C, 0xB016,
                                     0xB019, 0xB01A,     0xB01B,     0xB018, 0x8000B01C,
                                     0xB0A1, 0x21A,      0x219,      0xB00A, 0x1AB};
    for (int round = 0; round < 3; ++round)
        for (const FrameRoute& route : Routes())
        {
            if (route.id == 0x241 || route.id == 0x23B || route.id == 0xB001 || route.id == 0xB004)
                continue;
            SCOPED_TRACE(testing::Message() << std::hex << route.id << " round " << round);
            const std::string body = RandomHostileBody(rng, route.minBody);
            Dispatch(MsgBytes(route.id, body, rng() % 3));
            RunAnimations();
            if (CMahJongClient* game = frame->GetMahJongObj())
                game->WaitDeal();
            for (DWORD id : TakeSentIds())
                EXPECT_TRUE(answers.count(id)) << std::hex << id;
        }
    EXPECT_TRUE(::IsWindow(frame->m_hWnd));
}

TEST_F(DispatchFrameTest, GameMessagesBeforeTheGameAreDroppedAndUnknownIdsIgnored)
{
    LogCapture log;
    frame->m_nIdleSeconds = 9;
    Dispatch(Msg(0xB017, {0, 0, 1, 0, 0x101}));
    EXPECT_EQ(0, frame->m_nIdleSeconds);
    EXPECT_EQ(1, frame->m_nRefused);
    EXPECT_TRUE(log.Contains("no game yet"));
    // No game object: nothing to resynchronise, nothing sent.
    EXPECT_TRUE(TakeSentIds().empty());

    frame->m_nIdleSeconds = 9;
    Dispatch(Msg(0xB0FF, {1, 2, 3}));
    Dispatch(Msg(0x80000202, {0}, 1));
    EXPECT_EQ(0, frame->m_nIdleSeconds);
    EXPECT_EQ(1, frame->m_nRefused);
    EXPECT_TRUE(TakeSentIds().empty());
}
