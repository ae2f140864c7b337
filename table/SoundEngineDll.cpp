/*
 * Finds the sound engine's folder through the registry, loads the library once and makes sound
 * objects from its export. The module handle is kept for later calls until Free or the destructor
 * drops it, so release the objects before that: their code may be unloaded with it.
 */
#include "table/SoundEngineDll.h"

#include <string>

#include "core/text/ProgramDll.h"
#include "net/RegRead.h"

CSoundEngineDll::CSoundEngineDll() : m_hModule(NULL)
{
}

CSoundEngineDll::~CSoundEngineDll()
{
    Free();
}

void CSoundEngineDll::Free()
{
    if (m_hModule)
        FreeLibrary(m_hModule);
    m_hModule = NULL;
}

IHMSoundObject* CSoundEngineDll::LoadSoundEngine(const char* product, DWORD flags, HWND window)
{
    try
    {
        if (!m_hModule)
        {
            char shared[MAX_PATH];
            if (!RegGetString(kRegShareKey, "path", shared, sizeof(shared)))
                return NULL;
            std::string folder = shared;
            // Trailing backslashes go so that the join below has exactly one.
            while (!folder.empty() && folder.back() == '\\')
                folder.pop_back();
            folder += "\\RIVavir";
            m_hModule = LoadProgramDll("RIVavir.dll", folder.c_str());
            if (!m_hModule)
                return NULL;
        }
        PFN_CreateSoundObject create =
            reinterpret_cast<PFN_CreateSoundObject>(GetProcAddress(m_hModule, "CreateSoundObject"));
        // The library stays loaded here, and a later call repeats only the export lookup.
        if (!create)
            return NULL;
        return create(product, flags, window);
    }
    catch (...)
    {
        return NULL;
    }
}

BOOL CSoundEngineDll::ReleaseSoundObject(IHMSoundObject** object)
{
    if (!object || !*object)
        return FALSE;
    // The caller's pointer is cleared before Release, so code running during the release already
    // sees NULL.
    IHMSoundObject* held = *object;
    *object = NULL;
    held->Release();
    return TRUE;
}
