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
