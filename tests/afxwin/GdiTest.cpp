// GDI objects and device contexts: ownership, selection and what the paint DCs put back.
#include <gtest/gtest.h>

#include "WinTestSupport.h"

using namespace wintest;

namespace
{

// Paints with every kind of object selected into the paint DC and a memory DC, the way the
// program's windows do, and remembers the handles it made.
class CPaintingWnd : public CWnd
{
public:
    int paints = 0;
    std::vector<HGDIOBJ> made;

    afx_msg void OnPaint()
    {
        CPen pen(PS_SOLID, 2, RGB(200, 0, 0));
        CBrush brush(RGB(0, 200, 0));
        CFont font;
        font.CreatePointFont(90, "SimSun");
        CPaintDC dc(this); // declared after the objects: it is released first and puts them back
        CRect rc;
        GetClientRect(&rc);
        CDC mem;
        mem.CreateCompatibleDC(&dc);
        CBitmap bmp;
        bmp.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height());
        CBitmap* pOldBmp = mem.SelectObject(&bmp);
        mem.FillSolidRect(&rc, RGB(10, 20, 30));
        mem.SelectObject(pOldBmp);
        dc.SelectObject(&pen);
        dc.SelectObject(&brush);
        dc.SelectObject(&font);
        dc.Rectangle(2, 2, 40, 40);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(5, 5, CString("\xe9\xba\xbb"));
        CBitmap* pPrev = mem.SelectObject(&bmp);
        dc.BitBlt(50, 0, 20, 20, &mem, 0, 0, SRCCOPY);
        mem.SelectObject(pPrev);
        made = {pen.m_hObject, brush.m_hObject, font.m_hObject, bmp.m_hObject, mem.m_hDC};
        ++paints;
    }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintingWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(Gdi, ThousandPaintCyclesLeaveNothingSelectedOrLeaked)
{
    // A class with its own DC: what a paint leaves selected would stay in it.
    LPCTSTR cls = AfxRegisterWndClass(CS_OWNDC);
    CPaintingWnd wnd;
    ASSERT_TRUE(
        wnd.CreateEx(0, cls, "paint", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 120, NULL, NULL));
    HDC hOwn = ::GetDC(wnd.m_hWnd);
    HGDIOBJ stockPen = ::GetCurrentObject(hOwn, OBJ_PEN);
    HGDIOBJ stockBrush = ::GetCurrentObject(hOwn, OBJ_BRUSH);
    HGDIOBJ stockFont = ::GetCurrentObject(hOwn, OBJ_FONT);
    ::ReleaseDC(wnd.m_hWnd, hOwn);
    HANDLE hProcess = ::GetCurrentProcess();
    DWORD gdiBefore = ::GetGuiResources(hProcess, GR_GDIOBJECTS);
    int freedEveryCycle = 0;
    for (int i = 0; i < 1000; ++i)
    {
        wnd.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
        bool allFreed = !wnd.made.empty();
        for (HGDIOBJ h : wnd.made)
            allFreed = allFreed && ::GetObjectType(h) == 0;
        if (allFreed)
            ++freedEveryCycle;
    }
    AfxGetThread()->OnIdle(1);
    EXPECT_EQ(1000, wnd.paints);
    EXPECT_EQ(1000, freedEveryCycle);
    // Where the system counts GDI objects, the count is back where it was (Wine does not count:
    // the per-cycle handle checks above carry the test there).
    if (gdiBefore != 0)
    {
        EXPECT_LE(::GetGuiResources(hProcess, GR_GDIOBJECTS), gdiBefore + 2);
    }
    hOwn = ::GetDC(wnd.m_hWnd);
    EXPECT_EQ(stockPen, ::GetCurrentObject(hOwn, OBJ_PEN));
    EXPECT_EQ(stockBrush, ::GetCurrentObject(hOwn, OBJ_BRUSH));
    EXPECT_EQ(stockFont, ::GetCurrentObject(hOwn, OBJ_FONT));
    ::ReleaseDC(wnd.m_hWnd, hOwn);
    wnd.DestroyWindow();
}

TEST(Gdi, SelectObjectReturnsThePreviousObjectAndTemporariesNeverOwn)
{
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateBitmap(8, 8, 1, 32, nullptr));
    HGDIOBJ original = ::GetCurrentObject(mem.m_hDC, OBJ_BITMAP);
    CBitmap* prev = mem.SelectObject(&bmp);
    ASSERT_NE(nullptr, prev);
    EXPECT_EQ(original, prev->m_hObject);
    EXPECT_EQ(&bmp == prev, false);
    EXPECT_EQ(bmp.m_hObject, mem.SelectObject(prev)->m_hObject);
    CPen pen(PS_SOLID, 1, RGB(1, 1, 1));
    CGdiObject* oldPen = mem.SelectStockObject(BLACK_PEN);
    EXPECT_EQ(OBJ_PEN, static_cast<int>(::GetObjectType(oldPen->m_hObject)));
    // Temporaries for one handle are one object, and freeing them leaves the handle alive.
    CBrush* t1 = CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
    EXPECT_EQ(t1, CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH))));
    HBRUSH mine = ::CreateSolidBrush(RGB(5, 5, 5));
    CBrush::FromHandle(mine);
    AfxDeleteTempMaps();
    EXPECT_EQ(OBJ_BRUSH, static_cast<int>(::GetObjectType(mine)));
    // Attached handles are owned: DeleteObject and the destructor free them.
    {
        CBrush owner;
        ASSERT_TRUE(owner.Attach(mine));
    }
    EXPECT_EQ(0u, ::GetObjectType(mine));
    CBitmap loose;
    HBITMAP hb = ::CreateBitmap(2, 2, 1, 1, nullptr);
    loose.Attach(hb);
    EXPECT_EQ(hb, loose.Detach());
    EXPECT_EQ(OBJ_BITMAP, static_cast<int>(::GetObjectType(hb)));
    ::DeleteObject(hb);
    CGdiObject* none = nullptr;
    EXPECT_EQ(NULL, none->GetSafeHandle());
}

TEST(Gdi, RegionsAndBitmaps)
{
    CRgn a, b, c;
    ASSERT_TRUE(a.CreateRectRgn(0, 0, 10, 10));
    ASSERT_TRUE(b.CreateRectRgn(5, 5, 20, 20));
    ASSERT_TRUE(c.CreateRectRgn(0, 0, 0, 0));
    struct
    {
        int mode;
        POINT in;
        POINT out;
    } cases[] = {
        {RGN_AND, {6, 6}, {2, 2}},
        {RGN_OR, {2, 2}, {30, 30}},
        {RGN_DIFF, {2, 2}, {6, 6}},
        {RGN_XOR, {15, 15}, {7, 7}},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.mode);
        EXPECT_NE(ERROR, c.CombineRgn(&a, &b, k.mode));
        EXPECT_TRUE(c.PtInRegion(k.in));
        EXPECT_FALSE(c.PtInRegion(k.out));
    }
    CRgn round;
    ASSERT_TRUE(round.CreateRoundRectRgn(0, 0, 40, 40, 20, 20));
    EXPECT_FALSE(round.PtInRegion(0, 0)); // the corner is cut
    EXPECT_TRUE(round.PtInRegion(20, 20));
    CRect box;
    EXPECT_NE(ERROR, round.GetRgnBox(&box));
    EXPECT_EQ(0, box.left);
    EXPECT_NEAR(40, box.Width(), 1); // the right edge may be excluded

    CClientDC screen(nullptr);
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&screen, 33, 17));
    BITMAP info = {};
    ASSERT_TRUE(bmp.GetBitmap(&info));
    EXPECT_EQ(33, info.bmWidth);
    EXPECT_EQ(17, info.bmHeight);
    CDC mem;
    mem.CreateCompatibleDC(&screen);
    CBitmap* old = mem.SelectObject(&bmp);
    mem.FillSolidRect(0, 0, 33, 17, RGB(9, 8, 7));
    mem.Draw3dRect(0, 0, 33, 17, RGB(255, 255, 255), RGB(0, 0, 0));
    EXPECT_EQ(RGB(255, 255, 255), mem.GetPixel(0, 0));
    EXPECT_EQ(RGB(0, 0, 0), mem.GetPixel(32, 16));
    EXPECT_EQ(RGB(9, 8, 7), mem.GetPixel(5, 5));
    mem.SelectObject(old);
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(120, "SimSun"));
    LOGFONT lf;
    font.GetLogFont(&lf);
    EXPECT_LT(lf.lfHeight, 0); // a character height for 12 points on the screen
    EXPECT_EQ(-::MulDiv(120, screen.GetDeviceCaps(LOGPIXELSY), 720), lf.lfHeight);
}

} // namespace

namespace
{

TEST(Gdi, ImageListOwnsItsListAndTemporariesDoNot)
{
    CClientDC screen(nullptr);
    CBitmap strip;
    ASSERT_TRUE(strip.CreateCompatibleBitmap(&screen, 48, 16));
    HIMAGELIST hList;
    {
        CImageList list;
        ASSERT_TRUE(list.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 4));
        EXPECT_EQ(0, list.Add(&strip, RGB(255, 0, 255)));
        EXPECT_EQ(3, list.GetImageCount());
        int cx = 0, cy = 0;
        EXPECT_TRUE(list.GetIconSize(&cx, &cy));
        EXPECT_EQ(16, cx);
        hList = list.m_hImageList;
        CImageList* temp = CImageList::FromHandle(hList);
        ASSERT_NE(nullptr, temp);
        EXPECT_NE(&list, temp);
        AfxDeleteTempMaps();
        EXPECT_EQ(3, ImageList_GetImageCount(hList)); // the temporary did not destroy it
        CImageList copy;
        ASSERT_TRUE(copy.Create(&list));
        EXPECT_EQ(3, copy.GetImageCount());
        EXPECT_NE(hList, copy.m_hImageList);
    }
    CImageList* none = nullptr;
    EXPECT_EQ(NULL, none->GetSafeHandle());
}

} // namespace
