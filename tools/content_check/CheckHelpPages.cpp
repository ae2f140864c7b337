// The rules help pages: one page per game kind in the "help" folder, each with an anchor for
// every scoring item of the fan table.
#include "ContentCheck.h"

#include "rules/JudgeRecords.h"

#include <cstdio>

void CheckHelpPages(CContentReport& report)
{
    for (const char* page : {"index.html", "index1.html", "index2.html", "index3.html"})
    {
        std::string path = report.Path(std::string("help\\") + page);
        std::string data;
        if (!report.Require(ReadWholeFile(path, &data), "%s", path.c_str()))
            continue;
        for (int fan = 0; fan < FAN_COUNT; ++fan)
        {
            char anchor[32];
            snprintf(anchor, sizeof(anchor), "id=\"fan_%03d\"", fan);
            report.Require(data.find(anchor) != std::string::npos, "%s anchor fan_%03d", page, fan);
        }
    }
}
