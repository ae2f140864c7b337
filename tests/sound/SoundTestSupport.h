// Helpers of the sound and table-widget tests: the stand-ins' call log in a temp file, reading
// it back, and the program's folder.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Points PEXA_STANDIN_LOG at a fresh file for the scope (children inherit it). Only the test
// builds of the stand-ins (StandinTestFolder) keep the log.

class CStandinLogScope
{
public:
    CStandinLogScope();
    ~CStandinLogScope();
    std::vector<std::string> Lines() const;
    // Lines that start with the component name (e.g. "HMMusic").
    std::vector<std::string> Lines(const std::string& component) const;
    // Waits (pumping messages) until at least n lines of the component exist; the lines. The
    // bound is generous: a stand-in is a program of its own, slow to start on a loaded machine.
    std::vector<std::string> WaitFor(const std::string& component, size_t n,
                                     DWORD ms = 60000) const;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

std::string ProgramFolderForTest();
// The test builds of the stand-ins, in the same folders below it as beside the program:
// "<program folder>\standin_test".
std::string StandinTestFolder();

// The platform's shared folder (HKEY_CURRENT_USER "Software\Hollowmere\Game\Share" "path") for
// a scope, in a registry of this process's own (RegOverridePredefKey): the code under test reads
// it, while the suite's other programs, which read the prefix's registry at the same time, never
// see it. NULL: no shared folder. SetSharePath and GetSharePath work on it meanwhile.
class CShareFolderScope
{
public:
    explicit CShareFolderScope(const char* folder);
    ~CShareFolderScope();
    CShareFolderScope(const CShareFolderScope&) = delete;
    CShareFolderScope& operator=(const CShareFolderScope&) = delete;

private:
    HKEY m_root;
    std::string m_name;
};
// A fresh empty temp folder (removed by the caller if it likes).
std::string MakeTempFolder(const char* tag);
void PumpMessages(DWORD ms);
// Sets or deletes (value NULL) HKEY_CURRENT_USER "Software\Hollowmere\Game\Share" "path".
void SetSharePath(const char* value);
std::string GetSharePath(bool* exists);

// Copies that part of the screen into "<program folder>\shots\<name>.png"; the path ("" on
// failure). For looking at what the tests drew.
std::string SaveScreenPng(const RECT& area, const char* name);
// The pixel of the screen at a point.
COLORREF ScreenPixel(int x, int y);
// A plain visible top-level window to own or parent the widgets under test.
HWND MakeHostWindow(int x, int y, int width, int height, COLORREF background);
