// CHMMemImageList.
#include "core/image/HMMemImageList.h"

#include "afxwin.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace
{


// Keeps equally sized images side by side in one strip bitmap, where cell i starts at x = i * cell
// width. Additions run through a chain: an icon is painted onto a teal cell, that HBITMAP becomes
// a memory bitmap, and its pixels are copied into the first free cell. The strip, its capacity,
// the count and the cell size are shared by all steps, so the list has to be created before images
// are added. Drawing takes one cell out of the strip again, plainly, by key colour or mixed with
// the highlight colour.
HBITMAP TealCell(int w, int h, HDC* memOut, HGDIOBJ* oldOut)
{
    HDC screen = GetDC(NULL);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    HDC mem = CreateCompatibleDC(screen);
    ReleaseDC(NULL, screen);
    if (!bmp || !mem)
    {
        if (bmp)
            DeleteObject(bmp);
        if (mem)
            DeleteDC(mem);
        return NULL;
    }
    *oldOut = SelectObject(mem, bmp);
    // A COLORREF is laid out as 0x00BBGGRR, so this is blue 0x80, green 0x80 and red 0: teal.
    HBRUSH br = CreateSolidBrush(0x808000);
    RECT r = {0, 0, w, h};
    FillRect(mem, &r, br);
    DeleteObject(br);
    *memOut = mem;
    // The bitmap is still selected into *memOut. The caller draws, selects *oldOut back, deletes
    // the DC and then owns the bitmap.
    return bmp;
}

} // namespace

CHMMemImageList::CHMMemImageList()
    : m_pStrip(NULL), m_nCapacity(0), m_nGrowBy(0), m_nCount(0), m_nCellWidth(0), m_nCellHeight(0),
      m_clrHighlight(GetSysColor(COLOR_HIGHLIGHT))
{
}

CHMMemImageList::~CHMMemImageList()
{
    Clear();
}

// Drops the strip and the counters but keeps the cell size and highlight colour. It may run on an
// empty list.
void CHMMemImageList::Clear()
{
    if (m_pStrip)
    {
        m_pStrip->Destroy();
        delete m_pStrip;
    }
    m_pStrip = NULL;
    m_nCapacity = m_nGrowBy = m_nCount = 0;
}

BOOL CHMMemImageList::Create(int cellWidth, int cellHeight, int capacity, int growBy)
{
    Clear();
    if (cellWidth < 1 || cellHeight < 1)
        return FALSE;
    m_nCellWidth = cellWidth;
    m_nCellHeight = cellHeight;
    if (capacity < 0)
        capacity = 0;
    // A step below 1 becomes 10, because AddMemBitmap must gain at least one cell when it grows.
    m_nGrowBy = growBy < 1 ? 10 : growBy;
    m_nCount = 0;
    if (capacity > 0)
    {
        m_pStrip = new (std::nothrow) CHMMemBitmap;
        // The width is tested in 64 bits before the int product is used: 100000 cells of 30000
        // pixels would need 3,000,000,000, above 0x7FFFFFFF, and are refused.
        if (!m_pStrip || (long long)capacity * cellWidth > 0x7FFFFFFF ||
            !m_pStrip->Create(capacity * cellWidth, cellHeight))
        {
            Clear();
            return FALSE;
        }
        m_pStrip->FillRect(0, 0, capacity * cellWidth, cellHeight, 0);
        m_nCapacity = capacity;
    }
    return TRUE;
}

BOOL CHMMemImageList::CreateFromStrip(int cellWidth, const CHMMemBitmap* strip)
{
    Clear();
    if (!strip || !strip->GetBits() || cellWidth < 1)
        return FALSE;
    // Whole cells count: a strip 100 wide with 16-pixel cells gives 6, and its last 4 columns are
    // not copied.
    int n = strip->GetWidth() / cellWidth;
    if (n < 1)
        return FALSE;
    if (!Create(cellWidth, strip->GetHeight(), n, 10))
        return FALSE;
    RECT r = {0, 0, n * cellWidth, strip->GetHeight()};
    m_pStrip->CopyFrom(strip, &r, 0, 0);
    m_nCount = n;
    return TRUE;
}

BOOL CHMMemImageList::LoadFromImageList(HIMAGELIST list)
{
    Clear();
    if (!list)
        return FALSE;
    int n = ImageList_GetImageCount(list);
    IMAGEINFO info;
    // A list that is empty, or gives no information on image 0, counts as success and leaves this
    // one cleared.
    if (n <= 0 || !ImageList_GetImageInfo(list, 0, &info))
        return TRUE;
    int w = info.rcImage.right - info.rcImage.left, h = info.rcImage.bottom - info.rcImage.top;
    if (!Create(w, h, n, 10))
        return FALSE;
    for (int i = 0; i < n; ++i)
    {
        HICON icon = ImageList_GetIcon(list, i, ILD_NORMAL);
        int added = icon ? AddIcon(icon) : -1;
        if (icon)
            DestroyIcon(icon);
        if (added < 0)
        {
            Clear();
            return FALSE;
        }
    }
    // The strip's top-left pixel is pixel (0,0) of cell 0, so the key is taken once the icons are
    // in.
    if (m_pStrip)
        m_pStrip->SetTransparentTopLeft();
    return TRUE;
}

int CHMMemImageList::AddMemBitmap(CHMMemBitmap* image, BOOL useKey, COLORREF key)
{
    if (!image || !image->GetBits() || m_nCellWidth < 1)
        return -1;
    if (m_nCount >= m_nCapacity)
    {
        int grow = m_nGrowBy;
        // The larger strip is complete before the old one is deleted, so a failure returns -1 and
        // leaves the list as it was. With 16-pixel cells, capacity 4 and step 10 it is 14 * 16 =
        // 224 pixels wide.
        CHMMemBitmap* bigger = new (std::nothrow) CHMMemBitmap;
        long long width = (long long)(m_nCapacity + grow) * m_nCellWidth;
        if (!bigger || width > 0x7FFFFFFF || !bigger->Create((int)width, m_nCellHeight))
        {
            delete bigger;
            return -1;
        }
        bigger->FillRect(0, 0, (int)width, m_nCellHeight, 0);
        if (m_pStrip)
        {
            if (!bigger->CopyFrom(m_pStrip, NULL, 0, 0))
            {
                delete bigger;
                return -1;
            }
            m_pStrip->Destroy();
            delete m_pStrip;
        }
        m_pStrip = bigger;
        m_nCapacity += grow;
    }
    WORD imageKey = useKey ? ColorRefTo565(key) : image->GetPixel565(0, 0);
    COLORREF stripKey;
    // The image's background is recoloured to the strip's key so that one key fits the new cell
    // too. This changes the caller's bitmap.
    if (m_pStrip->GetTransparentColor(&stripKey))
        image->ReplaceColor(imageKey, ColorRefTo565(stripKey));
    RECT cell = {0, 0, m_nCellWidth, m_nCellHeight};
    m_pStrip->CopyFrom(image, &cell, m_nCount * m_nCellWidth, 0);
    return m_nCount++;
}

int CHMMemImageList::AddBitmap(HBITMAP bitmap, BOOL useKey, COLORREF key)
{
    CHMMemBitmap tmp;
    if (!tmp.CreateFromBitmap(bitmap))
        return -1;
    return AddMemBitmap(&tmp, useKey, key);
}

int CHMMemImageList::AddIcon(HICON icon)
{
    ICONINFO ii;
    if (!icon || m_nCellWidth < 1 || !GetIconInfo(icon, &ii))
        return -1;
    int w = m_nCellWidth, h = m_nCellHeight;
    HDC mem = NULL;
    HGDIOBJ old = NULL;
    HBITMAP cell = TealCell(w, h, &mem, &old);
    int result = -1;
    if (cell)
    {
        HDC src = CreateCompatibleDC(mem);
        // Opaque when no mask pixel inside the cell is set.
        bool opaque = true;
        // Outside the mask GetPixel returns CLR_INVALID, which counts as set, so a mask smaller
        // than the cell makes the icon non-opaque.
        HGDIOBJ os = SelectObject(src, ii.hbmMask);
        for (int y = 0; y < h && opaque; ++y)
            for (int x = 0; x < w && opaque; ++x)
                if ((GetPixel(src, x, y) & 0xFFFFFF) != 0)
                    opaque = false;
        // Mask bits of 1 arrive as white and keep the teal; bits of 0 turn the pixel black, and
        // the OR below puts the icon's colours there.
        BitBlt(mem, 0, 0, w, h, src, 0, 0, SRCAND);
        SelectObject(src, ii.hbmColor);
        BitBlt(mem, 0, 0, w, h, src, 0, 0, SRCPAINT);
        SelectObject(src, os);
        DeleteDC(src);
        SelectObject(mem, old);
        DeleteDC(mem);
        // In an opaque icon the top-left pixel belongs to the picture, so teal is passed as the
        // key instead.
        result = AddBitmap(cell, opaque ? TRUE : FALSE, 0x808000);
        DeleteObject(cell);
    }
    if (ii.hbmColor)
        DeleteObject(ii.hbmColor);
    if (ii.hbmMask)
        DeleteObject(ii.hbmMask);
    return result;
}

BOOL CHMMemImageList::Remove(int index)
{
    if (!m_pStrip || index < 0 || index >= m_nCount)
        return FALSE;
    if (index < m_nCount - 1)
    {
        // Moves the later cells one place left: with 5 cells of 16 pixels, removing index 1 copies
        // x 32 to 79 to x 16. The capacity stays.
        RECT later = {(index + 1) * m_nCellWidth, 0, m_nCount * m_nCellWidth, m_nCellHeight};
        POINT o = m_pStrip->GetOrigin();
        RECT clip = m_pStrip->GetClipRect();
        // An origin or clip set on the strip would shift or cut the copy, so both are reset and
        // then restored.
        m_pStrip->SetOrigin(0, 0);
        m_pStrip->SetClipRect(NULL);
        m_pStrip->CopyFrom(m_pStrip, &later, index * m_nCellWidth, 0);
        m_pStrip->SetOrigin(o.x, o.y);
        m_pStrip->SetClipRect(IsRectEmpty(&clip) ? NULL : &clip);
    }
    --m_nCount;
    return TRUE;
}

HBITMAP CHMMemImageList::GetBitmap(int index)
{
    if (!m_pStrip || index < 0 || index >= m_nCount)
        return NULL;
    HDC screen = GetDC(NULL);
    HBITMAP bmp = CreateCompatibleBitmap(screen, m_nCellWidth, m_nCellHeight);
    HDC mem = CreateCompatibleDC(screen);
    ReleaseDC(NULL, screen);
    if (!bmp || !mem)
    {
        if (bmp)
            DeleteObject(bmp);
        if (mem)
            DeleteDC(mem);
        return NULL;
    }
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT cell = {index * m_nCellWidth, 0, (index + 1) * m_nCellWidth, m_nCellHeight};
    BOOL ok = m_pStrip->Draw(mem, &cell, 0, 0);
    // Selected out before the DC goes, so the caller, who owns the result, can select it
    // elsewhere.
    SelectObject(mem, old);
    DeleteDC(mem);
    if (!ok)
    {
        DeleteObject(bmp);
        return NULL;
    }
    return bmp;
}

BOOL CHMMemImageList::SetTransparentColor(COLORREF color)
{
    if (m_pStrip)
        m_pStrip->SetTransparentColor(color);
    return TRUE;
}

BOOL CHMMemImageList::SetTransparentTopLeft()
{
    if (m_pStrip)
        m_pStrip->SetTransparentTopLeft();
    return TRUE;
}

// Style value 1 draws by key colour; 2 and 4 pick one of two highlight amounts, and 2 wins when
// both are set.
BOOL CHMMemImageList::DrawImage(HDC hdc, int index, int x, int y, int style)
{
    if (!m_pStrip || index < 0 || index >= m_nCount || !hdc)
        return FALSE;
    int cx = index * m_nCellWidth;
    RECT cell = {cx, 0, cx + m_nCellWidth, m_nCellHeight};
    if (style & 1)
    {
        WORD target = ColorRefTo565(0x808000);
        WORD tl = m_pStrip->GetPixel565(cx, 0),
             tr = m_pStrip->GetPixel565(cx + m_nCellWidth - 1, 0);
        // The top corner whose 565 value is nearer to teal supplies the key. Differences of 40 on
        // the left and 3 on the right pick the right corner; a tie picks the left.
        int dl = abs((int)tl - (int)target), dr = abs((int)tr - (int)target);
        bool left = dl <= dr;
        m_pStrip->SetTransparentColorAt(left ? cx : cx + m_nCellWidth - 1, 0);
        CHMMemBitmap tmp;
        if (!tmp.Create(m_nCellWidth, m_nCellHeight))
            return FALSE;
        tmp.CopyFrom(m_pStrip, &cell, 0, 0);
        if (left)
            tmp.SetTransparentTopLeft();
        else
            tmp.SetTransparentColor(Rgb565ToColorRef(tr));
        if (style & 2)
            tmp.Tint(m_clrHighlight, NULL, 150, TRUE);
        else if (style & 4)
            tmp.Tint(m_clrHighlight, NULL, 220, TRUE);
        return tmp.DrawTransparent(hdc, NULL, x, y);
    }
    if (!(style & 6))
        return m_pStrip->Draw(hdc, &cell, x, y);
    CHMMemBitmap tmp;
    if (!tmp.Create(m_nCellWidth, m_nCellHeight))
        return FALSE;
    tmp.FillRect(0, 0, m_nCellWidth, m_nCellHeight, ColorRefTo565(m_clrHighlight));
    tmp.Blend(m_pStrip, &cell, 0, 0, (style & 2) ? 25 : 50);
    return tmp.Draw(hdc, NULL, x, y);
}

HBITMAP GetImageListBitmap(HIMAGELIST list, int index)
{
    IMAGEINFO info;
    if (!list || !ImageList_GetImageInfo(list, index, &info))
        return NULL;
    int w = info.rcImage.right - info.rcImage.left, h = info.rcImage.bottom - info.rcImage.top;
    HDC mem = NULL;
    HGDIOBJ old = NULL;
    HBITMAP bmp = TealCell(w, h, &mem, &old);
    if (!bmp)
        return NULL;
    // Transparent pixels are not drawn, so the teal background remains there.
    ImageList_Draw(list, index, mem, 0, 0, ILD_TRANSPARENT);
    SelectObject(mem, old);
    DeleteDC(mem);
    return bmp;
}

BOOL CHMMemImageList::DrawImage(CDC* pDC, int index, int x, int y, int style)
{
    return pDC ? DrawImage(pDC->GetSafeHdc(), index, x, y, style) : FALSE;
}
