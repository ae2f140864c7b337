// bench_pace [hands] [seed]
//
// Where a player's time goes at the table. Plays that many hands (default 4) of the real
// program's test build (PEXA_test.exe), started as the lobby starts it, in automatic play (mouse input) against the local
// table server at a real table's pace (a 15-second turn clock, no test pace), with a relay
// between the two that stamps every message as it passes. The client's log traces each server
// message it handles and each hold of the server's messages (PEXA_TEST_TRACE); the result
// window is watched on the screen. Prints, for each step a player waits on, the time from the
// server's message (or the player's own click) to the screen, the parts of it, where the
// client held the server's messages back, and how long the server itself took to answer.
// Run it on an X display from the program's folder (scripts/wine-run).
#include <winsock2.h>
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/tableserver/TableServer.h"

namespace
{

// Set in the id of a reply. A reply's header has a status word after the id and the length, so it
// is 12 bytes long and not 8; the reply to 0xB01C carries the id 0x8000B01C.
const DWORD kReplyBit = 0x80000000;

// Local time in milliseconds, as the client's log lines carry it.
long long StampOf(const SYSTEMTIME& st)
{
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    ULARGE_INTEGER u;
    u.LowPart = ft.dwLowDateTime;
    u.HighPart = ft.dwHighDateTime;
    // FILETIME counts units of 100 ns, so 10,000 of them make a millisecond.
    return (long long)(u.QuadPart / 10000);
}

// Wall-clock time and not a tick count, because these stamps are subtracted from those read out of
// the client's log. A clock change during a run would distort the figures.
long long Now()
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    return StampOf(st);
}

// A message seen by the relay: '>' from the server to the client, '<' the other way.
struct Wire
{
    long long t;
    char dir;
    DWORD id;
    // Stays 0 for a message without the reply bit.
    DWORD status;
    // The first four words of the body; those the body is too short to fill stay 0.
    int w[4];
};

// Passes the bytes both ways unchanged and stamps each whole message as its last byte passes.
class Relay
{
public:
    // Asks for port 0, which lets the system choose a free one. port() has a meaning only after
    // this has succeeded.
    bool Listen() { return (m_listen = ListenLoopback(0, &m_port)) != INVALID_SOCKET; }
    USHORT port() const { return m_port; }
    // Serves a single connection and blocks until either side closes, so it needs a thread of its
    // own. Closing both sockets at the end passes the end of one side on to the other.
    void Run(USHORT serverPort)
    {
        fd_set rd;
        FD_ZERO(&rd);
        FD_SET(m_listen, &rd);
        // Two minutes for the client to connect; without a limit, a program that never connects
        // would leave main waiting for this thread for good.
        timeval tv = {120, 0};
        if (select(0, &rd, NULL, NULL, &tv) != 1)
            return;
        SOCKET client = accept(m_listen, NULL, NULL);
        SOCKET server = ConnectLoopback(serverPort);
        if (client == INVALID_SOCKET || server == INVALID_SOCKET)
            return;
        // One buffer for each direction, since a read can end in the middle of a message and the
        // rest comes with a later one.
        std::string fromServer, fromClient;
        for (;;)
        {
            FD_ZERO(&rd);
            FD_SET(client, &rd);
            FD_SET(server, &rd);
            if (select(0, &rd, NULL, NULL, NULL) <= 0)
                break;
            if (FD_ISSET(server, &rd) && !Pass(server, client, '>', &fromServer))
                break;
            if (FD_ISSET(client, &rd) && !Pass(client, server, '<', &fromClient))
                break;
        }
        closesocket(client);
        closesocket(server);
    }
    std::vector<Wire> Messages()
    {
        // Returns a copy made under the lock, because the relay's thread may still be adding
        // messages.
        std::lock_guard<std::mutex> lock(m_lock);
        return m_seen;
    }

private:
    // Forwards one read first and takes it apart afterwards, so that the parsing does not delay
    // the traffic. False means that a side has closed or failed, which ends Run.
    bool Pass(SOCKET from, SOCKET to, char dir, std::string* pending)
    {
        char buffer[65536];
        int n = recv(from, buffer, sizeof(buffer), 0);
        if (n <= 0)
            return false;
        // Taken before the bytes go on, so the client cannot have handled a message earlier than
        // its stamp. The searches with >= in main rest on this order.
        const long long t = Now();
        // send may take only part of the buffer, so it is repeated until the whole read has gone
        // out.
        for (int sent = 0; sent < n;)
        {
            int k = send(to, buffer + sent, n - sent, 0);
            if (k <= 0)
                return false;
            sent += k;
        }
        pending->append(buffer, n);
        // One read may complete several messages; all of them then get the same stamp.
        for (;;)
        {
            if (pending->size() < 8)
                break;
            DWORD id, length, status = 0;
            memcpy(&id, pending->data(), 4);
            memcpy(&length, pending->data() + 4, 4);
            const size_t head = (id & kReplyBit) ? 12 : 8;
            // An incomplete message stays in pending, and the read that brings its last byte gives
            // it its stamp.
            if (length > 65536 || pending->size() < head + length)
                break;
            if (head == 12)
                memcpy(&status, pending->data() + 8, 4);
            Wire m = {t, dir, id, status, {0, 0, 0, 0}};
            // Copies whole words only: a body of 10 bytes fills w[0] and w[1], and its last two
            // bytes are left out.
            for (size_t k = 0; k < 4 && 4 * (k + 1) <= length; ++k)
                memcpy(&m.w[k], pending->data() + head + 4 * k, 4);
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_seen.push_back(m);
            }
            pending->erase(0, head + length);
        }
        return true;
    }

    SOCKET m_listen = INVALID_SOCKET;
    USHORT m_port = 0;
    std::mutex m_lock;
    std::vector<Wire> m_seen;
};

// A line of the client's trace: its stamp and what follows "pace: ".
struct Trace
{
    long long t;
    std::string what;
    // 0 marks a line that is not a dispatch, such as a hold; the loops in main tell the two kinds
    // apart by it.
    DWORD id = 0; // dispatch lines: the message and its first body words
    int w[3] = {0, 0, 0};
};

// Returns the lines in file order, on which the matching and the hold sums depend. A log that
// cannot be opened gives an empty list, which main reports as no hand played.
std::vector<Trace> ReadTrace(const std::string& path)
{
    std::vector<Trace> out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return out;
    char line[2048];
    while (fgets(line, sizeof(line), f))
    {
        const char* at = strstr(line, "pace: ");
        SYSTEMTIME st = {};
        int y, mo, d, h, mi, s, ms;
        // Skips lines without the marker, and those whose stamp does not yield all seven numbers.
        if (!at || sscanf(line, "[%d-%d-%d %d:%d:%d:%d", &y, &mo, &d, &h, &mi, &s, &ms) != 7)
            continue;
        st.wYear = (WORD)y, st.wMonth = (WORD)mo, st.wDay = (WORD)d;
        st.wHour = (WORD)h, st.wMinute = (WORD)mi, st.wSecond = (WORD)s,
        st.wMilliseconds = (WORD)ms;
        Trace tr;
        tr.t = StampOf(st);
        tr.what = at + 6;
        // fgets keeps the line end, and main compares the hold lines as whole strings, so it has
        // to go.
        while (!tr.what.empty() && (tr.what.back() == '\n' || tr.what.back() == '\r'))
            tr.what.pop_back();
        unsigned id = 0, length = 0;
        // The id is taken over only when all five fields were read; otherwise the line counts as a
        // non-dispatch one.
        if (sscanf(tr.what.c_str(), "dispatch 0x%X %u %d %d %d", &id, &length, &tr.w[0], &tr.w[1],
                   &tr.w[2]) == 5)
            tr.id = id;
        out.push_back(tr);
    }
    fclose(f);
    return out;
}

// Passed through EnumWindows: pid goes in, visible comes back. The caller sets visible to false
// beforehand, as the callback only ever sets it to true.
struct FindResult
{
    DWORD pid;
    bool visible;
};

// Looks for a visible top-level window with this exact title in the given process, so another
// running copy is not mistaken for it. FALSE ends the enumeration at the first match.
BOOL CALLBACK FindResultWnd(HWND w, LPARAM p)
{
    FindResult* r = (FindResult*)p;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    char title[32] = "";
    if (pid == r->pid && IsWindowVisible(w) && GetWindowTextA(w, title, sizeof(title)) > 0 &&
        !strcmp(title, "ResultWnd"))
    {
        r->visible = true;
        return FALSE;
    }
    return TRUE;
}

std::string Folder()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(NULL, path, MAX_PATH);
    char* slash = strrchr(path, '\\');
    if (slash)
        *slash = 0;
    return path;
}

// True says only that the process was started; neither its exit code nor running past the time
// limit is reported.
bool RunAndWait(const std::string& exe, const std::string& args, DWORD ms)
{
    std::string line = "\"" + exe + "\" " + args;
    // CreateProcess takes the command line as a writable buffer, hence the copy with its own
    // terminating zero.
    std::vector<char> text(line.begin(), line.end());
    text.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(exe.c_str(), text.data(), NULL, NULL, FALSE, 0, NULL, Folder().c_str(), &si,
                        &pi))
        return false;
    WaitForSingleObject(pi.hProcess, ms);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

// Figures of one kind of wait: every sample, printed as median and largest.
struct Figure
{
    std::vector<long long> ms;
    // Drops negative values. The searches in main give -1 for an event that never came, and -1
    // minus a stamp is far below zero, so callers can pass such a difference without checking.
    void Add(long long v)
    {
        if (v >= 0)
            ms.push_back(v);
    }
    void Print(const char* what) const
    {
        if (ms.empty())
        {
            printf("  %-58s      -\n", what);
            return;
        }
        std::vector<long long> s = ms;
        std::sort(s.begin(), s.end());
        // With an even number of samples this is the upper of the two middle ones: of 10, 20, 30
        // and 40 it prints 30.
        printf("  %-58s %6lld %6lld %4zu\n", what, s[s.size() / 2], s.back(), s.size());
    }
};

bool IsDispatch(const Trace& t, DWORD id)
{
    return t.id == id;
}

} // namespace

int main(int argc, char** argv)
{
    // Text that is no number, zero and negative counts all become one hand.
    const int hands = argc > 1 ? std::max(1, atoi(argv[1])) : 4;
    const unsigned seed = argc > 2 ? (unsigned)strtoul(argv[2], nullptr, 10) : 2026;
    if (!StartWinsock())
        return 1;
    const std::string folder = Folder();
    RunAndWait(folder + "\\RegisterControls.exe", "", 60000);

    TableServerOptions opt;
    opt.seed = seed;
    opt.hands = hands;
    opt.autoReady = true;
    CTableServer server(opt);
    Relay relay;
    // Both ports are open before the threads and the program start, so the program's connection
    // cannot come too early and the relay's port is known for its command line.
    if (!server.Listen() || !relay.Listen())
    {
        fprintf(stderr, "bench_pace: cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::thread serverThread([&] { server.Run(); });
    const USHORT serverPort = server.port();
    std::thread relayThread([&] { relay.Run(serverPort); });

    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    // The process id in the names keeps the files of runs at the same time apart.
    const std::string tag = std::to_string(GetCurrentProcessId());
    const std::string log = std::string(temp) + "bench_pace_" + tag + ".log";
    const std::string shots = std::string(temp) + "bench_pace_" + tag + "_shots";
    CreateDirectoryA(shots.c_str(), NULL);
    DeleteFileA(log.c_str());
    // The program inherits these variables, as CreateProcessA below is given no environment of its
    // own; they must be set before it starts.
    SetEnvironmentVariableA("PEXA_TEST_SEAMS", "1");
    SetEnvironmentVariableA("PEXA_TEST_LOG", log.c_str());
    SetEnvironmentVariableA("PEXA_TEST_TRACE", "1");
    SetEnvironmentVariableA("PEXA_TEST_BOXLOG", (log + ".boxes").c_str());
    SetEnvironmentVariableA("PEXA_TEST_PROFILE", "PEXAbench_pace");
    SetEnvironmentVariableA("PEXA_AUTOPLAY", std::to_string(hands).c_str());
    SetEnvironmentVariableA("PEXA_AUTOPLAY_SHOTS", shots.c_str());

    const std::string exe = folder + "\\PEXA_test.exe";
    // The port handed over is the relay's and not the server's, so that all table traffic passes
    // the stamps.
    std::string line = "\"" + exe + "\" 1 alice ident ticket 77 chan 127.0.0.1 " +
                       std::to_string(relay.port()) + " long chat.host 5000 cid 42 1";
    std::vector<char> text(line.begin(), line.end());
    text.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(exe.c_str(), text.data(), NULL, NULL, FALSE, 0, NULL, folder.c_str(), &si,
                        &pi))
    {
        fprintf(stderr, "bench_pace: %s cannot be started\n", exe.c_str());
        return 1;
    }
    printf("bench_pace: %d hands, seed %u, the program's log %s\n", hands, seed, log.c_str());
    fflush(stdout);

    // The result window as the screen shows it: when it appears.
    std::vector<long long> resultShown;
    bool wasVisible = false;
    // Five minutes for each hand, so 20 minutes for the default four.
    const DWORD guard = 300000u * (DWORD)hands;
    const DWORD started = GetTickCount();
    // The 10 ms wait is also the polling step: a result window is stamped up to about that much
    // late, and one shown and hidden between two looks is missed.
    while (WaitForSingleObject(pi.hProcess, 10) == WAIT_TIMEOUT)
    {
        FindResult r = {pi.dwProcessId, false};
        EnumWindows(FindResultWnd, (LPARAM)&r);
        // Counts only the change from hidden to visible, so a window that stays open gives one
        // stamp.
        if (r.visible && !wasVisible)
            resultShown.push_back(Now());
        wasVisible = r.visible;
        // The unsigned difference stays right when the tick count wraps round.
        if (GetTickCount() - started > guard)
        {
            fprintf(stderr, "bench_pace: the game did not end in time\n");
            TerminateProcess(pi.hProcess, 1);
            break;
        }
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // The program's end closes its socket, which ends the relay, which closes the server's
    // connection. Both threads are joined before their results are read.
    serverThread.join();
    relayThread.join();

    const std::vector<Wire> wire = relay.Messages();
    const std::vector<Trace> trace = ReadTrace(log);
    // The first body word of the client's first 0xB003. Later messages are taken as the player's
    // own when their first word equals it.
    int me = -1;
    for (const Wire& m : wire)
        if (m.dir == '<' && m.id == 0xB003)
        {
            me = m.w[0];
            break;
        }
    if (me < 0 || trace.empty())
    {
        fprintf(stderr, "bench_pace: no hand was played (log %s)\n", log.c_str());
        return 1;
    }

    // Each handled message matched with the server's, in order: the server's stamp of every
    // traced dispatch.
    std::vector<long long> sentAt(trace.size(), -1);
    // Moves past each match, so a second dispatch of the same id is paired with a later message
    // and not with the first again. A dispatch without a match keeps -1 and leaves this position
    // alone.
    size_t next = 0;
    for (size_t i = 0; i < trace.size(); ++i)
    {
        if (!trace[i].id)
            continue;
        for (size_t k = next; k < wire.size(); ++k)
            if (wire[k].dir == '>' && wire[k].id == trace[i].id)
            {
                sentAt[i] = wire[k].t;
                next = k + 1;
                break;
            }
    }
    // The time of the first dispatch at or after t that fits, or -1. The next hand's event is
    // found if this hand has none.
    auto firstDispatchAfter = [&](long long t, auto&& match) -> long long
    {
        for (const Trace& tr : trace)
            if (tr.t >= t && tr.id && match(tr))
                return tr.t;
        return -1;
    };
    auto firstShownAfter = [&](long long t) -> long long
    {
        for (long long s : resultShown)
            if (s >= t)
                return s;
        return -1;
    };
    // Bit 0x20 of the third word singles out the requests counted as the player's own turn; a
    // 0xB014 to the same player without it does not end a wait.
    auto ownTurn = [&](const Trace& tr)
    { return tr.id == 0xB014 && tr.w[0] == me && (tr.w[2] & 0x20); };

    Figure winToResult, winToResultDispatch, ownWinToResult, winToCartoons, cartoonsToScores,
        scoresToResult, readyToTurn, readyToNewHand, newHandToDeal, dealToLanding, landingToTurn,
        drawToTurn, ownRequestLag, otherLag, ownDrawLag;
    for (const Wire& m : wire)
    {
        // A reply with status 0 is passed over: only an accepted win starts these waits.
        if (m.dir == '>' && m.id == (0xB01C | kReplyBit) && m.status != 0)
        {
            const long long shown = firstShownAfter(m.t);
            winToResult.Add(shown - m.t);
            const long long result =
                firstDispatchAfter(m.t, [](const Trace& tr) { return tr.id == 0xB008; });
            winToResultDispatch.Add(result - m.t);
            const long long cartoons = firstDispatchAfter(
                m.t, [](const Trace& tr) { return tr.id == 0xB021 && tr.w[0] == 17; });
            const long long scores =
                firstDispatchAfter(m.t, [](const Trace& tr) { return tr.id == 0xB011; });
            winToCartoons.Add(cartoons - m.t);
            // Both ends are checked here, since Add cannot catch a missing start: with cartoons at
            // -1 the difference would be the whole stamp, a huge positive sample.
            if (cartoons >= 0 && scores >= 0)
                cartoonsToScores.Add(scores - cartoons);
            if (scores >= 0 && result >= 0)
                scoresToResult.Add(result - scores);
        }
        // Starts at the player's own message, so it also contains the server's time to answer.
        if (m.dir == '<' && m.id == 0xB01C)
            ownWinToResult.Add(firstShownAfter(m.t) - m.t);
        if (m.dir == '<' && m.id == 0xB003)
        {
            // The searches of this block all start from the same ready message. When every event
            // is found in order, the four parts add up to readyToTurn.
            const long long turn = firstDispatchAfter(m.t, ownTurn);
            readyToTurn.Add(turn - m.t);
            const long long newHand =
                firstDispatchAfter(m.t, [](const Trace& tr) { return tr.id == 0xB010; });
            const long long deal =
                firstDispatchAfter(m.t, [](const Trace& tr) { return tr.id == 0xB012; });
            const long long landing = firstDispatchAfter(
                m.t, [](const Trace& tr) { return tr.id == 0xB021 && tr.w[0] == 3; });
            readyToNewHand.Add(newHand - m.t);
            if (newHand >= 0 && deal >= 0)
                newHandToDeal.Add(deal - newHand);
            if (deal >= 0 && landing >= 0)
                dealToLanding.Add(landing - deal);
            if (landing >= 0 && turn >= 0)
                landingToTurn.Add(turn - landing);
        }
        if (m.dir == '>' && m.id == 0xB017 && m.w[0] == me)
            drawToTurn.Add(firstDispatchAfter(m.t, ownTurn) - m.t);
    }
    for (size_t i = 0; i < trace.size(); ++i)
    {
        if (!trace[i].id || sentAt[i] < 0)
            continue;
        // From the relay's stamp to the client's trace line, so time spent held back in the client
        // is included.
        const long long lag = trace[i].t - sentAt[i];
        if (trace[i].id == 0xB014 && trace[i].w[0] == me)
            ownRequestLag.Add(lag);
        else if (trace[i].id == 0xB017 && trace[i].w[0] == me)
            ownDrawLag.Add(lag);
        else
            otherLag.Add(lag);
    }

    // Holds: what was handled last before each one, how long it was asked for, how long the
    // messages then actually waited.
    struct HoldSum
    {
        int count = 0;
        long long asked = 0, held = 0;
    };
    // Keyed by name, so the table comes out sorted by message and not by when the holds happened.
    std::map<std::string, HoldSum> holds;
    std::string last = "(none)";
    for (size_t i = 0; i < trace.size(); ++i)
    {
        const Trace& tr = trace[i];
        if (tr.id)
        {
            char name[32];
            // This id is split by its first body word, so that holds after 0xB021/3 and after
            // 0xB021/17 get rows of their own.
            if (tr.id == 0xB021)
                snprintf(name, sizeof(name), "0x%08lX/%d", (unsigned long)tr.id, tr.w[0]);
            else
                snprintf(name, sizeof(name), "0x%08lX", (unsigned long)tr.id);
            last = name;
            continue;
        }
        int ms = -1;
        // Succeeds only for a line with a number. "hold released", "hold ended" and "hold until
        // its end" fail here, and the next test lets only the last of them through.
        const bool timed = sscanf(tr.what.c_str(), "hold %d ms", &ms) == 1;
        if (!timed && tr.what != "hold until its end")
            continue;
        // A timed hold turns delivery off first: one hold, not two.
        if (!timed && i + 1 < trace.size() && trace[i + 1].what.compare(0, 5, "hold ") == 0 &&
            trace[i + 1].what != "hold until its end" && trace[i + 1].what != "hold ended" &&
            trace[i + 1].what != "hold released")
            continue;
        // The hold lasts until the first release or end line, or until the next dispatch, which
        // shows that messages are moving again.
        long long end = -1;
        for (size_t k = i + 1; k < trace.size() && end < 0; ++k)
            if (trace[k].what == "hold released" || trace[k].what == "hold ended" || trace[k].id)
                end = trace[k].t;
        // Holds of both kinds after the same message are kept in separate rows, the open-ended
        // ones with a suffix.
        HoldSum& h = holds[last + (timed ? "" : " (until its end)")];
        ++h.count;
        // An open-ended hold asks for no set time and adds 0 here; a hold whose end is not in the
        // trace is counted but adds 0 to held.
        h.asked += timed ? ms : 0;
        h.held += end >= 0 ? end - tr.t : 0;
    }

    // The server's own pace: from each answer of the client to the server's next message
    // (not the keep-alives nor the result's acknowledgement, after which the server waits for
    // the player's ready).
    Figure serverAnswer;
    // Each client message is measured to the next server message, even if another client message
    // lies between: answers at 100 and 130 with a server message at 180 give 80 and 50.
    for (size_t i = 0; i < wire.size(); ++i)
        if (wire[i].dir == '<' && wire[i].id != 0x201 && wire[i].id != (0xB008 | kReplyBit))
            for (size_t k = i + 1; k < wire.size(); ++k)
                if (wire[k].dir == '>')
                {
                    serverAnswer.Add(wire[k].t - wire[i].t);
                    break;
                }

    printf("\nwhat a player waits on (ms)                                   median    max    n\n");
    winToResult.Print("win accepted (0x8000B01C) -> result window on the screen");
    ownWinToResult.Print("own click on the win (0xB01C sent) -> result window");
    winToCartoons.Print("  win accepted -> win cartoons start (0xB021/17)");
    cartoonsToScores.Print("  win cartoons start -> first score flight (0xB011)");
    scoresToResult.Print("  first score flight -> result handled (0xB008)");
    winToResultDispatch.Print("  win accepted -> result handled (0xB008)");
    readyToTurn.Print("ready (0xB003 sent) -> own first turn handled");
    readyToNewHand.Print("  ready -> new hand handled (0xB010)");
    newHandToDeal.Print("  new hand -> deal handled (0xB012)");
    dealToLanding.Print("  deal -> hand lands (0xB021/3)");
    landingToTurn.Print("  hand lands -> own first turn handled");
    drawToTurn.Print("own draw sent (0xB017) -> own turn handled (the tile in hand)");
    ownDrawLag.Print("own draw: sent -> handled");
    ownRequestLag.Print("own request (0xB014): sent -> handled (clock seconds lost)");
    otherLag.Print("every other message: sent -> handled");
    serverAnswer.Print("the server: client's answer -> its next message");
    printf(
        "\nholds of the server's messages, by the message handled before   n  asked ms  held ms\n");
    for (const auto& h : holds)
        printf("  %-58s %4d %8lld %8lld\n", h.first.c_str(), h.second.count, h.second.asked,
               h.second.held);
    printf("\nhands played: %d; the program's log stays in %s\n", server.handsPlayed(),
           log.c_str());
    return 0;
}
