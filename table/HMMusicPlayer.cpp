/*
 * Starts and stops sounds through four separate engines, DirectSound taking the most work. A WAVE
 * request goes through PlayWave, which sweeps out finished sounds, looks for a held one of the
 * same name, and otherwise reads the samples, opens a device, fills the buffers and adds the
 * result to m_waves, the owning list. MP3 calls are forwarded to a library that is loaded at the
 * first play request. MIDI runs under a single MCI alias, so one tune is open at a time. A WAVE
 * sound must be stopped by the path or resource id that started it, since that is its key.
 */
#include "table/HMMusicPlayer.h"

#include <mmsystem.h>
#include <dsound.h>
#include <stdio.h>
#include <string.h>

#include "afx.h"
#include "afxwin.h"
#include "core/text/Log.h"
#include "core/text/ProgramDll.h"
#include "table/WaveData.h"

// Constructed before the program's entry function runs, so the constructors load no library and
// open no device; that waits for the first play.
CHMMusicPlayer g_MusicPlayer;

namespace
{

typedef HRESULT(WINAPI* DirectSoundCreateFn)(LPCGUID, LPDIRECTSOUND*, LPUNKNOWN);

// DirectSoundCreate from the system's own dsound.dll (by full path), looked up once.
DirectSoundCreateFn GetDirectSoundCreate()
{
    // Both results are remembered: looked is set before the attempt, so a missing dsound.dll is
    // not searched for again. The module handle is not freed, because the returned pointer must
    // stay callable.
    static DirectSoundCreateFn create = NULL;
    static bool looked = false;
    if (!looked)
    {
        looked = true;
        char path[MAX_PATH];
        // The 12 held back are the 11 characters of "\dsound.dll" and the terminator. When the
        // buffer is too small the call returns the size it needs, so n at or above the limit
        // counts as failure.
        UINT n = GetSystemDirectoryA(path, MAX_PATH - 12);
        if (n > 0 && n < MAX_PATH - 12)
        {
            lstrcatA(path, "\\dsound.dll");
            HMODULE module = LoadLibraryA(path);
            if (module)
                create = reinterpret_cast<DirectSoundCreateFn>(
                    GetProcAddress(module, "DirectSoundCreate"));
        }
    }
    return create;
}

// The application's main window (the table frame), whether or not it is in front.
HWND MainWindow()
{
    CWinApp* app = AfxGetApp();
    CWnd* main = app ? app->m_pMainWnd : NULL;
    return main ? main->GetSafeHwnd() : NULL;
}

// With the main buffer this allows nine overlapping plays of one sound.
const int kDuplicates = 8;

} // namespace

// One sound being played: the device, its main buffer and eight duplicates.
class CWaveSound
{
public:
    // The pointers start as NULL so that the destructor can release whatever exists after an Open
    // or Load that stopped halfway.
    CWaveSound() : m_pSound(NULL), m_pBuffer(NULL), m_bReady(FALSE), m_bFailed(FALSE)
    {
        memset(m_pCopies, 0, sizeof(m_pCopies));
    }
    ~CWaveSound()
    {
        // The buffers are released before the device that created them.
        for (int i = 0; i < kDuplicates; ++i)
            if (m_pCopies[i])
                m_pCopies[i]->Release();
        if (m_pBuffer)
            m_pBuffer->Release();
        if (m_pSound)
            m_pSound->Release();
    }

    // Succeeds when both the device and its cooperative level are obtained. The level needs a
    // window, so a NULL window gives FALSE without setting m_bFailed.
    BOOL Open(HWND window)
    {
        // Static, so the missing device is logged once per process although a new CWaveSound is
        // made for each sound.
        static bool logged = false;
        DirectSoundCreateFn create = GetDirectSoundCreate();
        if (!create || FAILED(create(NULL, &m_pSound, NULL)) || !m_pSound)
        {
            m_pSound = NULL;
            m_bFailed = TRUE;
            if (!logged)
            {
                logged = true;
                g_Log.Log("【CHMMusicPlayer】no sound device: wave sounds are not played");
            }
            return FALSE;
        }
        if (window && SUCCEEDED(m_pSound->SetCooperativeLevel(window, DSSCL_NORMAL)))
            m_bReady = TRUE;
        return m_bReady;
    }

    // Needs a successful Open, as m_pSound is used unchecked. After FALSE the object may hold some
    // of its buffers; the caller deletes it and the destructor releases them.
    BOOL Load(const CWaveData& wave)
    {
        DSBUFFERDESC desc = {};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
        desc.dwBufferBytes = (DWORD)wave.data.size();
        // A local copy, because the descriptor takes a non-const pointer and wave is const. It has
        // to live until CreateSoundBuffer returns.
        WAVEFORMATEX format = wave.format;
        desc.lpwfxFormat = &format;
        if (FAILED(m_pSound->CreateSoundBuffer(&desc, &m_pBuffer, NULL)) || !m_pBuffer)
            return FALSE;
        void* p1 = NULL;
        void* p2 = NULL;
        DWORD n1 = 0, n2 = 0;
        if (FAILED(m_pBuffer->Lock(0, desc.dwBufferBytes, &p1, &n1, &p2, &n2, 0)))
            return FALSE;
        // Lock may hand out the range in two pieces. With 1000 bytes given as 600 and 400, the
        // first copy takes bytes 0 to 599 and the second starts at 600. Both lengths are capped by
        // what is left, so nothing is read past the samples.
        memcpy(p1, wave.data.data(), n1 < desc.dwBufferBytes ? n1 : desc.dwBufferBytes);
        if (p2 && n1 < desc.dwBufferBytes)
            memcpy(p2, wave.data.data() + n1,
                   desc.dwBufferBytes - n1 < n2 ? desc.dwBufferBytes - n1 : n2);
        m_pBuffer->Unlock(p1, n1, p2, n2);
        // Duplicates share the sample memory of the main buffer, so the data is written once,
        // before they are made.
        for (int i = 0; i < kDuplicates; ++i)
            if (FAILED(m_pSound->DuplicateSoundBuffer(m_pBuffer, &m_pCopies[i])))
                return FALSE;
        return TRUE;
    }

    // NULL and a failed status query both count as silent, so callers need no check of their own.
    static BOOL IsPlaying(IDirectSoundBuffer* buffer)
    {
        DWORD status = 0;
        return buffer && SUCCEEDED(buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING);
    }
    // From 0 to 9. Sweep destroys the sound when this is 0.
    int PlayingCount()
    {
        int n = IsPlaying(m_pBuffer) ? 1 : 0;
        for (int i = 0; i < kDuplicates; ++i)
            n += IsPlaying(m_pCopies[i]) ? 1 : 0;
        return n;
    }
    // The main buffer, else the first silent duplicate; nothing when all nine play.
    void Play(DWORD flags)
    {
        if (!IsPlaying(m_pBuffer))
        {
            m_pBuffer->Play(0, 0, flags);
            return;
        }
        for (int i = 0; i < kDuplicates; ++i)
            if (m_pCopies[i] && !IsPlaying(m_pCopies[i]))
            {
                m_pCopies[i]->Play(0, 0, flags);
                return;
            }
    }
    void Stop()
    {
        IDirectSoundBuffer* all[1 + kDuplicates] = {m_pBuffer};
        for (int i = 0; i < kDuplicates; ++i)
            all[1 + i] = m_pCopies[i];
        for (IDirectSoundBuffer* b : all)
            if (IsPlaying(b))
            {
                b->Stop();
                // Stopping leaves the play position where it was; without the rewind a later Play
                // would go on from the middle.
                b->SetCurrentPosition(0);
            }
    }

    IDirectSound* m_pSound;
    IDirectSoundBuffer* m_pBuffer;
    IDirectSoundBuffer* m_pCopies[kDuplicates];
    // Set when Open has obtained both device and cooperative level.
    BOOL m_bReady;
    BOOL m_bFailed;
    // Lookup key, compared without regard to case: a file path or a ResourceKey text.
    std::string m_name;
};

// ---- CDOREZor ------------------------------------------------------------------------------

CDOREZor::CDOREZor() : m_hLib(NULL)
{
    // m_hLib is already NULL here, so this call just clears the function pointers.
    Free();
}

CDOREZor::~CDOREZor()
{
    Free();
}

// The pointers lead into the library and must be cleared with it; the wrappers then return FALSE
// or 0. m_folder is kept, so Load can be called again.
void CDOREZor::Free()
{
    if (m_hLib)
        FreeLibrary(m_hLib);
    m_hLib = NULL;
    m_pInit = m_pIsValid = m_pCloseAll = NULL;
    m_pPlayFile = m_pSetVolumeF = NULL;
    m_pStopPlayName = NULL;
    m_pStopPlayID = m_pDeleteMusic = m_pSetVolume = m_pSetMute = NULL;
    m_pGetMute = NULL;
    m_pSetVolumeD = NULL;
}

BOOL CDOREZor::Load()
{
    // A library that is already loaded is reused, but its entries are looked up and HMMPInit is
    // called again on every Load.
    if (!m_hLib)
        m_hLib = LoadProgramDll("DOREZor.dll", m_folder.empty() ? NULL : m_folder.c_str());
    if (!m_hLib)
        return FALSE;
// decltype takes the signature from the member itself, so each pointer is cast to its declared
// type. An entry that is not found becomes NULL, which its wrapper tests.
#define HMMP_LOOKUP(member, name)                                                                  \
    member = reinterpret_cast<decltype(member)>(GetProcAddress(m_hLib, name))
    HMMP_LOOKUP(m_pInit, "HMMPInit");
    HMMP_LOOKUP(m_pIsValid, "HMMPIsValid");
    HMMP_LOOKUP(m_pPlayFile, "HMMPPlayFile");
    HMMP_LOOKUP(m_pStopPlayName, "HMMPStopPlayName");
    HMMP_LOOKUP(m_pStopPlayID, "HMMPStopPlayID");
    HMMP_LOOKUP(m_pCloseAll, "HMMPCloseAll");
    HMMP_LOOKUP(m_pDeleteMusic, "HMMPDeleteMusic");
    HMMP_LOOKUP(m_pSetVolume, "HMMPSetVolume");
    HMMP_LOOKUP(m_pSetMute, "HMMPSetMute");
    HMMP_LOOKUP(m_pGetMute, "HMMPGetMute");
    HMMP_LOOKUP(m_pSetVolumeF, "HMMPSetVolumeF");
    HMMP_LOOKUP(m_pSetVolumeD, "HMMPSetVolumeD");
#undef HMMP_LOOKUP
    if (!m_pInit)
        return FALSE;
    return m_pInit();
}

BOOL CDOREZor::IsValid()
{
    return m_pIsValid ? m_pIsValid() : FALSE;
}

namespace
{
// Names go to the library through a 260-byte copy.
struct NameCopy
{
    // NULL becomes an empty name and a long one is cut to 259 characters. The temporary made in a
    // wrapper's call expression lives until the library call has returned.
    explicit NameCopy(const char* name)
    {
        _snprintf(text, sizeof(text), "%s", name ? name : "");
        // _snprintf writes no terminator when the text fills the buffer.
        text[sizeof(text) - 1] = 0;
    }
    char text[260];
};
} // namespace

BOOL CDOREZor::PlayFile(const char* name, int flag)
{
    return m_pPlayFile ? m_pPlayFile(NameCopy(name).text, flag) : FALSE;
}
BOOL CDOREZor::StopPlayName(const char* name)
{
    return m_pStopPlayName ? m_pStopPlayName(NameCopy(name).text) : FALSE;
}
BOOL CDOREZor::StopPlayID(int id)
{
    return m_pStopPlayID ? m_pStopPlayID(id) : FALSE;
}
BOOL CDOREZor::CloseAll()
{
    return m_pCloseAll ? m_pCloseAll() : FALSE;
}
BOOL CDOREZor::DeleteMusic(int id)
{
    return m_pDeleteMusic ? m_pDeleteMusic(id) : FALSE;
}
// 75 is passed as 75, 100 as 0 and 135 as 35; SetVolumeF passes its number unreduced.
BOOL CDOREZor::SetVolume(int volume)
{
    return m_pSetVolume ? m_pSetVolume(volume % 100) : FALSE;
}
BOOL CDOREZor::SetVolumeF(const char* name, int volume)
{
    return m_pSetVolumeF ? m_pSetVolumeF(NameCopy(name).text, volume) : FALSE;
}
BOOL CDOREZor::SetVolumeD(int id, int volume)
{
    return m_pSetVolumeD ? m_pSetVolumeD(id, volume % 100) : FALSE;
}
BOOL CDOREZor::SetMute(int mute)
{
    return m_pSetMute ? m_pSetMute(mute) : FALSE;
}
int CDOREZor::GetMute()
{
    return m_pGetMute ? m_pGetMute() : 0;
}

// ---- CHMMusicPlayer ------------------------------------------------------------------------

CHMMusicPlayer::CHMMusicPlayer() : m_bEnabled(TRUE), m_bMidiOpen(FALSE), m_bReady(FALSE)
{
    m_waves.reserve(10);
}

CHMMusicPlayer::~CHMMusicPlayer()
{
    for (CWaveSound* wave : m_waves)
        delete wave;
    m_waves.clear();
}

std::string CHMMusicPlayer::ResourceKey(UINT id)
{
    char key[64];
    // The module handle is part of the key, so equal ids in two resource modules stay apart:
    // handle 0x400000 with id 130 gives "4194304_130". Stopping finds the sound while the same
    // resource module is current.
    _snprintf(key, sizeof(key), "%d_%d", (int)(LONG_PTR)AfxGetResourceHandle(), (int)id);
    key[sizeof(key) - 1] = 0;
    return key;
}

void CHMMusicPlayer::Sweep()
{
    // Runs backwards so that an erase does not move entries still to be visited. Finished sounds
    // stay in the list until the next PlayWave.
    for (int i = (int)m_waves.size() - 1; i >= 0; --i)
        if (m_waves[i]->PlayingCount() == 0)
        {
            delete m_waves[i];
            m_waves.erase(m_waves.begin() + i);
        }
}

int CHMMusicPlayer::GetPlayingCopies(const char* name)
{
    for (CWaveSound* wave : m_waves)
        if (lstrcmpiA(wave->m_name.c_str(), name) == 0)
            return wave->PlayingCount();
    return 0;
}

void CHMMusicPlayer::PlayWave(const std::string& name, const char* path, UINT resourceId,
                              DWORD flags)
{
    // Comes before the enabled check, so finished sounds are freed even while playing is off. A
    // sound found below is therefore one that is still playing, and Play gives it another copy.
    Sweep();
    if (!m_bEnabled)
        return;
    HWND window = MainWindow();
    for (size_t i = 0; i < m_waves.size(); ++i)
        if (lstrcmpiA(m_waves[i]->m_name.c_str(), name.c_str()) == 0)
        {
            if (window)
                m_waves[i]->Play(flags);
            else
            {
                // Without a main window the held sound is cut off and dropped. The return follows
                // at once, so the shifted indices are not used.
                delete m_waves[i];
                m_waves.erase(m_waves.begin() + i);
            }
            return;
        }
    CWaveData wave;
    BOOL read = path ? ReadPcmWaveFile(path, &wave)
                     : ReadPcmWaveResource(AfxGetResourceHandle(), resourceId, &wave);
    if (!read)
        return;
    CWaveSound* sound = new CWaveSound();
    // A NULL window makes Open fail, so a new sound is not started without a main window either.
    m_bReady = sound->Open(window);
    if (!m_bReady)
    {
        delete sound;
        return;
    }
    sound->m_name = name;
    if (!sound->Load(wave))
    {
        delete sound;
        return;
    }
    // Added after Load has succeeded, so the list holds complete sounds and owns them from here.
    m_waves.push_back(sound);
    sound->Play(flags);
}

void CHMMusicPlayer::PlayWaveFile(const char* path, DWORD flags)
{
    if (path)
        PlayWave(path, path, 0, flags);
}

void CHMMusicPlayer::PlayWaveResource(UINT id, DWORD flags)
{
    PlayWave(ResourceKey(id), NULL, id, flags);
}

void CHMMusicPlayer::StopWaveByName(const std::string& name)
{
    // The first match is enough: PlayWave adds a name when it is not yet held, so names are
    // unique. The sound is destroyed, and the next play reads its data again.
    for (size_t i = 0; i < m_waves.size(); ++i)
        if (lstrcmpiA(m_waves[i]->m_name.c_str(), name.c_str()) == 0)
        {
            m_waves[i]->Stop();
            delete m_waves[i];
            m_waves.erase(m_waves.begin() + i);
            return;
        }
}

void CHMMusicPlayer::StopWave(const char* name)
{
    if (name)
        StopWaveByName(name);
}

void CHMMusicPlayer::StopWaveResource(UINT id)
{
    StopWaveByName(ResourceKey(id));
}

void CHMMusicPlayer::PlayResourceSound(UINT id)
{
    if (!m_bEnabled)
        return;
    // PlaySound has one voice, so a new sound replaces the one before. SND_ASYNC returns at once,
    // and SND_NODEFAULT keeps a missing resource silent instead of sounding the system default.
    HMODULE module = AfxGetResourceHandle();
    ::PlaySoundA(NULL, module, SND_PURGE);
    ::PlaySoundA(MAKEINTRESOURCEA(id), module, SND_RESOURCE | SND_ASYNC | SND_NODEFAULT);
}

void CHMMusicPlayer::PlayFileSound(const char* name)
{
    if (!m_bEnabled || !name)
        return;
    ::PlaySoundA(NULL, NULL, SND_PURGE);
    ::PlaySoundA(name, NULL, SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
}

void CHMMusicPlayer::PlayMidi(const char* path)
{
    if (!path)
        return;
    char command[2048 + 64];
    // The alias has to be free before it can be opened again; when no tune is open the error is
    // ignored.
    mciSendStringA("close sq", NULL, 0, NULL);
    _snprintf(command, sizeof(command), "open %s type sequencer alias sq", path);
    command[sizeof(command) - 1] = 0;
    mciSendStringA(command, NULL, 0, NULL);
    // With notify, MCI posts MM_MCINOTIFY to the main window when the tune ends.
    mciSendStringA("play sq from 0 notify", NULL, 0, MainWindow());
    m_bMidiOpen = TRUE;
}

void CHMMusicPlayer::StopMidi()
{
    mciSendStringA("close sq", NULL, 0, NULL);
    m_bMidiOpen = FALSE;
}

BOOL CHMMusicPlayer::PlayMp3Result(const char* path, int flag)
{
    // Loads the library when it is not valid yet. A failed load is not remembered, so each later
    // play request tries again; the other MP3 calls do nothing until a play has succeeded in
    // loading it.
    if (!m_mp3.IsValid())
    {
        m_mp3.Load();
        if (!m_mp3.IsValid())
            return FALSE;
    }
    return m_mp3.PlayFile(path, flag);
}

void CHMMusicPlayer::PlayMp3(const char* path, int flag)
{
    PlayMp3Result(path, flag);
}

void CHMMusicPlayer::StopMp3(const char* name)
{
    if (m_mp3.IsValid())
        m_mp3.StopPlayName(name);
}
void CHMMusicPlayer::StopMp3ID(int id)
{
    if (m_mp3.IsValid())
        m_mp3.StopPlayID(id);
}
void CHMMusicPlayer::CloseAllMp3()
{
    if (m_mp3.IsValid())
        m_mp3.CloseAll();
}
void CHMMusicPlayer::SetMp3Volume(int volume)
{
    if (m_mp3.IsValid())
        m_mp3.SetVolume(volume);
}
void CHMMusicPlayer::SetMp3VolumeF(const char* name, int volume)
{
    if (m_mp3.IsValid())
        m_mp3.SetVolumeF(name, volume);
}
void CHMMusicPlayer::SetMp3VolumeD(int id, int volume)
{
    if (m_mp3.IsValid())
        m_mp3.SetVolumeD(id, volume);
}

BOOL CHMMusicPlayer::ReadRegText(const char* subKey, const char* value, char* buffer, DWORD size,
                                 const char* defaultText)
{
    if (!buffer || size == 0)
        return FALSE;
    char key[512];
    _snprintf(key, sizeof(key), "Software\\Hollowmere\\%s", subKey ? subKey : "");
    key[sizeof(key) - 1] = 0;
    HKEY h;
    BOOL ok = FALSE;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) == ERROR_SUCCESS)
    {
        // Registry text may be stored without a terminator, so one byte is kept back. With a size
        // of 16 at most 15 bytes are read, and a 5-byte value is closed at buffer[5].
        DWORD type = 0, n = size - 1;
        if (RegQueryValueExA(h, value, NULL, &type, (BYTE*)buffer, &n) == ERROR_SUCCESS &&
            (type == REG_SZ || type == REG_EXPAND_SZ))
        {
            buffer[n < size ? n : size - 1] = 0;
            ok = TRUE;
        }
        RegCloseKey(h);
    }
    // Also reached when the value is too long or is not text, so whatever the query left in the
    // buffer is replaced. The default is cut to size - 1 characters.
    if (!ok)
        lstrcpynA(buffer, defaultText ? defaultText : "", (int)size);
    return ok;
}
