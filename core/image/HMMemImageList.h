// CHMMemImageList: equally sized cells side by side in one memory bitmap strip, drawn plainly,
// transparently or with a highlight look.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "core/image/HMMemBitmap.h"

// Declares a list of same-sized images held in one strip, with templates that accept any object
// exposing m_hImageList. Create, CreateFromStrip or LoadFromImageList sets the cell size that the
// Add methods depend on. Images are addressed by zero-based index, and Remove lowers the index of
// each later image by one.
class CDC;

class CHMMemImageList
{
public:
    CHMMemImageList();
    virtual ~CHMMemImageList();

    BOOL Create(int cellWidth, int cellHeight, int capacity, int growBy);
    BOOL CreateFromStrip(int cellWidth, const CHMMemBitmap* strip);
    BOOL LoadFromImageList(HIMAGELIST list);
    // Any image-list object that holds its handle in m_hImageList (MFC's CImageList).
    template <class ImageList> BOOL LoadFromImageList(ImageList* list)
    {
        return list ? LoadFromImageList(list->m_hImageList) : FALSE;
    }
    void Clear();
    int GetImageCount() const { return m_nCount; }
    int GetImageWidth() const { return m_nCellWidth; }
    int GetImageHeight() const { return m_nCellHeight; }
    int AddMemBitmap(CHMMemBitmap* image, BOOL useKey, COLORREF key);
    int AddBitmap(HBITMAP bitmap, BOOL useKey, COLORREF key);
    int AddIcon(HICON icon);
    BOOL Remove(int index);
    HBITMAP GetBitmap(int index);
    BOOL SetTransparentColor(COLORREF color);
    BOOL SetTransparentTopLeft();
    BOOL DrawImage(HDC hdc, int index, int x, int y, int style);
    BOOL DrawImage(CDC* pDC, int index, int x, int y, int style);
    void SetHighlightColor(COLORREF color) { m_clrHighlight = color; }
    COLORREF GetHighlightColor() const { return m_clrHighlight; }

private:
    // Copying is blocked: a copy would share m_pStrip, and both destructors would delete it.
    CHMMemImageList(const CHMMemImageList&);
    CHMMemImageList& operator=(const CHMMemImageList&);

    // Owned by the list; NULL while the capacity is 0.
    CHMMemBitmap* m_pStrip;
    int m_nCapacity;
    // Number of cells added when the strip is full.
    int m_nGrowBy;
    // Cells in use, at most m_nCapacity; also the index the next image receives.
    int m_nCount;
    int m_nCellWidth;
    int m_nCellHeight;
    COLORREF m_clrHighlight;
};

HBITMAP GetImageListBitmap(HIMAGELIST list, int index);
template <class ImageList> HBITMAP GetImageListBitmap(ImageList* list, int index)
{
    return list ? GetImageListBitmap(list->m_hImageList, index) : NULL;
}
