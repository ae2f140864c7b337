// Phrases of the sound theme, the chooser's pages, the history and the seat-effect message.
#include <gtest/gtest.h>

#include <fstream>

#include "sound/SoundTestSupport.h"
#include "table/GameSound.h"
#include "table/PhraseBook.h"

namespace
{

// A theme file with phrases 10001-10003 of types 2, 1, 2 (and 10005 behind a gap).
std::string WritePhraseFile(const std::string& folder)
{
    std::string path = folder + "\\sound00.ini";
    std::ofstream out(path.c_str(), std::ios::binary);
    out << "[01-10001]\r\nText=one\r\nType=2\r\n"
        << "[01-10002]\r\nText=two\r\nType=1\r\n"
        << "[01-10003]\r\nText=three\r\nType=2\r\n"
        << "[01-10005]\r\nText=five\r\nType=3\r\n";
    return path;
}

TEST(PhraseBook, PagesFollowTheTypesInReadOrder)
{
    std::string folder = MakeTempFolder("phrases");
    std::string file = WritePhraseFile(folder);
    CPhraseBook book;
    EXPECT_EQ(book.Load(file), 3); // the gap at 10004 ends the list
    EXPECT_EQ(book.PageIds(140), (std::vector<int>{10002}));
    EXPECT_EQ(book.PageIds(141), (std::vector<int>{10001, 10003}));
    EXPECT_TRUE(book.PageIds(142).empty());
    EXPECT_EQ(book.PageIds(145), (std::vector<int>{10002, 10001, 10003}));
    EXPECT_EQ(book.GetText(10003), "three");
    DeleteFileA(file.c_str());
    RemoveDirectoryA(folder.c_str());

    // The generated theme: every phrase is on exactly one group page.
    CPhraseBook real;
    int count = real.Load(SoundThemeFile(0));
    ASSERT_GT(count, 0);
    size_t onPages = 0;
    for (UINT page = 140; page <= 144; ++page)
        onPages += real.PageIds(page).size();
    EXPECT_EQ(onPages, (size_t)count);
    EXPECT_FALSE(real.GetText(10001).empty());
}

TEST(PhraseBook, HistoryMovesRepeatsAndDropsTheOldest)
{
    CPhraseBook book;
    for (int id = 1; id <= 15; ++id)
        book.AddToHistory(id);
    book.AddToHistory(3); // already there: moves to the end, nothing dropped
    ASSERT_EQ(book.GetHistory().size(), 15u);
    EXPECT_EQ(book.GetHistory().front(), 1);
    EXPECT_EQ(book.GetHistory().back(), 3);
    book.AddToHistory(99); // new: the oldest goes
    EXPECT_EQ(book.GetHistory().size(), 15u);
    EXPECT_EQ(book.GetHistory().front(), 2);
    EXPECT_EQ(book.GetHistory().back(), 99);
    EXPECT_EQ(book.PageIds(146), book.GetHistory());
}

TEST(PhraseBook, StoredHistoryRestoredInOrderWithoutGonePhrases)
{
    CPhraseBook book;
    book.Load(SoundThemeFile(0));
    book.LoadHistory("10005,10002,77777,10003");
    EXPECT_EQ(book.GetHistory(), (std::vector<int>{10005, 10002, 10003}));
    EXPECT_EQ(book.SaveHistory(), "10005,10002,10003,");
    book.LoadHistory("10004 10001,");
    EXPECT_EQ(book.GetHistory(), (std::vector<int>{10004, 10001}));
    // Every number whose phrase is there is taken as it stands, a repeated one too.
    book.LoadHistory("10002,10002,10001,");
    EXPECT_EQ(book.GetHistory(), (std::vector<int>{10002, 10002, 10001}));
}

TEST(PhraseBook, SeatEffectMessageBytes)
{
    SeatEffectMessage m = BuildSeatEffectMessage(2, "player_name", 0x01020304, 10007);
    const BYTE* b = (const BYTE*)&m;
    BYTE expected[44] = {0x20, 0xB0, 0, 0, 36, 0, 0, 0, 2, 0, 0, 0};
    memcpy(expected + 12, "player_name", 11);
    expected[32] = 4;
    expected[33] = 3;
    expected[34] = 2;
    expected[35] = 1;
    expected[40] = 10007 & 0xFF;
    expected[41] = 10007 >> 8;
    EXPECT_EQ(std::vector<BYTE>(b, b + 44), std::vector<BYTE>(expected, expected + 44));
    // A 20-byte name fills the field without running over.
    m = BuildSeatEffectMessage(0, "abcdefghijklmnopqrstuvwxyz", 0, 1);
    EXPECT_EQ(std::string(m.userName, 20), "abcdefghijklmnopqrst");
    EXPECT_EQ(m.reserved, 0);
}

} // namespace
