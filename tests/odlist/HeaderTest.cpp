// The owner-draw header on its own, driven and probed on the screen: column images from its
// image list and bitmaps placed by the column's alignment, owner-drawn columns, its own column
// drag with the floating copy (or without it when the parent answers HDN_BEGINDRAG), and a
// divider drag kept within what the columns right of it can take.
#include <gtest/gtest.h>

#include <vector>

#include "ListFixture.h"
#include "OdTestSupport.h"
#include "odctrl/list/ODHeaderCtrl.h"

using namespace odtest;

namespace
{
const COLORREF kImageColour = RGB(200, 30, 30);
const COLORREF kBitmapColour = RGB(30, 160, 40);
const COLORREF kOwnerColour = RGB(20, 40, 220);

// A header whose owner-drawn columns are filled with one colour.
class CPaintingHeader : public CODHeaderCtrl
{
public:
    int ownerDrawn = 0;
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        ++ownerDrawn;
        HBRUSH brush = ::CreateSolidBrush(kOwnerColour);
        ::FillRect(dis->hDC, &dis->rcItem, brush);
        ::DeleteObject(brush);
    }
    using CODHeaderCtrl::DrawItem;
};

// The header's parent: answers HDN_BEGINDRAG as told and counts the drag notifications.
class CHeaderHost : public CHostWnd
{
public:
    LRESULT beginDragAnswer = 0;
    int beginDrags = 0, endDrags = 0;
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override
    {
        NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
        *pResult = 0;
        if (hdr->code == HDN_BEGINDRAG)
        {
            ++beginDrags;
            *pResult = beginDragAnswer;
        }
        else if (hdr->code == HDN_ENDDRAG)
            ++endDrags;
        return TRUE;
    }
};

struct HeaderFixture : public ::testing::Test
{
    CHeaderHost host;
    CPaintingHeader header;
    HIMAGELIST images = NULL;

    void SetUp() override
    {
        InitSkin(0);
        ASSERT_TRUE(host.CreateHost(520, 120));
        host.SetWindowPos(NULL, 1270 - 520, 1014 - 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        RECT r = {0, 0, 500, 26};
        ASSERT_TRUE(header.Create(WS_VISIBLE | HDS_BUTTONS | HDS_DRAGDROP, r, &host, 77));
        // Twenty-pixel images in one solid colour: the size comes from image 0.
        images = ImageList_Create(20, 14, ILC_COLOR24, 1, 0);
        HBITMAP bmp = odlist::SolidBitmap(20, 14, kImageColour);
        ImageList_Add(images, bmp, NULL);
        ::DeleteObject(bmp);
        header.SendMessage(HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    }
    void TearDown() override
    {
        if (header.m_hWnd)
            header.DestroyWindow();
        if (host.m_hWnd)
            host.DestroyWindow();
        if (images)
            ImageList_Destroy(images);
        Pump();
    }
    // A column of width 120 with text, image 0 and, when bitmap is set, a 12 x 12 bitmap.
    int Add(int fmt, HBITMAP bitmap = NULL, const char* text = "")
    {
        HDITEMA item = {};
        // (The system header turns HDF_IMAGE on for any item given an image.)
        item.mask = HDI_FORMAT | HDI_WIDTH | HDI_TEXT | ((fmt & HDF_IMAGE) ? HDI_IMAGE : 0) |
                    (bitmap ? HDI_BITMAP : 0);
        item.fmt = fmt;
        item.cxy = 120;
        item.pszText = const_cast<char*>(text);
        item.iImage = 0;
        item.hbm = bitmap;
        return header.InsertItem(header.GetItemCount(), &item);
    }
    // The columns of the first colour's pixels on the header's middle line, within a column.
    std::vector<int> ColumnsOf(int index, COLORREF colour)
    {
        header.Invalidate(TRUE);
        header.UpdateWindow();
        Pump();
        RECT r;
        header.GetItemRect(index, &r);
        std::vector<int> xs;
        for (int x = r.left; x < r.right; ++x)
            if (Near(ScreenPixel(&header, x, (r.top + r.bottom) / 2), colour, 20))
                xs.push_back(x - r.left);
        return xs;
    }
};

// A change of the system colours, forwarded to the header as its parent does, brings its plain
// background to the new button face colour; until then it keeps the one it had.
TEST_F(HeaderFixture, SystemColourChangeRepaintsThePlainBackground)
{
    header.SetBkImage(FALSE, NULL, 2, TRUE);
    Add(HDF_LEFT);
    const int face = COLOR_BTNFACE;
    const COLORREF old = ::GetSysColor(face), changed = RGB(200, 40, 30);
    struct Restore
    {
        int index;
        COLORREF colour;
        ~Restore() { ::SetSysColors(1, &index, &colour); }
    } restore = {face, old};
    auto background = [&]()
    {
        header.Invalidate(TRUE);
        header.UpdateWindow();
        PumpFor(30);
        return ScreenPixel(&header, 400, 13); // right of the only column
    };
    EXPECT_TRUE(Near(background(), old, 4)) << std::hex << background();
    ASSERT_TRUE(::SetSysColors(1, &face, &changed));
    PumpFor(30);
    EXPECT_TRUE(Near(background(), old, 4)) << std::hex << background();
    header.PostMessage(WM_SYSCOLORCHANGE);
    PumpFor(30);
    EXPECT_TRUE(Near(background(), changed, 4)) << std::hex << background();
}

TEST_F(HeaderFixture, ImagesAndBitmapsArePlacedByTheColumnsAlignment)
{
    EXPECT_EQ(20, header.GetImageSize().cx);
    EXPECT_EQ(14, header.GetImageSize().cy);
    const int sp = header.GetSpacing();
    const int none = -1, atRightEnd = 120 - sp - 12; // the bitmap ends at the inner right edge
    struct Case
    {
        const char* name;
        int fmt;
        bool bitmap;
        int imageLeft;  // first image column in the item, -1 none
        int bitmapLeft; // first bitmap column in the item, -1 none
    } cases[] = {
        {"left: image at the left", HDF_LEFT | HDF_IMAGE, false, sp, none},
        {"left: bitmap at the right end", HDF_LEFT | HDF_IMAGE | HDF_BITMAP, true, sp, atRightEnd},
        {"right: bitmap first, then the image", HDF_RIGHT | HDF_IMAGE | HDF_BITMAP, true,
         sp + 12 + sp, sp},
        {"right, bitmap on the right", HDF_RIGHT | HDF_IMAGE | HDF_BITMAP | HDF_BITMAP_ON_RIGHT,
         true, sp, atRightEnd},
        {"centre: image left, bitmap right", HDF_CENTER | HDF_IMAGE | HDF_BITMAP, true, sp,
         atRightEnd},
        {"no image flag: no image", HDF_LEFT | HDF_STRING, false, none, none},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HBITMAP bmp = c.bitmap ? odlist::SolidBitmap(12, 12, kBitmapColour) : NULL;
        ASSERT_EQ(0, Add(c.fmt | HDF_STRING, bmp, "牌"));
        std::vector<int> image = ColumnsOf(0, kImageColour);
        if (c.imageLeft == none)
            EXPECT_TRUE(image.empty());
        else
        {
            ASSERT_FALSE(image.empty());
            EXPECT_EQ(c.imageLeft, image.front());
            EXPECT_EQ(20, static_cast<int>(image.size()));
        }
        std::vector<int> bits = ColumnsOf(0, kBitmapColour);
        if (c.bitmapLeft == none)
            EXPECT_TRUE(bits.empty());
        else
        {
            ASSERT_EQ(12u, bits.size());
            EXPECT_EQ(c.bitmapLeft, bits.front());
        }
        header.DeleteItem(0);
        if (bmp)
            ::DeleteObject(bmp);
    }
}

// The automatic width counts the image and the bitmap, each with its spacing; a column that
// should show an image its header has no list for shows nothing else either.
TEST_F(HeaderFixture, AutoWidthCountsPicturesAndMissingImagesHideTheColumn)
{
    const int sp = header.GetSpacing();
    HBITMAP bmp = odlist::SolidBitmap(12, 12, kBitmapColour);
    Add(HDF_LEFT);
    Add(HDF_LEFT | HDF_IMAGE);
    Add(HDF_LEFT | HDF_IMAGE | HDF_BITMAP, bmp);
    EXPECT_EQ(sp, header.GetAutoWidth(0));
    EXPECT_EQ(sp + 20 + sp, header.GetAutoWidth(1));
    EXPECT_EQ(sp + 20 + sp + 12 + sp, header.GetAutoWidth(2));
    EXPECT_EQ(0, header.GetAutoWidth(3));

    header.SendMessage(HDM_SETIMAGELIST, 0, 0);
    EXPECT_TRUE(ColumnsOf(2, kBitmapColour).empty());
    EXPECT_TRUE(ColumnsOf(2, kImageColour).empty());
    ::DeleteObject(bmp);
}

TEST_F(HeaderFixture, OwnerDrawnColumnsAreHandedToTheOwnerDrawHook)
{
    Add(HDF_LEFT | HDF_STRING, NULL, "一");
    Add(HDF_OWNERDRAW);
    EXPECT_EQ(0u, ColumnsOf(0, kOwnerColour).size());
    // All of the column but the two divider lines drawn over its right end.
    EXPECT_EQ(118u, ColumnsOf(1, kOwnerColour).size());
    EXPECT_GT(header.ownerDrawn, 0);
}

// A press on a column and a move past the drag distance make a floating copy of the column
// that follows the pointer; the drop reorders and the copy goes.
TEST_F(HeaderFixture, ColumnDragShowsAFloatingCopyUnlessTheParentSaysNo)
{
    for (int i = 0; i < 3; ++i)
        Add(HDF_LEFT | HDF_STRING | HDF_IMAGE, NULL, "列");
    for (LRESULT answer : {0, 1})
    {
        SCOPED_TRACE(answer ? "parent answers HDN_BEGINDRAG" : "no answer");
        host.beginDragAnswer = answer;
        int order[3] = {0, 1, 2};
        header.SetOrderArray(3, order);
        PostMouse(&header, WM_LBUTTONDOWN, 60, 12, MK_LBUTTON);
        Pump();
        PostMouse(&header, WM_MOUSEMOVE, 150, 14, MK_LBUTTON);
        Pump();
        PostMouse(&header, WM_MOUSEMOVE, 330, 14, MK_LBUTTON);
        Pump();
        EXPECT_TRUE(header.IsDragging());
        HWND drag = header.GetDragWnd();
        if (answer)
            EXPECT_EQ(NULL, drag);
        else
        {
            ASSERT_NE(nullptr, drag);
            EXPECT_TRUE(::IsWindowVisible(drag));
            RECT wr;
            ::GetWindowRect(drag, &wr);
            POINT at = {330, 14};
            header.ClientToScreen(&at);
            EXPECT_EQ(120, wr.right - wr.left);
            EXPECT_NEAR(at.x, (wr.left + wr.right) / 2, 1);
            // The copy shows the column's image, as the header draws it.
            HDC screen = ::GetDC(NULL);
            COLORREF c =
                ::GetPixel(screen, wr.left + header.GetSpacing() + 5, (wr.top + wr.bottom) / 2);
            ::ReleaseDC(NULL, screen);
            EXPECT_TRUE(Near(c, kImageColour, 20));
        }
        EXPECT_NE(nullptr, header.GetDropMarkerWnd());
        PostMouse(&header, WM_LBUTTONUP, 330, 14);
        Pump();
        EXPECT_FALSE(header.IsDragging());
        EXPECT_EQ(NULL, header.GetDragWnd());
        header.GetOrderArray(order, 3);
        // Dropped right of the last column's middle: the dragged column is last.
        EXPECT_EQ(1, order[0]);
        EXPECT_EQ(2, order[1]);
        EXPECT_EQ(0, order[2]);
    }
    EXPECT_EQ(2, host.beginDrags);
    EXPECT_EQ(2, host.endDrags);
}

// With auto-fit, the first divider stops where the columns right of it still fit their
// minimums (one pixel of slack); the fitting afterwards gives them the rest.
TEST_F(HeaderFixture, AutoFitDividerDragLeavesRoomForTheColumnsOnTheRight)
{
    for (int i = 0; i < 3; ++i)
        Add(HDF_LEFT | HDF_STRING, NULL, "列");
    for (int i = 0; i < 3; ++i)
    {
        ODHeaderItemEx ex;
        ex.minWidth = 80;
        header.StoreItemEx(i, &ex);
    }
    header.SetProperty(7, 1);
    RECT client;
    host.GetClientRect(&client);
    RECT r;
    header.GetItemRect(0, &r);
    PostMouse(&header, WM_LBUTTONDOWN, r.right - 1, 12, MK_LBUTTON);
    Pump();
    PostMouse(&header, WM_MOUSEMOVE, client.right - 20, 12, MK_LBUTTON);
    Pump();
    HDITEMA item = {};
    item.mask = HDI_WIDTH;
    header.GetItem(0, &item);
    EXPECT_EQ(client.right - 2 * 80 + 1, item.cxy);
    PostMouse(&header, WM_LBUTTONUP, client.right - 20, 12);
    Pump();
    int sum = 0;
    for (int i = 0; i < 3; ++i)
    {
        header.GetItem(i, &item);
        EXPECT_GE(item.cxy, 80) << i;
        sum += item.cxy;
    }
    EXPECT_LE(sum, client.right + 1);
    EXPECT_GE(sum, client.right);
}
} // namespace

namespace
{
// Property 3 widens the layout by the static border; property 4 names a cursor of the
// library's resource module, and one that is not there leaves the system's "no" cursor.
TEST_F(HeaderFixture, StaticBorderWidensTheLayoutAndAMissingNoDropCursorFallsBack)
{
    RECT rc = {0, 0, 200, 100};
    WINDOWPOS wp = {};
    HDLAYOUT layout = {&rc, &wp};
    header.SendMessage(HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
    int plain = wp.cx;
    header.SetProperty(3, 1);
    RECT rc2 = {0, 0, 200, 100};
    WINDOWPOS wp2 = {};
    HDLAYOUT layout2 = {&rc2, &wp2};
    header.SendMessage(HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout2));
    EXPECT_EQ(plain + 2 * ::GetSystemMetrics(SM_CXBORDER), wp2.cx);

    Add(HDF_LEFT | HDF_STRING, NULL, "列");
    header.SetProperty(4, 31999);
    PostMouse(&header, WM_LBUTTONDOWN, 30, 12, MK_LBUTTON);
    Pump();
    PostMouse(&header, WM_MOUSEMOVE, 60, 12, MK_LBUTTON);
    Pump();
    PostMouse(&header, WM_MOUSEMOVE, 60, 90, MK_LBUTTON); // below the header
    Pump();
    EXPECT_EQ(-1, header.GetDropResult());
    EXPECT_EQ(::LoadCursor(NULL, IDC_NO), ::GetCursor());
    PostMouse(&header, WM_LBUTTONUP, 60, 90);
    Pump();
}
} // namespace
