// Where the fan table file is read and written.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "rules/PublicJudge.h"

// The fan table lies beside the program, not in whatever the working folder happens to be.
TEST(FanFile, LiesBesideTheProgramWhateverTheWorkingFolder)
{
    char exe[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, exe, MAX_PATH);
    ASSERT_GT(n, 0u);
    std::string beside = std::string(exe, strrchr(exe, '\\') + 1) + "fans.dat";
    char temp[MAX_PATH], before[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    GetCurrentDirectoryA(MAX_PATH, before);
    std::string previous = CPublicJudge::GetFanFilePath();

    ASSERT_TRUE(SetCurrentDirectoryA(temp));
    CPublicJudge::SetFanFilePath(NULL);
    EXPECT_EQ(beside, CPublicJudge::GetFanFilePath());
    CPublicJudge::SetFanFilePath("elsewhere\\fans.dat"); // a set path is used as it is
    EXPECT_STREQ("elsewhere\\fans.dat", CPublicJudge::GetFanFilePath());
    CPublicJudge::SetFanFilePath("");
    EXPECT_EQ(beside, CPublicJudge::GetFanFilePath());

    SetCurrentDirectoryA(before);
    CPublicJudge::SetFanFilePath(previous.c_str());
}

// A program folder that cannot be read whole, or a path that would not fit, gives no fan table
// path at all: the working folder's ".\fans.dat" is never taken instead.
TEST(FanFile, LongOrUnknownProgramPathIsRefused)
{
    const std::string folder = "C:\\" + std::string(250, 'a');
    EXPECT_EQ("", CPublicJudge::FanFilePathIn(folder.c_str())); // 262 characters
    EXPECT_EQ("", CPublicJudge::FanFilePathIn(("C:\\" + std::string(248, 'a')).c_str())); // 260
    EXPECT_EQ("C:\\" + std::string(247, 'a') + "\\fans.dat",
              CPublicJudge::FanFilePathIn(("C:\\" + std::string(247, 'a')).c_str())); // 259
    EXPECT_EQ("", CPublicJudge::FanFilePathIn("relative\\folder"));
    EXPECT_EQ("C:\\games\\fans.dat", CPublicJudge::FanFilePathIn("C:\\games\\"));

    // the engine then has no table to load, and says so instead of reading ".\fans.dat"
    char before[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, before);
    FILE* f = fopen("fans.dat", "wb"); // a table in the working folder that must not be used
    ASSERT_TRUE(f != NULL);
    fputs("[mode0]\r\ncolor0=9\r\n", f);
    fclose(f);
    CPublicJudge judge(1);
    EXPECT_FALSE(judge.LoadFans(CPublicJudge::FanFilePathIn(folder.c_str()).c_str()));
    EXPECT_TRUE(judge.GetFanList(0, 0).empty());
    remove("fans.dat");
}
