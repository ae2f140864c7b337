// The list's virtual rows and their cache, the header fitting its columns to the list, its
// pictures and tooltips, and the list's palette, image tint and text measuring.
#include "ListFixture.h"

#include "core/image/HMMemImageList.h"

#include <windows.h>

#include <string>

using namespace odlist;
using namespace odtest;

namespace
{
using ListParts = ListFixture;

// A parent that answers the virtual rows and counts the requests per row.
struct CVirtualParent : public CSpyParent
{
    std::map<int, int> asked;
    BOOL OnNotify(WPARAM w, LPARAM lParam, LRESULT* pResult) override
    {
        ODLVDISPINFO* di = reinterpret_cast<ODLVDISPINFO*>(lParam);
        if (static_cast<int>(di->hdr.code) != ODLVN_GETDISPINFO)
            return CSpyParent::OnNotify(w, lParam, pResult);
        ++asked[di->item.row];
        if (di->item.text)
            sprintf(di->item.text, "v%d.%d", di->item.row, di->item.column);
        *pResult = 0;
        return TRUE;
    }
    int Total() const
    {
        int n = 0;
        for (const auto& a : asked)
            n += a.second;
        return n;
    }
};

TEST_F(ListParts, VirtualRowsAreCachedAskedForOnlyWhenShownAndTrimmedByTheCount)
{
    CVirtualParent host;
    ASSERT_TRUE(host.CreateHost(300, 200));
    CODListCtrl l;
    RECT r = {0, 0, 280, 180};
    ASSERT_TRUE(l.Create(WS_CHILD | WS_VISIBLE | ODLVS_VIRTUAL, r, &host, 1));
    ODLVCOLUMN col = {HDF_STRING, 120, 0, 0, -1, "c"};
    ASSERT_EQ(0, l.InsertColumn(0, &col));
    ASSERT_GE(l.ShowColumn(0, 0), 0);
    l.SetItemCount(100000);
    l.UpdateWindow();
    Pump();
    // Painting asks only for the rows on screen (and the scroll range for those of the last
    // page, whose heights it needs), never for the rows in between.
    int perPage = l.GetCountPerPage(FALSE);
    ASSERT_GT(perPage, 3);
    EXPECT_TRUE(host.asked.count(0));
    EXPECT_LE(static_cast<int>(host.asked.size()), 2 * (perPage + 2));
    for (const auto& a : host.asked)
        EXPECT_TRUE(a.first <= perPage + 1 || a.first >= 100000 - perPage - 2) << a.first;

    // A row read twice is asked for once; with the cache off, every read asks.
    host.asked.clear();
    EXPECT_STREQ("v5000.0", l.GetItemText(5000, 0));
    EXPECT_STREQ("v5000.0", l.GetItemText(5000, 0));
    EXPECT_EQ(1, host.asked[5000]);
    // A row that falls on the same cache entry replaces it.
    EXPECT_STREQ("v5128.0", l.GetItemText(5128, 0));
    EXPECT_STREQ("v5000.0", l.GetItemText(5000, 0));
    EXPECT_EQ(2, host.asked[5000]);
    ASSERT_TRUE(l.SetOption(7, 0));
    host.asked.clear();
    l.GetItemText(7, 0);
    l.GetItemText(7, 0);
    EXPECT_EQ(2, host.asked[7]);
    ASSERT_TRUE(l.SetOption(7, 1));

    // Scrolling to the end asks for the rows shown there, not for those in between.
    host.asked.clear();
    l.SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    l.UpdateWindow();
    Pump();
    EXPECT_GT(host.Total(), 0);
    EXPECT_LE(host.Total(), perPage + 2);
    for (const auto& a : host.asked)
        EXPECT_GE(a.first, 100000 - 2 * (perPage + 2));

    // A smaller count keeps the focus and the selection inside it.
    l.SelectRange(50, 60, TRUE, FALSE, FALSE, FALSE);
    ASSERT_TRUE(l.SetFocusCell(90000, -1));
    ASSERT_EQ(11, l.GetSelectedRows(NULL, 0));
    l.SetItemCount(55);
    EXPECT_EQ(54, l.GetFocusCell(NULL));
    EXPECT_EQ(5, l.GetSelectedRows(NULL, 0));
    EXPECT_EQ(55, l.GetItemCount());
    EXPECT_FALSE(l.SortColumn(0, TRUE));
    l.DestroyWindow();
    host.DestroyWindow();
}

int HeaderWidth(CODHeaderCtrl* header, int item)
{
    HDITEMA hdi = {};
    hdi.mask = HDI_WIDTH;
    header->GetItem(item, &hdi);
    return hdi.cxy;
}

// The header stretches its columns over the list's width in proportion, within their limits.
TEST_F(ListParts, HeaderFitsItsColumnsToTheListWidth)
{
    Create(0, 420, 200);
    RECT client;
    list.GetClientRect(&client);
    const int target = client.right;
    struct Case
    {
        const char* name;
        int widths[3];
        int maxima[3];
        int fixed;     // header item kept, -1 none
        int expectSum; // -1: the target
        int expect[3]; // -1: not checked
    } cases[] = {
        {"in proportion", {100, 100, 200}, {0, 0, 0}, -1, -1, {target / 4, -1, target / 2}},
        {"maxima too small", {100, 100, 100}, {50, 60, 70}, -1, 180, {50, 60, 70}},
        {"left of a fixed column stays", {150, 100, 100}, {0, 0, 0}, 0, -1, {150, -1, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        list.DeleteAllColumns();
        for (int i = 0; i < 3; ++i)
        {
            ODLVCOLUMN col = {HDF_STRING, c.widths[i], 10, c.maxima[i], -1, "列"};
            ASSERT_EQ(i, list.InsertColumn(i, &col));
            ASSERT_GE(list.ShowColumn(i, i), 0);
        }
        CODHeaderCtrl* header = list.GetHeaderCtrl();
        ASSERT_NE(nullptr, header);
        header->FitColumns(c.fixed);
        int sum = 0;
        for (int i = 0; i < 3; ++i)
            sum += HeaderWidth(header, i);
        EXPECT_EQ(c.expectSum < 0 ? target : c.expectSum, sum);
        for (int i = 0; i < 3; ++i)
        {
            if (c.expect[i] >= 0)
                EXPECT_NEAR(c.expect[i], HeaderWidth(header, i), 1) << "item " << i;
        }
        // The list follows the header's widths.
        EXPECT_EQ(sum, list.GetTotalWidth());
    }
    // With auto-fit on, resizing the list refits the columns.
    list.GetHeaderCtrl()->SetProperty(7, 1);
    list.SetWindowPos(NULL, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    list.GetClientRect(&client);
    int sum = 0;
    for (int i = 0; i < 3; ++i)
        sum += HeaderWidth(list.GetHeaderCtrl(), i);
    EXPECT_EQ(client.right, sum);
}

COLORREF PixelOfBackground(CODHeaderCtrl* header, int x, int y)
{
    HDC screen = ::GetDC(NULL);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 200, 30);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    RECT r = {0, 0, 200, 30};
    header->PaintBackground(dc, r);
    COLORREF c = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    ::ReleaseDC(NULL, screen);
    return c;
}

// Header pictures: from a file (a bad one keeps the picture), with a left shadow over it.
TEST_F(ListParts, HeaderPicturesComeFromFilesAndTheLeftShadowIsDrawnOverThem)
{
    Create(0);
    AddColumns(2);
    CODHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(nullptr, header);
    // A 24-bit BMP file of one colour.
    char dir[MAX_PATH];
    ::GetTempPathA(MAX_PATH, dir);
    std::string path = std::string(dir) + "odlist_header.bmp";
    {
        const int w = 4, h = 4;
        BITMAPFILEHEADER fh = {};
        BITMAPINFOHEADER ih = {};
        ih.biSize = sizeof(ih);
        ih.biWidth = w;
        ih.biHeight = h;
        ih.biPlanes = 1;
        ih.biBitCount = 24;
        fh.bfType = 0x4D42;
        fh.bfOffBits = sizeof(fh) + sizeof(ih);
        fh.bfSize = fh.bfOffBits + w * h * 3;
        std::string bytes(reinterpret_cast<char*>(&fh), sizeof(fh));
        bytes.append(reinterpret_cast<char*>(&ih), sizeof(ih));
        for (int i = 0; i < w * h; ++i)
            bytes += std::string("\x10\x80\xF0", 3); // blue, green, red: RGB(240, 128, 16)
        WriteFile(path, bytes);
    }
    ASSERT_TRUE(header->SetBkImageFromFile(path.c_str(), 3, TRUE));
    EXPECT_TRUE(Near(RGB(240, 128, 16), PixelOfBackground(header, 50, 10), 4));
    EXPECT_FALSE(header->SetBkImageFromFile((std::string(dir) + "no_such.bmp").c_str(), 3, TRUE));
    EXPECT_FALSE(header->SetBkImageFromBitmapId(59999, 3, TRUE));
    EXPECT_TRUE(Near(RGB(240, 128, 16), PixelOfBackground(header, 50, 10), 4));
    header->SetLeftShadowImage(TRUE, SolidBitmap(6, 30, RGB(0, 0, 0)), TRUE);
    EXPECT_TRUE(Near(RGB(0, 0, 0), PixelOfBackground(header, 2, 10), 4));
    EXPECT_TRUE(Near(RGB(240, 128, 16), PixelOfBackground(header, 8, 10), 4));
    ::DeleteFileA(path.c_str());
}

// With its own tooltips on, the header answers both text requests with the column's hint.
TEST_F(ListParts, HeaderTooltipsShowTheSortHintOfTheColumnUnderTheMouse)
{
    Create(0);
    ODLVCOLUMN hinted = {HDF_STRING | ODLVCF_SORTHINT, 120, 0, 0, -1, "分数"};
    ODLVCOLUMN plain = {HDF_STRING, 120, 0, 0, -1, "名字"};
    ASSERT_EQ(0, list.InsertColumn(0, &hinted));
    ASSERT_EQ(1, list.InsertColumn(1, &plain));
    list.ShowColumn(0, 0);
    list.ShowColumn(1, 1);
    CODHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_TRUE(header->SetProperty(6, 1));
    ASSERT_NE(nullptr, header->GetToolTipWnd());
    RECT item;
    header->GetItemRect(0, &item);
    PostMouse(header, WM_MOUSEMOVE, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
    Pump();

    NMTTDISPINFOA a = {};
    a.hdr.hwndFrom = header->GetToolTipWnd();
    a.hdr.idFrom = CODHeaderCtrl::ToolId;
    a.hdr.code = TTN_NEEDTEXTA;
    header->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&a));
    ASSERT_EQ(a.szText, a.lpszText);
    EXPECT_STREQ("Sort by: 分数", a.lpszText);
    NMTTDISPINFOW w = {};
    w.hdr = a.hdr;
    w.hdr.code = TTN_NEEDTEXTW;
    header->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&w));
    ASSERT_EQ(w.szText, w.lpszText);
    EXPECT_EQ(std::wstring(L"Sort by: \u5206\u6570"), std::wstring(w.szText));

    // Over a column without a hint there is no text.
    header->GetItemRect(1, &item);
    ::SetCursorPos(0, 0);
    PostMouse(header, WM_MOUSEMOVE, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
    Pump();
    NMTTDISPINFOA none = {};
    none.hdr = a.hdr;
    header->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&none));
    EXPECT_EQ(nullptr, none.lpszText);
    ASSERT_TRUE(header->SetProperty(6, 0));
    EXPECT_EQ(nullptr, header->GetToolTipWnd());
}

PALETTEENTRY Entry(HPALETTE pal, int i)
{
    PALETTEENTRY e = {};
    ::GetPaletteEntries(pal, i, 1, &e);
    return e;
}

// The palette holds the colour table, then the background picture's DIB colours.
TEST_F(ListParts, PaletteFollowsTheColourTableAndTheBackgroundColours)
{
    Create(0);
    EXPECT_EQ(nullptr, list.GetPalette());
    ASSERT_EQ(0, list.InsertColour(0, RGB(1, 2, 3)));
    ASSERT_EQ(1, list.InsertColour(5, RGB(4, 5, 6)));
    ASSERT_NE(nullptr, list.GetPalette());
    WORD count = 0;
    ::GetObject(list.GetPalette(), sizeof(count), &count);
    EXPECT_EQ(2, count);
    EXPECT_EQ(4, Entry(list.GetPalette(), 1).peRed);
    EXPECT_TRUE(list.SetColourAt(0, RGB(9, 8, 7)));
    EXPECT_EQ(9, Entry(list.GetPalette(), 0).peRed);
    EXPECT_FALSE(list.SetColourAt(2, RGB(0, 0, 0)));

    // A 4-bit picture adds its 16 colours.
    struct
    {
        BITMAPINFOHEADER h;
        RGBQUAD colours[16];
    } bi = {};
    bi.h.biSize = sizeof(bi.h);
    bi.h.biWidth = 8;
    bi.h.biHeight = 8;
    bi.h.biPlanes = 1;
    bi.h.biBitCount = 4;
    for (int i = 0; i < 16; ++i)
        bi.colours[i] = RGBQUAD{static_cast<BYTE>(i * 16), 0, 0, 0};
    void* bits = NULL;
    HBITMAP dib = ::CreateDIBSection(NULL, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS,
                                     &bits, NULL, 0);
    ASSERT_NE(nullptr, dib);
    ASSERT_TRUE(list.SetBkImage(dib));
    ::GetObject(list.GetPalette(), sizeof(count), &count);
    EXPECT_EQ(18, count);
    EXPECT_EQ(5 * 16, Entry(list.GetPalette(), 2 + 5).peBlue);
    list.RemoveAllColours();
    ::GetObject(list.GetPalette(), sizeof(count), &count);
    EXPECT_EQ(16, count);
    EXPECT_FALSE(list.SetBkImage(static_cast<const char*>("NO_SUCH_BITMAP")));
}

int CountNear(HDC dc, int w, int h, COLORREF c, int tol)
{
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            n += Near(::GetPixel(dc, x, y), c, tol);
    return n;
}

// Cell images are drawn from the list's memory image list: transparently (the cell's corner
// colour stays out) and with the tinted look that option 12 picks for the row's state.
TEST_F(ListParts, CellImagesDrawThroughTheMemoryImageListWithTheOptionsTint)
{
    Create(0);
    AddColumns(1);
    // A red square on white, in a list without a mask: only the memory list's corner key
    // keeps the white out.
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24, 1, 1));
    HBITMAP picture = SolidBitmap(16, 16, RGB(255, 255, 255));
    {
        HDC dc = ::CreateCompatibleDC(NULL);
        HGDIOBJ old = ::SelectObject(dc, picture);
        RECT square = {3, 3, 13, 13};
        HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
        ::FillRect(dc, &square, red);
        ::DeleteObject(red);
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
    }
    ImageList_Add(images.GetSafeHandle(), picture, NULL);
    ::DeleteObject(picture);
    ASSERT_TRUE(list.SetImageLists(&images, NULL));
    ASSERT_NE(nullptr, list.GetImageList());
    EXPECT_EQ(1, list.GetImageList()->GetImageCount());
    list.SetImageTint(RGB(0, 0, 255));
    EXPECT_EQ(RGB(0, 0, 255), list.GetImageList()->GetHighlightColor());
    // What the image list itself draws for each style.
    CHMMemImageList reference;
    ASSERT_TRUE(reference.LoadFromImageList(&images));
    reference.SetHighlightColor(RGB(0, 0, 255));

    HDC screen = ::GetDC(NULL);
    HDC got = ::CreateCompatibleDC(screen), want = ::CreateCompatibleDC(screen);
    HBITMAP gotBmp = ::CreateCompatibleBitmap(screen, 16, 16);
    HBITMAP wantBmp = ::CreateCompatibleBitmap(screen, 16, 16);
    ::ReleaseDC(NULL, screen);
    HGDIOBJ oldGot = ::SelectObject(got, gotBmp), oldWant = ::SelectObject(want, wantBmp);
    RECT all = {0, 0, 16, 16};
    struct Case
    {
        int option;
        UINT state;
        int style;
    } cases[] = {
        {0, 0, 1},
        {0, ODLVIS_HILITE1, 1 | 2},
        {0, ODLVIS_HILITE2, 1 | 4},
        {0, ODLVIS_HILITE1 | ODLVIS_HILITE2, 1 | 2},
        {0, ODLVIS_SELECTED | ODLVIS_FOCUS, 1},
        {1, ODLVIS_SELECTED, 1 | 4},
        {1, ODLVIS_FOCUS, 1},
        {2, ODLVIS_FOCUS, 1 | 2},
        {2, ODLVIS_SELECTED, 1},
        {3, ODLVIS_FOCUS | ODLVIS_SELECTED, 1 | 2},
        {3, ODLVIS_SELECTED, 1 | 4},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(list.SetOption(12, c.option));
        ::FillRect(got, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        ::FillRect(want, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        ODLVITEM item = {};
        item.image = 0;
        item.overlay = -1;
        item.state = c.state;
        RECT cell = {0, -1, 40, 15}; // the image stands one below the middle: at y 0
        EXPECT_EQ(16, list.DrawCellImage(CDC::FromHandle(got), cell, &item));
        ASSERT_TRUE(reference.DrawImage(want, 0, 0, 0, c.style));
        int differ = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                differ += ::GetPixel(got, x, y) != ::GetPixel(want, x, y);
        EXPECT_EQ(0, differ) << "option " << c.option << " state " << c.state;
        EXPECT_EQ(RGB(0, 0, 0), ::GetPixel(got, 0, 0)) << c.option << " " << c.state;
        EXPECT_NE(RGB(0, 0, 0), ::GetPixel(got, 8, 8)) << c.option << " " << c.state;
        if (c.style == 1)
            EXPECT_EQ(RGB(255, 0, 0), ::GetPixel(got, 8, 8));
        else
            EXPECT_NE(0, GetBValue(::GetPixel(got, 8, 8))) << c.option << " " << c.state;
    }
    ::SelectObject(got, oldGot);
    ::SelectObject(want, oldWant);
    ::DeleteObject(gotBmp);
    ::DeleteObject(wantBmp);
    ::DeleteDC(got);
    ::DeleteDC(want);
    list.SetImageLists(NULL, NULL);
}

// A list that keeps what its tree buttons answered: the right edge of the square each was
// drawn in, and that square.
class CButtonList : public CTestList
{
public:
    std::vector<std::pair<int, RECT>> buttons;
    int DrawTreeButton(CDC* dc, int left, int top, int right, int bottom, BOOL expanded) override
    {
        int edge = CODListCtrl::DrawTreeButton(dc, left, top, right, bottom, expanded);
        RECT r = {left, top, right, bottom};
        buttons.push_back({edge, r});
        return edge;
    }
};

// A cell's image stands one pixel below the cell's middle; a tree row deeper than the columns
// are wide is painted out to its indent; a tree button answers the right edge of its square.
TEST(ListTreePaint, ImagesSitBelowTheMiddleAndDeepRowsReachTheirIndent)
{
    InitSkin(0);
    CSpyParent parent;
    ASSERT_TRUE(parent.CreateHost(300, 240));
    CButtonList list;
    RECT r = {10, 10, 290, 230};
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | ODLVS_TREEITEMS, r, &parent, 77));
    ODLVCOLUMN col = {HDF_STRING | HDF_LEFT, 120, 20, 0, -1, "名字"};
    ASSERT_EQ(0, list.InsertColumn(0, &col));
    ASSERT_GE(list.ShowColumn(0, 0), 0);
    const COLORREF red = RGB(230, 20, 20);
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24, 1, 1));
    HBITMAP bmp = SolidBitmap(16, 16, red);
    {
        // White top corners: the key colour of the list's transparent drawing.
        HDC dc = ::CreateCompatibleDC(NULL);
        HGDIOBJ old = ::SelectObject(dc, bmp);
        ::SetPixel(dc, 0, 0, RGB(255, 255, 255));
        ::SetPixel(dc, 15, 0, RGB(255, 255, 255));
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
    }
    ImageList_Add(images.GetSafeHandle(), bmp, NULL);
    ::DeleteObject(bmp);
    ASSERT_TRUE(list.SetImageLists(&images, NULL));
    // A root with an image, and a chain of levels below it deeper than the column is wide.
    ODLVTREENODE* node = list.InsertTreeItem("根", 0, -1, -1, ODLV_ROOT, ODLV_LAST, -1);
    ASSERT_TRUE(node);
    const int rh = list.GetRowHeight();
    const int levels = 120 / rh + 3;
    for (int i = 1; i < levels; ++i)
        node = list.InsertTreeItem("层", -1, -1, -1, node, ODLV_LAST, -1);
    ASSERT_TRUE(list.ExpandBranch(ODLV_ROOT, 1, -1));
    const int last = list.GetDisplayCount() - 1;
    ASSERT_EQ(levels - 1, last);
    list.SetFocus();
    ASSERT_TRUE(list.SelectItem(list.DisplayToRow(last), FALSE));
    list.buttons.clear();
    list.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();

    // The image of the root's cell: its first row one below middle - 8.
    RECT cell;
    ASSERT_TRUE(list.GetSubItemRect(list.DisplayToRow(0), 0, &cell, 1));
    int x = cell.left + 8;
    int top = (cell.top + cell.bottom) / 2 - 8 + 1;
    EXPECT_TRUE(Near(ScreenPixel(&list, x, top), red, 20));
    EXPECT_FALSE(Near(ScreenPixel(&list, x, top - 1), red, 20));
    EXPECT_TRUE(Near(ScreenPixel(&list, x, top + 15), red, 20));
    EXPECT_FALSE(Near(ScreenPixel(&list, x, top + 16), red, 20));

    // The deepest row is selected: its colour runs to its indent, past the column's width.
    ASSERT_TRUE(list.GetCellRect(last, 0, &cell, 0));
    int indentRight = list.m_rcRows.left + levels * rh;
    ASSERT_GT(indentRight, list.m_rcRows.left + 120);
    COLORREF sel = list.GetColour(CODListCtrl::ColBkSelected);
    int probe = indentRight - rh + 3; // inside the last square, away from the tree lines
    EXPECT_TRUE(Near(ScreenPixel(&list, probe, cell.top + 2), sel)) << std::hex
                                                                    << ScreenPixel(&list, probe,
                                                                                   cell.top + 2);
    EXPECT_FALSE(Near(ScreenPixel(&list, indentRight + 4, cell.top + 2), sel));

    // Every row with children drew its button in a row-high square and answered its right edge.
    ASSERT_EQ(static_cast<size_t>(levels - 1), list.buttons.size());
    for (const auto& b : list.buttons)
    {
        EXPECT_EQ(rh, b.second.bottom - b.second.top);
        EXPECT_EQ(b.second.left + rh, b.first);
    }
    list.DestroyWindow();
    parent.DestroyWindow();
}

TEST_F(ListParts, TextHeightBreaksWordsInTheGivenWidth)
{
    Create(0);
    AddColumns(2, 100);
    int one = list.GetTextHeight(NULL, "word", NULL);
    ASSERT_GT(one, 0);
    EXPECT_EQ(list.GetLinesHeight(NULL, 1), one);
    RECT narrow = {0, 0, 60, 0};
    int many = list.GetTextHeight(NULL, "many words break into several lines here", &narrow);
    EXPECT_GE(many, 3 * one);
    // Without a rectangle the shown columns' width (200) is the line width.
    EXPECT_LT(list.GetTextHeight(NULL, "many words break into several lines here", NULL), many);
    CODListCtrl windowless;
    EXPECT_EQ(-1, windowless.GetTextHeight(NULL, "x", NULL));
}
} // namespace

namespace
{
// Records the extra bands the list asks its parent to draw.
struct CExtraParent : public CSpyParent
{
    std::vector<std::pair<int, RECT>> extras;
    std::vector<UINT_PTR> data;
    std::vector<UINT> states;
    int withoutDc = 0;
    BOOL OnNotify(WPARAM w, LPARAM lParam, LRESULT* pResult) override
    {
        const ODLVDRAWEXTRA* nm = reinterpret_cast<const ODLVDRAWEXTRA*>(lParam);
        if (static_cast<int>(nm->hdr.code) == ODLVN_DRAWEXTRA)
        {
            extras.push_back(std::make_pair(nm->row, nm->rect));
            data.push_back(nm->data);
            states.push_back(nm->state);
            withoutDc += nm->hdc == NULL;
        }
        return CSpyParent::OnNotify(w, lParam, pResult);
    }
};

COLORREF ScreenPixelAt(int x, int y)
{
    HDC screen = ::GetDC(NULL);
    COLORREF c = ::GetPixel(screen, x, y);
    ::ReleaseDC(NULL, screen);
    return c;
}
} // namespace

// The window's own style through the list: WS_BORDER comes and goes with its sunken edge.
TEST_F(ListParts, ModifyStyleChangesTheWindowAndItsBorderEdge)
{
    Create(0);
    AddColumns();
    Fill(20);
    RECT before;
    list.GetClientRect(&before);
    list.ModifyStyle(0, WS_BORDER | ODLVS_HGRID);
    Pump();
    EXPECT_TRUE(list.GetStyle() & WS_BORDER);
    RECT inside;
    list.GetClientRect(&inside);
    int edge = ::GetSystemMetrics(SM_CXEDGE);
    EXPECT_EQ(inside.right, before.right - 2 * edge);
    EXPECT_EQ(inside.bottom, before.bottom - 2 * edge);
    RECT w;
    list.GetWindowRect(&w);
    // Sunken: shadow on the outer top-left, highlight on the outer bottom-right.
    EXPECT_EQ(ScreenPixelAt(w.left, w.top + 5), ::GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(ScreenPixelAt(w.right - 1, w.bottom - 5), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    list.ModifyStyle(WS_BORDER, 0);
    Pump();
    EXPECT_FALSE(list.GetStyle() & WS_BORDER);
    list.GetClientRect(&inside);
    EXPECT_EQ(inside.right, before.right);
}

// The top row's band is framed in the skin's 3-D colours: highlight above, dark shadow at the
// right and below.
TEST_F(ListParts, TopRowBandIsFramed)
{
    Create(ODLVS_TOPROW);
    AddColumns(2, 80);
    list.UpdateWindow();
    const COLORREF hi = CODListCtrl::s_colours[CODListCtrl::Col3DHilight],
                   dark = CODListCtrl::s_colours[CODListCtrl::Col3DDarkShadow];
    ASSERT_NE(hi, dark);
    RECT band = list.m_rcTopRow;
    band.bottom -= 2 * ::GetSystemMetrics(SM_CYDLGFRAME);
    ASSERT_GT(band.bottom - band.top, 2);
    HDC dc = ::GetDC(list.m_hWnd);
    EXPECT_EQ(::GetPixel(dc, band.right - 1, band.bottom - 1), dark);
    EXPECT_EQ(::GetPixel(dc, band.right - 1, (band.top + band.bottom) / 2), dark);
    EXPECT_EQ(::GetPixel(dc, band.right - 5, band.top), hi);
    EXPECT_NE(::GetPixel(dc, band.right - 5, band.top + 2), hi); // the face inside
    ::ReleaseDC(list.m_hWnd, dc);
}

// Extra bands carry their row; lines scroll an eighth of the width; the scroll position and
// the virtual rows' cache work as their callers expect.
TEST_F(ListParts, ExtraBandsScrollingAndTheRowCache)
{
    CExtraParent extraParent;
    ASSERT_TRUE(extraParent.CreateHost(440, 420));
    RECT r = {10, 10, 430, 410};
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE, r, &extraParent, 77));
    AddColumns();
    Fill(200);
    for (int row : {2, 5})
    {
        ODLVITEM it = {};
        it.mask = ODLVIF_EXTRAHEIGHT | ODLVIF_DATA;
        it.row = row;
        it.extraHeight = 12;
        it.data = 1000 + row;
        ASSERT_TRUE(list.SetItem(&it));
    }
    list.SetItemState(5, ODLVIS_SELECTED, ODLVIS_SELECTED);
    extraParent.extras.clear();
    list.RedrawWindow();
    list.UpdateWindow();
    // The record carries the row, its state, the DC, the band and the row's data in that order.
    EXPECT_EQ(extraParent.data, (std::vector<UINT_PTR>{1002, 1005}));
    ASSERT_EQ(extraParent.states.size(), 2u);
    EXPECT_FALSE(extraParent.states[0] & ODLVIS_SELECTED);
    EXPECT_TRUE(extraParent.states[1] & ODLVIS_SELECTED);
    EXPECT_EQ(extraParent.withoutDc, 0);
    std::vector<int> rows;
    for (const auto& e : extraParent.extras)
    {
        rows.push_back(e.first);
        EXPECT_EQ(e.second.bottom - e.second.top, 12) << e.first;
    }
    EXPECT_EQ(rows, (std::vector<int>{2, 5}));

    // SB_LINERIGHT and SB_LINELEFT move by an eighth of the rows' width.
    int width = list.m_rcRows.right - list.m_rcRows.left;
    list.PostMessage(WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), 0);
    list.PostMessage(WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), 0);
    Pump();
    EXPECT_EQ(list.GetScrollPos(SB_HORZ, FALSE), 2 * (width / 8));
    list.PostMessage(WM_HSCROLL, MAKEWPARAM(SB_LINELEFT, 0), 0);
    Pump();
    EXPECT_EQ(list.GetScrollPos(SB_HORZ, FALSE), width / 8);
    // The bar's end and a page past the end show the last columns at the rows' right edge,
    // not the space after them.
    ASSERT_GT(list.GetTotalWidth(), width);
    for (int code : {SB_RIGHT, SB_PAGERIGHT})
    {
        list.PostMessage(WM_HSCROLL, MAKEWPARAM(code, 0), 0);
        Pump();
        EXPECT_EQ(list.GetHScrollPos(), list.GetTotalWidth() - width) << code;
    }
    list.PostMessage(WM_HSCROLL, MAKEWPARAM(SB_LEFT, 0), 0);
    Pump();

    // The bar's position is set as given and read back within the rows.
    list.SetScrollPos(SB_VERT, 7, TRUE);
    EXPECT_EQ(list.GetScrollPos(SB_VERT, FALSE), 7);
    list.SetScrollPos(SB_VERT, 0, TRUE);
    EXPECT_EQ(list.GetScrollPos(SB_VERT, FALSE), 0);

    // The cache: a slot holds one row at a time; bad rows get nothing.
    EXPECT_EQ(list.GetCachedRow(5), nullptr);
    ODLVROW* five = list.AllocCachedRow(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->cells.size(), 5u);
    EXPECT_EQ(list.GetCachedRow(5), five);
    ODLVROW* other = list.AllocCachedRow(5 + 128); // the same slot
    EXPECT_EQ(other, five);
    EXPECT_EQ(list.GetCachedRow(5), nullptr);
    EXPECT_EQ(list.GetCachedRow(5 + 128), other);
    EXPECT_EQ(list.AllocCachedRow(-1), nullptr);
    EXPECT_EQ(list.GetCachedRow(-1), nullptr);
    list.DestroyWindow();
    extraParent.DestroyWindow();
}
