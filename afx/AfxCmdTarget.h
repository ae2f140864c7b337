// CCmdTarget and the frame of every message map.
//
// A message map is one member function per class. BEGIN_MESSAGE_MAP opens it, each entry is
// one `if` that matches the message, unpacks its parameters and calls the handler with MFC's
// signature (so the compiler checks the handler), and END_MESSAGE_MAP falls through to the base
// class's map. A class that declares no map uses its base's. Only mapped handlers run.
#pragma once
#include <windows.h>

#ifndef afx_msg
#define afx_msg
#endif

// Messages reflected from a parent to its child control arrive in the child's map as
// WM_REFLECT_BASE + the original message.
#ifndef WM_REFLECT_BASE
#define WM_REFLECT_BASE 0xBC00
#endif
#ifndef WM_CTLCOLOR
#define WM_CTLCOLOR 0x0019
#endif

// Command notification codes as MFC's command routing sees them.
#ifndef CN_COMMAND
#define CN_COMMAND 0
#endif

struct AFX_CMDHANDLERINFO;

class CCmdTarget : public CObject
{
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget();
    ~CCmdTarget() override;

    // Routes a command (WM_COMMAND with the given id and notification code) through this
    // object's map. Frames extend the route (the frame, then the application).
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // The message map: TRUE when an entry handled the message (*pResult holds its result).
    virtual BOOL AfxDispatchMessageMap(UINT message, WPARAM wParam, LPARAM lParam,
                                       LRESULT* pResult);
};

#define DECLARE_MESSAGE_MAP()                                                                      \
public:                                                                                            \
    BOOL AfxDispatchMessageMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)       \
        override;                                                                                  \
                                                                                                   \
protected:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    BOOL theClass::AfxDispatchMessageMap(UINT message, WPARAM wParam, LPARAM lParam,               \
                                         LRESULT* pResult)                                         \
    {                                                                                              \
        typedef theClass ThisClass;                                                                \
        typedef baseClass TheBaseClass;                                                            \
        (void)sizeof(ThisClass);

#define END_MESSAGE_MAP()                                                                          \
    return TheBaseClass::AfxDispatchMessageMap(message, wParam, lParam, pResult);                  \
    }
