// Plugs the message boxes and wait dialogs of this folder into the platform link's seams:
// HMMessageBox, HMMessageBoxId, HMMessageBoxEx and HMMessageBoxTop show CSkinMsgBoxDlg once
// start-up has switched skinned boxes on (CMsgBoxDlg before), and the login's progress goes
// to a wait dialog. The network layer never includes this folder; start-up installs these.
//
// While an afx message-box hook is installed and no box driver is (SetMsgBoxDriver), the
// boxes go to the hook instead of a modal dialog, so tests of other areas never block.
#pragma once

#include <windows.h>

#include "afx.h"
#include "net/HMSocket.h"

// Installs ShowProgramMessageBox as the platform link's message-box dialog.
void InstallSkinnedMessageBoxes();

// The message-box dialog seam (net/FrameworkHelpers.h, HMBoxDialogFn).
int ShowProgramMessageBox(LPCSTR text, UINT type, UINT countdown, BOOL input, CString* field1,
                          CString* field2);

// The login's wait dialog (CHMSocket::SetProgressCallback): built empty, skinned when skinned
// boxes are on, else plain; a string id shows or replaces its notice; closing destroys it.
void ShowLoginProgress(HMWaitStep step, UINT stringId);
// The open login wait dialog's window, NULL when none is shown.
HWND GetLoginWaitWindow();
