// The PNG codec DLL over libpng: PNG bytes to a 32-bit DIB section (alpha kept in the fourth
// byte), and bitmaps or pixel data to PNG files or memory blocks. Every read is bounded by the
// input; image sizes and chunk sizes are limited, and libpng errors end the call with 0.
#include <windows.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

#include "core/image/PixelBudget.h"
#include "core/image/PngChunks.h"
#include "core/text/WholeFile.h"

namespace
{

const UINT kMaxInput = 64u * 1024 * 1024;
const png_uint_32 kMaxSide = 16384;

// Cursor over the caller's bytes, which are not copied. pos stays at or below size, and ReadMem
// relies on that.
struct MemReader
{
    const BYTE* data;
    size_t size;
    size_t pos;
};

// libpng's read callback. It delivers exactly n bytes or raises an error, since libpng has no
// notion of a short read here.
void ReadMem(png_structp png, png_bytep out, png_size_t n)
{
    MemReader* r = (MemReader*)png_get_io_ptr(png);
    // Comparing with the remainder avoids the overflow that pos + n could have. With size 100 and
    // pos 90, a request for 20 exceeds the 10 left and ends the decode.
    if (n > r->size - r->pos)
        png_error(png, "read past the end of the data");
    memcpy(out, r->data + r->pos, n);
    r->pos += n;
}

// A libpng error handler must not return. This one jumps back to the setjmp in DecodePng or
// EncodePng, where the structures are destroyed and false is returned.
void OnError(png_structp png, png_const_charp)
{
    longjmp(png_jmpbuf(png), 1);
}
void OnWarning(png_structp, png_const_charp)
{
}

// Target of the encoder's output. failed records an allocation failure so that it can be reported
// outside the catch block.
struct MemWriter
{
    std::vector<BYTE>* out;
    bool failed;
};

void WriteMem(png_structp png, png_bytep data, png_size_t n)
{
    MemWriter* w = (MemWriter*)png_get_io_ptr(png);
    try
    {
        w->out->insert(w->out->end(), data, data + n);
    }
    catch (...)
    {
        w->failed = true;
    }
    // Raised only after the handler has ended: the exception must not travel through libpng's C
    // code, and the jump should not leave an active catch block.
    if (w->failed)
        png_error(png, "out of memory");
}
void FlushMem(png_structp)
{
}

// Decodes into 32-bit BGRA rows (top-down); false on any error.
bool DecodePng(const void* data, UINT size, std::vector<BYTE>* pixels, png_uint_32* width,
               png_uint_32* height)
{
    if (!data || size < 8 || size > kMaxInput || png_sig_cmp((png_const_bytep)data, 0, 8) != 0)
        return false;
    // Every chunk within the data before libpng reads a length: its work then follows the file,
    // not what a chunk claims.
    if (!CheckPngChunks(data, size))
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, OnError, OnWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_read_struct(&png, NULL, NULL);
        return false;
    }
    MemReader reader = {(const BYTE*)data, size, 0};
    // Declared before setjmp, because a longjmp runs no destructors; an error then still leaves
    // the vector to be destroyed normally on return.
    std::vector<png_bytep> rows;
    // volatile keeps the value dependable after a longjmp. It turns true only as the last step, so
    // an error at an earlier point leaves it false.
    volatile bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0)
    {
        // Set before png_read_info, so the limits already apply while the header and the chunks
        // before the image data are parsed.
        png_set_user_limits(png, kMaxSide, kMaxSide);
        // No chunk can be larger than the data, and few ancillary chunks are worth keeping.
        png_set_chunk_malloc_max(png, size < 8u * 1024 * 1024 ? size : 8u * 1024 * 1024);
        png_set_chunk_cache_max(png, 128);
        png_set_read_fn(png, &reader, ReadMem);
        png_read_info(png, info);
        png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
        // Both sides may be within 16384 and the area still too large, so the pixel budget is
        // tested before the pixel buffer is allocated.
        if (!ImagePixelsAllowed(w, h))
            png_error(png, "too large");
#ifdef PNG_APNG_SUPPORTED
        // An animated image declares its frames up front; every frame lies within the image,
        // so frames x area bounds what the animation could ever cost.
        if (png_get_valid(png, info, PNG_INFO_acTL))
        {
            png_uint_32 frames = png_get_num_frames(png, info);
            if (frames == 0 ||
                !ImagePixelsAllowed((unsigned long long)w * frames, h, kAnimationPixelBudget))
                png_error(png, "too many animated pixels");
        }
#endif
        // From here on, transformations are requested that bring the different PNG colour types
        // and depths to one layout, 4 bytes per pixel in the order B, G, R, A. They must be set
        // before png_read_update_info.
        if (type == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(png);
        if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        // Transparency given as a tRNS chunk becomes a real alpha channel, for palette images as
        // well.
        if (png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_tRNS_to_alpha(png);
        if (depth == 16)
            png_set_strip_16(png);
        if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        png_set_bgr(png);
        // Adds an opaque fourth byte to pixels that have no alpha; an existing alpha channel is
        // kept.
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_interlace_handling(png);
        // Makes the info structure describe the transformed rows, so the row size below is the one
        // libpng will write.
        png_read_update_info(png, info);
        // The buffer is laid out for exactly w * 4 bytes per row; with wider rows libpng would
        // write past its end.
        if (png_get_rowbytes(png, info) != (png_size_t)w * 4)
            png_error(png, "unexpected row size");
        pixels->assign((size_t)w * h * 4, 0);
        rows.resize(h);
        // png_read_image takes the whole image as row pointers, which lets it go over the rows
        // repeatedly for interlaced files.
        for (png_uint_32 y = 0; y < h; ++y)
            rows[y] = pixels->data() + (size_t)y * w * 4;
        png_read_image(png, rows.data());
        // Reads the chunks after the image data, so an error raised there also fails the decode
        // although the pixels are complete.
        png_read_end(png, NULL);
        *width = w;
        *height = h;
        ok = true;
    }
    // Reached both after success and after a jump from OnError, so this one call releases the
    // libpng structures in either case.
    png_destroy_read_struct(&png, &info, NULL);
    return ok;
}

// Returns a bitmap the caller owns, or NULL. Alpha is copied as decoded, without premultiplying
// the colours.
HBITMAP MakeDib32(png_uint_32 w, png_uint_32 h, const BYTE* bgra)
{
    BITMAPINFO bi;
    memset(&bi, 0, sizeof bi);
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = (LONG)w;
    // A negative height makes the section top-down, matching the decoder's row order.
    bi.bmiHeader.biHeight = -(LONG)h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(NULL);
    void* bits = NULL;
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    if (screen)
        ReleaseDC(NULL, screen);
    if (!bmp || !bits)
    {
        if (bmp)
            DeleteObject(bmp);
        return NULL;
    }
    // 32-bit rows need no padding, so source and section have the same layout and one copy is
    // enough.
    memcpy(bits, bgra, (size_t)w * h * 4);
    GdiFlush();
    return bmp;
}

// Encodes 32-bit BGRA rows (top-down) as an RGBA PNG.
bool EncodePng(const BYTE* bgra, int w, int h, int stride, std::vector<BYTE>* out)
{
    if (!bgra || w <= 0 || h <= 0 || (png_uint_32)w > kMaxSide || (png_uint_32)h > kMaxSide)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, OnError, OnWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_write_struct(&png, NULL);
        return false;
    }
    // Created before setjmp, because WriteMem uses it through a pointer while libpng runs and its
    // flag is read afterwards.
    MemWriter writer = {out, false};
    volatile bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0)
    {
        png_set_write_fn(png, &writer, WriteMem, FlushMem);
        png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // The input is in B, G, R, A order while PNG stores R, G, B, A; libpng swaps the bytes as
        // it writes each row.
        png_set_bgr(png);
        png_write_info(png, info);
        for (int y = 0; y < h; ++y)
            png_write_row(png, (png_const_bytep)(bgra + (size_t)y * stride));
        png_write_end(png, info);
        ok = !writer.failed;
    }
    png_destroy_write_struct(&png, &info);
    return ok;
}

// The bitmap's pixels as 32-bit BGRA rows, top-down, opaque.
bool BitmapPixels(HBITMAP bitmap, std::vector<BYTE>* px, int* w, int* h)
{
    BITMAP bm;
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight == 0)
        return false;
    int height = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    // Bounds the buffer below: 16384 * 16384 * 4 is 1 GB, which still fits a 32-bit size_t.
    if ((png_uint_32)bm.bmWidth > kMaxSide || (png_uint_32)height > kMaxSide)
        return false;
    BITMAPINFO bi;
    memset(&bi, 0, sizeof bi);
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = bm.bmWidth;
    // Asks GetDIBits for top-down rows whatever the orientation of the source; it also converts
    // other depths to 32 bits.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    try
    {
        px->assign((size_t)bm.bmWidth * height * 4, 0);
    }
    catch (...)
    {
        return false;
    }
    HDC screen = GetDC(NULL);
    int lines = GetDIBits(screen, bitmap, 0, height, px->data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(NULL, screen);
    // Fewer lines than requested would leave zeroed rows in the picture, so a partial result
    // counts as failure.
    if (lines != height)
        return false;
    // Byte 3 of each pixel is alpha. Whatever the bitmap held there is overwritten, so
    // transparency does not reach the PNG on this path.
    for (size_t i = 3; i < px->size(); i += 4)
        (*px)[i] = 0xFF;
    *w = bm.bmWidth;
    *h = height;
    return true;
}

// Hands the bytes to the caller in a new moveable block that the caller must free. The return
// value is the exact length; GlobalSize may report more.
int ToGlobal(const std::vector<BYTE>& bytes, HGLOBAL* out)
{
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!g)
        return 0;
    memcpy(GlobalLock(g), bytes.data(), bytes.size());
    GlobalUnlock(g);
    *out = g;
    return (int)bytes.size();
}

} // namespace

extern "C"
{
    // The bitmap is always 32-bit, so no palette is made and that output stays NULL. Width and
    // height are written only on success.
    int WINAPI LoadPNGFromMem(const void* data, UINT size, HBITMAP* bitmap, HPALETTE* palette,
                              int* width, int* height)
    {
        if (bitmap)
            *bitmap = NULL;
        if (palette)
            *palette = NULL;
        if (!bitmap)
            return 0;
        std::vector<BYTE> px;
        png_uint_32 w = 0, h = 0;
        // Allocation failures in the decoder are turned into a 0 result here, so they do not leave
        // the DLL as C++ exceptions.
        try
        {
            if (!DecodePng(data, size, &px, &w, &h))
                return 0;
        }
        catch (...)
        {
            return 0;
        }
        HBITMAP bmp = MakeDib32(w, h, px.data());
        if (!bmp)
            return 0;
        *bitmap = bmp;
        if (width)
            *width = (int)w;
        if (height)
            *height = (int)h;
        return 1;
    }

    int WINAPI LoadPNGFile(LPCSTR path, HBITMAP* bitmap, HPALETTE* palette, int* width, int* height)
    {
        if (!path)
            return 0;
        HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
        if (f == INVALID_HANDLE_VALUE)
            return 0;
        DWORD high = 0, size = GetFileSize(f, &high);
        std::vector<BYTE> bytes;
        bool ok = false;
        // The limits match those of DecodePng, so an oversized file is refused before memory is
        // reserved for it.
        if (size != INVALID_FILE_SIZE && high == 0 && size > 0 && size <= kMaxInput)
        {
            try
            {
                bytes.resize(size);
                DWORD got = 0;
                ok = ReadFile(f, bytes.data(), size, &got, NULL) && got == size;
            }
            catch (...)
            {
            }
        }
        CloseHandle(f);
        if (!ok)
            return 0;
        return LoadPNGFromMem(bytes.data(), size, bitmap, palette, width, height);
    }

    int WINAPI WriteBmpToPNGMem(HBITMAP bitmap, HGLOBAL* out)
    {
        if (!out)
            return 0;
        *out = NULL;
        std::vector<BYTE> px, png;
        int w, h;
        try
        {
            // BitmapPixels delivers rows without padding, hence the stride of w * 4.
            if (!BitmapPixels(bitmap, &px, &w, &h) || !EncodePng(px.data(), w, h, w * 4, &png))
                return 0;
        }
        catch (...)
        {
            return 0;
        }
        return ToGlobal(png, out);
    }

    int WINAPI WriteBmpToPNGFile(HBITMAP bitmap, LPCSTR path)
    {
        if (!path)
            return 0;
        std::vector<BYTE> px, png;
        int w, h;
        try
        {
            if (!BitmapPixels(bitmap, &px, &w, &h) || !EncodePng(px.data(), w, h, w * 4, &png))
                return 0;
        }
        catch (...)
        {
            return 0;
        }
        return WriteWholeFile(path, png.data(), (UINT32)png.size()) ? 1 : 0;
    }

    // Pixels are 32-bit BGRA (bitsPerPixel 32) or 24-bit BGR rows, top-down, stride bytes apart.
    int WINAPI WriteImageDataToPNGMem(const void* pixels, int width, int height, int stride,
                                      int bitsPerPixel, HGLOBAL* out, int)
    {
        if (!out)
            return 0;
        *out = NULL;
        if (!pixels || width <= 0 || height <= 0 || (bitsPerPixel != 24 && bitsPerPixel != 32))
            return 0;
        // A stride may include padding but not be shorter than the pixels: 5 pixels at 24 bits
        // need 15 bytes, so 16 passes and 14 is refused.
        if (stride < width * (bitsPerPixel / 8))
            return 0;
        std::vector<BYTE> px, png;
        try
        {
            px.resize((size_t)width * height * 4);
            for (int y = 0; y < height; ++y)
            {
                // Each source row is located by the stride, which skips padding; the destination
                // rows are packed.
                const BYTE* s = (const BYTE*)pixels + (size_t)y * stride;
                BYTE* d = px.data() + (size_t)y * width * 4;
                for (int x = 0; x < width; ++x, d += 4)
                {
                    if (bitsPerPixel == 32)
                    {
                        // 32-bit input keeps its own alpha, unlike the bitmap exports, while
                        // 24-bit input becomes opaque.
                        memcpy(d, s, 4);
                        s += 4;
                    }
                    else
                    {
                        d[0] = s[0];
                        d[1] = s[1];
                        d[2] = s[2];
                        d[3] = 0xFF;
                        s += 3;
                    }
                }
            }
            if (!EncodePng(px.data(), width, height, width * 4, &png))
                return 0;
        }
        catch (...)
        {
            return 0;
        }
        return ToGlobal(png, out);
    }

} // extern "C"
