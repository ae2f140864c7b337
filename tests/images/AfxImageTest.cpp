// Palette bitmap, GDI blit helpers and text fitting, drawn through device-context objects.
#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "afxwin.h"
#include "core/image/DibHelpers.h"
#include "core/image/GdiHelpers.h"
#include "core/image/HMBitmap.h"
#include "core/image/ImageDecode.h"
#include "core/image/TextFit.h"

using namespace fx;

namespace
{

// A CDC over a read-back surface (not owning it).
struct SurfaceDC
{
    Surface s;
    CDC dc;
    SurfaceDC(int w, int h, uint32_t fill = 0) : s(w, h, fill) { dc.Attach(s.dc); }
    ~SurfaceDC() { dc.Detach(); }
};

// A 31 x 30 picture whose pixel tells its column, and whose last column is pure red.
HBITMAP FramePicture()
{
    Surface src(31, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 31; ++x)
            src.bits[y * 31 + x] = x == 30 ? 0xFF0000 : (uint32_t)(x << 8 | y);
    HBITMAP copy = (HBITMAP)CopyImage(src.bmp, IMAGE_BITMAP, 0, 0, 0);
    return copy;
}

void WriteFile(const std::string& path, const Bytes& b)
{
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD n;
    ::WriteFile(f, b.data(), (DWORD)b.size(), &n, NULL);
    CloseHandle(f);
}

} // namespace

TEST(HMBitmap, NineSliceFrameNeverTouchesTheLastColumn)
{
    CHMBitmap b;
    ASSERT_TRUE(b.Attach(FramePicture()));
    SIZE size;
    ASSERT_TRUE(b.GetSize(&size));
    EXPECT_EQ(31, size.cx);
    SurfaceDC t(100, 80, 0x123456);
    RECT r = {0, 0, 100, 80};
    EXPECT_TRUE(b.DrawFrame(&t.dc, &r, 0, TRUE));
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_NE(0xFF0000u, t.s.At(x, y)) << x << "," << y;
    EXPECT_EQ(0u << 8 | 0u, t.s.At(0, 0));               // top-left cell
    EXPECT_EQ((uint32_t)(29 << 8 | 0), t.s.At(99, 0));   // top-right cell ends at column 29
    EXPECT_EQ((uint32_t)(10 << 8 | 10), t.s.At(10, 10)); // centre tiles from (10, 10)
    EXPECT_EQ((uint32_t)(10 << 8 | 10), t.s.At(20, 20));
    // A picture narrower than its three cells draws nothing and returns.
    CHMBitmap tiny;
    Surface two(2, 2, 0xFF0000);
    tiny.Attach(CopyImage(two.bmp, IMAGE_BITMAP, 0, 0, 0));
    EXPECT_TRUE(tiny.DrawFrame(&t.dc, &r, 0, TRUE));
}

TEST(HMBitmap, DrawStylesAndMasks)
{
    CHMBitmap b;
    Surface pic(40, 10);
    for (int i = 0; i < 400; ++i)
        pic.bits[i] = 0x00FF00;
    b.Attach(CopyImage(pic.bmp, IMAGE_BITMAP, 0, 0, 0));
    SurfaceDC t(100, 40, 0);
    // centred on the point: the 40-pixel cell starts at x - 20
    EXPECT_TRUE(b.DrawAt(&t.dc, 50, 5, 0x01, NULL, NULL, NULL));
    EXPECT_EQ(0u, t.s.At(29, 5));
    EXPECT_EQ(0x00FF00u, t.s.At(30, 5));
    EXPECT_EQ(0x00FF00u, t.s.At(69, 5));
    EXPECT_EQ(0u, t.s.At(70, 5));
    // DrawInRect clips to one more than the rectangle
    SurfaceDC u(100, 40, 0);
    POINT o = {0, 0};
    SIZE cell = {16, 10};
    RECT r = {0, 0, 10, 10};
    EXPECT_TRUE(b.DrawInRect(&u.dc, &r, 0, &o, NULL, &cell));
    EXPECT_EQ(0x00FF00u, u.s.At(10, 9));
    EXPECT_EQ(0u, u.s.At(11, 9));
    // tiling 16-wide cells over 40 pixels: three columns, the last clipped to 8
    SurfaceDC v(100, 40, 0);
    EXPECT_TRUE(b.Draw(&v.dc, 0, 0, 40, 10, 0x04, &o, NULL, &cell));
    EXPECT_EQ(0x00FF00u, v.s.At(39, 0));
    EXPECT_EQ(0u, v.s.At(40, 0));
    // masked, no source origin: left half image, right half mask (white = transparent)
    Surface mpic(64, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 64; ++x)
            mpic.bits[y * 64 + x] = x < 32 ? (x < 16 ? 0x0000FF : 0) : (x < 48 ? 0 : 0xFFFFFF);
    CHMBitmap m;
    m.Attach(CopyImage(mpic.bmp, IMAGE_BITMAP, 0, 0, 0));
    SurfaceDC w(64, 4, 0x777777);
    EXPECT_TRUE(m.DrawAt(&w.dc, 0, 0, 0x10, NULL, NULL, NULL));
    EXPECT_EQ(0x0000FFu, w.s.At(3, 1));
    EXPECT_EQ(0x777777u, w.s.At(20, 1));
    EXPECT_EQ(0x777777u, w.s.At(40, 1)); // the cell is 32 wide
    // masked with a source cell but no mask origin: there is no mask to read, the cell is drawn
    // as it stands (not read through a NULL origin)
    SurfaceDC w2(64, 4, 0x777777);
    POINT o2 = {0, 0};
    SIZE c2 = {32, 4};
    EXPECT_TRUE(m.DrawAt(&w2.dc, 0, 0, 0x10, &o2, NULL, &c2));
    EXPECT_EQ(0x0000FFu, w2.s.At(3, 1));
    EXPECT_EQ(0u, w2.s.At(20, 1));
    CHMBitmap none;
    EXPECT_FALSE(none.DrawAt(&w.dc, 0, 0, 0, NULL, NULL, NULL));
    EXPECT_EQ(0, none.RealizePalette(&w.dc, FALSE)); // no palette on a true-colour display
}

TEST(HMBitmap, LoadsBmpFilesAtOffsetsAndJpegThroughThePictureLoader)
{
    Bytes bmp = MakeBmp24(3, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0, 0x808080, 0xFFFFFF});
    Bytes padded(100, 0xAB);
    padded.insert(padded.end(), bmp.begin(), bmp.end());
    std::string path = TempPath("pexa_hmbitmap.BMP.tmp");
    WriteFile(path, padded);
    CHMBitmap b;
    EXPECT_TRUE(
        b.LoadFile(path.c_str(), 1, 100, 0)); // ".BMP" anywhere in the path; offset 100 to the end
    SIZE s;
    ASSERT_TRUE(b.GetSize(&s));
    EXPECT_EQ(3, s.cx);
    EXPECT_FALSE(b.LoadFile(path.c_str(), 1, 0, 0)); // does not start with "BM"
    EXPECT_TRUE(b.GetSize(&s));                      // the held bitmap stays
    Bytes broken = bmp;
    *(DWORD*)&broken[14 + 4] = 0x40000000; // huge width: refused, not read past
    WriteFile(path, broken);
    EXPECT_FALSE(b.LoadFile(path.c_str(), 1, 0, 0));
    DeleteFileA(path.c_str());

    // A 16-bit BI_BITFIELDS DIB: its rows start after the three masks.
    {
        BYTE dibBytes[40 + 12 + 8] = {};
        BITMAPINFOHEADER* h = (BITMAPINFOHEADER*)dibBytes;
        h->biSize = 40;
        h->biWidth = 4;
        h->biHeight = 1;
        h->biPlanes = 1;
        h->biBitCount = 16;
        h->biCompression = BI_BITFIELDS;
        DWORD* masks = (DWORD*)(dibBytes + 40);
        masks[0] = 0xF800;
        masks[1] = 0x07E0;
        masks[2] = 0x001F;
        WORD* px = (WORD*)(dibBytes + 52);
        px[0] = 0xF800;
        px[1] = 0x07E0;
        px[2] = 0x001F;
        px[3] = 0xFFFF;
        CHMBitmap f;
        ASSERT_TRUE(f.CreateFromDIB((const BITMAPINFO*)dibBytes, TRUE));
        SurfaceDC t(4, 1);
        ASSERT_TRUE(f.DrawAt(&t.dc, 0, 0, 0, NULL, NULL, NULL));
        const uint32_t bright[4] = {0x800000, 0x008000, 0x000080, 0x808080}; // channels >= 128
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(bright[x], t.s.At(x, 0) & 0x808080) << x;
    }

    // A JPEG through the OLE picture route.
    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + 24 * 8);
    BITMAPINFOHEADER* bh = (BITMAPINFOHEADER*)GlobalLock(dib);
    bh->biSize = 40;
    bh->biWidth = 8;
    bh->biHeight = 8;
    bh->biPlanes = 1;
    bh->biBitCount = 24;
    memset(bh + 1, 0xFF, 24 * 8);
    GlobalUnlock(dib);
    std::string jpg = TempPath("pexa_hmbitmap.jpg");
    ASSERT_EQ(1, WriteDibToJpeg(dib, jpg.c_str(), 95));
    GlobalFree(dib);
    CHMBitmap p;
    EXPECT_TRUE(p.LoadFile(jpg.c_str(), 1, 0, 0));
    ASSERT_TRUE(p.GetSize(&s));
    EXPECT_EQ(8, s.cx);
    EXPECT_EQ(8, s.cy);
    DeleteFileA(jpg.c_str());
    EXPECT_FALSE(p.LoadPictureFile(jpg.c_str()));
}

// A picture file that cannot be read, however it is broken, leaves the picture the object held:
// its size and its pixels, drawn as before (only a picture read but not rendered drops it).
TEST(HMBitmap, APictureThatDoesNotLoadKeepsThePictureHeld)
{
    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + 24 * 8);
    BITMAPINFOHEADER* bh = (BITMAPINFOHEADER*)GlobalLock(dib);
    bh->biSize = 40;
    bh->biWidth = 8;
    bh->biHeight = 8;
    bh->biPlanes = 1;
    bh->biBitCount = 24;
    memset(bh + 1, 0xFF, 24 * 8);
    GlobalUnlock(dib);
    const std::string jpg = TempPath("pexa_hmbitmap_whole.jpg");
    ASSERT_EQ(1, WriteDibToJpeg(dib, jpg.c_str(), 95));
    GlobalFree(dib);
    Bytes whole;
    {
        HANDLE f = CreateFileA(jpg.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0,
                               NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, f);
        whole.resize(GetFileSize(f, NULL));
        DWORD n = 0;
        ::ReadFile(f, whole.data(), (DWORD)whole.size(), &n, NULL);
        CloseHandle(f);
        ASSERT_GT(whole.size(), 100u);
    }
    const Bytes gif = MakeGif(4, 4, {0xFF0000, 0x00FF00}, {GifFrame{0, 0, 4, 4, std::vector<uint8_t>(16, 1)}});
    const Bytes bmp = MakeBmp24(3, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0, 0x808080, 0xFFFFFF});
    struct Case
    {
        const char* what;
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"a JPEG cut after its first 20 bytes", "pexa_hmbitmap_cut.jpg",
         Bytes(whole.begin(), whole.begin() + 20)},
        {"a JPEG cut in its middle", "pexa_hmbitmap_half.jpg",
         Bytes(whole.begin(), whole.begin() + whole.size() / 2)},
        {"a GIF cut after its header", "pexa_hmbitmap_cut.gif", Bytes(gif.begin(), gif.begin() + 13)},
        {"an empty picture file", "pexa_hmbitmap_empty.jpg", Bytes()},
        {"a BMP cut short", "pexa_hmbitmap_cut.bmp", Bytes(bmp.begin(), bmp.end() - 4)},
    };
    for (const Case& c : cases)
    {
        CHMBitmap b;
        ASSERT_TRUE(b.LoadFile(jpg.c_str(), 1, 0, 0));
        const std::string path = TempPath(c.name);
        WriteFile(path, c.bytes);
        EXPECT_FALSE(b.LoadFile(path.c_str(), 1, 0, 0)) << c.what;
        SIZE s = {0, 0};
        EXPECT_TRUE(b.GetSize(&s)) << c.what << ": the picture held is gone";
        EXPECT_EQ(8, s.cx) << c.what;
        EXPECT_EQ(8, s.cy) << c.what;
        SurfaceDC t(8, 8, 0x123456);
        EXPECT_TRUE(b.DrawAt(&t.dc, 0, 0, 0, NULL, NULL, NULL)) << c.what;
        EXPECT_EQ(0xFFFFFFu, t.s.At(4, 4)) << c.what;
        DeleteFileA(path.c_str());
    }
    DeleteFileA(jpg.c_str());
}

TEST(GdiHelpers, AlphaBlendAndColourKeyedBlits)
{
    Surface a(8, 4, 0x000000), b(8, 4, 0xC86432);
    EXPECT_TRUE(AlphaBlendDC(a.dc, 0, 0, 8, 4, b.dc, 0, 0, 0));
    EXPECT_EQ(0u, a.At(3, 3));
    EXPECT_TRUE(AlphaBlendDC(a.dc, 0, 0, 8, 4, b.dc, 0, 0, 100));
    EXPECT_EQ(0xC86432u, a.At(3, 3));
    Surface c(8, 4, 0);
    EXPECT_TRUE(AlphaBlendDCKeyed(c.dc, 0, 0, 8, 4, b.dc, 0, 0, 100, 0xC86432));
    EXPECT_EQ(0u, c.At(3, 3));

    SurfaceDC src(6, 6, 0x00FF00), dst(6, 6, 0x101010);
    src.s.bits[2 * 6 + 3] = 0xFF00FF; // a colour found nowhere else
    RECT r = {0, 0, 6, 6};
    POINT key = {3, 2};
    EXPECT_TRUE(TransparentBltFromDCAt(&dst.dc, &r, &src.dc, NULL, &key));
    EXPECT_EQ(0x101010u, dst.s.At(3, 2));
    EXPECT_EQ(0x00FF00u, dst.s.At(2, 2));
    EXPECT_EQ(0x00FF00u, dst.s.At(5, 5));
}

TEST(TextFit, WrapsAtLineFeedsAndMeasures)
{
    Surface s(200, 100, 0xFFFFFF);
    RECT r = {0, 0, 200, 100};
    ASSERT_TRUE(DrawTextWrapped(s.dc, "a\nb\nc", 200, &r, TRUE));
    SIZE one;
    GetTextExtentPoint32A(s.dc, "a", 1, &one);
    EXPECT_EQ(3 * one.cy, r.bottom);
    EXPECT_EQ(200, r.right);
    RECT r2 = {0, 0, 200, 100};
    ASSERT_TRUE(DrawTextWrapped(s.dc, "ab", 200, &r2, TRUE));
    EXPECT_EQ(one.cy, r2.bottom);
    // Nothing fits in a width of 1: one character a line, and the loop ends.
    RECT r3 = {0, 0, 200, 100};
    ASSERT_TRUE(DrawTextWrapped(s.dc, "abc", 1, &r3, TRUE));
    EXPECT_EQ(3 * one.cy, r3.bottom);
    EXPECT_TRUE(DrawTextWrapped(s.dc, NULL, 10, &r3, FALSE));
}
