// The real program started the way the lobby starts it, one child process per case, against
// the scripted table server: the paths start-up takes and the lines they leave in the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "../net/ScriptedServer.h"
#include "ShellTestSupport.h"
#include "core/image/ImageDecode.h"
#include "net/MessageHeader.h"
#include "support/TestFiles.h"
#include "net/LaunchInfo.h"

namespace
{

const char* kShownLine = "frame shown and connected";
const char* kLaunchNotice = "启动参数不正确";

// A server that logs the client in, then reads until the client leaves.
std::function<void(ServerConn&)> AcceptingServer(int users = 4)
{
    return [users](ServerConn& c)
    {
        c.Expect(0x200);
        c.Send(0x80000200, LoginReply(users), 1);
        // Everything the client sends is kept until it leaves (the program ends by itself,
        // or the test's guard ends it).
        WireMsg m;
        while (c.ReadMessage(&m))
        {
        }
    };
}

std::vector<DWORD> Ids(ScriptedServer& server)
{
    std::vector<DWORD> ids;
    for (const WireMsg& m : server.transcript())
        ids.push_back(m.id);
    return ids;
}

bool Has(const std::vector<DWORD>& ids, DWORD id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool Contains(const std::string& text, const char* what)
{
    return text.find(what) != std::string::npos;
}

} // namespace

TEST(Startup, GoodLaunchRecordReachesAConnectedFrameAndLeavesOnClose)
{
    struct Case
    {
        const char* name;
        bool sharedMemory;
    } cases[] = {{"arguments", false}, {"shared memory", true}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        ScriptedServer server(AcceptingServer());
        ChildOptions o;
        o.actions = "close";
        HANDLE mapping = NULL;
        if (k.sharedMemory)
        {
            mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0,
                                         sizeof(LaunchInfo), "pexa-shell-test-launch");
            ASSERT_NE(mapping, (HANDLE)NULL);
            LaunchInfo* block =
                (LaunchInfo*)MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(LaunchInfo));
            ASSERT_NE(block, nullptr);
            memset(block, 0, sizeof(*block));
            block->seat = 2;
            lstrcpynA(block->userName, "alice", 20);
            lstrcpynA(block->serverHost, "127.0.0.1", 40);
            block->serverPort = server.port();
            UnmapViewOfFile(block);
            o.args = {"pexa-shell-test-launch"};
        }
        else
            o.args = LaunchArgs(server.port());

        ChildRun run = RunProgram(o);
        if (mapping)
            CloseHandle(mapping);
        ASSERT_TRUE(run.exited);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_TRUE(Contains(run.log, kShownLine)) << run.log;
        EXPECT_TRUE(Contains(run.log, "closing the table")) << run.log;
        EXPECT_TRUE(Contains(run.log, "threads at exit: 1")) << run.log;
        std::vector<DWORD> ids = Ids(server);
        ASSERT_GE(ids.size(), 3u);
        EXPECT_EQ(ids[0], 0x200u);     // login
        EXPECT_EQ(ids[1], 0x208u);     // ready for the table
        EXPECT_EQ(ids.back(), 0x202u); // leave, last of all
        EXPECT_TRUE(server.errors().empty());
        EXPECT_TRUE(run.boxes.empty()) << run.boxes;
    }
}

TEST(Startup, UnusableLaunchRecordShowsTheNoticeWithoutConnecting)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> args;
    } cases[] = {
        {"no arguments", {}},
        {"three arguments", {"1", "2"}},
        {"seat 0", LaunchArgs(1, "0")},
        {"seat not a number", LaunchArgs(1, "east")},
        {"missing shared memory", {"no-such-pexa-block"}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        ChildOptions o;
        o.args = k.args;
        ChildRun run = RunProgram(o);
        ASSERT_TRUE(run.exited);
        EXPECT_TRUE(Contains(run.boxes, kLaunchNotice)) << run.boxes;
        EXPECT_TRUE(Contains(run.log, "no usable launch record")) << run.log;
        EXPECT_FALSE(Contains(run.log, kShownLine));
        // The record holds the login text: neither it nor the command line is logged.
        EXPECT_FALSE(Contains(run.log, "ticket"));
    }
}

TEST(Startup, FailuresEndStartUpOnTheirPath)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> folders; // copied beside the program
        bool patchResDll;
        const char* logLine;
        const char* box;
    } cases[] = {
        {"resource DLL of another version",
         {"odctrls", "Theme"},
         true,
         "Incorrect version of PEXA_Res.dll !",
         "Incorrect version of PEXA_Res.dll !"},
        {"owner-draw skin missing", {"Theme"}, false, "ODCtrlInit failed", NULL},
        {"theme files missing", {"odctrls", "Theme"}, false, "Theme initial failed!", NULL},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        std::string folder = CopyProgramFolder("fail", k.folders);
        if (k.patchResDll)
            ASSERT_TRUE(PatchFileVersion(folder + "\\PEXA_Res.dll", 0x00030001));
        ChildOptions o;
        o.folder = folder;
        o.args = LaunchArgs(1);
        ChildRun run = RunProgram(o);
        RemoveFolder(folder);
        ASSERT_TRUE(run.exited);
        EXPECT_TRUE(Contains(run.log, k.logLine)) << run.log;
        if (k.box)
            EXPECT_TRUE(Contains(run.boxes, k.box)) << run.boxes;
        EXPECT_FALSE(Contains(run.log, kShownLine));
    }
}

TEST(Startup, RefusedLoginEndsStartUpAfterTheSocketsBox)
{
    ScriptedServer server(
        [](ServerConn& c)
        {
            c.Expect(0x200);
            c.Send(0x80000200, "", 4);
            c.WaitClosed();
        });
    ChildOptions o;
    o.args = LaunchArgs(server.port());
    ChildRun run = RunProgram(o);
    ASSERT_TRUE(run.exited);
    EXPECT_TRUE(Contains(run.log, "login failed")) << run.log;
    EXPECT_FALSE(Contains(run.log, kShownLine));
    EXPECT_FALSE(run.boxes.empty());
}

TEST(Startup, LookOnSeatAndUnusableRecordsRefusedBeforeConnecting)
{
    // Nothing the login would send goes out unchecked: these records name the running server,
    // yet no connection is made.
    struct Case
    {
        const char* name;
        int index; // the argument replaced (0: the seat)
        const char* value;
    };
    const Case cases[] = {{"seat 9", 0, "9"},
                          {"no user name", 1, ""},
                          {"port 70000", 7, "70000"},
                          {"host with a tab", 6, "127.0.0.1\tx"},
                          {"login text with a control character", 3, "tic\x01ket"}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        ScriptedServer server(AcceptingServer());
        ChildOptions o;
        o.args = LaunchArgs(server.port());
        o.args[k.index] = k.value;
        ChildRun run = RunProgram(o);
        ASSERT_TRUE(run.exited);
        EXPECT_TRUE(Contains(run.log, "no usable launch record")) << run.log;
        EXPECT_TRUE(Contains(run.boxes, kLaunchNotice)) << run.boxes;
        EXPECT_FALSE(Contains(run.log, kShownLine));
        EXPECT_TRUE(server.transcript().empty()); // no login went out
    }
    {
        SCOPED_TRACE("seat 5 watches chair 0");
        ScriptedServer server(AcceptingServer());
        ChildOptions o;
        o.args = LaunchArgs(server.port(), "5");
        o.actions = "close";
        ChildRun run = RunProgram(o);
        ASSERT_TRUE(run.exited);
        EXPECT_TRUE(Contains(run.log, kShownLine)) << run.log;
        EXPECT_TRUE(Contains(run.log, "look-on, watching user0")) << run.log;
    }
}

TEST(CrashAndScreenshot, ForcedCrashWritesAMinidumpIntoTheConfiguredFolder)
{
#ifndef _WIN64
    // The forced crash is a trap instruction; the 32-bit Wine run under user-mode emulation
    // reports it as unhandled without calling the program's crash filter.
    GTEST_SKIP() << "the forced crash is checked in the 64-bit build";
#endif
    std::string dumps = MakeTempFolder("dumps");
    SetDataIniValue("CrashDumpPath", dumps.c_str());
    ScriptedServer server(AcceptingServer());
    ChildOptions o;
    o.args = LaunchArgs(server.port());
    o.actions = "crash";
    o.boxAnswer = IDCANCEL;
    ChildRun run = RunProgram(o);
    SetDataIniValue("CrashDumpPath", NULL);
    ASSERT_TRUE(run.exited);
    EXPECT_TRUE(Contains(run.boxes, "程序遇到故障")) << run.boxes;

    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dumps + "\\ZEVO_Crash_*.dmp").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << run.log;
    FindClose(h);
    std::string dump = ReadFileText(dumps + "\\" + fd.cFileName);
    ASSERT_GE(dump.size(), 4u);
    EXPECT_EQ(dump.substr(0, 4), "MDMP");
    RemoveFolder(dumps);
}

TEST(CrashAndScreenshot, ScreenshotCommandWritesAJpegThatDecodes)
{
    std::string shots = MakeTempFolder("shots");
    SetDataIniValue("PhotoPath", shots.c_str());
    ScriptedServer server(AcceptingServer());
    ChildOptions o;
    o.args = LaunchArgs(server.port());
    o.actions = "shot,close";
    ChildRun run = RunProgram(o);
    SetDataIniValue("PhotoPath", NULL);
    ASSERT_TRUE(run.exited);
    EXPECT_TRUE(Contains(run.log, "test: screenshot written")) << run.log;

    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((shots + "\\*.jpg").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << run.log;
    FindClose(h);
    std::string bytes = ReadFileText(shots + "\\" + fd.cFileName);
    HBITMAP bitmap = DecodeImageToBitmap(bytes.data(), (UINT)bytes.size());
    ASSERT_NE(bitmap, (HBITMAP)NULL);
    BITMAP bm;
    GetObject(bitmap, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 1024);
    EXPECT_EQ(bm.bmHeight, 743);
    DeleteObject(bitmap);
    RemoveFolder(shots);
}

namespace
{

// A server that logs the client in, sets the table up once the client is ready (0xB001 for
// four players and every tile), sends the given fan table message body if any, and closes.
std::function<void(ServerConn&)> SettingUpServer(const std::string& fanTableBody)
{
    return [fanTableBody](ServerConn& c)
    {
        c.Expect(0x200);
        c.Send(0x80000200, LoginReply(4), 1);
        c.Expect(0x208);
        std::string setUp;
        for (DWORD w : {3u, 0u, 4u, 0x7Fu, 0u, 2u, 3u, 0u})
            setUp += U32(w);
        c.Send(0xB001, setUp);
        if (!fanTableBody.empty())
            c.Send(0xB004, fanTableBody);
        c.Send(0xB021, U32(16)); // something after it, so the table was seen whole
        Sleep(1500);
    };
}

} // namespace

// A fan table message whose bytes do not load leaves fans.dat as it was, and the next start
// sets the game up with it; a start without a fan table that loads tells the player so.
TEST(Startup, FanTableKeptAfterABadUpdateAndAMissingTableTold)
{
    std::string folder = CopyProgramFolder(
        "fans", {"odctrls", "Theme", "ACartoon", "Share", "default0", "tile0", "sound"});
    const std::string fans = folder + "\\fans.dat";
    const std::string original = ReadFileText(fans);
    ASSERT_FALSE(original.empty());
    auto start = [&](const std::string& fanTableBody)
    {
        ScriptedServer server(SettingUpServer(fanTableBody));
        ChildOptions o;
        o.folder = folder;
        o.args = LaunchArgs(server.port());
        return RunProgram(o);
    };
    {
        SCOPED_TRACE("eight zero bytes as the new table");
        ChildRun run = start(std::string(8, '\0'));
        ASSERT_TRUE(run.exited);
        EXPECT_TRUE(Contains(run.log, "the old one is kept")) << run.log;
        EXPECT_FALSE(Contains(run.log, "create game object failed")) << run.log;
        EXPECT_EQ(original, ReadFileText(fans));
    }
    {
        SCOPED_TRACE("the next start");
        ChildRun run = start("");
        ASSERT_TRUE(run.exited);
        EXPECT_TRUE(Contains(run.log, kShownLine)) << run.log;
        EXPECT_FALSE(Contains(run.log, "create game object failed")) << run.log;
        EXPECT_FALSE(Contains(run.boxes, "fans.dat")) << run.boxes;
    }
    for (const char* table : {"", "[Info]\r\nVersion=1300\r\n"})
    {
        SCOPED_TRACE(*table ? "a table without lists" : "no table");
        if (*table)
        {
            FILE* f = fopen(fans.c_str(), "wb");
            ASSERT_TRUE(f != NULL);
            fputs(table, f);
            fclose(f);
        }
        else
            DeleteFileA(fans.c_str());
        ChildRun run = start("");
        ASSERT_TRUE(run.exited);
        EXPECT_TRUE(Contains(run.log, "create game object failed")) << run.log;
        EXPECT_TRUE(Contains(run.boxes, "fans.dat")) << run.boxes;
        EXPECT_NE(run.exitCode, 0u);
    }
    RemoveFolder(folder);
}
