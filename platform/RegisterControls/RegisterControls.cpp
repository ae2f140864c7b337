// Registers the platform's stand-in controls for the current user (HKEY_CURRENT_USER
// Software\Classes): each control file in the given folder (default: this program's folder)
// is loaded by its full path and asked to register itself. "/u" unregisters them.
// Exit code: the number of controls that failed.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    bool unregister = false;
    std::string folder;
    for (int i = 1; i < argc; ++i)
    {
        if (strcmp(argv[i], "/u") == 0)
            unregister = true;
        else
            folder = argv[i];
    }
    if (folder.empty())
    {
        char path[MAX_PATH];
        DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
        if (n == 0 || n >= MAX_PATH)
            return 3;
        char* slash = strrchr(path, '\\');
        if (slash)
            *slash = 0;
        folder = path;
    }
    const char* files[] = {"VODuvaRa.dll", "HMAvatar.ocx", "RIDaRido.rar"};
    int failed = 0;
    for (const char* file : files)
    {
        std::string path = folder + "\\" + file;
        HMODULE module = LoadLibraryExA(path.c_str(), NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
        typedef HRESULT(STDAPICALLTYPE * RegisterFn)();
        RegisterFn fn = module
                            ? reinterpret_cast<RegisterFn>(GetProcAddress(
                                  module, unregister ? "DllUnregisterServer" : "DllRegisterServer"))
                            : NULL;
        HRESULT hr = fn ? fn() : E_FAIL;
        printf("%s %s: %s\n", unregister ? "unregister" : "register", path.c_str(),
               SUCCEEDED(hr) ? "ok" : "failed");
        if (FAILED(hr))
            ++failed;
        if (module)
            FreeLibrary(module);
    }
    return failed;
}
