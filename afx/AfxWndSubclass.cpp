// Subclassing existing windows: AfxWndProc goes in front, the previous procedure handles what
// the object leaves to DefWindowProc.
#include "afxwin.h"

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!::IsWindow(hWnd) || !Attach(hWnd))
        return FALSE;
    try
    {
        PreSubclassWindow();
    }
    catch (...)
    {
        Detach(); // the window stays as it was, the exception goes to the caller
        throw;
    }
    WNDPROC old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
    if (old != AfxWndProc)
    {
        m_pfnSuper = old;
    }
    else
    {
        // A window of our own class (or one we subclassed before): an earlier object let go of
        // it; what it replaced, if anything, stays the default procedure.
        AFX_THREAD_STATE* st = AfxGetThreadState();
        auto it = st->m_orphanProcs.find(hWnd);
        if (it != st->m_orphanProcs.end())
        {
            m_pfnSuper = it->second;
            st->m_orphanProcs.erase(it);
        }
    }
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    HWND hWndControl = ::GetDlgItem(pParent->GetSafeHwnd(), static_cast<int>(nID));
    if (hWndControl == NULL)
        return FALSE;
    return SubclassWindow(hWndControl);
}

HWND CWnd::UnsubclassWindow()
{
    HWND hWnd = m_hWnd;
    if (hWnd == NULL)
        return NULL;
    if (m_pfnSuper != NULL &&
        reinterpret_cast<WNDPROC>(::GetWindowLongPtr(hWnd, GWLP_WNDPROC)) == AfxWndProc)
    {
        ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        m_pfnSuper = NULL;
    }
    // If someone subclassed on top of us, Detach keeps our procedure forwarding to m_pfnSuper.
    Detach();
    m_pfnSuper = NULL;
    return hWnd;
}
