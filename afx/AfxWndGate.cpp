// The gate of messages that carry pointers.
//
// A pointer in a window message means something only to the thread that made it. Any program
// can post a message to our windows, or send one from its own thread, with whatever number it
// likes in wParam and lParam; handed on, that number is written through by us or by the system
// control behind the window. So a message that carries a pointer (CWnd::CarriesPointer) is taken
// only as a call from the window's own thread:
// - posted (from anywhere): a WH_GETMESSAGE hook of the thread turns it into WM_NULL as it
//   leaves the queue, whatever loop takes it (ours, a dialog's, a menu's, the system's while a
//   window is dragged);
// - sent from another thread or process: AfxCallWndProc drops it before the handler.
#include "afxwin.h"

BOOL CWnd::CarriesPointer(UINT message) const
{
    return message == WM_NOTIFY;
}

namespace
{

LRESULT CALLBACK PostedMessageGate(int code, WPARAM wParam, LPARAM lParam)
{
    AFX_THREAD_STATE* st = AfxGetThreadState();
    if (code == HC_ACTION && lParam != 0)
    {
        MSG* msg = reinterpret_cast<MSG*>(lParam);
        CWnd* pWnd = msg->message != WM_NULL ? CWnd::FromHandlePermanent(msg->hwnd) : nullptr;
        if (pWnd != nullptr && pWnd->CarriesPointer(msg->message))
        {
            AfxWinTrace("afx: posted message 0x%04X (%p, %p) to window %p dropped: it carries a "
                        "pointer\n",
                        msg->message, reinterpret_cast<void*>(msg->wParam),
                        reinterpret_cast<void*>(msg->lParam), msg->hwnd);
            msg->message = WM_NULL;
            msg->wParam = 0;
            msg->lParam = 0;
        }
    }
    return ::CallNextHookEx(st->m_hMsgHook, code, wParam, lParam);
}

} // namespace

void AfxInstallMessageGate()
{
    AFX_THREAD_STATE* st = AfxGetThreadState();
    if (st->m_hMsgHook == NULL)
        st->m_hMsgHook =
            ::SetWindowsHookEx(WH_GETMESSAGE, PostedMessageGate, NULL, ::GetCurrentThreadId());
}

bool AfxIsForeignSend()
{
    // ISMEX_SEND, ISMEX_NOTIFY (SendNotifyMessage) or ISMEX_CALLBACK: another thread's.
    return ::InSendMessageEx(NULL) != ISMEX_NOSEND;
}
