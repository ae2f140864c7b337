// CWinApp: the one application object and the program's entry.
#include "afxwin.h"
#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace
{
// The first CWinApp constructed, until its destructor runs. The pointer does not own the object.
CWinApp* g_pApp = nullptr;

// NULL stays NULL, which AfxWinInit takes as a name not given. Other strings are copied so that
// the destructor can free them.
char* DupString(LPCTSTR s)
{
    return s != NULL ? _strdup(s) : nullptr;
}

// The program's file name without folder and extension.
char* ExeBaseName()
{
    char path[MAX_PATH] = "";
    ::GetModuleFileName(NULL, path, MAX_PATH);
    path[MAX_PATH - 1] = 0;
    // Step over double-byte characters whole: a trail byte may look like '\'.
    const char* name = path;
    for (const char* p = path; *p; p = ::CharNextA(p))
        if (*p == '\\' || *p == '/' || *p == ':')
            name = p + 1;
    // The copy is cut at its last dot: tool.v2.exe gives tool.v2, and a name without a dot stays
    // whole. The caller owns the result.
    char* result = _strdup(name);
    char* dot = nullptr;
    for (char* p = result; *p; p = ::CharNextA(p))
        if (*p == '.')
            dot = p;
    if (dot != nullptr)
        *dot = 0;
    return result;
}
} // namespace

CWinApp::CWinApp(LPCTSTR lpszAppName)
    : m_pszAppName(DupString(lpszAppName)), m_pszExeName(nullptr), m_pszHelpFilePath(nullptr),
      m_pszProfileName(nullptr), m_pszRegistryKey(nullptr), m_hInstance(NULL),
      m_hPrevInstance(NULL), m_lpCmdLine(nullptr), m_nCmdShow(SW_SHOWNORMAL)
{
    // A second CWinApp does not displace the first.
    if (g_pApp == nullptr)
        g_pApp = this;
    // The application is normally a global object, so it must not be deleted when its thread ends.
    m_bAutoDelete = FALSE;
    // A pseudo-handle: it means whichever thread uses it, and needs no CloseHandle.
    m_hThread = ::GetCurrentThread();
    m_nThreadID = ::GetCurrentThreadId();
    m_hInstance = ::GetModuleHandle(NULL);
}

CWinApp::~CWinApp()
{
    // Each of these strings must be NULL or come from malloc or _strdup, also when other code has
    // replaced it.
    free(const_cast<char*>(m_pszAppName));
    free(const_cast<char*>(m_pszExeName));
    free(const_cast<char*>(m_pszHelpFilePath));
    free(const_cast<char*>(m_pszProfileName));
    free(const_cast<char*>(m_pszRegistryKey));
    if (g_pApp == this)
        g_pApp = nullptr;
}

CWinApp* AFXAPI AfxGetApp()
{
    return g_pApp;
}

// The thread's own recorded object comes first. The application is the fallback only on the thread
// that constructed it; any other thread gets NULL, and AfxGetMainWnd then returns NULL too.
CWinThread* AfxGetThread()
{
    AFX_THREAD_STATE* st = AfxGetThreadState();
    if (st->m_pThread != nullptr)
        return st->m_pThread;
    if (g_pApp != nullptr && g_pApp->m_nThreadID == ::GetCurrentThreadId())
        return g_pApp;
    return nullptr;
}

CWnd* AfxGetMainWnd()
{
    CWinThread* pThread = AfxGetThread();
    return pThread != nullptr ? pThread->GetMainWnd() : nullptr;
}

LPCTSTR AfxGetAppName()
{
    if (g_pApp != nullptr && g_pApp->m_pszAppName != nullptr)
        return g_pApp->m_pszAppName;
    // Reached without an application or before its name is set. The name is built once and kept,
    // so callers must not free what this function returns.
    static char* name = ExeBaseName();
    return name;
}

void AfxPostQuitMessage(int nExitCode)
{
    // A failure's code outlives a later quit with 0 (the main window going away after the
    // failure asked the application to end): the loop takes one quit, with the failure's code.
    AFX_THREAD_STATE* st = AfxGetThreadState();
    // After AfxPostQuitMessage(3), a call with 0 posts 3 again; a later nonzero code replaces the
    // 3.
    if (nExitCode != 0)
        st->m_nQuitCode = nExitCode;
    ::PostQuitMessage(st->m_nQuitCode);
}

BOOL CWinApp::InitApplication()
{
    return TRUE;
}
BOOL CWinApp::InitInstance()
{
    return TRUE;
}
int CWinApp::ExitInstance()
{
    return CWinThread::ExitInstance();
}

int CWinApp::Run()
{
    if (m_pMainWnd == nullptr)
        AfxPostQuitMessage(0); // nothing to run
    return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG lCount)
{
    return CWinThread::OnIdle(lCount);
}

int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT)
{
    // Owner: the active window of this thread if it is ours, else the main window.
    HWND hWndOwner = ::GetActiveWindow();
    if (hWndOwner == NULL && m_pMainWnd != nullptr)
        hWndOwner = m_pMainWnd->GetSafeHwnd();
    return AfxShowMessageBox(hWndOwner, lpszPrompt, AfxGetAppName(), nType);
}

HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const
{
    HINSTANCE hRes = AfxGetResourceHandle();
    // LoadIcon with a NULL instance would search the system's predefined icons, so a missing
    // resource handle goes straight to the program's own module.
    HICON h = hRes != NULL ? ::LoadIcon(hRes, lpszResourceName) : NULL;
    return h != NULL ? h : ::LoadIcon(m_hInstance, lpszResourceName);
}

HCURSOR CWinApp::LoadCursor(LPCTSTR lpszResourceName) const
{
    HINSTANCE hRes = AfxGetResourceHandle();
    HCURSOR h = hRes != NULL ? ::LoadCursor(hRes, lpszResourceName) : NULL;
    return h != NULL ? h : ::LoadCursor(m_hInstance, lpszResourceName);
}

// Fills in only the strings that are still NULL, so a name given to the constructor wins. Without
// an application object it just sets the instance handle and still succeeds.
BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow)
{
    AfxSetInstanceHandle(hInstance);
    CWinApp* pApp = AfxGetApp();
    if (pApp != nullptr)
    {
        pApp->m_hInstance = hInstance;
        pApp->m_hPrevInstance = hPrevInstance;
        pApp->m_lpCmdLine = lpCmdLine;
        pApp->m_nCmdShow = nCmdShow;
        // Must come before the application name, whose fallback copies it.
        if (pApp->m_pszExeName == nullptr)
            pApp->m_pszExeName = ExeBaseName();
        if (pApp->m_pszAppName == nullptr)
        {
            // The application title string of the program, else the program's name.
            char title[256] = "";
            if (::LoadString(hInstance, AFX_IDS_APP_TITLE, title, sizeof(title)) > 0)
                pApp->m_pszAppName = _strdup(title);
            else
                pApp->m_pszAppName = _strdup(pApp->m_pszExeName);
        }
        if (pApp->m_pszProfileName == nullptr)
        {
            // Without a registry key the profile is an ini file beside the program.
            char path[MAX_PATH + 8] = "";
            ::GetModuleFileName(NULL, path, MAX_PATH);
            char* dot = nullptr;
            for (char* p = path; *p; p = ::CharNextA(p))
            {
                if (*p == '.')
                    dot = p;
                // A dot in a folder name is not an extension: C:\my.app\tool becomes
                // C:\my.app\tool.INI. The 8 spare bytes in path leave room for the suffix.
                if (*p == '\\')
                    dot = nullptr;
            }
            if (dot != nullptr)
                *dot = 0;
            std::strcat(path, ".INI");
            pApp->m_pszProfileName = _strdup(path);
        }
    }
    return TRUE;
}

// The application object must already exist, or the result is -1. ExitInstance is called directly
// when either initialisation step fails; otherwise the exit code comes from Run.
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr || !AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow))
        return -1;
    if (!pApp->InitApplication())
        return pApp->ExitInstance();
    if (!pApp->InitInstance())
    {
        // InitInstance may have created the main window before it failed.
        if (pApp->m_pMainWnd != nullptr)
            pApp->m_pMainWnd->DestroyWindow();
        return pApp->ExitInstance();
    }
    return pApp->Run();
}
