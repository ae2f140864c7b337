// The gate of messages that carry pointers: a notification (WM_NOTIFY, whose lParam is the
// address of its header) reaches the handler only as a call from the window's own thread. A
// second thread stands in for another program: what it posts or sends is dropped, even with an
// address that happens to be valid here.
#include <gtest/gtest.h>

#include <functional>

#include "WinTestSupport.h"
#include "support/Beside.h"

using namespace wintest;

namespace
{

class CNotified : public CWnd
{
public:
    int notes = 0;
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override
    {
        ++notes;
        *pResult = reinterpret_cast<NMHDR*>(lParam)->code == 77 ? 5 : 0;
        return TRUE;
    }
};

TEST(MessageGate, NotificationsAreTakenOnlyAsCallsOfTheWindowsOwnThread)
{
    CNotified wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "gate", WS_OVERLAPPED, 0, 0, 50, 50,
                             NULL, NULL));
    HWND hWnd = wnd.m_hWnd;
    NMHDR hdr = {hWnd, 1, 77};
    const LPARAM valid = reinterpret_cast<LPARAM>(&hdr);

    struct Case
    {
        const char* name;
        std::function<void()> deliver;
        int notes; // calls that reach the handler
    };
    const Case cases[] = {
        {"sent by this thread", [&] { EXPECT_EQ(5, ::SendMessage(hWnd, WM_NOTIFY, 1, valid)); },
         1},
        {"posted by this thread", [&] { ::PostMessage(hWnd, WM_NOTIFY, 1, valid); }, 0},
        {"posted by another thread",
         [&] { RunBeside([&] { ::PostMessage(hWnd, WM_NOTIFY, 1, valid); }, Pump); }, 0},
        {"posted by another thread, a wild address",
         [&] { RunBeside([&] { ::PostMessage(hWnd, WM_NOTIFY, 1, 0x10); }, Pump); }, 0},
        {"sent by another thread",
         [&]
         {
             LRESULT answer = -1; // (gtest's checks are made on this thread only)
             RunBeside([&] { answer = ::SendMessage(hWnd, WM_NOTIFY, 1, valid); }, Pump);
             EXPECT_EQ(0, answer);
         },
         0},
        {"sent by another thread, a wild address",
         [&] { RunBeside([&] { ::SendMessage(hWnd, WM_NOTIFY, 1, 0x10); }, Pump); }, 0},
        {"sent-notify by another thread",
         [&] { RunBeside([&] { ::SendNotifyMessage(hWnd, WM_NOTIFY, 1, 0x10); }, Pump); }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wnd.notes = 0;
        c.deliver();
        Pump();
        EXPECT_EQ(c.notes, wnd.notes);
    }
    EXPECT_TRUE(::IsWindow(hWnd));
    wnd.DestroyWindow();
}

} // namespace
