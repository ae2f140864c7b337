// Sound requests through the sound theme files to the music player program, the fall-back
// chain, the player's discovery (checked by its program's path) and start, the MP3 library and
// the sound engine, all read back from the stand-ins' call log.
#include "afxwin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include <string.h>

#include <set>
#include <utility>
#include <vector>

#include "core/text/HMRandom.h"
#include "core/text/ProgramDll.h"
#include "sound/SoundTestSupport.h"
#include "support/RecordingFrame.h"
#include "table/GameSound.h"
#include "table/HMMusicPlayer.h"
#include "table/SoundEngineDll.h"
#include "table/WaveData.h"

namespace
{

std::string SoundFile(int theme, const char* name)
{
    char path[MAX_PATH];
    wsprintfA(path, "%s\\sound\\sound%02d\\%s", ProgramFolderForTest().c_str(), theme, name);
    return path;
}

std::string Expected(const std::string& path)
{
    char line[400];
    wsprintfA(line, "HMMusic command 0x00 cb %u path %s", (unsigned)(4 + path.size() + 1),
              path.c_str());
    return line;
}

// Ends the player the link found (it is our child) and waits for it.
void ClosePlayer(CMusicAppLink& link)
{
    HWND player = link.GetPlayerWindow();
    if (!player)
        return;
    DWORD pid = 0;
    GetWindowThreadProcessId(player, &pid);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    PostMessageA(player, WM_CLOSE, 0, 0);
    if (process)
    {
        WaitForSingleObject(process, 10000);
        CloseHandle(process);
    }
    link.Reset();
}

// Ends every player program still running from an earlier test (ours or another program's):
// a test that starts one must find none.
BOOL CALLBACK CollectPlayer(HWND window, LPARAM param)
{
    char title[16] = {0};
    GetWindowTextA(window, title, sizeof(title));
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (strcmp(title, "HMMusic") == 0 && pid != GetCurrentProcessId())
        reinterpret_cast<std::vector<std::pair<HWND, DWORD>>*>(param)->push_back({window, pid});
    return TRUE;
}
void CloseStrayPlayers()
{
    std::vector<std::pair<HWND, DWORD>> players;
    EnumWindows(CollectPlayer, reinterpret_cast<LPARAM>(&players));
    for (const auto& p : players)
    {
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, p.second);
        PostMessageA(p.first, WM_CLOSE, 0, 0);
        if (process)
        {
            if (WaitForSingleObject(process, 10000) != WAIT_OBJECT_0)
                TerminateProcess(process, 1);
            CloseHandle(process);
        }
    }
}

int g_impostorReceived = 0;
LRESULT CALLBACK ImpostorProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_COPYDATA)
        ++g_impostorReceived;
    return DefWindowProcA(w, m, wp, lp);
}

DWORD FixedSeed()
{
    return 12345;
}

class GameSoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The player is the stand-in's test build, which keeps the call log: with the
        // platform's sound object it is the one in "<shared folder>\RIVavir".
        frame.soundObject = &soundObject;
        CloseStrayPlayers();
        // The link waits until the player shows its window, for as long as this: a first start
        // of the player in a new prefix on a loaded, emulated machine has taken over 10 s.
        sound.GetLink().SetLaunchWait(60000);
        sound.GetLink().Reset();
    }
    void TearDown() override
    {
        ClosePlayer(sound.GetLink());
        CloseStrayPlayers();
        SetRandomSeedSource(NULL);
    }
    SoundRequest Request(int kind, int index, int variant = -1, int theme = 0)
    {
        SoundRequest r = {kind, index, variant, theme, 0};
        return r;
    }

    CRecordingFrame frame;
    FrameServicesScope installed{&frame};
    CStandinLogScope log;
    CShareFolderScope share{StandinTestFolder().c_str()};
    int soundObject = 0;
    CGameSound sound;
};

TEST(SoundResolve, KeysSectionsAndFallBackChain)
{
    struct Case
    {
        SoundRequest request;
        const char* file; // NULL: no sound
        int folder;
    } cases[] = {
        {{2, 0x123, -1, 0, 0}, "tile_120.wav", 0}, // copy bits masked off: key 02-120
        {{4, 1, -1, 0, 0}, "action_1.wav", 0},     // key 04-001
        {{4, 1, 1, 0, 0}, "f_action_1.wav", 0},    // section Sound1
        {{4, 1, 1, 1, 0}, "f_action_1.wav", 1},    // theme 1 has its own Sound1
        {{6, 37, 1, 3, 0}, "system_37.wav", 0},    // theme 3 missing: 0/Sound1, 0/Sound0, 0/Sound
        {{6, 37, 5, 0, 0}, "system_37.wav", 0},    // variant 5 goes straight to "Sound"
        {{5, 999, -1, 0, 0}, NULL, 0},             // no entry anywhere
        {{1, 10001, -1, -7, 0}, "phrase_10001.wav", 0}, // a server's bad theme is theme 0
    };
    for (const Case& c : cases)
    {
        std::string path;
        BOOL found = ResolveSoundFile(c.request, &path);
        SCOPED_TRACE(c.request.kind * 100000 + c.request.index);
        if (!c.file)
        {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(path, SoundFile(c.folder, c.file));
    }
}

// A sound theme of our own: names with spaces, thirteen names, a missing file, a name that
// tries to leave its folder.
TEST(SoundResolve, NameListsMissingFilesAndForeignPaths)
{
    std::string base = MakeTempFolder("soundbase");
    std::string folder = base + "\\sound";
    CreateDirectoryA(folder.c_str(), NULL);
    CreateDirectoryA((folder + "\\sound00").c_str(), NULL);
    std::string names13;
    for (int i = 1; i <= 13; ++i)
    {
        char name[16];
        wsprintfA(name, "n%02d.wav", i);
        names13 += std::string(i > 1 ? "," : "") + name;
        CopyFileA(SoundFile(0, "effect_1.wav").c_str(), (folder + "\\sound00\\" + name).c_str(),
                  FALSE);
    }
    WritePrivateProfileStringA("Sound", "05-001", "  n01.wav ,   n02.wav  ",
                               (folder + "\\sound00.ini").c_str());
    WritePrivateProfileStringA("Sound", "05-002", names13.c_str(),
                               (folder + "\\sound00.ini").c_str());
    WritePrivateProfileStringA("Sound", "05-003", "gone.wav", (folder + "\\sound00.ini").c_str());
    WritePrivateProfileStringA("Sound", "05-004", "..\\sound00\\n01.wav",
                               (folder + "\\sound00.ini").c_str());
    SetSoundBaseFolder(base.c_str());
    std::set<std::string> two, thirteen;
    for (DWORD seed = 1; seed <= 200; ++seed)
    {
        static DWORD current;
        current = seed * 7919;
        SetRandomSeedSource([]() -> DWORD { return current; });
        std::string path;
        if (ResolveSoundFile({5, 1, -1, 0, 0}, &path))
            two.insert(path.substr(path.rfind('\\') + 1));
        if (ResolveSoundFile({5, 2, -1, 0, 0}, &path))
            thirteen.insert(path.substr(path.rfind('\\') + 1));
    }
    SetRandomSeedSource(NULL);
    EXPECT_EQ(two, (std::set<std::string>{"n01.wav", "n02.wav"})); // spaces cut
    EXPECT_EQ(thirteen.size(), 12u);                               // only the first twelve
    EXPECT_EQ(thirteen.count("n13.wav"), 0u);
    std::string path;
    EXPECT_FALSE(ResolveSoundFile({5, 3, -1, 0, 0}, &path)); // listed, but no such file
    EXPECT_FALSE(
        ResolveSoundFile({5, 4, -1, 0, 0}, &path)); // an existing file, but not by a plain name
    SetSoundBaseFolder(NULL);
    for (int i = 1; i <= 13; ++i)
    {
        char name[16];
        wsprintfA(name, "n%02d.wav", i);
        DeleteFileA((folder + "\\sound00\\" + name).c_str());
    }
    DeleteFileA((folder + "\\sound00.ini").c_str());
    RemoveDirectoryA((folder + "\\sound00").c_str());
    RemoveDirectoryA(folder.c_str());
    RemoveDirectoryA(base.c_str());
}

TEST(SoundResolve, TwoNamesPickedBySeededRandom)
{
    SetRandomSeedSource(FixedSeed);
    CHMRandom random;
    int expected = random.Rand() % 2;
    std::string path;
    ASSERT_TRUE(ResolveSoundFile({5, 15, -1, 0, 0}, &path)); // "effect_15a.wav, effect_15b.wav"
    EXPECT_EQ(path, SoundFile(0, expected == 0 ? "effect_15a.wav" : "effect_15b.wav"));
    SetRandomSeedSource(NULL);
}

TEST_F(GameSoundTest, ScriptedRequestsReachThePlayerWithPathsAndSizes)
{
    // No player runs: the first sound starts it from the sound engine's folder.
    SoundRequest script[] = {Request(6, 37),  Request(2, 0x123),    Request(4, 1),
                             Request(5, 999), Request(6, 37, 1, 3), Request(5, 1)};
    for (const SoundRequest& r : script)
        sound.Play(&r);
    std::vector<std::string> lines = log.WaitFor("HMMusic", 11, 30000);
    ASSERT_FALSE(lines.empty()) << "FindWindow " << (void*)FindWindowA(NULL, "HMMusic");
    std::vector<std::string> commands;
    for (const std::string& line : lines)
        if (line.find("HMMusic command") == 0)
            commands.push_back(line);
    EXPECT_EQ(lines.front(), "HMMusic started");
    EXPECT_EQ(commands, (std::vector<std::string>{
                            Expected(SoundFile(0, "system_37.wav")),
                            Expected(SoundFile(0, "tile_120.wav")),
                            Expected(SoundFile(0, "action_1.wav")),
                            Expected(SoundFile(0, "system_37.wav")),
                            Expected(SoundFile(0, "effect_1.wav")),
                        }));
    // Every play is attempted; without a sound device it fails quietly with a log line.
    int plays = 0;
    for (const std::string& line : lines)
        plays += line.find("HMMusic play ") == 0;
    EXPECT_EQ(plays, 5);
    // One player only, found again by its window afterwards.
    int starts = 0;
    for (const std::string& line : lines)
        starts += line == "HMMusic started";
    EXPECT_EQ(starts, 1);
}

TEST_F(GameSoundTest, CommandWordsOfTheLink)
{
    std::string path = SoundFile(0, "tile_120.wav");
    CMusicAppLink& link = sound.GetLink();
    link.Play(path.c_str(), 1, 1, NULL); // 0x01
    link.Play(path.c_str(), 0, 0, NULL); // 0x10
    link.Play(path.c_str(), 1, 0, NULL); // 0x11
    link.Stop(path.c_str());             // 0x02
    link.Pause(path.c_str());            // 0x06
    link.StopAll();                      // 0x08, no path, cb 4
    std::string tooLong(300, 'x');
    EXPECT_FALSE(link.SendCommand(NULL, tooLong.c_str(), 0)); // never cut or sent
    std::vector<std::string> lines = log.WaitFor("HMMusic", 7, 30000);
    std::vector<std::string> commands;
    for (const std::string& line : lines)
        if (line.find("HMMusic command") == 0)
            commands.push_back(line.substr(0, line.find(" path")));
    unsigned cb = (unsigned)(4 + path.size() + 1);
    auto word = [&](const char* c, unsigned size)
    {
        char text[80];
        wsprintfA(text, "HMMusic command %s cb %u", c, size);
        return std::string(text);
    };
    EXPECT_EQ(commands,
              (std::vector<std::string>{word("0x01", cb), word("0x10", cb), word("0x11", cb),
                                        word("0x02", cb), word("0x06", cb), word("0x08", 4)}));
}

TEST_F(GameSoundTest, ImpostorWindowTitledHMMusicGetsNothing)
{
    // A window of this test program carries the player's title: it is not the player program,
    // so it is passed over and the real player is started.
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ImpostorProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "ImpostorPlayer";
    RegisterClassA(&wc);
    HWND impostor = CreateWindowExA(0, wc.lpszClassName, "HMMusic", WS_OVERLAPPED, 0, 0, 0, 0, NULL,
                                    NULL, wc.hInstance, NULL);
    ASSERT_TRUE(impostor);
    SoundRequest r = Request(6, 37);
    sound.Play(&r);
    log.WaitFor("HMMusic", 3);
    EXPECT_EQ(g_impostorReceived, 0);
    EXPECT_NE(sound.GetLink().GetPlayerWindow(), impostor);
    EXPECT_EQ(log.Lines("HMMusic").size() >= 2u, true);
    DestroyWindow(impostor);
}

TEST_F(GameSoundTest, MissingPlayerSendsNothingAndTriesAgainNextTime)
{
    // With the platform's sound object the player lives in "<Share path>\RIVavir": an empty
    // folder there has no player.
    bool existed = false;
    std::string saved = GetSharePath(&existed);
    std::string empty = MakeTempFolder("noplayer");
    SetSharePath(empty.c_str());
    int object = 0;
    frame.soundObject = &object;
    SoundRequest r = Request(6, 37);
    sound.Play(&r);
    sound.Play(&r);
    EXPECT_EQ(sound.GetLink().GetPlayerWindow(), (HWND)NULL);
    // Without the registry value nothing is started either.
    SetSharePath(NULL);
    sound.Play(&r);
    PumpMessages(300);
    EXPECT_TRUE(log.Lines("HMMusic").empty());
    SetSharePath(existed ? saved.c_str() : NULL);
    RemoveDirectoryA(empty.c_str());
}

struct WorkerArgs
{
    CGameSound* sound;
    DWORD sendsSeen;
};

// A thread entry is stdcall in the 32-bit program, which a lambda cannot be.
DWORD WINAPI PlayFromWorker(void* p)
{
    WorkerArgs* a = (WorkerArgs*)p;
    SoundRequest r = {5, 14, -1, 0, 0};
    a->sound->Play(&r);
    return 0;
}

TEST_F(GameSoundTest, ARequestIsPlayedOnTheThreadThatRaisesIt)
{
    ASSERT_TRUE(sound.Init());
    // The player runs (a first sound from this thread started it).
    SoundRequest first = {6, 37, -1, 0, 0};
    sound.Play(&first);
    const size_t before = log.WaitFor("HMMusic", 2, 30000).size();
    ASSERT_GE(before, 2u);
    WorkerArgs args = {&sound, 0};
    HANDLE thread = CreateThread(NULL, 0, PlayFromWorker, &args, 0, NULL);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 30000));
    CloseHandle(thread);
    // The raising thread handed the player the file before it returned: no message of this
    // (GUI) thread has been taken since.
    std::vector<std::string> lines = log.Lines("HMMusic");
    ASSERT_GT(lines.size(), before);
    EXPECT_NE(std::find(lines.begin() + before, lines.end(), Expected(SoundFile(0, "effect_14.wav"))),
              lines.end());
    sound.Stop();
}

TEST(Mp3Library, EntryPointsLoggedAndMissingLibraryIsSilent)
{
    CStandinLogScope log;
    {
        CHMMusicPlayer player;
        player.GetMp3Library().SetFolder(StandinTestFolder().c_str());
        player.PlayMp3("a.mp3", 1);
        player.SetMp3Volume(100);
        player.SetMp3VolumeF("a.mp3", 100);
        player.SetMp3VolumeD(7, 150);
        player.StopMp3("a.mp3");
        player.CloseAllMp3();
    }
    std::vector<std::string> lines = log.Lines("DOREZor");
    std::vector<std::string> calls;
    for (const std::string& line : lines)
        if (line.find("HMMPIsValid") == std::string::npos)
            calls.push_back(line);
    EXPECT_EQ(calls,
              (std::vector<std::string>{
                  "DOREZor HMMPInit", "DOREZor HMMPPlayFile a.mp3 1", "DOREZor HMMPSetVolume 0",
                  "DOREZor HMMPSetVolumeF a.mp3 100", "DOREZor HMMPSetVolumeD 7 50",
                  "DOREZor HMMPStopPlayName a.mp3", "DOREZor HMMPCloseAll"}));

    // Without the library (a folder that lacks it) nothing is called and nothing fails.
    CStandinLogScope log2;
    std::string empty = MakeTempFolder("nodorezor");
    CHMMusicPlayer player;
    player.GetMp3Library().SetFolder(empty.c_str());
    EXPECT_FALSE(player.PlayMp3Result("a.mp3", 0));
    player.SetMp3Volume(10);
    EXPECT_TRUE(log2.Lines().empty());
    RemoveDirectoryA(empty.c_str());
}

TEST(SoundEngine, CreatedFromTheShareFolderAndReleased)
{
    CStandinLogScope log;
    CShareFolderScope share(StandinTestFolder().c_str()); // standin_test\RIVavir\RIVavir.dll
    {
        CSoundEngineDll engine;
        IHMSoundObject* object = engine.LoadSoundEngine("PEXA", 0x1000000, NULL);
        ASSERT_TRUE(object);
        EXPECT_TRUE(CSoundEngineDll::ReleaseSoundObject(&object));
        EXPECT_EQ(object, (IHMSoundObject*)NULL);
        EXPECT_FALSE(CSoundEngineDll::ReleaseSoundObject(&object));
    }
    EXPECT_EQ(log.Lines("RIVavir"),
              (std::vector<std::string>{"RIVavir CreateSoundObject PEXA 0x01000000 no-window",
                                        "RIVavir Release -> 0"}));
    // No registry value: no engine.
    SetSharePath(NULL);
    CSoundEngineDll engine;
    EXPECT_EQ(engine.LoadSoundEngine("PEXA", 0x1000000, NULL), (IHMSoundObject*)NULL);
}

TEST(WaveData, PcmAcceptedOtherFormatsRejected)
{
    CWaveData wave;
    ASSERT_TRUE(ReadPcmWaveFile(SoundFile(0, "effect_1.wav").c_str(), &wave));
    EXPECT_EQ(wave.format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_FALSE(wave.data.empty());

    // The same file with its format tag changed to 3 (IEEE float) is refused.
    std::string folder = MakeTempFolder("wave");
    std::string copy = folder + "\\float.wav";
    ASSERT_TRUE(CopyFileA(SoundFile(0, "effect_1.wav").c_str(), copy.c_str(), FALSE));
    HANDLE file =
        CreateFileA(copy.c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetFilePointer(file, 20, NULL, FILE_BEGIN); // format tag of the canonical 44-byte header
    WORD tag = 3;
    DWORD written = 0;
    WriteFile(file, &tag, 2, &written, NULL);
    CloseHandle(file);
    CWaveData other;
    EXPECT_FALSE(ReadPcmWaveFile(copy.c_str(), &other));
    EXPECT_FALSE(ReadPcmWaveFile((folder + "\\missing.wav").c_str(), &other));
    DeleteFileA(copy.c_str());
    RemoveDirectoryA(folder.c_str());
}

// Short sounds through DirectSound: one sound object per sound, at most nine copies of it
// playing at once (the main buffer and eight duplicates); a tenth overlapping play is dropped
// without an error, and stopping the sound stops every copy.
// The application object for the wave sounds: its main window is the sounds' window.
struct SoundApp
{
    CWinApp app{"sound test"};
    CWnd main;
    explicit SoundApp(HWND window)
    {
        if (window)
        {
            main.Attach(window);
            app.m_pMainWnd = &main;
        }
    }
    ~SoundApp()
    {
        app.m_pMainWnd = NULL;
        if (main.m_hWnd)
            main.Detach();
    }
};

TEST(WaveSounds, NineCopiesAtMostAndStopStopsThemAll)
{
    HWND window = CreateWindowExA(0, "STATIC", "sound owner", WS_OVERLAPPED | WS_VISIBLE, 0, 0,
                                  100, 60, NULL, NULL, NULL, NULL);
    ASSERT_NE(nullptr, window);
    SoundApp app(window);
    const std::string path = SoundFile(0, "effect_1.wav");
    {
        CHMMusicPlayer player;
        player.PlayWaveFile(path.c_str(), 1); // looping, so every copy is still playing
        // The test's environment gives Wine a silent ALSA device (tests/sound/CMakeLists.txt).
        ASSERT_EQ(1, player.GetWaveCount()) << "no DirectSound device: is ALSA_CONFIG_PATH set?";
        EXPECT_EQ(1, player.GetPlayingCopies(path.c_str()));
        for (int i = 2; i <= 10; ++i)
            player.PlayWaveFile(path.c_str(), 1);
        EXPECT_EQ(1, player.GetWaveCount()); // one sound object for every copy
        EXPECT_EQ(9, player.GetPlayingCopies(path.c_str()));
        player.StopWave(path.c_str());
        EXPECT_EQ(0, player.GetPlayingCopies(path.c_str()));
        player.PlayWaveFile(path.c_str(), 0);
        EXPECT_EQ(1, player.GetPlayingCopies(path.c_str()));
        player.StopWave(path.c_str());
    }
    DestroyWindow(window);
}

// The wave sounds belong to the application's main window, not to whichever window is active:
// the table plays them while another window is in front, and without a main window (the
// table gone) a window that happens to be active does not make them play.
TEST(WaveSounds, TheApplicationsMainWindowOwnsTheSounds)
{
    const std::string path = SoundFile(0, "effect_1.wav");
    HWND table = CreateWindowExA(0, "STATIC", "table", WS_OVERLAPPED, 0, 0, 100, 60, NULL, NULL,
                                 NULL, NULL);
    HWND other = CreateWindowExA(0, "STATIC", "another window", WS_OVERLAPPED | WS_VISIBLE, 120,
                                 0, 100, 60, NULL, NULL, NULL, NULL);
    ASSERT_TRUE(table && other);
    SetForegroundWindow(other);
    SetActiveWindow(other);
    {
        SCOPED_TRACE("the table in the background");
        SoundApp app(table);
        CHMMusicPlayer player;
        player.PlayWaveFile(path.c_str(), 0);
        ASSERT_EQ(1, player.GetWaveCount()) << "no DirectSound device: is ALSA_CONFIG_PATH set?";
        EXPECT_EQ(1, player.GetPlayingCopies(path.c_str()));
        player.StopWave(path.c_str());
    }
    {
        SCOPED_TRACE("no main window");
        SoundApp app(NULL);
        CHMMusicPlayer player;
        player.PlayWaveFile(path.c_str(), 0);
        EXPECT_EQ(0, player.GetWaveCount());
    }
    DestroyWindow(other);
    DestroyWindow(table);
}

} // namespace

namespace
{

TEST(PortraitIcons, StandInDrawsDistinctPortraitsAndRefusesNegativeIndexes)
{
    CStandinLogScope log;
    HMODULE visage = LoadProgramDll("visage.dll", StandinTestFolder().c_str());
    ASSERT_TRUE(visage);
    typedef HICON(WINAPI * GetIconFn)(int);
    GetIconFn getIcon = reinterpret_cast<GetIconFn>(GetProcAddress(visage, "GetIcon"));
    ASSERT_TRUE(getIcon);
    // Two portraits drawn at 32 x 32 differ somewhere.
    COLORREF centre[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        HICON icon = getIcon(i);
        ASSERT_TRUE(icon);
        HDC screen = GetDC(NULL);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 32, 32);
        ReleaseDC(NULL, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        DrawIconEx(dc, 0, 0, icon, 32, 32, 0, NULL, DI_NORMAL);
        centre[i] = GetPixel(dc, 2, 2);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        DestroyIcon(icon);
    }
    EXPECT_NE(centre[0], centre[1]);
    EXPECT_EQ(getIcon(-1), (HICON)NULL);
    EXPECT_EQ(log.Lines("visage"),
              (std::vector<std::string>{"visage GetIcon 0 -> icon", "visage GetIcon 1 -> icon",
                                        "visage GetIcon -1 -> none"}));
    FreeLibrary(visage);
}

// The stand-ins that ship beside the program keep no call log: they read no variable naming a
// file and write nothing, whatever the environment says; only their test builds log.
TEST(ShippedStandins, WriteNoCallLogWhateverTheEnvironmentSays)
{
    CStandinLogScope log;
    const std::string bin = ProgramFolderForTest(), test = StandinTestFolder();
    typedef HICON(WINAPI * GetIconFn)(int);
    typedef BOOL(WINAPI * InitFn)();
    struct Call
    {
        const std::string folder;
        bool logs;
    } calls[] = {{bin, false}, {test, true}};
    for (const Call& c : calls)
    {
        SCOPED_TRACE(c.folder);
        const size_t before = log.Lines().size();
        HMODULE visage = LoadProgramDll("visage.dll", c.folder.c_str());
        HMODULE mp3 = LoadProgramDll("DOREZor.dll", c.folder.c_str());
        ASSERT_TRUE(visage && mp3);
        GetIconFn getIcon = reinterpret_cast<GetIconFn>(GetProcAddress(visage, "GetIcon"));
        InitFn init = reinterpret_cast<InitFn>(GetProcAddress(mp3, "HMMPInit"));
        ASSERT_TRUE(getIcon && init);
        HICON icon = getIcon(0);
        EXPECT_TRUE(icon);
        DestroyIcon(icon);
        EXPECT_TRUE(init());
        FreeLibrary(visage);
        FreeLibrary(mp3);
        EXPECT_EQ(log.Lines().size() - before, c.logs ? 2u : 0u);
    }
    // No shipped stand-in holds the variable's name at all; every test build does.
    const char* files[] = {"DOREZor.dll",          "visage.dll",           "HMMusic.exe",
                           "RIVavir\\RIVavir.dll", "RIVavir\\HMMusic.exe", "ROZiz.dll",
                           "txmapper.dll"};
    for (const char* f : files)
    {
        for (const Call& c : calls)
        {
            std::ifstream in((c.folder + "\\" + f).c_str(), std::ios::binary);
            ASSERT_TRUE(in.good()) << c.folder << "\\" << f;
            std::string bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
            EXPECT_EQ(bytes.find("PEXA_STANDIN_LOG") != std::string::npos, c.logs)
                << c.folder << "\\" << f;
        }
    }
}

} // namespace
