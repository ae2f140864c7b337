// CActionObject: connects a window (its owner) with a pop-up that asks the player for
// something (the tile picker). The owner runs the action, the pop-up opens, and when the player
// has chosen, the pop-up hands the result back through PostResult: the owner is told by a
// posted WM_USER+101 (wParam 2) and the result goes to the object's own OnResult. GUI thread;
// the owner window is not owned and must outlive the object's use of it.
#pragma once

#include "afxwin.h"

// Posted to the owner: wParam ACTION_OPENED when the pop-up opens, ACTION_RESULT when a result
// arrives; lParam 0.
const UINT WM_ACTION_NOTIFY = WM_USER + 101;
const WPARAM ACTION_OPENED = 1;
const WPARAM ACTION_RESULT = 2;

class CActionObject
{
public:
    explicit CActionObject(CWnd* owner);
    // The slots of the original layout that do nothing are kept so the table stays in order.
    virtual void Reserved1(int, int) {}
    virtual void Reserved2(int, int) {}
    virtual ~CActionObject() {}
    // Starts the action at a point; nothing in the base.
    virtual int Run(int x, int y);
    virtual void Reserved3() {}
    // Handles a result (the tile picker passes a pointer to the picked code); 0 in the base.
    virtual int OnResult(void* result);
    virtual BOOL CanRun() { return TRUE; }

    int GetId() const { return m_nId; }
    int GetKind() const { return m_nKind; }
    CWnd* GetOwner() const { return m_pOwner; }
    // Posts WM_ACTION_NOTIFY (ACTION_RESULT) to the owner, then returns OnResult(result).
    int PostResult(void* result);

protected:
    CActionObject(CWnd* owner, int kind, int id);
    // Posts WM_ACTION_NOTIFY with that code to the owner, when it has a window.
    void Notify(WPARAM code);

    CWnd* m_pOwner;
    int m_nKind;
    int m_nId;
};
