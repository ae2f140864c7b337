// RC6 block cipher (32-bit words, 20 rounds, 44 round keys) as used by the enciphered ini
// form: whole 16-byte blocks each enciphered alone, the bytes after the last whole block
// XORed with one mask byte.
#pragma once

#include <windows.h>

class CRc6Cipher
{
public:
    enum
    {
        kBlockSize = 16,
        kRounds = 20,
        kRoundKeys = 2 * kRounds + 4,
        kMinKeyBytes = 4,
        kMaxKeyWords = 8
    };

    CRc6Cipher();
    virtual ~CRc6Cipher();

    // Expands a key of `bits` bits: floor(bits / 32) little-endian words taken whole from the
    // key bytes (1 to 8 words). Other lengths are refused (0) and leave the cipher as it was.
    BOOL SetKey(const void* key, UINT bits);
    BOOL IsKeySet() const { return m_bKeySet; }

    // In place over whole blocks and the masked tail; return the length. Without a key they
    // first set the built-in key.
    int Encrypt(void* buffer, int length);
    int Decrypt(void* buffer, int length);

    void EncryptBlock(BYTE block[16]) const;
    void DecryptBlock(BYTE block[16]) const;

    // Settings whose defaults are the built-in values, so existing files still open.
    static void SetTailMask(BYTE mask);
    static BYTE GetTailMask();
    static const BYTE kDefaultTailMask;
    // The built-in key text (40 printable characters; its first 20 bytes are the key).
    static BOOL SetBuiltInKeyText(const char* text);
    static const char* GetBuiltInKeyText();
    static const char* const kDefaultBuiltInKeyText;

private:
    void ApplyTailMask(BYTE* tail, int n) const;
    BOOL EnsureKey();

    UINT32 m_roundKeys[kRoundKeys];
    BOOL m_bKeySet;
};

// Standard CRC-32 table step (reflected polynomial 0xEDB88320) from crc, without the
// customary inversion before or after.
UINT32 Crc32Update(const void* data, UINT length, UINT32 crc);

// "HOLLOWMERE_CRYPTDATA"
const char* GetCryptMarker();
