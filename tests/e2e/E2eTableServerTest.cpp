// The real program in automatic play against the local table server: twenty seeded hands, no
// failure in the client's log, no refused client message, and the same zero-sum scores on
// both sides after every hand.
#include <gtest/gtest.h>

#include <stdio.h>

#include <sstream>
#include <thread>

#include "E2eSupport.h"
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

} // namespace

TEST(EndToEnd, TwentySeededHandsInAutomaticPlayAgainstTheTableServer)
{
    // Some thirty seconds a hand under the 64-bit Wine; the emulated 32-bit Wine is many
    // times slower, so there the game is left to the 64-bit suite.
    char root[8];
    if (GetEnvironmentVariableA("PEXA_I386_ROOT", root, sizeof(root)) > 0)
        GTEST_SKIP() << "twenty hands run in the 64-bit suite; too slow under emulation";
    const int hands = 20;
    TableServerOptions opt;
    opt.seed = 2026;
    opt.autoReady = true;
    opt.cipher = true;
    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    opt.transcriptPath = std::string(temp) + "e2e_tableserver.txt";
    CTableServer server(opt);
    ASSERT_TRUE(server.Listen());
    std::thread t([&] { server.Run(); });
    // The pauses between the server's messages are shortened to a quarter: messages then come
    // while animations still run, as on a slow machine, and the game takes a few minutes.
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
