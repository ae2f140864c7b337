/*
 * A frame window that owns itself: destruction ends in PostNcDestroy, which deletes the object, so
 * frames must be allocated with new and not used after they are destroyed. Create loads the menu
 * and hands it to the window. Key messages pass the accelerator table in PreTranslateMessage, and
 * the resulting commands are offered to the frame's own handlers and then to the application in
 * OnCmdMsg.
 */
#include "afxwin.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() : m_hAccelTable(NULL), m_hMenuDefault(NULL)
{
}

CFrameWnd::~CFrameWnd()
{
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == NULL)
        cs.lpszClass = AfxGetDefaultFrameClass();
    return TRUE;
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                       const RECT& rect, CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle,
                       CCreateContext*)
{
    HMENU hMenu = NULL;
    if (lpszMenuName != NULL)
    {
        HINSTANCE hRes = AfxGetResourceHandle();
        if (hRes != NULL)
            hMenu = ::LoadMenu(hRes, lpszMenuName);
        // A menu absent from the current resource module is looked for in the program itself.
        if (hMenu == NULL)
            hMenu = ::LoadMenu(::GetModuleHandle(NULL), lpszMenuName);
        if (hMenu == NULL)
        {
            PostNcDestroy(); // failed like any creation: the frame deletes itself
            return FALSE;
        }
    }
    // Stored before CreateEx, since after a failure the object may no longer exist.
    m_hMenuDefault = hMenu;
    int cx = rect.right - rect.left;
    int cy = rect.bottom - rect.top;
    // For rectDefault the difference of the edges is no size, so Windows is asked to choose the
    // width and height as well.
    if (rect.left == CW_USEDEFAULT)
    {
        cx = CW_USEDEFAULT;
        cy = CW_USEDEFAULT;
    }
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, cx, cy,
                  pParentWnd->GetSafeHwnd(), hMenu))
    {
        // The object may be gone (a failed creation ends in PostNcDestroy): only the menu is ours.
        if (hMenu != NULL)
            ::DestroyMenu(hMenu);
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCTSTR lpszResourceName)
{
    // A second call returns FALSE and leaves the first table in use; after a failed load the
    // member is still NULL, so another name can be tried.
    if (m_hAccelTable != NULL)
        return FALSE; // one table per frame
    HINSTANCE hRes = AfxGetResourceHandle();
    if (hRes != NULL)
        m_hAccelTable = ::LoadAccelerators(hRes, lpszResourceName);
    if (m_hAccelTable == NULL)
        m_hAccelTable = ::LoadAccelerators(::GetModuleHandle(NULL), lpszResourceName);
    return m_hAccelTable != NULL;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // A translated key has already been sent as a command, so TRUE keeps it from being dispatched
    // a second time.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable != NULL &&
        ::TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg))
        return TRUE;
    return CWnd::PreTranslateMessage(pMsg);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return CWnd::OnCommand(wParam, lParam);
}

void CFrameWnd::SetMessageText(LPCTSTR)
{
}
void CFrameWnd::SetMessageText(UINT)
{
}
void CFrameWnd::RecalcLayout(BOOL)
{
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    // -1 picks the command from the current state: a minimized frame is restored, another one is
    // just shown.
    if (nCmdShow == -1)
        nCmdShow = IsIconic() ? SW_RESTORE : SW_SHOW;
    ShowWindow(nCmdShow);
    BringWindowToTop();
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    return CWnd::OnCreate(lpCreateStruct);
}

void CFrameWnd::OnClose()
{
    DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
    // The menu given to Create goes with the window (Windows destroys the attached one).
    m_hMenuDefault = NULL;
    CWnd::OnDestroy();
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
}

void CFrameWnd::OnSysCommand(UINT nID, LPARAM lParam)
{
    CWnd::OnSysCommand(nID, lParam);
}

void CFrameWnd::PostNcDestroy()
{
    // Must stay the last statement: no member can be touched after it.
    delete this;
}
