/*
 * Enciphers and deciphers byte buffers in place with RC6, and supplies a CRC-32 step and a marker
 * string. SetKey expands a key into m_roundKeys; Encrypt and Decrypt then run block by block over
 * the whole 16-byte blocks and XOR the remaining bytes with a mask. An object that has no key yet
 * gets one from the built-in text on its first buffer. The mask and the replacement key text are
 * shared by the whole process, so set them before the first buffer is processed.
 */
#include "core/data/Rc6Cipher.h"

#include <string.h>

namespace
{

const UINT32 kP32 = 0xB7E15163;
const UINT32 kQ32 = 0x9E3779B9;

inline UINT32 Rotl(UINT32 x, UINT32 n)
{
    // Only the low five bits count, so the data-dependent amounts need no check by the caller. An
    // amount of 32 becomes 0 and returns x, since shifting a 32-bit value by 32 is undefined.
    n &= 31;
    return n ? (x << n) | (x >> (32 - n)) : x;
}

inline UINT32 Rotr(UINT32 x, UINT32 n)
{
    n &= 31;
    return n ? (x >> n) | (x << (32 - n)) : x;
}

inline UINT32 LoadLE(const BYTE* p)
{
    return (UINT32)p[0] | ((UINT32)p[1] << 8) | ((UINT32)p[2] << 16) | ((UINT32)p[3] << 24);
}

inline void StoreLE(BYTE* p, UINT32 v)
{
    p[0] = (BYTE)v;
    p[1] = (BYTE)(v >> 8);
    p[2] = (BYTE)(v >> 16);
    p[3] = (BYTE)(v >> 24);
}

BYTE g_tailMask = CRc6Cipher::kDefaultTailMask;
char g_builtInKey[41] = "";

} // namespace

const BYTE CRc6Cipher::kDefaultTailMask = 0xA7;
const char* const CRc6Cipher::kDefaultBuiltInKeyText = "Hollowmere-Game-Data/Cipher#Key:26091954";

static_assert(sizeof("Hollowmere-Game-Data/Cipher#Key:26091954") == 41,
              "the built-in key text has 40 characters");

void CRc6Cipher::SetTailMask(BYTE mask)
{
    g_tailMask = mask;
}

BYTE CRc6Cipher::GetTailMask()
{
    return g_tailMask;
}

BOOL CRc6Cipher::SetBuiltInKeyText(const char* text)
{
    // The exact length lets the memcpy of 41 bytes take the terminator too. A refused text leaves
    // the earlier one in force.
    if (!text || strlen(text) != 40)
        return FALSE;
    memcpy(g_builtInKey, text, 41);
    return TRUE;
}

const char* CRc6Cipher::GetBuiltInKeyText()
{
    return g_builtInKey[0] ? g_builtInKey : kDefaultBuiltInKeyText;
}

CRc6Cipher::CRc6Cipher() : m_bKeySet(FALSE)
{
    memset(m_roundKeys, 0, sizeof(m_roundKeys));
}

CRc6Cipher::~CRc6Cipher()
{
    SecureZeroMemory(m_roundKeys, sizeof(m_roundKeys));
}

BOOL CRc6Cipher::SetKey(const void* key, UINT bits)
{
    // Spare bits are dropped: 160 bits give 5 words, 100 bits give 3.
    UINT words = bits / 32;
    if (!key || words < 1 || words > kMaxKeyWords)
        return FALSE;
    UINT32 L[kMaxKeyWords];
    const BYTE* k = (const BYTE*)key;
    for (UINT i = 0; i < words; ++i)
        L[i] = LoadLE(k + 4 * i);

    UINT32 S[kRoundKeys];
    S[0] = kP32;
    for (int i = 1; i < kRoundKeys; ++i)
        S[i] = S[i - 1] + kQ32;
    UINT32 A = 0, B = 0;
    UINT i = 0, j = 0;
    // With at most 8 key words the 44 round keys are the longer array, so this comes to 132 steps,
    // three passes over S.
    UINT steps = 3 * (words > (UINT)kRoundKeys ? words : (UINT)kRoundKeys);
    for (UINT s = 0; s < steps; ++s)
    {
        A = S[i] = Rotl(S[i] + A + B, 3);
        B = L[j] = Rotl(L[j] + A + B, A + B);
        i = (i + 1) % kRoundKeys;
        j = (j + 1) % words;
    }
    memcpy(m_roundKeys, S, sizeof(S));
    SecureZeroMemory(L, sizeof(L));
    SecureZeroMemory(S, sizeof(S));
    m_bKeySet = TRUE;
    return TRUE;
}

void CRc6Cipher::EncryptBlock(BYTE block[16]) const
{
    const UINT32* S = m_roundKeys;
    UINT32 A = LoadLE(block), B = LoadLE(block + 4), C = LoadLE(block + 8), D = LoadLE(block + 12);
    B += S[0];
    D += S[1];
    for (int r = 1; r <= kRounds; ++r)
    {
        // t and u must both be taken before A and C change, because DecryptBlock recomputes them
        // from the unchanged B and D.
        UINT32 t = Rotl(B * (2 * B + 1), 5);
        UINT32 u = Rotl(D * (2 * D + 1), 5);
        A = Rotl(A ^ t, u) + S[2 * r];
        C = Rotl(C ^ u, t) + S[2 * r + 1];
        UINT32 x = A;
        A = B;
        B = C;
        C = D;
        D = x;
    }
    A += S[2 * kRounds + 2];
    C += S[2 * kRounds + 3];
    StoreLE(block, A);
    StoreLE(block + 4, B);
    StoreLE(block + 8, C);
    StoreLE(block + 12, D);
}

void CRc6Cipher::DecryptBlock(BYTE block[16]) const
{
    const UINT32* S = m_roundKeys;
    UINT32 A = LoadLE(block), B = LoadLE(block + 4), C = LoadLE(block + 8), D = LoadLE(block + 12);
    // Undoes EncryptBlock from its end: the closing additions first, then the rounds from 20 down
    // to 1, each turning the registers back before unmixing.
    C -= S[2 * kRounds + 3];
    A -= S[2 * kRounds + 2];
    for (int r = kRounds; r >= 1; --r)
    {
        UINT32 x = D;
        D = C;
        C = B;
        B = A;
        A = x;
        UINT32 u = Rotl(D * (2 * D + 1), 5);
        UINT32 t = Rotl(B * (2 * B + 1), 5);
        C = Rotr(C - S[2 * r + 1], t) ^ u;
        A = Rotr(A - S[2 * r], u) ^ t;
    }
    D -= S[1];
    B -= S[0];
    StoreLE(block, A);
    StoreLE(block + 4, B);
    StoreLE(block + 8, C);
    StoreLE(block + 12, D);
}

void CRc6Cipher::ApplyTailMask(BYTE* tail, int n) const
{
    BYTE mask = g_tailMask;
    for (int i = 0; i < n; ++i)
        tail[i] ^= mask;
}

BOOL CRc6Cipher::EnsureKey()
{
    if (m_bKeySet)
        return TRUE;
    // Takes the first 20 bytes of the text. Later changes of the text do not reach an object that
    // is already keyed.
    return SetKey(GetBuiltInKeyText(), 160);
}

int CRc6Cipher::Encrypt(void* buffer, int length)
{
    if (!buffer || length <= 0 || !EnsureKey())
        return length;
    BYTE* p = (BYTE*)buffer;
    // A length of 50 gives 48 bytes in three blocks and a masked tail of 2.
    int whole = length - length % kBlockSize;
    for (int at = 0; at < whole; at += kBlockSize)
        EncryptBlock(p + at);
    ApplyTailMask(p + whole, length - whole);
    return length;
}

int CRc6Cipher::Decrypt(void* buffer, int length)
{
    if (!buffer || length <= 0 || !EnsureKey())
        return length;
    BYTE* p = (BYTE*)buffer;
    int whole = length - length % kBlockSize;
    for (int at = 0; at < whole; at += kBlockSize)
        DecryptBlock(p + at);
    // XOR with the same mask restores the tail, so the mask must equal the one used by Encrypt.
    ApplyTailMask(p + whole, length - whole);
    return length;
}

UINT32 Crc32Update(const void* data, UINT length, UINT32 crc)
{
    static UINT32 table[256];
    static volatile LONG ready = 0;
    if (!ready)
    {
        for (UINT32 n = 0; n < 256; ++n)
        {
            UINT32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        // Raised only after the table is full, so a caller that sees the flag finds finished
        // entries.
        InterlockedExchange(&ready, 1);
    }
    const BYTE* p = (const BYTE*)data;
    for (UINT i = 0; i < length; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

const char* GetCryptMarker()
{
    return "HOLLOWMERE_CRYPTDATA";
}
