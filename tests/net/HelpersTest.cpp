// Framework helpers and lobby-link services: skin values, message-box entry points, code
// pages, paths and macros, advertising texts, the platform-window check.
#include <winsock2.h>

#include <shellapi.h>
#include <shlwapi.h>

#include "FakeProxies.h"
#include "NetTestSupport.h"
#include "net/FrameworkHelpers.h"
#include "net/LobbyLink.h"
#include "net/NetSettings.h"
#include "net/RegRead.h"
#include "net/LaunchInfo.h"
#include "core/text/Log.h"
#include "core/text/ProgramDll.h"

#include <string>
#include <thread>
#include <vector>

namespace
{

std::string TempIni(const char* name)
{
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    return std::string(tmp) + name;
}

CString g_field1, g_field2;
int AnswerFields(LPCSTR, UINT, UINT, BOOL input, CString* f1, CString* f2)
{
    if (input)
    {
        *f1 = g_field1;
        *f2 = g_field2;
    }
    return IDOK;
}

} // namespace

TEST(Helpers, SkinColoursAndPoints)
{
    std::string ini = TempIni("pexa-skin-values.ini");
    struct Case
    {
        const char* value;
        COLORREF want;
    } cases[] = {
        {"255,0,0", RGB(255, 0, 0)}, {"0xFF0000", RGB(255, 0, 0)}, {"7", 7},
        {"0,255", RGB(0, 255, 0)},   {"16711680", RGB(255, 0, 0)}, {"", RGB(1, 2, 3)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        WritePrivateProfileStringA("Colors", "c", c.value, ini.c_str());
        EXPECT_EQ(GetProfileColor("Colors", "c", RGB(1, 2, 3), ini.c_str()), c.want);
    }
    struct PointCase
    {
        const char* value;
        int x, y;
    } points[] = {{"10,20", 10, 20}, {"5", 5, -1}, {"", -1, -1}};
    for (const PointCase& p : points)
    {
        SCOPED_TRACE(p.value);
        WritePrivateProfileStringA("Pos", "p", p.value, ini.c_str());
        int out[2] = {-1, -1};
        GetProfilePoint("Pos", "p", out, ini.c_str());
        EXPECT_EQ(out[0], p.x);
        EXPECT_EQ(out[1], p.y);
    }
    DeleteFileA(ini.c_str());
}

TEST(Helpers, MessageBoxEntryPointsReturnEnteredTextOnlyWhenThere)
{
    SetMessageBoxDialog(&AnswerFields);
    char* entered = (char*)1;
    g_field1 = "";
    g_field2 = "";
    EXPECT_EQ(HMMessageBoxEx("q", MB_OK, 0, &entered), IDOK);
    EXPECT_EQ(entered, nullptr);
    g_field1 = "12";
    g_field2 = "ab";
    HMMessageBoxEx("q", MB_OK | 0x80000000u, 0, &entered);
    ASSERT_NE(entered, nullptr);
    EXPECT_STREQ(entered, "12ab");
    free(entered);
    SetMessageBoxDialog(NULL);
}

TEST_F(NetTest, CodePagesConvertWithinBoundsAndLoginRecordsAreConverted)
{
    ASSERT_EQ(ResString(29936), "936");
    ASSERT_TRUE(LoadCodePageDll());
    EXPECT_EQ(GetCodePageState().platformCodePage, 936);
    char out[5];
    // GBK "中文" as UTF-8 is 6 bytes: a 5-byte buffer keeps one whole character.
    EXPECT_TRUE(ConvertCodePage(out, sizeof(out), "\xD6\xD0\xCE\xC4", CP_UTF8, 936, 0x5F5F));
    EXPECT_STREQ(out, "\xE4\xB8\xAD");
    char gbk[4];
    EXPECT_TRUE(ConvertCodePage(gbk, sizeof(gbk), "\xA4\xA4\xA4\xE5", 936, 950, 0x5F5F));
    EXPECT_STREQ(gbk, "\xD6\xD0"); // "中" and not half of "文"

    // A user record in code page 950 is converted at login and its code page cleared.
    std::string rec950 = U32((950u << 16) | 3) + Fixed("bob", 20) + Fixed("\xA4\xA4\xA4\xE5", 24);
    std::string rec936 = U32(4) + Fixed("ann", 20) + Fixed("\xD6\xD0", 24);
    ScriptedServer server(
        [&](ServerConn& c)
        {
            c.Expect(0x200);
            c.Send(0x80000200, U16(2) + U16(2) + rec950 + rec936 + U32(0), 1);
            c.WaitSignal(1);
        });
    LaunchInfo li = {};
    lstrcpyA(li.userName, "carol");
    lstrcpyA(li.serverHost, "127.0.0.1");
    li.serverPort = server.port();
    ASSERT_TRUE(sock.Login(&li, &sock.m_nUserCount, &sock.m_pUserRecords, &sock.m_nBlock1Len,
                           &sock.m_pBlock1, &sock.m_nBlock2Len, &sock.m_pBlock2));
    server.Signal(1);
    EXPECT_EQ(ReadU32(std::string((char*)sock.m_pUserRecords, 96), 0), 3u);
    EXPECT_STREQ((char*)sock.m_pUserRecords + 24, "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(std::string((char*)sock.m_pUserRecords + 48, 48), rec936); // no code page: unchanged
}

TEST(Helpers, PathsMacrosAndGameValues)
{
    ASSERT_TRUE(InitGamePaths("PEXA", FALSE, NULL));
    std::string folder = GetProgramFolder();
    EXPECT_EQ(std::string(GetGamePaths().iniPath), folder + "\\PEXA.ini");
    EXPECT_EQ(std::string(GetGamePaths().themeFile), folder + "\\PEXA.thm");
    EXPECT_EQ(std::string(GetGamePaths().themeFolder), folder + "\\Theme\\");
    EXPECT_TRUE(GetGamePaths().skinnedBoxes);

    HM_ROOM_REC* room = new HM_ROOM_REC();
    lstrcpyA((char*)room->data + kRoomRecPathOffset, "D:\\Rooms\\One");
    ASSERT_TRUE(InitGamePaths("PEXA", FALSE, room));
    EXPECT_EQ(std::string(GetGamePaths().themeFile), "D:\\Rooms\\One\\PEXA.thm");
    delete room;

    std::string share = TempIni("pexa-macro-share");
    CreateDirectoryA(share.c_str(), NULL);
    WritePrivateProfileStringA("WorldPath", "LRCGAMES", "E:\\games",
                               (share + "\\LangRsc.ini").c_str());
    RegistryScope reg;
    reg.String(kRegShareKey, "Path", share.c_str());
    reg.String("Software\\Hollowmere\\Game\\pexatest", "Path", "F:\\pexa");
    struct Case
    {
        const char* in;
        const char* out;
        BOOL ok;
    } cases[] = {{"%room%\\x.dat", "", TRUE},
                 {"%LRCGAMES%\\y", "E:\\games\\y", TRUE},
                 {"plain", "plain", FALSE}};
    for (const Case& c : cases)
    {
        char buf[MAX_PATH];
        lstrcpyA(buf, c.in);
        EXPECT_EQ(ExpandPathMacros(buf, sizeof(buf)), c.ok) << c.in;
        std::string want = c.out[0] ? c.out : share + "\\x.dat";
        EXPECT_EQ(std::string(buf), want);
    }
    char path[MAX_PATH];
    ASSERT_TRUE(GetGameFilePath("pexatest", "a.txt", path, sizeof(path)));
    EXPECT_STREQ(path, "F:\\pexa\\a.txt");
    EXPECT_FALSE(GetGameFilePath("nosuchgame", "a.txt", path, sizeof(path)));
    // A buffer too small for the whole path gets none, never a path cut short.
    char small[12];
    EXPECT_FALSE(GetGameFilePath("pexatest", "a.txt", small, sizeof(small)));
    EXPECT_STREQ(small, "");
    ASSERT_TRUE(GetGameFilePath("pexatest", "", small, sizeof(small)));
    EXPECT_STREQ(small, "F:\\pexa");
    ASSERT_TRUE(RegWriteGameString("pexatest", "Greeting", "hi"));
    char value[16];
    DWORD type = 0;
    ASSERT_TRUE(RegReadGameValue("pexatest", "Greeting", value, sizeof(value), &type));
    EXPECT_STREQ(value, "hi");
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Hollowmere\\Game\\pexatest");
    DeleteFileA((share + "\\LangRsc.ini").c_str());
    RemoveDirectoryA(share.c_str());
}

// A file type opens its documents through the platform's launcher, or without the platform
// through the game's own program. Folders with blanks ("Program Files") are the rule: the
// program part is quoted, so the command runs that program and not the first word's.
TEST(Helpers, FileTypesRunTheirProgramFromAFolderWithBlanks)
{
    const std::string share = "C:\\Program Files\\Pexa Share";
    const std::string game = "D:\\Pexa Games\\pexatest";
    struct Case
    {
        const char* name;
        bool shared;
        std::string program, args;
    } cases[] = {{"launcher", true, share + "\\run.exe", "pexatest"},
                 {"own program", false, game + "\\pexatest", ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RegistryScope reg;
        if (c.shared) // without it, no platform folder: the game's own program
            reg.String(kRegShareKey, "Path", share.c_str());
        reg.String("Software\\Hollowmere\\Game\\pexatest", "Path", game.c_str());
        ASSERT_TRUE(
            RegisterFileType("PexaTest", "pexatest", "Pexa test", ".pexatest", 2, TRUE, FALSE));
        char value[MAX_PATH * 2] = "";
        LONG size = sizeof(value);
        ASSERT_EQ(ERROR_SUCCESS,
                  RegQueryValueA(HKEY_CLASSES_ROOT, "Hollowmere.PexaTest\\Shell\\Open\\Command",
                                 value, &size));
        // Split as Windows splits a command line.
        wchar_t wide[MAX_PATH * 2];
        MultiByteToWideChar(CP_ACP, 0, value, -1, wide, MAX_PATH * 2);
        int argc = 0;
        LPWSTR* argv = CommandLineToArgvW(wide, &argc);
        ASSERT_NE(nullptr, argv);
        char first[MAX_PATH * 2];
        WideCharToMultiByte(CP_ACP, 0, argv[0], -1, first, sizeof first, NULL, NULL);
        EXPECT_EQ(c.program, std::string(first)) << value;
        EXPECT_EQ(c.args.empty() ? 2 : 3, argc) << value; // the program, [the game,] "%1"
        LocalFree(argv);
        SHDeleteKeyA(HKEY_CLASSES_ROOT, "Hollowmere.PexaTest");
        SHDeleteKeyA(HKEY_CLASSES_ROOT, ".pexatest");
    }
}

// The platform's portrait icons come from visage.dll in its shared folder, by full path: a
// copy in the program's folder is never taken, and without the shared folder there is none.
TEST(Helpers, PortraitIconsComeFromTheSharedFolderOnly)
{
    const std::string bin = GetProgramFolder();
    ASSERT_NE(GetFileAttributesA((bin + "\\visage.dll").c_str()), INVALID_FILE_ATTRIBUTES);
    const std::string withLibrary = TempIni("pexa-visage-share"),
                      without = TempIni("pexa-visage-none");
    CreateDirectoryA(withLibrary.c_str(), NULL);
    CreateDirectoryA(without.c_str(), NULL);
    ASSERT_TRUE(
        CopyFileA((bin + "\\visage.dll").c_str(), (withLibrary + "\\visage.dll").c_str(), FALSE));

    HDC screen = GetDC(NULL);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 40);
    ReleaseDC(NULL, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Draws portrait index on a white square; TRUE when drawn, with the pixel it left at (8, 8).
    auto draw = [dc](int index, COLORREF* at)
    {
        PatBlt(dc, 0, 0, 40, 40, WHITENESS);
        BOOL drawn = DrawPortraitIcon(dc, 4, 4, index);
        *at = GetPixel(dc, 8, 8);
        return drawn;
    };
    struct Case
    {
        const char* name;
        const std::string* share; // NULL: no shared folder
        int index;
        BOOL drawn;
    } cases[] = {{"from the shared folder", &withLibrary, 0, TRUE},
                 {"another portrait", &withLibrary, 1, TRUE},
                 {"a negative index", &withLibrary, -1, FALSE},
                 {"a shared folder without the library", &without, 0, FALSE},
                 {"no shared folder", NULL, 0, FALSE}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RegistryScope reg;
        if (c.share)
            reg.String(kRegShareKey, "Path", c.share->c_str());
        COLORREF at = 0;
        EXPECT_EQ(draw(c.index, &at), c.drawn);
        EXPECT_EQ(at != RGB(255, 255, 255), c.drawn != FALSE);
        HICON icon = GetPortraitIcon(c.index);
        EXPECT_EQ(icon != NULL, c.drawn != FALSE);
        if (icon)
            DestroyIcon(icon);
    }
    {
        // Many draws in a row give the same picture each time (the library's entry point is
        // called the way it returns).
        RegistryScope reg;
        reg.String(kRegShareKey, "Path", withLibrary.c_str());
        COLORREF first = 0, at = 0;
        ASSERT_TRUE(draw(2, &first));
        for (int i = 0; i < 200; ++i)
        {
            ASSERT_TRUE(draw(2, &at)) << i;
            ASSERT_EQ(at, first) << i;
        }
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DeleteFileA((withLibrary + "\\visage.dll").c_str());
    RemoveDirectoryA(withLibrary.c_str());
    RemoveDirectoryA(without.c_str());
}

TEST(Helpers, AdvertTextsByIdAndFileNumber)
{
    std::string msg = Frame(0x40000207, Fixed("advert text", 40) + U32(0) + U32(99));
    DWORD value = 0;
    EXPECT_STREQ((LPCSTR)GetAdvertText((const BYTE*)msg.data(), &value), "advert text");
    EXPECT_EQ(value, 99u);
    std::string other = Frame(0x208, Fixed("x", 48));
    EXPECT_STREQ((LPCSTR)GetAdvertText((const BYTE*)other.data(), &value), "");
    std::string shortMsg = Frame(0x205, "");
    EXPECT_STREQ((LPCSTR)GetAdvertText((const BYTE*)shortMsg.data(), &value), "");

    // A file number (the u32 at byte 48) names an entry of the platform's profile, section
    // "FileAdvert" of the "Share" key; the language file's section of that name is not read.
    std::string share = TempIni("pexa-advert-share");
    CreateDirectoryA(share.c_str(), NULL);
    const std::string langRsc = share + "\\LangRsc.ini";
    WritePrivateProfileStringA("FileAdvert", "File7", "from the language file", langRsc.c_str());
    RegistryScope reg;
    reg.String(kRegShareKey, "Path", share.c_str());
    reg.String(kRegShareAdvertKey, "File7", "广告七");
    reg.String(kRegShareAdvertKey, "File-2", "number 0xFFFFFFFE");
    struct Case
    {
        DWORD id, file;
        const char* text;
        DWORD value;
    } cases[] = {
        {0x205, 7, "广告七", 0},
        {0x40000206, 7, "广告七", 0},
        {0x207, 7, "广告七", 41},
        {0x205, 8, "", 0}, // no such entry: empty, not the text at byte 8
        {0x205, 0xFFFFFFFE, "number 0xFFFFFFFE", 0},
        {0x205, 0, "inline", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        std::string m = Frame(c.id, Fixed("inline", 40) + U32(c.file) + U32(41));
        value = 1234;
        EXPECT_STREQ((LPCSTR)GetAdvertText((const BYTE*)m.data(), &value), c.text);
        EXPECT_EQ(value, c.value);
    }
    DeleteFileA(langRsc.c_str());
    RemoveDirectoryA(share.c_str());
}

namespace
{

std::vector<std::string> s_lobbyGot;

// Records the lobby records a window of user data 1 receives; others only answer.
LRESULT CALLBACK LobbyProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_COPYDATA)
    {
        const COPYDATASTRUCT* cds = (const COPYDATASTRUCT*)lp;
        if (GetWindowLongPtrA(w, GWLP_USERDATA) == 1 && cds->dwData == 0xFFF03001 &&
            cds->cbData == 40)
        {
            DWORD value;
            memcpy(&value, (const BYTE*)cds->lpData + 32, 4);
            s_lobbyGot.push_back(std::string((const char*)cds->lpData, 5) + "=" +
                                 std::to_string(value));
        }
        return TRUE;
    }
    if (m == 0x48E) // the lobby notice
    {
        s_lobbyGot.push_back("notify=" + std::to_string(wp));
        return 0;
    }
    if (m == WM_APP + 1) // a marker behind what was posted: the posts before it were handled
    {
        SetEvent((HANDLE)lp);
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

// A lobby window on a thread of its own, which handles no message until `busy` is set.
struct FakeLobby
{
    explicit FakeLobby(bool records)
    {
        HANDLE ready = CreateEventA(NULL, TRUE, FALSE, NULL);
        thread = std::thread(
            [this, ready, records]
            {
                window = CreateWindowExA(0, "PexaTestLobby", "lobby", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                         NULL, NULL, NULL);
                SetWindowLongPtrA(window, GWLP_USERDATA, records ? 1 : 0);
                SetEvent(ready);
                if (!records)
                    WaitForSingleObject(busy, 15000);
                MSG msg;
                while (GetMessageA(&msg, NULL, 0, 0) > 0)
                    DispatchMessageA(&msg);
                DestroyWindow(window);
            });
        WaitForSingleObject(ready, INFINITE);
        CloseHandle(ready);
    }
    ~FakeLobby()
    {
        SetEvent(busy);
        PostMessageA(window, WM_QUIT, 0, 0);
        thread.join();
        CloseHandle(busy);
    }
    HANDLE busy = CreateEventA(NULL, TRUE, FALSE, NULL);
    HWND window = NULL;
    std::thread thread;
};

// The lobby's room block, as the lobby makes it, with the test lobby's window class registered.
struct FakeRoom
{
    FakeRoom()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = LobbyProc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "PexaTestLobby";
        RegisterClassA(&wc);
        map = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, sizeof(HM_ROOM_REC),
                                 "HM_ROOM_REC");
        rec = map ? (BYTE*)MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, sizeof(HM_ROOM_REC)) : NULL;
    }
    ~FakeRoom()
    {
        if (rec)
            UnmapViewOfFile(rec);
        if (map)
            CloseHandle(map);
    }
    // Names the window as the lobby's.
    void SetLobbyWindow(HWND w)
    {
        DWORD handle = (DWORD)(ULONG_PTR)w;
        memcpy(rec + kRoomRecLobbyWndOffset, &handle, 4);
    }
    HANDLE map = NULL;
    BYTE* rec = NULL;
};

} // namespace

// A lobby whose window does not answer must not hold the table: the message is given up at
// the deadline. An answering lobby gets it.
TEST(Helpers, AHungLobbyIsGivenUpAtTheDeadline)
{
    std::string folder = GetProgramFolder();
    RegistryScope reg;
    reg.String(kRegShareKey, "Path", (folder + "\\Share").c_str()); // platform folder = ours
    FakeRoom room;
    ASSERT_NE(room.rec, (BYTE*)NULL);
    LoadNetIni({{"LobbyTimeoutMs", "300"}});
    ASSERT_EQ(300u, GetNetSettings().lobbyTimeoutMs);
    {
        FakeLobby hung(false), answering(true);
        room.SetLobbyWindow(hung.window);
        DWORD start = GetTickCount();
        EXPECT_FALSE(SendLobbyCopyData("busy!", 1, 0));
        EXPECT_LT(GetTickCount() - start, 5000u);

        room.SetLobbyWindow(answering.window);
        LoadNetIni({{"LobbyTimeoutMs", "20000"}}); // ample for a busy machine; it answers at once
        EXPECT_TRUE(SendLobbyCopyData("score", 42, 7));
        ASSERT_EQ(s_lobbyGot.size(), 1u);
        EXPECT_EQ(s_lobbyGot[0], "score=42");
    }
    GetNetSettings() = NetSettings();
}

// The lobby's window is named by a handle in a shared-memory block that any program of the user
// can create, and the switch window by a title any program can take: records and notices go to
// it only when its process runs from the platform's folder (the parent of the shared folder).
TEST(Helpers, OnlyPlatformProcessesAreToldAsTheLobby)
{
    std::string folder = GetProgramFolder();
    FakeRoom room;
    ASSERT_NE(room.rec, (BYTE*)NULL);
    HANDLE handled = CreateEventA(NULL, FALSE, FALSE, NULL);
    LoadNetIni({{"LobbyTimeoutMs", "20000"}});
    struct Case
    {
        const char* sharePath; // NULL: no platform folder known
        bool told;
    } cases[] = {{"\\Share", true}, {"C:\\elsewhere\\Share", false}, {NULL, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sharePath ? c.sharePath : "(none)");
        RegistryScope reg;
        if (c.sharePath)
            reg.String(kRegShareKey, "Path",
                       c.sharePath[0] == '\\' ? (folder + c.sharePath).c_str() : c.sharePath);
        FakeLobby lobby(true);
        room.SetLobbyWindow(lobby.window);
        s_lobbyGot.clear();

        EXPECT_EQ(SendLobbyCopyData("score", 42, 7), c.told ? TRUE : FALSE);
        ASSERT_TRUE(OpenRoomRec());
        PostLobbyNotify();
        CloseRoomRec();
        PostMessageA(lobby.window, WM_APP + 1, 0, (LPARAM)handled);
        ASSERT_EQ(WaitForSingleObject(handled, 20000), WAIT_OBJECT_0);
        std::vector<std::string> expected;
        if (c.told)
            expected = {"score=42", "notify=4"};
        EXPECT_EQ(s_lobbyGot, expected);
        EXPECT_EQ(IsPlatformWindow(lobby.window), c.told ? TRUE : FALSE);
    }
    s_lobbyGot.clear();
    GetNetSettings() = NetSettings();
    CloseHandle(handled);
}

// The program's start-up loads the network settings once from its own ini file; a received
// message bound below the send limit falls back to the default.
TEST(Helpers, NetworkSettingsLoadOnceFromTheProgramsIniFile)
{
    std::string ini = GetProgramFolder() + "\\PexaNetTest.ini";
    WritePrivateProfileStringA("Network", "MaxReceivedMessage", "3000000", ini.c_str());
    WritePrivateProfileStringA("Network", "LobbyTimeoutMs", "1234", ini.c_str());
    ASSERT_TRUE(InitGamePaths("PexaNetTest", FALSE, NULL));
    ASSERT_TRUE(LoadProgramNetSettings());
    EXPECT_EQ(3000000u, GetNetSettings().maxReceivedMessage);
    EXPECT_EQ(1234u, GetNetSettings().lobbyTimeoutMs);

    WritePrivateProfileStringA("Network", "MaxReceivedMessage", "1000", ini.c_str());
    EXPECT_TRUE(LoadProgramNetSettings()); // once only
    EXPECT_EQ(3000000u, GetNetSettings().maxReceivedMessage);
    LoadNetSettings(ini.c_str());
    EXPECT_EQ(NetSettings().maxReceivedMessage, GetNetSettings().maxReceivedMessage);

    GetNetSettings() = NetSettings();
    DeleteFileA(ini.c_str());
    InitGamePaths("PEXA", FALSE, NULL);
}

// Every numeric key of [Network] has a range: a value outside it, negative, not a number or
// too long is logged and the key's default used (never the value as the reader would cut or
// wrap it).
TEST(Helpers, NetworkValuesOutOfRangeFallBackToTheDefaultWithALogLine)
{
    char temp[MAX_PATH], before[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    std::string log = std::string(temp) + "pexa_net_settings.log";
    GetDefaultLogPath(before, sizeof before);
    SetDefaultLogPath(log.c_str());
    const NetSettings d;
    struct Key
    {
        const char* name;
        DWORD def;
        const char* valid;
        DWORD validValue;
        bool zeroTaken;
        DWORD (*read)();
    } keys[] = {
        {"MaxReceivedMessage", d.maxReceivedMessage, "3000000", 3000000, false,
         [] { return GetNetSettings().maxReceivedMessage; }},
        {"LobbyTimeoutMs", d.lobbyTimeoutMs, "1234", 1234, false,
         [] { return GetNetSettings().lobbyTimeoutMs; }},
        {"RelayNameMask", d.relayNameMask, "17", 17, true,
         [] { return (DWORD)GetNetSettings().relayNameMask; }},
    };
    const std::string longValue(6000, '7');
    for (const Key& k : keys)
    {
        SCOPED_TRACE(k.name);
        LoadNetIni({{k.name, k.valid}});
        EXPECT_EQ(k.validValue, k.read());
        // 2^64 + the valid value: a reader that wraps in 64 bits would take the valid value.
        char wrapped[32];
        snprintf(wrapped, sizeof wrapped, "1844674407%010llu", 3709551616ull + k.validValue);
        const char* bad[] = {"-1",   "abc", "4294967295", "99999999999", "12abc", longValue.c_str(),
                             wrapped};
        for (const char* value : bad)
        {
            SCOPED_TRACE(std::string(value).substr(0, 20));
            DeleteFileA(log.c_str());
            LoadNetIni({{k.name, k.valid}});
            LoadNetIni({{k.name, value}});
            EXPECT_EQ(k.def, k.read());
            std::string logged;
            if (FILE* f = fopen(log.c_str(), "rb"))
            {
                char buf[4096];
                size_t got;
                while ((got = fread(buf, 1, sizeof buf, f)) > 0)
                    logged.append(buf, got);
                fclose(f);
            }
            EXPECT_NE(std::string::npos, logged.find(std::string("[Network] ") + k.name + "="))
                << logged;
            EXPECT_EQ(std::string::npos, logged.find(std::string(40, '7'))); // cut in the log
        }
    }
    // 0 lies below the ranges of the sizes and time-outs, and is a value of the switches
    for (const Key& k : keys)
    {
        SCOPED_TRACE(k.name);
        LoadNetIni({{k.name, k.valid}});
        LoadNetIni({{k.name, "0"}});
        EXPECT_EQ(k.zeroTaken ? 0u : k.def, k.read());
    }
    // the bounds themselves are taken; one past them is not
    LoadNetIni({{"MaxReceivedMessage", std::to_string(kNetMaxReceivedCeiling)},
                {"LobbyTimeoutMs", std::to_string(kNetLobbyTimeoutMax)}});
    EXPECT_EQ(kNetMaxReceivedCeiling, GetNetSettings().maxReceivedMessage);
    EXPECT_EQ(kNetLobbyTimeoutMax, GetNetSettings().lobbyTimeoutMs);
    LoadNetIni({{"MaxReceivedMessage", std::to_string(kNetMaxReceivedCeiling + 1)},
                {"LobbyTimeoutMs", std::to_string(kNetLobbyTimeoutMax + 1)},
                {"RelayNameMask", "256"}});
    EXPECT_EQ(d.maxReceivedMessage, GetNetSettings().maxReceivedMessage);
    EXPECT_EQ(d.lobbyTimeoutMs, GetNetSettings().lobbyTimeoutMs);
    EXPECT_EQ(d.relayNameMask, GetNetSettings().relayNameMask);

    // the digest list: entries of 64 hex digits, anything else in an entry spoils it
    const std::string a(64, 'a'), b(64, 'B');
    LoadNetIni({{"TransformSHA256", a + ", zz" + a + "; " + b + " " + a + "0"}});
    EXPECT_EQ((std::vector<std::string>{a, std::string(64, 'b')}),
              GetNetSettings().allowedTransforms);
    LoadNetIni({{"TransformSHA256", std::string(20000, 'a')}});
    EXPECT_TRUE(GetNetSettings().allowedTransforms.empty());

    GetNetSettings() = NetSettings();
    SetDefaultLogPath(before);
    DeleteFileA(log.c_str());
}
