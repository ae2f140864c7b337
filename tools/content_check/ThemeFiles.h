// Every file the theme loads, with the log line that its absence writes, and the keys of the
// theme's layout and settings files. Read by the content check and by the theme tests.
#pragma once

#include <string>
#include <vector>

enum ThemeFolder
{
    FOLDER_THEME, // default0 .. default3
    FOLDER_TILES, // tile0 .. tile3
    FOLDER_SHARE,
    FOLDER_CARTOON
};

struct ThemeFile
{
    ThemeFolder folder;
    std::string name;    // as opened, without the size letter ("GamePane0.bmp")
    bool letter;         // opened with the "L"/"C" letter in front of the name
    bool sized;          // a "C" file exists for the large size class too
    bool fatal;          // a missing file ends the load
    std::string logLine; // what a missing file logs (at 1024 x 743 with theme 0 and tile set 0)
};

// The whole list, in load order.
const std::vector<ThemeFile>& ThemeFiles();

// The folder name of a theme file for theme/tile set number n.
std::string ThemeFolderName(ThemeFolder folder, int n);

// Keys of default.thm in reading order: section, key, form ('r' rectangle, 'p' point, 'i'
// integer with a default) and the log line of a missing key.
struct LayoutKey
{
    std::string section;
    std::string key;
    char form;
    std::string logLine;
};
const std::vector<LayoutKey>& LayoutKeys();

// [CartoonConfig] and [Font] keys of a theme's own file.
const std::vector<std::string>& ThemeOwnKeys();
