// The window layer: application, windows, message maps, frames, dialogs, controls, device
// contexts and GDI objects.
#pragma once
#include "afx.h"
#include <windows.h>
#include <commctrl.h>

#include "AfxWinState.h"
#include "AfxMsgBox.h"
#include "AfxCmdTarget.h"
#include "AfxMsgMapWm.h"
#include "AfxMsgMapCmd.h"
#include "AfxMsgMapReflect.h"
#include "AfxGdi.h"
#include "AfxWnd.h"
#include "AfxOcc.h"
#include "AfxDC.h"
#include "AfxImageList.h"
#include "AfxFrameWnd.h"
#include "AfxDialog.h"
#include "AfxButton.h"
#include "AfxStatic.h"
#include "AfxEdit.h"
#include "AfxListBox.h"
#include "AfxComboBox.h"
#include "AfxScrollBar.h"
#include "AfxWinApp.h"
