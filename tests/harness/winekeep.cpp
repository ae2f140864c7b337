// Keeps Wine's desktop alive for a whole test run: a hidden window that lives until the
// named event is set.
//   winekeep           run until stopped
//   winekeep --wait    wait until a running instance has its window up (at most 30 s)
//   winekeep --stop    tell the running instance to exit
#include <windows.h>
#include <string.h>

static const char kStopEvent[] = "PexaWineKeepAliveStop";
static const char kReadyEvent[] = "PexaWineKeepAliveReady";

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR cmd, int)
{
    if (strstr(cmd, "--stop"))
    {
        HANDLE stop = OpenEventA(EVENT_MODIFY_STATE, FALSE, kStopEvent);
        if (stop)
        {
            SetEvent(stop);
            CloseHandle(stop);
        }
        return 0;
    }
    HANDLE ready = CreateEventA(NULL, TRUE, FALSE, kReadyEvent);
    if (strstr(cmd, "--wait"))
        return WaitForSingleObject(ready, 30000) == WAIT_OBJECT_0 ? 0 : 1;

    HANDLE stop = CreateEventA(NULL, TRUE, FALSE, kStopEvent);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = inst;
    wc.lpszClassName = "PexaWineKeepAlive";
    RegisterClassA(&wc);
    HWND wnd = CreateWindowA(wc.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, NULL, NULL, inst, NULL);
    SetEvent(ready);
    for (;;)
    {
        DWORD r = MsgWaitForMultipleObjects(1, &stop, FALSE, INFINITE, QS_ALLINPUT);
        if (r != WAIT_OBJECT_0 + 1)
            break;
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    DestroyWindow(wnd);
    return 0;
}
