#include "ODThemeLoaders.h"

#include "ODDialog.h"
#include "ODEdit.h"
#include "ODWaitDlg.h"
#include "ODNcMgrWnd.h"
#include "ODProgressCtrl.h"
#include "ODScrollBarCtrl.h"
#include "SBContainerWnd.h"
#include "list/ODListCtrl.h"
// Tooltip, buttons, lists, combo, tabs, menus, statics.
#include "ODButton.h"
#include "ODComboBox.h"
#include "ODComboList.h"
#include "ODListBox.h"
#include "ODMenuWnd.h"
#include "ODStatic.h"
#include "ODTabCtrl.h"
#include "ODTooltip.h"

namespace
{
// The order is fixed: a class whose section another reads runs first (the statics before
// the dialogs, the combo box before the list-control combo). A new control class adds its
// line here, at its place in the order.
const ODThemeLoader kLoaders[] = {
    {"ODEdit", &CODEdit::LoadTheme},
    {"ODProgress", &CODProgressCtrl::LoadTheme},
    {"ODStatic", &CODStatic::LoadTheme},
    {"ODDialog", &CODDialog::LoadTheme},
    {"ODMsgDlg", &CODMsgDlg::LoadTheme},
    {"ODWaitDlg", &CODWaitDlg::LoadTheme},
    {"ODMenu", &CODMenuWnd::LoadTheme},
    {"ODNcMgrWnd", &CODNcMgrWnd::LoadTheme},
    {"ODButton", &CODButton::LoadTheme},
    {"ODListBox", &CODListBox::LoadTheme},
    {"ODToolTip", &CODTooltip::LoadTheme},
    {"ODListCtrl", &CODListCtrl::LoadTheme},
    {"ODComboBox", &CODComboBox::LoadTheme},
    {"SBContainer", &CSBContainerWnd::LoadTheme},
    {"ODHeaderCtrl", &CODHeaderCtrl::LoadTheme},
    {"ODTabCtrl", &CODTabCtrl::LoadTheme},
    {"ScrollBarEx", &CODScrollBarCtrl::LoadTheme},
    // The list-control combo reads the combo box's section into values of its own, last.
    {"ODComboBox", &CODComboList::LoadTheme},
};
} // namespace

const ODThemeLoader* ODGetThemeLoaders(int* count)
{
    *count = static_cast<int>(sizeof(kLoaders) / sizeof(kLoaders[0]));
    return kLoaders;
}
