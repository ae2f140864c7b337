// The skinned combo box with 50 items, scrolled with the skinned scroll bar.
#include "SkinTestSupport.h"

#include <stdio.h>

#include <string>

#include "windows/skin/SkinComboBox.h"
#include "windows/skin/SkinScrollBar.h"
#include "support/LogCapture.h"
#include "support/RecordingFrame.h"
#include "table/GameTheme.h"
#include "windows/skin/ThemePictures.h"

using namespace skintest;

namespace
{

const int S = 16; // the bar's thickness and the picture's cell

COLORREF Cell(int col, int row)
{
    return RGB(20 + col * 30, 40 + row * 80, 200 - col * 20);
}

HBITMAP MakePicture()
{
    HBITMAP bmp = SolidBitmap(8 * S, 3 * S, 0);
    for (int col = 0; col < 8; ++col)
        for (int row = 0; row < 3; ++row)
            FillIn(bmp, RECT{col * S, row * S, (col + 1) * S, (row + 1) * S}, Cell(col, row));
    return bmp;
}

// A host that follows the scroll bar with the combo box's selection.
class CListHost : public CHostWnd
{
public:
    CSkinComboBox combo;
    CSkinScrollBar bar{TRUE};
    std::vector<int> notified;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SKINSCROLL)
        {
            notified.push_back((int)wParam);
            combo.SetCurSel((int)wParam);
            return 0;
        }
        return CHostWnd::WindowProc(message, wParam, lParam);
    }
};

// The pictures come from the theme object of the frame services, as in the program.
struct Fixture
{
    CRecordingFrame frame;
    CGameTheme theme;
    FrameServicesScope services{&frame};
    CListHost host;
    CBitmap arrow;
    Fixture()
    {
        frame.theme = &theme;
        theme.m_hScrollbar = MakePicture(); // the theme owns and frees them
        theme.m_hGamePane[5] = SolidBitmap(8, 8, RGB(60, 30, 10));
        EXPECT_TRUE(host.CreateHost(40, 300, 260, 200));
        HBITMAP a = SolidBitmap(40, 20, RGB(0, 160, 0)); // normal arrow, then the pressed one
        FillIn(a, RECT{20, 0, 40, 20}, RGB(160, 0, 0));
        arrow.Attach(a);
        EXPECT_TRUE(host.combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(10, 10, 200, 300),
                                      &host, 4600));
        host.combo.SetFont(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        for (int i = 0; i < 50; ++i)
        {
            char text[32];
            snprintf(text, sizeof(text), "第%d项", i + 1);
            host.combo.AddString(text);
        }
        host.combo.SetSkinBitmap(&arrow, 0, 20, 20);
        host.combo.SetCurSel(0);
        EXPECT_EQ(host.bar.Create(&host, CRect(220, 10, 220 + S, 170), 4601), 1);
        host.bar.SetScrollSize(10, 50);
        Pump();
    }
    ~Fixture() { host.DestroyWindow(); }
    void Down(int y)
    {
        ::SendMessageA(host.bar.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, y));
    }
    void Up(int y) { ::SendMessageA(host.bar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(8, y)); }
    void Move(int y) { ::SendMessageA(host.bar.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(8, y)); }
    void Tick() { ::SendMessageA(host.bar.m_hWnd, WM_TIMER, 1, 0); }
    COLORREF At(int y) { return Probe(host.bar.m_hWnd, 8, y); }
};

} // namespace

TEST(SkinScrollBar, ScrollsTheComboBoxOfFiftyItems)
{
    Fixture f;
    CSkinScrollBar& bar = f.host.bar;
    // 160 high: arrows of 16, a thumb of (160 - 32) * 10 / 50 = 25, free track 103.
    EXPECT_EQ(bar.GetThumbLength(), 25);
    EXPECT_TRUE(Near(Cell(0, 0), f.At(8)));      // upper arrow
    EXPECT_TRUE(Near(Cell(1, 0), f.At(152)));    // lower arrow
    EXPECT_TRUE(Near(Cell(2, 0), f.At(16 + 4))); // thumb at the top
    EXPECT_TRUE(Near(Cell(3, 0), f.At(100)));    // track

    // The lower arrow: one step, a notification, auto-repeat until released.
    f.Down(150);
    EXPECT_EQ(bar.GetPos(), 1);
    EXPECT_TRUE(bar.IsRepeating());
    EXPECT_TRUE(Near(Cell(1, 2), f.At(152))); // pressed row
    f.Tick();
    f.Tick();
    EXPECT_EQ(bar.GetPos(), 3);
    f.Up(150);
    EXPECT_FALSE(bar.IsRepeating());
    // The track after the thumb: three steps, no repeat.
    f.Down(140);
    EXPECT_EQ(bar.GetPos(), 6);
    EXPECT_FALSE(bar.IsRepeating());
    f.Up(140);
    // Dragging the thumb: grabbed 5 pixels into it, moved to the middle of the track.
    int top = 16 + bar.GetThumbOffset();
    f.Down(top + 5);
    EXPECT_EQ(bar.GetPressedPart(), 3);
    f.Move(16 + 5 + 51);
    EXPECT_EQ(bar.GetPos(), 51 * 40 / 103);
    f.Up(16 + 5 + 51);
    Pump();
    EXPECT_EQ(f.host.notified, (std::vector<int>{1, 2, 3, 6, 51 * 40 / 103}));
    EXPECT_EQ(f.host.combo.GetCurSel(), 51 * 40 / 103);
    CString text;
    f.host.combo.GetLBText(f.host.combo.GetCurSel(), text);
    EXPECT_EQ(std::string((LPCSTR)text), "第20项");
    EXPECT_TRUE(Near(Cell(2, 0), f.At(16 + bar.GetThumbOffset() + 12)));
    // Hover over the upper arrow shows its middle row.
    f.Move(8);
    EXPECT_TRUE(Near(Cell(0, 1), f.At(8)));
    Screenshot(f.host.m_hWnd, "combo_scrollbar");
    // The combo face: the arrow picture at the right edge (the field holds the selected
    // item, drawn as an item).
    RECT c;
    ::GetClientRect(f.host.combo.m_hWnd, &c);
    EXPECT_TRUE(Near(RGB(0, 160, 0), Probe(f.host.combo.m_hWnd, c.right - 5, 3)));
}

TEST(SkinScrollBar, EndsOfTheRangeAndDegenerateSizes)
{
    Fixture f;
    CSkinScrollBar& bar = f.host.bar;
    // Holding the lower arrow at the end: one notification with the end position, no repeat.
    bar.SetPos(39, FALSE);
    f.Down(150);
    EXPECT_EQ(bar.GetPos(), 40);
    EXPECT_FALSE(bar.IsRepeating());
    f.Tick();
    f.Up(150);
    // A wheel step at the end still tells the parent the unchanged position.
    bar.ScrollBy(1, TRUE, 0, 0);
    Pump();
    EXPECT_EQ(f.host.notified, (std::vector<int>{40, 40}));
    // Sizes of 0 change nothing.
    bar.SetScrollSize(0, 50);
    bar.SetScrollSize(10, 0);
    EXPECT_EQ(bar.GetPos(), 40);
    EXPECT_EQ(bar.GetThumbLength(), 25);
    // Page as large as the range: no thumb, the arrows still notify, the position stays 0.
    bar.SetScrollSize(50, 50);
    EXPECT_EQ(bar.GetThumbLength(), 0);
    f.host.notified.clear();
    f.Down(150);
    f.Up(150);
    Pump();
    EXPECT_EQ(bar.GetPos(), 0);
    EXPECT_EQ(f.host.notified, (std::vector<int>{0}));
    // A thumb as long as the track cannot be dragged (its free track is 0): a bar with two
    // pixels between its arrows gets the smallest thumb, 2.
    CSkinScrollBar small(TRUE);
    ASSERT_EQ(small.Create(&f.host, CRect(240, 10, 240 + S, 10 + 2 * S + 2), 4602), 1);
    small.SetScrollSize(1, 50);
    EXPECT_EQ(small.GetThumbLength(), 2);
    ::SendMessageA(small.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, S + 1));
    EXPECT_EQ(small.GetPressedPart(), 3);
    ::SendMessageA(small.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(8, 30));
    EXPECT_EQ(small.GetPos(), 0);
    small.DestroyWindow();
}

TEST(SkinComboBox, ItemsDrawInTheirColoursAndItemMinusOneDrawsNothing)
{
    Fixture f;
    CSkinComboBox& combo = f.host.combo;
    combo.SetSelColors(RGB(200, 0, 0), RGB(255, 255, 255));
    combo.SetNormalColors(RGB(0, 0, 80), RGB(255, 216, 0));
    HDC screen = ::GetDC(NULL);
    HDC mem = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 100, 20);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    RECT all = {0, 0, 100, 20};
    ::FillRect(mem, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_COMBOBOX;
    dis.hwndItem = combo.m_hWnd;
    dis.hDC = mem;
    dis.rcItem = RECT{0, 0, 100, 20};
    dis.itemID = (UINT)-1;
    combo.DrawItem(&dis);
    EXPECT_EQ(::GetPixel(mem, 50, 10), RGB(255, 255, 255));
    dis.itemID = 3;
    dis.itemState = ODS_SELECTED;
    combo.DrawItem(&dis);
    EXPECT_EQ(::GetPixel(mem, 98, 2), RGB(200, 0, 0));
    dis.itemState = 0;
    combo.DrawItem(&dis);
    EXPECT_EQ(::GetPixel(mem, 98, 2), RGB(0, 0, 80));
    // An item far longer than the row still shows its start (cut with an ellipsis).
    dis.itemID = (UINT)combo.AddString(std::string(600, 'W').c_str());
    combo.DrawItem(&dis);
    int ink = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            ink += Near(RGB(255, 216, 0), ::GetPixel(mem, x, y), 40) ? 1 : 0;
    EXPECT_GT(ink, 20) << "the long item's text is missing";
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    ::ReleaseDC(NULL, screen);
}

// The thumb is put together from its cell: a vertical thumb of 25 rows shows the cell's upper
// half, 4-row slices of the lower half's start (the last moved up onto the lower cap) and the
// lower half; a horizontal one of 84 columns the cell's first 16 columns, 8-column slices
// taken 5 columns in, and the cell's right half at its end. Each row (vertical cell) or
// column (horizontal cell) of the thumb cells has a colour of its own.
TEST(SkinScrollBar, TheThumbIsItsCellsCapsAndSlices)
{
    Fixture f;
    auto shade = [](int i) { return RGB(30 + i * 12, 90, 220 - i * 12); };
    HBITMAP picture = MakePicture();
    for (int i = 0; i < S; ++i)
    {
        FillIn(picture, RECT{2 * S, i, 3 * S, i + 1}, shade(i));     // vertical thumb: rows
        FillIn(picture, RECT{6 * S + i, 0, 6 * S + i + 1, S}, shade(i)); // horizontal: columns
    }
    HBITMAP themes = f.theme.m_hScrollbar;
    f.theme.m_hScrollbar = picture;
    f.host.bar.SetPos(0, TRUE);
    ASSERT_EQ(25, f.host.bar.GetThumbLength());
    // Thumb rows S .. S + 24: cell rows 0-7, 8-11, 8-11, then 8-11 moved up to end at row
    // S + 17, then 8-15.
    const struct
    {
        int at, row;
    } rows[] = {{0, 0}, {7, 7}, {8, 8}, {12, 8}, {13, 8}, {16, 11}, {17, 8}, {24, 15}};
    for (const auto& r : rows)
        EXPECT_TRUE(Near(shade(r.row), f.At(S + r.at))) << "thumb row " << r.at;

    CSkinScrollBar across(FALSE);
    ASSERT_EQ(across.Create(&f.host, CRect(10, 176, 210, 176 + S), 4602), 1);
    across.SetScrollSize(10, 20);
    across.SetPos(0, TRUE);
    ASSERT_EQ(84, across.GetThumbLength());
    // Thumb columns S .. S + 83: cell columns 0-15, slices of 5-12 from S + 16 on, and the
    // cell's columns 8-15 over the last eight.
    const struct
    {
        int at, column;
    } columns[] = {{0, 0}, {8, 8}, {15, 15}, {16, 5}, {23, 12}, {24, 5}, {74, 7}, {76, 8}, {83, 15}};
    for (const auto& c : columns)
        EXPECT_TRUE(Near(shade(c.column), Probe(across.m_hWnd, S + c.at, 8)))
            << "thumb column " << c.at;
    across.DestroyWindow();
    f.theme.m_hScrollbar = themes;
    ::DeleteObject(picture);
}
