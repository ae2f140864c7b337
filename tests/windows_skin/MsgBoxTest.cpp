// The message boxes, reached through the network layer's entry points (HMMessageBox,
// HMMessageBoxId, HMMessageBoxEx, HMMessageBoxTop). A box driver plays the user.
#include "SkinTestSupport.h"

#include <functional>
#include <set>

#include <winsock2.h>

#include "../net/ScriptedServer.h"
#include "net/FrameworkHelpers.h"
#include "net/HMSocket.h"
#include "support/LogCapture.h"
#include "core/text/ProgramDll.h"
#include "windows/skin/MsgBoxDlg.h"
#include "windows/skin/SkinBoxes.h"

using namespace skintest;

namespace
{

// The steps a test plays on the next box. It is set before the call that opens the box and
// captures the test's locals by reference, so it must not run after they are gone.
std::function<void(HWND)> g_script;
// Set as the box driver by BoxScope. It brings the box on screen first, because the checks and
// screenshots in the script need a shown, painted window.
void Drive(HWND box)
{
    // A child counts as visible only when its parent is shown too, so in a hidden box Visible()
    // would report every button as missing.
    if (!::IsWindowVisible(box))
        ::ShowWindow(box, SW_SHOW);
    ::UpdateWindow(box);
    // Calling an empty std::function throws, so a box opened with no script set is only shown.
    if (g_script)
        g_script(box);
}

// Installs the boxes, the driver and the script for one test; skinned or plain.
struct BoxScope
{
    // The old skinnedBoxes value is read before it is overwritten, so the destructor can put it
    // back.
    explicit BoxScope(BOOL skinned = TRUE)
    {
        InstallSkinnedMessageBoxes();
        saved = GetGamePaths().skinnedBoxes;
        GetGamePaths().skinnedBoxes = skinned;
        SetMsgBoxDriver(Drive);
    }
    // Takes the driver out before clearing the script, then restores the flag and removes the
    // dialog hook, so the next test starts without this one's setup. Tests declare the scope ahead
    // of the locals their scripts capture; those locals are already destroyed here, but dropping
    // the script does not touch them.
    ~BoxScope()
    {
        SetMsgBoxDriver(NULL);
        g_script = nullptr;
        GetGamePaths().skinnedBoxes = saved;
        SetMessageBoxDialog(NULL);
    }
    BOOL saved;
};

// Maps a button index from 0 to 2 to its control id. The captions, the expected results and
// Click() all use this same index.
const UINT kButtons[3] = {IDC_MSGBOX_BUTTON1, IDC_MSGBOX_BUTTON2, IDC_MSGBOX_BUTTON3};

// Reads the control through the ANSI call, so the result is bytes in the code page. Text over 255
// bytes is cut, as the terminator takes the last place in the buffer.
std::string ItemText(HWND box, UINT id)
{
    char buf[256];
    ::GetDlgItemTextA(box, id, buf, sizeof(buf));
    return buf;
}

// A control that does not exist gives a NULL handle, which counts as not visible, so callers need
// no separate check.
bool Visible(HWND box, UINT id)
{
    return ::IsWindowVisible(::GetDlgItem(box, id)) != FALSE;
}

// Each visible button adds 1: a Yes/No box with its third button hidden gives 2.
int VisibleButtons(HWND box)
{
    int n = 0;
    for (UINT id : kButtons)
        n += Visible(box, id);
    return n;
}

// Sends the notification a button gives its parent when clicked, without using the mouse. It is a
// send, so the box has handled the click by the time this returns. The index must be 0 to 2.
void Click(HWND box, int index)
{
    HWND b = ::GetDlgItem(box, kButtons[index]);
    ::SendMessageA(box, WM_COMMAND, MAKEWPARAM(kButtons[index], BN_CLICKED), (LPARAM)b);
}

} // namespace

// Opens a fresh box for each button of each type, first skinned and then plain, since one box can
// give only one answer.
TEST(ProgramMessageBox, EveryButtonSetAnswersWithEachButtonsResult)
{
    struct Case
    {
        UINT type;
        std::vector<std::string> captions;
        // In the same order as captions: pressing button i must return results[i], and the length
        // is also the number of buttons expected to be visible.
        std::vector<int> results;
    } cases[] = {
        {MB_OK, {"确定"}, {IDOK}},
        {MB_OKCANCEL, {"确定", "取消"}, {IDOK, IDCANCEL}},
        {MB_ABORTRETRYIGNORE, {"终止", "重试", "忽略"}, {IDABORT, IDRETRY, IDIGNORE}},
        {MB_YESNOCANCEL, {"是", "否", "取消"}, {IDYES, IDNO, IDCANCEL}},
        {MB_YESNO, {"是", "否"}, {IDYES, IDNO}},
        {MB_RETRYCANCEL, {"重试", "取消"}, {IDRETRY, IDCANCEL}},
        {7, {"确定"}, {IDOK}}, // a server type above 5: OK
    };
    for (BOOL skinned : {TRUE, FALSE})
    {
        // Made anew for each look, so the flag is restored before the other look is set.
        BoxScope scope(skinned);
        for (const Case& k : cases)
            for (size_t press = 0; press < k.results.size(); ++press)
            {
                SCOPED_TRACE("type " + std::to_string(k.type) + " button " + std::to_string(press) +
                             (skinned ? " skinned" : " plain"));
                std::vector<std::string> seen;
                int shown = 0;
                g_script = [&](HWND box)
                {
                    // Counted before the click, while the box is still open.
                    shown = VisibleButtons(box);
                    // Reads only the captions the case expects; a surplus button shows up in the
                    // visible count instead.
                    for (size_t i = 0; i < k.captions.size(); ++i)
                        seen.push_back(ItemText(box, kButtons[i]));
                    if (k.type == MB_YESNOCANCEL && press == 0 && skinned)
                        Screenshot(box, "msgbox_skinned_yesnocancel");
                    if (k.type == MB_YESNOCANCEL && press == 0 && !skinned)
                        Screenshot(box, "msgbox_plain_yesnocancel");
                    Click(box, (int)press);
                };
                // Must exist before the box is opened, since the line about an unsupported type is
                // logged during that call.
                LogCapture log;
                // The script runs inside this call, so shown and seen are filled when it returns.
                // For the last case the type passed is 7 with the question icon bits added, and it
                // must still come out as a plain OK box.
                int result = HMMessageBox("确定要离开游戏吗？", k.type | MB_ICONQUESTION, 0);
                EXPECT_EQ(result, k.results[press]);
                EXPECT_EQ(shown, (int)k.results.size());
                EXPECT_EQ(seen, k.captions);
                if (k.type > 5)
                    EXPECT_TRUE(log.Contains("not supported"));
            }
    }
}

// Sends the timer messages itself rather than waiting three seconds. The second button of a Yes/No
// box is No, so MB_DEFBUTTON2 makes the expected answer IDNO.
TEST(ProgramMessageBox, CountdownClosesWithTheDefaultButtonThroughItsTicks)
{
    BoxScope scope;
    std::vector<std::string> labels;
    bool closedEarly = false;
    g_script = [&](HWND box)
    {
        labels.push_back(ItemText(box, IDC_MSGBOX_COUNTDOWN));
        Screenshot(box, "msgbox_countdown");
        for (int tick = 0; tick < 3; ++tick)
        {
            // Tested before each tick, so a box destroyed by the first or second tick is noticed.
            closedEarly = closedEarly || !::IsWindow(box);
            ::SendMessageA(box, WM_TIMER, MSGBOX_TIMER, 0);
            // With the label read once before the loop, this gives 3, then 2, 1 and 0. The last
            // read needs the window to outlive the tick that ends the countdown.
            labels.push_back(ItemText(box, IDC_MSGBOX_COUNTDOWN));
        }
    };
    EXPECT_EQ(HMMessageBoxTop("三秒后自动关闭", MB_YESNO | MB_DEFBUTTON2, 3), IDNO);
    EXPECT_FALSE(closedEarly);
    EXPECT_EQ(labels, (std::vector<std::string>{"3", "2", "1", "0"}));
}

TEST(ProgramMessageBox, EscAndCloseLeaveTheBoxOpen)
{
    BoxScope scope;
    bool stillOpen = false;
    g_script = [&](HWND box)
    {
        ::SendMessageA(box, WM_CLOSE, 0, 0);
        ::SendMessageA(box, WM_COMMAND, IDCANCEL, 0);
        ::SendMessageA(box, WM_KEYDOWN, VK_ESCAPE, 0);
        // Handles whatever the three messages may have posted; a close still waiting in the queue
        // would otherwise go unseen.
        Pump();
        // Needed beside the result check: a box closed by Esc could also return IDCANCEL, the same
        // answer as the click on the second button.
        stillOpen = ::IsWindowVisible(box) != FALSE;
        Click(box, 1);
    };
    EXPECT_EQ(HMMessageBox("按 Esc 不会关闭", MB_OKCANCEL, 0), IDCANCEL);
    EXPECT_TRUE(stillOpen);
}

// Both fields are filled where the case has text for them, even though one of them is hidden. In
// the two-field case the hidden second field's text is still joined to the first: 甲 and 乙 come
// back as 甲乙.
TEST(ProgramMessageBox, InputFieldsComeBackJoinedOrNotAtAll)
{
    BoxScope scope;
    struct Case
    {
        const char* name;
        UINT type;
        // NULL leaves the first field untouched, for the mode in which the second one stands
        // alone.
        const char* field1;
        const char* field2;
        bool countdown;
        const char* expected; // NULL: no buffer
        int result;
    } cases[] = {
        {"two fields", MB_OKCANCEL, "甲", "乙", false, "甲乙", IDOK},
        {"single field", MB_OKCANCEL | 0x80000000u, NULL, "只有一个", false, "只有一个", IDOK},
        {"both empty", MB_OKCANCEL, "", "", false, NULL, IDOK},
        {"countdown ends", MB_OKCANCEL | MB_DEFBUTTON2, "甲", "乙", true, NULL, IDCANCEL},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        bool firstShown = true, secondShown = false;
        g_script = [&](HWND box)
        {
            firstShown = Visible(box, IDC_MSGBOX_EDIT1);
            secondShown = Visible(box, IDC_MSGBOX_EDIT2);
            if (k.field1)
                ::SetDlgItemTextA(box, IDC_MSGBOX_EDIT1, k.field1);
            ::SetDlgItemTextA(box, IDC_MSGBOX_EDIT2, k.field2);
            // The countdown case starts at 1, so a single tick ends it with the default second
            // button, Cancel. No buffer comes back although both fields hold text.
            if (k.countdown)
                ::SendMessageA(box, WM_TIMER, MSGBOX_TIMER, 0);
            else
                Click(box, 0);
        };
        // Starts as a non-null value that is no real pointer, so the cases without a buffer prove
        // that the call itself writes NULL.
        char* entered = (char*)1;
        int result = HMMessageBoxEx("请输入", k.type, k.countdown ? 1 : 0, &entered);
        EXPECT_EQ(result, k.result);
        if (k.expected)
        {
            // Stops the test here, as comparing the text would read through a null pointer.
            ASSERT_NE(entered, (char*)NULL);
            EXPECT_STREQ(entered, k.expected);
            // The returned buffer belongs to the caller and is released with free().
            free(entered);
        }
        else
        {
            EXPECT_EQ(entered, (char*)NULL);
        }
        // One input row: the first field, or the second alone in single-field mode.
        EXPECT_EQ(firstShown, (k.type & 0x80000000u) == 0);
        EXPECT_EQ(secondShown, (k.type & 0x80000000u) != 0);
    }
}

TEST(ProgramMessageBox, LayoutOfLinesAndButtonRow)
{
    BoxScope scope;
    int heights[2] = {0, 0};
    int width = 0, rowWidth = 0;
    // Selects the slot of heights the script writes. It is captured by reference, so setting it to
    // 1 between the two calls redirects the same script.
    int run = 0;
    g_script = [&](HWND box)
    {
        RECT r;
        ::GetWindowRect(box, &r);
        heights[run] = r.bottom - r.top;
        width = r.right - r.left;
        RECT b;
        ::GetWindowRect(::GetDlgItem(box, IDC_MSGBOX_BUTTON1), &b);
        // Three buttons, each with a gap of 10, plus 54. With buttons 80 wide that is (80 + 10) *
        // 3 + 54 = 324, and the box must then be at least 332 wide.
        rowWidth = (b.right - b.left + 10) * 3 + 54;
        Click(box, 0);
    };
    // This text holds a backslash and the letter n as two characters, while the second call's
    // holds a real line feed. Equal heights show that both break the line.
    HMMessageBox("第一行\\n第二行", MB_YESNOCANCEL, 0);
    run = 1;
    HMMessageBox("第一行\n第二行", MB_YESNOCANCEL, 0);
    EXPECT_EQ(heights[0], heights[1]);
    // A short message gets a box as wide as the button row and its margins.
    EXPECT_GE(width, rowWidth + 8);
}

// Each box remembers the font the dialog manager gives it from the template, and lays its
// text out in it.
TEST(ProgramMessageBox, EachBoxRemembersItsTemplateFont)
{
    for (BOOL skinned : {TRUE, FALSE})
    {
        SCOPED_TRACE(skinned);
        BoxScope scope(skinned);
        HFONT remembered = NULL, dialogFont = NULL;
        g_script = [&](HWND box)
        {
            // Returns the C++ object already attached to the window, never a temporary wrapper, so
            // the casts below can tell the two box classes apart.
            CWnd* wnd = CWnd::FromHandlePermanent(box);
            // If neither cast fits, remembered stays NULL and the check after the call fails.
            if (CSkinMsgBoxDlg* s = dynamic_cast<CSkinMsgBoxDlg*>(wnd))
                remembered = s->m_box.font;
            else if (CMsgBoxDlg* p = dynamic_cast<CMsgBoxDlg*>(wnd))
                remembered = p->m_box.font;
            dialogFont = (HFONT)::SendMessageA(box, WM_GETFONT, 0, 0);
            Click(box, 0);
        };
        HMMessageBox("字体", MB_OK, 0);
        EXPECT_NE(nullptr, remembered);
        EXPECT_EQ(dialogFont, remembered);
    }
}

// A skin that gives message boxes a maximise button (usetitlemax): the box still has no close
// button, and its caption offers nothing that would do nothing.
TEST(ProgramMessageBox, NoCloseButtonWhateverCaptionButtonsTheSkinAdds)
{
    for (const char* useMax : {"0", "1"})
    {
        SCOPED_TRACE(std::string("usetitlemax=") + useMax);
        BoxScope scope;
        TempSkin skin; // the generated skin and its pictures, with one key changed
        ASSERT_TRUE(::CopyFileA((GetProgramFolder() + "\\PEXA.thm").c_str(),
                                (skin.Folder() + "\\PEXA.thm").c_str(), FALSE));
        // Only the skin file is copied and changed; the theme folder is pointed at the one beside
        // the test program.
        lstrcpynA(GetGamePaths().themeFolder, (GetProgramFolder() + "\\Theme\\").c_str(),
                  MAX_PATH);
        skin.Set("HMDLG_MsgBox", "usetitlemax", useMax);
        // Collects each different hit code once, so a count below can only be 0 or 1.
        std::set<LRESULT> codes;
        g_script = [&](HWND box)
        {
            RECT r;
            ::GetWindowRect(box, &r);
            // Probes the top 30 pixel rows over the full width in steps of 2, which is finer than
            // any usable button. WM_NCHITTEST takes screen coordinates, hence the window
            // rectangle.
            for (int y = r.top; y < r.top + 30; y += 2)
                for (int x = r.left; x < r.right; x += 2)
                    codes.insert(::SendMessageA(box, WM_NCHITTEST, 0, MAKELPARAM(x, y)));
            Click(box, 0);
        };
        EXPECT_EQ(HMMessageBox("标题栏按钮", MB_OK, 0), IDOK);
        EXPECT_EQ(0u, codes.count(HTCLOSE));
        // The maximise code must appear exactly when the key is 1, which also shows that the
        // changed key reached the box.
        EXPECT_EQ(useMax[0] == '1' ? 1u : 0u, codes.count(HTMAXBUTTON));
    }
}

// The same two lines are measured with three kinds of break. No window is needed; the screen's
// device context is enough.
TEST(ProgramMessageBox, LinesBreakAtLineFeedsAndBackslashN)
{
    HDC dc = ::GetDC(NULL);
    int S1, M1, S2, M2, S3, M3;
    MeasureMsgBoxText(dc, "第一行\\n第二行", &S1, &M1);
    MeasureMsgBoxText(dc, "第一行\n第二行", &S2, &M2);
    // The carriage return before the line feed must not add a line or any extent to the first
    // result.
    MeasureMsgBoxText(dc, "第一行\r\n第二行", &S3, &M3);
    ::ReleaseDC(NULL, dc);
    EXPECT_EQ(S1, S2);
    EXPECT_EQ(S2, S3);
    EXPECT_EQ(M1, M2);
}

// The expected text must match string 29908 of the resources in use, so a change to one needs a
// change to the other.
TEST(ProgramMessageBox, IdBoxShowsTheResourceString)
{
    BoxScope scope;
    std::string text;
    g_script = [&](HWND box)
    {
        text = ItemText(box, IDC_MSGBOX_TEXT);
        Click(box, 0);
    };
    EXPECT_EQ(HMMessageBoxId(29908, MB_OK, 0), IDOK);
    EXPECT_EQ(text, "正在连接游戏服务器，请稍候……");
}

TEST(ProgramMessageBox, BrokenSkinFallsBackToThePlainBox)
{
    BoxScope scope;
    TempSkin skin; // an empty skin: no background, no close picture
    bool plain = false;
    g_script = [&](HWND box)
    {
        // WS_CAPTION is made of two style bits, one of them the plain border. Comparing with the
        // whole mask keeps a window with only a border from passing as one with a system caption.
        plain = (::GetWindowLongA(box, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
        Click(box, 0);
    };
    LogCapture log;
    EXPECT_EQ(HMMessageBox("皮肤坏了也要显示", MB_OK, 0), IDOK);
    EXPECT_TRUE(plain);
    EXPECT_TRUE(log.Contains("the plain box shows the message"));
}

// Uses no BoxScope, since that would set a driver, and so undoes its own setup at the end. The
// hook's answer must come back unchanged without waiting for the 5 second countdown.
TEST(ProgramMessageBox, WithoutADriverTheMessageBoxHookAnswers)
{
    InstallSkinnedMessageBoxes();
    std::vector<std::string> texts;
    AFX_MSGBOX_HOOK previous = AfxSetMessageBoxHook(
        [&](HWND, LPCTSTR text, LPCTSTR, UINT)
        {
            texts.push_back(text);
            return IDRETRY;
        });
    EXPECT_EQ(HMMessageBox("由钩子回答", MB_RETRYCANCEL, 5), IDRETRY);
    EXPECT_EQ(texts, (std::vector<std::string>{"由钩子回答"}));
    AfxSetMessageBoxHook(previous);
    SetMessageBoxDialog(NULL);
}

// The program's own resource DLL: its templates (push buttons and a system frame in them)
// still give skinned boxes with picture buttons and only the buttons the type uses.
TEST(ProgramMessageBox, TemplatesOfTheResourceDll)
{
    std::string dll = GetProgramFolder() + "\\PEXA_Res.dll";
    // Maps the DLL for its resources only; none of its code is run.
    HMODULE res = ::LoadLibraryExA(dll.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(res, (HMODULE)NULL) << "PEXA_Res.dll beside the test program";
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(res);
    {
        // The inner block closes the scope while the DLL's resource handle is still the current
        // one.
        BoxScope scope;
        int shown = 0;
        bool ownerDrawn = false;
        g_script = [&](HWND box)
        {
            shown = VisibleButtons(box);
            HWND b = ::GetDlgItem(box, kButtons[0]);
            // The button kind is a number in the low style bits, not a set of flags, so it is
            // masked out and compared as a whole.
            ownerDrawn = (::GetWindowLongA(b, GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW;
            Screenshot(box, "msgbox_resource_dll");
            Click(box, 1);
        };
        EXPECT_EQ(HMMessageBox("使用资源文件里的对话框模板", MB_YESNO | MB_ICONASTERISK, 0), IDNO);
        EXPECT_EQ(shown, 2);
        EXPECT_TRUE(ownerDrawn);
    }
    // The old handle goes back before the library is freed, so the current resource handle never
    // names an unloaded module.
    AfxSetResourceHandle(previous);
    ::FreeLibrary(res);
}

// A box the server asks for (platform message 0x230), through the socket, the entry point
// and the skinned box: a type the program does not know shows OK, the countdown and the
// input field are the server's, and the answer goes back to the server.
TEST(ProgramMessageBox, ServerBoxOfAnUnknownTypeShowsOkAndAnswersTheServer)
{
    CHMSocket::SocketInit();
    BoxScope scope;
    int shown = 0;
    std::string label;
    g_script = [&](HWND box)
    {
        shown = VisibleButtons(box);
        label = ItemText(box, IDC_MSGBOX_COUNTDOWN);
        ::SetDlgItemTextA(box, IDC_MSGBOX_EDIT1, "好的");
        Screenshot(box, "msgbox_from_server");
        Click(box, 0);
    };
    // The script of the server side. The first number comes back in the answer, and the text ends
    // with a zero byte.
    ScriptedServer server(
        [&](ServerConn& c)
        {
            c.Send(0x230, U32(0x77) + U32(9 | MB_ICONHAND) + U32(30) + U32(1) + "服务器的问题" +
                              std::string(1, '\0'));
            // The answer carries the request's number with the top bit set: 0x230 becomes
            // 0x80000230.
            c.Expect(0x80000230);
            // Keeps the connection open until the test has checked the answer and signals.
            c.WaitSignal(1);
        });
    CHMSocket sock;
    ASSERT_TRUE(sock.Connect("127.0.0.1", server.port(), FALSE));
    // The box opens and is answered inside Pump(), so this thread must keep pumping until the
    // server has recorded a message. The turn limit ends the wait if none arrives.
    for (int i = 0; i < 20000 && server.transcript().empty(); ++i)
    {
        Pump();
        ::Sleep(1);
    }
    std::vector<WireMsg> t = server.transcript();
    // The checks below index the first message, so the test stops here if there is none.
    ASSERT_EQ(t.size(), 1u);
    // The length is given because the text holds a zero byte. The two characters take two bytes
    // each, and with the terminator that makes 5.
    EXPECT_EQ(t[0].body, U32(0x77) + U32(IDOK) + std::string("好的\0", 5));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(label, "30");
    server.Signal(1);
    sock.Close();
}

// A server text of thousands of lines, or one line wider than any screen, makes a box no
// larger than the work area: the box and its buttons stay on the screen, and a click on OK
// answers the server.
TEST(ProgramMessageBox, ServerBoxLargerThanTheScreenIsCutToTheWorkArea)
{
    CHMSocket::SocketInit();
    RECT work;
    ASSERT_TRUE(::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    std::string tall;
    for (int i = 0; i < 3000; ++i)
        tall += "第" + std::to_string(i) + "行\r\n";
    // One unbroken run of a wide letter, with no space at which it could be wrapped.
    const std::string wide(6000, 'W');
    const std::string* texts[] = {&tall, &wide};
    for (BOOL skinned : {TRUE, FALSE})
        for (const std::string* text : texts)
        {
            SCOPED_TRACE(skinned ? "skinned" : "plain");
            SCOPED_TRACE(text == &tall ? "3000 lines" : "6000 characters");
            BoxScope scope(skinned);
            RECT box = {}, button = {};
            bool clicked = false;
            g_script = [&](HWND h)
            {
                ::GetWindowRect(h, &box);
                HWND b = ::GetDlgItem(h, kButtons[0]);
                ::GetWindowRect(b, &button);
                // One picture is enough; the plain look and the wide text are only measured.
                if (skinned && text == &tall)
                    Screenshot(h, "msgbox_server_tall");
                // The pointer onto the button, then the click, as a player clicks.
                RECT r;
                ::GetClientRect(b, &r);
                // SetCursorPos needs screen coordinates while the mouse messages take client ones,
                // so the centre is converted here and computed again unconverted for the messages.
                POINT centre = {r.right / 2, r.bottom / 2};
                ::ClientToScreen(b, &centre);
                ::SetCursorPos(centre.x, centre.y);
                LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
                ::PostMessageA(b, WM_MOUSEMOVE, 0, at);
                ::PostMessageA(b, WM_LBUTTONDOWN, MK_LBUTTON, at);
                ::PostMessageA(b, WM_LBUTTONUP, 0, at);
                // Shows only that the script ran. The mouse messages are posted, so the box
                // handles them after the script returns.
                clicked = true;
            };
            ScriptedServer server(
                [&](ServerConn& c)
                {
                    // OK and Cancel, Cancel the default: a box nobody clicks answers
                    // Cancel when its 20 seconds run out.
                    c.Send(0x230, U32(0x51) + U32(MB_OKCANCEL | MB_DEFBUTTON2) + U32(20) +
                                      U32(0) + *text +
                                      std::string(1, '\0'));
                    c.Expect(0x80000230);
                    c.WaitSignal(1);
                });
            CHMSocket sock;
            ASSERT_TRUE(sock.Connect("127.0.0.1", server.port(), FALSE));
            for (int i = 0; i < 20000 && server.transcript().empty(); ++i)
            {
                Pump();
                ::Sleep(1);
            }
            std::vector<WireMsg> t = server.transcript();
            ASSERT_EQ(t.size(), 1u);
            // OK can only come from the click, because the countdown would answer Cancel. The
            // fourth number sent was 0, and here the answer carries no text after the result.
            EXPECT_EQ(t[0].body, U32(0x51) + U32(IDOK));
            EXPECT_TRUE(clicked);
            EXPECT_GE(box.left, work.left);
            EXPECT_GE(box.top, work.top);
            EXPECT_LE(box.right, work.right);
            EXPECT_LE(box.bottom, work.bottom);
            // A button squeezed to nothing could still lie inside the box, so its width is checked
            // apart from its position.
            EXPECT_GT(button.right - button.left, 0);
            // The box was just shown to lie within the work area, so a button inside the box is on
            // the screen as well.
            EXPECT_GE(button.left, box.left);
            EXPECT_GE(button.top, box.top);
            EXPECT_LE(button.right, box.right);
            EXPECT_LE(button.bottom, box.bottom);
            server.Signal(1);
            sock.Close();
        }
}
