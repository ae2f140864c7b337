#include "afxwin.h"

#include <string.h>

#include "AfxDataExchange.h"
#include "ODCtrl.h"
#include "ODEdit.h"

void DDX_ODControl(CDataExchange* pDX, int nIDC, CWnd* pControl)
{
    if (pDX == NULL || pControl == NULL || pControl->GetSafeHwnd() != NULL)
        return;
    HWND item = pDX->PrepareCtrl(nIDC);
    if (item == NULL)
        return;
    const char* name = pControl->GetRuntimeClass()->m_lpszClassName;
    if (strcmp(name, "CODEdit") == 0)
    {
        if (!static_cast<CODEdit*>(pControl)->SubclassFromHwnd(item))
            AfxThrowNotSupportedException();
    }
    // The combo boxes take over their dialog items the same way when they are built.
}
