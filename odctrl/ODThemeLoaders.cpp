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
    // Tooltip, buttons, lists, combo, tabs, menus, statics.
    {"ODToolTip", &CODTooltip::LoadTheme},
    {"ODButton", &CODButton::LoadTheme},
    {"ODListBox", &CODListBox::LoadTheme},
    {"ODComboBox", &CODComboBox::LoadTheme},
    {"ODStatic", &CODStatic::LoadTheme},
    {"ODTabCtrl", &CODTabCtrl::LoadTheme},
    {"ODMenu", &CODMenuWnd::LoadTheme},
    // The list-control combo reads the combo box's section into values of its own, last.
    {"ODComboBox", &CODComboList::LoadTheme},
};
} // namespace

const ODThemeLoader* ODGetThemeLoaders(int* count)
{
    *count = static_cast<int>(sizeof(kLoaders) / sizeof(kLoaders[0]));
    return kLoaders;
}
