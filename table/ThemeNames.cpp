// Theme choice and theme file names.
#include "table/ThemeNames.h"

#include <stdio.h>
#include <string.h>

#include "core/data/HMIniFile.h"
#include "core/text/Log.h"
#include "core/text/ProgramDll.h"

namespace
{
std::string g_themeBase; // "": the program's folder
}

std::string ThemeBaseFolder()
{
    return g_themeBase.empty() ? GetProgramFolder() : g_themeBase;
}

void SetThemeBaseFolder(const char* folder)
{
    g_themeBase = folder ? folder : "";
}

BOOL IsBareThemeName(const char* name)
{
    if (!name || !name[0])
        return FALSE;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
        return FALSE;
    for (const unsigned char* p = (const unsigned char*)name; *p; ++p)
    {
        if (*p < 0x20 || *p == '\\' || *p == '/' || *p == ':')
            return FALSE;
        // A double-byte character's trail byte may be 0x5C: skip it.
        if (IsDBCSLeadByte(*p) && p[1])
            ++p;
    }
    return TRUE;
}

void ReadThemeChoice(const char* key, char* name, int size)
{
    if (!name || size <= 0)
        return;
    lstrcpynA(name, "default0", size);
    // The choice is read where the themes it names are: the working folder is whoever
    // started the program's, and a choice read there named folders the theme never found.
    char path[MAX_PATH];
    CHMIniFile file;
    if (!FormatThemeFile(path, sizeof(path), THEME_CHOICE_FILE) || !file.LoadFile(path))
        return;
    char value[64] = "";
    file.GetString("theme", key, "default0", value, sizeof(value));
    if (!value[0])
        return;
    if (!IsBareThemeName(value))
    {
        g_Log.Log("【CGameTheme::LoadTheme】theme name \"%.40s\" of %s is not a folder name; "
                  "default0 is used",
                  value, key);
        return;
    }
    lstrcpynA(name, value, size);
}

BOOL FormatThemeFile(char* path, int size, const char* relative)
{
    const std::string base = ThemeBaseFolder();
    if (!path || size <= 0 || base.empty() || !relative)
        return FALSE;
    int n = snprintf(path, size, "%s\\%s", base.c_str(), relative);
    return n > 0 && n < size;
}

BOOL FormatThemePath(char* path, int size, const char* folder, char letter, const char* name)
{
    const std::string base = ThemeBaseFolder();
    if (!path || size <= 0 || base.empty())
        return FALSE;
    int n = letter ? snprintf(path, size, "%s\\%s\\%c%s", base.c_str(), folder, letter, name)
                   : snprintf(path, size, "%s\\%s\\%s", base.c_str(), folder, name);
    return n > 0 && n < size;
}
