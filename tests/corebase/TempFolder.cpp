/*
 * Gives each test a folder of its own and small helpers to look at the files in it. The folder
 * name is built from the process id and a counter, so folders of one run or of programs running
 * side by side do not collide, and the whole tree is removed again at the end.
 */
#include "TempFolder.h"
#include "support/TestFiles.h"

#include <windows.h>

#include <stdio.h>

namespace
{

void RemoveTree(const std::string& path)
{
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((path + "\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE)
    {
        do
        {
            std::string name = found.cFileName;
            // Following ".." would climb to the parent and delete there, and "." would recurse
            // without end.
            if (name == "." || name == "..")
                continue;
            std::string full = path + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(full);
            else
                DeleteFileA(full.c_str());
        } while (FindNextFileA(h, &found));
        // Closed before the folder is removed, because an open search handle keeps the folder in
        // use.
        FindClose(h);
    }
    RemoveDirectoryA(path.c_str());
}

} // namespace

TempFolder::TempFolder()
{
    static LONG counter = 0;
    char base[MAX_PATH];
    GetTempPathA(sizeof(base), base);
    char name[MAX_PATH];
    snprintf(name, sizeof(name), "%scorebase_%lu_%ld", base, GetCurrentProcessId(),
             InterlockedIncrement(&counter));
    m_path = name;
    // Process ids are used again, so an earlier run that did not clean up may have left a folder
    // of this name.
    RemoveTree(m_path);
    CreateDirectoryA(m_path.c_str(), NULL);
}

TempFolder::~TempFolder()
{
    RemoveTree(m_path);
}

std::string ReadFileBytes(const std::string& path)
{
    return ReadFileText(path);
}

bool FileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
