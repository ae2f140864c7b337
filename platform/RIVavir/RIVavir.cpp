// RIVavir.dll: the platform's sound engine. CreateSoundObject makes one reference-counted sound
// object per call; each of its operations is logged (platform/StandinLog.h) with its arguments.
#include <windows.h>

#include "platform/RIVavir/SoundObjectApi.h"
#include "platform/StandinLog.h"

namespace
{

class CSoundObject : public IHMSoundObject
{
public:
    CSoundObject() : m_refs(1) {}
    ULONG WINAPI AddRef() override
    {
        ULONG refs = (ULONG)InterlockedIncrement(&m_refs);
        StandinLog("RIVavir", "AddRef -> %lu", refs);
        return refs;
    }
    ULONG WINAPI Release() override
    {
        ULONG refs = (ULONG)InterlockedDecrement(&m_refs);
        StandinLog("RIVavir", "Release -> %lu", refs);
        if (refs == 0)
            delete this;
        return refs;
    }
    BOOL WINAPI OnMessage(UINT message, WPARAM, LPARAM) override
    {
        StandinLog("RIVavir", "OnMessage 0x%04X", message);
        return FALSE;
    }

private:
    virtual ~CSoundObject() {}
    LONG m_refs;
};

} // namespace

extern "C" IHMSoundObject* WINAPI CreateSoundObject(const char* product, DWORD flags, HWND window)
{
    StandinLog("RIVavir", "CreateSoundObject %s 0x%08lX %s", product ? product : "(null)", flags,
               window ? "window" : "no-window");
    if (!product || !*product)
        return NULL;
    return new CSoundObject();
}
