// The real program (its test build) against what other processes and a hostile server do to
// the table while it plays: the frame's own request messages posted from outside, a flood of
// window commands, and every message the dispatcher routes with bodies that do not fit. After
// each the table must still be alive: its keep-alives keep coming and it answers the server.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../net/ScriptedServer.h"
#include "ShellTestSupport.h"
#include "support/HostileBody.h"
#include "shell/frame/FrameDispatch.h"

namespace
{

// The liveness the table owes the server after each message: a keep-alive, and the answer to
// a question, within this time. The table sends a keep-alive every second and answers at once;
// the bound is generous for a slow machine (the emulated 32-bit program beside other builds)
// and still far below what a stopped table shows (no answer at all, or a flood's 24 s).
const DWORD kLiveMs = 15000;
// A deal holds the server's messages until its tiles have landed, at most the frame's longest
// hold without a timer of its own (20 s); its answer may come that much later.
const DWORD kDealHoldMs = 20000 + kLiveMs;

std::string Words(const std::vector<int32_t>& words)
{
    std::string s;
    for (int32_t w : words)
        s += U32((DWORD)w);
    return s;
}

// One message from the client within ms; false when none came (or the client closed: then
// *closed is set).
bool ReadOne(ServerConn& c, DWORD ms, WireMsg* m, bool* closed)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(c.socket(), &set);
    timeval tv = {(long)(ms / 1000), (long)(ms % 1000) * 1000};
    if (select(0, &set, NULL, NULL, &tv) <= 0)
        return false;
    if (!c.ReadMessage(m))
    {
        *closed = true;
        return false;
    }
    return true;
}

// Asks the settings (0x23A, answered with 0x8000023A and nothing else) and waits for a
// keep-alive (0x201) within `ms` after `since` and for the answer within `answerMs` (0: the
// same). Empty when both came in time, else what was missing.
std::string Liveness(ServerConn& c, DWORD since, DWORD ms, DWORD answerMs = 0)
{
    if (!answerMs)
        answerMs = ms;
    c.Send(0x23A, std::string());
    const DWORD asked = GetTickCount();
    bool answered = false, keptAlive = false, closed = false;
    for (;;)
    {
        const DWORD now = GetTickCount();
        const bool aliveOpen = !keptAlive && now - since <= ms;
        const bool answerOpen = !answered && now - asked <= answerMs;
        if (!aliveOpen && !answerOpen)
            break;
        WireMsg m;
        if (!ReadOne(c, 200, &m, &closed))
        {
            if (closed)
                return "the client closed the connection";
            continue;
        }
        const DWORD at = GetTickCount();
        if (m.id == 0x8000023A && at - asked <= answerMs)
            answered = true;
        if (m.id == 0x201 && at - since <= ms)
            keptAlive = true;
    }
    if (!answered)
        return "no answer to the settings query within the time";
    if (!keptAlive)
        return "no keep-alive within the time";
    return std::string();
}

// The table as a server sets it up after the client's 0x208: four players, the set-up, a
// rule and the seats.
void SetUpTable(ServerConn& c)
{
    c.Send(0xB001, Words({3, 0, 4, 0x7F, 0, 2, 3, 0}));
    c.Send(0xB021, Words({16}));
    c.Send(0xB002, std::string(184, '\0'));
    c.Send(0xB021, Words({0}));
    c.Send(0xB005, Words({0, 1, 2, 3, 0, 0x0F0F0F00 | 1 << 3}));
    c.Send(0xB006, Words({0}));
}

// Logs in, sets the table up, sees it answer, runs the case's steps, and (when they return
// true) closes the table with its close button, or with closeButton false leaves: a table fed
// hostile messages may hold any state (a game whose leaving the server forbids), and the
// server's going ends it.
std::function<void(ServerConn&)> TableScript(std::function<bool(ServerConn&)> steps,
                                             bool closeButton = true)
{
    return [steps, closeButton](ServerConn& c)
    {
        c.Expect(0x200);
        c.Send(0x80000200, LoginReply(4), 1);
        c.Expect(0x208);
        SetUpTable(c);
        c.Send(0x23A, std::string());
        if (!c.ReadUntil(90000, 0x8000023A))
            return c.Error("the table did not answer before the case");
        if (!steps(c) || !closeButton)
            return;
        HWND frame = FindTableFrame(30000);
        if (!frame)
            return c.Error("no table frame at the end");
        PostMessageA(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
        if (!c.ReadUntil(90000, 0x202))
            return c.Error("no leave after the close button");
        c.ReadUntil(10000, 0);
    };
}

// guardMs only ends a table that stopped listening (it never notices the server going).
ChildRun RunTable(ScriptedServer& server, DWORD guardMs = 240000)
{
    ChildOptions o;
    o.args = LaunchArgs(server.port(), "1", "1");
    o.guardMs = guardMs;
    return RunProgram(o);
}

std::string Failures(ScriptedServer& server, const ChildRun& run)
{
    std::string out;
    for (const std::string& e : server.errors())
        out += e + "\n";
    return out + "--- log ---\n" +
           (run.log.size() > 8000 ? run.log.substr(run.log.size() - 8000) : run.log);
}

bool Contains(const std::string& text, const char* what)
{
    return text.find(what) != std::string::npos;
}

} // namespace

// Another process posts the numbers of the frame's own requests (server messages held back,
// a sound, seat refreshes and widgets, the turn's end, the landed hand, a portrait of any
// size): none of them holds the table, and it answers the server after each at once, not
// when some hold's longest time has run out.
TEST(Neighbour, PostedFrameRequestsNeitherHoldNorStopTheTable)
{
    struct Case
    {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } cases[] = {
        {"server messages held", WM_USER + 1000, 0, 0},
        {"a sound", WM_USER + 1001, 0x7FFFFFFF, 0x7FFFFFFF},
        {"the seat refresh", WM_USER + 1003, 0, 0},
        {"the turn's end", WM_USER + 1004, 0, 0},
        {"the landed hand", WM_USER + 1005, 0, 0},
        {"a seat widget", WM_USER + 1006, 9, 1},
        {"a portrait", WM_USER + 1037, 2, MAKELPARAM(0xFFFF, 0xFFFF)},
        {"server messages held again", WM_USER + 1000, 0, 0},
    };
    ScriptedServer server(TableScript(
        [&cases](ServerConn& c)
        {
            HWND frame = FindTableFrame(30000);
            if (!frame)
                return c.Error("no table frame"), false;
            for (const Case& k : cases)
            {
                const DWORD sent = GetTickCount();
                PostMessageA(frame, k.message, k.wParam, k.lParam);
                // A table that stopped reading would answer never, or once a hold's longest
                // time (20 s) ran out: the bound is the table's pace, the log says which.
                const std::string why = Liveness(c, sent, 90000);
                if (!why.empty())
                    return c.Error(std::string(k.name) + ": " + why), false;
            }
            return true;
        }));
    ChildRun run = RunTable(server);
    EXPECT_TRUE(run.exited);
    EXPECT_TRUE(server.errors().empty()) << Failures(server, run);
    EXPECT_FALSE(Contains(run.log, "held past their time")) << Failures(server, run);
    EXPECT_FALSE(Contains(run.boxes, "程序遇到故障")) << run.boxes;
}

// Another process posts two hundred presses of the maximise button in four seconds: the
// table folds them, keeps sending its keep-alives all along, and ends as the presses leave
// it (an even number: restored).
TEST(Neighbour, AFloodOfWindowCommandsKeepsTheKeepAlivesGoing)
{
    ScriptedServer server(TableScript(
        [](ServerConn& c)
        {
            HWND frame = FindTableFrame(30000);
            if (!frame)
                return c.Error("no table frame"), false;
            std::atomic<bool> posting{true};
            std::thread flood(
                [&]
                {
                    for (int i = 0; i < 200; ++i)
                    {
                        PostMessageA(frame, WM_COMMAND, MAKEWPARAM(179, BN_CLICKED), 0);
                        Sleep(20);
                    }
                    posting = false;
                });
            DWORD last = GetTickCount(), longest = 0;
            bool closed = false;
            // The keep-alives while the flood goes on and for a while after it.
            DWORD quietFrom = 0;
            while (!closed)
            {
                WireMsg m;
                const bool got = ReadOne(c, 500, &m, &closed);
                const DWORD now = GetTickCount();
                if (got && m.id == 0x201)
                {
                    longest = std::max(longest, now - last);
                    last = now;
                }
                longest = std::max(longest, now - last);
                if (!posting && !quietFrom)
                    quietFrom = now;
                if (quietFrom && now - quietFrom > 3000)
                    break;
            }
            flood.join();
            if (closed)
                return c.Error("the client closed the connection"), false;
            if (longest > kLiveMs)
                return c.Error("no keep-alive for " + std::to_string(longest) + " ms"), false;
            const std::string why = Liveness(c, GetTickCount(), kLiveMs);
            if (!why.empty())
                return c.Error("after the flood: " + why), false;
            // The last folded command waits out its pause (twice a layout's time: seconds
            // under emulation) before it is applied.
            const DWORD settling = GetTickCount();
            while (IsZoomed(frame) && GetTickCount() - settling < 60000)
                Sleep(100);
            if (IsZoomed(frame))
                return c.Error("two hundred presses left the table maximised"), false;
            return true;
        }));
    ChildRun run = RunTable(server);
    EXPECT_TRUE(run.exited);
    EXPECT_TRUE(server.errors().empty()) << Failures(server, run);
}

// The visible dialogs (#32770) of the frame's process that the frame owns.
struct OwnedDialogSearch
{
    HWND frame;
    DWORD pid;
    std::vector<HWND> found;
};

static BOOL CALLBACK CollectOwnedDialog(HWND w, LPARAM l)
{
    OwnedDialogSearch* s = reinterpret_cast<OwnedDialogSearch*>(l);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    char cls[16] = "";
    GetClassNameA(w, cls, sizeof cls);
    if (pid == s->pid && IsWindowVisible(w) && strcmp(cls, "#32770") == 0 &&
        GetWindow(w, GW_OWNER) == s->frame)
        s->found.push_back(w);
    return TRUE;
}

static std::vector<HWND> OwnedDialogs(HWND frame)
{
    OwnedDialogSearch search = {frame, 0, {}};
    GetWindowThreadProcessId(frame, &search.pid);
    EnumWindows(CollectOwnedDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Another process posts the system menu's About command three hundred times at once, then a
// thousand times in four seconds: one About box opens, and while it is open no system command
// is acted on (another About, a maximise, the close). The table answers the server within
// five seconds of the posts' end all the while; the box's own button closes it, and the close
// command then works again.
TEST(Neighbour, PostedAboutCommandsOpenOneBoxAndNothingRunsInsideIt)
{
    // Five seconds; the emulated 32-bit program (some five times slower) gets the liveness
    // bound of the other cases.
    const DWORD kAnswerMs = sizeof(void*) == 8 ? 5000 : kLiveMs;
    ScriptedServer server(TableScript(
        [&](ServerConn& c)
        {
            HWND frame = FindTableFrame(30000);
            if (!frame)
                return c.Error("no table frame"), false;
            const std::vector<HWND> before = OwnedDialogs(frame);
            for (int i = 0; i < 300; ++i)
                PostMessageA(frame, WM_SYSCOMMAND, 16, 0);
            for (int i = 0; i < 1000; ++i)
            {
                PostMessageA(frame, WM_SYSCOMMAND, 16, 0);
                if (i % 25 == 24)
                    Sleep(100);
            }
            std::string why = Liveness(c, GetTickCount(), kAnswerMs);
            if (!why.empty())
                return c.Error("after the posts: " + why), false;
            // On a slow machine the box may show only after the answer above (an emulated run
            // found none at once): it is waited for; a second box still fails.
            std::vector<HWND> boxes;
            const DWORD looking = GetTickCount();
            for (;;)
            {
                for (HWND w : OwnedDialogs(frame))
                    if (std::find(before.begin(), before.end(), w) == before.end())
                        boxes.push_back(w);
                if (!boxes.empty() || GetTickCount() - looking >= 30000)
                    break;
                Sleep(100);
            }
            if (boxes.size() != 1)
                return c.Error(std::to_string(boxes.size()) + " About boxes open"), false;
            HWND about = boxes.front();
            // Inside it nothing is acted on: a close would ask and leave (the boxes are
            // answered OK), a maximise would maximise.
            for (UINT command : {(UINT)SC_MAXIMIZE, (UINT)SC_CLOSE, 16u, (UINT)SC_MINIMIZE})
                PostMessageA(frame, WM_SYSCOMMAND, command, 0);
            why = Liveness(c, GetTickCount(), kAnswerMs);
            if (!why.empty())
                return c.Error("system commands inside the About box: " + why), false;
            if (IsZoomed(frame) || IsIconic(frame))
                return c.Error("a window command was acted on inside the About box"), false;
            if (OwnedDialogs(frame).size() != before.size() + 1)
                return c.Error("another box opened inside the About box"), false;
            // Closed by its own button, as a player closes it.
            PostMessageA(about, WM_COMMAND, MAKEWPARAM(204, BN_CLICKED),
                         (LPARAM)GetDlgItem(about, 204));
            const DWORD closing = GetTickCount();
            while ((IsWindowVisible(about) || !IsWindowEnabled(frame)) &&
                   GetTickCount() - closing < 30000)
                Sleep(100);
            if (IsWindowVisible(about) || !IsWindowEnabled(frame))
                return c.Error("the About box did not close by its button"), false;
            why = Liveness(c, GetTickCount(), kAnswerMs);
            if (!why.empty())
                return c.Error("after the About box: " + why), false;
            return true;
        }));
    ChildRun run = RunTable(server);
    EXPECT_TRUE(run.exited);
    EXPECT_TRUE(server.errors().empty()) << Failures(server, run);
    EXPECT_FALSE(Contains(run.boxes, "程序遇到故障")) << run.boxes;
}

namespace
{

// While another process floods the table's queue, the longest the table may go without a
// keep-alive (the table sends one a second; the server drops a client that is silent for
// longer than this), and how soon after the flood it must be heard again and answer.
const DWORD kFloodGapMs = 5000;
const DWORD kAfterFloodMs = 5000;

// Posts count messages to the window, spread evenly over ms.
void PostSpread(HWND window, UINT message, WPARAM wParam, int count, DWORD ms)
{
    const DWORD start = GetTickCount();
    for (int i = 0; i < count; ++i)
    {
        PostMessageA(window, message, wParam, 0);
        const DWORD due = (DWORD)((unsigned long long)ms * (i + 1) / count);
        while (GetTickCount() - start < due)
            Sleep(1);
    }
}

// Reads what the client sends while `flood` runs on a thread of its own (another process's
// posts): the longest time between keep-alives until the flood ends, the ids sent besides
// them, and when the flood ended.
struct FloodWatch
{
    DWORD longestGap = 0;
    bool closed = false;
    std::vector<DWORD> sent;
    DWORD ended = 0;
};

FloodWatch WatchFlood(ServerConn& c, const std::function<void()>& flood)
{
    FloodWatch w;
    std::atomic<bool> going{true};
    std::thread poster(
        [&]
        {
            flood();
            going = false;
        });
    DWORD last = GetTickCount();
    while (!w.closed && going)
    {
        WireMsg m;
        const bool got = ReadOne(c, 200, &m, &w.closed);
        const DWORD now = GetTickCount();
        if (got && m.id == 0x201)
        {
            w.longestGap = std::max(w.longestGap, now - last);
            last = now;
        }
        else if (got)
            w.sent.push_back(m.id);
        w.longestGap = std::max(w.longestGap, now - last);
    }
    poster.join();
    w.ended = GetTickCount();
    return w;
}

struct WindowCount
{
    DWORD pid;
    const char* cls;
    int count;
};

BOOL CALLBACK CountWindow(HWND h, LPARAM p)
{
    WindowCount* w = reinterpret_cast<WindowCount*>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    char name[64] = "";
    GetClassNameA(h, name, sizeof(name));
    if (pid == w->pid && IsWindowVisible(h) && lstrcmpA(name, w->cls) == 0)
        ++w->count;
    return TRUE;
}

// The visible top-level windows of that class of the process that owns the window.
int CountWindowsOf(HWND ofProcess, const char* cls)
{
    WindowCount w = {0, cls, 0};
    GetWindowThreadProcessId(ofProcess, &w.pid);
    EnumWindows(CountWindow, reinterpret_cast<LPARAM>(&w));
    return w.count;
}

} // namespace

// Another process posts the timer messages of the table's own timers, each ten times, in the
// middle of the table: the deferred close's retry (12), the release of held messages (1),
// the trustee request (4), the queued scores and default multiplier (5), the result's hiding
// (10) and the others. None acts: the table stays, sends the server nothing of its own, keeps
// a hold the server asked for to its end, and still leaves with its leave message when the
// player closes it.
TEST(Neighbour, PostedTimerMessagesActOnlyOnTimersTheTableSet)
{
    ScriptedServer server(TableScript(
        [](ServerConn& c)
        {
            HWND frame = FindTableFrame(30000);
            if (!frame)
                return c.Error("no table frame"), false;
            for (int round = 0; round < 10; ++round)
                for (UINT_PTR id : {12, 4, 5, 10, 3, 150, 13, 14, 11, 5005, 2, 6, 1})
                    PostMessageA(frame, WM_TIMER, id, 0);
            std::string why = Liveness(c, GetTickCount(), kLiveMs);
            if (!why.empty())
                return c.Error("after the posted timers: " + why), false;
            // A hold of 8 s the server asks for, and the release timer's number posted all
            // through it: the question asked at once is answered only when the hold ends.
            c.Send(0xB021, Words({13, 8000}));
            const DWORD held = GetTickCount();
            std::atomic<bool> posting{true};
            std::thread poster(
                [&]
                {
                    while (GetTickCount() - held < 6000)
                    {
                        PostMessageA(frame, WM_TIMER, 1, 0);
                        Sleep(200);
                    }
                    posting = false;
                });
            c.Send(0x23A, std::string());
            const bool answered = c.ReadUntil(60000, 0x8000023A);
            const DWORD after = GetTickCount() - held;
            poster.join();
            if (!answered)
                return c.Error("no answer after the hold"), false;
            if (after < 6500)
                return c.Error("the hold ended after " + std::to_string(after) + " ms"), false;
            return true;
        }));
    ChildRun run = RunTable(server);
    EXPECT_TRUE(run.exited);
    EXPECT_TRUE(server.errors().empty()) << Failures(server, run);
    // Nothing of the table's own between the answers: no trustee request, multiplier or pass.
    for (const WireMsg& m : server.transcript())
        EXPECT_TRUE(m.id == 0x200 || m.id == 0x208 || m.id == 0x201 || m.id == 0x8000023A ||
                    m.id == 0x202)
            << std::hex << m.id;
    EXPECT_TRUE(Contains(run.log, "is not set or not due")) << Failures(server, run);
}

// Another process floods the table's queue with posted messages: 300 presses of the sound
// settings button (command 175) in 7 s, then 40,000 WM_NULL in 12 s. The table keeps sending
// its keep-alives all along, answers the server within moments of each flood's end, and shows
// one sound settings dialog, not one inside another.
TEST(Neighbour, FloodsOfPostedMessagesStarveNeitherTheKeepAliveNorTheAnswers)
{
    ScriptedServer server(TableScript(
        [](ServerConn& c)
        {
            HWND frame = FindTableFrame(30000);
            if (!frame)
                return c.Error("no table frame"), false;
            struct Flood
            {
                const char* name;
                UINT message;
                WPARAM wParam;
                int count;
                DWORD ms;
            } floods[] = {
                {"300 sound settings commands", WM_COMMAND, MAKEWPARAM(175, BN_CLICKED), 300, 7000},
                {"40,000 WM_NULL", WM_NULL, 0, 40000, 12000},
            };
            for (const Flood& f : floods)
            {
                FloodWatch w = WatchFlood(
                    c, [&] { PostSpread(frame, f.message, f.wParam, f.count, f.ms); });
                if (w.closed)
                    return c.Error(std::string(f.name) + ": the client closed the connection"),
                           false;
                if (w.longestGap > kFloodGapMs)
                    return c.Error(std::string(f.name) + ": no keep-alive for " +
                                   std::to_string(w.longestGap) + " ms"),
                           false;
                const std::string why = Liveness(c, w.ended, kAfterFloodMs);
                if (!why.empty())
                    return c.Error(std::string(f.name) + ", after the flood: " + why), false;
            }
            // Once the table has taken everything posted (a last press of the score button
            // shows the score window), one dialog is open: closed by its own cancel.
            PostMessageA(frame, WM_COMMAND, MAKEWPARAM(184, BN_CLICKED), 0);
            const DWORD marked = GetTickCount();
            HWND score = NULL;
            while (GetTickCount() - marked < 180000 &&
                   !((score = FindWindowA(NULL, "ScoreWnd")) != NULL && IsWindowVisible(score)))
                Sleep(100);
            if (!score || !IsWindowVisible(score))
                return c.Error("the posted messages were not all taken in three minutes"), false;
            const int dialogs = CountWindowsOf(frame, "#32770");
            if (dialogs != 1)
                return c.Error(std::to_string(dialogs) + " sound settings dialogs open"), false;
            HWND dialog = NULL;
            while ((dialog = FindWindowExA(NULL, dialog, "#32770", NULL)) != NULL)
            {
                DWORD a = 0, b = 0;
                GetWindowThreadProcessId(dialog, &a);
                GetWindowThreadProcessId(frame, &b);
                if (a == b && IsWindowVisible(dialog))
                    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            }
            return true;
        }));
    // The two floods and the three-minute wait for the first one's dialog take most of the
    // usual guard on an emulated, loaded machine (256 s measured): the guard only ends a table
    // that stopped listening, so it is set well past the case's own waits.
    ChildRun run = RunTable(server, 600000);
    EXPECT_TRUE(run.exited);
    EXPECT_TRUE(server.errors().empty()) << Failures(server, run);
}

// The dispatcher's hostile bodies again, this time through the socket of the real program:
// for every routed id a body one byte short, chairs out of range and random bodies. After
// each message the table sends a keep-alive and answers a question (kLiveMs).
// Left out as in the in-process run: the table dialog (modal), the bean shortage (it leaves),
// a new game and the fan table (a file).
TEST(Neighbour, EveryRoutedIdWithHostileBodiesLeavesTheTableAlive)
{
    int count = 0;
    const FrameRoute* routes = GetFrameRoutes(&count);
    struct Message
    {
        DWORD id;
        std::string body;
        DWORD status;
    };
    std::vector<Message> messages;
    std::mt19937 rng(20261217);
    for (int i = 0; i < count; ++i)
    {
        const FrameRoute& route = routes[i];
        if (route.id == 0x241 || route.id == 0x23B || route.id == 0xB001 || route.id == 0xB004)
            continue;
        const DWORD status = (route.id & 0x80000000u) ? 1 : 0;
        if (route.minBody > 0)
            messages.push_back({route.id, std::string(route.minBody - 1, '\0'), status});
        for (int word : {0, 1})
            if (route.checks & (word == 0 ? FMC_CHAIR0 : FMC_CHAIR1))
            {
                std::string body(std::max<DWORD>(route.minBody, 64), '\0');
                const int32_t chair = word == 0 ? -1 : 4;
                memcpy(&body[4 * word], &chair, 4);
                messages.push_back({route.id, body, status});
            }
        // A look-on switch (0xB069) makes the client an onlooker, who sends the server nothing
        // but seat changes: no question could be answered after it.
        for (int round = 0; round < (route.id == 0xB069 ? 0 : 2); ++round)
        {
            const std::string body = RandomHostileBody(rng, route.minBody);
            messages.push_back({route.id, body, (DWORD)(rng() % 3)});
        }
    }
    ASSERT_GT(messages.size(), 150u);

    // The table's own pauses at a hundredth: a hold a message names is part of the table's
    // answer to it, not a stall.
    SetEnvironmentVariableA("PEXA_TEST_PACE", "1");
    ScriptedServer server(TableScript(
        [&messages](ServerConn& c)
        {
            for (const Message& m : messages)
            {
                const DWORD sent = GetTickCount();
                c.Send(m.id, m.body, m.status);
                // A deal holds the server's messages while its tiles land (up to the longest
                // hold the table allows): its answer may come later, the keep-alives not.
                const std::string why =
                    Liveness(c, sent, kLiveMs, m.id == 0xB012 ? kDealHoldMs : kLiveMs);
                if (!why.empty())
                {
                    char id[16];
                    snprintf(id, sizeof id, "0x%X", (unsigned)m.id);
                    return c.Error(std::string("after ") + id + " (" +
                                   std::to_string(m.body.size()) + " bytes): " + why),
                           false;
                }
            }
            return true;
        },
        false));
    ChildRun run = RunTable(server, 900000);
    SetEnvironmentVariableA("PEXA_TEST_PACE", NULL);
    EXPECT_TRUE(run.exited);
    EXPECT_TRUE(server.errors().empty()) << Failures(server, run);
    EXPECT_FALSE(Contains(run.boxes, "程序遇到故障")) << run.boxes;
}

// The shipped program started with every test seam's variable set, the settings profile
// naming the platform's own key: nothing of them is switched on. It logs where it always
// does (not into the file named), answers no dialog by itself and writes no box log, takes
// no automatic turn, does not crash on request, and writes nothing under the platform's key.
TEST(ShippedProgram, TheTestSeamsEnvironmentSwitchesNothingOn)
{
    const char kShareKey[] = "Software\\Hollowmere\\Game\\Share";
    auto shareValue = [&](const char* name)
    {
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kShareKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        const bool found = RegQueryValueExA(key, name, NULL, NULL, NULL, NULL) == ERROR_SUCCESS;
        RegCloseKey(key);
        return found;
    };
    ASSERT_FALSE(shareValue("KeyValue1")) << "left by an earlier run";
    SetEnvironmentVariableA("PEXA_AUTOPLAY", "1");
    ScriptedServer server(TableScript(
        [](ServerConn& c)
        {
            // A moment for the actions' time (300 ms) to pass: the table still answers.
            Sleep(1500);
            const std::string why = Liveness(c, GetTickCount(), 90000);
            if (!why.empty())
                return c.Error(why), false;
            return true;
        }));
    ChildOptions o;
    o.args = LaunchArgs(server.port(), "1", "1");
    o.program = "PEXA.exe";
    o.actions = "crash,close";
    o.profile = "Share";
    ChildRun run = RunProgram(o);
    SetEnvironmentVariableA("PEXA_AUTOPLAY", NULL);
    EXPECT_TRUE(run.exited);
    EXPECT_TRUE(server.errors().empty()) << Failures(server, run);
    EXPECT_TRUE(run.log.empty()) << "the log went to the file the environment named";
    EXPECT_TRUE(run.boxes.empty()) << run.boxes;
    EXPECT_FALSE(shareValue("KeyValue1")) << "settings written under the platform's key";
    // Nothing but the table's own messages: no automatic discard or ready.
    for (const WireMsg& m : server.transcript())
        EXPECT_TRUE(m.id == 0x200 || m.id == 0x208 || m.id == 0x201 || m.id == 0x8000023A ||
                    m.id == 0x202)
            << std::hex << m.id;
}
