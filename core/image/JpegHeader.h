// A bounded look at a JPEG's markers before any decoder sees the bytes. The system's decoders
// fail on (and, handed the same bytes again, may crash over) files whose headers do not agree
// with each other, so the whole marker structure is checked, not only the frame size:
// - one baseline, extended or progressive Huffman frame (8-bit samples, 1, 3 or 4 components,
//   sampling factors 1-4 that divide the largest, at most 10 blocks in an interleaved unit);
// - quantisation and Huffman tables well formed (counts within the segment, a Huffman code
//   space that does not overflow, DC symbols up to 15);
// - every scan after the frame, naming frame components once each, with defined tables and
//   sensible spectral parameters; every component of a sequential frame in some scan;
// - scans that add to the picture: a sequential frame scans each component once, and a
//   progressive scan takes each coefficient it covers one step further (a first scan of a
//   coefficient not yet started, or a refinement by one bit of the step before it; AC only
//   after the component's DC), with at most kJpegMaxScans scans in all. Each scan costs the
//   decoder a pass over every block of its components however few bytes it holds, so a file
//   of repeated scans would cost seconds; a file bound by these rules costs at most a few
//   times a normal file of its size;
// - the scan data reaching an end-of-image marker (a truncated file is refused);
// - no other markers than the application, comment, restart and those above.
#pragma once

#include <windows.h>

#include <string.h>

#include "core/image/PixelBudget.h"

// The most scans of one image. The usual progressive scripts make 6 to 18 scans (one to four
// components); optimising encoders rarely pass 30.
const unsigned kJpegMaxScans = 64;

namespace jpeg_check
{

inline UINT Word(const BYTE* p)
{
    return (UINT)(p[0] << 8) | p[1];
}

// A DHT segment's tables; marks the classes and ids it defines.
inline bool TakeHuffmanTables(const BYTE* p, UINT len, bool dc[4], bool ac[4])
{
    UINT at = 0;
    if (len == 0)
        return false;
    while (at < len)
    {
        if (len - at < 17)
            return false;
        BYTE tc = p[at] >> 4, th = p[at] & 15;
        if (tc > 1 || th > 3)
            return false;
        UINT total = 0, code = 0;
        for (UINT bits = 1; bits <= 16; ++bits)
        {
            UINT count = p[at + bits];
            total += count;
            code += count;
            // The codes of one length must fit in that length without being all ones.
            if (count && code >= (1u << bits))
                return false;
            code <<= 1;
        }
        if (total == 0 || total > 256 || len - at - 17 < total)
            return false;
        if (tc == 0)
        {
            for (UINT i = 0; i < total; ++i)
                if (p[at + 17 + i] > 15)
                    return false;
            dc[th] = true;
        }
        else
            ac[th] = true;
        at += 17 + total;
    }
    return true;
}

// A DQT segment's tables; marks the ids it defines.
inline bool TakeQuantTables(const BYTE* p, UINT len, bool qt[4])
{
    UINT at = 0;
    if (len == 0)
        return false;
    while (at < len)
    {
        BYTE pq = p[at] >> 4, tq = p[at] & 15;
        UINT size = pq == 0 ? 64 : pq == 1 ? 128 : 0;
        if (size == 0 || tq > 3 || len - at - 1 < size)
            return false;
        for (UINT i = 0; i < 64; ++i)
            if ((pq == 0 ? p[at + 1 + i] : Word(p + at + 1 + 2 * i)) == 0)
                return false; // a zero divisor
        qt[tq] = true;
        at += 1 + size;
    }
    return true;
}

} // namespace jpeg_check

inline BOOL CheckJpegHeader(const void* data, UINT size, UINT maxSide = 16384,
                            unsigned long long maxPixels = kImagePixelBudget)
{
    using namespace jpeg_check;
    const BYTE* p = (const BYTE*)data;
    if (!p || size < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return FALSE;
    bool qt[4] = {}, dc[4] = {}, ac[4] = {};
    bool frame = false, progressive = false;
    UINT comps = 0, maxH = 1, maxV = 1;
    BYTE ids[4] = {}, tq[4] = {}, hs[4] = {}, vs[4] = {};
    bool scanned[4] = {};
    UINT scans = 0;
    // Progressive frames: the successive-approximation bit each coefficient of each component
    // has reached (-1: not started).
    signed char reached[4][64];
    memset(reached, -1, sizeof reached);
    UINT pos = 2;
    while (pos + 2 <= size)
    {
        if (p[pos] != 0xFF)
            return FALSE;
        BYTE marker = p[pos + 1];
        if (marker == 0xFF)
        { // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xD9)
        {
            if (scans == 0)
                return FALSE; // an image without a scan
            if (!progressive)
                for (UINT i = 0; i < comps; ++i)
                    if (!scanned[i])
                        return FALSE;
            return TRUE;
        }
        if (marker >= 0xD0 && marker <= 0xD7)
        { // a restart between scans carries nothing
            pos += 2;
            continue;
        }
        if (pos + 4 > size)
            return FALSE;
        UINT len = Word(p + pos + 2);
        if (len < 2 || len > size - pos - 2)
            return FALSE;
        const BYTE* seg = p + pos + 4;
        UINT segLen = len - 2;
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)
        {
            if (frame || segLen < 6 || seg[0] != 8)
                return FALSE;
            UINT h = Word(seg + 1), w = Word(seg + 3);
            comps = seg[5];
            if (w == 0 || h == 0 || w > maxSide || h > maxSide ||
                (unsigned long long)w * h > maxPixels)
                return FALSE;
            if ((comps != 1 && comps != 3 && comps != 4) || segLen != 6 + 3 * comps)
                return FALSE;
            for (UINT i = 0; i < comps; ++i)
            {
                ids[i] = seg[6 + 3 * i];
                hs[i] = seg[7 + 3 * i] >> 4;
                vs[i] = seg[7 + 3 * i] & 15;
                tq[i] = seg[8 + 3 * i];
                if (hs[i] < 1 || hs[i] > 4 || vs[i] < 1 || vs[i] > 4 || tq[i] > 3)
                    return FALSE;
                for (UINT j = 0; j < i; ++j)
                    if (ids[j] == ids[i])
                        return FALSE;
                if (hs[i] > maxH)
                    maxH = hs[i];
                if (vs[i] > maxV)
                    maxV = vs[i];
            }
            for (UINT i = 0; i < comps; ++i)
                if (maxH % hs[i] || maxV % vs[i])
                    return FALSE;
            frame = true;
            progressive = marker == 0xC2;
        }
        else if (marker == 0xC4)
        {
            if (!TakeHuffmanTables(seg, segLen, dc, ac))
                return FALSE;
        }
        else if (marker == 0xDB)
        {
            if (!TakeQuantTables(seg, segLen, qt))
                return FALSE;
        }
        else if (marker == 0xDD)
        {
            if (segLen != 2)
                return FALSE;
        }
        else if (marker == 0xDA)
        {
            if (!frame || segLen < 1)
                return FALSE;
            UINT ns = seg[0];
            if (ns < 1 || ns > comps || segLen != 4 + 2 * ns)
                return FALSE;
            BYTE ss = seg[1 + 2 * ns], se = seg[2 + 2 * ns], ah = seg[3 + 2 * ns] >> 4,
                 al = seg[3 + 2 * ns] & 15;
            if (progressive)
            {
                if (ss > se || se > 63 || (ss == 0 && se != 0) || (ss != 0 && ns != 1) ||
                    ah > 13 || al > 13)
                    return FALSE;
            }
            else if (ss != 0 || se != 63 || ah != 0 || al != 0)
                return FALSE;
            if (progressive && ah != 0 && al + 1 != ah)
                return FALSE; // a refinement adds exactly one bit
            if (scans >= kJpegMaxScans)
                return FALSE;
            UINT blocks = 0;
            bool inScan[4] = {};
            for (UINT k = 0; k < ns; ++k)
            {
                BYTE id = seg[1 + 2 * k], td = seg[2 + 2 * k] >> 4, ta = seg[2 + 2 * k] & 15;
                UINT c = 0;
                while (c < comps && ids[c] != id)
                    ++c;
                if (c == comps || inScan[c] || td > 3 || ta > 3 || !qt[tq[c]])
                    return FALSE;
                if (!progressive && scanned[c])
                    return FALSE; // a second scan of a sequential component
                if (progressive)
                {
                    if (ss != 0 && reached[c][0] < 0)
                        return FALSE; // AC before the component's DC
                    for (UINT q = ss; q <= se; ++q)
                    {
                        if (reached[c][q] != (ah == 0 ? -1 : (int)ah))
                            return FALSE; // a repeated or out-of-order range
                        reached[c][q] = (signed char)al;
                    }
                }
                inScan[c] = true;
                scanned[c] = true;
                blocks += ns == 1 ? 1 : hs[c] * vs[c];
                // The tables the scan decodes with must be there: DC for a first DC scan,
                // AC for an AC scan or a sequential one.
                if ((!progressive || (ss == 0 && ah == 0)) && !dc[td])
                    return FALSE;
                if ((!progressive || ss != 0) && !ac[ta])
                    return FALSE;
            }
            if (blocks > 10)
                return FALSE;
            ++scans;
            // The entropy-coded data: stuffed zeros, fill bytes and restarts stay inside it;
            // any other marker ends it.
            pos += 2 + len;
            for (;;)
            {
                while (pos < size && p[pos] != 0xFF)
                    ++pos;
                if (pos + 1 >= size)
                    return FALSE; // the data end inside the scan: truncated
                BYTE next = p[pos + 1];
                if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
                    pos += 2;
                else if (next == 0xFF)
                    ++pos;
                else
                    break;
            }
            continue;
        }
        else if (!((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE))
        {
            // Another frame kind (lossless, hierarchical, arithmetic), a second start of
            // image, a line count or a reserved marker: not for these decoders.
            return FALSE;
        }
        pos += 2 + len;
    }
    return FALSE; // no end of image
}
