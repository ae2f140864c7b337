/*
 * Checks the cipher class in three ways: single blocks against known ciphertexts, whole buffers
 * against an independent encipherer, and edge cases of key length and missing key. Encryption and
 * decryption overwrite the caller's buffer, so the tests keep or rebuild the plain data to compare
 * with. The last test covers the CRC helper and the marker text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/Rc6Cipher.h"
#include "RefRc6.h"

namespace
{

// Takes two digits at a time, so "0123" gives the bytes 0x01 and 0x23. An odd last digit is
// dropped and an empty text gives an empty vector. Pass hex digits only: v gets its value from a
// successful sscanf.
std::vector<BYTE> Hex(const char* hex)
{
    std::vector<BYTE> out;
    for (const char* p = hex; p[0] && p[1]; p += 2)
    {
        unsigned v;
        sscanf(p, "%2x", &v);
        out.push_back((BYTE)v);
    }
    return out;
}

struct Rc6Vector
{
    const char* key;
    const char* plain;
    const char* cipher;
};

// The test vectors published with the cipher.
const Rc6Vector kRc6Vectors[] = {
    {"00000000000000000000000000000000", "00000000000000000000000000000000",
     "8fc3a53656b1f778c129df4e9848a41e"},
    {"0123456789abcdef0112233445566778", "02132435465768798a9bacbdcedfe0f1",
     "524e192f4715c6231f51f6367ea43f18"},
    {"000000000000000000000000000000000000000000000000", "00000000000000000000000000000000",
     "6cd61bcb190b30384e8a3f168690ae82"},
    {"0123456789abcdef0112233445566778899aabbccddeeff0", "02132435465768798a9bacbdcedfe0f1",
     "688329d019e505041e52e92af95291d4"},
    {"0000000000000000000000000000000000000000000000000000000000000000",
     "00000000000000000000000000000000", "8f5fbd0510d15fa893fa3fda6e857ec2"},
    {"0123456789abcdef0112233445566778899aabbccddeeff01032547698badcfe",
     "02132435465768798a9bacbdcedfe0f1", "c8241816f0d7e48920ad16a1674e5d48"},
};

} // namespace

TEST(Rc6, PublishedVectors)
{
    for (const Rc6Vector& v : kRc6Vectors)
    {
        SCOPED_TRACE(v.key);
        std::vector<BYTE> key = Hex(v.key), block = Hex(v.plain), want = Hex(v.cipher);
        CRc6Cipher c;
        // SetKey counts in bits: the 16, 24 and 32 byte keys of the table go in as 128, 192 and
        // 256.
        ASSERT_TRUE(c.SetKey(&key[0], (UINT)key.size() * 8));
        c.EncryptBlock(&block[0]);
        EXPECT_EQ(want, block);
        c.DecryptBlock(&block[0]);
        EXPECT_EQ(Hex(v.plain), block);
    }
}

TEST(Rc6, BlocksAndMaskedTail)
{
    const std::string key = "KESTRAVO";
    struct Case
    {
        // The number of whole 16-byte blocks: 47 bytes hold 2, which leaves a tail of 15 bytes
        // from offset 32.
        size_t length, blocks;
    };
    const Case cases[] = {{20, 1}, {15, 0}, {16, 1}, {47, 2}, {1, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        std::string text(c.length, 0);
        for (size_t i = 0; i < c.length; ++i)
            text[i] = (char)('a' + i % 26);
        std::string buf = text;
        CRc6Cipher cipher;
        ASSERT_TRUE(cipher.SetKey(key.data(), 64));
        EXPECT_EQ((int)c.length, cipher.Encrypt(&buf[0], (int)buf.size()));
        // Same bytes as the independent encipherer, magic aside.
        EXPECT_EQ(ref_rc6::EncipherFile(text, key).substr(4), buf);
        // The tail is only XORed with 0xA7. With 15 bytes there is no whole block and this loop
        // checks them all; with 16 it does not run.
        for (size_t i = c.blocks * 16; i < c.length; ++i)
            EXPECT_EQ((char)(text[i] ^ 0xA7), buf[i]);
        cipher.Decrypt(&buf[0], (int)buf.size());
        EXPECT_EQ(text, buf);
    }
}

TEST(Rc6, KeyLengths)
{
    CRc6Cipher c;
    EXPECT_FALSE(c.SetKey("abc", 24)); // no whole word
    EXPECT_FALSE(c.SetKey("", 0));
    std::string big(36, 'k');
    EXPECT_FALSE(c.SetKey(big.data(), 36 * 8)); // nine words
    // The same object took the three refused keys, so a refusal must not leave it marked as keyed.
    EXPECT_FALSE(c.IsKeySet());
    EXPECT_TRUE(c.SetKey(big.data(), 35 * 8)); // eight words and three spare bytes

    // Bytes beyond the last whole word take no part.
    BYTE a[16] = {}, b[16] = {};
    CRc6Cipher ten, eight;
    // 80 bits are two whole words and two bytes, so "XY" must drop out and leave the 64-bit key.
    ASSERT_TRUE(ten.SetKey("KESTRAVOXY", 80));
    ASSERT_TRUE(eight.SetKey("KESTRAVO", 64));
    ten.EncryptBlock(a);
    eight.EncryptBlock(b);
    EXPECT_EQ(0, memcmp(a, b, 16));
}

TEST(Rc6, BuiltInKeyWhenNoneIsSet)
{
    // 32 bytes are two whole blocks, so no masked tail is involved.
    BYTE a[32], b[32];
    for (int i = 0; i < 32; ++i)
        a[i] = b[i] = (BYTE)i;
    CRc6Cipher unkeyed, keyed;
    unkeyed.Encrypt(a, 32);
    ASSERT_EQ(40u, strlen(CRc6Cipher::GetBuiltInKeyText()));
    // 160 bits take the first 20 of the 40 characters, five words.
    ASSERT_TRUE(keyed.SetKey(CRc6Cipher::GetBuiltInKeyText(), 160));
    keyed.Encrypt(b, 32);
    EXPECT_EQ(0, memcmp(a, b, 32));
    unkeyed.Decrypt(a, 32);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(i, a[i]);
}

TEST(Rc6, Crc32AndMarker)
{
    // With the customary inversions added by the caller, the standard check value.
    EXPECT_EQ(0xCBF43926u, ~Crc32Update("123456789", 9, 0xFFFFFFFFu));
    EXPECT_EQ(0u, Crc32Update("", 0, 0));
    EXPECT_STREQ("HOLLOWMERE_CRYPTDATA", GetCryptMarker());
}
