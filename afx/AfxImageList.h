// CImageList: owns a common-controls image list (ImageList_Destroy at the end); FromHandle
// gives a non-owning temporary.
#pragma once
#include <windows.h>
#include <commctrl.h>

class CImageList : public CObject
{
    DECLARE_DYNCREATE(CImageList)
public:
    // NULL means that no list is held; Attach accepts a handle only in that state.
    HIMAGELIST m_hImageList;

    CImageList();
    ~CImageList() override;

    operator HIMAGELIST() const { return GetSafeHandle(); }
    // A null object pointer gives NULL, so the bitmap-strip and duplicate code can pass the result
    // on without a separate test.
    HIMAGELIST GetSafeHandle() const
    {
        const CImageList* p = AfxOpaquePtr(this);
        return p == nullptr ? NULL : p->m_hImageList;
    }
    static CImageList* FromHandle(HIMAGELIST hImageList);
    BOOL Attach(HIMAGELIST hImageList);
    // Empties the object; from then on the caller must destroy the returned list.
    HIMAGELIST Detach();
    BOOL DeleteImageList();

    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    // A strip bitmap from the current resource module (then the program).
    BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
    // Duplicates the images into a new list, so the two objects can be changed and destroyed
    // independently.
    BOOL Create(CImageList* pImageList);

    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    BOOL SetImageCount(UINT uNewCount) { return ImageList_SetImageCount(m_hImageList, uNewCount); }
    BOOL GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const
    {
        return ImageList_GetImageInfo(m_hImageList, nImage, pImageInfo);
    }
    BOOL GetIconSize(int* cx, int* cy) const { return ImageList_GetIconSize(m_hImageList, cx, cy); }
    COLORREF SetBkColor(COLORREF cr) { return ImageList_SetBkColor(m_hImageList, cr); }
    COLORREF GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
    // Returns the index of the first image added, or -1. The number added follows from the bitmap
    // width: a strip 64 pixels wide gives four images in a list of 16-pixel images. The pixels are
    // copied, so the caller keeps both bitmaps.
    int Add(CBitmap* pbmImage, CBitmap* pbmMask)
    {
        return ImageList_Add(m_hImageList, static_cast<HBITMAP>(pbmImage->GetSafeHandle()),
                             static_cast<HBITMAP>(pbmMask->GetSafeHandle()));
    }
    // Pixels of colour crMask become transparent, so no separate mask bitmap is needed.
    int Add(CBitmap* pbmImage, COLORREF crMask)
    {
        return ImageList_AddMasked(m_hImageList, static_cast<HBITMAP>(pbmImage->GetSafeHandle()),
                                   crMask);
    }
    int Add(HICON hIcon) { return ImageList_AddIcon(m_hImageList, hIcon); }
    // Later images move down by one, so removing image 2 turns image 3 into image 2; stored
    // indexes must be adjusted. Passing -1 removes all images.
    BOOL Remove(int nImage) { return ImageList_Remove(m_hImageList, nImage); }
    BOOL Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask)
    {
        return ImageList_Replace(m_hImageList, nImage,
                                 static_cast<HBITMAP>(pbmImage->GetSafeHandle()),
                                 static_cast<HBITMAP>(pbmMask->GetSafeHandle()));
    }
    // With nImage -1 the icon is appended. The result is the index used, not a BOOL, so 0 is a
    // success.
    int Replace(int nImage, HICON hIcon)
    {
        return ImageList_ReplaceIcon(m_hImageList, nImage, hIcon);
    }
    // Creates a new icon on each call, which the caller must release with DestroyIcon.
    HICON ExtractIcon(int nImage) { return ImageList_GetIcon(m_hImageList, nImage, ILD_NORMAL); }
    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
    {
        return ImageList_Draw(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y, nStyle);
    }
    BOOL DrawIndirect(CDC* pDC, int nImage, POINT pt, SIZE sz, POINT ptOrigin,
                      UINT fStyle = ILD_NORMAL, DWORD dwRop = SRCCOPY,
                      COLORREF rgbBack = CLR_DEFAULT, COLORREF rgbFore = CLR_DEFAULT);
    // nOverlay counts from 1, and drawing selects it with INDEXTOOVERLAYMASK in the style.
    BOOL SetOverlayImage(int nImage, int nOverlay)
    {
        return ImageList_SetOverlayImage(m_hImageList, nImage, nOverlay);
    }

private:
    // Not copyable, as both objects would destroy the same list; Create from another CImageList
    // makes a real copy.
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
};
