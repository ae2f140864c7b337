// Device contexts. A CDC owns the DC it created or was attached to (DeleteDC at the end);
// FromHandle gives a non-owning temporary (the DCs of WM_CTLCOLOR, WM_ERASEBKGND and
// WM_DRAWITEM). CPaintDC, CClientDC and CWindowDC get and release their DC and put back the
// pen, brush, font, bitmap and palette that were selected before their own selections.
#pragma once
#include <windows.h>

// Thin inline wrappers over GDI calls on m_hDC, with selection as the exception: it also records
// what to put back. Coordinates are logical units unless a member says otherwise.
class CDC : public CObject
{
    DECLARE_DYNCREATE(CDC)
public:
    HDC m_hDC;
    // Set to the same handle as m_hDC by Attach and FromHandle; GetTextExtent measures with it.
    HDC m_hAttribDC;

    CDC();
    ~CDC() override;

    // Lets a CDC be passed straight to a GDI function. Ownership stays with the object.
    operator HDC() const { return GetSafeHdc(); }
    HDC GetSafeHdc() const
    {
        // A compiler may assume that this is not null and drop a plain test, so the pointer goes
        // through AfxOpaquePtr first. A null CDC then gives a NULL handle.
        const CDC* p = AfxOpaquePtr(this);
        return p == nullptr ? NULL : p->m_hDC;
    }
    static CDC* FromHandle(HDC hDC);
    // Clears the thread's temporary maps; pointers obtained from FromHandle must not be used
    // afterwards.
    static void DeleteTempMap();
    BOOL Attach(HDC hDC);
    HDC Detach();
    // The new memory DC starts with a 1 by 1 monochrome bitmap, so select a bitmap before drawing.
    // A NULL source handle means compatible with the screen.
    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL CreateDC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput,
                  const void* lpInitData);
    // FALSE when no DC is attached. Not for handles from GetDC or BeginPaint, which must be
    // released instead.
    BOOL DeleteDC();
    // A memory DC belongs to no window, so the lookup then starts from a NULL handle.
    CWnd* GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

    // Returns a level for RestoreDC, or 0 on failure.
    int SaveDC() { return ::SaveDC(m_hDC); }
    // A positive value names a SaveDC level and -1 means the latest one. Levels above the restored
    // one are lost. The saved originals in m_hOriginal are not changed by this.
    BOOL RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }
    int GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }

    // Selection: each returns the object selected before (a temporary for its handle).
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CFont* SelectObject(CFont* pFont);
    CBitmap* SelectObject(CBitmap* pBitmap);
    // Returns a region type such as SIMPLEREGION or NULLREGION, or ERROR, and not an object.
    int SelectObject(CRgn* pRgn);
    CGdiObject* SelectObject(CGdiObject* pObject);
    HGDIOBJ SelectObject(HGDIOBJ hObject);
    // Stock objects belong to the system and need no deletion. Returns nullptr for an unknown
    // index.
    CGdiObject* SelectStockObject(int nIndex);
    // Only selects; the colours take effect after RealizePalette.
    CPalette* SelectPalette(CPalette* pPalette, BOOL bForceBackground);
    UINT RealizePalette() { return ::RealizePalette(m_hDC); }
    // The GetCurrent members ask GDI directly, so they also see objects selected without this
    // class.
    CPen* GetCurrentPen() const
    {
        return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN)));
    }
    CBrush* GetCurrentBrush() const
    {
        return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
    }
    CFont* GetCurrentFont() const
    {
        return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
    }
    CBitmap* GetCurrentBitmap() const
    {
        return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
    }

    // Attributes.
    COLORREF SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    // Also used for the gaps in hatched brushes and styled pens, and for text when the mode is
    // OPAQUE.
    COLORREF SetBkColor(COLORREF crColor) { return ::SetBkColor(m_hDC, crColor); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    int SetROP2(int nDrawMode) { return ::SetROP2(m_hDC, nDrawMode); }
    // After choosing HALFTONE, call SetBrushOrg, or brush patterns may be misaligned.
    int SetStretchBltMode(int nStretchMode) { return ::SetStretchBltMode(m_hDC, nStretchMode); }
    int GetStretchBltMode() const { return ::GetStretchBltMode(m_hDC); }
    int SetMapMode(int nMapMode) { return ::SetMapMode(m_hDC, nMapMode); }
    // With TA_UPDATECP, text output ignores the x and y it is given and uses the current position.
    UINT SetTextAlign(UINT nFlags) { return ::SetTextAlign(m_hDC, nFlags); }
    int SetTextCharacterExtra(int nCharExtra) { return ::SetTextCharacterExtra(m_hDC, nCharExtra); }
    // Takes device units and returns the previous origin.
    CPoint SetViewportOrg(int x, int y);
    CPoint GetViewportOrg() const;
    // Moves relative to the present origin: from (10, 10), an offset of (5, -3) gives (15, 7).
    CPoint OffsetViewportOrg(int nWidth, int nHeight);
    // Works opposite to the viewport origin: in MM_TEXT, (10, 20) puts logical point (10, 20) at
    // the viewport origin, so drawing shifts left and up.
    CPoint SetWindowOrg(int x, int y);
    // Aligns pattern and hatched brushes; it applies to the next brush selected into the DC.
    CPoint SetBrushOrg(int x, int y);
    // Converts the points in place. A RECT can be passed as two points.
    void LPtoDP(LPPOINT lpPoints, int nCount = 1) const { ::LPtoDP(m_hDC, lpPoints, nCount); }
    void DPtoLP(LPPOINT lpPoints, int nCount = 1) const { ::DPtoLP(m_hDC, lpPoints, nCount); }

    // Clipping.
    int IntersectClipRect(int x1, int y1, int x2, int y2)
    {
        return ::IntersectClipRect(m_hDC, x1, y1, x2, y2);
    }
    // Clipping can only shrink this way; use SelectClipRgn or RestoreDC to widen it again.
    int IntersectClipRect(LPCRECT lpRect)
    {
        return IntersectClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    }
    int ExcludeClipRect(int x1, int y1, int x2, int y2)
    {
        return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2);
    }
    int ExcludeClipRect(LPCRECT lpRect)
    {
        return ExcludeClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    }
    // GDI copies the region, so the caller keeps it and may delete it at once. A NULL handle
    // removes the clipping.
    int SelectClipRgn(CRgn* pRgn)
    {
        return ::SelectClipRgn(m_hDC, static_cast<HRGN>(pRgn->GetSafeHandle()));
    }
    // Combines with the current clip region by an RGN_ mode. A NULL region is allowed only with
    // RGN_COPY.
    int SelectClipRgn(CRgn* pRgn, int nMode)
    {
        return ::ExtSelectClipRgn(m_hDC, static_cast<HRGN>(pRgn->GetSafeHandle()), nMode);
    }
    // Returns the region type; NULLREGION means there is nothing visible to draw.
    int GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }
    BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
    // TRUE if even a part of the rectangle lies inside the clip region.
    BOOL RectVisible(LPCRECT lpRect) const { return ::RectVisible(m_hDC, lpRect); }

    // Bitmap transfers.
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
    {
        return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC->GetSafeHdc(), xSrc, ySrc, dwRop);
    }
    // Opposite signs of source and destination width or height mirror the image.
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                    int nSrcWidth, int nSrcHeight, DWORD dwRop)
    {
        return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC->GetSafeHdc(), xSrc, ySrc,
                            nSrcWidth, nSrcHeight, dwRop);
    }
    // Uses the brush now selected; raster operations that need a source are not allowed.
    BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop)
    {
        return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop);
    }
    // Source pixels of clrTransparent are left out, so the destination shows through.
    BOOL TransparentBlt(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC,
                        int xSrc, int ySrc, int nSrcWidth, int nSrcHeight, UINT clrTransparent);
    // With AC_SRC_ALPHA the source colours must already be multiplied by their alpha.
    BOOL AlphaBlend(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc,
                    int ySrc, int nSrcWidth, int nSrcHeight, BLENDFUNCTION blend);
    // CLR_INVALID for a point outside the clip region.
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF GetPixel(POINT point) const { return ::GetPixel(m_hDC, point.x, point.y); }
    COLORREF SetPixel(int x, int y, COLORREF crColor) { return ::SetPixel(m_hDC, x, y, crColor); }
    COLORREF SetPixel(POINT point, COLORREF crColor)
    {
        return ::SetPixel(m_hDC, point.x, point.y, crColor);
    }
    // Faster than SetPixel, because it does not report the colour really drawn.
    BOOL SetPixelV(int x, int y, COLORREF crColor) { return ::SetPixelV(m_hDC, x, y, crColor); }

    // Shapes.
    void FillRect(LPCRECT lpRect, CBrush* pBrush)
    {
        ::FillRect(m_hDC, lpRect, static_cast<HBRUSH>(pBrush->GetSafeHandle()));
    }
    // Draws a border one logical unit wide with a brush, not with the current pen.
    void FrameRect(LPCRECT lpRect, CBrush* pBrush)
    {
        ::FrameRect(m_hDC, lpRect, static_cast<HBRUSH>(pBrush->GetSafeHandle()));
    }
    // Inverting the same rectangle twice brings the old pixels back.
    void InvertRect(LPCRECT lpRect) { ::InvertRect(m_hDC, lpRect); }
    // Drawn by XOR, so a second call with the same rectangle erases it.
    void DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }
    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
    // With BF_ADJUST the rectangle is shrunk to the area inside the edge, hence the non-const
    // pointer.
    BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags)
    {
        return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags);
    }
    BOOL DrawFrameControl(LPRECT lpRect, UINT nType, UINT nState)
    {
        return ::DrawFrameControl(m_hDC, lpRect, nType, nState);
    }
    // Draws at the system icon size, whatever size the icon has.
    BOOL DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
    // Outlines with the current pen and fills with the current brush. Right and bottom are left
    // out: (0, 0, 10, 5) ends at column 9, row 4.
    BOOL Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
    BOOL Rectangle(LPCRECT lpRect)
    {
        return Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    }
    // x3 and y3 are the width and height of the ellipse that rounds the corners.
    BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
    {
        return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3);
    }
    BOOL Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
    BOOL Ellipse(LPCRECT lpRect)
    {
        return Ellipse(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    }
    // Closes the figure from last point to first and fills it, unlike Polyline, which does
    // neither.
    BOOL Polygon(const POINT* lpPoints, int nCount) { return ::Polygon(m_hDC, lpPoints, nCount); }
    BOOL Polyline(const POINT* lpPoints, int nCount) { return ::Polyline(m_hDC, lpPoints, nCount); }
    // Returns the position before the move.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    // The end point itself is not drawn, but it becomes the current position.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
    CPoint GetCurrentPosition() const;
    BOOL FillRgn(CRgn* pRgn, CBrush* pBrush)
    {
        return ::FillRgn(m_hDC, static_cast<HRGN>(pRgn->GetSafeHandle()),
                         static_cast<HBRUSH>(pBrush->GetSafeHandle()));
    }
    // nWidth is the thickness of vertical brush strokes and nHeight that of horizontal ones.
    BOOL FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight)
    {
        return ::FrameRgn(m_hDC, static_cast<HRGN>(pRgn->GetSafeHandle()),
                          static_cast<HBRUSH>(pBrush->GetSafeHandle()), nWidth, nHeight);
    }

    // Text.
    BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount)
    {
        return ::TextOut(m_hDC, x, y, lpszString, nCount);
    }
    BOOL TextOut(int x, int y, const CString& str)
    {
        return ::TextOut(m_hDC, x, y, str, str.GetLength());
    }
    // lpDxWidths gives the distance between neighbouring characters, or NULL for the default
    // spacing.
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount,
                    LPINT lpDxWidths)
    {
        return ::ExtTextOut(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
    }
    // With DT_CALCRECT nothing is drawn and the rectangle is resized to fit the text. A count of
    // -1 means a zero-terminated string.
    int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat)
    {
        return ::DrawText(m_hDC, lpszString, nCount, lpRect, nFormat);
    }
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
    {
        return ::DrawText(m_hDC, str, str.GetLength(), lpRect, nFormat);
    }
    CSize GetTextExtent(LPCTSTR lpszString, int nCount) const;
    CSize GetTextExtent(const CString& str) const { return GetTextExtent(str, str.GetLength()); }
    // Same result as GetTextExtent, as both measure with m_hAttribDC.
    CSize GetOutputTextExtent(LPCTSTR lpszString, int nCount) const
    {
        return GetTextExtent(lpszString, nCount);
    }
    CSize GetOutputTextExtent(const CString& str) const
    {
        return GetTextExtent(str, str.GetLength());
    }
    BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const { return ::GetTextMetrics(m_hDC, lpMetrics); }
    // nCount is the buffer size in characters, terminator included; longer names are cut.
    int GetTextFace(int nCount, LPTSTR lpszFacename) const
    {
        return ::GetTextFace(m_hDC, nCount, lpszFacename);
    }

protected:
    // Puts back what was selected before the first selection of each kind (RAII DCs use it).
    void RestoreSelections();

private:
    // Keeps only the first previous object of each kind, until Attach, Detach or RestoreSelections
    // clears the slots.
    void NoteSelected(HGDIOBJ hPrevious);
    HGDIOBJ m_hOriginal[5]; // pen, brush, font, bitmap, palette before our first selection

    // Copying is forbidden because two objects would both delete the same DC.
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
};

// Only for WM_PAINT handlers: BeginPaint marks the update region as valid and clips drawing to it.
// Create one per message.
class CPaintDC : public CDC
{
    DECLARE_DYNAMIC(CPaintDC)
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    // Filled by BeginPaint and needed unchanged by EndPaint; rcPaint is the area to redraw.
    PAINTSTRUCT m_ps;

protected:
    HWND m_hWnd;
};

// Covers the client area, with its top left corner at (0, 0). A NULL window handle gives the DC of
// the whole screen.
class CClientDC : public CDC
{
    DECLARE_DYNAMIC(CClientDC)
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    // Kept because ReleaseDC needs the window as well as the DC.
    HWND m_hWnd;
};

// Covers the whole window, title bar and borders included, with (0, 0) at the window's corner.
class CWindowDC : public CDC
{
    DECLARE_DYNAMIC(CWindowDC)
public:
    explicit CWindowDC(CWnd* pWnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd;
};
