// The call log of the platform stand-ins, in their test builds only (PEXA_STANDIN_TEST_BUILD,
// bin/standin_test/): with the environment variable PEXA_STANDIN_LOG naming a file, every
// logged call appends one line to it ("<component> <call> ..."), and the tests read the file.
// The stand-ins that ship beside the program are built without it: they read no such variable
// and write no file.
#pragma once

#include <windows.h>

#include <stdarg.h>
#include <stdio.h>

#ifndef PEXA_STANDIN_TEST_BUILD

inline void StandinLog(const char*, const char*, ...)
{
}

#else

inline void StandinLog(const char* component, const char* format, ...)
{
    char path[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("PEXA_STANDIN_LOG", path, sizeof(path));
    if (n == 0 || n >= sizeof(path))
        return;
    char line[1400];
    va_list args;
    va_start(args, format);
    int used = _snprintf(line, sizeof(line) - 1, "%s ", component);
    if (used < 0)
        used = 0;
    _vsnprintf(line + used, sizeof(line) - 1 - used, format, args);
    line[sizeof(line) - 1] = 0;
    va_end(args);
    // Several processes may append at once: open for append, write one line whole.
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return;
    char out[1408];
    int len = _snprintf(out, sizeof(out) - 1, "%s\r\n", line);
    if (len < 0)
        len = (int)sizeof(out) - 1;
    DWORD written = 0;
    WriteFile(file, out, (DWORD)len, &written, NULL);
    CloseHandle(file);
}

#endif
