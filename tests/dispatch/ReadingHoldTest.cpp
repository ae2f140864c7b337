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
