/*
 * Drives the loggers against real files and reads the bytes back, so that line ends, prefixes,
 * indents and hex dumps are checked as they land on disk. Most tests build their own CLog or
 * CMemLog on a file in a TempFolder. The scope and thread tests log through g_Log, whose file is
 * set up once for the whole program, and look only at what FileTail finds beyond the size the file
 * had when they began. The indent, the default path and the tick source are global, so a test that
 * changes one sets it back for the tests that follow.
 */
#include "core/text/Log.h"
#include "core/text/Tick.h"

#include "support/LogTestAccess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <thread>
#include <vector>

namespace
{

// As wide as the shortest prefix, the one with a four-digit pid and tid. Continuation lines start
// with these blanks, so they stand under the text of the first line. Longer ids widen the prefix,
// but the blanks stay at 35.
const std::string BLANKS35(35, ' ');

// The file g_Log writes to in this program: the default path is set before anything logs.
class GlobalLogEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_folder = new TempFolder();
        s_path = m_folder->File("program.log");
        SetDefaultLogPath(s_path.c_str());
        // This first line makes g_Log open its file. An open logger stays on its file, so later
        // tests can change the default path without moving g_Log.
        g_Log.Log("test program started");
    }
    void TearDown() override { SetDefaultLogPath(NULL); }
    static std::string s_path;

private:
    TempFolder* m_folder = nullptr; // kept for the whole run: g_Log holds the file open
};
std::string GlobalLogEnvironment::s_path;
::testing::Environment* const s_env = ::testing::AddGlobalTestEnvironment(new GlobalLogEnvironment);

// Splits file bytes into lines; every line must end with CR LF.
std::vector<std::string> FileLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // An empty file gives no lines, and a final CR LF does not add an empty line: after "a\r\n"
    // start equals the size and the loop ends with one line.
    while (start < bytes.size())
    {
        size_t end = bytes.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "last line has no CR LF";
        // The failure is already recorded above; taking the rest as a line lets the caller show
        // it, and start then passes the end, so the loop stops.
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        EXPECT_EQ(line.find('\n'), std::string::npos) << "bare line feed in: " << line;
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

// A first line "[yyyy-mm-dd hh:mm:ss:mmm pid:tid]text" without its prefix; fails when the
// prefix is malformed.
std::string WithoutPrefix(const std::string& line)
{
    // The first ']' ends the prefix, so brackets inside the logged text stay in the result.
    size_t close = line.find(']');
    EXPECT_TRUE(!line.empty() && line[0] == '[' && close != std::string::npos) << line;
    if (close == std::string::npos)
        return line;
    // A lower bound, not an equality: the ids are padded to four digits but may be longer, which
    // makes the prefix wider than 35.
    EXPECT_GE(close + 1, 35u) << line;
    return line.substr(close + 1);
}

// Bytes appended to a file since a given size.
struct FileTail
{
    // The size is taken at construction, so a tail must be made before the lines it is meant to
    // see are logged. A file that does not exist yet counts as size 0.
    explicit FileTail(const std::string& path) : m_path(path), m_start(ReadFileBytes(path).size())
    {
    }
    std::vector<std::string> Lines() const
    {
        // Reads the file anew on each call and cuts off what was there at the start, so lines from
        // earlier tests do not count.
        return FileLines(ReadFileBytes(m_path).substr(m_start));
    }
    std::string m_path;
    size_t m_start;
};

// Sets the global indent for one scope. The destructor puts the old value back even when a failed
// ASSERT leaves the test early.
struct IndentGuard
{
    explicit IndentGuard(int indent) : m_saved(g_nLogIndent) { g_nLogIndent = indent; }
    ~IndentGuard() { g_nLogIndent = m_saved; }
    int m_saved;
};

TEST(Log, LineShapes)
{
    struct Case
    {
        const char* text;
        // Used as a number of blanks between 0 and 63: the cases expect 100 to act as 63 and -4 as
        // 0.
        int indent;
        std::vector<std::string> lines; // first without its prefix
    };
    const std::string in8(8, ' ');
    const std::string in63(63, ' ');
    // A line feed starts a new line even at the very end of a text: "ends in feed\n" gives two
    // lines, the second holding only the 35 blanks. On continuation lines the indent follows the
    // blanks, so an indent of 8 puts 43 blanks before "y".
    const Case cases[] = {
        {"one line", 0, {"one line"}},
        {"", 0, {""}},
        {"first\nsecond", 0, {"first", BLANKS35 + "second"}},
        {"ends in feed\n", 0, {"ends in feed", BLANKS35}},
        {"a\n\nb", 0, {"a", BLANKS35, BLANKS35 + "b"}},
        {"kept %d %s verbatim", 0, {"kept %d %s verbatim"}},
        {"【CMainFrame::SendMsg】发送消息(0x%08X)失败！\n第二行",
         0,
         {"【CMainFrame::SendMsg】发送消息(0x%08X)失败！", BLANKS35 + "第二行"}},
        {"x\ny", 8, {in8 + "x", BLANKS35 + in8 + "y"}},
        {"capped", 100, {in63 + "capped"}},
        {"negative", -4, {"negative"}},
    };
    TempFolder folder;
    for (const Case& c : cases)
    {
        std::string path = folder.File("shapes.log");
        // All cases share one file name and the logger appends, so the file must go first or the
        // line count would include the previous case.
        DeleteFileA(path.c_str());
        {
            CLog log(path.c_str());
            IndentGuard indent(c.indent);
            // The text goes in as an argument, not as the format, which is why the "%d %s" in one
            // of the cases must come out unchanged.
            EXPECT_EQ(log.Log("%s", c.text), 1);
        }
        std::vector<std::string> lines = FileLines(ReadFileBytes(path));
        // Has to stop the test on a mismatch, because the lines are indexed below with either
        // count.
        ASSERT_EQ(lines.size(), c.lines.size()) << c.text;
        EXPECT_EQ(WithoutPrefix(lines[0]), c.lines[0]) << c.text;
        for (size_t i = 1; i < lines.size(); ++i)
            EXPECT_EQ(lines[i], c.lines[i]) << c.text;
    }
}

TEST(Log, FormatsTheCallersArguments)
{
    TempFolder folder;
    std::string path = folder.File("format.log");
    {
        CLog log(path.c_str());
        // Here the double-byte text is part of the format itself and must pass through the
        // formatting whole. %08X pads 0xB016 to 0000B016.
        log.Log("【CMahJongObj::CreateTile】%s %d 0x%08X", "malloc failed!", -3, 0xB016);
    }
    std::vector<std::string> lines = FileLines(ReadFileBytes(path));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(WithoutPrefix(lines[0]), "【CMahJongObj::CreateTile】malloc failed! -3 0x0000B016");
}

TEST(Log, PrefixShape)
{
    SYSTEMTIME t = {};
    t.wYear = 2024;
    t.wMonth = 3;
    t.wDay = 5;
    t.wHour = 7;
    t.wMinute = 8;
    t.wSecond = 9;
    t.wMilliseconds = 10;
    struct Case
    {
        DWORD pid, tid;
        const char* prefix;
    };
    // Ids are filled with zeros to at least four digits and never cut: 42 becomes 0042, while
    // 12345 and 678901 keep all their digits.
    const Case cases[] = {
        {42, 7, "[2024-03-05 07:08:09:010 0042:0007]"},
        {1234, 9999, "[2024-03-05 07:08:09:010 1234:9999]"},
        {12345, 42, "[2024-03-05 07:08:09:010 12345:0042]"},
        {12345, 678901, "[2024-03-05 07:08:09:010 12345:678901]"},
    };
    for (const Case& c : cases)
    {
        char buf[256];
        int n = FormatLogPrefix(buf, sizeof(buf), t, c.pid, c.tid);
        EXPECT_STREQ(buf, c.prefix);
        EXPECT_EQ(n, (int)strlen(c.prefix));
    }
    char small[10];
    // Ten bytes hold nine characters and the terminator. On a cut prefix the result is the number
    // of characters stored, not the number the whole prefix would need.
    EXPECT_EQ(FormatLogPrefix(small, sizeof(small), t, 1, 1), 9);
    EXPECT_EQ(strlen(small), 9u);
}

TEST(Log, LongTextIsCutAt4095Characters)
{
    TempFolder folder;
    std::string path = folder.File("long.log");
    // The cut counts bytes: the first byte of a double-byte character may end the text.
    const std::string wide = std::string(4094, 'y') + "中";
    {
        CLog log(path.c_str());
        std::string text(5000, 'x');
        log.Log("%s", text.c_str());
        log.Log("%s", wide.c_str());
    }
    std::vector<std::string> lines = FileLines(ReadFileBytes(path));
    // Two messages, two lines: the part beyond the limit is dropped and not carried over to a
    // further line.
    ASSERT_EQ(lines.size(), 2u);
    // The limit applies to the text alone; the prefix comes on top of the 4,095 characters.
    EXPECT_EQ(WithoutPrefix(lines[0]), std::string(4095, 'x'));
    EXPECT_EQ(WithoutPrefix(lines[1]), wide.substr(0, 4095));
}

// A text line longer than one 1,024-byte piece goes on in the next piece: nothing is lost
// and no piece is longer than 1,023 characters; a double-byte character is never split.
TEST(Log, LongLinesAreSplitAcrossPieces)
{
    TempFolder folder;
    std::string path = folder.File("pieces.log");
    std::string wide;
    for (int i = 0; i < 600; ++i)
        wide += "麻";
    // 3,207 bytes in all: under the 4,095-character cut, both long lines over one piece
    const std::string lines[] = {std::string(2000, 'a'), wide, "short"};
    std::string text = lines[0] + "\n" + lines[1] + "\n" + lines[2];

    CMemLog mem(path.c_str());
    // The indent is stored in the pieces too, so it counts towards their length.
    IndentGuard indent(12);
    mem.Log("%s", text.c_str());

    // Joining the pieces shows whether the splitting lost, doubled or added a character, wherever
    // the cuts fall.
    std::string joined;
    for (int i = 1; i < LogTestAccess::Count(mem); ++i)
    { // piece 0 is the prefix
        std::string piece = LogTestAccess::At(mem, i);
        EXPECT_LE(piece.size(), 1023u);
        joined += piece;
    }
    const std::string in12(12, ' ');
    // In memory the lines end with a bare line feed. The CR LF pairs that FileLines asks for
    // appear only in the written file.
    EXPECT_EQ(joined, in12 + lines[0] + "\n" + BLANKS35 + in12 + lines[1] + "\n" + BLANKS35 + in12 +
                          lines[2] + "\n");
    // Every piece holds whole characters: none ends with a lead byte.
    for (int i = 1; i < LogTestAccess::Count(mem); ++i)
    {
        std::string piece = LogTestAccess::At(mem, i);
        size_t pos = 0;
        bool danglingLead = false;
        // The walk has to start at the front: a trail byte can also be 0x81 or above, so the last
        // byte alone does not tell whether it begins a character.
        while (pos < piece.size())
        {
            bool lead = (unsigned char)piece[pos] >= 0x81;
            // Overwritten at each step, so after the loop it speaks for the last character of the
            // piece only.
            danglingLead = lead && pos + 1 == piece.size();
            pos += lead ? 2 : 1;
        }
        EXPECT_FALSE(danglingLead) << "piece " << i << " ends inside a character";
    }

    // Log only kept its three lines in memory; Logf adds its own message and writes, so the file
    // then holds four lines.
    mem.Logf("%s", "written");
    std::vector<std::string> fileLines = FileLines(ReadFileBytes(path));
    ASSERT_EQ(fileLines.size(), 4u);
    EXPECT_EQ(WithoutPrefix(fileLines[0]), in12 + lines[0]);
    EXPECT_EQ(fileLines[1], BLANKS35 + in12 + lines[1]);
    EXPECT_EQ(fileLines[2], BLANKS35 + in12 + lines[2]);
    EXPECT_EQ(WithoutPrefix(fileLines[3]), in12 + "written");
}

TEST(Log, HexDump)
{
    // Picked around the edges of what is shown as a character: the blank and '~' appear as
    // themselves, while 0x00, 0x10, 0x7F and 0xFF become '.'.
    const unsigned char bytes[] = {'A', 'B', 0x00, 0xFF, 'z', ' ', 0x7F, '~', 0x10};
    struct Case
    {
        int length;
        std::vector<std::string> dump;
    };
    // A row holds eight bytes, and a short row is filled with blanks to the full width. For two
    // bytes that is 5 columns of hex, 21 blanks up to column 26, "AB" and 6 more blanks, 34 in
    // all. The ninth byte starts a second row.
    const Case cases[] = {
        {0, {}},
        // hex pairs at columns 3i, the character at column 26 + i, 34 columns in all
        {2, {"41 42" + std::string(21, ' ') + "AB" + std::string(6, ' ')}},
        {8, {"41 42 00 FF 7A 20 7F 7E   AB..z .~"}},
        {9,
         {"41 42 00 FF 7A 20 7F 7E   AB..z .~",
          "10" + std::string(24, ' ') + "." + std::string(7, ' ')}},
    };
    TempFolder folder;
    for (const Case& c : cases)
    {
        std::string path = folder.File("hex.log");
        DeleteFileA(path.c_str());
        {
            CLog log(path.c_str());
            EXPECT_EQ(log.LogHex("packet", bytes, c.length), 1);
        }
        std::vector<std::string> lines = FileLines(ReadFileBytes(path));
        // One heading line plus the rows; a length of 0 leaves the heading alone.
        ASSERT_EQ(lines.size(), 1 + c.dump.size()) << c.length;
        EXPECT_EQ(WithoutPrefix(lines[0]), "packet(" + std::to_string(c.length) + "):");
        for (size_t i = 0; i < c.dump.size(); ++i)
            EXPECT_EQ(lines[1 + i], BLANKS35 + c.dump[i]) << c.length;
    }
}

// The default path is looked up again until a file opens: lines logged while it is unset or
// while its folder is missing are dropped, and the next line after that opens the file.
TEST(Log, DefaultPathIsLookedUpUntilAFileOpens)
{
    TempFolder folder;
    struct Case
    {
        const char* name;
        std::string unusable; // default path while the first line is logged
        std::string usable;   // default path afterwards (after making its folder)
        std::string folderToMake;
    };
    const Case cases[] = {
        {"unset", "", folder.File("late.log"), ""},
        {"missing folder", folder.File("later\\x.log"), folder.File("later\\x.log"),
         folder.File("later")},
    };
    for (const Case& c : cases)
    {
        SetDefaultLogPath(c.unusable.c_str());
        {
            // Without a path of its own, the logger falls back on the default path.
            CLog log(NULL);
            // Log answers 1 even though the line is dropped, so its result does not tell whether
            // anything was written. Write, in contrast, answers 0 while no file is open.
            EXPECT_EQ(log.Log("dropped"), 1) << c.name;
            EXPECT_EQ(log.Write("piece"), 0) << c.name;
            if (!c.folderToMake.empty())
            {
                // The logger does not create missing folders, so the failed attempt must leave
                // nothing behind.
                EXPECT_FALSE(FileExists(c.usable)) << c.name;
                ASSERT_TRUE(CreateDirectoryA(c.folderToMake.c_str(), NULL)) << c.name;
            }
            // In the "missing folder" case this is the same path as before; what has changed is
            // that its folder now exists.
            SetDefaultLogPath(c.usable.c_str());
            log.Log("kept");
            // Once open, the logger stays on its file.
            SetDefaultLogPath(folder.File("other.log").c_str());
            log.Log("still here");
        }
        std::vector<std::string> lines = FileLines(ReadFileBytes(c.usable));
        // Two lines, not three: the dropped line is not kept back and written once the file opens.
        ASSERT_EQ(lines.size(), 2u) << c.name;
        EXPECT_EQ(WithoutPrefix(lines[0]), "kept") << c.name;
        EXPECT_EQ(WithoutPrefix(lines[1]), "still here") << c.name;
        EXPECT_FALSE(FileExists(folder.File("other.log"))) << c.name;
    }
    // Put back here because the default path is shared by the whole program.
    SetDefaultLogPath(GlobalLogEnvironment::s_path.c_str());

    char buf[8];
    SetDefaultLogPath("a path longer than the buffer");
    // Eight bytes are too few for this path. The call fails and empties the buffer instead of
    // handing out a shortened path that would name another file.
    EXPECT_FALSE(GetDefaultLogPath(buf, sizeof(buf)));
    EXPECT_STREQ(buf, "");
    SetDefaultLogPath(GlobalLogEnvironment::s_path.c_str());
}

// The clock of the scope test. It moves only when the test adds to it, so the elapsed times come
// out exact.
DWORD s_fakeTick = 0;
DWORD FakeTick()
{
    return s_fakeTick;
}

TEST(Log, NestedScopesIndentAndReportElapsedTime)
{
    HMTickSource previous = SetTickSource(FakeTick);
    // The inner scope starts at 0xFFFFFFF5 and ends at 0x00000009, which is 20 ticks; the outer
    // one runs from 0xFFFFFFF0 to 0x0000000A, which is 26.
    s_fakeTick = 0xFFFFFFF0; // the elapsed time is an unsigned difference across the wrap
    FileTail tail(GlobalLogEnvironment::s_path);
    {
        // A scope logs its text and "{" when it is built and "} // ticks" when it is destroyed, so
        // the braces in this test decide when the closing lines are written.
        CLogScope outer("outer %d", 1);
        s_fakeTick += 5;
        {
            CLogScope inner("%s", "inner");
            g_Log.Log("deep\nsecond");
            // Each open scope adds 4 to the indent, and two are open here.
            EXPECT_EQ(g_nLogIndent, 8);
            s_fakeTick += 20;
        }
        g_Log.Log("middle");
        s_fakeTick += 1;
    }
    g_Log.Log("after");
    // Put back before the checks, because a failed ASSERT below returns at once and would leave
    // the fake clock in place.
    SetTickSource(previous);

    EXPECT_EQ(g_nLogIndent, 0);
    std::vector<std::string> lines = tail.Lines();
    const std::vector<std::string> expected = {
        "outer 1",      "{",
        "    inner",    "    {",
        "        deep", BLANKS35 + "        second",
        "    } // 20",  "    middle",
        "} // 26",      "after",
    };
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i)
    {
        // Only continuation lines start with 35 blanks. The others carry a prefix with the current
        // time and ids, which has to come off before comparing.
        if (expected[i].compare(0, 35, BLANKS35) == 0)
            EXPECT_EQ(lines[i], expected[i]);
        else
            EXPECT_EQ(WithoutPrefix(lines[i]), expected[i]);
    }
}

TEST(Log, MemLogKeepsPiecesUntilWritten)
{
    TempFolder folder;
    std::string path = folder.File("mem.log");
    CMemLog mem(path.c_str());
    mem.Log("one\ntwo");
    EXPECT_EQ(LogTestAccess::Count(mem), 3); // prefix, first line with continuation blanks, last line
    // The blanks of the second line are stored at the end of the piece before it, so "two" stands
    // alone in its own piece.
    EXPECT_EQ(LogTestAccess::At(mem, 1), "one\n" + BLANKS35);
    EXPECT_EQ(LogTestAccess::At(mem, 2), "two\n");
    // Log alone does not touch the disk; even the file is not created until something is written.
    EXPECT_FALSE(FileExists(path));

    mem.Logf("%d%%", 50);
    // Writing does not drop the pieces: the three from before are still held, plus a prefix and a
    // text piece for "50%".
    EXPECT_EQ(LogTestAccess::Count(mem), 5);
    std::vector<std::string> lines = FileLines(ReadFileBytes(path));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(WithoutPrefix(lines[0]), "one");
    EXPECT_EQ(lines[1], BLANKS35 + "two");
    EXPECT_EQ(WithoutPrefix(lines[2]), "50%");

    mem.Clear();
    EXPECT_EQ(LogTestAccess::Count(mem), 0);
    mem.Logf("three");
    lines = FileLines(ReadFileBytes(path));
    // After Clear only the new message is appended. The three lines already in the file stay and
    // are not written again.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(WithoutPrefix(lines[3]), "three");
}

// Eight threads log three-line messages at once to the program's logger: every message's
// lines stay together in the file.
TEST(Log, ThreadsNeverInterleave)
{
    const int threads = 8, messages = 150;
    FileTail tail(GlobalLogEnvironment::s_path);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
    {
        workers.emplace_back(
            [t]
            {
                // The counter t is captured by value because the outer loop goes on changing it;
                // messages needs no capture, being a constant.
                for (int m = 0; m < messages; ++m)
                    g_Log.Log("T%d M%d first\nT%d M%d second\nT%d M%d third", t, m, t, m, t, m);
            });
    }
    // All workers must have finished before the file is read, or the line count would depend on
    // timing.
    for (std::thread& w : workers)
        w.join();

    std::vector<std::string> lines = tail.Lines();
    ASSERT_EQ(lines.size(), (size_t)threads * messages * 3);
    std::vector<int> next(threads, 0);
    // Walks the file one message at a time, 3,600 lines in groups of three. Messages of different
    // threads may follow each other in any order, but a line pushed in between would break a
    // group.
    for (size_t i = 0; i < lines.size(); i += 3)
    {
        int t = -1, m = -1;
        ASSERT_EQ(sscanf(WithoutPrefix(lines[i]).c_str(), "T%d M%d first", &t, &m), 2) << lines[i];
        // Checked first because t is used as an index into next just below.
        ASSERT_TRUE(t >= 0 && t < threads);
        // next[t] is the message number expected from thread t, so a lost, doubled or swapped
        // message shows up here.
        EXPECT_EQ(m, next[t]++) << "messages of one thread keep their order";
        char second[64], third[64];
        snprintf(second, sizeof(second), "T%d M%d second", t, m);
        snprintf(third, sizeof(third), "T%d M%d third", t, m);
        EXPECT_EQ(lines[i + 1], BLANKS35 + second);
        EXPECT_EQ(lines[i + 2], BLANKS35 + third);
    }
}

} // namespace
