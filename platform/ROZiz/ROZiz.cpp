// ROZiz.dll: the platform's compression library. compress / uncompress (destination,
// address of the destination length, source, source length) return 0 on success and write
// the produced length; the data is a zlib stream. Its test build logs every
// call (platform/StandinLog.h).
#include <windows.h>

#include "platform/StandinLog.h"
#include <stdio.h>
#include <stdlib.h>
#include <zlib.h>

static void CallLog(const char* fn, unsigned long srcLen, int result, unsigned long outLen)
{
    StandinLog("ROZiz", "%s %lu -> %d %lu", fn, srcLen, result, outLen);
}

// Compresses in a single deflate call, so dst must have room for the whole stream; *dstLen is the
// capacity on entry and becomes the produced length only on success.
extern "C" int __cdecl RozCompress(unsigned char* dst, unsigned long* dstLen,
                                   const unsigned char* src, unsigned long srcLen)
{
    // A null source is accepted with length zero and gives a valid empty stream. This return skips
    // the log.
    if (dst == NULL || dstLen == NULL || (src == NULL && srcLen))
        return Z_STREAM_ERROR;
    // Zeroing leaves zalloc and zfree null, which makes zlib use its default allocators.
    z_stream z = {};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK)
        return Z_MEM_ERROR;
    z.next_in = (Bytef*)src;
    z.avail_in = srcLen;
    z.next_out = dst;
    z.avail_out = *dstLen;
    int r = deflate(&z, Z_FINISH);
    unsigned long out = z.total_out;
    deflateEnd(&z);
    // Under Z_FINISH only Z_STREAM_END means complete; Z_OK from deflate still has output pending.
    int result = r == Z_STREAM_END ? Z_OK : Z_BUF_ERROR;
    if (result == Z_OK)
        *dstLen = out;
    CallLog("compress", srcLen, result, out);
    return result;
}

extern "C" int __cdecl RozUncompress(unsigned char* dst, unsigned long* dstLen,
                                     const unsigned char* src, unsigned long srcLen)
{
    if (dst == NULL || dstLen == NULL || (src == NULL && srcLen))
        return Z_STREAM_ERROR;
    z_stream z = {};
    if (inflateInit(&z) != Z_OK)
        return Z_MEM_ERROR;
    z.next_in = (Bytef*)src;
    z.avail_in = srcLen;
    z.next_out = dst;
    z.avail_out = *dstLen;
    int r = inflate(&z, Z_FINISH);
    unsigned long out = z.total_out;
    inflateEnd(&z);
    int result;
    // Z_BUF_ERROR is split by leftover input: a 10-byte stream cut to 6 uses up all 6 and counts
    // as bad data, while unread input means dst filled up.
    if (r == Z_STREAM_END)
        result = Z_OK;
    else if (r == Z_NEED_DICT || r == Z_DATA_ERROR || (r == Z_BUF_ERROR && z.avail_in == 0))
        result = Z_DATA_ERROR;
    else
        result = Z_BUF_ERROR;
    if (result == Z_OK)
        *dstLen = out;
    // On failure this logs the partial count, though *dstLen stays unchanged.
    CallLog("uncompress", srcLen, result, out);
    return result;
}
