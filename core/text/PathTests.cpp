/*
 * Tests whether a path exists or can be opened, and cuts a path in place.
 */
#include "core/text/PathTests.h"

#include "core/text/HMPathScan.h"

BOOL PathExists(const char* path)
{
    if (!path)
        return FALSE;
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

BOOL FileExists(const char* path)
{
    if (!path || !*path)
        return FALSE;
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened, so it gives FALSE here
    // although PathExists accepts it.
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    CloseHandle(h);
    return TRUE;
}

BOOL StripFileName(char* path)
{
    if (!path)
        return FALSE;
    char* sep = HMFindLastOf(path, "\\:");
    if (!sep)
        return FALSE;
    *sep = 0;
    return TRUE;
}
