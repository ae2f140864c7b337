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

// The server sends the score items of a hand's end one chair at a time. Each chair's items
// fly from its discard area, item i on sprite i, and what the server sends after them waits
// for that flight: a following 0xB011 with no items, one with five (which starts nothing)
// and one too short to read (dropped) neither end the hold early nor add one of their own.
TEST_F(DispatchFrameTest, EachChairsScoreFlightHoldsTheMessagesAfterItForItsLength)
{
    SetUpTable(0);
    CMahJongSocket& socket = *frame->GetSocket();
    socket.EnableReceive();
    const CartoonTiming dice = frame->GetTheme()->GetCartoonTiming(CARTOON_DICE);
    const DWORD flight = (DWORD)(dice.nInterval * dice.nLoop);
    ASSERT_GT(flight, 1000u) << "the theme's die flies for " << flight << " ms";
    const int before = frame->m_nDispatched;
    const int refusedBefore = frame->m_nRefused;
    std::vector<Wire> messages;
    messages.push_back(Msg(0xB011, {0, 0, 2, 24, 8}));          // chair 0: two items
    messages.push_back(Msg(0xB011, {1, 0, 0}));                 // no items
    messages.push_back(Msg(0xB011, {1, 0, 5, 1, 2, 3, 4, 5}));  // five: starts nothing
    messages.push_back(Msg(0xB011, {2, 0, 3, -8}));             // too short: dropped
    messages.push_back(Msg(0xB011, {3, 0x08000000, 1, -16}));   // chair 3: one item, long
    messages.push_back(Msg(0xB00B, {0}));                       // the winner's seat animation
    SendFromServer(messages);

    // When each message was handed to the frame.
    std::vector<DWORD> at;
    const DWORD start = ::GetTickCount();
    while ((int)at.size() < (int)messages.size() && ::GetTickCount() - start < 60000)
    {
        PumpUntil([&] { return frame->m_nDispatched > before + (int)at.size(); }, 60000);
        while ((int)at.size() < frame->m_nDispatched - before)
            at.push_back(::GetTickCount());
        if ((int)at.size() == 1)
        {
            // Chair 0's two items in the air, on the first two sprites, the rest held.
            EXPECT_EQ(24, frame->m_flyingSprites[0].GetFace());
            EXPECT_EQ(8, frame->m_flyingSprites[1].GetFace());
            for (int i = 0; i < 2; ++i)
                EXPECT_TRUE(frame->m_tableView.Find(frame->m_flyingSprites[i].GetAnimId()))
                    << "item " << i << " flies";
            EXPECT_FALSE(socket.IsReceiveEnabled()) << "the flight holds what follows";
        }
    }
    ASSERT_EQ(messages.size(), at.size()) << "every message was read in the end";
    EXPECT_EQ(refusedBefore + 1, frame->m_nRefused) << "the short one was dropped";
    // The hold of chair 0's flight lasts its length (a timer may come a tick early under
    // Wine: 50 ms of slack), whatever came after it; the empty, the five-item and the dropped
    // message hold nothing, and chair 3's flight holds the seat animation in turn.
    EXPECT_GE(at[1] - at[0] + 50, flight) << "chair 0's flight held for " << at[1] - at[0];
    EXPECT_LT(at[3] - at[1], flight / 2) << "a message with no flight held the table";
    EXPECT_GE(at[5] - at[4] + 50, flight) << "chair 3's flight held for " << at[5] - at[4];
    EXPECT_EQ(-16, frame->m_flyingSprites[0].GetFace());
}

struct SwitchAsked
{
    CMainFrame* frame;
    BOOL on;
};
DWORD WINAPI AskForTheSwitch(LPVOID p)
{
    SwitchAsked* ask = (SwitchAsked*)p;
    ask->frame->SetSocketDispatch(ask->on);
    return 0;
}

// The deal's thread ends with the switch that lets the server's messages in again, and the GUI
// thread waits for that thread to end (a new deal, the hand's end). The switch a worker asks
// for is taken up by the GUI thread when it next reads its messages: the worker never waits
// for the GUI thread, which is waiting for it.
TEST_F(DispatchFrameTest, AWorkersSwitchNeverWaitsForTheGuiThreadThatWaitsForIt)
{
    SetUpTable(0);
    CMahJongSocket& socket = *frame->GetSocket();
    socket.EnableReceive();
    for (BOOL on : {FALSE, TRUE})
    {
        SCOPED_TRACE(on ? "on" : "off");
        SwitchAsked ask = {frame, on};
        HANDLE worker = ::CreateThread(NULL, 0, AskForTheSwitch, &ask, 0, NULL);
        ASSERT_TRUE(worker != NULL);
        // Waits as a thread's join does: no messages read meanwhile.
        EXPECT_EQ((DWORD)WAIT_OBJECT_0, ::WaitForSingleObject(worker, 5000))
            << "the worker still waits for the GUI thread";
        ::CloseHandle(worker);
        EXPECT_TRUE(PumpUntil([&] { return (socket.IsReceiveEnabled() != FALSE) == (on != FALSE); },
                              5000));
    }
}
