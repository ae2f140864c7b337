// A bounded walk over a PNG's chunks before any decoder sees the bytes: every chunk's declared
// length must lie within the data there is. A decoder that trusts a declared length (a text
// chunk claiming hundreds of megabytes in a file of a few hundred bytes) spends time and
// memory on the claim; this walk costs one step per chunk of the file.
#pragma once

#include <windows.h>

#include <string.h>

inline BOOL CheckPngChunks(const void* data, UINT size)
{
    static const BYTE kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const BYTE* p = (const BYTE*)data;
    if (!p || size < 8 + 12 + 13 || memcmp(p, kSignature, 8) != 0)
        return FALSE;
    UINT pos = 8;
    bool first = true;
    while (size - pos >= 12)
    {
        UINT len = (UINT)p[pos] << 24 | (UINT)p[pos + 1] << 16 | (UINT)p[pos + 2] << 8 | p[pos + 3];
        const BYTE* type = p + pos + 4;
        if (len > 0x7FFFFFFFu || len > size - pos - 12)
            return FALSE;
        if (first && (memcmp(type, "IHDR", 4) != 0 || len != 13))
            return FALSE;
        first = false;
        if (memcmp(type, "IEND", 4) == 0)
            return TRUE;
        pos += 12 + len;
    }
    return FALSE; // the data end before IEND
}
