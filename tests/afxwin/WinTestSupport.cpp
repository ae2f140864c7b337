/*
 * Lets window tests run without a person at the screen. An environment object hooks message boxes
 * before the first test, files each box in one list and answers it from one settable value. List
 * and value last for the whole process and are handed out by reference, so a test that relies on
 * them has to reset them first. Pump stands in for the application's loop.
 */
#include "WinTestSupport.h"

#include <gtest/gtest.h>

// The application object of the test program (it has gtest's main, no WinMain).
static CWinApp theTestApp("test_afxwin");

namespace wintest
{

std::vector<BoxCall>& Boxes()
{
    static std::vector<BoxCall> boxes;
    return boxes;
}

int& NextBoxAnswer()
{
    static int answer = IDOK;
    return answer;
}

void Pump()
{
    MSG msg;
    // PeekMessage returns at once on an empty queue, where GetMessage would block the test.
    while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
        {
            ADD_FAILURE() << "unexpected WM_QUIT";
            continue;
        }
        if (!AfxPreTranslateMessage(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
}

BOOL CHostWnd::CreateHost(DWORD dwStyle, int cx, int cy)
{
    return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "host", dwStyle, 10, 10, cx, cy, NULL,
                    NULL);
}

LPCTSTR ForeignClass()
{
    // The class is registered on the first call; later calls just return the name.
    static const char* name = []
    {
        WNDCLASS wc = {};
        wc.lpfnWndProc = ::DefWindowProc;
        wc.hInstance = ::GetModuleHandle(NULL);
        wc.hCursor = ::LoadCursor(NULL, IDC_ARROW);
        wc.lpszClassName = "AfxWinTestForeign";
        ::RegisterClass(&wc);
        return "AfxWinTestForeign";
    }();
    return name;
}

namespace
{
// No test ever waits on a real box: every box is recorded and answered.
class BoxEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        AfxSetMessageBoxHook(
            [](HWND owner, LPCTSTR text, LPCTSTR caption, UINT type)
            {
                Boxes().push_back({owner, text, caption, type});
                return NextBoxAnswer();
            });
    }
};
::testing::Environment* const boxEnv = ::testing::AddGlobalTestEnvironment(new BoxEnvironment);
} // namespace

} // namespace wintest
