// The animated-PNG reader: every frame of an APNG file as a GDI+ bitmap of the frame's own
// size, with its delay. The frames are decoded straight into 32-bit ARGB pixels (libpng with
// the animated-PNG extension does the inflating and the filters); no frame is written back to
// a PNG in memory for GDI+ to decode again.
#include "table/GameTheme.h"

#include <objidl.h>
#include <gdiplus.h>
#include <png.h>
#include <setjmp.h>

#include <cstdio>
#include <cstring>

#include "core/text/Log.h"
#include "table/ImageDraw.h"

namespace
{

// Frames larger than this are refused before any memory is taken for them.
const png_uint_32 kMaxSide = 4096;

struct PngRead
{
    png_structp png = NULL;
    png_infop info = NULL;
    FILE* file = NULL;
    ~PngRead()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : NULL, NULL);
        if (file)
            fclose(file);
    }
};

void PngError(png_structp png, png_const_charp message)
{
    g_Log.Log("【CGameTheme::LoadAPNG】%s", message ? message : "libpng error");
    longjmp(png_jmpbuf(png), 1);
}

void PngWarning(png_structp, png_const_charp) {}

} // namespace

void CGameTheme::FreeAPNGFrames(std::vector<APNGFrame>& frames)
{
    for (APNGFrame& f : frames)
    {
        ForgetImageParts(f.image);
        delete f.image;
    }
    frames.clear();
}

BOOL CGameTheme::LoadAPNG(const char* path, std::vector<APNGFrame>& frames)
{
    FreeAPNGFrames(frames);
    if (!path || !*path || !StartGdiplus())
        return FALSE;
    PngRead r;
    r.file = fopen(path, "rb");
    png_byte signature[8];
    if (!r.file || fread(signature, 1, 8, r.file) != 8 || png_sig_cmp(signature, 0, 8) != 0)
    {
        g_Log.Log("【CGameTheme::LoadAPNG】%s is not a PNG file", path);
        return FALSE;
    }
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, PngError, PngWarning);
    r.info = r.png ? png_create_info_struct(r.png) : NULL;
    if (!r.info)
        return FALSE;
    // Declared before setjmp and only resized after it: a long jump back here leaves them
    // whole, and the PngRead destructor frees the library's structures.
    std::vector<png_byte> pixels;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(r.png)))
    {
        FreeAPNGFrames(frames);
        return FALSE;
    }
    png_init_io(r.png, r.file);
    png_set_sig_bytes(r.png, 8);
    png_set_user_limits(r.png, kMaxSide, kMaxSide);
    // Text chunks are of no use to an animation: skipped unread, however large or compressed.
    static const png_byte kTextChunks[] = "tEXt\0zTXt\0iTXt";
    png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, kTextChunks, 3);
    png_read_info(r.png, r.info);
    const png_uint_32 width = png_get_image_width(r.png, r.info);
    const png_uint_32 height = png_get_image_height(r.png, r.info);
    if (!png_get_valid(r.png, r.info, PNG_INFO_acTL))
    {
        g_Log.Log("【CGameTheme::LoadAPNG】%s has no animation", path);
        return FALSE;
    }
    const png_uint_32 announced = png_get_num_frames(r.png, r.info);
    if (announced < 2 || announced > 4096)
    {
        g_Log.Log("【CGameTheme::LoadAPNG】%s: %u frames refused", path, announced);
        return FALSE;
    }
    // Every colour type becomes 8-bit blue, green, red, alpha: GDI+'s 32bppARGB order.
    png_set_expand(r.png);
    png_set_strip_16(r.png);
    png_set_gray_to_rgb(r.png);
    png_set_add_alpha(r.png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(r.png);
    png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    if (png_get_rowbytes(r.png, r.info) != static_cast<size_t>(width) * 4)
        return FALSE;
    pixels.resize(static_cast<size_t>(width) * height * 4);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = &pixels[static_cast<size_t>(y) * width * 4];

    for (png_uint_32 n = 0; n < announced; ++n)
    {
        png_read_frame_head(r.png, r.info);
        png_uint_32 w = width, h = height, x = 0, y = 0;
        png_uint_16 num = 0, den = 100;
        png_byte dispose = 0, blend = 0;
        if (png_get_valid(r.png, r.info, PNG_INFO_fcTL))
            png_get_next_frame_fcTL(r.png, r.info, &w, &h, &x, &y, &num, &den, &dispose, &blend);
        if (w == 0 || h == 0 || w > width || h > height)
        {
            g_Log.Log("【CGameTheme::LoadAPNG】%s: frame %u of %u x %u refused", path, n, w, h);
            FreeAPNGFrames(frames);
            return FALSE;
        }
        png_read_image(r.png, rows.data());
        // GDI+ objects take their memory from GDI+, which answers NULL when there is none.
        Gdiplus::Bitmap* image =
            new Gdiplus::Bitmap(static_cast<INT>(w), static_cast<INT>(h), PixelFormat32bppARGB);
        Gdiplus::BitmapData data;
        Gdiplus::Rect all(0, 0, static_cast<INT>(w), static_cast<INT>(h));
        if (!image || image->GetLastStatus() != Gdiplus::Ok ||
            image->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) !=
                Gdiplus::Ok)
        {
            delete image;
            g_Log.Log("【CGameTheme::LoadAPNG】%s: frame %u: no image", path, n);
            FreeAPNGFrames(frames);
            return FALSE;
        }
        for (png_uint_32 row = 0; row < h; ++row)
            memcpy(static_cast<BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(row) * data.Stride,
                   rows[row], static_cast<size_t>(w) * 4);
        image->UnlockBits(&data);
        // A zero denominator means hundredths of a second.
        const int delay = static_cast<int>(num) * 1000 / (den ? den : 100);
        frames.push_back(APNGFrame{image, static_cast<int>(w), static_cast<int>(h), delay});
    }
    png_read_end(r.png, NULL);
    return frames.size() == announced;
}
