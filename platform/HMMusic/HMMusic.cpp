// HMMusic.exe: the platform's music player program. One top-level window titled "HMMusic"
// takes commands as WM_COPYDATA: dwData = command << 16, bit 0 set when the record carries a
// path; the record is the sender's window handle (4 bytes) followed by the zero-terminated path.
// Commands 0, 1, 0x10 and 0x11 play the WAV file named by the path through the system's sound
// call (bit 0: looping); 2 stops it, 6 is accepted, 8 stops everything. Every request is logged
// (platform/StandinLog.h), and so is each play's result: with no sound device the play fails
// quietly and only the log says so. Whether there is a device is asked at most every ten
// seconds: on a system without one, every play would otherwise look for the drivers again.
#include <windows.h>
#include <mmsystem.h>

#include <string.h>

#include "platform/StandinLog.h"

namespace
{

const char kTitle[] = "HMMusic";
const DWORD kDeviceCheckMs = 10000;

bool HaveSoundOutput()
{
    static bool checked = false, have = false;
    static DWORD checkedAt = 0;
    DWORD now = GetTickCount();
    if (!checked || now - checkedAt >= kDeviceCheckMs)
    {
        have = waveOutGetNumDevs() > 0;
        checked = true;
        checkedAt = now;
    }
    return have;
}

void HandleCommand(const COPYDATASTRUCT* data)
{
    DWORD command = (DWORD)(data->dwData >> 16);
    BOOL hasPath = (data->dwData & 1) != 0;
    char path[257] = "";
    if (data->cbData < 4 || data->lpData == NULL)
    {
        StandinLog("HMMusic", "refused command %lu cb %lu", command, data->cbData);
        return;
    }
    if (hasPath)
    {
        const char* text = (const char*)data->lpData + 4;
        DWORD room = data->cbData - 4;
        DWORD len = 0;
        while (len < room && len < sizeof(path) - 1 && text[len])
            ++len;
        if (len == room || len == sizeof(path) - 1)
        {
            StandinLog("HMMusic", "refused command %lu cb %lu: path not terminated", command,
                       data->cbData);
            return;
        }
        memcpy(path, text, len);
        path[len] = 0;
    }
    StandinLog("HMMusic", "command 0x%02lX cb %lu path %s", command, data->cbData,
               hasPath ? path : "-");
    switch (command)
    {
    case 0x00:
    case 0x01:
    case 0x10:
    case 0x11:
        if (hasPath && !HaveSoundOutput())
            StandinLog("HMMusic", "play failed (no sound device)");
        else if (hasPath)
        {
            UINT flags = SND_FILENAME | SND_ASYNC | SND_NODEFAULT;
            if (command & 1)
                flags |= SND_LOOP;
            BOOL played = PlaySoundA(path, NULL, flags);
            StandinLog("HMMusic", "play %s", played ? "started" : "failed (no device or file)");
        }
        break;
    case 0x02:
    case 0x08:
        if (HaveSoundOutput())
            PlaySoundA(NULL, NULL, SND_PURGE);
        break;
    default: break;
    }
}

LRESULT CALLBACK PlayerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_COPYDATA: HandleCommand((const COPYDATASTRUCT*)lParam); return TRUE;
    case WM_DESTROY:
        if (HaveSoundOutput())
            PlaySoundA(NULL, NULL, SND_PURGE);
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = PlayerProc;
    wc.hInstance = instance;
    wc.lpszClassName = "HMMusicPlayer";
    if (!RegisterClassA(&wc))
        return 1;
    HWND window = CreateWindowExA(0, wc.lpszClassName, kTitle, WS_OVERLAPPED, 0, 0, 0, 0, NULL,
                                  NULL, instance, NULL);
    if (!window)
        return 1;
    StandinLog("HMMusic", "started");
    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0)
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    StandinLog("HMMusic", "ended");
    return 0;
}
