// The JPEG codec DLL: decoding JPEG bytes to bitmaps or pixel data and writing DIBs and bitmaps
// as JPEG files or memory blocks, all through GDI+ (started once, on first use).
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstring>
#include <vector>

#include "core/image/JpegHeader.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace
{

const UINT kMaxInput = 64u * 1024 * 1024;
const int kMaxSide = 32767;

// Start state shared by callers on different threads: 0 not tried yet, 1 running, 2 startup
// failed. A failure is remembered, so later calls return false without trying again.
volatile LONG g_started;
CRITICAL_SECTION g_lock;
// Guards the creation of g_lock itself: 0 untouched, 1 a thread is initialising it, 2 ready to be
// entered.
volatile LONG g_lockState;
ULONG_PTR g_token;

// Functions that create a GpBitmap call this before their first GDI+ call; helpers that receive a
// GpBitmap rely on that having succeeded.
bool StartGdiplus()
{
    if (g_started == 1)
        return true;
    if (g_lockState != 2)
    {
        // The exchange lets a single thread see 0 and take the job. Others yield in the loop below
        // until the state reads 2, because a critical section must not be entered before it is
        // initialised.
        if (InterlockedCompareExchange(&g_lockState, 1, 0) == 0)
        {
            InitializeCriticalSection(&g_lock);
            InterlockedExchange(&g_lockState, 2);
        }
        else
        {
            while (g_lockState != 2)
                Sleep(0);
        }
    }
    EnterCriticalSection(&g_lock);
    // Tested again under the lock, since another thread may have finished the startup while this
    // one waited.
    if (g_started == 0)
    {
        GdiplusStartupInput in;
        in.GdiplusVersion = 1;
        in.DebugEventCallback = NULL;
        in.SuppressBackgroundThread = FALSE;
        in.SuppressExternalCodecs = FALSE;
        InterlockedExchange(&g_started, GdiplusStartup(&g_token, &in, NULL) == Ok ? 1 : 2);
    }
    LeaveCriticalSection(&g_lock);
    return g_started == 1;
}

// Gate that runs before memory is allocated or GDI+ is touched. A null pointer or more than 64 MB
// is refused before the header is looked at; exactly 64 MB still passes.
bool IsJpeg(const void* data, UINT size)
{
    return data && size <= kMaxInput && CheckJpegHeader(data, size, kMaxSide, kImagePixelBudget);
}

// A GDI+ bitmap decoded from JPEG bytes (copied into a stream of our own); NULL on failure.
GpBitmap* DecodeJpeg(const void* data, UINT size)
{
    if (!IsJpeg(data, size) || !StartGdiplus())
        return NULL;
    // CreateStreamOnHGlobal needs a moveable block, hence the copy; the caller's buffer can then
    // go away while the bitmap still exists.
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!g)
        return NULL;
    void* p = GlobalLock(g);
    memcpy(p, data, size);
    GlobalUnlock(g);
    IStream* stream = NULL;
    // TRUE hands the block to the stream, which frees it on its last release. If the call fails,
    // the block still belongs to this function and is freed here.
    if (FAILED(CreateStreamOnHGlobal(g, TRUE, &stream)))
    {
        GlobalFree(g);
        return NULL;
    }
    GpBitmap* bmp = NULL;
    if (GdipCreateBitmapFromStream(stream, &bmp) != Ok)
        bmp = NULL;
    // Drops only this function's reference. GDI+ holds its own for as long as the bitmap needs the
    // stream.
    stream->Release();
    if (!bmp)
        return NULL;
    // The sides are checked again on the decoded bitmap, as the first check only saw the header.
    // Starting from 0 makes a failed size query count as a rejected image.
    UINT w = 0, h = 0;
    GdipGetImageWidth(bmp, &w);
    GdipGetImageHeight(bmp, &h);
    if (w == 0 || h == 0 || w > (UINT)kMaxSide || h > (UINT)kMaxSide)
    {
        GdipDisposeImage(bmp);
        return NULL;
    }
    return bmp;
}

bool JpegEncoder(CLSID* clsid)
{
    UINT n = 0, bytes = 0;
    if (GdipGetImageEncodersSize(&n, &bytes) != Ok || bytes == 0)
        return false;
    // The buffer is sized by the reported byte count, not by n structures, because the strings the
    // entries point to lie behind the array. It must therefore outlive the loop.
    std::vector<BYTE> buf(bytes);
    ImageCodecInfo* info = (ImageCodecInfo*)buf.data();
    if (GdipGetImageEncoders(n, bytes, info) != Ok)
        return false;
    for (UINT i = 0; i < n; ++i)
    {
        if (info[i].MimeType && lstrcmpiW(info[i].MimeType, L"image/jpeg") == 0)
        {
            *clsid = info[i].Clsid;
            return true;
        }
    }
    return false;
}

// Saves to a file (path) or a stream; the quality is held to 1-100.
bool SaveJpeg(GpBitmap* bmp, LPCSTR path, IStream* stream, int quality)
{
    CLSID clsid;
    if (!JpegEncoder(&clsid))
        return false;
    if (quality < 1)
        quality = 1;
    if (quality > 100)
        quality = 100;
    // The parameter block stores a pointer to this value, so it has to stay in scope until the
    // save call returns.
    ULONG q = (ULONG)quality;
    EncoderParameters params;
    params.Count = 1;
    params.Parameter[0].Guid = EncoderQuality;
    params.Parameter[0].Type = EncoderParameterValueTypeLong;
    params.Parameter[0].NumberOfValues = 1;
    params.Parameter[0].Value = &q;
    if (path)
    {
        // The ANSI path is widened for GDI+. The length -1 includes the terminator, so a path that
        // does not fit in MAX_PATH characters with it fails here and no file is written.
        WCHAR wpath[MAX_PATH];
        if (!MultiByteToWideChar(CP_ACP, 0, path, -1, wpath, MAX_PATH))
            return false;
        return GdipSaveImageToFile(bmp, wpath, &clsid, &params) == Ok;
    }
    return GdipSaveImageToStream(bmp, stream, &clsid, &params) == Ok;
}

// A GDI+ bitmap made from a packed DIB whose header, colour table and rows fit its block.
GpBitmap* BitmapFromPackedDib(HGLOBAL dib)
{
    if (!dib || !StartGdiplus())
        return NULL;
    // Size of the whole block, against which the claims of the header are measured. The header is
    // not read until the block is known to hold at least 40 bytes.
    SIZE_T size = GlobalSize(dib);
    BYTE* p = (BYTE*)GlobalLock(dib);
    if (!p)
        return NULL;
    GpBitmap* bmp = NULL;
    const BITMAPINFOHEADER* h = (const BITMAPINFOHEADER*)p;
    if (size >= sizeof(BITMAPINFOHEADER) && h->biSize >= sizeof(BITMAPINFOHEADER) &&
        h->biSize <= size && h->biWidth > 0 && h->biWidth <= kMaxSide && h->biHeight != 0 &&
        h->biHeight <= kMaxSide && h->biHeight >= -kMaxSide && h->biPlanes == 1)
    {
        int bpp = h->biBitCount;
        unsigned long long colours = h->biClrUsed;
        // A zero colour count means a full table at depths up to 8: 8 bits gives 256 entries, so
        // head becomes 40 + 256 * 4 = 1064 bytes.
        if (bpp <= 8 && colours == 0)
            colours = 1ull << bpp;
        unsigned long long head = h->biSize + colours * 4;
        // With the plain 40-byte header, three 4-byte colour masks follow it; larger headers carry
        // the masks inside themselves.
        if (h->biCompression == BI_BITFIELDS && h->biSize == sizeof(BITMAPINFOHEADER))
            head += 12;
        unsigned long long rows = h->biHeight < 0 ? -(long long)h->biHeight : h->biHeight;
        // DIB rows are padded to 4 bytes. A width of 10 at 24 bits is 240 bits, (240 + 31) / 32 *
        // 4 = 32 bytes per row. The 64-bit arithmetic keeps the product from wrapping.
        unsigned long long image = ((unsigned long long)h->biWidth * bpp + 31) / 32 * 4 * rows;
        bool okDepth = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
        bool okComp = h->biCompression == BI_RGB ||
                      (h->biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32));
        // Example: 100 x 100 at 24 bits without a table needs 40 + 300 * 100 = 30040 bytes; a
        // smaller block is refused. The pixel pointer p + head depends on this test.
        if (okDepth && okComp && colours <= 256 && head + image <= size)
        {
            if (GdipCreateBitmapFromGdiDib((const BITMAPINFO*)p, p + head, &bmp) != Ok)
                bmp = NULL;
        }
    }
    GlobalUnlock(dib);
    return bmp;
}

// 24-bit top-down pixel data of a decoded image in a new moveable block.
int ImageData(GpBitmap* bmp, HGLOBAL* data, int* width, int* height, int* bpp, int* stride)
{
    UINT w = 0, h = 0;
    GdipGetImageWidth(bmp, &w);
    GdipGetImageHeight(bmp, &h);
    GpRect r(0, 0, (INT)w, (INT)h);
    BitmapData bd;
    // Asking for 24 bits makes GDI+ convert bitmaps held in another format, so the copy below
    // handles just one layout.
    if (GdipBitmapLockBits(bmp, &r, ImageLockModeRead, PixelFormat24bppRGB, &bd) != Ok)
        return 0;
    // Rounds the row up to a multiple of 4: 5 pixels are 15 bytes and take 16.
    int rowBytes = ((int)w * 3 + 3) & ~3;
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, (SIZE_T)rowBytes * h);
    int ok = 0;
    if (g)
    {
        BYTE* dst = (BYTE*)GlobalLock(g);
        // Copied row by row because the stride GDI+ chose for its buffer may differ from rowBytes.
        for (UINT y = 0; y < h; ++y)
            memcpy(dst + (size_t)y * rowBytes, (BYTE*)bd.Scan0 + (size_t)y * bd.Stride,
                   (size_t)w * 3);
        GlobalUnlock(g);
        *data = g;
        if (width)
            *width = (int)w;
        if (height)
            *height = (int)h;
        if (bpp)
            *bpp = 24;
        if (stride)
            *stride = rowBytes;
        ok = 1;
    }
    GdipBitmapUnlockBits(bmp, &bd);
    return ok;
}

// Reads the whole file or fails: empty files, files over 64 MB and short reads give false. A
// failed allocation is caught so that the handle is still closed.
bool ReadFileBytes(LPCSTR path, std::vector<BYTE>* out)
{
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    DWORD high = 0, size = GetFileSize(f, &high);
    bool ok = false;
    if (size != INVALID_FILE_SIZE && high == 0 && size > 0 && size <= kMaxInput)
    {
        try
        {
            out->resize(size);
            DWORD got = 0;
            ok = ReadFile(f, out->data(), size, &got, NULL) && got == size;
        }
        catch (...)
        {
            ok = false;
        }
    }
    CloseHandle(f);
    return ok;
}

} // namespace

extern "C"
{
    int WINAPI LoadJpgFromMem(const void* data, UINT size, HBITMAP* bitmap, HPALETTE* palette,
                              int* width, int* height)
    {
        if (bitmap)
            *bitmap = NULL;
        if (palette)
            *palette = NULL;
        if (!bitmap)
            return 0;
        GpBitmap* bmp = DecodeJpeg(data, size);
        if (!bmp)
            return 0;
        UINT w = 0, h = 0;
        GdipGetImageWidth(bmp, &w);
        GdipGetImageHeight(bmp, &h);
        HBITMAP hbm = NULL;
        // The last argument is the ARGB background, opaque black.
        if (GdipCreateHBITMAPFromBitmap(bmp, &hbm, 0xFF000000) != Ok)
            hbm = NULL;
        // The HBITMAP is independent of the GDI+ bitmap, which can go at once. The caller owns the
        // HBITMAP and releases it with DeleteObject.
        GdipDisposeImage(bmp);
        if (!hbm)
            return 0;
        *bitmap = hbm;
        if (width)
            *width = (int)w;
        if (height)
            *height = (int)h;
        return 1;
    }

    int WINAPI LoadJpgFile(LPCSTR path, HBITMAP* bitmap, HPALETTE* palette, int* width, int* height)
    {
        std::vector<BYTE> bytes;
        if (!path || !ReadFileBytes(path, &bytes))
            return 0;
        return LoadJpgFromMem(bytes.data(), (UINT)bytes.size(), bitmap, palette, width, height);
    }

    // On success the caller owns the block in data and can release it through FreeDataHandle. The
    // last two parameters are ignored.
    int WINAPI LoadJpgImageDataFromMem(const void* src, UINT size, HGLOBAL* data, int* width,
                                       int* height, int* bpp, int* stride, int, void*)
    {
        if (!data)
            return 0;
        *data = NULL;
        GpBitmap* bmp = DecodeJpeg(src, size);
        if (!bmp)
            return 0;
        int ok = ImageData(bmp, data, width, height, bpp, stride);
        GdipDisposeImage(bmp);
        return ok;
    }

    int WINAPI LoadJpgFileImageData(LPCSTR path, HGLOBAL* data, int* width, int* height, int* bpp,
                                    int* stride, int flags, void* reserved)
    {
        std::vector<BYTE> bytes;
        if (!path || !ReadFileBytes(path, &bytes))
            return 0;
        return LoadJpgImageDataFromMem(bytes.data(), (UINT)bytes.size(), data, width, height, bpp,
                                       stride, flags, reserved);
    }

    int WINAPI WriteDibToJpeg(HGLOBAL dib, LPCSTR path, int quality)
    {
        if (!path || !*path)
            return 0;
        GpBitmap* bmp = BitmapFromPackedDib(dib);
        if (!bmp)
            return 0;
        bool ok = SaveJpeg(bmp, path, NULL, quality);
        GdipDisposeImage(bmp);
        return ok ? 1 : 0;
    }

    // Returns the length of the JPEG in bytes and gives the block to the caller, or returns 0 with
    // out left NULL.
    int WINAPI WriteDibToJpegMEM(HGLOBAL dib, int quality, HGLOBAL* out)
    {
        if (!out)
            return 0;
        *out = NULL;
        GpBitmap* bmp = BitmapFromPackedDib(dib);
        if (!bmp)
            return 0;
        IStream* stream = NULL;
        int size = 0;
        // FALSE keeps the block alive after the stream is released, which lets it be handed to the
        // caller.
        if (SUCCEEDED(CreateStreamOnHGlobal(NULL, FALSE, &stream)))
        {
            HGLOBAL g = NULL;
            // Fetched before saving so that a failed save still has a handle to free. It is
            // fetched again afterwards, as the block may have been reallocated while the stream
            // grew.
            GetHGlobalFromStream(stream, &g);
            STATSTG st;
            if (SaveJpeg(bmp, NULL, stream, quality) &&
                SUCCEEDED(stream->Stat(&st, STATFLAG_NONAME)) &&
                SUCCEEDED(GetHGlobalFromStream(stream, &g)))
            {
                *out = g;
                // Taken from the stream, because GlobalSize may report more than was written.
                size = (int)st.cbSize.QuadPart;
            }
            stream->Release();
            if (!*out && g)
                GlobalFree(g); // the stream does not free its block on release
        }
        GdipDisposeImage(bmp);
        return size;
    }

    int WINAPI WriteBitmapToJpeg(HBITMAP bitmap, HPALETTE palette, LPCSTR path, int quality, int,
                                 void*, void*, void*)
    {
        if (!bitmap || !path || !StartGdiplus())
            return 0;
        GpBitmap* bmp = NULL;
        if (GdipCreateBitmapFromHBITMAP(bitmap, palette, &bmp) != Ok)
            return 0;
        bool ok = SaveJpeg(bmp, path, NULL, quality);
        GdipDisposeImage(bmp);
        return ok ? 1 : 0;
    }

    void* WINAPI GetPointerFromHandleLock(HGLOBAL h)
    {
        return h ? GlobalLock(h) : NULL;
    }

    // Passes on GlobalUnlock's result, which is 0 when the last lock is released, so 0 alone does
    // not mean failure.
    int WINAPI UnLockDataHandle(HGLOBAL h)
    {
        return h ? GlobalUnlock(h) : 0;
    }

    // GlobalFree returns NULL on success, so the comparison turns that into 1.
    int WINAPI FreeDataHandle(HGLOBAL h)
    {
        return h ? GlobalFree(h) == NULL : 0;
    }

} // extern "C"
