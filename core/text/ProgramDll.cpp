#include "core/text/ProgramDll.h"

#include <string.h>

#include "core/text/MbChar.h"
#include "core/text/PathTests.h"

namespace
{

bool IsAbsoluteFolder(const char* folder)
{
    if (folder[0] == '\\' && folder[1] == '\\')
        return folder[2] != 0;
    return ((folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z')) &&
           folder[1] == ':' && folder[2] == '\\';
}

// The length of folder without its trailing separators. A separator is a '\\' byte that starts
// a character, never the trail byte of a double-byte one (D5 5C is one character under code
// page 936); a root ("X:" and its separator) keeps its separator.
size_t WithoutTrailingSeparators(const std::string& folder)
{
    size_t keep = 0;
    for (const char* p = folder.c_str(); *p; p = MbNext(p))
        if (*p != '\\' || (size_t)(p - folder.c_str()) < 3)
            keep = (size_t)(MbNext(p) - folder.c_str());
    return keep;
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
    if (!StripFileName(path))
        return std::string();
    if (!IsAbsoluteFolder(path))
        return std::string();
    return path;
}

std::string ProgramDllPath(LPCSTR fileName, LPCSTR folder)
{
    if (!IsBareName(fileName))
        return std::string();
    std::string base = (folder && *folder) ? std::string(folder) : GetProgramFolder();
    base.resize(WithoutTrailingSeparators(base));
    if (base.empty() || !IsAbsoluteFolder(base.c_str()))
        return std::string();
    // Only a root still ends in its separator.
    const bool root = base.size() == 3 && base[2] == '\\';
    std::string path = base + (root ? "" : "\\") + fileName;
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
