/*
 * Holds an action's owner window, kind and id; PostResult notifies the owner, then hands the
 * result to OnResult, which here just returns 0.
 */
#include "table/ActionObject.h"

CActionObject::CActionObject(CWnd* owner) : m_pOwner(owner), m_nKind(0), m_nId(6)
{
}

CActionObject::CActionObject(CWnd* owner, int kind, int id)
    : m_pOwner(owner), m_nKind(kind), m_nId(id)
{
}

int CActionObject::Run(int, int)
{
    return 0;
}

int CActionObject::OnResult(void*)
{
    return 0;
}

void CActionObject::Notify(WPARAM code)
{
    // Without an owner window the notice is dropped.
    HWND owner = m_pOwner ? m_pOwner->GetSafeHwnd() : NULL;
    if (owner)
        ::PostMessage(owner, WM_ACTION_NOTIFY, code, 0);
}

int CActionObject::PostResult(void* result)
{
    Notify(ACTION_RESULT);
    return OnResult(result);
}
