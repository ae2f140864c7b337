// CHMBitmap: the device-dependent bitmap of the skinned dialogs and buttons, with an optional
// palette, masked and tiled drawing and a nine-slice frame.
#pragma once

#include "afxwin.h"

// Extends the MFC bitmap class with drawing state that sits beside the GDI bitmap held by the base
// class: a raster operation, a palette handle, a colour count and a palette background flag. The
// inline setters just store their value, without touching a device context or redrawing. The free
// loaders declared after the class return plain HBITMAP handles instead of objects.
class CHMBitmap : public CBitmap
{
    // Gives run-time class information for IsKindOf; creation by class name would need
    // DECLARE_DYNCREATE instead.
    DECLARE_DYNAMIC(CHMBitmap)
public:
    CHMBitmap();
    ~CHMBitmap() override;

    void CreatePalette(const BITMAPINFO* info);
    BOOL CreateFromDIB(const BITMAPINFO* info, BOOL flag);
    BOOL LoadResource(LPCSTR name, BOOL dib);
    BOOL LoadBitmap(UINT id, BOOL dib);
    BOOL LoadFromModule(HMODULE module, LPCSTR name, BOOL dib);
    BOOL LoadFile(LPCSTR path, BOOL dib, DWORD offset, DWORD size);
    BOOL LoadPictureFile(LPCSTR path);
    BOOL Draw(CDC* pDC, int x, int y, int cx, int cy, int style, const POINT* src,
              const POINT* mask, const SIZE* size);
    BOOL DrawAt(CDC* pDC, int x, int y, int style, const POINT* src, const POINT* mask,
                const SIZE* size);
    BOOL DrawInRect(CDC* pDC, const RECT* rect, int style, const POINT* src, const POINT* mask,
                    const SIZE* size);
    BOOL GetSize(SIZE* size) const;
    int RealizePalette(CWnd* pWnd, CDC* pDC, BOOL forceBackground);
    int RealizePalette(CDC* pDC, BOOL forceBackground);
    BOOL DrawFrame(CDC* pDC, const RECT* rect, int inflate, BOOL drawCentre);
    void SetRop(DWORD rop) { m_dwRop = rop; }
    void SetPaletteBackground(BOOL flag) { m_bPaletteBackground = flag; }
    // Hands out the member handle itself, not a duplicate, so a caller that deletes it leaves this
    // object holding a dead handle.
    HPALETTE GetPalette() const { return m_hPalette; }
    int GetColorCount() const { return m_nColors; }

private:
    // A packed DIB of known size, checked before it is used.
    BOOL CreateFromCheckedDIB(const void* dib, UINT size);
    void FreeAll();

    DWORD m_dwRop;
    BOOL m_bPaletteBackground;
    HPALETTE m_hPalette;
    int m_nColors;
};

HBITMAP LoadImageFromModule(HMODULE module, LPCSTR name, int kind);
HBITMAP LoadImageFromModuleById(HMODULE module, WORD id, int kind);
HBITMAP LoadPictureResource(HMODULE module, LPCSTR name, LPCSTR type);
HBITMAP LoadPictureResourceById(HMODULE module, WORD id, LPCSTR type);
