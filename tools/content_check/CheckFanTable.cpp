// The fan table: fans.dat loads into the rules engine, each mode lists every fan once, and the
// point tiers of the lists agree with the engine's points for the modes that score.
#include "ContentCheck.h"

#include "rules/PublicJudge.h"

#include <cstdio>

void CheckFanTable(CContentReport& report)
{
    std::string path = report.Path("fans.dat");
    if (!report.Require(FileExists(path), "%s", path.c_str()))
        return;
    report.Require(!IniValue(path, "Info", "Version").empty(), "fans.dat [Info] Version");
    std::string previous = CPublicJudge::GetFanFilePath();
    CPublicJudge::SetFanFilePath(path.c_str());
    CPublicJudge judge(0);
    bool loaded = judge.Init() != FALSE;
    if (!report.Require(loaded, "fans.dat loads into the rules engine"))
    {
        CPublicJudge::SetFanFilePath(previous.c_str());
        return;
    }
    for (int mode = 0; mode < 9; ++mode)
    {
        int listed[FAN_COUNT] = {0};
        int colourOf[FAN_COUNT] = {0};
        for (int colour = 0; colour < 6; ++colour)
            for (int fan : judge.GetFanList(mode, colour))
                if (report.Require(fan >= 0 && fan < FAN_COUNT, "mode %d lists fan %d", mode, fan))
                {
                    ++listed[fan];
                    colourOf[fan] = colour;
                }
        for (int fan = 0; fan < FAN_COUNT; ++fan)
            report.Require(listed[fan] == 1, "mode %d lists fan %d once", mode, fan);
        if (mode < 3 || mode > 6)
            continue;
        // Setting a mode leaves the fans it does not list as they were: one engine per mode.
        CPublicJudge scored(0);
        scored.Init();
        scored.SetJudgeMode(mode, 0);
        for (int fan = 0; fan < FAN_COUNT; ++fan)
        {
            int points = scored.GetFanPoints(fan);
            int expected = points == 0   ? 5
                           : fan >= 29   ? 4
                           : points >= 6 ? 0
                           : points >= 4 ? 1
                           : points >= 2 ? 2
                                         : 3;
            report.Require(colourOf[fan] == expected, "mode %d fan %d (%d points) in color%d", mode,
                           fan, points, expected);
        }
    }
    CPublicJudge::SetFanFilePath(previous.c_str());
}
