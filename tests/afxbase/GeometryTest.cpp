// CPoint, CSize and CRect; set operations checked against the Win32 rectangle calls.
#include "AfxTestUtil.h"

#include <gtest/gtest.h>

namespace
{

// Checks rectangle, point and size arithmetic against two kinds of reference. Intersection, union
// and subtraction run over a table of rectangle pairs, and both their success flag and their
// rectangle must equal what the Win32 calls give for the same input. The remaining tests compare
// with literal results, which also pin a few set operations independently of the system. In a pair
// the order matters for subtraction, which takes the second rectangle away from the first.
struct PairCase
{
    CRect a;
    CRect b;
};

// Overlapping, nested, touching, disjoint, empty, inverted and full-side cuts.
const PairCase kPairs[] = {
    {CRect(0, 0, 10, 10), CRect(5, 5, 15, 15)},  {CRect(0, 0, 10, 10), CRect(2, 2, 4, 4)},
    {CRect(0, 0, 10, 10), CRect(10, 0, 20, 10)}, {CRect(0, 0, 10, 10), CRect(20, 20, 30, 30)},
    {CRect(0, 0, 0, 10), CRect(0, 0, 5, 5)},     {CRect(0, 0, 10, 10), CRect(3, 3, 3, 8)},
    {CRect(10, 10, 0, 0), CRect(0, 0, 5, 5)},    {CRect(0, 0, 10, 10), CRect(-5, -5, 4, 20)},
    {CRect(0, 0, 10, 10), CRect(-5, 6, 20, 20)}, {CRect(0, 0, 10, 10), CRect(-1, -1, 11, 11)},
    {CRect(0, 0, 10, 10), CRect(0, 0, 10, 10)},  {CRect(0, 0, 0, 0), CRect(0, 0, 0, 0)},
};

TEST(CRect, SetOperationsMatchWin32)
{
    for (const PairCase& c : kPairs)
    {
        SCOPED_TRACE(testing::PrintToString(c.a) + " " + testing::PrintToString(c.b));
        RECT expected;
        // Starts with values that no pair produces, so a call that fails without writing its
        // result is noticed.
        CRect got(99, 99, 99, 99);

        BOOL bExpected = ::IntersectRect(&expected, &c.a, &c.b);
        // Both sides are reduced to true or false, since a BOOL may be any nonzero value.
        EXPECT_EQ(bExpected != FALSE, got.IntersectRect(c.a, c.b) != FALSE);
        EXPECT_EQ(CRect(expected), got);
        // The operator form must give the same rectangle as the member function.
        EXPECT_EQ(CRect(expected), c.a & c.b);

        bExpected = ::UnionRect(&expected, &c.a, &c.b);
        EXPECT_EQ(bExpected != FALSE, got.UnionRect(c.a, c.b) != FALSE);
        EXPECT_EQ(CRect(expected), got);
        EXPECT_EQ(CRect(expected), c.a | c.b);

        bExpected = ::SubtractRect(&expected, &c.a, &c.b);
        EXPECT_EQ(bExpected != FALSE, got.SubtractRect(c.a, c.b) != FALSE);
        EXPECT_EQ(CRect(expected), got);

        EXPECT_EQ(::IsRectEmpty(&c.a) != FALSE, c.a.IsRectEmpty() != FALSE);
    }
}

TEST(CRect, KnownResults)
{
    CRect r;
    EXPECT_TRUE(r.IntersectRect(CRect(0, 0, 10, 10), CRect(5, 5, 15, 15)));
    EXPECT_EQ(CRect(5, 5, 10, 10), r);
    // Right and bottom edges don't belong to a rectangle, so sharing the line x = 10 is no
    // overlap, and the result is reset to zeros.
    EXPECT_FALSE(r.IntersectRect(CRect(0, 0, 10, 10), CRect(10, 0, 20, 10))); // touching
    EXPECT_TRUE(r.IsRectNull());
    // The second rectangle spans the full height, from -5 to 20, so what is left is still one
    // rectangle, with its left side moved from 0 to 4.
    EXPECT_TRUE(r.SubtractRect(CRect(0, 0, 10, 10), CRect(-5, -5, 4, 20)));
    EXPECT_EQ(CRect(4, 0, 10, 10), r);
    EXPECT_TRUE(r.SubtractRect(CRect(0, 0, 10, 10), CRect(2, 2, 4, 4))); // a hole: unchanged
    EXPECT_EQ(CRect(0, 0, 10, 10), r);
    EXPECT_TRUE(r.UnionRect(CRect(0, 0, 0, 10), CRect(1, 2, 3, 4))); // empty input ignored
    EXPECT_EQ(CRect(1, 2, 3, 4), r);
}

TEST(CRect, MembersTable)
{
    struct Case
    {
        const char* name;
        // Takes the rectangle by value and returns the changed copy, so the row's start value
        // stays as written.
        CRect (*op)(CRect);
        CRect start;
        CRect expected;
    };
    const Case cases[] = {
        {"Inflate xy",
         [](CRect r)
         {
             // The amounts apply to both opposite sides: left 10 - 2 = 8 and right 20 + 2 = 22,
             // top 7 and bottom 23.
             r.InflateRect(2, 3);
             return r;
         },
         CRect(10, 10, 20, 20), CRect(8, 7, 22, 23)},
        {"Inflate sides",
         [](CRect r)
         {
             // Left, top, right and bottom amounts, each pushing its own side outward: 10 - 1, 10
             // - 2, 20 + 3, 20 + 4.
             r.InflateRect(1, 2, 3, 4);
             return r;
         },
         CRect(10, 10, 20, 20), CRect(9, 8, 23, 24)},
        {"Inflate by rect",
         [](CRect r)
         {
             // The argument isn't a place but four margins, with the same result as the
             // four-number form.
             r.InflateRect(CRect(1, 2, 3, 4));
             return r;
         },
         CRect(10, 10, 20, 20), CRect(9, 8, 23, 24)},
        {"Deflate size",
         [](CRect r)
         {
             r.DeflateRect(CSize(2, 3));
             return r;
         },
         CRect(10, 10, 20, 20), CRect(12, 13, 18, 17)},
        {"Deflate sides",
         [](CRect r)
         {
             // The sides move inward: 10 + 1, 10 + 2, 20 - 3, 20 - 4.
             r.DeflateRect(1, 2, 3, 4);
             return r;
         },
         CRect(10, 10, 20, 20), CRect(11, 12, 17, 16)},
        {"Offset",
         [](CRect r)
         {
             r.OffsetRect(-5, 7);
             return r;
         },
         CRect(10, 10, 20, 20), CRect(5, 17, 15, 27)},
        {"Offset point",
         [](CRect r)
         {
             r.OffsetRect(CPoint(1, 1));
             return r;
         },
         CRect(0, 0, 1, 1), CRect(1, 1, 2, 2)},
        {"Normalize",
         [](CRect r)
         {
             // Swaps left with right and top with bottom where they are reversed; here both pairs
             // are.
             r.NormalizeRect();
             return r;
         },
         CRect(20, 30, 10, 5), CRect(10, 5, 20, 30)},
        {"MoveToXY",
         [](CRect r)
         {
             // Moves the top-left corner and keeps the 10 by 20 size, hence 110 and 220.
             r.MoveToXY(100, 200);
             return r;
         },
         CRect(10, 10, 20, 30), CRect(100, 200, 110, 220)},
        {"SetRect points",
         [](CRect r)
         {
             r.SetRect(CPoint(1, 2), CPoint(3, 4));
             return r;
         },
         CRect(), CRect(1, 2, 3, 4)},
        {"SetRectEmpty",
         [](CRect r)
         {
             r.SetRectEmpty();
             return r;
         },
         CRect(1, 2, 3, 4), CRect()},
        {"TopLeft ref",
         [](CRect r)
         {
             // The corner is returned by reference, so assigning to it changes the rectangle
             // itself. The other corner stays, and the size grows from 4 by 4 to 9 by 8.
             r.TopLeft() = CPoint(0, 1);
             return r;
         },
         CRect(5, 5, 9, 9), CRect(0, 1, 9, 9)},
        {"BottomRight ref",
         [](CRect r)
         {
             r.BottomRight().Offset(1, 1);
             return r;
         },
         CRect(5, 5, 9, 9), CRect(5, 5, 10, 10)},
        {"+= point",
         [](CRect r)
         {
             // A point shifts the rectangle, unlike the rectangle operand further down.
             r += CPoint(1, 2);
             return r;
         },
         CRect(0, 0, 1, 1), CRect(1, 2, 2, 3)},
        {"-= size",
         [](CRect r)
         {
             r -= CSize(1, 2);
             return r;
         },
         CRect(0, 0, 1, 1), CRect(-1, -2, 0, -1)},
        {"+= rect inflates",
         [](CRect r)
         {
             // A rectangle operand is read as four margins: 5 - 1 = 4 on the near sides and 6 + 1
             // = 7 on the far ones.
             r += CRect(1, 1, 1, 1);
             return r;
         },
         CRect(5, 5, 6, 6), CRect(4, 4, 7, 7)},
        {"-= rect deflates",
         [](CRect r)
         {
             r -= CRect(1, 1, 1, 1);
             return r;
         },
         CRect(4, 4, 7, 7), CRect(5, 5, 6, 6)},
        {"&=",
         [](CRect r)
         {
             r &= CRect(5, 5, 50, 50);
             return r;
         },
         CRect(0, 0, 10, 10), CRect(5, 5, 10, 10)},
        {"|=",
         [](CRect r)
         {
             // Gives the bounding box, so it also covers area that neither rectangle holds.
             r |= CRect(5, 5, 50, 50);
             return r;
         },
         CRect(0, 0, 10, 10), CRect(0, 0, 50, 50)},
        {"+ point", [](CRect r) { return r + CPoint(3, 3); }, CRect(0, 0, 1, 1), CRect(3, 3, 4, 4)},
        {"- size", [](CRect r) { return r - CSize(3, 3); }, CRect(0, 0, 1, 1),
         CRect(-3, -3, -2, -2)},
        {"MulDiv", [](CRect r) { return r.MulDiv(3, 2); }, CRect(2, 4, 6, 8), CRect(3, 6, 9, 12)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, c.op(c.start));
    }
}

TEST(CRect, QueriesAndConversions)
{
    const CRect r(10, 20, 30, 60);
    EXPECT_EQ(20, r.Width());
    EXPECT_EQ(40, r.Height());
    EXPECT_EQ(CSize(20, 40), r.Size());
    // The midpoint of each axis: (10 + 30) / 2 = 20 and (20 + 60) / 2 = 40.
    EXPECT_EQ(CPoint(20, 40), r.CenterPoint());
    EXPECT_EQ(CPoint(10, 20), r.TopLeft());
    EXPECT_EQ(CPoint(30, 60), r.BottomRight());

    struct PtCase
    {
        CPoint pt;
        bool inside;
    };
    // The left and top edges are inside, the right and bottom ones outside: (29, 59) is the last
    // point in, and x = 30 or y = 60 is out.
    const PtCase points[] = {{CPoint(10, 20), true},  {CPoint(29, 59), true},
                             {CPoint(30, 40), false}, {CPoint(20, 60), false},
                             {CPoint(9, 40), false},  {CPoint(20, 19), false}};
    for (const PtCase& p : points)
    {
        EXPECT_EQ(p.inside, r.PtInRect(p.pt) != FALSE) << p.pt.x << "," << p.pt.y;
        // Holds the member to the system's own answer as well as to the table.
        EXPECT_EQ(::PtInRect(r, p.pt) != FALSE, r.PtInRect(p.pt) != FALSE);
    }

    EXPECT_TRUE(CRect(5, 5, 5, 9).IsRectEmpty());
    // Empty means no width or no height; null needs all four coordinates to be zero.
    EXPECT_FALSE(CRect(5, 5, 5, 9).IsRectNull());
    // An inverted rectangle, with its right side left of its left side, counts as empty too.
    EXPECT_TRUE(CRect(3, 3, 1, 9).IsRectEmpty());
    EXPECT_TRUE(r != CRect(10, 20, 30, 61));

    RECT raw = {1, 2, 3, 4};
    CRect fromRaw(raw);
    // The pointer refers to the object's own coordinates, so it is usable only while fromRaw
    // lives.
    LPCRECT pc = fromRaw;
    EXPECT_EQ(3, pc->right);
    CRect copy(&raw);
    EXPECT_TRUE(copy.EqualRect(&raw));
    // Built from corner and size: right is 1 + 3 and bottom is 2 + 4.
    EXPECT_EQ(CRect(1, 2, 4, 6), CRect(CPoint(1, 2), CSize(3, 4)));
}

TEST(CPointCSize, Arithmetic)
{
    CPoint p(3, 4);
    EXPECT_EQ(CPoint(4, 6), p + CSize(1, 2));
    EXPECT_EQ(CPoint(2, 2), p - CSize(1, 2));
    // The difference of two points is a size, while a point minus a size, as above, is again a
    // point.
    EXPECT_EQ(CSize(2, 2), p - CPoint(1, 2));
    EXPECT_EQ(CPoint(-3, -4), -p);
    EXPECT_EQ(CPoint(4, 5), p + CPoint(1, 1));
    // Adding a rectangle to a point gives the rectangle shifted by that point: 1 + 3, 2 + 4, 2 +
    // 3, 3 + 4.
    EXPECT_EQ(CRect(4, 6, 5, 7), p + CRect(1, 2, 2, 3));
    p += CSize(1, 1);
    // From (3, 4) the point went to (4, 5) and now drops to (2, 3).
    p -= CPoint(2, 2);
    EXPECT_EQ(CPoint(2, 3), p);
    EXPECT_TRUE(p != CPoint(3, 2));

    // Mouse-message coordinates are signed 16-bit values.
    EXPECT_EQ(CPoint(-2, 300), CPoint(MAKELPARAM(-2, 300)));
    // The low word is the width and the high word the height. The packed -1 must be sign-extended,
    // or it would come back as 65535.
    EXPECT_EQ(CSize(5, -1), CSize(MAKELONG(5, -1)));

    CSize s(10, 20);
    EXPECT_EQ(CSize(11, 22), s + CSize(1, 2));
    EXPECT_EQ(CSize(-10, -20), -s);
    EXPECT_EQ(CPoint(11, 21), s + CPoint(1, 1));
    s -= CSize(10, 20);
    EXPECT_EQ(CSize(0, 0), s);
}

} // namespace
