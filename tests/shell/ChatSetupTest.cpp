// The chat control's records and lines, and chat lines shown in the players' balloons.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "shell/ChatSetup.h"
#include "shell/frame/MainFrame.h"

namespace
{
// Copies the i-th 32-bit word out with memcpy, since a byte buffer carries no alignment guarantee
// for a DWORD read.
DWORD Word(const BYTE* b, int i)
{
    DWORD w;
    memcpy(&w, b + 4 * i, 4);
    return w;
}
} // namespace

// The total is 8 header bytes, a 4-byte length per text present, then slots of 20, 20, 16, 16 and
// 20 bytes. With only the fifth optional text that is 8 + 12 + 60 = 80.
TEST(ChatRecord, SizesFollowTheFieldsPresent)
{
    const char* texts[5] = {"alice", "second", "ident", "1001", "bob"};
    struct Case
    {
        BOOL has3, has4, has5;
        int total;
        DWORD count;
    } cases[] = {{FALSE, FALSE, FALSE, 56, 2},
                 {TRUE, FALSE, FALSE, 76, 3},
                 {TRUE, TRUE, FALSE, 96, 4},
                 {TRUE, TRUE, TRUE, 120, 5},
                 {FALSE, FALSE, TRUE, 80, 3}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.total);
        BYTE buffer[CHAT_IDENTITY_BYTES];
        // The nonzero fill means the zero found after the record must have been written by
        // BuildChatRecord.
        memset(buffer, 0xCC, sizeof(buffer));
        EXPECT_EQ(BuildChatRecord(buffer, texts, k.has3, k.has4, k.has5), k.total);
        EXPECT_EQ(Word(buffer, 0), (DWORD)k.total);
        EXPECT_EQ(Word(buffer, 1), k.count);
        EXPECT_EQ(Word(buffer, 2), 20u);
        EXPECT_EQ(Word(buffer, 3), 20u);
        // The slots start after the total, the count and one length word per text, so their offset
        // moves with the count.
        const char* slots = (const char*)buffer + 8 + 4 * k.count;
        EXPECT_STREQ(slots, "alice");
        EXPECT_STREQ(slots + 20, "second");
        if (k.has3)
            EXPECT_STREQ(slots + 40, "ident");
        // Everything after the record is cleared.
        EXPECT_EQ(buffer[k.total], 0);
    }
}

// Each slot keeps room for a terminating zero: 19 characters fit in 20 bytes, 15 in 16.
TEST(ChatRecord, LongTextsAreCutInsideTheirSlots)
{
    const char* texts[5] = {"a-name-much-longer-than-twenty", "b", "sixteen-or-more-chars", NULL,
                            NULL};
    BYTE buffer[CHAT_IDENTITY_BYTES];
    // The last two texts may be NULL here because their flags are FALSE.
    ASSERT_EQ(BuildChatRecord(buffer, texts, TRUE, FALSE, FALSE), 76);
    const char* slots = (const char*)buffer + 8 + 12;
    EXPECT_EQ(std::string(slots), std::string("a-name-much-longer-"));
    EXPECT_STREQ(slots + 20, "b");
    EXPECT_EQ(std::string(slots + 40), std::string("sixteen-or-more"));
    EXPECT_EQ(BuildChatRecord(NULL, texts, TRUE, TRUE, TRUE), 0);
}

TEST(ChatLine, SystemLineMarkup)
{
    EXPECT_EQ(std::string(FormatChatLine("hello", RGB(0x12, 0xAB, 0x00), 8)),
              "\r\n<s=8,c=#12#AB#00,b>hello");
    // A COLORREF holds red in its low byte, so 0xFF0000 is blue and prints as #00#00#FF. NULL text
    // leaves the markup alone.
    EXPECT_EQ(std::string(FormatChatLine(NULL, 0xFF0000, 10)), "\r\n<s=10,c=#00#00#FF,b>");
}

// The speaker ends at a '<' inside the brackets, and the colon after them is optional.
TEST(ChatLine, SpeakerAndWords)
{
    struct Case
    {
        const char* line;
        bool ok;
        const char* speaker;
        const char* words;
    } cases[] = {
        {"[alice]：hello", true, "alice", "hello"},
        {"[alice<f=x>]：hi there", true, "alice", "hi there"},
        {"[bob]plain", true, "bob", "plain"},
        {"no speaker here", false, "", ""},
        {"[unterminated", false, "", ""},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.line);
        std::string speaker, words;
        EXPECT_EQ(ParseChatLine(k.line, &speaker, &words) != FALSE, k.ok);
        // On failure the outputs are left unchecked, so the empty strings in those rows assert
        // nothing.
        if (k.ok)
        {
            EXPECT_EQ(speaker, k.speaker);
            EXPECT_EQ(words, k.words);
        }
    }
    std::string s, w;
    EXPECT_FALSE(ParseChatLine(NULL, &s, &w));
}
