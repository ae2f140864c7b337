// A second thread standing in for another program, for tests of what a window takes from
// outside its own thread.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <thread>

// Runs work on a thread of its own while this thread pumps its messages with pump (a message
// that thread sends waits for this thread to pump), until the work is done; the bound is
// generous and only guards against a hang.
template <class PumpFn> void RunBeside(const std::function<void()>& work, PumpFn pump)
{
    std::atomic<bool> done(false);
    std::thread t(
        [&]
        {
            work();
            done = true;
        });
    for (DWORD start = ::GetTickCount(); !done && ::GetTickCount() - start < 60000;)
    {
        pump();
        ::MsgWaitForMultipleObjects(0, NULL, FALSE, 10, QS_ALLINPUT);
    }
    t.join();
    pump();
}
