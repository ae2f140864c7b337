// The layout file default.thm and the theme's own file: keys, value forms, timings, fonts and
// the size classes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ThemeFiles.h"
#include "ThemeTestSupport.h"
#include "table/GameTheme.h"
#include "table/ThemeNames.h"

namespace
{
// The layout file with one key of one section removed (or its value replaced).
std::string EditKey(const std::string& text, const std::string& section, const std::string& key,
                    const char* newValue)
{
    // Copies the text line by line and follows the section headers, so a key of the same name in
    // another section is left alone. Lines may end in LF or CRLF; the result has CRLF throughout.
    std::istringstream in(text);
    std::string line, out, current;
    while (std::getline(in, line))
    {
        std::string bare = line;
        if (!bare.empty() && bare.back() == '\r')
            bare.pop_back();
        if (!bare.empty() && bare[0] == '[')
            current = bare.substr(1, bare.find(']') - 1);
        // The equals sign is part of the comparison, so FontHeight does not match a line that
        // begins with FontHeight2. The match is case-sensitive and allows no blank before the
        // sign.
        if (current == section && bare.compare(0, key.size() + 1, key + "=") == 0)
        {
            // NULL drops the line altogether; an empty string keeps the key with nothing after the
            // equals sign.
            if (newValue)
                out += key + "=" + newValue + "\r\n";
            continue;
        }
        out += bare + "\r\n";
    }
    return out;
}

std::string LayoutText()
{
    // The folder is needed only while the file is read; the text is returned by value and outlives
    // it.
    ThemeWorkDir dir({"default.thm"});
    return dir.Read("default.thm");
}

int FontHeight(HFONT font)
{
    LOGFONTA lf;
    // A failed query gives -1, which no case below expects as a height.
    return GetObjectA(font, sizeof(lf), &lf) ? lf.lfHeight : -1;
}

std::string FontFace(HFONT font)
{
    LOGFONTA lf;
    return GetObjectA(font, sizeof(lf), &lf) ? lf.lfFaceName : "?";
}
} // namespace

TEST(ThemeLayoutFile, EachMissingKeyFailsWithItsLogLine)
{
    const std::string text = LayoutText();
    // The explicit empty list starts the folder without theme files; each round writes its own
    // default.thm.
    ThemeWorkDir dir(std::vector<std::string>{});
    ThemeFrame frame;
    for (const LayoutKey& k : LayoutKeys())
    {
        // A key that is gone and a key without a value must be treated alike. The cast gives both
        // list entries one type, which the loop needs.
        for (const char* value : {(const char*)NULL, ""})
        {
            ASSERT_TRUE(dir.Write("default.thm", EditKey(text, k.section, k.key, value)));
            LogCapture log;
            CGameTheme theme;
            // Keys of this form are optional: the layout loads without them, so no log line is
            // looked for.
            if (k.form == 'i')
            {
                EXPECT_TRUE(theme.LoadLayout()) << k.key;
                continue;
            }
            EXPECT_FALSE(theme.LoadLayout()) << "[" << k.section << "] " << k.key;
            EXPECT_TRUE(HasLogLine(log, k.logLine))
                << "[" << k.section << "] " << k.key << " should log \"" << k.logLine << "\"";
        }
    }
    // The unedited text must load from the same folder, which shows that the failures above came
    // from the edits alone.
    ASSERT_TRUE(dir.Write("default.thm", text));
    CGameTheme theme;
    EXPECT_TRUE(theme.LoadLayout());
    EXPECT_EQ(theme.m_sScore.m_cnMaxRow, 6);
}

TEST(ThemeLayoutFile, ValueFormsFillWhatTheyHold)
{
    const std::string text = LayoutText();
    struct Case
    {
        const char* value;
        BOOL ok;
        RECT expected;
        const char* logLine;
    } cases[] = {
        {"10,20 300 40", TRUE, {10, 20, 300, 40}, NULL},
        {" 10 ,, 20,300,   40 ", TRUE, {10, 20, 300, 40}, NULL},
        {"10", TRUE, {10, 0, 1024, 30}, NULL}, // the rest keeps the values read before
        {"-5,+7,12abc,x", TRUE, {-5, 7, 12, 0}, NULL},
        // only blanks and commas part numbers: "20" after a tab belongs to the first number
        {"10\t20,300,40", TRUE, {10, 300, 40, 30}, NULL},
        {"1,2,3,4,5,6", TRUE, {1, 2, 3, 4}, NULL},
        {"", FALSE, {0, 0, 1024, 30}, "Load Resource Error::rcCaption"},
    };
    ThemeWorkDir dir(std::vector<std::string>{});
    for (const Case& c : cases)
    {
        CGameTheme theme;
        // The preset shows which members a short value leaves alone: "10" sets only left and gives
        // 10, 0, 1024, 30. A part that is there but holds no number, such as "x", sets its member
        // to 0 instead, and an empty value changes nothing.
        theme.m_rcCaption = RECT{0, 0, 1024, 30};
        ASSERT_TRUE(dir.Write("default.thm", EditKey(text, "lMainWnd", "rcCaption", c.value)));
        LogCapture log;
        EXPECT_EQ(theme.LoadLayout(), c.ok) << c.value;
        EXPECT_TRUE(EqualRect(&theme.m_rcCaption, &c.expected))
            << c.value << ": " << theme.m_rcCaption.left << "," << theme.m_rcCaption.top << ","
            << theme.m_rcCaption.right << "," << theme.m_rcCaption.bottom;
        if (c.logLine)
            EXPECT_TRUE(HasLogLine(log, c.logLine)) << c.value;
    }
}

TEST(ThemeLayoutFile, AMissingSectionFailsOnItsFirstKey)
{
    // The section header stays and all seven of its keys go. The log must name rcOrb, so the
    // loader has to ask for that key before the others.
    std::string text = LayoutText();
    for (const char* key :
         {"rcOrb", "rcNumber", "rcSandglass", "rcArrow0", "rcArrow1", "rcArrow2", "rcArrow3"})
        text = EditKey(text, "lTimer", key, NULL);
    ThemeWorkDir dir(std::vector<std::string>{});
    ASSERT_TRUE(dir.Write("default.thm", text));
    LogCapture log;
    CGameTheme theme;
    EXPECT_FALSE(theme.LoadLayout());
    // Log texts are matched as the loader spells them: this one has "Resouce", the one for
    // rcCaption "Resource".
    EXPECT_TRUE(HasLogLine(log, "Load Resouce Error::rcOrb"));
}

TEST(ThemeLayoutFile, TimingsTakeTheirDefaultsAndRefuseBrokenValues)
{
    ThemeWorkDir dir(std::vector<std::string>{});
    struct Case
    {
        // The flag chooses the defaults: discard 62 or 31, award 150 or 100, while the other three
        // are the same. A value in the file replaces a default only if it is in range, so an
        // interval of 0 falls back to 62 and a loop count of -3 to 20.
        BOOL fullEffect;
        const char* file;
        int discard, award, dice, diceLoop, awardLoop;
        const char* logLine;
    } cases[] = {
        {FALSE, NULL, 62, 150, 31, 60, 20, NULL},
        {TRUE, NULL, 31, 100, 31, 60, 20, NULL},
        {TRUE, "[CartoonConfig]\r\nDiscardIntervalTime=45\r\nAwardLoopCount=7\r\n", 45, 100, 31, 60,
         7, NULL},
        {FALSE, "[CartoonConfig]\r\nDiscardIntervalTime=0\r\nAwardLoopCount=-3\r\n", 62, 150, 31,
         60, 20,
         "【CGameTheme::LoadCartoonConfig】AwardLoopCount = -3 is out of range; 20 is used"},
        {TRUE, "[CartoonConfig]\r\nDiceIntervalTime=999999\r\nDiceLoopCount=2000000000\r\n", 31,
         100, 31, 60, 20,
         "【CGameTheme::LoadCartoonConfig】DiceIntervalTime = 999999 is out of range; 31 is used"},
    };
    for (const Case& c : cases)
    {
        // Removes the file of the case before, so that a case without a file really runs on the
        // defaults.
        DeleteFileA("default0.thm");
        if (c.file)
            dir.Write("default0.thm", c.file);
        LogCapture log;
        CGameTheme theme;
        // Must be set before the load, which picks the defaults by it.
        theme.m_bFullEffect = c.fullEffect;
        theme.LoadCartoonConfig();
        EXPECT_EQ(theme.GetCartoonTiming(CARTOON_DISCARD).nInterval, c.discard);
        EXPECT_EQ(theme.GetCartoonTiming(CARTOON_AWARD).nInterval, c.award);
        EXPECT_EQ(theme.GetCartoonTiming(CARTOON_DICE).nInterval, c.dice);
        EXPECT_EQ(theme.GetCartoonTiming(CARTOON_DICE).nLoop, c.diceLoop);
        EXPECT_EQ(theme.GetCartoonTiming(CARTOON_AWARD).nLoop, c.awardLoop);
        if (c.logLine)
            EXPECT_TRUE(HasLogLine(log, c.logLine));
        for (int k = 0; k < CARTOON_KIND_COUNT; ++k)
        {
            EXPECT_GT(theme.GetCartoonTiming(k).nInterval, 0);
            EXPECT_GT(theme.GetCartoonTiming(k).nLoop, 0);
        }
    }
    // An index one past the last kind gives a zero interval.
    EXPECT_EQ(CGameTheme().GetCartoonTiming(CARTOON_KIND_COUNT).nInterval, 0);
}

// The heights are the file's as written: a negative one asks for the character height, a large
// one for a large font.
TEST(ThemeLayoutFile, FontsFollowTheFileAndTheOldSystemsLargerHeights)
{
    ThemeWorkDir dir(std::vector<std::string>{});
    struct Case
    {
        BOOL win9x;
        const char* file;
        // FontHeight sets the normal font and FontHeight2 the bold one; the small and the big bold
        // font keep their heights in every case. The old system adds 4 to each height, from the
        // file or not: 12 becomes 16, -13 becomes -9 and 0 becomes 4.
        int normal, small, bold, bigBold;
        const char* face;
    } cases[] = {
        {FALSE, NULL, 12, 11, 14, 16, "宋体"},
        {TRUE, NULL, 16, 15, 18, 20, "宋体"},
        {FALSE, "[Font]\r\nFontHeight=13\r\nFontHeight2=15\r\nFontName=黑体\r\n", 13, 11, 15, 16,
         "黑体"},
        {FALSE, "[Font]\r\nFontHeight=-13\r\nFontHeight2=100\r\n", -13, 11, 100, 16, "宋体"},
        {TRUE, "[Font]\r\nFontHeight=-13\r\nFontHeight2=0\r\nFontName=\r\n", -9, 15, 4, 20, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file ? c.file : "no file");
        DeleteFileA("default0.thm");
        if (c.file)
            dir.Write("default0.thm", c.file);
        CGameTheme theme;
        // Set before LoadFont, which adds to the heights by this flag.
        theme.m_bWin9x = c.win9x;
        EXPECT_TRUE(theme.LoadFont());
        EXPECT_EQ(FontHeight(theme.m_hFont), c.normal);
        EXPECT_EQ(FontHeight(theme.m_hFontSmall), c.small);
        EXPECT_EQ(FontHeight(theme.m_hFontBold), c.bold);
        EXPECT_EQ(FontHeight(theme.m_hFontBigBold), c.bigBold);
        EXPECT_EQ(FontFace(theme.m_hFont), c.face);
    }
}

TEST(ThemeLayoutFile, SizeClassesAndMachineClass)
{
    struct Size
    {
        // The sizes stand on both sides of each limit. At width 1240 the images turn large between
        // heights 970 and 971, the layout between 950 and 960; at 1400 the limits are 846 to 847
        // and 826 to 827. A width of 1239 is small whatever the height. So 1240 by 960 has the
        // large layout with small images.
        int w, h;
        BOOL smallImages, smallLayout;
    } sizes[] = {{1024, 743, TRUE, TRUE},   {1240, 971, FALSE, FALSE}, {1239, 1200, TRUE, TRUE},
                 {1240, 970, TRUE, FALSE},  {1240, 960, TRUE, FALSE},  {1240, 950, TRUE, TRUE},
                 {1400, 847, FALSE, FALSE}, {1400, 846, TRUE, FALSE},  {1400, 827, TRUE, FALSE},
                 {1400, 826, TRUE, TRUE},   {1280, 1024, FALSE, FALSE}};
    for (const Size& s : sizes)
    {
        EXPECT_EQ(CGameTheme::IsSmallLayout(s.w, s.h), s.smallImages) << s.w << "x" << s.h;
        EXPECT_EQ(CGameTheme::IsSmallLayoutCalc(s.w, s.h), s.smallLayout) << s.w << "x" << s.h;
    }
    struct Machine
    {
        // Both limits must be met: 256000 KB and 700 MHz. The last two machines have memory enough
        // (1 << 20 is 1048576 KB) and fail on the clock alone, one of them with a clock of 0.
        UINT32 kb, mhz;
        BOOL full;
    } machines[] = {
        {255999, 3000, FALSE}, {256000, 700, TRUE}, {1 << 20, 699, FALSE}, {1 << 20, 0, FALSE}};
    for (const Machine& m : machines)
    {
        MachineInfo info = {};
        info.m_nMemoryKB = m.kb;
        info.m_nCpuMHz = m.mhz;
        EXPECT_EQ(ThemeFullEffect(info), m.full) << m.kb << " KB " << m.mhz << " MHz";
    }
    CGameTheme theme;
    MachineInfo info;
    EXPECT_FALSE(theme.ProbeMachine(NULL));
    ASSERT_TRUE(theme.ProbeMachine(&info));
    EXPECT_GT(info.m_nMemoryKB, 0u);
    // The name must be ended by index 63 at the latest, so that reading it as a string stops
    // there.
    EXPECT_EQ(info.m_szOsName[63], 0);
}
