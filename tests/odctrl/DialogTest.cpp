// The skinned dialog (caption, buttons, border, background), the wait dialog and the message
// box, driven through posted input.
#include <gtest/gtest.h>

#include <vector>

#include "OdTestSupport.h"
#include "odctrl/ODCtrl.h"
#include "odctrl/ODDialog.h"
#include "odctrl/ODWaitDlg.h"

using namespace odtest;

namespace
{
std::vector<WORD> Template(DWORD style, short cx, short cy)
{
    std::vector<WORD> t(sizeof(DLGTEMPLATE) / 2, 0);
    DLGTEMPLATE* d = reinterpret_cast<DLGTEMPLATE*>(t.data());
    d->style = style | DS_SETFONT;
    d->cx = cx;
    d->cy = cy;
    t.insert(t.end(), {0, 0, 'T', 0, 9});
    for (const wchar_t* p = L"宋体"; *p; ++p)
        t.push_back(static_cast<WORD>(*p));
    t.push_back(0);
    return t;
}

// Posts a left click at a point of the window (window coordinates) on its non-client area.
void NcClick(CWnd& wnd, int x, int y)
{
    RECT wr;
    wnd.GetWindowRect(&wr);
    POINT p = {wr.left + x, wr.top + y};
    ::SetCursorPos(p.x, p.y);
    wnd.PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(p.x, p.y));
    Pump();
    wnd.PostMessage(WM_NCLBUTTONUP, HTCAPTION, MAKELPARAM(p.x, p.y));
    Pump();
}

// Clicks a dialog button through posted mouse input.
void ClickButton(HWND button)
{
    CWnd* b = CWnd::FromHandle(button);
    RECT r;
    b->GetClientRect(&r);
    PostMouse(b, WM_LBUTTONDOWN, r.right / 2, r.bottom / 2, MK_LBUTTON);
    PostMouse(b, WM_LBUTTONUP, r.right / 2, r.bottom / 2);
}

class CCloseRecorder : public CODDialog
{
public:
    int cancels = 0;
    void OnCancel() override { ++cancels; }
};
} // namespace

TEST(ODDialogTest, CaptionBorderBackgroundAndCaptionButtons)
{
    InitSkin(0);
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost(600, 400));
    CCloseRecorder dlg;
    std::vector<WORD> t = Template(
        WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MAXIMIZEBOX | WS_MINIMIZEBOX, 150, 80);
    ASSERT_TRUE(dlg.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATE>(t.data()), &host));
    dlg.SetWindowPos(NULL, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::SetForegroundWindow(dlg.GetSafeHwnd());
    PumpFor(100);
    EXPECT_EQ(dlg.GetCaptionHeight(), 25); // skin 0 paints the title with a gradient
    EXPECT_EQ(dlg.GetStyle() & WS_SYSMENU, 0u);
    RECT wr, cr;
    dlg.GetWindowRect(&wr);
    dlg.GetClientRect(&cr);
    EXPECT_EQ((wr.right - wr.left) - cr.right, 4);   // two 2-pixel bands
    EXPECT_EQ((wr.bottom - wr.top) - cr.bottom, 27); // caption and bottom band

    HDC screen = ::GetDC(NULL);
    COLORREF captionLeft = ::GetPixel(screen, wr.left + 40, wr.top + 3);
    COLORREF border = ::GetPixel(screen, wr.left, wr.top + 40);
    COLORREF client = ::GetPixel(screen, wr.left + 20, wr.top + 27);
    ::ReleaseDC(NULL, screen);
    EXPECT_TRUE(Near(captionLeft, RGB(40, 90, 190), 20)) << std::hex << captionLeft;
    EXPECT_TRUE(Near(border, RGB(40, 90, 190), 6)) << std::hex << border;
    EXPECT_TRUE(Near(client, RGB(240, 244, 252), 8)) << std::hex << client;

    // Close, maximise and minimise sit right to left (16 pixels each, 5 and 2 apart).
    RECT cap;
    dlg.GetCaptionRect(&cap);
    int w = cap.right;
    struct Case
    {
        int x;
        int hit;
    } cases[] = {{w - 5 - 8, CODDialogFrame::HitClose},
                 {w - 5 - 16 - 2 - 8, CODDialogFrame::HitMaximize},
                 {w - 5 - 16 - 2 - 16 - 2 - 8, CODDialogFrame::HitMinimize},
                 {6 + 8, CODDialogFrame::HitSysMenu},
                 {w / 2, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(dlg.HitTestButtons(&cap, POINT{c.x, 12}), c.hit) << c.x;

    // Hovering lights a button; a click on close asks the dialog to close.
    RECT now;
    dlg.GetWindowRect(&now);
    POINT over = {now.left + w - 13, now.top + 12};
    dlg.SendMessage(WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(over.x, over.y));
    EXPECT_EQ(dlg.GetButtonState(0), 1);
    NcClick(dlg, w - 13, 12);
    PumpFor(30);
    EXPECT_EQ(dlg.cancels, 1);
    EXPECT_EQ(dlg.GetButtonState(0), 0);
    // Maximise and restore through the maximise button.
    NcClick(dlg, w - 5 - 16 - 2 - 8, 12);
    PumpFor(30);
    EXPECT_TRUE(dlg.IsZoomed());
    RECT big;
    dlg.GetWindowRect(&big);
    dlg.GetCaptionRect(&cap);
    NcClick(dlg, cap.right - 5 - 16 - 2 - 8, 12);
    PumpFor(30);
    EXPECT_FALSE(dlg.IsZoomed());
    dlg.DestroyWindow();
}

TEST(ODDialogTest, CaptionTitleIsAMovingTextPart)
{
    InitSkin(0);
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost(600, 400));
    CODDialog dlg;
    std::vector<WORD> t = Template(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 150, 80);
    ASSERT_TRUE(dlg.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATE>(t.data()), &host));
    dlg.SetWindowPos(NULL, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dlg.SetWindowText("WWWWWW");
    PumpFor(60);
    CString title;
    dlg.GetTitlePart().GetText(title);
    EXPECT_STREQ(title, "WWWWWW");
    char buf[32] = "";
    EXPECT_EQ(dlg.GetWindowText(buf, sizeof(buf)), 6);
    EXPECT_STREQ(buf, "WWWWWW");
    // A short buffer gets what fits and the count of what it got, not the buffer's size.
    char small[4] = "";
    EXPECT_EQ(dlg.GetWindowText(small, sizeof(small)), 3);
    EXPECT_STREQ(small, "WWW");
    // The title is drawn in the skin's title colour (white) right of the icon.
    auto whiteColumns = [&]()
    {
        RECT wr;
        dlg.GetWindowRect(&wr);
        std::vector<int> cols;
        HDC screen = ::GetDC(NULL);
        for (int x = 20; x < 120; ++x)
            for (int y = 4; y < 22; ++y)
                if (Near(::GetPixel(screen, wr.left + x, wr.top + y), RGB(255, 255, 255), 40))
                {
                    cols.push_back(x);
                    break;
                }
        ::ReleaseDC(NULL, screen);
        return cols;
    };
    std::vector<int> before = whiteColumns();
    ASSERT_GE(before.size(), 10u);
    // A moving title steps on the dialog's timer and is painted further on.
    ODTxtMovRow row;
    ASSERT_TRUE(dlg.GetTitlePart().GetRowAttributes(0, &row));
    row.movingPos = 3.0f;
    dlg.GetTitlePart().SetRowAttributes(0, row);
    for (int i = 0; i < 5; ++i)
        dlg.SendMessage(WM_TIMER, 60004);
    PumpFor(30);
    EXPECT_EQ(dlg.GetTitlePart().GetRowOffset(0), 15.0f);
    std::vector<int> after = whiteColumns();
    ASSERT_GE(after.size(), 10u);
    EXPECT_EQ(after.front(), before.front() + 15);
    dlg.DestroyWindow();
}

TEST(ODDialogTest, DialogWithoutCaptionOrBorderHasNoFrame)
{
    InitSkin(0);
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost());
    CODDialog dlg;
    std::vector<WORD> t = Template(WS_POPUP | WS_VISIBLE, 100, 50);
    ASSERT_TRUE(dlg.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATE>(t.data()), &host));
    RECT wr, cr;
    dlg.GetWindowRect(&wr);
    dlg.GetClientRect(&cr);
    EXPECT_EQ(wr.right - wr.left, cr.right);
    EXPECT_EQ(wr.bottom - wr.top, cr.bottom);
    dlg.DestroyWindow();
}

namespace
{
class CWaitOwner : public CHostWnd
{
public:
    int notes = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_OD_WAITDLG_BUTTON)
            ++notes;
        return CHostWnd::WindowProc(message, wParam, lParam);
    }
};
} // namespace

TEST(ODWaitDlgTest, CancelButtonNotifiesTheOwnerAndHides)
{
    InitSkin(0);
    CWaitOwner owner;
    ASSERT_TRUE(owner.CreateHost());
    CODWaitDlg wait;
    ASSERT_TRUE(wait.Create(&owner, TRUE, "请稍候"));
    wait.Show("正在连接……", "取消", 50, NULL);
    PumpFor(100);
    ASSERT_TRUE(wait.IsWindowVisible());
    EXPECT_TRUE(wait.Button().IsWindowVisible());
    EXPECT_TRUE(wait.Progress().IsWindowVisible());
    // The skin's controls work as the library's button and statics.
    EXPECT_EQ(::GetPropA(wait.Button().GetSafeHwnd(), "ODButton"),
              reinterpret_cast<HANDLE>(0x1005));
    EXPECT_EQ(::GetPropA(wait.TextStatic().GetSafeHwnd(), "ODStatic"),
              reinterpret_cast<HANDLE>(0x1003));
    EXPECT_TRUE(wait.ImageStatic().GetBkImage().IsRunning());
    EXPECT_EQ(wait.ImageStatic().GetBkMode(), 1);
    EXPECT_EQ(wait.TextStatic().GetBkMode(), 2);
    CString shown, title;
    wait.TextStatic().GetTxtMov().GetText(shown);
    EXPECT_STREQ(shown, "正在连接……");
    wait.GetTitlePart().GetText(title);
    EXPECT_STREQ(title, "请稍候");
    {
        // The message is painted over the dialog's own background: dark text pixels on it.
        RECT tr;
        wait.TextStatic().GetClientRect(&tr);
        int dark = 0, background = 0;
        for (int x = 0; x < tr.right; ++x)
        {
            COLORREF c = ScreenPixel(&wait.TextStatic(), x, tr.bottom / 2);
            dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 300;
            background += GetRValue(c) > 200 && GetGValue(c) > 210 && GetBValue(c) > 235;
        }
        EXPECT_GE(dark, 3);
        EXPECT_GE(background, tr.right / 3);
    }
    // The bar moves on by the dialog's timer.
    EXPECT_TRUE(PumpUntil([&] { return wait.Progress().GetPos() > 0; }, 60000));
    ClickButton(wait.Button().GetSafeHwnd());
    PumpFor(30);
    EXPECT_TRUE(wait.IsCancelled());
    EXPECT_EQ(owner.notes, 1);
    EXPECT_FALSE(wait.IsWindowVisible());

    // Without a button text and a period: neither button nor bar.
    wait.Show("再等一下", "", 0, "标题");
    PumpFor(30);
    EXPECT_FALSE(wait.IsCancelled());
    EXPECT_FALSE(wait.Button().IsWindowVisible());
    EXPECT_FALSE(wait.Progress().IsWindowVisible());

    // Mode 2 runs the bar back and forth between the bounds.
    wait.SetMode(2);
    wait.Progress().SetPos(98);
    int highest = 0;
    for (int i = 0; i < 10; ++i)
    {
        wait.SendMessage(WM_TIMER, 1000);
        highest = wait.Progress().GetPos() > highest ? wait.Progress().GetPos() : highest;
    }
    EXPECT_EQ(highest, 100);
    EXPECT_EQ(wait.Progress().GetPos(), 92);
    wait.DestroyWindow();
}

namespace
{
int g_clickIndex = 0;
UINT_PTR g_timer = 0;

// What the box showed, seen just before its button was clicked.
struct BoxSeen
{
    bool buttonIsOwnerDraw = false;
    std::string message;
    std::string title;
} g_seen;

void CALLBACK ClickMessageBoxButton(HWND, UINT, UINT_PTR, DWORD)
{
    HWND box = ::GetActiveWindow();
    static const int ids[4] = {1, 2, 6, 7};
    HWND button = box ? ::GetDlgItem(box, ids[g_clickIndex]) : NULL;
    if (button && ::IsWindowVisible(button))
    {
        ::KillTimer(NULL, g_timer);
        g_seen.buttonIsOwnerDraw =
            ::GetPropA(button, "ODButton") == reinterpret_cast<HANDLE>(0x1005);
        CODMsgDlg* dlg = dynamic_cast<CODMsgDlg*>(CWnd::FromHandlePermanent(box));
        if (dlg)
        {
            CString text, title;
            dlg->TextStatic().GetTxtMov().GetText(text);
            dlg->GetTitlePart().GetText(title);
            g_seen.message = static_cast<LPCSTR>(text);
            g_seen.title = static_cast<LPCSTR>(title);
        }
        ClickButton(button);
    }
}

int RunBoxAndClick(const char* text, UINT type, int index)
{
    g_clickIndex = index;
    g_timer = ::SetTimer(NULL, 0, 30, ClickMessageBoxButton);
    int r = ODMessageBox(text, "测试", type, 0, FALSE, NULL);
    ::KillTimer(NULL, g_timer);
    return r;
}
} // namespace

TEST(ODMsgDlgTest, ButtonsAnswerWithTheirResults)
{
    InitSkin(0);
    struct Case
    {
        UINT type;
        int index;
        int expected;
    } cases[] = {
        {MB_OK, 0, IDOK},
        {MB_OKCANCEL, 1, IDCANCEL},
        {MB_YESNOCANCEL, 1, IDNO},
        {MB_ABORTRETRYIGNORE, 2, IDIGNORE},
        {MB_RETRYCANCEL, 0, IDRETRY},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunBoxAndClick("是否继续？", c.type | MB_ICONQUESTION, c.index), c.expected)
            << c.type;
    // The buttons are the library's buttons, the message and the title its text parts.
    EXPECT_TRUE(g_seen.buttonIsOwnerDraw);
    EXPECT_EQ(g_seen.message, "是否继续？");
    EXPECT_EQ(g_seen.title, "测试");
}

TEST(ODMsgDlgTest, SkinButtonTextsAndMissingTemplate)
{
    InitSkin(1); // MB_OKCANCEL=好的 , 算了
    {
        CODMsgDlg dlg("x", "y", MB_OKCANCEL, 0, FALSE, NULL);
        EXPECT_EQ(dlg.GetButtonCount(), 2);
        EXPECT_STREQ(dlg.GetButtonText(0), "好的");
        EXPECT_STREQ(dlg.GetButtonText(1), "算了");
        EXPECT_EQ(dlg.GetResult(1), IDCANCEL);
    }
    std::string folder = TempSkinFolder();
    WriteFile(folder + "m.ini", "[ODMsgDlg]\r\nDialogID=0\r\nMB_OKCANCEL=a,b,c,d,e\r\n"
                                "MB_YESNO= one ,two,three\r\n");
    ODCtrlUninit();
    ASSERT_TRUE(ODCtrlInit((folder + "m.ini").c_str(), 1));
    {
        CODMsgDlg five("x", "y", MB_OKCANCEL, 0, FALSE, NULL);
        EXPECT_EQ(five.GetButtonCount(), 2); // more than four fields: the type's own count
        EXPECT_STREQ(five.GetButtonText(1), "b");
        CODMsgDlg three("x", "y", MB_YESNO, 0, FALSE, NULL);
        EXPECT_EQ(three.GetButtonCount(), 3);
        EXPECT_STREQ(three.GetButtonText(0), "one");
        EXPECT_EQ(three.GetResult(2), 2); // a button beyond the type keeps its preset result
    }
    Boxes().clear();
    EXPECT_EQ(ODMessageBox("x", "y", MB_OK), -1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "对话框资源错误");
    InitSkin(0);
}
