// CDataExchange: the dialog data-exchange context (direction and dialog), enough for the DDX_
// functions that take over dialog controls.
#pragma once
#include "afxwin.h"

class CDataExchange
{
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd), m_idLastControl(0)
    {
    }
    // The dialog item of that id (remembered as the last control); NULL when it is missing.
    HWND PrepareCtrl(int nIDC)
    {
        m_idLastControl = nIDC;
        return m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), nIDC) : NULL;
    }
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    int m_idLastControl;
};
