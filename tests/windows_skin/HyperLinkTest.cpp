// The hyperlink static: the link scan, painting, the hover cursor and opening through the
// link gate.
#include "SkinTestSupport.h"

#include "core/text/OpenUrl.h"
#include "support/LogCapture.h"
#include "windows/skin/HyperLinkStatic.h"

using namespace skintest;

namespace
{

std::vector<std::string> g_opened;
BOOL RecordOpen(HWND, const char* url)
{
    g_opened.push_back(url);
    return TRUE;
}

struct OpenerScope
{
    OpenerScope()
    {
        g_opened.clear();
        previous = SetUrlOpener(RecordOpen);
    }
    ~OpenerScope() { SetUrlOpener(previous); }
    UrlOpener previous;
};

std::string Describe(const char* text, int length)
{
    std::string out;
    for (const HyperLinkPiece& p : ScanHyperLinkText(text, length))
    {
        if (!out.empty())
            out += "|";
        if (p.kind == HyperLinkPiece::NEWLINE)
            out += "NL";
        else if (p.kind == HyperLinkPiece::LINK)
            out += "L[" + std::string(text + p.start, p.length) + "->" + p.address + "]";
        else
            out += std::string(text + p.start, p.length);
    }
    return out;
}

} // namespace

TEST(HyperLinkScan, PiecesLinesAndLinks)
{
    struct Case
    {
        std::string text;
        std::string pieces;
    } cases[] = {
        {"ab", "a|b"},
        {"a\r\nb\n\nc\\nd", "a|NL|b|NL|c|NL|d"},
        {"<A href=\"http://x.cn/p\">看</a>!", "L[看->http://x.cn/p]|!"},
        {"see http://h.cn/a,b", "s|e|e| |L[http://h.cn/a->http://h.cn/a]|,|b"},
        {"WWW.Q.COM)", "L[WWW.Q.COM->WWW.Q.COM]|)"},
        {"<a HREF=\"file://c:/x\">f</a>", "<|a| |H|R|E|F|=|\"|f|i|l|e|:|/|/|c|:|/|x|\"|>|f"},
        // Cut short: the scan stops at the end of the text, whatever the mark-up promised.
        {"<A href=\"http://cut", "L[->http://cut]"},
        // A bare address ends at a line break: the next line is neither drawn nor opened as
        // part of it.
        {"http://a.cn\r\nb", "L[http://a.cn->http://a.cn]|NL|b"},
        {"<A href=\"www.a.cn\">vis", "L[vis->www.a.cn]"},
        {"中文http://z.cn中", "中|文|L[http://z.cn->http://z.cn]|中"},
        // Links begin "www." or "http://" only.
        {"https://s.cn", "h|t|t|p|s|:|/|/|s|.|c|n"},
        {"<a href=\"https://s.cn\">v</a>", "<|a| |h|r|e|f|=|\"|h|t|t|p|s|:|/|/|s|.|c|n|\"|>|v"},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.text);
        // A copy with no terminator right after the text: the scan must not look beyond it.
        std::vector<char> bytes(k.text.begin(), k.text.end());
        bytes.push_back('X');
        EXPECT_EQ(Describe(bytes.data(), (int)k.text.size()), k.pieces);
    }
    // A lead byte at the very end is one byte, not two.
    const char tail[] = {'a', (char)0xD6};
    EXPECT_EQ(ScanHyperLinkText(tail, 2).size(), 2u);
}

TEST(HyperLinkStatic, LinksPaintHoverWithTheHandAndOpenThroughTheGate)
{
    OpenerScope opener;
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost(300, 700, 360, 80));
    CHyperLinkStatic link;
    ASSERT_TRUE(
        link.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(5, 5, 355, 75), &host, 4500));
    link.SetFont(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    link.m_crLink = RGB(0, 0, 255);
    link.SetWindowText("请访问 <A href=\"www.example.cn/help\">帮助页面</a> 或 "
                       "<A href=\"file://c:/windows\">文件</a>");
    ::UpdateWindow(link.m_hWnd);
    ASSERT_EQ(link.GetLinkCount(), 1); // the file: mark-up is no link
    const CHyperLinkStatic::LinkRecord* rec = link.GetLink(0);
    EXPECT_STREQ(rec->address, "www.example.cn/help");
    // The underline in the link colour along the row above the rectangle's bottom.
    int midX = (rec->rect.left + rec->rect.right) / 2;
    EXPECT_TRUE(Near(RGB(0, 0, 255), Probe(link.m_hWnd, midX, rec->rect.bottom - 2), 16));
    Screenshot(host.m_hWnd, "hyperlink");

    // Hover: the hand cursor and the capture; a click opens the address, not the text.
    POINT over = {midX, (rec->rect.top + rec->rect.bottom) / 2};
    POINT screen = over;
    ::ClientToScreen(link.m_hWnd, &screen);
    ::SendMessageA(link.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    ASSERT_TRUE(link.IsOverLink());
    ASSERT_NE(link.GetHandCursor(), (HCURSOR)NULL);
    EXPECT_EQ(::GetCursor(), link.GetHandCursor());
    EXPECT_EQ(::GetCapture(), link.m_hWnd);
    ::SendMessageA(link.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(over.x, over.y));
    EXPECT_EQ(g_opened, (std::vector<std::string>{"http://www.example.cn/help"}));
    // Leaving the link gives the pointer and the capture back.
    ::SendMessageA(link.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(1, 70));
    EXPECT_FALSE(link.IsOverLink());
    EXPECT_NE(::GetCapture(), link.m_hWnd);

    // A click on the file: mark-up opens nothing.
    g_opened.clear();
    ::SendMessageA(link.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(330, 10));
    EXPECT_TRUE(g_opened.empty());

    // A new text drops the old links; the next paint collects the new ones.
    link.SetWindowText("没有链接的文字");
    EXPECT_EQ(link.GetLinkCount(), 0);
    ::UpdateWindow(link.m_hWnd);
    EXPECT_EQ(link.GetLinkCount(), 0);
    link.SetWindowText("http://a.cn http://b.cn");
    ::UpdateWindow(link.m_hWnd);
    ASSERT_EQ(link.GetLinkCount(), 2);
    EXPECT_STREQ(link.GetLink(1)->address, "http://b.cn");
    link.DestroyWindow();
    host.DestroyWindow();
}

TEST(HyperLinkStatic, TheGateRefusesALinkWithoutAHost)
{
    OpenerScope opener;
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost(300, 860, 300, 40));
    CHyperLinkStatic link;
    ASSERT_TRUE(link.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 40), &host, 4502));
    link.SetWindowText("坏链接 http:// 到此为止");
    ::UpdateWindow(link.m_hWnd);
    ASSERT_EQ(link.GetLinkCount(), 1);
    const CHyperLinkStatic::LinkRecord* rec = link.GetLink(0);
    EXPECT_STREQ(rec->address, "http://");
    POINT p = {(rec->rect.left + rec->rect.right) / 2, (rec->rect.top + rec->rect.bottom) / 2};
    POINT screen = p;
    ::ClientToScreen(link.m_hWnd, &screen);
    ::SendMessageA(link.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    LogCapture log;
    ::SendMessageA(link.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    EXPECT_TRUE(g_opened.empty());
    EXPECT_TRUE(log.Contains("link not opened"));
    link.DestroyWindow();
    host.DestroyWindow();
}

TEST(HyperLinkStatic, TextBelowTheBottomIsCutAndGetsNoLink)
{
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost(300, 800, 200, 40));
    CHyperLinkStatic link;
    ASSERT_TRUE(link.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 20), &host, 4501));
    link.SetWindowText("第一行\n第二行 http://hidden.cn");
    ::UpdateWindow(link.m_hWnd);
    EXPECT_EQ(link.GetLinkCount(), 0);
    link.DestroyWindow();
    host.DestroyWindow();
}
