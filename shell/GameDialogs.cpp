/*
 * Keeps a stack of the modal dialogs whose loops are running, so that other code can count them,
 * find the front one or end the open questions. RunGameDialog pushes an entry before DoModal and
 * removes it afterwards.
 */
#include "shell/GameDialogs.h"

#include <algorithm>
#include <vector>

#include "afxwin.h"
#include "core/text/Log.h"

namespace
{

struct RunningDialog
{
    CDialog* dialog;
    bool question; // it has a cancel button: it asks something
};
// The innermost last.
std::vector<RunningDialog> g_running;
GameDialogWatcher g_watcher = nullptr;

} // namespace

int RunGameDialog(CDialog* dialog, const char* kind, const char* text, UINT okId, UINT cancelId)
{
    if (!dialog)
        return -1;
    g_running.push_back(RunningDialog{dialog, cancelId != 0});
    // Copied so that the begin and end calls reach the same watcher, even if another is set while
    // the dialog runs.
    const GameDialogWatcher watcher = g_watcher;
    if (watcher)
        watcher(dialog, kind, text, okId, cancelId, TRUE);
    const int result = (int)dialog->DoModal();
    for (size_t i = g_running.size(); i-- > 0;)
        if (g_running[i].dialog == dialog)
        {
            g_running.erase(g_running.begin() + (ptrdiff_t)i);
            break;
        }
    if (watcher)
        watcher(dialog, kind, text, okId, cancelId, FALSE);
    return result;
}

int OpenGameDialogs()
{
    return (int)g_running.size();
}

CDialog* InnermostGameDialog()
{
    return g_running.empty() ? NULL : g_running.back().dialog;
}

void EndGameQuestions(int result)
{
    for (size_t i = g_running.size(); i-- > 0;)
    {
        CDialog* dialog = g_running[i].dialog;
        // An entry exists before its window does, and stays after EndDialog until DoModal returns;
        // both cases are skipped here.
        if (g_running[i].question && dialog->m_hWnd && dialog->ContinueModal())
        {
            g_Log.Log("【EndGameQuestions】the table has ended: its open question is closed");
            dialog->EndDialog(result);
        }
    }
}

void SetGameDialogWatcher(GameDialogWatcher watcher)
{
    g_watcher = watcher;
}
