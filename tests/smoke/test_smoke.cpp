// The platform the program runs on under test: code page 936, a CJK font behind the system's
// Chinese font names, and libpng with the animated-PNG extension over zlib.
#include <gtest/gtest.h>
#include <windows.h>
#include <png.h>
#include <string.h>
#include <vector>

// Each test probes one thing the platform must supply and shares no state with the others. Text is
// converted to UTF-16 and back through the ANSI code page, and a font asked for by its GBK name is
// queried for two glyphs. The last test writes a two-frame PNG through libpng callbacks into a
// vector, then a second libpng session reads the same bytes back and compares size, frame count
// and pixel values.
TEST(Platform, AnsiCodePageIs936)
{
    EXPECT_EQ(936u, GetACP());
    // "中文" in GBK becomes U+4E2D U+6587 and back.
    const char gbk[] = "\xD6\xD0\xCE\xC4";
    wchar_t wide[8] = {};
    // Length -1 converts the terminator too, so two characters give 3 here and two double-byte
    // characters give 5 on the way back.
    ASSERT_EQ(3, MultiByteToWideChar(CP_ACP, 0, gbk, -1, wide, 8));
    EXPECT_EQ(0x4E2D, wide[0]);
    EXPECT_EQ(0x6587, wide[1]);
    char back[8] = {};
    ASSERT_EQ(5, WideCharToMultiByte(CP_ACP, 0, wide, -1, back, sizeof back, NULL, NULL));
    EXPECT_STREQ(gbk, back);
}

TEST(Platform, ChineseFontHasGlyphs)
{
    HDC dc = CreateCompatibleDC(NULL);
    ASSERT_TRUE(dc != NULL);
    // "宋体" in GBK, as the skins and dialogs name it.
    HFONT font = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0,
                             "\xCB\xCE\xCC\xE5");
    HGDIOBJ old = SelectObject(dc, font);
    WORD glyphs[2] = {};
    const wchar_t text[] = {0x4E2D, 0x6587, 0}; // the two characters of "中文"
    // The call returns 2 even when the font lacks the characters; the flag marks each missing one
    // as 0xFFFF, which is what the checks below look for.
    ASSERT_EQ(2u, GetGlyphIndicesW(dc, text, 2, glyphs, GGI_MARK_NONEXISTING_GLYPHS));
    EXPECT_NE(0xFFFF, glyphs[0]);
    EXPECT_NE(0xFFFF, glyphs[1]);
    // A font still selected into a DC must not be deleted, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
}

namespace
{

struct MemWriter
{
    std::vector<unsigned char> bytes;
};
struct MemReader
{
    const std::vector<unsigned char>* bytes;
    size_t pos;
};

void WriteToVector(png_structp png, png_bytep data, png_size_t len)
{
    auto* w = static_cast<MemWriter*>(png_get_io_ptr(png));
    w->bytes.insert(w->bytes.end(), data, data + len);
}

void ReadFromVector(png_structp png, png_bytep data, png_size_t len)
{
    auto* r = static_cast<MemReader*>(png_get_io_ptr(png));
    // png_error does not return: it jumps to the reader's setjmp, so the copy below never runs
    // past the vector's end.
    if (r->pos + len > r->bytes->size())
        png_error(png, "read past end");
    memcpy(data, r->bytes->data() + r->pos, len);
    r->pos += len;
}

} // namespace

TEST(Platform, AnimatedPngRoundTripInMemory)
{
    const int w = 4, h = 3;
    MemWriter out;
    {
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
        png_infop info = png_create_info_struct(png);
        // A libpng error lands here again with a nonzero value, which makes the assertion fail and
        // ends the test.
        ASSERT_EQ(0, setjmp(png_jmpbuf(png)));
        png_set_write_fn(png, &out, WriteToVector, NULL);
        png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // The animation header, 2 frames with 0 plays meaning endless looping, must be set before
        // png_write_info writes the chunks out.
        png_set_acTL(png, info, 2, 0);
        png_write_info(png, info);
        for (int frame = 0; frame < 2; ++frame)
        {
            // One byte value fills all 4 * 3 * 4 = 48 bytes, so any byte tells the frames apart.
            std::vector<unsigned char> pixels(w * h * 4, (unsigned char)(frame ? 0xC0 : 0x40));
            std::vector<png_bytep> rows(h);
            for (int y = 0; y < h; ++y)
                rows[y] = &pixels[y * w * 4];
            png_write_frame_head(png, info, rows.data(), w, h, 0, 0, 1, 10, PNG_DISPOSE_OP_NONE,
                                 PNG_BLEND_OP_SOURCE);
            png_write_image(png, rows.data());
            png_write_frame_tail(png, info);
        }
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
    }
    ASSERT_GT(out.bytes.size(), 8u);

    MemReader in = {&out.bytes, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop info = png_create_info_struct(png);
    ASSERT_EQ(0, setjmp(png_jmpbuf(png)));
    png_set_read_fn(png, &in, ReadFromVector);
    png_read_info(png, info);
    png_uint_32 frames = 0, plays = 0;
    ASSERT_TRUE(png_get_acTL(png, info, &frames, &plays) != 0);
    ASSERT_EQ(2u, frames);
    for (png_uint_32 f = 0; f < frames; ++f)
    {
        // Each frame's header has to be read before its size and pixels.
        png_read_frame_head(png, info);
        EXPECT_EQ((png_uint_32)w, png_get_next_frame_width(png, info));
        EXPECT_EQ((png_uint_32)h, png_get_next_frame_height(png, info));
        std::vector<unsigned char> pixels(w * h * 4);
        std::vector<png_bytep> rows(h);
        for (int y = 0; y < h; ++y)
            rows[y] = &pixels[y * w * 4];
        png_read_image(png, rows.data());
        EXPECT_EQ(f ? 0xC0 : 0x40, pixels[0]);
        EXPECT_EQ(f ? 0xC0 : 0x40, pixels.back());
    }
    png_destroy_read_struct(&png, &info, NULL);
}
