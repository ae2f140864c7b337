/*
 * Loads a theme for the widget tests and ties it to a recording frame, with helpers to make and
 * remove a private copy of the theme's files. The constructor points the current directory and the
 * theme base folder at the chosen folder before LoadTheme runs; the destructor clears the base and
 * returns to the old directory. The current directory belongs to the whole process, so keep one
 * fixture alive at a time. A path from CopyThemeToTemp can be given to the constructor and later
 * to RemoveTree.
 */
#include "sound/TableThemeFixture.h"

#include "sound/SoundTestSupport.h"
#include "table/ThemeNames.h"

// frame is declared before m_scope, so it is built before its address is taken and outlives the
// scope.
CThemeFixture::CThemeFixture(const std::string& folder, int width, int height)
    : m_scope(&frame), m_loaded(false)
{
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    m_previousDir = previous;
    SetCurrentDirectoryA(folder.empty() ? ProgramFolderForTest().c_str() : folder.c_str());
    SetThemeBaseFolder(folder.empty() ? NULL : folder.c_str());
    frame.settings.SkinBack = 0;
    frame.settings.SkinTile = 0;
    frame.theme = &theme;
    frame.tableView = &view;
    // A failed load does not stop the constructor; the test has to ask Loaded().
    m_loaded = theme.LoadTheme(NULL, width, height) != FALSE;
}

CThemeFixture::~CThemeFixture()
{
    SetThemeBaseFolder(NULL);
    // Windows will not remove a process's current directory, so a temp theme folder can go only
    // after this.
    SetCurrentDirectoryA(m_previousDir.c_str());
}

BOOL CopyTree(const std::string& from, const std::string& to)
{
    // The result is not looked at: an existing target is merged into and its files overwritten.
    // The target must lie outside the source, or the walk would find its own copy.
    CreateDirectoryA(to.c_str(), NULL);
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((from + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return FALSE;
    BOOL ok = TRUE;
    do
    {
        std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        std::string src = from + "\\" + name, dst = to + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ok = CopyTree(src, dst);
        else
            ok = CopyFileA(src.c_str(), dst.c_str(), FALSE);
    } while (ok && FindNextFileA(find, &found));
    FindClose(find);
    return ok;
}

void RemoveTree(const std::string& path)
{
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((path + "\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE)
    {
        do
        {
            std::string name = found.cFileName;
            if (name == "." || name == "..")
                continue;
            std::string full = path + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(full);
            else
            {
                // DeleteFileA refuses read-only files, so the attribute is cleared first.
                SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(full.c_str());
            }
        } while (FindNextFileA(find, &found));
        // The search handle keeps the folder in use and must be closed before RemoveDirectoryA.
        FindClose(find);
    }
    RemoveDirectoryA(path.c_str());
}

std::string CopyThemeToTemp(const char* tag)
{
    std::string temp = MakeTempFolder(tag);
    std::string bin = ProgramFolderForTest();
    const char* folders[] = {"default0", "default1", "default2", "default3", "tile0",
                             "tile1",    "tile2",    "tile3",    "Share",    "ACartoon"};
    // A folder the program lacks ends up empty in the copy, since CopyTree creates its target
    // before it looks at the source.
    for (const char* f : folders)
        CopyTree(bin + "\\" + f, temp + "\\" + f);
    WIN32_FIND_DATAA found;
    for (const char* pattern : {"\\*.thm", "\\*.ini"})
    {
        HANDLE find = FindFirstFileA((bin + pattern).c_str(), &found);
        if (find == INVALID_HANDLE_VALUE)
            continue;
        do
            CopyFileA((bin + "\\" + found.cFileName).c_str(),
                      (temp + "\\" + found.cFileName).c_str(), FALSE);
        while (FindNextFileA(find, &found));
        FindClose(find);
    }
    return temp;
}
