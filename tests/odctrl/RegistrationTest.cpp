// A window class of the library that cannot be registered: the constructor that registers it
// throws the resource exception (CResourceException*) instead of leaving an object whose every
// creation fails; and a class that can be had is registered once.
#include <gtest/gtest.h>

#include <functional>

#include "OdTestSupport.h"
#include "odctrl/ODComboBox.h"
#include "odctrl/ODComboList.h"
#include "odctrl/ODEdit.h"
#include "odctrl/ODListBox.h"
#include "odctrl/ODScrollBarCtrl.h"
#include "odctrl/ODScrollCtrl.h"
#include "odctrl/ODTooltip.h"
#include "odctrl/SBContainerWnd.h"
#include "odctrl/list/ODHeaderDragWnd.h"
#include "odctrl/list/ODListCtrl.h"
#include "odctrl/list/ODListTip.h"

using namespace odtest;

namespace
{
struct Registered
{
    const char* cls;
    std::function<void()> construct; // makes (and drops) one object of the class
};

template <class T> std::function<void()> Make()
{
    return [] { T object; };
}

TEST(ODRegistration, AClassThatCannotBeRegisteredThrowsTheResourceException)
{
    InitSkin(0);
    const Registered cases[] = {
        {"MFCSBContainerWnd", Make<CSBContainerWnd>()},
        {"ODScrollCtrl", Make<CODScrollCtrl>()},
        {"ODScrollBarCtrl", Make<CODScrollBarCtrl>()},
        {"MFCODFHDragWnd", Make<CODHeaderDragWnd>()},
        {"MFCODFHDropWnd", Make<CODHeaderDropWnd>()},
        {"ODListCtrl", Make<CODListCtrl>()},
        {"MFCODListTipCtrl", Make<CODListTipCtrl>()},
        {"CODTooltip", Make<CODTooltip>()},
        {"ODComboBox", Make<CODComboBox>()},
        {"ODComboList", Make<CODComboList>()},
        {"ODEDIT", Make<CODEdit>()},
        // A derived scroll control registers its own name when it is made.
        {"ODListBox",
         []
         {
             CODListBox box;
             RECT r = {0, 0, 50, 50};
             CHostWnd host;
             ASSERT_TRUE(host.CreateHost());
             box.Create(WS_CHILD, r, &host, 1);
         }},
    };
    for (const Registered& c : cases)
    {
        SCOPED_TRACE(c.cls);
        bool thrown = false;
        {
            CFailRegistration fail(c.cls);
            try
            {
                c.construct();
            }
            catch (CResourceException* e)
            {
                thrown = true;
                e->Delete();
            }
        }
        EXPECT_TRUE(thrown);
        // Once the class can be had, the next object registers it and is made as before.
        c.construct();
        WNDCLASSA wc;
        EXPECT_TRUE(::GetClassInfoA(AfxGetInstanceHandle(), c.cls, &wc));
    }
}
} // namespace
