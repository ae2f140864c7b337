// The built resource DLL beside the test program, loaded as a data file as the program loads
// its skin and resource modules.
#pragma once

#include <windows.h>

#include <string>

std::string TestProgramFolder();

class ResDll
{
public:
    ResDll();
    ~ResDll();
    HMODULE Module() const { return m_module; }
    std::string Path() const { return m_path; }

private:
    std::string m_path;
    HMODULE m_module;
};
