// Test fixtures made in memory: GIF (with an uncompressed LZW encoder), PNG (stored deflate),
// BMP files, and a 32-bit DIB section used to read back what was drawn.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/image/HMMemBitmap.h"

namespace fx
{

// Builds small GIF, PNG and BMP files byte by byte and gives tests a way to look at what GDI drew.
// The makers append to one Bytes vector through the Put helpers, low byte first for GIF and BMP
// and high byte first for PNG, and return the finished file. They do not check their input, so a
// test can describe a damaged or oversized picture, but pixel vectors have to cover the size given
// wherever rows are cut out of them. Surface provides a bitmap whose pixels can be read directly,
// and the path helpers at the end place files beside the program or in the temporary folder.
typedef std::vector<uint8_t> Bytes;

// Keeps the low 16 bits only, so 65535 is the largest GIF dimension that survives.
inline void Put16(Bytes& b, unsigned v)
{
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
inline void Put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back((v >> (8 * i)) & 0xFF);
}
// PNG lengths and checksums need this order, and a pixel 0xRRGGBBAA comes out as R, G, B, A.
inline void Put32BE(Bytes& b, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        b.push_back((v >> (8 * i)) & 0xFF);
}

// ---- GIF ----

// LZW data that never grows the code width: a clear code before every run of
// (2^min - 2) literal codes.
inline Bytes LzwLiterals(const std::vector<uint8_t>& indices, int minSize)
{
    Bytes out;
    out.push_back((uint8_t)minSize);
    // For minSize 2 the codes are 3 bits wide, clear is 4, end is 5 and a run is 2 literals. A
    // third literal would fill the decoder's table up to code 7 and make it switch to 4 bits.
    // minSize has to be at least 2, because 1 gives a run of 0 and a division by zero below.
    int width = minSize + 1, clear = 1 << minSize, end = clear + 1, run = (1 << minSize) - 2;
    std::vector<uint8_t> packed;
    uint32_t acc = 0;
    int bits = 0;
    auto emit = [&](int code)
    {
        // Codes are packed from the low bit up; fewer than 8 bits wait in acc between calls.
        acc |= (uint32_t)code << bits;
        bits += width;
        while (bits >= 8)
        {
            packed.push_back(acc & 0xFF);
            acc >>= 8;
            bits -= 8;
        }
    };
    for (size_t i = 0; i < indices.size(); ++i)
    {
        if (i % run == 0)
            emit(clear);
        // Indices must stay below clear, or they would be read as control codes.
        emit(indices[i]);
    }
    emit(end);
    // The last partial byte is padded with zero bits.
    if (bits)
        packed.push_back(acc & 0xFF);
    // The data is cut into blocks of at most 255 bytes, each after its length byte; a zero length
    // ends them. With no indices only the end code remains, so minSize 2 gives the bytes 2, 1, 5,
    // 0.
    for (size_t i = 0; i < packed.size(); i += 255)
    {
        size_t n = std::min<size_t>(255, packed.size() - i);
        out.push_back((uint8_t)n);
        out.insert(out.end(), packed.begin() + i, packed.begin() + i + n);
    }
    out.push_back(0);
    return out;
}

struct GifFrame
{
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> indices; // rows in display order
    bool interlaced = false;
    int delay = 10; // hundredths
    int disposal = 0;
    // A negative index leaves the transparency flag off.
    int transIndex = -1;
    // Empty means that the frame uses the global table.
    std::vector<uint32_t> local; // local colour table (0xRRGGBB), power of two
    // When false, the control extension is left out, and delay, disposal and transIndex with it.
    bool gce = true;
    int minSize = 8;
};

// Gives the smallest b with 2 << b >= n, the form in which GIF stores table sizes: 4 colours give
// 1, 5 give 2. Beyond 256 colours the result no longer fits its 3-bit field.
inline int TableBits(size_t n)
{
    int b = 0;
    while ((2u << b) < n)
        ++b;
    return b;
}

// Pads with black up to the size that the flags announce: 5 colours are written as 8 entries.
inline void PutTable(Bytes& b, const std::vector<uint32_t>& t)
{
    size_t n = 2u << TableBits(t.size());
    for (size_t i = 0; i < n; ++i)
    {
        uint32_t c = i < t.size() ? t[i] : 0;
        b.push_back((c >> 16) & 0xFF);
        b.push_back((c >> 8) & 0xFF);
        b.push_back(c & 0xFF);
    }
}

inline Bytes MakeGif(int sw, int sh, const std::vector<uint32_t>& global,
                     const std::vector<GifFrame>& frames, int bgIndex = 0, bool trailer = true)
{
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(b, sw);
    Put16(b, sh);
    // The top bit says that a table follows: 4 colours give 0x81.
    b.push_back(global.empty() ? 0 : (uint8_t)(0x80 | TableBits(global.size())));
    b.push_back((uint8_t)bgIndex);
    b.push_back(0);
    if (!global.empty())
        PutTable(b, global);
    for (const GifFrame& f : frames)
    {
        if (f.gce)
        {
            b.insert(b.end(), {0x21, 0xF9, 4});
            // Disposal starts at bit 2 and the transparency flag is bit 0, so disposal 2 with a
            // transparent index gives 9.
            b.push_back((uint8_t)((f.disposal << 2) | (f.transIndex >= 0 ? 1 : 0)));
            Put16(b, f.delay);
            b.push_back((uint8_t)(f.transIndex >= 0 ? f.transIndex : 0));
            b.push_back(0);
        }
        b.push_back(0x2C);
        Put16(b, f.left);
        Put16(b, f.top);
        Put16(b, f.width);
        Put16(b, f.height);
        uint8_t packed = f.interlaced ? 0x40 : 0;
        if (!f.local.empty())
            packed |= 0x80 | TableBits(f.local.size());
        b.push_back(packed);
        if (!f.local.empty())
            PutTable(b, f.local);
        std::vector<uint8_t> stream;
        if (!f.interlaced)
        {
            // Copied whatever its length, so a frame with empty indices declares its full size but
            // carries no pixels.
            stream = f.indices;
        }
        else
        {
            // First row and step of the four interlace passes. Ten rows are stored as 0, 8, then
            // 4, then 2, 6, then 1, 3, 5, 7, 9. The rows are cut from indices, which must hold
            // width * height entries here.
            static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int p = 0; p < 4; ++p)
                for (int r = start[p]; r < f.height; r += step[p])
                    stream.insert(stream.end(), f.indices.begin() + r * f.width,
                                  f.indices.begin() + (r + 1) * f.width);
        }
        Bytes lzw = LzwLiterals(stream, f.minSize);
        b.insert(b.end(), lzw.begin(), lzw.end());
    }
    if (trailer)
        b.push_back(0x3B);
    return b;
}

// ---- PNG (stored deflate blocks, so the fixture does not depend on a compressor) ----

inline uint32_t Crc32(const uint8_t* p, size_t n, uint32_t crc = 0)
{
    // The complement here and at the end cancel out between calls, so passing an earlier result as
    // crc continues that checksum.
    crc = ~crc;
    for (size_t i = 0; i < n; ++i)
    {
        crc ^= p[i];
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

inline void PngChunk(Bytes& b, const char* type, const Bytes& data)
{
    // The length counts the data alone, while the checksum covers the type and the data.
    Put32BE(b, (uint32_t)data.size());
    Bytes td(type, type + 4);
    td.insert(td.end(), data.begin(), data.end());
    b.insert(b.end(), td.begin(), td.end());
    Put32BE(b, Crc32(td.data(), td.size()));
}

// A zlib stream of stored deflate blocks holding raw.
inline Bytes ZlibStored(const Bytes& raw)
{
    Bytes z = {0x78, 0x01};
    // The test for i == 0 lets empty input still produce one block, which the stream needs as its
    // final one. 65535 is the most a 16-bit length can hold.
    for (size_t i = 0; i < raw.size() || i == 0; i += 65535)
    {
        size_t n = std::min<size_t>(65535, raw.size() - i);
        // The low bit marks the last block; the zero bits above it select a stored block and pad
        // to the byte boundary.
        z.push_back(i + n >= raw.size() ? 1 : 0);
        Put16(z, (unsigned)n);
        Put16(z, (unsigned)(~n & 0xFFFF));
        z.insert(z.end(), raw.begin() + i, raw.begin() + i + n);
        if (raw.empty())
            break;
    }
    // The Adler-32 checksum of the raw bytes, not of the blocks. A single zero byte gives a = 1
    // and bb = 1, written as 0x00010001.
    uint32_t a = 1, bb = 0;
    for (uint8_t c : raw)
    {
        a = (a + c) % 65521;
        bb = (bb + a) % 65521;
    }
    Put32BE(z, (bb << 16) | a);
    return z;
}

// RGBA pixels, rows top-down.
inline Bytes MakePngRgba(int w, int h, const std::vector<uint32_t>& rgba)
{
    Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    Put32BE(ihdr, w);
    Put32BE(ihdr, h);
    // 8 bits per channel, colour type 6 (RGBA), then the standard compression and filter methods
    // and no interlace.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    PngChunk(b, "IHDR", ihdr);
    Bytes raw;
    for (int y = 0; y < h; ++y)
    {
        // Every row starts with its filter type; 0 leaves the bytes unchanged.
        raw.push_back(0);
        for (int x = 0; x < w; ++x)
            Put32BE(raw, rgba[y * w + x]);
    }
    PngChunk(b, "IDAT", ZlibStored(raw));
    PngChunk(b, "IEND", Bytes());
    return b;
}

// ---- BMP ----

// A complete 24-bit ".bmp" file; pixels 0xRRGGBB, rows top-down.
inline Bytes MakeBmp24(int w, int h, const std::vector<uint32_t>& rgb)
{
    // BMP rows are padded to a multiple of 4 bytes: one pixel takes 3 and the row 4.
    int row = (w * 3 + 3) & ~3;
    Bytes b = {'B', 'M'};
    Put32(b, 14 + 40 + row * h);
    Put32(b, 0);
    Put32(b, 14 + 40);
    Put32(b, 40);
    Put32(b, w);
    Put32(b, h);
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);
    Put32(b, row * h);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    // The positive height in the header means that the bottom row comes first.
    for (int y = h - 1; y >= 0; --y)
    {
        for (int x = 0; x < w; ++x)
        {
            uint32_t c = rgb[y * w + x];
            b.push_back(c & 0xFF);
            b.push_back((c >> 8) & 0xFF);
            b.push_back((c >> 16) & 0xFF);
        }
        for (int p = w * 3; p < row; ++p)
            b.push_back(0);
    }
    return b;
}

// ---- Read-back surface ----

// A 32-bit top-down DIB section selected into a memory DC.
struct Surface
{
    HDC dc = NULL;
    HBITMAP bmp = NULL;
    HGDIOBJ old = NULL;
    uint32_t* bits = NULL;
    int w = 0, h = 0;

    Surface(int width, int height, uint32_t fill = 0) : w(width), h(height)
    {
        BITMAPINFO bi;
        memset(&bi, 0, sizeof bi);
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        // A negative height makes the rows run top-down, so pixel (x, y) is simply bits[y * w +
        // x]; at 32 bits a row needs no padding.
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(NULL);
        void* p = NULL;
        bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, NULL, 0);
        bits = (uint32_t*)p;
        old = SelectObject(dc, bmp);
        for (int i = 0; i < w * h; ++i)
            bits[i] = fill;
    }
    ~Surface()
    {
        // The bitmap has to be out of the DC before it is deleted, so the order of these three
        // calls matters.
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    // 0xRRGGBB of a pixel
    uint32_t At(int x, int y)
    {
        // GDI may still hold drawing calls in its batch; without the flush the memory could show
        // the old pixels.
        GdiFlush();
        // The top byte carries no colour and GDI may change it, so it is masked off.
        return bits[y * w + x] & 0xFFFFFF;
    }
};

// A COLORREF keeps red in its low byte; this gives the 0xRRGGBB order that Surface::At returns.
inline uint32_t Rgb(COLORREF c)
{
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

inline void FillMem(CHMMemBitmap& b, WORD v)
{
    b.FillRect(0, 0, b.GetWidth(), b.GetHeight(), v);
}

// Takes values already in 565 range, 0 to 31 for r and b and 0 to 63 for g; larger ones spill into
// the neighbouring field. P565(31, 0, 0) is 0xF800.
inline WORD P565(int r, int g, int b)
{
    return (WORD)((r << 11) | (g << 5) | b);
}

// Path of a file beside the test program.
inline std::string BesideProgram(const char* name)
{
    char path[MAX_PATH];
    GetModuleFileNameA(NULL, path, MAX_PATH);
    char* s = strrchr(path, '\\');
    // Cuts after the last backslash and keeps it, so the name can be appended directly.
    if (s)
        s[1] = 0;
    return std::string(path) + name;
}

inline std::string TempPath(const char* name)
{
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    // GetTempPathA returns a path ending in a backslash. The file is not created here.
    return std::string(dir) + name;
}

} // namespace fx
