// The in-process sound toolbox: short WAVE sounds through DirectSound (from files or WAVE
// resources, up to nine copies of one sound at once), MIDI through the MCI sequencer, MP3
// through the platform's MP3 library (DOREZor.dll) and plain sounds through PlaySound.
//
// Every operation fails silently (no sound, object unchanged); a sound device that cannot be
// opened is logged once. The object takes no lock: it is used on the GUI thread.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class CWaveSound;

// The platform's MP3 library, loaded by full path from the program's folder on first use.
class CDOREZor
{
public:
    CDOREZor();
    virtual ~CDOREZor();

    // Loads the library and its twelve entry points; FALSE without it or without HMMPInit,
    // else HMMPInit's result.
    BOOL Load();
    BOOL IsValid();
    BOOL PlayFile(const char* name, int flag);
    BOOL StopPlayName(const char* name);
    BOOL StopPlayID(int id);
    BOOL CloseAll();
    BOOL DeleteMusic(int id);
    BOOL SetVolume(int volume); // passes volume modulo 100
    BOOL SetVolumeF(const char* name, int volume);
    BOOL SetVolumeD(int id, int volume); // passes volume modulo 100
    BOOL SetMute(int mute);
    int GetMute();
    void Free();

    // Where the library is loaded from (empty: the program's folder).
    void SetFolder(const char* folder) { m_folder = folder ? folder : ""; }

private:
    typedef BOOL(WINAPI* VoidFn)();
    typedef BOOL(WINAPI* NameFn)(const char*);
    typedef BOOL(WINAPI* NameIntFn)(const char*, int);
    typedef BOOL(WINAPI* IntFn)(int);
    typedef BOOL(WINAPI* IntIntFn)(int, int);
    typedef int(WINAPI* GetIntFn)();

    HMODULE m_hLib;
    VoidFn m_pInit;
    VoidFn m_pIsValid;
    NameIntFn m_pPlayFile;
    NameFn m_pStopPlayName;
    IntFn m_pStopPlayID;
    VoidFn m_pCloseAll;
    IntFn m_pDeleteMusic;
    IntFn m_pSetVolume;
    IntFn m_pSetMute;
    GetIntFn m_pGetMute;
    NameIntFn m_pSetVolumeF;
    IntIntFn m_pSetVolumeD;
    std::string m_folder;
};

class CHMMusicPlayer
{
public:
    CHMMusicPlayer();
    virtual ~CHMMusicPlayer();

    // WAVE through DirectSound; flags go to the buffer's Play (1 loops).
    void PlayWaveFile(const char* path, DWORD flags);
    void PlayWaveFile(const char* path) { PlayWaveFile(path, 1); }
    void PlayWaveResource(UINT id, DWORD flags);
    void PlayWaveResource(UINT id) { PlayWaveResource(id, 1); }
    void StopWave(const char* name);
    void StopWaveResource(UINT id);

    // PlaySound of a WAVE resource of the current resource module, or of a file.
    void PlayResourceSound(UINT id);
    void PlayFileSound(const char* name);

    void PlayMidi(const char* path);
    void StopMidi();

    void PlayMp3(const char* path, int flag);
    BOOL PlayMp3Result(const char* path, int flag);
    void StopMp3(const char* name);
    void StopMp3ID(int id);
    void CloseAllMp3();
    void SetMp3Volume(int volume);
    void SetMp3VolumeF(const char* name, int volume);
    void SetMp3VolumeD(int id, int volume);

    // HKEY_CURRENT_USER "Software\Hollowmere\<subKey>" value into buffer; on failure the
    // default is copied and the result is FALSE.
    static BOOL ReadRegText(const char* subKey, const char* value, char* buffer, DWORD size,
                            const char* defaultText);

    CDOREZor& GetMp3Library() { return m_mp3; }
    int GetWaveCount() const { return (int)m_waves.size(); }
    BOOL IsEnabled() const { return m_bEnabled; }
    // How many buffers of the named sound are playing (0 when it is not held).
    int GetPlayingCopies(const char* name);

private:
    void Sweep();
    void PlayWave(const std::string& name, const char* path, UINT resourceId, DWORD flags);
    void StopWaveByName(const std::string& name);
    static std::string ResourceKey(UINT id);

    BOOL m_bEnabled;
    BOOL m_bMidiOpen;
    std::vector<CWaveSound*> m_waves;
    BOOL m_bReady;
    CDOREZor m_mp3;
};

extern CHMMusicPlayer g_MusicPlayer;
