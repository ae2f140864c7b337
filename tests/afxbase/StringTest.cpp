// CString: double-byte (GBK) awareness, editing, formatting, buffers and resource strings.
#include "AfxTestUtil.h"
#include "afxbase_res.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// GBK characters whose trail byte is an ASCII character: 0x81 0x5C ('\\') and 0xB0 0x61 ('a').
#define DB_BACKSLASH "\x81\x5C"
// Kept as separate literals on purpose: escapes are converted before adjacent literals are joined,
// so DB_TRAIL_A "a" is the three bytes B0 61 61. Written in one literal, the hex escape would
// swallow the letter that follows it.
#define DB_TRAIL_A "\xB0\x61"

// The double-byte expectations below rest on this: with another ANSI code page 0x81 need not be a
// lead byte, and their byte positions would mean nothing. If many CStringGbk tests fail together,
// look here first.
TEST(Codepage, SystemAnsiCodePageIsGbk)
{
    EXPECT_EQ(936u, ::GetACP());
    EXPECT_TRUE(AfxIsLeadByte(0x81));
    EXPECT_FALSE(AfxIsLeadByte('\\'));
}

TEST(CStringGbk, WideTextRoundTripsThroughGbk)
{
    // The same words as a wide string and as a GBK literal of this (GBK-compiled) source.
    const wchar_t* wide = L"麻将 四人 \x4E57 東南西北";
    CString s(wide);
    EXPECT_EQ(CString("麻将 四人 乗 東南西北"), s);
    // Positions count bytes, not characters: two characters (4 bytes), a space, two more (4 bytes)
    // and a space put 乗 at 10, and its two bytes are the pair whose trail is a backslash.
    EXPECT_EQ(0, memcmp(s.Mid(10, 2).GetString(), "\x81\x5C", 2));

    BSTR back = s.AllocSysString();
    ASSERT_TRUE(back != NULL);
    // The length is taken from the BSTR itself, so a conversion that returned extra or missing
    // characters fails here even if the text up to the first NUL agrees. The caller owns the BSTR
    // and frees it below.
    EXPECT_EQ(std::wstring(wide), std::wstring(back, ::SysStringLen(back)));
    ::SysFreeString(back);
}

// One row for both search directions. The expected values are byte indexes, and -1 means the
// character does not occur as a character of its own.
struct SearchCase
{
    const char* text;
    char ch;
    int find;
    int reverseFind;
};

TEST(CStringGbk, CharacterSearchSkipsTrailBytes)
{
    // First row by bytes: C 0, colon 1, backslash 2, lead 3, trail 4, backslash 5, a 6. The trail
    // at 4 has the value of a backslash but is no match, so the answers are 2 forwards and 5
    // backwards.
    const SearchCase cases[] = {
        {"C:\\" DB_BACKSLASH "\\a", '\\', 2, 5},
        {DB_BACKSLASH, '\\', -1, -1},
        {DB_BACKSLASH DB_BACKSLASH "x\\", '\\', 5, 5},
        {"a" DB_TRAIL_A "a", 'a', 0, 3},
        {DB_TRAIL_A, 'a', -1, -1},
        {"", '\\', -1, -1},
        // A lead byte at the very end has no trail: it is a character of its own.
        {"\\\x81", '\\', 0, 0},
    };
    for (const SearchCase& c : cases)
    {
        CString s(c.text);
        // Names the failing text, since the rows share the same two expectations.
        SCOPED_TRACE(testing::PrintToString(s));
        EXPECT_EQ(c.find, s.Find(c.ch));
        // The backward search needs its own check: seen from the end, a byte such as 0x5C cannot
        // be told from a trail byte without knowing where the characters before it begin.
        EXPECT_EQ(c.reverseFind, s.ReverseFind(c.ch));
    }
}

TEST(CStringGbk, SubstringAndSetSearchSkipTrailBytes)
{
    // Byte layout for the indexes below: lead 0, trail 1, abc at 2 to 4, backslash 5, abc at 6 to
    // 8.
    CString s(DB_BACKSLASH "abc\\abc");
    EXPECT_EQ(5, s.Find("\\abc")); // not at 1, inside the first character
    // The start index is a byte position too. The match begins at 5, so a search from 6 sees just
    // "abc" and fails.
    EXPECT_EQ(-1, s.Find("\\abc", 6));
    EXPECT_EQ(2, s.Find("abc"));
    EXPECT_EQ(6, s.Find("abc", 3));
    EXPECT_EQ(0, s.Find(DB_BACKSLASH));
    EXPECT_EQ(5, s.FindOneOf("\\"));
    // Stops before the backslash at 5. A bytewise scan would stop at the trail byte at 1 and
    // return half a character.
    EXPECT_EQ(CString(DB_BACKSLASH "abc"), s.SpanExcluding("\\"));
    // The set is read as characters as well: it holds a backslash and a lone 0x81, not the pair 81
    // 5C. The backslash stands first so that the two bytes do not form that pair.
    EXPECT_EQ(CString(), CString(DB_BACKSLASH).SpanIncluding("\\\x81"));
    // The opposite case: here the set holds the pair itself, so both copies are taken, four bytes,
    // and x ends the span.
    EXPECT_EQ(CString(DB_BACKSLASH DB_BACKSLASH),
              CString(DB_BACKSLASH DB_BACKSLASH "x").SpanIncluding(DB_BACKSLASH));
}

TEST(CStringGbk, EditingLeavesDoubleByteCharactersWhole)
{
    struct Case
    {
        const char* name;
        // Takes and returns the string by value, so each edit works on its own copy and the
        // lambdas, which capture nothing, convert to a plain function pointer.
        CString (*edit)(CString);
        const char* text;
        const char* expected;
    };
    // In each row a bytewise edit would give a different result. The case rows use trail bytes
    // that look like letters: B0 61 must not become B0 41, nor the reverse, while the ASCII
    // letters around them change.
    const Case cases[] = {
        {"Replace char",
         [](CString s)
         {
             // Of the three 0x5C bytes in the text the first and the last are characters and
             // change. The middle one is a trail byte, and altering it would turn the pair into
             // another character.
             s.Replace('\\', '/');
             return s;
         },
         "a\\" DB_BACKSLASH "\\", "a/" DB_BACKSLASH "/"},
        {"Replace text",
         [](CString s)
         {
             // The replacement contains the pattern and is longer than it, so this also checks
             // that inserted text is not searched again.
             s.Replace("\\", "\\\\");
             return s;
         },
         DB_BACKSLASH "\\", DB_BACKSLASH "\\\\"},
        {"Remove",
         [](CString s)
         {
             // Removing a byte by value alone would leave the lead byte 0x81 without its trail.
             s.Remove('\\');
             return s;
         },
         "\\" DB_BACKSLASH "\\", DB_BACKSLASH},
        {"TrimRight char", [](CString s) { return s.TrimRight('\\'); }, "x" DB_BACKSLASH "\\\\",
         "x" DB_BACKSLASH},
        {"TrimRight set", [](CString s) { return s.TrimRight("\\/"); }, "x" DB_BACKSLASH,
         "x" DB_BACKSLASH},
        {"TrimLeft set", [](CString s) { return s.TrimLeft("\\"); }, DB_BACKSLASH "x",
         DB_BACKSLASH "x"},
        {"TrimLeft double-byte", [](CString s) { return s.TrimLeft(DB_BACKSLASH); },
         DB_BACKSLASH DB_BACKSLASH "x", "x"},
        {"MakeUpper", [](CString s) { return s.MakeUpper(); }, "ab" DB_TRAIL_A "z\xA3\xE1",
         "AB" DB_TRAIL_A "Z\xA3\xE1"},
        {"MakeLower", [](CString s) { return s.MakeLower(); }, "AB\xB0\x41Z", "ab\xB0\x41z"},
        {"MakeReverse", [](CString s) { return s.MakeReverse(); }, "a" DB_BACKSLASH "b",
         "b" DB_BACKSLASH "a"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CString(c.expected), c.edit(CString(c.text)));
    }
}

TEST(CStringGbk, TokenizeSplitsOnWholeCharacters)
{
    // Separators stand at bytes 1, 4, 5 and 7; the 0x5C at 3 is a trail byte. The neighbours at 4
    // and 5 give no empty token between them, and the one at the end adds none.
    CString s("a\\" DB_BACKSLASH "\\\\b\\");
    int pos = 0;
    std::vector<CString> tokens;
    // The end is signalled by pos turning negative, not by an empty token, so pos has to be tested
    // after each call and before the token is stored.
    for (CString t = s.Tokenize("\\", pos); pos >= 0; t = s.Tokenize("\\", pos))
        tokens.push_back(t);
    ASSERT_EQ(3u, tokens.size());
    EXPECT_EQ(CString("a"), tokens[0]);
    EXPECT_EQ(CString(DB_BACKSLASH), tokens[1]);
    EXPECT_EQ(CString("b"), tokens[2]);
}

TEST(CStringGbk, CompareNoCaseFoldsOnlySingleByteLetters)
{
    EXPECT_EQ(0, CString("Mahjong").CompareNoCase("mAHJONG"));
    // The two strings differ just in a trail byte, 0x61 against 0x41. Folding byte by byte would
    // call these two different characters equal.
    EXPECT_NE(0, CString(DB_TRAIL_A).CompareNoCase("\xB0\x41"));
    EXPECT_EQ(0, CString("x" DB_TRAIL_A "Y").CompareNoCase("X" DB_TRAIL_A "y"));
    // The sign must come from the folded letters: c sorts before D here, although as raw bytes 'a'
    // (0x61) is greater than 'A' (0x41).
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
    EXPECT_GT(CString("abcd").CompareNoCase("ABC"), 0);
    EXPECT_LT(CString("abc").Compare("abd"), 0);
    // Bytes compare unsigned: GBK text sorts after ASCII.
    EXPECT_GT(CString("\xB0\xA1").Compare("z"), 0);
}

TEST(CString, ExtractionClampsOutOfRangeArguments)
{
    const CString s("0123456789");
    struct Case
    {
        // Filled while the table is built, so the calls under test run in the initializer and the
        // loop below merely compares.
        CString got;
        const char* expected;
    };
    // A negative start is moved to 0 without shortening the count: Mid(-2, 3) gives "012", not
    // "0". A negative count gives an empty string, and a count past the end stops at the end.
    const Case cases[] = {
        {s.Mid(3), "3456789"},
        {s.Mid(3, 2), "34"},
        {s.Mid(-2, 3), "012"},
        {s.Mid(8, 10), "89"},
        {s.Mid(12), ""},
        {s.Mid(2, -1), ""},
        {s.Left(3), "012"},
        {s.Left(-1), ""},
        {s.Left(50), "0123456789"},
        {s.Right(2), "89"},
        {s.Right(50), "0123456789"},
        {s.Right(-3), ""},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(CString(cases[i].expected), cases[i].got) << "case " << i;
}

TEST(CString, InPlaceEdits)
{
    struct Case
    {
        const char* name;
        // By value, as the rows need a string they may change. The Trim rows return the result of
        // the call, the others return the edited string and ignore what the edit reports.
        CString (*edit)(CString);
        const char* text;
        const char* expected;
    };
    // Each row fixes one boundary: arguments before the start, past the end, empty or NULL, and
    // sources that point into the string being edited.
    const Case cases[] = {
        {"Trim", [](CString s) { return s.Trim(); }, " \t\r\n x y \n", "x y"},
        {"Trim all blank", [](CString s) { return s.Trim(); }, " \t ", ""},
        {"TrimLeft char", [](CString s) { return s.TrimLeft('0'); }, "0070", "70"},
        {"Trim set", [](CString s) { return s.Trim("[]"); }, "[[a]]", "a"},
        {"Insert",
         [](CString s)
         {
             s.Insert(1, "xy");
             return s;
         },
         "ab", "axyb"},
        {"Insert past end",
         [](CString s)
         {
             // A position past the end means append. The gap between 2 and 10 is not padded.
             s.Insert(10, '!');
             return s;
         },
         "ab", "ab!"},
        {"Insert negative",
         [](CString s)
         {
             s.Insert(-3, '!');
             return s;
         },
         "ab", "!ab"},
        {"Delete",
         [](CString s)
         {
             s.Delete(1, 2);
             return s;
         },
         "abcd", "ad"},
        {"Delete past end",
         [](CString s)
         {
             // The count is cut to what is left: from index 2 of "abcd" that is two characters,
             // however large the argument.
             s.Delete(2, 100);
             return s;
         },
         "abcd", "ab"},
        {"Delete outside",
         [](CString s)
         {
             s.Delete(7);
             return s;
         },
         "abcd", "abcd"},
        {"Replace growing",
         [](CString s)
         {
             // Scanning goes on behind the inserted text. The three matches in the six-letter word
             // add one letter each, which makes nine; searching the new "aa" again would never
             // end.
             s.Replace("a", "aa");
             return s;
         },
         "banana", "baanaanaa"},
        {"Replace shrinking",
         [](CString s)
         {
             // Matches at 1 and 3 go and "b" and "a" remain. The text that closes up is not
             // matched anew from the start.
             s.Replace("an", "");
             return s;
         },
         "banana", "ba"},
        {"Replace empty pattern",
         [](CString s)
         {
             // An empty pattern would match everywhere, so it has to count as no match and leave
             // the text alone.
             s.Replace("", "x");
             return s;
         },
         "ab", "ab"},
        {"Replace by NULL",
         [](CString s)
         {
             // NULL as the new text acts like an empty one, so the matches are deleted.
             s.Replace("b", NULL);
             return s;
         },
         "abc", "ac"},
        {"SetAt",
         [](CString s)
         {
             s.SetAt(1, 'X');
             return s;
         },
         "abc", "aXc"},
        {"SetAt outside",
         [](CString s)
         {
             // Index 3 is the terminator of "abc". Writing there would leave the text without its
             // end, so the call has to change nothing.
             s.SetAt(3, 'X');
             return s;
         },
         "abc", "abc"},
        {"Append self",
         [](CString s)
         {
             // Source and target are the same string. If the buffer moves while growing, the old
             // text must still be readable, and the length to add must be the one from before the
             // append.
             s += s;
             return s;
         },
         "ab", "abab"},
        {"Append own middle",
         [](CString s)
         {
             // The argument points into the string's own buffer, which the append may have to
             // replace. The source has to survive that for "bc" to arrive.
             s.Append(s.GetString() + 1);
             return s;
         },
         "abc", "abcbc"},
        {"Assign own tail",
         [](CString s)
         {
             // Source and target overlap within one buffer: the tail "cd" moves to the front, so
             // it must not be overwritten or released before it is copied.
             s = s.GetString() + 2;
             return s;
         },
         "abcd", "cd"},
        {"Truncate",
         [](CString s)
         {
             s.Truncate(2);
             return s;
         },
         "abcd", "ab"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CString(c.expected), c.edit(CString(c.text)));
    }
}

TEST(CString, ReplaceAndRemoveCountMatches)
{
    CString s("a.b.c");
    EXPECT_EQ(2, s.Replace('.', '-'));
    // Replacing a character by itself counts as no replacement, although the string holds two of
    // them.
    EXPECT_EQ(0, s.Replace('-', '-'));
    // Returns the number of matches, 2, not the number of characters added. The result has four
    // dashes, which is what Remove counts below.
    EXPECT_EQ(2, s.Replace("-", "--"));
    EXPECT_EQ(CString("a--b--c"), s);
    EXPECT_EQ(4, s.Remove('-'));
    EXPECT_EQ(CString("abc"), s);
    EXPECT_EQ(3, s.GetLength());
}

TEST(CString, OperatorsAndComparisons)
{
    CString a("ab");
    EXPECT_EQ(CString("abcd"), a + "cd");
    EXPECT_EQ(CString("cdab"), "cd" + a);
    EXPECT_EQ(CString("ab!"), a + '!');
    EXPECT_EQ(CString("!ab"), '!' + a);
    EXPECT_EQ(CString("abab"), a + a);
    EXPECT_TRUE(a == "ab");
    EXPECT_TRUE("ab" == a);
    EXPECT_TRUE(a != "abc");
    EXPECT_TRUE(a < "abc");
    EXPECT_TRUE("aa" < a);
    EXPECT_TRUE(a >= CString("ab"));
    // With an explicit length the NUL becomes part of the text, so this string is three long. A
    // comparison that stopped at the first NUL would call it equal to "a".
    EXPECT_FALSE(CString(std::string("a\0b", 3).c_str(), 3) == CString("a"));
    EXPECT_EQ(CString("xxx"), CString('x', 3));
    // The cast selects the constructor that takes a narrow string; a bare NULL could fit several.
    // A null pointer gives the empty string.
    EXPECT_EQ(CString(), CString(static_cast<LPCSTR>(NULL)));
    EXPECT_EQ('b', a[1]);
    // The index equal to the length is allowed and reads the terminator.
    EXPECT_EQ(0, a.GetAt(2));
    EXPECT_STREQ("ab", static_cast<LPCSTR>(a));

    CString moved(std::move(a));
    EXPECT_EQ(CString("ab"), moved);
    EXPECT_TRUE(a.IsEmpty()); // a moved-from string is empty and usable
    a = "z";
    EXPECT_EQ(CString("z"), a);
}

TEST(CString, FormatHandlesLongTextsAndRuntimeFormats)
{
    // Far longer than a small fixed buffer would hold, with a double-byte character last so that a
    // cut at the end shows.
    std::string longText(5000, 'x');
    longText += "尾";
    CString s;
    s.Format("[%s|%d]", longText.c_str(), 42);
    // The text has 5000 + 2 bytes, and the format adds five more: the two brackets, the bar and
    // the two digits of 42.
    EXPECT_EQ(static_cast<int>(longText.size()) + 5, s.GetLength());
    EXPECT_EQ(CString("尾|42]"), s.Right(6));

    s.Format("%I64d %05.1f %-3s|%c %x", static_cast<__int64>(-12345678901LL), 3.14159, "ab", 'Q',
             255u);
    // %05.1f pads with zeros to five places, 003.1, and %-3s pads "ab" on the right. The 64-bit
    // value needs %I64d, since a wrong size would shift the arguments after it.
    EXPECT_EQ(CString("-12345678901 003.1 ab |Q ff"), s);

    s.AppendFormat(" %s", "麻将");
    EXPECT_EQ(CString("-12345678901 003.1 ab |Q ff 麻将"), s);

    // Many small appends make the string grow repeatedly; the tail is checked to see that the last
    // pieces landed at the end.
    for (int i = 0; i < 200; ++i)
        s.AppendFormat("%d,", i);
    EXPECT_EQ(CString("198,199,"), s.Right(8));

    s.Format("%s", "");
    EXPECT_TRUE(s.IsEmpty());
    // This syntax differs from Format: inserts are numbered, a bare %1 takes a string, and other
    // types need their printf format between exclamation marks.
    s.FormatMessage("%1 and %2!d!", "one", 2);
    EXPECT_EQ(CString("one and 2"), s);
}

TEST(CString, BufferAccess)
{
    CString s("abc");
    // Asks for room for at least 100 characters while keeping the present text. The pointer is
    // good until the next call that may change the string.
    char* p = s.GetBuffer(100);
    EXPECT_STREQ("abc", p);
    EXPECT_GE(s.GetAllocLength(), 100);
    strcpy(p, "hello world");
    // Writing through the pointer does not update the stored length. Without an argument
    // ReleaseBuffer finds it from the terminator.
    s.ReleaseBuffer();
    EXPECT_EQ(CString("hello world"), s);

    p = s.GetBuffer(0);
    // Cuts "hello world" after "hello"; the new length is 5 once the buffer is released.
    p[5] = 0;
    s.ReleaseBuffer();
    EXPECT_EQ(5, s.GetLength());

    p = s.GetBuffer(4);
    memcpy(p, "ab\0cd", 5);
    // Without the argument the length would be taken from the NUL at index 2.
    s.ReleaseBuffer(5); // an explicit length keeps embedded NULs
    EXPECT_EQ(5, s.GetLength());

    CString e;
    p = e.GetBufferSetLength(3);
    memcpy(p, "xyz", 3);
    e.ReleaseBuffer();
    EXPECT_EQ(CString("xyz"), e);
    // Sets the length at once, so no ReleaseBuffer is needed to cut "xyz" to "x".
    e.GetBufferSetLength(1);
    EXPECT_EQ(CString("x"), e);

    // A buffer without a terminator is cut at its capacity, never read past it.
    CString f;
    p = f.GetBuffer(20);
    // Fills the capacity and the place of the terminator behind it, so that no NUL is left for
    // ReleaseBuffer to find.
    memset(p, 'q', f.GetAllocLength() + 1);
    f.ReleaseBuffer();
    EXPECT_EQ(f.GetAllocLength(), f.GetLength());

    CString g;
    // No buffer was asked for before this; the call must cope with a string that is still empty.
    g.ReleaseBuffer();
    EXPECT_TRUE(g.IsEmpty());
    g.Empty();
    EXPECT_STREQ("", g.GetString());
}

// The string module beside the program: a resource-only DLL with its own table.
class CStringResources : public testing::Test
{
protected:
    void SetUp() override
    {
        // Loaded as a data file: its resources can be read, but none of its code runs.
        m_hModule = ::LoadLibraryExA(ProgramFolder() + "afxbase_strings.dll", NULL,
                                     LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_TRUE(m_hModule != NULL);
    }
    // Runs even when SetUp failed, hence the NULL check. The resource handle goes back to the
    // program before the module is freed, so later tests do not look up strings in an unloaded
    // module.
    void TearDown() override
    {
        AfxSetResourceHandle(AfxGetInstanceHandle());
        if (m_hModule != NULL)
            ::FreeLibrary(m_hModule);
    }
    HMODULE m_hModule = NULL;
};

TEST_F(CStringResources, LoadsFromTheCurrentResourceModule)
{
    CString s;
    EXPECT_EQ(AfxGetInstanceHandle(), AfxGetResourceHandle());
    ASSERT_TRUE(s.LoadString(IDS_AFXTEST_SHARED));
    EXPECT_EQ(CString("text of the program"), s);

    AfxSetResourceHandle(m_hModule);
    // The same id exists in both modules with different texts, so the text shows which module was
    // asked.
    ASSERT_TRUE(s.LoadString(IDS_AFXTEST_SHARED));
    EXPECT_EQ(CString("模块里的文本"), s);
    // A string of the program is not found while the other module is current: the lookup does not
    // fall back. The failed load also clears the text loaded before.
    EXPECT_FALSE(s.LoadString(IDS_AFXTEST_PROGRAM_ONLY));
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_FALSE(s.LoadString(IDS_AFXTEST_MISSING));

    // An integer resource passed in place of a text pointer makes the constructor load that string
    // instead of copying characters.
    EXPECT_EQ(CString("模块里的文本"), CString(MAKEINTRESOURCE(IDS_AFXTEST_SHARED)));
    s.Format(IDS_AFXTEST_FORMAT, "东家", 8);
    EXPECT_EQ(CString("东家 得 8 分"), s);

    // Naming the module overrides the current one, which is still the strings module here.
    EXPECT_TRUE(s.LoadString(AfxGetInstanceHandle(), IDS_AFXTEST_PROGRAM_ONLY));
    EXPECT_EQ(CString("only in the program"), s);
}

TEST_F(CStringResources, LoadsStringsLongerThanTheFirstBuffer)
{
    AfxSetResourceHandle(m_hModule);
    CString s;
    ASSERT_TRUE(s.LoadString(IDS_AFXTEST_LONG));
    // Counted in bytes: the closing 尾 takes two of the 522. The checks of both ends show that
    // neither a lost start nor a cut tail goes unnoticed.
    EXPECT_EQ(522, s.GetLength());
    EXPECT_EQ(CString("0123456789"), s.Left(10));
    EXPECT_EQ(CString("89尾"), s.Right(4));
}

} // namespace
