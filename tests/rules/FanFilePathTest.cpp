// Where the fan table file is read.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "rules/PublicJudge.h"

// The engine reads ".\fans.dat" of the working folder: set up in a folder that holds a table it
// has that table's lists, in one that holds none it has no table.
TEST(FanFile, ReadFromTheWorkingFolder)
{
    char temp[MAX_PATH], before[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    GetCurrentDirectoryA(MAX_PATH, before);
    const std::string previous = CPublicJudge::GetFanFilePath();
    const std::string with =
        std::string(temp) + "fanfile_with_" + std::to_string(GetCurrentProcessId());
    const std::string without = with + "_none";
    ASSERT_TRUE(CreateDirectoryA(with.c_str(), NULL));
    ASSERT_TRUE(CreateDirectoryA(without.c_str(), NULL));
    FILE* f = fopen((with + "\\fans.dat").c_str(), "wb");
    ASSERT_TRUE(f != NULL);
    fputs("[mode0]\r\ncolor0=9 8\r\n", f);
    fclose(f);

    CPublicJudge::SetFanFilePath(NULL);
    EXPECT_STREQ(".\\fans.dat", CPublicJudge::GetFanFilePath());
    ASSERT_TRUE(SetCurrentDirectoryA(with.c_str()));
    {
        CPublicJudge judge(1);
        EXPECT_TRUE(judge.Init());
        ASSERT_EQ(2u, judge.GetFanList(0, 0).size());
        EXPECT_EQ(9, judge.GetFanList(0, 0)[0]);
    }
    ASSERT_TRUE(SetCurrentDirectoryA(without.c_str()));
    {
        CPublicJudge judge(1);
        EXPECT_FALSE(judge.Init());
        EXPECT_TRUE(judge.GetFanList(0, 0).empty());
    }
    CPublicJudge::SetFanFilePath("elsewhere\\fans.dat"); // a set path is used as it is
    EXPECT_STREQ("elsewhere\\fans.dat", CPublicJudge::GetFanFilePath());

    SetCurrentDirectoryA(before);
    CPublicJudge::SetFanFilePath(previous.c_str());
    DeleteFileA((with + "\\fans.dat").c_str());
    RemoveDirectoryA(with.c_str());
    RemoveDirectoryA(without.c_str());
}
