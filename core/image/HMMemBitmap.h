// CHMMemBitmap: a 16-bit RGB565 off-screen bitmap held in plain memory.
// Pixels are read and written directly; GDI is used only to get pixels in and out.
#pragma once

#include <windows.h>

// COLORREF -> RGB565 by truncation; RGB565 -> COLORREF by replicating the high bits.
WORD ColorRefTo565(COLORREF color);
COLORREF Rgb565ToColorRef(WORD value);

class CHMMemBitmap
{
public:
    CHMMemBitmap();
    virtual ~CHMMemBitmap();

    // Storage
    BOOL Create(int width, int height);
    void Destroy();
    WORD* GetBits() const { return m_pBits; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    UINT GetStride() const { return m_nStride; }
    const BITMAPINFO* GetHeader() const { return m_pInfo; }
    void SetClipRect(const RECT* rect);
    const RECT& GetClipRect() const { return m_rcClip; }
    void SetOrigin(int x, int y)
    {
        m_ptOrigin.x = x;
        m_ptOrigin.y = y;
    }
    POINT GetOrigin() const { return m_ptOrigin; }

    // Key colour
    void SetTransparentColor(COLORREF color);
    void SetTransparentColor565(WORD value);
    void SetTransparentTopLeft();
    void SetTransparentColorAt(int x, int y);
    BOOL GetTransparentColor(COLORREF* color) const;
    int GetKeyMode() const { return m_nKeyMode; }
    // The RGB565 key as the comparisons use it; FALSE without a key.
    BOOL GetKey565(WORD* key) const;

    // Pixel access
    COLORREF GetPixel(int x, int y) const;
    WORD GetPixel565(int x, int y) const;
    void FillRect(int x, int y, int cx, int cy, WORD value);
    void ReplaceColor(WORD oldValue, WORD newValue);

    // Copies into this bitmap
    BOOL CopyFrom(const CHMMemBitmap* src, const RECT* srcRect, int x, int y);
    BOOL CopyTransparentFrom(const CHMMemBitmap* src, const RECT* srcRect, int x, int y);

    // Drawing onto a device context
    BOOL Draw(HDC hdc, const RECT* srcRect, int x, int y);
    BOOL DrawTransparent(HDC hdc, const RECT* srcRect, int x, int y);
    HBITMAP CreateHBitmap();

    // Loading
    BOOL CreateFromBitmap(HBITMAP hBitmap);
    BOOL LoadBitmapFile(HINSTANCE hInstance, LPCSTR fileName);
    BOOL CreateFromImageData(const void* data, UINT size);
    BOOL LoadImage(HMODULE hModule, LPCSTR name, LPCSTR type, WORD language);
    BOOL LoadImageFile(LPCSTR path);

    // Device context hand-out
    HDC GetDC();
    BOOL ReleaseDC(HDC hdc);

    // Blends (this bitmap is the destination)
    BOOL Blend(const CHMMemBitmap* src, const RECT* srcRect, int x, int y, int alpha);
    BOOL BlendTransparent(const CHMMemBitmap* src, const RECT* srcRect, int x, int y, int alpha);
    BOOL BlendWithAlphaMap(const CHMMemBitmap* alphaMap, const CHMMemBitmap* src,
                           const RECT* srcRect, int x, int y);
    BOOL AddSaturate(const CHMMemBitmap* src, const RECT* srcRect, int x, int y);
    BOOL AddSaturateTransparent(const CHMMemBitmap* src, const RECT* srcRect, int x, int y);
    BOOL AddScaled(const CHMMemBitmap* src, const RECT* srcRect, int x, int y, int alpha);
    BOOL AddScaledTransparent(const CHMMemBitmap* src, const RECT* srcRect, int x, int y,
                              int alpha);

    // Whole-bitmap operations
    BOOL Tint(COLORREF color, const RECT* rect, int alpha, BOOL honourKey);
    BOOL MakeGrey(const RECT* rect);

    // Scaling
    BOOL StretchDraw(HDC hdc, const RECT* srcRect, const RECT* dstRect);
    BOOL StretchFrom(const CHMMemBitmap* src, const RECT* srcRect, const RECT* dstRect);

    // Turned copies
    BOOL RotateQuarterLeft(const CHMMemBitmap* src, const RECT* srcRect, int x, int y);
    BOOL RotateQuarterRight(const CHMMemBitmap* src, const RECT* srcRect, int x, int y);
    BOOL RotateHalf(const CHMMemBitmap* src, const RECT* srcRect, int x, int y);
    BOOL MirrorHorizontal(const CHMMemBitmap* src, const RECT* srcRect, int x, int y);
    BOOL FlipVertical(const CHMMemBitmap* src, const RECT* srcRect, int x, int y);
    BOOL Rotate(double degrees, const CHMMemBitmap* src, const RECT* srcRect, int x, int y,
                COLORREF background);
    BOOL RotateByShear(double degrees, const CHMMemBitmap* src, const RECT* srcRect, int x, int y,
                       COLORREF background);

private:
    CHMMemBitmap(const CHMMemBitmap&);
    CHMMemBitmap& operator=(const CHMMemBitmap&);

    enum BlendKind
    {
        BK_BLEND,
        BK_ADDSAT,
        BK_ADDSCALED
    };
    BOOL BlendCommon(const CHMMemBitmap* src, const RECT* srcRect, int x, int y, int alpha,
                     BlendKind kind, BOOL useKey);
    BOOL TurnedCopy(const CHMMemBitmap* src, const RECT* srcRect, int x, int y, int kind);
    void FreeHandOut();

public:
    int m_nWidth;
    int m_nHeight;
    UINT m_nStride;
    WORD* m_pBits;
    BITMAPINFO* m_pInfo;
    HDC m_hDC;
    HBITMAP m_hOldBitmap;
    void* m_pSectionBits;
    RECT m_rcClip;
    POINT m_ptOrigin;
    COLORREF m_clrKey;
    int m_nKeyMode;

private:
    HBITMAP m_hSection;  // the hand-out's DIB section
    int m_nSectionWidth; // size of the bitmap when the context was handed out
    int m_nSectionHeight;
};

// The size Rotate produces for a source of that size: width << 16 | height.
UINT GetRotatedSize(double degrees, int width, int height);
// Where Rotate puts a point of the source image.
void MapRotatedPoint(double degrees, const RECT* srcRect, POINT* pt);

// Window regions of all pixels that differ from the key (compared as RGB565).
HRGN CreateRgnFromBitmap(HBITMAP hBitmap, COLORREF key);
HRGN CreateRgnFromBitmapAt(HBITMAP hBitmap, int x, int y);
// The name the skinned windows use for CreateRgnFromBitmapAt.
HRGN BitmapToRgn(HBITMAP hBitmap, int x, int y);
