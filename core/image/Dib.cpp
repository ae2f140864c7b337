// CDib: header, colour table and rows in one block; palette effects and a pixel-index writer.
#include "core/image/Dib.h"
#include "core/text/WholeFile.h"

#include <cstdlib>
#include <cstring>
#include <vector>

CDib::CDib()
    : m_pBlock(NULL), m_nRowSize(0), m_nPaletteEntries(0), m_hSection(NULL), m_hMemDC(NULL),
      m_pSectionBits(NULL), m_hOldBitmap(NULL)
{
    memset(&m_header, 0, sizeof m_header);
}

CDib::~CDib()
{
    Free();
}

void CDib::Free()
{
    if (m_hMemDC)
    {
        // The section must leave the memory DC before it is deleted, since GDI does not delete a
        // bitmap that is still selected.
        if (m_hOldBitmap)
            SelectObject(m_hMemDC, m_hOldBitmap);
        DeleteDC(m_hMemDC);
    }
    if (m_hSection)
        DeleteObject(m_hSection);
    free(m_pBlock);
    m_pBlock = NULL;
    // A zeroed header makes the size getters return 0 until the next Create.
    memset(&m_header, 0, sizeof m_header);
    m_nRowSize = 0;
    m_nPaletteEntries = 0;
    m_hSection = NULL;
    m_hMemDC = NULL;
    m_pSectionBits = NULL;
    m_hOldBitmap = NULL;
}

BYTE* CDib::Create(int width, int height, int bitCount)
{
    // The old bitmap is gone even if the new one fails; NULL then means an empty object.
    Free();
    // Rows are padded to 4 bytes: 10 pixels at 8 bits are 80 bits, which round up to 96 bits or 12
    // bytes. The 64-bit type keeps the products from overflowing before the check below.
    long long row = (((long long)bitCount * width + 31) >> 5) << 2;
    long long image = row * height;
    // The image size is a 32-bit header field: a larger one would wrap, and the block would be
    // smaller than its rows.
    if (row < 0 || image < 0 || image > 0xFFFFFFFFll - sizeof(BITMAPINFOHEADER) - 256 * 4)
        return NULL;
    UINT entries = bitCount == 1 ? 2 : bitCount == 4 ? 16 : bitCount == 8 ? 256 : 0;
    BYTE* block = (BYTE*)malloc(sizeof(BITMAPINFOHEADER) + entries * 4 + (size_t)image);
    if (!block)
        return NULL;
    m_header.biSize = sizeof(BITMAPINFOHEADER);
    m_header.biWidth = width;
    m_header.biHeight = height;
    m_header.biPlanes = 1;
    m_header.biBitCount = (WORD)bitCount;
    m_header.biCompression = BI_RGB;
    m_header.biSizeImage = (DWORD)image;
    // Only the header is filled in; the colour table and rows hold whatever malloc returned until
    // the caller writes them.
    memcpy(block, &m_header, sizeof m_header);
    m_pBlock = block;
    m_nRowSize = (UINT)row;
    m_nPaletteEntries = entries;
    return block;
}

UINT CDib::GetSize() const
{
    return m_pBlock ? m_header.biSize + GetPaletteSize() + m_header.biSizeImage : 0;
}

UINT CDib::GetPaletteSize() const
{
    return m_nPaletteEntries * 4;
}

BYTE* CDib::GetBits() const
{
    // Rows follow the header and colour table: at 8 bits they start at byte 40 + 1024 = 1064.
    return m_pBlock ? m_pBlock + m_header.biSize + GetPaletteSize() : NULL;
}

RGBQUAD* CDib::GetPalette() const
{
    return m_pBlock && m_nPaletteEntries ? (RGBQUAD*)(m_pBlock + m_header.biSize) : NULL;
}

void CDib::Clear(BYTE value)
{
    if (m_pBlock)
        memset(GetBits(), value, m_header.biSizeImage);
}

// Writes byte x of row y (from the top): one byte per pixel, as in an 8-bit DIB. A column past
// the row's bytes (x >= row size, for 1 or 4 bits per pixel) writes nothing: it would land in
// another row, or past the block on the top row.
void CDib::SetPixelIndex(int x, int y, BYTE index)
{
    if (!m_pBlock || !m_nPaletteEntries || x < 0 || y < 0 || x >= m_header.biWidth ||
        y >= m_header.biHeight || (UINT)x >= m_nRowSize)
        return;
    // Rows are stored bottom up, so in a bitmap 10 high the top row, y = 0, is stored row 9.
    // Depths without a colour table were turned away above.
    GetBits()[(size_t)(m_header.biHeight - y - 1) * m_nRowSize + x] = index;
}

void CDib::SetPaletteIndex(UINT index, BYTE red, BYTE green, BYTE blue)
{
    RGBQUAD* pal = GetPalette();
    if (!pal || index >= m_nPaletteEntries)
        return;
    pal[index].rgbRed = red;
    pal[index].rgbGreen = green;
    pal[index].rgbBlue = blue;
    pal[index].rgbReserved = 0;
}

void CDib::SetGrayPalette()
{
    RGBQUAD* pal = GetPalette();
    if (!pal)
        return;
    for (UINT i = 0; i < m_nPaletteEntries; ++i)
    {
        pal[i].rgbRed = pal[i].rgbGreen = pal[i].rgbBlue = (BYTE)i;
        pal[i].rgbReserved = 0;
    }
    // The ends are forced to black and white. With two entries the loop leaves entry 1 at grey 1,
    // and this step raises it to 255.
    pal[0].rgbRed = pal[0].rgbGreen = pal[0].rgbBlue = 0;
    RGBQUAD& last = pal[m_nPaletteEntries - 1];
    last.rgbRed = last.rgbGreen = last.rgbBlue = 255;
}

void CDib::BlendPalette(COLORREF color, int percent)
{
    RGBQUAD* pal = GetPalette();
    if (!pal)
        return;
    if (percent > 100)
        percent = 100;
    int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    for (UINT i = 0; i < m_nPaletteEntries; ++i)
    {
        // Weighted mean in integers: red 200 moved 25 percent towards 100 gives (200 * 75 + 100 *
        // 25) / 100 = 175. The result replaces the entry, so repeated calls add up.
        pal[i].rgbRed = (BYTE)((pal[i].rgbRed * (100 - percent) + r * percent) / 100);
        pal[i].rgbGreen = (BYTE)((pal[i].rgbGreen * (100 - percent) + g * percent) / 100);
        pal[i].rgbBlue = (BYTE)((pal[i].rgbBlue * (100 - percent) + b * percent) / 100);
    }
}

BYTE* CDib::Clone(const CDib& other)
{
    // Cloning itself must stop here, because Create would free the source before it is copied.
    if (&other == this || !other.m_pBlock)
        return NULL;
    if (!Create(other.GetWidth(), other.GetHeight(), other.GetBitCount()))
        return NULL;
    // Create built the same layout for the same size and depth, so one copy brings over header,
    // colour table and rows.
    memcpy(m_pBlock, other.m_pBlock, GetSize());
    return m_pBlock;
}

bool CDib::MakeSection(HDC hdc)
{
    if (m_hSection)
        return true;
    if (!m_pBlock)
        return false;
    // The block starts with a header and colour table in BITMAPINFO order, so it can be passed as
    // it is. The section is kept until Free.
    m_hSection = CreateDIBSection(hdc, (const BITMAPINFO*)m_pBlock, DIB_RGB_COLORS, &m_pSectionBits,
                                  NULL, 0);
    if (m_hSection && !m_pSectionBits)
    {
        DeleteObject(m_hSection);
        m_hSection = NULL;
    }
    return m_hSection != NULL;
}

void CDib::Draw(HDC hdc, int x, int y)
{
    if (!m_pBlock || !hdc || !MakeSection(hdc))
        return;
    if (!m_hMemDC)
    {
        m_hMemDC = CreateCompatibleDC(hdc);
        if (!m_hMemDC)
            return;
        m_hOldBitmap = SelectObject(m_hMemDC, m_hSection);
    }
    // Pending GDI work on the section must finish before its memory is written directly. The rows
    // are copied at each Draw, so changes made in the block since the last one appear.
    GdiFlush();
    memcpy(m_pSectionBits, GetBits(), m_header.biSizeImage);
    BitBlt(hdc, x, y, m_header.biWidth, m_header.biHeight, m_hMemDC, 0, 0, SRCCOPY);
}

void CDib::CopyFromDC(HDC hdc, int x, int y)
{
    if (!m_pBlock || !hdc || !MakeSection(hdc))
        return;
    // A bitmap can be selected into only one DC at a time. Once Draw has made its DC, which holds
    // the section, that DC must be used here.
    HDC mem = m_hMemDC ? m_hMemDC : CreateCompatibleDC(hdc);
    if (!mem)
        return;
    HGDIOBJ old = m_hMemDC ? NULL : SelectObject(mem, m_hSection);
    BitBlt(mem, 0, 0, m_header.biWidth, m_header.biHeight, hdc, x, y, SRCCOPY);
    GdiFlush();
    if (!m_hMemDC)
    {
        // Takes the section out again so that a later Draw can select it into its own DC.
        SelectObject(mem, old);
        DeleteDC(mem);
    }
}

BOOL CDib::Save(LPCSTR path) const
{
    if (!path || !*path || !m_pBlock)
        return FALSE;
    BITMAPFILEHEADER fh;
    memset(&fh, 0, sizeof fh);
    fh.bfType = 0x4D42;
    fh.bfSize = GetSize() + sizeof fh;
    // The rows' offset counts the file header too: 14 + 40 + 1024 = 1078 for 8 bits.
    fh.bfOffBits = sizeof fh + m_header.biSize + GetPaletteSize();
    std::vector<BYTE> file(sizeof fh + (size_t)GetSize());
    memcpy(file.data(), &fh, sizeof fh);
    memcpy(file.data() + sizeof fh, m_pBlock, GetSize());
    return WriteWholeFile(path, file.data(), (UINT32)file.size());
}

RGBQUAD* RgbToQuad(RGBQUAD* out, COLORREF color)
{
    if (!out)
        return NULL;
    // COLORREF keeps red in its lowest byte while RGBQUAD starts with blue, so the parts are moved
    // one by one and not copied as a whole.
    out->rgbRed = GetRValue(color);
    out->rgbGreen = GetGValue(color);
    out->rgbBlue = GetBValue(color);
    out->rgbReserved = 0;
    return out;
}
