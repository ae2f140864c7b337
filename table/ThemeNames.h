// Theme choice and the names the theme's files are opened by.
#pragma once

#include <windows.h>

#include <string>

struct MachineInfo;

// The theme choice file, in the working folder beside the theme folders it names.
#define THEME_CHOICE_FILE ".\\PEXA.ini"

// Reads [theme] key of .\PEXA.ini into name (size bytes, terminator
// included); "default0" when the file, the key or a usable value is missing. A value that is
// not a bare folder name is logged and refused.
void ReadThemeChoice(const char* key, char* name, int size);

// A theme or tile-set name must name a folder below the working folder: not empty, no
// path separator, no drive colon, not "." or "..", no control character.
BOOL IsBareThemeName(const char* name);

// TRUE when the machine is fast enough for the short animation intervals: at least 256000 KB
// of memory and 700 MHz.
BOOL ThemeFullEffect(const MachineInfo& info);

// ".\%s": a file of the working folder. FALSE when the path does not fit.
BOOL FormatThemeFile(char* path, int size, const char* relative);

// "%s\%c%s" (folder below the working folder, the letter "L" or "C", file name; "%s\%s"
// when the letter is 0). FALSE when the path does not fit.
BOOL FormatThemePath(char* path, int size, const char* folder, char letter, const char* name);
