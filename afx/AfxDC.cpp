/*
 * Keeps a GDI device context together with the objects that were in it before the program selected
 * its own. Selections of pens, brushes, fonts, bitmaps and palettes pass through NoteSelected,
 * which saves the first previous object of each kind. The window DCs obtain a handle in their
 * constructor; their destructor restores those objects while the handle is still valid, gives the
 * DC back, and leaves the base destructor an empty object. Regions take a separate path, since
 * selecting one only changes the clipping.
 */
#include "afxwin.h"

IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CDC::CDC() : m_hDC(NULL), m_hAttribDC(NULL), m_hOriginal{}
{
}

CDC::~CDC()
{
    // Detach runs first, so m_hDC is already NULL when the handle is deleted. The window DC
    // classes arrive here detached, because their handles must be released and not deleted.
    if (m_hDC != NULL)
        ::DeleteDC(Detach());
}

// Looks the handle up in the thread's map, so repeated calls give the same object until the
// temporary maps are cleared. Do not keep the pointer longer than that.
CDC* CDC::FromHandle(HDC hDC)
{
    if (hDC == NULL)
        return nullptr;
    AFX_THREAD_STATE* st = AfxGetThreadState();
    auto it = st->m_tempDCMap.find(hDC);
    if (it != st->m_tempDCMap.end())
        return it->second;
    CDC* p = new CDC;
    p->m_hDC = p->m_hAttribDC = hDC;
    st->m_tempDCMap[hDC] = p;
    return p;
}

void CDC::DeleteTempMap()
{
    AfxDeleteTempMaps();
}

// Refuses NULL and refuses a second DC. The creating methods rely on the first check: a failed GDI
// call returns NULL and comes out as FALSE.
BOOL CDC::Attach(HDC hDC)
{
    if (hDC == NULL || m_hDC != NULL)
        return FALSE;
    m_hDC = m_hAttribDC = hDC;
    for (HGDIOBJ& h : m_hOriginal)
        h = NULL;
    return TRUE;
}

// Hands the handle and its ownership to the caller. The saved objects are forgotten, not selected
// back, so call RestoreSelections before this if they matter.
HDC CDC::Detach()
{
    HDC hDC = m_hDC;
    m_hDC = m_hAttribDC = NULL;
    for (HGDIOBJ& h : m_hOriginal)
        h = NULL;
    return hDC;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    return Attach(::CreateCompatibleDC(pDC->GetSafeHdc()));
}

BOOL CDC::CreateDC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput,
                   const void* lpInitData)
{
    return Attach(::CreateDC(lpszDriverName, lpszDeviceName, lpszOutput,
                             static_cast<const DEVMODE*>(lpInitData)));
}

BOOL CDC::DeleteDC()
{
    if (m_hDC == NULL)
        return FALSE;
    return ::DeleteDC(Detach());
}

// Takes the result of a selection. With default pen P, selecting A saves P; selecting B then
// returns A, but the slot is taken, so P is still the one put back.
void CDC::NoteSelected(HGDIOBJ hPrevious)
{
    if (hPrevious == NULL || hPrevious == HGDI_ERROR)
        return;
    int slot;
    switch (::GetObjectType(hPrevious))
    {
    case OBJ_PEN:
    case OBJ_EXTPEN: slot = 0; break;
    case OBJ_BRUSH: slot = 1; break;
    case OBJ_FONT: slot = 2; break;
    case OBJ_BITMAP: slot = 3; break;
    case OBJ_PAL: slot = 4; break;
    default: return;
    }
    if (m_hOriginal[slot] == NULL)
        m_hOriginal[slot] = hPrevious;
}

// GDI objects should not be deleted while selected in a DC, so this frees the program's own
// objects for deletion. Clearing the slots makes a second call harmless.
void CDC::RestoreSelections()
{
    if (m_hDC == NULL)
        return;
    for (int i = 0; i < 4; ++i)
        if (m_hOriginal[i] != NULL)
            ::SelectObject(m_hDC, m_hOriginal[i]);
    // Palettes need their own call, as SelectObject does not accept them.
    if (m_hOriginal[4] != NULL)
        ::SelectPalette(m_hDC, static_cast<HPALETTE>(m_hOriginal[4]), FALSE);
    for (HGDIOBJ& h : m_hOriginal)
        h = NULL;
}

// The pen, brush, font and bitmap overloads all end here, so their previous objects are noted. A
// NULL object changes nothing and returns NULL.
HGDIOBJ CDC::SelectObject(HGDIOBJ hObject)
{
    if (m_hDC == NULL || hObject == NULL)
        return NULL;
    HGDIOBJ hPrev = ::SelectObject(m_hDC, hObject);
    // For a region the result is a region type, not a handle, and must not be saved.
    if (::GetObjectType(hObject) != OBJ_REGION)
        NoteSelected(hPrev);
    return hPrev == HGDI_ERROR ? NULL : hPrev;
}

CPen* CDC::SelectObject(CPen* pPen)
{
    return CPen::FromHandle(static_cast<HPEN>(SelectObject(pPen->GetSafeHandle())));
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return CBrush::FromHandle(static_cast<HBRUSH>(SelectObject(pBrush->GetSafeHandle())));
}

CFont* CDC::SelectObject(CFont* pFont)
{
    return CFont::FromHandle(static_cast<HFONT>(SelectObject(pFont->GetSafeHandle())));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    return CBitmap::FromHandle(static_cast<HBITMAP>(SelectObject(pBitmap->GetSafeHandle())));
}

int CDC::SelectObject(CRgn* pRgn)
{
    // A region is copied into the clip region: the result is the region type.
    return ::SelectClipRgn(m_hDC, static_cast<HRGN>(pRgn->GetSafeHandle()));
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    if (pObject == nullptr)
        return nullptr;
    // Regions return nullptr because there is no previous object to wrap.
    if (pObject->GetObjectType() == OBJ_REGION)
    {
        ::SelectClipRgn(m_hDC, static_cast<HRGN>(pObject->m_hObject));
        return nullptr;
    }
    return CGdiObject::FromHandle(SelectObject(pObject->m_hObject));
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    HGDIOBJ hObject = ::GetStockObject(nIndex);
    if (hObject == NULL)
        return nullptr;
    return CGdiObject::FromHandle(SelectObject(hObject));
}

CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground)
{
    HPALETTE hPrev =
        ::SelectPalette(m_hDC, static_cast<HPALETTE>(pPalette->GetSafeHandle()), bForceBackground);
    NoteSelected(hPrev);
    return CPalette::FromHandle(hPrev);
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    // Stays (0, 0) if the call fails, so failure looks like an origin at zero. The other point
    // getters and setters below work the same way.
    POINT pt = {0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &pt);
    return CPoint(pt);
}

CPoint CDC::GetViewportOrg() const
{
    POINT pt = {0, 0};
    ::GetViewportOrgEx(m_hDC, &pt);
    return CPoint(pt);
}

CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight)
{
    POINT pt = {0, 0};
    ::OffsetViewportOrgEx(m_hDC, nWidth, nHeight, &pt);
    return CPoint(pt);
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    POINT pt = {0, 0};
    ::SetWindowOrgEx(m_hDC, x, y, &pt);
    return CPoint(pt);
}

CPoint CDC::SetBrushOrg(int x, int y)
{
    POINT pt = {0, 0};
    ::SetBrushOrgEx(m_hDC, x, y, &pt);
    return CPoint(pt);
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT pt = {0, 0};
    ::MoveToEx(m_hDC, x, y, &pt);
    return CPoint(pt);
}

CPoint CDC::GetCurrentPosition() const
{
    POINT pt = {0, 0};
    ::GetCurrentPositionEx(m_hDC, &pt);
    return CPoint(pt);
}

BOOL CDC::TransparentBlt(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC,
                         int xSrc, int ySrc, int nSrcWidth, int nSrcHeight, UINT clrTransparent)
{
    return ::TransparentBlt(m_hDC, xDest, yDest, nDestWidth, nDestHeight, pSrcDC->GetSafeHdc(),
                            xSrc, ySrc, nSrcWidth, nSrcHeight, clrTransparent);
}

BOOL CDC::AlphaBlend(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc,
                     int ySrc, int nSrcWidth, int nSrcHeight, BLENDFUNCTION blend)
{
    return ::AlphaBlend(m_hDC, xDest, yDest, nDestWidth, nDestHeight, pSrcDC->GetSafeHdc(), xSrc,
                        ySrc, nSrcWidth, nSrcHeight, blend);
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    // Drawing no characters with ETO_OPAQUE fills the rectangle with the background colour, so no
    // brush is needed. The old colour is put back afterwards.
    COLORREF old = ::SetBkColor(m_hDC, clr);
    ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, lpRect, NULL, 0, NULL);
    ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    RECT rect = {x, y, x + cx, y + cy};
    FillSolidRect(&rect, clr);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
               lpRect->bottom - lpRect->top, clrTopLeft, clrBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    // For (0, 0, 10, 5) the top line covers columns 0 to 8 and the left line rows 0 to 3. Both
    // stop one short, leaving the shared corners to the other colour.
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    // The width of -1 reaches back from the right edge: x runs from 10 to 9, which is column 9.
    // The bottom line does the same with row 4.
    FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
    FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}

CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const
{
    SIZE size = {0, 0};
    // A negative count means the string is zero-terminated and is measured here; NULL counts as 0
    // characters.
    if (nCount < 0)
        nCount = lpszString != NULL ? lstrlen(lpszString) : 0;
    ::GetTextExtentPoint32(m_hAttribDC, lpszString, nCount, &size);
    return CSize(size.cx, size.cy);
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_ps{}, m_hWnd(pWnd->GetSafeHwnd())
{
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    // Has to come before EndPaint, which ends the use of the DC.
    RestoreSelections();
    ::EndPaint(m_hWnd, &m_ps);
    // Without this the base destructor would call DeleteDC on a handle that EndPaint has already
    // released.
    Detach();
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd())
{
    Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC()
{
    // A common DC returns to a shared pool, so restore first, then detach, then release.
    RestoreSelections();
    HDC hDC = Detach();
    if (hDC != NULL)
        ::ReleaseDC(m_hWnd, hDC);
}

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd())
{
    Attach(::GetWindowDC(m_hWnd));
}

CWindowDC::~CWindowDC()
{
    RestoreSelections();
    HDC hDC = Detach();
    if (hDC != NULL)
        ::ReleaseDC(m_hWnd, hDC);
}
