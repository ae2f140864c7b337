#include "shell/TestSeams.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "afxwin.h"
#include "core/text/Log.h"
#include "shell/AutoPlay.h"

namespace
{

bool g_seamsOn = false;
std::string g_boxLog;
int g_boxAnswer = IDOK;

// The game dialogs whose loops run, the innermost last; with the box log on, the seam answers
// the innermost once it shows.
struct RunningDialog
{
    CDialog* dialog = nullptr;
    std::string kind, text;
    bool question = false; // it has a cancel button: it asks something
    UINT button = 0;       // what the seam presses; 0: the question is left open
    UINT_PTR timer = 0;
    bool logged = false;
};
std::vector<RunningDialog*> g_running;

// In-process tests: where the dialog lines go instead of the box log.
void (*g_dialogSink)(const char* line) = nullptr;

void AppendBoxLog(const std::string& line)
{
    if (g_dialogSink)
    {
        g_dialogSink(line.c_str());
        return;
    }
    FILE* f = fopen(g_boxLog.c_str(), "ab");
    if (f)
    {
        fprintf(f, "%s\n", line.c_str());
        fclose(f);
    }
}

void CALLBACK PressDialogButton(HWND, UINT, UINT_PTR timer, DWORD)
{
    // Like a person, the seam answers the dialog in front: one opened inside another's loop
    // first, the other once it has gone.
    if (g_running.empty() || g_running.back()->timer != timer)
        return;
    RunningDialog& d = *g_running.back();
    if (!d.dialog->m_hWnd || !::IsWindowVisible(d.dialog->m_hWnd))
        return; // not shown yet
    if (!d.logged)
    {
        std::string text = d.text;
        if (text.empty())
        {
            char item[512] = "";
            ::GetDlgItemTextA(d.dialog->m_hWnd, 1040, item, sizeof(item));
            text = item;
        }
        AppendBoxLog("dialog: " + d.kind + ": " + text);
        d.logged = true;
    }
    KillTimer(NULL, d.timer);
    d.timer = 0;
    if (d.button)
        ::PostMessageA(d.dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(d.button, BN_CLICKED), 0);
}
int g_pacePercent = 100;
bool g_paceTrace = false;
std::string g_actions;
std::string g_profile;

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
    g_paceTrace = Env("PEXA_TEST_TRACE") == "1";
    StartAutoPlay();
    const std::string profile = Env("PEXA_TEST_PROFILE");
    if (!profile.empty() && profile.size() <= 40 &&
        std::all_of(profile.begin(), profile.end(),
                    [](char c) { return isalnum((unsigned char)c) || c == '_'; }))
        g_profile = profile;
    std::string boxLog = Env("PEXA_TEST_BOXLOG");
    if (!boxLog.empty())
    {
        std::string answerText = Env("PEXA_TEST_BOXANSWER");
        g_boxAnswer = answerText.empty() ? IDOK : atoi(answerText.c_str());
        g_boxLog = boxLog;
        // Answer -1 leaves the game's dialogs to the test; a plain message box has no window
        // to answer, and gets OK.
        const int answer = g_boxAnswer < 0 ? IDOK : g_boxAnswer;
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

int RunGameDialog(CDialog* dialog, const char* kind, const char* text, UINT okId, UINT cancelId)
{
    if (!dialog)
        return -1;
    RunningDialog running;
    running.dialog = dialog;
    running.question = cancelId != 0;
    if (g_dialogSink || (g_seamsOn && !g_boxLog.empty()))
    {
        running.kind = kind ? kind : "";
        running.text = text ? text : "";
        running.button = g_boxAnswer < 0                      ? 0
                         : (g_boxAnswer == IDOK || !cancelId) ? okId
                         : g_boxAnswer == 0                   ? 0
                                                              : cancelId;
        running.timer = SetTimer(NULL, 0, 100, PressDialogButton);
    }
    g_running.push_back(&running);
    const int result = (int)dialog->DoModal();
    g_running.erase(std::find(g_running.begin(), g_running.end(), &running));
    if (running.timer)
        KillTimer(NULL, running.timer);
    return result;
}

int OpenGameDialogs()
{
    return (int)g_running.size();
}

void EndGameQuestions(int result)
{
    for (size_t i = g_running.size(); i-- > 0;)
    {
        CDialog* dialog = g_running[i]->dialog;
        if (g_running[i]->question && dialog->m_hWnd && dialog->ContinueModal())
        {
            g_Log.Log("【EndGameQuestions】the table has ended: its open question is closed");
            dialog->EndDialog(result);
        }
    }
}

void SetGameDialogAnswer(int answer, void (*sink)(const char* line))
{
    g_boxAnswer = answer;
    g_dialogSink = sink;
}

const char* TestSettingsProfile()
{
    return g_seamsOn && !g_profile.empty() ? g_profile.c_str() : NULL;
}

BOOL TestActionRequested(const char* action)
{
    if (!g_seamsOn)
        return FALSE;
    return g_actions.find("," + std::string(action) + ",") != std::string::npos;
}

BOOL TestPaceTrace()
{
    return g_seamsOn && g_paceTrace;
}

int TestPaced(int milliseconds)
{
    if (g_pacePercent >= 100 || milliseconds <= 0)
        return milliseconds;
    int paced = (int)((long long)milliseconds * g_pacePercent / 100);
    return paced > 0 ? paced : 1;
}
