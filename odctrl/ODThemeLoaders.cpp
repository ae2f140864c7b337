#include "ODThemeLoaders.h"

#include "ODEdit.h"
#include "ODNcMgrWnd.h"
#include "ODProgressCtrl.h"
#include "ODScrollBarCtrl.h"
#include "SBContainerWnd.h"

namespace
{
// A new control class adds its line here, at its place in the order.
const ODThemeLoader kLoaders[] = {
    {"ODEdit", &CODEdit::LoadTheme},
    {"ODProgress", &CODProgressCtrl::LoadTheme},
    {"ODNcMgrWnd", &CODNcMgrWnd::LoadTheme},
    {"SBContainer", &CSBContainerWnd::LoadTheme},
    {"ScrollBarEx", &CODScrollBarCtrl::LoadTheme},
};
} // namespace

const ODThemeLoader* ODGetThemeLoaders(int* count)
{
    *count = static_cast<int>(sizeof(kLoaders) / sizeof(kLoaders[0]));
    return kLoaders;
}
