// Image decoding and the lazy loaders of the JPEG and PNG codec DLLs.
#include "core/image/ImageDecode.h"
#include "core/image/DibHelpers.h"
#include "core/image/HMGifHandle.h"
#include "core/text/ProgramDll.h"

#include <cstring>
#include <new>

namespace
{

// Turns image bytes from memory, files or module resources into bitmaps. The leading bytes choose
// the decoder: BMP and GIF go to helper code, PNG and JPEG to codec DLLs that are loaded on first
// use. Each DLL has one CodecDll record and a pointer table, and the exported wrappers call
// through that table after Load has succeeded. A failed load is remembered for the life of the
// process, so SetCodecDllFolder has to come before the first codec call.
char g_codecFolder[MAX_PATH];

// One codec DLL: module, failed flag, lock, and its exports looked up together.
struct CodecDll
{
    const char* fileName;
    const char* const* names;
    // Length of both names and procs; the two arrays run in parallel.
    int count;
    FARPROC* procs;
    // Set last, once procs is complete, because Load tests it without taking the lock.
    volatile HMODULE module;
    // Once set, Load gives up at once instead of searching for the DLL on each call.
    volatile LONG failed;
    CRITICAL_SECTION lock;
    volatile LONG lockState; // 0 none, 1 being made, 2 ready

    // Creates the critical section on first use. The thread that moves lockState from 0 to 1
    // initialises it; the others yield until the state is 2, so none enters an unfinished lock.
    void EnsureLock()
    {
        if (lockState == 2)
            return;
        if (InterlockedCompareExchange(&lockState, 1, 0) == 0)
        {
            InitializeCriticalSection(&lock);
            InterlockedExchange(&lockState, 2);
        }
        else
        {
            while (lockState != 2)
                Sleep(0);
        }
    }

    BOOL Load()
    {
        if (module)
            return TRUE;
        if (failed)
            return FALSE;
        EnsureLock();
        EnterCriticalSection(&lock);
        BOOL ok = FALSE;
        // Checked again under the lock: another thread may have loaded the DLL, or failed to,
        // while this one waited.
        if (module)
            ok = TRUE;
        else if (!failed)
        {
            HMODULE h = LoadCodecDll(fileName);
            if (!h)
            {
                InterlockedExchange(&failed, 1);
            }
            else
            {
                // All exports or none: one missing name releases the DLL and marks it failed, so
                // no wrapper calls through an incomplete table.
                bool all = true;
                for (int i = 0; i < count; ++i)
                {
                    procs[i] = GetProcAddress(h, names[i]);
                    if (!procs[i])
                        all = false;
                }
                if (!all)
                {
                    FreeLibrary(h);
                    InterlockedExchange(&failed, 1);
                }
                else
                {
                    module = h;
                    ok = TRUE;
                }
            }
        }
        LeaveCriticalSection(&lock);
        return ok;
    }
};

// The order is fixed by the wrappers, which use these positions as constant indices into
// g_jpgProcs. A new name belongs at the end, with the array size and the count raised too.
const char* const kJpgNames[] = {
    "LoadJpgFromMem",   "WriteDibToJpeg",    "LoadJpgFileImageData", "LoadJpgImageDataFromMem",
    "LoadJpgFile",      "WriteBitmapToJpeg", "WriteDibToJpegMEM",    "GetPointerFromHandleLock",
    "UnLockDataHandle", "FreeDataHandle"};
FARPROC g_jpgProcs[10];
CodecDll g_jpg = {"DIZID.dll", kJpgNames, 10, g_jpgProcs, NULL, 0, {}, 0};

// Same rule as for the JPEG names: position here equals the index used on g_pngProcs.
const char* const kPngNames[] = {"LoadPNGFromMem", "LoadPNGFile", "WriteBmpToPNGMem",
                                 "WriteBmpToPNGFile", "WriteImageDataToPNGMem"};
FARPROC g_pngProcs[5];
CodecDll g_png = {"DORED.dll", kPngNames, 5, g_pngProcs, NULL, 0, {}, 0};

// GetProcAddress returns an untyped pointer, so these signatures and the calling convention must
// match the DLLs' exports; the compiler cannot check the casts. This type serves both codecs.
typedef int(WINAPI* PFN_LoadFromMem)(const void*, UINT, HBITMAP*, HPALETTE*, int*, int*);
typedef int(WINAPI* PFN_WriteDibToJpeg)(HGLOBAL, LPCSTR, int);
typedef int(WINAPI* PFN_LoadJpgFileImageData)(LPCSTR, HGLOBAL*, int*, int*, int*, int*, int, void*);
typedef int(WINAPI* PFN_LoadJpgImageDataFromMem)(const void*, UINT, HGLOBAL*, int*, int*, int*,
                                                 int*, int, void*);
typedef int(WINAPI* PFN_LoadFile)(LPCSTR, HBITMAP*, HPALETTE*, int*, int*);
typedef int(WINAPI* PFN_WriteBitmapToJpeg)(HBITMAP, HPALETTE, LPCSTR, int, int, void*, void*,
                                           void*);
typedef int(WINAPI* PFN_WriteDibToJpegMEM)(HGLOBAL, int, HGLOBAL*);
typedef void*(WINAPI* PFN_GetPointer)(HGLOBAL);
typedef int(WINAPI* PFN_DecodeHandle)(HGLOBAL);
typedef int(WINAPI* PFN_WriteBmpToPNGMem)(HBITMAP, HGLOBAL*);
typedef int(WINAPI* PFN_WriteBmpToPNGFile)(HBITMAP, LPCSTR);
typedef int(WINAPI* PFN_WriteImageDataToPNGMem)(const void*, int, int, int, int, HGLOBAL*, int);

// A decoded bitmap with an optional palette becomes a screen-compatible bitmap.
HBITMAP FinishDecoded(HBITMAP bmp, HPALETTE pal, int width, int height)
{
    // Takes over both handles: whatever the outcome, the palette is deleted, and the bitmap is
    // either returned or replaced.
    if (!bmp)
    {
        if (pal)
            DeleteObject(pal);
        return NULL;
    }
    // Without a palette the decoded bitmap is returned as it is, with no conversion.
    if (!pal)
        return bmp;
    HBITMAP result = bmp;
    HDC screen = GetDC(NULL);
    HBITMAP compat =
        (screen && width > 0 && height > 0) ? CreateCompatibleBitmap(screen, width, height) : NULL;
    if (screen)
        ReleaseDC(NULL, screen);
    if (compat)
    {
        // If the conversion fails, the decoded bitmap is still the result, so a decoded image is
        // not lost.
        if (CopyBitmapToBitmap(compat, bmp, pal, NULL, NULL))
        {
            DeleteObject(bmp);
            result = compat;
        }
        else
        {
            DeleteObject(compat);
        }
    }
    // Deleted last because the copy above maps colours through it.
    DeleteObject(pal);
    return result;
}

} // namespace

void SetCodecDllFolder(LPCSTR folder)
{
    // NULL clears the folder. A longer path is cut to MAX_PATH - 1 characters plus the terminator.
    lstrcpynA(g_codecFolder, folder ? folder : "", sizeof g_codecFolder);
}

HMODULE LoadCodecDll(LPCSTR fileName)
{
    return LoadProgramDll(fileName, g_codecFolder);
}

BOOL LoadJpgDll()
{
    return g_jpg.Load();
}
BOOL LoadPngDll()
{
    return g_png.Load();
}

// Like the other int wrappers, returns 0 when the DLL cannot be loaded, the value
// DecodeImageToBitmap also takes as a failed decode.
int LoadJpgFromMem(const void* data, UINT size, HBITMAP* bitmap, HPALETTE* palette, int* width,
                   int* height)
{
    if (!LoadJpgDll())
        return 0;
    return ((PFN_LoadFromMem)g_jpgProcs[0])(data, size, bitmap, palette, width, height);
}
int WriteDibToJpeg(HGLOBAL dib, LPCSTR path, int quality)
{
    if (!LoadJpgDll())
        return 0;
    return ((PFN_WriteDibToJpeg)g_jpgProcs[1])(dib, path, quality);
}
int LoadJpgFileImageData(LPCSTR path, HGLOBAL* data, int* w, int* h, int* bpp, int* stride,
                         int flags, void* r)
{
    if (!LoadJpgDll())
        return 0;
    return ((PFN_LoadJpgFileImageData)g_jpgProcs[2])(path, data, w, h, bpp, stride, flags, r);
}
int LoadJpgImageDataFromMem(const void* src, UINT size, HGLOBAL* data, int* w, int* h, int* bpp,
                            int* stride, int flags, void* r)
{
    if (!LoadJpgDll())
        return 0;
    return ((PFN_LoadJpgImageDataFromMem)g_jpgProcs[3])(src, size, data, w, h, bpp, stride, flags,
                                                        r);
}
int LoadJpgFile(LPCSTR path, HBITMAP* bitmap, HPALETTE* palette, int* width, int* height)
{
    if (!LoadJpgDll())
        return 0;
    return ((PFN_LoadFile)g_jpgProcs[4])(path, bitmap, palette, width, height);
}
int WriteBitmapToJpeg(HBITMAP bitmap, HPALETTE palette, LPCSTR path, int quality, int flags,
                      void* r1, void* r2, void* r3)
{
    if (!LoadJpgDll())
        return 0;
    return ((PFN_WriteBitmapToJpeg)g_jpgProcs[5])(bitmap, palette, path, quality, flags, r1, r2,
                                                  r3);
}
int WriteDibToJpegMEM(HGLOBAL dib, int quality, HGLOBAL* out)
{
    if (!LoadJpgDll())
        return 0;
    return ((PFN_WriteDibToJpegMEM)g_jpgProcs[6])(dib, quality, out);
}
// Reports a missing codec as NULL, since the result is a pointer.
void* GetPointerFromHandleLock(HGLOBAL handle)
{
    if (!LoadJpgDll())
        return NULL;
    return ((PFN_GetPointer)g_jpgProcs[7])(handle);
}
int UnLockDataHandle(HGLOBAL handle)
{
    if (!LoadJpgDll())
        return 0;
    return ((PFN_DecodeHandle)g_jpgProcs[8])(handle);
}
int FreeDataHandle(HGLOBAL handle)
{
    if (!LoadJpgDll())
        return 0;
    return ((PFN_DecodeHandle)g_jpgProcs[9])(handle);
}

int LoadPNGFromMem(const void* data, UINT size, HBITMAP* bitmap, HPALETTE* palette, int* width,
                   int* height)
{
    if (!LoadPngDll())
        return 0;
    return ((PFN_LoadFromMem)g_pngProcs[0])(data, size, bitmap, palette, width, height);
}
int LoadPNGFile(LPCSTR path, HBITMAP* bitmap, HPALETTE* palette, int* width, int* height)
{
    if (!LoadPngDll())
        return 0;
    return ((PFN_LoadFile)g_pngProcs[1])(path, bitmap, palette, width, height);
}
int WriteBmpToPNGMem(HBITMAP bitmap, HGLOBAL* out)
{
    if (!LoadPngDll())
        return 0;
    return ((PFN_WriteBmpToPNGMem)g_pngProcs[2])(bitmap, out);
}
int WriteBmpToPNGFile(HBITMAP bitmap, LPCSTR path)
{
    if (!LoadPngDll())
        return 0;
    return ((PFN_WriteBmpToPNGFile)g_pngProcs[3])(bitmap, path);
}
int WriteImageDataToPNGMem(const void* pixels, int width, int height, int stride, int bpp,
                           HGLOBAL* out, int flags)
{
    if (!LoadPngDll())
        return 0;
    return ((PFN_WriteImageDataToPNGMem)g_pngProcs[4])(pixels, width, height, stride, bpp, out,
                                                       flags);
}

// Decides from at most the first 6 bytes, so shorter data has no kind. Anything unmatched is
// called JPEG, and it is then up to that decoder to reject it.
ImageKind RecogniseImageKind(const void* data, UINT size)
{
    if (!data || size < 6)
        return IMAGE_KIND_NONE;
    const BYTE* p = (const BYTE*)data;
    if (memcmp(p, "GIF87a", 6) == 0 || memcmp(p, "GIF89a", 6) == 0)
        return IMAGE_KIND_GIF;
    // Compares bytes 1 to 5 and leaves byte 0 out, which stays within the 6 bytes checked above.
    if (memcmp(p + 1, "PNG\r\n", 5) == 0)
        return IMAGE_KIND_PNG;
    if (p[0] == 'B' && p[1] == 'M')
        return IMAGE_KIND_BMP;
    return IMAGE_KIND_JPEG;
}

HBITMAP DecodeImageToBitmap(const void* data, UINT size)
{
    ImageKind kind = RecogniseImageKind(data, size);
    HBITMAP bmp = NULL;
    HPALETTE pal = NULL;
    int w = 0, h = 0;
    switch (kind)
    {
    case IMAGE_KIND_NONE: return NULL;
    case IMAGE_KIND_BMP: return BmpFileToDibSection(data, size);
    case IMAGE_KIND_GIF:
    {
        CHMGifHandle gif;
        // The two calls report success differently: LoadFromMem with 0, GetNextImage with 1. One
        // frame is fetched, so an animation yields its first image.
        if (gif.LoadFromMem(data, size, 1) != 0)
            return NULL;
        int x = 0, y = 0, transparent = 0, disposal = 0, delay = 0;
        COLORREF tcolor = 0;
        if (gif.GetNextImage(&x, &y, &w, &h, &bmp, &transparent, &tcolor, &pal, &disposal,
                             &delay) != 1)
        {
            if (bmp)
                DeleteObject(bmp);
            if (pal)
                DeleteObject(pal);
            return NULL;
        }
        gif.Close();
        return FinishDecoded(bmp, pal, w, h);
    }
    case IMAGE_KIND_PNG:
        if (!LoadPNGFromMem(data, size, &bmp, &pal, &w, &h))
        {
            // A decoder may have filled a handle before it failed, so both are checked and
            // released.
            if (bmp)
                DeleteObject(bmp);
            if (pal)
                DeleteObject(pal);
            return NULL;
        }
        return FinishDecoded(bmp, pal, w, h);
    case IMAGE_KIND_JPEG:
        if (!LoadJpgFromMem(data, size, &bmp, &pal, &w, &h))
        {
            if (bmp)
                DeleteObject(bmp);
            if (pal)
                DeleteObject(pal);
            return NULL;
        }
        return FinishDecoded(bmp, pal, w, h);
    }
    return NULL;
}

// On success the caller owns *data and releases it with delete[]. On failure the outputs are NULL
// and 0; an empty file counts as failure.
BOOL ReadWholeFile(LPCSTR path, BYTE** data, UINT* size)
{
    *data = NULL;
    *size = 0;
    if (!path)
        return FALSE;
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (f == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD high = 0;
    DWORD len = GetFileSize(f, &high);
    // A nonzero high part means 4 GB or more, which the 32-bit size cannot express.
    if (len == INVALID_FILE_SIZE || high != 0 || len == 0)
    {
        CloseHandle(f);
        return FALSE;
    }
    BYTE* buf = new (std::nothrow) BYTE[len];
    if (!buf)
    {
        CloseHandle(f);
        return FALSE;
    }
    DWORD got = 0;
    // Fewer bytes than the file's length count as failure, so callers do not get a partly filled
    // buffer.
    BOOL ok = ReadFile(f, buf, len, &got, NULL) && got == len;
    CloseHandle(f);
    if (!ok)
    {
        delete[] buf;
        return FALSE;
    }
    *data = buf;
    *size = len;
    return TRUE;
}

const void* FindResourceBytes(HMODULE hModule, LPCSTR name, LPCSTR type, WORD language, UINT* size)
{
    *size = 0;
    // The API expects the type before the name, the reverse of this function's own parameters.
    HRSRC res = FindResourceExA(hModule, type, name, language);
    if (!res)
        return NULL;
    DWORD n = SizeofResource(hModule, res);
    HGLOBAL g = LoadResource(hModule, res);
    const void* p = g ? LockResource(g) : NULL;
    if (!p || n == 0)
        return NULL;
    *size = n;
    // Points into the loaded module: the caller must not free it, and it is valid while the module
    // stays loaded.
    return p;
}

// With a module, name is a resource name. Without one, name is a file path, and type and language
// are not used.
HBITMAP LoadImageBitmap(HMODULE hModule, LPCSTR name, LPCSTR type, WORD language)
{
    if (hModule)
    {
        UINT size;
        const void* p = FindResourceBytes(hModule, name, type, language, &size);
        return p ? DecodeImageToBitmap(p, size) : NULL;
    }
    BYTE* data;
    UINT size;
    if (!ReadWholeFile(name, &data, &size))
        return NULL;
    HBITMAP bmp = DecodeImageToBitmap(data, size);
    // The file buffer is ours and goes after decoding, unlike the resource bytes above, which
    // belong to the module.
    delete[] data;
    return bmp;
}
