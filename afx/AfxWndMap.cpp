// The per-thread handle maps of CWnd.
#include "afxwin.h"

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    if (hWnd == NULL)
        return nullptr;
    AFX_THREAD_STATE* st = AfxGetThreadState();
    auto it = st->m_permanentMap.find(hWnd);
    return it == st->m_permanentMap.end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (hWnd == NULL)
        return nullptr;
    if (CWnd* p = FromHandlePermanent(hWnd))
        return p;
    AFX_THREAD_STATE* st = AfxGetThreadState();
    auto it = st->m_tempWndMap.find(hWnd);
    if (it != st->m_tempWndMap.end())
        return it->second;
    CWnd* p = new CWnd;
    p->m_hWnd = hWnd;
    st->m_tempWndMap[hWnd] = p;
    return p;
}

void CWnd::DeleteTempMap()
{
    AfxDeleteTempMaps();
}

BOOL CWnd::Attach(HWND hWndNew)
{
    if (hWndNew == NULL || m_hWnd != NULL)
        return FALSE;
    AFX_THREAD_STATE* st = AfxGetThreadState();
    if (st->m_permanentMap.count(hWndNew))
        return FALSE; // one object per window
    // From here on FromHandle answers with this object; a temporary handed out before stays
    // valid (the caller may still hold it) until idle time frees it.
    st->m_permanentMap[hWndNew] = this;
    m_hWnd = hWndNew;
    m_bPermanent = true;
    AfxInstallMessageGate(); // once per thread
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    if (hWnd != NULL && m_bPermanent)
    {
        AFX_THREAD_STATE* st = AfxGetThreadState();
        auto it = st->m_permanentMap.find(hWnd);
        if (it != st->m_permanentMap.end() && it->second == this)
            st->m_permanentMap.erase(it);
        // Still subclassed by us: unmapped messages must keep reaching the replaced procedure.
        if (m_pfnSuper != NULL && ::IsWindow(hWnd))
            st->m_orphanProcs[hWnd] = m_pfnSuper;
    }
    m_bPermanent = false;
    m_hWnd = NULL;
    return hWnd;
}
