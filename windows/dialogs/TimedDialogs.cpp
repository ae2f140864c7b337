#include "windows/dialogs/TimedDialogs.h"

#include <stdio.h>

#include "res/resource.h"
#include "table/AnimTable.h"
#include "table/GameTheme.h"

namespace
{
HBRUSH WhiteBrush()
{
    static HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
    return brush;
}
} // namespace

BEGIN_MESSAGE_MAP(CDlgTimedBase, CPictureDialog)
ON_WM_TIMER()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CDlgTimedBase::CDlgTimedBase(UINT templateId, int seconds, CWnd* parent)
    : CPictureDialog(templateId, parent), m_nRemaining(seconds < 1 ? 10 : seconds)
{
}

BOOL CDlgTimedBase::Start(HBITMAP back, int corner)
{
    // Without the theme's picture the template's plain look stays; a picture whose memory
    // copy cannot be made ends the dialog.
    if (MakePicture(back, corner, FALSE) < 0)
        return FALSE;
    char text[16];
    snprintf(text, sizeof(text), "%d", m_nRemaining);
    SetDlgItemText(IDC_TIMED_SECONDS, text);
    Invalidate();
    CenterWindow();
    SetTimer(1, 1000, NULL);
    return TRUE;
}

void CDlgTimedBase::Tick()
{
    int before = m_nRemaining--;
    if (before >= 1)
    {
        char text[16];
        snprintf(text, sizeof(text), "%d", m_nRemaining);
        SetDlgItemText(IDC_TIMED_SECONDS, text);
        if (HWND item = ::GetDlgItem(m_hWnd, IDC_TIMED_SECONDS))
            ::InvalidateRect(item, NULL, TRUE);
        return;
    }
    KillTimer(1);
    EndDialog(IDCANCEL);
}

void CDlgTimedBase::OnTimer(UINT_PTR)
{
    Tick();
}

HBRUSH CDlgTimedBase::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind)
{
    if (wnd && wnd->GetDlgCtrlID() == IDC_TIMED_SECONDS)
    {
        dc->SetTextColor(0xBD4BFF);
        dc->SetBkColor(RGB(255, 255, 255));
        return WhiteBrush();
    }
    return CPictureDialog::OnCtlColor(dc, wnd, kind);
}

BOOL CDlgTimedBase::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam))
    {
    case TIMED_OK:
        if (m_nTemplate == IDD_TIMED_PROMPT)
        {
            OnOK();
            return TRUE;
        }
        break;
    case TIMED_CANCEL:
    case TIMED_CLOSE: OnCancel(); return TRUE;
    }
    return CPictureDialog::OnCommand(wParam, lParam);
}

CDlgTimedPrompt::CDlgTimedPrompt(int seconds, CWnd* parent)
    : CDlgTimedBase(IDD_TIMED_PROMPT, seconds, parent)
{
}

BOOL CDlgTimedPrompt::OnInitDialog()
{
    CDialog::OnInitDialog();
    CGameTheme* theme = FrameTheme();
    HBITMAP back = theme ? theme->m_sExitDlgBmpInfo.hbmpWnd : NULL;
    if (theme && back)
    {
        if (!Start(back, 63))
            return FailCreation();
        AddButton(TIMED_OK, theme->m_sExitDlgBmpInfo.hbmpBtn[0], 33, 105);
        AddButton(TIMED_CANCEL, theme->m_sExitDlgBmpInfo.hbmpBtn[1], 198, 105);
        AddButton(TIMED_CLOSE, theme->m_sExchangeBmpInfo.hbmpBtn[2], 303, 6);
        {
            CAnimTableLock hold(FrameAnimTable());
            theme->SetWindowRgnFromBitmap(m_hWnd, back, 20, RGB(255, 0, 255));
        }
    }
    else if (!Start(NULL, 0))
        return FailCreation();
    NotifyObserver();
    return TRUE;
}

CDlgTimedNotice::CDlgTimedNotice(int seconds, CWnd* parent)
    : CDlgTimedBase(IDD_TIMED_NOTICE, seconds, parent)
{
}

BOOL CDlgTimedNotice::OnInitDialog()
{
    CDialog::OnInitDialog();
    CGameTheme* theme = FrameTheme();
    HBITMAP back = theme ? theme->m_sMessageDlgBmpInfo.hbmpWnd[0] : NULL;
    if (!Start(back, 20))
        return FailCreation();
    if (theme && back)
        AddButton(TIMED_CLOSE, theme->m_sMessageDlgBmpInfo.hbmpBtn[2], 126, 106);
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    NotifyObserver();
    return TRUE;
}
