// Sets up a rules engine the way the game model does and says whether it found a fan table:
// exit code 1 when a table loaded, 0 when none did. The long-path test starts a copy of it from
// a folder whose path the system cuts short, with a fan table planted in the working folder.
#include <stdio.h>

#include "rules/PublicJudge.h"

int main()
{
    printf("fan table path: \"%s\"\n", CPublicJudge::GetFanFilePath());
    CPublicJudge judge(1);
    return judge.Init() ? 1 : 0;
}
