// The real program started the way the lobby starts it, one child process per case, against
// the scripted table server: the paths start-up takes and the lines they leave in the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "../net/ScriptedServer.h"
#include "ShellTestSupport.h"
#include "core/image/ImageDecode.h"
#include "net/MessageHeader.h"
#include "support/TestFiles.h"
#include "net/LaunchInfo.h"
#include "shell/ResDll.h"
#include "table/GameTheme.h"

namespace
{

const char* kShownLine = "frame shown and connected";
const char* kLaunchNotice = "dialog: timed notice: 没有收到游戏大厅的启动信息";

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
        DWORD skinBack; // the saved felt
    } cases[] = {
        {"resource DLL of another version",
         {"Theme"},
         true,
         "Incorrect version of PEXA_Res.dll !",
         "Incorrect version of PEXA_Res.dll !",
         2},
        {"owner-draw skin's module missing", {"Theme"}, false, "ODCtrlInit failed", NULL, 7},
        {"theme files missing", {"Theme"}, false, "Theme initial failed!", NULL, 2},
    };
    // Felt 7's control skin in the platform's folder names a resource module that is not there
    // (no other case of the suite picks felt 7).
    const std::string brokenSkin = BinFolder() + "\\odctrls\\pexa_skn7.ini";
    ASSERT_TRUE(WritePrivateProfileStringA("Resource", "ResFile", "pexa_no_such_res.dll",
                                           brokenSkin.c_str()));
    HKEY key = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, ChildSettingsKey().c_str(), 0, NULL,
                                             0, KEY_ALL_ACCESS, NULL, &key, NULL));
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        // The settings a player saved: a start that ends early, wherever it ends, leaves them
        // as they were.
        const std::pair<const char*, DWORD> saved[] = {{"EnableAnimate", 1},
                                                       {"EnableSound", 1},
                                                       {"SkinBack", k.skinBack},
                                                       {"SkinTile", 1},
                                                       {"Language", 4}};
        for (const auto& v : saved)
            RegSetValueExA(key, v.first, 0, REG_DWORD, (const BYTE*)&v.second, sizeof(DWORD));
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
        for (const auto& v : saved)
        {
            DWORD value = 0xFFFF, size = sizeof(value), type = 0;
            RegQueryValueExA(key, v.first, NULL, &type, (BYTE*)&value, &size);
            EXPECT_EQ(value, v.second) << v.first;
        }
    }
    DeleteFileA(brokenSkin.c_str());
    // The next programs start on the first felt again.
    const DWORD zero = 0;
    RegSetValueExA(key, "SkinBack", 0, REG_DWORD, (const BYTE*)&zero, sizeof(zero));
    RegSetValueExA(key, "SkinTile", 0, REG_DWORD, (const BYTE*)&zero, sizeof(zero));
    RegCloseKey(key);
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

TEST(Startup, ThePlatformsSoundEngineFiltersTakesItsCommandsAndIsReleasedAtExit)
{
    // A platform new enough for its sound engine, whose folder holds the engine's stand-in;
    // the values the test found come back afterwards.
    const char* share = "Software\\Hollowmere\\Game\\Share";
    auto get = [share](const char* name, std::string* value)
    {
        char buffer[MAX_PATH] = "";
        DWORD size = sizeof(buffer) - 1, type = 0;
        HKEY key;
        bool found = false;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, share, 0, KEY_READ, &key) == ERROR_SUCCESS)
        {
            found = RegQueryValueExA(key, name, NULL, &type, (BYTE*)buffer, &size) == ERROR_SUCCESS;
            RegCloseKey(key);
        }
        *value = buffer;
        return found;
    };
    auto set = [share](const char* name, const std::string* value)
    {
        HKEY key;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, share, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key,
                            NULL) != ERROR_SUCCESS)
            return;
        if (value)
            RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)value->c_str(),
                           (DWORD)value->size() + 1);
        else
            RegDeleteValueA(key, name);
        RegCloseKey(key);
    };
    std::string oldVersion, oldPath;
    const bool hadVersion = get("version", &oldVersion), hadPath = get("path", &oldPath);
    // A platform folder with the owner-draw skins and the engine's test build, which keeps the
    // call log ("<path>\RIVavir\RIVavir.dll", its player beside it).
    const std::string version = "2.6.0.13", path = MakeTempFolder("platform");
    CopyFolderTree(BinFolder() + "\\odctrls", path + "\\odctrls");
    CopyFolderTree(BinFolder() + "\\standin_test\\RIVavir", path + "\\RIVavir");
    set("version", &version);
    set("path", &path);
    std::string standin = MakeTempFolder("standin") + "\\standin.log";
    SetEnvironmentVariableA("PEXA_STANDIN_LOG", standin.c_str());

    ScriptedServer server(
        [](ServerConn& c)
        {
            c.Expect(0x200);
            c.Send(0x80000200, LoginReply(4), 1);
            c.Send(0x66100, std::string("\x01\x02\x03\x04", 4));
            WireMsg m;
            while (c.ReadMessage(&m))
            {
            }
        });
    ChildOptions o;
    o.args = LaunchArgs(server.port());
    o.actions = "close";
    ChildRun run = RunProgram(o);
    SetEnvironmentVariableA("PEXA_STANDIN_LOG", NULL);
    set("version", hadVersion ? &oldVersion : NULL);
    set("path", hadPath ? &oldPath : NULL);
    RemoveFolder(path);
    ASSERT_TRUE(run.exited);
    EXPECT_TRUE(Contains(run.log, kShownLine)) << run.log;

    std::vector<std::string> lines;
    {
        std::string text = ReadFileText(standin), line;
        for (char ch : text)
        {
            if (ch == '\n')
            {
                if (line.rfind("RIVavir ", 0) == 0)
                    lines.push_back(line);
                line.clear();
            }
            else if (ch != '\r')
                line += ch;
        }
    }
    auto at = [&lines](const char* prefix)
    {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0)
                return (int)i;
        return -1;
    };
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    const int created = at("RIVavir CreateSoundObject PEXA 0x01000000");
    const int filtered = at("RIVavir PreTranslate first");
    const int command = at("RIVavir OnPlatformCommand 0x66100");
    ASSERT_GE(created, 0) << all << run.log;
    EXPECT_GT(filtered, created) << all;
    EXPECT_GT(command, created) << all;
    // Released once, last of all.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("RIVavir Release -> 0", lines.back()) << all;
}

// The dumps of a folder, by name.
static std::vector<std::string> CrashDumpsIn(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\ZEVO_Crash_*.dmp").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(fd.cFileName);
    while (FindNextFileA(h, &fd));
    FindClose(h);
    return names;
}

TEST(CrashAndScreenshot, ForcedCrashWritesAMinidumpIntoTheInstallationOrTheDataFolder)
{
#ifndef _WIN64
    // The forced crash is a trap instruction; the 32-bit Wine run under user-mode emulation
    // reports it as unhandled without calling the program's crash filter.
    GTEST_SKIP() << "the forced crash is checked in the 64-bit build";
#endif
    // The dump goes to the installation folder; a machine where that folder is missing (or
    // not the user's to write) keeps the dump in the data folder, where the log is.
    const std::string root = "C:\\Program Files\\Hollowmere";
    const std::string install = root + "\\Game\\PEXA";
    const std::string data = (LPCSTR)GetDataDir();
    for (bool installed : {true, false})
    {
        SCOPED_TRACE(installed ? "installation folder present" : "no installation folder");
        RemoveFolder(root);
        if (installed)
        {
            ASSERT_TRUE(CreateDirectoryA(root.c_str(), NULL));
            ASSERT_TRUE(CreateDirectoryA((root + "\\Game").c_str(), NULL));
            ASSERT_TRUE(CreateDirectoryA(install.c_str(), NULL));
        }
        for (const std::string& old : CrashDumpsIn(data))
            DeleteFileA((data + "\\" + old).c_str());

        ScriptedServer server(AcceptingServer());
        ChildOptions o;
        o.args = LaunchArgs(server.port());
        o.actions = "crash";
        o.boxAnswer = IDCANCEL;
        ChildRun run = RunProgram(o);
        ASSERT_TRUE(run.exited) << run.log;

        const std::string folder = installed ? install : data;
        const std::vector<std::string> dumps = CrashDumpsIn(folder);
        ASSERT_EQ(1u, dumps.size()) << folder << "\n" << run.log;
        EXPECT_TRUE(CrashDumpsIn(installed ? data : install).empty());
        const std::string path = folder + "\\" + dumps[0];
        std::string dump = ReadFileText(path);
        ASSERT_GE(dump.size(), 4u);
        EXPECT_EQ(dump.substr(0, 4), "MDMP");
        // The box names the file written.
        EXPECT_TRUE(Contains(run.boxes, "程序遇到故障")) << run.boxes;
        EXPECT_TRUE(Contains(run.boxes, path.c_str())) << run.boxes;
        DeleteFileA(path.c_str());
    }
    RemoveFolder(root);
}

TEST(CrashAndScreenshot, ScreenshotCommandAndSnapshotWriteAJpegThatDecodes)
{
    // The screenshot command into the configured folder; the snapshot into the folder of
    // freshly read settings, made along its whole path.
    struct Case
    {
        const char* action;
        const char* logged;
        const char* below;
    };
    for (const Case& c : {Case{"shot", "test: screenshot written", ""},
                          Case{"snapshot", "test: snapshot written", "\\a\\b"}})
    {
        SCOPED_TRACE(c.action);
        std::string shots = MakeTempFolder("shots");
        std::string folder = shots + c.below;
        SetDataIniValue("PhotoPath", folder.c_str());
        ScriptedServer server(AcceptingServer());
        ChildOptions o;
        o.args = LaunchArgs(server.port());
        o.actions = std::string(c.action) + ",close";
        ChildRun run = RunProgram(o);
        SetDataIniValue("PhotoPath", NULL);
        ASSERT_TRUE(run.exited);
        EXPECT_TRUE(Contains(run.log, c.logged)) << run.log;

        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((folder + "\\*.jpg").c_str(), &fd);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << run.log;
        FindClose(h);
        std::string bytes = ReadFileText(folder + "\\" + fd.cFileName);
        HBITMAP bitmap = DecodeImageToBitmap(bytes.data(), (UINT)bytes.size());
        ASSERT_NE(bitmap, (HBITMAP)NULL);
        BITMAP bm;
        GetObject(bitmap, sizeof(bm), &bm);
        EXPECT_EQ(bm.bmWidth, 1024);
        EXPECT_EQ(bm.bmHeight, 743);
        DeleteObject(bitmap);
        RemoveFolder(shots);
    }
}

TEST(ResourceDll, AMinimumVersionTakesTheDllsOwnVersionAndNotTheProgramsOne)
{
    auto block = [](const std::string& path)
    {
        std::vector<BYTE> b;
        DWORD handle = 0, size = GetFileVersionInfoSizeA(path.c_str(), &handle);
        if (size)
        {
            b.assign(size + 2, 0);
            if (!GetFileVersionInfoA(path.c_str(), 0, size, b.data()))
                b.clear();
        }
        return b;
    };
    std::string folder = CopyProgramFolder("resdll", {});
    std::string dllPath = folder + "\\PEXA_Res.dll";
    std::vector<BYTE> program = block(folder + "\\PEXA.exe"), same = block(dllPath);
    ASSERT_FALSE(program.empty());
    ASSERT_FALSE(same.empty());
    ProgramVersionRecord rec;
    ASSERT_EQ(nullptr, CompareResDllVersions(program.data(), same.data(), &rec));
    const ULONGLONG own = (ULONGLONG)rec.resDllMS << 32 | rec.resDllLS;

    // A DLL of another build: refused by the exact rule, taken by a minimum below it.
    ASSERT_TRUE(
        PatchFileVersion(dllPath, (rec.resDllLS & 0xFFFF0000) | ((rec.resDllLS + 1) & 0xFFFF)));
    std::vector<BYTE> other = block(dllPath);
    ASSERT_FALSE(other.empty());
    EXPECT_STREQ("Incorrect version of %s_Res.dll !",
                 CompareResDllVersions(program.data(), other.data(), &rec));
    const ULONGLONG below = own & ~0xFFFFull, above = (own | 0xFFFF) + 1;
    EXPECT_EQ(nullptr, CompareResDllVersions(program.data(), other.data(), &rec, &below));
    EXPECT_STREQ("Too old version of %s_Res.dll !",
                 CompareResDllVersions(program.data(), other.data(), &rec, &above));
    RemoveFolder(folder);

    // The text form: four numbers between blanks or commas, the first in the highest word.
    ULONGLONG parsed = 0;
    ASSERT_TRUE(ParseMinimumVersion("1, 2 3,4", &parsed));
    EXPECT_EQ(0x0001000200030004ull, parsed);
    EXPECT_FALSE(ParseMinimumVersion("", &parsed));
    EXPECT_FALSE(ParseMinimumVersion(NULL, &parsed));
}

namespace
{

// A server that logs the client in, sets the table up once the client is ready (0xB001 for
// four players and every tile), sends the given fan table message body if any, and closes
// once the client has answered a message sent after them (so it read them all: a close while
// the client's own messages lie unread resets the connection, and the client loses what it
// had not read yet).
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
        c.Send(0x23A, std::string());
        if (!c.ReadUntil(90000, 0x8000023A))
            c.Error("no answer to the settings query after the table was set up");
    };
}

} // namespace

// The settings store keeps what the player set between starts: a normal start and close
// writes every stored value back as it was read; the screenshot folder is not loaded into the
// block and is written as the block holds it (empty).
TEST(Startup, ANormalExitWritesTheSettingsBlockBack)
{
    const std::string profile = "PEXAsettings" + std::to_string(GetCurrentProcessId());
    const std::string key = SeedTestProfile(profile);
    const char folder[] = "C:\\my shots";
    const DWORD language = 2, themeSound = 0;
    {
        HKEY h;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_SET_VALUE, &h),
                  ERROR_SUCCESS);
        RegSetValueExA(h, "SnapshotPath", 0, REG_SZ, (const BYTE*)folder, sizeof(folder));
        RegSetValueExA(h, "Language", 0, REG_DWORD, (const BYTE*)&language, 4);
        RegSetValueExA(h, "ThemeSound", 0, REG_DWORD, (const BYTE*)&themeSound, 4);
        RegCloseKey(h);
    }
    ScriptedServer server(AcceptingServer());
    ChildOptions o;
    o.args = LaunchArgs(server.port());
    o.actions = "close";
    o.profile = profile;
    ChildRun run = RunProgram(o);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(Contains(run.log, kShownLine)) << run.log;

    char text[MAX_PATH] = "";
    DWORD textSize = sizeof(text) - 1, words[2] = {99, 99}, size = 4, type = 0;
    HKEY h;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h), ERROR_SUCCESS);
    RegQueryValueExA(h, "SnapshotPath", NULL, &type, (BYTE*)text, &textSize);
    RegQueryValueExA(h, "Language", NULL, NULL, (BYTE*)&words[0], &size);
    size = 4;
    RegQueryValueExA(h, "ThemeSound", NULL, NULL, (BYTE*)&words[1], &size);
    RegCloseKey(h);
    RemoveTestProfile(profile);
    EXPECT_EQ(type, (DWORD)REG_SZ);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(words[0], language);
    EXPECT_EQ(words[1], themeSound);
}

// A fan table message whose bytes do not load leaves fans.dat as it was, and the next start
// sets the game up with it; a start without a fan table that loads ends the program.
TEST(Startup, FanTableKeptAfterABadUpdateAndAMissingTableEndsTheProgram)
{
    std::string folder = CopyProgramFolder(
        "fans", {"odctrls", "Theme", "ACartoon", "Share", "default0", "tile0", "sound"});
    const std::string fans = folder + "\\fans.dat";
    const std::string original = ReadFileText(fans);
    ASSERT_FALSE(original.empty());
    // A table set up with the game object answers the server; one without does not have to.
    auto start = [&](const std::string& fanTableBody, bool answers)
    {
        ScriptedServer server(SettingUpServer(fanTableBody));
        ChildOptions o;
        o.folder = folder;
        o.args = LaunchArgs(server.port());
        ChildRun run = RunProgram(o);
        if (answers)
            for (const std::string& e : server.errors())
                ADD_FAILURE() << e;
        return run;
    };
    {
        SCOPED_TRACE("eight zero bytes as the new table");
        ChildRun run = start(std::string(8, '\0'), true);
        ASSERT_TRUE(run.exited);
        EXPECT_TRUE(Contains(run.log, "the old one is kept")) << run.log;
        EXPECT_FALSE(Contains(run.log, "create game object failed")) << run.log;
        EXPECT_EQ(original, ReadFileText(fans));
    }
    {
        SCOPED_TRACE("the next start");
        ChildRun run = start("", true);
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
        ChildRun run = start("", false);
        ASSERT_TRUE(run.exited);
        EXPECT_TRUE(Contains(run.log, "create game object failed")) << run.log;
        EXPECT_NE(run.exitCode, 0u);
    }
    RemoveFolder(folder);
}
