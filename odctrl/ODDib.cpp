// CODDib and the tooltip's background painters.
#include "ODDib.h"

#include <stdlib.h>
#include <string.h>

#include "ODTooltip.h"

CODDib::CODDib()
    : m_pBuffer(NULL), m_nLineWidth(0), m_nPaletteEntries(0), m_hSection(NULL), m_hDC(NULL),
      m_hOld(NULL), m_pSectionBits(NULL)
{
    memset(&m_header, 0, sizeof(m_header));
}

CODDib::~CODDib()
{
    Free();
}

void CODDib::Free()
{
    if (m_hDC)
    {
        ::SelectObject(m_hDC, m_hOld);
        ::DeleteDC(m_hDC);
        m_hDC = NULL;
    }
    if (m_hSection)
    {
        ::DeleteObject(m_hSection);
        m_hSection = NULL;
    }
    free(m_pBuffer);
    m_pBuffer = NULL;
    m_pSectionBits = NULL;
    memset(&m_header, 0, sizeof(m_header));
    m_nLineWidth = 0;
    m_nPaletteEntries = 0;
}

BYTE* CODDib::Create(int width, int height, int bits)
{
    Free();
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return NULL;
    m_header.biSize = sizeof(BITMAPINFOHEADER);
    m_header.biWidth = width;
    m_header.biHeight = height;
    m_header.biPlanes = 1;
    m_header.biBitCount = static_cast<WORD>(bits);
    m_header.biCompression = BI_RGB;
    m_nLineWidth = ((bits * width + 31) / 32) * 4;
    m_header.biSizeImage = static_cast<DWORD>(m_nLineWidth) * height;
    m_nPaletteEntries = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    m_pBuffer = static_cast<BYTE*>(malloc(GetTotalSize()));
    if (m_pBuffer == NULL)
    {
        memset(&m_header, 0, sizeof(m_header));
        m_nLineWidth = m_nPaletteEntries = 0;
        return NULL;
    }
    memcpy(m_pBuffer, &m_header, sizeof(m_header));
    return m_pBuffer;
}

int CODDib::GetTotalSize() const
{
    return static_cast<int>(sizeof(BITMAPINFOHEADER)) + GetPaletteSize() +
           static_cast<int>(m_header.biSizeImage);
}

RGBQUAD* CODDib::GetPalette() const
{
    return m_pBuffer ? reinterpret_cast<RGBQUAD*>(m_pBuffer + sizeof(BITMAPINFOHEADER)) : NULL;
}

BYTE* CODDib::GetBits() const
{
    return m_pBuffer ? m_pBuffer + sizeof(BITMAPINFOHEADER) + GetPaletteSize() : NULL;
}

void CODDib::SetPaletteIndex(int index, BYTE r, BYTE g, BYTE b)
{
    if (m_pBuffer && index >= 0 && index < m_nPaletteEntries)
    {
        RGBQUAD& q = GetPalette()[index];
        q.rgbRed = r;
        q.rgbGreen = g;
        q.rgbBlue = b;
        q.rgbReserved = 0;
    }
}

void CODDib::BlendPalette(COLORREF color, int percent)
{
    if (m_pBuffer == NULL)
        return;
    if (percent > 100)
        percent = 100;
    if (percent < 0)
        percent = 0;
    RGBQUAD* p = GetPalette();
    for (int i = 0; i < m_nPaletteEntries; ++i)
    {
        p[i].rgbRed =
            static_cast<BYTE>((p[i].rgbRed * (100 - percent) + GetRValue(color) * percent) / 100);
        p[i].rgbGreen =
            static_cast<BYTE>((p[i].rgbGreen * (100 - percent) + GetGValue(color) * percent) / 100);
        p[i].rgbBlue =
            static_cast<BYTE>((p[i].rgbBlue * (100 - percent) + GetBValue(color) * percent) / 100);
    }
}

void CODDib::SetPixelIndex(int x, int y, BYTE index)
{
    if (m_pBuffer == NULL || m_nPaletteEntries == 0 || x < 0 || y < 0 || x >= GetWidth() ||
        y >= GetHeight())
        return;
    GetBits()[(GetHeight() - 1 - y) * m_nLineWidth + x] = index;
}

BYTE CODDib::GetPixelIndex(int x, int y) const
{
    if (m_pBuffer == NULL || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight())
        return 0;
    return GetBits()[(GetHeight() - 1 - y) * m_nLineWidth + x];
}

void CODDib::Clear(BYTE index)
{
    if (m_pBuffer)
        memset(GetBits(), index, m_header.biSizeImage);
}

void CODDib::Draw(HDC hdc, int x, int y)
{
    if (m_pBuffer == NULL || hdc == NULL)
        return;
    if (m_hSection == NULL)
    {
        m_hSection = ::CreateDIBSection(hdc, reinterpret_cast<BITMAPINFO*>(m_pBuffer),
                                        DIB_RGB_COLORS, &m_pSectionBits, NULL, 0);
        if (m_hSection == NULL)
            return;
        m_hDC = ::CreateCompatibleDC(hdc);
        m_hOld = ::SelectObject(m_hDC, m_hSection);
    }
    // The palette may have changed since the section was made.
    ::SetDIBColorTable(m_hDC, 0, m_nPaletteEntries, GetPalette());
    memcpy(m_pSectionBits, GetBits(), m_header.biSizeImage);
    ::GdiFlush();
    ::BitBlt(hdc, x, y, GetWidth(), GetHeight(), m_hDC, 0, 0, SRCCOPY);
}

BOOL CODDib::Clone(const CODDib& source)
{
    if (source.m_pBuffer == NULL ||
        !Create(source.GetWidth(), source.GetHeight(), source.GetBitCount()))
        return FALSE;
    memcpy(m_pBuffer, source.m_pBuffer, GetTotalSize());
    return TRUE;
}

void CODDib::SetGrayPalette()
{
    for (int i = 0; i < m_nPaletteEntries; ++i)
        SetPaletteIndex(i, static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i));
    if (m_nPaletteEntries > 0)
    {
        SetPaletteIndex(0, 0, 0, 0);
        SetPaletteIndex(m_nPaletteEntries - 1, 255, 255, 255);
    }
}

BOOL CODDib::WriteBMP(const char* fileName) const
{
    if (fileName == NULL || fileName[0] == 0 || m_pBuffer == NULL)
        return FALSE;
    HANDLE f =
        ::CreateFileA(fileName, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (f == INVALID_HANDLE_VALUE)
        return FALSE;
    BITMAPFILEHEADER h = {};
    h.bfType = 0x4D42;
    h.bfSize = GetTotalSize() + 14;
    h.bfOffBits = 14 + 40 + GetPaletteSize();
    DWORD written = 0;
    BOOL ok = ::WriteFile(f, &h, 14, &written, NULL) &&
              ::WriteFile(f, m_pBuffer, GetTotalSize(), &written, NULL);
    ::CloseHandle(f);
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Tooltip backgrounds

void CODTooltip::FillGradient(CDC* dc, int left, int top, int right, int bottom, COLORREF from,
                              COLORREF to, BOOL horizontal)
{
    int start = horizontal ? left : top;
    int length = horizontal ? right - left : bottom - top;
    int fr = GetRValue(from), fg = GetGValue(from), fb = GetBValue(from);
    int dr = GetRValue(to) - fr, dg = GetGValue(to) - fg, db = GetBValue(to) - fb;
    for (int i = 0; i < 64; ++i)
    {
        int a = start + ((length * i) >> 6), b = start + ((length * (i + 1)) >> 6);
        if (a == b)
            continue;
        COLORREF c = RGB((fr * 64 + i * dr) / 64, (fg * 64 + i * dg) / 64, (fb * 64 + i * db) / 64);
        if (horizontal)
            dc->FillSolidRect(a, top, b - a, bottom - top, c);
        else
            dc->FillSolidRect(left, a, right - left, b - a, c);
    }
}

void CODTooltip::FillBackground(CDC* dc, const RECT* r)
{
    int w = r->right - r->left, h = r->bottom - r->top;
    if (m_tip.bitmap)
    {
        if (m_tip.effect == 18)
        {
            HBRUSH brush = ::CreatePatternBrush(m_tip.bitmap);
            ::FillRect(dc->GetSafeHdc(), r, brush);
            ::DeleteObject(brush);
            return;
        }
        BITMAP bm;
        if (!::GetObjectA(m_tip.bitmap, sizeof(bm), &bm))
            return;
        HDC mem = ::CreateCompatibleDC(dc->GetSafeHdc());
        HGDIOBJ old = ::SelectObject(mem, m_tip.bitmap);
        if (m_tip.effect == 16)
            ::BitBlt(dc->GetSafeHdc(), 0, 0, w < bm.bmWidth ? w : bm.bmWidth,
                     h < bm.bmHeight ? h : bm.bmHeight, mem, 0, 0, SRCCOPY);
        else
            ::StretchBlt(dc->GetSafeHdc(), 0, 0, w, h, mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
        return;
    }
    COLORREF B = m_colors[17], M = m_colors[18], E = m_colors[19];
    int midX = (r->left + r->right) / 2, midY = (r->top + r->bottom) / 2;
    switch (m_tip.effect)
    {
    case 1: FillGradient(dc, r->left, r->top, r->right, r->bottom, B, E, TRUE); break;
    case 2: FillGradient(dc, r->left, r->top, r->right, r->bottom, B, E, FALSE); break;
    case 3:
        FillGradient(dc, r->left, r->top, midX, r->bottom, B, E, TRUE);
        FillGradient(dc, midX, r->top, r->right, r->bottom, E, B, TRUE);
        break;
    case 4:
        FillGradient(dc, r->left, r->top, r->right, midY, B, E, FALSE);
        FillGradient(dc, r->left, midY, r->right, r->bottom, E, B, FALSE);
        break;
    case 5:
        FillGradient(dc, r->left, r->top, midX, r->bottom, B, M, TRUE);
        FillGradient(dc, midX, r->top, r->right, r->bottom, M, E, TRUE);
        break;
    case 6:
        FillGradient(dc, r->left, r->top, r->right, midY, B, M, FALSE);
        FillGradient(dc, r->left, midY, r->right, r->bottom, M, E, FALSE);
        break;
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: m_dib.Draw(dc->GetSafeHdc(), 0, 0); break;
    default: dc->FillSolidRect(r, B); break;
    }
}

namespace
{
inline int Noise(int g)
{
    int span = 2 * g > 1 ? 2 * g : 1;
    return rand() / (32767 / span) - g;
}

inline int Bump(int t, int g)
{
    return (((t * t * t / 128) / 128) * (128 - g)) / 128 + 128;
}
} // namespace

void CODTooltip::BuildEffectImage(RECT rect, UINT32 effect, BYTE granularity, int percent,
                                  COLORREF tint)
{
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (!m_dib.Create(w, h, 8))
        return;
    int g = granularity;
    COLORREF begin = m_tip.begin, middle = m_tip.middle, end = m_tip.end;
    for (int i = 0; i <= 128; ++i)
        m_dib.SetPaletteIndex(
            i, static_cast<BYTE>(((128 - i) * GetRValue(end) + i * GetRValue(middle)) / 128),
            static_cast<BYTE>(((128 - i) * GetGValue(end) + i * GetGValue(middle)) / 128),
            static_cast<BYTE>(((128 - i) * GetBValue(end) + i * GetBValue(middle)) / 128));
    for (int i = 1; i <= 128; ++i)
        m_dib.SetPaletteIndex(
            127 + i,
            static_cast<BYTE>(((128 - i) * GetRValue(middle) + i * GetRValue(begin)) / 128),
            static_cast<BYTE>(((128 - i) * GetGValue(middle) + i * GetGValue(begin)) / 128),
            static_cast<BYTE>(((128 - i) * GetBValue(middle) + i * GetBValue(begin)) / 128));
    m_dib.BlendPalette(tint, percent);
    BYTE* bits = m_dib.GetBits();
    int lw = m_dib.GetLineWidth();
    // Row i counts from the bottom row, which is the first row of the buffer.
    auto px = [&](int i, int j) -> BYTE& { return bits[i * lw + j]; };
    switch (effect)
    {
    case 7:
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j)
                px(i, j) = static_cast<BYTE>(128 + Noise(g));
        break;
    case 8:
    {
        int a = (255 - 2 * g) / 2;
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j)
                px(i, j) = static_cast<BYTE>(g + a * i / h + a * (w - j) / w + Noise(g));
        break;
    }
    case 9:
    case 10:
    {
        int a = 255 - 2 * g;
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j)
                px(i, j) =
                    static_cast<BYTE>(g + (effect == 9 ? a * i / h : a * (w - j) / w) + Noise(g));
        break;
    }
    case 11:
    case 12:
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j)
            {
                int t = effect == 11 ? 255 * i / h - 127 : 255 * (w - j) / w - 127;
                px(i, j) = static_cast<BYTE>(Bump(t, g) + Noise(g));
            }
        break;
    case 13:
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j)
            {
                int ty = 255 * i / h - 127, tx = 255 * (w - j) / w - 127;
                int v =
                    ((tx * tx * tx / 128 / 128 + ty * ty * ty / 128 / 128) * (128 - g)) / 128 + 128;
                if (v < g)
                    v = g;
                if (v > 255 - g)
                    v = 255 - g;
                px(i, j) = static_cast<BYTE>(v + Noise(g));
            }
        break;
    case 14:
    {
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j)
            {
                int t = 255 * i / h - 127;
                px(i, j) = static_cast<BYTE>(((t * t * t / 128 / 128) * (64 - g) * 2) / 128 + 128 +
                                             Noise(g));
            }
        int m = w / 6 < 16 ? w / 6 : 16;
        int hh = (h * h) / 4;
        if (m > 0 && hh > 0)
            for (int i = 0; i < h; ++i)
            {
                int d = m * (i - h / 2) * (i - h / 2) / hh - m + w / 2;
                for (int j = 0; j < w; ++j)
                {
                    int dx = j - w / 2;
                    if (dx > d)
                        px(i, j) = static_cast<BYTE>(128 * (w - j) / m + g);
                    if (d + dx < 0)
                        px(i, j) = static_cast<BYTE>(255 - g - 128 * j / m);
                    px(i, j) = static_cast<BYTE>(px(i, j) + Noise(g));
                }
            }
        break;
    }
    case 15:
    {
        m_dib.Clear(0);
        int mn = w < h ? w : h;
        for (int k = 0; k < 200; ++k)
        {
            int x0 = rand() / (32767 / w > 0 ? 32767 / w : 1);
            int y0 = rand() / (32767 / h > 0 ? 32767 / h : 1);
            int L = (rand() / (32767 / mn > 0 ? 32767 / mn : 1)) / 2;
            BYTE value = static_cast<BYTE>(rand() / 819);
            for (int s = 0; s < L; ++s)
            {
                if (x0 - s >= 1 && y0 + s < h)
                    m_dib.SetPixelIndex(x0 - s, y0 + s, value);
                if (x0 + s < w && y0 - s > 0)
                    m_dib.SetPixelIndex(w - x0 + s, y0 - s, value);
            }
        }
        int a = (215 - 2 * g) / 2;
        int span = 2 * g > 1 ? 2 * g : 1;
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j)
                px(i, j) = static_cast<BYTE>(px(i, j) + a * (w - j) / w + a * i / h +
                                             rand() / (32767 / span));
        break;
    }
    default: m_dib.Clear(128); break;
    }
}
