// Closing the table as a player does, with the window's close button (the system command
// SC_CLOSE posted to the real frame of PEXA.exe): what the program asks before it leaves in
// each state of the table, and a connection the server drops in the middle of a hand, after
// the player chose to stay or while the question is still open. The server waits on what the
// program shows (its clock, its dialogs, its frame enabled again), never on a guessed pause.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../net/ScriptedServer.h"
#include "ShellTestSupport.h"
#include "support/TestFiles.h"

namespace
{

const char kAskInHand[] = "dialog: message: 游戏正在进行中";
const char kTimedPrompt[] = "dialog: timed prompt: ";
const char kLostNotice[] = "dialog: message: 与游戏服务器的连接已断开。";
// Only keeps a broken case from hanging: every wait below ends on what the program does.
const DWORD kGuardMs = 60000;

std::string Words(std::initializer_list<int32_t> words)
{
    std::string s;
    for (int32_t w : words)
        s += U32((DWORD)w);
    return s;
}

using Read = ServerConn::Read;

// Reads for that long; false when the client closed the connection.
bool Drain(ServerConn& c, DWORD ms)
{
    return c.ReadFor(ms) != Read::Closed;
}

// Reads what the client sends until the program shows what `shown` looks for; false when the
// client closed the connection or the guard passed first.
bool WaitFor(ServerConn& c, const std::function<bool()>& shown)
{
    const DWORD start = GetTickCount();
    while (!shown())
    {
        if (GetTickCount() - start > kGuardMs || c.ReadFor(50) == Read::Closed)
            return false;
    }
    return true;
}

// A line of the program's dialog log (the test seams write it when a dialog shows).
bool DialogLogged(const char* line)
{
    char path[MAX_PATH] = "";
    if (!GetEnvironmentVariableA("PEXA_TEST_BOXLOG", path, sizeof path))
        return false;
    return ReadFileText(path).find(line) != std::string::npos;
}

// The table's clock, a child window of the frame, is shown.
bool ClockShown(HWND frame)
{
    HWND clock = FindWindowExA(frame, NULL, NULL, "CtrlTimer");
    return clock && IsWindowVisible(clock);
}

// The table of four players, with the chairs' ready flags of the game rule message.
void SendTable(ServerConn& c, const int ready[4], int tableMode)
{
    c.Send(0xB001, Words({3, 0, 4, 0x7F, 0, 2, 3, 0}));
    std::string users = U32(4);
    for (int chair = 0; chair < 4; ++chair)
    {
        std::string name = chair == 0 ? "alice" : "bot" + std::to_string(chair);
        users += Fixed(name, 20) + Fixed(name, 20) + Words({chair, 0, 1000, 0, 0, chair});
    }
    c.Send(0xB066, users);
    c.Send(0xB021, Words({16}));
    std::string rule(184, '\0');
    for (int chair = 0; chair < 4; ++chair)
        memcpy(&rule[(41 + chair) * 4], &ready[chair], 4);
    c.Send(0xB002, rule);
    c.Send(0xB021, Words({tableMode}));
}

enum class Table
{
    None,         // logged in, no game yet
    BetweenHands, // one chair not ready
    InHand,       // every chair ready
    ServerTerms,  // in a hand, leaving under the server's terms (trustee allowed)
};

// When the server drops the connection of a player who stays at the table.
enum class Drop
{
    Never,       // the player leaves
    AfterAnswer, // the player answered the question (stay), then the connection drops
    WhileAsked,  // the question is still open (the player has not answered) when it drops
};

struct CloseCase
{
    const char* name;
    Table table;
    int answer;        // what the user presses in a dialog (0: leaves a question open)
    const char* asked; // the dialog shown (NULL: none)
    bool leaves;       // the leave 0x202 goes out after the close button
    bool trusteeQuit;  // 0x21A goes out before it
    Drop drop;
};

std::function<void(ServerConn&)> CloseScript(const CloseCase& k)
{
    return [k](ServerConn& c)
    {
        c.Expect(0x200);
        c.Send(0x80000200, LoginReply(4), 1);
        c.Expect(0x208);
        const int notReady[4] = {1, 1, 1, 0}, allReady[4] = {1, 1, 1, 1};
        switch (k.table)
        {
        case Table::None: break;
        case Table::BetweenHands: SendTable(c, notReady, 0); break;
        case Table::InHand: SendTable(c, allReady, 2); break;
        case Table::ServerTerms:
            // The terms first: the table mode that starts the hand holds back what follows
            // it for two seconds.
            c.Send(0x8000021C, std::string(), 1); // trustee play allowed
            c.Send(0xB009, Words({1, 1}));
            SendTable(c, allReady, 2);
            break;
        }
        HWND frame = FindTableFrame(10000);
        if (!frame)
            return c.Error("no table frame on the display");
        if (k.table == Table::InHand || k.table == Table::ServerTerms)
        {
            // Another player's turn with its clock: once the clock shows, the client has
            // handled the whole table before it (messages are handled in order, after the
            // hold that the hand's start makes).
            c.Send(0xB014, Words({2, 1, 0, 30}));
            if (!WaitFor(c, [frame] { return ClockShown(frame); }))
                return c.Error("the table's clock never showed");
        }
        else if (!Drain(c, 1500))
            return c.Error("the client went away before the close button");
        PostMessageA(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
        if (k.trusteeQuit)
        {
            // The player leaves the table to the trustee: the server confirms the quit and
            // the client closes its connection itself, with no leave of its own.
            if (c.ReadFor(kGuardMs, 0x21A) != Read::Seen)
                return c.Error("no trustee quit after the timed prompt");
            c.Send(0x8000021A, Fixed("alice", 20), 1);
            if (c.ReadFor(kGuardMs) != Read::Closed)
                return c.Error("the client stayed after its trustee quit");
            return;
        }
        if (k.leaves)
        {
            if (c.ReadFor(kGuardMs) != Read::Closed)
                return c.Error("the client did not close its connection");
            return;
        }
        // The player stays: the server then drops the connection in the middle of the hand,
        // and the window must close by itself.
        if (k.drop == Drop::AfterAnswer)
        {
            // The question has shown and been answered: its loop has given the frame back.
            const std::string line = k.asked ? k.asked : "";
            if (!WaitFor(c, [&line] { return DialogLogged(line.c_str()); }))
                return c.Error("the question was not shown");
            if (!WaitFor(c, [frame] { return IsWindowEnabled(frame) != FALSE; }))
                return c.Error("the question was not answered");
        }
        // Otherwise at once: the close button comes first in the program's queue, so the lost
        // connection reaches it while the question is open.
        closesocket(c.socket());
    };
}

std::vector<DWORD> SentIds(ScriptedServer& server)
{
    std::vector<DWORD> ids;
    for (const WireMsg& m : server.transcript())
        if (m.id != 0x201)
            ids.push_back(m.id);
    return ids;
}

int Count(const std::string& text, const char* what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

bool HasId(const std::vector<DWORD>& ids, DWORD id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void RunCloseCases(const std::vector<CloseCase>& cases)
{
    RegisterStandInControls();
    for (const CloseCase& k : cases)
    {
        SCOPED_TRACE(k.name);
        ScriptedServer server(CloseScript(k));
        ChildOptions o;
        o.args = LaunchArgs(server.port(), "1", "1");
        o.boxAnswer = k.answer;
        ChildRun run = RunProgram(o);
        ASSERT_TRUE(run.exited) << run.log;
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_TRUE(server.errors().empty()) << server.errors().front() << run.log;
        if (k.asked && k.drop == Drop::WhileAsked)
        {
            // The question may go before it ever showed; the notice shows, once.
            EXPECT_LE(Count(run.boxes, k.asked), 1) << run.boxes;
            EXPECT_EQ(1, Count(run.boxes, kLostNotice)) << run.boxes;
        }
        else if (k.asked)
        {
            // One question per close; a player who stayed then gets the notice of the lost
            // connection.
            const size_t first = run.boxes.find(k.asked);
            EXPECT_NE(std::string::npos, first) << run.boxes;
            EXPECT_EQ(first, run.boxes.rfind(k.asked)) << run.boxes;
            if (k.leaves)
                EXPECT_EQ(run.boxes.find("dialog:"), run.boxes.rfind("dialog:")) << run.boxes;
            else if (!k.trusteeQuit)
            {
                // The notice of the lost connection follows the question, once.
                const size_t notice = run.boxes.find(kLostNotice);
                EXPECT_NE(std::string::npos, notice) << run.boxes;
                EXPECT_LT(first, notice) << run.boxes;
                EXPECT_EQ(notice, run.boxes.rfind(kLostNotice)) << run.boxes;
            }
        }
        else
            EXPECT_EQ("", run.boxes);
        std::vector<DWORD> ids = SentIds(server);
        EXPECT_EQ(k.leaves, HasId(ids, 0x202)) << run.log;
        EXPECT_EQ(k.trusteeQuit, HasId(ids, 0x21A));
        if (k.trusteeQuit && k.leaves)
            EXPECT_LT(std::find(ids.begin(), ids.end(), 0x21Au) - ids.begin(),
                      std::find(ids.begin(), ids.end(), 0x202u) - ids.begin());
        EXPECT_NE(std::string::npos, run.log.find("closing the table")) << run.log;
        if (!k.leaves && !k.trusteeQuit)
        {
            // The dropped connection closed the window with the leave terms (0, 1): no
            // further question.
            EXPECT_NE(std::string::npos, run.log.find("connection closed")) << run.log;
        }
    }
}

} // namespace

TEST(Closing, TheCloseButtonAsksWhatTheTableStateCallsFor)
{
    RunCloseCases({
        {"before a hand", Table::None, IDOK, NULL, true, false, Drop::Never},
        {"between hands", Table::BetweenHands, IDOK, NULL, true, false, Drop::Never},
        {"in a hand, leaving", Table::InHand, IDOK, kAskInHand, true, false, Drop::Never},
        {"in a hand, staying; then the connection drops", Table::InHand, IDCANCEL, kAskInHand,
         false, false, Drop::AfterAnswer},
    });
}

// The connection drops while the question is still open (the player has not answered it): the
// question no longer applies and goes, the notice of the lost connection shows, and the
// program ends. So too under the server's terms, with the timed prompt open.
TEST(Closing, AConnectionLostWhileTheQuestionIsOpenEndsTheProgramWithTheNotice)
{
    RunCloseCases({
        {"in a hand, the question open", Table::InHand, 0, kAskInHand, false, false,
         Drop::WhileAsked},
        {"under the server's terms, the timed prompt open", Table::ServerTerms, 0, kTimedPrompt,
         false, false, Drop::WhileAsked},
    });
}

// Under the server's terms (0xB009 {1, 1}, trustee play allowed) the timed prompt asks: OK
// quits to the trustee (0x21A; the server's confirmation closes the connection from the
// client's side, so no leave 0x202 goes out), staying keeps the seat until the server drops.
TEST(Closing, UnderTheServersTermsTheTimedPromptAsks)
{
    RunCloseCases({
        {"in a hand under the server's terms", Table::ServerTerms, IDOK, kTimedPrompt, false,
         true, Drop::Never},
        {"in a hand under the server's terms, staying", Table::ServerTerms, IDCANCEL, kTimedPrompt,
         false, false, Drop::AfterAnswer},
    });
}
