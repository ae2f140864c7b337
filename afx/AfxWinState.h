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
    // While a loop of ours waits for the next message (AfxMessageWait): the frame it waits in.
    // What reaches a window then, with no handler of ours in between, comes from the window
    // system (or another thread), not from the program's own calls.
    AFX_MSG_FRAME* m_pWaitFrame = nullptr;
    bool m_bWaiting = false;
    // The place the program gave each window it keeps in place (AfxKeepPlace.cpp).
    struct KeptPlace
    {
        RECT rect;
        bool known;
        bool moving;   // a move or size loop of the user's runs
        DWORD movedAt; // when the user's last one ended (0: none)
    };
    std::unordered_map<HWND, KeptPlace> m_keptPlaces;
    CWinThread* m_pThread = nullptr;
    // The exit code of a quit asked for by AfxPostQuitMessage and not yet taken by the loop.
    int m_nQuitCode = 0;
    ~AFX_THREAD_STATE();
};

AFX_THREAD_STATE* AfxGetThreadState();

// Around a loop's GetMessage or PeekMessage: the messages that reach windows meanwhile, with
// no handler of ours between, are the window system's.
struct AfxMessageWait
{
    AFX_THREAD_STATE* st;
    AFX_MSG_FRAME* prevFrame;
    bool prevWaiting;
    AfxMessageWait() : st(AfxGetThreadState())
    {
        prevFrame = st->m_pWaitFrame;
        prevWaiting = st->m_bWaiting;
        st->m_pWaitFrame = st->m_pMsgFrame;
        st->m_bWaiting = true;
    }
    ~AfxMessageWait()
    {
        st->m_pWaitFrame = prevFrame;
        st->m_bWaiting = prevWaiting;
    }
};

// A loop's look at its queue (PeekMessage, PM_NOREMOVE) and its GetMessage, as such waits.
BOOL AfxWaitPeek(MSG* msg);
BOOL AfxWaitGet(MSG* msg);

// Keeps the windows another window owns (dialogs and pop-ups) where the program put them:
// called with each message of a window, fromSystem when the window system sent it while a loop
// waited (AfxKeepPlace.cpp).
void AfxKeepPlace(HWND hWnd, UINT message, bool fromSystem);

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
