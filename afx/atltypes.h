// CPoint, CSize and CRect: the Win32 POINT, SIZE and RECT with MFC's members and operators.
// All inline. A CRect is normalized when left <= right and top <= bottom; like MFC, most members
// do not normalize for you (NormalizeRect does).
#ifndef PEXA_AFX_ATLTYPES_H
#define PEXA_AFX_ATLTYPES_H

#include <windows.h>

// Supplies inline arithmetic for points, sizes and rectangles that add no fields to the Win32
// structures, so a plain POINT, SIZE or RECT mixes with them directly. Adding a point or size to a
// rectangle moves it, while adding a rectangle pointer grows the sides by that rectangle's four
// numbers. The +, -, & and | operators of CRect work on a copy and call the matching in-place
// member. Members of CPoint and CSize that need a type declared further down are defined after
// CRect is complete. Rectangle pointers are read without a null check.
class CSize;
class CRect;

// TopLeft()/BottomRight() view a RECT's halves as CPoints; may_alias keeps that well defined
// for the optimizer.
class __attribute__((__may_alias__)) CPoint : public tagPOINT
{
public:
    CPoint()
    {
        x = 0;
        y = 0;
    }
    CPoint(int initX, int initY)
    {
        x = initX;
        y = initY;
    }
    CPoint(POINT initPt)
    {
        x = initPt.x;
        y = initPt.y;
    }
    CPoint(SIZE initSize)
    {
        x = initSize.cx;
        y = initSize.cy;
    }
    // Signed coordinates packed as in a mouse message's lParam.
    CPoint(LPARAM dwPoint)
    {
        // The cast through short keeps the sign, which matters on a monitor left of or above the
        // primary one. For example 0xFFFE0005 gives x = 5 and y = -2.
        x = static_cast<short>(LOWORD(static_cast<DWORD>(dwPoint)));
        y = static_cast<short>(HIWORD(static_cast<DWORD>(dwPoint)));
    }

    void Offset(int xOffset, int yOffset)
    {
        x += xOffset;
        y += yOffset;
    }
    void Offset(POINT point)
    {
        x += point.x;
        y += point.y;
    }
    void Offset(SIZE size)
    {
        x += size.cx;
        y += size.cy;
    }
    void SetPoint(int X, int Y)
    {
        x = X;
        y = Y;
    }

    bool operator==(POINT point) const { return x == point.x && y == point.y; }
    bool operator!=(POINT point) const { return !(*this == point); }
    void operator+=(SIZE size)
    {
        x += size.cx;
        y += size.cy;
    }
    void operator-=(SIZE size)
    {
        x -= size.cx;
        y -= size.cy;
    }
    void operator+=(POINT point)
    {
        x += point.x;
        y += point.y;
    }
    void operator-=(POINT point)
    {
        x -= point.x;
        y -= point.y;
    }

    CPoint operator+(SIZE size) const { return CPoint(x + size.cx, y + size.cy); }
    CPoint operator-(SIZE size) const { return CPoint(x - size.cx, y - size.cy); }
    CPoint operator-() const { return CPoint(-x, -y); }
    CPoint operator+(POINT point) const { return CPoint(x + point.x, y + point.y); }
    inline CSize operator-(POINT point) const;
    inline CRect operator+(const RECT* lpRect) const;
    inline CRect operator-(const RECT* lpRect) const;
};

class CSize : public tagSIZE
{
public:
    CSize()
    {
        cx = 0;
        cy = 0;
    }
    CSize(int initCX, int initCY)
    {
        cx = initCX;
        cy = initCY;
    }
    CSize(SIZE initSize)
    {
        cx = initSize.cx;
        cy = initSize.cy;
    }
    CSize(POINT initPt)
    {
        cx = initPt.x;
        cy = initPt.y;
    }
    CSize(DWORD dwSize)
    {
        // Each half is sign-extended, so 0x0003FFFF gives cx = -1 and cy = 3.
        cx = static_cast<short>(LOWORD(dwSize));
        cy = static_cast<short>(HIWORD(dwSize));
    }

    bool operator==(SIZE size) const { return cx == size.cx && cy == size.cy; }
    bool operator!=(SIZE size) const { return !(*this == size); }
    void operator+=(SIZE size)
    {
        cx += size.cx;
        cy += size.cy;
    }
    void operator-=(SIZE size)
    {
        cx -= size.cx;
        cy -= size.cy;
    }
    void SetSize(int CX, int CY)
    {
        cx = CX;
        cy = CY;
    }

    CSize operator+(SIZE size) const { return CSize(cx + size.cx, cy + size.cy); }
    CSize operator-(SIZE size) const { return CSize(cx - size.cx, cy - size.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
    CPoint operator+(POINT point) const { return CPoint(cx + point.x, cy + point.y); }
    CPoint operator-(POINT point) const { return CPoint(cx - point.x, cy - point.y); }
    inline CRect operator+(const RECT* lpRect) const;
    inline CRect operator-(const RECT* lpRect) const;
};

class CRect : public tagRECT
{
public:
    CRect() { left = top = right = bottom = 0; }
    CRect(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    CRect(const RECT& srcRect) { CopyRect(&srcRect); }
    CRect(LPCRECT lpSrcRect) { CopyRect(lpSrcRect); }
    CRect(POINT point, SIZE size)
    {
        left = point.x;
        top = point.y;
        // right and bottom lie just past the area: point (10, 20) with size (30, 40) gives (10,
        // 20, 40, 60), so Width() returns 30 again.
        right = point.x + size.cx;
        bottom = point.y + size.cy;
    }
    // Corners are stored as passed. If they are swapped, Width() or Height() is negative and
    // IsRectEmpty() is true until NormalizeRect is called.
    CRect(POINT topLeft, POINT bottomRight)
    {
        left = topLeft.x;
        top = topLeft.y;
        right = bottomRight.x;
        bottom = bottomRight.y;
    }

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(right - left, bottom - top); }
    // Relies on RECT holding left, top, right and bottom as consecutive LONGs, the layout of two
    // POINTs. The result is a live reference, so writing its x or y changes left or top here.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(this); }
    // Steps over one CPoint to reach right and bottom, which holds as long as CPoint has no fields
    // or virtual functions of its own.
    CPoint& BottomRight() { return *(reinterpret_cast<CPoint*>(this) + 1); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(this); }
    const CPoint& BottomRight() const { return *(reinterpret_cast<const CPoint*>(this) + 1); }
    // Integer division drops the fraction toward zero: 0 and 5 give 2, -5 and 0 give -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    void SwapLeftRight()
    {
        LONG t = left;
        left = right;
        right = t;
    }
    static void SwapLeftRight(LPRECT lpRect)
    {
        LONG t = lpRect->left;
        lpRect->left = lpRect->right;
        lpRect->right = t;
    }

    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    // Empty: no area (width or height <= 0). Null: all four coordinates 0.
    BOOL IsRectEmpty() const { return left >= right || top >= bottom; }
    // A rectangle such as (5, 5, 5, 5) is empty but not null.
    BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
    // Inside when left <= x < right and top <= y < bottom.
    BOOL PtInRect(POINT point) const
    {
        // Leaving out the right and bottom edges means two rectangles that share an edge do not
        // both claim a point on it.
        return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
    }

    void SetRect(int x1, int y1, int x2, int y2)
    {
        left = x1;
        top = y1;
        right = x2;
        bottom = y2;
    }
    void SetRect(POINT topLeft, POINT bottomRight)
    {
        SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    void SetRectEmpty() { left = top = right = bottom = 0; }
    void CopyRect(LPCRECT lpSrcRect)
    {
        left = lpSrcRect->left;
        top = lpSrcRect->top;
        right = lpSrcRect->right;
        bottom = lpSrcRect->bottom;
    }
    BOOL EqualRect(LPCRECT lpRect) const
    {
        return left == lpRect->left && top == lpRect->top && right == lpRect->right &&
               bottom == lpRect->bottom;
    }

    void InflateRect(int x, int y)
    {
        // Both sides move, so the width changes by 2 * x: 10..20 inflated by 3 becomes 7..23.
        // Negative amounts shrink, which DeflateRect uses.
        left -= x;
        top -= y;
        right += x;
        bottom += y;
    }
    void InflateRect(SIZE size) { InflateRect(size.cx, size.cy); }
    void InflateRect(LPCRECT lpRect)
    {
        // The four fields are distances for the matching sides, not a position: a left of 2 moves
        // this left edge outward by 2.
        left -= lpRect->left;
        top -= lpRect->top;
        right += lpRect->right;
        bottom += lpRect->bottom;
    }
    void InflateRect(int l, int t, int r, int b)
    {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    // Nothing stops the sides from crossing: a width of 10 deflated by 6 becomes -2, which
    // IsRectEmpty reports as empty.
    void DeflateRect(int x, int y) { InflateRect(-x, -y); }
    void DeflateRect(SIZE size) { InflateRect(-size.cx, -size.cy); }
    void DeflateRect(LPCRECT lpRect)
    {
        left += lpRect->left;
        top += lpRect->top;
        right -= lpRect->right;
        bottom -= lpRect->bottom;
    }
    void DeflateRect(int l, int t, int r, int b)
    {
        left += l;
        top += t;
        right -= r;
        bottom -= b;
    }

    void OffsetRect(int x, int y)
    {
        left += x;
        right += x;
        top += y;
        bottom += y;
    }
    void OffsetRect(SIZE size) { OffsetRect(size.cx, size.cy); }
    void OffsetRect(POINT point) { OffsetRect(point.x, point.y); }
    void MoveToY(int y)
    {
        // bottom has to be set first, because Height() still needs the old top. With top 10,
        // bottom 30 and y = 50, bottom becomes 70 and then top 50.
        bottom = Height() + y;
        top = y;
    }
    void MoveToX(int x)
    {
        // Same order as in MoveToY: Width() reads left, so left changes last.
        right = Width() + x;
        left = x;
    }
    void MoveToXY(int x, int y)
    {
        MoveToX(x);
        MoveToY(y);
    }
    void MoveToXY(POINT point)
    {
        MoveToX(point.x);
        MoveToY(point.y);
    }
    void NormalizeRect()
    {
        if (left > right)
        {
            LONG t = left;
            left = right;
            right = t;
        }
        if (top > bottom)
        {
            LONG t = top;
            top = bottom;
            bottom = t;
        }
    }

    // The same results as the Win32 calls: an empty outcome is stored as all zeros and
    // reported as FALSE.
    BOOL IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2)
    {
        // The overlap runs from the larger left and top to the smaller right and bottom: 0..10 and
        // 5..20 give 5..10. It is built in a local because operator&= passes this rectangle as a
        // source too.
        CRect r(lpRect1->left > lpRect2->left ? lpRect1->left : lpRect2->left,
                lpRect1->top > lpRect2->top ? lpRect1->top : lpRect2->top,
                lpRect1->right < lpRect2->right ? lpRect1->right : lpRect2->right,
                lpRect1->bottom < lpRect2->bottom ? lpRect1->bottom : lpRect2->bottom);
        // Rectangles that just touch, such as 0..10 and 10..20, give 10..10 and count as having no
        // overlap.
        if (CRect(lpRect1).IsRectEmpty() || CRect(lpRect2).IsRectEmpty() || r.IsRectEmpty())
        {
            SetRectEmpty();
            return FALSE;
        }
        *this = r;
        return TRUE;
    }
    BOOL UnionRect(LPCRECT lpRect1, LPCRECT lpRect2)
    {
        // Copies are taken first, since operator|= passes this rectangle as a source as well as
        // the destination.
        CRect a(lpRect1), b(lpRect2);
        // An empty source is left out rather than merged, otherwise an all-zero rectangle would
        // stretch the result to the origin.
        if (a.IsRectEmpty())
        {
            if (b.IsRectEmpty())
            {
                SetRectEmpty();
                return FALSE;
            }
            *this = b;
            return TRUE;
        }
        if (b.IsRectEmpty())
        {
            *this = a;
            return TRUE;
        }
        SetRect(a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom);
        return TRUE;
    }
    // The part of lpRectSrc1 outside lpRectSrc2, when that part is a rectangle (lpRectSrc2
    // covers a full side); otherwise lpRectSrc1 unchanged. FALSE when the result is empty.
    BOOL SubtractRect(LPCRECT lpRectSrc1, LPCRECT lpRectSrc2)
    {
        // Changes go to a copy and reach this rectangle at the end, so either source pointer may
        // refer to it.
        CRect r(lpRectSrc1);
        if (r.IsRectEmpty())
        {
            SetRectEmpty();
            return FALSE;
        }
        CRect cut;
        if (cut.IntersectRect(lpRectSrc1, lpRectSrc2))
        {
            if (cut.EqualRect(r))
            {
                SetRectEmpty();
                return FALSE;
            }
            // The overlap has full height, so a strip at the left or right can be cut off: 0..100
            // minus 0..30 leaves 30..100. An overlap in the middle, such as 40..60, would leave
            // two pieces, so r stays whole.
            if (cut.top == r.top && cut.bottom == r.bottom)
            {
                if (cut.left == r.left)
                    r.left = cut.right;
                else if (cut.right == r.right)
                    r.right = cut.left;
            }
            else if (cut.left == r.left && cut.right == r.right)
            {
                // The same for an overlap of full width, trimming the top or bottom. When neither
                // full-side test holds, as with a corner overlap, the remainder is not a rectangle
                // and r is unchanged.
                if (cut.top == r.top)
                    r.top = cut.bottom;
                else if (cut.bottom == r.bottom)
                    r.bottom = cut.top;
            }
        }
        *this = r;
        return TRUE;
    }

    void operator=(const RECT& srcRect) { CopyRect(&srcRect); }
    bool operator==(const RECT& rect) const { return EqualRect(&rect) != FALSE; }
    bool operator!=(const RECT& rect) const { return !EqualRect(&rect); }
    void operator+=(POINT point) { OffsetRect(point.x, point.y); }
    void operator+=(SIZE size) { OffsetRect(size.cx, size.cy); }
    void operator+=(LPCRECT lpRect) { InflateRect(lpRect); }
    void operator-=(POINT point) { OffsetRect(-point.x, -point.y); }
    void operator-=(SIZE size) { OffsetRect(-size.cx, -size.cy); }
    void operator-=(LPCRECT lpRect) { DeflateRect(lpRect); }
    void operator&=(const RECT& rect) { IntersectRect(this, &rect); }
    void operator|=(const RECT& rect) { UnionRect(this, &rect); }

    CRect operator+(POINT pt) const
    {
        CRect r(*this);
        r.OffsetRect(pt.x, pt.y);
        return r;
    }
    CRect operator-(POINT pt) const
    {
        CRect r(*this);
        r.OffsetRect(-pt.x, -pt.y);
        return r;
    }
    CRect operator+(SIZE size) const
    {
        CRect r(*this);
        r.OffsetRect(size.cx, size.cy);
        return r;
    }
    CRect operator-(SIZE size) const
    {
        CRect r(*this);
        r.OffsetRect(-size.cx, -size.cy);
        return r;
    }
    CRect operator+(LPCRECT lpRect) const
    {
        CRect r(*this);
        r.InflateRect(lpRect);
        return r;
    }
    CRect operator-(LPCRECT lpRect) const
    {
        CRect r(*this);
        r.DeflateRect(lpRect);
        return r;
    }
    CRect operator&(const RECT& rect2) const
    {
        CRect r;
        r.IntersectRect(this, &rect2);
        return r;
    }
    CRect operator|(const RECT& rect2) const
    {
        CRect r;
        r.UnionRect(this, &rect2);
        return r;
    }

    CRect MulDiv(int nMultiplier, int nDivisor) const
    {
        // Win32 MulDiv multiplies in 64 bits and rounds to the nearest integer, so 5 * 3 / 2 gives
        // 8, not 7. It returns -1 for a zero divisor, which would then land in all four fields.
        // The leading :: is needed because this member hides the global function.
        return CRect(::MulDiv(left, nMultiplier, nDivisor), ::MulDiv(top, nMultiplier, nDivisor),
                     ::MulDiv(right, nMultiplier, nDivisor),
                     ::MulDiv(bottom, nMultiplier, nDivisor));
    }
};

inline CSize CPoint::operator-(POINT point) const
{
    return CSize(x - point.x, y - point.y);
}
inline CRect CPoint::operator+(const RECT* lpRect) const
{
    CRect r(lpRect);
    r.OffsetRect(x, y);
    return r;
}
inline CRect CPoint::operator-(const RECT* lpRect) const
{
    // The rectangle is copied and then moved by the negated point, so (5, 5) minus (10, 10, 20,
    // 20) gives (5, 5, 15, 15).
    CRect r(lpRect);
    r.OffsetRect(-x, -y);
    return r;
}
inline CRect CSize::operator+(const RECT* lpRect) const
{
    CRect r(lpRect);
    r.OffsetRect(cx, cy);
    return r;
}
inline CRect CSize::operator-(const RECT* lpRect) const
{
    // As with CPoint, a positive size shifts the copy left and up; its width and height stay the
    // same.
    CRect r(lpRect);
    r.OffsetRect(-cx, -cy);
    return r;
}

#endif
