/*
 * Ties a control object to a dialog item during data exchange, choosing by the object's runtime
 * class name how it takes over the item's window, and throws when that fails.
 */
#include "afxwin.h"

#include <string.h>

#include "AfxDataExchange.h"
#include "ODComboBox.h"
#include "ODCtrl.h"
#include "ODEdit.h"

void DDX_ODControl(CDataExchange* pDX, int nIDC, CWnd* pControl)
{
    // An object that already has its window is skipped, so repeated exchanges do not attach it
    // twice.
    if (pDX == NULL || pControl == NULL || pControl->GetSafeHwnd() != NULL)
        return;
    HWND item = pDX->PrepareCtrl(nIDC);
    if (item == NULL)
        return;
    // The library's control takes the dialog item's place; any other class is left alone.
    const char* name = pControl->GetRuntimeClass()->m_lpszClassName;
    BOOL ok = TRUE;
    if (strcmp(name, "CODEdit") == 0)
        ok = static_cast<CODEdit*>(pControl)->SubclassFromHwnd(item);
    else if (strcmp(name, "CODComboBox") == 0 || strcmp(name, "CODComboList") == 0)
        ok = static_cast<CODComboBox*>(pControl)->ReplaceWindow(item);
    if (!ok)
        AfxThrowNotSupportedException();
}
