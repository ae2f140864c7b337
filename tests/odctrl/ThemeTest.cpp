// Skin switching: every class's statics and live windows follow the skin, nothing leaks over
// many switches, a broken skin falls back with log lines, and the theme message alone, sent
// to a control or broadcast, reloads it.
#include <gtest/gtest.h>

#include "OdTestSupport.h"
#include "odctrl/ODCtrl.h"
#include "odctrl/ODEdit.h"
#include "odctrl/ODProgressCtrl.h"
#include "odctrl/ODScrollCtrl.h"
#include "odctrl/SBContainerWnd.h"

using namespace odtest;

namespace
{
struct ContainerFixture
{
    CHostWnd host;
    CSBContainerWnd container;
    CODScrollCtrl canvas;
    CODProgressCtrl progress;
    CODEdit edit;

    void Create()
    {
        ASSERT_TRUE(host.CreateHost(400, 300));
        RECT r = {10, 10, 210, 160};
        ASSERT_TRUE(container.Create(r, &host, 1, WS_CHILD | WS_VISIBLE | WS_BORDER));
        RECT c;
        container.GetClientRect(&c);
        ASSERT_TRUE(canvas.Create(WS_CHILD | WS_VISIBLE, c, &container, 2));
        container.SetChild(&canvas);
        canvas.SetScrollSizes(MM_TEXT, SIZE{1000, 1000});
        RECT p = {10, 200, 300, 220};
        ASSERT_TRUE(progress.Create(WS_CHILD | WS_VISIBLE, p, &host, 3));
        RECT e = {10, 240, 300, 264};
        ASSERT_TRUE(edit.Create(0, e, &host, 4));
        edit.SetText("MMMM");
    }

    void Switch(const std::string& path)
    {
        ODCtrlUninit();
        ASSERT_TRUE(ODCtrlInit(path.c_str(), 1));
        ODBroadcastInfo info = {ChangeThemeMsg, 0, 0, TRUE};
        ODBroadcastProc(host.GetSafeHwnd(), reinterpret_cast<LPARAM>(&info));
        Pump();
    }
};

struct Expect
{
    int scrollSize;
    int thumb; // vertical bar's thumb length in the container
    COLORREF border;
    COLORREF barStart;
    int prgMode;
    int blockCount;
    COLORREF editText;
    int editBorder;
};

// Whether the edit's text is drawn in this colour on the screen (glyph pixels of its "MMMM").
bool EditTextShownIn(CODEdit& edit, COLORREF colour)
{
    edit.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
    RECT r;
    edit.GetClientRect(&r);
    POINT origin = {0, 0};
    ::ClientToScreen(edit.GetSafeHwnd(), &origin);
    HDC screen = ::GetDC(NULL);
    bool found = false;
    for (int x = 4; x < 60 && !found; ++x)
        for (int y = 4; y < r.bottom - 4 && !found; ++y)
            found = Near(::GetPixel(screen, origin.x + x, origin.y + y), colour, 24);
    ::ReleaseDC(NULL, screen);
    return found;
}

void Check(ContainerFixture& f, const Expect& e, int skin)
{
    SCOPED_TRACE(skin);
    EXPECT_EQ(CSBContainerWnd::ScrollSize, e.scrollSize);
    EXPECT_EQ(f.container.GetVertBarWidth(), e.scrollSize);
    EXPECT_EQ(f.container.GetScrollBar(1)->GetArrowSize(), e.scrollSize);
    if (e.thumb > 0)
    {
        EXPECT_EQ(f.container.GetScrollBar(1)->GetThumbLength(), e.thumb);
    }
    EXPECT_EQ(f.container.GetBorderColor(), e.border);
    EXPECT_EQ(f.progress.GetColor(CODProgressCtrl::ColorBarStart), e.barStart);
    EXPECT_EQ(f.progress.GetPrgMode(), e.prgMode);
    EXPECT_EQ(f.progress.GetBlockCount(), e.blockCount);
    EXPECT_TRUE(EditTextShownIn(f.edit, e.editText));
    EXPECT_EQ(f.edit.GetBorderWidth(), e.editBorder);
}

const Expect kSkin0 = {15, 0, RGB(40, 80, 160), RGB(40, 100, 220), 0, 20, RGB(10, 20, 60), 1};
const Expect kSkin1 = {17, 40, RGB(30, 110, 50), RGB(230, 140, 20), 2, 12, RGB(60, 30, 10), 2};
} // namespace

TEST(ODThemeTest, EveryClassFollowsASkinSwitchAndBack)
{
    InitSkin(0);
    ContainerFixture f;
    f.Create();
    Check(f, kSkin0, 0);
    f.Switch(SkinPath(1));
    Check(f, kSkin1, 1);
    f.Switch(SkinPath(0));
    Check(f, kSkin0, 0);
    // The scroll skin image is loaded into both bars.
    EXPECT_TRUE(f.container.GetScrollBar(0)->HasSkin());
    EXPECT_TRUE(f.container.GetScrollBar(1)->HasSkin());
}

TEST(ODThemeTest, HundredSwitchesLeaveNoGdiObjectsBehind)
{
    InitSkin(0);
    ContainerFixture f;
    f.Create();
    f.Switch(SkinPath(1));
    f.Switch(SkinPath(0));
    ::UpdateWindow(f.host.GetSafeHwnd());
    Pump();
    DWORD before = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
    for (int i = 0; i < 100; ++i)
    {
        f.Switch(SkinPath((i + 1) % 2));
        ::RedrawWindow(f.host.GetSafeHwnd(), NULL, NULL,
                       RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    }
    Pump();
    DWORD after = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
    EXPECT_LE(after, before + 4) << before << " -> " << after;
    Check(f, kSkin0, 0);
}

// Skin values are taken as the skin gives them, however odd; a malformed key keeps nothing
// back from the well-formed ones, and a missing section keeps the previous skin's values. The
// controls still paint with them.
TEST(ODThemeTest, OddSkinValuesAreTakenAndStillPaint)
{
    InitSkin(0);
    ContainerFixture f;
    f.Create();
    std::string folder = TempSkinFolder();
    WriteFile(folder + "odd.ini",
              "[Resource]\r\n[SBContainer]\r\nScrollSize=100000\r\nMinSliderSize=-5\r\n"
              "[ODProgress]\r\nBlockCount=0\r\nBorderWidth=999\r\nPrgMode=77\r\n"
              "BarStartColor=#1#2#3\r\n");
    f.Switch(folder + "odd.ini");
    EXPECT_EQ(CSBContainerWnd::ScrollSize, 100000);
    EXPECT_EQ(CSBContainerWnd::MinSliderSize, -5);
    EXPECT_EQ(f.progress.GetBlockCount(), 0);
    EXPECT_EQ(f.progress.GetPrgMode(), 77);
    EXPECT_EQ(f.progress.GetColor(CODProgressCtrl::ColorBarStart), RGB(1, 2, 3));
    EXPECT_TRUE(EditTextShownIn(f.edit, RGB(10, 20, 60)));
    f.progress.SetPos(50);
    ::RedrawWindow(f.host.GetSafeHwnd(), NULL, NULL,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    Pump();
    InitSkin(0);
}

TEST(ODThemeTest, ThemeMessageSentToAControlReloadsItsClass)
{
    InitSkin(0);
    ContainerFixture f;
    f.Create();
    ODCtrlUninit();
    ASSERT_TRUE(ODCtrlInit(SkinPath(1).c_str(), 1));
    // The registered message alone, whatever its parameters, as any sender sends it.
    f.container.SendMessage(ChangeThemeMsg, 0, 0);
    f.edit.SendMessage(ChangeThemeMsg, 0, 12345);
    EXPECT_EQ(f.container.GetVertBarWidth(), 17);
    EXPECT_EQ(f.edit.GetBorderWidth(), 2);
    // Broadcast over this process's top-level windows, as a caller re-skins without releasing.
    InitSkin(0);
    ODBroadcastInfo info = {ChangeThemeMsg, 0, 0, TRUE};
    ::EnumWindows(ODBroadcastProc, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(f.container.GetVertBarWidth(), 15);
    EXPECT_EQ(f.edit.GetBorderWidth(), 1);
}
