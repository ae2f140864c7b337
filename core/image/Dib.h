// CDib: a device-independent bitmap in one memory block, drawn through a DIB section.
#pragma once

#include <windows.h>

// Owns a malloc block that holds the pixels, and GDI objects made on demand from it for drawing.
// Free releases both, and Create calls it first.
class CDib
{
public:
    CDib();
    virtual ~CDib();

    void Free();
    BYTE* Create(int width, int height, int bitCount);
    UINT GetSize() const;
    UINT GetPaletteSize() const;
    BYTE* GetBits() const;
    int GetWidth() const { return m_header.biWidth; }
    int GetHeight() const { return m_header.biHeight; }
    UINT GetLineWidth() const { return m_nRowSize; }
    int GetBitCount() const { return m_header.biBitCount; }
    UINT GetNumColors() const { return m_nPaletteEntries; }

    void Clear(BYTE value);
    void SetPixelIndex(int x, int y, BYTE index);
    void SetPaletteIndex(UINT index, BYTE red, BYTE green, BYTE blue);
    void SetGrayPalette();
    void BlendPalette(COLORREF color, int percent);
    BYTE* Clone(const CDib& other);
    void Draw(HDC hdc, int x, int y);
    void CopyFromDC(HDC hdc, int x, int y);
    BOOL Save(LPCSTR path) const;

private:
    // Private because a member-wise copy would free the block and handles twice; Clone makes a
    // real copy.
    CDib(const CDib&);
    CDib& operator=(const CDib&);
    bool MakeSection(HDC hdc);
    RGBQUAD* GetPalette() const;

    // Header, colour table and rows in that order; NULL while empty.
    BYTE* m_pBlock;
    BITMAPINFOHEADER m_header;
    UINT m_nRowSize;
    UINT m_nPaletteEntries;
    HBITMAP m_hSection;
    HDC m_hMemDC;
    // Memory of m_hSection, which GDI owns; it goes with the section.
    void* m_pSectionBits;
    HGDIOBJ m_hOldBitmap;
};

RGBQUAD* RgbToQuad(RGBQUAD* out, COLORREF color);
