// The win cartoon on a real frame: the theme's cartoon pictures are animations the frame steps
// through one picture at a time, never a strip of every frame drawn at once.
#include <gtest/gtest.h>
#include <windows.h>

#include <gdiplus.h>

#include "DispatchFixture.h"
#include "shell/frame/MainFrame.h"
#include "table/GameTheme.h"

using namespace dispatchtest;

TEST_F(DispatchFrameTest, WinCartoonsAreAnimationsSteppedOneFrameAtATime)
{
    SetUpTable(0);
    CGameTheme* theme = frame->GetTheme();
    ASSERT_NE(nullptr, theme);
    // The cartoons the win reply names by the high word of its extra (and 8 for the giver).
    for (int index : {0, 1, 2, 4, 8, 9})
    {
        SCOPED_TRACE(index);
        Gdiplus::Bitmap* picture = theme->GetCartoon(index);
        ASSERT_NE(nullptr, picture);
        UINT frames = picture->GetFrameCount(&Gdiplus::FrameDimensionTime);
        EXPECT_GE(frames, 20u);
        EXPECT_EQ(picture->GetWidth(), picture->GetHeight()) << "one square frame, not a strip";
    }

    // Chair 2 wins on chair 1's discard; the cartoon starts with the event and runs on.
    Dispatch(Msg(0x8000B01C, {2, 1, 0x321, 0, 0, 0}, 1));
    ASSERT_EQ(1u, frame->m_winCartoonIds.size());
    Dispatch(Msg(0xB021, {17}));
    AnimEntry* win = frame->m_tableView.Find(frame->m_winCartoonIds[0]);
    ASSERT_NE(nullptr, win);
    for (int t = 0; t < 60; ++t)
        frame->m_tableView.Tick(31);
    EXPECT_GT(win->frame, 5u);
    EXPECT_LT(win->frame, win->frameCount);
    frame->RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    SaveScreen("dispatch_win_cartoon.png");
}
