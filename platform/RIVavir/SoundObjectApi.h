// The platform sound engine's object, as RIVavir.dll's CreateSoundObject returns it.
//
// The table client releases it (Release), hands it the table's set-up values (OnMessage),
// lets it filter the GUI thread's messages (PreTranslate) and passes it the server's
// platform commands (OnPlatformCommand).
#pragma once

#include <windows.h>

class IHMSoundObject
{
public:
    virtual ULONG WINAPI AddRef() = 0;
    virtual ULONG WINAPI Release() = 0;
    // A window message of the application (returns nonzero when the engine handled it).
    virtual BOOL WINAPI OnMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The application's message filter: every message of the GUI thread before it is
    // dispatched; nonzero when the engine took it.
    virtual BOOL WINAPI PreTranslate(MSG* message) = 0;
    // A platform command for the engine: the whole server message 0x66100 (header and body).
    virtual void WINAPI OnPlatformCommand(const void* message, DWORD size) = 0;
};

// CreateSoundObject (product name, flags, owner window) -> object with one reference, or NULL.
typedef IHMSoundObject*(WINAPI* PFN_CreateSoundObject)(const char* product, DWORD flags,
                                                       HWND window);
