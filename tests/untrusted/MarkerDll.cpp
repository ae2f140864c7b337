// A DLL that tells when it is loaded: its entry point creates the file named by the
// environment variable PEXA_MARKER_FILE in the loading process.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    char path[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("PEXA_MARKER_FILE", path, sizeof(path));
    if (n == 0 || n >= sizeof(path))
        return TRUE;
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              NULL);
    if (file != INVALID_HANDLE_VALUE)
    {
        DWORD written = 0;
        WriteFile(file, "loaded", 6, &written, NULL);
        CloseHandle(file);
    }
    return TRUE;
}
