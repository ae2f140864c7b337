// The owner-draw header on its own, driven and probed on the screen: column images from its
// image list and bitmaps placed by the column's alignment, owner-drawn columns, its own column
// drag with the floating copy (or without it when the parent answers HDN_BEGINDRAG), and a
// divider drag kept within what the columns right of it can take.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ListFixture.h"
#include "OdTestSupport.h"
#include "odctrl/ODCtrl.h"
#include "odctrl/list/ODHeaderCtrl.h"
#include "support/Beside.h"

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
    // Every header notification's code, and for the tracking ones the width they carry.
    std::vector<UINT> codes;
    std::vector<int> trackWidths;
    int endTrackWidth = -1;
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override
    {
        NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
        *pResult = 0;
        codes.push_back(hdr->code);
        if (hdr->code == HDN_TRACKA || hdr->code == HDN_ENDTRACKA)
        {
            const NMHEADERA* nm = reinterpret_cast<const NMHEADERA*>(lParam);
            int width = nm->pitem && (nm->pitem->mask & HDI_WIDTH) ? nm->pitem->cxy : -1;
            if (hdr->code == HDN_TRACKA)
                trackWidths.push_back(width);
            else
                endTrackWidth = width;
        }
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
    // All of the column but the dark divider line drawn over its last pixel (the light one
    // stands just right of the column).
    EXPECT_EQ(119u, ColumnsOf(1, kOwnerColour).size());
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
        if (answer)
        {
            // The marker's arrows show the place above and below the header; the header
            // itself keeps its own dividers there.
            RECT last;
            header.GetItemRect(2, &last);
            header.UpdateWindow();
            Pump();
            for (int x = last.right - 1; x <= last.right + 1; ++x)
                EXPECT_FALSE(Near(ScreenPixel(&header, x, 13), RGB(255, 0, 0), 40)) << x;
        }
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

namespace
{
int Count(const std::vector<UINT>& codes, UINT code)
{
    int n = 0;
    for (UINT c : codes)
        n += c == code;
    return n;
}

int WidthOf(CODHeaderCtrl& header, int index)
{
    HDITEMA item = {};
    item.mask = HDI_WIDTH;
    header.GetItem(index, &item);
    return item.cxy;
}

// A fixed-width column reads its minimum and maximum as its width: fitting the columns to the
// parent leaves it as it is, and a divider dragged with auto-fit on stops where the columns
// right of it, the fixed one at its own width, still fit.
TEST_F(HeaderFixture, FixedColumnsKeepTheirWidthInTheFitAndLimitTheDividerDrag)
{
    for (int i = 0; i < 3; ++i)
        Add(HDF_LEFT | HDF_STRING, NULL, "列");
    ODHeaderItemEx fixed;
    fixed.flags = ODHIX_FIXED;
    HDITEMA item = {};
    item.mask = HDI_WIDTH;
    item.cxy = 100;
    header.SetItem(2, &item);
    ASSERT_TRUE(header.SetItemEx(2, &fixed));
    ODHeaderItemEx loose;
    loose.minWidth = 40;
    header.StoreItemEx(1, &loose);
    header.SetProperty(7, 1);
    RECT client;
    host.GetClientRect(&client);
    EXPECT_EQ(100, WidthOf(header, 2));
    EXPECT_EQ(client.right, WidthOf(header, 0) + WidthOf(header, 1) + WidthOf(header, 2));
    // The first divider, dragged far right: column 1 keeps its 40, column 2 its 100.
    RECT r;
    header.GetItemRect(0, &r);
    PostMouse(&header, WM_LBUTTONDOWN, r.right - 1, 12, MK_LBUTTON);
    Pump();
    PostMouse(&header, WM_MOUSEMOVE, client.right - 5, 12, MK_LBUTTON);
    Pump();
    EXPECT_EQ(client.right - (40 + 100) + 1, WidthOf(header, 0));
    PostMouse(&header, WM_LBUTTONUP, client.right - 5, 12);
    Pump();
    EXPECT_EQ(100, WidthOf(header, 2));
    EXPECT_GE(WidthOf(header, 1), 40);
}

// A divider drag is reported to the parent as the system header reports it: HDN_BEGINTRACK,
// HDN_TRACK with the new width on each move, HDN_ENDTRACK; a parent that answers
// HDN_BEGINTRACK with a non-zero value keeps the width as it is.
TEST_F(HeaderFixture, DividerDragsAreReportedToTheParent)
{
    for (int i = 0; i < 2; ++i)
        Add(HDF_LEFT | HDF_STRING, NULL, "列");
    RECT r;
    header.GetItemRect(0, &r);
    host.codes.clear();
    PostMouse(&header, WM_LBUTTONDOWN, r.right - 1, 12, MK_LBUTTON);
    Pump();
    PostMouse(&header, WM_MOUSEMOVE, r.right + 20, 12, MK_LBUTTON);
    Pump();
    PostMouse(&header, WM_MOUSEMOVE, r.right + 30, 12, MK_LBUTTON);
    Pump();
    PostMouse(&header, WM_LBUTTONUP, r.right + 30, 12);
    Pump();
    EXPECT_EQ(150, WidthOf(header, 0));
    ASSERT_EQ(1, Count(host.codes, HDN_BEGINTRACKA));
    ASSERT_EQ(1, Count(host.codes, HDN_ENDTRACKA));
    EXPECT_EQ(HDN_BEGINTRACKA, host.codes.front());
    // One HDN_TRACK per move (the cursor's own moves to the posted points count too), each
    // with the width the column takes there; the last and the end have the final width.
    ASSERT_GE(host.trackWidths.size(), 2u);
    EXPECT_NE(host.trackWidths.end(),
              std::find(host.trackWidths.begin(), host.trackWidths.end(), 140));
    EXPECT_EQ(150, host.trackWidths.back());
    EXPECT_EQ(150, host.endTrackWidth);
    EXPECT_EQ(0, Count(host.codes, HDN_ITEMCLICKA));

    struct CRefusingHost : public CHeaderHost
    {
        BOOL OnNotify(WPARAM w, LPARAM lParam, LRESULT* pResult) override
        {
            CHeaderHost::OnNotify(w, lParam, pResult);
            if (reinterpret_cast<NMHDR*>(lParam)->code == HDN_BEGINTRACKA)
                *pResult = 1;
            return TRUE;
        }
    };
    CRefusingHost refusing;
    ASSERT_TRUE(refusing.CreateHost(520, 120));
    header.SetParent(&refusing);
    PostMouse(&header, WM_LBUTTONDOWN, 149, 12, MK_LBUTTON);
    Pump();
    PostMouse(&header, WM_MOUSEMOVE, 190, 12, MK_LBUTTON);
    Pump();
    PostMouse(&header, WM_LBUTTONUP, 190, 12);
    Pump();
    EXPECT_EQ(150, WidthOf(header, 0));
    EXPECT_EQ(1, Count(refusing.codes, HDN_BEGINTRACKA));
    EXPECT_EQ(0, Count(refusing.codes, HDN_TRACKA));
    header.SetParent(&host);
    refusing.DestroyWindow();

    // Another window takes the mouse in the middle of a divider drag (a menu, a dialog): the
    // parent still hears the drag end, once.
    host.codes.clear();
    PostMouse(&header, WM_LBUTTONDOWN, 149, 12, MK_LBUTTON);
    Pump();
    PostMouse(&header, WM_MOUSEMOVE, 170, 12, MK_LBUTTON);
    Pump();
    ASSERT_EQ(1, Count(host.codes, HDN_BEGINTRACKA));
    host.SetCapture();
    Pump();
    ReleaseCapture();
    PostMouse(&header, WM_LBUTTONUP, 170, 12);
    Pump();
    EXPECT_EQ(1, Count(host.codes, HDN_ENDTRACKA));
}

// Without HDS_DRAGDROP a click is reported only when the button comes up over the column it
// went down on.
TEST_F(HeaderFixture, AClickIsAnItemClickOnlyWhenReleasedOverItsColumn)
{
    header.ModifyStyle(HDS_DRAGDROP, 0);
    for (int i = 0; i < 3; ++i)
        Add(HDF_LEFT | HDF_STRING, NULL, "列");
    struct Case
    {
        int upX, upY;
        int clicks;
    } cases[] = {{70, 12, 1}, {200, 12, 0}, {60, 90, 0}, {60, -30, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.upX << "," << c.upY);
        host.codes.clear();
        PostMouse(&header, WM_LBUTTONDOWN, 60, 12, MK_LBUTTON);
        Pump();
        PostMouse(&header, WM_MOUSEMOVE, c.upX, c.upY, MK_LBUTTON);
        Pump();
        PostMouse(&header, WM_LBUTTONUP, c.upX, c.upY);
        Pump();
        EXPECT_EQ(c.clicks, Count(host.codes, HDN_ITEMCLICKA));
    }
}

// The two divider lines of a column: the dark one on its last pixel, the light one just right
// of it.
TEST_F(HeaderFixture, DividersStandOnTheColumnsLastPixelAndTheNext)
{
    Add(HDF_LEFT | HDF_STRING, NULL, "");
    Add(HDF_LEFT | HDF_STRING, NULL, "");
    const COLORREF dark = RGB(20, 20, 160), light = RGB(40, 200, 40);
    header.SetDividerColors(dark, light, TRUE);
    header.UpdateWindow();
    Pump();
    RECT r;
    header.GetItemRect(0, &r);
    int y = (r.top + r.bottom) / 2;
    EXPECT_FALSE(Near(ScreenPixel(&header, r.right - 2, y), dark, 20));
    EXPECT_FALSE(Near(ScreenPixel(&header, r.right - 2, y), light, 20));
    EXPECT_TRUE(Near(ScreenPixel(&header, r.right - 1, y), dark, 20));
    EXPECT_TRUE(Near(ScreenPixel(&header, r.right, y), light, 20));
    EXPECT_FALSE(Near(ScreenPixel(&header, r.right + 1, y), light, 20));
}

// The tool under a point: a child window of the header first (as a tool by its handle), else
// the column, with the header's own tool flag and id.
TEST_F(HeaderFixture, ToolHitTestAsksForChildWindowsBeforeColumns)
{
    Add(HDF_LEFT | HDF_STRING, NULL, "列");
    Add(HDF_LEFT | HDF_STRING, NULL, "列");
    HWND child = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 130, 2, 40, 20,
                                   header.GetSafeHwnd(), reinterpret_cast<HMENU>(55), NULL, NULL);
    ASSERT_NE(nullptr, child);
    TOOLINFOA ti = {};
    ti.cbSize = sizeof(ti);
    EXPECT_EQ(55, header.OnToolHitTest(CPoint(140, 10), &ti));
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(child), ti.uId);
    EXPECT_NE(0u, ti.uFlags & TTF_IDISHWND);
    TOOLINFOA col = {};
    col.cbSize = sizeof(col);
    EXPECT_EQ(0, header.OnToolHitTest(CPoint(40, 10), &col));
    EXPECT_EQ(0x40000000u, col.uFlags);
    EXPECT_EQ(static_cast<UINT_PTR>(CODHeaderCtrl::ToolId), col.uId);
    RECT r;
    header.GetItemRect(0, &r);
    EXPECT_TRUE(::EqualRect(&r, &col.rect));
    ::DestroyWindow(child);
}

// The rows of the header on which magenta text shows, within column 0 (read from the screen in
// one copy).
int TextRows(CODHeaderCtrl& header)
{
    header.Invalidate(TRUE);
    header.UpdateWindow();
    Pump();
    RECT r, client;
    header.GetItemRect(0, &r);
    header.GetClientRect(&client);
    const int w = r.right - 2 - r.left, h = client.bottom;
    POINT at = {r.left, 0};
    header.ClientToScreen(&at);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = NULL;
    HBITMAP dib = ::CreateDIBSection(NULL, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    HDC screen = ::GetDC(NULL);
    HDC mem = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(mem, dib);
    ::BitBlt(mem, 0, 0, w, h, screen, at.x, at.y, SRCCOPY);
    ::GdiFlush();
    int rows = 0;
    const DWORD* px = static_cast<const DWORD*>(bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Magenta ink, blended into the grey face at the strokes' edges.
            DWORD v = px[y * w + x];
            int red = (v >> 16) & 0xFF, green = (v >> 8) & 0xFF, blue = v & 0xFF;
            if (red - green > 50 && blue - green > 50)
            {
                ++rows;
                break;
            }
        }
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    ::ReleaseDC(NULL, screen);
    ::DeleteObject(dib);
    return rows;
}

// The header keeps its own copy of the font it is given: the owner may delete its font at once
// and the columns are still written in it (and measured in it for the automatic width).
TEST_F(HeaderFixture, SetFontKeepsACopyOfTheFont)
{
    header.SetWindowPos(NULL, 0, 0, 500, 60, SWP_NOMOVE | SWP_NOZORDER);
    header.SetBkImage(FALSE, NULL, 3, FALSE);
    const COLORREF ink = RGB(200, 0, 200);
    header.SetTextColor(ink, FALSE);
    Add(HDF_LEFT | HDF_STRING, NULL, "WWWW");
    int small = TextRows(header);
    EXPECT_GT(small, 4) << small;
    EXPECT_LT(small, 16);
    int smallWidth = header.GetAutoWidth(0);
    LOGFONTA lf = {};
    lf.lfHeight = -40;
    lf.lfWeight = FW_BOLD;
    lstrcpyA(lf.lfFaceName, "Tahoma");
    HFONT big = ::CreateFontIndirectA(&lf);
    ASSERT_NE(nullptr, big);
    header.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(big), FALSE);
    ::DeleteObject(big);
    EXPECT_GT(TextRows(header), 20);
    EXPECT_GT(header.GetAutoWidth(0), smallWidth + 40);
    HFONT answered = reinterpret_cast<HFONT>(header.SendMessage(WM_GETFONT));
    LOGFONTA got = {};
    ASSERT_EQ(static_cast<int>(sizeof(got)), ::GetObjectA(answered, sizeof(got), &got));
    EXPECT_EQ(-40, got.lfHeight);
}

// The cursor over a divider: the header's own divider cursor (as the system's plain header
// shows it) for a column that may be resized, the arrow over a fixed column's divider, and
// over a column's body what the plain header shows there. The mouse is moved there as a
// person moves it.
TEST_F(HeaderFixture, TheCursorOverADividerIsTheHeadersOwnUnlessTheColumnIsFixed)
{
    Add(HDF_LEFT | HDF_STRING, NULL, "列");
    Add(HDF_LEFT | HDF_STRING, NULL, "列");
    ODHeaderItemEx fixed;
    fixed.flags = ODHIX_FIXED;
    ASSERT_TRUE(header.SetItemEx(1, &fixed));
    RECT hr;
    header.GetWindowRect(&hr);
    host.ScreenToClient(&hr);
    HWND plain = ::CreateWindowExA(0, WC_HEADERA, "", WS_CHILD | WS_VISIBLE | HDS_BUTTONS, hr.left,
                                   hr.bottom + 10, 500, 26, host.GetSafeHwnd(),
                                   reinterpret_cast<HMENU>(78), NULL, NULL);
    ASSERT_NE(nullptr, plain);
    CWnd plainWnd;
    plainWnd.Attach(plain);
    for (int i = 0; i < 2; ++i)
    {
        HDITEMA item = {};
        item.mask = HDI_FORMAT | HDI_WIDTH | HDI_TEXT;
        item.fmt = HDF_LEFT | HDF_STRING;
        item.cxy = 120;
        item.pszText = const_cast<char*>("列");
        ::SendMessageA(plain, HDM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
    }
    auto CursorAt = [](CWnd* wnd, int x) {
        PostMouse(wnd, WM_MOUSEMOVE, x, 12, 0);
        Pump();
        return ::GetCursor();
    };
    RECT r0, r1;
    header.GetItemRect(0, &r0);
    header.GetItemRect(1, &r1);
    const HCURSOR arrow = ::LoadCursor(NULL, IDC_ARROW);
    struct Case
    {
        const char* where;
        int x;
        bool fixedColumn;
    } cases[] = {{"divider of a resizable column", r0.right - 1, false},
                 {"body", 60, false},
                 {"divider of a fixed column", r1.right - 1, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        HCURSOR shown = CursorAt(&header, c.x);
        if (c.fixedColumn)
            EXPECT_EQ(arrow, shown);
        else
            EXPECT_EQ(CursorAt(&plainWnd, c.x), shown);
    }
    // The plain header's divider cursor is not the arrow: the first case compared something.
    EXPECT_NE(arrow, CursorAt(&plainWnd, r0.right - 1));
    plainWnd.Detach();
    ::DestroyWindow(plain);
}

// A cancel of the mouse mode (as the system sends when a dialog takes over) in the middle of a
// column drag ends it: no floating copy, no marker, the capture released, and the button coming
// up afterwards moves nothing.
TEST_F(HeaderFixture, CancelModeEndsAColumnDrag)
{
    for (int i = 0; i < 3; ++i)
        Add(HDF_LEFT | HDF_STRING, NULL, "列");
    PostMouse(&header, WM_LBUTTONDOWN, 60, 12, MK_LBUTTON);
    Pump();
    PostMouse(&header, WM_MOUSEMOVE, 150, 14, MK_LBUTTON);
    Pump();
    PostMouse(&header, WM_MOUSEMOVE, 330, 14, MK_LBUTTON);
    Pump();
    ASSERT_TRUE(header.IsDragging());
    ASSERT_NE(nullptr, header.GetDragWnd());
    ASSERT_NE(nullptr, header.GetDropMarkerWnd());
    header.PostMessage(WM_CANCELMODE, 0, 0);
    Pump();
    EXPECT_FALSE(header.IsDragging());
    EXPECT_EQ(NULL, header.GetDragWnd());
    EXPECT_EQ(NULL, header.GetDropMarkerWnd());
    EXPECT_NE(header.GetSafeHwnd(), ::GetCapture());
    PostMouse(&header, WM_LBUTTONUP, 330, 14);
    Pump();
    int order[3] = {};
    header.GetOrderArray(order, 3);
    EXPECT_EQ(0, order[0]);
    EXPECT_EQ(1, order[1]);
    EXPECT_EQ(2, order[2]);
    EXPECT_EQ(0, host.endDrags);
}
// A second thread stands in for another program: it posts and sends the header every message
// that carries a pointer, with no pointer, a wild one and one that happens to be valid here.
// None reaches the system header (which would write through it), the program stays up, and the
// header goes on working. From its own thread, a null record is refused too.
TEST_F(HeaderFixture, MessagesWithPointersAreTakenOnlyFromItsOwnThread)
{
    for (int i = 0; i < 3; ++i)
        Add(HDF_LEFT | HDF_STRING, NULL, "列");
    HWND hdr = header.GetSafeHwnd();
    RECT layoutRect = {0, 0, 480, 300};
    WINDOWPOS layoutPos = {};
    HDLAYOUT layout = {&layoutRect, &layoutPos};
    const LPARAM valid = reinterpret_cast<LPARAM>(&layout);
    const UINT messages[] = {HDM_LAYOUT,        HDM_GETITEMRECT,   HDM_GETITEMA,
                             HDM_GETITEMW,      HDM_SETITEMA,      HDM_SETITEMW,
                             HDM_INSERTITEMA,   HDM_INSERTITEMW,   HDM_HITTEST,
                             HDM_GETORDERARRAY, HDM_SETORDERARRAY, HDM_SETIMAGELIST,
                             WM_NOTIFY};
    for (UINT m : messages)
        for (LPARAM l : {LPARAM(0), LPARAM(0x10), valid})
        {
            SCOPED_TRACE(::testing::Message() << std::hex << "message 0x" << m << ", lParam " << l);
            RunBeside(
                [&]
                {
                    ::PostMessageA(hdr, m, 1, l);
                    ::SendMessageA(hdr, m, 1, l);
                },
                Pump);
            Pump();
            ASSERT_TRUE(::IsWindow(hdr));
        }
    // The valid record was never written: the messages were dropped, not answered.
    EXPECT_EQ(0, layoutRect.top);
    EXPECT_EQ(nullptr, layoutPos.hwnd);
    EXPECT_EQ(3, header.GetItemCount());
    // Posted by the header's own thread: dropped all the same.
    header.PostMessage(HDM_LAYOUT, 0, valid);
    Pump();
    EXPECT_EQ(nullptr, layoutPos.hwnd);

    // From this thread: a null record is refused, a whole one is filled in.
    EXPECT_FALSE(header.SendMessage(HDM_LAYOUT, 0, 0));
    HDLAYOUT half = {&layoutRect, NULL};
    EXPECT_FALSE(header.SendMessage(HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&half)));
    EXPECT_EQ(-1, header.SendMessage(HDM_INSERTITEMA, 0, 0));
    EXPECT_FALSE(header.SendMessage(HDM_GETITEMRECT, 0, 0));
    EXPECT_TRUE(header.SendMessage(HDM_LAYOUT, 0, valid));
    EXPECT_EQ(hdr, layoutPos.hwnd);
    EXPECT_GT(layoutPos.cy, 0);
    EXPECT_EQ(layoutPos.cy, layoutRect.top);
    EXPECT_EQ(3, header.GetItemCount());
}
} // namespace

// Made by its runtime class, or taking over a header that already exists: either way the
// header is themed and marked as the library's.
TEST(ODHeaderCtrlMade, ByRuntimeClassOrBySubclassingIsThemedAndMarked)
{
    InitSkin(0);
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost(300, 100));
    CObject* made = RUNTIME_CLASS(CODHeaderCtrl)->CreateObject();
    ASSERT_NE(nullptr, made);
    ASSERT_TRUE(made->IsKindOf(RUNTIME_CLASS(CODHeaderCtrl)));
    CODHeaderCtrl* dynamic = static_cast<CODHeaderCtrl*>(made);
    RECT r = {0, 0, 280, 24};
    ASSERT_TRUE(dynamic->Create(WS_VISIBLE, r, &host, 5));
    EXPECT_TRUE(dynamic->HasBkImage());
    delete dynamic;

    HWND raw = ::CreateWindowExA(0, WC_HEADERA, "", WS_CHILD | WS_VISIBLE, 0, 30, 280, 24,
                                 host.GetSafeHwnd(), reinterpret_cast<HMENU>(6), NULL, NULL);
    ASSERT_NE(nullptr, raw);
    CODHeaderCtrl taken;
    EXPECT_FALSE(taken.HasBkImage());
    ASSERT_TRUE(taken.SubclassWindow(raw));
    EXPECT_EQ(reinterpret_cast<HANDLE>(0x1000), ::GetPropA(raw, "ODCtrl"));
    EXPECT_EQ(reinterpret_cast<HANDLE>(OD_MARK_HEADERCTRL), ::GetPropA(raw, "ODHeaderCtrl"));
    EXPECT_TRUE(taken.HasBkImage());
    EXPECT_EQ(CODHeaderCtrl::s_crText, taken.GetTextColor());
    taken.DestroyWindow();
    host.DestroyWindow();
    ODCtrlUninit();
}

// A header taken over goes on writing and measuring its columns in the font its owner gave it
// before, not in the default one.
TEST(ODHeaderCtrlMade, ATakenOverHeaderKeepsItsFont)
{
    InitSkin(0);
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost(300, 100));
    HWND raw = ::CreateWindowExA(0, WC_HEADERA, "", WS_CHILD | WS_VISIBLE, 0, 0, 280, 40,
                                 host.GetSafeHwnd(), reinterpret_cast<HMENU>(6), NULL, NULL);
    ASSERT_NE(nullptr, raw);
    LOGFONTA lf = {};
    lf.lfHeight = -29;
    lf.lfWeight = FW_BOLD;
    lstrcpyA(lf.lfFaceName, "Tahoma");
    HFONT owners = ::CreateFontIndirectA(&lf);
    ASSERT_NE(nullptr, owners);
    ::SendMessageA(raw, WM_SETFONT, reinterpret_cast<WPARAM>(owners), FALSE);
    CODHeaderCtrl taken;
    ASSERT_TRUE(taken.SubclassWindow(raw));
    for (HFONT font : {taken.GetHeaderFont(),
                       reinterpret_cast<HFONT>(::SendMessageA(raw, WM_GETFONT, 0, 0))})
    {
        LOGFONTA got = {};
        ASSERT_EQ(static_cast<int>(sizeof(got)), ::GetObjectA(font, sizeof(got), &got));
        EXPECT_EQ(-29, got.lfHeight);
        EXPECT_EQ(FW_BOLD, got.lfWeight);
    }
    taken.DestroyWindow();
    ::DeleteObject(owners);
    host.DestroyWindow();
    ODCtrlUninit();
}
