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
// The system's list, tree, header and tab controls that a hosted control makes on our thread
// (the chat control's user list) have no CWnd: their own messages (0x1000-0x13FF) and
// WM_NOTIFY are never posted by anyone who means them, so posted ones to such a window are
// dropped as well. Sends to them from another thread are the host's to refuse (it subclasses
// them).
#include "afxwin.h"

#include <cstring>

BOOL CWnd::CarriesPointer(UINT message) const
{
    return message == WM_NOTIFY;
}

namespace
{

bool IsSystemListControl(HWND hWnd)
{
    char name[32] = {};
    if (::GetClassNameA(hWnd, name, sizeof(name)) == 0)
        return false;
    static const char* const kClasses[] = {"SysHeader32", "SysListView32", "SysTreeView32",
                                           "SysTabControl32"};
    for (const char* k : kClasses)
        if (::lstrcmpiA(name, k) == 0)
            return true;
    return false;
}

// A posted message that carries a pointer: one the window's object says so of, or, for a
// system control without an object, WM_NOTIFY or a message of the controls' own range.
bool PostedWithPointer(const MSG& msg)
{
    if (msg.message == WM_NULL || msg.hwnd == NULL)
        return false;
    if (CWnd* pWnd = CWnd::FromHandlePermanent(msg.hwnd))
        return pWnd->CarriesPointer(msg.message) != FALSE;
    const bool controlRange = msg.message >= 0x1000 && msg.message < 0x1400;
    return (controlRange || msg.message == WM_NOTIFY) && IsSystemListControl(msg.hwnd);
}

LRESULT CALLBACK PostedMessageGate(int code, WPARAM wParam, LPARAM lParam)
{
    AFX_THREAD_STATE* st = AfxGetThreadState();
    if (code == HC_ACTION && lParam != 0)
    {
        MSG* msg = reinterpret_cast<MSG*>(lParam);
        if (PostedWithPointer(*msg))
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
