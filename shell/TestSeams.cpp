/*
 * Lets a test steer the running program through environment variables: answer its boxes, shorten
 * pauses, choose a settings profile and request actions. InstallTestSeams has to run first, since
 * queries such as TestActionRequested answer no until it has set g_seamsOn. It can register
 * WatchGameDialog, which gives each game dialog a timer; PressDialogButton then logs the dialog
 * and posts the button click. SetGameDialogAnswer registers the same watcher without needing the
 * environment.
 */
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
#include "shell/CrashDump.h"
#include "shell/MahJongApp.h"
#include "shell/frame/MainFrame.h"

namespace
{

bool g_seamsOn = false;
std::string g_boxLog;
int g_boxAnswer = IDOK;

// The game dialogs the seam answers, the innermost last: it answers the one in front once it
// shows.
struct AnsweredDialog
{
    CDialog* dialog = nullptr;
    std::string kind, text;
    UINT button = 0; // what the seam presses; 0: the question is left open
    UINT_PTR timer = 0;
    bool logged = false;
};
// Owns its entries: WatchGameDialog creates one when a dialog begins and deletes it when the
// dialog ends.
std::vector<AnsweredDialog*> g_answered;

// In-process tests: where the dialog lines go instead of the box log.
void (*g_dialogSink)(const char* line) = nullptr;

// The file is opened and closed for each line, so a test can read the log while the program runs.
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

// The timer repeats every 100 ms, and an early return simply waits for the next tick. Once the
// dialog is visible the timer is stopped, so the button is pressed once.
void CALLBACK PressDialogButton(HWND, UINT, UINT_PTR timer, DWORD)
{
    // Like a person, the seam answers the dialog in front: one opened inside another's loop
    // first, the other once it has gone.
    if (g_answered.empty() || g_answered.back()->timer != timer)
        return;
    AnsweredDialog& d = *g_answered.back();
    if (InnermostGameDialog() != d.dialog || !d.dialog->m_hWnd ||
        !::IsWindowVisible(d.dialog->m_hWnd))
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
    // Posted, not sent: the callback returns before the dialog handles the click, so d is not
    // deleted while still in use here.
    if (d.button)
        ::PostMessageA(d.dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(d.button, BN_CLICKED), 0);
}

void WatchGameDialog(CDialog* dialog, const char* kind, const char* text, UINT okId,
                     UINT cancelId, BOOL begin)
{
    if (!begin)
    {
        for (size_t i = g_answered.size(); i-- > 0;)
            if (g_answered[i]->dialog == dialog)
            {
                if (g_answered[i]->timer)
                    KillTimer(NULL, g_answered[i]->timer);
                delete g_answered[i];
                g_answered.erase(g_answered.begin() + (ptrdiff_t)i);
                break;
            }
        return;
    }
    AnsweredDialog* d = new AnsweredDialog;
    d->dialog = dialog;
    d->kind = kind ? kind : "";
    d->text = text ? text : "";
    // A negative answer leaves the dialog open. IDOK, or any other answer when there is no cancel
    // button, presses OK. With a cancel button, 0 leaves the question open and 2 presses cancel.
    // The choice is fixed when the dialog begins.
    d->button = g_boxAnswer < 0                      ? 0
                : (g_boxAnswer == IDOK || !cancelId) ? okId
                : g_boxAnswer == 0                   ? 0
                                                     : cancelId;
    // Without a window the system picks the timer's id, which PressDialogButton uses to find out
    // whose tick it is.
    d->timer = SetTimer(NULL, 0, 100, PressDialogButton);
    g_answered.push_back(d);
}

int g_pacePercent = 100;
bool g_paceTrace = false;
std::string g_actions;
std::string g_profile;

// An unset variable and one of 1024 characters or more both give an empty text; nothing is
// returned cut short.
std::string Env(const char* name)
{
    char value[1024];
    DWORD n = GetEnvironmentVariableA(name, value, sizeof(value));
    if (n == 0 || n >= sizeof(value))
        return std::string();
    return std::string(value, n);
}

// A settings profile of a test's own: "PEXA" and more, never the player's key nor another.
bool TestProfileName(const std::string& name)
{
    return name.size() > 4 && name.size() <= 40 && name.compare(0, 4, "PEXA") == 0 &&
           std::all_of(name.begin(), name.end(),
                       [](char c) { return isalnum((unsigned char)c) || c == '_'; });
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
    // The commas at both ends let TestActionRequested match whole names: "shot,close" is kept as
    // ",shot,close," and searched for ",shot,". Blanks are not removed, so "shot, close" would not
    // match "close".
    g_actions = "," + Env("PEXA_TEST_ACTIONS") + ",";
    std::string pace = Env("PEXA_TEST_PACE");
    if (!pace.empty())
    {
        int percent = atoi(pace.c_str());
        // Pauses can only be shortened: "250" gives 100, while "0" or a text without a number
        // gives 1.
        g_pacePercent = percent < 1 ? 1 : percent > 100 ? 100 : percent;
        g_Log.Log("test seams: pauses at %d%%", g_pacePercent);
    }
    g_paceTrace = Env("PEXA_TEST_TRACE") == "1";
    StartAutoPlay();
    const std::string profile = Env("PEXA_TEST_PROFILE");
    if (TestProfileName(profile))
        g_profile = profile;
    else if (!profile.empty())
        g_Log.Log("test seams: settings profile \"%.40s\" refused", profile.c_str());
    std::string boxLog = Env("PEXA_TEST_BOXLOG");
    if (!boxLog.empty())
    {
        std::string answerText = Env("PEXA_TEST_BOXANSWER");
        g_boxAnswer = answerText.empty() ? IDOK : atoi(answerText.c_str());
        g_boxLog = boxLog;
        SetGameDialogWatcher(WatchGameDialog);
        // Answer -1 leaves the game's dialogs to the test; a plain message box has no window
        // to answer, and gets OK.
        const int answer = g_boxAnswer < 0 ? IDOK : g_boxAnswer;
        // The hook keeps its own copies of the path and answer, so a later SetGameDialogAnswer
        // changes the game dialogs but not plain message boxes.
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

// With a sink the dialogs are watched even when the seams are off. Without one, watching continues
// only if the environment had named a box log; otherwise the watcher is removed.
void SetGameDialogAnswer(int answer, void (*sink)(const char* line))
{
    g_boxAnswer = answer;
    g_dialogSink = sink;
    SetGameDialogWatcher(sink || (g_seamsOn && !g_boxLog.empty()) ? WatchGameDialog : nullptr);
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

// At 50 percent 300 ms becomes 150. At 5 percent 10 ms would round down to 0 and is raised to 1,
// so a pause never vanishes. The product is taken in 64 bits to avoid overflow.
int TestPaced(int milliseconds)
{
    if (g_pacePercent >= 100 || milliseconds <= 0)
        return milliseconds;
    int paced = (int)((long long)milliseconds * g_pacePercent / 100);
    return paced > 0 ? paced : 1;
}

void StartTestActions(CMainFrame* frame)
{
    // With no action requested g_actions is just the two added commas, hence the size test.
    if (!frame || !frame->m_hWnd || !g_seamsOn || g_actions.size() <= 2)
        return;
    frame->SetTimer(TEST_ACTIONS_TIMER, 300, NULL);
}

void RunTestActions(CMainFrame* frame)
{
    CMahJongApp* app = GetMahJongApp();
    if (TestActionRequested("shot") && app)
    {
        CString path;
        BOOL ok = ShowScreenshotSaved(app->m_strSnapshotPath, &path);
        g_Log.Log("test: screenshot %s %s", ok ? "written" : "failed", (LPCSTR)path);
    }
    if (TestActionRequested("snapshot") && app)
    {
        CString path;
        BOOL ok = app->SaveSnapshot(&path, 80);
        g_Log.Log("test: snapshot %s %s", ok ? "written" : "failed", (LPCSTR)path);
    }
    if (TestActionRequested("crash"))
    {
        g_Log.Log("test: forced crash");
        // volatile makes the compiler keep the write that follows.
        volatile int* nowhere = NULL;
        *nowhere = 1;
    }
    // Comes last and is posted, so the requested pictures are written before the frame starts to
    // close.
    if (TestActionRequested("close") && frame && frame->m_hWnd)
        frame->PostMessage(WM_CLOSE, 0, 0);
}
