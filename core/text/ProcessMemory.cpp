/*
 * Reads the working set of the process through a system function that is looked up at run time
 * rather than imported.
 */
#include "core/text/ProcessMemory.h"

#include <psapi.h>
#include <stdio.h>

namespace
{

typedef BOOL(WINAPI* GetMemoryInfoFn)(HANDLE, PPROCESS_MEMORY_COUNTERS, DWORD);

GetMemoryInfoFn FindGetMemoryInfo()
{
    // Newer systems export it from kernel32; older ones only from psapi.dll, loaded by its
    // full path in the system folder.
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    FARPROC fn = kernel ? GetProcAddress(kernel, "K32GetProcessMemoryInfo") : NULL;
    if (!fn)
    {
        char path[MAX_PATH];
        UINT n = GetSystemDirectoryA(path, sizeof(path));
        // The name adds 10 characters and a NUL, so n may be at most 247. A larger n, which is
        // also what a too small buffer returns, skips psapi.dll.
        if (n > 0 && n < sizeof(path) - 12)
        {
            lstrcatA(path, "\\psapi.dll");
            HMODULE psapi = LoadLibraryA(path);
            fn = psapi ? GetProcAddress(psapi, "GetProcessMemoryInfo") : NULL;
        }
    }
    return (GetMemoryInfoFn)(void*)fn;
}

} // namespace

BOOL GetProcessMemory(SIZE_T* workingSet, SIZE_T* peakWorkingSet)
{
    // Looked up on the first call only. A failed lookup is kept as well, so every later call then
    // returns FALSE.
    static GetMemoryInfoFn fn = FindGetMemoryInfo();
    if (!fn)
        return FALSE;
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    if (!fn(GetCurrentProcess(), &counters, sizeof(counters)))
        return FALSE;
    if (workingSet)
        *workingSet = counters.WorkingSetSize;
    if (peakWorkingSet)
        *peakWorkingSet = counters.PeakWorkingSetSize;
    return TRUE;
}
