// CGifDecoder: a bounded GIF decoder (variable-length LZW, interlace, extensions).
#include "core/image/GifDecoder.h"
#include "core/image/PixelBudget.h"
#include "core/image/DibHelpers.h"
#include "core/image/ImageDecode.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

// Turns GIF bytes in memory into frames of 8-bit colour indices, one per call. LoadFromMem checks
// the start of the data and copies the global table and the remaining bytes into a GifHandle, on
// which later calls work. ReadFrame moves the read position over extensions to the next image,
// tests its size against the budgets and lets DecodeImageData unpack the LZW codes through
// ReadCode and StoreLine. GetNextImage and GetNextRawFrameData hand the result over as a bitmap or
// a raw record. The closing functions use the class to get a single still picture.
const unsigned long long kMaxFrameBytes = 64ull * 1024 * 1024;
// LZW codes grow to at most 12 bits, hence 1 << 12 = 4096 table entries.
const int kMaxCodes = 4096;
// A string is unpacked along a chain of table codes, so the table size bounds its length. The
// extra places cover the pixel added for a code that is not in the table yet and the root that
// ends the chain.
const int kStackSize = kMaxCodes + 2;

} // namespace

// All state of one open image. It is allocated with calloc and released with free, so zero must
// mean "nothing held" for each member, and a member that needs a constructor or destructor cannot
// be added here.
struct GifHandle
{
    BYTE* globalTable;
    BYTE* data;
    UINT dataSize;
    UINT screenWidth, screenHeight;
    BYTE hasGlobal;
    int globalEntries;
    int bgIndex;
    COLORREF bgColor;
    // Offset into data, which begins after the screen descriptor and global table. It stays at or
    // below dataSize; the unsigned subtractions dataSize - pos rely on that.
    UINT pos;
    // the current frame
    UINT left, top, width, height;
    // A note of the last bitmap made, not an owner: ClearFrame sets it to NULL without deleting
    // the GDI object.
    HBITMAP bitmap;
    UINT transparent, transIndex;
    HPALETTE palette;
    int paletteEntries;
    UINT interlaced, disposal;
    // One index byte per pixel, top row first, stride bytes per row. It comes from calloc and
    // leaves through free or by being handed to the taker of a raw frame.
    BYTE* buffer;
    int rowsWritten;
    UINT stride;
    UINT delay;
    // Pixels of the frames read since the image was opened or rewound (frames x area).
    unsigned long long pixelsRead;
    // LZW state (per handle, so two images may be decoded at once)
    int codeSize, clearCode, endCode, firstFree, top_, nextFree;
    int blockLeft, bitCount;
    DWORD bitBuf;
    bool blockEnded;
    BYTE* lineBuf;
    int linePos;
    int pass, passRow;
    // A table code stands for the string of its prefix code followed by the one pixel in suffix.
    // Codes below clearCode are roots, that is, single pixels.
    WORD prefix[kMaxCodes];
    BYTE suffix[kMaxCodes];
    BYTE stack[kStackSize];

    bool ReadByte(BYTE* b)
    {
        if (pos >= dataSize)
            return false;
        *b = data[pos++];
        return true;
    }
    // A skip past the end parks pos at the end, so the reads that follow fail too.
    bool Skip(UINT n)
    {
        if (n > dataSize - pos)
        {
            pos = dataSize;
            return false;
        }
        pos += n;
        return true;
    }
    // The low byte comes first: 0x2C, 0x01 gives 0x2C | 0x100 = 300.
    bool ReadU16(UINT* v)
    {
        BYTE a, b;
        if (!ReadByte(&a) || !ReadByte(&b))
            return false;
        *v = a | (b << 8);
        return true;
    }
    // Sub-blocks are a length byte and that many data bytes; a length of 0 ends the row. On
    // success pos stands just behind that terminator.
    bool SkipSubBlocks()
    {
        for (;;)
        {
            BYTE n;
            if (!ReadByte(&n))
                return false;
            if (n == 0)
                return true;
            if (!Skip(n))
                return false;
        }
    }
    // Frees what the previous frame still holds and zeroes its fields. Whatever has been handed to
    // a caller must be set to NULL in the handle beforehand, or it would be freed here.
    void ClearFrame()
    {
        FreeFramePalette();
        left = top = width = height = 0;
        bitmap = NULL;
        transparent = transIndex = 0;
        palette = NULL;
        paletteEntries = 0;
        interlaced = disposal = 0;
        free(buffer);
        buffer = NULL;
        rowsWritten = 0;
        stride = 0;
        delay = 0;
    }
    void FreeFramePalette()
    {
        if (palette)
            DeleteObject(palette);
        palette = NULL;
        paletteEntries = 0;
    }
};

namespace
{

// Runs after the 0x21 introducer has been read. A false result makes ReadFrame report an error,
// and that includes labels outside the four handled here.
bool ReadExtension(GifHandle* h)
{
    BYTE label;
    if (!h->ReadByte(&label))
        return false;
    switch (label)
    {
    case 0xF9:
    {
        BYTE size, packed, index, term;
        UINT delay;
        if (!h->ReadByte(&size) || size != 4)
            return false;
        if (!h->ReadByte(&packed) || !h->ReadU16(&delay) || !h->ReadByte(&index) ||
            !h->ReadByte(&term))
            return false;
        // Bit 0 is the transparency flag and bits 2 to 4 the disposal method: packed = 0x09 gives
        // transparent 1 and disposal 2.
        h->transparent = packed & 1;
        h->disposal = (packed >> 2) & 7;
        // The data count in hundredths of a second and the handle in milliseconds, so 7 becomes
        // 70.
        h->delay = delay * 10;
        h->transIndex = index;
        return true;
    }
    case 0xFE: return h->SkipSubBlocks();
    // The 12 bytes are the length byte and the 11-byte block that it announces; the application's
    // own sub-blocks follow. The plain text case below works the same way with 1 + 12 bytes.
    case 0xFF: return h->Skip(12) && h->SkipSubBlocks();
    case 0x01: return h->Skip(13) && h->SkipSubBlocks();
    default: return false;
    }
}

HPALETTE MakePalette(const BYTE* rgb, int entries)
{
    // Same layout as LOGPALETTE, but with room for 256 entries on the stack, which is why the cast
    // in the CreatePalette call works.
    struct
    {
        WORD ver, n;
        PALETTEENTRY e[256];
    } lp;
    if (entries <= 0 || entries > 256)
        return NULL;
    lp.ver = 0x300;
    lp.n = (WORD)entries;
    for (int i = 0; i < entries; ++i)
    {
        lp.e[i].peRed = rgb[i * 3];
        lp.e[i].peGreen = rgb[i * 3 + 1];
        lp.e[i].peBlue = rgb[i * 3 + 2];
        lp.e[i].peFlags = 0;
    }
    return CreatePalette((LOGPALETTE*)&lp);
}

// Next code of the current width; -1 when the data end (sub-block terminator or end of data).
int ReadCode(GifHandle* h)
{
    // Bytes are added above the bits still waiting. At most 11 bits wait when a byte is added, so
    // 19 of the 32 bits are the most in use.
    while (h->bitCount < h->codeSize)
    {
        if (h->blockEnded)
            return -1;
        // Codes may straddle sub-blocks, so the bit buffer is kept while the next length byte is
        // fetched.
        if (h->blockLeft == 0)
        {
            BYTE n;
            if (!h->ReadByte(&n))
            {
                h->blockEnded = true;
                return -1;
            }
            if (n == 0)
            {
                h->blockEnded = true;
                return -1;
            }
            h->blockLeft = n;
        }
        BYTE b;
        if (!h->ReadByte(&b))
        {
            h->blockEnded = true;
            return -1;
        }
        --h->blockLeft;
        h->bitBuf |= (DWORD)b << h->bitCount;
        h->bitCount += 8;
    }
    // Codes are taken from the low end. With codeSize 3 and the byte 0x4C (binary 01001100) the
    // first code is 100 = 4, the second 001 = 1, and two bits stay for the next one.
    int code = (int)(h->bitBuf & ((1u << h->codeSize) - 1));
    h->bitBuf >>= h->codeSize;
    h->bitCount -= h->codeSize;
    return code;
}

// Stores one full line; returns false once every row has been written.
bool StoreLine(GifHandle* h)
{
    int H = (int)h->height;
    int row;
    if (!h->interlaced)
    {
        row = h->rowsWritten;
    }
    else
    {
        // Interlaced rows arrive in four passes. For a height of 10 the order is 0, 8, then 4,
        // then 2, 6, then 1, 3, 5, 7, 9.
        static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        // A loop rather than a single test, because a low image can have passes without rows: with
        // height 3 the second pass would start at row 4 and is passed over.
        while (h->pass < 4 && h->passRow >= H)
        {
            ++h->pass;
            if (h->pass < 4)
                h->passRow = start[h->pass];
        }
        if (h->pass >= 4)
            return false;
        row = h->passRow;
        h->passRow += step[h->pass];
    }
    if (row >= H)
        return false;
    memcpy(h->buffer + (size_t)row * h->stride, h->lineBuf, h->width);
    ++h->rowsWritten;
    // False comes with the last row itself, not one call later, so the decoder stops before it
    // collects pixels for a row that does not exist.
    return h->rowsWritten < H;
}

// Decodes the image data into the zero-filled frame buffer. Returns 0 or a negative status;
// *badCode tells whether a code beyond the table occurred.
int DecodeImageData(GifHandle* h, bool* badCode)
{
    *badCode = false;
    BYTE minSize;
    if (!h->ReadByte(&minSize))
        return -30;
    // Even when the data cannot be decoded, the sub-blocks are skipped so that pos reaches the
    // next block of the file.
    if (minSize < 2 || minSize > 9)
    {
        h->SkipSubBlocks();
        return -20;
    }
    h->lineBuf = (BYTE*)malloc(h->width + 1);
    if (!h->lineBuf)
    {
        h->SkipSubBlocks();
        return -10;
    }
    h->linePos = 0;
    h->pass = 0;
    h->passRow = 0;
    // With minSize 8 the clear code is 256, the end code 257, the first free entry 258, and codes
    // start 9 bits wide with top_ = 512.
    h->clearCode = 1 << minSize;
    h->endCode = h->clearCode + 1;
    h->firstFree = h->clearCode + 2;
    h->codeSize = minSize + 1;
    h->top_ = 1 << h->codeSize;
    h->nextFree = h->firstFree;
    h->blockLeft = 0;
    h->bitCount = 0;
    h->bitBuf = 0;
    h->blockEnded = false;
    for (int i = 0; i < h->clearCode; ++i)
    {
        h->prefix[i] = 0;
        h->suffix[i] = (BYTE)i;
    }
    int status = 0;
    int oldCode = -1;
    int firstChar = 0;
    bool full = false;
    // Unpacking a chain yields the last pixel first, so the stack is popped to restore the order.
    // Pixels beyond the final row are dropped once full is set.
    auto emit = [&](int sp)
    {
        while (sp > 0 && !full)
        {
            h->lineBuf[h->linePos++] = h->stack[--sp];
            if (h->linePos == (int)h->width)
            {
                h->linePos = 0;
                if (!StoreLine(h))
                    full = true;
            }
        }
    };
    while (!full)
    {
        int code = ReadCode(h);
        if (code < 0)
        {
            status = -30;
            break;
        }
        if (code == h->clearCode)
        {
            h->codeSize = minSize + 1;
            h->top_ = 1 << h->codeSize;
            h->nextFree = h->firstFree;
            // Several clear codes in a row count as one. The end of data gives -1, which leaves
            // this loop and is caught just below.
            do
            {
                code = ReadCode(h);
            } while (code == h->clearCode);
            if (code < 0)
            {
                status = -30;
                break;
            }
            if (code == h->endCode)
                break;
            // Right after a clear the table holds roots alone, so anything else cannot be expanded
            // and is replaced by index 0.
            if (code >= h->nextFree)
                code = 0;
            oldCode = firstChar = code;
            h->stack[0] = (BYTE)code;
            emit(1);
            continue;
        }
        if (code == h->endCode)
            break;
        if (oldCode < 0)
        {
            // Data that do not start with a clear code: the first code stands alone.
            if (code >= h->nextFree)
                code = 0;
            oldCode = firstChar = code;
            h->stack[0] = (BYTE)code;
            emit(1);
            continue;
        }
        int inCode = code;
        int sp = 0;
        // Nothing beyond nextFree can be known yet. The code is pulled back to nextFree so that
        // the table is not read out of range, and the flag makes ReadFrame discard the frame.
        if (code > h->nextFree)
        {
            *badCode = true;
            code = h->nextFree;
        }
        // This code names the entry about to be added: the previous string plus its own first
        // pixel. If the previous string was 5, 7, the stack receives 5, 7, 5 and pops as 5, 7, 5.
        if (code == h->nextFree)
        {
            h->stack[sp++] = (BYTE)firstChar;
            code = oldCode;
        }
        // Each entry was given a prefix older than itself, so the codes fall until a root is
        // reached. The test on sp keeps one place free for that root.
        while (code >= h->clearCode && sp < kStackSize - 1)
        {
            h->stack[sp++] = h->suffix[code];
            code = h->prefix[code];
        }
        if (code >= h->clearCode)
        { // a chain that does not end is a bad code, never a stack overrun
            *badCode = true;
            break;
        }
        firstChar = code;
        h->stack[sp++] = (BYTE)firstChar;
        emit(sp);
        // A full table is left as it is, and codes keep 12 bits until a clear code arrives.
        if (h->nextFree < kMaxCodes)
        {
            h->prefix[h->nextFree] = (WORD)oldCode;
            h->suffix[h->nextFree] = (BYTE)firstChar;
            ++h->nextFree;
            // The width grows as soon as the next entry would not fit. With minSize 2 codes are 3
            // bits wide; adding entries 6 and 7 brings nextFree to 8, and the width becomes 4.
            if (h->nextFree >= h->top_ && h->codeSize < 12)
            {
                ++h->codeSize;
                h->top_ <<= 1;
            }
        }
        // Runs after the new entry was added, so a code equal to the old nextFree is valid by now.
        // A code that was pulled back is replaced by the newest entry, which keeps later prefixes
        // inside the table.
        oldCode = (inCode < h->nextFree) ? inCode : h->nextFree - 1;
    }
    free(h->lineBuf);
    h->lineBuf = NULL;
    // Skip what is left of the image data up to its terminator.
    if (!h->blockEnded)
    {
        h->Skip(h->blockLeft);
        h->SkipSubBlocks();
    }
    return status;
}

// Reads the next frame into the handle: 1 frame, 2 no more frames, 0 error.
int ReadFrame(GifHandle* h)
{
    if (h->pos >= h->dataSize)
        return 2;
    // Must come before the extensions are read, since they store delay, disposal and transparency
    // for the image that follows them.
    h->ClearFrame();
    BYTE b;
    for (;;)
    {
        if (!h->ReadByte(&b))
            return 2;
        if (b != 0x21)
            break;
        if (!ReadExtension(h))
        {
            h->FreeFramePalette();
            return 0;
        }
    }
    // The trailer, like any other byte that is neither an extension nor an image, counts as the
    // end of the frames.
    if (b != 0x2C)
        return 2;
    UINT l, t, w, ht;
    BYTE packed;
    if (!h->ReadU16(&l) || !h->ReadU16(&t) || !h->ReadU16(&w) || !h->ReadU16(&ht) ||
        !h->ReadByte(&packed))
        return 0;
    h->left = l;
    h->top = t;
    h->width = w;
    h->height = ht;
    h->interlaced = (packed >> 6) & 1;
    if (packed & 0x80)
    {
        // Three bits give the table size: 0 means 2 entries, 7 means 256, thus at most 768 bytes.
        int n = 2 << (packed & 7);
        if (h->dataSize - h->pos < (UINT)(3 * n))
        {
            h->pos = h->dataSize;
            return 0;
        }
        h->palette = MakePalette(h->data + h->pos, n);
        h->paletteEntries = h->palette ? n : 0;
        h->pos += 3 * n;
    }
    // Sizes are checked before anything is allocated or decoded: a frame past the budget of
    // one image, or one that takes the animation past its budget, ends the image.
    if (!ImagePixelsAllowed(w, ht) ||
        (unsigned long long)w * ht > kAnimationPixelBudget - h->pixelsRead)
    {
        h->FreeFramePalette();
        h->pos = h->dataSize;
        return 0;
    }
    // Added after the test against the remaining budget, so pixelsRead does not pass the budget
    // and the subtraction in that test cannot wrap.
    h->pixelsRead += (unsigned long long)w * ht;
    // Rows are padded to 4 bytes as in an 8-bit DIB: width 10 gives stride 12. CreateCurrentBmp
    // depends on this to copy all rows in one go.
    h->stride = (w + 3) & ~3u;
    unsigned long long bytes = (unsigned long long)h->stride * ht;
    if (bytes > kMaxFrameBytes || !(h->buffer = (BYTE*)calloc(1, (size_t)bytes)))
    {
        h->FreeFramePalette();
        return 0;
    }
    bool bad = false;
    // The returned status is not used: if the data end early, the frame still counts and the rows
    // not reached keep index 0 from calloc. A bad code alone drops the frame.
    DecodeImageData(h, &bad);
    if (bad)
    {
        h->FreeFramePalette();
        free(h->buffer);
        h->buffer = NULL;
        return 0;
    }
    if (h->pos < h->dataSize && h->data[h->pos] == 0x3B)
        ++h->pos;
    if (h->delay == 0)
        h->delay = 50;
    return 1;
}

// The frame's colours: its own palette, else the global table, else the system palette; the
// table is padded to 256 entries.
int FrameColours(GifHandle* h, RGBQUAD* table)
{
    // Entries past the returned count stay black, so a pixel index without a colour still has a
    // defined one.
    memset(table, 0, 256 * sizeof(RGBQUAD));
    PALETTEENTRY pe[256];
    memset(pe, 0, sizeof pe);
    int n = 0;
    if (h->palette)
    {
        n = GetPaletteEntries(h->palette, 0, 256, pe);
    }
    else if (h->hasGlobal && h->globalTable)
    {
        n = h->globalEntries;
        for (int i = 0; i < n; ++i)
        {
            pe[i].peRed = h->globalTable[i * 3];
            pe[i].peGreen = h->globalTable[i * 3 + 1];
            pe[i].peBlue = h->globalTable[i * 3 + 2];
        }
    }
    else
    {
        HDC screen = GetDC(NULL);
        n = screen ? GetSystemPaletteEntries(screen, 0, 256, pe) : 0;
        if (screen)
            ReleaseDC(NULL, screen);
    }
    if (n < 0)
        n = 0;
    if (n > 256)
        n = 256;
    for (int i = 0; i < n; ++i)
    {
        table[i].rgbRed = pe[i].peRed;
        table[i].rgbGreen = pe[i].peGreen;
        table[i].rgbBlue = pe[i].peBlue;
    }
    return n;
}

} // namespace

CGifDecoder::CGifDecoder() : m_pHandle(NULL)
{
}

CGifDecoder::~CGifDecoder()
{
    Close();
}

// Frees the frame before the handle that points to it. Calling it again does nothing, which lets
// both the destructor and the load methods call it freely.
void CGifDecoder::Close()
{
    if (!m_pHandle)
        return;
    m_pHandle->ClearFrame();
    m_pHandle->FreeFramePalette();
    free(m_pHandle->globalTable);
    free(m_pHandle->data);
    free(m_pHandle);
    m_pHandle = NULL;
}

// Returns 0 on success and 3 on failure. The previous image is closed first, so a failed load
// leaves the decoder empty. Without the header the data must start at the 7-byte screen
// descriptor. Frames are not looked at here: data without any still load, and the first read then
// reports the end.
int CGifDecoder::LoadFromMem(const BYTE* data, UINT size, BOOL withHeader)
{
    Close();
    if (!data)
        return 3;
    UINT pos = 0;
    if (withHeader)
    {
        if (size < 13 || (memcmp(data, "GIF87a", 6) != 0 && memcmp(data, "GIF89a", 6) != 0))
            return 3;
        pos = 6;
    }
    else if (size < 7)
    {
        return 3;
    }
    GifHandle* h = (GifHandle*)calloc(1, sizeof(GifHandle));
    if (!h)
        return 3;
    const BYTE* d = data + pos;
    h->screenWidth = d[0] | (d[1] << 8);
    h->screenHeight = d[2] | (d[3] << 8);
    // The canvas of the animation is the logical screen: it must fit the budget of one image.
    if ((h->screenWidth || h->screenHeight) && !ImagePixelsAllowed(h->screenWidth, h->screenHeight))
    {
        free(h);
        return 3;
    }
    BYTE packed = d[4];
    pos += 7;
    if (packed & 0x80)
    {
        // The background index is taken over along with a global table; without one both it and
        // the background colour stay 0.
        h->hasGlobal = 1;
        h->globalEntries = 2 << (packed & 7);
        UINT tableBytes = 3 * h->globalEntries;
        if (size - pos < tableBytes || !(h->globalTable = (BYTE*)malloc(tableBytes)))
        {
            free(h);
            return 3;
        }
        memcpy(h->globalTable, data + pos, tableBytes);
        pos += tableBytes;
        h->bgIndex = d[5];
        if (h->bgIndex < h->globalEntries)
        {
            const BYTE* e = h->globalTable + 3 * h->bgIndex;
            // The high byte 2 marks a palette-relative colour, as PALETTERGB does. Code that needs
            // the plain RGB value has to mask it off.
            h->bgColor = 0x02000000 | RGB(e[0], e[1], e[2]);
        }
        else
        {
            h->bgColor = 0x02000000;
        }
    }
    h->dataSize = size - pos;
    // At least one byte is requested, so that NULL means a failed allocation and not an empty
    // rest. The copy lets the caller release its own data after loading.
    h->data = (BYTE*)malloc(h->dataSize ? h->dataSize : 1);
    if (!h->data)
    {
        free(h->globalTable);
        free(h);
        return 3;
    }
    memcpy(h->data, data + pos, h->dataSize);
    m_pHandle = h;
    return 0;
}

int CGifDecoder::LoadFile(LPCSTR path)
{
    Close();
    BYTE* data;
    UINT size;
    if (!ReadWholeFile(path, &data, &size))
        return 3;
    int r = LoadFromMem(data, size, TRUE);
    delete[] data;
    return r;
}

BOOL CGifDecoder::GetImageSize(UINT* width, UINT* height, COLORREF* background)
{
    if (!m_pHandle)
        return FALSE;
    if (width)
        *width = m_pHandle->screenWidth;
    if (height)
        *height = m_pHandle->screenHeight;
    if (background)
        *background = m_pHandle->bgColor;
    return TRUE;
}

int CGifDecoder::GetGlobalColorIndexTotal(int* backgroundIndex)
{
    if (!m_pHandle)
        return 0;
    if (backgroundIndex)
        *backgroundIndex = m_pHandle->bgIndex;
    return m_pHandle->hasGlobal ? m_pHandle->globalEntries : 0;
}

BOOL CGifDecoder::GetGlobalColorIndexData(BYTE* buffer, int length)
{
    // All or nothing: a buffer shorter than three bytes per entry receives no data.
    if (!m_pHandle || !buffer || !m_pHandle->globalTable || length < 3 * m_pHandle->globalEntries)
        return FALSE;
    memcpy(buffer, m_pHandle->globalTable, 3 * m_pHandle->globalEntries);
    return TRUE;
}

// Returns 1 for a frame, 2 at the end and 0 on error. Any output pointer may be NULL. With result
// 1 the caller owns the bitmap and the palette it asked for and must delete both.
int CGifDecoder::GetNextImage(int* left, int* top, int* width, int* height, HBITMAP* bitmap,
                              int* transparent, COLORREF* transColor, HPALETTE* palette,
                              int* disposal, int* delay)
{
    GifHandle* h = m_pHandle;
    if (!h)
        return 0;
    int r = ReadFrame(h);
    if (r != 1)
        return r;
    if (left)
        *left = h->left;
    if (top)
        *top = h->top;
    if (width)
        *width = h->width;
    if (height)
        *height = h->height;
    if (transparent)
        *transparent = h->transparent;
    if (delay)
        *delay = h->delay;
    // A frame without its own table gets a palette made from the colours it falls back on.
    // CreateCurrentBmp then finds this palette, so bitmap and palette agree.
    if (!h->palette)
    {
        RGBQUAD table[256];
        int n = FrameColours(h, table);
        if (n > 0)
        {
            BYTE rgb[256 * 3];
            for (int i = 0; i < n; ++i)
            {
                rgb[i * 3] = table[i].rgbRed;
                rgb[i * 3 + 1] = table[i].rgbGreen;
                rgb[i * 3 + 2] = table[i].rgbBlue;
            }
            h->palette = MakePalette(rgb, n);
            h->paletteEntries = h->palette ? n : 0;
        }
    }
    // The meaning depends on another argument: with palette given, transColor receives a colour,
    // otherwise the bare index. An index beyond the palette gives black.
    if (transColor)
    {
        if (palette)
        {
            PALETTEENTRY pe;
            memset(&pe, 0, sizeof pe);
            if (h->palette && (int)h->transIndex < h->paletteEntries)
                GetPaletteEntries(h->palette, h->transIndex, 1, &pe);
            *transColor = 0x02000000 | RGB(pe.peRed, pe.peGreen, pe.peBlue);
        }
        else
        {
            *transColor = h->transIndex;
        }
    }
    HBITMAP bmp = CreateCurrentBmp();
    if (!bmp)
    {
        h->FreeFramePalette();
        h->ClearFrame();
        return 0;
    }
    if (bitmap)
        *bitmap = bmp;
    else
        DeleteObject(bmp);
    if (palette)
        *palette = h->palette;
    else if (h->palette)
        DeleteObject(h->palette);
    // The palette now belongs to the caller or is deleted; left in the handle, it would be deleted
    // again by the next ClearFrame.
    h->palette = NULL;
    h->paletteEntries = 0;
    h->bitmap = NULL;
    if (disposal)
        *disposal = h->disposal;
    return 1;
}

// Works once per frame, because it frees the index buffer whether or not the bitmap could be made.
// A second call returns NULL until another frame has been read.
HBITMAP CGifDecoder::CreateCurrentBmp()
{
    GifHandle* h = m_pHandle;
    if (!h || !h->buffer)
        return NULL;
    struct
    {
        BITMAPINFOHEADER bh;
        RGBQUAD c[256];
    } bi;
    memset(&bi, 0, sizeof bi);
    int n = FrameColours(h, bi.c);
    bi.bh.biSize = sizeof(BITMAPINFOHEADER);
    bi.bh.biWidth = h->width;
    // A negative height makes the DIB top-down, the row order of the buffer.
    bi.bh.biHeight = -(LONG)h->height;
    bi.bh.biPlanes = 1;
    bi.bh.biBitCount = 8;
    bi.bh.biCompression = BI_RGB;
    bi.bh.biSizeImage = h->stride * h->height;
    bi.bh.biClrUsed = n;
    bi.bh.biClrImportant = n;
    HDC screen = GetDC(NULL);
    void* bits = NULL;
    HBITMAP bmp = CreateDIBSection(screen, (BITMAPINFO*)&bi, DIB_RGB_COLORS, &bits, NULL, 0);
    if (screen)
        ReleaseDC(NULL, screen);
    if (bmp && bits)
    {
        memcpy(bits, h->buffer, (size_t)h->stride * h->height);
        GdiFlush();
    }
    else if (bmp)
    {
        DeleteObject(bmp);
        bmp = NULL;
    }
    free(h->buffer);
    h->buffer = NULL;
    h->bitmap = bmp;
    return bmp;
}

// NULL stands for both the end and an error. The record takes over pixels and palette, and the
// handle forgets them. Unlike in GetNextImage, the palette stays NULL for a frame without its own
// table.
GifRawFrame* CGifDecoder::GetNextRawFrameData()
{
    GifHandle* h = m_pHandle;
    if (!h)
        return NULL;
    if (ReadFrame(h) != 1)
        return NULL;
    GifRawFrame* f = new (std::nothrow) GifRawFrame;
    if (!f)
    {
        h->FreeFramePalette();
        h->ClearFrame();
        return NULL;
    }
    f->size = sizeof(GifRawFrame);
    f->left = h->left;
    f->top = h->top;
    f->width = h->width;
    f->height = h->height;
    f->stride = h->stride;
    f->transparent = h->transparent;
    f->transIndex = h->transIndex;
    f->delay = h->delay;
    f->disposal = h->disposal;
    f->bufferSize = h->stride * h->height;
    f->paletteEntries = h->paletteEntries;
    f->palette = h->palette;
    f->pixels = h->buffer;
    h->palette = NULL;
    h->paletteEntries = 0;
    h->buffer = NULL;
    return f;
}

void CGifDecoder::Reset()
{
    if (!m_pHandle)
        return;
    m_pHandle->ClearFrame();
    m_pHandle->FreeFramePalette();
    // data starts behind the global table, so 0 is the first block of the image. The pixel count
    // starts afresh with it, or replaying would use up the animation budget.
    m_pHandle->pos = 0;
    m_pHandle->pixelsRead = 0;
}

HBITMAP DecodeGifOrBmp(const void* data, UINT size)
{
    ImageKind kind = RecogniseImageKind(data, size);
    if (kind == IMAGE_KIND_BMP)
        return BmpFileToDibSection(data, size);
    if (kind != IMAGE_KIND_GIF)
        return NULL;
    CGifDecoder gif;
    if (gif.LoadFromMem((const BYTE*)data, size, TRUE) != 0)
        return NULL;
    int x, y, w = 0, h = 0, t, disp, delay;
    COLORREF tc;
    HBITMAP bmp = NULL;
    HPALETTE pal = NULL;
    if (gif.GetNextImage(&x, &y, &w, &h, &bmp, &t, &tc, &pal, &disp, &delay) != 1)
        return NULL;
    // The indexed bitmap is converted to a screen-compatible one through its palette. If that
    // fails, the indexed bitmap is returned instead, so the palette step cannot lose the picture.
    if (pal)
    {
        HDC screen = GetDC(NULL);
        HBITMAP compat = screen ? CreateCompatibleBitmap(screen, w, h) : NULL;
        if (screen)
            ReleaseDC(NULL, screen);
        if (compat && CopyBitmapToBitmap(compat, bmp, pal, NULL, NULL))
        {
            DeleteObject(bmp);
            bmp = compat;
        }
        else if (compat)
        {
            DeleteObject(compat);
        }
        DeleteObject(pal);
    }
    return bmp;
}

HBITMAP LoadGifResOrFile(HMODULE hModule, LPCSTR name, LPCSTR type, WORD language)
{
    // With a module, name is a resource name; without one it is a file path, and type and language
    // are not used.
    if (hModule)
    {
        UINT size;
        const void* p = FindResourceBytes(hModule, name, type, language, &size);
        return p ? DecodeGifOrBmp(p, size) : NULL;
    }
    BYTE* data;
    UINT size;
    if (!ReadWholeFile(name, &data, &size))
        return NULL;
    HBITMAP bmp = DecodeGifOrBmp(data, size);
    delete[] data;
    return bmp;
}
