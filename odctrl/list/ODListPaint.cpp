// The list control's painting: colours, fonts, image lists, background and edge images, the
// paint cycle through an off-screen buffer, rows, cells, check boxes and tree buttons.
#include "odctrl/list/ODListCtrl.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "odctrl/parts/ODDrawBuffer.h"
#include "odctrl/parts/ODMemDC.h"
#include "core/image/HMMemImageList.h"
#include "core/text/Log.h"

// Keeps the list's colours, palette, fonts' measurements and image copies, and paints the visible
// part of the list from them. OnPaint prepares the clip area and palette, then DrawList fills the
// background and walks down the rows; DrawRow walks across the visible columns and DrawCell lays
// out image, check box and text from left to right. Rows and cells refer to colours by index into
// m_colourTable, so the setters and the painting share that table. Changes to the table or the
// background image go through RebuildPalette, which must run before the next paint. Drawing code
// puts its GDI objects back before deleting them.
COLORREF CODListCtrl::SetColour(int index, COLORREF colour, BOOL redraw)
{
    if (index < 1 || index > 8)
        return static_cast<COLORREF>(index);
    COLORREF old = m_colours[index];
    m_colours[index] = colour;
    // Repaints only on a real change and with a window present, so colours can be set before the
    // control is created.
    if (redraw && old != colour && m_hWnd)
        Invalidate(FALSE);
    return old;
}

COLORREF CODListCtrl::GetColour(int index) const
{
    // Outside 1 to 8 the result is 0xFFFFFFFF, which no RGB value can equal, so a caller can tell
    // it from a colour.
    return index >= 1 && index <= 8 ? m_colours[index] : static_cast<COLORREF>(-1);
}

// Only stores the values; they show at the next paint. PS_NULL as the style or CLR_NONE as the
// colour makes DrawFocusFrame draw nothing.
void CODListCtrl::SetFocusRectStyle(COLORREF colour, int penStyle)
{
    m_crFocusPen = colour;
    m_nFocusPenStyle = penStyle;
}

// Inserting moves later entries up by one, and the indexes held by rows and cells are not
// renumbered here, so they then point at a different colour. Returns the index really used, or -1
// if the table could not grow.
int CODListCtrl::InsertColour(int index, COLORREF colour)
{
    try
    {
        // A negative or too large index means append: with 3 entries, both -1 and 10 become 3.
        if (index < 0 || index > static_cast<int>(m_colourTable.size()))
            index = static_cast<int>(m_colourTable.size());
        m_colourTable.insert(m_colourTable.begin() + index, colour);
    }
    catch (...)
    {
        return -1;
    }
    RebuildPalette();
    return index;
}

// Later entries move down by one, with the same effect on stored indexes as in InsertColour.
// Removing entry 0 also changes the colour of alternate rows, which DrawRow takes from that entry.
BOOL CODListCtrl::RemoveColour(int index)
{
    if (index < 0 || index >= static_cast<int>(m_colourTable.size()))
        return FALSE;
    m_colourTable.erase(m_colourTable.begin() + index);
    RebuildPalette();
    return TRUE;
}

void CODListCtrl::RemoveAllColours()
{
    m_colourTable.clear();
    RebuildPalette();
}

// An index outside the table gives 0, the same value as a real black entry, so check the range
// first if the difference matters.
COLORREF CODListCtrl::GetColourAt(int index) const
{
    return index >= 0 && index < static_cast<int>(m_colourTable.size()) ? m_colourTable[index] : 0;
}

BOOL CODListCtrl::SetColourAt(int index, COLORREF colour)
{
    if (index < 0 || index >= static_cast<int>(m_colourTable.size()))
        return FALSE;
    m_colourTable[index] = colour;
    BOOL ok = RebuildPalette();
    if (m_hWnd)
        Invalidate(TRUE);
    return ok;
}

// Builds m_palette from the colour table followed by the colours of a background image of 8 bits
// or less. With no colours at all it succeeds and leaves no palette, and OnPaint then skips its
// palette step.
BOOL CODListCtrl::RebuildPalette()
{
    m_palette.DeleteObject();
    std::vector<COLORREF> colours(m_colourTable);
    if (m_hBkImage)
    {
        DIBSECTION ds = {};
        // GetObject fills a whole DIBSECTION only for a DIB section; for a plain bitmap the size
        // differs and no colours are read.
        if (::GetObject(m_hBkImage, sizeof(ds), &ds) == sizeof(ds) && ds.dsBmih.biBitCount <= 8 &&
            ds.dsBmih.biBitCount > 0)
        {
            // A biClrUsed of 0 means the full table for the bit depth: 4 bits give 1 << 4 = 16
            // colours, 8 bits give 256. The cap keeps the read inside table[256].
            UINT count = ds.dsBmih.biClrUsed ? ds.dsBmih.biClrUsed : 1u << ds.dsBmih.biBitCount;
            if (count > 256)
                count = 256;
            RGBQUAD table[256];
            HDC dc = ::CreateCompatibleDC(NULL);
            // GetDIBColorTable reads from the bitmap selected into the DC, hence the temporary
            // memory DC. The bitmap must be selected out again before that DC is deleted.
            HGDIOBJ old = ::SelectObject(dc, m_hBkImage);
            UINT got = ::GetDIBColorTable(dc, 0, count, table);
            ::SelectObject(dc, old);
            ::DeleteDC(dc);
            for (UINT i = 0; i < got; ++i)
                colours.push_back(RGB(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue));
        }
    }
    if (colours.empty())
        return TRUE;
    // A palette built here holds at most 256 entries. Beyond that the system's halftone palette
    // stands in for the exact colours.
    if (colours.size() > 256)
    {
        HDC screen = ::GetDC(NULL);
        BOOL ok = m_palette.Attach(::CreateHalftonePalette(screen));
        ::ReleaseDC(NULL, screen);
        return ok;
    }
    // LOGPALETTE already contains one entry, so the buffer has room for one more than needed. The
    // vector frees it after CreatePalette has read it.
    std::vector<BYTE> buffer(sizeof(LOGPALETTE) + colours.size() * sizeof(PALETTEENTRY));
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(buffer.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(colours.size());
    for (size_t i = 0; i < colours.size(); ++i)
    {
        lp->palPalEntry[i].peRed = GetRValue(colours[i]);
        lp->palPalEntry[i].peGreen = GetGValue(colours[i]);
        lp->palPalEntry[i].peBlue = GetBValue(colours[i]);
        lp->palPalEntry[i].peFlags = 0;
    }
    return m_palette.CreatePalette(lp);
}

// Creates the image object if there is none, so a tint can be set before SetImageLists, which then
// fills that same object. Returns the previous tint.
COLORREF CODListCtrl::SetImageTint(COLORREF colour)
{
    if (!m_pImages)
        m_pImages = new CHMMemImageList();
    COLORREF old = m_pImages->GetHighlightColor();
    m_pImages->SetHighlightColor(colour);
    if (old != colour && m_hWnd)
        Invalidate(FALSE);
    return old;
}

// Measures the text with word wrapping at the width of rect, or at m_nTotalWidth when rect is
// NULL. DT_CALCRECT makes DrawTextA compute the height without drawing. A NULL font means the
// list's own font, and -1 means there was no window or DC to measure with.
int CODListCtrl::GetTextHeight(CFont* font, const char* text, const RECT* rect)
{
    HDC dc = m_hWnd ? ::GetDC(m_hWnd) : NULL;
    if (!dc)
        return -1;
    HGDIOBJ old = ::SelectObject(dc, font ? static_cast<HGDIOBJ>(font->GetSafeHandle())
                                          : static_cast<HGDIOBJ>(m_hFont));
    RECT r = {0, 0, m_nTotalWidth, 0};
    if (rect)
        r = *rect;
    int height = ::DrawTextA(dc, text ? text : "", -1, &r,
                             DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOCLIP);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    return height;
}

// The list draws from its own copies, but the header is handed the caller's image list handle
// itself, so the normal list must outlive its use by the header. A NULL list removes the header's
// images, yet leaves the list's earlier copy and sizes as they were.
BOOL CODListCtrl::SetImageLists(CImageList* normal, CImageList* check)
{
    if (m_header.m_hWnd)
        m_header.SendMessage(HDM_SETIMAGELIST, 0,
                             reinterpret_cast<LPARAM>(normal ? normal->GetSafeHandle() : NULL));
    BOOL ok = TRUE;
    auto take = [&](CImageList* src, CHMMemImageList** copy, int* w, int* h)
    {
        if (!src)
            return;
        // The existing object is emptied and refilled rather than replaced.
        if (!*copy)
            *copy = new CHMMemImageList();
        (*copy)->Clear();
        (*copy)->LoadFromImageList(src);
        // Image 0 supplies the size for the whole list. If it cannot be read, as with an empty
        // list, the sizes stay unchanged and the method returns FALSE, though the other list is
        // still handled.
        IMAGEINFO info = {};
        if (!ImageList_GetImageInfo(src->GetSafeHandle(), 0, &info))
        {
            ok = FALSE;
            return;
        }
        *w = info.rcImage.right - info.rcImage.left;
        *h = info.rcImage.bottom - info.rcImage.top;
        // Rows only grow here: a 16 pixel image needs a row of at least 17, and a smaller image
        // later does not shrink it again.
        if (m_nRowHeight < *h + 1)
            m_nRowHeight = *h + 1;
    };
    take(normal, &m_pImages, &m_nImageW, &m_nImageH);
    take(check, &m_pChecks, &m_nCheckW, &m_nCheckH);
    if (m_hWnd)
        Invalidate(FALSE);
    return ok;
}

// Takes over the bitmap: it is copied and then deleted, so the caller must not use the handle
// afterwards. Passing NULL returns FALSE and keeps the current image.
BOOL CODListCtrl::SetBkImage(HBITMAP bitmap)
{
    if (!bitmap)
        return FALSE;
    if (m_hBkImage)
        ::DeleteObject(m_hBkImage);
    // A DIB section stays one, with its colour table, for the palette.
    m_hBkImage = static_cast<HBITMAP>(::CopyImage(bitmap, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ::DeleteObject(bitmap);
    // The palette includes the image's colour table, so it has to be rebuilt once the new image is
    // in place.
    RebuildPalette();
    if (m_hWnd)
        Invalidate(FALSE);
    return m_hBkImage != NULL;
}

// Loads as a DIB section so that the colour table survives for RebuildPalette. The loaded bitmap
// is handed to the other overload, which deletes it.
BOOL CODListCtrl::SetBkImage(const char* resourceName)
{
    HBITMAP bitmap =
        resourceName ? static_cast<HBITMAP>(::LoadImageA(ODGetResourceHandle(), resourceName,
                                                         IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION))
                     : NULL;
    if (!bitmap)
    {
        g_Log.Log("【CODListCtrl::SetBkImage】背景位图载入失败");
        return FALSE;
    }
    return SetBkImage(bitmap);
}

// Each slot gets its own copy of the bitmap given, and a NULL clears the slot. When owns is set,
// the originals are deleted as well.
void CODListCtrl::SetEdgeImages(BOOL owns, HBITMAP corner, HBITMAP left, HBITMAP top)
{
    HBITMAP* slots[3] = {&m_hCorner, &m_hLeftEdge, &m_hTopEdge};
    HBITMAP given[3] = {corner, left, top};
    for (int i = 0; i < 3; ++i)
    {
        if (*slots[i])
            ::DeleteObject(*slots[i]);
        *slots[i] =
            given[i] ? static_cast<HBITMAP>(::CopyImage(given[i], IMAGE_BITMAP, 0, 0, 0)) : NULL;
    }
    // Deletion waits until all three copies are made, because one handle may be passed for several
    // edges. The seen test then deletes such a handle once: for (A, A, B), A goes at i = 0, is
    // skipped at i = 1, and B goes at i = 2.
    if (owns)
        for (int i = 0; i < 3; ++i)
        {
            bool seen = false;
            for (int j = 0; j < i; ++j)
                seen = seen || given[j] == given[i];
            if (given[i] && !seen)
                ::DeleteObject(given[i]);
        }
    if (m_hWnd)
        Invalidate(FALSE);
}

// Works from font metrics, not from a text: a height of 16 with no external leading gives 48 for 3
// lines. Returns -1 without a window.
int CODListCtrl::GetLinesHeight(CFont* font, int lines)
{
    HDC dc = m_hWnd ? ::GetDC(m_hWnd) : NULL;
    if (!dc)
        return -1;
    HGDIOBJ old = ::SelectObject(dc, font ? static_cast<HGDIOBJ>(font->GetSafeHandle())
                                          : static_cast<HGDIOBJ>(m_hFont));
    TEXTMETRICA tm = {};
    ::GetTextMetricsA(dc, &tm);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    return (tm.tmHeight + tm.tmExternalLeading) * lines;
}

// ---------------------------------------------------------------------------------------------
// Paint cycle

BOOL CODListCtrl::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased. DrawList fills it itself, and a separate erase beforehand
    // would flicker.
    return TRUE;
}

void CODListCtrl::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    // A hidden window still goes through BeginPaint and EndPaint, because that pair validates the
    // update region; without it WM_PAINT would keep coming.
    if (!IsWindowVisible())
    {
        ::EndPaint(m_hWnd, &ps);
        return;
    }
    HPALETTE oldPalette = NULL;
    // Matters only on palette devices. The palette is selected and realized before any drawing,
    // and the old one is put back before EndPaint releases the DC.
    if (GetPalette() && (::GetDeviceCaps(hdc, RASTERCAPS) & RC_PALETTE))
    {
        oldPalette = ::SelectPalette(hdc, GetPalette(), FALSE);
        ::RealizePalette(hdc);
    }
    // The header area is taken out of the clip so that the list does not paint over it.
    RECT header = m_rcHeader;
    if (!::IsRectEmpty(&header))
        ::ExcludeClipRect(hdc, header.left, header.top, header.right, header.bottom);
    RECT clip;
    ::GetClipBox(hdc, &clip);
    if (m_bDoubleBuffer && !::IsRectEmpty(&clip))
    {
        // The order in this block counts: draw into mem, then cut the editor out of the window DC,
        // and only then let mem go out of scope.
        CODMemDC mem(CDC::FromHandle(hdc));
        if (mem.GetSafeHdc())
            DrawList(&mem);
        if (m_hEditor && ::IsWindow(m_hEditor))
        {
            // The buffer is copied back when it goes out of scope: not over the open editor.
            RECT er;
            ::GetWindowRect(m_hEditor, &er);
            ::MapWindowPoints(NULL, m_hWnd, reinterpret_cast<POINT*>(&er), 2);
            ::ExcludeClipRect(hdc, er.left, er.top, er.right, er.bottom);
        }
    }
    else
        DrawList(CDC::FromHandle(hdc));
    if (oldPalette)
        ::SelectPalette(hdc, oldPalette, FALSE);
    ::EndPaint(m_hWnd, &ps);
}

// Fills rect with the colour when there is no background image and returns at once, so the edge
// images appear only together with a background image. Otherwise it tiles the image over the part
// of rect inside m_rcRows and lays the edges on top.
void CODListCtrl::FillBackground(CDC* dc, const RECT& rect, COLORREF colour)
{
    HDC hdc = dc->GetSafeHdc();
    if (!m_hBkImage)
    {
        ::SetBkColor(hdc, colour);
        ::ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &rect, NULL, 0, NULL);
        return;
    }
    BITMAP bm = {};
    ::GetObject(m_hBkImage, sizeof(bm), &bm);
    if (bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return;
    RECT area;
    ::IntersectRect(&area, &rect, &m_rcRows);
    HDC src = ::CreateCompatibleDC(hdc);
    HGDIOBJ old = ::SelectObject(src, m_hBkImage);
    // Tiles start at or before the area's left edge and move with horizontal scrolling. With
    // area.left 0, m_nHPos 130 and a 100 pixel wide image, x0 is 0 - 30 = -30. Vertically they
    // stay fixed to the window, since y0 does not use the scroll position.
    int x0 = area.left - ((m_nHPos + area.left) % bm.bmWidth);
    int y0 = area.top - (area.top % bm.bmHeight);
    for (int y = y0; y < area.bottom; y += bm.bmHeight)
        for (int x = x0; x < area.right; x += bm.bmWidth)
        {
            // Clipping each tile to the area keeps the outer tiles from painting beyond it; the
            // source offset skips the same number of pixels that were cut off.
            RECT tile = {x, y, x + bm.bmWidth, y + bm.bmHeight}, part;
            if (::IntersectRect(&part, &tile, &area))
                ::BitBlt(hdc, part.left, part.top, part.right - part.left, part.bottom - part.top,
                         src, part.left - x, part.top - y, SRCCOPY);
        }
    ::SelectObject(src, old);
    ::DeleteDC(src);
    // The edges start below the header.
    int top = 0;
    if (m_header.GetSafeHwnd())
    {
        RECT h;
        m_header.GetWindowRect(&h);
        top = h.bottom - h.top;
    }
    auto edge = [&](HBITMAP image, int kind)
    {
        if (!image)
            return;
        BITMAP e = {};
        ::GetObject(image, sizeof(e), &e);
        // The left edge (1) runs down to the bottom of rect, the top edge (2) across to its right
        // side, and the corner (0) keeps its own size.
        RECT r = {0, top, kind == 2 ? rect.right : e.bmWidth,
                  kind == 1 ? rect.bottom : top + e.bmHeight};
        ODDrawBitmap(dc, &r, image, 3);
    };
    // The corner goes last so that it covers the place where the two edges meet.
    edge(m_hLeftEdge, 1);
    edge(m_hTopEdge, 2);
    edge(m_hCorner, 0);
}

// Extra height counts only with m_bVarHeights set and a positive value. A row that cannot be
// fetched gets the normal height, so the row walk in DrawList still moves on.
int CODListCtrl::RowHeightOf(int display)
{
    int h = m_nRowHeight;
    if (m_bVarHeights)
    {
        ODLVROW* r = GetRow(DisplayToRow(display), -1, ODLVIF_EXTRAHEIGHT);
        if (r && r->extraHeight > 0)
            h += r->extraHeight;
    }
    return h;
}

// Paints in layers: background, fixed top row, rows with their horizontal lines, then vertical
// lines and tree lines. The later layers rely on the positions worked out by the row walk.
void CODListCtrl::DrawList(CDC* dc)
{
    HDC hdc = dc->GetSafeHdc();
    // Read before the clip region is replaced below, so clip stays the area that needs painting
    // and can be used to skip rows and columns.
    RECT clip;
    if (::GetClipBox(hdc, &clip) == ERROR)
        return;
    RECT client;
    GetClientRect(&client);
    HRGN clientRgn = ::CreateRectRgnIndirect(&client);
    ::SelectClipRgn(hdc, clientRgn);
    ::DeleteObject(clientRgn);
    BOOL disabled = !IsWindowEnabled();
    FillBackground(dc, client, disabled ? m_colours[Col3DFace] : m_colours[ColBackground]);
    HPEN grid = ::CreatePen(m_nGridStyle == 0 ? PS_DOT : (m_nGridStyle == 1 ? PS_DASH : PS_SOLID),
                            1, m_colours[ColGrid]);
    HGDIOBJ oldPen = ::SelectObject(hdc, grid);
    HGDIOBJ oldFont = ::SelectObject(hdc, m_hFont);
    ::SetBkMode(hdc, TRANSPARENT);
    // m_visible must match the header's current order before any row is drawn, as both the cells
    // and the vertical lines walk through it.
    if (m_bHeaderOrderChanged)
        SyncVisibleColumns();
    auto focusRect = [&](RECT r, BOOL row) { DrawFocusFrame(hdc, r, row); };
    // No focus frame is shown while an editor is open.
    BOOL showFocus = m_bHasFocus && !m_hEditor;
    if (m_dwStyle & ODLVS_TOPROW)
    {
        RECT band = m_rcTopRow;
        band.bottom -= 2 * ::GetSystemMetrics(SM_CYDLGFRAME);
        ::SetBkColor(hdc, m_colours[Col3DFace]);
        ::ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &band, NULL, 0, NULL);
        dc->Draw3dRect(&band, m_colours[Col3DHilight], m_colours[Col3DDarkShadow]);
        // The row is shifted left by the scroll position and is as wide as all columns together,
        // so cells keep their column positions while scrolling.
        RECT row = {m_rcTopRow.left - m_nHPos, m_rcTopRow.top,
                    m_rcTopRow.left - m_nHPos + m_nTotalWidth, m_rcTopRow.top + m_nRowHeight};
        // Display index -1 stands for the top row, here and in DrawRow.
        DrawRow(dc, row, clip, -1, FALSE);
        if (showFocus && m_nFocus == -1 && m_nFocusColumn == -1)
            focusRect(row, TRUE);
        ::SelectObject(hdc, grid);
    }
    int count = GetDisplayCount();
    // With no rows this stays at the top of the row area, so the vertical grid lines below get no
    // length.
    int lastBottom = m_rcRows.top;
    if (count == 0)
    {
        if (!m_strEmpty.IsEmpty())
        {
            ::SetTextColor(hdc, m_colours[ColText]);
            RECT r = {m_rcRows.left, m_rcRows.top + 2,
                      m_rcRows.left + std::min<int>(m_nTotalWidth, m_rcRows.right - m_rcRows.left),
                      m_rcRows.top + 2 + m_nRowHeight};
            ::DrawTextA(hdc, m_strEmpty, -1, &r, DT_CENTER | DT_END_ELLIPSIS);
        }
    }
    else
    {
        int top = m_rcRows.top;
        // Starts at the first scrolled-in row and stops below the clip. Rows above the clip are
        // not drawn but still add their height, which the positions of the following rows depend
        // on.
        for (int d = m_nTopIndex; d < count && top < clip.bottom; ++d)
        {
            int h = RowHeightOf(d);
            RECT row = {m_rcRows.left - m_nHPos, top, m_rcRows.left - m_nHPos + m_nTotalWidth,
                        top + h};
            // A row with an indent (a tree's, or one set on a flat list's row) reaches at least
            // to the end of its indent.
            ODLVROW* rec = GetRow(DisplayToRow(d), -1, 0);
            int indent = rec ? rec->indent : -1;
            // With a row height of 18, an indent of 5 and a total width of 60, the row is widened
            // from 60 to 90 pixels.
            if (indent > 0 && row.right < row.left + indent * m_nRowHeight)
                row.right = row.left + indent * m_nRowHeight;
            lastBottom = top + h;
            if (row.bottom > clip.top)
            {
                DrawRow(dc, row, clip, d, d & 1);
                ::SelectObject(hdc, grid);
                // The part below the normal row height is left to the receiver of the
                // notification. With a row height of 18 and 30 extra, h is 48 and the rectangle
                // sent runs from top + 18 to top + 48.
                if (h > m_nRowHeight)
                {
                    int stored = DisplayToRow(d);
                    // Fetched again instead of reusing rec, because DrawRow may have sent draw
                    // notifications in between.
                    ODLVROW* r = GetRow(stored, -1, 0);
                    ODLVDRAWEXTRA nm = {};
                    nm.hdr.code = static_cast<UINT>(ODLVN_DRAWEXTRA);
                    nm.row = stored;
                    nm.hdc = hdc;
                    nm.rect = row;
                    nm.rect.top = top + m_nRowHeight;
                    nm.state = r ? r->state : 0;
                    nm.data = r ? r->data : 0;
                    SendNotify(&nm.hdr);
                }
                if (m_dwStyle & ODLVS_HGRID)
                {
                    ::MoveToEx(hdc, row.left, row.bottom - 1, NULL);
                    ::LineTo(hdc, row.right, row.bottom - 1);
                }
                // With cell focus on, the whole row is framed only when no column has the focus;
                // otherwise DrawRow frames the single cell.
                if (showFocus && d == m_nFocus &&
                    (!(m_dwStyle & ODLVS_CELLFOCUS) || m_nFocusColumn == -1))
                    focusRect(row, TRUE);
            }
            top += h;
        }
        // Owner-drawn lists carry the horizontal lines on below the last row, at the normal row
        // height.
        if ((m_dwStyle & ODLVS_HGRID) && (m_dwStyle & ODLVS_OWNERDRAW))
            for (int y = top + m_nRowHeight; y - 1 < clip.bottom; y += m_nRowHeight)
            {
                ::MoveToEx(hdc, m_rcRows.left - m_nHPos, y - 1, NULL);
                ::LineTo(hdc, m_rcRows.left - m_nHPos + m_nTotalWidth, y - 1);
            }
    }
    if (m_dwStyle & ODLVS_VGRID)
    {
        int x = m_rcRows.left - m_nHPos;
        // Vertical lines end with the last row drawn, or at the bottom of the row area if that
        // comes first.
        int bottom = std::min<int>(lastBottom, m_rcRows.bottom);
        for (size_t v = 0; v < m_visible.size() && x < clip.right; ++v)
        {
            RECT r;
            m_header.GetItemRect(m_visible[v], &r);
            // Adds up the header widths just as DrawRow does, so a line falls on the last pixel of
            // its column.
            x += r.right - r.left;
            ::MoveToEx(hdc, x - 1, m_rcRows.top, NULL);
            ::LineTo(hdc, x - 1, bottom);
        }
    }
    ::SelectObject(hdc, oldPen);
    ::SelectObject(hdc, oldFont);
    ::DeleteObject(grid);
    if ((m_dwStyle & ODLVS_TREEITEMS) && m_bTreeLines)
        DrawTreeLines(hdc);
    ::SelectClipRgn(hdc, NULL);
}

// The focus frame around a row or a cell: inside the grid lines when there are any, in the
// focus pen over the list's background and text colours, which are put back afterwards.
void CODListCtrl::DrawFocusFrame(HDC hdc, RECT r, BOOL row)
{
    if (m_nFocusPenStyle == PS_NULL || m_crFocusPen == CLR_NONE)
        return;
    if (m_dwStyle & (ODLVS_HGRID | ODLVS_VGRID))
    {
        r.left += 1;
        r.right -= 1;
        if (row)
            r.bottom -= 1;
    }
    COLORREF oldBk =
        ::SetBkColor(hdc, IsWindowEnabled() ? m_colours[ColBackground] : m_colours[Col3DFace]);
    COLORREF oldText = ::SetTextColor(hdc, m_colours[ColText]);
    HPEN pen = ::CreatePen(m_nFocusPenStyle, 1, m_crFocusPen);
    HGDIOBJ op = ::SelectObject(hdc, pen);
    // The null brush leaves the inside of the rectangle untouched, so the frame can be drawn after
    // the content.
    HGDIOBJ ob = ::SelectObject(hdc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(hdc, r.left, r.top, r.right, r.bottom);
    ::SelectObject(hdc, ob);
    ::SelectObject(hdc, op);
    ::DeleteObject(pen);
    ::SetTextColor(hdc, oldText);
    ::SetBkColor(hdc, oldBk);
}

// Settles the row's background first, then draws the columns that touch the clip. The background
// is chosen in rising priority: base colour, alternate row colour, the row's own colour,
// selection.
void CODListCtrl::DrawRow(CDC* dc, RECT rect, const RECT& clip, int display, BOOL odd)
{
    HDC hdc = dc->GetSafeHdc();
    int rowIndex = DisplayToRow(display);
    ODLVROW* row = GetRow(rowIndex, -1, ODLVIF_STATE);
    if (!row)
        return;
    // These values are copied out at once, since the loop below fetches items and may send
    // notifications; the row pointer is not used after this.
    UINT state = row->state;
    int indent = row->indent;
    int rowColour = row->colour;
    BOOL disabled = !IsWindowEnabled();
    COLORREF base = disabled ? m_colours[Col3DFace] : m_colours[ColBackground];
    COLORREF bk = base;
    if ((m_dwStyle & ODLVS_ALTROWS) && odd && !m_colourTable.empty())
        bk = m_colourTable[0];
    // An index outside the table, such as -1, means the row has no colour of its own.
    if (rowColour >= 0 && rowColour < static_cast<int>(m_colourTable.size()))
        bk = m_colourTable[rowColour];
    BOOL selected = (state & ODLVIS_SELECTED) != 0;
    // Without the focus, a selection shows only under ODLVS_SHOWSELALWAYS, and then in the colours
    // meant for that case.
    BOOL selLook = selected && (m_bHasFocus || (m_dwStyle & ODLVS_SHOWSELALWAYS));
    if (selected && m_bHasFocus)
        bk = m_colours[ColBkSelected];
    else if (selLook)
        bk = m_colours[ColBkSelectedNoFocus];
    // A row in the plain base colour is not filled when there is a background image, or it would
    // hide the image. The top row is always filled.
    if (!(m_hBkImage && bk == base && display != -1))
    {
        ::SetBkColor(hdc, bk);
        ::ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &rect, NULL, 0, NULL);
    }
    ::SetBkColor(hdc, bk);
    HGDIOBJ oldFont = NULL;
    if (state & ODLVIS_BOLD)
        oldFont = ::SelectObject(hdc, m_hBold);
    int x = rect.left;
    for (size_t v = 0; v < m_visible.size() && x < clip.right; ++v)
    {
        RECT hr;
        m_header.GetItemRect(m_visible[v], &hr);
        int width = hr.right - hr.left;
        RECT cell = {x, rect.top, x + width, rect.bottom};
        // Advanced before any skip, so that columns left of the clip still push the later ones to
        // the right place.
        x += width;
        // Only the first visible column is indented, by one row height per level. With a row
        // height of 18 and indent 2, the cell starts 36 pixels in and the tree button takes the
        // square from 18 to 36.
        if (v == 0 && indent >= 0)
            cell.left += indent * m_nRowHeight;
        if (cell.right <= clip.left)
            continue;
        int column = ColumnOfHeaderItem(m_visible[v]);
        char text[256] = "";
        ODLVITEM item = {};
        item.mask = ODLVIF_TEXT;
        item.row = rowIndex;
        item.column = column;
        item.text = text;
        item.textSize = sizeof(text);
        if (!GetItem(&item))
            continue;
        COLORREF fg = item.colour >= 0 && item.colour < static_cast<int>(m_colourTable.size())
                          ? m_colourTable[item.colour]
                          : m_colours[ColText];
        // With ODLVS_KEEPCELLCOLOURS, a cell that has its own colour keeps it even when selected.
        BOOL own = item.colour >= 0 && (m_dwStyle & ODLVS_KEEPCELLCOLOURS);
        if (selected && m_bHasFocus && !own)
            fg = m_colours[ColTextSelected];
        else if (selected && (m_dwStyle & ODLVS_SHOWSELALWAYS) && !own)
            fg = m_colours[ColTextSelectedNoFocus];
        // In the top row a cell can have the focus even without ODLVS_CELLFOCUS.
        BOOL focusCell = display == m_nFocus && static_cast<int>(v) == m_nFocusColumn &&
                         ((m_dwStyle & ODLVS_CELLFOCUS) || display == -1);
        // The focused cell goes back to base background and normal text colour, so it stands out
        // from a selected row.
        if (focusCell)
        {
            ::SetBkColor(hdc, base);
            ::ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &cell, NULL, 0, NULL);
            fg = m_colours[ColText];
        }
        ::SetTextColor(hdc, fg);
        if (v == 0 && indent >= 0 && (state & (ODLVIS_COLLAPSED | ODLVIS_EXPANDED)))
        {
            DrawTreeButton(dc, cell.left - m_nRowHeight, cell.top, cell.left,
                           cell.top + m_nRowHeight, (state & ODLVIS_EXPANDED) != 0);
        }
        RECT inner = cell;
        inner.left += m_nMargin;
        inner.right -= m_nMargin;
        DrawCell(dc, inner, &item, display);
        if (focusCell && m_bHasFocus && !m_hEditor)
            DrawFocusFrame(hdc, cell, FALSE);
        ::SetBkColor(hdc, bk);
    }
    if (oldFont)
        ::SelectObject(hdc, oldFont);
}

// An owner-drawn cell is left entirely to the notification. Otherwise image, check box and text
// each take space from the left. With rect.left 4, a 16 pixel image, a 13 pixel check box and a
// margin of 2, the check box starts at 22 and the text at 37.
void CODListCtrl::DrawCell(CDC* dc, RECT rect, ODLVITEM* item, int display)
{
    if ((item->state & ODLVIS_OWNERDRAW) || (m_dwStyle & ODLVS_OWNERDRAW))
    {
        ODLVDRAWNOTIFY nm = {};
        nm.hdr.code = static_cast<UINT>(ODLVN_DRAWCELL);
        nm.item = item;
        nm.hdc = dc->GetSafeHdc();
        nm.rect = rect;
        SendNotify(&nm.hdr);
        return;
    }
    (void)display;
    int w1 = DrawCellImage(dc, rect, item);
    // An image that is wanted but takes no width was not drawn, for instance for lack of room, and
    // the rest of the cell is then left out too. The check box below follows the same rule.
    if (item->image >= 0 && w1 == 0)
        return;
    RECT r = rect;
    r.left += w1 ? w1 + m_nMargin : 0;
    int w2 = DrawCellCheck(dc, r, item);
    if (item->check >= 0 && w2 == 0)
        return;
    r.left += w2 ? w2 + m_nMargin : 0;
    DrawCellText(dc, r, item);
}

// Returns the width used, which DrawCell adds to the left edge. A column with ODLVCF_RESERVEIMAGE
// gives up the width even without an image, so that texts line up from row to row.
int CODListCtrl::DrawCellImage(CDC* dc, RECT rect, ODLVITEM* item)
{
    BOOL reserve = item->column >= 0 && item->column < static_cast<int>(m_columns.size()) &&
                   (m_columns[item->column].flags & ODLVCF_RESERVEIMAGE);
    if (item->image < 0)
        return reserve && rect.right - rect.left >= m_nImageW ? m_nImageW : 0;
    if (!m_pImages || rect.right - rect.left < m_nImageW)
        return 0;
    // Centred, then one pixel lower: for a row from 0 to 18 and a 16 pixel image, y is 9 - 8 + 1 =
    // 2.
    int y = (rect.top + rect.bottom) / 2 - m_nImageH / 2 + 1;
    // Transparent, with one of the image list's two tinted looks (2 or 4) by option 12.
    int style = 1;
    UINT state = item->state;
    switch (m_nImageHighlight)
    {
    case 1: style |= (state & ODLVIS_SELECTED) ? 4 : 0; break;
    case 2: style |= (state & ODLVIS_FOCUS) ? 2 : 0; break;
    // Focus wins over selection when both apply.
    case 3: style |= (state & ODLVIS_FOCUS) ? 2 : ((state & ODLVIS_SELECTED) ? 4 : 0); break;
    default: style |= (state & ODLVIS_HILITE1) ? 2 : ((state & ODLVIS_HILITE2) ? 4 : 0); break;
    }
    m_pImages->DrawImage(dc, item->image, rect.left, y, style);
    // The overlay uses the same place and style, so it lies exactly over the image.
    if (item->overlay >= 0)
        m_pImages->DrawImage(dc, item->overlay, rect.left, y, style);
    return m_nImageW;
}

// Follows the same width rule as DrawCellImage. With a check image list the value is simply the
// image index; without one, the box is drawn by the system from the value.
int CODListCtrl::DrawCellCheck(CDC* dc, RECT rect, ODLVITEM* item)
{
    BOOL reserve = item->column >= 0 && item->column < static_cast<int>(m_columns.size()) &&
                   (m_columns[item->column].flags & ODLVCF_RESERVECHECK);
    if (item->check < 0)
        return reserve && rect.right - rect.left >= m_nCheckW ? m_nCheckW : 0;
    if (rect.right - rect.left < m_nCheckW)
        return 0;
    HDC hdc = dc->GetSafeHdc();
    int y = (rect.top + rect.bottom - m_nCheckH) / 2;
    if (m_pChecks)
    {
        m_pChecks->DrawImage(dc, item->check, rect.left, y, 1);
        return m_nCheckW;
    }
    RECT box = {rect.left, y, rect.left + m_nCheckW, y + m_nCheckH};
    UINT look = m_nCheckStyle == 0 ? DFCS_FLAT : (m_nCheckStyle == 1 ? DFCS_MONO : 0);
    int v = item->check;
    // Values 0 to 3 are check boxes and 4 to 7 radio buttons. Within each group the second and
    // fourth are checked, and the third and fourth carry a red cross: 6 is an unchecked radio
    // button with a cross, 3 a checked box with one.
    BOOL radio = v >= 4 && v <= 7;
    BOOL checked = v == 1 || v == 3 || v == 5 || v == 7;
    BOOL cross = v == 2 || v == 3 || v == 6 || v == 7;
    UINT kind = radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
    ::DrawFrameControl(hdc, &box, DFC_BUTTON, kind | look | (checked ? DFCS_CHECKED : 0));
    if (cross)
    {
        HPEN red = ::CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
        HGDIOBJ old = ::SelectObject(hdc, red);
        RECT c = box;
        ::InflateRect(&c, -1, -1);
        if (radio)
            ::OffsetRect(&c, 1, 0);
        ::MoveToEx(hdc, c.left, c.top, NULL);
        ::LineTo(hdc, c.right, c.bottom);
        ::MoveToEx(hdc, c.right, c.top, NULL);
        ::LineTo(hdc, c.left, c.bottom);
        ::SelectObject(hdc, old);
        ::DeleteObject(red);
    }
    return m_nCheckW;
}

// Returns the width the text takes, limited to the rectangle, or 0 if nothing is drawn.
int CODListCtrl::DrawCellText(CDC* dc, RECT rect, ODLVITEM* item)
{
    if (!(item->mask & ODLVIF_TEXT) || !item->text || rect.right <= rect.left)
        return 0;
    // The low two bits of the column flags give the alignment: 0 left, 1 right, 2 centre. With 3
    // the text is not drawn at all.
    UINT align = item->column >= 0 && item->column < static_cast<int>(m_columns.size())
                     ? (m_columns[item->column].flags & 3)
                     : 0;
    if (align == 3)
        return 0;
    HDC hdc = dc->GetSafeHdc();
    UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
    fmt |= align == 1 ? DT_RIGHT : (align == 2 ? DT_CENTER : DT_LEFT);
    int len = lstrlenA(item->text);
    ::DrawTextA(hdc, item->text, len, &rect, fmt);
    SIZE sz = {};
    ::GetTextExtentPoint32A(hdc, item->text, len, &sz);
    return std::max<int>(0, std::min<int>(sz.cx, rect.right - rect.left));
}

int CODListCtrl::DrawTreeButton(CDC* dc, int left, int top, int right, int bottom, BOOL expanded)
{
    // A 9 x 9 box in the middle of the square at the left edge, as wide as the row is high.
    (void)right;
    HDC hdc = dc->GetSafeHdc();
    int side = bottom - top;
    int cx = left + side / 2, cy = top + side / 2;
    // The right and bottom sides are exclusive, so -4 and +5 make 9 pixels. For a square at 0 with
    // side 18, cx is 9 and the box runs from 5 to 14.
    RECT box = {cx - 4, cy - 4, cx + 5, cy + 5};
    ::SetBkColor(hdc, m_colours[Col3DShadow]);
    ::ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &box, NULL, 0, NULL);
    // One pixel smaller on each side, which leaves the shadow colour showing as a border.
    RECT inside = {box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
    ::SetBkColor(hdc, m_colours[ColBackground]);
    ::ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &inside, NULL, 0, NULL);
    HPEN pen = ::CreatePen(PS_SOLID, 1, m_colours[ColText]);
    HGDIOBJ old = ::SelectObject(hdc, pen);
    ::MoveToEx(hdc, box.left + 2, cy, NULL);
    ::LineTo(hdc, box.right - 2, cy);
    // The horizontal stroke alone is a minus; a collapsed row gets the vertical one too, making a
    // plus. LineTo leaves out its end point, so each stroke is 5 pixels long and centred in the
    // box.
    if (!expanded)
    {
        ::MoveToEx(hdc, cx, box.top + 2, NULL);
        ::LineTo(hdc, cx, box.bottom - 2);
    }
    ::SelectObject(hdc, old);
    ::DeleteObject(pen);
    return left + side;
}
