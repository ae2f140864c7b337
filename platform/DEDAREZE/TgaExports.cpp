// The TGA side of the codec DLL: uncompressed and run-length encoded TGA images, colour-mapped
// (8-bit indices into a 15/16/24/32-bit colour map), true colour (15/16/24/32 bits) and grey
// (8 bits, or 16 with alpha), either row origin. Each open image is one TgaImage; its pixels
// are kept decoded, top-down, as 32-bit blue, green, red, alpha.
//
// Everything in the file is untrusted: the header's sizes are checked against a pixel budget
// and every read against the data's end; a run that would pass the image's end is refused.
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <new>
#include <vector>

namespace
{

const uint32_t kMaxPixels = 16u * 1024 * 1024;
const UINT kMaxFileBytes = 256u * 1024 * 1024;

struct TgaImage
{
    int width = 0, height = 0;
    int depth = 0;                // bits per pixel in the file
    std::vector<uint32_t> pixels; // top-down BGRA
    std::vector<uint32_t> map;    // the colour map as BGRA, empty when there is none
    std::vector<BYTE> alpha;      // one byte a pixel; empty when the image has no alpha
};

uint32_t From16(const BYTE* p, bool attribute)
{
    const unsigned v = p[0] | (p[1] << 8);
    const unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
    const unsigned a = attribute ? ((v & 0x8000) ? 255 : 0) : 255;
    return (a << 24) | (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) |
           ((b << 3) | (b >> 2));
}

// One colour of depth bits at p: 15/16 as 5-5-5 (the top bit an alpha bit with attribute), 24
// as blue, green, red, 32 with alpha after them.
uint32_t Colour(const BYTE* p, int depth, bool attribute)
{
    switch (depth)
    {
    case 15:
    case 16: return From16(p, attribute && depth == 16);
    case 24: return 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
    case 32: return ((uint32_t)p[3] << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
    }
    return 0;
}

TgaImage* Decode(const BYTE* data, size_t size)
{
    if (!data || size < 18)
        return NULL;
    const int idLength = data[0], mapType = data[1], type = data[2];
    const int mapFirst = data[3] | (data[4] << 8), mapLength = data[5] | (data[6] << 8);
    const int mapDepth = data[7];
    const int width = data[12] | (data[13] << 8), height = data[14] | (data[15] << 8);
    const int depth = data[16], descriptor = data[17];
    const int baseType = type & ~8;
    const bool rle = (type & 8) != 0;
    if ((baseType != 1 && baseType != 2 && baseType != 3) || mapType > 1 || width <= 0 ||
        height <= 0 || (uint32_t)width * (uint32_t)height > kMaxPixels)
        return NULL;
    if (baseType == 1 && (mapType != 1 || depth != 8))
        return NULL;
    if (baseType == 2 && depth != 15 && depth != 16 && depth != 24 && depth != 32)
        return NULL;
    if (baseType == 3 && depth != 8 && depth != 16)
        return NULL;
    const int alphaBits = descriptor & 15;
    size_t at = 18 + idLength;
    TgaImage* img = new (std::nothrow) TgaImage;
    if (!img)
        return NULL;
    img->width = width;
    img->height = height;
    img->depth = depth;
    if (mapType == 1)
    {
        if (mapDepth != 15 && mapDepth != 16 && mapDepth != 24 && mapDepth != 32)
        {
            delete img;
            return NULL;
        }
        const size_t entry = (mapDepth + 7) / 8;
        if (at + entry * mapLength > size)
        {
            delete img;
            return NULL;
        }
        img->map.resize(mapFirst + mapLength, 0xFF000000u);
        for (int i = 0; i < mapLength; ++i)
            img->map[mapFirst + i] = Colour(data + at + entry * i, mapDepth, alphaBits > 0);
        at += entry * mapLength;
    }
    const size_t bytes = (depth + 7) / 8;
    const size_t count = (size_t)width * height;
    std::vector<uint32_t> file(count); // in file order
    bool ok = true;
    auto pixelAt = [&](const BYTE* p) -> uint32_t
    {
        switch (baseType)
        {
        case 1: return p[0] < img->map.size() ? img->map[p[0]] : 0xFF000000u;
        case 3:
            return (depth == 16 ? (uint32_t)p[1] << 24 : 0xFF000000u) | (p[0] << 16) |
                   (p[0] << 8) | p[0];
        default: return Colour(p, depth, alphaBits > 0);
        }
    };
    for (size_t n = 0; n < count && ok;)
    {
        if (!rle)
        {
            if (at + bytes > size)
                ok = false;
            else
            {
                file[n++] = pixelAt(data + at);
                at += bytes;
            }
            continue;
        }
        if (at >= size)
        {
            ok = false;
            break;
        }
        const BYTE head = data[at++];
        const size_t run = (head & 0x7F) + 1;
        if (n + run > count)
        {
            ok = false;
            break;
        }
        if (head & 0x80)
        {
            if (at + bytes > size)
            {
                ok = false;
                break;
            }
            const uint32_t c = pixelAt(data + at);
            at += bytes;
            for (size_t k = 0; k < run; ++k)
                file[n++] = c;
        }
        else
        {
            if (at + bytes * run > size)
            {
                ok = false;
                break;
            }
            for (size_t k = 0; k < run; ++k, at += bytes)
                file[n++] = pixelAt(data + at);
        }
    }
    if (!ok)
    {
        delete img;
        return NULL;
    }
    // Rows from the bottom unless bit 5 says from the top; columns from the right with bit 4.
    const bool topDown = (descriptor & 0x20) != 0, rightToLeft = (descriptor & 0x10) != 0;
    img->pixels.resize(count);
    for (int y = 0; y < height; ++y)
    {
        const int row = topDown ? y : height - 1 - y;
        for (int x = 0; x < width; ++x)
            img->pixels[(size_t)row * width + (rightToLeft ? width - 1 - x : x)] =
                file[(size_t)y * width + x];
    }
    const bool hasAlpha = alphaBits > 0 || (baseType == 3 && depth == 16) ||
                          (baseType == 1 && mapDepth == 32);
    if (hasAlpha)
    {
        img->alpha.resize(count);
        for (size_t i = 0; i < count; ++i)
            img->alpha[i] = (BYTE)(img->pixels[i] >> 24);
    }
    return img;
}

TgaImage* Image(void* h)
{
    return static_cast<TgaImage*>(h);
}

} // namespace

extern "C"
{
    void* WINAPI LoadTgaFromMem(const void* data, UINT size)
    {
        return Decode(static_cast<const BYTE*>(data), size);
    }

    void* WINAPI LoadTGAFile(LPCSTR path)
    {
        if (!path)
            return NULL;
        HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
        if (f == INVALID_HANDLE_VALUE)
            return NULL;
        DWORD high = 0, size = GetFileSize(f, &high);
        std::vector<BYTE> bytes;
        bool ok = high == 0 && size != INVALID_FILE_SIZE && size <= kMaxFileBytes;
        if (ok)
        {
            bytes.resize(size);
            DWORD read = 0;
            ok = size == 0 || (ReadFile(f, bytes.data(), size, &read, NULL) && read == size);
        }
        CloseHandle(f);
        return ok ? Decode(bytes.data(), bytes.size()) : NULL;
    }

    // A new 32-bit top-down DIB section of the image (alpha kept); the caller deletes it.
    HBITMAP WINAPI CreateBitmapFromTGA(void* h)
    {
        TgaImage* img = Image(h);
        if (!img)
            return NULL;
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = img->width;
        bi.bmiHeader.biHeight = -img->height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = NULL;
        HBITMAP bmp = CreateDIBSection(NULL, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
        if (!bmp || !bits)
        {
            if (bmp)
                DeleteObject(bmp);
            return NULL;
        }
        memcpy(bits, img->pixels.data(), img->pixels.size() * 4);
        GdiFlush();
        return bmp;
    }

    void WINAPI CloseTGAHandle(void* h)
    {
        delete Image(h);
    }

    int WINAPI GetTgaWidth(void* h)
    {
        return Image(h) ? Image(h)->width : 0;
    }

    int WINAPI GetTgaHeight(void* h)
    {
        return Image(h) ? Image(h)->height : 0;
    }

    // The number of colour-map entries (0 without a map).
    int WINAPI GetTgaPalNum(void* h)
    {
        return Image(h) ? (int)Image(h)->map.size() : 0;
    }

    // Bits per pixel as stored in the file.
    int WINAPI GetTgaPixelDepth(void* h)
    {
        return Image(h) ? Image(h)->depth : 0;
    }

    // The decoded pixels, top-down, 32-bit blue, green, red, alpha; owned by the handle.
    const void* WINAPI GetTgaGetImageData(void* h)
    {
        return Image(h) && !Image(h)->pixels.empty() ? Image(h)->pixels.data() : NULL;
    }

    // The colour map as 32-bit blue, green, red, alpha entries; NULL without one.
    const void* WINAPI GetTgaGetImagePalData(void* h)
    {
        return Image(h) && !Image(h)->map.empty() ? Image(h)->map.data() : NULL;
    }

    // One alpha byte a pixel, top-down; NULL when the image has no alpha.
    const void* WINAPI GetTgaGetImageAlphaData(void* h)
    {
        return Image(h) && !Image(h)->alpha.empty() ? Image(h)->alpha.data() : NULL;
    }

} // extern "C"
