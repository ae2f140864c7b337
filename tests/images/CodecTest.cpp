// Format recognition, the codec DLL stand-ins (JPEG, PNG, GIF) and the animated image.
#include <gtest/gtest.h>

#include "FlatJpeg.h"
#include "ImageFixtures.h"
#include "core/image/DibHelpers.h"
#include "core/image/HMAnimImage.h"
#include "core/image/ImageDecode.h"
#include "core/image/HMBitmap.h"
#include "core/image/JpegHeader.h"
#include "core/image/PngChunks.h"
#include "core/text/Tick.h"

using namespace fx;

TEST(Recognition, FirstBytesDecideTheKind)
{
    struct
    {
        Bytes data;
        ImageKind kind;
    } cases[] = {
        {{'G', 'I', 'F', '8', '9'}, IMAGE_KIND_NONE}, // five bytes
        {{'G', 'I', 'F', '8', '7', 'a'}, IMAGE_KIND_GIF},
        {{'G', 'I', 'F', '8', '9', 'a'}, IMAGE_KIND_GIF},
        {{'G', 'I', 'F', '8', '8', 'a'}, IMAGE_KIND_JPEG}, // not GIF
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A}, IMAGE_KIND_PNG},
        {{'x', 'P', 'N', 'G', 0x0D, 0x0A}, IMAGE_KIND_PNG}, // byte 0 is not examined
        {{'B', 'M', 0, 0, 0, 0}, IMAGE_KIND_BMP},
        {{0xFF, 0xD8, 0xFF, 0xE0, 0, 0}, IMAGE_KIND_JPEG},
        {{1, 2, 3, 4, 5, 6}, IMAGE_KIND_JPEG},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.kind, RecogniseImageKind(c.data.data(), (UINT)c.data.size()));
    EXPECT_EQ(nullptr, DecodeImageToBitmap("GIF89", 5));
    EXPECT_EQ(nullptr, DecodeImageToBitmap(NULL, 100));
    // not a JPEG, not anything: the JPEG decoder says no
    EXPECT_EQ(nullptr, DecodeImageToBitmap("GIF88a and some more bytes", 26));
}

namespace
{

// A whole baseline JPEG's markers: SOI, DQT, SOF0 (h x w, comps components 1..n sampled 1x1
// with table 0), a DC and an AC table of one code each, the scan of every component, one byte
// of scan data and EOI. Enough for the header check, which does not decode the data.
Bytes MarkerJpeg(int h, int w, int comps)
{
    Bytes b = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 'J', 'F'};
    b.insert(b.end(), {0xFF, 0xDB, 0, 67, 0x00});
    b.insert(b.end(), 64, 1);
    b.insert(b.end(), {0xFF, 0xC0, 0, (uint8_t)(8 + 3 * comps), 8, (uint8_t)(h >> 8),
                       (uint8_t)h, (uint8_t)(w >> 8), (uint8_t)w, (uint8_t)comps});
    for (int i = 0; i < comps; ++i)
        b.insert(b.end(), {(uint8_t)(i + 1), 0x11, 0});
    for (uint8_t tc : {0x00, 0x10})
    {
        b.insert(b.end(), {0xFF, 0xC4, 0, 20, tc, 1});
        b.insert(b.end(), 15, 0);
        b.push_back(0);
    }
    b.insert(b.end(), {0xFF, 0xDA, 0, (uint8_t)(6 + 2 * comps), (uint8_t)comps});
    for (int i = 0; i < comps; ++i)
        b.insert(b.end(), {(uint8_t)(i + 1), 0x00});
    b.insert(b.end(), {0, 63, 0, 0x3F, 0xFF, 0x00, 0xFF, 0xD9});
    return b;
}

// Index of the first marker m (0xFF m) after the SOI.
size_t MarkerAt(const Bytes& b, uint8_t m)
{
    for (size_t i = 2; i + 1 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == m)
            return i;
    return 0;
}

} // namespace

TEST(Recognition, JpegHeadersThatDoNotAgreeAreRefusedBeforeDecoding)
{
    auto with = [](Bytes b, uint8_t marker, size_t offset, std::vector<uint8_t> bytes)
    {
        size_t at = MarkerAt(b, marker);
        EXPECT_NE(0u, at);
        for (size_t i = 0; i < bytes.size(); ++i)
            b[at + offset + i] = bytes[i];
        return b;
    };
    const Bytes good = MarkerJpeg(480, 640, 3);
    Bytes truncated(good.begin(), good.end() - 3);
    Bytes noScan = good;
    noScan.erase(noScan.begin() + MarkerAt(noScan, 0xDA), noScan.end() - 2);
    Bytes twoFrames = good;
    size_t sof = MarkerAt(good, 0xC0);
    twoFrames.insert(twoFrames.begin() + sof, good.begin() + sof, good.begin() + sof + 19);
    Bytes dht = good;
    dht.erase(dht.begin() + MarkerAt(dht, 0xC4), dht.begin() + MarkerAt(dht, 0xC4) + 22);
    struct
    {
        const char* name;
        Bytes data;
        BOOL ok;
    } cases[] = {
        {"whole", good, TRUE},
        {"one component", MarkerJpeg(8, 8, 1), TRUE},
        {"height 0", MarkerJpeg(0, 640, 3), FALSE},
        {"65535 square", MarkerJpeg(65535, 65535, 3), FALSE},
        {"the budget of one image", MarkerJpeg(4096, 4096, 3), TRUE},
        {"one row past it", MarkerJpeg(4097, 4096, 3), FALSE},
        {"8000 x 4000", MarkerJpeg(8000, 4000, 3), FALSE},
        {"two components", MarkerJpeg(480, 640, 2), FALSE},
        {"scan before any frame header", Bytes{0xFF, 0xD8, 0xFF, 0xDA, 0, 2}, FALSE},
        {"segment past the end", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x7F, 0xFF, 0}, FALSE},
        {"truncated scan", truncated, FALSE},
        {"no scan", noScan, FALSE},
        {"two frame headers", twoFrames, FALSE},
        {"no DC table", dht, FALSE},
        {"12-bit samples", with(good, 0xC0, 4, {12}), FALSE},
        {"arithmetic coding", with(good, 0xC0, 1, {0xC9}), FALSE},
        {"lossless", with(good, 0xC0, 1, {0xC3}), FALSE},
        {"undefined quantisation table", with(good, 0xC0, 12, {2}), FALSE},
        {"sampling 0", with(good, 0xC0, 11, {0x01}), FALSE},
        {"sampling 3 beside 2", with(with(good, 0xC0, 11, {0x33}), 0xC0, 14, {0x22}), FALSE},
        {"eleven blocks in a unit", with(good, 0xC0, 11, {0x33}), FALSE},
        {"component named twice", with(good, 0xC0, 13, {1}), FALSE},
        {"scan of an unknown component", with(good, 0xDA, 5, {9}), FALSE},
        {"scan names a component twice", with(good, 0xDA, 7, {1}), FALSE},
        {"scan with an undefined AC table", with(good, 0xDA, 6, {0x01}), FALSE},
        {"scan with an undefined DC table", with(good, 0xDA, 6, {0x20}), FALSE},
        {"scan of fewer components than it says", with(good, 0xDA, 4, {4}), FALSE},
        {"sequential scan with spectral selection", with(good, 0xDA, 11, {1}), FALSE},
        {"Huffman code space overflowing", with(good, 0xC4, 5, {3}), FALSE},
        {"DC symbol above 15", with(good, 0xC4, 21, {16}), FALSE},
        {"zero quantiser", with(good, 0xDB, 9, {0}), FALSE},
        {"reserved marker", with(good, 0xE0, 1, {0x02}), FALSE},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.ok, CheckJpegHeader(c.data.data(), (UINT)c.data.size())) << c.name;
}

// Each progressive scan costs the decoder a pass over every block of its component however
// few bytes it holds: a file that repeats a scan a thousand times is a few dozen kilobytes
// and seconds of decoding. Scans must take each coefficient one step further, and there are
// at most kJpegMaxScans of them.
TEST(Recognition, ProgressiveScansMustAddToThePicture)
{
    std::vector<JpegScan> repeated = {{0, 0, 0, 0}};
    repeated.insert(repeated.end(), 1000, JpegScan{1, 63, 0, 0});
    std::vector<JpegScan> perCoefficient = {{0, 0, 0, 0}};
    for (uint8_t k = 1; k <= 63; ++k)
        perCoefficient.push_back({k, k, 0, 0});
    std::vector<JpegScan> oneTooMany = perCoefficient;
    oneTooMany.push_back({0, 0, 1, 0});
    oneTooMany[0].al = 1;
    struct
    {
        const char* name;
        std::vector<JpegScan> scans;
        BOOL ok;
    } cases[] = {
        {"a usual script", UsualGreyScans(), TRUE},
        {"DC and all of AC at once", {{0, 0, 0, 0}, {1, 63, 0, 0}}, TRUE},
        {"one scan per coefficient, 64 in all", perCoefficient, TRUE},
        {"a 65th scan, itself in order", oneTooMany, FALSE},
        {"DC, then 1000 identical AC scans", repeated, FALSE},
        {"the same AC band twice", {{0, 0, 0, 0}, {1, 63, 0, 0}, {1, 63, 0, 0}}, FALSE},
        {"overlapping AC bands", {{0, 0, 0, 0}, {1, 10, 0, 0}, {5, 63, 0, 0}}, FALSE},
        {"the DC scan twice", {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 63, 0, 0}}, FALSE},
        {"AC before DC", {{1, 63, 0, 0}, {0, 0, 0, 0}}, FALSE},
        {"a refinement of a band never begun", {{0, 0, 0, 0}, {1, 63, 1, 0}}, FALSE},
        {"a refinement of two bits", {{0, 0, 0, 2}, {0, 0, 2, 0}, {1, 63, 0, 0}}, FALSE},
        {"a refinement repeated", {{0, 0, 0, 1}, {0, 0, 1, 0}, {0, 0, 1, 0}}, FALSE},
    };
    for (auto& c : cases)
    {
        Bytes file = FlatProgressiveJpeg(4096, c.scans);
        EXPECT_EQ(c.ok, CheckJpegHeader(file.data(), (UINT)file.size())) << c.name;
    }

    // A sequential frame scans each component once.
    Bytes twice = MarkerJpeg(64, 64, 1);
    const size_t sos = MarkerAt(twice, 0xDA);
    Bytes scan(twice.begin() + sos, twice.end() - 2);
    twice.insert(twice.end() - 2, scan.begin(), scan.end());
    EXPECT_FALSE(CheckJpegHeader(twice.data(), (UINT)twice.size()));
}

namespace
{

// A packed DIB (24 bits, bottom-up) with four colour quadrants.
HGLOBAL QuadrantDib(int w, int h)
{
    int row = (w * 3 + 3) & ~3;
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + row * h);
    BITMAPINFOHEADER* bh = (BITMAPINFOHEADER*)GlobalLock(g);
    bh->biSize = 40;
    bh->biWidth = w;
    bh->biHeight = h;
    bh->biPlanes = 1;
    bh->biBitCount = 24;
    BYTE* bits = (BYTE*)(bh + 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            int top = (h - 1 - y) < h / 2, left = x < w / 2;
            uint32_t c = top ? (left ? 0xFF0000 : 0x00FF00) : (left ? 0x0000FF : 0xFFFFFF);
            BYTE* p = bits + y * row + x * 3;
            p[0] = c & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = (c >> 16) & 0xFF;
        }
    GlobalUnlock(g);
    return g;
}

bool Near(WORD v, COLORREF want, int tolerance)
{
    COLORREF c = Rgb565ToColorRef(v);
    return abs((int)GetRValue(c) - (int)GetRValue(want)) <= tolerance &&
           abs((int)GetGValue(c) - (int)GetGValue(want)) <= tolerance &&
           abs((int)GetBValue(c) - (int)GetBValue(want)) <= tolerance;
}

Bytes FileBytes(const std::string& path)
{
    BYTE* data;
    UINT size;
    if (!ReadWholeFile(path.c_str(), &data, &size))
        return Bytes();
    Bytes b(data, data + size);
    delete[] data;
    return b;
}

} // namespace

TEST(Codecs, JpegScreenshotIsWrittenAndDecodesAgain)
{
    ASSERT_TRUE(LoadJpgDll());
    std::string path = TempPath("pexa_shot_test.jpg");
    HGLOBAL dib = QuadrantDib(32, 24);
    ASSERT_EQ(1, WriteDibToJpeg(dib, path.c_str(), 100));
    Bytes jpg = FileBytes(path);
    ASSERT_GT(jpg.size(), 100u);
    EXPECT_EQ(0xFF, jpg[0]);
    EXPECT_EQ(0xD8, jpg[1]);
    CHMMemBitmap m;
    ASSERT_TRUE(m.CreateFromImageData(jpg.data(), (UINT)jpg.size()));
    EXPECT_EQ(32, m.GetWidth());
    EXPECT_EQ(24, m.GetHeight());
    EXPECT_TRUE(Near(m.GetPixel565(4, 4), RGB(255, 0, 0), 24));
    EXPECT_TRUE(Near(m.GetPixel565(28, 4), RGB(0, 255, 0), 24));
    EXPECT_TRUE(Near(m.GetPixel565(4, 20), RGB(0, 0, 255), 24));
    EXPECT_TRUE(Near(m.GetPixel565(28, 20), RGB(255, 255, 255), 24));
    // The file route decodes the same picture.
    CHMMemBitmap viaFile;
    EXPECT_TRUE(viaFile.LoadImageFile(path.c_str()));
    DeleteFileA(path.c_str());

    // Failures are reported.
    EXPECT_EQ(0, WriteDibToJpeg(dib, "Z:\\no\\such\\folder\\x.jpg", 90));
    EXPECT_EQ(0, WriteDibToJpeg(NULL, path.c_str(), 90));
    BITMAPINFOHEADER* bh = (BITMAPINFOHEADER*)GlobalLock(dib);
    bh->biHeight = 5000; // rows beyond the block
    GlobalUnlock(dib);
    EXPECT_EQ(0, WriteDibToJpeg(dib, path.c_str(), 90));
    GlobalFree(dib);
}

// A real encoder's file spoiled as a server or a skin could spoil it: each passed the old
// frame-size check and failed inside the system's decoder (which may crash when handed the same
// bytes again). Each is now refused before any decoder sees it, however often it is offered.
TEST(Codecs, JpegThatCannotDecodeIsRefusedBeforeTheDecoderEveryTime)
{
    ASSERT_TRUE(LoadJpgDll());
    std::string path = TempPath("pexa_spoilt_test.jpg");
    HGLOBAL dib = QuadrantDib(64, 48);
    ASSERT_EQ(1, WriteDibToJpeg(dib, path.c_str(), 90));
    GlobalFree(dib);
    const Bytes good = FileBytes(path);
    DeleteFileA(path.c_str());
    ASSERT_GT(good.size(), 600u);
    ASSERT_TRUE(CheckJpegHeader(good.data(), (UINT)good.size()));
    HBITMAP ok = DecodeImageToBitmap(good.data(), (UINT)good.size());
    EXPECT_NE(nullptr, ok);
    if (ok)
        DeleteObject(ok);

    const size_t sos = MarkerAt(good, 0xDA), sof = MarkerAt(good, 0xC0);
    ASSERT_NE(0u, sos);
    ASSERT_NE(0u, sof);
    struct
    {
        const char* name;
        Bytes data;
    } cases[] = {
        {"scan cut short", Bytes(good.begin(), good.begin() + sos + (good.size() - sos) / 2)},
        {"scan with an AC table never defined",
         [&]
         {
             Bytes b = good;
             b[sos + 6] = (b[sos + 6] & 0xF0) | 3;
             return b;
         }()},
        {"frame with a quantisation table never defined",
         [&]
         {
             Bytes b = good;
             b[sof + 12] = 3;
             return b;
         }()},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(CheckJpegHeader(c.data.data(), (UINT)c.data.size()));
        for (int round = 0; round < 2; ++round)
        {
            EXPECT_EQ(nullptr, DecodeImageToBitmap(c.data.data(), (UINT)c.data.size()));
            HBITMAP bmp = NULL;
            HPALETTE pal = NULL;
            int w = 0, h = 0;
            EXPECT_EQ(0, LoadJpgFromMem(c.data.data(), (UINT)c.data.size(), &bmp, &pal, &w, &h));
            EXPECT_EQ(nullptr, bmp);
            CHMMemBitmap m;
            EXPECT_FALSE(m.CreateFromImageData(c.data.data(), (UINT)c.data.size()));
        }
    }
}

// The fixture's files are what a decoder takes; the refused one never reaches it.
TEST(Codecs, ProgressiveJpegDecodesAndRepeatedScansNeverReachTheDecoder)
{
    ASSERT_TRUE(LoadJpgDll());
    Bytes usual = FlatProgressiveJpeg(1024, UsualGreyScans());
    CHMMemBitmap m;
    ASSERT_TRUE(m.CreateFromImageData(usual.data(), (UINT)usual.size()));
    EXPECT_EQ(1024, m.GetWidth());
    EXPECT_TRUE(Near(m.GetPixel565(500, 500), RGB(128, 128, 128), 8));

    std::vector<JpegScan> repeated = {{0, 0, 0, 0}};
    repeated.insert(repeated.end(), 1000, JpegScan{1, 63, 0, 0});
    Bytes hostile = FlatProgressiveJpeg(4096, repeated);
    HBITMAP bmp = NULL;
    HPALETTE pal = NULL;
    int w = 0, h = 0;
    EXPECT_EQ(0, LoadJpgFromMem(hostile.data(), (UINT)hostile.size(), &bmp, &pal, &w, &h));
    EXPECT_EQ(nullptr, bmp);
    if (bmp)
        DeleteObject(bmp);
    EXPECT_EQ(nullptr, DecodeImageToBitmap(hostile.data(), (UINT)hostile.size()));
}

TEST(Codecs, PngWithAlphaDecodesToItsColours)
{
    std::string dll = BesideProgram("DORED.dll");
    if (GetFileAttributesA(dll.c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "DORED.dll not built";
    Bytes png =
        MakePngRgba(3, 2, {0xFF0000FF, 0x00FF0080, 0x0000FF00, 0x10203040, 0xFFFFFFFF, 0x00000000});
    HBITMAP h = DecodeImageToBitmap(png.data(), (UINT)png.size());
    ASSERT_NE(nullptr, h);
    DIBSECTION ds;
    ASSERT_EQ((int)sizeof ds, GetObjectA(h, sizeof ds, &ds));
    EXPECT_EQ(32, ds.dsBm.bmBitsPixel);
    const uint32_t* px = (const uint32_t*)ds.dsBm.bmBits;
    EXPECT_EQ(0xFFFF0000u, px[0]); // alpha kept in the fourth byte
    EXPECT_EQ(0x8000FF00u, px[1]);
    EXPECT_EQ(0x000000FFu, px[2]);
    EXPECT_EQ(0x40102030u, px[3]);
    CHMMemBitmap m;
    ASSERT_TRUE(m.CreateFromBitmap(h));
    EXPECT_EQ(ColorRefTo565(RGB(0x10, 0x20, 0x30)), m.GetPixel565(0, 1));
    DeleteObject(h);
    // A broken checksum is refused.
    Bytes broken = png;
    broken[30] ^= 0x40;
    EXPECT_EQ(nullptr, DecodeImageToBitmap(broken.data(), (UINT)broken.size()));
}

namespace
{

DWORD g_now = 1000000;
DWORD FakeTick()
{
    return g_now;
}

// Three frames of 4 x 2: frame 0 fills red, frame 1 puts green at (1, 0) and is restored to the
// key afterwards, frame 2 puts blue at (2, 1).
Bytes ThreeFrames()
{
    std::vector<uint32_t> pal = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    GifFrame a, b, c;
    a.width = 4;
    a.height = 2;
    a.indices.assign(8, 1);
    a.minSize = 2;
    a.delay = 10;
    b.left = 1;
    b.width = 1;
    b.height = 1;
    b.indices = {2};
    b.minSize = 2;
    b.delay = 10;
    b.disposal = 2;
    c.left = 2;
    c.top = 1;
    c.width = 1;
    c.height = 1;
    c.indices = {3};
    c.minSize = 2;
    c.delay = 10;
    return MakeGif(4, 2, pal, {a, b, c});
}

WORD PixelOf(HBITMAP dib, int x, int y)
{
    DIBSECTION ds;
    GetObjectA(dib, sizeof ds, &ds);
    return ((const WORD*)((const BYTE*)ds.dsBm.bmBits + y * ds.dsBm.bmWidthBytes))[x];
}

} // namespace

namespace
{

// The PNG fixture with an animation chunk of `frames` frames (and the default image's frame
// control) in front of the image data.
Bytes WithAnimation(const Bytes& png, int w, int h, uint32_t frames)
{
    Bytes actl, fctl;
    Put32BE(actl, frames);
    Put32BE(actl, 0);
    Put32BE(fctl, 0); // sequence number
    Put32BE(fctl, w);
    Put32BE(fctl, h);
    Put32BE(fctl, 0);
    Put32BE(fctl, 0);
    Put16(fctl, 0);
    Put16(fctl, 0);
    fctl.insert(fctl.end(), {0, 0});
    Bytes chunks;
    PngChunk(chunks, "acTL", actl);
    PngChunk(chunks, "fcTL", fctl);
    Bytes out(png.begin(), png.begin() + 33); // signature and IHDR
    out.insert(out.end(), chunks.begin(), chunks.end());
    out.insert(out.end(), png.begin() + 33, png.end());
    return out;
}

} // namespace

// The PNG codec checks the declared size, and for an animated image frames x area, before it
// decodes anything.
// A small PNG whose text chunk claims far more bytes than the file holds (the claim, not the
// file, used to decide how long a refusal took: seconds for 0x7FFFFFFF). It is refused by the
// chunk walk before libpng or the system's picture loader reads a length, on every path the
// program decodes pictures by. The work is bounded by the data: the assertion is a generous
// guard over many refusals, far below what trusting one claim would cost.
TEST(Codecs, PngChunkClaimingMoreThanTheFileIsRefusedWithoutReadingTheClaim)
{
    const Bytes good = MakePngRgba(4, 4, std::vector<uint32_t>(16, 0xFF0000FFu));
    ASSERT_TRUE(CheckPngChunks(good.data(), (UINT)good.size()));
    auto claiming = [&](uint32_t claimed)
    {
        Bytes b(good.begin(), good.begin() + 33); // signature and IHDR
        Put32BE(b, claimed);
        const char text[] = "tEXtComment";
        b.insert(b.end(), text, text + 11);
        b.push_back(0);
        b.insert(b.end(), 130, 'x');
        b.insert(b.end(), good.begin() + 33, good.end()); // IDAT and IEND
        return b;
    };
    const std::string path = TempPath("pexa_claiming_test.png");
    const uint32_t claims[] = {100u << 20, 400u << 20, 0x7FFFFFFFu, 0xFFFFFFFFu,
                               (uint32_t)(claiming(0).size())};
    const DWORD start = GetTickCount();
    int refusals = 0;
    for (int round = 0; round < 5; ++round)
    {
        for (uint32_t claimed : claims)
        {
            SCOPED_TRACE(claimed);
            Bytes b = claiming(claimed);
            EXPECT_LT(b.size(), 300u);
            EXPECT_FALSE(CheckPngChunks(b.data(), (UINT)b.size()));
            EXPECT_EQ(nullptr, DecodeImageToBitmap(b.data(), (UINT)b.size())); // the codec DLL
            FILE* f = fopen(path.c_str(), "wb");
            ASSERT_TRUE(f != NULL);
            fwrite(b.data(), 1, b.size(), f);
            fclose(f);
            CHMBitmap picture; // the system's picture loader
            EXPECT_FALSE(picture.LoadPictureFile(path.c_str()));
            refusals += 2;
        }
    }
    DeleteFileA(path.c_str());
    EXPECT_EQ(50, refusals);
    EXPECT_LT(GetTickCount() - start, 5000u) << "refusals must not follow the claimed lengths";

    // the same picture with an honest text chunk still decodes
    Bytes honest(good.begin(), good.begin() + 33);
    PngChunk(honest, "tEXt", Bytes{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'x'});
    honest.insert(honest.end(), good.begin() + 33, good.end());
    EXPECT_TRUE(CheckPngChunks(honest.data(), (UINT)honest.size()));
    HBITMAP bmp = DecodeImageToBitmap(honest.data(), (UINT)honest.size());
    EXPECT_NE(nullptr, bmp);
    if (bmp)
        DeleteObject(bmp);
    Bytes noEnd(good.begin(), good.end() - 12);
    EXPECT_FALSE(CheckPngChunks(noEnd.data(), (UINT)noEnd.size()));
}

// Text chunks a picture does not need are bounded as the picture is: a file carrying
// megabytes of text (compressed text above all, which decoders expand) is refused by the walk
// on every path the program decodes pictures by; a picture with a little text still decodes.
TEST(Codecs, PngTextChunksOverTheirBudgetAreRefused)
{
    const Bytes good = MakePngRgba(4, 4, std::vector<uint32_t>(16, 0xFF0000FFu));
    auto keyword = [](const char* k, std::initializer_list<uint8_t> flags)
    {
        Bytes b(k, k + strlen(k) + 1);
        b.insert(b.end(), flags);
        return b;
    };
    auto withText = [&](const char* type, const Bytes& head, size_t payload, int chunks,
                        bool packed)
    {
        Bytes data = head;
        const Bytes text(payload, 'x');
        const Bytes stored = packed ? ZlibStored(text) : text;
        data.insert(data.end(), stored.begin(), stored.end());
        Bytes b(good.begin(), good.begin() + 33); // signature and IHDR
        for (int i = 0; i < chunks; ++i)
            PngChunk(b, type, data);
        b.insert(b.end(), good.begin() + 33, good.end()); // IDAT and IEND
        return b;
    };
    const Bytes zHead = keyword("Comment", {0}); // keyword, method
    const Bytes iPacked = keyword("XML:com.adobe.xmp", {1, 0, 0, 0});
    const Bytes iPlain = keyword("XML:com.adobe.xmp", {0, 0, 0, 0});
    const Bytes tHead = keyword("Comment", {});
    struct Case
    {
        const char* name;
        Bytes png;
        bool decodes;
    };
    const Case cases[] = {
        {"zTXt of 4 MB", withText("zTXt", zHead, 4u << 20, 1, true), false},
        {"zTXt of 1 KB", withText("zTXt", zHead, 1024, 1, true), true},
        {"zTXt of 40 KB, twice", withText("zTXt", zHead, 40u << 10, 2, true), false},
        {"tEXt of 2 MB", withText("tEXt", tHead, 2u << 20, 1, false), false},
        {"tEXt of 200 KB", withText("tEXt", tHead, 200u << 10, 1, false), true},
        {"iTXt of 100 KB compressed", withText("iTXt", iPacked, 100u << 10, 1, true), false},
        {"iTXt of 100 KB plain", withText("iTXt", iPlain, 100u << 10, 1, false), true},
        {"300 small tEXt", withText("tEXt", tHead, 8, 300, false), false},
        {"20 small tEXt", withText("tEXt", tHead, 8, 20, false), true},
    };
    const std::string path = TempPath("pexa_text_budget_test.png");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.decodes ? TRUE : FALSE, CheckPngChunks(c.png.data(), (UINT)c.png.size()));
        HBITMAP bmp = DecodeImageToBitmap(c.png.data(), (UINT)c.png.size()); // the codec DLL
        EXPECT_EQ(c.decodes, bmp != NULL);
        if (bmp)
            DeleteObject(bmp);
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_TRUE(f != NULL);
        fwrite(c.png.data(), 1, c.png.size(), f);
        fclose(f);
        CHMBitmap picture; // the system's picture loader
        if (!c.decodes)
            EXPECT_FALSE(picture.LoadPictureFile(path.c_str()));
    }
    DeleteFileA(path.c_str());
}

TEST(Codecs, PngPixelBudgetCoversAnimatedFrames)
{
    if (GetFileAttributesA(BesideProgram("DORED.dll").c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "DORED.dll not built";
    Bytes small = MakePngRgba(2, 2, {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF});
    Bytes tall = MakePngRgba(1, 1, {0xFF0000FF});
    tall[16] = 0; // IHDR: 5000 x 4000 (20 million pixels) with one pixel of data
    tall[17] = 0;
    tall[18] = 0x13;
    tall[19] = 0x88;
    tall[20] = 0;
    tall[21] = 0;
    tall[22] = 0x0F;
    tall[23] = 0xA0;
    uint32_t crc = Crc32(tall.data() + 12, 17);
    tall[29] = (uint8_t)(crc >> 24);
    tall[30] = (uint8_t)(crc >> 16);
    tall[31] = (uint8_t)(crc >> 8);
    tall[32] = (uint8_t)crc;
    struct
    {
        const char* name;
        Bytes data;
        bool decodes;
    } cases[] = {
        {"still", small, true},
        {"animated, one frame", WithAnimation(small, 2, 2, 1), true},
        {"image past the budget", tall, false},
        {"frames x area past the budget", WithAnimation(small, 2, 2, 0x7FFFFFFF), false},
    };
    for (auto& c : cases)
    {
        HBITMAP bmp = NULL;
        HPALETTE pal = NULL;
        int w = 0, h = 0;
        int r = LoadPNGFromMem(c.data.data(), (UINT)c.data.size(), &bmp, &pal, &w, &h);
        EXPECT_EQ(c.decodes, r != 0 && bmp != NULL) << c.name;
        if (bmp)
            DeleteObject(bmp);
        if (pal)
            DeleteObject(pal);
    }
}

TEST(AnimImage, ThreeFramesThroughTheCodecDll)
{
    SetTickSource(FakeTick);
    Bytes g = ThreeFrames();
    std::string path = TempPath("pexa_anim_test.gif");
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD n;
    WriteFile(f, g.data(), (DWORD)g.size(), &n, NULL);
    CloseHandle(f);
    CHMAnimImage anim;
    ASSERT_TRUE(anim.LoadFile(path.c_str(), 1));
    DeleteFileA(path.c_str());
    EXPECT_EQ(1, anim.GetCount());
    EXPECT_EQ(3, anim.GetFrameCount(0));
    EXPECT_EQ(4, anim.GetWidth());
    WORD red = ColorRefTo565(RGB(255, 0, 0)), green = ColorRefTo565(RGB(0, 255, 0)),
         blue = ColorRefTo565(RGB(0, 0, 255)), black = 0;

    HBITMAP f1 = anim.RenderFrame(0, 1);
    ASSERT_NE(nullptr, f1);
    EXPECT_EQ(green, PixelOf(f1, 1, 0));
    EXPECT_EQ(red, PixelOf(f1, 0, 0));
    HBITMAP f2 = anim.RenderFrame(0, 2);
    ASSERT_NE(nullptr, f2);
    EXPECT_EQ(black, PixelOf(f2, 1, 0)); // frame 1 was restored to the key colour
    EXPECT_EQ(blue, PixelOf(f2, 2, 1));
    EXPECT_EQ(red, PixelOf(f2, 3, 1));
    HBITMAP f5 = anim.RenderFrame(0, 5);
    ASSERT_NE(nullptr, f5);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PixelOf(f2, x, y), PixelOf(f5, x, y));
    DeleteObject(f1);
    DeleteObject(f2);
    DeleteObject(f5);
    EXPECT_EQ(nullptr, anim.RenderFrame(0, -1));
    EXPECT_EQ(nullptr, anim.RenderFrame(1, 0));

    // Frame timing: a frame stays while its delay (100 ms) or less has passed.
    ASSERT_TRUE(anim.LoadFromMemory(g.data(), (UINT)g.size(), 1));
    AnimImageItem* item = anim.GetItem(0);
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(0, item->currentFrame);
    g_now += 100;
    EXPECT_EQ(0, anim.NextFrame(item));
    EXPECT_EQ(0, anim.NextFrame(item));
    g_now += 1;
    EXPECT_EQ(1, anim.NextFrame(item));
    g_now += 101;
    EXPECT_EQ(2, anim.NextFrame(item));
    g_now += 101;
    EXPECT_EQ(0, anim.NextFrame(item));

    std::vector<WORD> buf(4 * 2, 0x1234);
    EXPECT_EQ(buf.data(), anim.Compose(buf.data(), -1));
    EXPECT_EQ(nullptr, anim.Compose(buf.data(), 1));
    HBITMAP shared = anim.GetSharedBitmap();
    EXPECT_NE(nullptr, shared);
    SetTickSource(NULL);
}

TEST(AnimImage, ItemsOrderTransparencyAndBadFrames)
{
    SetTickSource(FakeTick);
    std::vector<uint32_t> pal = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    // Transparent index 0 (black) equals the background colour (index 0): opaque as item 0.
    GifFrame a;
    a.width = 2;
    a.height = 1;
    a.indices = {0, 3};
    a.minSize = 2;
    a.transIndex = 0;
    Bytes g = MakeGif(2, 1, pal, {a}, 0);
    CHMAnimImage set;
    set.SetSize(4, 1);
    ASSERT_TRUE(set.AddFromMemory(g.data(), (UINT)g.size(), 0, 0, 1));
    ASSERT_TRUE(set.AddFromMemory(g.data(), (UINT)g.size(), 2, 0, 1));
    std::vector<WORD> buf(4, 0x5555);
    set.Compose(buf.data(), -1);
    EXPECT_EQ(0, buf[0]); // item 0 opaque
    EXPECT_EQ(ColorRefTo565(RGB(0, 0, 255)), buf[1]);
    EXPECT_EQ(0x5555, buf[2]); // later item transparent
    EXPECT_EQ(ColorRefTo565(RGB(0, 0, 255)), buf[3]);
    // Item 1 (at x = 2 of the set) rendered alone: its own picture at (0, 0) of a surface of
    // its size; at the set's stride and position it would land past the surface's row.
    HBITMAP alone = set.RenderFrame(1, 0);
    ASSERT_NE(nullptr, alone);
    EXPECT_EQ(ColorRefTo565(RGB(0, 0, 255)), PixelOf(alone, 1, 0));
    DeleteObject(alone);

    // Insert at 0 puts it first; at 7 it is appended.
    GifFrame big = a;
    big.width = 1;
    big.indices = {1};
    Bytes g2 = MakeGif(1, 1, pal, {big});
    ASSERT_TRUE(set.InsertFromMemory(0, g2.data(), (UINT)g2.size(), 0, 0, 1));
    EXPECT_EQ(1, set.GetItem(0)->width);
    ASSERT_TRUE(set.InsertFromMemory(7, g2.data(), (UINT)g2.size(), 3, 0, 1));
    EXPECT_EQ(4, set.GetCount());
    EXPECT_EQ(3, set.GetItem(3)->x);
    EXPECT_TRUE(set.RemoveItem(3));
    EXPECT_FALSE(set.RemoveItem(3));

    // An item placed beyond the canvas and frames outside their screen are clipped; an image
    // without frames is kept but skipped.
    GifFrame wide;
    wide.left = 3;
    wide.top = 2;
    wide.width = 6;
    wide.height = 3;
    wide.indices.assign(18, 2);
    wide.minSize = 2;
    Bytes g3 = MakeGif(4, 2, pal, {wide});
    ASSERT_TRUE(set.AddFromMemory(g3.data(), (UINT)g3.size(), 2, 0, 1));
    Bytes noFrames = MakeGif(3, 3, pal, {});
    ASSERT_TRUE(set.AddFromMemory(noFrames.data(), (UINT)noFrames.size(), 0, 0, 1));
    EXPECT_EQ(0, set.GetFrameCount(set.GetCount() - 1));
    std::vector<WORD> guard(4 + 8, 0x7777);
    set.Compose(guard.data(), -1);
    for (int i = 4; i < 12; ++i)
        EXPECT_EQ(0x7777, guard[i]);
    HBITMAP r = set.RenderFrame(set.GetCount() - 1, 3);
    EXPECT_NE(nullptr, r);
    DeleteObject(r);
    Surface s(8, 8);
    EXPECT_TRUE(set.DrawItem(1, s.dc, 0, 0, TRUE));
    EXPECT_TRUE(set.DrawItemFrame(2, 1, s.dc, 0, 0, TRUE));
    EXPECT_TRUE(set.DrawTo(s.dc, 0, 0));
    EXPECT_FALSE(set.DrawItem(99, s.dc, 0, 0, FALSE));

    CHMAnimImage other;
    EXPECT_FALSE(other.LoadFile("Z:\\no\\such.gif", 1));
    std::string empty = TempPath("pexa_empty.gif");
    CloseHandle(CreateFileA(empty.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL));
    EXPECT_FALSE(other.LoadFile(empty.c_str(), 1));
    DeleteFileA(empty.c_str());
    SetTickSource(NULL);
}
