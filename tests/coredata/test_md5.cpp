/*
 * Checks the MD5 entry points (the CMD5 object, Md5Buffer, the MD5_CTX functions, CMD5Ctx and the
 * file functions) against published digests and against each other. Contexts are fed in pieces,
 * since their buffering between calls is where a one-shot test sees nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/data/MD5.h"
#include "core/data/MD5Ctx.h"
#include "TempDir.h"

namespace
{

std::string Hex(const BYTE d[16])
{
    // 32 digits and a terminator; each sprintf overwrites the NUL left by the one before.
    char out[33];
    for (int i = 0; i < 16; ++i)
        sprintf(out + 2 * i, "%02x", d[i]);
    return out;
}

struct Vector
{
    const char* text;
    const char* hex;
};

// RFC 1321, appendix A.5.
const Vector kVectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

} // namespace

TEST(MD5, PublishedVectorsAgreeAcrossAllEntryPoints)
{
    for (const Vector& v : kVectors)
    {
        SCOPED_TRACE(v.text);
        CMD5 md5(v.text);
        // Stops here on a null pointer, which the string comparison should not be given.
        ASSERT_NE(md5.GetHex(), nullptr);
        EXPECT_STREQ(v.hex, md5.GetHex());

        BYTE d[16];
        Md5Buffer(d, v.text, (UINT)strlen(v.text));
        EXPECT_EQ(v.hex, Hex(d));

        // Fed in uneven pieces, both contexts give the same digest.
        MD5_CTX ctx;
        MD5Init(&ctx);
        CMD5Ctx obj;
        size_t len = strlen(v.text);
        // The pieces are 1, 4, 13, 40 and then up to 60 bytes, so the 80-byte text arrives as 1,
        // 4, 13, 40 and 22 and the last piece crosses the 64-byte block boundary. The empty text
        // gets no Update call at all.
        for (size_t at = 0, step = 1; at < len; at += step, step = step * 3 % 61 + 1)
        {
            size_t n = std::min(step, len - at);
            MD5Update(&ctx, v.text + at, (UINT)n);
            obj.Update(v.text + at, (UINT)n);
        }
        MD5Final(d, &ctx);
        EXPECT_EQ(v.hex, Hex(d));
        obj.Final(d);
        EXPECT_EQ(v.hex, Hex(d));
    }
}

TEST(MD5, ObjectWithoutTextHasNoDigest)
{
    CMD5 md5;
    EXPECT_EQ(nullptr, md5.GetHex());
    EXPECT_TRUE(md5.SetText("abc"));
    EXPECT_STREQ("900150983cd24fb0d6963f7d28e17f72", md5.GetHex());
    EXPECT_TRUE(md5.SetText(NULL)); // no text: the empty text's digest, no crash
    EXPECT_STREQ("d41d8cd98f00b204e9800998ecf8427e", md5.GetHex());
}

TEST(MD5, FinalWipesTheContext)
{
    MD5_CTX ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, "abc", 3);
    BYTE d[16];
    MD5Final(d, &ctx);
    MD5_CTX zero;
    memset(&zero, 0, sizeof(zero));
    // Compares the whole structure, so state, counters and buffered input must all be zero.
    EXPECT_EQ(0, memcmp(&zero, &ctx, sizeof(ctx)));
}

TEST(MD5, Files)
{
    TempDir dir;
    ASSERT_TRUE(WriteAll(dir / "abc.txt", "abc"));
    char hex[33] = "untouched";
    EXPECT_EQ(0, MD5FileHex((dir / "abc.txt").c_str(), hex));
    // The file function writes capital hex digits, unlike CMD5.
    EXPECT_STREQ("900150983CD24FB0D6963F7D28E17F72", hex);

    // Larger than the 1,024-byte read pieces, and not a multiple of them.
    std::string big(5000, 'x');
    // 5000 bytes make four full pieces and a last one of 904.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = (char)(i * 7 + 1);
    ASSERT_TRUE(WriteAll(dir / "big.bin", big));
    BYTE d[16], want[16];
    EXPECT_EQ(0, MD5File((dir / "big.bin").c_str(), d));
    Md5Buffer(want, big.data(), (UINT)big.size());
    EXPECT_EQ(0, memcmp(d, want, 16));

    BYTE untouched[16];
    memset(untouched, 0xAB, 16);
    memcpy(d, untouched, 16);
    // On failure the binary form leaves the caller's digest as it was, whereas the hex form
    // empties the string.
    EXPECT_EQ(-1, MD5File((dir / "missing.txt").c_str(), d));
    EXPECT_EQ(0, memcmp(d, untouched, 16));
    EXPECT_EQ(-1, MD5FileHex((dir / "missing.txt").c_str(), hex));
    EXPECT_STREQ("", hex);
}
