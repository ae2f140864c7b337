#include "core/text/ProgramDll.h"

#include <string.h>

namespace
{

bool IsAbsoluteFolder(const char* folder)
{
    if (folder[0] == '\\' && folder[1] == '\\')
        return folder[2] != 0;
    return ((folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z')) &&
           folder[1] == ':' && folder[2] == '\\';
}

bool IsBareName(const char* name)
{
    return name && *name && strpbrk(name, "\\/:") == NULL && strcmp(name, ".") != 0 &&
           strcmp(name, "..") != 0;
}

} // namespace

std::string GetProgramFolder()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
    // A path that filled the buffer was cut short: treat it as unknown.
    if (n == 0 || n >= MAX_PATH)
        return std::string();
    path[n] = 0;
    char* cut = NULL;
    for (char* p = path; *p; ++p)
    {
        if (IsDBCSLeadByte((BYTE)*p) && p[1])
        {
            ++p;
            continue;
        }
        if (*p == '\\')
            cut = p;
    }
    if (cut == NULL)
        return std::string();
    *cut = 0;
    if (!IsAbsoluteFolder(path))
        return std::string();
    return path;
}

std::string ProgramDllPath(LPCSTR fileName, LPCSTR folder)
{
    if (!IsBareName(fileName))
        return std::string();
    std::string base = (folder && *folder) ? std::string(folder) : GetProgramFolder();
    while (base.size() > 3 && base[base.size() - 1] == '\\')
        base.erase(base.size() - 1);
    if (base.empty() || !IsAbsoluteFolder(base.c_str()))
        return std::string();
    std::string path = base + (base[base.size() - 1] == '\\' ? "" : "\\") + fileName;
    if (path.size() >= MAX_PATH)
        return std::string();
    return path;
}

HMODULE LoadProgramDll(LPCSTR fileName, LPCSTR folder)
{
    std::string path = ProgramDllPath(fileName, folder);
    if (path.empty())
        return NULL;
    // The DLL's own imports are looked up beside it first.
    return LoadLibraryExA(path.c_str(), NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
}
