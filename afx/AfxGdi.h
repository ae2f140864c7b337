// GDI objects. A CGdiObject owns the handle it created or was attached to and deletes it;
// FromHandle gives a temporary that never owns its handle (freed at idle, never store it).
#pragma once
#include <windows.h>

// CDC is needed here only as a pointer parameter, so a forward declaration is enough and the
// header does not depend on the device-context classes.
class CDC;

// The derived classes add typed creators and calls around this one handle. Their inline creators
// make the object with the Windows function and hand the result straight to Attach, so the BOOL
// they return is that of Attach.
class CGdiObject : public CObject
{
    DECLARE_DYNCREATE(CGdiObject)
public:
    // Public and writable, but a direct write frees nothing that was held before. FromHandleAs
    // fills it this way on purpose, for wrappers that do not own the handle.
    HGDIOBJ m_hObject;

    CGdiObject();
    ~CGdiObject() override;

    operator HGDIOBJ() const { return GetSafeHandle(); }
    // Gives NULL for a null wrapper pointer, so an optional object can be passed on without a test
    // at the call. A compiler may take this to be non-null and drop a plain comparison, hence the
    // detour through AfxOpaquePtr.
    HGDIOBJ GetSafeHandle() const
    {
        const CGdiObject* p = AfxOpaquePtr(this);
        return p == nullptr ? NULL : p->m_hObject;
    }
    static CGdiObject* FromHandle(HGDIOBJ hObject);
    static void DeleteTempMap();
    BOOL Attach(HGDIOBJ hObject);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    int GetObject(int nCount, LPVOID lpObject) const;
    UINT GetObjectType() const;
    BOOL CreateStockObject(int nIndex);
    BOOL UnrealizeObject();
    // Compares handles, not contents: two pens created with the same style, width and colour are
    // unequal, while two empty objects are equal.
    BOOL operator==(const CGdiObject& obj) const { return obj.m_hObject == m_hObject; }
    BOOL operator!=(const CGdiObject& obj) const { return obj.m_hObject != m_hObject; }

protected:
    // A temporary of the derived type T for the handle (T adds no data members).
    template <class T> static T* FromHandleAs(HGDIOBJ hObject);

private:
    // Copying is deleted because two wrappers holding one handle would both delete it.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
};

class CPen : public CGdiObject
{
    DECLARE_DYNAMIC(CPen)
public:
    // The kind of handle is not checked, so the caller must know that it really is a pen.
    static CPen* FromHandle(HPEN hPen) { return FromHandleAs<CPen>(hPen); }
    CPen() {}
    // The result of CreatePen is dropped here. Code that must notice a failure uses the default
    // constructor and then calls CreatePen itself.
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
    {
        return Attach(::CreatePen(nPenStyle, nWidth, crColor));
    }
    BOOL CreatePenIndirect(LPLOGPEN lpLogPen) { return Attach(::CreatePenIndirect(lpLogPen)); }
    operator HPEN() const { return static_cast<HPEN>(GetSafeHandle()); }
    // The leading :: picks the Windows function; without it the inherited two-argument member
    // GetObject would be found.
    int GetLogPen(LOGPEN* pLogPen) { return ::GetObject(m_hObject, sizeof(LOGPEN), pLogPen); }
};

class CBitmap;

class CBrush : public CGdiObject
{
    DECLARE_DYNAMIC(CBrush)
public:
    static CBrush* FromHandle(HBRUSH hBrush) { return FromHandleAs<CBrush>(hBrush); }
    CBrush() {}
    // Not explicit, so a COLORREF passed where a CBrush is expected quietly builds a temporary
    // solid brush.
    CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    CBrush(int nIndex, COLORREF crColor) { CreateHatchBrush(nIndex, crColor); }
    CBrush(CBitmap* pBitmap);
    BOOL CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
    BOOL CreateHatchBrush(int nIndex, COLORREF crColor)
    {
        return Attach(::CreateHatchBrush(nIndex, crColor));
    }
    BOOL CreateBrushIndirect(const LOGBRUSH* lpLogBrush)
    {
        return Attach(::CreateBrushIndirect(lpLogBrush));
    }
    BOOL CreatePatternBrush(CBitmap* pBitmap);
    BOOL CreateSysColorBrush(int nIndex) { return Attach(::GetSysColorBrush(nIndex)); }
    operator HBRUSH() const { return static_cast<HBRUSH>(GetSafeHandle()); }
    int GetLogBrush(LOGBRUSH* pLogBrush)
    {
        return ::GetObject(m_hObject, sizeof(LOGBRUSH), pLogBrush);
    }
};

class CFont : public CGdiObject
{
    DECLARE_DYNAMIC(CFont)
public:
    static CFont* FromHandle(HFONT hFont) { return FromHandleAs<CFont>(hFont); }
    CFont() {}
    BOOL CreateFontIndirect(const LOGFONT* lpLogFont)
    {
        return Attach(::CreateFontIndirect(lpLogFont));
    }
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                    BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                    BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily,
                    LPCTSTR lpszFacename)
    {
        return Attach(::CreateFont(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic,
                                   bUnderline, cStrikeOut, nCharSet, nOutPrecision, nClipPrecision,
                                   nQuality, nPitchAndFamily, lpszFacename));
    }
    // nPointSize in tenths of a point, for the given DC (the screen when NULL).
    BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC = NULL);
    BOOL CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC = NULL);
    operator HFONT() const { return static_cast<HFONT>(GetSafeHandle()); }
    int GetLogFont(LOGFONT* pLogFont) { return ::GetObject(m_hObject, sizeof(LOGFONT), pLogFont); }
};

class CBitmap : public CGdiObject
{
    DECLARE_DYNAMIC(CBitmap)
public:
    static CBitmap* FromHandle(HBITMAP hBitmap) { return FromHandleAs<CBitmap>(hBitmap); }
    CBitmap() {}
    // From the current resource module, then the program.
    BOOL LoadBitmap(LPCTSTR lpszResourceName);
    // The number is packed into the pointer argument, so both overloads share one lookup: 101
    // travels as a pointer of value 101, not as the text "101".
    BOOL LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCE(nIDResource)); }
    // The NULL module selects the bitmaps predefined by Windows, so nIDBitmap is one of the OBM_
    // constants and not a resource of the program.
    BOOL LoadOEMBitmap(UINT nIDBitmap)
    {
        return Attach(::LoadBitmap(NULL, MAKEINTRESOURCE(nIDBitmap)));
    }
    // With a null lpBits the bitmap is created but its pixels are undefined until something is
    // drawn or copied in.
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits)
    {
        return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
    }
    BOOL CreateBitmapIndirect(LPBITMAP lpBitmap)
    {
        return Attach(::CreateBitmapIndirect(lpBitmap));
    }
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    // Makes an ordinary compatible bitmap, so its contents are not thrown away while it is
    // unselected.
    BOOL CreateDiscardableBitmap(CDC* pDC, int nWidth, int nHeight)
    {
        return CreateCompatibleBitmap(pDC, nWidth, nHeight);
    }
    int GetBitmap(BITMAP* pBitMap) { return ::GetObject(m_hObject, sizeof(BITMAP), pBitMap); }
    // Works on the existing bitmap and does not create one. dwCount is in bytes, and the result is
    // the number of bytes used, 0 on failure.
    DWORD SetBitmapBits(DWORD dwCount, const void* lpBits)
    {
        return ::SetBitmapBits(static_cast<HBITMAP>(m_hObject), dwCount, lpBits);
    }
    DWORD GetBitmapBits(DWORD dwCount, LPVOID lpBits) const
    {
        return ::GetBitmapBits(static_cast<HBITMAP>(m_hObject), dwCount, lpBits);
    }
    CSize SetBitmapDimension(int nWidth, int nHeight);
    CSize GetBitmapDimension() const;
    operator HBITMAP() const { return static_cast<HBITMAP>(GetSafeHandle()); }
};

class CRgn : public CGdiObject
{
    DECLARE_DYNAMIC(CRgn)
public:
    static CRgn* FromHandle(HRGN hRgn) { return FromHandleAs<CRgn>(hRgn); }
    CRgn() {}
    // The right and bottom edges lie outside the region: (0, 0, 10, 10) covers pixels 0 to 9 each
    // way, so PtInRegion(10, 5) is FALSE.
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2)
    {
        return Attach(::CreateRectRgn(x1, y1, x2, y2));
    }
    BOOL CreateRectRgnIndirect(LPCRECT lpRect) { return Attach(::CreateRectRgnIndirect(lpRect)); }
    BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2)
    {
        return Attach(::CreateEllipticRgn(x1, y1, x2, y2));
    }
    BOOL CreateEllipticRgnIndirect(LPCRECT lpRect)
    {
        return Attach(::CreateEllipticRgnIndirect(lpRect));
    }
    // nMode matters when the outline crosses itself: ALTERNATE leaves every second enclosed area
    // out, WINDING can keep them in.
    BOOL CreatePolygonRgn(LPPOINT lpPoints, int nCount, int nMode)
    {
        return Attach(::CreatePolygonRgn(lpPoints, nCount, nMode));
    }
    // x3 and y3 are the width and height of the ellipse that rounds the corners, not a third
    // point.
    BOOL CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3)
    {
        return Attach(::CreateRoundRectRgn(x1, y1, x2, y2, x3, y3));
    }
    // nCount is the size of the data in bytes, not a number of rectangles. A null lpXForm means no
    // transformation.
    BOOL CreateFromData(const XFORM* lpXForm, int nCount, const RGNDATA* pRgnData)
    {
        return Attach(::ExtCreateRegion(lpXForm, nCount, pRgnData));
    }
    // Reshapes the region already held, keeping its handle; unlike CreateRectRgn it needs an
    // existing region.
    void SetRectRgn(int x1, int y1, int x2, int y2)
    {
        ::SetRectRgn(static_cast<HRGN>(m_hObject), x1, y1, x2, y2);
    }
    void SetRectRgn(LPCRECT lpRect)
    {
        SetRectRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    }
    // The result replaces the region held here, which must already exist, for instance as an empty
    // CreateRectRgn(0, 0, 0, 0). The return value is a region kind: ERROR is 0, but an empty
    // result is NULLREGION, which is 1, so a nonzero value does not mean that the region has any
    // area.
    int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode)
    {
        return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(pRgn1->GetSafeHandle()),
                            static_cast<HRGN>(pRgn2->GetSafeHandle()), nCombineMode);
    }
    // RGN_COPY reads only the first source, hence the NULL second one. This object must already
    // hold a region to receive the copy.
    int CopyRgn(const CRgn* pRgnSrc)
    {
        return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(pRgnSrc->m_hObject),
                            NULL, RGN_COPY);
    }
    // Compares size and shape, unlike operator==, which compares the handles.
    BOOL EqualRgn(const CRgn* pRgn) const
    {
        return ::EqualRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(pRgn->m_hObject));
    }
    int OffsetRgn(int x, int y) { return ::OffsetRgn(static_cast<HRGN>(m_hObject), x, y); }
    int OffsetRgn(POINT point) { return OffsetRgn(point.x, point.y); }
    int GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox(static_cast<HRGN>(m_hObject), lpRect); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(static_cast<HRGN>(m_hObject), x, y); }
    BOOL PtInRegion(POINT point) const { return PtInRegion(point.x, point.y); }
    BOOL RectInRegion(LPCRECT lpRect) const
    {
        return ::RectInRegion(static_cast<HRGN>(m_hObject), lpRect);
    }
    // The arguments are in the reverse order of the Windows call. Passing a null buffer returns
    // the number of bytes needed, so callers ask once for the size and once for the data.
    int GetRegionData(LPRGNDATA lpRgnData, int nCount) const
    {
        return static_cast<int>(::GetRegionData(static_cast<HRGN>(m_hObject), nCount, lpRgnData));
    }
    operator HRGN() const { return static_cast<HRGN>(GetSafeHandle()); }
};

class CPalette : public CGdiObject
{
    DECLARE_DYNAMIC(CPalette)
public:
    static CPalette* FromHandle(HPALETTE hPalette) { return FromHandleAs<CPalette>(hPalette); }
    CPalette() {}
    BOOL CreatePalette(LPLOGPALETTE lpLogPalette) { return Attach(::CreatePalette(lpLogPalette)); }
    BOOL CreateHalftonePalette(CDC* pDC);
    // For a palette GetObject writes just a WORD with the number of entries. Starting n at 0 makes
    // a failed call report no entries.
    int GetEntryCount()
    {
        WORD n = 0;
        ::GetObject(m_hObject, sizeof(WORD), &n);
        return n;
    }
    UINT GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) const
    {
        return ::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), nStartIndex, nNumEntries,
                                   lpPaletteColors);
    }
    // Changes the logical palette only; the screen follows when the palette is next realized in a
    // device context.
    UINT SetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors)
    {
        return ::SetPaletteEntries(static_cast<HPALETTE>(m_hObject), nStartIndex, nNumEntries,
                                   lpPaletteColors);
    }
    UINT GetNearestPaletteIndex(COLORREF crColor) const
    {
        return ::GetNearestPaletteIndex(static_cast<HPALETTE>(m_hObject), crColor);
    }
    operator HPALETTE() const { return static_cast<HPALETTE>(GetSafeHandle()); }
};

// Looks the handle up in the map of the calling thread and creates a wrapper on the first request.
// Until the map is cleared, the same handle gives the same pointer on that thread.
template <class T> T* CGdiObject::FromHandleAs(HGDIOBJ hObject)
{
    // One map serves all the wrapper classes and an entry may have been made for another T, so a
    // class with fields of its own could not be handed out from it.
    static_assert(sizeof(T) == sizeof(CGdiObject), "temporary GDI wrappers hold only the handle");
    if (hObject == NULL)
        return nullptr;
    AFX_THREAD_STATE* st = AfxGetThreadState();
    // The handle is the key; a hit is cast to T without a check of its run-time type.
    auto it = st->m_tempGdiMap.find(hObject);
    if (it != st->m_tempGdiMap.end())
        return static_cast<T*>(it->second);
    T* p = new T;
    // Set directly rather than through Attach, as the temporary only borrows the handle.
    p->m_hObject = hObject;
    st->m_tempGdiMap[hObject] = p;
    return p;
}
