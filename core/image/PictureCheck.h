// The walks a picture's bytes pass before any decoder of the system sees them: a JPEG's
// markers and scans (JpegHeader.h), a PNG's chunks (PngChunks.h) and its declared size
// against the pixel budget. For the loaders that hand bytes to the system's picture
// decoders rather than to our codec DLLs, which walk the bytes themselves.
#pragma once

#include <windows.h>

#include <string.h>

#include "core/image/JpegHeader.h"
#include "core/image/PixelBudget.h"
#include "core/image/PngChunks.h"

// FALSE for JPEG or PNG bytes that fail their walk; other bytes are left to their loader.
inline BOOL PictureBytesPassWalks(const void* data, UINT size)
{
    const BYTE* p = (const BYTE*)data;
    if (!p)
        return FALSE;
    if (size >= 2 && p[0] == 0xFF && p[1] == 0xD8)
        return CheckJpegHeader(p, size);
    if (size >= 4 && p[0] == 0x89 && memcmp(p + 1, "PNG", 3) == 0)
    {
        if (!CheckPngChunks(p, size))
            return FALSE;
        // The first chunk is the 13-byte header: width and height at 16 and 20.
        UINT w = (UINT)p[16] << 24 | (UINT)p[17] << 16 | (UINT)p[18] << 8 | p[19];
        UINT h = (UINT)p[20] << 24 | (UINT)p[21] << 16 | (UINT)p[22] << 8 | p[23];
        return ImagePixelsAllowed(w, h) ? TRUE : FALSE;
    }
    return TRUE;
}
