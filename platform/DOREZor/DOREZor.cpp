// DOREZor.dll: the platform's MP3 library. Twelve entry points; each logs its call with its
// arguments (platform/StandinLog.h) and succeeds. HMMPIsValid answers 1 after HMMPInit.
#include <windows.h>

#include "platform/StandinLog.h"

namespace
{
// Set by HMMPInit and not cleared again by any entry point, HMMPCloseAll included.
LONG g_initialised = 0;
// Last value given to HMMPSetMute, 0 until then. It does not influence the other calls.
LONG g_mute = 0;
// Lets a null name be logged, since passing a null pointer to a %s format is undefined.
const char* Text(const char* s)
{
    return s ? s : "(null)";
}
} // namespace

extern "C"
{
    // May be called repeatedly; further calls only set the same flag again and log.
    BOOL WINAPI HMMPInit()
    {
        InterlockedExchange(&g_initialised, 1);
        StandinLog("DOREZor", "HMMPInit");
        return TRUE;
    }
    BOOL WINAPI HMMPIsValid()
    {
        StandinLog("DOREZor", "HMMPIsValid -> %ld", g_initialised);
        return g_initialised != 0;
    }
    // Only logs: the name is not checked or opened, so TRUE says nothing about the file.
    BOOL WINAPI HMMPPlayFile(const char* name, int flag)
    {
        StandinLog("DOREZor", "HMMPPlayFile %s %d", Text(name), flag);
        return TRUE;
    }
    BOOL WINAPI HMMPStopPlayName(const char* name)
    {
        StandinLog("DOREZor", "HMMPStopPlayName %s", Text(name));
        return TRUE;
    }
    BOOL WINAPI HMMPStopPlayID(int id)
    {
        StandinLog("DOREZor", "HMMPStopPlayID %d", id);
        return TRUE;
    }
    BOOL WINAPI HMMPCloseAll()
    {
        StandinLog("DOREZor", "HMMPCloseAll");
        return TRUE;
    }
    BOOL WINAPI HMMPDeleteMusic(int id)
    {
        StandinLog("DOREZor", "HMMPDeleteMusic %d", id);
        return TRUE;
    }
    BOOL WINAPI HMMPSetVolume(int volume)
    {
        StandinLog("DOREZor", "HMMPSetVolume %d", volume);
        return TRUE;
    }
    // Stores the number as given rather than reducing it to 0 or 1, so after HMMPSetMute(5)
    // HMMPGetMute returns 5.
    BOOL WINAPI HMMPSetMute(int mute)
    {
        InterlockedExchange(&g_mute, mute);
        StandinLog("DOREZor", "HMMPSetMute %d", mute);
        return TRUE;
    }
    int WINAPI HMMPGetMute()
    {
        StandinLog("DOREZor", "HMMPGetMute -> %ld", g_mute);
        return (int)g_mute;
    }
    BOOL WINAPI HMMPSetVolumeF(const char* name, int volume)
    {
        StandinLog("DOREZor", "HMMPSetVolumeF %s %d", Text(name), volume);
        return TRUE;
    }
    BOOL WINAPI HMMPSetVolumeD(int id, int volume)
    {
        StandinLog("DOREZor", "HMMPSetVolumeD %d %d", id, volume);
        return TRUE;
    }
}
