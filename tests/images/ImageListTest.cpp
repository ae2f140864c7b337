// Memory image list: growth, removal, drawing looks and loading a system image list.
#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "core/image/HMMemImageList.h"

using namespace fx;

namespace
{

CHMMemBitmap* Cell(WORD v)
{
    CHMMemBitmap* b = new CHMMemBitmap;
    b->Create(4, 3);
    FillMem(*b, v);
    return b;
}

int AddCell(CHMMemImageList& l, WORD v)
{
    CHMMemBitmap* b = Cell(v);
    int i = l.AddMemBitmap(b, TRUE, RGB(1, 2, 3)); // a key no cell has
    delete b;
    return i;
}

// The RGB565 value of pixel (x, y) of cell i, drawn plainly; 0xFFFF when the cell is not drawn.
WORD Drawn(CHMMemImageList& l, int i, int x, int y)
{
    Surface s(l.GetImageWidth(), l.GetImageHeight());
    if (!l.DrawImage(s.dc, i, 0, 0, 0))
        return 0xFFFF;
    uint32_t c = s.At(x, y);
    return ColorRefTo565(RGB(c >> 16, (c >> 8) & 0xFF, c & 0xFF));
}

} // namespace

TEST(ImageList, GrowsAndRemovesCells)
{
    CHMMemImageList l;
    ASSERT_TRUE(l.Create(4, 3, 0, 10));
    EXPECT_EQ(0xFFFF, Drawn(l, 0, 0, 0)); // no strip yet
    EXPECT_EQ(0, AddCell(l, 100));
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(i, AddCell(l, (WORD)(100 + i)));
    EXPECT_EQ(10, AddCell(l, 110)); // the eleventh grows the strip and keeps the first ten
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(100 + i, Drawn(l, i, 1, 1)) << i;
    // Cleared, the list has no grow step: an add makes no strip.
    l.Clear();
    EXPECT_EQ(-1, AddCell(l, 120));
    EXPECT_EQ(0, l.GetImageCount());

    CHMMemImageList five;
    five.Create(4, 3, 5, 1);
    for (int i = 0; i < 5; ++i)
        AddCell(five, (WORD)(200 + i));
    EXPECT_TRUE(five.Remove(0));
    EXPECT_EQ(4, five.GetImageCount());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(201 + i, Drawn(five, i, 3, 2));
    EXPECT_FALSE(five.Remove(4));
    EXPECT_FALSE(five.Remove(-1));

    CHMMemBitmap narrow;
    narrow.Create(3, 3);
    CHMMemImageList s;
    EXPECT_FALSE(s.CreateFromStrip(4, &narrow));
    EXPECT_FALSE(s.Create(0, 3, 1, 1));
    CHMMemBitmap strip;
    strip.Create(9, 3);
    FillMem(strip, 7);
    ASSERT_TRUE(s.CreateFromStrip(4, &strip));
    EXPECT_EQ(2, s.GetImageCount());
    HBITMAP cell = s.GetBitmap(1);
    EXPECT_NE(nullptr, cell);
    DeleteObject(cell);
    EXPECT_EQ(nullptr, s.GetBitmap(2));
}

TEST(ImageList, DrawLooks)
{
    CHMMemImageList l;
    l.Create(4, 3, 2, 2);
    l.SetHighlightColor(RGB(0, 0, 255));
    WORD body = P565(31, 0, 0);
    AddCell(l, body);
    // style 4 on an opaque list: the cell at 50/256 over the highlight colour
    Surface s(10, 10);
    EXPECT_TRUE(l.DrawImage(s.dc, 0, 0, 0, 4));
    CHMMemBitmap want; // two pixels wide: the pair form, as inside the cell
    want.Create(2, 1);
    FillMem(want, ColorRefTo565(RGB(0, 0, 255)));
    CHMMemBitmap px;
    px.Create(2, 1);
    FillMem(px, body);
    want.Blend(&px, NULL, 0, 0, 50);
    EXPECT_EQ(Rgb(Rgb565ToColorRef(want.GetPixel565(0, 0))), s.At(1, 1));
    EXPECT_TRUE(l.DrawImage(s.dc, 0, 5, 5, 0));
    EXPECT_EQ(0xFF0000u, s.At(6, 6));
    EXPECT_FALSE(l.DrawImage(s.dc, 1, 0, 0, 0));

    // style 1 | 4: the cell's key (the teal corner) stays out; the rest is tinted (220)
    CHMMemImageList k;
    k.Create(4, 3, 1, 1);
    k.SetHighlightColor(RGB(0, 0, 255));
    CHMMemBitmap* c = Cell(body);
    c->FillRect(0, 0, 1, 1, ColorRefTo565(0x808000));
    k.AddMemBitmap(c, TRUE, RGB(1, 2, 3));
    delete c;
    Surface t(10, 10, 0x010101);
    EXPECT_TRUE(k.DrawImage(t.dc, 0, 0, 0, 1 | 4));
    EXPECT_EQ(0x010101u, t.At(0, 0));
    CHMMemBitmap tint;
    tint.Create(1, 1);
    FillMem(tint, body);
    tint.Tint(RGB(0, 0, 255), NULL, 220, FALSE);
    EXPECT_EQ(Rgb(Rgb565ToColorRef(tint.GetPixel565(0, 0))), t.At(3, 2));
}

TEST(ImageList, LoadsASystemImageList)
{
    HIMAGELIST sys = ImageList_Create(4, 3, ILC_COLOR24 | ILC_MASK, 2, 2);
    ASSERT_NE(nullptr, sys);
    for (int i = 0; i < 3; ++i)
    {
        Surface b(4, 3, i == 0 ? 0xFF0000 : i == 1 ? 0x00FF00 : 0x0000FF);
        SelectObject(b.dc, b.old);
        ImageList_AddMasked(sys, b.bmp, RGB(1, 1, 1));
        b.old = SelectObject(b.dc, b.bmp);
    }
    CHMMemImageList l;
    ASSERT_TRUE(l.LoadFromImageList(sys));
    EXPECT_EQ(3, l.GetImageCount());
    EXPECT_EQ(4, l.GetImageWidth());
    EXPECT_EQ(ColorRefTo565(RGB(0, 255, 0)), Drawn(l, 1, 2, 1));
    HBITMAP one = GetImageListBitmap(sys, 2);
    EXPECT_NE(nullptr, one);
    DeleteObject(one);
    ImageList_Destroy(sys);
    l.Clear();
    EXPECT_EQ(0, l.GetImageCount());
    EXPECT_FALSE(l.LoadFromImageList((HIMAGELIST)NULL));
}
