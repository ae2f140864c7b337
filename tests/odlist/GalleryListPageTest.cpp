// The gallery's list page under the skin: the list-control combo opened over it and a column
// dragged out of the field chooser, both probed on the screen and saved as pictures in the
// test program's folder (galleryListCombo.bmp, galleryListChooser.bmp) for people to look at.
#include "ListFixture.h"

#include <algorithm>
#include <string>

#include "odctrl/SBContainerWnd.h"
#include "tools/odgallery/GalleryListPage.h"

using namespace odlist;
using namespace odtest;

namespace
{
// Saves a screen rectangle as a 24-bit BMP beside the test program.
void SaveScreen(const RECT& r, const char* name)
{
    int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = ::GetDC(NULL);
    HDC mem = ::CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = NULL;
    HBITMAP dib = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    HGDIOBJ old = ::SelectObject(mem, dib);
    ::BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    ::GdiFlush();
    int stride = ((w * 3) + 3) & ~3;
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof(fh) + sizeof(bi.bmiHeader);
    fh.bfSize = fh.bfOffBits + stride * h;
    std::string bytes(reinterpret_cast<const char*>(&fh), sizeof(fh));
    bytes.append(reinterpret_cast<const char*>(&bi.bmiHeader), sizeof(bi.bmiHeader));
    bytes.append(static_cast<const char*>(bits), static_cast<size_t>(stride) * h);
    char path[MAX_PATH];
    ::GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string folder(path);
    folder.resize(folder.find_last_of('\\') + 1);
    WriteFile(folder + name, bytes);
    ::SelectObject(mem, old);
    ::DeleteObject(dib);
    ::DeleteDC(mem);
    ::ReleaseDC(NULL, screen);
}

struct GalleryListPage : public ::testing::Test
{
    CSpyParent host;
    CGalleryListPage page;
    void SetUp() override
    {
        InitSkin(0);
        ASSERT_TRUE(host.CreateHost(CGalleryListPage::kWidth + 20, CGalleryListPage::kHeight + 20));
        ASSERT_TRUE(page.CreatePage(&host, 10, 10));
        host.UpdateWindow();
        Pump();
    }
    void TearDown() override
    {
        page.DestroyWindow();
        host.DestroyWindow();
        Pump();
    }
    RECT HostScreenRect(int extraBottom)
    {
        RECT r;
        host.GetWindowRect(&r);
        r.bottom += extraBottom;
        return r;
    }
};

TEST_F(GalleryListPage, TheComboOpensItsListOverThePageInTheSkinColours)
{
    CODComboList& combo = page.m_combos[0];
    combo.SendMessage(WM_COMMAND, MAKEWPARAM(CODComboBox::IdButton, BN_CLICKED),
                      reinterpret_cast<LPARAM>(combo.GetButton()->GetSafeHwnd()));
    Pump();
    ASSERT_TRUE(combo.GetDroppedState());
    CODListCtrl* list = combo.GetListCtrl();
    // The rows take the page's 12-pixel font.
    EXPECT_GE(list->GetRowHeight(), 14);
    list->UpdateWindow();
    PumpFor(100);
    // The chosen row (2) is drawn in the skin's selection colour without the focus row
    // moving; the drop-down lies just below the field.
    RECT cell;
    ASSERT_TRUE(list->GetCellRect(2, 0, &cell, 0));
    RECT lc;
    list->GetClientRect(&lc);
    EXPECT_TRUE(Near(list->GetColour(CODListCtrl::ColBkSelected),
                     ScreenPixel(list, std::min<int>(cell.right, lc.right) - 4,
                                 (cell.top + cell.bottom) / 2)));
    RECT field, drop;
    combo.GetWindowRect(&field);
    combo.GetDropList()->GetWindowRect(&drop);
    EXPECT_EQ(field.bottom, drop.top);
    EXPECT_EQ(field.left, drop.left);
    SaveScreen(HostScreenRect(0), "galleryListCombo.bmp");
    combo.ToggleDropDown(TRUE);
    EXPECT_FALSE(combo.GetDropList()->IsWindowVisible());
}

TEST_F(GalleryListPage, AColumnDraggedFromTheChooserFloatsAndMarksItsPlace)
{
    CODFieldChooserList& box = page.m_chooser;
    ASSERT_EQ(2, box.GetCount());
    CODHeaderCtrl* header = page.m_list.GetHeaderCtrl();
    RECT ir, hr;
    box.GetItemRect(0, &ir);
    header->GetItemRect(header->OrderToIndex(1), &hr);
    int x = (ir.left + ir.right) / 2, y = (ir.top + ir.bottom) / 2;
    PostMouse(&box, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    PostMouse(&box, WM_MOUSEMOVE, x + 12, y + 6, MK_LBUTTON);
    Pump();
    POINT p = {hr.left + 6, (hr.top + hr.bottom) / 2};
    ::MapWindowPoints(header->GetSafeHwnd(), box.GetSafeHwnd(), &p, 1);
    PostMouse(&box, WM_MOUSEMOVE, p.x, p.y, MK_LBUTTON);
    Pump();
    host.UpdateWindow();
    PumpFor(100);
    EXPECT_TRUE(box.IsDragging());
    // The floating item is the chooser's first item: as wide and one item high.
    HWND floating = ::FindWindowA("MFCODFHDragWnd", NULL);
    ASSERT_NE(nullptr, floating);
    RECT fr, first;
    ::GetWindowRect(floating, &fr);
    box.GetItemRect(0, &first);
    EXPECT_EQ(first.right - first.left, fr.right - fr.left);
    EXPECT_EQ(first.bottom - first.top, fr.bottom - fr.top);
    EXPECT_EQ(1, header->GetHotDivider());
    EXPECT_EQ(1, box.GetInsertPos());
    // The marker's arrows show above and below the header at the divider.
    ASSERT_NE(nullptr, header->GetDropMarkerWnd());
    RECT hc;
    header->GetClientRect(&hc);
    EXPECT_TRUE(Near(RGB(255, 0, 0), ScreenPixel(header, hr.left - 1, -7), 30));
    EXPECT_TRUE(Near(RGB(255, 0, 0), ScreenPixel(header, hr.left - 1, hc.bottom + 6), 30));
    SaveScreen(HostScreenRect(0), "galleryListChooser.bmp");
    PostMouse(&box, WM_LBUTTONUP, p.x, p.y);
    Pump();
    EXPECT_EQ(3, page.m_list.VisibleToColumn(1));
    EXPECT_EQ(1, box.GetCount());
    EXPECT_EQ(nullptr, header->GetDropMarkerWnd());
}
} // namespace
