#include "ODThemeLoaders.h"

#include "ODDialog.h"
#include "ODEdit.h"
#include "ODWaitDlg.h"
#include "ODNcMgrWnd.h"
#include "ODProgressCtrl.h"
#include "ODScrollBarCtrl.h"
#include "SBContainerWnd.h"
#include "list/ODListCtrl.h"

namespace
{
// A new control class adds its line here, at its place in the order.
const ODThemeLoader kLoaders[] = {
    {"ODEdit", &CODEdit::LoadTheme},
    {"ODProgress", &CODProgressCtrl::LoadTheme},
    {"ODDialog", &CODDialog::LoadTheme},
    {"ODMsgDlg", &CODMsgDlg::LoadTheme},
    {"ODWaitDlg", &CODWaitDlg::LoadTheme},
    {"ODNcMgrWnd", &CODNcMgrWnd::LoadTheme},
    {"SBContainer", &CSBContainerWnd::LoadTheme},
    {"ScrollBarEx", &CODScrollBarCtrl::LoadTheme},
    {"ODHeaderCtrl", &CODHeaderCtrl::LoadTheme},
    {"ODListCtrl", &CODListCtrl::LoadTheme},
};
} // namespace

const ODThemeLoader* ODGetThemeLoaders(int* count)
{
    *count = static_cast<int>(sizeof(kLoaders) / sizeof(kLoaders[0]));
    return kLoaders;
}
