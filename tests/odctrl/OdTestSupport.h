// Shared helpers of the owner-draw control tests: the skins beside the test program, message
// pumping, a recording message-box hook, a host window and screen probes.
#pragma once
#include "afxwin.h"

#include <functional>
#include <string>
#include <vector>

namespace odtest
{
// Folder of the generated skins ("...\odctrls\"), and a skin file in it.
std::string SkinFolder();
std::string SkinPath(int skin);
// A fresh temporary folder holding a copy of the skin module (for skins written by a test).
std::string TempSkinFolder();
void WriteFile(const std::string& path, const std::string& text);

// The boxes shown since the last call (the hook answers IDOK).
std::vector<std::string>& Boxes();
void Pump();
// Pumps for about ms milliseconds (for timers that the code under test needs).
void PumpFor(DWORD ms);
// Pumps until done() holds, for at most guardMs; TRUE when it held. For what a timer of the code
// under test brings about: a loaded machine runs timers late, so their count is never guessed.
bool PumpUntil(const std::function<bool()>& done, DWORD guardMs = 5000);

// Initialises the library with skin 0 (releasing it first when it is initialised).
void InitSkin(int skin);

class CHostWnd : public CWnd
{
public:
    BOOL CreateHost(int cx = 400, int cy = 300);
};

// A pixel of a window as it shows on the screen (client coordinates).
COLORREF ScreenPixel(CWnd* wnd, int x, int y);
// TRUE when the two colours differ by at most tol in every channel.
bool Near(COLORREF a, COLORREF b, int tol = 12);
// Moves the cursor to a client point and posts a mouse message there.
void PostMouse(CWnd* wnd, UINT message, int x, int y, WPARAM keys = 0);

// While it lives, the system refuses every window of one class made on this thread (a CBT
// hook says no, as a hook of another program may); Refused() counts the refusals.
class CRefuseClass
{
public:
    explicit CRefuseClass(const char* cls);
    ~CRefuseClass();
    static int Refused();

private:
    HHOOK m_hook;
};

// While it lives, registering one window class fails (the program's RegisterClassA answers 0
// for it, as when the system has no room left); the class is unregistered first, so the next
// constructor must register it again.
class CFailRegistration
{
public:
    explicit CFailRegistration(const char* cls);
    ~CFailRegistration();

private:
    ULONG_PTR* m_slot; // the program's import of RegisterClassA
    ULONG_PTR m_real;
};
} // namespace odtest
