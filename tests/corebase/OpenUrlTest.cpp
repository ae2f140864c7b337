/*
 * Checks which addresses OpenUrl passes on to the opener, and what happens when an address is
 * refused or the opener fails. OpenerGuard puts RecordingOpener in place of the current opener, so
 * no browser starts and accepted addresses land in s_opened. s_openerResult decides whether an
 * open counts as successful. A failed open is answered later, through the message loop, so the
 * last test has to pump messages before it can see the answer.
 */
#include "core/text/OpenUrl.h"

#include "afx/AfxMsgBox.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::vector<std::string> s_opened;
// OpenerGuard does not reset this, so a test that sets it to FALSE must set it back to TRUE.
BOOL s_openerResult = TRUE;

BOOL RecordingOpener(HWND, const char* url)
{
    s_opened.push_back(url);
    return s_openerResult;
}

struct OpenerGuard
{
    // Installs the recorder and keeps the one it replaces, which the destructor puts back; the
    // list is cleared so that addresses from an earlier test do not count.
    OpenerGuard() : m_previous(SetUrlOpener(RecordingOpener)) { s_opened.clear(); }
    ~OpenerGuard() { SetUrlOpener(m_previous); }
    UrlOpener m_previous;
};

TEST(OpenUrl, OnlyAbsoluteWebAddressesAreOpened)
{
    const std::string site = "http://example.com/"; // 19 characters
    // Exactly URL_MAX_LENGTH characters long, the longest address accepted. The case with one more
    // 'a' is refused.
    const std::string fits = site + std::string(URL_MAX_LENGTH - site.size(), 'a');
    struct Case
    {
        std::string url;
        std::string opened; // empty: refused
    };
    const Case cases[] = {
        {"http://game.example.com/help.htm", "http://game.example.com/help.htm"},
        {"HTTPS://Example.com/a?b=1#c", "HTTPS://Example.com/a?b=1#c"},
        {"https://example.com", "https://example.com"},
        {"http://example.com/a%20b?q=%E4%BD%A0", "http://example.com/a%20b?q=%E4%BD%A0"},
        {"http://[::1]:8080/a;b=c,d!$&'()*+~_-.", "http://[::1]:8080/a;b=c,d!$&'()*+~_-."},
        {"www.example.com/rules", "http://www.example.com/rules"},
        {"WWW.example.com", "http://WWW.example.com"},
        // Nothing outside RFC 3986 passes, so no text can run past the address into the
        // command line that starts the browser.
        {"http://example.com/a b", ""},
        {"http://example.com/\" -new-window \"x", ""},
        {"http://example.com/<script>", ""},
        {"http://example.com/a\\b", ""},
        {"http://example.com/{x}|^`", ""},
        {"http://例子.com/帮助", ""},
        {"http://example.com/%", ""},
        {"http://example.com/%2", ""},
        {"http://example.com/%zz", ""},
        {fits, fits},
        {fits + "a", ""},
        {"", ""},
        {"example.com", ""},
        {"ftp://example.com/file", ""},
        {"file:///C:/Windows/system32/calc.exe", ""},
        {"C:\\Windows\\system32\\calc.exe", ""},
        {"\\\\server\\share\\x.exe", ""},
        {"javascript:alert(1)", ""},
        {"mailto:someone@example.com", ""},
        {"http:example.com", ""},
        {"http://", ""},
        {"http:///path", ""},
        {"https://@evil", ""},
        {" http://example.com", ""},
        {"http://example.com/\r\nsecond", ""},
        {"http://example.com/\ttab", ""},
        {"http://example.com/\x7F", ""},
        {"www", ""},
        {"explorer.exe http://example.com", ""},
    };
    OpenerGuard guard;
    for (const Case& c : cases)
    {
        // Emptied for each case, so the one entry expected below can only come from this call.
        s_opened.clear();
        EXPECT_EQ(OpenUrl(c.url.c_str()), c.opened.empty() ? FALSE : TRUE) << c.url;
        if (c.opened.empty())
        {
            // FALSE alone would not be enough, since a failed opener gives it too; a refused
            // address must not reach the opener at all.
            EXPECT_TRUE(s_opened.empty()) << c.url;
        }
        else
        {
            ASSERT_EQ(s_opened.size(), 1u) << c.url;
            EXPECT_EQ(s_opened[0], c.opened);
        }
    }
    s_opened.clear();
    EXPECT_FALSE(OpenUrl(NULL));
    EXPECT_TRUE(s_opened.empty());
}

// A refused link is logged on one line, control characters shown as '?'.
TEST(OpenUrl, RefusalsAreLogged)
{
    OpenerGuard guard;
    LogCapture log;
    EXPECT_FALSE(OpenUrl("cmd.exe /c calc\r\n[2024-01-01] forged"));
    std::vector<std::string> lines = log.Lines();
    // Left as it is, the CR LF in the link would start a second line that reads like a log entry
    // of its own.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("cmd.exe /c calc??[2024-01-01] forged"), std::string::npos) << lines[0];
}

TEST(OpenUrl, NormalizeRespectsTheBuffer)
{
    char small[16];
    EXPECT_TRUE(NormalizeUrl("www.a.cn", small, sizeof(small)));
    EXPECT_STREQ(small, "http://www.a.cn");
    EXPECT_FALSE(NormalizeUrl("www.ab.cn", small, sizeof(small))); // one byte too long
    EXPECT_STREQ(small, "");
}

// Runs this thread's message loop for about the given time, so that answers sent through messages
// can arrive. The unsigned difference stays right when the tick count wraps, and the short sleep
// keeps the loop from using a whole processor.
void PumpFor(DWORD ms)
{
    const DWORD start = GetTickCount();
    MSG msg;
    while (GetTickCount() - start < ms)
    {
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        Sleep(10);
    }
}

// A window that tells the player itself: it answers the gate's message.
std::vector<std::string> s_toldByWindow;
// Returning 1 tells the gate that the player has been told, so no message box follows. The address
// comes in lp and is copied into the list, so it does not depend on the sender's buffer
// afterwards.
LRESULT CALLBACK TellingWindow(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == UrlOpenFailedMessage())
    {
        s_toldByWindow.push_back(reinterpret_cast<const char*>(lp));
        return 1;
    }
    return DefWindowProcA(w, m, wp, lp);
}

// An open that fails is answered once, after the click that asked for it: by the owner when
// it tells the player itself, else by the gate's message box with the address; an open that
// works is not answered.
TEST(OpenUrl, AFailedOpenIsAnsweredOnce)
{
    OpenerGuard guard;
    std::vector<std::string> boxes;
    // Stands in for the real message box, which would stop the test until someone clicked it.
    AFX_MSGBOX_HOOK previousBox = AfxSetMessageBoxHook(
        [&](HWND, LPCTSTR text, LPCTSTR, UINT)
        {
            boxes.push_back(text);
            return IDOK;
        });
    WNDCLASSA wc = {};
    wc.lpfnWndProc = TellingWindow;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "OpenUrlTestTelling";
    RegisterClassA(&wc);
    // A message-only window: it is never shown, but it receives messages sent to it. It belongs to
    // this thread, whose messages PumpFor handles.
    HWND telling = CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL,
                                 wc.hInstance, NULL);
    ASSERT_NE(nullptr, telling);
    s_toldByWindow.clear();

    EXPECT_TRUE(OpenUrl("http://example.com/works", telling));
    s_openerResult = FALSE;
    EXPECT_FALSE(OpenUrl("http://example.com/told", telling));
    EXPECT_FALSE(OpenUrl("www.example.com/boxed"));
    EXPECT_TRUE(s_toldByWindow.empty() && boxes.empty()) << "answered inside the click";
    PumpFor(400);
    s_openerResult = TRUE;
    EXPECT_EQ((std::vector<std::string>{"http://example.com/told"}), s_toldByWindow);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_NE(std::string::npos, boxes[0].find("http://www.example.com/boxed")) << boxes[0];
    // The opener was called for the two failed addresses as well: they passed the address check
    // and failed only when opened.
    EXPECT_EQ(s_opened.size(), 3u);
    DestroyWindow(telling);
    AfxSetMessageBoxHook(previousBox);
}

} // namespace
