/*
 * Loads the compression library on first use and wraps its output in buffers that carry their
 * expanded length. CompressBuffer and UncompressBuffer go through the Zip functions to one shared
 * loader, whose Load runs before either export is called. The lock guards loading but is not held
 * during the calls into the library. A failed load makes both calls return 0, which the buffer
 * functions turn into NULL.
 */
#include "core/data/CompressDll.h"

#include "core/text/ProgramDll.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

const char* const CCompressDll::kFileName = "DIVededaze.dll";

CCompressDll::CCompressDll(const char* folder)
    : m_hModule(NULL), m_pfnCompress(NULL), m_pfnUncompress(NULL), m_bLoaded(0), m_bFailed(0)
{
    InitializeCriticalSection(&m_lock);
    m_szFolder[0] = 0;
    // A folder of MAX_PATH characters or more is not stored and acts like an empty one.
    if (folder && *folder && strlen(folder) < MAX_PATH)
        strcpy(m_szFolder, folder);
}

CCompressDll::~CCompressDll()
{
    if (m_hModule)
        FreeLibrary(m_hModule);
    DeleteCriticalSection(&m_lock);
}

BOOL CCompressDll::Load()
{
    if (m_bLoaded)
        return TRUE;
    if (m_bFailed)
        return FALSE;
    EnterCriticalSection(&m_lock);
    // Tested again under the lock, because another thread may have finished the load while this
    // one waited.
    if (!m_bLoaded && !m_bFailed)
    {
        HMODULE h = LoadProgramDll(kFileName, m_szFolder);
        if (!h)
        {
            InterlockedExchange(&m_bFailed, 1);
        }
        else
        {
            m_pfnCompress = (PFN_HM_ZIPCompress)GetProcAddress(h, "HM_ZIPCompress");
            m_pfnUncompress = (PFN_HM_ZIPUncompress)GetProcAddress(h, "HM_ZIPUncompress");
            if (!m_pfnCompress || !m_pfnUncompress)
            {
                // One missing export counts as failure, so both pointers are reset before the
                // library is released.
                m_pfnCompress = NULL;
                m_pfnUncompress = NULL;
                FreeLibrary(h);
                InterlockedExchange(&m_bFailed, 1);
            }
            else
            {
                m_hModule = h;
                // Set last, so a thread that skips the lock on seeing m_bLoaded finds both
                // pointers filled in.
                InterlockedExchange(&m_bLoaded, 1);
            }
        }
    }
    BOOL result = m_bLoaded ? TRUE : FALSE;
    LeaveCriticalSection(&m_lock);
    return result;
}

UINT32 CCompressDll::Compress(void* dst, UINT32 dstCapacity, const void* src, UINT32 srcLength,
                              int level)
{
    if (!Load())
        return 0;
    return m_pfnCompress(dst, dstCapacity, src, srcLength, level);
}

UINT32 CCompressDll::Uncompress(void* dst, UINT32 dstCapacity, const void* src, UINT32 srcLength)
{
    if (!Load())
        return 0;
    return m_pfnUncompress(dst, dstCapacity, src, srcLength);
}

CCompressDll& GetCompressDll()
{
    static CCompressDll s_dll;
    return s_dll;
}

BOOL LoadCompressDll()
{
    return GetCompressDll().Load();
}

UINT32 ZipCompress(void* dst, UINT32 dstCapacity, const void* src, UINT32 srcLength, int level)
{
    return GetCompressDll().Compress(dst, dstCapacity, src, srcLength, level);
}

UINT32 ZipUncompress(void* dst, UINT32 dstCapacity, const void* src, UINT32 srcLength)
{
    return GetCompressDll().Uncompress(dst, dstCapacity, src, srcLength);
}

BYTE* CompressBuffer(const void* data, UINT32* size, int level, UINT32 reserve)
{
    if (!data || !size || *size <= kCompressMinInput || level == kCompressNone)
        return NULL;
    UINT32 srcLength = *size;
    // Leaves room for data that grows when compressed: 1000 bytes get 1000 + 10 + 12 = 1022. The
    // 64-bit sums cannot wrap before the limit test.
    unsigned long long capacity = (unsigned long long)srcLength + srcLength / 100 + 12;
    unsigned long long total = (unsigned long long)reserve + 4 + capacity;
    if (total > 0x7FFFFFFFull)
        return NULL;
    BYTE* out = (BYTE*)malloc((size_t)total);
    if (!out)
        return NULL;
    UINT32 n = ZipCompress(out + reserve + 4, (UINT32)capacity, data, srcLength, level);
    if (n == 0 || n > capacity)
    {
        free(out);
        return NULL;
    }
    BYTE* header = out + reserve;
    // Written low byte first: a length of 1000 becomes E8 03 00 00.
    header[0] = (BYTE)srcLength;
    header[1] = (BYTE)(srcLength >> 8);
    header[2] = (BYTE)(srcLength >> 16);
    header[3] = (BYTE)(srcLength >> 24);
    *size = 4 + n;
    return out;
}

BYTE* UncompressBuffer(const void* stored, UINT32* size, UINT32 maxExpanded)
{
    if (!stored || !size || *size <= 4)
        return NULL;
    const BYTE* in = (const BYTE*)stored;
    UINT32 expected =
        (UINT32)in[0] | ((UINT32)in[1] << 8) | ((UINT32)in[2] << 16) | ((UINT32)in[3] << 24);
    // The length comes from the input, so it is limited before it decides the allocation.
    if (expected == 0 || expected > maxExpanded)
        return NULL;
    BYTE* out = (BYTE*)malloc(expected);
    if (!out)
        return NULL;
    UINT32 n = ZipUncompress(out, expected, in + 4, *size - 4);
    // Fewer bytes than the header announced are accepted, and *size then reports the real count.
    if (n == 0 || n > expected)
    {
        free(out);
        return NULL;
    }
    *size = n;
    return out;
}
