// The real program, started as the lobby starts it, against what it must not trust: a server
// whose messages do not fit, another process posting the table's window messages, files
// planted beside the program or in its working folder. A fault of this kind may
// leave the process running (the crash box keeps it dispatching), so each case ends by
// asking whether the table still answers a server message.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../net/ScriptedServer.h"
#include "../shell/ShellTestSupport.h"
#include "support/ScreenLook.h"
#include "support/TestFiles.h"

namespace
{

const char kFrameTitle[] = "霁岭麻将";

std::string Words(const std::vector<int32_t>& words)
{
    std::string s;
    for (int32_t w : words)
        s += U32((DWORD)w);
    return s;
}

bool Contains(const std::string& text, const char* what)
{
    return text.find(what) != std::string::npos;
}

// The state message 0xB01D of a hand being dealt, the client (chair 0) holding 14 tiles and
// the others 13, with the given wall stacks per chair, wall-start chair and dice.
std::string StateBody(int phase, const std::vector<int32_t>& stacks, int startChair, int dice)
{
    // Offsets count from the message's start, its 8-byte header included.
    std::string b(2260 + 27 * 4, '\0');
    auto put = [&b](int offset, int32_t v) { memcpy(&b[(size_t)offset - 8], &v, 4); };
    const int hand[14] = {0x001, 0x011, 0x021, 0x031, 0x041, 0x051, 0x061,
                          0x071, 0x081, 0x201, 0x211, 0x221, 0x141, 0x301};
    put(8, phase);
    put(12, 1);
    put(28, 144);
    put(44, -1);
    put(60, startChair);
    put(64, dice);
    put(148, 1);
    for (int c = 0; c < 4; ++c)
    {
        put(68 + 4 * c, stacks[c]);
        put(168 + 4 * c, c == 0 ? 14 : 13);
    }
    for (int i = 0; i < 14; ++i)
        put(184 + 4 * i, hand[i]);
    return b;
}

// The table as a server sets it up after the client's 0x208: four players, the set-up
// (which makes the score window), a rule, and the seats.
void SetUpTable(ServerConn& c)
{
    c.Send(0xB001, Words({3, 0, 4, 0x7F, 0, 2, 3, 0}));
    c.Send(0xB021, Words({16}));
    c.Send(0xB002, std::string(184, '\0'));
    c.Send(0xB021, Words({0}));
    c.Send(0xB005, Words({0, 1, 2, 3, 0, 0x0F0F0F00 | 1 << 3}));
    c.Send(0xB006, Words({0}));
}

// Whether the table still answers the server: the settings query 0x23A is answered with the
// settings block 0x8000023A (a reply that opens no dialog). The time is a bound for a table
// that stopped answering, not a guess of its speed: the emulated client on a loaded machine
// takes tens of seconds for what takes one here.
bool StillAnswers(ServerConn& c, DWORD ms = 90000)
{
    c.Send(0x23A, std::string());
    return c.ReadUntil(ms, 0x8000023A);
}

HWND FindChildWindow(const char* title);

// A script error; false, for the steps to return.
bool Fail(ServerConn& c, const std::string& why)
{
    c.Error(why);
    return false;
}

// Logs in, sets the table up and checks that it answers; then runs the case's own steps, and
// at the end the player leaves with the close button (the program ends by itself, its leave
// 0x202 sent) or, with closeButton false (a table waiting for the server's table again, which
// the close button does not leave), the server closes the connection.
std::function<void(ServerConn&)> TableScript(std::function<bool(ServerConn&)> steps,
                                             bool closeButton = true)
{
    return [steps, closeButton](ServerConn& c)
    {
        c.Expect(0x200);
        c.Send(0x80000200, LoginReply(4), 1);
        c.Expect(0x208);
        SetUpTable(c);
        if (!StillAnswers(c))
            return c.Error("the table did not answer before the case");
        if (!steps(c) || !closeButton)
            return;
        HWND frame = FindChildWindow(kFrameTitle);
        if (!frame)
            return c.Error("no table frame at the end");
        // The close is posted behind whatever a case posted: the table answers the server
        // while it works through a flood, so under emulation its queue may still hold tens of
        // thousands of posted messages here.
        PostMessageA(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
        if (!c.ReadUntil(300000, 0x202))
            return c.Error("no leave after the close button");
        c.ReadUntil(10000, 0); // until the client closes its side
    };
}

ChildRun RunAgainst(ScriptedServer& server, const std::string& folder = std::string(),
                    DWORD guardMs = 240000)
{
    ChildOptions o;
    o.folder = folder;
    o.guardMs = guardMs;
    o.args = LaunchArgs(server.port(), "1", "1");
    return RunProgram(o);
}

std::string Failures(ScriptedServer& server, const ChildRun& run)
{
    std::string out;
    for (const std::string& e : server.errors())
        out += e + "\n";
    const std::string& log = run.log;
    return out + "--- log ---\n" + (log.size() > 8000 ? log.substr(log.size() - 8000) : log);
}

// A top-level window of the program under test, by its title (the visible one when the title
// is the frame's, which hidden windows of the program share).
HWND FindChildWindow(const char* title)
{
    const bool visible = strcmp(title, kFrameTitle) == 0;
    for (int tries = 0; tries < 100; ++tries)
    {
        HWND found = NULL;
        while ((found = FindWindowExA(NULL, found, NULL, title)) != NULL)
        {
            DWORD pid = 0;
            GetWindowThreadProcessId(found, &pid);
            if (pid != GetCurrentProcessId() && (!visible || IsWindowVisible(found)))
                return found;
        }
        Sleep(100);
    }
    return NULL;
}

struct ClassSearch
{
    const char* cls;
    HWND found;
};

BOOL CALLBACK FindClassStep(HWND h, LPARAM p)
{
    ClassSearch* s = reinterpret_cast<ClassSearch*>(p);
    char name[64] = {};
    GetClassNameA(h, name, sizeof(name));
    if (lstrcmpiA(name, s->cls) != 0)
        return TRUE;
    s->found = h;
    return FALSE;
}

// A window of that class inside the program's table frame (the first found), or NULL.
HWND FindInsideFrame(const char* className)
{
    HWND frame = FindChildWindow(kFrameTitle);
    if (!frame)
        return NULL;
    ClassSearch search = {className, NULL};
    EnumChildWindows(frame, FindClassStep, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Four players at the table, every one ready (their ready flags in the rule), and the hand
// on (table mode 2): what the server sends before a player's turn.
void SendFourReadyPlayers(ServerConn& c)
{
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
        rule[(41 + chair) * 4] = 1;
    c.Send(0xB002, rule);
    c.Send(0xB021, Words({2}));
}

std::vector<DWORD> SentIds(ScriptedServer& server)
{
    std::vector<DWORD> ids;
    for (const WireMsg& m : server.transcript())
        if (m.id != 0x201)
            ids.push_back(m.id);
    return ids;
}

} // namespace

// 0xB01D and 0xB010 with wall stacks whose sum wraps round in 32 bits: refused, and the table
// still answers the next server message.
TEST(HostileServer, WallCountsThatWrapAreRefusedAndTheTableStillAnswers)
{
    struct Case
    {
        const char* name;
        DWORD id;
        std::string body;
    };
    std::vector<int32_t> newHand = {7, 0, 0x40000000, 0x40000000, 0, 0, 0};
    newHand.resize(7 + 27, 0);
    const std::vector<Case> cases = {
        {"state, stacks {0x7FFFFFFF, 1, 0, 0}", 0xB01D,
         StateBody(1, {0x7FFFFFFF, 1, 0, 0}, 0, 2)},
        {"state, stacks {0x40000000, 0x40000000, 0, 0}", 0xB01D,
         StateBody(1, {0x40000000, 0x40000000, 0, 0}, 0, 2)},
        {"state, one chair with 23 stacks", 0xB01D, StateBody(1, {23, 18, 18, 13}, 0, 2)},
        {"new hand, stacks {0x40000000, 0x40000000, 0, 0}", 0xB010, Words(newHand)},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        ScriptedServer server(TableScript(
            [&k](ServerConn& c)
            {
                c.Send(k.id, k.body);
                return StillAnswers(c) || Fail(c, "no answer after the message");
            },
            false));
        // A table waiting for the server's table again does not leave by the close button;
        // the server then drops the connection, and whether the program ends by itself
        // after a dropped connection is not this test's question: the guard ends it. The guard
        // counts from the start, which an emulated program on a loaded machine takes half a
        // minute to finish: two minutes, not 45 s (a table that ends by itself ends sooner).
        ChildRun run = RunAgainst(server, std::string(), 120000);
        EXPECT_TRUE(server.errors().empty()) << Failures(server, run);
        EXPECT_TRUE(Contains(run.log, "refused")) << Failures(server, run);
        EXPECT_FALSE(Contains(run.boxes, "程序遇到故障")) << run.boxes;
    }
}

// A hold of every later server message that the server names ends within the longest hold
// the table allows, whatever the number: its own hold (0xB021 sub-code 13) and a refused
// win's display time (reply 0x8000B01C, status 0: the claimed hand shown for that time).
TEST(HostileServer, AHoldTheServerNamesEndsInBoundedTime)
{
    // The table's pauses at a tenth: the longest hold (a minute) is six seconds here.
    SetEnvironmentVariableA("PEXA_TEST_PACE", "10");
    struct Case
    {
        const char* name;
        DWORD id;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"the server's hold of 0x7F000000 ms", 0xB021, Words({13, 0x7F000000})},
        // Winner and giver chair 1, no tile, no flags, no hand tiles, the display time.
        {"a win shown for 0x7FFFFFFF ms", 0x8000B01C, Words({1, 1, 0, 0, 0, 0x7FFFFFFF})},
        {"a win shown for 0x7F000000 ms", 0x8000B01C, Words({1, 1, 0, 0, 0, 0x7F000000})},
    };
    ScriptedServer server(TableScript(
        [&cases](ServerConn& c)
        {
            for (const Case& k : cases)
            {
                c.Send(k.id, k.body);
                if (!StillAnswers(c, 30000))
                    return Fail(c, std::string(k.name) + ": messages still held after 30 s");
            }
            return true;
        }));
    ChildRun run = RunAgainst(server);
    SetEnvironmentVariableA("PEXA_TEST_PACE", NULL);
    ASSERT_TRUE(run.exited);
    EXPECT_TRUE(server.errors().empty()) << Failures(server, run);
}

// Another process posts the numbers of the table's own window messages: the score window's
// text request with a number that is no pointer of the program's, the frame's close request in
// the middle of the table, and a layout request to the chat pane's list header (a system
// control) whose record is no pointer, posted and sent. None crashes nor closes the table.
TEST(NeighbourProcess, PostedWindowMessagesNeitherCrashNorCloseTheTable)
{
    struct Case
    {
        const char* name;
        const char* window;     // a top-level window's title
        const char* childClass; // or the class of a window inside the table's frame
        UINT message;
        LPARAM lParam;
        bool send; // sent (with a time-out) rather than posted
    } cases[] = {
        {"the score window's text request", "ScoreWnd", nullptr, WM_USER + 34, 0x10, false},
        {"the frame's close request", kFrameTitle, nullptr, WM_APP + 300, 0, false},
        {"the list header's layout request, posted with 0x10", nullptr, "SysHeader32",
         0x1205 /* HDM_LAYOUT */, 0x10, false},
        {"the list header's layout request, posted with 0", nullptr, "SysHeader32", 0x1205, 0,
         false},
        {"the list header's layout request, sent with 0x10", nullptr, "SysHeader32", 0x1205, 0x10,
         true},
        {"the user list's column request, sent with 0x10", nullptr, "SysListView32",
         0x1019 /* LVM_GETCOLUMNA */, 0x10, true},
    };
    RegisterStandInControls(); // the chat pane and its user list
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        ScriptedServer server(TableScript(
            [&k](ServerConn& c)
            {
                HWND target = k.childClass ? FindInsideFrame(k.childClass) : FindChildWindow(k.window);
                if (!target)
                    return Fail(c, std::string("no window ") +
                                       (k.childClass ? k.childClass : k.window));
                if (k.send)
                {
                    DWORD_PTR result = 0;
                    SendMessageTimeoutA(target, k.message, 0, k.lParam, SMTO_ABORTIFHUNG, 5000,
                                        &result);
                }
                else
                    PostMessageA(target, k.message, 0, k.lParam);
                return StillAnswers(c) || Fail(c, "no answer after the message");
            }));
        ChildRun run = RunAgainst(server);
        EXPECT_TRUE(run.exited);
        EXPECT_TRUE(server.errors().empty()) << Failures(server, run);
        EXPECT_FALSE(Contains(run.boxes, "程序遇到故障")) << run.boxes;
        // The table answered twice (before and after the message) and did not leave before
        // the server went away.
        std::vector<DWORD> ids = SentIds(server);
        EXPECT_EQ(2, std::count(ids.begin(), ids.end(), 0x8000023Au))
            << "the program ended with " << run.exitCode << " after " << ids.size()
            << " messages to the server\n"
            << Failures(server, run);
        const auto answered = std::find(ids.rbegin(), ids.rend(), 0x8000023Au).base();
        EXPECT_EQ(std::find(ids.begin(), ids.end(), 0x202u) < answered, false)
            << "the table left before its last answer";
    }
}

namespace
{

int ByteSum(const std::string& bytes)
{
    int sum = 0;
    for (char c : bytes)
        sum += (signed char)c;
    return sum;
}

// The fan table message 0xB004: version, byte sum, the file's bytes.
std::string FanTableBody(int version, const std::string& table)
{
    return Words({version, ByteSum(table)}) + table;
}

void WriteFileText(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f != NULL) << path;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

} // namespace

// The fan table update with something planted where a temporary file would lie
// ("fans.dat.tmp"): the update writes a file of its own, so a link to a file outside the folder
// is neither written through nor removed, a folder there is left as it is, the update goes
// through either way, and a body that would never load never reaches the disk.
TEST(PlantedFile, TheFanTableUpdateNeitherWritesThroughALinkNorEndsTheProgram)
{
    const std::string folder = CopyProgramFolder(
        "fans", {"odctrls", "Theme", "ACartoon", "Share", "default0", "tile0", "sound"});
    const std::string fans = folder + "\\fans.dat", temp = fans + ".tmp";
    const std::string original = ReadFileText(fans);
    ASSERT_FALSE(original.empty());
    const std::string table = "[Info]\r\nVersion=1300\r\n[mode1]\r\ncolor1=4 5\r\n";
    const std::string noLists = "[Info]\r\nVersion=1301\r\n";

    {
        SCOPED_TRACE("a link to a file outside the folder");
        const std::string outsideFolder = MakeTempFolder("outside");
        const std::string outside = outsideFolder + "\\precious.txt";
        WriteFileText(outside, "not the program's to write");
        ASSERT_TRUE(CreateHardLinkA(temp.c_str(), outside.c_str(), NULL));
        ScriptedServer server(TableScript(
            [&](ServerConn& c)
            {
                c.Send(0xB004, FanTableBody(1300, table));
                c.Send(0xB004, FanTableBody(1300, table)); // and a later one
                return StillAnswers(c) || Fail(c, "no answer after the fan tables");
            }));
        ChildRun run = RunAgainst(server, folder);
        EXPECT_TRUE(run.exited);
        EXPECT_TRUE(server.errors().empty()) << Failures(server, run);
        EXPECT_EQ("not the program's to write", ReadFileText(outside));
        EXPECT_EQ(table, ReadFileText(fans)); // the updates went through
        EXPECT_FALSE(Contains(run.log, "cannot be written")) << run.log;
        EXPECT_EQ("not the program's to write", ReadFileText(temp)); // the link is left alone
        DeleteFileA(temp.c_str());
        RemoveFolder(outsideFolder);
        WriteFileText(fans, original);
    }
    {
        SCOPED_TRACE("a folder at the name");
        ASSERT_TRUE(CreateDirectoryA(temp.c_str(), NULL));
        WriteFileText(temp + "\\inside.txt", "x");
        ScriptedServer server(TableScript(
            [&](ServerConn& c)
            {
                c.Send(0xB004, FanTableBody(1301, noLists)); // would never load
                c.Send(0xB004, FanTableBody(1300, table));   // loads and is written
                return StillAnswers(c) || Fail(c, "no answer after the fan tables");
            }));
        ChildRun run = RunAgainst(server, folder);
        EXPECT_TRUE(run.exited);
        EXPECT_NE(3u, run.exitCode);
        EXPECT_TRUE(server.errors().empty()) << Failures(server, run);
        EXPECT_TRUE(Contains(run.log, "has no lists, the old one is kept")) << run.log;
        EXPECT_FALSE(Contains(run.log, "cannot be written")) << run.log;
        EXPECT_EQ(table, ReadFileText(fans));
        EXPECT_EQ("x", ReadFileText(temp + "\\inside.txt"));
    }
    RemoveFolder(folder);
}

namespace
{

std::wstring Wide(const std::string& s)
{
    int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, NULL, 0);
    std::wstring w(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1)
        MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, &w[0], n);
    return w;
}

// Starts the program in the working folder `work` (not its own), with the test seams on;
// waits for its end.
ChildRun RunInWorkFolder(const std::wstring& exe, const std::string& work)
{
    ChildRun run;
    const std::string logPath = work + "\\pexa.log", boxPath = work + "\\boxes.txt";
    SetEnvironmentVariableA("PEXA_TEST_SEAMS", "1");
    SetEnvironmentVariableA("PEXA_TEST_LOG", logPath.c_str());
    SetEnvironmentVariableA("PEXA_TEST_BOXLOG", boxPath.c_str());
    SetEnvironmentVariableA("PEXA_TEST_BOXANSWER", "1");
    std::wstring line = L"\"" + exe + L"\" 1 alice ident ticket 77 chan 127.0.0.1 9 long c 1 c 2";
    std::vector<wchar_t> text(line.begin(), line.end());
    text.push_back(0);
    STARTUPINFOW si;
    memset(&si, 0, sizeof(si));
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi;
    const std::wstring cwd = Wide(work);
    if (CreateProcessW(NULL, text.data(), NULL, NULL, FALSE, 0, NULL, cwd.c_str(), &si, &pi))
    {
        run.exited = WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0;
        if (!run.exited)
            TerminateProcess(pi.hProcess, 99);
        GetExitCodeProcess(pi.hProcess, &run.exitCode);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    else
        ADD_FAILURE() << "the program did not start: " << GetLastError();
    SetEnvironmentVariableA("PEXA_TEST_SEAMS", NULL);
    run.log = ReadFileText(logPath);
    run.boxes = ReadFileText(boxPath);
    return run;
}

} // namespace

// The resource DLL's second place, the installed folder the registry names ("Path" of the
// game's key), must be an absolute folder: a relative one would be taken from the working
// folder, where anything can lie.
TEST(ResourceDll, ARelativeInstalledFolderTakesNoDllFromTheWorkingFolder)
{
    // The program without its resource DLL, so that the registry's folder is tried.
    const std::string folder = CopyProgramFolder("resdll", {});
    ASSERT_TRUE(DeleteFileA((folder + "\\PEXA_Res.dll").c_str()));
    const std::string work = MakeTempFolder("resdll_work");
    ASSERT_TRUE(CopyFileA((BinFolder() + "\\untrusted_marker.dll").c_str(),
                          (work + "\\PEXA_Res.dll").c_str(), FALSE));
    HKEY key = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Hollowmere\\Game\\PEXA",
                                             0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL));
    char saved[MAX_PATH] = "";
    DWORD savedSize = sizeof(saved) - 1, savedType = 0;
    const bool hadPath = RegQueryValueExA(key, "Path", NULL, &savedType, (BYTE*)saved,
                                          &savedSize) == ERROR_SUCCESS;
    RegSetValueExA(key, "Path", 0, REG_SZ, (const BYTE*)".", 2);
    const std::string marker = work + "\\loaded.txt";
    SetEnvironmentVariableA("PEXA_MARKER_FILE", marker.c_str());
    ChildRun run = RunInWorkFolder(Wide(folder + "\\" + kTestProgram), work);
    SetEnvironmentVariableA("PEXA_MARKER_FILE", NULL);
    if (hadPath)
        RegSetValueExA(key, "Path", 0, savedType, (const BYTE*)saved, savedSize);
    else
        RegDeleteValueA(key, "Path");
    RegCloseKey(key);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(marker.c_str()))
        << "the working folder's DLL was loaded\n"
        << run.log << run.boxes;
    EXPECT_TRUE(Contains(run.boxes, "PEXA_Res.dll not found !")) << run.boxes << run.log;
    EXPECT_TRUE(Contains(run.log, "no absolute folder")) << run.log;
    EXPECT_FALSE(Contains(run.log, "frame shown")) << run.log;
    RemoveFolder(work);
    RemoveFolder(folder);
}

// A program folder whose name ends in a double-byte character whose trail byte is '\'
// ("g誠": D5 5C under code page 936) is the folder its DLLs come from: the table starts and
// plays, and a DLL planted beside the folder under the name a cut separator would give
// ("g誠PEXA_Res.dll" in the parent) is never loaded.
TEST(ResourceDll, AFolderEndingInADoubleByteCharacterKeepsItsDlls)
{
    const std::string copied = CopyProgramFolder(
        "dbcs", {"odctrls", "Theme", "ACartoon", "Share", "default0", "tile0", "sound"});
    const std::string parent = MakeTempFolder("dbcs_parent");
    const std::string folder = parent + "\\g誠";
    ASSERT_TRUE(MoveFileA(copied.c_str(), folder.c_str()));
    for (const char* dll : {"PEXA_Res.dll", "ROZiz.dll", "DORED.dll"})
        ASSERT_TRUE(CopyFileA((BinFolder() + "\\untrusted_marker.dll").c_str(),
                              (folder + dll).c_str(), FALSE))
            << dll;
    const std::string marker = parent + "\\loaded.txt";
    SetEnvironmentVariableA("PEXA_MARKER_FILE", marker.c_str());
    ScriptedServer server(TableScript([](ServerConn&) { return true; }));
    ChildRun run = RunAgainst(server, folder);
    SetEnvironmentVariableA("PEXA_MARKER_FILE", NULL);
    EXPECT_TRUE(run.exited);
    EXPECT_TRUE(server.errors().empty()) << Failures(server, run);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(marker.c_str()))
        << "a DLL beside the folder was loaded\n"
        << run.log;
    EXPECT_FALSE(Contains(run.boxes, "not found")) << run.boxes;
    RemoveFolder(parent);
}

// Another process posts socket notices to the table's notification window: a reset, a close,
// a read error, for every notification number a socket there may have and every handle value
// a socket of the program may take. The connection is the socket's to judge: the table still
// answers the server, and leaves only by its close button.
TEST(NeighbourProcess, PostedSocketNoticesNeitherCloseNorStallTheTable)
{
    ScriptedServer server(TableScript(
        [](ServerConn& c)
        {
            HWND sink = NULL;
            while ((sink = FindWindowExA(HWND_MESSAGE, sink, "PexaSocketSink", NULL)) != NULL)
            {
                DWORD pid = 0;
                GetWindowThreadProcessId(sink, &pid);
                if (pid != GetCurrentProcessId())
                    break;
            }
            if (!sink)
                return Fail(c, "no socket window of the table");
            const LPARAM notices[] = {WSAMAKESELECTREPLY(FD_CLOSE, WSAECONNRESET),
                                      WSAMAKESELECTREPLY(FD_CLOSE, 0),
                                      WSAMAKESELECTREPLY(FD_READ, WSAECONNRESET)};
            const UINT kFirst = WM_USER + 0x1000;
            for (LPARAM notice : notices)
            {
                for (UINT m = kFirst; m < kFirst + 16; ++m)
                {
                    for (UINT_PTR handle = 4; handle < 0x1000; handle += 4)
                        PostMessageA(sink, m, handle, notice);
                    if (!StillAnswers(c))
                        return Fail(c, "no answer after the posted notices");
                }
            }
            return true;
        }));
    ChildRun run = RunAgainst(server);
    EXPECT_TRUE(run.exited);
    EXPECT_TRUE(server.errors().empty()) << Failures(server, run); // answered, then left
}

// Another process posts the turn clock's own timer messages during the player's turn: the
// countdown's (100) more times than the turn has seconds, then the sandglass's (110). Neither
// moves the clock: it shows what it showed, and the server is not asked to play for the
// player. The clock still counts a turn down by its own timer: a turn of two seconds runs
// out, and then the server is asked, once.
TEST(NeighbourProcess, PostedClockTimersMoveNeitherTheCountdownNorTheSandglass)
{
    ScriptedServer server(TableScript(
        [](ServerConn& c)
        {
            HWND frame = FindChildWindow(kFrameTitle);
            if (!frame)
                return Fail(c, "no table frame");
            // Four players, every one ready, and the hand on; then the player's own turn
            // (chair 0: seat 1 of the launch record) of 200 s, whose clock shows 99 for 101 s.
            SendFourReadyPlayers(c);
            c.Send(0xB014, Words({0, 1, 0x20, 200}));
            if (!StillAnswers(c))
                return Fail(c, "no answer after the turn");
            HWND clock = FindWindowExA(frame, NULL, NULL, "CtrlTimer");
            if (!clock || !IsWindowVisible(clock))
                return Fail(c, "no turn clock on the table");
            // The clock has painted its turn: the picture the posts must not move is the one
            // that stays the same between two looks (a slow machine paints the turn late).
            c.ReadFor(1000);
            screenlook::Shot before = screenlook::ReadShot(clock);
            for (int settle = 0; settle < 25; ++settle)
            {
                c.ReadFor(200);
                screenlook::Shot again = screenlook::ReadShot(clock);
                const bool same = !again.Empty() && again.pixels == before.pixels;
                before = again;
                if (same)
                    break;
            }
            if (before.Empty())
                return Fail(c, "no picture of the clock");
            for (int i = 0; i < 210; ++i)
                PostMessageA(clock, WM_TIMER, 100, 0);
            for (int i = 0; i < 20; ++i)
                PostMessageA(clock, WM_TIMER, 110, 0);
            if (!StillAnswers(c))
                return Fail(c, "no answer after the posted timers");
            // The table answers the server while posted messages wait (its pulse), so the
            // picture is watched for a while: a clock that took the posts turns away from 99.
            for (int look = 0; look < 20; ++look)
            {
                c.ReadFor(200);
                if (screenlook::ReadShot(clock).pixels != before.pixels)
                    return Fail(c, "the clock's picture changed under the posted timers");
            }
            // A turn of 2 s, which the clock's own timer runs out: not before its three ticks.
            c.Send(0xB014, Words({0, 2, 0x20, 2}));
            const DWORD sent = GetTickCount();
            if (!c.ReadUntil(60000, 0x21B))
                return Fail(c, "the clock did not run out by itself");
            if (GetTickCount() - sent < 2000)
                return Fail(c, "the server was asked to play before the turn ran out");
            return true;
        }));
    RegisterStandInControls(); // the players' avatars
    ChildRun run = RunAgainst(server);
    EXPECT_TRUE(run.exited);
    EXPECT_TRUE(server.errors().empty()) << Failures(server, run);
    std::vector<DWORD> ids = SentIds(server);
    EXPECT_EQ(1, std::count(ids.begin(), ids.end(), 0x21Bu)) << Failures(server, run);
    EXPECT_TRUE(Contains(run.log, "CCtrlTimer::OnTimer")) << Failures(server, run);
}

namespace
{
// A window of the program under test of that class, shown, or NULL.
HWND ShownWindowOfClass(const char* cls)
{
    HWND found = NULL;
    while ((found = FindWindowExA(NULL, found, cls, NULL)) != NULL)
    {
        DWORD pid = 0;
        GetWindowThreadProcessId(found, &pid);
        if (pid != GetCurrentProcessId() && IsWindowVisible(found))
            return found;
    }
    return NULL;
}

// Waits (reading the server meanwhile) until the condition holds.
bool ReadUntilShown(ServerConn& c, const std::function<bool()>& done, DWORD ms = 60000)
{
    for (const DWORD start = GetTickCount(); GetTickCount() - start < ms;)
    {
        if (done())
            return true;
        c.ReadFor(100);
    }
    return done();
}
} // namespace

// Another program sends the table the system's commands and presses, or posts them with
// nothing behind them:
// - the about command and a press on the caption's icon, sent: the sender has its answer at
//   once (the box and the menu do not run inside its SendMessage), and the box and the menu
//   show all the same;
// - a press on the caption, posted, then a pointer move with no button held: the table stays
//   where it is;
// - a press on the caption and, seconds later, the end of a move, both posted before the
//   player's turn: the turn's clock keeps all its seconds.
TEST(NeighbourProcess, SentCommandsAnswerAtOnceAndPostedPressesMoveNeitherTableNorClock)
{
    ScriptedServer server(TableScript(
        [](ServerConn& c)
        {
            HWND frame = FindChildWindow(kFrameTitle);
            if (!frame)
                return Fail(c, "no table frame");
            RECT at;
            GetWindowRect(frame, &at);

            // The about command, sent.
            DWORD_PTR result = 0;
            if (!SendMessageTimeoutA(frame, WM_SYSCOMMAND, 16, 0, SMTO_NORMAL, 20000, &result))
                return Fail(c, "the sent about command ran its box inside the send");
            HWND about = NULL;
            if (!ReadUntilShown(c, [&] { return (about = ShownWindowOfClass("#32770")) != NULL; }))
                return Fail(c, "no about box from the sent command");
            PostMessageA(about, WM_KEYDOWN, VK_ESCAPE, 0);
            PostMessageA(about, WM_KEYUP, VK_ESCAPE, 0);
            if (!ReadUntilShown(c, [&] { return !IsWindow(about) || !IsWindowVisible(about); }))
                return Fail(c, "the about box did not close");
            // A press on the caption's icon, sent.
            const LPARAM icon = MAKELPARAM(at.left + 8, at.top + 8);
            if (!SendMessageTimeoutA(frame, WM_NCLBUTTONDOWN, HTSYSMENU, icon, SMTO_NORMAL, 20000,
                                     &result))
                return Fail(c, "the sent press on the icon ran the menu inside the send");
            HWND menu = NULL;
            if (!ReadUntilShown(c, [&] { return (menu = ShownWindowOfClass("#32768")) != NULL; }))
                return Fail(c, "no system menu from the sent press");
            PostMessageA(frame, WM_KEYDOWN, VK_ESCAPE, 0);
            PostMessageA(frame, WM_KEYUP, VK_ESCAPE, 0);
            if (!ReadUntilShown(c, [&] { return !IsWindowVisible(menu); }))
                return Fail(c, "the system menu did not close");
            if (!StillAnswers(c))
                return Fail(c, "no answer after the sent commands");

            // A posted press on the caption, then a pointer move with no button held.
            PostMessageA(frame, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.left + 300, at.top + 8));
            PostMessageA(frame, WM_MOUSEMOVE, 0, MAKELPARAM(700, 500));
            if (!StillAnswers(c))
                return Fail(c, "no answer after the posted press");
            RECT now;
            GetWindowRect(frame, &now);
            if (now.left != at.left || now.top != at.top)
                return Fail(c, "a posted press and a move with no button held dragged the table");

            // Four players, every one ready, the hand on; a posted press, six seconds, a posted
            // end of a move; then the player's own turn of 8 s.
            SendFourReadyPlayers(c);
            PostMessageA(frame, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.left + 300, at.top + 8));
            if (!StillAnswers(c))
                return Fail(c, "no answer before the turn");
            c.ReadFor(6000);
            PostMessageA(frame, WM_EXITSIZEMOVE, 0, 0);
            if (!StillAnswers(c))
                return Fail(c, "no answer after the posted end of a move");
            c.Send(0xB014, Words({0, 1, 0x20, 8}));
            const DWORD sent = GetTickCount();
            if (!c.ReadUntil(90000, 0x21B))
                return Fail(c, "the clock did not run out by itself");
            if (GetTickCount() - sent < 7500)
                return Fail(c, "the posted press and end of a move took seconds off the turn (" +
                                   std::to_string(GetTickCount() - sent) + " ms)");
            return true;
        }));
    RegisterStandInControls(); // the players' avatars
    ChildRun run = RunAgainst(server);
    EXPECT_TRUE(run.exited);
    EXPECT_TRUE(server.errors().empty()) << Failures(server, run);
}

namespace
{

// Posts count messages to the window, spread evenly over ms.
void PostSpread(HWND window, UINT message, int count, DWORD ms)
{
    const DWORD start = GetTickCount();
    for (int i = 0; i < count; ++i)
    {
        PostMessageA(window, message, 0, 0);
        const DWORD due = (DWORD)((unsigned long long)ms * (i + 1) / count);
        while (GetTickCount() - start < due)
            Sleep(1);
    }
}

// The GUI thread's modal state as the system reports it (GUI_INMENUMODE, GUI_INMOVESIZE).
DWORD LoopFlags(HWND frame)
{
    GUITHREADINFO info = {sizeof(info)};
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(frame, NULL), &info))
        return 0;
    return info.flags & (GUI_INMENUMODE | GUI_INMOVESIZE);
}

// The id of the next message the client sends within ms (recorded), 0 when none came.
DWORD NextId(ServerConn& c, DWORD ms)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(c.socket(), &set);
    timeval tv = {(long)(ms / 1000), (long)(ms % 1000) * 1000};
    WireMsg m;
    if (select(0, &set, NULL, NULL, &tv) <= 0 || !c.ReadMessage(&m))
        return 0;
    return m.id;
}

bool WaitLoop(HWND frame, bool running, DWORD ms)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms)
    {
        if ((LoopFlags(frame) != 0) == running)
            return true;
        Sleep(50);
    }
    return false;
}

} // namespace

// Another process opens one of the system's own modal loops on the table (the system menu; the
// keyboard move of a posted SC_MOVE) and floods the table's queue with posted WM_NULL while the
// player's own turn of three seconds runs. Inside the system's loop the table keeps its
// keep-alives coming, reads the server and runs its turn clock: the turn runs out and the
// server is asked to play for the player while the flood still goes on. Escape then ends the
// loop, and the table answers the server.
TEST(NeighbourProcess, FloodsInsideTheSystemsOwnLoopsStopNeitherTheKeepAliveNorTheClock)
{
    // The longest the table may go without a keep-alive (it sends one a second), and the
    // flood's length: well past the turn's three seconds and a slow emulated clock's ticks.
    const DWORD kGapMs = 5000, kFloodMs = 12000;
    ScriptedServer server(TableScript(
        [&](ServerConn& c)
        {
            HWND frame = FindChildWindow(kFrameTitle);
            if (!frame)
                return Fail(c, "no table frame");
            SendFourReadyPlayers(c);
            if (!StillAnswers(c))
                return Fail(c, "no answer before the loops");
            struct Loop
            {
                const char* name;
                WPARAM command;
                LPARAM lParam;
            } loops[] = {{"the system menu", SC_KEYMENU, ' '}, {"the keyboard move", SC_MOVE, 0}};
            int serial = 1;
            for (const Loop& loop : loops)
            {
                const std::string name = loop.name;
                PostMessageA(frame, WM_SYSCOMMAND, loop.command, loop.lParam);
                if (!WaitLoop(frame, true, 30000))
                    return Fail(c, name + ": the loop did not start");
                c.Send(0xB014, Words({0, serial++, 0x20, 3}));
                std::atomic<bool> flooding{true};
                std::thread poster(
                    [&]
                    {
                        PostSpread(frame, WM_NULL, 40000, kFloodMs);
                        flooding = false;
                    });
                DWORD last = GetTickCount(), longest = 0;
                bool asked = false;
                while (flooding)
                {
                    const DWORD id = NextId(c, 200);
                    const DWORD now = GetTickCount();
                    if (id == 0x201)
                        last = now;
                    if (id == 0x21B && flooding)
                        asked = true;
                    longest = std::max(longest, now - last);
                }
                poster.join();
                if (!LoopFlags(frame))
                    return Fail(c, name + ": the loop ended under the flood");
                // Escape ends either loop (twice for a menu that first goes back to its bar).
                for (int i = 0; i < 2 && LoopFlags(frame); ++i)
                {
                    PostMessageA(frame, WM_KEYDOWN, VK_ESCAPE, 0);
                    PostMessageA(frame, WM_KEYUP, VK_ESCAPE, 0xC0000001);
                    WaitLoop(frame, false, 120000);
                }
                if (longest > kGapMs)
                    return Fail(c, name + ": no keep-alive for " + std::to_string(longest) +
                                       " ms");
                if (!asked)
                    return Fail(c, name + ": the turn did not run out during the flood");
                if (LoopFlags(frame))
                    return Fail(c, name + ": Escape did not end the loop");
                if (!StillAnswers(c))
                    return Fail(c, name + ": no answer after the loop");
            }
            return true;
        }));
    RegisterStandInControls(); // the players' avatars
    ChildRun run = RunAgainst(server);
    EXPECT_TRUE(run.exited);
    EXPECT_TRUE(server.errors().empty()) << Failures(server, run);
}
