// The wait dialogs: layout, the cancel path, and the login's wait through the network
// layer's progress seam.
#include "SkinTestSupport.h"

#include <winsock2.h>

#include <set>

#include "../net/ScriptedServer.h"
#include "net/FrameworkHelpers.h"
#include "net/HMSocket.h"
#include "net/MessageHeader.h"
#include "net/LaunchInfo.h"
#include "support/LogCapture.h"
#include "windows/skin/SkinBoxes.h"
#include "windows/skin/WaitDlg.h"

using namespace skintest;

namespace
{

struct Shown
{
    HWND window;
    std::string text;
};
std::vector<Shown> g_shown;
void Observe(HWND window, LPCSTR text)
{
    g_shown.push_back({window, text ? text : ""});
    if (g_shown.size() == 1)
        Screenshot(window, "wait_login");
}

struct ObserverScope
{
    ObserverScope()
    {
        g_shown.clear();
        SetWaitDlgObserver(Observe);
    }
    ~ObserverScope() { SetWaitDlgObserver(NULL); }
};

int Width(HWND h)
{
    RECT r;
    ::GetWindowRect(h, &r);
    return r.right - r.left;
}

POINT Centre(HWND h)
{
    RECT r;
    ::GetWindowRect(h, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::vector<std::string>& Boxes()
{
    static std::vector<std::string> boxes;
    return boxes;
}

struct HookScope
{
    HookScope()
    {
        Boxes().clear();
        previous = AfxSetMessageBoxHook(
            [](HWND, LPCTSTR text, LPCTSTR, UINT)
            {
                Boxes().push_back(text ? text : "");
                return IDNO;
            });
    }
    ~HookScope() { AfxSetMessageBoxHook(previous); }
    AFX_MSGBOX_HOOK previous;
};

} // namespace

TEST(WaitDialog, SkinnedLayoutGrowsWithTheTextAndRecentres)
{
    ObserverScope observer;
    CSkinWaitDlg dlg("短", FALSE, NULL, NULL);
    ASSERT_TRUE(dlg.IsCreated());
    HWND h = dlg.m_hWnd;
    EXPECT_TRUE(::IsWindowVisible(h));
    int border = dlg.GetBorderWidth();
    EXPECT_EQ(Width(h), 200 + 2 * border); // 200 pixels of content
    // The generated skin's own icon: the template's icon control is hidden.
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(h, IDC_WAIT_ICON)));
    POINT before = Centre(h);
    dlg.Show("这是一段很长很长的等待提示文字，它比两百个像素宽得多，对话框要跟着变宽。", FALSE,
             FALSE);
    EXPECT_GT(Width(h), 200 + 2 * border);
    // The notice can be seen: its control is at least as high as the text (the template's icon
    // control, whose height it takes, holds no image and has none).
    RECT tr;
    ::GetWindowRect(::GetDlgItem(h, IDC_WAIT_TEXT), &tr);
    EXPECT_GE(tr.bottom - tr.top, 12);
    POINT after = Centre(h);
    EXPECT_NEAR(after.x, before.x, 1);
    EXPECT_NEAR(after.y, before.y, 1);
    ASSERT_EQ(g_shown.size(), 2u);
    EXPECT_EQ(g_shown[1].text.substr(0, 4), "这是");
    Screenshot(h, "wait_long");
}

TEST(WaitDialog, CancelOnlySetsTheFlagAndTheNextShowClearsIt)
{
    CSkinWaitDlg dlg((LPCSTR)NULL, TRUE, NULL, NULL);
    dlg.Show("正在处理，可以取消……", TRUE, TRUE);
    HWND h = dlg.m_hWnd;
    HWND cancel = ::GetDlgItem(h, IDC_WAIT_CANCEL);
    ASSERT_TRUE(::IsWindowVisible(cancel));
    // The generated "0, btn_wait_cancel.bmp": a shaped button whose corners show the dialog.
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(cancel, rgn), ERROR);
    EXPECT_FALSE(::PtInRegion(rgn, 1, 1));
    ::DeleteObject(rgn);
    RECT br;
    ::GetWindowRect(cancel, &br);
    ::MapWindowPoints(NULL, h, (POINT*)&br, 2);
    EXPECT_TRUE(Near(RGB(34, 72, 58), Probe(h, br.left + 1, br.top + 1)));
    EXPECT_TRUE(
        Near(SkinPixel("btn_wait_cancel.bmp", 10, 14), Probe(h, br.left + 10, br.top + 14)));
    Screenshot(h, "wait_with_cancel");
    struct Way
    {
        const char* name;
        UINT command;
    } ways[] = {{"cancel button", IDC_WAIT_CANCEL}, {"caption close", IDC_SKIN_CLOSE}};
    for (const Way& w : ways)
    {
        SCOPED_TRACE(w.name);
        EXPECT_FALSE(dlg.IsCancelled());
        ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(w.command, BN_CLICKED), 0);
        Pump();
        EXPECT_TRUE(dlg.IsCancelled());
        EXPECT_TRUE(::IsWindowVisible(h));      // the dialog stays open
        ::SendMessageA(h, WM_COMMAND, IDOK, 0); // Enter does nothing
        EXPECT_TRUE(::IsWindowVisible(h));
        dlg.Show("再来一次", TRUE, TRUE);
    }
    EXPECT_FALSE(dlg.IsCancelled());
    // Esc is not the cancel button: the dialog's own cancel path, no cancelled flag.
    ::SendMessageA(h, WM_COMMAND, IDCANCEL, 0);
    Pump();
    EXPECT_FALSE(dlg.IsCancelled());
    dlg.Show("再来一次", TRUE, TRUE);

    // The plain twin behaves the same.
    CWaitDlg plain((LPCSTR)NULL, TRUE, NULL);
    plain.Show("普通的等待框", TRUE);
    ASSERT_TRUE(::IsWindowVisible(plain.m_hWnd));
    ::SendMessageA(plain.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_WAIT_CANCEL, BN_CLICKED), 0);
    EXPECT_TRUE(plain.IsCancelled());
    EXPECT_TRUE(::IsWindowVisible(plain.m_hWnd));
    plain.Show("普通的等待框", FALSE);
    EXPECT_FALSE(plain.IsCancelled());
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(plain.m_hWnd, IDC_WAIT_CANCEL)));
}

// A skin that gives the wait dialog a maximise button (usetitlemax): its caption still has no
// close button, and the maximise button stays.
TEST(WaitDialog, NoCloseButtonWhateverCaptionButtonsTheSkinAdds)
{
    for (const char* useMax : {"0", "1"})
    {
        SCOPED_TRACE(std::string("usetitlemax=") + useMax);
        TempSkin skin; // the generated skin and its pictures, with one key changed
        ASSERT_TRUE(::CopyFileA((GetProgramFolder() + "\\PEXA.thm").c_str(),
                                (skin.Folder() + "\\PEXA.thm").c_str(), FALSE));
        lstrcpynA(GetGamePaths().themeFolder, (GetProgramFolder() + "\\Theme\\").c_str(),
                  MAX_PATH);
        skin.Set("HMDLG_Wait", "usetitlemax", useMax);
        CSkinWaitDlg dlg((LPCSTR)NULL, TRUE, NULL, NULL);
        dlg.Show("标题栏按钮", TRUE, TRUE);
        ASSERT_TRUE(dlg.IsCreated());
        std::set<LRESULT> codes;
        RECT r;
        ::GetWindowRect(dlg.m_hWnd, &r);
        for (int y = r.top; y < r.top + 30; y += 2)
            for (int x = r.left; x < r.right; x += 2)
                codes.insert(::SendMessageA(dlg.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(x, y)));
        EXPECT_EQ(0u, codes.count(HTCLOSE));
        EXPECT_EQ(useMax[0] == '1' ? 1u : 0u, codes.count(HTMAXBUTTON));
    }
}

TEST(WaitDialog, WithoutAnIconKeyTheTemplateIconStays)
{
    TempSkin skin;
    for (const char* f : {"dialogBK.bmp", "titleclose.bmp"})
        skin.CopyPicture(f);
    skin.Set("HMDLG", "backgrdbmp", "dialogBK.bmp");
    skin.Set("HMDLG", "titleclose", "titleclose.bmp");
    CSkinWaitDlg dlg("没有图标的皮肤", FALSE, NULL, NULL);
    ASSERT_TRUE(dlg.IsCreated());
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dlg.m_hWnd, IDC_WAIT_ICON)));
}

TEST(WaitDialog, LoginShowsTheConnectingNoticesAndClosesIt)
{
    CHMSocket::SocketInit();
    HookScope hook;
    BOOL saved = GetGamePaths().skinnedBoxes;
    GetGamePaths().skinnedBoxes = TRUE;
    std::string reply = U16(0) + U16(0) + U32(0);
    // The progress flag decides only the notices: start-up turns it off, and the dialog
    // built for the login then never shows.
    for (int flag = 1; flag >= 0; --flag)
    {
        SCOPED_TRACE(flag);
        ObserverScope observer;
        ScriptedServer server(
            [&](ServerConn& c)
            {
                c.Expect(0x200);
                c.Send(0x80000200, reply, 1);
                c.WaitSignal(1);
            });
        std::string port = std::to_string(server.port());
        const char* argv[] = {"PEXA.exe",  "1",    "alice",     "ident",      "ticket",
                              "77",        "chan", "127.0.0.1", port.c_str(), "long",
                              "chat.host", "5000", "cid",       "42"};
        LaunchInfo li;
        ASSERT_TRUE(ParseLaunchArgsFrom(14, (char**)argv, &li));
        CHMSocket sock;
        sock.SetProgressCallback(ShowLoginProgress);
        EXPECT_EQ(sock.SetOption(1, flag), flag);
        DWORD n = 0, l1 = 0, l2 = 0;
        BYTE *recs = NULL, *b1 = NULL, *b2 = NULL;
        EXPECT_TRUE(sock.Login(&li, &n, &recs, &l1, &b1, &l2, &b2));
        server.Signal(1);
        if (flag)
        {
            ASSERT_EQ(g_shown.size(), 2u);
            EXPECT_EQ(g_shown[0].text, "正在连接游戏服务器，请稍候……");
            EXPECT_EQ(g_shown[1].text, "已连接到服务器，正在登录……");
            EXPECT_EQ(g_shown[0].window, g_shown[1].window); // one dialog, its notice replaced
            EXPECT_FALSE(::IsWindow(g_shown[0].window));
        }
        else
        {
            EXPECT_TRUE(g_shown.empty());
        }
        EXPECT_EQ(GetLoginWaitWindow(), (HWND)NULL);
        EXPECT_TRUE(Boxes().empty());
        sock.Close();
    }
    GetGamePaths().skinnedBoxes = saved;
}

TEST(WaitDialog, ItsCancelFlagStopsASocketWait)
{
    CHMSocket::SocketInit();
    HookScope hook;
    ScriptedServer server(
        [&](ServerConn& c)
        {
            c.Expect(0x300); // never answered
            c.WaitSignal(1);
        });
    CHMSocket sock;
    ASSERT_TRUE(sock.Connect("127.0.0.1", server.port(), FALSE));
    CSkinWaitDlg wait((LPCSTR)NULL, TRUE, NULL, NULL);
    wait.Show("等待服务器回复……", TRUE, TRUE);
    sock.SetCancelFlag(wait.GetCancelFlag());
    // The user presses the cancel button while the socket waits (and pumps messages).
    ::PostMessageA(wait.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_WAIT_CANCEL, BN_CLICKED), 0);
    MessageHeader* msg = AllocMessage(0x300, "x", 1);
    MessageHeader* reply = NULL;
    EXPECT_FALSE(sock.SendPacket(msg, &reply, 0));
    FreeMessage(msg);
    EXPECT_TRUE(wait.IsCancelled());
    EXPECT_EQ(reply, (MessageHeader*)NULL);
    EXPECT_TRUE(Boxes().empty()); // ended by the cancel, not by the time-out's question
    server.Signal(1);
    sock.SetCancelFlag(NULL);
    sock.Close();
}

TEST(WaitDialog, ABrokenSkinGivesThePlainWaitDialogWithALogLine)
{
    ObserverScope observer;
    BOOL saved = GetGamePaths().skinnedBoxes;
    GetGamePaths().skinnedBoxes = TRUE;
    {
        TempSkin skin; // nothing in it: no background, no close picture
        LogCapture log;
        ShowLoginProgress(HM_WAIT_CREATE, 0);
        ShowLoginProgress(HM_WAIT_TEXT, 29908);
        HWND shown = GetLoginWaitWindow();
        ASSERT_NE(shown, (HWND)NULL);
        EXPECT_EQ(::GetWindowLongA(shown, GWL_STYLE) & WS_CAPTION, 0); // plain, no button
        EXPECT_TRUE(::IsWindowVisible(shown));
        EXPECT_TRUE(log.Contains("the plain one shows the notice"));
        ShowLoginProgress(HM_WAIT_CLOSE, 0);
        EXPECT_EQ(GetLoginWaitWindow(), (HWND)NULL);
    }
    GetGamePaths().skinnedBoxes = saved;
}
