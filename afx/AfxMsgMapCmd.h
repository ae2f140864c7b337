// Message-map entries for commands, control notifications, WM_NOTIFY and user messages.
#pragma once

// LRESULT fn(WPARAM, LPARAM)
#define ON_MESSAGE(msg, fn)                                                                        \
    if (message == static_cast<UINT>(msg))                                                         \
    {                                                                                              \
        *pResult = this->fn(wParam, lParam);                                                       \
        return TRUE;                                                                               \
    }
// `nMsg` is a UINT variable holding a RegisterWindowMessage result.
#define ON_REGISTERED_MESSAGE(nMsg, fn)                                                            \
    if ((nMsg) != 0 && message == (nMsg))                                                          \
    {                                                                                              \
        *pResult = this->fn(wParam, lParam);                                                       \
        return TRUE;                                                                               \
    }
// For a handler that returns nothing: the result is set to 0 first, and the message always counts
// as handled. The macro expands to a plain if statement using message, wParam, lParam and pResult
// of the function around it, so it works only where those names exist. Entries are tested in the
// order written, and the first match returns.
#define ON_THREAD_MESSAGE(msg, fn)                                                                 \
    if (message == static_cast<UINT>(msg))                                                         \
    {                                                                                              \
        *pResult = 0;                                                                              \
        this->fn(wParam, lParam);                                                                  \
        return TRUE;                                                                               \
    }

// void fn(): a menu item, an accelerator or a control's code 0 (BN_CLICKED).
#define ON_COMMAND(id, fn)                                                                         \
    if (message == WM_COMMAND && LOWORD(wParam) == static_cast<WORD>(id) &&                        \
        HIWORD(wParam) == CN_COMMAND)                                                              \
    {                                                                                              \
        *pResult = 0;                                                                              \
        this->fn();                                                                                \
        return TRUE;                                                                               \
    }
// BOOL fn(UINT id): FALSE lets the message go on.
#define ON_COMMAND_EX(id, fn)                                                                      \
    if (message == WM_COMMAND && LOWORD(wParam) == static_cast<WORD>(id) &&                        \
        HIWORD(wParam) == CN_COMMAND && this->fn(LOWORD(wParam)))                                  \
    {                                                                                              \
        *pResult = 0;                                                                              \
        return TRUE;                                                                               \
    }
// void fn(UINT id)
#define ON_COMMAND_RANGE(idFirst, idLast, fn)                                                      \
    if (message == WM_COMMAND && HIWORD(wParam) == CN_COMMAND && LOWORD(wParam) >= (idFirst) &&    \
        LOWORD(wParam) <= (idLast))                                                                \
    {                                                                                              \
        *pResult = 0;                                                                              \
        this->fn(LOWORD(wParam));                                                                  \
        return TRUE;                                                                               \
    }
// void fn()
#define ON_CONTROL(notifyCode, id, fn)                                                             \
    if (message == WM_COMMAND && LOWORD(wParam) == static_cast<WORD>(id) &&                        \
        HIWORD(wParam) == static_cast<WORD>(notifyCode))                                           \
    {                                                                                              \
        *pResult = 0;                                                                              \
        this->fn();                                                                                \
        return TRUE;                                                                               \
    }
// void fn(UINT id)
#define ON_CONTROL_RANGE(notifyCode, idFirst, idLast, fn)                                          \
    if (message == WM_COMMAND && HIWORD(wParam) == static_cast<WORD>(notifyCode) &&                \
        LOWORD(wParam) >= (idFirst) && LOWORD(wParam) <= (idLast))                                 \
    {                                                                                              \
        *pResult = 0;                                                                              \
        this->fn(LOWORD(wParam));                                                                  \
        return TRUE;                                                                               \
    }

// BN_CLICKED is 0, the code that menu items also send, so a menu command with the same id reaches
// this handler too. If ON_COMMAND names the same id in one map, the entry written first takes the
// message.
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
// An ordinary push button sends this code only with the BS_NOTIFY style; without it the entry
// never fires.
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
// Sent after the edit control has shown the new text. Setting the text from code with
// SetWindowText also sends it for a single-line control, so a handler that rewrites its own
// control is entered again and needs a guard.
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
// Comes before the altered text is drawn, and so before EN_CHANGE for the same edit. It suits work
// that must be finished before the user sees the text, such as resizing the control.
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
// Tells only that the focus arrived, whether by mouse, by keyboard or by a SetFocus call in the
// program.
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
// Also arrives when the user leaves the field for a Cancel button. A message box opened in the
// handler moves the focus once more, so checks made here can set off further focus notifications.
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
// Follows a choice by the user, not a CB_SETCURSEL from code, so a program that selects an item
// must do the follow-up work itself. The edit part may still show the old text at this point; read
// the selected list item instead.
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
// Means that the user accepted a choice. If the list is dismissed without one, CBN_SELENDCANCEL is
// sent instead and this handler is not called.
#define ON_CBN_SELENDOK(id, fn) ON_CONTROL(CBN_SELENDOK, id, fn)
// Sent just before the list becomes visible, which leaves time to fill it or set its width on
// demand.
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
// Tells that the list has closed, not that anything was chosen. Its order relative to
// CBN_SELCHANGE is not fixed, so neither handler should count on the other having run.
#define ON_CBN_CLOSEUP(id, fn) ON_CONTROL(CBN_CLOSEUP, id, fn)
// Reports typing in the edit part, after the text has been shown. A CBS_DROPDOWNLIST box has no
// edit part and never sends it; picking from the list gives CBN_SELCHANGE instead.
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
// The list box needs the LBS_NOTIFY style to send this. As with combo boxes, a selection made from
// code with LB_SETCURSEL does not send it.
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
// Needs LBS_NOTIFY as well. The first click of the pair has already changed the selection, so the
// handler can read the chosen item from the box.
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
// A static control sends this only with the SS_NOTIFY style. STN_CLICKED is 0 like BN_CLICKED, so
// the test equals that of ON_BN_CLICKED. The control needs an id of its own: several statics
// sharing one id would all end up in the same handler.
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)

// void fn(NMHDR*, LRESULT*)
#define ON_NOTIFY(notifyCode, id, fn)                                                              \
    if (message == WM_NOTIFY &&                                                                    \
        reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(notifyCode) &&                 \
        reinterpret_cast<NMHDR*>(lParam)->idFrom == static_cast<UINT_PTR>(id))                     \
    {                                                                                              \
        *pResult = 0;                                                                              \
        this->fn(reinterpret_cast<NMHDR*>(lParam), pResult);                                       \
        return TRUE;                                                                               \
    }
// BOOL fn(UINT id, NMHDR*, LRESULT*): FALSE lets the message go on.
#define ON_NOTIFY_EX(notifyCode, id, fn)                                                           \
    if (message == WM_NOTIFY &&                                                                    \
        reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(notifyCode) &&                 \
        reinterpret_cast<NMHDR*>(lParam)->idFrom == static_cast<UINT_PTR>(id))                     \
    {                                                                                              \
        *pResult = 0;                                                                              \
        if (this->fn(static_cast<UINT>(reinterpret_cast<NMHDR*>(lParam)->idFrom),                  \
                     reinterpret_cast<NMHDR*>(lParam), pResult))                                   \
            return TRUE;                                                                           \
    }
// void fn(UINT id, NMHDR*, LRESULT*)
#define ON_NOTIFY_RANGE(notifyCode, idFirst, idLast, fn)                                           \
    if (message == WM_NOTIFY &&                                                                    \
        reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(notifyCode) &&                 \
        reinterpret_cast<NMHDR*>(lParam)->idFrom >= static_cast<UINT_PTR>(idFirst) &&              \
        reinterpret_cast<NMHDR*>(lParam)->idFrom <= static_cast<UINT_PTR>(idLast))                 \
    {                                                                                              \
        *pResult = 0;                                                                              \
        this->fn(static_cast<UINT>(reinterpret_cast<NMHDR*>(lParam)->idFrom),                      \
                 reinterpret_cast<NMHDR*>(lParam), pResult);                                       \
        return TRUE;                                                                               \
    }
