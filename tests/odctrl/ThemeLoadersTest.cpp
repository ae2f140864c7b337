// The library's entry runs the theme loader of every class that has one: the list of classes
// is read from the library's headers at build time, so a class added later and left out of the
// loader table fails here.
#include <gtest/gtest.h>

#include <string>

#include "OdTestSupport.h"
#include "ThemedClasses.inc"
#include "odctrl/ODCtrl.h"
#include "odctrl/ODTabCtrl.h"
#include "odctrl/ODThemeLoaders.h"
#include "odctrl/list/ODHeaderCtrl.h"

using namespace odtest;

namespace
{
struct Themed
{
    const char* name;
    void (*load)();
};
#define OD_THEMED(C) {#C, &C::LoadTheme},
const Themed kThemed[] = {OD_THEMED_CLASSES};
#undef OD_THEMED
} // namespace

TEST(ODThemeLoadersTest, EveryThemedClassIsInTheLoaderTableOnce)
{
    int count = 0;
    const ODThemeLoader* loaders = ODGetThemeLoaders(&count);
    ASSERT_GT(count, 0);
    for (const Themed& t : kThemed)
    {
        int found = 0;
        for (int i = 0; i < count; ++i)
            found += loaders[i].load == t.load;
        EXPECT_EQ(found, 1) << t.name << "::LoadTheme";
    }
    // Nothing else is in the table.
    EXPECT_EQ(count, static_cast<int>(sizeof(kThemed) / sizeof(kThemed[0])));
}

TEST(ODThemeLoadersTest, ReadersOfAnotherSectionRunAfterItsOwner)
{
    int count = 0;
    const ODThemeLoader* loaders = ODGetThemeLoaders(&count);
    auto at = [&](void (*load)())
    {
        for (int i = 0; i < count; ++i)
            if (loaders[i].load == load)
                return i;
        return -1;
    };
    // The edit's section is read first; the statics (and with them the moving text's
    // defaults) before the dialogs that hold statics; the list-control combo last, after the
    // combo box whose section it reads too.
    EXPECT_EQ(at(&CODEdit::LoadTheme), 0);
    EXPECT_LT(at(&CODStatic::LoadTheme), at(&CODDialog::LoadTheme));
    EXPECT_LT(at(&CODStatic::LoadTheme), at(&CODWaitDlg::LoadTheme));
    EXPECT_LT(at(&CODComboBox::LoadTheme), at(&CODComboList::LoadTheme));
    EXPECT_EQ(at(&CODComboList::LoadTheme), count - 1);
}

// A skin without any class section: every class keeps the values it had.
TEST(ODThemeLoadersTest, ASkinWithoutSectionsKeepsTheCurrentValues)
{
    InitSkin(0);
    ASSERT_EQ(15, CSBContainerWnd::ScrollSize);
    COLORREF dialogBorder = CODDialog::s_crBorder;
    std::string folder = TempSkinFolder();
    WriteFile(folder + "empty.ini", "[Resource]\r\n");
    ODCtrlUninit();
    ASSERT_TRUE(ODCtrlInit((folder + "empty.ini").c_str(), 1));
    EXPECT_EQ(15, CSBContainerWnd::ScrollSize);
    EXPECT_EQ(dialogBorder, CODDialog::s_crBorder);
    InitSkin(0);
}

// The header and the tab control read every key with the statics' initial value as default:
// after a skin that set them, a skin without their sections brings those values back.
TEST(ODThemeLoadersTest, HeaderAndTabKeysLeftOutTakeTheInitialValues)
{
    InitSkin(0);
    ASSERT_NE(0xAFC8D4u, CODHeaderCtrl::s_crText);
    ASSERT_NE(0, CODHeaderCtrl::s_nHeaderImageID);
    ASSERT_NE(0x143057u, CODTabCtrl::s_crBorder);
    ASSERT_NE(0, CODTabCtrl::s_nFlip[0]);
    std::string folder = TempSkinFolder();
    WriteFile(folder + "bare.ini", "[Resource]\r\n[ODHeaderCtrl]\r\nColorDividerDark=#1#2#3\r\n");
    ODCtrlUninit();
    ASSERT_TRUE(ODCtrlInit((folder + "bare.ini").c_str(), 1));
    EXPECT_EQ(0xAFC8D4u, CODHeaderCtrl::s_crText);
    EXPECT_EQ(0x598096u, CODHeaderCtrl::s_crDividerLight);
    EXPECT_EQ(RGB(1, 2, 3), CODHeaderCtrl::s_crDividerDark);
    EXPECT_EQ(0, CODHeaderCtrl::s_nHeaderImageID);
    EXPECT_EQ(0, CODHeaderCtrl::s_nLeftShadowImageID);
    EXPECT_EQ(0x143057u, CODTabCtrl::s_crBorder);
    EXPECT_EQ(0xDCF3FFu, CODTabCtrl::s_crSelTab);
    EXPECT_EQ(0xB5D1E2u, CODTabCtrl::s_crBackTab);
    EXPECT_EQ(0u, CODTabCtrl::s_crTabText);
    EXPECT_EQ(0, CODTabCtrl::s_nFlip[0]);
    InitSkin(0);
}
