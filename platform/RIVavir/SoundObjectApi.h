// The platform sound engine's object, as RIVavir.dll's CreateSoundObject returns it.
//
// Only Release (the second operation) is relied on by the table client; the application and
// the frame may hand the object their window messages through OnMessage.
#pragma once

#include <windows.h>

class IHMSoundObject
{
public:
    virtual ULONG WINAPI AddRef() = 0;
    virtual ULONG WINAPI Release() = 0;
    // A window message of the application (returns nonzero when the engine handled it).
    virtual BOOL WINAPI OnMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// CreateSoundObject (product name, flags, owner window) -> object with one reference, or NULL.
typedef IHMSoundObject*(WINAPI* PFN_CreateSoundObject)(const char* product, DWORD flags,
                                                       HWND window);
