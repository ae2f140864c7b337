// The list's pop-ups that delete themselves (the header's floating copy and drop marker, the
// field chooser's floating copy, the cell editor) when the system refuses their window: a
// hook of the thread says no to their class while a person drags a column or clicks a cell
// twice. Each is deleted once (the guard counts a second delete of one object), and the drag
// or the click goes on without it.
#include "ListFixture.h"

#include <string.h>

#include "FreeGuard.h"
#include "odctrl/list/ODFieldChooser.h"
#include "odctrl/list/ODHeaderCtrl.h"

using namespace odlist;
using namespace odtest;

namespace
{

struct FailedWindows : public ListFixture
{
    CODFieldChooserList box;

    void SetUp() override
    {
        ListFixture::SetUp();
        Create(ODLVS_CELLFOCUS | ODLVS_DRAGOUTHIDES, 330, 300);
        AddColumns(5, 60);
        Fill(20);
        RECT r = {345, 10, 440, 200};
        ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_OWNERDRAWFIXED |
                                   LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                               r, &parent, 78));
        list.SetFieldChooser(&box);
        list.HideColumn(4);
        ASSERT_EQ(1, box.GetCount());
    }
    void TearDown() override
    {
        list.SetFieldChooser(NULL);
        if (box.m_hWnd)
            box.DestroyWindow();
        ListFixture::TearDown();
    }
    // Drags the header's first column right of the third one's middle.
    void DragHeaderColumn()
    {
        CODHeaderCtrl* header = list.GetHeaderCtrl();
        RECT first, third;
        header->GetItemRect(header->OrderToIndex(0), &first);
        header->GetItemRect(header->OrderToIndex(2), &third);
        int y = (first.top + first.bottom) / 2;
        PostMouse(header, WM_LBUTTONDOWN, first.left + 20, y, MK_LBUTTON);
        PostMouse(header, WM_MOUSEMOVE, first.left + 40, y + 2, MK_LBUTTON);
        Pump();
        PostMouse(header, WM_MOUSEMOVE, third.right - 10, y, MK_LBUTTON);
        Pump();
        PostMouse(header, WM_LBUTTONUP, third.right - 10, y);
        Pump();
    }
    // Drags the chooser's one item onto the header, right of the first column's middle.
    void DragFromChooser()
    {
        CODHeaderCtrl* header = list.GetHeaderCtrl();
        RECT first, ir;
        header->GetItemRect(header->OrderToIndex(0), &first);
        box.GetItemRect(0, &ir);
        int x = (ir.left + ir.right) / 2, y = (ir.top + ir.bottom) / 2;
        PostMouse(&box, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        PostMouse(&box, WM_MOUSEMOVE, x + 12, y + 6, MK_LBUTTON);
        Pump();
        POINT p = {first.right - 5, (first.top + first.bottom) / 2};
        ::MapWindowPoints(header->GetSafeHwnd(), box.GetSafeHwnd(), &p, 1);
        PostMouse(&box, WM_MOUSEMOVE, p.x, p.y, MK_LBUTTON);
        Pump();
        PostMouse(&box, WM_LBUTTONUP, p.x, p.y);
        Pump();
    }
};

TEST_F(FailedWindows, ARefusedPopupIsDeletedOnceAndTheActionGoesOn)
{
    struct Case
    {
        const char* cls;
        const char* action;
    };
    const Case cases[] = {
        {"MFCODFHDragWnd", "header drag"},  // the header's floating copy
        {"MFCODFHDropWnd", "header drag"},  // its drop marker
        {"MFCODFHDragWnd", "chooser drag"}, // the field chooser's floating copy
        {"Edit", "second click on a cell"}, // the cell editor
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.cls) + " during a " + c.action);
        int doubles = 0;
        {
            CRefuseClass refuse(c.cls);
            freeguard::Arm();
            if (strcmp(c.action, "header drag") == 0)
            {
                int before = list.VisibleToColumn(0);
                DragHeaderColumn();
                // Dropped all the same: the first column is now the third.
                EXPECT_EQ(before, list.VisibleToColumn(2));
                EXPECT_EQ(NULL, list.GetHeaderCtrl()->GetDragWnd());
            }
            else if (strcmp(c.action, "chooser drag") == 0)
            {
                DragFromChooser();
                EXPECT_EQ(4, list.VisibleToColumn(1)); // shown where it was dropped
                EXPECT_FALSE(box.IsDragging());
            }
            else
            {
                list.SetFocus();
                Click(3, 1);
                Click(3, 1); // the focused cell again: the editor opens, or would
                EXPECT_EQ(nullptr, list.GetEditor());
            }
            doubles = freeguard::Disarm();
            EXPECT_GE(CRefuseClass::Refused(), 1); // the pop-up was asked for
        }
        EXPECT_EQ(0, doubles);
        EXPECT_TRUE(::IsWindow(list.m_hWnd));
    }
    // Without the hook the cell editor opens again.
    Click(3, 1);
    EXPECT_NE(nullptr, list.GetEditor());
}

// The floating copy's window class cannot be registered: its constructor throws the resource
// exception inside the header's mouse handler, where the window procedure's barrier catches it
// (it never unwinds through the system). The header stays, and drags again once the class can
// be had.
TEST_F(FailedWindows, ACopyThatCannotBeRegisteredStopsOnlyThatDrag)
{
    int before = list.VisibleToColumn(0);
    {
        CFailRegistration fail("MFCODFHDragWnd");
        freeguard::Arm();
        DragHeaderColumn();
        EXPECT_EQ(0, freeguard::Disarm());
    }
    EXPECT_TRUE(::IsWindow(list.GetHeaderCtrl()->GetSafeHwnd()));
    EXPECT_EQ(NULL, list.GetHeaderCtrl()->GetDragWnd());
    EXPECT_EQ(before, list.VisibleToColumn(0)); // that drag did not start
    DragHeaderColumn();
    EXPECT_EQ(before, list.VisibleToColumn(2));
}

// The system refuses the list's header: Create answers FALSE (it made the window, its set-up
// failed); nothing is thrown out of the window's creation.
TEST(FailedListWindows, ARefusedHeaderMakesCreateAnswerFalse)
{
    odtest::InitSkin(0);
    CSpyParent parent;
    ASSERT_TRUE(parent.CreateHost(300, 200));
    CODListCtrl list;
    RECT r = {10, 10, 290, 190};
    BOOL made = TRUE;
    {
        CRefuseClass refuse(WC_HEADERA);
        EXPECT_NO_THROW(made = list.Create(WS_CHILD | WS_VISIBLE, r, &parent, 77));
        EXPECT_GE(CRefuseClass::Refused(), 1);
    }
    EXPECT_FALSE(made);
    if (list.m_hWnd)
        list.DestroyWindow();
    parent.DestroyWindow();
    odtest::Pump();
}

} // namespace
