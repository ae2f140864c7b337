/*
 * Creates, wraps and draws common-controls image lists. Each Create overload passes its new list
 * to Attach, which takes a handle only while the object is empty, and the destructor destroys the
 * list still held. FromHandle keeps its wrappers in the thread state, keyed by handle, so a
 * repeated lookup on one thread returns the same pointer.
 */
#include "afxwin.h"

IMPLEMENT_DYNCREATE(CImageList, CObject)

CImageList::CImageList() : m_hImageList(NULL)
{
}

CImageList::~CImageList()
{
    DeleteImageList();
}

CImageList* CImageList::FromHandle(HIMAGELIST hImageList)
{
    if (hImageList == NULL)
        return nullptr;
    AFX_THREAD_STATE* st = AfxGetThreadState();
    auto it = st->m_tempImageListMap.find(hImageList);
    if (it != st->m_tempImageListMap.end())
        return it->second;
    CImageList* p = new CImageList;
    p->m_hImageList = hImageList;
    st->m_tempImageListMap[hImageList] = p;
    return p;
}

BOOL CImageList::Attach(HIMAGELIST hImageList)
{
    // Refusing NULL lets a failed creation pass straight through as FALSE.
    if (hImageList == NULL || m_hImageList != NULL)
        return FALSE;
    m_hImageList = hImageList;
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    HIMAGELIST h = m_hImageList;
    m_hImageList = NULL;
    return h;
}

BOOL CImageList::DeleteImageList()
{
    if (m_hImageList == NULL)
        return FALSE;
    // Detach clears the member before the list is destroyed, so a second call finds NULL and
    // returns FALSE.
    return ImageList_Destroy(Detach());
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
{
    return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    HINSTANCE hRes = AfxGetResourceHandle();
    HIMAGELIST h = hRes != NULL
                       ? ImageList_LoadBitmap(hRes, MAKEINTRESOURCE(nBitmapID), cx, nGrow, crMask)
                       : NULL;
    if (h == NULL)
        h = ImageList_LoadBitmap(::GetModuleHandle(NULL), MAKEINTRESOURCE(nBitmapID), cx, nGrow,
                                 crMask);
    return Attach(h);
}

BOOL CImageList::Create(CImageList* pImageList)
{
    return Attach(ImageList_Duplicate(pImageList->GetSafeHandle()));
}

BOOL CImageList::DrawIndirect(CDC* pDC, int nImage, POINT pt, SIZE sz, POINT ptOrigin, UINT fStyle,
                              DWORD dwRop, COLORREF rgbBack, COLORREF rgbFore)
{
    // The zero fill covers the fields not assigned below, such as fState; cbSize tells the library
    // which layout of the structure it receives.
    IMAGELISTDRAWPARAMS p = {};
    p.cbSize = sizeof(p);
    p.himl = m_hImageList;
    p.i = nImage;
    p.hdcDst = pDC->GetSafeHdc();
    p.x = pt.x;
    p.y = pt.y;
    p.cx = sz.cx;
    p.cy = sz.cy;
    p.xBitmap = ptOrigin.x;
    p.yBitmap = ptOrigin.y;
    p.rgbBk = rgbBack;
    p.rgbFg = rgbFore;
    p.fStyle = fStyle;
    p.dwRop = dwRop;
    return ImageList_DrawIndirect(&p);
}
