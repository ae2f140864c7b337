/*
 * Gives each theme test a throwaway copy of the theme beside the test program, so that it can hide
 * or rewrite files without touching the originals. ThemeWorkDir copies the entries, then points
 * the current directory and the theme's base folder at the copy; its destructor undoes both before
 * deleting the folder. Those two settings and the message-box hook belong to the whole process, so
 * overlapping objects disturb one another.
 */
#include "ThemeTestSupport.h"

#include <stdio.h>

#include "afx/AfxMsgBox.h"
#include "core/data/HMFileUtil.h"
#include "table/ThemeNames.h"

namespace
{
// Calls itself for each child of a folder. A source that does not exist is skipped silently, so
// the entry list may name things the build did not write.
void CopyTree(const std::string& from, const std::string& to)
{
    DWORD attributes = GetFileAttributesA(from.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
    {
        CopyFileA(from.c_str(), to.c_str(), FALSE);
        return;
    }
    CreateDirectoryA(to.c_str(), NULL);
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((from + "\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do
    {
        std::string name = found.cFileName;
        // The search also returns these two; following them would recurse into the same folder or
        // its parent without end.
        if (name == "." || name == "..")
            continue;
        CopyTree(from + "\\" + name, to + "\\" + name);
    } while (FindNextFileA(h, &found));
    FindClose(h);
}
} // namespace

std::string ProgramFolder()
{
    char path[MAX_PATH];
    GetModuleFileNameA(NULL, path, sizeof(path));
    // Cuts at the last backslash: "C:\out\tests.exe" gives "C:\out", so callers add their own
    // separator.
    char* slash = strrchr(path, '\\');
    if (slash)
        *slash = 0;
    return path;
}

std::vector<std::string> ThemeWorkDir::DefaultEntries()
{
    return {"default0", "tile0", "Share", "ACartoon", "default.thm", "default0.thm", "PEXA.ini"};
}

ThemeWorkDir::ThemeWorkDir(const std::vector<std::string>& entries)
{
    static int counter = 0;
    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    char name[MAX_PATH];
    // The process id separates programs running at once, the counter separates objects within one
    // program.
    snprintf(name, sizeof(name), "%spexa_theme_%lu_%d", temp, GetCurrentProcessId(), ++counter);
    m_path = name;
    CreateDirectoryA(m_path.c_str(), NULL);
    std::string from = ProgramFolder();
    for (const std::string& entry : entries)
        CopyTree(from + "\\" + entry, m_path + "\\" + entry);
    char current[MAX_PATH];
    GetCurrentDirectoryA(sizeof(current), current);
    m_previous = current;
    SetCurrentDirectoryA(m_path.c_str());
    SetThemeBaseFolder(m_path.c_str());
}

ThemeWorkDir::~ThemeWorkDir()
{
    // The current directory has to move away first, because Windows does not remove a folder that
    // is a process's current directory.
    SetThemeBaseFolder(NULL);
    SetCurrentDirectoryA(m_previous.c_str());
    DeleteTree(m_path.c_str());
}

bool ThemeWorkDir::Hide(const std::string& relative)
{
    return MoveFileExA(Path(relative).c_str(), (Path(relative) + ".gone").c_str(),
                       MOVEFILE_REPLACE_EXISTING) != 0;
}

bool ThemeWorkDir::Unhide(const std::string& relative)
{
    return MoveFileExA((Path(relative) + ".gone").c_str(), Path(relative).c_str(),
                       MOVEFILE_REPLACE_EXISTING) != 0;
}

bool ThemeWorkDir::Write(const std::string& relative, const std::string& bytes)
{
    // Binary mode keeps line ends exactly as given; an existing file is replaced.
    FILE* f = fopen(Path(relative).c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    fclose(f);
    return ok;
}

std::string ThemeWorkDir::Read(const std::string& relative) const
{
    return ReadFileText(Path(relative));
}


MessageBoxRecorder::MessageBoxRecorder()
{
    AfxSetMessageBoxHook(
        [this](HWND, LPCTSTR text, LPCTSTR, UINT)
        {
            texts.push_back(text ? text : "");
            return IDOK;
        });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    // Needed because the hook captured this object. It installs an empty hook and does not bring
    // back an earlier one.
    AfxSetMessageBoxHook(AFX_MSGBOX_HOOK());
}

// The frame is declared before the scope, so it exists when its address is taken and outlives the
// scope.
ThemeFrame::ThemeFrame() : scope(&frame)
{
    frame.settings.SkinBack = 0;
    frame.settings.SkinTile = 0;
}

bool HasLogLine(const LogCapture& log, const std::string& text)
{
    for (const std::string& line : log.Lines())
    {
        std::string l = line;
        while (!l.empty() && (l.back() == '\r' || l.back() == '\n'))
            l.pop_back();
        // One more character than the text is required, since the character before it is examined:
        // a bare "abc" does not match "abc", but "[x] abc" does.
        if (l.size() < text.size() + 1)
            continue;
        if (l.compare(l.size() - text.size(), text.size(), text) != 0)
            continue;
        char before = l[l.size() - text.size() - 1];
        if (before == ']' || before == ' ')
            return true;
    }
    return false;
}
