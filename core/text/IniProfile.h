// Wrappers of the system's profile (ini file) functions; arguments in the order
// (section, key, ..., file).
#pragma once

#include <windows.h>

#include "core/text/IpText.h"

DWORD GetIniString(const char* section, const char* key, const char* defaultText, char* buffer,
                   DWORD size, const char* file);
UINT GetIniInt(const char* section, const char* key, int defaultValue, const char* file);
// Empty gives the default, else _atoi64 of at most 31 characters.
__int64 GetIniInt64(const char* section, const char* key, __int64 defaultValue, const char* file);
// Empty gives the default, else ParseIntLenient (hexadecimal allowed).
int GetIniNumber(const char* section, const char* key, int defaultValue, const char* file);
// Empty gives the default, else ParseDottedQuad.
DWORD GetIniIp(const char* section, const char* key, DWORD defaultValue, const char* file);
// At most 79 characters parsed with ParseHostPort.
BOOL GetIniHostPort(const char* section, const char* key, HostPortEntry* entry, const char* file);

BOOL WriteIniString(const char* section, const char* key, const char* value, const char* file);
BOOL WriteIniInt(const char* section, const char* key, int value, const char* file);
BOOL WriteIniInt64(const char* section, const char* key, __int64 value, const char* file);
