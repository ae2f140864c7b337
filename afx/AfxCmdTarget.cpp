/*
 * Repacks a routed command as a WM_COMMAND message for the object's map.
 */
#include "afxwin.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::CCmdTarget()
{
}
CCmdTarget::~CCmdTarget()
{
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO*)
{
    LRESULT result = 0;
    return AfxDispatchMessageMap(WM_COMMAND, MAKEWPARAM(nID, nCode),
                                 reinterpret_cast<LPARAM>(pExtra), &result);
}

BOOL CCmdTarget::AfxDispatchMessageMap(UINT, WPARAM, LPARAM, LRESULT*)
{
    // The chain of maps ends here: nothing matched, so *pResult stays untouched.
    return FALSE;
}
