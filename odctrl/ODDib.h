// CODDib: a packed device-independent bitmap (header, palette, pixel rows in one buffer) with
// a palette that can be blended, drawn through a DIB section made on first use. The tooltip
// computes its textured backgrounds into an 8-bit one.
#pragma once
#include <windows.h>

class CODDib
{
public:
    CODDib();
    virtual ~CODDib();

    BYTE* Create(int width, int height, int bits);
    void Free();
    BYTE* GetBits() const;
    int GetWidth() const { return m_header.biWidth; }
    int GetHeight() const { return m_header.biHeight; }
    int GetLineWidth() const { return m_nLineWidth; }
    int GetBitCount() const { return m_header.biBitCount; }
    int GetPaletteEntries() const { return m_nPaletteEntries; }
    int GetPaletteSize() const { return m_nPaletteEntries * 4; }
    int GetTotalSize() const;
    RGBQUAD* GetPalette() const;
    void SetPaletteIndex(int index, BYTE r, BYTE g, BYTE b);
    void BlendPalette(COLORREF color, int percent);
    void SetPixelIndex(int x, int y, BYTE index);
    BYTE GetPixelIndex(int x, int y) const;
    void Clear(BYTE index);
    void Draw(HDC hdc, int x, int y);
    BOOL Clone(const CODDib& source);
    void SetGrayPalette();
    BOOL WriteBMP(const char* fileName) const;

private:
    CODDib(const CODDib&) = delete;
    CODDib& operator=(const CODDib&) = delete;
    BYTE* m_pBuffer;
    BITMAPINFOHEADER m_header;
    int m_nLineWidth;
    int m_nPaletteEntries;
    HBITMAP m_hSection;
    HDC m_hDC;
    HGDIOBJ m_hOld;
    void* m_pSectionBits;
};
