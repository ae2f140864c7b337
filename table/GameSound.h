// Game sound: every table sound is a SoundRequest {kind, index, variant, theme, flag}, resolved
// through the sound theme files ("sound\sound%02d.ini" in the program's folder) to a sound file
// and handed to the platform's external music player program (HMMusic.exe) in a WM_COPYDATA
// command.
//
// Threads: Play plays on the GUI thread (the thread that ran Init). A request raised on any
// other thread (the deal thread) is copied into the posted list and a message is posted to the
// sound object's message-only window, so the GUI thread plays it: no other thread sends a
// window message for a sound. Queued requests (Queue, for in-process playing) are signalled to
// the worker thread, which only posts a drain message; the GUI thread then plays them through
// the in-process music player. The worker runs only with the profile value
// "Settings\PlayMusicMode" set.
#pragma once

#include <windows.h>

#include <stdint.h>

#include <deque>
#include <mutex>
#include <string>

struct SoundRequest
{
    int32_t kind;    // 1 phrase, 2 tile voice, 4 claim voice, 5 table effect, 6 system sound
    int32_t index;   // the sound within the kind; the tile code for kind 2
    int32_t variant; // -1 section "Sound", n >= 0 section "Sound<n>"
    int32_t theme;   // the sound theme number
    int32_t flag;    // bit 0 goes to the player's play command
};
static_assert(sizeof(SoundRequest) == 20, "five 32-bit words");

// The link to the external music player program.
class CMusicAppLink
{
public:
    CMusicAppLink();
    ~CMusicAppLink();

    // Command (mode ? 0 : 0x10) | (flag ? 1 : 0) with the path.
    void Play(const char* path, int flag, int mode, HWND owner);
    void Stop(const char* path);  // command 2
    void Pause(const char* path); // command 6
    void StopAll();               // command 8, no path
    // Builds the command record and sends it when the player's window is found (or started).
    // FALSE when nothing was sent.
    BOOL SendCommand(HWND owner, const char* path, int command);

    // TRUE when the player's window is known: the cached one, a top-level window titled
    // "HMMusic" whose process runs the player program of GetPlayerFolder, or one of a player
    // started now.
    BOOL FindPlayerWindow();
    // Starts "<folder>\HMMusic.exe" by full path, from its folder; TRUE when it became idle in
    // time. A player started earlier that is still running is not started again.
    BOOL LaunchPlayer();
    // The sound engine's folder ("path" of the platform's Share key + "\RIVavir") when the
    // platform's sound object exists, else the program's folder.
    static BOOL GetPlayerFolder(std::string* folder);

    // How long LaunchPlayer waits for the started player to become idle (200 ms).
    void SetLaunchWait(DWORD milliseconds) { m_launchWait = milliseconds; }
    HWND GetPlayerWindow() const { return m_hPlayer; }
    // Forgets the cached window and the started process (tests).
    void Reset();

private:
    struct PlayerSearch;
    static BOOL IsPlayerProcess(DWORD processId, const std::string& expectedImage);
    static BOOL CALLBACK FindPlayerProc(HWND window, LPARAM param);

    HWND m_hOwner;
    HWND m_hPlayer;
    DWORD m_playerProcessId;
    HANDLE m_hLaunched; // the player started last, while it may still be coming up
    DWORD m_launchWait;
};

// Resolves a request to the full path of an existing sound file; FALSE for no sound.
BOOL ResolveSoundFile(const SoundRequest& request, std::string* path);
// The sound theme file of a theme number ("<program folder>\sound\sound%02d.ini").
std::string SoundThemeFile(int theme);
// Where the "sound" folder is looked for (NULL or "": the program's folder; tests).
void SetSoundBaseFolder(const char* folder);

class CGameSound
{
public:
    CGameSound();
    ~CGameSound();

    // With "PlayMusicMode" set starts the worker. FALSE when the worker's events or thread
    // cannot be made.
    bool Init();
    // Plays the request on the calling thread (always true).
    bool Play(const SoundRequest* request);
    // Adds a request for in-process playing (MP3 or wave through the music player).
    void Queue(const SoundRequest& request);
    void Stop();

    CMusicAppLink& GetLink() { return m_link; }

private:
    static DWORD WINAPI WorkerMain(void* self);
    void PlayQueued(const SoundRequest& request);

    std::deque<SoundRequest> m_queue; // queued for in-process playing
    std::mutex m_queueLock;
    HANDLE m_hWork;
    HANDLE m_hQuit;
    HANDLE m_hThread;
    CMusicAppLink m_link;
};

// The program's one sound object.
extern CGameSound g_GameSound;
