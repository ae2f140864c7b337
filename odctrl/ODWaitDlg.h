// CODWaitDlg: a modeless skinned waiting window (animated picture, message, optional
// self-running progress bar, optional cancel button) from the skin's dialog template; its
// button posts WM_USER + 153 to the owner. CODMsgDlg and ODMessageBox: a modal skinned message
// box that understands the MB_* flags, takes button texts and icons from the skin and can
// count down. Theme sections "ODWaitDlg" and "ODMsgDlg".
#pragma once
#include "afxwin.h"

#include "ODDialog.h"
#include "ODButton.h"
#include "ODProgressCtrl.h"
#include "ODStatic.h"

#define WM_OD_WAITDLG_BUTTON (WM_USER + 153)

class CODWaitDlg : public CODDialog
{
public:
    CODWaitDlg();
    ~CODWaitDlg() override;

    static void LoadTheme();
    static int s_nImageID, s_nTextID, s_nProgressID, s_nDialogID, s_nBtnID, s_nMode;
    static char s_szImage[128];

    BOOL Create(CWnd* parent, BOOL caption, const char* title);
    void Show(const char* message, const char* buttonText, UINT progressPeriod, const char* title);
    void Hide();
    int SetMode(int mode);
    int GetMode() const { return m_nMode; }
    BOOL IsCancelled() const { return m_bCancelled; }
    void SetNotifyWnd(CWnd* wnd) { m_pNotify = wnd; }
    CODProgressCtrl& Progress() { return m_progress; }
    CODButton& Button() { return m_button; }
    CODStatic& ImageStatic() { return m_imageStatic; }
    CODStatic& TextStatic() { return m_textStatic; }

    void ApplyTheme() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL Layout(BOOL centre);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

    BOOL m_bCancelled;
    int m_nImageID, m_nTextID, m_nProgressID, m_nDialogID, m_nBtnID;
    char m_szImage[128];
    BOOL m_bOwnImage;
    int m_nMode;
    BOOL m_bOwnMode;
    CODStatic m_imageStatic;
    CODStatic m_textStatic;
    CODProgressCtrl m_progress;
    CODButton m_button;
    BOOL m_bCaption;
    CString m_strButton;
    CString m_strTitle;
    CString m_strMessage;
    UINT m_nPeriod;
    BOOL m_bCentre;
    CWnd* m_pParentWnd;
    CWnd* m_pNotify;
};

class CODMsgDlg : public CODDialog
{
public:
    enum
    {
        IconWarning,
        IconInformation,
        IconQuestion,
        IconStop,
        TextAbortRetryIgnore,
        TextOkCancel,
        TextRetryCancel,
        TextYesNo,
        TextYesNoCancel,
        TextOk,
        TextCount
    };

    CODMsgDlg(const char* text, const char* caption, UINT type, int countdown, BOOL scrollText,
              CWnd* parent);
    ~CODMsgDlg() override;

    static void LoadTheme();
    static int s_nImageID, s_nTextID, s_nDialogID, s_nBtnIDs[4];
    static char s_szTexts[TextCount][128];

    CString SetButtonText(int index, const char* text);
    CString GetButtonText(int index) const;
    int GetButtonCount() const { return m_nButtons; }
    int GetResult(int index) const { return (index >= 0 && index < 4) ? m_nResults[index] : 0; }
    int GetButtonId(int index) const { return (index >= 0 && index < 4) ? m_nBtnIDs[index] : 0; }
    CODButton& Button(int index) { return m_buttons[index & 3]; }
    CODStatic& ImageStatic() { return m_imageStatic; }
    CODStatic& TextStatic() { return m_textStatic; }

    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;

protected:
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

    int m_nImageID, m_nTextID, m_nDialogID;
    int m_nBtnIDs[4];
    char m_szTexts[TextCount][128];
    CODStatic m_imageStatic;
    CODStatic m_textStatic;
    CODButton m_buttons[4];
    int m_nResults[4];
    CString m_strButtons[4];
    CString m_strCaption;
    CString m_strMessage;
    UINT m_nType;
    int m_nButtons;
    int m_nCountdown;
    void* m_pTemplate;
    BOOL m_bCentre;
    int m_nRemaining;
    BOOL m_bScroll;
};

// Shows a skinned message box; returns the pressed button's result, IDCANCEL for Esc or
// close, -1 when the countdown ran out or the skin has no dialog template.
int ODMessageBox(const char* text, const char* caption, UINT type, int countdownSeconds = 0,
                 BOOL scrollText = FALSE, CWnd* parent = NULL);
