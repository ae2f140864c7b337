// Message-map entries for window messages: each calls the handler with MFC's signature.
#pragma once

// The building block for handlers without a result. It expands inside a function that has message,
// wParam, lParam and pResult in scope, and returns from that function on a match, so the first
// matching entry wins. *pResult is set to 0 before the call, which leaves a defined result
// whatever the handler does. TRUE means handled.
#define AFX_WM_ENTRY(msg, call)                                                                    \
    if (message == (msg))                                                                          \
    {                                                                                              \
        *pResult = 0;                                                                              \
        call;                                                                                      \
        return TRUE;                                                                               \
    }
// The variant for messages whose result matters to the sender. expr is evaluated once, and its
// value is stored only after the handler has returned. A void handler can be used too, through a
// comma expression such as (call, TRUE).
#define AFX_WM_ENTRY_R(msg, expr)                                                                  \
    if (message == (msg))                                                                          \
    {                                                                                              \
        *pResult = static_cast<LRESULT>(expr);                                                     \
        return TRUE;                                                                               \
    }

// Coordinates are signed 16-bit halves, and the casts to short keep the sign, which matters left
// of or above the origin and on monitors placed there. With lParam 0x0010FFF6 the low word 0xFFF6
// gives x = -10, where a plain LOWORD would give 65526; the high word gives y = 16.
#define AFX_LP_POINT()                                                                             \
    CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)))

// The handler's int is the message result: -1 makes Windows destroy the new window and window
// creation return NULL, while 0 lets creation go on.
#define ON_WM_CREATE()                                                                             \
    AFX_WM_ENTRY_R(WM_CREATE, this->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)))
#define ON_WM_DESTROY() AFX_WM_ENTRY(WM_DESTROY, this->OnDestroy())
// WM_NCDESTROY comes after WM_DESTROY and after the child windows are gone. It is the last message
// a window normally receives, so cleanup that must follow everything else belongs here.
#define ON_WM_NCDESTROY() AFX_WM_ENTRY(WM_NCDESTROY, this->OnNcDestroy())
#define ON_WM_PAINT() AFX_WM_ENTRY(WM_PAINT, this->OnPaint())
#define ON_WM_NCPAINT() AFX_WM_ENTRY(WM_NCPAINT, this->OnNcPaint())
// wParam carries the device context to erase. A nonzero result tells Windows the background is
// done; zero leaves the window marked for erasing, which OnPaint then sees in PAINTSTRUCT.fErase.
#define ON_WM_ERASEBKGND()                                                                         \
    AFX_WM_ENTRY_R(WM_ERASEBKGND,                                                                  \
                   this->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam))))
// The timer identifier is kept at pointer width, so an identifier made from a pointer survives on
// 64-bit Windows.
#define ON_WM_TIMER() AFX_WM_ENTRY(WM_TIMER, this->OnTimer(static_cast<UINT_PTR>(wParam)))
// wParam is the kind of sizing (SIZE_RESTORED, SIZE_MINIMIZED and so on), and lParam packs the new
// client size. For example 0x01E00280 gives cx = 640 from the low word and cy = 480 from the high
// word.
#define ON_WM_SIZE()                                                                               \
    AFX_WM_ENTRY(WM_SIZE,                                                                          \
                 this->OnSize(static_cast<UINT>(wParam), static_cast<short>(LOWORD(lParam)),       \
                              static_cast<short>(HIWORD(lParam))))
// The position is that of the client area's upper left corner, in screen coordinates for a
// top-level window and in the parent's client coordinates for a child. It can be negative, hence
// the signed casts.
#define ON_WM_MOVE()                                                                               \
    AFX_WM_ENTRY(WM_MOVE, this->OnMove(static_cast<short>(LOWORD(lParam)),                         \
                                       static_cast<short>(HIWORD(lParam))))
#define ON_WM_CLOSE() AFX_WM_ENTRY(WM_CLOSE, this->OnClose())

// Shared form of the client-area mouse entries: wParam holds the MK_ flags for the buttons and
// keys held down, and the point is in client coordinates. fn is a bare member name, because the
// macro itself puts this-> before it.
#define AFX_MOUSE_ENTRY(msg, fn)                                                                   \
    AFX_WM_ENTRY(msg, this->fn(static_cast<UINT>(wParam), AFX_LP_POINT()))
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
// Windows sends double-click messages only to windows whose class has CS_DBLCLKS; without that
// style the second click arrives as another WM_LBUTTONDOWN. The same holds for the right and
// middle buttons.
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
// While the window has the mouse capture, the point may lie outside the client area and so be
// negative; the signed conversion in AFX_LP_POINT keeps such a drag correct.
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
// This message arrives only after a TrackMouseEvent request with TME_LEAVE. Each request is used
// up when the message is sent, so the handler's class must ask again when the mouse comes back.
#define ON_WM_MOUSELEAVE() AFX_WM_ENTRY(WM_MOUSELEAVE, this->OnMouseLeave())
// wParam is split here: the low word holds the MK_ flags and the high word is the signed wheel
// distance. A wParam of 0xFF880000 gives zDelta = -120, one notch towards the user. Unlike in the
// button messages, the point is in screen coordinates and needs ScreenToClient before it is
// compared with client positions.
#define ON_WM_MOUSEWHEEL()                                                                         \
    AFX_WM_ENTRY_R(                                                                                \
        WM_MOUSEWHEEL,                                                                             \
        this->OnMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), AFX_LP_POINT()))
// wParam is the top-level parent of the window being activated. The low word of lParam is the
// hit-test code and the high word is the mouse message that caused the activation. The result is
// an MA_ code, which decides whether the window is activated and whether the click is dropped.
#define ON_WM_MOUSEACTIVATE()                                                                      \
    AFX_WM_ENTRY_R(WM_MOUSEACTIVATE,                                                               \
                   this->OnMouseActivate(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),         \
                                         LOWORD(lParam), HIWORD(lParam)))
// wParam is the window that contains the cursor, which may be a child of this one. The low word of
// lParam is the hit-test code and the high word is the mouse message. A TRUE result ends the
// processing, so a cursor set by the handler is not replaced by the class cursor.
#define ON_WM_SETCURSOR()                                                                          \
    AFX_WM_ENTRY_R(WM_SETCURSOR,                                                                   \
                   this->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),             \
                                     LOWORD(lParam), HIWORD(lParam)))

// Shared form of the keyboard entries. The low word of lParam is the repeat count and the high
// word holds the scan code and key flags, so a handler tests bits 16 to 31 of lParam as bits 0 to
// 15 of nFlags. With lParam 0xC01C0001 the handler gets nRepCnt = 1 and nFlags = 0xC01C.
#define AFX_KEY_ENTRY(msg, fn)                                                                     \
    AFX_WM_ENTRY(msg, this->fn(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)))
#define ON_WM_KEYDOWN() AFX_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_ENTRY(WM_KEYUP, OnKeyUp)
// wParam is a character code here, whereas in the key-down and key-up entries it is a virtual-key
// code. The characters come from TranslateMessage, so the message loop must call it.
#define ON_WM_CHAR() AFX_KEY_ENTRY(WM_CHAR, OnChar)
// System keys are those pressed with Alt, and F10. The default window procedure turns them into
// menu commands and Alt+F4, so a handler that does not pass them on takes these away from the
// window.
#define ON_WM_SYSKEYDOWN() AFX_KEY_ENTRY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() AFX_KEY_ENTRY(WM_SYSKEYUP, OnSysKeyUp)
// The result is a set of DLGC_ flags that tells the dialog manager which keys, such as arrows, Tab
// or Enter, the control wants to receive itself.
#define ON_WM_GETDLGCODE() AFX_WM_ENTRY_R(WM_GETDLGCODE, this->OnGetDlgCode())
// The whole of wParam is passed on. Windows uses its low four bits internally, so a handler must
// compare (nID & 0xFFF0) with SC_CLOSE, SC_MOVE and the like.
#define ON_WM_SYSCOMMAND()                                                                         \
    AFX_WM_ENTRY(WM_SYSCOMMAND, this->OnSysCommand(static_cast<UINT>(wParam), lParam))

// Every WM_CTLCOLOR* message, with nCtlColor = CTLCOLOR_MSGBOX .. CTLCOLOR_STATIC.
#define ON_WM_CTLCOLOR()                                                                           \
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)                              \
    {                                                                                              \
        *pResult = reinterpret_cast<LRESULT>(this->OnCtlColor(                                     \
            CDC::FromHandle(reinterpret_cast<HDC>(wParam)),                                        \
            CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), message - WM_CTLCOLORMSGBOX));       \
        return TRUE;                                                                               \
    }
// The handler returns nothing, so the comma expression runs it first and then yields TRUE, the
// result Windows expects for a processed WM_DRAWITEM. wParam is the control's identifier, or 0
// when a menu sent the message.
#define ON_WM_DRAWITEM()                                                                           \
    AFX_WM_ENTRY_R(WM_DRAWITEM, (this->OnDrawItem(static_cast<int>(wParam),                        \
                                                  reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)),     \
                                 TRUE))
// The handler answers by writing the item's size into the structure behind lParam; TRUE only
// reports that this was done.
#define ON_WM_MEASUREITEM()                                                                        \
    AFX_WM_ENTRY_R(WM_MEASUREITEM,                                                                 \
                   (this->OnMeasureItem(static_cast<int>(wParam),                                  \
                                        reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)),            \
                    TRUE))
// The sign of the result is the answer: -1, 0 or 1 as the first item sorts before, equal to or
// after the second. The cast to LRESULT keeps a negative value negative.
#define ON_WM_COMPAREITEM()                                                                        \
    AFX_WM_ENTRY_R(WM_COMPAREITEM,                                                                 \
                   this->OnCompareItem(static_cast<int>(wParam),                                   \
                                       reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam)))
#define ON_WM_DELETEITEM()                                                                         \
    AFX_WM_ENTRY_R(WM_DELETEITEM,                                                                  \
                   (this->OnDeleteItem(static_cast<int>(wParam),                                   \
                                       reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)),              \
                    TRUE))
// lParam is 0 when the message comes from a ShowWindow call; otherwise it is an SW_ code that
// gives the reason, such as the owner window being minimized.
#define ON_WM_SHOWWINDOW()                                                                         \
    AFX_WM_ENTRY(WM_SHOWWINDOW,                                                                    \
                 this->OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)))
// wParam holds two values: the low word is the WA_ state and a nonzero high word means the window
// is minimized. The other window, from lParam, may be null, for example when it belongs to another
// application's thread.
#define ON_WM_ACTIVATE()                                                                           \
    AFX_WM_ENTRY(WM_ACTIVATE, this->OnActivate(LOWORD(wParam),                                     \
                                               CWnd::FromHandle(reinterpret_cast<HWND>(lParam)),   \
                                               static_cast<BOOL>(HIWORD(wParam))))
// lParam is a thread identifier, not a window: the thread that owns the window losing activation
// when wParam is TRUE, or the one gaining it when wParam is FALSE.
#define ON_WM_ACTIVATEAPP()                                                                        \
    AFX_WM_ENTRY(WM_ACTIVATEAPP,                                                                   \
                 this->OnActivateApp(static_cast<BOOL>(wParam), static_cast<DWORD>(lParam)))
// The point is in screen coordinates. The HT code returned here steers what follows: HTCAPTION,
// for instance, lets the user drag the window by that spot, and HTTRANSPARENT passes the mouse to
// a window of the same thread underneath.
#define ON_WM_NCHITTEST() AFX_WM_ENTRY_R(WM_NCHITTEST, this->OnNcHitTest(AFX_LP_POINT()))
// In the non-client mouse entries wParam is the hit-test code found by WM_NCHITTEST, not a set of
// MK_ flags, and the point is in screen coordinates.
#define ON_WM_NCLBUTTONDOWN()                                                                      \
    AFX_WM_ENTRY(WM_NCLBUTTONDOWN, this->OnNcLButtonDown(static_cast<UINT>(wParam), AFX_LP_POINT()))
#define ON_WM_NCLBUTTONUP()                                                                        \
    AFX_WM_ENTRY(WM_NCLBUTTONUP, this->OnNcLButtonUp(static_cast<UINT>(wParam), AFX_LP_POINT()))
#define ON_WM_NCLBUTTONDBLCLK()                                                                    \
    AFX_WM_ENTRY(WM_NCLBUTTONDBLCLK,                                                               \
                 this->OnNcLButtonDblClk(static_cast<UINT>(wParam), AFX_LP_POINT()))
#define ON_WM_NCMOUSEMOVE()                                                                        \
    AFX_WM_ENTRY(WM_NCMOUSEMOVE, this->OnNcMouseMove(static_cast<UINT>(wParam), AFX_LP_POINT()))
// With wParam TRUE, lParam points to a full NCCALCSIZE_PARAMS; with FALSE it points to a single
// RECT. The cast is the same for both because rgrc[0] is the first member of the structure, so in
// the FALSE case a handler may touch only rgrc[0]. The handler changes that rectangle in place and
// the result stays 0.
#define ON_WM_NCCALCSIZE()                                                                         \
    AFX_WM_ENTRY(WM_NCCALCSIZE, this->OnNcCalcSize(static_cast<BOOL>(wParam),                      \
                                                   reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)))
// Windows fills the structure with its defaults before sending it, so a handler changes just the
// limits it cares about. The message can arrive before WM_NCCREATE, when the window's own data may
// not be set up yet.
#define ON_WM_GETMINMAXINFO()                                                                      \
    AFX_WM_ENTRY(WM_GETMINMAXINFO, this->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)))
// wParam is the window that receives the focus, and can be null. In the WM_SETFOCUS entry the same
// parameter is the window that lost it.
#define ON_WM_KILLFOCUS()                                                                          \
    AFX_WM_ENTRY(WM_KILLFOCUS, this->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))))
#define ON_WM_SETFOCUS()                                                                           \
    AFX_WM_ENTRY(WM_SETFOCUS, this->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))))
// lParam is the window that gains the capture. The message also comes when the window itself calls
// ReleaseCapture, so a handler that ends a drag must bear being called on the normal path as well.
#define ON_WM_CAPTURECHANGED()                                                                     \
    AFX_WM_ENTRY(WM_CAPTURECHANGED,                                                                \
                 this->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))))
// lParam is the scroll bar control, or null when the window's own scroll bar sent the message. The
// position has 16 bits and is meaningful for SB_THUMBPOSITION and SB_THUMBTRACK; for larger ranges
// a handler has to ask GetScrollInfo for the 32-bit position.
#define ON_WM_HSCROLL()                                                                            \
    AFX_WM_ENTRY(WM_HSCROLL, this->OnHScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)),   \
                                             reinterpret_cast<CScrollBar*>(CWnd::FromHandle(       \
                                                 reinterpret_cast<HWND>(lParam)))))
#define ON_WM_VSCROLL()                                                                            \
    AFX_WM_ENTRY(WM_VSCROLL, this->OnVScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)),   \
                                             reinterpret_cast<CScrollBar*>(CWnd::FromHandle(       \
                                                 reinterpret_cast<HWND>(lParam)))))
// The structure and the data it points to are valid only while the message is processed, and must
// be treated as read-only; a handler that needs the data later has to copy it. The result tells
// the sender whether the data was taken.
#define ON_WM_COPYDATA()                                                                           \
    AFX_WM_ENTRY_R(WM_COPYDATA, this->OnCopyData(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), \
                                                 reinterpret_cast<COPYDATASTRUCT*>(lParam)))
// wParam is the new colour depth in bits per pixel; the words of lParam are the new screen width
// and height.
#define ON_WM_DISPLAYCHANGE()                                                                      \
    AFX_WM_ENTRY(WM_DISPLAYCHANGE,                                                                 \
                 this->OnDisplayChange(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)))
// The default window procedure produces WM_SIZE and WM_MOVE from this message. If a handler does
// not pass it on, OnSize and OnMove are not called for the change.
#define ON_WM_WINDOWPOSCHANGED()                                                                   \
    AFX_WM_ENTRY(WM_WINDOWPOSCHANGED,                                                              \
                 this->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam)))
// This comes before the change takes effect, so what the handler writes into the WINDOWPOS, such
// as another size or SWP_NOMOVE, alters the outcome.
#define ON_WM_WINDOWPOSCHANGING()                                                                  \
    AFX_WM_ENTRY(WM_WINDOWPOSCHANGING,                                                             \
                 this->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam)))
#define ON_WM_ENABLE() AFX_WM_ENTRY(WM_ENABLE, this->OnEnable(static_cast<BOOL>(wParam)))
// The point is in screen coordinates. When the menu is called up from the keyboard lParam is
// 0xFFFFFFFF, which the signed conversion turns into (-1, -1); the handler must then choose a
// position itself.
#define ON_WM_CONTEXTMENU()                                                                        \
    AFX_WM_ENTRY(                                                                                  \
        WM_CONTEXTMENU,                                                                            \
        this->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), AFX_LP_POINT()))
// lParam may be null, or name the changed area as a string such as "Environment", so a handler
// must test the pointer before it reads the text.
#define ON_WM_SETTINGCHANGE()                                                                      \
    AFX_WM_ENTRY(WM_SETTINGCHANGE, this->OnSettingChange(static_cast<UINT>(wParam),                \
                                                         reinterpret_cast<LPCTSTR>(lParam)))
#define ON_WM_SYSCOLORCHANGE() AFX_WM_ENTRY(WM_SYSCOLORCHANGE, this->OnSysColorChange())
