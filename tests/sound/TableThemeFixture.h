// A loaded default theme and a recording frame for the widget tests: the theme is read from
// the program's folder (where the build writes it), or from a copy in a temp folder.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "support/RecordingFrame.h"
#include "table/GameTheme.h"
#include "table/TableView.h"

class CThemeFixture
{
public:
    // folder: where the theme is loaded from ("" the program's folder).
    explicit CThemeFixture(const std::string& folder = "", int width = 1024, int height = 743);
    ~CThemeFixture();

    bool Loaded() const { return m_loaded; }
    CRecordingFrame frame;
    CGameTheme theme;
    CTableView view;

private:
    FrameServicesScope m_scope;
    std::string m_previousDir;
    bool m_loaded;
};

// Copies a folder tree (files and sub-folders); FALSE on the first failure.
BOOL CopyTree(const std::string& from, const std::string& to);
// Removes a folder tree.
void RemoveTree(const std::string& path);
// The theme entries of the program's folder copied into a fresh temp folder; its path.
std::string CopyThemeToTemp(const char* tag);
