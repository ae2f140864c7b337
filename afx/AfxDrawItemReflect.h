// The owner-draw controls' side of a reflected WM_DRAWITEM, after the message map (an
// ON_WM_DRAWITEM_REFLECT entry wins): the control's virtual DrawItem draws.
#pragma once
#include "afxwin.h"

template <class TControl>
BOOL AfxReflectDrawItem(TControl* control, UINT message, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_DRAWITEM)
        return FALSE;
    control->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult != nullptr)
        *pResult = TRUE;
    return TRUE;
}
