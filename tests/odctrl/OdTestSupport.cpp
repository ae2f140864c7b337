/*
 * Gives the tests an application object, a message-box hook that records texts and answers IDOK,
 * skin paths, message pumping and screen probes, plus two scope guards that make window creation
 * or class registration fail. The hook is installed during static initialisation, and its texts
 * gather in the list that Boxes() returns. Posted input takes effect only when Pump() or one of
 * the two waiting functions built on it dispatches the messages. Each guard keeps its class name
 * in a namespace-level variable that a callback reads, so two guards of the same kind must not
 * overlap.
 */
#include "OdTestSupport.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include "odctrl/ODCtrl.h"

static CWinApp theTestApp("test_odctrl");

namespace odtest
{
namespace
{
struct HookInstaller
{
    HookInstaller()
    {
        AfxSetMessageBoxHook(
            [](HWND, LPCTSTR text, LPCTSTR, UINT)
            {
                // A null text is stored as an empty string, because a std::string cannot be built
                // from a null pointer.
                Boxes().push_back(text ? text : "");
                return IDOK;
            });
    }
} installHook;

std::string ExeFolder()
{
    char path[MAX_PATH];
    ::GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string s(path);
    // The + 1 keeps the trailing backslash, which the callers rely on when they append names.
    // Without a backslash, npos + 1 wraps to 0 and the result is an empty string.
    return s.substr(0, s.find_last_of('\\') + 1);
}
} // namespace

std::string SkinFolder()
{
    return ExeFolder() + "odctrls\\";
}

std::string SkinPath(int skin)
{
    return SkinFolder() + "pexa_skn" + std::to_string(skin) + ".ini";
}

std::string TempSkinFolder()
{
    static int n = 0;
    char tmp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, tmp);
    // The process id keeps parallel test runs apart, and the counter keeps calls within one run
    // apart.
    std::string folder = std::string(tmp) + "odskin_" + std::to_string(::GetCurrentProcessId()) +
                         "_" + std::to_string(++n) + "\\";
    ::CreateDirectoryA(folder.c_str(), NULL);
    ::CopyFileA((SkinFolder() + "ODCtrlRes.dll").c_str(), (folder + "ODCtrlRes.dll").c_str(),
                FALSE);
    return folder;
}

void WriteFile(const std::string& path, const std::string& text)
{
    // Binary mode writes the bytes as given, so line endings in the text are not translated.
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

std::vector<std::string>& Boxes()
{
    // Built on the first call, so the list exists whenever the hook or a test first asks for it.
    // It keeps growing until a caller clears it.
    static std::vector<std::string> boxes;
    return boxes;
}

void Pump()
{
    MSG msg;
    while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE))
    {
        // WM_QUIT is dropped, so a quit posted in one test does not end the pumping for those
        // after it.
        if (msg.message == WM_QUIT)
            continue;
        if (!AfxPreTranslateMessage(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
}

void PumpFor(DWORD ms)
{
    DWORD end = ::GetTickCount() + ms;
    do
    {
        // The wait below lasts at most 10 ms, so the deadline is checked regularly even when no
        // message arrives. The signed difference stays right when the tick count wraps: an end of
        // 0x10 seen from 0xFFFFFFF0 still leaves 32 ms.
        Pump();
        ::MsgWaitForMultipleObjects(0, NULL, FALSE, 10, QS_ALLINPUT);
    } while (static_cast<LONG>(end - ::GetTickCount()) > 0);
    Pump();
}

bool PumpUntil(const std::function<bool()>& done, DWORD guardMs)
{
    DWORD start = ::GetTickCount();
    for (;;)
    {
        Pump();
        // Tested before the time limit, so even a guard of 0 gets one pump and one check.
        if (done())
            return true;
        if (::GetTickCount() - start >= guardMs)
            return false;
        ::MsgWaitForMultipleObjects(0, NULL, FALSE, 10, QS_ALLINPUT);
    }
}

void InitSkin(int skin)
{
    ODCtrlUninit();
    // A failed ASSERT leaves only this helper; the calling test runs on unless it checks for the
    // failure itself.
    ASSERT_TRUE(ODCtrlInit(SkinPath(skin).c_str(), 1));
}

BOOL CHostWnd::CreateHost(int cx, int cy)
{
    // A popup without border or caption has a client area of exactly cx by cy. CS_DBLCLKS is
    // needed for the window to receive double-click messages.
    if (!CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(NULL, IDC_ARROW)), "host",
                  WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 30, 30, cx, cy, NULL, NULL))
        return FALSE;
    ::SetForegroundWindow(m_hWnd);
    return TRUE;
}

COLORREF ScreenPixel(CWnd* wnd, int x, int y)
{
    POINT p = {x, y};
    ::ClientToScreen(wnd->GetSafeHwnd(), &p);
    // Reads the composed screen rather than the window's own DC, so whatever covers the point is
    // what gets returned.
    HDC screen = ::GetDC(NULL);
    COLORREF c = ::GetPixel(screen, p.x, p.y);
    ::ReleaseDC(NULL, screen);
    return c;
}

bool Near(COLORREF a, COLORREF b, int tol)
{
    return abs(GetRValue(a) - GetRValue(b)) <= tol && abs(GetGValue(a) - GetGValue(b)) <= tol &&
           abs(GetBValue(a) - GetBValue(b)) <= tol;
}

void PostMouse(CWnd* wnd, UINT message, int x, int y, WPARAM keys)
{
    // The real cursor is moved too, so code that asks for the cursor position agrees with the
    // client coordinates in the message. The message is only queued, and is handled at the next
    // pump.
    POINT p = {x, y};
    ::ClientToScreen(wnd->GetSafeHwnd(), &p);
    ::SetCursorPos(p.x, p.y);
    wnd->PostMessage(message, keys, MAKELPARAM(x, y));
}
namespace
{
const char* g_refusedClass = NULL;
int g_refusals = 0;

LRESULT CALLBACK RefuseHook(int code, WPARAM wParam, LPARAM lParam)
{
    char name[64] = "";
    // At HCBT_CREATEWND wParam is the new window's handle, which already has its class, so the
    // name can be read here. The comparison ignores case, as window class names do.
    if (code == HCBT_CREATEWND && g_refusedClass &&
        ::GetClassNameA(reinterpret_cast<HWND>(wParam), name, sizeof(name)) &&
        lstrcmpiA(name, g_refusedClass) == 0)
    {
        ++g_refusals;
        // A nonzero answer makes the system destroy the window, and the creating call returns
        // NULL.
        return 1;
    }
    return ::CallNextHookEx(NULL, code, wParam, lParam);
}

const char* g_failedClass = NULL;
ATOM(WINAPI* g_realRegister)(const WNDCLASSA*) = NULL;

ATOM WINAPI FailingRegister(const WNDCLASSA* wc)
{
    // A class name may be an atom instead of a pointer; IS_INTRESOURCE filters those out before
    // the string comparison would dereference one.
    if (wc && wc->lpszClassName && !IS_INTRESOURCE(wc->lpszClassName) && g_failedClass &&
        lstrcmpiA(wc->lpszClassName, g_failedClass) == 0)
    {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    return g_realRegister(wc);
}

// The program's import slot of USER32's RegisterClassA (the library is linked into it).
ULONG_PTR* RegisterClassSlot()
{
    // The module handle is the load address, and the offsets in the headers and import tables are
    // relative to it.
    BYTE* base = reinterpret_cast<BYTE*>(::GetModuleHandleA(NULL));
    IMAGE_NT_HEADERS* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (IMAGE_IMPORT_DESCRIPTOR* d =
             reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
         d->Name != 0; ++d)
    {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), "user32.dll") != 0)
            continue;
        // The loader overwrites the FirstThunk array with function addresses, so the names are
        // read from OriginalFirstThunk. Both arrays run in parallel, hence the two pointers
        // advance together.
        IMAGE_THUNK_DATA* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        IMAGE_THUNK_DATA* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots)
        {
            // An import by ordinal carries no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            IMAGE_IMPORT_BY_NAME* by =
                reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (lstrcmpA(reinterpret_cast<const char*>(by->Name), "RegisterClassA") == 0)
                return reinterpret_cast<ULONG_PTR*>(&slots->u1.Function);
        }
    }
    return NULL;
}

void SetSlot(ULONG_PTR* slot, ULONG_PTR value)
{
    // The page of the import table may be read-only, so it is made writable for the store and then
    // given back its former protection.
    DWORD old = 0;
    ::VirtualProtect(slot, sizeof(*slot), PAGE_READWRITE, &old);
    *slot = value;
    ::VirtualProtect(slot, sizeof(*slot), old, &old);
}
} // namespace

CRefuseClass::CRefuseClass(const char* cls)
{
    // Only the pointer is kept, so the string must outlive the guard. The name is set before the
    // hook goes in.
    g_refusedClass = cls;
    g_refusals = 0;
    m_hook = ::SetWindowsHookEx(WH_CBT, RefuseHook, NULL, ::GetCurrentThreadId());
}

CRefuseClass::~CRefuseClass()
{
    ::UnhookWindowsHookEx(m_hook);
    g_refusedClass = NULL;
}

int CRefuseClass::Refused()
{
    // The count survives the guard's destruction and is reset by the next constructor.
    return g_refusals;
}

CFailRegistration::CFailRegistration(const char* cls) : m_slot(RegisterClassSlot()), m_real(0)
{
    // EXPECT is used because ASSERT returns from its function with a value, which a constructor
    // cannot do. A missing slot therefore ends the setup early, and the destructor checks for it
    // as well.
    EXPECT_NE(nullptr, m_slot) << "RegisterClassA is not imported by the program";
    ::UnregisterClassA(cls, AfxGetInstanceHandle());
    if (m_slot == NULL)
        return;
    m_real = *m_slot;
    // The real function and the class name are stored before the slot is switched, since
    // FailingRegister forwards every other class through g_realRegister.
    g_realRegister = reinterpret_cast<ATOM(WINAPI*)(const WNDCLASSA*)>(m_real);
    g_failedClass = cls;
    SetSlot(m_slot, reinterpret_cast<ULONG_PTR>(&FailingRegister));
}

CFailRegistration::~CFailRegistration()
{
    if (m_slot)
        SetSlot(m_slot, m_real);
    g_failedClass = NULL;
}
} // namespace odtest
