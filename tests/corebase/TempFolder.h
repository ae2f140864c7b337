// A fresh folder under the system temp folder for one test, removed with its files at the end.
#pragma once

#include <string>

class TempFolder
{
public:
    TempFolder();
    ~TempFolder();

    const std::string& Path() const { return m_path; }
    // Path of a file (or sub-folder) inside the folder.
    std::string File(const char* name) const { return m_path + "\\" + name; }

private:
    std::string m_path;
};

// The whole content of a file ("" when it does not exist).
std::string ReadFileBytes(const std::string& path);
bool FileExists(const std::string& path);
