// The timed prompt and notice: the countdown through the timer message, the end with IDCANCEL
// one tick after 0 is shown, the buttons pressed through posted input, the theme picture drawn.
#include "tabledlg/DialogTestSupport.h"

#include <functional>
#include <vector>

#include "res/resource.h"
#include "windows/dialogs/TimedDialogs.h"

namespace
{
std::string TimedItemText(HWND dialog, UINT item)
{
    char text[64] = "";
    ::GetDlgItemTextA(dialog, item, text, sizeof(text));
    return text;
}

COLORREF BitmapPixel(HBITMAP bitmap, int x, int y)
{
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(dc, bitmap);
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}
} // namespace

TEST(TimedDialogs, SecondsBelowOneBecomeTen)
{
    EXPECT_EQ(CDlgTimedPrompt(0).GetRemaining(), 10);
    EXPECT_EQ(CDlgTimedPrompt(-4).GetRemaining(), 10);
    EXPECT_EQ(CDlgTimedNotice(0).GetRemaining(), 10);
    EXPECT_EQ(CDlgTimedNotice(3).GetRemaining(), 3);
}

TEST(TimedDialogs, PromptCountsDownAndEndsOneTickAfterZero)
{
    CDialogFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    CDlgTimedPrompt dlg(10);
    ASSERT_TRUE(dlg.Create(IDD_TIMED_PROMPT, NULL));
    dlg.KillTimer(1); // the ticks come from the test
    ASSERT_TRUE(dlg.IsSkinned());
    dlg.ShowWindow(SW_SHOW);
    Pump(150);
    HWND h = dlg.GetSafeHwnd();
    EXPECT_EQ(TimedItemText(h, IDC_TIMED_SECONDS), "10");
    // The window is the theme's exit picture at its size, with the three buttons on it.
    HBITMAP back = fixture.theme.theme.m_sExitDlgBmpInfo.hbmpWnd;
    BITMAP bm;
    ::GetObject(back, sizeof(bm), &bm);
    CRect r;
    dlg.GetWindowRect(&r);
    EXPECT_EQ(r.Width(), bm.bmWidth);
    EXPECT_EQ(r.Height(), bm.bmHeight);
    EXPECT_TRUE(
        NearColour(ScreenAt(h, bm.bmWidth / 2, 100), BitmapPixel(back, bm.bmWidth / 2, 100)));
    for (UINT id : {TIMED_OK, TIMED_CANCEL, TIMED_CLOSE})
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(h, id))) << id;
    Shot(h, "timed_prompt");

    std::vector<std::string> shown;
    for (int i = 0; i < 10; ++i)
    {
        dlg.SendMessage(WM_TIMER, 1, 0);
        shown.push_back(TimedItemText(h, IDC_TIMED_SECONDS));
        EXPECT_TRUE(dlg.IsWindowVisible());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}));
    dlg.SendMessage(WM_TIMER, 1, 0);
    EXPECT_FALSE(dlg.IsWindowVisible()); // ended
    dlg.DestroyWindow();
}

TEST(TimedDialogs, ModalAnswersByPostedInputAndByTheClock)
{
    CDialogFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    struct Case
    {
        bool notice;
        int seconds;
        UINT click; // 0: only ticks
        INT_PTR result;
    } cases[] = {{false, 10, TIMED_OK, IDOK},
                 {false, 10, TIMED_CANCEL, IDCANCEL},
                 {false, 10, TIMED_CLOSE, IDCANCEL},
                 {true, 10, TIMED_CLOSE, IDCANCEL},
                 {false, 2, 0, IDCANCEL},
                 {true, 0, 0, IDCANCEL}};
    for (const Case& c : cases)
    {
        int ticks = c.seconds < 1 ? 10 : c.seconds;
        UINT seen = 0;
        DialogObserverScope scope(
            [&](HWND dialog, UINT templateId)
            {
                seen = templateId;
                ::KillTimer(dialog, 1);
                if (c.click)
                    PostClick(dialog, c.click);
                else
                    for (int i = 0; i <= ticks; ++i)
                        ::PostMessageA(dialog, WM_TIMER, 1, 0);
            });
        INT_PTR result;
        if (c.notice)
        {
            CDlgTimedNotice dlg(c.seconds);
            result = dlg.DoModal();
            EXPECT_EQ(dlg.GetRemaining(), c.click ? ticks : -1);
        }
        else
        {
            CDlgTimedPrompt dlg(c.seconds);
            result = dlg.DoModal();
        }
        EXPECT_EQ(seen, c.notice ? (UINT)IDD_TIMED_NOTICE : (UINT)IDD_TIMED_PROMPT);
        EXPECT_EQ(result, c.result) << "notice " << c.notice << " click " << c.click;
    }
}

TEST(TimedDialogs, NoticeIsTopmostOnItsPicture)
{
    CDialogFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    CDlgTimedNotice dlg(5);
    ASSERT_TRUE(dlg.Create(IDD_TIMED_NOTICE, NULL));
    dlg.KillTimer(1);
    dlg.ShowWindow(SW_SHOW);
    Pump(150);
    HWND h = dlg.GetSafeHwnd();
    EXPECT_TRUE(::GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // The template's count stands until the first tick.
    EXPECT_EQ(TimedItemText(h, IDC_TIMED_SECONDS), "10");
    dlg.SendMessage(WM_TIMER, 1, 0);
    EXPECT_EQ(TimedItemText(h, IDC_TIMED_SECONDS), "4");
    HBITMAP back = fixture.theme.theme.m_sMessageDlgBmpInfo.hbmpWnd[0];
    BITMAP bm;
    ::GetObject(back, sizeof(bm), &bm);
    // A point of bare panel, left of the button and under the text, at the same place on the
    // screen as in the picture (the picture is the whole window).
    const int x = bm.bmWidth / 4, y = bm.bmHeight - 25;
    EXPECT_TRUE(NearColour(ScreenAt(h, x, y), BitmapPixel(back, x, y)));
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(h, TIMED_CLOSE)));
    Shot(h, "timed_notice");
    dlg.DestroyWindow();
}
