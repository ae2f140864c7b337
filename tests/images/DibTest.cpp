// DIB sections, packed DIBs, ".bmp" files and their checks, and the blit helpers.
#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "core/image/DibHelpers.h"
#include "core/image/ImageDecode.h"

using namespace fx;

TEST(Dib, SectionRowsAndDepths)
{
    // Rows are padded to a multiple of 4 bytes: 33 pixels of 1 bit need 33 bits, rounded up to 64,
    // so 8 bytes; 5 pixels of 24 bits need 15 bytes and take 16.
    struct
    {
        int w, h, bpp, row;
    } cases[] = {{33, 2, 1, 8},  {5, 5, 16, 12}, {5, 1, 24, 16},
                 {3, 1, 32, 12}, {3, 1, 4, 4},   {9, 1, 8, 12}};
    for (auto& c : cases)
    {
        void* bits = NULL;
        HBITMAP h = CreateDibSection(c.w, c.h, c.bpp, &bits);
        ASSERT_NE(nullptr, h) << c.bpp;
        DIBSECTION ds;
        // GetObject returns the full DIBSECTION size for a DIB section; a device-dependent bitmap
        // would yield just the smaller BITMAP.
        ASSERT_EQ((int)sizeof ds, GetObjectA(h, sizeof ds, &ds));
        EXPECT_EQ(c.row, ds.dsBm.bmWidthBytes) << c.w << "x" << c.bpp;
        EXPECT_EQ((DWORD)(c.row * c.h), ds.dsBmih.biSizeImage);
        // Plain BI_RGB at 16 bits means 5-5-5, so the 5-6-5 layout has to be spelled out by three
        // masks.
        if (c.bpp == 16)
        {
            EXPECT_EQ((DWORD)BI_BITFIELDS, ds.dsBmih.biCompression);
            EXPECT_EQ(0xF800u, ds.dsBitfields[0]);
            EXPECT_EQ(0x07E0u, ds.dsBitfields[1]);
            EXPECT_EQ(0x001Fu, ds.dsBitfields[2]);
        }
        DeleteObject(h);
    }
    // 3 and 0 are not depths the helper accepts, and an empty width fails too; the result is a
    // null handle rather than a bitmap.
    EXPECT_EQ(nullptr, CreateDibSection(4, 4, 3, NULL));
    EXPECT_EQ(nullptr, CreateDibSection(4, 4, 0, NULL));
    EXPECT_EQ(nullptr, CreateDibSection(0, 4, 8, NULL));
    // Without a bits pointer the pixels are cleared.
    HBITMAP h = CreateDibSection(4, 4, 32, NULL);
    DIBSECTION ds;
    GetObjectA(h, sizeof ds, &ds);
    // Index 5 is the second pixel of the second row, as a row holds 4 pixels of one DWORD.
    EXPECT_EQ(0u, ((DWORD*)ds.dsBm.bmBits)[5]);
    DeleteObject(h);
}

TEST(Dib, PackedDibAndBmpFile)
{
    HBITMAP h = CreateDibSection(10, 4, 24, NULL);
    HGLOBAL dib = BitmapToPackedDib(h, BI_RGB, NULL);
    ASSERT_NE(nullptr, dib);
    const BITMAPINFOHEADER* bh = (const BITMAPINFOHEADER*)GlobalLock(dib);
    EXPECT_EQ(24, bh->biBitCount);
    EXPECT_EQ(4, bh->biHeight);
    EXPECT_EQ(0u, GetDibPaletteEntryCount(bh));
    // 10 pixels of 24 bits are 30 bytes, padded to 32; four rows and the 40-byte header give 168.
    EXPECT_EQ(40u + 32u * 4, (UINT)GlobalSize(dib)); // no colour table
    GlobalUnlock(dib);
    EXPECT_EQ(nullptr, BitmapToPackedDib(h, BI_BITFIELDS, NULL));
    EXPECT_EQ(nullptr, BitmapToPackedDib(NULL, BI_RGB, NULL));

    std::string path = TempPath("pexa_dib_test.bmp");
    ASSERT_TRUE(SaveDibFile(path.c_str(), dib));
    BYTE* data;
    UINT size;
    ASSERT_TRUE(ReadWholeFile(path.c_str(), &data, &size));
    // The file is the packed DIB behind a 14-byte file header, here 168 + 14 = 182 bytes.
    EXPECT_EQ((UINT)GlobalSize(dib) + 14, size);
    EXPECT_EQ('B', data[0]);
    EXPECT_EQ('M', data[1]);
    EXPECT_TRUE(CheckBmpFile(data, size));
    HBITMAP back = DecodeImageToBitmap(data, size);
    EXPECT_NE(nullptr, back);
    DeleteObject(back);
    // ReadWholeFile hands over a new[] array, so the caller frees it before reusing the pointer
    // below.
    delete[] data;
    DeleteFileA(path.c_str());
    GlobalFree(dib);
    DeleteObject(h);

    // A block of 1000 bytes gives a file of 1014.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 1000);
    BITMAPINFOHEADER* p = (BITMAPINFOHEADER*)GlobalLock(block);
    p->biSize = 40;
    p->biBitCount = 8;
    GlobalUnlock(block);
    ASSERT_TRUE(SaveDibFile(path.c_str(), block));
    ASSERT_TRUE(ReadWholeFile(path.c_str(), &data, &size));
    EXPECT_EQ(1014u, size);
    // Offset 10 holds the start of the pixels. The zeroed biClrUsed stands for the full 256
    // entries of 4 bytes at 8 bits, so the value is 1078 even though the file ends at 1014: it
    // comes from the header, not from the block's size.
    EXPECT_EQ(14u + 40 + 1024, *(DWORD*)(data + 10));
    delete[] data;
    DeleteFileA(path.c_str());
    GlobalFree(block);
}

namespace
{

Bytes Bmp1Bit33()
{
    // 33 x 2, 1 bit: rows of 8 bytes
    Bytes b = {'B', 'M'};
    Put32(b, 14 + 40 + 8 + 16);
    Put32(b, 0);
    Put32(b, 14 + 40 + 8);
    Put32(b, 40);
    Put32(b, 33);
    Put32(b, 2);
    Put16(b, 1);
    Put16(b, 1);
    Put32(b, 0);
    Put32(b, 16);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 2);
    Put32(b, 0);
    Put32(b, 0x000000);
    Put32(b, 0xFFFFFF);
    // The row stored first gets 0x80 in its 8 bytes, setting pixels 0, 8, 16, 24 and 32; the last
    // 3 bytes are padding. A positive height stores rows bottom-up, so this is the lower row.
    for (int i = 0; i < 16; ++i)
        b.push_back(i < 8 ? 0x80 : 0x00);
    return b;
}

Bytes Bmp16Bitfields()
{
    Bytes b = {'B', 'M'};
    Put32(b, 14 + 40 + 12 + 8);
    Put32(b, 0);
    Put32(b, 14 + 40 + 12);
    Put32(b, 40);
    Put32(b, 2);
    Put32(b, 2);
    Put16(b, 1);
    Put16(b, 16);
    Put32(b, BI_BITFIELDS);
    Put32(b, 8);
    // The two resolution fields and the two colour counts stay zero; the masks must follow
    // directly after this 40-byte header.
    for (int i = 0; i < 4; ++i)
        Put32(b, 0);
    Put32(b, 0xF800);
    Put32(b, 0x07E0);
    Put32(b, 0x001F);
    for (int i = 0; i < 4; ++i)
        Put16(b, 0xF800);
    return b;
}

} // namespace

// CheckBmpFile and DecodeImageToBitmap must give the same verdict on each file, so a damaged
// header cannot pass through one and be refused by the other.
TEST(Dib, OneBmpCheckForEveryPath)
{
    Bytes ok24 = MakeBmp24(3, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0, 0x808080, 0xFFFFFF});
    Bytes ok1 = Bmp1Bit33();
    Bytes ok16 = Bmp16Bitfields();
    struct
    {
        const char* what;
        Bytes data;
        bool valid;
    } cases[] = {
        {"24-bit", ok24, true},
        {"1-bit 33 wide", ok1, true},
        {"16-bit masks", ok16, true},
        {"bfSize one more", ok24, false},
        {"bfSize one less", ok24, false},
        {"offset past the end", ok24, false},
        {"huge header size", ok24, false},
        {"colour table beyond offset", ok1, false},
        {"masks cut off", ok16, false},
        {"rows cut off", ok24, false},
        {"huge width", ok24, false},
        {"zero height", ok24, false},
        {"RLE", ok24, false},
    };
    // The patches below address cases by index, so a new row must go at the end of the table or
    // the indices must move with it. memcpy is used because fields such as offset 2 are not
    // aligned.
    auto set32 = [](Bytes& b, size_t at, uint32_t v) { memcpy(&b[at], &v, 4); };
    set32(cases[3].data, 2, (uint32_t)cases[3].data.size() + 1);
    set32(cases[4].data, 2, (uint32_t)cases[4].data.size() - 1);
    set32(cases[5].data, 10, 100000);
    set32(cases[6].data, 14, 0x7FFFFFF0);
    // 200 entries would end at 54 + 800 = 854, far past the pixel offset of 62.
    set32(cases[7].data, 14 + 32, 200); // biClrUsed 200 for a 1-bit image
    cases[8].data.resize(14 + 40 + 6);
    // The size field follows the cut, so a wrong bfSize is not what gets the file refused.
    set32(cases[8].data, 2, (uint32_t)cases[8].data.size());
    // Three 24-bit pixels take 9 bytes, padded to 12, so the 3 bytes dropped are merely the last
    // row's padding; even that must be present.
    cases[9].data.resize(cases[9].data.size() - 3);
    set32(cases[9].data, 2, (uint32_t)cases[9].data.size());
    // 0x40000000 * 24 bits is a multiple of 2^32, so a row size computed in 32 bits would wrap to
    // 0 and seem to fit.
    set32(cases[10].data, 18, 0x40000000);
    set32(cases[11].data, 22, 0);
    set32(cases[12].data, 30, BI_RLE8);
    for (auto& c : cases)
    {
        EXPECT_EQ(c.valid, !!CheckBmpFile(c.data.data(), (UINT)c.data.size())) << c.what;
        HBITMAP h = DecodeImageToBitmap(c.data.data(), (UINT)c.data.size());
        EXPECT_EQ(c.valid, h != NULL) << c.what;
        if (h)
            DeleteObject(h);
    }
    // The decoded 24-bit picture keeps its colours and rows.
    CHMMemBitmap m;
    ASSERT_TRUE(m.CreateFromImageData(ok24.data(), (UINT)ok24.size()));
    EXPECT_EQ(ColorRefTo565(RGB(255, 0, 0)), m.GetPixel565(0, 0));
    EXPECT_EQ(ColorRefTo565(RGB(0, 0, 255)), m.GetPixel565(2, 0));
    EXPECT_EQ(0xFFFF, m.GetPixel565(2, 1));
}

TEST(Dib, InRectStylesTileAndNeverLoopOnTinySources)
{
    // 10 x 10 source whose pixel tells its position.
    Surface src(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            src.bits[y * 10 + x] = (x << 16) | (y << 8) | 0x40;
    // GDI lets a bitmap be selected into one DC at a time, so it leaves its own DC before the draw
    // calls use it.
    SelectObject(src.dc, src.old);
    Surface dst(30, 20, 0xABCDEF);
    RECT r = {0, 0, 25, 15};
    DrawBitmapInRect(dst.dc, &r, src.bmp, 3, NULL, -1);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 25; ++x)
            ASSERT_EQ((uint32_t)((x % 10) << 16 | (y % 10) << 8 | 0x40), dst.At(x, y))
                << x << "," << y;
    EXPECT_EQ(0xABCDEFu, dst.At(25, 0));
    EXPECT_EQ(0xABCDEFu, dst.At(0, 15));

    // Style 4: left third, middle third tiled, right third ending at the right edge.
    Surface d4(40, 10, 0);
    RECT r4 = {0, 0, 31, 10};
    DrawBitmapInRect(d4.dc, &r4, src.bmp, 4, NULL, -1);
    EXPECT_EQ(0u, d4.At(0, 0) >> 16);  // left third from x 0
    EXPECT_EQ(3u, d4.At(3, 0) >> 16);  // middle third starts at 3
    // Thirds are whole pixels, 10 / 3 = 3, so the right one covers source columns 6 to 8 and
    // column 9 is not shown here.
    EXPECT_EQ(8u, d4.At(30, 0) >> 16); // right third ends at the source's third edge

    // A source narrower than its three cells: nothing for empty cells, and no endless loop.
    Surface tiny(2, 2, 0x111111);
    // 2 / 3 is 0, so a tiling loop stepping by the cell size would not advance.
    SelectObject(tiny.dc, tiny.old);
    Surface d5(20, 20, 0x222222);
    RECT r5 = {0, 0, 20, 20};
    DrawBitmapInRect(d5.dc, &r5, tiny.bmp, 5, NULL, -1);
    DrawBitmapInRect(d5.dc, &r5, tiny.bmp, 4, NULL, -1);
    EXPECT_EQ(0x222222u, d5.At(10, 10));
    // Puts both bitmaps back into their DCs and stores the displaced handles in old again,
    // restoring the state before the draws.
    tiny.old = SelectObject(tiny.dc, tiny.bmp);
    src.old = SelectObject(src.dc, src.bmp);
}

TEST(Dib, TransparentBitmapDrawAndMirror)
{
    Surface src(4, 2, 0xFF00FF);
    src.bits[0] = 0x0000FF; // (0, 0) blue
    src.bits[5] = 0x00FF00; // (1, 1) green
    SelectObject(src.dc, src.old);
    Surface dst(10, 10, 0x101010);
    // Zero width and height draw at the source's own size, so source (1, 1) lands on (2, 2).
    // Pixels in the key colour leave the 0x101010 background alone.
    EXPECT_TRUE(DrawBitmapTransparent(src.bmp, RGB(255, 0, 255), 1, dst.dc, 1, 1, 0, 0, FALSE));
    EXPECT_EQ(0x0000FFu, dst.At(1, 1));
    EXPECT_EQ(0x00FF00u, dst.At(2, 2));
    EXPECT_EQ(0x101010u, dst.At(3, 1));
    Surface mir(10, 10, 0x101010);
    // A width of -4 mirrors within columns 0 to 3: source column x lands on 3 - x, so blue moves
    // from 0 to 3 and green from 1 to 2.
    EXPECT_TRUE(DrawBitmapTransparent(src.bmp, RGB(255, 0, 255), 1, mir.dc, 0, 0, -4, 2, FALSE));
    EXPECT_EQ(0x0000FFu, mir.At(3, 0)); // mirrored left to right
    EXPECT_EQ(0x00FF00u, mir.At(2, 1));
    EXPECT_EQ(0x101010u, mir.At(0, 0));
    // A third argument of 3 and a null bitmap are both refused with FALSE.
    EXPECT_FALSE(DrawBitmapTransparent(src.bmp, 0, 3, dst.dc, 0, 0, 0, 0, FALSE));
    EXPECT_FALSE(DrawBitmapTransparent(NULL, 0, 1, dst.dc, 0, 0, 0, 0, FALSE));
    src.old = SelectObject(src.dc, src.bmp);
}
