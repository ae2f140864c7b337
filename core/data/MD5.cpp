/*
 * Computes MD5 digests incrementally, for strings and for files. A digest runs as MD5Init, then
 * MD5Update for each stretch of input, then MD5Final, with MD5_CTX carrying the chaining state,
 * the bit count and the unfinished block between calls. CMD5 runs that sequence over a string and
 * keeps the hex text; MD5File runs it over a file in 1024-byte pieces, and MD5FileHex formats its
 * result.
 */
#include "core/data/MD5.h"
#include "core/data/MD5Block.h"

#include <stdio.h>
#include <string.h>

namespace
{

inline UINT32 Rotl(UINT32 x, int n)
{
    return (x << n) | (x >> (32 - n));
}

const UINT32 kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

const int kShift[64] = {
    7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
    14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
    4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21,
};

const BYTE kPadding[64] = {0x80};

void EncodeLE(BYTE* out, const UINT32* in, int words)
{
    for (int i = 0; i < words; ++i)
    {
        out[4 * i] = (BYTE)in[i];
        out[4 * i + 1] = (BYTE)(in[i] >> 8);
        out[4 * i + 2] = (BYTE)(in[i] >> 16);
        out[4 * i + 3] = (BYTE)(in[i] >> 24);
    }
}

} // namespace

void MD5Transform(UINT32 state[4], const BYTE block[64])
{
    UINT32 x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = (UINT32)block[4 * i] | ((UINT32)block[4 * i + 1] << 8) |
               ((UINT32)block[4 * i + 2] << 16) | ((UINT32)block[4 * i + 3] << 24);

    UINT32 a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i)
    {
        UINT32 f;
        int g;
        // Each group of 16 steps visits all 16 words in its own order: the second starts with
        // words 1, 6 and 11, the third with 5, 8 and 11, the fourth with 0, 7 and 14.
        if (i < 16)
        {
            f = (b & c) | (~b & d);
            g = i;
        }
        else if (i < 32)
        {
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) & 15;
        }
        else if (i < 48)
        {
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
        }
        else
        {
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
        }
        // The old d is saved because it becomes the new a, while the sum below still needs the old
        // a and b.
        UINT32 t = d;
        d = c;
        c = b;
        b = b + Rotl(a + f + kSine[i] + x[g], kShift[i]);
        a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    SecureZeroMemory(x, sizeof(x));
}

void MD5Init(MD5_CTX* ctx)
{
    ctx->count[0] = ctx->count[1] = 0;
    ctx->state[0] = 0x67452301;
    ctx->state[1] = 0xefcdab89;
    ctx->state[2] = 0x98badcfe;
    ctx->state[3] = 0x10325476;
}

void MD5Update(MD5_CTX* ctx, const void* data, UINT length)
{
    const BYTE* in = (const BYTE*)data;
    UINT index = (ctx->count[0] >> 3) & 0x3F;
    // The count is in bits: the shift drops the top three bits of length, and length >> 29 adds
    // them to the high word. A low word smaller than what was added has wrapped.
    UINT32 bitsLow = (UINT32)length << 3;
    ctx->count[0] += bitsLow;
    if (ctx->count[0] < bitsLow)
        ctx->count[1]++;
    ctx->count[1] += (UINT32)length >> 29;

    UINT partLen = 64 - index;
    UINT i = 0;
    // With 60 bytes pending and 10 arriving, 4 complete the buffer, no full block follows, and the
    // last 6 go to the start of the buffer.
    if (length >= partLen)
    {
        memcpy(&ctx->buffer[index], in, partLen);
        MD5Transform(ctx->state, ctx->buffer);
        for (i = partLen; i + 63 < length; i += 64)
            MD5Transform(ctx->state, &in[i]);
        index = 0;
    }
    if (length > i)
        memcpy(&ctx->buffer[index], &in[i], length - i);
}

void MD5Final(BYTE digest[16], MD5_CTX* ctx)
{
    BYTE bits[8];
    // The length is encoded before padding, because MD5Update also counts the padding.
    EncodeLE(bits, ctx->count, 2);
    UINT index = (ctx->count[0] >> 3) & 0x3F;
    // Padding ends at 56 modulo 64, leaving room for the 8 length bytes: 3 pending bytes take 53,
    // while 60 take 60 and spill into another block.
    UINT padLen = (index < 56) ? (56 - index) : (120 - index);
    MD5Update(ctx, kPadding, padLen);
    MD5Update(ctx, bits, 8);
    EncodeLE(digest, ctx->state, 4);
    SecureZeroMemory(ctx, sizeof(*ctx));
}

// ---------------------------------------------------------------------------

CMD5::CMD5() : m_bValid(0), m_pText(NULL)
{
    memset(m_digest, 0, sizeof(m_digest));
    m_szHex[0] = 0;
}

CMD5::CMD5(const char* text) : CMD5()
{
    SetText(text);
}

CMD5::~CMD5()
{
}

BOOL CMD5::SetText(const char* text)
{
    // No text is digested as the empty text (reading it would crash).
    if (!text)
        text = "";
    m_pText = text;
    MD5_CTX ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, text, (UINT)strlen(text));
    MD5Final(m_digest, &ctx);
    // Each sprintf ends with a terminator that the next overwrites; the last lands at index 32,
    // filling the 33-byte array.
    for (int i = 0; i < 16; ++i)
        sprintf(m_szHex + 2 * i, "%02x", m_digest[i]);
    m_bValid = 1;
    return m_bValid;
}

const char* CMD5::GetHex() const
{
    return m_bValid ? m_szHex : NULL;
}

int MD5File(const char* path, BYTE digest[16])
{
    if (!path || !digest)
        return -1;
    FILE* f = fopen(path, "rb");
    if (!f)
        return -1;
    MD5_CTX ctx;
    MD5Init(&ctx);
    BYTE piece[1024];
    int result = 0;
    for (;;)
    {
        size_t n = fread(piece, 1, sizeof(piece), f);
        if (n > 0)
            MD5Update(&ctx, piece, (UINT)n);
        // A short read means end or error. A file of exactly 1024 bytes needs a second read, which
        // returns 0.
        if (n < sizeof(piece))
        {
            if (ferror(f))
                result = -2;
            break;
        }
    }
    fclose(f);
    BYTE out[16];
    // Finalizing even after a read error wipes the context; digest is written only on success.
    MD5Final(out, &ctx);
    if (result == 0)
        memcpy(digest, out, 16);
    return result;
}

int MD5FileHex(const char* path, char hex33[33])
{
    if (!hex33)
        return -1;
    hex33[0] = 0;
    BYTE digest[16];
    int result = MD5File(path, digest);
    if (result == 0)
        for (int i = 0; i < 16; ++i)
            sprintf(hex33 + 2 * i, "%02X", digest[i]);
    return result;
}
