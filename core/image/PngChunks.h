// A bounded walk over a PNG's chunks before any decoder sees the bytes: every chunk's declared
// length must lie within the data there is. A decoder that trusts a declared length (a text
// chunk claiming hundreds of megabytes in a file of a few hundred bytes) spends time and
// memory on the claim; this walk costs one step per chunk of the file.
//
// The text chunks (tEXt, zTXt, iTXt) are bounded as the picture is: a picture needs none of
// them, and decoders read them whole, expanding the compressed ones, so a file of a few
// megabytes of text costs seconds in the system's decoders. Their number, their total and the
// total of the compressed ones (which may expand a thousandfold) each have a budget; a file
// over any of them is refused.
#pragma once

#include <windows.h>

#include <string.h>

const UINT kPngTextChunkBudget = 256;          // text chunks in one file
const UINT kPngTextByteBudget = 1024 * 1024;   // bytes of all text chunks together
const UINT kPngPackedTextByteBudget = 64 * 1024; // bytes of compressed text chunks together

// Whether a text chunk's data are compressed: zTXt always, iTXt when the flag after its
// keyword (at most 79 bytes and a NUL) says so.
inline bool PngTextIsCompressed(const BYTE* type, const BYTE* data, UINT len)
{
    if (memcmp(type, "zTXt", 4) == 0)
        return true;
    if (memcmp(type, "iTXt", 4) != 0)
        return false;
    const BYTE* nul = (const BYTE*)memchr(data, 0, len < 80 ? len : 80);
    return nul && nul + 1 < data + len && nul[1] != 0;
}

inline BOOL CheckPngChunks(const void* data, UINT size)
{
    static const BYTE kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const BYTE* p = (const BYTE*)data;
    if (!p || size < 8 + 12 + 13 || memcmp(p, kSignature, 8) != 0)
        return FALSE;
    UINT pos = 8;
    bool first = true;
    UINT textChunks = 0, textBytes = 0, packedBytes = 0; // checked as they grow: none wraps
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
        if (memcmp(type, "tEXt", 4) == 0 || memcmp(type, "zTXt", 4) == 0 ||
            memcmp(type, "iTXt", 4) == 0)
        {
            textBytes += len;
            if (PngTextIsCompressed(type, type + 4, len))
                packedBytes += len;
            if (++textChunks > kPngTextChunkBudget || textBytes > kPngTextByteBudget ||
                packedBytes > kPngPackedTextByteBudget)
                return FALSE;
        }
        pos += 12 + len;
    }
    return FALSE; // the data end before IEND
}
