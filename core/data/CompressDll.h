// The compression library wrapper: loads DIVededaze.dll once (by full path, from the
// program's folder unless another folder is set), calls its two exports, and builds the
// stored form used by the resource package and the folder archive:
//   [reserve bytes for the caller] [u32 uncompressed length, LE] [compressed bytes]
#pragma once

#include <windows.h>

typedef UINT32(WINAPI* PFN_HM_ZIPCompress)(void* dst, UINT32 dstCapacity, const void* src,
                                           UINT32 srcLength, int level);
typedef UINT32(WINAPI* PFN_HM_ZIPUncompress)(void* dst, UINT32 dstCapacity, const void* src,
                                             UINT32 srcLength);

// One loader of the library. The process uses one (GetCompressDll); tests may make their own
// for another folder. A failed load or look-up is final for the loader: it never retries.
class CCompressDll
{
public:
    static const char* const kFileName; // "DIVededaze.dll"

    // folder NULL or empty: the folder of the program's executable.
    explicit CCompressDll(const char* folder = NULL);
    ~CCompressDll();

    BOOL Load();
    BOOL HasFailed() const { return m_bFailed; }
    UINT32 Compress(void* dst, UINT32 dstCapacity, const void* src, UINT32 srcLength, int level);
    UINT32 Uncompress(void* dst, UINT32 dstCapacity, const void* src, UINT32 srcLength);

private:
    CCompressDll(const CCompressDll&) = delete;
    CCompressDll& operator=(const CCompressDll&) = delete;

    CRITICAL_SECTION m_lock;
    char m_szFolder[MAX_PATH];
    HMODULE m_hModule;
    PFN_HM_ZIPCompress m_pfnCompress;
    PFN_HM_ZIPUncompress m_pfnUncompress;
    volatile LONG m_bLoaded;
    volatile LONG m_bFailed;
};

CCompressDll& GetCompressDll();

// 1 when the library is loaded and both exports were found; 0 after a failure (remembered).
BOOL LoadCompressDll();
UINT32 ZipCompress(void* dst, UINT32 dstCapacity, const void* src, UINT32 srcLength, int level);
UINT32 ZipUncompress(void* dst, UINT32 dstCapacity, const void* src, UINT32 srcLength);

// Inputs of at most this many bytes are never compressed.
const UINT32 kCompressMinInput = 100;
// Level that asks for no compression.
const int kCompressNone = -2;
// Largest expanded length UncompressBuffer accepts by default.
const UINT32 kDefaultMaxExpanded = 64u * 1024 * 1024;

// Returns a malloc'd buffer of the stored form with `reserve` free bytes in front, and sets
// *size to 4 + compressed length (reserve not counted); NULL when data is absent, *size <= 100,
// level is -2, memory runs out or the library fails. Free with free().
BYTE* CompressBuffer(const void* data, UINT32* size, int level, UINT32 reserve);

// Expands a stored form of *size bytes (header included) into a malloc'd buffer and sets *size
// to the expanded length. NULL when the input is shorter than its header, the header's length
// is 0 or above maxExpanded, memory runs out or the library fails. Free with free().
BYTE* UncompressBuffer(const void* stored, UINT32* size, UINT32 maxExpanded = kDefaultMaxExpanded);
