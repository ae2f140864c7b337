#include "core/data/FolderArchive.h"
#include "core/data/BytePieces.h"
#include "core/data/CompressDll.h"
#include "core/data/HMFileUtil.h"
#include "core/text/HMPathScan.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace
{

const UINT32 kStreamGrowStep = 1024;

struct Stream
{
    BYTE* data;
    UINT32 length;
    UINT32 capacity;
    BOOL measureOnly;
    unsigned long long measured;
};

BOOL Put(Stream& s, const void* d1, int n1, const void* d2 = NULL, int n2 = 0)
{
    if (s.measureOnly)
    {
        s.measured += (UINT32)n1 + (UINT32)n2;
        return TRUE;
    }
    return AppendTwoPieces(&s.data, &s.length, &s.capacity, d1, n1, d2, n2, kStreamGrowStep);
}

BOOL PackFile(Stream& s, const char* path, const WIN32_FIND_DATAA& fd)
{
    static const BYTE tag = 0x01;
    if (!Put(s, &tag, 1, fd.cFileName, (int)strlen(fd.cFileName) + 1))
        return FALSE;
    if (s.measureOnly)
    {
        s.measured += 4 + (unsigned long long)fd.nFileSizeLow;
        return TRUE;
    }
    UINT32 size = 0;
    BYTE* bytes = fd.nFileSizeHigh ? NULL : ReadFileAlloc(path, &size, 0, 1, 0, 0);
    if (!bytes)
        size = 0; // an unreadable file is packed empty
    BYTE len[4] = {(BYTE)size, (BYTE)(size >> 8), (BYTE)(size >> 16), (BYTE)(size >> 24)};
    BOOL ok = Put(s, len, 4, bytes, (int)size);
    free(bytes);
    return ok;
}

BOOL PackRecords(Stream& s, const char* folder)
{
    if (strlen(folder) + 2 >= MAX_PATH)
        return FALSE;
    char spec[MAX_PATH];
    sprintf(spec, "%s\\*", folder);
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA(spec, &fd);
    if (find != INVALID_HANDLE_VALUE)
    {
        do
        {
            if (!strcmp(fd.cFileName, ".") || !strcmp(fd.cFileName, ".."))
                continue;
            char child[MAX_PATH];
            if (strlen(folder) + 1 + strlen(fd.cFileName) >= MAX_PATH)
            {
                FindClose(find);
                return FALSE;
            }
            sprintf(child, "%s\\%s", folder, fd.cFileName);
            BOOL ok;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            {
                if (fd.cFileName[0] == '.' || (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                    continue;
                static const BYTE tag = 0x00;
                ok = Put(s, &tag, 1, fd.cFileName, (int)strlen(fd.cFileName) + 1) &&
                     PackRecords(s, child);
            }
            else
            {
                ok = PackFile(s, child, fd);
            }
            if (!ok)
            {
                FindClose(find);
                return FALSE;
            }
        } while (FindNextFileA(find, &fd));
        FindClose(find);
    }
    static const BYTE end = 0x02;
    return Put(s, &end, 1);
}

// A name an archive may give: one path component that stays inside its folder.
BOOL IsSafeComponent(const char* name)
{
    if (!*name || !strcmp(name, ".") || !strcmp(name, ".."))
        return FALSE;
    if (HMFindFirstOf(name, "\\/:*?\"<>|"))
        return FALSE;
    const char* last = NULL;
    for (const char* p = name; *p; p = HMNextChar(p))
    {
        if ((BYTE)*p < 0x20)
            return FALSE;
        last = p;
    }
    // The system drops trailing dots and blanks, which would turn "..." into "".
    if (*last == '.' || *last == ' ')
        return FALSE;
    // Device names open devices, not files.
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    char base[16];
    size_t n = 0;
    while (name[n] && name[n] != '.' && n < sizeof(base) - 1)
    {
        base[n] = name[n];
        ++n;
    }
    base[n] = 0;
    if (name[n] && name[n] != '.')
        return TRUE;
    for (const char* d : devices)
        if (!lstrcmpiA(base, d))
            return FALSE;
    if (n == 4 && (!_strnicmp(base, "COM", 3) || !_strnicmp(base, "LPT", 3)) && base[3] >= '0' &&
        base[3] <= '9')
        return FALSE;
    return TRUE;
}

struct Reader
{
    const BYTE* p;
    const BYTE* end;
};

// A NUL-terminated name inside the data; NULL when it runs past the end.
const char* TakeName(Reader& r)
{
    const BYTE* nul = (const BYTE*)memchr(r.p, 0, r.end - r.p);
    if (!nul)
        return NULL;
    const char* name = (const char*)r.p;
    r.p = nul + 1;
    return name;
}

BOOL Join(char* out, const char* folder, const char* name)
{
    size_t f = strlen(folder), n = strlen(name);
    if (f + 1 + n >= MAX_PATH)
        return FALSE;
    memcpy(out, folder, f);
    out[f] = '\\';
    memcpy(out + f + 1, name, n + 1);
    return TRUE;
}

// TRUE when something exists at path and is a link (a reparse point: a directory junction, a
// symbolic link to a folder or a file). Nothing is ever written through one.
ArchiveAttributeQuery g_attributes = NULL;

BOOL IsLink(const char* path)
{
    DWORD attr = g_attributes ? g_attributes(path) : GetFileAttributesA(path);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_REPARSE_POINT);
}

// What an unpack made that was not there before, in the order made: a refused unpack takes
// it away again (files first, then folders, deepest first), so nothing of it is left behind.
struct Made
{
    std::vector<std::string> paths;
    std::vector<bool> folders;

    void Add(const char* path, bool folder)
    {
        paths.push_back(path);
        folders.push_back(folder);
    }
    void Undo()
    {
        for (size_t i = paths.size(); i-- > 0;)
        {
            if (folders[i])
                RemoveDirectoryA(paths[i].c_str());
            else
                DeleteFileA(paths[i].c_str());
        }
        paths.clear();
        folders.clear();
    }
};

// Makes the folder and any missing parents, noting each one made.
BOOL MakeFolderNoted(const char* path, Made* made)
{
    if (DirectoryExists(path))
        return TRUE;
    char parent[MAX_PATH];
    lstrcpynA(parent, path, MAX_PATH);
    char* cut = NULL;
    for (char* p = parent; *p; p = (char*)HMNextChar(p))
        if (*p == '\\' || *p == '/')
            cut = p;
    // The parents first, up to the first that exists (a drive's "C:" always does).
    if (cut && cut > parent)
    {
        *cut = 0;
        if (!MakeFolderNoted(parent, made))
            return FALSE;
    }
    if (!CreateDirectoryA(path, NULL))
        return DirectoryExists(path);
    made->Add(path, true);
    return TRUE;
}

// Walks the records. With made NULL nothing is written (the whole archive is checked first);
// otherwise files and folders are written and what is new is noted in made.
BOOL UnpackRecords(Reader& r, const char* folder, int depth, Made* made)
{
    if (depth > kArchiveMaxDepth)
        return FALSE;
    while (r.p < r.end)
    {
        BYTE tag = *r.p++;
        if (tag == 0x02)
            return TRUE;
        if (tag != 0x00 && tag != 0x01)
            return FALSE;
        const char* name = TakeName(r);
        char path[MAX_PATH];
        if (!name || !IsSafeComponent(name) || !Join(path, folder, name))
            return FALSE;
        if (made && IsLink(path))
            return FALSE;
        if (tag == 0x00)
        {
            if (made && (!MakeFolderNoted(path, made) || IsLink(path)))
                return FALSE;
            if (!UnpackRecords(r, path, depth + 1, made))
                return FALSE;
            continue;
        }
        if (r.end - r.p < 4)
            return FALSE;
        UINT32 length = r.p[0] | (r.p[1] << 8) | (r.p[2] << 16) | ((UINT32)r.p[3] << 24);
        r.p += 4;
        if (length > (UINT32)(r.end - r.p))
            return FALSE;
        if (made)
        {
            const bool existed = GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
            // A new file beside the old one, renamed into place: an existing file is replaced,
            // never written into.
            if (!WriteWholeFile(path, r.p, length))
                return FALSE;
            if (!existed)
                made->Add(path, false);
        }
        r.p += length;
    }
    return FALSE; // the data ended inside a folder
}

} // namespace

BYTE* PackFolder(const char* folder, UINT32* size, BOOL sizeOnly, int level)
{
    if (size)
        *size = 0;
    if (!folder || !*folder || !size)
        return NULL;
    char root[MAX_PATH];
    if (strlen(folder) >= MAX_PATH)
        return NULL;
    strcpy(root, folder);
    RemoveTrailingBackslash(root);
    if (!DirectoryExists(root))
        return NULL;

    Stream measure = {NULL, 0, 0, TRUE, 0};
    if (!PackRecords(measure, root) || measure.measured + 1 > 0x7FFFFFFFull)
        return NULL;
    if (sizeOnly)
    {
        *size = (UINT32)measure.measured + 1;
        return NULL;
    }

    Stream s = {NULL, 0, 0, FALSE, 0};
    static const BYTE lead = kArchivePlain;
    if (!Put(s, &lead, 1) || !PackRecords(s, root))
    {
        free(s.data);
        return NULL;
    }
    UINT32 streamLength = s.length - 1;
    BYTE* packed = CompressBuffer(s.data + 1, &streamLength, level, 1);
    if (packed)
    {
        free(s.data);
        packed[0] = (BYTE)level;
        *size = streamLength + 1;
        return packed;
    }
    *size = s.length;
    return s.data;
}

ArchiveAttributeQuery SetArchiveAttributeQuery(ArchiveAttributeQuery query)
{
    ArchiveAttributeQuery previous = g_attributes;
    g_attributes = query;
    return previous;
}

BOOL UnpackFolder(const char* folder, const BYTE* data, UINT32 size)
{
    if (!folder || !*folder || !data || size < 2 || strlen(folder) >= MAX_PATH)
        return FALSE;
    char root[MAX_PATH];
    strcpy(root, folder);
    RemoveTrailingBackslash(root);

    BYTE* expanded = NULL;
    Reader r = {data + 1, data + size};
    if (data[0] != kArchivePlain)
    {
        UINT32 n = size - 1;
        expanded = UncompressBuffer(data + 1, &n);
        if (!expanded)
            return FALSE;
        r.p = expanded;
        r.end = expanded + n;
    }
    // The whole archive is checked before anything is written; what still fails while writing
    // (a link in the way, a full disk) takes away what this unpack made.
    Reader check = r;
    BOOL ok = UnpackRecords(check, root, 0, NULL);
    if (ok)
    {
        Made made;
        ok = MakeFolderNoted(root, &made) && UnpackRecords(r, root, 0, &made);
        if (!ok)
            made.Undo();
    }
    free(expanded);
    return ok;
}
