/*
 * Digests data handed over in any number of pieces by passing everything through one 64-byte
 * buffer, with Md5Buffer wrapping construction, Update and Final into a single call.
 */
#include "core/data/MD5Ctx.h"
#include "core/data/MD5Block.h"

#include <string.h>

CMD5Ctx::CMD5Ctx()
{
    memset(m_buffer, 0, sizeof(m_buffer));
    m_count[0] = m_count[1] = 0;
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
}

CMD5Ctx::~CMD5Ctx()
{
}

void CMD5Ctx::Update(const void* data, UINT length)
{
    const BYTE* in = (const BYTE*)data;
    UINT used = (m_count[0] >> 3) & 0x3F;
    UINT32 low = m_count[0] + ((UINT32)length << 3);
    // The sum wrapped, so the carry goes into the high word.
    if (low < m_count[0])
        m_count[1]++;
    m_count[0] = low;
    m_count[1] += (UINT32)length >> 29;

    while (length > 0)
    {
        UINT take = 64 - used;
        if (take > length)
            take = length;
        memcpy(m_buffer + used, in, take);
        used += take;
        in += take;
        length -= take;
        if (used == 64)
        {
            MD5Transform(m_state, m_buffer);
            used = 0;
        }
    }
}

void CMD5Ctx::Final(BYTE digest[16])
{
    // The bit count is taken before the padding goes through Update, which would change it.
    // Padding also alters the state, so an object serves one message.
    UINT32 count[2] = {m_count[0], m_count[1]};
    BYTE bits[8];
    for (int i = 0; i < 8; ++i)
        bits[i] = (BYTE)(count[i / 4] >> (8 * (i % 4)));
    static const BYTE pad[64] = {0x80};
    UINT used = (m_count[0] >> 3) & 0x3F;
    // 10 pending bytes get 46 of padding, 56 get 64.
    Update(pad, used < 56 ? 56 - used : 120 - used);
    Update(bits, 8);
    for (int i = 0; i < 16; ++i)
        digest[i] = (BYTE)(m_state[i / 4] >> (8 * (i % 4)));
}

void Md5Buffer(BYTE digest[16], const void* data, UINT length)
{
    CMD5Ctx ctx;
    ctx.Update(data, length);
    ctx.Final(digest);
}

void Md5Digest(BYTE digest[16], const void* data, UINT length)
{
    Md5Buffer(digest, data, length);
}
