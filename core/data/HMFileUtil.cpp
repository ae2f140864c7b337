/*
 * Wraps the Win32 ANSI file calls for work on paths, whole files and folder trees. The path
 * editors change the caller's buffer in place, so text that may grow needs a buffer of MAX_PATH
 * bytes. OpenOrCreateFile calls MakeDirPath when a parent folder is missing; AppendToFile builds
 * on it, as FileChecksum builds on ReadFileAlloc. Deleting and searching are recursive walks
 * behind entry points that check the arguments first. No data is kept between calls, but
 * SetCurrentFolder changes the current folder of the whole process.
 */
#include "core/data/HMFileUtil.h"
#include "core/text/HMPathScan.h"
#include "core/text/TextHash.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace
{

// Refuses a path that would not fit with its NUL instead of cutting it: 259 characters pass, 260
// do not.
BOOL CopyPath(char* dst, const char* src)
{
    size_t n = strlen(src);
    if (n >= MAX_PATH)
        return FALSE;
    memcpy(dst, src, n + 1);
    return TRUE;
}

BOOL IsFolder(const char* path)
{
    DWORD attr = GetFileAttributesA(path);
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so without the first test
    // a missing path would pass as a folder.
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

// --- module and working folder ---------------------------------------------------------------

void GetModuleDir(char* buffer)
{
    if (!buffer)
        return;
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
    {
        buffer[0] = 0;
        return;
    }
    char* sep = HMFindLastOf(path, "\\");
    if (sep)
        *sep = 0;
    strcpy(buffer, path);
}

BOOL GetModuleFolder(char* buffer, HMODULE module)
{
    if (!buffer)
        return FALSE;
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(module, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
    {
        buffer[0] = 0;
        return TRUE;
    }
    char* sep = HMFindLastOf(path, "\\");
    if (sep)
        sep[1] = 0;
    strcpy(buffer, path);
    return TRUE;
}

void MakeAbsolutePath(char* path)
{
    if (!path)
        return;
    if (path[0] == '\\' || (path[0] && !IsDBCSLeadByte((BYTE)path[0]) && path[1] == ':'))
        return;
    char dir[MAX_PATH];
    GetModuleDir(dir);
    size_t d = strlen(dir), p = strlen(path);
    if (d + 1 + p >= MAX_PATH)
        return;
    // The text moves first, with its NUL, and then the front is filled: with a 6-byte folder and a
    // 5-byte path, the path goes to offset 7 and the "\" to offset 6. memmove is needed because
    // both ranges lie in the same buffer.
    memmove(path + d + 1, path, p + 1);
    memcpy(path, dir, d);
    path[d] = '\\';
}

BOOL SetCurrentFolder(const char* path)
{
    char dir[MAX_PATH];
    if (!path || !*path)
    {
        GetModuleDir(dir);
        path = dir;
    }
    return SetCurrentDirectoryA(path) ? TRUE : FALSE;
}

// --- existence and size -----------------------------------------------------------------------

BOOL DirectoryExists(const char* path)
{
    if (!path || !*path)
        return FALSE;
    return IsFolder(path);
}

UINT32 GetFileSizeByName(const char* path)
{
    if (!path || !*path)
        return 0;
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    DWORD size = GetFileSize(h, NULL);
    CloseHandle(h);
    return size == INVALID_FILE_SIZE ? 0 : size;
}

// --- path texts -------------------------------------------------------------------------------

BOOL StripPath(char* path)
{
    if (!path)
        return FALSE;
    char* sep = HMFindLastOf(path, "\\:");
    if (sep)
        memmove(path, sep + 1, strlen(sep + 1) + 1);
    return TRUE;
}

BOOL CutLastComponent(char* path)
{
    if (!path || !*path)
        return FALSE;
    char* sep = HMFindLastOf(path, "\\");
    if (!sep)
        return FALSE;
    *sep = 0;
    return TRUE;
}

const char* GetFileNamePart(const char* path)
{
    if (!path)
        return NULL;
    const char* sep = HMFindLastOf(path, "\\");
    return sep ? sep + 1 : path;
}

char* GetFileNamePart(char* path)
{
    // The cast to const picks the other overload; without it this one would call itself without
    // end.
    return const_cast<char*>(GetFileNamePart(static_cast<const char*>(path)));
}

int AddTrailingBackslash(char* path)
{
    if (!path || !*path || HMEndsWithBackslash(path))
        return 0;
    size_t n = strlen(path);
    // A 258-byte path grows to 259 and still fits with its NUL; a 259-byte one stays as it is.
    if (n + 1 >= MAX_PATH)
        return 0;
    path[n] = '\\';
    path[n + 1] = 0;
    return 0;
}

void RemoveTrailingBackslash(char* path)
{
    if (path && HMEndsWithBackslash(path))
        path[strlen(path) - 1] = 0;
}

namespace
{

// In year 2031, month 7, "a.b.txt" becomes "a3107.b.txt" without the day. Only the file name is
// searched for the dot, so a dot in a folder name does not matter.
void InsertStamp(char* fileName, BOOL withDay)
{
    if (!fileName)
        return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[16];
    if (withDay)
        sprintf(stamp, "%02d%02d%02d", now.wYear % 100, now.wMonth, now.wDay);
    else
        sprintf(stamp, "%02d%02d", now.wYear % 100, now.wMonth);
    size_t total = strlen(fileName), s = strlen(stamp);
    if (total + s >= MAX_PATH)
        return;
    char* name = GetFileNamePart(fileName);
    char* dot = const_cast<char*>(HMFindFirstOf(name, "."));
    char* at = dot ? dot : fileName + total;
    memmove(at + s, at, strlen(at) + 1);
    memcpy(at, stamp, s);
}

} // namespace

void InsertMonthStamp(char* fileName)
{
    InsertStamp(fileName, FALSE);
}

void InsertDateStamp(char* fileName)
{
    InsertStamp(fileName, TRUE);
}

// --- creating folders and files ---------------------------------------------------------------

BOOL MakeDirPath(const char* path)
{
    if (!path || !*path)
        return FALSE;
    char work[MAX_PATH];
    if (!CopyPath(work, path))
        return FALSE;
    // Cuts the copy at each "\" in turn, makes the folder up to there and puts the character back,
    // so parents exist before their children. For "C:\a\b" the steps are "C:" (skipped), "C:\a"
    // and "C:\a\b".
    for (char* p = work;; p = const_cast<char*>(HMNextChar(p)))
    {
        BOOL end = (*p == 0);
        BOOL sep = !end && *p == '\\' && !(IsDBCSLeadByte((BYTE)*p) && p[1]);
        if (!end && !sep)
            continue;
        char saved = *p;
        *p = 0;
        // The text before a leading "\" is empty and a bare drive cannot be created, so both are
        // passed over. Testing p == work first keeps p[-1] inside the buffer.
        BOOL skip = (p == work) || (p[-1] == ':' && p - work == 2);
        if (!skip && !IsFolder(work))
        {
            if (!CreateDirectoryA(work, NULL) && !IsFolder(work))
                return FALSE;
        }
        *p = saved;
        if (end)
            break;
    }
    return TRUE;
}

BOOL MakePath(const char* path)
{
    return MakeDirPath(path);
}

HANDLE OpenOrCreateFile(const char* path)
{
    if (!path || !*path)
        return INVALID_HANDLE_VALUE;
    HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_PATH_NOT_FOUND)
        return h;
    char folder[MAX_PATH];
    if (!CopyPath(folder, path) || !StripFileName(folder) || !MakeDirPath(folder))
        return INVALID_HANDLE_VALUE;
    return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, NULL);
}

// --- reading and writing whole files ----------------------------------------------------------

BYTE* ReadFileAlloc(const char* path, UINT32* size, UINT32 headRoom, UINT32 tailRoom, UINT32 offset,
                    UINT32 maxLength)
{
    if (size)
        *size = 0;
    if (!path || !*path)
        return NULL;
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return NULL;
    BYTE* buffer = NULL;
    LARGE_INTEGER length;
    // The file must reach past offset, so an empty file gives NULL, not an empty buffer.
    if (GetFileSizeEx(h, &length) && (unsigned long long)length.QuadPart > offset)
    {
        unsigned long long left = (unsigned long long)length.QuadPart - offset;
        // A maxLength beyond the rest is no error: with 10 bytes and offset 4, a maxLength of 3
        // reads 3 bytes and one of 8 reads the remaining 6.
        unsigned long long count = (maxLength && left >= maxLength) ? maxLength : left;
        if (tailRoom < 1)
            tailRoom = 1;
        // Summed in 64 bits so that large sizes cannot wrap, then held below 2 GB; this also keeps
        // count within the DWORD that ReadFile takes.
        unsigned long long total = (unsigned long long)headRoom + count + tailRoom;
        LARGE_INTEGER pos;
        pos.QuadPart = offset;
        if (total <= 0x7FFFFFFFull && SetFilePointerEx(h, pos, NULL, FILE_BEGIN))
        {
            buffer = (BYTE*)malloc((size_t)total);
            DWORD got = 0;
            if (buffer && ReadFile(h, buffer + headRoom, (DWORD)count, &got, NULL) && got == count)
            {
                memset(buffer + headRoom + count, 0, tailRoom);
                if (size)
                    *size = (UINT32)count;
            }
            else
            {
                free(buffer);
                buffer = NULL;
            }
        }
    }
    CloseHandle(h);
    return buffer;
}

// NULL data with a length of 0 is allowed and just makes sure the file exists. The result is the
// caller's own pointer, not a copy. A write that fails partway gives NULL, though some bytes may
// already be in the file.
const char* AppendToFile(const char* path, const void* data, UINT32 length)
{
    if (!path || (!data && length))
        return NULL;
    HANDLE h = OpenOrCreateFile(path);
    if (h == INVALID_HANDLE_VALUE)
        return NULL;
    // A valid position can have the same value as INVALID_SET_FILE_POINTER, so the last error
    // decides in that case.
    BOOL ok = SetFilePointer(h, 0, NULL, FILE_END) != INVALID_SET_FILE_POINTER ||
              GetLastError() == NO_ERROR;
    DWORD written = 0;
    if (ok && length)
        ok = WriteFile(h, data, length, &written, NULL) && written == length;
    CloseHandle(h);
    return ok ? path : NULL;
}

// ReadFileAlloc gives NULL for an empty file, so such a file has no checksum: the result is FALSE
// and value stays untouched.
BOOL FileChecksum(const char* path, DWORD* value)
{
    if (!value)
        return FALSE;
    UINT32 size = 0;
    BYTE* data = ReadFileAlloc(path, &size, 0, 1, 0, 0);
    if (!data)
        return FALSE;
    *value = HashBytes32(data, (int)size);
    free(data);
    return TRUE;
}

// --- deleting, moving, searching --------------------------------------------------------------

namespace
{

// Works depth first, as RemoveDirectoryA takes only an empty folder. The first failure ends the
// walk, and what was deleted up to then stays deleted.
BOOL DeleteTreeImpl(const char* path, BOOL skipDot)
{
    DWORD attr = GetFileAttributesA(path);
    if (attr == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    if (!(attr & FILE_ATTRIBUTE_DIRECTORY))
        return DeleteFileA(path) ? TRUE : FALSE;
    // RemoveDirectoryA on a link takes away the link itself, so the folder it points to keeps its
    // files.
    if (attr & FILE_ATTRIBUTE_REPARSE_POINT)
        return RemoveDirectoryA(path) ? TRUE : FALSE;
    char pattern[MAX_PATH];
    // A 258-character path fills all 260 bytes, for which _snprintf reports no error yet writes no
    // NUL; the length test catches that case.
    if (_snprintf(pattern, MAX_PATH, "%s\\*", path) < 0 || strlen(path) + 2 >= MAX_PATH)
        return FALSE;
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA(pattern, &fd);
    if (find != INVALID_HANDLE_VALUE)
    {
        do
        {
            if (!strcmp(fd.cFileName, ".") || !strcmp(fd.cFileName, ".."))
                continue;
            BOOL isDir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (isDir && skipDot && fd.cFileName[0] == '.')
                continue;
            char child[MAX_PATH];
            if (strlen(path) + 1 + strlen(fd.cFileName) >= MAX_PATH)
            {
                FindClose(find);
                return FALSE;
            }
            sprintf(child, "%s\\%s", path, fd.cFileName);
            if (!DeleteTreeImpl(child, skipDot))
            {
                FindClose(find);
                return FALSE;
            }
        } while (FindNextFileA(find, &fd));
        FindClose(find);
    }
    return RemoveDirectoryA(path) ? TRUE : FALSE;
}

} // namespace

BOOL DeleteTree(const char* path)
{
    if (!path || !*path)
        return FALSE;
    return DeleteTreeImpl(path, FALSE);
}

BOOL DeleteTreeSkipDot(const char* path)
{
    if (!path || !*path)
        return FALSE;
    return DeleteTreeImpl(path, TRUE);
}

// The text brings its own dot. With ".bak", "a.tar.gz" becomes "a.tar.gz.bak" when appending, else
// "a.bak", since the cut is at the first dot of the name.
BOOL MoveToNewExtension(const char* source, const char* text, BOOL append)
{
    if (!source || !text)
        return FALSE;
    char target[MAX_PATH];
    if (!CopyPath(target, source))
        return FALSE;
    if (!append)
    {
        char* dot = const_cast<char*>(HMFindFirstOf(GetFileNamePart(target), "."));
        if (dot)
            *dot = 0;
    }
    if (strlen(target) + strlen(text) >= MAX_PATH)
        return FALSE;
    strcat(target, text);
    // The target is the source itself: deleting it first would lose the file.
    if (!lstrcmpiA(target, source))
        return TRUE;
    DeleteFileA(target);
    return MoveFileA(source, target) ? TRUE : FALSE;
}

namespace
{

// -1: stopped by the callback; 0: failed; 1: done.
int SearchFilesImpl(const char* folder, SEARCHFILESPROC callback, const char* pattern,
                    void* userData, BOOL recurse)
{
    if (!IsFolder(folder))
        return 0;
    char spec[MAX_PATH];
    WIN32_FIND_DATAA fd;
    // Folders get a pass of their own with "*", because a pattern such as "*.txt" would miss the
    // sub-folders.
    if (recurse)
    {
        if (strlen(folder) + 2 >= MAX_PATH)
            return 0;
        sprintf(spec, "%s\\*", folder);
        HANDLE find = FindFirstFileA(spec, &fd);
        if (find != INVALID_HANDLE_VALUE)
        {
            do
            {
                if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || fd.cFileName[0] == '.')
                    continue;
                // A link may lead back to a parent folder, which would make the recursion endless.
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                    continue;
                char child[MAX_PATH];
                if (strlen(folder) + 1 + strlen(fd.cFileName) >= MAX_PATH)
                {
                    FindClose(find);
                    return 0;
                }
                sprintf(child, "%s\\%s", folder, fd.cFileName);
                int r = SearchFilesImpl(child, callback, pattern, userData, recurse);
                // A stop and a failure both travel up through the levels, and each level closes
                // its own handle on the way.
                if (r != 1)
                {
                    FindClose(find);
                    return r;
                }
            } while (FindNextFileA(find, &fd));
            FindClose(find);
        }
    }
    if (strlen(folder) + 1 + strlen(pattern) >= MAX_PATH)
        return 0;
    sprintf(spec, "%s\\%s", folder, pattern);
    HANDLE find = FindFirstFileA(spec, &fd);
    if (find != INVALID_HANDLE_VALUE)
    {
        do
        {
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                continue;
            if (!callback(folder, &fd, userData))
            {
                FindClose(find);
                return -1;
            }
        } while (FindNextFileA(find, &fd));
        FindClose(find);
    }
    return 1;
}

} // namespace

BOOL SearchFiles(const char* folder, SEARCHFILESPROC callback, const char* pattern, void* userData,
                 BOOL recurse)
{
    if (!folder || !*folder || !callback)
        return FALSE;
    char work[MAX_PATH];
    if (!CopyPath(work, folder))
        return FALSE;
    RemoveTrailingBackslash(work);
    if (!pattern || !*pattern)
        pattern = "*";
    return SearchFilesImpl(work, callback, pattern, userData, recurse) != 0;
}

BOOL RotateLogFile(const char* path)
{
    if (!path || !*path)
        return FALSE;
    // At most 257 characters are kept, so that ".9" and the NUL still fit: 257 + 2 + 1 = 260.
    char base[258];
    lstrcpynA(base, path, sizeof(base));
    char from[MAX_PATH], to[MAX_PATH];
    sprintf(to, "%s.%d", base, 9);
    DeleteFileA(to);
    // Runs from the oldest down, since MoveFileA fails on an existing target: each number has to
    // be free before the file below it moves up. A gap in the numbers only makes that one move
    // fail, which is ignored.
    for (int i = 8; i >= 1; --i)
    {
        sprintf(from, "%s.%d", base, i);
        sprintf(to, "%s.%d", base, i + 1);
        MoveFileA(from, to);
    }
    sprintf(to, "%s.%d", base, 1);
    return MoveFileA(base, to) ? TRUE : FALSE;
}

void XorBytes(void* buffer, int length, BYTE mask)
{
    if (!buffer)
        return;
    BYTE* p = (BYTE*)buffer;
    // Measured before the loop changes anything, since a byte equal to mask turns into 0 and would
    // end the text early.
    if (length < 1)
        length = (int)strlen((const char*)buffer);
    for (int i = 0; i < length; ++i)
        p[i] ^= mask;
}
