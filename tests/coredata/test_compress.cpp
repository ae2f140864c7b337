/*
 * Checks the compression wrappers, the growable byte buffer and the piece helpers against fixed
 * expectations. Compression is tried at three levels: the free Zip functions after
 * LoadCompressDll, a CCompressDll tied to one folder, and CompressBuffer with UncompressBuffer,
 * whose blocks start with the original size. Text makes the input and U32At reads that size back.
 * Blocks returned by the buffer and piece helpers are released here with free, so those helpers
 * must allocate with the malloc family.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string>
#include <vector>

#include "core/data/ByteBuffer.h"
#include "core/data/BytePieces.h"
#include "core/data/CompressDll.h"
#include "core/data/HMFileUtil.h"
#include "TempDir.h"

namespace
{

// The pattern is 20 characters long, so index 20 starts again at 't'. The repetition lets even 101
// bytes shrink by more than the four-byte size header costs.
std::vector<BYTE> Text(size_t n)
{
    std::vector<BYTE> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = "the quick brown fox "[i % 20];
    return v;
}

// Little-endian: 88 13 00 00 gives 0x1388, or 5000. The top byte is cast before its shift because
// a value of 0x80 or more would reach the sign bit of an int.
UINT32 U32At(const BYTE* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | ((UINT32)p[3] << 24);
}

} // namespace

TEST(CompressDll, LoadsFromTheProgramFolder)
{
    EXPECT_TRUE(LoadCompressDll());
    BYTE out[64];
    std::vector<BYTE> in = Text(200);
    UINT32 n = ZipCompress(out, sizeof(out), &in[0], (UINT32)in.size(), 9);
    ASSERT_GT(n, 0u);
    BYTE back[200];
    // The destination fits exactly; the return value is the number of bytes written, with 0 for
    // failure.
    EXPECT_EQ(200u, ZipUncompress(back, sizeof(back), out, n));
    EXPECT_EQ(0, memcmp(back, &in[0], 200));
    // A destination too small is a failure, not an overrun.
    EXPECT_EQ(0u, ZipUncompress(back, 199, out, n));
}

TEST(CompressDll, MissingLibraryIsLookedForOnce)
{
    TempDir dir;
    CCompressDll dll(dir.Path().c_str());
    BYTE buf[16];
    EXPECT_FALSE(dll.Load());
    // Compress on a loader without its library reports 0, the same result as a failed compression.
    EXPECT_EQ(0u, dll.Compress(buf, sizeof(buf), "abc", 3, -1));

    // The library appearing later changes nothing for this loader.
    char exeDir[MAX_PATH];
    GetModuleDir(exeDir);
    // The real library is copied in, so a second attempt would succeed if the loader made one; the
    // FALSE below proves the first failure is remembered.
    std::string src = std::string(exeDir) + "\\DIVededaze.dll";
    ASSERT_TRUE(CopyFileA(src.c_str(), (dir / "DIVededaze.dll").c_str(), FALSE));
    EXPECT_FALSE(dll.Load());
    EXPECT_TRUE(dll.HasFailed());

    // A fresh loader of that folder finds it.
    CCompressDll other(dir.Path().c_str());
    EXPECT_TRUE(other.Load());
}

TEST(CompressDll, StoredFormRoundTrip)
{
    struct Case
    {
        size_t size;
        int level;
        // Bytes left free in front of the stored form; the size header then starts at stored +
        // reserve.
        UINT32 reserve;
        bool compressed;
    };
    const Case cases[] = {
        {100, -1, 0, false}, // at most 100 bytes: never compressed
        {101, -1, 0, true},   {5000, 9, 0, true},
        {5000, -1, 1, true},  // one byte left free for the caller
        {5000, -2, 0, false}, // no compression wanted
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.size << " level " << c.level);
        std::vector<BYTE> in = Text(c.size);
        UINT32 size = (UINT32)in.size();
        // size goes in as the input length and comes back as the stored length. When nothing is
        // compressed the result is null and size stays as it was, so the caller can go on with the
        // plain bytes.
        BYTE* stored = CompressBuffer(&in[0], &size, c.level, c.reserve);
        if (!c.compressed)
        {
            EXPECT_EQ(nullptr, stored);
            EXPECT_EQ(c.size, size);
            continue;
        }
        ASSERT_NE(nullptr, stored);
        EXPECT_EQ(c.size, U32At(stored + c.reserve));
        EXPECT_LT(size, c.size);
        // The pointer skips the reserved bytes, while size is passed on just as CompressBuffer
        // left it.
        BYTE* back = UncompressBuffer(stored + c.reserve, &size);
        ASSERT_NE(nullptr, back);
        EXPECT_EQ(c.size, size);
        EXPECT_EQ(0, memcmp(back, &in[0], c.size));
        free(back);
        free(stored);
    }
}

TEST(CompressDll, DamagedStoredFormIsRefused)
{
    std::vector<BYTE> in = Text(3000);
    UINT32 size = (UINT32)in.size();
    BYTE* stored = CompressBuffer(&in[0], &size, -1, 0);
    ASSERT_NE(nullptr, stored);
    // An intact copy; each case below damages its own duplicate, so no case inherits the damage of
    // another.
    std::vector<BYTE> good(stored, stored + size);
    free(stored);

    struct Case
    {
        const char* what;
        UINT32 header; // 0: keep
        UINT32 length; // bytes handed over
        // Upper limit for the expanded size; 2999 is one byte too few for the 3000-byte text.
        UINT32 cap;
    };
    const Case cases[] = {
        {"shorter than its header", 0, 3, kDefaultMaxExpanded},
        {"header only", 0, 4, kDefaultMaxExpanded},
        {"header says less", 2999, size, kDefaultMaxExpanded},
        {"header says 0", 0xFFFFFFFF, size, kDefaultMaxExpanded},
        {"header beyond the cap", 0x7FFFFFFF, size, kDefaultMaxExpanded},
        {"expansion beyond a given cap", 0, size, 2999},
        {"stream cut short", 0, size - 5, kDefaultMaxExpanded},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> bad = good;
        if (c.header)
        {
            // 0 in the table already means "keep", so 0xFFFFFFFF stands for a header that is
            // really zero.
            UINT32 h = c.header == 0xFFFFFFFF ? 0 : c.header;
            memcpy(&bad[0], &h, 4);
        }
        UINT32 n = c.length;
        BYTE* out = UncompressBuffer(&bad[0], &n, c.cap);
        EXPECT_EQ(nullptr, out);
        // Normally frees null, which does nothing; if the expectation above fails, the block is
        // still released.
        free(out);
    }

    // A header that names more than the stream holds: the expansion is kept at its own length.
    std::vector<BYTE> more = good;
    // One more than the real 3000 is accepted, whereas 2999 above is refused.
    UINT32 h = 3001;
    memcpy(&more[0], &h, 4);
    UINT32 n = size;
    BYTE* out = UncompressBuffer(&more[0], &n, kDefaultMaxExpanded);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(3000u, n);
    EXPECT_EQ(0, memcmp(out, &in[0], 3000));
    free(out);
}

TEST(ByteBuffer, AppendReadAndKeepLimit)
{
    CByteBuffer buf;
    EXPECT_TRUE(buf.Append("hello", 5));
    EXPECT_TRUE(buf.AppendText(NULL, 0)); // a single NUL
    EXPECT_EQ(6u, buf.GetSize());
    // The first append reserves its 5 bytes plus 256 spare, so the NUL fits without another
    // allocation.
    EXPECT_EQ(5u + 256u, buf.GetCapacity());

    char out[8] = {};
    // Asking for 7 of 6 bytes fails and consumes nothing: the next read still starts at "he".
    EXPECT_FALSE(buf.Read(out, 7));
    EXPECT_TRUE(buf.Read(out, 2));
    EXPECT_EQ(0, memcmp(out, "he", 2));
    EXPECT_EQ(4u, buf.GetSize());
    EXPECT_EQ(0, memcmp(buf.GetData(), "llo\0", 4));

    // Without a keep limit, reading everything keeps the block for reuse...
    EXPECT_TRUE(buf.Read(out, 4));
    EXPECT_EQ(0u, buf.GetSize());
    EXPECT_NE(nullptr, buf.GetData());
    // ...with one at or below the capacity, it is freed.
    buf.SetGrowth(16, 20);
    EXPECT_TRUE(buf.Append("abc", 3));
    EXPECT_TRUE(buf.Read(out, 3));
    EXPECT_EQ(nullptr, buf.GetData());
    EXPECT_EQ(0u, buf.GetCapacity());

    EXPECT_TRUE(buf.Append("xyz", 3));
    // Detach hands the block over to the caller and leaves the buffer empty.
    BYTE* block = buf.Detach();
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0, memcmp(block, "xyz", 3));
    EXPECT_EQ(0u, buf.GetSize());
    EXPECT_EQ(nullptr, buf.GetData());
    free(block);
}

TEST(BytePieces, AppendConcatCopyAndFields)
{
    BYTE* block = NULL;
    UINT32 length = 0, capacity = 0;
    EXPECT_TRUE(AppendPiece(&block, &length, &capacity, "", 0, 8));
    EXPECT_EQ(nullptr, block);
    // Length -1 takes the text with its NUL, so "ab" counts 3, and the last argument adds 8 spare
    // bytes to the capacity.
    EXPECT_TRUE(AppendPiece(&block, &length, &capacity, "ab", -1, 8));
    EXPECT_EQ(3u, length);
    EXPECT_EQ(3u + 8u, capacity);
    EXPECT_TRUE(AppendTwoPieces(&block, &length, &capacity, "cd", 2, "efgh", 4, 8));
    // 9 bytes are in use and 1 + 1 + 1 + 2 are added, giving 14; that is beyond the capacity of
    // 11, so the block has to grow.
    EXPECT_TRUE(AppendFourPieces(&block, &length, &capacity, "1", 1, "2", 1, "3", 1, "4", -1, 0));
    ASSERT_EQ(14u, length);
    EXPECT_EQ(0, memcmp(block, "ab\0cdefgh1234\0", 14));
    free(block);

    // The first slot receives the total, then come length and pointer pairs up to a 0 length. Here
    // 3 bytes of "abc" and 3 of "de" with its NUL make 6.
    UINT_PTR list[] = {0, 3, (UINT_PTR) "abc", (UINT_PTR)-1, (UINT_PTR) "de", 0};
    BYTE* joined = ConcatPieces(list);
    ASSERT_NE(nullptr, joined);
    EXPECT_EQ(6u, list[0]);
    EXPECT_EQ(0, memcmp(joined, "abcde\0", 6));
    free(joined);

    char dst[16];
    // A negative length other than -1 also means text with its NUL: 2 + 4 + 1 = 7.
    EXPECT_EQ(7u, CopyPieces(dst, 2, "xy", -5, "zzz", 1, "!", 0));
    EXPECT_EQ(0, memcmp(dst, "xyzzz\0!", 7));

    const char fields[] = "name\0-42\0";
    char text[4];
    // Only "na" is stored, but the returned pointer is past the whole field, so the next read
    // finds "-42".
    const char* p = ReadTextField(fields, text, sizeof(text));
    EXPECT_STREQ("na", text); // at most size - 2 characters
    int value = 0;
    p = ReadIntField(p, &value);
    EXPECT_EQ(-42, value);
    EXPECT_EQ(fields + sizeof(fields) - 1, p);
    EXPECT_EQ(nullptr, ReadTextField(fields, text, 0));

    const BYTE raw[] = {0x78, 0x56, 0x34, 0x12};
    UINT32 u = 0;
    EXPECT_EQ(raw + 4, ReadU32Field(raw, &u));
    EXPECT_EQ(0x12345678u, u);
}
