// Creating and destroying windows, and attaching the object before the first message.
#include "afxwin.h"

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::CWnd()
    : m_hWnd(NULL), m_pfnSuper(NULL), m_pCtrlSite(NULL), m_nMsgDepth(0), m_bPostNcDestroy(false), m_bPermanent(false)
{
}

CWnd::CWnd(HWND hWnd)
    : m_hWnd(hWnd), m_pfnSuper(NULL), m_pCtrlSite(NULL), m_nMsgDepth(0), m_bPostNcDestroy(false), m_bPermanent(false)
{
}

CWnd::~CWnd()
{
    if (m_hWnd != NULL && m_bPermanent && FromHandlePermanent(m_hWnd) == this)
    {
        AfxWinTrace("afx: window %p destroyed by the destructor of its object\n", m_hWnd);
        ::DestroyWindow(m_hWnd);
        // WM_NCDESTROY detached us; if the window was of another thread, let go anyway.
        if (m_hWnd != NULL)
            Detach();
    }
    if (m_pCtrlSite != NULL)
        AfxReleaseControlSite(this);
    m_bPostNcDestroy = false;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == NULL)
        cs.lpszClass = AfxGetDefaultWndClass();
    return TRUE;
}

void CWnd::PreSubclassWindow()
{
}
void CWnd::PostNcDestroy()
{
}

namespace
{

ATOM ClassAtom(HINSTANCE hInst, LPCTSTR lpszClass, WNDPROC* pProc)
{
    WNDCLASSEX wc = {};
    wc.cbSize = sizeof(wc);
    ATOM atom = static_cast<ATOM>(::GetClassInfoEx(hInst, lpszClass, &wc));
    if (atom == 0)
        atom = static_cast<ATOM>(::GetClassInfoEx(NULL, lpszClass, &wc));
    if (atom == 0 && hInst != ::GetModuleHandle(NULL))
        atom = static_cast<ATOM>(::GetClassInfoEx(::GetModuleHandle(NULL), lpszClass, &wc));
    *pProc = atom != 0 ? wc.lpfnWndProc : NULL;
    return atom;
}

// Attaches the object and puts AfxWndProc in front of the window's own procedure. An exception
// from the object is kept for CreateEx (false): it must not unwind through the system.
bool SubclassCreated(CWnd* pWnd, HWND hWnd, AFX_CREATE_FRAME* cf)
{
    try
    {
        pWnd->SubclassWindow(hWnd); // lets go of the window when it throws
        return true;
    }
    catch (...)
    {
        cf->pending = std::current_exception();
        return false;
    }
}

} // namespace

bool AfxPreSubclassCreated(CWnd* pWnd, AFX_CREATE_FRAME* cf)
{
    try
    {
        pWnd->PreSubclassWindow();
        return true;
    }
    catch (...)
    {
        pWnd->Detach();
        cf->pending = std::current_exception();
        return false;
    }
}

// During the creation of a window whose class procedure is not ours: attach the object at
// HCBT_CREATEWND, before the window's first message. The class, parent and id must match,
// because the system may create other windows on this thread meanwhile. The hooks after ours
// are asked first: one of them may refuse the window, which then never exists, and the object
// must not be left attached to a handle that is gone (CreateEx ends it with PostNcDestroy).
LRESULT CALLBACK AfxCbtFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    AFX_THREAD_STATE* st = AfxGetThreadState();
    LRESULT refused = ::CallNextHookEx(st->m_hCbtHook, code, wParam, lParam);
    if (code == HCBT_CREATEWND && refused == 0)
    {
        AFX_CREATE_FRAME* cf = st->m_pCreate;
        HWND hWnd = reinterpret_cast<HWND>(wParam);
        const CBT_CREATEWND* pcbt = reinterpret_cast<const CBT_CREATEWND*>(lParam);
        if (cf != nullptr && !cf->bOwnClass && cf->pWnd != nullptr && pcbt != nullptr &&
            pcbt->lpcs != nullptr &&
            static_cast<ATOM>(::GetClassWord(hWnd, GCW_ATOM)) == cf->atom &&
            pcbt->lpcs->hwndParent == cf->hWndParent &&
            (!cf->bChild || pcbt->lpcs->hMenu == cf->hMenu) &&
            CWnd::FromHandlePermanent(hWnd) == nullptr)
        {
            CWnd* pWnd = cf->pWnd;
            cf->pWnd = nullptr;
            if (!SubclassCreated(pWnd, hWnd, cf))
                return 1; // refuse the window: CreateEx throws the object's exception
        }
    }
    return refused;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                    LPVOID lpParam)
{
    if (m_hWnd != NULL)
        return FALSE;
    CREATESTRUCT cs = {};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = dwStyle;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs))
    {
        PostNcDestroy(); // may delete this object
        return FALSE;
    }

    AFX_THREAD_STATE* st = AfxGetThreadState();
    WNDPROC classProc = NULL;
    AFX_CREATE_FRAME cf = {};
    cf.pWnd = this;
    cf.atom = ClassAtom(cs.hInstance, cs.lpszClass, &classProc);
    cf.bOwnClass = classProc == AfxWndProc;
    cf.hWndParent = cs.hwndParent;
    cf.hMenu = cs.hMenu;
    cf.bChild = (cs.style & WS_CHILD) != 0;
    cf.pPrev = st->m_pCreate;
    st->m_pCreate = &cf;
    bool bHooked = false;
    if (!cf.bOwnClass && cf.atom != 0 && st->m_hCbtHook == NULL)
    {
        st->m_hCbtHook = ::SetWindowsHookEx(WH_CBT, AfxCbtFilterHook, NULL, ::GetCurrentThreadId());
        bHooked = st->m_hCbtHook != NULL;
    }

    HWND hWnd =
        ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx,
                         cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);

    st->m_pCreate = cf.pPrev;
    if (bHooked)
    {
        ::UnhookWindowsHookEx(st->m_hCbtHook);
        st->m_hCbtHook = NULL;
    }
    if (cf.pending)
    {
        // The object threw while it was being attached: it was let go and the window refused
        // (destroyed here should the system have made it anyway). The exception goes on to the
        // caller, who still owns the object.
        if (hWnd != NULL)
            ::DestroyWindow(hWnd);
        std::rethrow_exception(cf.pending);
    }
    if (hWnd == NULL)
    {
        // A failed creation ends in PostNcDestroy, as every failure of Create does: a window
        // that deletes itself there is gone, and its creator must not delete it again. Never
        // attached (refused before its first message): called here. Once attached, the
        // window's WM_NCDESTROY did it (the object may be gone), so `this` is not touched.
        if (cf.pWnd == this)
            PostNcDestroy();
        return FALSE;
    }
    if (cf.pWnd == this)
    {
        // The hook did not see this window (no class atom): subclass it now.
        try
        {
            SubclassWindow(hWnd);
        }
        catch (...)
        {
            ::DestroyWindow(hWnd); // let go by the object; the caller gets the exception
            throw;
        }
    }
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd->GetSafeHwnd(),
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext*)
{
    if (pParentWnd->GetSafeHwnd() == NULL)
    {
        PostNcDestroy(); // a child needs its parent: failed like any other creation
        return FALSE;
    }
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::DestroyWindow()
{
    HWND hWnd = m_hWnd;
    if (hWnd == NULL)
        return FALSE;
    if (m_pCtrlSite != NULL)
        return AfxDestroyControl(this); // the control closes and destroys its own window
    if (FromHandlePermanent(hWnd) != this)
    {
        // Not attached (a temporary or a detached object): destroy the window only.
        m_hWnd = NULL;
        return ::DestroyWindow(hWnd);
    }
    // PostNcDestroy may delete this object during the call: do not touch it afterwards.
    return ::DestroyWindow(hWnd);
}
