/*
 * Turns a table of 27 to 100 numbers into a decimal key and DES round keys, then enciphers or
 * deciphers buffers with them. GenerateKeyTable and ReadKeyTable both end in SetKeyTable, which
 * stores the table and lets DeriveKey fill the schedules and choose single or triple mode. Crypt
 * then sends the buffer through Block, one 8-byte block at a time. AppendKeyTable and GetKeyTable
 * hand the stored table out again, so that the other side can derive the same key. Set a table
 * before calling Crypt, because it uses whatever schedules the object holds.
 */
#include "net/HMDesCipher.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <x86intrin.h>

#include "net/MessageHeader.h"

namespace
{

// Entries are 1-based bit numbers as GetBit takes them. FP undoes IP: IP[0] is 58, so input bit 58
// moves to place 1, and FP[57] is 1, which brings it back to place 58.
const BYTE IP[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                     62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                     57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                     61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
const BYTE FP[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                     38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                     36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                     34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
// Multiples of 8 are left out, so one bit of each key byte is ignored. With
// least-significant-first numbering that is the top bit, which is 0 in the ASCII digits of the
// key.
const BYTE PC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                      35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                      46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
const BYTE PC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                      26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                      51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// The shifts add up to 28, the length of one key half, so each half is back at its start after
// round 16.
const BYTE SHIFTS[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
const BYTE E[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                    12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                    22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
const BYTE P[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
const BYTE S[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4, 9,  7,  2, 13, 12, 0,  5,  10, 3,  13, 4,  7, 15, 2,
     8,  14, 12, 0,  1,  10, 6,  9, 11, 5,  0, 14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,
     9,  3,  2,  15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0,  8,  13, 3, 12, 9,  7, 5,  10, 6,  1,  13, 0,  11, 7,  4, 9,
     1, 10, 14, 3,  5,  12, 2,  15, 8, 6,  1,  4, 11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
     0, 5,  9,  2,  6,  11, 13, 8,  1, 4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2, 8,  4, 6, 15, 11, 1,  10, 9,  3, 14, 5,  0,  12, 7,  1,  15, 13, 8, 10, 3,
     7,  4, 12, 5, 6, 11, 0,  14, 9,  2,  7, 11, 4,  1,  9,  12, 14, 2,  0,  6, 10, 13,
     15, 3, 5,  8, 2, 1,  14, 7,  4,  10, 8, 13, 15, 12, 9,  0,  3,  5,  6,  11}};

// Bit n (1-based) of a block: bit (n-1) mod 8, least significant first, of byte (n-1) div 8.
inline BYTE GetBit(const BYTE* data, int n)
{
    // For n = 58 this reads bit 1 of byte 7: 57 >> 3 is 7 and 57 & 7 is 1.
    return (data[(n - 1) >> 3] >> ((n - 1) & 7)) & 1;
}

inline int Mod(int x, int m)
{
    // C++ remainders take the sign of x, so a negative one is moved up to stay a valid index:
    // Mod(-3, 10) is 7. m must be positive.
    int r = x % m;
    return r < 0 ? r + m : r;
}

} // namespace

CLcgRandom::CLcgRandom()
{
    m_state = (DWORD)time(NULL) * GetTickCount() * (DWORD)__rdtsc();
}

int CLcgRandom::Next()
{
    // The state wraps at 32 bits, and the result is taken from its upper half. From state 0 the
    // first two results are 0 and 346.
    m_state = m_state * 22695477u + 1u;
    return (int)((m_state >> 16) & 0x7FFF);
}

CHMDesCipher::CHMDesCipher() : m_nCount(0), m_bTriple(false), m_bHasKey(false)
{
    memset(m_Table, 0, sizeof(m_Table));
    memset(m_Sched1, 0, sizeof(m_Sched1));
    memset(m_Sched2, 0, sizeof(m_Sched2));
    memset(m_Work, 0, sizeof(m_Work));
    memset(m_szKey, 0, sizeof(m_szKey));
    InitializeCriticalSection(&m_cs);
}

CHMDesCipher::~CHMDesCipher()
{
    DeleteCriticalSection(&m_cs);
}

// Folds the eight lowest digits of d into one number, with the seven lowest digits of a choosing
// the operations, both read from the right. Mix(12, 345) starts at 5, multiplies by 4 to get 20,
// subtracts 3 to get 17, and then adds zeros.
int CHMDesCipher::Mix(int a, int d)
{
    int acc = d % 10;
    for (int i = 0; i < 7; ++i)
    {
        d /= 10;
        int sel = a % 10;
        int y = d % 10;
        switch (sel % 4)
        {
        case 0: acc = acc + y; break;
        case 1: acc = acc - y; break;
        case 2: acc = acc * y; break;
        // A zero digit leaves the accumulator alone instead of dividing by zero.
        case 3: acc = y ? acc / y : acc; break;
        default: acc = 0; break; // negative selectors
        }
        a /= 10;
    }
    return acc;
}

bool CHMDesCipher::SetKeyTable(const int* numbers, int count)
{
    if (numbers == NULL || count < 27 || count > 100)
        return false;
    memset(m_Table, 0, sizeof(m_Table));
    memcpy(m_Table, numbers, count * sizeof(int));
    m_nCount = count;
    return DeriveKey();
}

// The table is laid out as the operation selector in T[0], the key length in T[1], k starting
// values, and then the pool R of the remaining M numbers.
bool CHMDesCipher::DeriveKey()
{
    const int* T = m_Table;
    const int N = m_nCount;
    const int a = T[0];
    int k = T[1];
    // The length is tested before it is capped: with 27 numbers, 24 passes and becomes 16, while
    // 25 is refused. The cap keeps D in bounds and leaves at least 27 - 16 - 2 = 9 numbers in R,
    // so Mod never gets a zero divisor.
    if (k <= 1 || k >= N - 2)
        return false;
    if (k > 16)
        k = 16;
    // The mixing operation works out its accumulator, but the derivation takes 0 from it, as
    // the game servers derive the same key.
    auto F = [&](int d)
    {
        (void)Mix(a, d);
        return 0;
    };

    int D[16] = {0};
    for (int i = 0; i < k; ++i)
        D[i] = T[2 + i];
    const int M = N - k - 2;
    const int* R = T + k + 2;
    for (int i = 0; i < k; ++i)
        D[i] = R[Mod(F(D[i]), M)];
    int p = 1;
    for (int j = 0; j < k; ++j)
    {
        p *= 10;
        if (p == 100000000)
            p = 10;
        D[j] = R[Mod(D[k - 1 - j], M)];
        D[j] = (F(D[k - 1 - j]) % (10 * p)) / p;
    }
    for (int c = 0; c < k; ++c)
    {
        int s = D[c];
        int t = Mod((s + 1) * c + 1, k);
        if (t != c)
        {
            int x = D[c];
            D[c] = D[t];
            D[t] = x;
        }
    }
    char text[17];
    for (int i = 0; i < 16; ++i)
        text[i] = (char)('0' + Mod(D[i], 10));
    text[16] = 0;
    // Clearing first pads a short key with zero bytes and keeps GetKeyText terminated, since k is
    // at most 16 and the buffer holds 17.
    memset(m_szKey, 0, sizeof(m_szKey));
    memcpy(m_szKey, text, k);

    MakeSchedule((const BYTE*)m_szKey, m_Sched1);
    // A 12-digit key gives the first schedule 8 digits, and the second 4 digits followed by four
    // zero bytes.
    if (k > 8)
    {
        MakeSchedule((const BYTE*)m_szKey + 8, m_Sched2);
        m_bTriple = true;
    }
    else
    {
        m_bTriple = false;
    }
    m_bHasKey = true;
    return true;
}

// Expands 8 key bytes into 16 round keys, stored as one bit per byte so that Block can XOR them
// without unpacking. The two 28-bit halves rotate left separately and keep their position from one
// round to the next.
void CHMDesCipher::MakeSchedule(const BYTE key[8], BYTE schedule[16][48])
{
    BYTE cd[56];
    for (int i = 0; i < 56; ++i)
        cd[i] = GetBit(key, PC1[i]);
    for (int round = 0; round < 16; ++round)
    {
        for (int s = 0; s < SHIFTS[round]; ++s)
        {
            BYTE c0 = cd[0], d0 = cd[28];
            memmove(cd, cd + 1, 27);
            cd[27] = c0;
            memmove(cd + 28, cd + 29, 27);
            cd[55] = d0;
        }
        for (int i = 0; i < 48; ++i)
            schedule[round][i] = cd[PC2[i] - 1];
    }
}

// Enciphers or deciphers 8 bytes in place. The rounds are the same both ways; only the order of
// the round keys is reversed. All scratch bits live in m_Work, so two calls on one object must not
// overlap in time.
void CHMDesCipher::Block(BYTE* data, const BYTE schedule[16][48], bool decrypt)
{
    BYTE* lr = m_Work;        // 64 bits after the initial permutation
    BYTE* er = m_Work + 64;   // 48 expanded bits
    BYTE* f = m_Work + 112;   // 32 S-box output bits
    BYTE* tmp = m_Work + 144; // 32 bits
    for (int i = 0; i < 64; ++i)
        lr[i] = GetBit(data, IP[i]);
    BYTE* L = lr;
    BYTE* R = lr + 32;
    for (int round = 0; round < 16; ++round)
    {
        const BYTE* K = schedule[decrypt ? 15 - round : round];
        for (int i = 0; i < 48; ++i)
            er[i] = R[E[i] - 1] ^ K[i];
        for (int s = 0; s < 8; ++s)
        {
            // The outer two bits choose the row and the inner four the column. Bits 1 0 1 1 0 1 in
            // the first box give row 3, column 6, so entry 54, which is 1 and is stored as 1 0 0
            // 0.
            const BYTE* b = er + 6 * s;
            int row = b[0] * 2 + b[5];
            int col = b[1] * 8 + b[2] * 4 + b[3] * 2 + b[4];
            int v = S[s][row * 16 + col];
            for (int j = 0; j < 4; ++j)
                f[4 * s + j] = (v >> j) & 1; // least significant bit first
        }
        for (int i = 0; i < 32; ++i)
            tmp[i] = L[i] ^ f[P[i] - 1];
        memcpy(L, R, 32);
        memcpy(R, tmp, 32);
    }
    // Pre-output is R16 L16.
    BYTE pre[64];
    // The last round also swapped the halves. Putting R first undoes that swap, and without it the
    // reversed key order would not decipher.
    memcpy(pre, R, 32);
    memcpy(pre + 32, L, 32);
    BYTE out[8] = {0};
    for (int i = 0; i < 64; ++i)
        out[i >> 3] |= (BYTE)(pre[FP[i] - 1] << (i & 7));
    memcpy(data, out, 8);
}

// Works in place when out equals in, since each block passes through a local copy. Lengths under 8
// and null pointers return false with nothing written.
bool CHMDesCipher::Crypt(BYTE* out, const BYTE* in, int length, bool decrypt, bool lock)
{
    if (length < 8 || out == NULL || in == NULL)
        return false;
    // A length of 20 gives 16 here: two blocks go through the cipher, and the last 4 bytes are
    // copied as they are.
    int whole = length & ~7;
    if (whole < length)
        memmove(out + whole, in + whole, length - whole);
    // The lock covers m_Work. Callers that pass false must keep other Crypt calls off this object
    // themselves. SetKeyTable does not take the lock, so the key must not change during a call.
    if (lock)
        EnterCriticalSection(&m_cs);
    for (int off = 0; off < whole; off += 8)
    {
        BYTE b[8];
        memcpy(b, in + off, 8);
        if (!m_bTriple)
        {
            Block(b, m_Sched1, decrypt);
        }
        else if (!decrypt)
        {
            // Encipher, decipher, encipher, with the outer steps sharing one schedule. Deciphering
            // therefore runs the opposite operations in the same schedule order.
            Block(b, m_Sched1, false);
            Block(b, m_Sched2, true);
            Block(b, m_Sched1, false);
        }
        else
        {
            Block(b, m_Sched1, true);
            Block(b, m_Sched2, false);
            Block(b, m_Sched1, true);
        }
        memcpy(out + off, b, 8);
    }
    if (lock)
        LeaveCriticalSection(&m_cs);
    return true;
}

bool CHMDesCipher::GetKeyTable(int* numbers, int* count) const
{
    if (m_nCount == 0 || numbers == NULL || count == NULL)
        return false;
    // The caller's array needs room for the stored count, which can be up to 100.
    memcpy(numbers, m_Table, m_nCount * sizeof(int));
    *count = m_nCount;
    return true;
}

bool CHMDesCipher::GenerateKeyTable(int* numbers, int count, int digits)
{
    if (count < 27 || count > 100 || digits < 1 || digits > 16 || numbers == NULL)
        return false;
    CLcgRandom rnd;
    int t[100];
    for (int i = 0; i < count; ++i)
        t[i] = rnd.NextBelow(10000) * 10000 + rnd.NextBelow(10000);
    t[1] = digits;
    memcpy(numbers, t, count * sizeof(int));
    return SetKeyTable(t, count);
}

// Copies the message and puts the table and then its count behind the body, raising the length
// field to match. A body of 50 bytes with 27 numbers grows by 112 to 162.
BYTE* CHMDesCipher::AppendKeyTable(const BYTE* message)
{
    if (m_nCount == 0 || message == NULL)
        return NULL;
    const MessageHeader* h = (const MessageHeader*)message;
    DWORD hs = MsgHeaderSize(h->id);
    DWORD extra = 4 * m_nCount + 4;
    // Keeps the whole allocation within 0x7FFFFFFF bytes, so the sums below cannot wrap.
    if (h->length > 0x7FFFFFFFu - hs - extra)
        return NULL;
    BYTE* out = (BYTE*)malloc(hs + h->length + extra);
    if (out == NULL)
        return NULL;
    memcpy(out, message, hs + h->length);
    memcpy(out + hs + h->length, m_Table, 4 * m_nCount);
    DWORD n = m_nCount;
    // The count goes last so that ReadKeyTable can find it from the end without knowing the size
    // of the original body.
    memcpy(out + hs + h->length + 4 * m_nCount, &n, 4);
    ((MessageHeader*)out)->length = h->length + extra;
    return out;
}

// Reads backwards from the end of the body: with length 162 the count is at body offset 158 and
// its 27 numbers start at 50. The caller's buffer must really hold the header and the number of
// body bytes it states.
bool CHMDesCipher::ReadKeyTable(const BYTE* message)
{
    if (message == NULL)
        return false;
    const MessageHeader* h = (const MessageHeader*)message;
    DWORD hs = MsgHeaderSize(h->id);
    if (h->length < 4)
        return false;
    DWORD n;
    memcpy(&n, message + hs + h->length - 4, 4);
    // The range test comes first, so 4 * n + 4 cannot overflow when it is compared with the body
    // length.
    if (n < 27 || n > 100 || 4 * n + 4 > h->length)
        return false;
    int t[100];
    memcpy(t, message + hs + h->length - 4 - 4 * n, 4 * n);
    return SetKeyTable(t, (int)n);
}
