// Image decoding: GIF, PNG, BMP and JPEG bytes to a bitmap, and the JPEG and PNG codec DLLs.
#pragma once

#include <windows.h>

// Kinds recognised from the first six bytes.
enum ImageKind
{
    IMAGE_KIND_NONE = 0,
    IMAGE_KIND_GIF,
    IMAGE_KIND_PNG,
    IMAGE_KIND_BMP,
    IMAGE_KIND_JPEG
};
ImageKind RecogniseImageKind(const void* data, UINT size);

HBITMAP DecodeImageToBitmap(const void* data, UINT size);
HBITMAP LoadImageBitmap(HMODULE hModule, LPCSTR name, LPCSTR type, WORD language);

// Reads a whole file into a new[] buffer (freed by the caller with delete[]); FALSE when the file
// cannot be opened, is empty or larger than the limit, or is read short.
BOOL ReadWholeFile(LPCSTR path, BYTE** data, UINT* size);
// A resource's bytes (owned by the module); NULL when missing.
const void* FindResourceBytes(HMODULE hModule, LPCSTR name, LPCSTR type, WORD language, UINT* size);

// The folder the codec DLLs are loaded from; empty means the program's own folder.
void SetCodecDllFolder(LPCSTR folder);
// Loads a codec DLL by its full path in the codec folder (or the program's folder); NULL when
// that folder is unknown or the load fails (see core/text/ProgramDll.h).
HMODULE LoadCodecDll(LPCSTR fileName);

BOOL LoadJpgDll();
BOOL LoadPngDll();

// One wrapper per export; each returns 0 when the DLL or an export is not available.
int LoadJpgFromMem(const void* data, UINT size, HBITMAP* bitmap, HPALETTE* palette, int* width,
                   int* height);
int WriteDibToJpeg(HGLOBAL dib, LPCSTR path, int quality);
int LoadJpgFileImageData(LPCSTR path, HGLOBAL* data, int* width, int* height, int* bitsPerPixel,
                         int* stride, int flags, void* reserved);
int LoadJpgImageDataFromMem(const void* src, UINT size, HGLOBAL* data, int* width, int* height,
                            int* bitsPerPixel, int* stride, int flags, void* reserved);
int LoadJpgFile(LPCSTR path, HBITMAP* bitmap, HPALETTE* palette, int* width, int* height);
int WriteBitmapToJpeg(HBITMAP bitmap, HPALETTE palette, LPCSTR path, int quality, int flags,
                      void* r1, void* r2, void* r3);
int WriteDibToJpegMEM(HGLOBAL dib, int quality, HGLOBAL* out);
void* GetPointerFromHandleLock(HGLOBAL handle);
int UnLockDataHandle(HGLOBAL handle);
int FreeDataHandle(HGLOBAL handle);

int LoadPNGFromMem(const void* data, UINT size, HBITMAP* bitmap, HPALETTE* palette, int* width,
                   int* height);
int LoadPNGFile(LPCSTR path, HBITMAP* bitmap, HPALETTE* palette, int* width, int* height);
int WriteBmpToPNGMem(HBITMAP bitmap, HGLOBAL* out);
int WriteBmpToPNGFile(HBITMAP bitmap, LPCSTR path);
int WriteImageDataToPNGMem(const void* pixels, int width, int height, int stride, int bitsPerPixel,
                           HGLOBAL* out, int flags);
