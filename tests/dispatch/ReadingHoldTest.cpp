// Holding the server's messages while the table plays a move: a hold with a timer ends with
// it, and a hold whose release never comes (a tile's flight removed before its end) is lifted
// once its longest time has passed, so the table never stops listening for good.
#include <gtest/gtest.h>
#include <windows.h>

#include "DispatchFixture.h"
#include "net/MahJongSocket.h"
#include "shell/frame/MainFrame.h"

using namespace dispatchtest;

TEST_F(DispatchFrameTest, AHoldWhoseReleaseNeverComesIsLiftedAndATimedOneKeepsItsTime)
{
    SetUpTable(0);
    CMahJongSocket& socket = *frame->GetSocket();
    socket.EnableReceive();

    // A delay of 3 s: still held after a second and a half, reading again by its end.
    frame->DelayMessages(3000);
    EXPECT_FALSE(socket.IsReceiveEnabled());
    const DWORD start = ::GetTickCount();
    PumpUntil([&] { return ::GetTickCount() - start > 1500; }, 5000);
    EXPECT_FALSE(socket.IsReceiveEnabled()) << "the idle timer does not cut a timed hold short";
    EXPECT_TRUE(PumpUntil([&] { return socket.IsReceiveEnabled() != FALSE; }, 5000));

    // The deal's hold, begun while a delay still runs: the delay's end does not lift it; the
    // deal's own end does.
    frame->DelayMessages(500);
    frame->SetSocketDispatch(FALSE);
    const DWORD dealt = ::GetTickCount();
    PumpUntil([&] { return ::GetTickCount() - dealt > 1500; }, 5000);
    EXPECT_FALSE(socket.IsReceiveEnabled()) << "a delay's timer ended the deal's hold";
    frame->SetSocketDispatch(TRUE);
    EXPECT_TRUE(socket.IsReceiveEnabled());

    // A flight's hold whose end event never arrives: lifted after the longest untimed hold.
    frame->SetSocketDispatch(FALSE);
    EXPECT_FALSE(socket.IsReceiveEnabled());
    EXPECT_TRUE(PumpUntil([&] { return socket.IsReceiveEnabled() != FALSE; },
                          25000)) // the longest untimed hold is 20 s
        << "the table listens again";
}

// The server sends the score items of a hand's end one chair at a time, all at once: every
// chair's score takes off as it comes, beside the others', and the messages after them wait
// for the flights once, not for one chair's flight after another.
TEST_F(DispatchFrameTest, EveryChairsScoreFliesAtOnceAndWhatFollowsWaitsForTheFlightsOnce)
{
    SetUpTable(0);
    CMahJongSocket& socket = *frame->GetSocket();
    socket.EnableReceive();
    const int before = frame->m_nDispatched;
    std::vector<Wire> scores;
    for (int chair = 0; chair < 4; ++chair)
        scores.push_back(Msg(0xB011, {chair, 0, 1, chair == 0 ? 24 : -8}));
    scores.push_back(Msg(0xB00B, {0})); // the winner's seat animation, after the scores
    SendFromServer(scores);
    ASSERT_TRUE(PumpUntil([&] { return frame->m_nDispatched >= before + 4; }, 60000))
        << "the four chairs' scores were read";
    // Four flights in the air at once, one from each chair's discard area.
    int flying = 0;
    for (const CFlyingSprite& sprite : frame->m_flyingSprites)
        if (sprite.GetAnimId() && frame->m_tableView.Find(sprite.GetAnimId()))
            ++flying;
    EXPECT_EQ(4, flying) << "every chair's score flies beside the others'";
    // What follows waits for them: held now, read once the hold of the last flight ends.
    EXPECT_EQ(before + 4, frame->m_nDispatched);
    EXPECT_FALSE(socket.IsReceiveEnabled());
    frame->SendMessage(WM_TIMER, FRAME_TIMER_RELEASE, 0);
    EXPECT_TRUE(PumpUntil([&] { return frame->m_nDispatched >= before + 5; }, 60000))
        << "the seat animation after the scores";
}
