/*
 * Runs skinned dialogs that cancel themselves when a countdown ends. Each OnInitDialog calls
 * Shape, adds buttons and the background only if there is a picture, and then calls Finish, which
 * starts the timer. From then on OnTimer drives Tick, while OnCommand lets a button end the dialog
 * earlier.
 */
#include "windows/dialogs/TimedDialogs.h"

#include <stdio.h>

#include "core/text/Log.h"
#include "res/resource.h"
#include "table/ImageDraw.h"
#include "table/AnimTable.h"
#include "table/GameTheme.h"

namespace
{
HBRUSH WhiteBrush()
{
    // Created at first use and shared by the dialogs. A brush returned from OnCtlColor is used
    // after the handler ends, so it must outlive the call.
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

int CDlgTimedBase::Shape(HBITMAP back, int corner)
{
    CGameTheme* theme = FrameTheme();
    // A NULL bitmap counts as 0 x 0 and so takes the path without a picture.
    SIZE size = back ? BitmapSize(back) : SIZE{0, 0};
    if (!theme || size.cx <= 0 || size.cy <= 0)
    {
        // A window sized to no picture could be neither seen nor answered: the template's
        // plain look stays.
        g_Log.Log("【CDlgTimedBase::Shape】no picture for dialog %u", m_nTemplate);
        return 0;
    }
    {
        // The inner block releases the lock before the style and size changes below, which send
        // messages to the window.
        CAnimTableLock hold(FrameAnimTable());
        theme->SetWindowRgnFromBitmap(m_hWnd, back, corner, RGB(255, 0, 255));
    }
    // The picture is the whole window: no frame of the template's.
    ModifyStyle(WS_CAPTION | WS_BORDER | WS_DLGFRAME | WS_THICKFRAME, 0);
    ModifyStyleEx(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_STATICEDGE, 0);
    // SWP_FRAMECHANGED makes the style changes above take effect on the frame.
    SetWindowPos(NULL, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (!m_image.Make(size.cx, size.cy))
    {
        g_Log.Log("【CDlgTimedBase::Shape】no memory image of %d x %d for dialog %u",
                  (int)size.cx, (int)size.cy, m_nTemplate);
        return -1;
    }
    m_bSkinned = TRUE;
    return 1;
}

// Call only after Shape has returned 1: the theme, the bitmap and the memory image are used here
// without a check.
void CDlgTimedBase::CopyBackground(HBITMAP back)
{
    CGameTheme* theme = FrameTheme();
    SIZE size = BitmapSize(back);
    CAnimTableLock hold(FrameAnimTable());
    theme->BltBitmap(m_image.dc, 0, 0, size.cx, size.cy, back, 0, 0, SRCCOPY);
}

void CDlgTimedBase::Finish()
{
    Invalidate();
    CenterWindow();
    SetTimer(1, 1000, NULL);
}

void CDlgTimedBase::Tick()
{
    // The old value decides, so 0 is still shown for a second: starting at 2, the ticks show 1,
    // then 0, and the third closes the dialog.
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
    // The timer stops first, so no further tick arrives while the dialog is ending.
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
        // A COLORREF holds blue, green, red from the high byte down, so this is red FF, green 4B,
        // blue BD.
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
        // Only the prompt accepts this button; in the notice the command goes on to the base
        // class.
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
    int shaped = Shape(back, 63);
    if (shaped < 0)
        return FailCreation();
    // Only a positive result proves that theme and back are not NULL. With 0 the dialog keeps the
    // template's look and still counts down.
    if (shaped > 0)
    {
        AddButton(TIMED_OK, theme->m_sExitDlgBmpInfo.hbmpBtn[0], 33, 105);
        AddButton(TIMED_CANCEL, theme->m_sExitDlgBmpInfo.hbmpBtn[1], 198, 105);
        AddButton(TIMED_CLOSE, theme->m_sExchangeBmpInfo.hbmpBtn[2], 303, 6);
        CopyBackground(back);
        // CopyBackground has released its own lock by now; this one ends with the block, before
        // Finish.
        CAnimTableLock hold(FrameAnimTable());
        theme->SetWindowRgnFromBitmap(m_hWnd, back, 20, RGB(255, 0, 255));
    }
    Finish();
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
    int shaped = Shape(back, 20);
    if (shaped < 0)
        return FailCreation();
    if (shaped > 0)
    {
        AddButton(TIMED_CLOSE, theme->m_sMessageDlgBmpInfo.hbmpBtn[2], 126, 106);
        CopyBackground(back);
    }
    // The flags make the zeros count for nothing: only the stacking order changes here, and Finish
    // centres the window afterwards.
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Finish();
    NotifyObserver();
    return TRUE;
}
