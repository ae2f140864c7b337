// CGifDecoder: GIF87a/GIF89a frames from memory or a file, as 8-bit DIB sections or raw indices.
#pragma once

#include <windows.h>

// The raw frame record handed out by CGifDecoder::GetNextRawFrameData (14 fields: 56 bytes in
// the 32-bit program, where handles and pointers are 32 bits). The record is allocated with new
// (its taker deletes it), its pixel buffer with malloc (freed with free); the palette is a GDI
// object.
struct GifRawFrame
{
    DWORD size; // sizeof(GifRawFrame)
    DWORD left;
    DWORD top;
    DWORD width;
    DWORD height;
    DWORD stride;
    DWORD transparent;
    DWORD transIndex;
    DWORD delay; // ms, 50 when the image gave 0
    DWORD disposal;
    DWORD bufferSize; // height * stride
    DWORD paletteEntries;
    HPALETTE palette; // the frame's own local palette, or NULL
    BYTE* pixels;
};

struct GifHandle;

class CGifDecoder
{
public:
    CGifDecoder();
    virtual ~CGifDecoder();

    void Close();
    int LoadFromMem(const BYTE* data, UINT size, BOOL withHeader);
    int LoadFile(LPCSTR path);
    BOOL GetImageSize(UINT* width, UINT* height, COLORREF* background);
    int GetGlobalColorIndexTotal(int* backgroundIndex);
    BOOL GetGlobalColorIndexData(BYTE* buffer, int length);
    int GetNextImage(int* left, int* top, int* width, int* height, HBITMAP* bitmap,
                     int* transparent, COLORREF* transColor, HPALETTE* palette, int* disposal,
                     int* delay);
    GifRawFrame* GetNextRawFrameData();
    HBITMAP CreateCurrentBmp();
    void Reset();

private:
    CGifDecoder(const CGifDecoder&);
    CGifDecoder& operator=(const CGifDecoder&);
    GifHandle* m_pHandle;
};

// GIF data: the first frame; BMP data: as DecodeImageToBitmap; anything else NULL.
HBITMAP DecodeGifOrBmp(const void* data, UINT size);
HBITMAP LoadGifResOrFile(HMODULE hModule, LPCSTR name, LPCSTR type, WORD language);
