// GIF decoder: opening, extensions, LZW edge cases, interlace, delays and raw frames.
#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "core/image/GifDecoder.h"

using namespace fx;

namespace
{

// These tests feed GIF bytes, mostly built in memory by MakeGif and sometimes patched or written
// out by hand, to CGifDecoder and check what comes back. Loading gives 0 on success and 3 on
// refusal. GetNextImage then gives 1 for a frame, 0 for a failed one and 2 at the end, while
// GetNextRawFrameData gives a pointer or null. Both calls move through the frames in file order
// until Reset rewinds. The palette below holds 0xRRGGBB values, so an index maps to a colour that
// is easy to check: 1 is red, 2 green, 3 blue.
const std::vector<uint32_t> kPal4 = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

// With minSize 2 only the codes 0 to 3 are literals, which matches the four entries of kPal4. A
// larger fill would collide with the clear and end codes.
GifFrame Frame(int w, int h, uint8_t fill = 1)
{
    GifFrame f;
    f.width = w;
    f.height = h;
    f.indices.assign(w * h, fill);
    f.minSize = 2;
    return f;
}

// Owns one raw frame, so a failing ASSERT, which returns early from the test, still frees it. The
// three parts need three different releases, and the palette and pixels go first because they are
// reached through raw.
struct Decoded
{
    int result = 0;
    GifRawFrame* raw = nullptr;
    ~Decoded()
    {
        if (raw)
        {
            if (raw->palette)
                DeleteObject(raw->palette);
            free(raw->pixels);
            delete raw;
        }
    }
};

} // namespace

TEST(Gif, OpeningNeedsHeaderAndTables)
{
    CGifDecoder d;
    // The signature takes 6 bytes and the screen descriptor 7, so 12 bytes are one short.
    Bytes twelve = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0};
    EXPECT_EQ(3, d.LoadFromMem(twelve.data(), 12, TRUE));
    // FALSE tells the loader that the data has no signature and starts at the descriptor: width 4,
    // height 3, low bytes first.
    Bytes bare = {4, 0, 3, 0, 0, 0, 0}; // descriptor only, no global table
    ASSERT_EQ(0, d.LoadFromMem(bare.data(), 7, FALSE));
    UINT w, h;
    COLORREF bg;
    EXPECT_TRUE(d.GetImageSize(&w, &h, &bg));
    EXPECT_EQ(4u, w);
    EXPECT_EQ(3u, h);
    // Nothing follows the descriptor, so the first request already reports the end. Null is
    // accepted for every output.
    EXPECT_EQ(2, d.GetNextImage(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL));
    // Long enough at 13 bytes, so it is the 88a signature that gets it refused.
    Bytes gif88 = {'G', 'I', 'F', '8', '8', 'a', 1, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(3, d.LoadFromMem(gif88.data(), 13, TRUE));
    // 0x81 announces a table of 2 << 1 = 4 entries, 12 bytes, but only 3 bytes follow.
    Bytes shortTable = {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0x81, 0, 0, 1, 2, 3};
    EXPECT_EQ(3, d.LoadFromMem(shortTable.data(), (UINT)shortTable.size(), TRUE));

    Bytes g = MakeGif(4, 3, kPal4, {Frame(4, 3, 2)}, 3);
    ASSERT_EQ(0, d.LoadFromMem(g.data(), (UINT)g.size(), TRUE));
    EXPECT_TRUE(d.GetImageSize(&w, &h, &bg));
    // The high byte 2 is the PALETTERGB form of a COLORREF; the rest is entry 3, blue.
    EXPECT_EQ(0x02000000u | RGB(0, 0, 255), bg);
    int bgIndex = -1;
    EXPECT_EQ(4, d.GetGlobalColorIndexTotal(&bgIndex));
    EXPECT_EQ(3, bgIndex);
    BYTE rgb[12];
    // Four entries of three bytes need 12, and a smaller buffer is refused rather than partly
    // filled.
    EXPECT_FALSE(d.GetGlobalColorIndexData(rgb, 11));
    EXPECT_TRUE(d.GetGlobalColorIndexData(rgb, 12));
    // Byte 3 starts entry 1, whose red comes first.
    EXPECT_EQ(0xFF, rgb[3]);
}

TEST(Gif, FramesDelaysAndBitmaps)
{
    GifFrame a = Frame(5, 2, 1), b = Frame(5, 2, 2);
    a.delay = 0;
    b.delay = 7;
    b.transIndex = 2;
    b.disposal = 2;
    Bytes g = MakeGif(5, 2, kPal4, {a, b});
    CGifDecoder d;
    ASSERT_EQ(0, d.LoadFromMem(g.data(), (UINT)g.size(), TRUE));
    int l, t, w, h, tr, disp, delay;
    COLORREF tc;
    HBITMAP bmp = NULL;
    HPALETTE pal = NULL;
    ASSERT_EQ(1, d.GetNextImage(&l, &t, &w, &h, &bmp, &tr, &tc, &pal, &disp, &delay));
    // A stored delay of 0 is replaced by 50. Other delays go from hundredths of a second to
    // milliseconds, so the 7 of the second frame becomes 70.
    EXPECT_EQ(50, delay);
    EXPECT_EQ(5, w);
    ASSERT_NE(nullptr, bmp);
    ASSERT_NE(nullptr, pal); // from the global table
    {
        Surface s(5, 2);
        HDC mem = CreateCompatibleDC(NULL);
        HGDIOBJ o = SelectObject(mem, bmp);
        BitBlt(s.dc, 0, 0, 5, 2, mem, 0, 0, SRCCOPY);
        // A bitmap has to leave the DC before it can be deleted, which happens right after this
        // block.
        SelectObject(mem, o);
        DeleteDC(mem);
        EXPECT_EQ(0xFF0000u, s.At(4, 1));
    }
    DeleteObject(bmp);
    DeleteObject(pal);
    ASSERT_EQ(1, d.GetNextImage(&l, &t, &w, &h, &bmp, &tr, &tc, &pal, &disp, &delay));
    EXPECT_EQ(70, delay);
    // This output is a flag, not the index: the frame's transparent index is 2, and its colour,
    // green, arrives in tc.
    EXPECT_EQ(1, tr);
    EXPECT_EQ(2, disp);
    EXPECT_EQ(0x02000000u | RGB(0, 255, 0), tc);
    DeleteObject(bmp);
    DeleteObject(pal);
    EXPECT_EQ(2, d.GetNextImage(&l, &t, &w, &h, &bmp, &tr, &tc, &pal, &disp, &delay));
    // Both frames are used up by now, so the raw read below needs the rewind to get the first one
    // again.
    d.Reset();
    Decoded r;
    r.raw = d.GetNextRawFrameData();
    ASSERT_NE(nullptr, r.raw);
    EXPECT_EQ(sizeof(GifRawFrame), r.raw->size); // 56 in the 32-bit program
    EXPECT_EQ(8u, r.raw->stride);                // 5 pixels wide: rows of 8 bytes
    EXPECT_EQ(16u, r.raw->bufferSize);
    EXPECT_EQ(50u, r.raw->delay);
    EXPECT_EQ(nullptr, r.raw->palette); // no local palette
    // Pixel 4 is the last of the first row; bytes 5 to 7 only fill the row up to its stride.
    EXPECT_EQ(1, r.raw->pixels[4]);
    EXPECT_EQ(0, r.raw->pixels[5]); // padding is zero-filled
}

TEST(Gif, InterlacedRowsLandInOrder)
{
    GifFrame f = Frame(3, 5);
    // Each row is filled with its own number, so a misplaced row shows at once. The five rows are
    // stored in the order 0, 4, 2, 1, 3.
    for (int r = 0; r < 5; ++r)
        for (int x = 0; x < 3; ++x)
            f.indices[r * 3 + x] = (uint8_t)r;
    f.interlaced = true;
    // Row number 4 does not fit in 2 bits; with minSize 2 it would be the clear code.
    f.minSize = 3;
    Bytes g = MakeGif(3, 5, {0, 1, 2, 3, 4, 5, 6, 7}, {f});
    CGifDecoder d;
    ASSERT_EQ(0, d.LoadFromMem(g.data(), (UINT)g.size(), TRUE));
    Decoded r;
    r.raw = d.GetNextRawFrameData();
    ASSERT_NE(nullptr, r.raw);
    // Rows of 3 pixels are 4 bytes apart in the buffer; column 1 of each is checked.
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(row, r.raw->pixels[row * 4 + 1]) << row;
}

TEST(Gif, ExtensionsAndCodeSizes)
{
    GifFrame f = Frame(2, 2, 3);
    Bytes base = MakeGif(2, 2, kPal4, {f});
    size_t gce = 13 + 12; // header, screen descriptor, 4-entry table
    // Guards the offset that the cases below rely on: the frame's control extension has to start
    // here.
    ASSERT_EQ(0x21, base[gce]);
    // Puts an extra block between the global table and the frame's own control extension, leaving
    // the rest of the file as it was.
    auto withBefore = [&](const Bytes& ext)
    {
        Bytes g(base.begin(), base.begin() + gce);
        g.insert(g.end(), ext.begin(), ext.end());
        g.insert(g.end(), base.begin() + gce, base.end());
        return g;
    };
    // Well-formed comment, application and plain text blocks are skipped and the frame still
    // decodes. An unknown label, a control block whose size is not 4 and a block longer than the
    // remaining data each fail the call.
    struct
    {
        const char* what;
        Bytes data;
        int result;
    } cases[] = {
        {"plain", base, 1},
        {"comment", withBefore({0x21, 0xFE, 3, 'a', 'b', 'c', 0}), 1},
        {"application",
         withBefore({0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0,
                     0, 0}),
         1},
        {"plain text",
         withBefore({0x21, 0x01, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 'h', 'i', 0}), 1},
        {"unknown label", withBefore({0x21, 0x99, 0}), 0},
        {"control block size 5", withBefore({0x21, 0xF9, 5, 0, 0, 0, 0, 0, 0}), 0},
        {"comment runs off the end", withBefore({0x21, 0xFE, 200, 'a'}), 0},
    };
    for (auto& c : cases)
    {
        CGifDecoder d;
        ASSERT_EQ(0, d.LoadFromMem(c.data.data(), (UINT)c.data.size(), TRUE)) << c.what;
        HBITMAP bmp = NULL;
        HPALETTE pal = NULL;
        EXPECT_EQ(c.result,
                  d.GetNextImage(NULL, NULL, NULL, NULL, &bmp, NULL, NULL, &pal, NULL, NULL))
            << c.what;
        // The failing cases may leave the handles at NULL, so only real ones are deleted.
        if (bmp)
            DeleteObject(bmp);
        if (pal)
            DeleteObject(pal);
    }

    // A minimum code size of 10: the decoding ends with -20 but the frame comes back, zeroed.
    Bytes ten = base;
    size_t img = ten.size() - 1; // trailer
    // find the LZW code size byte: right after the 10-byte image descriptor
    size_t desc = 0;
    // The search starts past the 8 bytes of the control extension, so a 0x2C among its values
    // could not be taken for the image separator.
    for (size_t i = gce + 8; i < ten.size(); ++i)
        if (ten[i] == 0x2C)
        {
            desc = i;
            break;
        }
    ASSERT_NE(0u, desc);
    ten[desc + 10] = 10;
    (void)img;
    CGifDecoder d;
    ASSERT_EQ(0, d.LoadFromMem(ten.data(), (UINT)ten.size(), TRUE));
    Decoded r;
    r.raw = d.GetNextRawFrameData();
    ASSERT_NE(nullptr, r.raw);
    // The frame was filled with 3, so a 0 shows that no pixel was decoded into the buffer.
    EXPECT_EQ(0, r.raw->pixels[0]);

    // A code beyond the table fails the frame.
    Bytes bad = {'G', 'I', 'F', '8', '9', 'a', 2,   0, 1, 0,    0x81, 0,    0,   0,
                 0,   0,   255, 0,   0,   0,   255, 0, 0, 0,    255,  0x2C, 0,   0,
                 0,   0,   2,   0,   1,   0,   0,   2, 2, 0xCC, 0x0B, 0,    0x3B};
    // 3-bit codes: clear (4), literal 1, then 7, beyond the next free code 6, then end (5).
    CGifDecoder d2;
    // The codes are packed from the low bit up: 4 + (1 << 3) + (7 << 6) + (5 << 9) = 0xBCC, stored
    // as 0xCC, 0x0B.
    ASSERT_EQ(0, d2.LoadFromMem(bad.data(), (UINT)bad.size(), TRUE));
    EXPECT_EQ(0, d2.GetNextImage(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL));

    // Width 0 fails.
    GifFrame z = Frame(1, 1);
    Bytes zero = MakeGif(1, 1, kPal4, {z});
    // The offset found in the other file holds here too, since both have a 4-entry table and a
    // control extension. Separator, left and top take 5 bytes, so this is the low byte of the
    // width.
    zero[desc + 5] = 0;
    CGifDecoder d3;
    ASSERT_EQ(0, d3.LoadFromMem(zero.data(), (UINT)zero.size(), TRUE));
    EXPECT_EQ(0, d3.GetNextImage(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL));
}

TEST(Gif, DecodeGifOrBmpTakesTheFirstFrameOnly)
{
    GifFrame a = Frame(3, 3, 3), b = Frame(3, 3, 1);
    Bytes g = MakeGif(3, 3, kPal4, {a, b});
    HBITMAP h = DecodeGifOrBmp(g.data(), (UINT)g.size());
    ASSERT_NE(nullptr, h);
    CHMMemBitmap m;
    ASSERT_TRUE(m.CreateFromBitmap(h));
    // Blue is index 3 of the first frame; the second frame would give red.
    EXPECT_EQ(ColorRefTo565(RGB(0, 0, 255)), m.GetPixel565(1, 1));
    DeleteObject(h);
    Bytes bmp = MakeBmp24(1, 1, {0x00FF00});
    h = DecodeGifOrBmp(bmp.data(), (UINT)bmp.size());
    EXPECT_NE(nullptr, h);
    DeleteObject(h);
    // Neither a GIF nor a BMP signature, so no bitmap is made.
    Bytes jpegish = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0};
    EXPECT_EQ(nullptr, DecodeGifOrBmp(jpegish.data(), (UINT)jpegish.size()));
    std::string path = TempPath("pexa_gif_test.gif");
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD n;
    WriteFile(f, g.data(), (DWORD)g.size(), &n, NULL);
    CloseHandle(f);
    h = LoadGifResOrFile(NULL, path.c_str(), NULL, 0);
    EXPECT_NE(nullptr, h);
    DeleteObject(h);
    CGifDecoder d;
    EXPECT_EQ(0, d.LoadFile(path.c_str()));
    // Deleted before the last check, which needs the path to name no file.
    DeleteFileA(path.c_str());
    EXPECT_EQ(nullptr, LoadGifResOrFile(NULL, path.c_str(), NULL, 0));
}

// Sizes come from the file: a few bytes may declare frames of millions of pixels. A frame past
// the budget of one image, a canvas past it, or an animation whose frames together pass their
// budget is refused before anything is decoded.
TEST(Gif, PixelBudgetsRefuseHugeFramesAndAnimations)
{
    GifFrame huge;
    huge.width = 61187;
    huge.height = 800;
    huge.minSize = 2; // no pixel data at all: the header alone asks for 49 million pixels
    // The canvas is only 16 by 16, so loading succeeds and the refusal has to come from the frame
    // itself.
    Bytes g = MakeGif(16, 16, kPal4, {huge});
    CGifDecoder d;
    ASSERT_EQ(0, d.LoadFromMem(g.data(), (UINT)g.size(), TRUE));
    {
        Decoded r;
        r.raw = d.GetNextRawFrameData();
        EXPECT_EQ(nullptr, r.raw);
    }

    // Here the canvas is too large, so the load already fails.
    Bytes screen = MakeGif(65535, 65535, kPal4, {Frame(2, 2)});
    EXPECT_EQ(3, d.LoadFromMem(screen.data(), (UINT)screen.size(), TRUE));

    // Four frames at the budget of one image fill the animation's budget; a fifth is refused,
    // and rewinding starts the count again.
    GifFrame big;
    big.width = big.height = 4096;
    big.minSize = 2;
    Bytes anim = MakeGif(4096, 4096, kPal4, {big, big, big, big, big});
    ASSERT_EQ(0, d.LoadFromMem(anim.data(), (UINT)anim.size(), TRUE));
    // The second pass would fail on its first frame if Reset kept the pixel total of the first.
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        for (int i = 0; i < 4; ++i)
        {
            // Each frame is freed before the next is read, yet the fifth is still refused: the
            // budget counts the pixels handed out since the rewind, not the memory held at the
            // moment.
            Decoded r;
            r.raw = d.GetNextRawFrameData();
            ASSERT_NE(nullptr, r.raw) << i;
            EXPECT_EQ(4096u, r.raw->width);
        }
        Decoded fifth;
        fifth.raw = d.GetNextRawFrameData();
        EXPECT_EQ(nullptr, fifth.raw);
        d.Reset();
    }
}
