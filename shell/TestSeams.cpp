#include "shell/TestSeams.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "afxwin.h"
#include "core/text/Log.h"
#include "shell/AutoPlay.h"

namespace
{

bool g_seamsOn = false;
int g_pacePercent = 100;
std::string g_actions;

std::string Env(const char* name)
{
    char value[1024];
    DWORD n = GetEnvironmentVariableA(name, value, sizeof(value));
    if (n == 0 || n >= sizeof(value))
        return std::string();
    return std::string(value, n);
}

} // namespace

void InstallTestSeams()
{
    if (Env("PEXA_TEST_SEAMS") != "1")
        return;
    g_seamsOn = true;
    std::string log = Env("PEXA_TEST_LOG");
    if (!log.empty())
        SetDefaultLogPath(log.c_str());
    g_actions = "," + Env("PEXA_TEST_ACTIONS") + ",";
    std::string pace = Env("PEXA_TEST_PACE");
    if (!pace.empty())
    {
        int percent = atoi(pace.c_str());
        g_pacePercent = percent < 1 ? 1 : percent > 100 ? 100 : percent;
        g_Log.Log("test seams: pauses at %d%%", g_pacePercent);
    }
    StartAutoPlay();
    std::string boxLog = Env("PEXA_TEST_BOXLOG");
    if (!boxLog.empty())
    {
        std::string answerText = Env("PEXA_TEST_BOXANSWER");
        int answer = answerText.empty() ? IDOK : atoi(answerText.c_str());
        AfxSetMessageBoxHook(
            [boxLog, answer](HWND, LPCTSTR text, LPCTSTR, UINT) -> int
            {
                FILE* f = fopen(boxLog.c_str(), "ab");
                if (f)
                {
                    fprintf(f, "box: %s\n", text ? text : "");
                    fclose(f);
                }
                return answer;
            });
    }
}

BOOL TestActionRequested(const char* action)
{
    if (!g_seamsOn)
        return FALSE;
    return g_actions.find("," + std::string(action) + ",") != std::string::npos;
}

int TestPaced(int milliseconds)
{
    if (g_pacePercent >= 100 || milliseconds <= 0)
        return milliseconds;
    int paced = (int)((long long)milliseconds * g_pacePercent / 100);
    return paced > 0 ? paced : 1;
}
