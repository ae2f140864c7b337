// Prints how long blending, transparent drawing and copying a 1024 x 743 RGB565 frame take, so
// that later work can see what one animation tick costs.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "core/image/HMBitmap.h"
#include "core/image/HMMemBitmap.h"
#include "core/image/ImageDecode.h"
#include "core/image/JpegHeader.h"
#include "tests/images/FlatJpeg.h"

#include <vector>

namespace
{

const int kW = 1024, kH = 743;

double Ms(LARGE_INTEGER a, LARGE_INTEGER b, LARGE_INTEGER f)
{
    return (b.QuadPart - a.QuadPart) * 1000.0 / f.QuadPart;
}

template <class Fn> void Time(const char* what, int reps, Fn fn, const char* unit = "frame")
{
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    fn(); // warm-up
    QueryPerformanceCounter(&a);
    for (int i = 0; i < reps; ++i)
        fn();
    QueryPerformanceCounter(&b);
    printf("%-44s %8.3f ms per %s (%d runs)\n", what, Ms(a, b, f) / reps, unit, reps);
}

void Pattern(CHMMemBitmap& b, WORD key)
{
    WORD* p = b.GetBits();
    for (int y = 0; y < kH; ++y)
    {
        WORD* row = (WORD*)((BYTE*)p + (size_t)y * b.GetStride());
        for (int x = 0; x < kW; ++x)
            row[x] = ((x / 16 + y / 16) % 4 == 0) ? key : (WORD)(x * 31 + y * 7);
    }
}

// A 4 x 4 PNG of about 200 bytes whose text chunk claims 0x7FFFFFFF bytes: refusing it must
// cost what the file costs, not what the chunk claims.
std::vector<BYTE> ClaimingPng()
{
    std::vector<BYTE> b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13,
                           'I',  'H', 'D', 'R', 0,    0,    0,    4,    0, 0, 0, 4,
                           8,    6,   0,   0,   0,    0,    0,    0,    0};
    const BYTE text[] = {0x7F, 0xFF, 0xFF, 0xFF, 't', 'E', 'X', 't'};
    b.insert(b.end(), text, text + sizeof text);
    b.insert(b.end(), 150, 'x');
    const BYTE end[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    b.insert(b.end(), end, end + sizeof end);
    return b;
}

} // namespace

int main()
{
    CHMMemBitmap src, dst, alpha;
    if (!src.Create(kW, kH) || !dst.Create(kW, kH) || !alpha.Create(kW, kH))
    {
        printf("cannot allocate the frames\n");
        return 1;
    }
    const WORD key = 0xF81F;
    Pattern(src, key);
    Pattern(dst, 0x1234);
    memset(alpha.GetBits(), 0x84, (size_t)alpha.GetStride() * kH);
    src.SetTransparentColor565(key);

    printf("1024 x 743 RGB565 frame\n");
    Time("CopyFrom", 50, [&] { dst.CopyFrom(&src, NULL, 0, 0); });
    Time("CopyTransparentFrom (1/4 key pixels)", 50,
         [&] { dst.CopyTransparentFrom(&src, NULL, 0, 0); });
    Time("Blend (opacity 128)", 50, [&] { dst.Blend(&src, NULL, 0, 0, 128); });
    Time("BlendTransparent (opacity 200)", 50,
         [&] { dst.BlendTransparent(&src, NULL, 0, 0, 200); });
    Time("BlendWithAlphaMap", 50, [&] { dst.BlendWithAlphaMap(&alpha, &src, NULL, 0, 0); });
    Time("AddSaturate", 50, [&] { dst.AddSaturate(&src, NULL, 0, 0); });
    Time("Tint (opacity 150)", 50, [&] { dst.Tint(RGB(0, 0, 128), NULL, 150, FALSE); });

    // Draws onto a screen-compatible memory bitmap.
    HDC screen = GetDC(NULL);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, kW, kH);
    HGDIOBJ old = SelectObject(mem, target);
    printf("screen depth %d bits\n", GetDeviceCaps(mem, BITSPIXEL));
    Time("Draw to a screen-compatible bitmap", 30,
         [&]
         {
             src.Draw(mem, NULL, 0, 0);
             GdiFlush();
         });
    Time("DrawTransparent to a screen-compatible bitmap", 30,
         [&]
         {
             src.DrawTransparent(mem, NULL, 0, 0);
             GdiFlush();
         });
    src.SetTransparentTopLeft();
    Time("DrawTransparent, key at (0, 0)", 30,
         [&]
         {
             src.DrawTransparent(mem, NULL, 0, 0);
             GdiFlush();
         });
    SelectObject(mem, old);
    DeleteObject(target);
    DeleteDC(mem);
    ReleaseDC(NULL, screen);

    const std::vector<BYTE> png = ClaimingPng();
    char path[MAX_PATH];
    GetTempPathA(MAX_PATH, path);
    lstrcatA(path, "pexa_bench_claiming.png");
    if (FILE* f = fopen(path, "wb"))
    {
        fwrite(png.data(), 1, png.size(), f);
        fclose(f);
    }
    printf("%u-byte PNG whose text chunk claims 0x7FFFFFFF bytes\n", (unsigned)png.size());
    Time("refused by the PNG codec DLL", 20,
         [&] { DecodeImageToBitmap(png.data(), (UINT)png.size()); }, "refusal");
    Time("refused by the picture loader", 20,
         [&]
         {
             CHMBitmap picture;
             picture.LoadPictureFile(path);
         },
         "refusal");
    DeleteFileA(path);

    // Progressive JPEGs of 4096 x 4096 (the pixel budget): each scan is a pass over every block
    // however few bytes it holds. A usual script of six scans, the most the check lets through
    // (DC and one scan per AC coefficient: 64 scans), and the refused file of one DC scan and a
    // thousand identical AC scans.
    std::vector<fx::JpegScan> most = {{0, 0, 0, 0}};
    for (uint8_t k = 1; k <= 63; ++k)
        most.push_back({k, k, 0, 0});
    std::vector<fx::JpegScan> repeated = {{0, 0, 0, 0}};
    repeated.insert(repeated.end(), 1000, fx::JpegScan{1, 63, 0, 0});
    struct
    {
        const char* what;
        std::vector<BYTE> file;
    } jpegs[] = {{"usual progressive JPEG, 6 scans", fx::FlatProgressiveJpeg(4096, fx::UsualGreyScans())},
                 {"most scans let through, 64", fx::FlatProgressiveJpeg(4096, most)},
                 {"DC and 1000 identical AC scans", fx::FlatProgressiveJpeg(4096, repeated)}};
    for (auto& j : jpegs)
    {
        printf("%u-byte %s: %s\n", (unsigned)j.file.size(), j.what,
               CheckJpegHeader(j.file.data(), (UINT)j.file.size()) ? "decoded" : "refused");
        Time(j.what, 3,
             [&]
             {
                 HBITMAP h = DecodeImageToBitmap(j.file.data(), (UINT)j.file.size());
                 if (h)
                     DeleteObject(h);
             },
             "decode");
    }
    return 0;
}
