/*
 * Paints a border from solid bands, edge images and corner images, and gathers the regions of
 * those images. The images live in m_parts, indexed by an enum whose order the loops rely on:
 * edges first, then corners. Draw lays each edge image along its whole side and lets the corners
 * cover the ends, while the region methods use PartBox, which fits the edges between the corners.
 */
#include "ODSkinFrame.h"

// The system colours are read once here, so a later change of them does not reach an existing
// frame.
CODSkinFrame::CODSkinFrame() : m_nFlag(1), m_nLeft(2), m_nTop(2), m_nRight(2), m_nBottom(2)
{
    m_colors[0] = GetSysColor(COLOR_BTNHIGHLIGHT);
    m_colors[1] = GetSysColor(COLOR_BTNFACE);
    m_colors[2] = GetSysColor(COLOR_BTNSHADOW);
    m_colors[3] = GetSysColor(COLOR_3DDKSHADOW);
}

CODSkinFrame::~CODSkinFrame()
{
}

// The RECT carries four separate widths, not a rectangle. Old values are written before new ones
// are read, so oldOut and widths must not be the same RECT. Either may be NULL.
void CODSkinFrame::SetBorderWidths(RECT* oldOut, const RECT* widths)
{
    if (oldOut)
        SetRect(oldOut, m_nLeft, m_nTop, m_nRight, m_nBottom);
    if (widths)
    {
        m_nLeft = widths->left;
        m_nTop = widths->top;
        m_nRight = widths->right;
        m_nBottom = widths->bottom;
    }
}

void CODSkinFrame::GetBorderWidths(RECT* out) const
{
    if (out)
        SetRect(out, m_nLeft, m_nTop, m_nRight, m_nBottom);
}

// An index outside 0 to 3 changes nothing and gives 0xFFFFFFFF.
COLORREF CODSkinFrame::SetColor(COLORREF color, int index)
{
    if (index < 0 || index > 3)
        return static_cast<COLORREF>(-1);
    COLORREF old = m_colors[index];
    m_colors[index] = color;
    return old;
}

COLORREF CODSkinFrame::GetColor(int index) const
{
    return (index < 0 || index > 3) ? static_cast<COLORREF>(-1) : m_colors[index];
}

int CODSkinFrame::SetFlag(int flag)
{
    int old = m_nFlag;
    m_nFlag = flag;
    return old;
}

void CODSkinFrame::Draw(CDC* dc, const RECT* rect, int state)
{
    (void)state;
    // Four zero widths switch off the whole border, images included, not just the bands.
    if (dc == NULL || rect == NULL ||
        (m_nLeft == 0 && m_nTop == 0 && m_nRight == 0 && m_nBottom == 0))
        return;
    const RECT& r = *rect;
    // This overload takes x, y, width and height. The bands overlap in the corners, which does not
    // show because they share one colour.
    dc->FillSolidRect(r.left, r.top, m_nLeft, r.bottom - r.top, m_colors[0]);
    dc->FillSolidRect(r.right - m_nRight, r.top, m_nRight, r.bottom - r.top, m_colors[0]);
    dc->FillSolidRect(r.left, r.top, r.right - r.left, m_nTop, m_colors[0]);
    dc->FillSolidRect(r.left, r.bottom - m_nBottom, r.right - r.left, m_nBottom, m_colors[0]);
    // An edge's thickness comes from its own image, not from the border widths.
    for (int i = EdgeLeft; i <= EdgeBottom; ++i)
    {
        m_parts[i].SetDrawMode(1);
        SIZE s = m_parts[i].GetFrameSize();
        RECT box;
        switch (i)
        {
        case EdgeLeft: SetRect(&box, r.left, r.top, r.left + s.cx, r.bottom); break;
        case EdgeRight: SetRect(&box, r.right - s.cx, r.top, r.right, r.bottom); break;
        case EdgeTop: SetRect(&box, r.left, r.top, r.right, r.top + s.cy); break;
        default: SetRect(&box, r.left, r.bottom - s.cy, r.right, r.bottom); break;
        }
        m_parts[i].Draw(dc, &box, 0);
    }
    for (int i = CornerTopLeft; i <= CornerBottomRight; ++i)
    {
        RECT box;
        PartBox(i, rect, &box);
        m_parts[i].Draw(dc, &box, 0);
    }
}

// Gives the box of part i, with edges cut back by the corners at their ends. For rect (0, 0, 100,
// 50), a left edge 4 wide and left corners 8 high, the left edge gets (0, 8, 4, 42).
void CODSkinFrame::PartBox(int i, const RECT* rect, RECT* out)
{
    const RECT& r = *rect;
    SIZE s = m_parts[i].GetFrameSize();
    SIZE tl = m_parts[CornerTopLeft].GetFrameSize(), tr = m_parts[CornerTopRight].GetFrameSize();
    SIZE bl = m_parts[CornerBottomLeft].GetFrameSize(),
         br = m_parts[CornerBottomRight].GetFrameSize();
    switch (i)
    {
    case EdgeLeft: SetRect(out, r.left, r.top + tl.cy, r.left + s.cx, r.bottom - bl.cy); break;
    case EdgeRight: SetRect(out, r.right - s.cx, r.top + tr.cy, r.right, r.bottom - br.cy); break;
    case EdgeTop: SetRect(out, r.left + tl.cx, r.top, r.right - tr.cx, r.top + s.cy); break;
    case EdgeBottom:
        SetRect(out, r.left + bl.cx, r.bottom - s.cy, r.right - br.cx, r.bottom);
        break;
    case CornerTopLeft: SetRect(out, r.left, r.top, r.left + s.cx, r.top + s.cy); break;
    case CornerTopRight: SetRect(out, r.right - s.cx, r.top, r.right, r.top + s.cy); break;
    case CornerBottomLeft: SetRect(out, r.left, r.bottom - s.cy, r.left + s.cx, r.bottom); break;
    default: SetRect(out, r.right - s.cx, r.bottom - s.cy, r.right, r.bottom); break;
    }
}

// The caller owns the result and must delete it. A NULL rect gives an empty region, not a NULL
// handle.
HRGN CODSkinFrame::GetShapeRegion(const RECT* rect)
{
    HRGN all = CreateRectRgn(0, 0, 0, 0);
    if (rect == NULL)
        return all;
    for (int i = 0; i < PartCount; ++i)
    {
        RECT box;
        PartBox(i, rect, &box);
        HRGN part = m_parts[i].GetShapeRegion(&box, 0);
        // CombineRgn copies the area into all, so the part's own handle must still be deleted or
        // it would leak.
        CombineRgn(all, all, part, RGN_OR);
        DeleteObject(part);
    }
    OffsetRgn(all, rect->left, rect->top);
    return all;
}

// Gives NULL when no part returns a region, so callers must test for it; otherwise they own the
// result.
HRGN CODSkinFrame::GetTransparentRegion(const RECT* rect)
{
    if (rect == NULL)
        return NULL;
    HRGN all = NULL;
    for (int i = 0; i < PartCount; ++i)
    {
        RECT box;
        PartBox(i, rect, &box);
        HRGN part = m_parts[i].GetTransparentRegion(&box, 0);
        if (part == NULL)
            continue;
        // The first region found becomes the accumulator itself; later ones are merged into it and
        // deleted.
        if (all == NULL)
            all = part;
        else
        {
            CombineRgn(all, all, part, RGN_OR);
            DeleteObject(part);
        }
    }
    if (all)
        OffsetRgn(all, rect->left, rect->top);
    return all;
}
