// Stand-in for the platform's compression library: zlib streams behind the two exports
// the client calls.
#include <windows.h>
#include <zlib.h>

extern "C"
{
    // Compresses src into dst; returns the compressed length, 0 on failure.
    UINT32 WINAPI HM_ZIPCompress(void* dst, UINT32 dstCapacity, const void* src, UINT32 srcLength,
                                 int level)
    {
        if (!dst || !src || dstCapacity == 0)
            return 0;
        if (level < Z_DEFAULT_COMPRESSION || level > Z_BEST_COMPRESSION)
            level = Z_DEFAULT_COMPRESSION;
        uLongf outLen = dstCapacity;
        if (compress2((Bytef*)dst, &outLen, (const Bytef*)src, srcLength, level) != Z_OK)
            return 0;
        return (UINT32)outLen;
    }

    // Expands src into dst; returns the expanded length, 0 on failure (including a dst too small).
    UINT32 WINAPI HM_ZIPUncompress(void* dst, UINT32 dstCapacity, const void* src, UINT32 srcLength)
    {
        if (!dst || !src || dstCapacity == 0 || srcLength == 0)
            return 0;
        uLongf outLen = dstCapacity;
        if (uncompress((Bytef*)dst, &outLen, (const Bytef*)src, srcLength) != Z_OK)
            return 0;
        return (UINT32)outLen;
    }

} // extern "C"
