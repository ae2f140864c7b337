// The win cartoon on a real frame: the theme's cartoon strips are stepped through one frame at
// a time, never drawn whole.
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
    // The cartoons the win reply names by the high word of its extra: strips of equal frames.
    for (int index : {0, 1, 2, 4, 9})
    {
        SCOPED_TRACE(index);
        Gdiplus::Bitmap* picture = theme->GetCartoon(index);
        ASSERT_NE(nullptr, picture);
        ASSERT_GT(CartoonFrameCount(index), 1);
        EXPECT_EQ(0u, picture->GetWidth() % CartoonFrameCount(index));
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
    // Drawn into a white picture twice the frame's width, only the first frame's cell is
    // covered: a strip drawn whole would cover the second half too.
    Gdiplus::Bitmap* strip = theme->GetCartoon(2);
    const int cell = (int)strip->GetWidth() / CartoonFrameCount(2);
    const int high = (int)strip->GetHeight();
    HDC screen = ::GetDC(NULL);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 2 * cell, high);
    ::ReleaseDC(NULL, screen);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    RECT all = {0, 0, 2 * cell, high};
    ::FillRect(dc, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
    AnimEntry probe = *win;
    probe.x = probe.y = 0;
    probe.kind = 42; // one cartoon at the entry's point
    probe.extra = 2; // cartoon 2, the one of a win on another chair's discard
    frame->OnAnimDraw(dc, &probe);
    int left = 0, right = 0;
    for (int y = 0; y < high; ++y)
        for (int x = 0; x < 2 * cell; ++x)
            if (::GetPixel(dc, x, y) != RGB(255, 255, 255))
                ++(x < cell ? left : right);
    EXPECT_GT(left, 0) << "the frame is drawn";
    EXPECT_EQ(0, right) << "and nothing beyond its cell";
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    frame->RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    SaveScreen("dispatch_win_cartoon.png");
}
