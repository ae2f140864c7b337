// Theme choice and theme file names.
#include "table/ThemeNames.h"

#include <stdio.h>
#include <string.h>

#include "core/text/Log.h"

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
    char value[64] = "";
    GetPrivateProfileStringA("theme", key, "default0", value, size < 64 ? size : 64,
                             THEME_CHOICE_FILE);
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
    if (!path || size <= 0 || !relative)
        return FALSE;
    int n = snprintf(path, size, ".\\%s", relative);
    return n > 0 && n < size;
}

BOOL FormatThemePath(char* path, int size, const char* folder, char letter, const char* name)
{
    if (!path || size <= 0)
        return FALSE;
    int n = letter ? snprintf(path, size, "%s\\%c%s", folder, letter, name)
                   : snprintf(path, size, "%s\\%s", folder, name);
    return n > 0 && n < size;
}
