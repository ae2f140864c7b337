// The shipped program's stand-ins for the test seams (shell/TestSeams.h): no environment
// variable switches anything on. The test programs and the program's test build link the
// seams themselves instead.
#include "shell/TestSeams.h"

void InstallTestSeams()
{
}

const char* TestSettingsProfile()
{
    return NULL;
}

BOOL TestPaceTrace()
{
    return FALSE;
}

int TestPaced(int milliseconds)
{
    return milliseconds;
}

void StartTestActions(CMainFrame*)
{
}

void RunTestActions(CMainFrame*)
{
}
