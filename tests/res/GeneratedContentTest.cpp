// The generated fan table and sound themes as the program reads them.
#include "ContentCheck.h"
#include "ResTestSupport.h"

#include "rules/PublicJudge.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
class FanFile
{
public:
    explicit FanFile(const std::string& path) : m_previous(CPublicJudge::GetFanFilePath())
    {
        CPublicJudge::SetFanFilePath(path.c_str());
    }
    ~FanFile() { CPublicJudge::SetFanFilePath(m_previous.c_str()); }

private:
    std::string m_previous;
};

std::set<int> Fans(const std::vector<int>& list)
{
    return std::set<int>(list.begin(), list.end());
}
}

TEST(GeneratedFanTable, LoadsIntoTheRulesEngineWithItsListsPerMode)
{
    std::string path = TestProgramFolder() + "\\fans.dat";
    FanFile use(path);
    CPublicJudge judge(1);
    ASSERT_TRUE(judge.Init());
    EXPECT_EQ("1000", IniValue(path, "Info", "Version"));
    // Mode 3: the 6+ point fans, the 1-point fans, the counted fans it does not score.
    EXPECT_EQ((std::set<int>{0, 1, 18}), Fans(judge.GetFanList(3, 0)));
    EXPECT_EQ((std::set<int>{14, 15, 20, 21, 22, 24}), Fans(judge.GetFanList(3, 3)));
    EXPECT_TRUE(judge.GetFanList(3, 4).empty());
    // Mode 5 scores the counted fans 29-36; mode 0 has no points and lists fans by kind.
    EXPECT_EQ((std::set<int>{29, 30, 31, 32, 33, 34, 35, 36}), Fans(judge.GetFanList(5, 4)));
    EXPECT_EQ(29u, judge.GetFanList(0, 2).size());
}

TEST(GeneratedSoundTheme, AnswersTheLookUpsOfDiscardsClaimsAndPhrases)
{
    std::string ini = TestProgramFolder() + "\\sound\\sound00.ini";
    // A discard of tile 0x123 looks up 02-120, a chow voice 04-001, a phrase 01-<id>.
    for (const char* key : {"02-120", "04-001", "01-10001"})
    {
        std::string value = IniValue(ini, "Sound", key);
        ASSERT_FALSE(value.empty()) << key;
        std::string data;
        std::string file = value.substr(0, value.find(','));
        EXPECT_TRUE(ReadWholeFile(TestProgramFolder() + "\\sound\\sound00\\" + file, &data) &&
                    IsPcmWave(data))
            << file;
    }
    // The discard sound offers two variants, picked at random by the player.
    EXPECT_NE(std::string::npos, IniValue(ini, "Sound", "05-015").find(','));
    // The phrase chooser's five pages each have phrases.
    std::set<int> groups;
    for (int id = 10001;; ++id)
    {
        std::string type = IniValue(ini, ("01-" + std::to_string(id)).c_str(), "Type");
        if (type.empty())
            break;
        groups.insert(atoi(type.c_str()));
    }
    EXPECT_EQ((std::set<int>{1, 2, 3, 4, 5}), groups);
    // The settings dialog lists every voice set by name, the default one (4) among them.
    for (int theme = 0; theme <= 4; ++theme)
    {
        char name[32];
        wsprintfA(name, "\\sound\\sound%02d.ini", theme);
        EXPECT_FALSE(IniValue(TestProgramFolder() + name, "config", "name").empty()) << name;
    }
}
