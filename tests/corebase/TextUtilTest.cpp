/*
 * Checks the text helpers by feeding them literal inputs and comparing the results with fixed
 * expected values. Most tests hold a table of cases and a loop that copies each text into a local
 * buffer, calls one helper and compares the result and the buffer. The literals are GBK bytes, so
 * this source has to be compiled as GBK; in another encoding the trail-byte and width cases lose
 * their meaning. The seed source of the random generator is shared state, which the first test
 * swaps and puts back. The profile test needs a writable temporary folder.
 */
#include "core/text/DateText.h"
#include "core/text/HMRandom.h"
#include "core/text/HexText.h"
#include "core/text/IniProfile.h"
#include "core/text/IpText.h"
#include "core/text/NumberText.h"
#include "core/text/ProcessMemory.h"
#include "core/text/TextCheck.h"
#include "core/text/TextHash.h"
#include "core/text/TextReplace.h"
#include "core/text/TextScan.h"
#include "core/text/UserLevel.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

// GBK characters whose trail byte is an ASCII character (compiled as GBK):
//   乗 = 81 5C ('\')   乤 = 81 61 ('a')   丄 = 81 41 ('A')   亅 = 81 7C ('|')   乚 = 81 5D (']')

namespace
{

// Seed source with a fixed answer: a generator that takes its seed from here must give the same
// first value as SetSeed(1), which is 346.
DWORD SeedOne()
{
    return 1;
}

// Returns the value of the last of the given draws, so RandAfter(1, 3) is the third number after
// seed 1. Each call builds its own generator, which keeps the table rows independent of one
// another and of their order. With no draws the result is 0.
DWORD RandAfter(DWORD seed, int draws)
{
    CHMRandom random;
    random.SetSeed(seed);
    DWORD value = 0;
    for (int i = 0; i < draws; ++i)
        value = (DWORD)random.Rand();
    return value;
}

TEST(TextUtil, KnownValues)
{
    // Two of these bytes are above 0x7F. The expected 0xFF8001 holds only if they enter the hash
    // unsigned; sign extension would fill the upper bits.
    const unsigned char highBytes[] = {0xFF, 0x80, 0x01};
    // The old source is kept because the setting outlives this test. Both the construction and the
    // first draw come before it is put back, so the result does not depend on which of the two
    // reads the seed.
    HMSeedSource previous = SetRandomSeedSource(SeedOne);
    CHMRandom fromSource;
    DWORD firstFromSource = (DWORD)fromSource.Rand();
    SetRandomSeedSource(previous);
    // Values on both sides of the rounding limits: 4294967294.4 still rounds down to 4294967294,
    // while 4294967294.5 reaches 0xFFFFFFFF, the largest DWORD. A negative value is expected to
    // give 0 and not to wrap.
    double half = 0.5, below = 0.49, top = 4294967294.4, over = 4294967294.5, negative = -3;

    struct Case
    {
        const char* what;
        DWORD got, expected;
    };
    // Some expected values can be worked out by hand. 300 in the last part of an address wraps to
    // 300 - 256 = 44, or 0x2C. The bytes of "ABCDE" give 0x41424344 + 0x45 = 0x41424389, and "ABC"
    // in 16 bits gives 0x4142 + 0x43 = 0x4185. The decimal date 2403050708 is two digits each of
    // year, month, day, hour and minute; it is larger than the biggest signed int, so it has to
    // stay unsigned.
    const Case cases[] = {
        {"Rand 1st after seed 1", RandAfter(1, 1), 346},
        {"Rand 2nd after seed 1", RandAfter(1, 2), 130},
        {"Rand 3rd after seed 1", RandAfter(1, 3), 10982},
        {"Rand 4th after seed 1", RandAfter(1, 4), 1090},
        {"Rand 5th after seed 1", RandAfter(1, 5), 11656},
        {"Rand seeded by the seed source", firstFromSource, 346},
        {"ParseDottedQuad 192.168.1.2", ParseDottedQuad("192.168.1.2"), 0xC0A80102},
        {"ParseDottedQuad skips to digits, wraps 300", ParseDottedQuad("ip = 10.0.0.300"),
         0x0A00002C},
        {"ParseDottedQuad missing numbers", ParseDottedQuad("1.2"), 0x01020000},
        {"ParseDottedQuad empty", ParseDottedQuad(""), 0},
        {"HashText", HashText("ABCDE"), 0x41424389},
        {"HashTextUpper", HashTextUpper("abcDe"), 0x41424389},
        {"HashBytes", HashBytes("ABCDE", 5), 0x41424389},
        {"HashBytes high bytes", HashBytes(highBytes, 3), 0xFF8001},
        {"HashText16", HashText16("ABC"), 0x4185},
        {"HashText32", HashText32("ABCDE"), 0xCAEF006A},
        {"HashText32Upper", HashText32Upper("abcde"), 0xCAEF006A},
        {"HashBytes32", HashBytes32("ABCDE", 5), 0xCAEF006A},
        {"HashText16Keyed", HashText16Keyed("ABC"), 0x4AAA},
        {"HashText16Upper", HashText16Upper("abc"), 0x4AAA},
        {"HashBytes16", HashBytes16("ABC", 3), 0x4AAA},
        {"ParseNumber 0x1F", (DWORD)ParseNumber("0x1F"), 31},
        {"ParseNumber 0X1f", (DWORD)ParseNumber("0X1f"), 31},
        {"ParseNumber 0x", (DWORD)ParseNumber("0x"), 0},
        {"ParseNumber 12abc", (DWORD)ParseNumber("12abc"), 12},
        {"ParseNumber -5", (DWORD)ParseNumber("-5"), (DWORD)-5},
        {"ParseNumber colour", (DWORD)ParseNumber("0xFF00FF"), 0xFF00FF},
        {"ParseIntLenient hex after text", (DWORD)ParseIntLenient("v=0x1fz"), 31},
        {"ParseIntLenient decimal after text", (DWORD)ParseIntLenient("width: 42px"), 42},
        {"ParseIntLenient no digit", (DWORD)ParseIntLenient("none"), 0},
        {"ParseIntLenient 0X alone", (DWORD)ParseIntLenient("0X"), 0},
        {"ParseIntLenientDecimal", (DWORD)ParseIntLenientDecimal("#123;"), 123},
        {"TextToPacked", TextToPacked("2024-03-05 07:08"), 0x190C51C8},
        {"TextToPacked short year, seconds ignored", TextToPacked("24/3/5 7:8:59"), 0x190C51C8},
        {"TextToDecimal", TextToDecimal("2024-03-05 07:08"), 2403050708u},
        {"RoundToU32 0.49", RoundToU32(below), 0},
        {"RoundToU32 0.5", RoundToU32(half), 1},
        {"RoundToU32 below the top", RoundToU32(top), 4294967294u},
        {"RoundToU32 top", RoundToU32(over), 0xFFFFFFFF},
        {"RoundToU32 negative", RoundToU32(negative), 0},
        {"GetUtilLibVersion", GetUtilLibVersion(), 0x04000001},
        {"HexDigitValue f", (DWORD)HexDigitValue('f'), 15},
        {"HexDigitValue G", (DWORD)HexDigitValue('G'), 0},
    };
    // The calls were already made while the table was being filled; this loop only compares.
    // EXPECT lets the remaining rows run after a mismatch.
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;

    char text[IP_TEXT_SIZE];
    EXPECT_STREQ(IpHostToText(0xC0A80102, text), "192.168.1.2");
    EXPECT_EQ(ParseDottedQuad(IpHostToText(0xFFFFFFFF, text)), 0xFFFFFFFFu);
    IpToText(0x0201A8C0, text); // network order: lowest byte first
    EXPECT_STREQ(text, "192.168.1.2");
    DWORD address = 0;
    // TextToIp delivers the address twice, as result and through the pointer, in network order.
    // ParseDottedQuad reads the same text as 0xC0A80102, so the two values must not be mixed.
    EXPECT_EQ(TextToIp(&address, "192.168.1.2"), 0x0201A8C0u);
    EXPECT_EQ(address, 0x0201A8C0u);

    CHMRandom random;
    random.SetSeed(7);
    // The upper bound is exclusive: Next(6) may give 0 to 5. The fixed seed makes the hundred
    // draws the same on every run.
    for (int i = 0; i < 100; ++i)
    {
        int n = random.Next(6);
        EXPECT_TRUE(n >= 0 && n < 6);
    }
}

TEST(TextUtil, NumberLists)
{
    const char* text = ",10, 20  30";
    std::vector<int> values;
    int value = -1;
    const char* p = text;
    const char* last = NULL;
    // Each call continues where the last one stopped. After 30 the returned pointer is the end of
    // the text, not NULL; the following call, on that empty rest, returns NULL and ends the loop.
    while ((p = ParseNextNumber(p, &value)) != NULL)
    {
        values.push_back(value);
        last = p;
    }
    EXPECT_EQ(values, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(last, text + strlen(text));

    value = 5;
    EXPECT_EQ(ParseNextNumber("", &value), nullptr);
    EXPECT_EQ(ParseNextNumber(NULL, &value), nullptr);
    const char* blanks = " , ";
    // A result other than NULL does not prove that a number was read. With separators only, the
    // pointer moves to the end and the value keeps its old content, so a caller has to set it
    // beforehand.
    EXPECT_EQ(ParseNextNumber(blanks, &value), blanks + 3);
    EXPECT_EQ(value, 5); // nothing left to read: unchanged

    const char* keep = "7, 8";
    // This variant stops directly behind the digits and leaves the comma unread, hence keep + 1.
    // It also returns a pointer for an empty text, so a check for NULL does not tell its caller
    // that the text is used up.
    p = ParseNextNumberKeep(keep, &value);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(p, keep + 1);
    EXPECT_NE(ParseNextNumberKeep("", &value), nullptr);
    EXPECT_EQ(ParseNextNumberKeep(NULL, &value), nullptr);
}

TEST(TextUtil, TokensAndSplitting)
{
    struct Case
    {
        const char* text;
        size_t size;
        const char* token;
        const char* rest;
    };
    // The size counts the terminator: 5 leaves room for "tool". A cut token is still skipped as a
    // whole, so the rest is "next" and not "ongtoken". Three double-byte characters need 7 bytes;
    // with 6 there are 5 usable ones, and the third character is dropped rather than halved.
    const Case cases[] = {
        {"  alpha, beta", 16, "alpha", "beta"},
        {"\t,x", 16, "x", ""},
        {"", 16, "", ""},
        {"toolongtoken next", 5, "tool", "next"},
        {"中文字 next", 6, "中文", "next"}, // a cut token keeps whole characters
        {"中文字 next", 7, "中文字", "next"},
        {"word", 0, nullptr, ""}, // no buffer: nothing written
    };
    for (const Case& c : cases)
    {
        char buffer[32];
        // The filler shows a missing write: were nothing stored for an empty token, the comparison
        // with "" would meet 'Z' and fail.
        memset(buffer, 'Z', sizeof(buffer));
        const char* rest = NextToken(c.text, c.size ? buffer : nullptr, c.size);
        if (c.token)
        {
            EXPECT_STREQ(buffer, c.token) << c.text;
        }
        EXPECT_STREQ(rest, c.rest) << c.text;
    }

    char a[8] = "", b[8] = "", d[8] = "";
    // The result is the number of fields in the text, 4 here, although only three buffers are
    // filled. The count must match the buffers passed behind the size, and that single size
    // applies to all of them, so they need equal lengths. An empty field between two separators
    // counts and gives an empty string.
    EXPECT_EQ(SplitText('|', "one|two||four", 3, sizeof(a), a, b, d), 4);
    EXPECT_STREQ(a, "one");
    EXPECT_STREQ(b, "two");
    EXPECT_STREQ(d, "");
    // the separator inside a double-byte character does not split it
    EXPECT_EQ(SplitText('|', "亅|x", 2, sizeof(a), a, b), 2);
    EXPECT_STREQ(a, "亅");
    EXPECT_STREQ(b, "x");
    EXPECT_EQ(SplitText('|', "abcdefghijk|x", 1, sizeof(a), a), 2);
    EXPECT_STREQ(a, "abcdefg"); // cut to the buffer
    // With no buffers asked for, the result is 0 and not the field count.
    EXPECT_EQ(SplitText('|', "a|b", 0, sizeof(a), a), 0);
    std::string huge(4095, 'x');
    // A text of 4,095 characters is refused with 0, although it would be a single field and the
    // buffer could take a cut copy.
    EXPECT_EQ(SplitText('|', huge.c_str(), 1, sizeof(a), a), 0);
}

// Lets a table row choose the function to call. A new value also needs a case in CallReplace.
enum ReplaceKind
{
    NO_CASE,
    ALL_NO_CASE,
    FIRST,
    ALL,
    FIRST_NO_CASE,
    ALL_NO_CASE_UPPER
};

// The six functions share the same parameters and result, so one table can drive them all. A kind
// without a case ends at the last line: FALSE, with the buffer untouched.
BOOL CallReplace(ReplaceKind kind, char* buffer, size_t size, const char* word, const char* with)
{
    switch (kind)
    {
    case NO_CASE: return StrReplaceNoCase(buffer, size, word, with);
    case ALL_NO_CASE: return ReplaceAllNoCase(buffer, size, word, with);
    case FIRST: return ReplaceFirst(buffer, size, word, with);
    case ALL: return ReplaceAll(buffer, size, word, with);
    case FIRST_NO_CASE: return ReplaceFirstNoCase(buffer, size, word, with);
    case ALL_NO_CASE_UPPER: return ReplaceAllNoCaseUpper(buffer, size, word, with);
    }
    return FALSE;
}

TEST(TextUtil, SearchAndReplace)
{
    struct Case
    {
        ReplaceKind kind;
        const char* text;
        size_t size;
        const char* word;
        const char* with;
        BOOL result;
        const char* after;
    };
    // TRUE means that something was replaced. FALSE stands for a word not found, an empty word, a
    // NULL replacement or a result that does not fit, and in these rows the text stays as it was.
    // Sizes include the terminator: "abcabc" needs 7 bytes. For "aab" with size 5 the first pass
    // gives "abbb", exactly 5 bytes; the next would need 6, so the work stops there and still
    // counts as success.
    const Case cases[] = {
        {NO_CASE, "AB-ab", 32, "ab", "xaby", TRUE, "xaby-xaby"},
        // the no-case replace-all repeats until the word is gone; one pass when the
        // replacement holds the word (repeating would never end)
        {NO_CASE, "aabb", 32, "ab", "", TRUE, "ab"},
        {ALL_NO_CASE, "aabb", 32, "ab", "", TRUE, ""},
        {ALL_NO_CASE, "aAbB-x", 32, "ab", "", TRUE, "-x"},
        {ALL_NO_CASE, "aabbc", 32, "AB", "a", TRUE, "aac"}, // "aabbc" > "aabc" > "aac"
        {ALL_NO_CASE, "AB-ab", 32, "ab", "xaby", TRUE, "xaby-xaby"},
        {ALL_NO_CASE, "ab", 32, "ab", "AB", TRUE, "AB"},
        {ALL_NO_CASE, "aab", 5, "ab", "bbb", TRUE, "abbb"}, // a second pass would not fit
        {ALL_NO_CASE, "aaa", 32, "A", "aa", TRUE, "aaaaaa"},
        {ALL_NO_CASE_UPPER, "%path%\\x", 32, "%PATH%", "C:\\g", TRUE, "C:\\g\\x"},
        {ALL_NO_CASE, "abab", 7, "ab", "abc", TRUE, "abcabc"}, // exactly fits
        {ALL_NO_CASE, "abab", 6, "ab", "abc", FALSE, "abab"},  // would overflow: unchanged
        {FIRST, "a-a", 32, "a", "b", TRUE, "b-a"},
        {ALL, "aAa", 32, "a", "x", TRUE, "xAx"},
        {ALL, "aaa", 32, "a", "", TRUE, ""},
        {FIRST_NO_CASE, "xAa", 32, "a", "_", TRUE, "x_a"},
        {NO_CASE, "abc", 32, "zz", "y", FALSE, "abc"},
        {NO_CASE, "abc", 32, "", "y", FALSE, "abc"},
        {NO_CASE, "abc", 32, "a", nullptr, FALSE, "abc"},
        // matches start only at whole characters: the trail byte of 乤 is 'a', of 丄 is 'A'
        {NO_CASE, "乤丄-a", 32, "a", "b", TRUE, "乤丄-b"},
        {ALL, "乗\\", 32, "\\", "/", TRUE, "乗/"},
        {NO_CASE, "中文AB中文", 32, "ab中", "-", TRUE, "中文-文"},
    };
    for (const Case& c : cases)
    {
        // The real buffer is larger than the sizes of 5, 6 and 7 in some rows, so a function that
        // ignores its size argument shows up as a wrong text and not as a crash.
        char buffer[64];
        strcpy(buffer, c.text);
        EXPECT_EQ(CallReplace(c.kind, buffer, c.size, c.word, c.with), c.result)
            << c.text << " " << c.word;
        EXPECT_STREQ(buffer, c.after) << c.text << " " << c.word;
    }

    const char* aab = "aab";
    // The match starts at the second 'a'. A search that dropped both after the failed attempt at
    // the first would miss it.
    EXPECT_EQ(FindNoCase(aab, "AB"), aab + 1);
    EXPECT_EQ(StrStrNoCase(aab, "AB"), aab + 1);
    const char* wide = "乤丄a";
    // Each of the two leading characters takes two bytes, and their trail bytes are 'a' and 'A'.
    // Only the single-byte letter at offset 4 may match.
    EXPECT_EQ(StrStrNoCase(wide, "A"), wide + 4);
    EXPECT_EQ(FindNoCase("abc", "abcd"), nullptr);
    EXPECT_EQ(StrStrNoCase(nullptr, "a"), nullptr);
    // StrStrNoCase looks at the first 1,023 characters of the text; FindNoCase at all of them
    std::string longText(1022, 'a');
    // This puts 'b' at index 1022, the last position StrStrNoCase looks at, and 'c' at index 1023,
    // just beyond it.
    longText += "bc";
    EXPECT_EQ(StrStrNoCase(longText.c_str(), "B"), longText.c_str() + 1022);
    EXPECT_EQ(StrStrNoCase(longText.c_str(), "C"), nullptr);
    EXPECT_EQ(FindNoCase(longText.c_str(), "C"), longText.c_str() + 1023);

    struct Insert
    {
        const char* text;
        size_t size;
        int position;
        const char* insert;
        BOOL result;
        const char* after;
    };
    // A position equal to the length appends; one further is refused. "XYabc" needs 6 bytes with
    // its terminator, so size 5 fails without touching the text and size 6 succeeds. Inserting
    // nothing counts as success.
    const Insert inserts[] = {
        {"abc", 16, 1, "XY", TRUE, "aXYbc"}, {"abc", 16, 3, "!", TRUE, "abc!"},
        {"abc", 16, 4, "!", FALSE, "abc"},   {"abc", 16, 2, "", TRUE, "abc"},
        {"abc", 5, 0, "XY", FALSE, "abc"},   {"abc", 6, 0, "XY", TRUE, "XYabc"},
    };
    for (const Insert& c : inserts)
    {
        char buffer[16];
        strcpy(buffer, c.text);
        EXPECT_EQ(InsertText(buffer, c.size, c.position, c.insert), c.result)
            << c.position << c.insert;
        EXPECT_STREQ(buffer, c.after);
    }
}

// Scanning for single-byte characters never stops inside a double-byte character, whose
// trail byte may be '\', ']', '|' or a letter.
TEST(TextUtil, ScanningStepsOverDoubleByteCharacters)
{
    // The function copies the helper's result into a string, which cannot be built from a null
    // pointer. Calls that return null therefore do not belong in this table; they are checked
    // after the loop.
    struct Case
    {
        const char* name;
        std::string (*run)(char* text);
        const char* text;
        const char* result;
    };
    // In 乗 followed by two backslashes the bytes are 81 5C 5C 5C. Only the last two may be
    // trimmed, and seen from the end they look like the trail byte, so the character borders have
    // to be known from the start of the text. Sets work by whole characters too: 乗 in a set does
    // not make a plain backslash a member. An opening character of 0 makes TextBetween start at
    // the beginning of the text.
    const Case cases[] = {
        {"TrimRightChar", [](char* t) { return std::string(TrimRightChar(t, '\\')); },
         "C:\\游戏\\乗\\\\", "C:\\游戏\\乗"},
        {"TrimRightChar all", [](char* t) { return std::string(TrimRightChar(t, ' ')); }, "   ",
         ""},
        {"CutAtChar", [](char* t) { return std::string(CutAtChar(t, '\\')); }, "乗乗\\x", "乗乗"},
        {"SkipPastChar", [](char* t) { return std::string(SkipPastChar(t, '\\')); },
         "乗a\\file.ini", "file.ini"},
        {"SkipPastChar none", [](char* t) { return std::string(SkipPastChar(t, '\\')); }, "乗", ""},
        {"SkipChar", [](char* t) { return std::string(SkipChar(t, ' ')); }, "  x ", "x "},
        {"SkipSet", [](char* t) { return std::string(SkipSet(t, " \t　")); }, " \t　 key", "key"},
        {"SkipSet wide", [](char* t) { return std::string(SkipSet(t, "乗")); }, "\\x", "\\x"},
        {"TrimRightSet", [](char* t) { return std::string(TrimRightSet(t, " \r\n")); },
         "value \r\n", "value"},
        {"TrimRightSet trail", [](char* t) { return std::string(TrimRightSet(t, "]\\")); }, "乚乗]",
         "乚乗"},
        {"TextBetween", [](char* t) { return std::string(TextBetween(t, '[', ']')); }, " [乚节] x",
         "乚节"},
        {"TextBetween no close", [](char* t) { return std::string(TextBetween(t, '[', ']')); },
         "[abc", "abc"},
        {"TextBetween no open", [](char* t) { return std::string(TextBetween(t, 0, '=')); },
         "key=v", "key"},
        {"TextInBrackets", [](char* t) { return std::string(TextInBrackets(t, '[', ']')); }, "[乚]",
         "乚"},
    };
    for (const Case& c : cases)
    {
        // The helpers take a writable text, which a string literal is not.
        char buffer[64];
        strcpy(buffer, c.text);
        EXPECT_EQ(c.run(buffer), c.result) << c.name;
    }

    char noOpen[] = "abc]";
    EXPECT_EQ(TextBetween(noOpen, '[', ']'), nullptr);
    // An opening bracket with nothing behind it gives null, whereas "[abc" in the table gives
    // "abc".
    char openLast[] = "abc[";
    EXPECT_EQ(TextBetween(openLast, '[', ']'), nullptr);
    // The last byte of this text equals ']' but belongs to 乚, so the bracket counts as unclosed.
    // On that refusal the text must stay unchanged.
    char unclosed[] = "[abc乚";
    EXPECT_EQ(TextInBrackets(unclosed, '[', ']'), nullptr);
    EXPECT_STREQ(unclosed, "[abc乚");

    EXPECT_TRUE(CharInSet(" =;", '='));
    EXPECT_FALSE(CharInSet("乗", '\\'));
    EXPECT_FALSE(CharInSet("", ' '));
    EXPECT_FALSE(CharInSet(nullptr, ' '));
}

TEST(TextUtil, TextChecks)
{
    struct Case
    {
        const char* text;
        BOOL shortClean, plainName, plainOrWide;
        int width;
    };
    // Width is counted in bytes, so four Chinese characters give 8. The first two checks accept 19
    // characters and refuse 20, while IsPlainAsciiOrWide already refuses 19. A lead byte at the
    // end without its partner fails all three checks but still counts in the width.
    const Case cases[] = {
        {"", TRUE, TRUE, TRUE, 0},
        {"player_01", TRUE, TRUE, TRUE, 9},
        {"it's", FALSE, FALSE, FALSE, 4},
        {"tab\there", FALSE, FALSE, FALSE, 8},
        {"麻将高手", TRUE, FALSE, TRUE, 8},
        {"0123456789012345678", TRUE, FALSE, FALSE, 19},
        {"01234567890123456789", FALSE, FALSE, FALSE, 20},
        {"abc\x81", FALSE, FALSE, FALSE, 4},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsShortCleanText(c.text), c.shortClean) << c.text;
        EXPECT_EQ(IsPlainAsciiName(c.text), c.plainName) << c.text;
        EXPECT_EQ(IsPlainAsciiOrWide(c.text), c.plainOrWide) << c.text;
        EXPECT_EQ(DisplayWidth(c.text), c.width) << c.text;
    }

    struct Clean
    {
        const char* text;
        int minLength, maxLength;
        BOOL result;
        const char* after;
    };
    // The maximum includes the terminator: 4 cuts "abcdef" to "abc". For "ab中文" it leaves three
    // usable bytes, one too few for "ab中", so only "ab" remains. A null expectation means that the
    // content after the refusal is left open.
    const Clean cleans[] = {
        {"a\tb\nc", 1, 32, TRUE, "a b c"},
        {"abcdef", 1, 4, TRUE, "abc"},
        {"ab中文", 1, 4, TRUE, "ab"}, // the double-byte character goes whole
        {"ab中文", 1, 5, TRUE, "ab中"},
        {"ab", 3, 32, FALSE, "ab"},
        {"a'b", 0, 32, FALSE, nullptr},
        {"ab\x81", 0, 32, TRUE, "ab"}, // lead byte without trail byte cut off
    };
    for (const Clean& c : cleans)
    {
        char buffer[32];
        strcpy(buffer, c.text);
        EXPECT_EQ(CleanTextLength(buffer, c.minLength, c.maxLength), c.result) << c.text;
        if (c.after)
        {
            EXPECT_STREQ(buffer, c.after) << c.text;
        }
    }

    char tabs[] = "a\tb乗\t";
    // The result tells whether a tab was changed, so the second call on the same text gives FALSE.
    EXPECT_TRUE(TabsToBlanks(tabs));
    EXPECT_STREQ(tabs, "a b乗 ");
    EXPECT_FALSE(TabsToBlanks(tabs));
    EXPECT_TRUE(IsHighBitSet(0x80));
    EXPECT_FALSE(IsHighBitSet(0x7F));

    const unsigned char bytes[] = {0x00, 0x1F, 0xA5, 0xFF};
    char hex[16];
    BytesToHex(hex, bytes, 4);
    EXPECT_STREQ(hex, "001FA5FF");
    unsigned char back[4] = {};
    // The last argument counts hex digits, not bytes: 8 digits fill the 4 bytes. Both letter cases
    // are accepted.
    EXPECT_TRUE(HexToBytes(back, "001fA5ff", 8));
    EXPECT_EQ(memcmp(back, bytes, 4), 0);
    // An odd number of digits is refused, as half a byte cannot be stored. In the next check 'G'
    // must be refused by HexToBytes itself, because HexDigitValue gives 0 for it, the same as for
    // a real '0'.
    EXPECT_FALSE(HexToBytes(back, "001", 3));
    EXPECT_FALSE(HexToBytes(back, "0G", 2));
}

TEST(TextUtil, DatesAndPackedValues)
{
    char text[DATE_TEXT_SIZE];
    // Packed and decimal values carry no seconds, so their text ends in ":00".
    PackedToText(text, 0x190C51C8);
    EXPECT_STREQ(text, "2024-03-05 07:08:00");
    DecimalToText(2403050708u, text);
    EXPECT_STREQ(text, "2024-03-05 07:08:00");

    struct tm t;
    UnpackDateTime(0x190C51C8, &t);
    EXPECT_EQ(t.tm_year + 1900, 2024);
    EXPECT_EQ(t.tm_mon + 1, 3);
    EXPECT_EQ(t.tm_mday, 5);
    EXPECT_EQ(t.tm_hour, 7);
    EXPECT_EQ(t.tm_min, 8);

    struct Add
    {
        const char* from;
        int seconds;
        const char* to;
    };
    // The steps cross an hour, the leap day of 2024 and a year border going backwards. They are
    // whole minutes because a packed value cannot hold less.
    const Add adds[] = {
        {"2024-03-05 07:08", 3600, "2024-03-05 08:08:00"},
        {"2024-02-29 23:59", 60, "2024-03-01 00:00:00"},
        {"2024-01-01 00:00", -60, "2023-12-31 23:59:00"},
    };
    for (const Add& a : adds)
    {
        PackedToText(text, AddSecondsToPacked(TextToPacked(a.from), a.seconds));
        EXPECT_STREQ(text, a.to) << a.from;
    }

    time_t when = TextToTime("2024-03-05 07:08:09");
    TimeToText(text, when);
    EXPECT_STREQ(text, "2024-03-05 07:08:09");
    char formatted[64];
    FormatTime(formatted, sizeof(formatted), when, "%Y/%m/%d %h:%I:%s %% %q!%");
    EXPECT_STREQ(formatted, "2024/03/05 07:08:09 % !");
    // Size 8 holds seven characters and the terminator, so "2024-03-05" is cut to "2024-03".
    FormatTime(formatted, 8, when, "%Y-%M-%D");
    EXPECT_STREQ(formatted, "2024-03");
    FormatTime(formatted, sizeof(formatted), (time_t)-1, "%Y");
    EXPECT_STREQ(formatted, "");

    EXPECT_EQ(NowAsDecimal(when), 2403050708u);
    EXPECT_EQ(DecimalToTime(2403050708u), TextToTime("2024-03-05 07:08:00"));
    // Both numbers have ten digits but differ in layout: this one has a four-digit year and ends
    // with the hour, while 2403050708 has a two-digit year and ends with the minute.
    EXPECT_EQ(DateHourToTime(2024030507u), TextToTime("2024-03-05 07:00:00"));
    EXPECT_EQ(DateHourToTime(0), (time_t)0);

    TextToTm("24-3-5 1:2:3", &t);
    EXPECT_EQ(t.tm_year + 1900, 2024);
    EXPECT_EQ(t.tm_sec, 3);
    time_t before = time(NULL);
    // An empty text stands for the current time. The five seconds leave room for a slow run.
    time_t now = TextToTime("");
    EXPECT_TRUE(now >= before && now <= before + 5);
}

TEST(TextUtil, LevelTables)
{
    const int dayCases[][2] = {{-5, 0},  {0, 0},   {1, 1},     {299, 1},   {300, 2},
                               {609, 2}, {610, 3}, {3849, 11}, {3850, 12}, {99999, 12}};
    for (const auto& c : dayCases)
        EXPECT_EQ(LevelFromDays(c[0]), c[1]) << c[0];
    // Ties the two functions together: at the threshold the level is reached, and one day earlier
    // it is not. For level 2 that is 300 and 299 days. Level 1 is left out because its threshold
    // is given as 0, while 0 days is level 0.
    for (int level = 2; level <= 12; ++level)
    {
        EXPECT_EQ(LevelFromDays(DaysForLevel(level)), level);
        EXPECT_EQ(LevelFromDays(DaysForLevel(level) - 1), level - 1);
    }
    EXPECT_EQ(DaysForLevel(1), 0);
    EXPECT_EQ(DaysForLevel(13), 0);

    const int stepCases[][2] = {{0, 5},     {929, 5},   {930, 10}, {1949, 10},
                                {1950, 15}, {3059, 15}, {3060, 20}};
    for (const auto& c : stepCases)
        EXPECT_EQ(StepFromDays(c[0]), c[1]) << c[0];

    // The thresholds fit 500 points doubled for each level above 2: 500 * 2^18 = 131072000 for
    // level 20, which is also the ceiling for the largest int.
    const int pointCases[][2] = {{-1, 0},         {0, 0},          {1, 1},    {499, 1},
                                 {500, 2},        {999, 2},        {1000, 3}, {131071999, 19},
                                 {131072000, 20}, {0x7FFFFFFF, 20}};
    for (const auto& c : pointCases)
        EXPECT_EQ(LevelFromPoints(c[0]), c[1]) << c[0];
    EXPECT_EQ(PointsForLevel(2), 500);
    EXPECT_EQ(PointsForLevel(20), 131072000);
    EXPECT_EQ(PointsForLevel(1), 0);
    EXPECT_EQ(PointsForLevel(21), 0);

    time_t start = TextToTime("2020-01-01 12:00:00");
    EXPECT_EQ(LevelSinceTime(start, start + 300 * 86400LL), 2);
    // Only full days count: one second short of 300 days is still 299 days, and so level 1.
    EXPECT_EQ(LevelSinceTime(start, start + 300 * 86400LL - 1), 1);
    EXPECT_EQ(StepSinceTime(start, start + 930 * 86400LL), 10);
}

TEST(TextUtil, HostPortAndProfileValues)
{
    struct Case
    {
        const char* text;
        BOOL ok;
        const char* host;
        int port;
    };
    // The host ends at a colon or a blank, and the port is the first number behind it, even after
    // other words. Without a number the text is refused. A long host is cut to 39 characters plus
    // terminator and still accepted.
    const Case cases[] = {
        {"  10.1.2.3:8000", TRUE, "10.1.2.3", 8000},
        {"game.example.com 443", TRUE, "game.example.com", 443},
        {"host: port 99", TRUE, "host", 99},
        {"hostonly", FALSE, nullptr, 0},
        {"host:", FALSE, nullptr, 0},
        {"a-very-long-host-name-that-does-not-fit-in-forty.example.com:1", TRUE,
         "a-very-long-host-name-that-does-not-fit", 1},
    };
    for (const Case& c : cases)
    {
        HostPortEntry entry = {};
        EXPECT_EQ(ParseHostPort(c.text, &entry), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_STREQ(entry.szHost, c.host);
            EXPECT_EQ(entry.nPort, c.port);
        }
    }
    HostPortEntry entry = {};
    ASSERT_TRUE(ParseHostPort("10.1.2.3:1", &entry));
    // The address is in network order, 10 (0x0A) in the lowest byte, unlike the host order that
    // GetIniIp returns below.
    EXPECT_EQ(entry.dwAddress, 0x0302010Au);

    TempFolder folder;
    std::string file = folder.File("values.ini");
    const char* f = file.c_str();
    EXPECT_TRUE(WriteIniInt64("S", "big", 1234567890123LL, f));
    EXPECT_TRUE(WriteIniInt("S", "neg", -42, f));
    EXPECT_TRUE(WriteIniString("S", "hex", "0x10", f));
    EXPECT_TRUE(WriteIniString("S", "ip", "192.168.1.2", f));
    EXPECT_TRUE(WriteIniString("S", "server", "10.0.0.1:6000", f));
    // The value does not fit in 32 bits, so a narrower step on the way to the file or back would
    // change it.
    EXPECT_EQ(GetIniInt64("S", "big", 7, f), 1234567890123LL);
    EXPECT_EQ(GetIniInt64("S", "missing", 7, f), 7);
    EXPECT_EQ((int)GetIniInt("S", "neg", 0, f), -42);
    EXPECT_EQ(GetIniNumber("S", "hex", 0, f), 16);
    EXPECT_EQ(GetIniNumber("S", "missing", 9, f), 9);
    EXPECT_EQ(GetIniIp("S", "ip", 0, f), 0xC0A80102u);
    EXPECT_EQ(GetIniIp("S", "missing", 5, f), 5u);
    ASSERT_TRUE(GetIniHostPort("S", "server", &entry, f));
    EXPECT_STREQ(entry.szHost, "10.0.0.1");
    EXPECT_EQ(entry.nPort, 6000);
    char buffer[16];
    // The result is the length of the copied text without its terminator.
    EXPECT_EQ(GetIniString("S", "missing", "dflt", buffer, sizeof(buffer), f), 4u);
    EXPECT_STREQ(buffer, "dflt");

    SIZE_T workingSet = 0, peak = 0;
    ASSERT_TRUE(GetProcessMemory(&workingSet, &peak));
    EXPECT_GT(workingSet, 0u);
    EXPECT_GE(peak, workingSet);
}

} // namespace
