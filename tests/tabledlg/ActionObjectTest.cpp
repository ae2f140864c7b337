// The action objects: kinds and ids, the result that reaches the owner as a posted message
// before the object's own handler runs, and the tile-picker action that makes its picker once
// and reports each opening.
#include "tabledlg/DialogTestSupport.h"

#include <memory>
#include <vector>

#include "table/TilePicker.h"
#include "windows/dialogs/ActionObjects.h"

namespace
{
class COwner : public CWnd
{
public:
    BOOL Make()
    {
        return CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP, 0, 0, 10, 10, NULL, NULL);
    }
    ~COwner() override
    {
        if (m_hWnd)
            DestroyWindow();
    }
};

// The notification codes waiting for the owner, in order (taken off the queue).
std::vector<WPARAM> TakeNotices(HWND owner)
{
    std::vector<WPARAM> codes;
    MSG msg;
    while (::PeekMessage(&msg, owner, WM_ACTION_NOTIFY, WM_ACTION_NOTIFY, PM_REMOVE))
    {
        EXPECT_EQ(msg.lParam, 0);
        codes.push_back(msg.wParam);
    }
    return codes;
}

// Records what was waiting for the owner when its handler ran.
class CWatchingAction : public CActionObjectK5
{
public:
    explicit CWatchingAction(CWnd* owner) : CActionObjectK5(owner) {}
    int OnResult(void* result) override
    {
        seen = TakeNotices(GetOwner()->m_hWnd);
        got = *static_cast<int*>(result);
        return 7;
    }
    std::vector<WPARAM> seen;
    int got = -1;
};
} // namespace

TEST(ActionObjects, KindsAndIdsAndTheResultNotice)
{
    COwner owner;
    ASSERT_TRUE(owner.Make());
    std::unique_ptr<CActionObject> actions[] = {
        std::unique_ptr<CActionObject>(new CActionObject(&owner)),
        std::unique_ptr<CActionObject>(new CActionObjectK1(&owner)),
        std::unique_ptr<CActionObject>(new CActionObjectK3(&owner)),
        std::unique_ptr<CActionObject>(new CActionObjectK4(&owner)),
        std::unique_ptr<CActionObject>(new CActionObjectK5(&owner)),
        std::unique_ptr<CActionObject>(new CActionObjectK6(&owner)),
        std::unique_ptr<CActionObject>(new CActionObjectK7(&owner)),
        std::unique_ptr<CActionObject>(new CActionObjectK8(&owner))};
    const int kinds[] = {0, 1, 3, 4, 5, 6, 7, 8};
    const int ids[] = {6, 7, 12, 10, 11, 13, 14, 9};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(actions[i]->GetKind(), kinds[i]) << i;
        EXPECT_EQ(actions[i]->GetId(), ids[i]) << i;
        EXPECT_TRUE(actions[i]->CanRun()) << i;
        // A result reaches the owner even when the object's handler does nothing with it.
        int code = 0x111;
        EXPECT_EQ(actions[i]->PostResult(&code), 0) << i;
        EXPECT_EQ(TakeNotices(owner.m_hWnd), std::vector<WPARAM>{ACTION_RESULT}) << i;
    }
    for (int i : {0, 2, 7})
    {
        EXPECT_EQ(actions[i]->Run(5, 5), 0);
        EXPECT_TRUE(TakeNotices(owner.m_hWnd).empty()) << "only the tile picker opens";
    }

    CWatchingAction watching(&owner);
    int code = 0x231;
    EXPECT_EQ(watching.PostResult(&code), 7);
    EXPECT_EQ(watching.seen, std::vector<WPARAM>{ACTION_RESULT});
    EXPECT_EQ(watching.got, 0x231);
}

TEST(ActionObjects, TilePickerActionKeepsOnePickerAndReportsEachOpening)
{
    CDialogFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    COwner owner;
    ASSERT_TRUE(owner.Make());
    CActionObjectK1 action(&owner);
    EXPECT_EQ(action.GetPicker(), nullptr);
    action.Run(200, 100);
    CTilePickerDlg* picker = action.GetPicker();
    ASSERT_TRUE(picker != NULL && picker->GetSafeHwnd() != NULL);
    EXPECT_TRUE(picker->IsWindowVisible());
    EXPECT_EQ(::GetParent(picker->GetSafeHwnd()), (HWND)NULL);
    action.Run(300, 120);
    EXPECT_EQ(action.GetPicker(), picker);
    EXPECT_EQ(TakeNotices(owner.m_hWnd), (std::vector<WPARAM>{ACTION_OPENED, ACTION_OPENED}));
    RECT r;
    picker->GetWindowRect(&r);
    EXPECT_EQ((r.left + r.right) / 2, 300) << "centred on x";
    EXPECT_EQ(r.top, 120);

    // A pick goes back through the action: the owner hears of it and the picker hides.
    const TilePickerGrid& g = picker->GetGrid();
    ::SendMessage(picker->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(g.cw + 2, 1));
    EXPECT_EQ(picker->GetResult(), 0x010);
    EXPECT_FALSE(picker->IsWindowVisible());
    EXPECT_EQ(TakeNotices(owner.m_hWnd), std::vector<WPARAM>{ACTION_RESULT});
}
