// The theme's drawing helpers for a cell of a strip: the cell drawn, and a strip that the theme
// changes (a felt or tile set switch deletes the old picture) drawn as it now is.
#include <windows.h>

#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include "table/ImageDraw.h"

namespace
{

// A 32-bit DIB to draw into, read back pixel by pixel.
struct Canvas
{
    HDC dc = NULL;
    HBITMAP bitmap = NULL;
    HGDIOBJ old = NULL;
    DWORD* bits = NULL;
    int w, h;
    Canvas(int w_, int h_) : w(w_), h(h_)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* p = NULL;
        bitmap = CreateDIBSection(NULL, &info, DIB_RGB_COLORS, &p, NULL, 0);
        bits = (DWORD*)p;
        dc = CreateCompatibleDC(NULL);
        old = SelectObject(dc, bitmap);
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    DWORD At(int x, int y)
    {
        GdiFlush();
        return bits[y * w + x] & 0xFFFFFF;
    }
};

// Four cells of 10 x 8 side by side, cell k filled with colours[k].
void Paint(Gdiplus::Bitmap* strip, const DWORD (&colours)[4])
{
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 8; ++y)
            strip->SetPixel(x, y, Gdiplus::Color(0xFF000000 | colours[x / 10]));
}

TEST(ImageDraw, ACellIsDrawnAsTheStripShowsItAfterEveryChangeTheThemeMakes)
{
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, NULL), Gdiplus::Ok);
    {
        Canvas canvas(64, 16);
        Gdiplus::Graphics g(canvas.dc);
        Gdiplus::Bitmap* strip = new Gdiplus::Bitmap(40, 8, PixelFormat32bppARGB);
        const DWORD first[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
        Paint(strip, first);
        // Each cell at its own place, its own colour (DIB pixels are 0x00RRGGBB).
        for (int k = 0; k < 4; ++k)
        {
            ASSERT_TRUE(DrawImagePart(&g, strip, 2, 2, k * 10, 0, 10, 8)) << k;
            EXPECT_EQ(canvas.At(6, 5), first[k]) << "cell " << k;
            EXPECT_EQ(canvas.At(12, 5), 0u) << "nothing past the cell " << k;
        }
        // The theme changes the strip (as a switch replaces its pictures) and says so: the
        // cells drawn next are the new ones.
        const DWORD second[4] = {0x123456, 0x654321, 0xABCDEF, 0x0F0F0F};
        ForgetImageParts(strip);
        Paint(strip, second);
        for (int k = 0; k < 4; ++k)
        {
            ASSERT_TRUE(DrawImagePart(&g, strip, 2, 2, k * 10, 0, 10, 8)) << k;
            EXPECT_EQ(canvas.At(6, 5), second[k]) << "cell " << k << " after the change";
        }
        // A part reaching past the picture is drawn as GDI+ draws it (clipped), not refused.
        EXPECT_TRUE(DrawImagePart(&g, strip, 2, 2, 35, 0, 10, 8));
        EXPECT_EQ(canvas.At(4, 5), second[3]);
        ForgetImageParts(strip);
        delete strip;
    }
    Gdiplus::GdiplusShutdown(token);
}

} // namespace
