// Closing the table as a player does, with the window's close button (the system command
// SC_CLOSE posted to the real frame of PEXA.exe): what the program asks before it leaves in
// each state of the table, and a connection the server drops in the middle of a hand.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../net/ScriptedServer.h"
#include "ShellTestSupport.h"

namespace
{

const char kFrameTitle[] = "霁岭麻将";
const char kAskInHand[] = "dialog: message: 游戏正在进行中";
const char kTimedPrompt[] = "dialog: timed prompt: ";

std::string Words(std::initializer_list<int32_t> words)
{
    std::string s;
    for (int32_t w : words)
        s += U32((DWORD)w);
    return s;
}

// The frame of the program under test: a visible top-level window of another process.
HWND FindTableFrame()
{
    for (int tries = 0; tries < 100; ++tries)
    {
        HWND found = NULL;
        while ((found = FindWindowExA(NULL, found, NULL, kFrameTitle)) != NULL)
        {
            DWORD pid = 0;
            GetWindowThreadProcessId(found, &pid);
            if (pid != GetCurrentProcessId() && IsWindowVisible(found))
                return found;
        }
        Sleep(100);
    }
    return NULL;
}

enum class Read
{
    TimeUp, // nothing more to tell within the time
    Seen,   // the awaited message came
    Closed, // the client closed the connection
};

// Reads whatever the client sends for up to `ms` (the transcript keeps it), stopping early when
// message `until` (non-zero) comes.
Read ReadFor(ServerConn& c, DWORD ms, DWORD until = 0)
{
    SOCKET s = c.socket();
    DWORD end = GetTickCount() + ms;
    while ((int)(end - GetTickCount()) > 0)
    {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(s, &set);
        timeval tv = {0, 50000};
        if (select(0, &set, NULL, NULL, &tv) > 0)
        {
            WireMsg m;
            if (!c.ReadMessage(&m))
                return Read::Closed;
            if (until != 0 && m.id == until)
                return Read::Seen;
        }
    }
    return Read::TimeUp;
}

// Reads for that long; false when the client closed the connection.
bool Drain(ServerConn& c, DWORD ms)
{
    return ReadFor(c, ms) != Read::Closed;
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

struct CloseCase
{
    const char* name;
    Table table;
    int answer;        // what the user presses in a dialog
    const char* asked; // the dialog shown (NULL: none)
    bool leaves;       // the leave 0x202 goes out after the close button
    bool trusteeQuit;  // 0x21A goes out before it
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
        if (!Drain(c, 1500))
            return c.Error("the client went away before the close button");
        HWND frame = FindTableFrame();
        if (!frame)
            return c.Error("no table frame on the display");
        PostMessageA(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
        if (k.trusteeQuit)
        {
            // The player leaves the table to the trustee: the server confirms the quit and
            // the client closes its connection itself, with no leave of its own.
            if (ReadFor(c, 8000, 0x21A) != Read::Seen)
                return c.Error("no trustee quit after the timed prompt");
            c.Send(0x8000021A, Fixed("alice", 20), 1);
            if (Drain(c, 8000))
                return c.Error("the client stayed after its trustee quit");
            return;
        }
        if (Drain(c, k.leaves ? 8000 : 2500) && k.leaves)
            return c.Error("the client did not close its connection");
        if (!k.leaves)
        {
            // The player stayed: the server then drops the connection in the middle of the
            // hand, and the window must close by itself.
            closesocket(c.socket());
        }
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

bool HasId(const std::vector<DWORD>& ids, DWORD id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void RunCloseCases(const std::vector<CloseCase>& cases)
{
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
        if (k.asked)
        {
            // One question per close; a player who stayed then gets the notice of the lost
            // connection.
            const size_t first = run.boxes.find(k.asked);
            EXPECT_NE(std::string::npos, first) << run.boxes;
            EXPECT_EQ(first, run.boxes.rfind(k.asked)) << run.boxes;
            if (k.leaves)
                EXPECT_EQ(run.boxes.find("dialog:"), run.boxes.rfind("dialog:")) << run.boxes;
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
        {"before a hand", Table::None, IDOK, NULL, true, false},
        {"between hands", Table::BetweenHands, IDOK, NULL, true, false},
        {"in a hand, leaving", Table::InHand, IDOK, kAskInHand, true, false},
        {"in a hand, staying; then the connection drops", Table::InHand, IDCANCEL, kAskInHand,
         false, false},
    });
}

// Under the server's terms (0xB009 {1, 1}, trustee play allowed) the timed prompt asks: OK
// quits to the trustee (0x21A; the server's confirmation closes the connection from the
// client's side, so no leave 0x202 goes out), staying keeps the seat until the server drops.
TEST(Closing, UnderTheServersTermsTheTimedPromptAsks)
{
    RunCloseCases({
        {"in a hand under the server's terms", Table::ServerTerms, IDOK, kTimedPrompt, false,
         true},
        {"in a hand under the server's terms, staying", Table::ServerTerms, IDCANCEL, kTimedPrompt,
         false, false},
    });
}
