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
std::string g_boxLog;
int g_boxAnswer = IDOK;

// The dialog the seam answers, while it runs.
struct PendingDialog
{
    CDialog* dialog = nullptr;
    std::string kind, text;
    UINT button = 0;
    UINT_PTR timer = 0;
} g_pending;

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

void CALLBACK PressDialogButton(HWND, UINT, UINT_PTR, DWORD)
{
    CDialog* dialog = g_pending.dialog;
    if (!dialog || !dialog->m_hWnd || !::IsWindowVisible(dialog->m_hWnd))
        return; // not shown yet
    KillTimer(NULL, g_pending.timer);
    g_pending.timer = 0;
    std::string text = g_pending.text;
    if (text.empty())
    {
        char item[512] = "";
        ::GetDlgItemTextA(dialog->m_hWnd, 1040, item, sizeof(item));
        text = item;
    }
    AppendBoxLog("dialog: " + g_pending.kind + ": " + text);
    ::PostMessageA(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(g_pending.button, BN_CLICKED), 0);
}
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
        g_boxLog = boxLog;
        g_boxAnswer = answer;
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
    const bool answered = g_dialogSink || (g_seamsOn && !g_boxLog.empty());
    if (!answered || g_pending.dialog)
        return (int)dialog->DoModal();
    g_pending.dialog = dialog;
    g_pending.kind = kind ? kind : "";
    g_pending.text = text ? text : "";
    g_pending.button = (g_boxAnswer == IDOK || !cancelId) ? okId : cancelId;
    g_pending.timer = SetTimer(NULL, 0, 100, PressDialogButton);
    int result = (int)dialog->DoModal();
    if (g_pending.timer)
        KillTimer(NULL, g_pending.timer);
    g_pending = PendingDialog();
    return result;
}

void SetGameDialogAnswer(int answer, void (*sink)(const char* line))
{
    g_boxAnswer = answer;
    g_dialogSink = sink;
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
