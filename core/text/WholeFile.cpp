/*
 * Replaces a file in one step: it checks the target, fills and flushes a temporary sibling, closes
 * it, and only then renames it over the target.
 */
#include "core/text/WholeFile.h"

#include "core/text/HMPathScan.h"

#include <string.h>

BOOL WriteWholeFile(const char* path, const void* data, UINT32 length)
{
    if (!path || !*path || (!data && length))
        return FALSE;
    DWORD attr = GetFileAttributesA(path);
    if (attr != INVALID_FILE_ATTRIBUTES &&
        (attr & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return FALSE;
    // The temporary file sits in the target's folder, so the rename stays on one volume.
    char folder[MAX_PATH];
    size_t n = strlen(path);
    if (n >= MAX_PATH)
        return FALSE;
    memcpy(folder, path, n + 1);
    char* sep = HMFindLastOf(folder, "\\");
    if (sep)
        sep[1] = 0;
    else if (folder[0] && !IsDBCSLeadByte((BYTE)folder[0]) && folder[1] == ':')
        folder[2] = 0;
    else
        strcpy(folder, ".");
    char temp[MAX_PATH];
    // With 0 as its number argument GetTempFileNameA creates the empty file as well as naming it,
    // so each failure after this point has to end in DeleteFileA.
    if (!GetTempFileNameA(folder, "hm", 0, temp))
        return FALSE;
    HANDLE h =
        CreateFileA(temp, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    BOOL ok = FALSE;
    if (h != INVALID_HANDLE_VALUE)
    {
        DWORD written = 0;
        ok = (length == 0 || (WriteFile(h, data, length, &written, NULL) && written == length));
        ok = ok && FlushFileBuffers(h);
        // CloseHandle stands first so that the handle is closed even after a failed write; the
        // unshared open handle would block the rename and the delete.
        ok = CloseHandle(h) && ok;
    }
    if (ok)
        ok = MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok)
        DeleteFileA(temp);
    return ok ? TRUE : FALSE;
}
