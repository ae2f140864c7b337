// A bounded look at a JPEG's markers: the frame size must be found before the scan and be
// sensible, so that outside data never reach a decoder with sizes it cannot hold.
#pragma once

#include <windows.h>

#include "core/image/PixelBudget.h"

inline BOOL CheckJpegHeader(const void* data, UINT size, UINT maxSide = 16384,
                            unsigned long long maxPixels = kImagePixelBudget)
{
    const BYTE* p = (const BYTE*)data;
    if (!p || size < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return FALSE;
    UINT pos = 2;
    while (pos + 4 <= size)
    {
        if (p[pos] != 0xFF)
            return FALSE;
        BYTE marker = p[pos + 1];
        if (marker == 0xFF)
        { // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
        {
            pos += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return FALSE; // end or scan before any frame header
        UINT len = (p[pos + 2] << 8) | p[pos + 3];
        if (len < 2 || len > size - pos - 2)
            return FALSE;
        bool sof = (marker >= 0xC0 && marker <= 0xCF) && marker != 0xC4 && marker != 0xC8 &&
                   marker != 0xCC;
        if (sof)
        {
            if (len < 8)
                return FALSE;
            UINT h = (p[pos + 5] << 8) | p[pos + 6], w = (p[pos + 7] << 8) | p[pos + 8];
            BYTE comps = p[pos + 9];
            if (w == 0 || h == 0 || w > maxSide || h > maxSide ||
                (unsigned long long)w * h > maxPixels)
                return FALSE;
            if (comps == 0 || comps > 4 || len < 8u + 3u * comps)
                return FALSE;
            return TRUE;
        }
        pos += 2 + len;
    }
    return FALSE;
}
