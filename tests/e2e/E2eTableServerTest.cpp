// The real program against the local table server: twenty seeded hands (two games of ten) in
// automatic play (mouse input in every hand), no failure in the client's log, no refused
// client message, and the same zero-sum scores on both sides after every hand; and a player
// who never answers, for whom the turn clock passes the offers and hands the own turns to the
// server.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <sstream>
#include <thread>

#include "E2eSupport.h"
#include "support/ListLook.h"
#include "support/ScreenLook.h"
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
    // No turn clock: a clock that ran out on a loaded machine would answer for the client,
    // where every answer here must be the client's own click. For the same reason the server
    // waits long for a claim answer: the client takes a claim offer only once the animations
    // before it have played (their speed is the machine's), and a game at half its usual speed
    // on a busy machine had one offer withdrawn after the server's usual 20 s.
    opt.turnSeconds = 0;
    opt.claimTimeoutMs = 120000;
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

namespace
{
// The white text of one cell of the result window's players' table, as a mask of the pixels
// that are near white: the same mask on two rows is the same number.
std::vector<bool> CellInk(const screenlook::Shot& shot, RECT cell)
{
    std::vector<bool> ink;
    for (int y = cell.top; y < cell.bottom && y < shot.height; ++y)
        for (int x = cell.left; x < cell.right && x < shot.width; ++x)
        {
            COLORREF c = shot.At(x, y);
            ink.push_back(GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200);
        }
    return ink;
}

// Whether two cells show the same text: their masks agree but for the smoothed edges of the
// letters, which the rows' own shades of background move across the threshold.
bool SameText(const std::vector<bool>& a, const std::vector<bool>& b)
{
    if (a.size() != b.size())
        return false;
    size_t differ = 0, ink = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        differ += a[i] != b[i];
        ink += a[i] + b[i];
    }
    return differ * 4 <= ink / 2;
}

// The chairs that won the finished hands, in order (-1: a drawn hand), from the server's
// transcript.
std::vector<int> WinnersSoFar(const std::string& transcript)
{
    std::vector<int> out;
    std::istringstream in(transcript);
    std::string line;
    while (std::getline(in, line))
    {
        int chair;
        if (line.find(" wins on ") != std::string::npos &&
            sscanf(line.c_str(), "chair %d", &chair) == 1)
            out.push_back(chair);
        else if (line.find("wall exhausted") != std::string::npos)
            out.push_back(-1);
    }
    return out;
}

HWND g_chatList = NULL;
BOOL CALLBACK FindList(HWND w, LPARAM)
{
    char cls[64] = "";
    GetClassNameA(w, cls, sizeof(cls));
    if (!lstrcmpiA(cls, WC_LISTVIEWA) && IsWindowVisible(w))
    {
        g_chatList = w;
        return FALSE;
    }
    return TRUE;
}
} // namespace

// The result window as the player reads it after a win at the local table: the first number
// column (番数) shows the winner's fans on the winner's row and 0 on every other; and the chat
// pane's player list holds the four players at the table, all four in sight at once, each with
// the nickname and state the table's chat service tells (the launch record names it as the
// chat server), as the screen shows them. The real
// program plays without automatic play: it declares itself ready as the rule asks, and a
// one-second turn clock hands every request it lets run out to the server, so the result stays
// up for its countdown.
TEST(EndToEnd, TheResultWindowShowsTheFansOnTheWinnersRow)
{
    // Whole hands played by the turn clock: minutes under the 64-bit Wine, many times that
    // under the emulated 32-bit one, so there it is left to the 64-bit suite as the games are.
    char root[8];
    if (GetEnvironmentVariableA("PEXA_I386_ROOT", root, sizeof(root)) > 0)
        GTEST_SKIP() << "the result's rows are read in the 64-bit suite; too slow under emulation";
    TableServerOptions opt;
    opt.seed = 7;
    opt.hands = 3;
    opt.autoReady = true;
    opt.turnSeconds = 1;
    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    opt.transcriptPath = std::string(temp) + "e2e_result_tableserver.txt";
    CTableServer server(opt);
    ASSERT_TRUE(server.Listen());
    std::thread serving([&] { server.Run(); });
    RegisterStandInControls();
    ChildOptions o;
    o.args = LaunchArgs(server.port(), "2", "1");
    o.args[9] = "127.0.0.1";
    o.args[10] = std::to_string(server.chatPort());
    o.guardMs = 900000;
    std::atomic<bool> done{false};
    ChildRun child;
    std::thread running(
        [&]
        {
            child = RunProgram(o);
            done = true;
        });

    // Each shown result: once with a winner, its rows are read.
    int checked = -1, listed = -1, firstShown = -1, wholeRows = -1;
    bool listInside = false;
    size_t resultsSeen = 0;
    bool shown = false;
    std::string why;
    // The player list as it reads on the screen: the name, the nickname and the state of each
    // player at the table ("" once it reads so).
    const std::vector<std::vector<std::string>> players = {{"alice", "alice", "游戏中"},
                                                           {"bot0", "清风", "游戏中"},
                                                           {"bot2", "松涛", "游戏中"},
                                                           {"bot3", "竹影", "游戏中"}};
    std::string listReads = "no player list found";
    DWORD listReadAt = 0;
    auto finish = [&]
    {
        server.EndAfterHands(1);
        running.join();
        serving.join();
    };
    while (!done && checked < 0)
    {
        if (!listReads.empty() && GetTickCount() - listReadAt >= 1000)
        {
            listReadAt = GetTickCount();
            HWND table = FindWindowA(NULL, "霁岭麻将");
            g_chatList = NULL;
            if (table)
                EnumChildWindows(table, FindList, 0);
            if (g_chatList)
                listReads = screenlook::ListReadsRows(g_chatList, players);
        }
        HWND result = FindWindowA(NULL, "ResultWnd");
        bool now = result && IsWindowVisible(result);
        if (now && !shown)
        {
            ++resultsSeen;
            std::vector<int> winners = WinnersSoFar(ReadFileText(opt.transcriptPath));
            if (winners.size() >= resultsSeen && winners[resultsSeen - 1] >= 0)
            {
                const int winner = winners[resultsSeen - 1];
                // The players' table: rows from y 230, 5 pixels apart; the number column
                // after the name and the outcome, 116 wide. The small layout (the table's
                // 1024 x 743): rows 18 high after 116 and 102; the large one: 19, 136 and 116.
                auto readCells = [](const screenlook::Shot& shot)
                {
                    std::vector<std::vector<bool>> cells;
                    for (bool small : {true, false})
                    {
                        int rowH = small ? 18 : 19, x = 20 + (small ? 116 + 102 : 136 + 116);
                        cells.clear();
                        for (int row = 0; row < 4; ++row)
                        {
                            int y = 230 + row * (rowH + 5);
                            RECT cell = {x, y, x + 116, y + rowH};
                            std::vector<bool> ink = CellInk(shot, cell);
                            if (std::count(ink.begin(), ink.end(), true) > 0)
                                cells.push_back(ink);
                        }
                        if (cells.size() == 4)
                            break;
                    }
                    return cells;
                };
                // Read once the window has painted: two shots in a row that agree.
                std::vector<std::vector<bool>> cells, last;
                for (int tries = 0; tries < 100; ++tries)
                {
                    screenlook::Shot shot = screenlook::TakeShot(result);
                    cells = readCells(shot);
                    if (cells.size() == 4 && cells == last)
                    {
                        screenlook::SaveShot(shot, std::string(temp) + "e2e_result_rows.bmp");
                        break;
                    }
                    last = cells;
                    Sleep(100);
                }
                if (cells.size() != 4)
                {
                    finish();
                    FAIL() << "a row of the number column shows nothing";
                }
                for (int row = 0; row < 4; ++row)
                {
                    if (row == winner)
                        continue;
                    // Every other row shows 0, the same on each; the winner's row its fans.
                    for (int other = 0; other < 4; ++other)
                        if (other != winner && other != row)
                            EXPECT_TRUE(SameText(cells[other], cells[row]))
                                << "rows " << row << ", " << other;
                    EXPECT_FALSE(SameText(cells[winner], cells[row]))
                        << "the winner's row (" << winner << ") shows what row " << row << " shows";
                }
                checked = winner;
                // The game ends with this hand.
                server.EndAfterHands((int)resultsSeen);
                // The chat pane's player list, beside the table.
                HWND frame = GetWindow(result, GW_OWNER);
                g_chatList = NULL;
                if (frame)
                    EnumChildWindows(frame, FindList, 0);
                if (g_chatList)
                {
                    listed = (int)SendMessageA(g_chatList, LVM_GETITEMCOUNT, 0, 0);
                    // Every row in sight at once: the list shows its first row and has room
                    // for four whole rows, and the list itself lies inside the table's window.
                    firstShown = (int)SendMessageA(g_chatList, LVM_GETTOPINDEX, 0, 0);
                    wholeRows = (int)SendMessageA(g_chatList, LVM_GETCOUNTPERPAGE, 0, 0);
                    RECT list, table;
                    GetWindowRect(g_chatList, &list);
                    GetClientRect(frame, &table);
                    MapWindowPoints(frame, NULL, reinterpret_cast<POINT*>(&table), 2);
                    RECT both;
                    listInside = IntersectRect(&both, &list, &table) && EqualRect(&both, &list);
                }
            }
        }
        shown = now;
        Sleep(100);
    }
    // The server ends the game after the hand read; the program then closes.
    running.join();
    serving.join();
    ASSERT_TRUE(child.exited) << child.log.substr(child.log.size() > 6000 ? child.log.size() - 6000
                                                                          : 0);
    EXPECT_GE(checked, 0) << "no hand was won; results seen: " << resultsSeen;
    EXPECT_EQ(4, listed) << "the chat pane's player list";
    EXPECT_EQ("", listReads) << "the chat pane's player list as it reads";
    EXPECT_EQ(0, firstShown) << "the list shows its first player";
    EXPECT_GE(wholeRows, 4) << "the list has room for the table's four players at once";
    EXPECT_TRUE(listInside) << "the list lies inside the table's window";
    EXPECT_EQ(0, server.refusals()) << "see " << opt.transcriptPath;
}
