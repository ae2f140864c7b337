// Wait dialogs: a small modeless window that shows one line of text with an icon and, on
// request, a cancel button, while the program does something that takes time (the login
// shows one while it connects). Two twins: CWaitDlg (template 29800) before skinned dialogs
// are switched on and CSkinWaitDlg (template 29734, section "HMDLG_" + name, "Wait" by
// default) after. Each Show lays the dialog out and paints it at once, because the caller
// is usually busy and pumps no messages. The cancel button (and the skinned caption's close
// command, and Esc) only sets the cancelled flag, which the next Show clears; the dialog
// stays open. The flag is a DWORD a socket can poll (CHMSocket::SetCancelFlag).
#pragma once

#include "afxwin.h"
#include "windows/skin/CoolButton.h"
#include "windows/skin/HyperLinkStatic.h"
#include "windows/skin/SkinDialog.h"

// Template and item ids (IDD_WAIT, IDD_SKIN_WAIT, IDC_WAIT_*).
#include "res/resource.h"

// Called after every Show with the dialog's window and text (tests record and look).
typedef void (*WaitDlgObserver)(HWND dialog, LPCSTR text);
WaitDlgObserver SetWaitDlgObserver(WaitDlgObserver observer);

class CWaitDlg : public CDialog
{
    DECLARE_DYNAMIC(CWaitDlg)
public:
    CWaitDlg(LPCSTR text, BOOL withButton, CWnd* centreOn);
    CWaitDlg(UINT stringId, BOOL withButton, CWnd* centreOn);
    ~CWaitDlg() override;

    void Show(LPCSTR text, BOOL withButton);
    void SetTextId(UINT stringId, BOOL withButton);
    void SetTopMost();
    BOOL IsCancelled() const { return m_dwCancelled != 0; }
    DWORD* GetCancelFlag() { return &m_dwCancelled; }

    BOOL OnInitDialog() override;
    void OnOK() override;

    CButton m_cancel;
    CStatic m_icon;
    CStatic m_textCtrl;
    CString m_text;
    BOOL m_bWithButton;
    DWORD m_dwCancelled;
    BOOL m_bCreated;
    CWnd* m_pCentreOn;
    int m_nFullHeight;
    int m_nWindowToButton;
    int m_nClientToButton;
    BOOL m_bTopMost;

protected:
    afx_msg void OnCancelButton();
    DECLARE_MESSAGE_MAP()
};

class CSkinWaitDlg : public CSkinDialog
{
    DECLARE_DYNAMIC(CSkinWaitDlg)
public:
    CSkinWaitDlg(LPCSTR text, BOOL withButton, CWnd* parent, LPCSTR skinName = NULL);
    CSkinWaitDlg(UINT stringId, BOOL withButton, CWnd* parent, LPCSTR skinName = NULL);
    ~CSkinWaitDlg() override;

    void Show(LPCSTR text, BOOL withButton, BOOL showTitle);
    void SetTextId(UINT stringId, BOOL withButton, BOOL showTitle);
    void SetTopMost();
    BOOL IsCancelled() const { return m_dwCancelled != 0; }
    DWORD* GetCancelFlag() { return &m_dwCancelled; }
    BOOL IsCreated() const { return m_bCreated; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnDrawForeground(CDC* dc) override;

    CStatic m_icon;
    CCoolButton m_cancel;
    CHyperLinkStatic m_textCtrl;
    CString m_text;
    BOOL m_bWithButton;
    DWORD m_dwCancelled;
    BOOL m_bCreated;
    HICON m_hThemeIcon;
    CWnd* m_pCentreOn;
    BOOL m_bTopMost;

protected:
    afx_msg void OnCancelButton();
    DECLARE_MESSAGE_MAP()
};
