// Theme choice and the names the theme's files are opened by.
#pragma once

#include <windows.h>

#include <string>

struct MachineInfo;

// The theme choice file: in the theme base folder (below), beside the theme folders it names.
#define THEME_CHOICE_FILE "PEXA.ini"

// Reads [theme] key of PEXA.ini in the theme base folder into name (size bytes, terminator
// included); "default0" when the file, the key or a usable value is missing. A value that is
// not a bare folder name is logged and refused.
void ReadThemeChoice(const char* key, char* name, int size);

// A theme or tile-set name must name a folder inside the theme base folder: not empty, no
// path separator, no drive colon, not "." or "..", no control character.
BOOL IsBareThemeName(const char* name);

// TRUE when the machine is fast enough for the short animation intervals: at least 256000 KB
// of memory and 700 MHz.
BOOL ThemeFullEffect(const MachineInfo& info);

// The folder the theme's pictures and layout files are read from: the program's own folder,
// never the working folder (which whoever starts the program chooses). "" when the
// program's path cannot be read whole: then no theme file is opened at all. Tests point it
// at a copy of the theme (NULL or "": the program's folder again).
std::string ThemeBaseFolder();
void SetThemeBaseFolder(const char* folder);

// "%s\%s": the base folder and a path below it. FALSE when there is no base folder or the
// path does not fit.
BOOL FormatThemeFile(char* path, int size, const char* relative);

// "%s\%s\%c%s" (base folder, folder, the letter "L" or "C", file name; without the letter
// when it is 0). FALSE when there is no base folder or the path does not fit.
BOOL FormatThemePath(char* path, int size, const char* folder, char letter, const char* name);
