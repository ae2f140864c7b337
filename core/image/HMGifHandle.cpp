// CHMGifHandle and the loader of the GIF/TGA codec DLL.
#include "core/image/HMGifHandle.h"
#include "core/image/ImageDecode.h"
#include "core/image/GifDecoder.h"

#include <cstddef>

// The codec hands over the decoder's raw record; the program's record extends it.
static_assert(offsetof(GifFrameRecord, localCount) == sizeof(GifRawFrame),
              "frame record layouts differ");
// Twelve DWORD fields take 48 bytes and two 4-byte pointers add 8, which gives 56. With wider
// pointers the sum differs, so the test passes unchecked there.
static_assert(sizeof(void*) != 4 || sizeof(GifRawFrame) == 56,
              "the 32-bit frame record has 56 bytes");

namespace
{

typedef void*(WINAPI* PFN_LoadGifFromMem)(const void*, UINT, int);
typedef void*(WINAPI* PFN_LoadGifFile)(LPCSTR);
typedef int(WINAPI* PFN_GetImageSize)(void*, int*, int*, COLORREF*);
typedef int(WINAPI* PFN_GetGlobalColorIndexTotal)(void*, WORD*);
typedef int(WINAPI* PFN_GetGlobalColorIndexData)(void*, BYTE*, int);
typedef GifFrameRecord*(WINAPI* PFN_GetNextRawFrameData)(void*);
typedef int(WINAPI* PFN_GetNextImage)(void*, int*, int*, int*, int*, HBITMAP*, int*, COLORREF*,
                                      HPALETTE*, int*, int*);
typedef HBITMAP(WINAPI* PFN_CreateCurrentBmp)(void*);
typedef void(WINAPI* PFN_Handle)(void*);

// The ten GIF exports are required; the TGA ones are looked up only.
const char* const kNames[] = {"GetNextRawFrameData",
                              "GetGlobalColorIndexData",
                              "GetGlobalColorIndexTotal",
                              "GetNextImage",
                              "GetImageSize",
                              "CloseGifHandle",
                              "LoadGifFromMem",
                              "LoadGifFile",
                              "Reset",
                              "CreateCurrentBmp"};
const int kRequired = 10;
const char* const kTgaNames[] = {
    "LoadTGAFile",        "LoadTgaFromMem",        "CreateBitmapFromTGA",    "CloseTGAHandle",
    "GetTgaWidth",        "GetTgaHeight",          "GetTgaPalNum",           "GetTgaPixelDepth",
    "GetTgaGetImageData", "GetTgaGetImagePalData", "GetTgaGetImageAlphaData"};

// Filled from kNames by position and read through the P_ constants, so the name table and the enum
// must keep the same order.
FARPROC g_procs[kRequired];
FARPROC g_tga[11];
// Set last, after g_procs is complete, so a thread that finds it non-null may use the table
// without taking the lock.
volatile HMODULE g_module;
// Stays set once a load has failed, so later calls return at once instead of searching for the DLL
// again.
volatile LONG g_failed;
CRITICAL_SECTION g_lock;
// 0 means the lock does not exist yet, 1 that a thread is creating it, 2 that it is ready.
volatile LONG g_lockState;

enum
{
    P_RAW,
    P_GCDATA,
    P_GCTOTAL,
    P_NEXTIMAGE,
    P_SIZE,
    P_CLOSE,
    P_FROMMEM,
    P_FILE,
    P_RESET,
    P_CURBMP
};

} // namespace

// Loads the codec once per process and returns the remembered result afterwards. On success the
// module is not released here, which keeps the pointers in g_procs valid for handles that are
// still open.
BOOL LoadGifTgaDll()
{
    if (g_module)
        return TRUE;
    if (g_failed)
        return FALSE;
    if (g_lockState != 2)
    {
        // Just one thread can change 0 to 1, so the critical section is initialised once even when
        // several threads make their first call together.
        if (InterlockedCompareExchange(&g_lockState, 1, 0) == 0)
        {
            InitializeCriticalSection(&g_lock);
            InterlockedExchange(&g_lockState, 2);
        }
        else
        {
            // The losing threads give up their time slice until the winner has set 2; entering the
            // section earlier would use an uninitialised lock.
            while (g_lockState != 2)
                Sleep(0);
        }
    }
    EnterCriticalSection(&g_lock);
    BOOL ok = FALSE;
    // Tested again under the lock, because another thread may have finished the load while this
    // one waited.
    if (g_module)
        ok = TRUE;
    else if (!g_failed)
    {
        HMODULE h = LoadCodecDll("DEDAREZE.dll");
        if (!h)
        {
            InterlockedExchange(&g_failed, 1);
        }
        else
        {
            bool all = true;
            for (int i = 0; i < kRequired; ++i)
                if (!(g_procs[i] = GetProcAddress(h, kNames[i])))
                    all = false;
            // A missing TGA export leaves a null entry here and does not make the load fail.
            for (int i = 0; i < 11; ++i)
                g_tga[i] = GetProcAddress(h, kTgaNames[i]);
            if (!all)
            {
                // g_module stays null on this path, so no handle gets opened through the pointers
                // of the unloaded DLL.
                FreeLibrary(h);
                InterlockedExchange(&g_failed, 1);
            }
            else
            {
                g_module = h;
                ok = TRUE;
            }
        }
    }
    LeaveCriticalSection(&g_lock);
    return ok;
}

CHMGifHandle::CHMGifHandle() : m_hGif(NULL)
{
}

CHMGifHandle::~CHMGifHandle()
{
    Close();
}

// Returns 0 on success and 3 both when the codec is unavailable and when it yields no handle. The
// previous image is closed first, so a failed load leaves the object empty rather than on the old
// picture.
int CHMGifHandle::LoadFromMem(const void* data, UINT size, int flag)
{
    Close();
    if (!LoadGifTgaDll())
        return 3;
    m_hGif = ((PFN_LoadGifFromMem)g_procs[P_FROMMEM])(data, size, flag);
    return m_hGif ? 0 : 3;
}

int CHMGifHandle::LoadFile(LPCSTR path)
{
    Close();
    if (!LoadGifTgaDll())
        return 3;
    m_hGif = ((PFN_LoadGifFile)g_procs[P_FILE])(path);
    return m_hGif ? 0 : 3;
}

// Like the other forwarding methods, this needs no check of g_procs: m_hGif becomes non-null only
// after LoadGifTgaDll has succeeded, so testing the handle covers both.
int CHMGifHandle::GetImageSize(int* width, int* height, COLORREF* key)
{
    if (!m_hGif)
        return 0;
    return ((PFN_GetImageSize)g_procs[P_SIZE])(m_hGif, width, height, key);
}

int CHMGifHandle::GetGlobalColorIndexTotal(WORD* companion)
{
    if (!m_hGif)
        return 0;
    return ((PFN_GetGlobalColorIndexTotal)g_procs[P_GCTOTAL])(m_hGif, companion);
}

int CHMGifHandle::GetGlobalColorIndexData(BYTE* buffer, int bytes)
{
    if (!m_hGif)
        return 0;
    return ((PFN_GetGlobalColorIndexData)g_procs[P_GCDATA])(m_hGif, buffer, bytes);
}

GifFrameRecord* CHMGifHandle::GetNextRawFrameData()
{
    if (!m_hGif)
        return NULL;
    return ((PFN_GetNextRawFrameData)g_procs[P_RAW])(m_hGif);
}

int CHMGifHandle::GetNextImage(int* left, int* top, int* width, int* height, HBITMAP* bitmap,
                               int* transparent, COLORREF* transColor, HPALETTE* palette,
                               int* disposal, int* delay)
{
    if (!m_hGif)
        return 0;
    return ((PFN_GetNextImage)g_procs[P_NEXTIMAGE])(m_hGif, left, top, width, height, bitmap,
                                                    transparent, transColor, palette, disposal,
                                                    delay);
}

HBITMAP CHMGifHandle::CreateCurrentBmp()
{
    if (!m_hGif)
        return NULL;
    return ((PFN_CreateCurrentBmp)g_procs[P_CURBMP])(m_hGif);
}

void CHMGifHandle::Reset()
{
    if (m_hGif)
        ((PFN_Handle)g_procs[P_RESET])(m_hGif);
}

// Clearing the handle makes a repeated call harmless, which matters because both loaders and the
// destructor call this regardless of state.
void CHMGifHandle::Close()
{
    if (m_hGif)
        ((PFN_Handle)g_procs[P_CLOSE])(m_hGif);
    m_hGif = NULL;
}
