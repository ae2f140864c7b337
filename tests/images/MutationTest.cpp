// Malformed pictures: mutated GIF, PNG, JPEG and BMP files never crash the decoders or leak.
#include <gtest/gtest.h>

#include "ImageFixtures.h"

#include <psapi.h>
#include "core/image/GifDecoder.h"
#include "core/image/HMAnimImage.h"
#include "core/image/ImageDecode.h"

using namespace fx;

namespace
{

// Builds one small picture each of GIF, PNG, JPEG and BMP, damages copies of them and feeds every
// copy to the decoders. BaseGif and BaseJpeg make their bases here; the other two come from
// fixture helpers. Mutate draws all its choices from one seeded generator, and DecodeAll frees
// whatever the decoders hand back, so growth in PrivateBytes points to the decoders. The test runs
// the same sequence twice: the first round fills caches and heaps, the second is measured against
// it.
struct Rng
{
    uint32_t s;
    uint32_t Next()
    {
        // A state of 0 would stay 0 for good under these shifts, so the seed must not be 0; from
        // any other seed 0 is never reached.
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    // Gives 0 to n - 1, and 0 for n = 0 instead of dividing by zero.
    uint32_t Below(uint32_t n) { return n ? Next() % n : 0; }
};

// One mutation: flipped bytes, extreme values over size fields, truncation or inserted bytes.
Bytes Mutate(const Bytes& in, Rng& r)
{
    Bytes b = in;
    // One kind holds for all the edits of a picture, while the position is drawn anew each time
    // from the current size, since cuts and insertions change it.
    int kind = r.Below(5);
    int edits = 1 + r.Below(6);
    for (int e = 0; e < edits && !b.empty(); ++e)
    {
        size_t at = r.Below((uint32_t)b.size());
        switch (kind)
        {
        // The XOR value lies between 1 and 255, never 0, so this edit really changes the byte.
        case 0: b[at] ^= (uint8_t)(1 + r.Below(255)); break;
        case 1:
            b[at] = (r.Next() & 1) ? 0xFF : 0x00;
            if (at + 1 < b.size())
                b[at + 1] = 0xFF;
            break;
        // The position is below the size, so this always shortens. At position 0 nothing is left,
        // and the loop condition then ends the edits before another position is drawn.
        case 2: b.resize(at); break;
        case 3: b.insert(b.begin() + at, 1 + r.Below(8), (uint8_t)r.Next()); break;
        default: b[at] = (uint8_t)r.Next(); break;
        }
    }
    return b;
}

size_t PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS_EX pmc;
    memset(&pmc, 0, sizeof pmc);
    typedef BOOL(WINAPI * Fn)(HANDLE, PROCESS_MEMORY_COUNTERS*, DWORD);
    // The function is looked up once, on the first call. If it is not found, the cleared structure
    // makes the result 0.
    static Fn fn = (Fn)GetProcAddress(LoadLibraryA("psapi.dll"), "GetProcessMemoryInfo");
    if (fn)
        fn(GetCurrentProcess(), (PROCESS_MEMORY_COUNTERS*)&pmc, sizeof pmc);
    return pmc.PrivateUsage;
}

Bytes BaseGif()
{
    std::vector<uint32_t> pal = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF,
                                 0xFFFFFF, 0x808080, 0x404040, 0xC0C0C0};
    std::vector<GifFrame> frames;
    for (int i = 0; i < 3; ++i)
    {
        GifFrame f;
        f.left = i;
        f.top = i;
        // The frames are 9 x 7, 8 x 6 and 7 x 5, each moved one further right and down, so all end
        // at column 9 and row 7, inside the 10 x 8 screen. Interlacing and a local palette are on
        // the second frame, a transparent index on the third, and disposal runs from 1 to 3.
        f.width = 9 - i;
        f.height = 7 - i;
        f.interlaced = i == 1;
        f.disposal = i + 1;
        f.transIndex = i == 2 ? 0 : -1;
        f.minSize = 3;
        for (int k = 0; k < f.width * f.height; ++k)
            f.indices.push_back((uint8_t)((k + i) % 8));
        if (i == 1)
            f.local = pal;
        frames.push_back(f);
    }
    return MakeGif(10, 8, pal, frames);
}

Bytes BaseJpeg()
{
    // A row of 16 pixels at 3 bytes is 48 bytes, already a multiple of 4 as DIB rows require, so
    // 16 rows need no padding.
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + 48 * 16);
    BITMAPINFOHEADER* bh = (BITMAPINFOHEADER*)GlobalLock(g);
    bh->biSize = 40;
    bh->biWidth = 16;
    bh->biHeight = 16;
    bh->biPlanes = 1;
    bh->biBitCount = 24;
    BYTE* p = (BYTE*)(bh + 1);
    for (int i = 0; i < 48 * 16; ++i)
        p[i] = (BYTE)(i * 7);
    GlobalUnlock(g);
    std::string path = TempPath("pexa_mut.jpg");
    WriteDibToJpeg(g, path.c_str(), 75);
    GlobalFree(g);
    BYTE* data;
    UINT size;
    Bytes out;
    // If the file cannot be read, the result stays empty, which the test's check of the bases
    // reports.
    if (ReadWholeFile(path.c_str(), &data, &size))
    {
        out.assign(data, data + size);
        delete[] data;
    }
    DeleteFileA(path.c_str());
    return out;
}

// Feeds one picture to every decoding path; handles made are deleted, so nothing may remain.
void DecodeAll(const Bytes& b)
{
    HBITMAP h = DecodeImageToBitmap(b.data(), (UINT)b.size());
    if (h)
        DeleteObject(h);
    h = DecodeGifOrBmp(b.data(), (UINT)b.size());
    if (h)
        DeleteObject(h);
    if (RecogniseImageKind(b.data(), (UINT)b.size()) == IMAGE_KIND_GIF)
    {
        CGifDecoder d;
        if (d.LoadFromMem(b.data(), (UINT)b.size(), TRUE) == 0)
        {
            for (int i = 0; i < 8; ++i)
            {
                GifRawFrame* f = d.GetNextRawFrameData();
                if (!f)
                    break;
                // A raw frame belongs to the caller in three parts: the palette is a GDI object,
                // the pixels come from the C heap and the frame itself from new. Each needs its
                // own kind of release.
                if (f->palette)
                    DeleteObject(f->palette);
                free(f->pixels);
                delete f;
            }
        }
        CHMAnimImage anim;
        if (anim.LoadFromMemory(b.data(), (UINT)b.size(), 1))
        {
            for (int i = 0; i < 4; ++i)
            {
                HBITMAP r = anim.RenderFrame(0, i);
                if (r)
                    DeleteObject(r);
            }
            // The cast comes first so that the product is computed in size_t; a damaged header can
            // claim large sizes.
            std::vector<WORD> buf((size_t)anim.GetWidth() * anim.GetHeight() + 2);
            anim.Compose(buf.data(), -1);
        }
    }
}

} // namespace

TEST(Mutation, ThousandsOfBrokenPicturesNeitherCrashNorLeak)
{
    Bytes bases[4] = {BaseGif(), Bytes(), BaseJpeg(),
                      MakeBmp24(7, 5, std::vector<uint32_t>(35, 0x336699))};
    bases[1] = MakePngRgba(6, 4, std::vector<uint32_t>(24, 0x11223344));
    const char* names[4] = {"GIF", "PNG", "JPEG", "BMP"};
    for (int k = 0; k < 4; ++k)
    {
        // An empty base would pass through Mutate unchanged and leave its whole kind untested.
        ASSERT_FALSE(bases[k].empty()) << names[k];
        HBITMAP h = DecodeImageToBitmap(bases[k].data(), (UINT)bases[k].size());
        bool pngBuilt =
            GetFileAttributesA(BesideProgram("DORED.dll").c_str()) != INVALID_FILE_ATTRIBUTES;
        if (k != 1 || pngBuilt)
        {
            EXPECT_NE(nullptr, h) << names[k] << " base must decode";
        }
        if (h)
            DeleteObject(h);
    }
    CHMAnimImage keepShared; // the animated images' process-wide state stays alive
    const int kPerKind = 1000;
    size_t before = 0;
    for (int round = 0; round < 2; ++round)
    {
        // Seeding again inside the loop makes both rounds equal. The generator runs on across the
        // four kinds, so their order is part of the sequence too.
        Rng r = {0x9E3779B9u};
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < kPerKind; ++i)
                DecodeAll(Mutate(bases[k], r));
        if (round == 0)
            before = PrivateBytes(); // after the first round the heaps are warm
    }
    // The limit of 4 MB over 4,000 pictures is about 1,048 bytes each, so an average leak above
    // that fails, while small heap changes pass.
    size_t after = PrivateBytes();
    // The second round repeats the same 4,000 pictures: a leak per picture would show here.
    EXPECT_LT(after, before + 4 * 1024 * 1024) << "grew from " << before << " to " << after;
    // And GDI still works: every base picture decodes.
    for (int k = 0; k < 4; ++k)
    {
        if (k == 1 &&
            GetFileAttributesA(BesideProgram("DORED.dll").c_str()) == INVALID_FILE_ATTRIBUTES)
            continue;
        HBITMAP h = DecodeImageToBitmap(bases[k].data(), (UINT)bases[k].size());
        EXPECT_NE(nullptr, h) << names[k];
        if (h)
            DeleteObject(h);
    }
}
