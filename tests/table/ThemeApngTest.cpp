// The animated-PNG reader: frames of their own sizes with their delays, read from files the
// test writes with libpng's animated-PNG writer; files that are not animations, or break off,
// give FALSE and an empty list.
#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ThemeTestSupport.h"
#include "table/GameTheme.h"

namespace
{

// One frame to write: its size and offset on the canvas in pixels, its delay as num/den of a
// second, and a single opaque colour for all its pixels. The first frame has to fill the canvas at
// offset 0,0, because it is also the picture a plain PNG reader shows.
struct Frame
{
    png_uint_32 w, h, x, y;
    png_uint_16 num, den;
    COLORREF colour;
};

// Writes an RGBA PNG of the canvas size; with more than one frame (or animated set) it has
// an animation control chunk and one frame control chunk per frame.
bool WritePng(const std::string& path, png_uint_32 width, png_uint_32 height,
              const std::vector<Frame>& frames, bool animated = true)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop info = png_create_info_struct(png);
    // libpng reports a write error by jumping back here instead of returning, so this branch
    // releases the write structures and the file for every call below.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The frame count must be set before png_write_info, which puts the header chunks into the
    // file. The last argument is the number of plays, where 0 means endless.
    if (animated)
        png_set_acTL(png, info, static_cast<png_uint_32>(frames.size()), 0);
    png_write_info(png, info);
    for (const Frame& fr : frames)
    {
        std::vector<png_byte> pixels(fr.w * fr.h * 4);
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            // A COLORREF holds red in its low byte, while the PNG wants the bytes in the order R,
            // G, B, A, so each channel is picked out by itself.
            pixels[i] = GetRValue(fr.colour);
            pixels[i + 1] = GetGValue(fr.colour);
            pixels[i + 2] = GetBValue(fr.colour);
            pixels[i + 3] = 0xFF;
        }
        // The row pointers lead into pixels, so both vectors must live until the image is written.
        // In a frame 8 pixels wide, row 1 starts at byte 32.
        std::vector<png_bytep> rows(fr.h);
        for (png_uint_32 y = 0; y < fr.h; ++y)
            rows[y] = &pixels[y * fr.w * 4];
        // Each frame's data has to stand between its own head and tail. Without animation the
        // image is written bare, which suits a list of one frame.
        if (animated)
            png_write_frame_head(png, info, rows.data(), fr.w, fr.h, fr.x, fr.y, fr.num, fr.den,
                                 PNG_DISPOSE_OP_NONE, PNG_BLEND_OP_SOURCE);
        png_write_image(png, rows.data());
        if (animated)
            png_write_frame_tail(png, info);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    fclose(f);
    return true;
}

// Coordinates count from the frame's own corner, not the canvas: 7,3 is the last pixel of an 8x4
// frame wherever it is placed. Alpha is dropped so that the result compares with an RGB value.
COLORREF PixelOf(Gdiplus::Bitmap* image, int x, int y)
{
    Gdiplus::Color c;
    image->GetPixel(x, y, &c);
    return RGB(c.GetR(), c.GetG(), c.GetB());
}

} // namespace

TEST(ThemeAPNG, ReadsEveryFrameWithItsSizeAndDelay)
{
    ThemeWorkDir dir(std::vector<std::string>{});
    const std::string path = dir.Path("walk.png");
    // The middle frame is smaller than the canvas and set off by 2,3, so a reader that gave every
    // frame the canvas size would fail the checks below.
    ASSERT_TRUE(WritePng(path, 20, 10,
                         {{20, 10, 0, 0, 100, 1000, RGB(255, 0, 0)},
                          {8, 4, 2, 3, 50, 100, RGB(0, 255, 0)},
                          {20, 10, 0, 0, 3, 0, RGB(0, 0, 255)}}));
    CGameTheme theme;
    std::vector<APNGFrame> frames;
    ASSERT_TRUE(theme.LoadAPNG(path.c_str(), frames));
    ASSERT_EQ(3u, frames.size());
    EXPECT_EQ(20, frames[0].width);
    EXPECT_EQ(10, frames[0].height);
    EXPECT_EQ(100, frames[0].delay); // 100/1000 s
    EXPECT_EQ(8, frames[1].width);
    EXPECT_EQ(4, frames[1].height);
    EXPECT_EQ(500, frames[1].delay); // 50/100 s
    EXPECT_EQ(30, frames[2].delay);  // a zero denominator counts hundredths
    EXPECT_EQ(8u, frames[1].image->GetWidth());
    EXPECT_EQ(RGB(255, 0, 0), PixelOf(frames[0].image, 19, 9));
    EXPECT_EQ(RGB(0, 255, 0), PixelOf(frames[1].image, 7, 3));
    EXPECT_EQ(RGB(0, 0, 255), PixelOf(frames[2].image, 0, 0));

    // A second read replaces the list.
    ASSERT_TRUE(theme.LoadAPNG(path.c_str(), frames));
    EXPECT_EQ(3u, frames.size());
    CGameTheme::FreeAPNGFrames(frames);
}

TEST(ThemeAPNG, StillBrokenAndForeignFilesGiveNoFrames)
{
    ThemeWorkDir dir(std::vector<std::string>{});
    CGameTheme theme;
    LogCapture log;
    std::vector<APNGFrame> frames;
    const std::string still = dir.Path("still.png");
    ASSERT_TRUE(WritePng(still, 6, 6, {{6, 6, 0, 0, 0, 0, RGB(1, 2, 3)}}, false));
    EXPECT_FALSE(theme.LoadAPNG(still.c_str(), frames));
    EXPECT_TRUE(log.Contains("has no animation"));

    // This file does carry the animation chunks, but a single frame is not enough to count as an
    // animation.
    const std::string one = dir.Path("one.png");
    ASSERT_TRUE(WritePng(one, 6, 6, {{6, 6, 0, 0, 1, 10, RGB(1, 2, 3)}}));
    EXPECT_FALSE(theme.LoadAPNG(one.c_str(), frames));

    // Cut inside the second frame's data: what was read is let go.
    const std::string two = dir.Path("two.png");
    ASSERT_TRUE(WritePng(two, 30, 30,
                         {{30, 30, 0, 0, 1, 10, RGB(9, 9, 9)}, {30, 30, 0, 0, 1, 10, RGB(7, 7, 7)}}));
    std::string bytes = ReadFileText(two);
    // The size is unsigned, so taking 40 from a shorter file would wrap round to a huge length and
    // leave the copy uncut.
    ASSERT_GT(bytes.size(), 60u);
    // The 40 bytes dropped are the closing 12-byte IEND chunk and the 28 bytes before it. The
    // first frame stays whole, so the empty list shows that a partial result is not handed out.
    ASSERT_TRUE(dir.Write("cut.png", bytes.substr(0, bytes.size() - 40)));
    EXPECT_FALSE(theme.LoadAPNG(dir.Path("cut.png").c_str(), frames));
    EXPECT_TRUE(frames.empty());

    ASSERT_TRUE(dir.Write("text.png", "not a picture at all"));
    EXPECT_FALSE(theme.LoadAPNG(dir.Path("text.png").c_str(), frames));
    EXPECT_FALSE(theme.LoadAPNG(dir.Path("missing.png").c_str(), frames));
    EXPECT_TRUE(frames.empty());
}
