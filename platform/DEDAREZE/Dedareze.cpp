// The codec DLL's GIF side (the TGA side is TgaExports.cpp): each open image is one
// CGifDecoder. A frame record is allocated with new and its index data with malloc, from the C
// runtime's heap that the program shares: the program deletes the record and frees the data.
#include <windows.h>

#include <cstdlib>
#include <new>

#include "core/image/GifDecoder.h"

extern "C"
{
    void* WINAPI LoadGifFromMem(const void* data, UINT size, int flag)
    {
        CGifDecoder* d = new (std::nothrow) CGifDecoder;
        if (!d)
            return NULL;
        if (d->LoadFromMem((const BYTE*)data, size, flag != 0) != 0)
        {
            delete d;
            return NULL;
        }
        return d;
    }

    void* WINAPI LoadGifFile(LPCSTR path)
    {
        CGifDecoder* d = new (std::nothrow) CGifDecoder;
        if (!d)
            return NULL;
        if (d->LoadFile(path) != 0)
        {
            delete d;
            return NULL;
        }
        return d;
    }

    int WINAPI GetImageSize(void* h, int* width, int* height, COLORREF* key)
    {
        if (!h)
            return 0;
        UINT w = 0, ht = 0;
        COLORREF bg = 0;
        if (!((CGifDecoder*)h)->GetImageSize(&w, &ht, &bg))
            return 0;
        if (width)
            *width = (int)w;
        if (height)
            *height = (int)ht;
        if (key)
            *key = bg;
        return 1;
    }

    // The companion value is the background index.
    int WINAPI GetGlobalColorIndexTotal(void* h, WORD* companion)
    {
        if (!h)
            return 0;
        int bg = 0;
        int n = ((CGifDecoder*)h)->GetGlobalColorIndexTotal(&bg);
        if (companion)
            *companion = (WORD)bg;
        return n;
    }

    int WINAPI GetGlobalColorIndexData(void* h, BYTE* buffer, int bytes)
    {
        if (!h)
            return 0;
        return ((CGifDecoder*)h)->GetGlobalColorIndexData(buffer, bytes);
    }

    void* WINAPI GetNextRawFrameData(void* h)
    {
        if (!h)
            return NULL;
        return ((CGifDecoder*)h)->GetNextRawFrameData();
    }

    int WINAPI GetNextImage(void* h, int* left, int* top, int* width, int* height, HBITMAP* bitmap,
                            int* transparent, COLORREF* transColor, HPALETTE* palette,
                            int* disposal, int* delay)
    {
        if (!h)
            return 0;
        return ((CGifDecoder*)h)
            ->GetNextImage(left, top, width, height, bitmap, transparent, transColor, palette,
                           disposal, delay);
    }

    HBITMAP WINAPI CreateCurrentBmp(void* h)
    {
        if (!h)
            return NULL;
        return ((CGifDecoder*)h)->CreateCurrentBmp();
    }

    void WINAPI Reset(void* h)
    {
        if (h)
            ((CGifDecoder*)h)->Reset();
    }

    void WINAPI CloseGifHandle(void* h)
    {
        delete (CGifDecoder*)h;
    }

} // extern "C"
