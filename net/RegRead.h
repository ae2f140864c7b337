// Small reads of HKEY_CURRENT_USER values for the network layer.
#pragma once

#include <windows.h>

const char kRegShareKey[] = "Software\\Hollowmere\\Game\\Share";
const char kRegProxyKey[] = "Software\\Hollowmere\\Game\\Share\\Proxy";
const char kRegShareAdvertKey[] = "Software\\Hollowmere\\Game\\Share\\FileAdvert";

// TRUE when the value exists and is a REG_DWORD.
inline BOOL RegGetDword(LPCSTR key, LPCSTR value, DWORD* out)
{
    HKEY h;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return FALSE;
    DWORD type = 0, v = 0, size = sizeof(v);
    LONG r = RegQueryValueExA(h, value, NULL, &type, (BYTE*)&v, &size);
    RegCloseKey(h);
    if (r != ERROR_SUCCESS || type != REG_DWORD)
        return FALSE;
    *out = v;
    return TRUE;
}

// TRUE when the value exists as a string; out holds at most size-1 characters, terminated.
inline BOOL RegGetString(LPCSTR key, LPCSTR value, char* out, DWORD size)
{
    HKEY h;
    if (size == 0 || RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return FALSE;
    char buf[1025];
    DWORD type = 0, n = sizeof(buf) - 1;
    LONG r = RegQueryValueExA(h, value, NULL, &type, (BYTE*)buf, &n);
    RegCloseKey(h);
    if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return FALSE;
    buf[n < sizeof(buf) ? n : sizeof(buf) - 1] = 0;
    lstrcpynA(out, buf, (int)size);
    SecureZeroMemory(buf, sizeof(buf));
    return TRUE;
}
