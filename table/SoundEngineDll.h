// The holder of the platform's sound engine (RIVavir.dll in the platform's folder), which makes
// the application's sound object.
#pragma once

#include <windows.h>

#include "platform/RIVavir/SoundObjectApi.h"

class CSoundEngineDll
{
public:
    CSoundEngineDll();
    ~CSoundEngineDll();

    // Loads "<Share path>\RIVavir\RIVavir.dll" on first use and returns CreateSoundObject's
    // object; NULL when the registry value, the library or the export is missing.
    IHMSoundObject* LoadSoundEngine(const char* product, DWORD flags, HWND window);
    // Clears *object and releases it; FALSE when there was none.
    static BOOL ReleaseSoundObject(IHMSoundObject** object);
    void Free();

private:
    HMODULE m_hModule;
};
