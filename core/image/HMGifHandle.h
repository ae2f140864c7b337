// CHMGifHandle: one open image of the GIF codec DLL, and the DLL's lazy loader.
#pragma once

#include <windows.h>

// The frame record the codec DLL hands over (the first 56 bytes), extended by the program's
// own RGB565 copy of the frame's local palette.
struct GifFrameRecord
{
    DWORD size;
    DWORD x;
    DWORD y;
    DWORD width;
    DWORD height;
    DWORD stride;
    DWORD hasTransparent;
    DWORD transIndex;
    DWORD delay;
    DWORD disposal;
    DWORD bufferSize; // the codec's own count of index bytes: not read here
    DWORD colorCount;
    HPALETTE palette;
    BYTE* pixels;
    // program's copy only
    int localCount;
    WORD* localPalette;
};

// The codec DLL allocates a frame record with the runtime allocator it shares with the program
// (the taker deletes the record once copied) and its index data with malloc (freed with free);
// the local palette is a GDI object that the taker deletes.
BOOL LoadGifTgaDll();

class CHMGifHandle
{
public:
    CHMGifHandle();
    virtual ~CHMGifHandle();

    int LoadFromMem(const void* data, UINT size, int flag);
    int LoadFile(LPCSTR path);
    int GetImageSize(int* width, int* height, COLORREF* key);
    int GetGlobalColorIndexTotal(WORD* companion);
    int GetGlobalColorIndexData(BYTE* buffer, int bytes);
    GifFrameRecord* GetNextRawFrameData();
    int GetNextImage(int* left, int* top, int* width, int* height, HBITMAP* bitmap,
                     int* transparent, COLORREF* transColor, HPALETTE* palette, int* disposal,
                     int* delay);
    HBITMAP CreateCurrentBmp();
    void Reset();
    void Close();
    BOOL IsOpen() const { return m_hGif != NULL; }

private:
    CHMGifHandle(const CHMGifHandle&);
    CHMGifHandle& operator=(const CHMGifHandle&);
    void* m_hGif;
};
