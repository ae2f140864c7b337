// The multiplier choice, the win/fail window, the message dialog and the help window.
#include "afxwin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <thread>

#include <objidl.h>
#include <gdiplus.h>

#include "StandIns.h"
#include "WindowFixture.h"
#include "core/data/HMFileUtil.h"
#include "support/LogCapture.h"
#include "support/ScreenLook.h"
#include "windows/DlgMessage.h"
#include "windows/DlgMultipleScore.h"
#include "windows/DlgWinFail.h"
#include "windows/HelpWnd.h"
#include "windows/skin/HyperLinkStatic.h"
#include "core/text/OpenUrl.h"
#include "res/resource.h"

using namespace tablewin;

namespace
{

std::vector<uint32_t> BodyWords(const CRecordingFrame::Call& call)
{
    std::vector<BYTE> body = CRecordingFrame::MessageBody(call);
    std::vector<uint32_t> words(body.size() / 4);
    if (!words.empty())
        memcpy(words.data(), body.data(), words.size() * 4);
    return words;
}

class Windows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, TestTheme());
        ASSERT_TRUE(owner.CreateOwner());
        wf.frame.mainWindow = owner.m_hWnd;
    }
    void TearDown() override { owner.DestroyWindow(); }
    WindowFrame wf;
    COwnerWnd owner;
};

// ---- multiplier -------------------------------------------------------------------------------

TEST_F(Windows, MultiplierChoiceSendsItsAnswerOncePerOffer)
{
    wf.frame.myChair = 2;
    // The window sits in the frame's client area: a hidden frame at the screen's corner keeps
    // it on the screen.
    COwnerWnd frame;
    ASSERT_TRUE(frame.CreateOwner(FALSE));
    CDlgMultipleScore dlg(&frame);
    ASSERT_TRUE(dlg.CreateWnd());
    // The member link stands at its fixed place.
    HWND link = ::GetDlgItem(dlg.m_hWnd, 0xFFFF);
    ASSERT_NE(nullptr, link);
    CRect lr;
    ::GetWindowRect(link, &lr);
    dlg.ScreenToClient(&lr);
    EXPECT_EQ(CRect(186, 111, 196, 134), lr);
    // An earlier default of 4, then an offer up to 2: the default becomes 2.
    dlg.ShowChoice(4, 10);
    dlg.OnChoice(4);
    dlg.m_bAnswerPending = TRUE;
    dlg.ShowChoice(2, 10);
    EXPECT_EQ(2, dlg.GetDefaultChoice());
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(i <= 2, dlg.Button(i).IsWindowEnabled() != FALSE) << i;
        EXPECT_TRUE(dlg.Button(i).IsWindowVisible()) << i;
    }
    Pump();
    dlg.UpdateWindow();
    SaveWindowShot(&dlg, "multiplier");

    dlg.SendMessage(WM_COMMAND, ID_MULTIPLE_FIRST + 1, 0);
    ASSERT_EQ(1, wf.frame.Count("SendToServer"));
    CRecordingFrame::Call sent = wf.frame.Last("SendToServer");
    EXPECT_EQ(0xB00Au, CRecordingFrame::MessageId(sent));
    EXPECT_EQ((std::vector<uint32_t>{2, 1, 0}), BodyWords(sent));
    EXPECT_FALSE(dlg.IsWindowVisible());
    dlg.SendMessage(WM_COMMAND, ID_MULTIPLE_FIRST + 0, 0); // no new offer: nothing sent
    EXPECT_EQ(1, wf.frame.Count("SendToServer"));
}

TEST_F(Windows, MultiplierCountdownSendsTheDefaultAndClampsTheOffer)
{
    CDlgMultipleScore dlg(&owner);
    ASSERT_TRUE(dlg.CreateWnd());
    dlg.m_bAnswerPending = TRUE;
    dlg.ShowChoice(300, 0); // 300 mod 256 = 44 -> 4; 0 seconds -> 1
    EXPECT_EQ(4, dlg.GetDefaultChoice());
    EXPECT_EQ(1, dlg.GetSeconds());
    dlg.SendMessage(WM_TIMER, 1, 0);
    ASSERT_EQ(1, wf.frame.Count("SendToServer"));
    EXPECT_EQ((std::vector<uint32_t>{0, 4, 0}), BodyWords(wf.frame.Last("SendToServer")));
    EXPECT_FALSE(dlg.IsWindowVisible());
    dlg.ShowChoice(-7, 5000);
    EXPECT_EQ(0, dlg.GetDefaultChoice());
    EXPECT_EQ(99, dlg.GetSeconds());
    dlg.SendChoice(); // the frame's unconditional send
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0}), BodyWords(wf.frame.Last("SendToServer")));
}

// The countdown's digits and the marker on the default choice, as they show on the screen:
// inside the window, at the places the layout gives in the window's own pixels.
TEST_F(Windows, MultiplierCountdownAndMarkerShowInsideTheWindow)
{
    CGameTheme* theme = TestTheme();
    ASSERT_NE(nullptr, theme->m_hTimerNumber);
    ASSERT_NE(nullptr, theme->m_pSelectMutil);
    COwnerWnd frame;
    ASSERT_TRUE(frame.CreateOwner(FALSE));
    CDlgMultipleScore dlg(&frame);
    ASSERT_TRUE(dlg.CreateWnd());
    dlg.m_bAnswerPending = TRUE;
    dlg.ShowChoice(2, 17);
    // The seconds come from the test: the window's own second, had it come in a pump below (the
    // screen is read pixel by pixel, which a loaded machine makes slow), would count once more.
    dlg.KillTimer(1);
    auto shown = [&]
    {
        Pump();
        dlg.RedrawWindow();
        dlg.UpdateWindow();
        Pump();
    };
    shown();

    // Of each digit cell, the strip's pixels that are not the key colour must be on screen.
    // (The strip is read once, and let go: the window selects it to draw.)
    std::vector<COLORREF> strip(13 * 10 * 23);
    {
        HDC mem = ::CreateCompatibleDC(NULL);
        HGDIOBJ old = ::SelectObject(mem, theme->m_hTimerNumber);
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 130; ++x)
                strip[y * 130 + x] = ::GetPixel(mem, x, y);
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
    }
    auto digitShown = [&](int digit, int x0, int y0)
    {
        int compared = 0, matched = 0;
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 13; ++x)
            {
                COLORREF want = strip[y * 130 + 13 * digit + x];
                if (want == RGB(255, 0, 255) || want == CLR_INVALID)
                    continue;
                ++compared;
                matched += ScreenPixel(&dlg, x0 + x, y0 + y) == want;
            }
        return compared >= 20 && matched == compared;
    };
    const RECT cell = theme->m_sMultipleScore.m_rcCountdown;
    EXPECT_LT(cell.right + 13, 340);
    EXPECT_TRUE(digitShown(1, cell.left, cell.top)) << "tens of 17";
    EXPECT_TRUE(digitShown(7, cell.right, cell.top)) << "units of 17";
    SaveWindowShot(&dlg, "multiplier-countdown");
    // A second passes.
    dlg.SendMessage(WM_TIMER, 1, 0);
    shown();
    EXPECT_EQ(16, dlg.GetSeconds());
    EXPECT_TRUE(digitShown(1, cell.left, cell.top)) << "tens of 16";
    EXPECT_TRUE(digitShown(6, cell.right, cell.top)) << "units of 16";

    // The marker above the default choice (2): the picture's opaque pixels above the buttons
    // (the buttons are windows of their own, over it).
    CRect b;
    dlg.Button(2).GetWindowRect(&b);
    dlg.ScreenToClient(&b);
    const RECT offset = theme->m_sMultipleScore.m_rcMarkOffset;
    const int mx = b.left + offset.left, my = b.top - (offset.bottom - offset.top) + 2;
    Gdiplus::Bitmap* mark = theme->m_pSelectMutil;
    int compared = 0, matched = 0;
    for (UINT y = 0; y < mark->GetHeight(); ++y)
        for (UINT x = 0; x < mark->GetWidth(); ++x)
        {
            Gdiplus::Color c;
            if (my + (int)y >= b.top || mark->GetPixel((INT)x, (INT)y, &c) != Gdiplus::Ok ||
                c.GetA() != 255)
                continue;
            ++compared;
            matched += ScreenPixel(&dlg, mx + (int)x, my + (int)y) ==
                       RGB(c.GetR(), c.GetG(), c.GetB());
        }
    EXPECT_GT(compared, 20);
    EXPECT_GE(matched * 10, compared * 9) << matched << " of " << compared;
}

// ---- win/fail -------------------------------------------------------------------------------

TEST_F(Windows, WinFailWindowShowsItsBackgroundAndForwardsItsLinks)
{
    CDlgWinFail dlg(&owner);
    ASSERT_TRUE(dlg.CreateWnd());
    EXPECT_FALSE(dlg.IsWindowVisible());
    dlg.ApplyTheme(TestTheme());
    dlg.ShowWnd();
    Pump();
    dlg.UpdateWindow();
    SaveWindowShot(&dlg, "winfail");
    HBITMAP bg = TestTheme()->m_sExchangeBmpInfo.hbmpWnd;
    ASSERT_NE(nullptr, bg);
    HDC mem = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(mem, bg);
    COLORREF expected = GetPixel(mem, 60, 60);
    SelectObject(mem, old);
    DeleteDC(mem);
    EXPECT_EQ(expected, ScreenPixel(&dlg, 60, 60));
    for (UINT id : {189u, 190u, 191u})
        dlg.SendMessage(WM_COMMAND, id, 0);
    EXPECT_EQ((std::vector<std::string>{"OpenLinkA()", "OpenServerLink()", "OpenLinkB()"}),
              wf.frame.Texts());
    dlg.SendMessage(WM_RBUTTONDOWN, 0, 0);
    EXPECT_FALSE(dlg.IsWindowVisible());
}

// ---- message dialog ----------------------------------------------------------------------------

TEST_F(Windows, MessageDialogsTrusteeOkTogglesTrusteePlay)
{
    wf.frame.myChair = 1;
    for (DWORD status : {0u, 32u})
    {
        wf.frame.Clear();
        wf.frame.playerStatus[1] = status;
        CDlgMessage dlg(&owner);
        dlg.SetMessage("您已进入托管状态，点击确定取消托管。", 0, 64, 0, 1);
        ASSERT_TRUE(dlg.Create(IDD_MESSAGE, &owner));
        dlg.ShowWindow(SW_SHOW);
        Pump();
        dlg.UpdateWindow();
        if (status == 0)
            SaveWindowShot(&dlg, "message-trustee");
        EXPECT_NE(nullptr, dlg.OkButton().GetSafeHwnd());
        EXPECT_EQ(nullptr, dlg.CancelButton().GetSafeHwnd());
        dlg.SendMessage(WM_COMMAND, ID_MESSAGE_OK, 0);
        EXPECT_EQ(1, wf.frame.Count("SetErrorBoxFlag"));
        EXPECT_EQ(1, wf.frame.Count("FlashIfInactive"));
        ASSERT_EQ(1, wf.frame.Count("SendToServer"));
        CRecordingFrame::Call sent = wf.frame.Last("SendToServer");
        EXPECT_EQ(0x21Bu, CRecordingFrame::MessageId(sent));
        std::vector<BYTE> body = CRecordingFrame::MessageBody(sent);
        ASSERT_EQ(24u, body.size());
        uint32_t on;
        memcpy(&on, body.data(), 4);
        EXPECT_EQ(status & 32 ? 0u : 1u, on);
        EXPECT_STREQ("南家玩家", reinterpret_cast<const char*>(&body[4]));
    }
    // A name of the field's full 20 bytes goes out whole.
    const std::string full = "ABCDEFGHIJKLMNOPQRST";
    const std::string before = wf.frame.playerNames[1];
    wf.frame.playerNames[1] = full.c_str();
    wf.frame.Clear();
    {
        CDlgMessage dlg(&owner);
        dlg.SetMessage("您已进入托管状态，点击确定取消托管。", 0, 64, 0, 1);
        ASSERT_TRUE(dlg.Create(IDD_MESSAGE, &owner));
        dlg.SendMessage(WM_COMMAND, ID_MESSAGE_OK, 0);
        std::vector<BYTE> body = CRecordingFrame::MessageBody(wf.frame.Last("SendToServer"));
        ASSERT_EQ(24u, body.size());
        EXPECT_EQ(full, std::string(reinterpret_cast<const char*>(&body[4]), 20));
    }
    wf.frame.playerNames[1] = before.c_str();
}

TEST_F(Windows, MessageDialogQuestionAndPaymentFailure)
{
    {
        CDlgMessage ask(&owner);
        ask.SetMessage("确定要离开吗？", 1, 0, 0, 0);
        ASSERT_TRUE(ask.Create(IDD_MESSAGE, &owner));
        EXPECT_NE(nullptr, ask.CancelButton().GetSafeHwnd());
        EXPECT_EQ(94, ask.TextLeft());
        ask.SendMessage(WM_COMMAND, ID_MESSAGE_CANCEL, 0);
        EXPECT_EQ(0, wf.frame.Count("SendToServer"));
    }
    CDlgMessage pay(&owner);
    pay.SetMessage("扣除游戏豆失败。", 0, 100, 100, 100);
    ASSERT_TRUE(pay.Create(IDD_MESSAGE, &owner));
    pay.SendMessage(WM_COMMAND, ID_MESSAGE_OK, 0);
    EXPECT_EQ(1, wf.frame.Count("LeaveTable"));
}

TEST(MessageText, BreaksFlagsAndLinks)
{
    BOOL link, isLong;
    EXPECT_EQ("a\r\nb", CDlgMessage::PrepareText("a\r\n\r\nb", &link, &isLong));
    EXPECT_FALSE(link);
    std::string longText(151, 'x');
    CDlgMessage::PrepareText(longText, &link, &isLong);
    EXPECT_TRUE(isLong);
    std::string members =
        "对不起，只有会员才能享受这项功能。 如果您想成为会员请访问 http://x.test/";
    std::string shown = CDlgMessage::PrepareText(members, &link, &isLong);
    EXPECT_TRUE(link);
    EXPECT_EQ(std::string::npos, shown.find(' '));
    EXPECT_NE(std::string::npos, shown.find("如果您想成为会员请访问:\r\nhttp://member."));
    // Texts are never formats: a percent sign stays as it is.
    EXPECT_EQ("100%s done", CDlgMessage::PrepareText("100%s done", &link, &isLong));
}

// Runs of line breaks fold to one break in one pass, as the pairwise replacement folded them.
TEST(MessageText, BreakRunsFoldToOneBreak)
{
    BOOL link, isLong;
    struct
    {
        const char* in;
        const char* out;
    } folds[] = {
        {"a\n\n\n\nb", "a\nb"},
        {"a\r\n\r\n\r\nb", "a\r\nb"},
        {"a\r\n\nb", "a\r\nb"},
        {"a\n\r\nb", "a\n\r\nb"},
        {"a\n\r\n\r\n\n\nb", "a\n\r\nb"},
        {"a\r\r\n\r\nb", "a\r\r\nb"},
        {"\r\n\r\n", "\r\n"},
        {"a\rb\r", "a\rb\r"},
    };
    for (auto& f : folds)
        EXPECT_EQ(f.out, CDlgMessage::PrepareText(f.in, &link, &isLong)) << f.in;
    std::string breaks(1 << 20, '\n');
    EXPECT_EQ("x\ny", CDlgMessage::PrepareText("x" + breaks + "y", &link, &isLong));
}

// A server text of megabytes: the dialog keeps it as it stands and draws the lines its area
// holds, the last one ending in " ...".
TEST_F(Windows, MessageDialogShowsTheStartOfAServerTextOfMegabytes)
{
    std::string huge = "x";
    for (int i = 0; i < 200000; ++i)
        huge += "第一行\r\n";
    CDlgMessage dlg(&owner);
    dlg.SetMessage(huge.c_str(), 0, 0, 0, 0);
    ASSERT_TRUE(dlg.Create(IDD_MESSAGE, &owner));
    EXPECT_EQ(huge, dlg.Text());
    const std::vector<std::string>& lines = dlg.DrawnLines();
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("x第一行", lines[0]);
    EXPECT_EQ("第一行", lines[1]);
    EXPECT_EQ("第 ...", lines[2]); // the third line loses its last four bytes
    dlg.ShowWindow(SW_SHOW);
    Pump();
    dlg.UpdateWindow();
    SaveWindowShot(&dlg, "message-server-megabytes");
}

// ---- help window ----------------------------------------------------------------------------

std::vector<std::string>& Navigations()
{
    static std::vector<std::string> seen;
    return seen;
}

BOOL RecordNavigation(const char* address)
{
    Navigations().push_back(address);
    return TRUE;
}

// Without the browser control the help window is not made (the table goes on without one);
// with it, the help command's page and a scoring item's anchor go to the browser.
TEST_F(Windows, HelpWindowNeedsItsBrowserAndNavigatesThroughTheSeam)
{
    const CLSID missing = {0x0badc0de, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
    CHelpWnd::SetBrowserClass(&missing);
    {
        CHelpWnd help(&owner, 6);
        EXPECT_FALSE(help.CreateWnd());
        EXPECT_EQ(nullptr, help.GetSafeHwnd());
        help.ShowPage(-1); // nothing to show
    }
    CHelpWnd::SetBrowserClass(NULL);

    HelpNavigateHook previous = SetHelpNavigateHook(RecordNavigation);
    Navigations().clear();
    CHelpWnd help(&owner, 6);
    ASSERT_TRUE(help.CreateWnd());
    EXPECT_EQ(3, help.GetPageIndex());
    if (!help.HasBrowser())
        GTEST_SKIP() << "no web browser control on this machine";
    wf.frame.gameKind = 3;
    help.ShowPage(7);
    wf.frame.gameKind = 1;
    help.ShowPage(-1);
    EXPECT_TRUE(help.IsWindowVisible());
    char dir[MAX_PATH];
    GetModuleDir(dir);
    EXPECT_EQ((std::vector<std::string>{std::string("file://") + dir + "/help/index.html#fan_007",
                                        std::string("file://") + dir + "/help/index3.html"}),
              Navigations());
    Pump();
    help.UpdateWindow();
    SaveWindowShot(&help, "help");
    // The close button, pressed and released where it stands.
    CWnd* close = help.GetDlgItem(ID_HELP_CLOSE);
    ASSERT_NE(nullptr, close);
    RECT cr;
    close->GetClientRect(&cr);
    const LPARAM at = MAKELPARAM(cr.right / 2, cr.bottom / 2);
    close->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    close->PostMessage(WM_LBUTTONUP, 0, at);
    Pump();
    EXPECT_FALSE(help.IsWindowVisible());
    SetHelpNavigateHook(previous);
}

// The help window's browser opens the program's own help pages, which it names as paths or as
// file addresses, anchors and all; every other address goes to the link gate. The real
// browser control opens the page the help command asks for.
TEST_F(Windows, HelpWindowOpensItsOwnPagesAndHandsEverythingElseToTheLinkGate)
{
    char dir[MAX_PATH];
    GetModuleDir(dir);
    std::string slashed = dir;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    std::string upper = dir;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    const std::string d = dir;
    struct Case
    {
        std::string address;
        bool own;
    } cases[] = {
        {d + "\\help\\index.html", true},
        {"file://" + d + "/help/index3.html#fan_007", true},
        {"file:///" + slashed + "/help/index1.html", true},
        {upper + "\\HELP\\INDEX2.HTML", true},
        {"file://" + d + "/help/index.html?page=1", true},
        {d + "\\help\\..\\PEXA.ini", false},
        {"file://" + d + "/help/%2e%2e/PEXA.ini", false},
        {"file://" + d + "/help/index.html%0A", false},
        {d + "\\helpdesk\\index.html", false},
        {d + "\\help\\", false},
        {d + "\\PEXA.ini", false},
        {"C:\\windows\\win.ini", false},
        {"\\\\server\\share" + d.substr(2) + "\\help\\index.html", false},
        {"http://example.invalid/help/index.html", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.own, CHelpWnd::IsOwnHelpPage(c.address.c_str()) != FALSE) << c.address;
    EXPECT_FALSE(CHelpWnd::IsOwnHelpPage(NULL));

    LogCapture log;
    CHelpWnd help(&owner, 3);
    ASSERT_TRUE(help.CreateWnd());
    if (!help.HasBrowser())
        GTEST_SKIP() << "no web browser control on this machine";
    wf.frame.gameKind = 3;
    help.ShowPage(-1);
    CString location;
    const DWORD start = GetTickCount();
    while (location.IsEmpty() && GetTickCount() - start < 5000)
    {
        Pump();
        help.BrowserWindow().InvokeHelper(211, DISPATCH_PROPERTYGET, VT_BSTR, &location, NULL);
    }
    EXPECT_TRUE(CHelpWnd::IsOwnHelpPage(location)) << "the browser went to " << location;
    EXPECT_FALSE(log.Contains("【OpenUrl】")) << "the own page went to the link gate";
    SaveWindowShot(&help, "help_page");
}

std::vector<std::string>& OpenedElsewhere()
{
    static std::vector<std::string> opened;
    return opened;
}

BOOL OpenedByABrowser(HWND, const char* url)
{
    OpenedElsewhere().push_back(url);
    return TRUE;
}

// A click on the footer's link as a person gives it: the pointer onto the link's words, then
// the press and the release.
void ClickFooterLink(CHelpWnd& help)
{
    Pump();
    help.UpdateWindow();
    CHyperLinkStatic* link = static_cast<CHyperLinkStatic*>(help.GetDlgItem(0xFFFF));
    ASSERT_NE(nullptr, link);
    link->UpdateWindow();
    ASSERT_GE(link->GetLinkCount(), 1);
    const RECT r = link->GetLink(0)->rect;
    POINT at = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    POINT screen = at;
    link->ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    ::SendMessageA(link->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    ASSERT_TRUE(link->IsOverLink());
    ::PostMessageA(link->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ::PostMessageA(link->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    Pump();
}

// The footer's link, clicked as a person does, opens its address through the link gate.
TEST_F(Windows, TheHelpLinkOpensItsAddress)
{
    HelpNavigateHook previousHook = SetHelpNavigateHook(RecordNavigation);
    const char address[] = "http://help.invalid/rules";
    CHelpWnd help(&owner, 3);
    help.SetLinkText(address);
    ASSERT_TRUE(help.CreateWnd());
    help.ShowPage(-1);
    help.SetWindowPos(NULL, 200, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const UrlOpener previous = SetUrlOpener(OpenedByABrowser);
    OpenedElsewhere().clear();
    ClickFooterLink(help);
    EXPECT_EQ((std::vector<std::string>{address}), OpenedElsewhere());
    SetUrlOpener(previous);
    SetHelpNavigateHook(previousHook);
}

// The help window's footer as a player reads it: the label, then the link beside it, neither
// drawn over the other, the label readable on the window's panel.
TEST_F(Windows, HelpFooterShowsTheLabelThenTheLink)
{
    HelpNavigateHook previous = SetHelpNavigateHook(RecordNavigation);
    CHelpWnd help(&owner, 6);
    ASSERT_TRUE(help.CreateWnd());
    help.ShowPage(-1);
    help.SetWindowPos(NULL, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    screenlook::Shot shot = screenlook::TakeShot(help.m_hWnd);
    screenlook::SaveShot(shot, BinDir() + "\\screens\\help-footer.bmp");
    CWnd* link = help.GetDlgItem(0xFFFF);
    ASSERT_NE(nullptr, link);
    CRect lr;
    link->GetWindowRect(&lr);
    help.ScreenToClient(&lr);
    // The label's white ink on the footer line, left of the link.
    CGameTheme* theme = TestTheme();
    POINT at = theme->m_sHelp.m_ptBtnView;
    RECT band = {at.x, at.y, std::min<LONG>(shot.width, at.x + 300), at.y + 24};
    int rightmost = -1;
    for (int y = band.top; y < band.bottom; ++y)
        for (int x = band.left; x < band.right; ++x)
            if (shot.At(x, y) == RGB(255, 255, 255) && !::PtInRect(&lr, POINT{x, y}))
                rightmost = std::max(rightmost, x);
    ASSERT_GT(rightmost, at.x) << "no label";
    EXPECT_GT(lr.left, rightmost) << "the link covers the label";
    RECT label = {at.x, at.y, rightmost + 1, at.y + 24};
    EXPECT_GE(screenlook::TextContrast(shot, label), 4.5);
    help.SendMessage(WM_COMMAND, ID_HELP_CLOSE, 0);
    SetHelpNavigateHook(previous);
}

TEST(HelpPages, EveryGameKindHasItsPageWithAnAnchorPerScoringItem)
{
    struct Case
    {
        int kind;
        const char* page;
    } cases[] = {{3, "index.html"},
                 {4, "index1.html"},
                 {5, "index2.html"},
                 {6, "index3.html"},
                 {1, "index3.html"}};
    for (const Case& c : cases)
    {
        CString address = CHelpWnd::PageAddress(c.kind, 12);
        EXPECT_NE(std::string::npos,
                  std::string(address).find(std::string("/help/") + c.page + "#fan_012"));
        std::string path = BinDir() + "\\help\\" + c.page;
        HANDLE f =
            CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, f) << path;
        std::string data(200000, '\0');
        DWORD got = 0;
        ReadFile(f, &data[0], static_cast<DWORD>(data.size()), &got, NULL);
        CloseHandle(f);
        data.resize(got);
        for (int fan = 0; fan < FAN_COUNT; ++fan)
        {
            char anchor[32];
            snprintf(anchor, sizeof(anchor), "id=\"fan_%03d\"", fan);
            EXPECT_NE(std::string::npos, data.find(anchor)) << c.page << " " << anchor;
        }
    }
}

} // namespace
