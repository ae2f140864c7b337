// Message-map entries of a child control for the notifications its parent reflects to it.
#pragma once

// void fn(): a WM_COMMAND notification of this control; the parent is not told.
#define ON_CONTROL_REFLECT(notifyCode, fn)                                                         \
    if (message == WM_REFLECT_BASE + WM_COMMAND &&                                                 \
        HIWORD(wParam) == static_cast<WORD>(notifyCode))                                           \
    {                                                                                              \
        *pResult = 0;                                                                              \
        this->fn();                                                                                \
        return TRUE;                                                                               \
    }
// BOOL fn(): FALSE lets the parent handle the notification too.
#define ON_CONTROL_REFLECT_EX(notifyCode, fn)                                                      \
    if (message == WM_REFLECT_BASE + WM_COMMAND &&                                                 \
        HIWORD(wParam) == static_cast<WORD>(notifyCode))                                           \
    {                                                                                              \
        *pResult = 0;                                                                              \
        if (this->fn())                                                                            \
            return TRUE;                                                                           \
    }
// void fn(NMHDR*, LRESULT*)
#define ON_NOTIFY_REFLECT(notifyCode, fn)                                                          \
    if (message == WM_REFLECT_BASE + WM_NOTIFY &&                                                  \
        reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(notifyCode))                   \
    {                                                                                              \
        *pResult = 0;                                                                              \
        this->fn(reinterpret_cast<NMHDR*>(lParam), pResult);                                       \
        return TRUE;                                                                               \
    }
// BOOL fn(NMHDR*, LRESULT*): FALSE lets the parent handle the notification too.
#define ON_NOTIFY_REFLECT_EX(notifyCode, fn)                                                       \
    if (message == WM_REFLECT_BASE + WM_NOTIFY &&                                                  \
        reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(notifyCode))                   \
    {                                                                                              \
        *pResult = 0;                                                                              \
        if (this->fn(reinterpret_cast<NMHDR*>(lParam), pResult))                                   \
            return TRUE;                                                                           \
    }
// HBRUSH CtlColor(CDC*, UINT nCtlColor): NULL leaves the colours to the parent.
#define ON_WM_CTLCOLOR_REFLECT()                                                                   \
    if (message == WM_REFLECT_BASE + WM_CTLCOLOR)                                                  \
    {                                                                                              \
        HBRUSH hbrReflect = this->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)),         \
                                           static_cast<UINT>(lParam));                             \
        if (hbrReflect != NULL)                                                                    \
        {                                                                                          \
            *pResult = reinterpret_cast<LRESULT>(hbrReflect);                                      \
            return TRUE;                                                                           \
        }                                                                                          \
    }
// void DrawItem(LPDRAWITEMSTRUCT)
#define ON_WM_DRAWITEM_REFLECT()                                                                   \
    if (message == WM_REFLECT_BASE + WM_DRAWITEM)                                                  \
    {                                                                                              \
        this->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));                                \
        *pResult = TRUE;                                                                           \
        return TRUE;                                                                               \
    }
// void MeasureItem(LPMEASUREITEMSTRUCT)
#define ON_WM_MEASUREITEM_REFLECT()                                                                \
    if (message == WM_REFLECT_BASE + WM_MEASUREITEM)                                               \
    {                                                                                              \
        this->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));                          \
        *pResult = TRUE;                                                                           \
        return TRUE;                                                                               \
    }
// int CompareItem(LPCOMPAREITEMSTRUCT)
#define ON_WM_COMPAREITEM_REFLECT()                                                                \
    if (message == WM_REFLECT_BASE + WM_COMPAREITEM)                                               \
    {                                                                                              \
        *pResult = this->CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));               \
        return TRUE;                                                                               \
    }
// void HScroll(UINT nSBCode, UINT nPos) / VScroll
#define ON_WM_HSCROLL_REFLECT()                                                                    \
    if (message == WM_REFLECT_BASE + WM_HSCROLL)                                                   \
    {                                                                                              \
        *pResult = 0;                                                                              \
        this->HScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));                         \
        return TRUE;                                                                               \
    }
// Like the horizontal entry, this rebuilds the arguments of a scroll notification that the parent
// sent back under WM_REFLECT_BASE + WM_VSCROLL. The low word of wParam is the scroll code and the
// high word is the position. The position passes through short before it reaches the handler: a
// high word of 0xFFFF becomes -1, not 65535, and arrives as UINT 0xFFFFFFFF when the parameter is
// unsigned. lParam is not passed on, since the scroll bar it names is the control running the
// handler. The result is 0 and the entry returns TRUE, so no later entry of the map sees the
// message.
#define ON_WM_VSCROLL_REFLECT()                                                                    \
    if (message == WM_REFLECT_BASE + WM_VSCROLL)                                                   \
    {                                                                                              \
        *pResult = 0;                                                                              \
        this->VScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));                         \
        return TRUE;                                                                               \
    }
