/*
 * Shows message boxes and the login's wait dialog, skinned or plain as GetGamePaths().skinnedBoxes
 * says, and falls back to the plain one when the skinned one cannot open. ShowProgramMessageBox
 * runs a modal box on the stack through RunBox. ShowLoginProgress keeps its dialog between calls
 * in g_skinWait or g_plainWait: the create step has to come first, then the text, then the close.
 */
#include "windows/skin/SkinBoxes.h"

#include <memory>

#include "afxwin.h"
#include "core/text/Log.h"
#include "net/FrameworkHelpers.h"
#include "windows/skin/MsgBoxDlg.h"
#include "windows/skin/WaitDlg.h"

namespace
{

bool AfxHookInstalled()
{
    // The hook is read by replacing it: an empty one goes in for a moment and the old one is put
    // back at once.
    AFX_MSGBOX_HOOK hook = AfxSetMessageBoxHook(AFX_MSGBOX_HOOK());
    bool installed = static_cast<bool>(hook);
    AfxSetMessageBoxHook(hook);
    return installed;
}

template <class Box> int RunBox(Box& box, UINT type, BOOL input, CString* field1, CString* field2)
{
    // Taken from the raw type, since the box's constructor strips the top bit from its style.
    // Layout reads the flag during DoModal.
    box.m_box.singleField = (type & 0x80000000u) != 0;
    INT_PTR modal = box.DoModal();
    if (modal == -1)
        return -1;
    if (input)
    {
        if (field1)
            *field1 = box.m_box.input1;
        if (field2)
            *field2 = box.m_box.input2;
        // With input fields a button ends the dialog with IDOK, so the answer comes from the
        // state: No in a Yes/No box gives IDNO here.
        return box.m_box.result;
    }
    return (int)modal;
}

// At most one of the two is set.
std::unique_ptr<CSkinWaitDlg> g_skinWait;
std::unique_ptr<CWaitDlg> g_plainWait;

} // namespace

void InstallSkinnedMessageBoxes()
{
    SetMessageBoxDialog(&ShowProgramMessageBox);
}

int ShowProgramMessageBox(LPCSTR text, UINT type, UINT countdown, BOOL input, CString* field1,
                          CString* field2)
{
    // With a box driver installed the real box runs, even if a hook is present.
    if (!GetMsgBoxDriver() && AfxHookInstalled())
        return AfxShowMessageBox(NULL, text ? text : "", NULL, type & 0x7FFFFFFF);
    if (GetGamePaths().skinnedBoxes)
    {
        CSkinMsgBoxDlg box(input, text, type, countdown);
        int result = RunBox(box, type, input, field1, field2);
        if (result != -1)
            return result;
        // A broken skin must not swallow the message: the plain box shows it.
        g_Log.Log("【ShowProgramMessageBox】the skinned box could not open, the plain box "
                  "shows the message");
    }
    CMsgBoxDlg box(input, text, type, countdown);
    return RunBox(box, type, input, field1, field2);
}

void ShowLoginProgress(HMWaitStep step, UINT stringId)
{
    switch (step)
    {
    case HM_WAIT_CREATE:
        g_skinWait.reset();
        g_plainWait.reset();
        if (GetGamePaths().skinnedBoxes)
            g_skinWait.reset(new CSkinWaitDlg((LPCSTR)NULL, FALSE, NULL, NULL));
        else
            g_plainWait.reset(new CWaitDlg((LPCSTR)NULL, FALSE, NULL));
        return;
    case HM_WAIT_TEXT:
        if (g_skinWait)
        {
            g_skinWait->SetTextId(stringId, FALSE, FALSE);
            if (g_skinWait->IsCreated())
                return;
            // A broken skin must not swallow the notice: the plain dialog shows it.
            g_Log.Log("【ShowLoginProgress】the skinned wait dialog could not open, the plain "
                      "one shows the notice");
            g_skinWait.reset();
            g_plainWait.reset(new CWaitDlg((LPCSTR)NULL, FALSE, NULL));
        }
        if (g_plainWait)
            g_plainWait->SetTextId(stringId, FALSE);
        return;
    case HM_WAIT_CLOSE:
        g_skinWait.reset();
        g_plainWait.reset();
        return;
    }
}

HWND GetLoginWaitWindow()
{
    if (g_skinWait && g_skinWait->GetSafeHwnd())
        return g_skinWait->GetSafeHwnd();
    if (g_plainWait && g_plainWait->GetSafeHwnd())
        return g_plainWait->GetSafeHwnd();
    return NULL;
}
