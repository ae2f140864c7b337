// The one window procedure and the path every message takes to the object.
#include "afxwin.h"

namespace
{

// Pushes the current-message frame and counts the object's nesting for one call.
struct MsgScope
{
    AFX_THREAD_STATE* st;
    AFX_MSG_FRAME frame;
    MsgScope(AFX_THREAD_STATE* s, HWND h, UINT m, WPARAM w, LPARAM l) : st(s)
    {
        frame = {h, m, w, l, s->m_pMsgFrame};
        s->m_pMsgFrame = &frame;
    }
    ~MsgScope() { st->m_pMsgFrame = frame.pPrev; }
};

} // namespace

LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    AFX_THREAD_STATE* st = AfxGetThreadState();
    // A pointer from another thread or process points into its own memory, or anywhere it
    // likes: such a message never reaches the handler (posted ones stop at the queue, see
    // AfxWndGate.cpp).
    if (AfxIsForeignSend() && pWnd->CarriesPointer(message))
    {
        AfxWinTrace("afx: message 0x%04X with a pointer sent to window %p from another thread "
                    "dropped\n",
                    message, hWnd);
        return 0;
    }
    LRESULT lResult = 0;
    const bool fromSystem = st->m_bWaiting && st->m_pMsgFrame == st->m_pWaitFrame;
    ++pWnd->m_nMsgDepth;
    {
        MsgScope scope(st, hWnd, message, wParam, lParam);
        try
        {
            lResult = pWnd->WindowProc(message, wParam, lParam);
        }
        catch (CException* e)
        {
            char text[160] = "";
            e->GetErrorMessage(text, sizeof(text));
            AfxWinTrace("afx: exception (%s) in the handler of message 0x%04X of window %p\n",
                        text, message, hWnd);
            e->Delete();
            lResult = message == WM_CREATE ? -1 : 0; // WM_NCCREATE: FALSE
        }
        catch (...)
        {
            AfxWinTrace("afx: exception in the handler of message 0x%04X of window %p\n", message,
                        hWnd);
            lResult = message == WM_CREATE ? -1 : 0;
        }
        // A handler of WM_NCDESTROY that skipped the base class still lets the object go.
        if (message == WM_NCDESTROY && pWnd->m_hWnd == hWnd)
            pWnd->NcDestroyed();
    }
    AfxKeepPlace(hWnd, message, fromSystem);
    if (--pWnd->m_nMsgDepth == 0 && pWnd->m_bPostNcDestroy)
    {
        pWnd->m_bPostNcDestroy = false;
        try
        {
            pWnd->PostNcDestroy(); // may delete pWnd
        }
        catch (...)
        {
            AfxWinTrace("afx: exception in PostNcDestroy of window %p\n", hWnd);
        }
    }
    return lResult;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    AFX_THREAD_STATE* st = AfxGetThreadState();
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (pWnd == nullptr)
    {
        // The first message of a window of our own class being created: take the object.
        AFX_CREATE_FRAME* cf = st->m_pCreate;
        if (cf != nullptr && cf->bOwnClass && cf->pWnd != nullptr)
        {
            pWnd = cf->pWnd;
            cf->pWnd = nullptr;
            pWnd->Attach(hWnd);
            if (!AfxPreSubclassCreated(pWnd, cf))
                return message == WM_NCCREATE ? FALSE
                                              : ::DefWindowProc(hWnd, message, wParam, lParam);
        }
        else if (cf != nullptr && cf->pending && message == WM_NCCREATE)
        {
            return FALSE; // its object failed: the creation is refused
        }
        else
        {
            auto it = st->m_orphanProcs.find(hWnd);
            if (it != st->m_orphanProcs.end())
            {
                WNDPROC proc = it->second;
                if (message == WM_NCDESTROY)
                    st->m_orphanProcs.erase(it);
                return ::CallWindowProc(proc, hWnd, message, wParam, lParam);
            }
            return ::DefWindowProc(hWnd, message, wParam, lParam);
        }
    }
    return AfxCallWndProc(pWnd, hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper != NULL)
        return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = 0;
    BOOL bHandled;
    if (message == WM_COMMAND)
    {
        bHandled = OnCommand(wParam, lParam);
        lResult = 1;
    }
    else if (message == WM_NOTIFY)
    {
        // The header is a pointer: only a call from this thread gets here (AfxCallWndProc and
        // the queue's gate drop the others).
        bHandled = lParam != 0 && OnNotify(wParam, lParam, &lResult);
    }
    else
    {
        bHandled = AfxDispatchMessageMap(message, wParam, lParam, &lResult);
    }
    if (bHandled && pResult != nullptr)
        *pResult = lResult;
    return bHandled;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);
    if (hWndCtrl != NULL)
    {
        // The control's own object sees its notification first.
        if (ReflectMsg(hWndCtrl, WM_COMMAND, wParam, lParam, nullptr))
            return TRUE;
    }
    else
    {
        nCode = CN_COMMAND; // menu item or accelerator
    }
    if (nID == 0)
        return FALSE;
    LRESULT lResult = 0;
    if (hWndCtrl != NULL)
        return AfxDispatchMessageMap(WM_COMMAND, MAKEWPARAM(nID, nCode), lParam, &lResult);
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    if (pNMHDR->hwndFrom != NULL &&
        ReflectMsg(pNMHDR->hwndFrom, WM_NOTIFY, wParam, lParam, pResult))
        return TRUE;
    return AfxDispatchMessageMap(WM_NOTIFY, wParam, lParam, pResult);
}

LRESULT CWnd::Default()
{
    const AFX_MSG_FRAME* f = AfxGetThreadState()->m_pMsgFrame;
    if (f == nullptr || f->hWnd != m_hWnd || m_hWnd == NULL)
        return 0;
    return DefWindowProc(f->message, f->wParam, f->lParam);
}

// Let go of the window: default processing of WM_NCDESTROY has run (or runs in the caller).
void CWnd::NcDestroyed()
{
    HWND hWnd = m_hWnd;
    if (hWnd == NULL)
        return;
    if (m_pCtrlSite != NULL)
        AfxReleaseControlSite(this); // the control's window went with its parent
    if (m_pfnSuper != NULL)
    {
        // Put back the procedure we replaced, but only if we are still on top.
        if (reinterpret_cast<WNDPROC>(::GetWindowLongPtr(hWnd, GWLP_WNDPROC)) == AfxWndProc)
            ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        m_pfnSuper = NULL;
    }
    AFX_THREAD_STATE* st = AfxGetThreadState();
    auto it = st->m_permanentMap.find(hWnd);
    if (it != st->m_permanentMap.end() && it->second == this)
        st->m_permanentMap.erase(it);
    st->m_orphanProcs.erase(hWnd);
    m_bPermanent = false;
    m_hWnd = NULL;
    CWinThread* pThread = AfxGetThread();
    if (pThread != nullptr)
    {
        if (pThread->m_pMainWnd == this)
        {
            // The main window is gone: the application ends.
            pThread->m_pMainWnd = nullptr;
            if (AfxGetApp() == pThread)
                AfxPostQuitMessage(0);
        }
        if (pThread->m_pActiveWnd == this)
            pThread->m_pActiveWnd = nullptr;
    }
    m_bPostNcDestroy = true;
}
