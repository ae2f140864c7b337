/*
 * Locates the running program's folder and keeps the DLL beside it mapped while a ResDll lives.
 */
#include "ResTestSupport.h"

std::string TestProgramFolder()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
    std::string s(path, n);
    // The trailing separator is dropped too, so callers begin what they append with a backslash.
    return s.substr(0, s.find_last_of("\\/"));
}

ResDll::ResDll() : m_path(TestProgramFolder() + "\\PEXA_Res.dll")
{
    m_module = LoadLibraryExA(m_path.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
}

ResDll::~ResDll()
{
    if (m_module)
        FreeLibrary(m_module);
}
