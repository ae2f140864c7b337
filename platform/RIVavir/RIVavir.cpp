// RIVavir.dll: the platform's sound engine. CreateSoundObject makes one reference-counted sound
// object per call; each of its operations is logged (platform/StandinLog.h) with its arguments.
#include <windows.h>

#include <string.h>

#include "platform/RIVavir/SoundObjectApi.h"
#include "platform/StandinLog.h"

namespace
{

class CSoundObject : public IHMSoundObject
{
public:
    CSoundObject() : m_refs(1), m_bFiltered(FALSE) {}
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
    BOOL WINAPI PreTranslate(MSG* message) override
    {
        // Called for every message of the thread: only the first one is logged.
        if (!m_bFiltered && message)
        {
            m_bFiltered = TRUE;
            StandinLog("RIVavir", "PreTranslate first 0x%04X", message->message);
        }
        return FALSE;
    }
    void WINAPI OnPlatformCommand(const void* message, DWORD size) override
    {
        DWORD id = 0;
        if (message && size >= 4)
            memcpy(&id, message, 4);
        StandinLog("RIVavir", "OnPlatformCommand 0x%lX %lu", id, size);
    }

private:
    virtual ~CSoundObject() {}
    LONG m_refs;
    BOOL m_bFiltered;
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
