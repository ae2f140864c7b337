#include "afxwin.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
ON_MESSAGE(WM_SETFONT, HandleSetFont)
END_MESSAGE_MAP()

void CDialog::OnSetFont(CFont*)
{
}

LRESULT CDialog::HandleSetFont(WPARAM wParam, LPARAM)
{
    OnSetFont(CFont::FromHandle(reinterpret_cast<HFONT>(wParam)));
    return Default();
}

namespace
{

// Windows keeps the windows a window owns above it. Under Wine a modal dialog coming up can
// leave its owner over another window it owns and shows (the table over a hand's result, after
// the close button took the activation from the result): that window is then shown but unseen
// behind the table until something raises it. Those that lie below the owner are raised again,
// in their order, and the dialog over them.
void KeepOwnedWindowsAboveTheOwner(HWND dialog)
{
    HWND owner = dialog ? ::GetWindow(dialog, GW_OWNER) : NULL;
    if (owner == NULL)
        return;
    HWND below[16];
    int n = 0;
    for (HWND w = ::GetWindow(owner, GW_HWNDNEXT); w && n < 16; w = ::GetWindow(w, GW_HWNDNEXT))
    {
        if (w != dialog && ::GetWindow(w, GW_OWNER) == owner && ::IsWindowVisible(w))
            below[n++] = w;
    }
    if (n == 0)
        return;
    // From the lowest up, each to the top: they keep their order.
    const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    for (int i = n; i-- > 0;)
        ::SetWindowPos(below[i], HWND_TOP, 0, 0, 0, 0, flags);
    ::SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, flags);
}

} // namespace

CDialog::CDialog()
    : m_pParentWnd(nullptr), m_lpszTemplateName(NULL), m_lpDialogTemplate(NULL),
      m_hDialogTemplate(NULL), m_lpDialogInit(nullptr), m_bModal(FALSE), m_bContinueModal(FALSE),
      m_nModalResult(-1)
{
}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd) : CDialog()
{
    m_lpszTemplateName = lpszTemplateName;
    m_pParentWnd = pParentWnd;
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog()
{
    m_lpszTemplateName = MAKEINTRESOURCE(nIDTemplate);
    m_pParentWnd = pParentWnd;
}

CDialog::~CDialog()
{
}

// The dialog manager calls this procedure; the object is captured at the first message (the
// window is then subclassed, so every later message reaches AfxWndProc first and this
// procedure only through the dialog manager's default processing). It answers WM_INITDIALOG.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM)
{
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (pWnd == nullptr)
    {
        AFX_THREAD_STATE* st = AfxGetThreadState();
        if (st->m_pDlgInit == nullptr)
            return FALSE;
        pWnd = st->m_pDlgInit;
        st->m_pDlgInit = nullptr;
        pWnd->SubclassWindow(hWnd);
        // The template's font is usually this first message: the dialog hears of it too.
        if (message == WM_SETFONT)
        {
            HFONT font = reinterpret_cast<HFONT>(wParam);
            static_cast<CDialog*>(pWnd)->OnSetFont(CFont::FromHandle(font));
        }
        return FALSE; // default processing of this first message
    }
    if (message == WM_INITDIALOG)
    {
        CDialog* pDlg = static_cast<CDialog*>(pWnd);
        return pDlg->OnInitDialog();
    }
    return FALSE;
}

LPCDLGTEMPLATE CDialog::LockTemplate(HINSTANCE* phInst)
{
    *phInst = AfxGetInstanceHandle();
    if (m_lpDialogTemplate != NULL)
        return m_lpDialogTemplate;
    if (m_hDialogTemplate != NULL)
        return static_cast<LPCDLGTEMPLATE>(::LockResource(m_hDialogTemplate));
    if (m_lpszTemplateName == NULL)
        return NULL;
    HINSTANCE candidates[2] = {AfxGetResourceHandle(), ::GetModuleHandle(NULL)};
    for (HINSTANCE hInst : candidates)
    {
        if (hInst == NULL)
            continue;
        HRSRC hRes = ::FindResource(hInst, m_lpszTemplateName, RT_DIALOG);
        if (hRes == NULL)
            continue;
        HGLOBAL hGlobal = ::LoadResource(hInst, hRes);
        if (hGlobal == NULL)
            continue;
        *phInst = hInst;
        return static_cast<LPCDLGTEMPLATE>(::LockResource(hGlobal));
    }
    return NULL;
}

BOOL CDialog::CreateDlgIndirect(LPCDLGTEMPLATE lpTemplate, CWnd* pParentWnd, HINSTANCE hInst)
{
    if (lpTemplate == NULL || m_hWnd != NULL)
        return FALSE;
    AFX_THREAD_STATE* st = AfxGetThreadState();
    CWnd* pPrevInit = st->m_pDlgInit;
    st->m_pDlgInit = this;
    HWND hWnd =
        ::CreateDialogIndirectParam(hInst, lpTemplate, pParentWnd->GetSafeHwnd(), AfxDlgProc, 0);
    bool bAttached = st->m_pDlgInit != this;
    st->m_pDlgInit = pPrevInit;
    // A dialog that destroyed itself while it initialised (a failed creation) is gone too.
    if (hWnd == NULL || !::IsWindow(hWnd))
    {
        // Failed after the object was attached: its WM_NCDESTROY has run PostNcDestroy.
        if (!bAttached)
            PostNcDestroy();
        return FALSE;
    }
    if (!bAttached)
        SubclassWindow(hWnd); // the dialog sent nothing to its procedure
    return TRUE;
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
{
    m_lpszTemplateName = lpszTemplateName;
    m_lpDialogTemplate = NULL;
    m_hDialogTemplate = NULL;
    if (pParentWnd == nullptr)
        pParentWnd = AfxGetMainWnd();
    m_pParentWnd = pParentWnd;
    HINSTANCE hInst;
    LPCDLGTEMPLATE lpTemplate = LockTemplate(&hInst);
    return CreateDlgIndirect(lpTemplate, pParentWnd, hInst);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, void* lpDialogInit)
{
    if (pParentWnd == nullptr)
        pParentWnd = AfxGetMainWnd();
    m_pParentWnd = pParentWnd;
    m_lpDialogInit = lpDialogInit;
    return CreateDlgIndirect(lpDialogTemplate, pParentWnd, AfxGetInstanceHandle());
}

BOOL CDialog::CreateIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd)
{
    LPCDLGTEMPLATE lpTemplate = static_cast<LPCDLGTEMPLATE>(::GlobalLock(hDialogTemplate));
    BOOL bResult = CreateIndirect(lpTemplate, pParentWnd);
    ::GlobalUnlock(hDialogTemplate);
    return bResult;
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd,
                                void* lpDialogInit)
{
    m_lpDialogTemplate = lpDialogTemplate;
    m_pParentWnd = pParentWnd;
    m_lpDialogInit = lpDialogInit;
    return lpDialogTemplate != NULL;
}

BOOL CDialog::InitModalIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd)
{
    m_hDialogTemplate = hDialogTemplate;
    m_pParentWnd = pParentWnd;
    return hDialogTemplate != NULL;
}

INT_PTR CDialog::DoModal()
{
    HINSTANCE hInst;
    LPCDLGTEMPLATE lpTemplate = LockTemplate(&hInst);
    if (lpTemplate == NULL)
        return -1;

    // The owner: the given parent's top-level window, else the main window.
    HWND hWndOwner = NULL;
    if (m_pParentWnd != nullptr && m_pParentWnd->m_hWnd != NULL)
        hWndOwner = m_pParentWnd->GetTopLevelParent()->GetSafeHwnd();
    else if (CWnd* pMain = AfxGetMainWnd())
        hWndOwner = pMain->GetSafeHwnd();
    if (hWndOwner != NULL && !::IsWindow(hWndOwner))
        hWndOwner = NULL;
    BOOL bEnableOwner = FALSE;
    if (hWndOwner != NULL && ::IsWindowEnabled(hWndOwner))
    {
        ::EnableWindow(hWndOwner, FALSE);
        bEnableOwner = TRUE;
    }

    m_nModalResult = -1;
    m_bModal = TRUE;
    m_bContinueModal = TRUE;
    if (CreateDlgIndirect(lpTemplate, CWnd::FromHandle(hWndOwner), hInst))
    {
        if (m_hWnd != NULL && (GetStyle() & WS_VISIBLE) != 0)
            KeepOwnedWindowsAboveTheOwner(m_hWnd);
        if (m_bContinueModal)
            RunModalLoop();
        if (m_hWnd != NULL)
            ::SetWindowPos(m_hWnd, NULL, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE |
                               SWP_NOZORDER);
    }
    // The owner comes back before the dialog goes, so activation returns to it.
    if (bEnableOwner)
        ::EnableWindow(hWndOwner, TRUE);
    if (hWndOwner != NULL && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(hWndOwner);
    m_bModal = FALSE;
    m_bContinueModal = FALSE;
    DestroyWindow();
    return m_nModalResult;
}

int CDialog::RunModalLoop()
{
    bool bShown = (GetStyle() & WS_VISIBLE) != 0;
    bool bIdle = true;
    LONG lIdleCount = 0;
    MSG msg;
    while (m_bContinueModal)
    {
        while (bIdle && !AfxWaitPeek(&msg))
        {
            if (!bShown)
            {
                ShowWindow(SW_SHOWNORMAL);
                KeepOwnedWindowsAboveTheOwner(m_hWnd);
                bShown = true;
            }
            CWinThread* pThread = AfxGetThread();
            if (pThread == nullptr || !pThread->OnIdle(lIdleCount++))
            {
                if (pThread == nullptr)
                    AfxDeleteTempMaps();
                bIdle = false;
            }
        }
        if (!m_bContinueModal)
            break;
        if (!AfxWaitGet(&msg))
        {
            // WM_QUIT ends the dialog and goes on to the outer loop.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!AfxPreTranslateMessage(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
        if (!bShown && m_bContinueModal && m_hWnd != NULL)
        {
            ShowWindow(SW_SHOWNORMAL);
            KeepOwnedWindowsAboveTheOwner(m_hWnd);
            bShown = true;
        }
        if (msg.message != WM_PAINT && msg.message != 0x0118 /* WM_SYSTIMER */)
        {
            bIdle = true;
            lIdleCount = 0;
        }
        if (m_hWnd == NULL)
            break; // destroyed while running
    }
    return m_nModalResult;
}

void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    if (m_bContinueModal)
    {
        m_bContinueModal = FALSE;
        ::PostMessage(m_hWnd, WM_NULL, 0, 0); // wake the loop
    }
    if (m_hWnd != NULL)
        ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::OnInitDialog()
{
    return TRUE;
}
void CDialog::OnOK()
{
    EndDialog(IDOK);
}
void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hWnd != NULL &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
        return ::IsDialogMessage(m_hWnd, pMsg);
    return FALSE;
}
