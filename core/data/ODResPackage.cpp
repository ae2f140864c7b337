/*
 * Keeps named blobs in one package file and an index of their offsets in memory. Open reads the
 * header and ScanEntries fills m_index by stepping from entry to entry; lookups, reads, deletions
 * and the enumeration then start from that index. WriteEntry appends and only afterwards retires
 * an entry of the same name. CopyTo writes the live entries to a new file, and Upgrade and Compact
 * swap that copy in through a ".bak" name and reopen. The methods share one handle and its file
 * position, so an object must not be used by two threads at once.
 */
#include "core/data/ODResPackage.h"
#include "core/data/CompressDll.h"
#include "core/data/HMFileUtil.h"
#include "core/text/HMPathScan.h"

#include <fcntl.h>
#include <io.h>
#include <new>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

namespace
{

const char kMagic[4] = {'H', 'M', 'S', 0};
const char kUnnamed[] = "未命名";
const UINT32 kCopyChunk = 64 * 1024;
// Entries end below this offset: every position and size fits a signed 32-bit value.
const unsigned long long kMaxPackageLength = 0x7FFFFFFFull;

inline UINT32 GetU32(const BYTE* p)
{
    return (UINT32)p[0] | ((UINT32)p[1] << 8) | ((UINT32)p[2] << 16) | ((UINT32)p[3] << 24);
}

inline void PutU32(BYTE* p, UINT32 v)
{
    p[0] = (BYTE)v;
    p[1] = (BYTE)(v >> 8);
    p[2] = (BYTE)(v >> 16);
    p[3] = (BYTE)(v >> 24);
}

// Sizes in a head are read as signed values: stored size <= 0 ends a scan, a negative extra
// size counts as 0.
struct HeadSizes
{
    int stored;
    UINT32 compressed;
    UINT32 extra;
};

// The status byte and the 263-byte name field come first, which puts the sizes at 264, 268 and 272
// of the 276-byte head.
HeadSizes ReadSizes(const BYTE* head)
{
    HeadSizes s;
    s.stored = (int)GetU32(head + 264);
    s.compressed = GetU32(head + 268);
    int extra = (int)GetU32(head + 272);
    s.extra = extra < 0 ? 0 : (UINT32)extra;
    return s;
}

// The name of a head, always terminated within MAX_PATH.
void HeadName(const BYTE* head, char* name)
{
    // Stops at 259 characters although the field holds 263, so that name, a MAX_PATH buffer, has
    // room for the terminator.
    size_t n = 0;
    while (n < (size_t)CODResPackage::kMaxName && head[1 + n])
        ++n;
    memcpy(name, head + 1, n);
    name[n] = 0;
}

BOOL AppendSuffix(char* out, const char* path, const char* suffix)
{
    // The sum must leave room for the terminator: with ".bak", a path of 255 characters fits and
    // one of 256 is refused.
    if (strlen(path) + strlen(suffix) >= MAX_PATH)
        return FALSE;
    strcpy(out, path);
    strcat(out, suffix);
    return TRUE;
}

// Copies count bytes from one file position to another, in pieces.
BOOL CopyBytes(int from, long long fromOffset, int to, long long toOffset, unsigned long long count)
{
    if (count == 0)
        return TRUE;
    BYTE* piece = (BYTE*)malloc(kCopyChunk);
    if (!piece)
        return FALSE;
    BOOL ok = _lseeki64(from, fromOffset, SEEK_SET) == fromOffset &&
              _lseeki64(to, toOffset, SEEK_SET) == toOffset;
    while (ok && count > 0)
    {
        UINT32 n = count > kCopyChunk ? kCopyChunk : (UINT32)count;
        ok = _read(from, piece, n) == (int)n && _write(to, piece, n) == (int)n;
        count -= n;
    }
    free(piece);
    return ok;
}

} // namespace

CODResPackage::CODResPackage() : m_writeFlag(0), m_hFile(-1), m_bReadOnly(TRUE)
{
    m_szPath[0] = 0;
    ResetHeader();
}

CODResPackage::~CODResPackage()
{
    Close();
}

void CODResPackage::FreeBuffer(void* buffer)
{
    free(buffer);
}

void CODResPackage::ResetHeader()
{
    memset(m_header, 0, sizeof(m_header));
    memcpy(m_header, kMagic, 4);
    strcpy((char*)m_header + 4, kUnnamed);
    PutU32(m_header + 132, kVersion);
}

// Changes only m_header in memory; the caller has to write it out.
void CODResPackage::StampTime()
{
    // An OLE automation date: days since 1899-12-30 00:00, local time.
    SYSTEMTIME st;
    FILETIME ft;
    GetLocalTime(&st);
    SystemTimeToFileTime(&st, &ft);
    ULARGE_INTEGER t;
    t.LowPart = ft.dwLowDateTime;
    t.HighPart = ft.dwHighDateTime;
    const unsigned long long kEpoch = 94353120000000000ull; // 1899-12-30 in 100 ns units
    // FILETIME counts 100 ns units and 864000000000 of them make a day, so 1900-01-01 06:00 gives
    // 2.25.
    double days = ((double)t.QuadPart - (double)kEpoch) / 864000000000.0;
    memcpy(m_header + 136, &days, 8);
}

UINT32 CODResPackage::GetVersion() const
{
    return GetU32(m_header + 132);
}

UINT32 CODResPackage::FirstEntryOffset() const
{
    return GetVersion() == kOldVersion ? kOldHeaderSize + 1 : kHeaderSize + 1;
}

long long CODResPackage::FileLength() const
{
    if (m_hFile == -1)
        return 0;
    long long n = _filelengthi64(m_hFile);
    return n < 0 ? 0 : n;
}

void CODResPackage::Close()
{
    if (m_hFile != -1)
        _close(m_hFile);
    m_hFile = -1;
    m_index.clear();
    m_szPath[0] = 0;
    ResetHeader();
    m_bReadOnly = TRUE;
    m_writeFlag = 0;
}

BOOL CODResPackage::Open(const char* path, BOOL writable)
{
    char own[MAX_PATH];
    if (!path || !*path || strlen(path) > (size_t)kMaxName)
    {
        Close();
        return FALSE;
    }
    strcpy(own, path); // path may be our own m_szPath, which Close clears
    Close();
    strcpy(m_szPath, own);
    m_bReadOnly = writable ? FALSE : TRUE;
    m_hFile = _open(own, _O_BINARY | (writable ? _O_RDWR : _O_RDONLY));
    if (m_hFile == -1)
    {
        char bak[MAX_PATH];
        // MoveFileA fails when the target exists, so a package that is present but cannot be
        // opened is not replaced by its companion. After a move the companion is gone, which ends
        // the recursion at the second call.
        if (AppendSuffix(bak, own, ".bak") && FileExists(bak) && MoveFileA(bak, own))
            return Open(own, TRUE);
    }
    // m_bReadOnly keeps the caller's choice although this handle can write, so ReadHeader refuses
    // a freshly created file in a read-only open.
    if (m_hFile == -1)
        m_hFile = _open(own, _O_BINARY | _O_RDWR | _O_CREAT, _S_IREAD | _S_IWRITE);
    if (m_hFile == -1)
    {
        Close();
        return FALSE;
    }
    return ReadHeader();
}

BOOL CODResPackage::ReadHeader()
{
    long long length = FileLength();
    if (length == 0)
    {
        if (m_bReadOnly)
        {
            Close();
            return FALSE;
        }
        ResetHeader();
        StampTime();
        if (!WriteBlock(m_hFile, m_header, kHeaderSize, 0))
        {
            Close();
            return FALSE;
        }
        return TRUE;
    }
    // The first 136 bytes are common to both formats and contain the version, which decides
    // whether 8 bytes of date follow.
    BYTE head[kOldHeaderSize];
    if (_lseek(m_hFile, 0, SEEK_SET) != 0 ||
        _read(m_hFile, head, kOldHeaderSize) != kOldHeaderSize || memcmp(head, kMagic, 4) != 0)
    {
        Close();
        return FALSE;
    }
    memcpy(m_header, head, kOldHeaderSize);
    // GetDescription returns this field as a string, so a terminator is forced whatever the file
    // holds.
    m_header[4 + kDescriptionSize - 1] = 0;
    UINT32 version = GetVersion();
    if (version == kOldVersion)
    {
        StampTime();
        // Writing is barred because SetWriteFlag writes at offset 144, which in the old format
        // lies inside the first entry, starting at 137.
        m_bReadOnly = TRUE;
    }
    else if (version == kVersion)
    {
        if (_read(m_hFile, m_header + kOldHeaderSize, 8) != 8)
        {
            Close();
            return FALSE;
        }
    }
    else
    {
        Close();
        return FALSE;
    }
    // The reads above leave the position at the flag byte: 136 in the old format, 144 in the
    // current one.
    BYTE flag;
    if (_read(m_hFile, &flag, 1) != 1)
        return TRUE; // no flag byte: a package without entries
    m_writeFlag = flag;
    ScanEntries(FirstEntryOffset());
    return TRUE;
}

// The file has no directory: the end of one entry is the start of the next. From 145, an entry
// with 100 stored and 20 extra bytes ends at 145 + 276 + 120 = 541.
void CODResPackage::ScanEntries(UINT32 first)
{
    long long length = FileLength();
    unsigned long long limit = (unsigned long long)length;
    if (limit > kMaxPackageLength)
        limit = kMaxPackageLength;
    unsigned long long pos = first;
    BYTE head[kHeadSize];
    for (;;)
    {
        if (pos + kHeadSize > limit || !ReadHead((UINT32)pos, head))
            break;
        HeadSizes s = ReadSizes(head);
        if (s.stored <= 0)
            break;
        unsigned long long end = pos + kHeadSize + (unsigned long long)s.stored + s.extra;
        if (end > limit)
            break; // an incomplete entry
        IndexRecord rec;
        HeadName(head, rec.name);
        rec.offset = (UINT32)pos;
        // Deleted entries are indexed too, which lets Compact see whether there is anything to
        // drop.
        rec.status = head[0];
        try
        {
            m_index.push_back(rec);
        }
        catch (const std::bad_alloc&)
        {
            break;
        }
        pos = end;
    }
    // New entries go to the end of the file and a scan cannot step over a remnant, so what follows
    // the last complete entry is cut off. A read-only package stays as it is.
    if ((long long)pos < length && !m_bReadOnly)
        _chsize(m_hFile, (long)pos);
}

BOOL CODResPackage::ReadHead(UINT32 offset, BYTE head[kHeadSize]) const
{
    return _lseek(m_hFile, (long)offset, SEEK_SET) == (long)offset &&
           _read(m_hFile, head, kHeadSize) == kHeadSize;
}

// Returns an index into m_index or -1. The comparison ignores case, and of several live entries
// with one name the earliest in the file wins.
int CODResPackage::FindLive(const char* name) const
{
    if (!name)
        return -1;
    for (size_t i = 0; i < m_index.size(); ++i)
        if (m_index[i].status == kLive && !lstrcmpiA(m_index[i].name, name))
            return (int)i;
    return -1;
}

BOOL CODResPackage::Exists(const char* name) const
{
    return FindLive(name) >= 0;
}

int CODResPackage::CountEntries() const
{
    if (!IsOpen())
        return -1;
    int n = 0;
    for (const IndexRecord& rec : m_index)
        if (rec.status == kLive)
            ++n;
    return n;
}

// The outputs are cleared before the lookup, so a missing or unreadable entry leaves NULL and 0
// behind.
BOOL CODResPackage::ReadEntry(const char* name, BYTE** data, UINT32* size, BYTE** extra,
                              UINT32* extraSize)
{
    if (!name || !data || !size)
        return FALSE;
    *data = NULL;
    *size = 0;
    BOOL wantExtra = extra && extraSize;
    if (wantExtra)
    {
        *extra = NULL;
        *extraSize = 0;
    }
    int i = FindLive(name);
    if (i < 0)
        return FALSE;
    UINT32 offset = m_index[i].offset;
    BYTE head[kHeadSize];
    if (!ReadHead(offset, head))
        return FALSE;
    HeadSizes s = ReadSizes(head);
    unsigned long long dataEnd = (unsigned long long)offset + kHeadSize + (unsigned)s.stored;
    if (s.stored <= 0 || dataEnd > (unsigned long long)FileLength())
        return FALSE;
    BYTE* bytes = ReadBlock(m_hFile, (UINT32)s.stored, (long)(offset + kHeadSize));
    if (!bytes)
        return FALSE;
    UINT32 n = (UINT32)s.stored;
    if (s.compressed)
    {
        // n goes in as the stored size and is reported as *size afterwards, so the call has to set
        // it to the expanded length. The stored bytes are freed at once, so the result must be a
        // buffer of its own.
        BYTE* expanded = UncompressBuffer(bytes, &n);
        free(bytes);
        if (!expanded)
            return FALSE;
        bytes = expanded;
    }
    if (wantExtra && s.extra > 0)
    {
        // A failed read gives no buffer; the size reported is the stored one.
        if (dataEnd + s.extra <= (unsigned long long)FileLength())
            *extra = ReadBlock(m_hFile, s.extra, (long)dataEnd);
        *extraSize = s.extra;
    }
    *data = bytes;
    *size = n;
    return TRUE;
}

BOOL CODResPackage::SetWriteFlag(BYTE flag)
{
    if (!WriteBlock(m_hFile, &flag, 1, kHeaderSize))
        return FALSE;
    m_writeFlag = flag;
    return TRUE;
}

// Until the old entry is marked deleted, both are live. A stop in between loses nothing: the next
// scan finds both and FindLive returns the older one. An earlier failure cuts the file back to
// start and leaves the old entry in use.
BOOL CODResPackage::WriteEntry(const char* name, const void* data, UINT32 size, int replace,
                               const void* extra, UINT32 extraSize, BOOL compress)
{
    if (!IsOpen() || m_bReadOnly || !data || size == 0 || !name || strlen(name) > (size_t)kMaxName)
        return FALSE;
    if (replace < 0 || replace > 3)
        return FALSE;
    // Kept as an index, not a pointer, because push_back below may move the records.
    int old = FindLive(name);
    if (old >= 0 && replace == 0)
        return FALSE;

    const void* payload = data;
    UINT32 payloadSize = size;
    UINT32 compressed = 0;
    BYTE* packed = NULL;
    if (compress)
    {
        UINT32 n = size;
        packed = CompressBuffer(data, &n, -1, 0);
        // The packed form is used only when it is smaller. If packing fails or 100 bytes pack to
        // 100, the plain bytes are stored with compressed 0, so ReadEntry does not expand them.
        if (packed && n < size)
        {
            payload = packed;
            payloadSize = n;
            compressed = 1;
        }
    }
    UINT32 extraLength = (extra && extraSize) ? extraSize : 0;
    // A package of header and time stamp only has no flag byte yet.
    long long start = FileLength();
    // In a new package of 144 bytes start becomes 145, and SetWriteFlag(1) fills the gap at 144.
    if (start < (long long)FirstEntryOffset())
        start = FirstEntryOffset();
    unsigned long long end = (unsigned long long)start + kHeadSize + payloadSize + extraLength;
    if (end > kMaxPackageLength || payloadSize > 0x7FFFFFFFu || extraLength > 0x7FFFFFFFu)
    {
        free(packed);
        return FALSE;
    }

    BYTE head[kHeadSize];
    memset(head, 0, sizeof(head));
    head[0] = kLive;
    memcpy(head + 1, name, strlen(name));
    PutU32(head + 264, payloadSize);
    PutU32(head + 268, compressed);
    PutU32(head + 272, extraLength);

    BOOL ok = SetWriteFlag(1) && WriteBlock(m_hFile, head, kHeadSize, (long)start) &&
              WriteBlock(m_hFile, payload, payloadSize, -1) &&
              (extraLength == 0 || WriteBlock(m_hFile, extra, extraLength, -1)) &&
              _chsize(m_hFile, (long)end) == 0;
    // Check the new entry before the old one goes: its head reads back as written and it
    // has reached the disk.
    BYTE check[kHeadSize];
    if (ok)
        ok = ReadHead((UINT32)start, check) && memcmp(check, head, kHeadSize) == 0 &&
             (old < 0 || _commit(m_hFile) == 0);
    if (ok)
    {
        try
        {
            IndexRecord rec;
            strcpy(rec.name, name);
            rec.offset = (UINT32)start;
            rec.status = kLive;
            m_index.push_back(rec);
        }
        catch (const std::bad_alloc&)
        {
            ok = FALSE;
        }
    }
    if (!ok)
    {
        _chsize(m_hFile, (long)start);
        SetWriteFlag(0);
        free(packed);
        return FALSE;
    }
    if (old >= 0)
    {
        static const BYTE deleted = kDeleted;
        if (WriteBlock(m_hFile, &deleted, 1, (long)m_index[old].offset))
            m_index[old].status = kDeleted;
    }
    SetWriteFlag(0);
    free(packed);
    return TRUE;
}

// An extra file that is unreadable or empty fails the call before anything is written; an empty
// data file is refused at the latest by WriteEntry, which rejects size 0.
BOOL CODResPackage::AddFile(const char* name, const char* filePath, int replace,
                            const char* extraFilePath, BOOL compress)
{
    if (!IsOpen() || m_bReadOnly || !name || !filePath)
        return FALSE;
    UINT32 size = 0, extraSize = 0;
    BYTE* data = ReadFileAlloc(filePath, &size, 0, 1, 0, 0);
    if (!data)
        return FALSE;
    BYTE* extra = NULL;
    if (extraFilePath)
    {
        extra = ReadFileAlloc(extraFilePath, &extraSize, 0, 1, 0, 0);
        if (!extra || extraSize == 0)
        {
            free(data);
            free(extra);
            return FALSE;
        }
    }
    BOOL ok = WriteEntry(name, data, size, replace, extra, extraSize, compress);
    free(data);
    free(extra);
    return ok;
}

// Rewrites one status byte; the data keeps its space until Compact. Modes 1 to 3 act alike. If
// another live entry has the same name, it becomes the one that lookups find.
BOOL CODResPackage::DeleteEntry(const char* name, int mode)
{
    if (!IsOpen() || m_bReadOnly || mode < 1 || mode > 3)
        return FALSE;
    int i = FindLive(name);
    if (i < 0)
        return FALSE;
    static const BYTE deleted = kDeleted;
    BOOL ok = SetWriteFlag(1) && WriteBlock(m_hFile, &deleted, 1, (long)m_index[i].offset);
    if (ok)
        m_index[i].status = kDeleted;
    SetWriteFlag(0);
    return ok;
}

BOOL CODResPackage::SetDescription(const char* text)
{
    if (!text || !IsOpen() || m_bReadOnly)
        return FALSE;
    char field[kDescriptionSize];
    memset(field, 0, sizeof(field));
    size_t n = strlen(text);
    // Text beyond 127 bytes is dropped, so the zeroed field keeps its terminator; writing all 128
    // bytes also clears a longer earlier description.
    memcpy(field, text, n < (size_t)kDescriptionSize - 1 ? n : (size_t)kDescriptionSize - 1);
    memcpy(m_header + 4, field, sizeof(field));
    return WriteBlock(m_hFile, field, sizeof(field), 4);
}

BOOL CODResPackage::CopyTo(const char* path)
{
    if (!IsOpen() || !path || !*path)
        return FALSE;
    if (!lstrcmpiA(path, m_szPath))
        return TRUE;
    if (strlen(path) > (size_t)kMaxName)
        return FALSE;
    int target = _open(path, _O_BINARY | _O_RDWR | _O_CREAT, _S_IREAD | _S_IWRITE);
    if (target == -1)
        return FALSE;

    BYTE header[kHeaderSize];
    StampTime();
    memcpy(header, m_header, kHeaderSize);
    // Only the copy gets the current version number; m_header keeps its own until the package is
    // reopened.
    PutU32(header + 132, kVersion);
    static const BYTE one = 1, zero = 0;
    // The target is emptied first, as it may be an existing file, and its flag stays 1 until
    // everything is written.
    BOOL ok = _chsize(target, 0) == 0 && WriteBlock(target, header, kHeaderSize, 0) &&
              WriteBlock(target, &one, 1, kHeaderSize);

    unsigned long long out = kHeaderSize + 1;
    long long length = FileLength();
    for (size_t i = 0; ok && i < m_index.size(); ++i)
    {
        if (m_index[i].status != kLive)
            continue;
        BYTE head[kHeadSize];
        ok = ReadHead(m_index[i].offset, head);
        if (!ok)
            break;
        HeadSizes s = ReadSizes(head);
        unsigned long long total =
            kHeadSize + (unsigned long long)(s.stored > 0 ? s.stored : 0) + s.extra;
        ok = s.stored > 0 && m_index[i].offset + total <= (unsigned long long)length &&
             out + total <= kMaxPackageLength &&
             CopyBytes(m_hFile, m_index[i].offset, target, (long long)out, total);
        if (!ok)
            break;
        // A negative extra size is written as 0, as it was read.
        if ((int)GetU32(head + 272) < 0)
        {
            BYTE z[4] = {};
            ok = WriteBlock(target, z, 4, (long)(out + 272));
        }
        out += total;
    }
    // The length is settled before the flag is cleared, and _commit comes last so that success
    // means the copy reached the disk.
    if (ok)
        ok = _chsize(target, (long)out) == 0 && WriteBlock(target, &zero, 1, kHeaderSize) &&
             _commit(target) == 0;
    if (!ok)
    {
        _close(target);
        return FALSE;
    }
    // The package goes on with the copy; its index keeps the old offsets (callers reopen).
    _close(m_hFile);
    m_hFile = target;
    strcpy(m_szPath, path);
    m_bReadOnly = FALSE;
    m_writeFlag = 0;
    return TRUE;
}

BOOL CODResPackage::Upgrade()
{
    if (!IsOldVersion())
        return TRUE;
    if (!IsOpen())
        return FALSE;
    char pkg[MAX_PATH], bak[MAX_PATH], idx[MAX_PATH];
    // Saved first, because CopyTo changes m_szPath to the copy and Close clears it.
    strcpy(pkg, m_szPath);
    if (!AppendSuffix(bak, pkg, ".bak") || !AppendSuffix(idx, pkg, ".idx") || !CopyTo(bak))
        return FALSE;
    Close();
    if (PathExists(idx) && !DeleteFileA(idx))
        return Open(pkg, TRUE);
    // MoveFileA does not overwrite, so the package is deleted first. If the move then fails, Open
    // finds no package and takes the ".bak" companion in its place.
    if (DeleteFileA(pkg))
        MoveFileA(bak, pkg);
    return Open(pkg, TRUE);
}

BOOL CODResPackage::Compact()
{
    if (!IsOpen() || m_bReadOnly)
        return FALSE;
    BOOL anyDeleted = FALSE;
    for (const IndexRecord& rec : m_index)
        if (rec.status != kLive)
            anyDeleted = TRUE;
    if (!anyDeleted)
        return TRUE;
    // The copy is the companion that the recovery at open looks for ("<package>.bak"): named
    // "<stem>.bak", a package cut off between the delete and the move would not be found again
    // and the next open would make an empty one.
    char pkg[MAX_PATH], bak[MAX_PATH];
    strcpy(pkg, m_szPath);
    if (!AppendSuffix(bak, pkg, ".bak") || !CopyTo(bak))
        return FALSE;
    // CopyTo left the object on the copy; its handle must be closed before the file can be
    // renamed.
    Close();
    if (DeleteFileA(pkg))
        MoveFileA(bak, pkg);
    return Open(pkg, TRUE);
}

// A position is an index into m_index plus 1, which keeps NULL free to mean the end.
POSITION CODResPackage::GetFirstEntryPosition() const
{
    return m_index.empty() ? NULL : (POSITION)(UINT_PTR)1;
}

ODResEntryInfo* CODResPackage::GetNextEntryInfo(POSITION& position) const
{
    size_t i = (size_t)(UINT_PTR)position;
    if (i == 0 || !IsOpen())
    {
        position = NULL;
        return NULL;
    }
    --i;
    while (i < m_index.size() && m_index[i].status != kLive)
        ++i;
    if (i >= m_index.size())
    {
        position = NULL;
        return NULL;
    }
    // The next record may be a deleted one, so a non-NULL position does not promise another entry:
    // with a live record followed by a deleted one, the first call leaves position 2 and the
    // second returns NULL.
    position = i + 1 < m_index.size() ? (POSITION)(UINT_PTR)(i + 2) : NULL;
    BYTE head[kHeadSize];
    if (!ReadHead(m_index[i].offset, head))
        return NULL;
    ODResEntryInfo* info = (ODResEntryInfo*)malloc(sizeof(ODResEntryInfo));
    if (!info)
        return NULL;
    HeadSizes s = ReadSizes(head);
    HeadName(head, info->name);
    info->storedSize = (UINT32)s.stored;
    info->compressed = s.compressed;
    info->extraSize = s.extra;
    return info;
}

BYTE* CODResPackage::ReadBlock(int file, UINT32 size, long offset)
{
    if (file == -1)
        return NULL;
    if (size == 0)
    {
        long long length = _filelengthi64(file);
        if (length <= 0 || length > 0x7FFFFFFF)
            return NULL;
        size = (UINT32)length;
        offset = 0;
    }
    if (size > 0x7FFFFFFFu)
        return NULL;
    if (offset != -1 && _lseek(file, offset, SEEK_SET) != offset)
        return NULL;
    BYTE* buffer = (BYTE*)malloc(size);
    if (!buffer)
        return NULL;
    if (_read(file, buffer, size) != (int)size)
    {
        free(buffer);
        return NULL;
    }
    return buffer;
}

BOOL CODResPackage::WriteBlock(int file, const void* buffer, UINT32 size, long offset)
{
    if (file == -1 || (!buffer && size))
        return FALSE;
    if (offset != -1 && _lseek(file, offset, SEEK_SET) != offset)
        return FALSE;
    // A short write, as on a full disk, counts as failure.
    return size == 0 || _write(file, buffer, size) == (int)size;
}
