// The resource package: one file of named blobs (optionally compressed, optionally followed by
// extra data). Entries are only appended; a deleted entry is marked in place and dropped by a
// compaction. A flag byte marks a write in progress; a half-written last entry is cut away at
// open, and a ".bak" companion takes the place of a package file that cannot be opened.
//
// File (little-endian): "HMS\0", description char[128], u32 version (257; 1 = old format),
// [version 257: double OLE date], u8 write flag, entries from offset 145 (137 for version 1).
// Entry: u8 status (0 live, 3 deleted), name char[263], u32 stored size (>= 1), u32 compressed,
// u32 extra size, the data, the extra data.
//
// Every buffer or record this class hands out is freed with CODResPackage::FreeBuffer.
#pragma once

#include <windows.h>
#include <vector>

#include "afxtempl.h"

struct ODResEntryInfo
{
    char name[MAX_PATH];
    UINT32 storedSize;
    UINT32 compressed;
    UINT32 extraSize;
};

class CODResPackage
{
public:
    enum
    {
        kHeaderSize = 144,
        kOldHeaderSize = 136,
        kHeadSize = 276,
        kNameField = 263,
        kMaxName = MAX_PATH - 1,
        kDescriptionSize = 128,
        kVersion = 257,
        kOldVersion = 1,
        kLive = 0,
        kDeleted = 3
    };

    CODResPackage();
    ~CODResPackage();

    // Opens (read-only unless writable) and indexes the package; see the file's comment for
    // recovery. A missing package is created (and, read-only, the open then fails).
    BOOL Open(const char* path, BOOL writable);
    void Close();
    BOOL IsOpen() const { return m_hFile != -1; }

    // The first live entry of the name: *data receives its bytes (expanded when stored
    // compressed), extra/extraSize (both or neither) the extra data. Free with FreeBuffer.
    BOOL ReadEntry(const char* name, BYTE** data, UINT32* size, BYTE** extra = NULL,
                   UINT32* extraSize = NULL);
    static void FreeBuffer(void* buffer);

    BOOL Exists(const char* name) const;
    int CountEntries() const;

    // replace 0: fail when a live entry of the name exists; 1-3: the new entry is appended and
    // checked first, then the old one is marked deleted.
    BOOL WriteEntry(const char* name, const void* data, UINT32 size, int replace,
                    const void* extra = NULL, UINT32 extraSize = 0, BOOL compress = FALSE);
    BOOL AddFile(const char* name, const char* filePath, int replace,
                 const char* extraFilePath = NULL, BOOL compress = FALSE);
    BOOL DeleteEntry(const char* name, int mode);

    BOOL SetDescription(const char* text);
    const char* GetDescription() const { return (const char*)m_header + 4; }
    BOOL IsOldVersion() const { return GetVersion() < (UINT32)kVersion; }
    UINT32 GetVersion() const;
    BOOL IsReadOnly() const { return m_bReadOnly; }
    const char* GetPath() const { return m_szPath; }

    // Rewrites an old-format package as the current version and reopens it writable.
    BOOL Upgrade();
    // Rewrites the package without its deleted entries (through path + ".bak", renamed over
    // the package) and reopens it writable; nothing to do without deleted entries.
    BOOL Compact();
    // Writes a new package of the live entries to path and goes on working on it.
    BOOL CopyTo(const char* path);

    POSITION GetFirstEntryPosition() const;
    // The next live entry's information (free with FreeBuffer); NULL at the end.
    ODResEntryInfo* GetNextEntryInfo(POSITION& position) const;

    // size 0: the whole file from offset 0; offset -1: the current position. NULL on a short
    // read. Free with FreeBuffer.
    static BYTE* ReadBlock(int file, UINT32 size, long offset);
    static BOOL WriteBlock(int file, const void* buffer, UINT32 size, long offset);

private:
    struct IndexRecord
    {
        char name[MAX_PATH];
        UINT32 offset;
        BYTE status;
    };

    CODResPackage(const CODResPackage&) = delete;
    CODResPackage& operator=(const CODResPackage&) = delete;

    BOOL ReadHeader();
    void ScanEntries(UINT32 first);
    UINT32 FirstEntryOffset() const;
    long long FileLength() const;
    int FindLive(const char* name) const;
    BOOL ReadHead(UINT32 offset, BYTE head[kHeadSize]) const;
    BOOL SetWriteFlag(BYTE flag);
    void ResetHeader();
    void StampTime();

    BYTE m_writeFlag;
    int m_hFile;
    char m_szPath[MAX_PATH];
    BYTE m_header[kHeaderSize];
    std::vector<IndexRecord> m_index;
    BOOL m_bReadOnly;
};
