// Per-thread state of the window layer.
//
// Windows belong to the thread that created them, so everything here is per thread and needs
// no lock: the window being created, the permanent and temporary handle maps, the frame of the
// message being handled (what Default() re-sends) and the thread object of the loop.
#pragma once
#include <windows.h>
#include <exception>
#include <unordered_map>

class CWnd;
class CDC;
class CGdiObject;
class CImageList;
struct _IMAGELIST;
class CWinThread;

// One message being handled by a CWnd; frames nest with nested SendMessage calls.
struct AFX_MSG_FRAME
{
    HWND hWnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    AFX_MSG_FRAME* pPrev;
};

// One CWnd::CreateEx in progress (nested creations stack up).
struct AFX_CREATE_FRAME
{
    CWnd* pWnd;     // the object to attach; NULL once attached
    bool bOwnClass; // the class procedure is AfxWndProc: attach at the first message
    ATOM atom;      // otherwise the CBT hook matches class, parent and id
    HWND hWndParent;
    HMENU hMenu;
    bool bChild;
    // An exception from the object while it was being attached (PreSubclassWindow): kept here,
    // the creation refused, and thrown again by CreateEx once the system has returned.
    std::exception_ptr pending;
    AFX_CREATE_FRAME* pPrev;
};

struct AFX_THREAD_STATE
{
    AFX_CREATE_FRAME* m_pCreate = nullptr;
    CWnd* m_pDlgInit = nullptr; // dialog being created (captured by the dialog procedure)
    HHOOK m_hCbtHook = nullptr;
    HHOOK m_hMsgHook = nullptr; // the gate of posted messages (AfxWndGate.cpp)
    std::unordered_map<HWND, CWnd*> m_permanentMap;
    std::unordered_map<HWND, CWnd*> m_tempWndMap;
    std::unordered_map<HDC, CDC*> m_tempDCMap;
    std::unordered_map<HGDIOBJ, CGdiObject*> m_tempGdiMap;
    std::unordered_map<_IMAGELIST*, CImageList*> m_tempImageListMap;
    // Procedures of windows whose object let go while another subclasser stayed on top of us.
    std::unordered_map<HWND, WNDPROC> m_orphanProcs;
    AFX_MSG_FRAME* m_pMsgFrame = nullptr;
    CWinThread* m_pThread = nullptr;
    // The exit code of a quit asked for by AfxPostQuitMessage and not yet taken by the loop.
    int m_nQuitCode = 0;
    ~AFX_THREAD_STATE();
};

AFX_THREAD_STATE* AfxGetThreadState();

// Frees the temporary CWnd, CDC and CGdiObject objects of this thread (never their handles).
void AfxDeleteTempMaps();

// Debug output of the layer (OutputDebugString; the game's own log is not linked here).
void AfxWinTrace(const char* fmt, ...);

// MFC lets callers ask a NULL object for its handle (pWnd->GetSafeHwnd()). The compiler may
// assume `this` is never NULL and drop such a check, so the pointer is passed through an empty
// asm statement that hides its value.
template <class T> inline const T* AfxOpaquePtr(const T* p)
{
    __asm__("" : "+r"(p));
    return p;
}
