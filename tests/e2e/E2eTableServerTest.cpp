// The real program against the local table server: twenty seeded hands (two games of ten) in
// automatic play (mouse input in every hand), no failure in the client's log, no refused
// client message, and the same zero-sum scores on both sides after every hand; and a player
// who never answers, for whom the turn clock passes the offers and hands the own turns to the
// server.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <deque>
#include <sstream>
#include <thread>

#include "E2eSupport.h"
#include "support/TestFiles.h"
#include "tools/tableserver/TableServer.h"

using namespace e2e;

namespace
{

std::string LinesWith(const std::string& log, const char* text)
{
    std::istringstream in(log);
    std::string line, out;
    while (std::getline(in, line))
        if (line.find(text) != std::string::npos)
            out += line + "\n";
    return out;
}

// The lines of the log before the first one with that text, and that line: what led to it.
std::string LeadUpTo(const std::string& log, const char* text, size_t lines = 60)
{
    std::istringstream in(log);
    std::deque<std::string> kept;
    std::string line, out;
    while (std::getline(in, line))
    {
        kept.push_back(line);
        if (kept.size() > lines)
            kept.pop_front();
        if (line.find(text) != std::string::npos)
        {
            for (const std::string& l : kept)
                out += l + "\n";
            return out;
        }
    }
    return out;
}

// The cumulative scores the client logged after each hand.
std::vector<std::vector<int>> ClientScores(const std::string& log)
{
    std::vector<std::vector<int>> rows;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line))
    {
        size_t at = line.find("autoplay: scores ");
        int s[4];
        if (at != std::string::npos && sscanf(line.c_str() + at, "autoplay: scores %d %d %d %d",
                                              &s[0], &s[1], &s[2], &s[3]) == 4)
            rows.push_back(std::vector<int>(s, s + 4));
    }
    return rows;
}

int CountLines(const std::string& text, const char* what)
{
    std::istringstream in(LinesWith(text, what));
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        ++n;
    return n;
}

// A message of the server's transcript: direction ('>' to the client, '<' from it), id, body.
struct Logged
{
    char dir;
    unsigned long id;
    std::vector<int> words;
};
std::vector<Logged> TranscriptMessages(const std::string& text)
{
    std::vector<Logged> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        Logged m;
        unsigned len = 0;
        if (line.size() < 2 || (line[0] != '<' && line[0] != '>') ||
            sscanf(line.c_str() + 1, " 0x%lX len %u", &m.id, &len) != 2)
            continue;
        m.dir = line[0];
        size_t colon = line.find(':');
        std::vector<unsigned> bytes;
        if (colon != std::string::npos)
        {
            std::istringstream hex(line.substr(colon + 1));
            std::string b;
            while (hex >> b && b != "...")
                bytes.push_back((unsigned)strtoul(b.c_str(), nullptr, 16));
        }
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
            m.words.push_back((int)(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 |
                                    bytes[i + 3] << 24));
        out.push_back(m);
    }
    return out;
}

const unsigned long kRequest = 0xB014, kPass = 0x8000B014, kTrustee = 0x21B;
const int kOwnTurnFlag = 0x20, kFlowerFlag = 0x40;

} // namespace

// The twenty seeded hands are two games of ten (seeds 2026 and 2027). ctest runs each as a
// program of its own beside the rest of the suite (test_e2e_hands_1 and test_e2e_hands_2, each
// on a display and a desktop of its own, with PEXA_E2E_GAME naming its game); test_e2e itself
// runs with PEXA_E2E_GAME=0 and leaves both to them. Without the variable both are played.
class SeededGame : public ::testing::TestWithParam<int>
{
};

TEST_P(SeededGame, TenHandsInAutomaticPlayAgainstTheTableServer)
{
    const int game = GetParam();
    char which[8] = "";
    if (GetEnvironmentVariableA("PEXA_E2E_GAME", which, sizeof(which)) > 0 && atoi(which) != game)
        GTEST_SKIP() << "game " << game << " is played by test_e2e_hands_" << game;
    // Some twenty seconds a hand under the 64-bit Wine; the emulated 32-bit Wine is many
    // times slower, so there the game is left to the 64-bit suite.
    char root[8];
    if (GetEnvironmentVariableA("PEXA_I386_ROOT", root, sizeof(root)) > 0)
        GTEST_SKIP() << "the seeded games run in the 64-bit suite; too slow under emulation";
    const int hands = 10;
    TableServerOptions opt;
    opt.seed = 2025 + game;
    opt.autoReady = true;
    opt.cipher = true;
    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    opt.transcriptPath = std::string(temp) + "e2e_tableserver_" + std::to_string(game) + ".txt";
    CTableServer server(opt);
    ASSERT_TRUE(server.Listen());
    std::thread t([&] { server.Run(); });
    // The pauses between the server's messages and automatic play's waits are shortened to a
    // quarter: messages then come while animations still run, as on a slow machine, and the
    // game takes a few minutes. The animations keep their speed, and a tile is still clicked
    // only once it stands still.
    SetEnvironmentVariableA("PEXA_TEST_PACE", "25");
    E2eRun run = RunClient(server.port(), "2", hands, 2400000);
    SetEnvironmentVariableA("PEXA_TEST_PACE", NULL);
    t.join();
    ASSERT_TRUE(run.child.exited) << LogTail(run);
    EXPECT_EQ(0u, run.child.exitCode);
    EXPECT_EQ(hands, server.handsPlayed());
    EXPECT_EQ(0, server.refusals()) << "see " << opt.transcriptPath;
    EXPECT_EQ(NoErrorLines(run.child.log), "");
    // The client's table never went astray: it never asked for the whole table again.
    EXPECT_EQ(LinesWith(run.child.log, "asking the server for the table again"), "");
    // Every answer was a person's input: the first click or right click on the hand, the
    // widget or the button answered the request (a click that no handler took would leave
    // it open and be tried again), and no pass had to go out without its button.
    EXPECT_NE(LinesWith(run.child.log, "autoplay: discard"), "");
    // A handler that is not there, or a click that falls into the hand's re-layout, leaves
    // the click unanswered: every answer is the first click.
    EXPECT_EQ(LinesWith(run.child.log, "answering again"), "")
        << LeadUpTo(run.child.log, "answering again");
    EXPECT_EQ(LinesWith(run.child.log, "sent directly"), "");
    EXPECT_EQ(LinesWith(run.child.log, "covers"), "");
    // The server never had to withdraw an offer or play a turn for the client.
    const std::string transcript = ReadFileText(opt.transcriptPath);
    EXPECT_EQ(LinesWith(transcript, "withdrawn"), "");
    EXPECT_EQ(LinesWith(transcript, "played for it"), "");
    // Each hand's own turns were answered by the client's discards (or its win or kong).
    int ownTurns = 0, discards = 0;
    for (const Logged& m : TranscriptMessages(transcript))
    {
        if (m.dir == '>' && m.id == kRequest && m.words.size() >= 3 && m.words[0] == 1 &&
            (m.words[2] & kOwnTurnFlag))
            ++ownTurns;
        if (m.dir == '<' && m.id == 0xB016)
            ++discards;
    }
    EXPECT_GT(ownTurns, hands);
    EXPECT_GT(discards, ownTurns / 2);

    // Server side: every hand sums to zero. Client side: the scores it shows after each hand
    // sum to zero and are the server's running totals.
    std::vector<std::vector<int>> seen = ClientScores(run.child.log);
    ASSERT_EQ((size_t)hands, seen.size());
    int totals[4] = {0, 0, 0, 0};
    for (int h = 0; h < hands; ++h)
    {
        const std::vector<int>& row = server.handScores()[h];
        EXPECT_EQ(0, row[0] + row[1] + row[2] + row[3]) << "hand " << h;
        for (int c = 0; c < 4; ++c)
            totals[c] += row[c];
        EXPECT_EQ(std::vector<int>(totals, totals + 4), seen[h]) << "hand " << h;
    }
    // A screenshot after each hand.
    WIN32_FIND_DATAA fd;
    int shots = 0;
    HANDLE f = FindFirstFileA((run.shots + "\\*.jpg").c_str(), &fd);
    if (f != INVALID_HANDLE_VALUE)
    {
        do
            ++shots;
        while (FindNextFileA(f, &fd));
        FindClose(f);
    }
    EXPECT_EQ(hands, shots);
    RemoveFolder(run.shots);
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, SeededGame, ::testing::Values(1, 2));

TEST(EndToEnd, APlayerWhoNeverAnswersIsAnsweredForByTheTurnClock)
{
    // The server gives each request a one-second clock; the client, left alone, lets it run
    // out every time: each claim offer ends in the pass, each own turn in the trustee request
    // that has the server play it.
    char root[8];
    const bool emulated = GetEnvironmentVariableA("PEXA_I386_ROOT", root, sizeof(root)) > 0;
    TableServerOptions opt;
    opt.seed = 7;
    opt.hands = 1;
    opt.autoReady = true;
    opt.turnSeconds = 1;
    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    opt.transcriptPath = std::string(temp) + "e2e_idle_tableserver.txt";
    CTableServer server(opt);
    ASSERT_TRUE(server.Listen());
    std::thread t([&] { server.Run(); });
    SetEnvironmentVariableA("PEXA_TEST_PACE", "25");
    SetEnvironmentVariableA("PEXA_AUTOPLAY_IDLE", "1");
    E2eRun run = RunClient(server.port(), "2", 1, emulated ? 1800000 : 600000);
    SetEnvironmentVariableA("PEXA_AUTOPLAY_IDLE", NULL);
    SetEnvironmentVariableA("PEXA_TEST_PACE", NULL);
    t.join();
    ASSERT_TRUE(run.child.exited) << LogTail(run);
    EXPECT_EQ(1, server.handsPlayed());
    EXPECT_EQ(0, server.refusals()) << "see " << opt.transcriptPath;
    EXPECT_EQ(NoErrorLines(run.child.log), "");

    // The transcript: every request to the client's chair (1) and what answered it.
    const std::string transcript = ReadFileText(opt.transcriptPath);
    EXPECT_EQ(LinesWith(transcript, "withdrawn"), "");
    int ownTurns = 0, offers = 0, trustee = 0, passes = 0, other = 0;
    for (const Logged& m : TranscriptMessages(transcript))
    {
        if (m.dir == '>' && m.id == kRequest && m.words.size() >= 4 && m.words[0] == 1)
        {
            EXPECT_EQ(1, m.words[3]) << "the clock's seconds travel with the request";
            if (m.words[2] & kOwnTurnFlag)
                ++ownTurns;
            else if (!(m.words[2] & kFlowerFlag))
                ++offers;
        }
        if (m.dir != '<')
            continue;
        if (m.id == kTrustee)
        {
            ++trustee;
            ASSERT_GE(m.words.size(), 1u);
            EXPECT_EQ(2, m.words[0]);
        }
        else if (m.id == kPass)
            ++passes;
        else if (m.id == 0xB016 || m.id == 0xB019 || m.id == 0xB01A || m.id == 0xB01B ||
                 m.id == 0xB01C || m.id == 0xB018)
            ++other;
    }
    EXPECT_GT(ownTurns, 0);
    EXPECT_EQ(ownTurns, trustee) << "each own turn ends in the trustee request";
    EXPECT_EQ(ownTurns, server.trusteeTurns());
    EXPECT_EQ(offers, passes) << "each claim offer ends in the pass";
    EXPECT_EQ(0, other) << "the client played nothing itself";
    // The clock, not the player, answered the own turns; offers the rules leave nothing to
    // choose in are passed at once by the game, the others when the clock runs out.
    EXPECT_EQ(ownTurns, CountLines(run.child.log, "time is up: the server plays the turn"));
    EXPECT_LE(CountLines(run.child.log, "time is up: pass"), passes);
    RemoveFolder(run.shots);
}
