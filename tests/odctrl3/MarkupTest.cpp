// The tooltip mark-up: a table of inputs and the runs they produce (fonts, colours, line
// breaks, rules), the measuring rules, bad mark-up shown as text, and 10,000 mutated
// strings that never crash or hang.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "../odctrl/OdTestSupport.h"
#include "odctrl/ODTooltip.h"

using namespace odtest;

namespace
{
struct Layout
{
    CODTooltip tip;
    Layout()
    {
        LOGFONT lf = {};
        lf.lfHeight = -12;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = GB2312_CHARSET;
        lstrcpyA(lf.lfFaceName, "宋体");
        tip.SetFont(&lf);
        tip.SetColor(16, RGB(0, 0, 0));
        tip.SetColor(20, RGB(0, 0, 238));
    }
    SIZE Run(const char* text) { return tip.LayoutMarkup(text, RECT{0, 0, 400, 400}); }
    const std::vector<ODMarkupRun>& Runs() { return tip.GetRuns(); }
    int BaseHeight() { return static_cast<int>(Run("x").cy); }
    int Width(const char* text)
    {
        Run(text);
        return Runs().empty() ? 0 : Runs()[0].rect.right - Runs()[0].rect.left;
    }
};

// A compact description of a run: "text|line|weight|i u s|colour|background".
std::string Describe(const ODMarkupRun& r)
{
    char buf[512];
    snprintf(buf, sizeof(buf), "%s|%d|%d|%d%d%d|%06lx|%06lx",
             r.kind == ODMarkupRun::Rule ? "<hr>" : static_cast<const char*>(r.text), r.line,
             static_cast<int>(r.weight), r.italic ? 1 : 0, r.underline ? 1 : 0, r.strike ? 1 : 0,
             r.color == CLR_INVALID ? 0xFFFFFFul : static_cast<unsigned long>(r.color),
             r.bkColor == CLR_INVALID ? 0xFFFFFFul : static_cast<unsigned long>(r.bkColor));
    return buf;
}
} // namespace

TEST(ODMarkupTest, InputsAndTheRunsTheyProduce)
{
    Layout l;
    struct Case
    {
        const char* input;
        std::vector<std::string> runs;
    } cases[] = {
        {"abc", {"abc|0|400|000|ffffff|ffffff"}},
        {"a<b>b</b>c",
         {"a|0|400|000|ffffff|ffffff", "b|0|800|000|ffffff|ffffff",
          "c|0|400|000|ffffff|ffffff"}},
        // Bold inside bold stays at twice the base weight; one closing tag restores it.
        {"<b><b>x</b>y", {"x|0|800|000|ffffff|ffffff", "y|0|400|000|ffffff|ffffff"}},
        {"<i>i</i><u>u</u><s>s</s>",
         {"i|0|400|100|ffffff|ffffff", "u|0|400|010|ffffff|ffffff",
          "s|0|400|001|ffffff|ffffff"}},
        {"<ct=0x0000ff>red</ct>", {"red|0|400|000|0000ff|ffffff"}},
        {"<cti=11>red", {"red|0|400|000|0000ff|ffffff"}},
        {"<cti=99>x", {"x|0|400|000|ffffff|ffffff"}}, // index of 25 or more: unchanged
        {"<cb=0xff0000>bk</cb>t", {"bk|0|400|000|ffffff|ff0000", "t|0|400|000|ffffff|ffffff"}},
        {"a<br>b", {"a|0|400|000|ffffff|ffffff", "b|1|400|000|ffffff|ffffff"}},
        {"a\r\nb\tc",
         {"a|0|400|000|ffffff|ffffff", "b|1|400|000|ffffff|ffffff",
          "c|1|400|000|ffffff|ffffff"}},
        {"x<<y", {"x<y|0|400|000|ffffff|ffffff"}},
        {"end<", {"end<|0|400|000|ffffff|ffffff"}},
        // The language has no link tag: "a" is a name like any other unknown one.
        {"<a=http://example.com/p>link</a> x",
         {"link|0|400|000|ffffff|ffffff", " x|0|400|000|ffffff|ffffff"}},
        {"<hr=30>", {"<hr>|0|400|000|ffffff|ffffff"}},
        {"<unknown>z", {"z|0|400|000|ffffff|ffffff"}},
        // Nothing of a tag is ever drawn: a tag without ">" runs to the end of the text, a
        // long name is one more unknown name, and values are applied as they are.
        {"<b x", {}},
        {"<b x>y", {"y|0|800|000|ffffff|ffffff"}},
        {"<ct=0x1000000>q", {"q|0|400|000|1000000|ffffff"}},
        {"<abcdefghijklmnopq>r", {"r|0|400|000|ffffff|ffffff"}},
        {"<br=65>s", {"s|1|400|000|ffffff|ffffff"}},
        {"<b><b><b><b><b><b><b><b><b><b><b><b><b><b><b><b><b><b><b><b><b><b><b><b><b><b><b><b><b>"
         "<b><b><b><b>deep",
         {"deep|0|800|000|ffffff|ffffff"}},
        {"<ct=0xff00                                                                          "
         "                                                                                    "
         "                                                                                    "
         "         >far",
         {"far|0|400|000|00ff00|ffffff"}},
    };
    for (const Case& c : cases)
    {
        l.Run(c.input);
        std::vector<std::string> got;
        for (const ODMarkupRun& r : l.Runs())
            got.push_back(Describe(r));
        EXPECT_EQ(got, c.runs) << c.input;
    }
}

// Counts and widths that would carry a position past the int range are capped: the pen and
// the line tops stay where the tip can still hold them, and later text is laid out.
TEST(ODMarkupTest, HugeCountsAndWidthsAreCapped)
{
    Layout l;
    const int base = l.BaseHeight();
    struct Case
    {
        const char* input;
        int line; // of the run "x"
    } cases[] = {
        {"<br=4294967295>x", 1}, {"<br=2147483648><br=2147483648>x", 2},
        {"<t=4000000000>x", 0},  {"<t=4000000000><t=4000000000>x", 0},
        {"<hr=4000000000>x", 0}, {"<hr=4000000000%><hr=4000000000%>x", 0},
        {"<icon=70000>x", 0},    {"<bmp=4294967295 cx=99999 cy=99999>x", 0},
        {"<ilst=4294967295>x", 0},
    };
    for (const Case& c : cases)
    {
        SIZE size = l.Run(c.input);
        EXPECT_GE(size.cx, 0) << c.input;
        EXPECT_GE(size.cy, c.line ? base : 0) << c.input;
        ASSERT_FALSE(l.Runs().empty()) << c.input;
        const ODMarkupRun& x = l.Runs().back();
        EXPECT_EQ(ODMarkupRun::Text, x.kind) << c.input;
        EXPECT_STREQ("x", x.text) << c.input;
        EXPECT_EQ(c.line, x.line) << c.input;
        EXPECT_GE(x.rect.left, 0) << c.input;
        EXPECT_GE(x.rect.top, 0) << c.input;
        EXPECT_GT(x.rect.right, x.rect.left) << c.input;
    }
}

TEST(ODMarkupTest, MeasuringRules)
{
    Layout l;
    int base = l.BaseHeight();
    ASSERT_GT(base, 0);
    int abc = l.Width("abc");
    SIZE s = l.Run("abc");
    EXPECT_EQ(s.cx, abc);
    EXPECT_EQ(s.cy, base);
    s = l.Run("abc<br>");
    EXPECT_EQ(s.cy, 2 * base);
    EXPECT_EQ(l.tip.GetLineHeights().GetSize(), 2);
    s = l.Run("a<br=2>b");
    EXPECT_EQ(s.cy, 3 * base);
    // A tab after two characters moves to the first stop, four average widths from the left.
    TEXTMETRICA tm;
    HDC dc = ::GetDC(NULL);
    LOGFONT lf;
    l.tip.GetFont(&lf);
    HFONT f = ::CreateFontIndirectA(&lf);
    HGDIOBJ old = ::SelectObject(dc, f);
    ::GetTextMetricsA(dc, &tm);
    ::SelectObject(dc, old);
    ::DeleteObject(f);
    ::ReleaseDC(NULL, dc);
    l.Run("ab<t>c");
    ASSERT_EQ(l.Runs().size(), 2u);
    EXPECT_EQ(l.Runs()[1].rect.left, 4 * tm.tmAveCharWidth);
    // At the start of a line, a tab (character or tag) indents the line's text.
    for (const char* text : {"a<br>\tc", "a<br><t>c"})
    {
        l.Run(text);
        ASSERT_EQ(l.Runs().size(), 2u) << text;
        EXPECT_EQ(l.Runs()[1].rect.left, 4 * tm.tmAveCharWidth) << text;
    }
    // A percentage rule adds its share of the widest line to its own line's record and is
    // drawn over that share of the bounds.
    s = l.Run("<hr=50%><br>wide line of text");
    int widest = s.cx;
    ASSERT_GT(widest, 0);
    EXPECT_EQ(static_cast<int>(l.tip.GetLineWidths()[0]), widest / 2);
    ASSERT_FALSE(l.Runs().empty());
    EXPECT_EQ(l.Runs()[0].kind, ODMarkupRun::Rule);
    EXPECT_EQ(l.Runs()[0].rect.right - l.Runs()[0].rect.left, 200);
    // Centred lines start at half the free width.
    l.Run("<al_c>abc");
    EXPECT_EQ(l.Runs()[0].rect.left, (400 - abc) / 2);
    // An empty text measures nothing.
    s = l.Run("");
    EXPECT_EQ(s.cx, 0);
    EXPECT_EQ(s.cy, 0);
}

// A tip is as wide as its widest line: the maximum width the owning controls send the window
// (TTM_SETMAXTIPWIDTH) breaks no line, and a line break comes only from the text.
TEST(ODMarkupTest, LongLinesKeepToOneLineWhateverTheMaximumWidth)
{
    InitSkin(0);
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost());
    Layout l;
    ASSERT_TRUE(l.tip.Create(&host, FALSE));
    l.tip.SendMessage(TTM_SETMAXTIPWIDTH, 0, 100);
    const int base = l.BaseHeight();
    for (const char* text : {"alpha beta gamma delta epsilon zeta",
                             "自绘控件类库的提示窗口在最大宽度处换行显示长文本",
                             "<al_c>centred text that is long enough to wrap twice over"})
    {
        SCOPED_TRACE(text);
        SIZE s = l.Run(text);
        EXPECT_GT(s.cx, 100);
        EXPECT_EQ(s.cy, base);
        EXPECT_EQ(l.tip.GetLineWidths().GetSize(), 1);
        ASSERT_EQ(l.Runs().size(), 1u);
        EXPECT_EQ(l.Runs()[0].line, 0);
    }
    l.tip.DestroyWindow();
    host.DestroyWindow();
}

TEST(ODMarkupTest, MutatedMarkupNeverCrashesOrHangs)
{
    Layout l;
    const char* seeds[] = {"<b>bold</b><br=2><ct=0xff>red</ct><t=3>tab<hr=40%>",
                           "<cbi=17>bk</cbi><al_r>right<icon=5 cx=16 cy=16><bmp=7 mask=0xff00ff>",
                           "<a=http://x.y/z>link</a><ilst=3><img=name cx=8><i><u><s>x</s></u></i>",
                           "<<<<>>>><br><br=64><t=64>\t\n\r<cti=24><cb><ct>",
                           "<br=4294967295><t=4000000000><hr=99999999%><ilst=-1><icon=99999>"};
    const char alphabet[] = "<>=/ \t\n\rbiusctrlhmgapx0123456789%#&";
    srand(12345);
    int total = 0;
    for (int k = 0; k < 10000; ++k)
    {
        std::string s = seeds[k % 5];
        int edits = 1 + rand() % 12;
        for (int e = 0; e < edits; ++e)
        {
            size_t pos = s.empty() ? 0 : rand() % (s.size() + 1);
            switch (rand() % 4)
            {
            case 0: s.insert(pos, 1, alphabet[rand() % (sizeof(alphabet) - 1)]); break;
            case 1:
                if (pos < s.size())
                    s.erase(pos, 1 + rand() % 4);
                break;
            case 2:
                if (pos < s.size())
                    s[pos] = static_cast<char>(rand() % 256);
                break;
            default: s.insert(pos, s.substr(0, rand() % (s.size() + 1))); break;
            }
            if (s.size() > 600)
                s.resize(600);
        }
        SIZE sz = l.Run(s.c_str());
        EXPECT_GE(sz.cx, 0);
        EXPECT_GE(sz.cy, 0);
        total += static_cast<int>(l.Runs().size());
    }
    EXPECT_GT(total, 10000);
}
