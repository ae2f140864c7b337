/*
 * Reads and writes ini values through the Windows profile functions. The typed readers other than
 * GetIniInt fetch the value as text into a local buffer and convert it with a parser; the typed
 * writers format into a local buffer and store that text. No file is kept open or cached here.
 */
#include "core/text/IniProfile.h"

#include "core/text/NumberText.h"

#include <stdio.h>
#include <stdlib.h>

DWORD GetIniString(const char* section, const char* key, const char* defaultText, char* buffer,
                   DWORD size, const char* file)
{
    return GetPrivateProfileStringA(section, key, defaultText, buffer, size, file);
}

UINT GetIniInt(const char* section, const char* key, int defaultValue, const char* file)
{
    return GetPrivateProfileIntA(section, key, defaultValue, file);
}

__int64 GetIniInt64(const char* section, const char* key, __int64 defaultValue, const char* file)
{
    char text[32];
    GetPrivateProfileStringA(section, key, "", text, sizeof(text), file);
    // Tested before converting, so an empty text yields the default instead of 0; a text that is
    // present but not numeric does not.
    return text[0] ? _atoi64(text) : defaultValue;
}

int GetIniNumber(const char* section, const char* key, int defaultValue, const char* file)
{
    char text[32];
    GetPrivateProfileStringA(section, key, "", text, sizeof(text), file);
    return text[0] ? ParseIntLenient(text) : defaultValue;
}

DWORD GetIniIp(const char* section, const char* key, DWORD defaultValue, const char* file)
{
    char text[32];
    GetPrivateProfileStringA(section, key, "", text, sizeof(text), file);
    return text[0] ? ParseDottedQuad(text) : defaultValue;
}

BOOL GetIniHostPort(const char* section, const char* key, HostPortEntry* entry, const char* file)
{
    char text[80];
    GetPrivateProfileStringA(section, key, "", text, sizeof(text), file);
    // An empty text has no separator, so ParseHostPort returns FALSE and leaves entry as the
    // caller set it.
    return ParseHostPort(text, entry);
}

BOOL WriteIniString(const char* section, const char* key, const char* value, const char* file)
{
    // Windows deletes the key when value is NULL, and the whole section when key is NULL.
    return WritePrivateProfileStringA(section, key, value, file);
}

BOOL WriteIniInt(const char* section, const char* key, int value, const char* file)
{
    char text[16];
    snprintf(text, sizeof(text), "%d", value);
    return WritePrivateProfileStringA(section, key, text, file);
}

BOOL WriteIniInt64(const char* section, const char* key, __int64 value, const char* file)
{
    char text[32];
    // The longest value, -9223372036854775808, takes 20 characters and a NUL.
    snprintf(text, sizeof(text), "%lld", (long long)value);
    return WritePrivateProfileStringA(section, key, text, file);
}
