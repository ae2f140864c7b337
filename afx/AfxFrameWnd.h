// CFrameWnd: a top-level window with an optional accelerator table; commands route through
// the frame and then the application object.
#pragma once
#include <windows.h>

class CFrameWnd : public CWnd
{
    DECLARE_DYNCREATE(CFrameWnd)
public:
    static const CRect rectDefault;

    CFrameWnd();
    ~CFrameWnd() override;

    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName,
                        DWORD dwStyle = WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
                        CWnd* pParentWnd = NULL, LPCTSTR lpszMenuName = NULL, DWORD dwExStyle = 0,
                        CCreateContext* pContext = NULL);

    // The accelerator table (from the current resource module, then the program) that
    // PreTranslateMessage translates key messages with.
    BOOL LoadAccelTable(LPCTSTR lpszResourceName);
    BOOL LoadAccelerators(UINT nIDResource) { return LoadAccelTable(MAKEINTRESOURCE(nIDResource)); }
    HACCEL GetDefaultAccelerator() const { return m_hAccelTable; }

    virtual void SetMessageText(LPCTSTR lpszText);
    virtual void SetMessageText(UINT nID);
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    virtual void ActivateFrame(int nCmdShow = -1);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void PostNcDestroy() override; // frames delete themselves

    HACCEL m_hAccelTable;
    HMENU m_hMenuDefault;

protected:
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    DECLARE_MESSAGE_MAP()
};
