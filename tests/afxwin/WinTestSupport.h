// Shared helpers of the window-layer tests: a parent window, message pumping without waiting,
// and the recording message-box hook every test runs under.
#pragma once
#include "afxwin.h"
#include <string>
#include <vector>

namespace wintest
{

struct BoxCall
{
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};

// Every box of the program is recorded here and answered with NextBoxAnswer().
std::vector<BoxCall>& Boxes();
int& NextBoxAnswer();

// Dispatches queued messages through the application's filter until the queue is empty.
void Pump();

// A plain top-level window of our own class, hidden.
class CHostWnd : public CWnd
{
public:
    BOOL CreateHost(DWORD dwStyle = WS_OVERLAPPED, int cx = 300, int cy = 200);
};

// A window class registered with the system's default procedure (not ours).
LPCTSTR ForeignClass();

} // namespace wintest
