// The skinned dialog base and its caption buttons, drawn from the generated dialog skin.
#include "SkinTestSupport.h"

#include "support/LogCapture.h"
#include "windows/skin/SkinDialog.h"

#include <atomic>
#include <thread>

using namespace skintest;

namespace
{

const UINT IDD_TEST_SKIN = 900;
const COLORREF BODY = RGB(34, 72, 58);

class CTestSkinDlg : public CSkinDialog
{
public:
    explicit CTestSkinDlg(const char* skin = "Test") : CSkinDialog(IDD_TEST_SKIN, NULL)
    {
        if (skin)
            SetSkinName(skin);
    }
    ~CTestSkinDlg() override
    {
        if (m_hWnd)
            DestroyWindow();
    }
    BOOL Open(int x = 700, int y = 80)
    {
        // A skin that cannot be read destroys the window during its creation.
        if (!Create(IDD_TEST_SKIN, NULL) || !m_hWnd)
            return FALSE;
        ::SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
        Pump();
        return TRUE;
    }
    int closes = 0;
    int Width() const
    {
        RECT r;
        ::GetWindowRect(m_hWnd, &r);
        return r.right - r.left;
    }
    int Height() const
    {
        RECT r;
        ::GetWindowRect(m_hWnd, &r);
        return r.bottom - r.top;
    }
    POINT Screen(int x, int y) const
    {
        RECT r;
        ::GetWindowRect(m_hWnd, &r);
        return POINT{r.left + x, r.top + y};
    }
    LRESULT Hit(int x, int y)
    {
        POINT p = Screen(x, y);
        return ::SendMessageA(m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    }
    void Nc(UINT message, UINT hit, int x, int y)
    {
        POINT p = Screen(x, y);
        ::SendMessageA(m_hWnd, message, hit, MAKELPARAM(p.x, p.y));
    }

protected:
    afx_msg void OnClose() { ++closes; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestSkinDlg, CSkinDialog)
ON_WM_CLOSE()
END_MESSAGE_MAP()

// A 24-bit BMP file of one colour.
std::string MakeBmp(int w, int h, COLORREF colour)
{
    int stride = ((w * 3 + 3) / 4) * 4;
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    ih.biSize = sizeof(ih);
    ih.biWidth = w;
    ih.biHeight = h;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof(fh) + sizeof(ih);
    fh.bfSize = fh.bfOffBits + stride * h;
    std::string out((const char*)&fh, sizeof(fh));
    out.append((const char*)&ih, sizeof(ih));
    std::string row(stride, 0);
    for (int x = 0; x < w; ++x)
    {
        row[x * 3] = (char)GetBValue(colour);
        row[x * 3 + 1] = (char)GetGValue(colour);
        row[x * 3 + 2] = (char)GetRValue(colour);
    }
    for (int y = 0; y < h; ++y)
        out += row;
    return out;
}

// A temporary skin holding the generated pictures and the generated shared values.
struct GeneratedCopy : TempSkin
{
    GeneratedCopy()
    {
        for (const char* f : {"dialogBK.bmp", "dialogBKNA.bmp", "titleclose.bmp", "titlemax.bmp",
                              "titlerestore.bmp"})
            CopyPicture(f);
        Set("HMDLG", "backgrdbmp", "dialogBK.bmp");
        Set("HMDLG", "backgrdbmpNA", "dialogBKNA.bmp");
        Set("HMDLG", "titleclose", "titleclose.bmp");
        Set("HMDLG", "titlemax", "titlemax.bmp");
        Set("HMDLG", "titlerestore", "0, titlerestore.bmp");
        Set("HMDLG", "CaptionHeight", "24");
        Set("HMDLG", "ctrlcolor", "34,72,58");
    }
};

} // namespace

TEST(SkinDialog, GeneratedSkinDrawsFrameCaptionAndCloseButton)
{
    CTestSkinDlg dlg;
    ASSERT_TRUE(dlg.Open());
    HWND h = dlg.m_hWnd;
    int w = dlg.Width(), ht = dlg.Height();
    EXPECT_EQ(dlg.GetCaptionHeight(), 24);
    EXPECT_EQ(dlg.GetBorderWidth(), 4);
    EXPECT_EQ(dlg.GetCaptionBar().GetCount(), 1);

    // Caption: the top edge cell of the sheet, tiled from x = 20.
    EXPECT_TRUE(Near(SkinPixel("dialogBK.bmp", 30, 12), Probe(h, 30, 12)));
    EXPECT_TRUE(Near(SkinPixel("dialogBK.bmp", 25, 20), Probe(h, 45, 20)));
    // Body and the bottom border.
    EXPECT_TRUE(Near(BODY, Probe(h, w / 2, 34)));
    EXPECT_TRUE(Near(SkinPixel("dialogBK.bmp", 30, 87), Probe(h, 30, ht - 3)));
    // The close button's normal frame, 6 pixels from the right edge, 3 from the top.
    RECT close;
    ASSERT_TRUE(dlg.GetCaptionBar().GetButtonRect(0, &close));
    EXPECT_EQ(close.right, w - 6);
    EXPECT_EQ(close.top, 3);
    EXPECT_TRUE(Near(SkinPixel("titleclose.bmp", 2, 2), Probe(h, close.left + 2, 5)));
    // The window is cut from the sheet's magenta corners.
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(h, rgn), ERROR);
    EXPECT_FALSE(::PtInRegion(rgn, 0, 0));
    EXPECT_FALSE(::PtInRegion(rgn, w - 1, ht - 1));
    EXPECT_TRUE(::PtInRegion(rgn, 6, 6));
    EXPECT_TRUE(::PtInRegion(rgn, w / 2, ht / 2));
    ::DeleteObject(rgn);
    RECT inner, client;
    dlg.GetInnerRect(&inner);
    ::GetClientRect(h, &client);
    EXPECT_EQ(inner.top, 24);
    EXPECT_EQ(inner.left, 4);
    EXPECT_EQ(inner.right, client.right - 4);
    Screenshot(h, "skin_dialog");
}

TEST(SkinDialog, CaptionButtonStatesHitCodesAndClick)
{
    CTestSkinDlg dlg;
    ASSERT_TRUE(dlg.Open());
    HWND h = dlg.m_hWnd;
    RECT close;
    dlg.GetCaptionBar().GetButtonRect(0, &close);
    int cx = close.left + 9, cy = close.top + 9;
    int fw = close.right - close.left;

    EXPECT_EQ(dlg.Hit(cx, cy), HTCLOSE);
    EXPECT_EQ(dlg.Hit(40, 10), HTCAPTION);
    EXPECT_EQ(dlg.Hit(dlg.Width() / 2, dlg.Height() / 2), HTCLIENT);

    // Hover, press: frames 1 and 2 of the strip.
    dlg.Nc(WM_NCMOUSEMOVE, HTCLOSE, cx, cy);
    EXPECT_EQ(dlg.GetCaptionBar().GetState(0), 1);
    EXPECT_TRUE(Near(SkinPixel("titleclose.bmp", fw + 2, 2), Probe(h, close.left + 2, 5)));
    dlg.Nc(WM_NCLBUTTONDOWN, HTCLOSE, cx, cy);
    EXPECT_EQ(dlg.GetCaptionBar().GetState(0), 2);
    EXPECT_TRUE(Near(SkinPixel("titleclose.bmp", 2 * fw + 2, 2), Probe(h, close.left + 2, 5)));
    // Released off every button: no command; the next move shows the normal frame.
    dlg.Nc(WM_NCLBUTTONUP, HTCAPTION, 40, 10);
    Pump();
    EXPECT_EQ(dlg.closes, 0);
    dlg.Nc(WM_NCMOUSEMOVE, HTCAPTION, 40, 10);
    EXPECT_EQ(dlg.GetCaptionBar().GetState(0), 0);
    // Pressed and released on it: command 29735, which closes the dialog.
    dlg.Nc(WM_NCLBUTTONDOWN, HTCLOSE, cx, cy);
    dlg.Nc(WM_NCLBUTTONUP, HTCLOSE, cx, cy);
    Pump();
    EXPECT_EQ(dlg.closes, 1);
}

TEST(SkinDialog, SizingBordersOnlyWithResize)
{
    struct Case
    {
        const char* resize;
        int x, y; // negative: from the right or bottom edge
        LRESULT expected;
    } cases[] = {
        {"1", 1, 1, HTTOPLEFT},       {"1", 1, -2, HTBOTTOMLEFT}, {"1", -2, 1, HTTOPRIGHT},
        {"1", -2, -2, HTBOTTOMRIGHT}, {"1", 1, 60, HTLEFT},       {"1", -2, 60, HTRIGHT},
        {"1", 60, 1, HTTOP},          {"1", 60, -2, HTBOTTOM},    {"1", 8, 8, HTSYSMENU},
        {"0", 1, 60, HTCLIENT},       {"0", 60, 1, HTCAPTION},    {"0", 8, 8, HTCAPTION},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::string("Resize=") + k.resize + " at " + std::to_string(k.x) + "," +
                     std::to_string(k.y));
        GeneratedCopy skin;
        skin.Set("HMDLG_Test", "Resize", k.resize);
        CTestSkinDlg dlg;
        ASSERT_TRUE(dlg.Open());
        int x = k.x < 0 ? dlg.Width() + k.x : k.x;
        int y = k.y < 0 ? dlg.Height() + k.y : k.y;
        EXPECT_EQ(dlg.Hit(x, y), k.expected);
    }
}

TEST(SkinDialog, OneCachedRegionPerSheetNameInAnyLetterCase)
{
    GeneratedCopy skin;
    skin.CopyPicture("dialogBK.bmp", "Sheet2.bmp");
    skin.Set("HMDLG_A", "backgrdbmp", "Sheet2.bmp");
    skin.Set("HMDLG_B", "backgrdbmp", "SHEET2.BMP");
    int before = CSkinDialog::GetFrameRgnCacheCount();
    CTestSkinDlg a("A");
    ASSERT_TRUE(a.Open());
    EXPECT_EQ(CSkinDialog::GetFrameRgnCacheCount(), before + 1);
    CTestSkinDlg b("B");
    ASSERT_TRUE(b.Open(720, 100));
    EXPECT_EQ(CSkinDialog::GetFrameRgnCacheCount(), before + 1);
    EXPECT_EQ(a.GetCachedFrameRgn(), b.GetCachedFrameRgn());
}

TEST(SkinDialog, BrokenSkinsFailOrFallBackWithALogLine)
{
    struct Case
    {
        const char* name;
        const char* key;
        const char* value;
        bool created;
        const char* logged;
    } cases[] = {
        {"missing background", "backgrdbmp", "nothere.bmp", false, "cannot load the background"},
        {"missing close picture", "titleclose", "nothere.bmp", false, "no close button picture"},
        {"sheet under 3 x 3", "backgrdbmp", "dot.bmp", true, "smaller than 3 x 3"},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        GeneratedCopy skin;
        skin.WritePicture("dot.bmp", MakeBmp(2, 2, RGB(0, 0, 200)));
        skin.Set("HMDLG_Test", k.key, k.value);
        LogCapture log;
        CTestSkinDlg dlg;
        EXPECT_EQ(dlg.Open() != FALSE, k.created);
        EXPECT_TRUE(log.Contains(k.logged));
        if (k.created)
        {
            EXPECT_EQ(dlg.GetBorderWidth(), 4);
            EXPECT_EQ(dlg.GetCaptionHeight(), 24);
            Probe(dlg.m_hWnd, 5, 5); // paints without a crash
        }
    }
}

// A sheet of 30 x 30 (corners of 10): the window is the four corners cut from the sheet (its
// top-left pixel is the key) and the two bands between them, 8 pixels in from the left and
// top and 16 from the right and bottom.
TEST(SkinDialog, FrameRegionIsTheSheetsCornersAndTheTwoBands)
{
    GeneratedCopy skin;
    std::string sheet = MakeBmp(30, 30, RGB(90, 60, 30));
    const size_t topRow = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + 92 * 29;
    sheet[topRow] = sheet[topRow + 2] = (char)0xFF; // (0, 0) magenta
    sheet[topRow + 1] = 0;
    skin.WritePicture("sheet30.bmp", sheet);
    skin.Set("HMDLG_Test", "backgrdbmp", "sheet30.bmp");
    CTestSkinDlg dlg;
    ASSERT_TRUE(dlg.Open());
    const int w = dlg.Width(), h = dlg.Height();
    ASSERT_GT(w, 60);
    ASSERT_GT(h, 60);
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(dlg.m_hWnd, rgn), ERROR);
    const struct
    {
        int x, y;
        bool in;
    } points[] = {
        {0, 0, false},          // the key pixel of the top-left corner
        {1, 0, true},           // the rest of that corner
        {w - 1, 0, true},       // top-right corner
        {0, h - 1, true},       // bottom-left corner
        {w - 1, h - 1, true},   // bottom-right corner
        {w / 2, 0, true},       // upper band
        {0, h / 2, true},       // left band
        {w - 17, 3, true},      // the upper band's right end
        {w - 12, 3, false},     // between it and the top-right corner
        {3, h - 17, true},      // the left band's lower end
        {3, h - 12, false},     // between it and the bottom-left corner
    };
    for (const auto& p : points)
        EXPECT_EQ(p.in, ::PtInRegion(rgn, p.x, p.y) != FALSE) << p.x << ", " << p.y;
    ::DeleteObject(rgn);
}

TEST(SkinDialog, WithoutSkinNameItIsAPlainDialog)
{
    CTestSkinDlg dlg(NULL);
    ASSERT_TRUE(dlg.Open());
    EXPECT_FALSE(dlg.IsSkinned());
    EXPECT_EQ(dlg.GetCaptionBar().GetCount(), 0);
    EXPECT_EQ(dlg.Hit(40, 5), HTCLIENT);
    RECT inner, client;
    dlg.GetInnerRect(&inner);
    ::GetClientRect(dlg.m_hWnd, &client);
    EXPECT_TRUE(::EqualRect(&inner, &client));
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(::GetWindowRgn(dlg.m_hWnd, rgn), ERROR);
    ::DeleteObject(rgn);
}

// Another program hides the dialog and shows it again (a second thread stands for it: the
// request comes as a send from outside the dialog's thread); a hidden dialog stays hidden.
TEST(SkinDialog, HideAndShowRequestsOfAnotherProgram)
{
    CTestSkinDlg dlg;
    ASSERT_TRUE(dlg.Open());
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost(10, 900, 40, 40));
    auto send = [&](ULONG_PTR data)
    {
        LRESULT answer = -1;
        std::atomic<bool> done(false);
        std::thread other([&]
        {
            COPYDATASTRUCT cds = {data, 0, NULL};
            DWORD_PTR r = 0;
            ::SendMessageTimeoutA(dlg.m_hWnd, WM_COPYDATA, (WPARAM)host.m_hWnd, (LPARAM)&cds,
                                  SMTO_NORMAL, 5000, &r);
            answer = static_cast<LRESULT>(r);
            done = true;
        });
        while (!done)
        {
            Pump();
            ::Sleep(1);
        }
        other.join();
        return answer;
    };
    EXPECT_EQ(send(0x12345600), FALSE); // not a hide/show request
    EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));
    EXPECT_EQ(send(0xEBEBEB00), TRUE);
    EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
    EXPECT_EQ(send(0xEBEBEB07), TRUE); // another low byte: nothing
    EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
    EXPECT_EQ(send(0xEBEBEB01), TRUE);
    EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));
    // Hidden before the hide request: the show request leaves it hidden.
    ::ShowWindow(dlg.m_hWnd, SW_HIDE);
    send(0xEBEBEB00);
    send(0xEBEBEB01);
    EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
    host.DestroyWindow();
}

TEST(SkinDialog, CaptionDoubleClickMaximisesAndRestoresWithTitleMax)
{
    GeneratedCopy skin;
    skin.Set("HMDLG_Test", "usetitlemax", "1");
    CTestSkinDlg dlg;
    ASSERT_TRUE(dlg.Open());
    ASSERT_EQ(dlg.GetCaptionBar().GetCount(), 2); // maximise first, then close
    dlg.Nc(WM_NCLBUTTONDBLCLK, HTCAPTION, 40, 10);
    EXPECT_TRUE(::IsZoomed(dlg.m_hWnd));
    // A maximised dialog is not dragged: the press on its caption only activates it.
    dlg.Nc(WM_NCLBUTTONDBLCLK, HTCAPTION, 40, 10);
    EXPECT_FALSE(::IsZoomed(dlg.m_hWnd));

    GeneratedCopy plain;
    CTestSkinDlg other;
    ASSERT_TRUE(other.Open());
    other.Nc(WM_NCLBUTTONDBLCLK, HTCAPTION, 40, 10);
    EXPECT_FALSE(::IsZoomed(other.m_hWnd));
}

TEST(CaptionButtonBar, FifteenButtonsLaidOutInARowHiddenOnesNeverHit)
{
    GeneratedCopy skin;
    CCaptionButtonBar bar;
    RECT r;
    bar.GetRect(&r);
    EXPECT_TRUE(::IsRectEmpty(&r));
    EXPECT_EQ(bar.HitTest(0, 0), CCaptionButtonBar::NO_HIT);
    EXPECT_FALSE(bar.OnLButtonDown(HTCLOSE, 0, 0));
    EXPECT_FALSE(bar.AddButton(1, "HMDLG_Test", "no_such_key", NULL, 0, 0, HTCLOSE));
    for (int i = 0; i < 15; ++i)
        ASSERT_TRUE(bar.AddButton(100 + i, "HMDLG_Test", "titleclose", NULL, 0, 0, 50 + i));
    EXPECT_FALSE(bar.AddButton(200, "HMDLG_Test", "titleclose", NULL, 0, 0, 99));
    EXPECT_EQ(bar.GetCount(), 15);
    bar.MoveTo(10, 3);
    bar.GetRect(&r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 10 + 15 * 18 + 14); // 18-pixel buttons, 1 pixel apart
    EXPECT_EQ(bar.HitTest(10 + 19 + 5, 8), 51);
    EXPECT_EQ(bar.HitTest(10 + 18, 8), CCaptionButtonBar::NO_HIT); // the gap
    // A hidden button is never hit and goes back to normal.
    bar.OnMouseMove(HTCAPTION, 10 + 19 + 5, 8);
    EXPECT_EQ(bar.GetState(1), 1);
    bar.SetVisible(SW_HIDE, 1);
    EXPECT_EQ(bar.HitTest(10 + 19 + 5, 8), CCaptionButtonBar::NO_HIT);
    EXPECT_FALSE(bar.OnMouseMove(HTCAPTION, 10 + 19 + 5, 8));
    EXPECT_EQ(bar.GetState(1), 0); // the next mouse move
    // No restore picture: the alternate image is refused.
    EXPECT_FALSE(bar.UseAltImage(TRUE, 0));
    EXPECT_FALSE(bar.SetAltImage((LPCSTR) "Z:\\no\\such.bmp", 0));
    EXPECT_EQ(bar.GetState(15), -1);
    EXPECT_FALSE(bar.SetState(1, 15));
}
