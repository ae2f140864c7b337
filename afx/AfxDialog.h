// CDialog: modal (DoModal runs its own loop) and modeless (Create) dialogs, from a template of
// the current resource module (then the program) by id or name, or from a template in memory.
// The window is created with CreateDialogIndirectParam; the object is attached at its first
// message and then runs through AfxWndProc like every CWnd, with the dialog manager's
// procedure as its default procedure.
#pragma once
#include <windows.h>

class CDialog : public CWnd
{
    DECLARE_DYNAMIC(CDialog)
public:
    explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = NULL);
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = NULL);
    ~CDialog() override;

    // Modeless.
    virtual BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = NULL);
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = NULL);
    virtual BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = NULL,
                                void* lpDialogInit = NULL);
    virtual BOOL CreateIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd = NULL);

    // Modal.
    BOOL InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = NULL,
                           void* lpDialogInit = NULL);
    BOOL InitModalIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd = NULL);
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);
    // TRUE while the modal loop runs and nothing has ended it yet.
    BOOL ContinueModal() const { return m_bContinueModal; }

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // The dialog's font as the dialog manager sets it from the template (WM_SETFONT), before
    // the controls are made; the dialog manager's own handling runs after it.
    virtual void OnSetFont(CFont* pFont);
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void NextDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
    void PrevDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
    void GotoDlgCtrl(CWnd* pWndCtrl)
    {
        ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->GetSafeHwnd()), 1);
    }
    void SetDefID(UINT nID) { ::SendMessage(m_hWnd, DM_SETDEFID, nID, 0); }
    DWORD GetDefID() const { return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0)); }
    void MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

    CWnd* m_pParentWnd;
    LPCTSTR m_lpszTemplateName;
    LPCDLGTEMPLATE m_lpDialogTemplate;
    HGLOBAL m_hDialogTemplate;
    void* m_lpDialogInit;

protected:
    CDialog();
    // The template to create from: in memory, or loaded from the resource modules.
    LPCDLGTEMPLATE LockTemplate(HINSTANCE* phInst);
    BOOL CreateDlgIndirect(LPCDLGTEMPLATE lpTemplate, CWnd* pParentWnd, HINSTANCE hInst);
    int RunModalLoop();
    afx_msg LRESULT HandleSetFont(WPARAM wParam, LPARAM lParam);

    BOOL m_bModal;
    BOOL m_bContinueModal;
    int m_nModalResult;

    DECLARE_MESSAGE_MAP()
};
