// The offered scrambles and text hooks: every text and record comes back whole, the scrambled
// forms hide what they hold, the settings replace the built-in keys, and unset hooks do nothing.
#include "core/text/HMRandom.h"
#include "core/text/TextHooks.h"
#include "core/text/TextScramble.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

TEST(TextScramble, TextsComeBackWholeAndLookOtherwise)
{
    CHMRandom rng;
    // A fixed seed gives the same scrambles on every run.
    rng.SetSeed(7);
    const std::vector<std::string> texts = {
        "",
        "a",
        "The quick brown fox jumps over the lazy dog 0123456789",
        "~!@#$%^&*()_+{}|:\"<>?`-=[]\\;',./ ",
        "牌桌上的玩家 alice 誠\\x",  // double-byte characters (one with a 0x5C trail byte) whole
        std::string("\t\r\nctrl\x7F", 8),
    };
    for (const std::string& t : texts)
    {
        SCOPED_TRACE(t);
        char scrambled[256], back[256];
        ASSERT_TRUE(ScrambleText(t.c_str(), scrambled, sizeof scrambled, rng));
        // The scrambled text is four characters longer because it starts with its seed, which
        // UnscrambleText needs to read it back.
        EXPECT_EQ(t.size() + 4, strlen(scrambled));
        ASSERT_TRUE(UnscrambleText(scrambled, back, sizeof back));
        EXPECT_EQ(t, back);
        if (t.size() > 20)
            EXPECT_EQ(std::string::npos, std::string(scrambled).find("quick"));
    }
    // Three alphabets and a fresh seed each time: one text scrambles differently.
    char a[64], b[64];
    // Both calls draw from the same generator, which moves on in between, so the two seeds differ.
    ASSERT_TRUE(ScrambleText("aaaaaaaaaaaa", a, sizeof a, rng));
    ASSERT_TRUE(ScrambleText("aaaaaaaaaaaa", b, sizeof b, rng));
    EXPECT_STRNE(a, b);
    // The scrambled letters start after the seed, at a[4]. At least one must differ from the
    // first, although all twelve letters of the text are the same.
    EXPECT_NE(std::string::npos, std::string(a + 4).find_first_not_of(a[4])) << a; // not one letter

    // too small a buffer, or a text without its seed
    char small[8] = "x";
    // Ten characters, the seed and the terminator need 15 bytes, and there are 8. The failed call
    // also empties the buffer, replacing the "x".
    EXPECT_FALSE(ScrambleText("0123456789", small, sizeof small, rng));
    EXPECT_STREQ("", small);
    EXPECT_FALSE(UnscrambleText("zz", small, sizeof small));
    // "abc" would fit the buffer, so it is the first four characters, with their 'G', that are
    // refused as a seed.
    EXPECT_FALSE(UnscrambleText("12G4abc", small, sizeof small));
    // Here the seed is good, but the twelve letters and their terminator do not fit into 8 bytes.
    EXPECT_FALSE(UnscrambleText(a, small, sizeof small));
    EXPECT_STREQ("", small);
}

TEST(TextScramble, AlphabetsAreASettingWithTheBuiltInDefault)
{
    CHMRandom rng;
    rng.SetSeed(11);
    char builtIn[64], back[64];
    // Made with the built-in alphabets and kept, to show later that it cannot be read under other
    // alphabets and can be read again once the built-in ones are back.
    ASSERT_TRUE(ScrambleText("hand 1: east wins", builtIn, sizeof builtIn, rng));

    std::string one, two, three;
    // An alphabet holds each of the 95 characters from 0x20 to 0x7E once. The other two are the
    // same characters reversed and moved on by one place.
    for (int c = 0x20; c < 0x7F; ++c)
        one += (char)c;
    two = std::string(one.rbegin(), one.rend());
    three = one.substr(1) + one[0];
    EXPECT_FALSE(SetScrambleAlphabets(one.c_str(), two.c_str(), "short"));
    // Right in length but still refused: 'a' appears twice and the blank is missing, so two
    // characters could not be told apart when reading back.
    EXPECT_FALSE(SetScrambleAlphabets(one.c_str(), two.c_str(), (one.substr(1) + "a").c_str()));
    ASSERT_TRUE(SetScrambleAlphabets(one.c_str(), two.c_str(), three.c_str()));
    char mine[64];
    ASSERT_TRUE(ScrambleText("hand 1: east wins", mine, sizeof mine, rng));
    ASSERT_TRUE(UnscrambleText(mine, back, sizeof back));
    EXPECT_STREQ("hand 1: east wins", back);
    // The call succeeds although the alphabets do not match; the mismatch shows only in the wrong
    // text.
    ASSERT_TRUE(UnscrambleText(builtIn, back, sizeof back));
    EXPECT_STRNE("hand 1: east wins", back); // scrambled with other alphabets

    // Three NULLs bring the built-in alphabets back, which the other tests rely on as well.
    ASSERT_TRUE(SetScrambleAlphabets(NULL, NULL, NULL));
    ASSERT_TRUE(UnscrambleText(builtIn, back, sizeof back));
    EXPECT_STREQ("hand 1: east wins", back);
}

TEST(TextScramble, RecordsComeBackWholeBehindTheirMarker)
{
    std::vector<std::vector<BYTE>> records = {
        std::vector<BYTE>(16, 0),
        std::vector<BYTE>(16, 0xFF),
        {'p', 'l', 'a', 'y', 'e', 'r', '-', 'o', 'n', 'e', 0, 0, 1, 2, 3, 4},
    };
    // Moving one marked byte through all 16 places shows any place that the permutation would lose
    // or mix up.
    for (int i = 0; i < 16; ++i) // one byte in each place
    {
        records.push_back(std::vector<BYTE>(16, 0));
        records.back()[i] = 0x5A;
    }
    std::vector<std::vector<BYTE>> scrambled;
    for (const std::vector<BYTE>& r : records)
    {
        // The record takes 16 bytes and its scrambled form 17, with the marker blank in front.
        // Both calls work in place, so the buffer must have room for 17 bytes even before
        // scrambling.
        BYTE b[17];
        memcpy(b, r.data(), 16);
        b[16] = 0xEE;
        ScrambleRecord16(b);
        EXPECT_EQ(' ', b[0]);
        scrambled.push_back(std::vector<BYTE>(b, b + 17));
        ASSERT_TRUE(UnscrambleRecord16(b));
        EXPECT_EQ(r, std::vector<BYTE>(b, b + 16));
    }
    EXPECT_NE(std::vector<BYTE>(records[2].begin(), records[2].end()),
              std::vector<BYTE>(scrambled[2].begin() + 1, scrambled[2].end()));
    BYTE unmarked[17] = {'x'};
    // Without the marker the record is refused and the buffer stays as it was.
    EXPECT_FALSE(UnscrambleRecord16(unmarked));
    EXPECT_EQ('x', unmarked[0]);

    // the permutation is a setting: a record scrambled with another one is not read back
    const BYTE identity[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // Names place 0 twice and place 1 never, so one byte of a record would be lost.
    const BYTE twice[16] = {0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    EXPECT_FALSE(SetRecordPermutation(twice));
    ASSERT_TRUE(SetRecordPermutation(identity));
    BYTE b[17];
    memcpy(b, records[2].data(), 16);
    ScrambleRecord16(b);
    // Index 1, because the marker takes b[0]. With the identity permutation the byte keeps its
    // value as well as its place.
    EXPECT_EQ('p', b[1]); // the first byte stays first
    EXPECT_TRUE(UnscrambleRecord16(b));
    EXPECT_EQ(records[2], std::vector<BYTE>(b, b + 16));
    ASSERT_TRUE(SetRecordPermutation(NULL));
    // Scrambled before the setting was changed, so it can be read back only if NULL really brought
    // the built-in permutation back.
    BYTE again[17];
    memcpy(again, scrambled[2].data(), 17);
    ASSERT_TRUE(UnscrambleRecord16(again));
    EXPECT_EQ(records[2], std::vector<BYTE>(again, again + 16));
}

namespace
{
// The hook used by the test. It stops at size - 1 to leave room for the terminator and returns the
// length without it, 3 for "abc". The cast is needed because toupper is not defined for negative
// char values.
int Upper(const char* text, char* out, int size)
{
    int n = 0;
    for (; text[n] && n < size - 1; ++n)
        out[n] = (char)toupper((unsigned char)text[n]);
    out[n] = 0;
    return n;
}
} // namespace

TEST(TextHooks, ForwardersCallTheirHookAndAnswerZeroWithoutOne)
{
    // Hooks are numbered from 1 to 4 and this table from 0, hence the which - 1 below.
    int (*const forward[4])(const char*, char*, int) = {ForwardTextHook1, ForwardTextHook2,
                                                        ForwardTextHook3, ForwardTextHook4};
    for (int which = 1; which <= 4; ++which)
    {
        SCOPED_TRACE(which);
        char out[16] = "unchanged";
        EXPECT_EQ(0, forward[which - 1]("abc", out, sizeof out));
        // Without a hook the output is not even emptied, so a caller has to go by the 0 that comes
        // back.
        EXPECT_STREQ("unchanged", out);
        // SetTextHook returns the hook it replaces: NULL here, and &Upper when the hook is taken
        // out again below.
        EXPECT_EQ(NULL, SetTextHook(which, &Upper));
        EXPECT_EQ(3, forward[which - 1]("abc", out, sizeof out));
        EXPECT_STREQ("ABC", out);
        for (int other = 1; other <= 4; ++other) // the others stay unset
            if (other != which)
                EXPECT_EQ(0, forward[other - 1]("abc", out, sizeof out));
        EXPECT_EQ(&Upper, SetTextHook(which, NULL));
        EXPECT_EQ(0, forward[which - 1]("abc", out, sizeof out));
    }
    // Numbers outside 1 to 4 also answer NULL, the same as a first successful setting, so the
    // result does not tell the two apart.
    EXPECT_EQ(NULL, SetTextHook(0, &Upper));
    EXPECT_EQ(NULL, SetTextHook(5, &Upper));
}
