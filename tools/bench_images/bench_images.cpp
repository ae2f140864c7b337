// Prints how long blending, transparent drawing and copying a 1024 x 743 RGB565 frame take, so
// that later work can see what one animation tick costs.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "core/image/HMMemBitmap.h"

namespace
{

const int kW = 1024, kH = 743;

double Ms(LARGE_INTEGER a, LARGE_INTEGER b, LARGE_INTEGER f)
{
    return (b.QuadPart - a.QuadPart) * 1000.0 / f.QuadPart;
}

template <class Fn> void Time(const char* what, int reps, Fn fn)
{
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    fn(); // warm-up
    QueryPerformanceCounter(&a);
    for (int i = 0; i < reps; ++i)
        fn();
    QueryPerformanceCounter(&b);
    printf("%-44s %8.3f ms per frame (%d runs)\n", what, Ms(a, b, f) / reps, reps);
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
    return 0;
}
