/*
 * Runs the table client from start-up to exit. InitInstance reads the settings, installs the
 * socket's callbacks, shows the loading window, loads the theme, logs in from the launch record
 * and only then creates the frame's window. The login fills in the user count and the look-on
 * state, which CanClose later combines with the leave terms to decide whether the user may go.
 * ExitInstance releases the services and writes the settings back if they were read.
 */
#include "shell/MahJongApp.h"

#include <objidl.h>
#include <gdiplus.h>
#include <stdio.h>
#include <tlhelp32.h>
#include <string.h>

#include "core/text/IpText.h"
#include "afxdisp.h"
#include "core/text/Log.h"
#include "net/FrameworkHelpers.h"
#include "net/NetSettings.h"
#include "odctrl/ODCtrl.h"
#include "shell/ChatSetup.h"
#include "shell/CrashDump.h"
#include "net/LaunchInfo.h"
#include "shell/LoadingWnd.h"
#include "shell/ResDll.h"
#include "shell/ShellCallbacks.h"
#include "shell/TestSeams.h"
#include "shell/frame/MainFrame.h"
#include "table/MahjongClient.h"
#include "table/MahjongClientPlayer.h"
#include "windows/DlgMessage.h"
#include "windows/skin/SkinBoxes.h"
#include "windows/dialogs/FlyText.h"
#include "windows/dialogs/TimedDialogs.h"
#include "windows/dialogs/WebPopupDlg.h"

namespace
{
CMahJongApp* g_pMahJongApp = NULL;
char* g_pszLogPath = NULL;

// Bytes of one user record of the login answer, and where its name is.
const size_t kUserRecordSize = 48;
const size_t kUserRecordNameAt = 4;
// The rules page the welcome tip links to.
const char kRulesPage[] = "http://game.pexa.example/mahjong/rules.htm";

// The snapshot covers the threads of the whole system, so they are filtered by owning process.
// Returns -1 when no snapshot can be taken.
int CountProcessThreads()
{
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE)
        return -1;
    THREADENTRY32 te;
    // Thread32First fails unless the structure's size is filled in first.
    te.dwSize = sizeof(te);
    int n = 0;
    DWORD pid = GetCurrentProcessId();
    if (Thread32First(snap, &te))
        do
        {
            if (te.th32OwnerProcessID == pid)
                ++n;
        } while (Thread32Next(snap, &te));
    CloseHandle(snap);
    return n;
}
} // namespace

CMahJongApp* GetMahJongApp()
{
    return g_pMahJongApp;
}

CMahJongApp::CMahJongApp()
    : CWinApp("PEXA"), m_bLookOn(FALSE), m_bNoStartSound(FALSE), m_bSeatedPlayer(FALSE),
      m_nUserCount(0), m_pSoundObject(NULL), m_dwPlatformVersion(0), m_pLoading(NULL),
      m_gdiplusToken(0)
{
    // The first object constructed is the one GetMahJongApp returns; the destructor clears the
    // pointer only for that same object.
    if (!g_pMahJongApp)
        g_pMahJongApp = this;
    m_szWatchedName[0] = 0;
    // The terms 0 and 1 select the first branch of CanClose, where leaving a running hand needs
    // only a confirmation, until SetLeaveTerms changes them.
    m_nLeaveTerm[0] = 0;
    m_nLeaveTerm[1] = 1;
    memset(&m_settings, 0, sizeof(m_settings));
    m_bSettingsLoaded = FALSE;
    // The log file: PEXA.log in the data folder.
    {
        CString log = GetDataDir();
        if (log.Right(1) != "\\")
            log += "\\";
        log += "PEXA.log";
        g_pszLogPath = (char*)calloc(MAX_PATH, 1);
        if (g_pszLogPath)
        {
            // A longer path is cut to 259 characters and still terminated.
            lstrcpynA(g_pszLogPath, log, MAX_PATH);
            SetDefaultLogPath(g_pszLogPath);
        }
    }
    // GDI+ must be running before any picture is loaded, the loading window's included;
    // ExitInstance shuts it down.
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, NULL);
}

CMahJongApp::~CMahJongApp()
{
    if (g_pMahJongApp == this)
        g_pMahJongApp = NULL;
}

void CMahJongApp::GetDefaultFrameSize(int* width, int* height)
{
    *width = 1024;
    *height = 743;
}

void CMahJongApp::FrameSizeForScreen(int screenW, int screenH, int* width, int* height)
{
    GetDefaultFrameSize(width, height);
    // A small screen (at most 996 x 740) gets a frame of its own size.
    if (screenW <= 996 && screenH <= 740)
    {
        *width = screenW;
        *height = screenH;
    }
}

CMainFrame* CMahJongApp::GetMainFrame()
{
    // The cast is unchecked, so m_pMainWnd must hold a CMainFrame or NULL. InitInstance sets it
    // before the frame's window is created, so a non-NULL result may still have no window handle.
    return static_cast<CMainFrame*>(m_pMainWnd);
}

void CMahJongApp::CloseLoadingWnd()
{
    // Repeated calls do nothing once the pointer is cleared, so each failure path and ExitInstance
    // can call this. DestroyWindow returns only after the redraw thread has ended.
    if (m_pLoading)
    {
        if (m_pLoading->m_hWnd)
            m_pLoading->DestroyWindow();
        delete m_pLoading;
        m_pLoading = NULL;
    }
}

BOOL CMahJongApp::SaveSnapshot(CString* pathOut, int quality)
{
    // Reading into a local block leaves m_settings as it is, but LoadSettings also refreshes
    // m_strSnapshotPath and the message dialog's addresses.
    AppSettings fresh;
    LoadSettings(&fresh);
    // Loading leaves the block's folder empty; the folder read with it is the one meant.
    const char* folder = fresh.SnapshotPath[0] ? fresh.SnapshotPath : (LPCSTR)m_strSnapshotPath;
    return SaveScreenshotInto(folder, quality, pathOut);
}

// Two sources are read: PEXA.ini in the data folder for the snapshot folder and the web addresses,
// and the application's profile for the numeric options. Each option has a default for a missing
// entry.
void CMahJongApp::LoadSettings(AppSettings* settings)
{
    CString data = GetDataDir();
    CString ini = data + "\\PEXA.ini";
    CString fallback = data + "\\snapshot";
    char photo[MAX_PATH] = "";
    GetPrivateProfileStringA("Setting", "PhotoPath", fallback, photo, MAX_PATH - 1, ini);
    m_strSnapshotPath.Format("%s", photo);
    // The default passed above covers only a missing entry; an entry that is present but empty
    // gives an empty string and is replaced here. The two addresses below are treated the same
    // way.
    if (m_strSnapshotPath.IsEmpty())
        m_strSnapshotPath = fallback;
    // The message dialog's two platform addresses.
    char wealthShop[MAX_PATH] = "", membership[MAX_PATH] = "";
    GetPrivateProfileStringA("Setting", "WealthShopHelpUrl", kDefaultWealthShopAddress, wealthShop,
                             MAX_PATH - 1, ini);
    GetPrivateProfileStringA("Setting", "MembershipUrl", kDefaultMembershipAddress, membership,
                             MAX_PATH - 1, ini);
    SetMessageAddresses(wealthShop[0] ? wealthShop : kDefaultWealthShopAddress,
                        membership[0] ? membership : kDefaultMembershipAddress);

    memset(settings, 0, sizeof(*settings));
    settings->EnableAnimate = GetProfileInt("Settings", "EnableAnimate", 1);
    settings->EnableSound = GetProfileInt("Settings", "EnableSound", 1);
    settings->Watchable = GetProfileInt("Settings", "Watchable", 0);
    settings->ThemeSound = GetProfileInt("Settings", "ThemeSound", 1);
    settings->Language = GetProfileInt("Settings", "Language", 4);
    settings->ListenMode = GetProfileInt("Settings", "ListenMode", 1);
    settings->ShowItemTip = GetProfileInt("Settings", "ShowItemTip", 1);
    settings->ShowFlash = GetProfileInt("Settings", "ShowFlash", 1);
    settings->SkinBack = GetProfileInt("Settings", "SkinBack", 0);
    settings->SkinTile = GetProfileInt("Settings", "SkinTile", 0);
    settings->ShowHelpTip = GetProfileInt("Settings", "ShowHelpTip", 1);
}

void CMahJongApp::SaveSettings(const AppSettings* s)
{
    WriteProfileInt("Settings", "EnableAnimate", s->EnableAnimate);
    WriteProfileInt("Settings", "EnableSound", s->EnableSound);
    WriteProfileInt("Settings", "Watchable", s->Watchable);
    char path[sizeof(s->SnapshotPath) + 1];
    // The copy is cut to fit and always terminated, so the profile gets a proper string even if
    // the field is filled to its last byte.
    lstrcpynA(path, s->SnapshotPath, sizeof(s->SnapshotPath));
    WriteProfileString("Settings", "SnapshotPath", path);
    WriteProfileInt("Settings", "ThemeSound", s->ThemeSound);
    WriteProfileInt("Settings", "Language", s->Language);
    WriteProfileInt("Settings", "ListenMode", s->ListenMode);
    WriteProfileInt("Settings", "ShowItemTip", s->ShowItemTip);
    WriteProfileInt("Settings", "ShowFlash", s->ShowFlash);
    WriteProfileInt("Settings", "SkinBack", s->SkinBack);
    WriteProfileInt("Settings", "SkinTile", s->SkinTile);
    WriteProfileInt("Settings", "ShowHelpTip", s->ShowHelpTip);
}

// The order of the steps matters: registry key before profile access, callbacks before login,
// login before the frame's window. When this returns FALSE, MFC still calls ExitInstance, so the
// failure paths close only the loading window themselves and leave the remaining release to it.
BOOL CMahJongApp::InitInstance()
{
    InstallTestSeams();
    // Every box of the platform link is the program's own dialog, skinned or plain as the
    // game paths say, from the first one on.
    InstallSkinnedMessageBoxes();
    DWORD startTick = GetTickCount();
    g_Log.Log("【CMahJongApp::InitInstance】start");

    AfxEnableControlContainer();

    InstallCrashFilter();
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);

    // The platform's version, packed a.b.c.d.
    {
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Hollowmere\\Game\\Share", 0, KEY_READ,
                          &key) == ERROR_SUCCESS)
        {
            char text[64] = "";
            // A registry string may be stored without a terminator; the byte held back from the
            // size keeps the zero-filled buffer terminated.
            DWORD size = sizeof(text) - 1, type = 0;
            if (RegQueryValueExA(key, "version", NULL, &type, (BYTE*)text, &size) ==
                    ERROR_SUCCESS &&
                type == REG_SZ)
                m_dwPlatformVersion = ParseDottedQuad(text);
            RegCloseKey(key);
        }
    }
    // From here the profile functions use the registry instead of an INI file, so this precedes
    // the first profile read or write. It also puts m_pszProfileName on the heap, which the free
    // below relies on.
    SetRegistryKey("Hollowmere\\Game");
    if (const char* profile = TestSettingsProfile())
    {
        free((void*)m_pszProfileName);
        // MFC frees this name itself later, so it has to be a heap copy.
        m_pszProfileName = _strdup(profile);
        g_Log.Log("test seams: settings under %s", profile);
    }
    InitGamePaths("PEXA", 0, NULL);
    LoadProgramNetSettings();

    // Three values the platform's tools look for under the game's key.
    for (int i = 0; i < 3; ++i)
    {
        char entry[16];
        snprintf(entry, sizeof(entry), "KeyValue%d", i + 1);
        WriteProfileInt("", entry, kDefaultKeyValues[i]);
    }

    // Stopping here leaves m_bSettingsLoaded unset, so ExitInstance does not overwrite the saved
    // settings.
    if (!CheckResDll("PEXA"))
        return FALSE;
    LoadSettings(&m_settings);
    m_bSettingsLoaded = TRUE;

    // The platform's shared folder.
    CString shared;
    {
        // Profile reads go to the key named by m_pszProfileName, so it points at the shared key
        // for one read. It must be restored at once: later reads and writes would go to the wrong
        // key, and MFC would free a literal.
        const char* previous = m_pszProfileName;
        m_pszProfileName = "Share";
        shared = GetProfileString("", "Path", "");
        m_pszProfileName = previous;
    }
    CString skin;
    // SkinBack 2, for example, gives \odctrls\pexa_skn2.ini under the shared folder.
    skin.Format("%s%s\\pexa_skn%d.ini", (LPCSTR)shared, "\\odctrls", (int)m_settings.SkinBack);
    if (!ODCtrlInit(skin, 1))
    {
        g_Log.Log("【CMahJongApp::InitInstance】ODCtrlInit failed");
        return FALSE;
    }

    // The table's call-backs judge every server text and connection error, the login's too.
    m_socket.SetCallbacks(OnServerText, OnSocketError);

    // The socket's web notice and floating text come from the window layer.
    InstallWebNoticeFactory();
    InstallFlyTextHook();
    InstallChatInit();
    // Like the callbacks and hooks above, this is set before ConnectFromLaunch so that it is in
    // place during the login.
    m_socket.SetProgressCallback(ShowLoginProgress);

    // Kind 5 has no case of its own in BackgroundResource and gets the default picture, 144.
    m_pLoading = new CLoadingWnd(5);
    if (!m_pLoading)
    {
        g_Log.Log("NULL == m_pLoading");
        return FALSE;
    }
    m_pLoading->Create();

    CMainFrame* frame = new CMainFrame;
    // Set before the window exists so that GetMainFrame already works while the theme loads and
    // the login runs.
    m_pMainWnd = frame;

    int width = 0, height = 0;
    FrameSizeForScreen(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), &width,
                       &height);
    if (!m_theme.LoadTheme(&frame->m_tableView, width, height))
    {
        CloseLoadingWnd();
        g_Log.Log("Theme initial failed!");
        return FALSE;
    }
    if (!CHMSocket::SocketInit())
    {
        CloseLoadingWnd();
        g_Log.Log("call CHMSocket::SocketInit() failed!");
        ShowMessage(CString(MAKEINTRESOURCE(1)), 0, 0, 0, 0);
        return FALSE;
    }
    if (!ConnectFromLaunch())
    {
        CloseLoadingWnd();
        return FALSE;
    }
    // Receiving stays off until the frame's window exists; EnableReceive and SendClientReady
    // follow once creation has succeeded.
    m_socket.DisableReceive();

    if (!frame->Create(NULL, "PEXA",
                       WS_POPUP | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                       CRect(0, 0, width, height), NULL, NULL, 0, NULL))
    {
        CloseLoadingWnd();
        g_Log.Log("【CMahJongApp::InitInstance】frame not created");
        m_pMainWnd = NULL; // the failed creation deleted the frame (it deletes itself)
        return FALSE;
    }
    // The loading window is topmost and would cover the frame, so it goes before the frame is
    // shown.
    CloseLoadingWnd();

    m_socket.EnableReceive();
    m_socket.SendClientReady();
    // From here the table is the server's: its keep-alive goes on whatever floods the queue.
    frame->StartPulse();
    frame->CenterWindow(CWnd::GetDesktopWindow());
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    frame->FlashIfInactive();
    if (!m_bLookOn && !m_bNoStartSound)
        frame->PlaySound(6, 37, -1, 0, 0);
    if (m_settings.ShowHelpTip)
    {
        frame->ShowWelcomeTip("温馨提示", "霁岭麻将", kRulesPage, "霁岭麻将游戏规则");
        frame->SetTimer(FRAME_TIMER_TIP, 10000, NULL);
    }
    g_Log.Log("【CMahJongApp::InitInstance】frame shown and connected in %u ms",
              (unsigned)(GetTickCount() - startTick));
    return TRUE;
}

BOOL CMahJongApp::ConnectFromLaunch()
{
    const char* problem = NULL;
    // The tests run left to right, so the record is examined only after it has been parsed. With
    // too few arguments or a failed parse, problem stays NULL and the log line below carries no
    // reason.
    if (GetLaunchArgCount() >= 2 && ParseLaunchArgs() &&
        (problem = LaunchInfoProblem(g_LaunchInfo)) == NULL)
    {
        m_socket.SetOption(1, 0);
        // The socket layer takes the lobby's 1-based seat.
        g_LaunchInfo.seat += 1;
        BOOL ok = m_socket.LoginFromLaunch();
        // Undone before the result is tested, so the seat is 0-based again whether or not the
        // login succeeded.
        g_LaunchInfo.seat -= 1;
        if (!ok)
        {
            g_Log.Log("【CMahJongApp::ConnectFromLaunch】login failed");
            return FALSE;
        }
        m_nUserCount = (int)m_socket.m_nUserCount;
        // Seats 0 to 3 are players; a higher number means looking on.
        m_bLookOn = g_LaunchInfo.seat > 3;
        m_bNoStartSound = g_LaunchInfo.noStartSound != 0;
        m_bSeatedPlayer = !m_bLookOn && g_LaunchInfo.noStartSound == 0;
        if (m_bLookOn)
        {
            // The low two bits give the watched chair: seat 6 watches chair 2, whose name starts
            // at byte 2 * 48 + 4 = 100 of the records.
            DWORD watched = g_LaunchInfo.seat & 3;
            m_szWatchedName[0] = 0;
            // Without a record for that chair the name stays empty; otherwise at most 19
            // characters and a terminator are copied.
            if (m_socket.m_pUserRecords && watched < m_socket.m_nUserCount)
                lstrcpynA(m_szWatchedName,
                          (const char*)m_socket.m_pUserRecords + watched * kUserRecordSize +
                              kUserRecordNameAt,
                          20);
            g_Log.Log("【CMahJongApp::ConnectFromLaunch】look-on, watching %s", m_szWatchedName);
        }
        return TRUE;
    }
    g_Log.Log("【CMahJongApp::ConnectFromLaunch】no usable launch record%s%s", problem ? ": " : "",
              problem ? problem : "");
    // Closed before the notice runs, since a topmost window could cover it; the caller's second
    // call then finds nothing to do.
    CloseLoadingWnd();
    CDlgTimedNotice notice(10, NULL);
    RunGameDialog(&notice, "timed notice", "", TIMED_CLOSE, TIMED_CLOSE);
    return FALSE;
}

int CMahJongApp::TableUserCount()
{
    // The count comes from the login answer and bounds the chair loops in CanClose, so it is
    // clamped: -1 becomes 0 and 6 becomes 4.
    int users = m_nUserCount;
    if (users < 0)
        users = 0;
    if (users > 4)
        users = 4;
    return users;
}

// Returns TRUE when the user may leave. Cases that disturb nobody are settled first without a
// question; after that the leave terms choose between a plain confirmation and the trustee rules.
BOOL CMahJongApp::CanClose()
{
    // With no open connection, or when only looking on, there is no hand to abandon.
    if (!m_socket.IsOpen() || m_bLookOn)
        return TRUE;
    CMainFrame* frame = GetMainFrame();
    CMahJongClient* game = frame ? frame->GetMahJongObj() : NULL;
    const int users = TableUserCount();
    if (m_nLeaveTerm[0] == 0 && m_nLeaveTerm[1] != 0)
    {
        if (IsMyPlayerAway())
            return TRUE;
        // A hand runs only while every chair at the table is ready; before the game object
        // exists no chair is.
        if (!game)
            return TRUE;
        for (int chair = 0; chair < users; ++chair)
        {
            // One chair that is not ready means no hand is running, so the user may go unasked.
            if (game->m_nChairRule[chair] == 0)
                return TRUE;
        }
        return ShowMessage("游戏正在进行中，如果您现在退出，其他游戏者将无法继续进行游戏。您一定要"
                           "退出本游戏吗？",
                           1, 0, 0, 0) == 1;
    }
    // Leaving is governed by the server's terms.
    if ((m_socket.m_dwTrusteeOption & 0x01) == 0)
    {
        // Without bit 0 of the trustee option, leaving is refused with a message and no choice.
        ShowMessage(CString(MAKEINTRESOURCE(13209)), 0, 0, 0, 0);
        return FALSE;
    }
    // A second term of 0 adds a message of its own, and any answer other than 1 keeps the user at
    // the table.
    if (m_nLeaveTerm[1] == 0 && ShowMessage(CString(MAKEINTRESOURCE(13102)), 0, 0, 0, 0) != 1)
        return FALSE;
    // An empty seat: nobody plays with the user yet. Before the game object exists every
    // seat is empty.
    if (!game)
        return TRUE;
    for (int view = 0; view < users; ++view)
    {
        CMahjongClientPlayer* p = game->GetPlayerByView(view);
        if (!p || !p->m_nSeatTaken)
            return TRUE;
    }
    // The frame needs no test here, because game was obtained through it and is not NULL.
    if (frame->m_nTableMode == 0)
        return ShowMessage(CString(MAKEINTRESOURCE(3)), 1, 0, 0, 0) == 1;
    // The timed prompt: leave the table to the trustee, or stay (its countdown stays).
    CDlgTimedPrompt prompt(10, NULL);
    if (RunGameDialog(&prompt, "timed prompt", "", TIMED_OK, TIMED_CANCEL) != IDOK)
        return FALSE;
    // Sent only after the prompt was accepted; every refusal above returns before the server is
    // told anything.
    m_socket.SendTrusteeQuit();
    return TRUE;
}

BOOL CMahJongApp::IsMyPlayerAway()
{
    // The local player's status word lives in the game object; without one nobody is away.
    CMainFrame* frame = GetMainFrame();
    // Each link may be missing during start-up, and a NULL anywhere in the chain makes the result
    // FALSE.
    CMahJongClient* game = frame ? frame->GetMahJongObj() : NULL;
    CMahjongClientPlayer* me = game ? game->LocalPlayer() : NULL;
    return me && me->HasActiveStatus();
}

BOOL CMahJongApp::IsMyPlayerAutoPlay()
{
    CMainFrame* frame = GetMainFrame();
    CMahJongClient* game = frame ? frame->GetMahJongObj() : NULL;
    CMahjongClientPlayer* me = game ? game->LocalPlayer() : NULL;
    return me && me->IsAutoPlay();
}

BOOL CMahJongApp::CreateSound()
{
    if (m_dwPlatformVersion < 0x0206000D)
    {
        m_pSoundObject = NULL;
        return TRUE;
    }
    // An object already loaded is kept, while a failed load is tried again on the next call.
    if (!m_pSoundObject)
    {
        HWND window = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : NULL;
        m_pSoundObject = m_soundDll.LoadSoundEngine("PEXA", 0x1000000, window);
        if (!m_pSoundObject)
            g_Log.Log("【CMahJongApp::CreateSound】no sound object from the platform's engine");
    }
    return m_pSoundObject != NULL;
}

// The frame sees each message first, then the sound object, the tooltips and MFC. Whichever of the
// first two takes a message ends the chain, so the tooltips never see it.
BOOL CMahJongApp::PreTranslateMessage(MSG* pMsg)
{
    CMainFrame* frame = GetMainFrame();
    // The handle is tested as well because the frame object exists before its window does.
    if (frame && frame->m_hWnd && frame->PreTranslateHook(pMsg))
        return TRUE;
    // The platform's sound object filters the thread's messages next.
    if (m_pSoundObject && pMsg && m_pSoundObject->PreTranslate(pMsg))
        return TRUE;
    m_toolTip.RelayEvent(pMsg);
    return CWinApp::PreTranslateMessage(pMsg);
}

int CMahJongApp::ExitInstance()
{
    ODCtrlUninit();
    CSoundEngineDll::ReleaseSoundObject(&m_pSoundObject);
    m_theme.ReleaseImages();
    m_theme.FreeAnimImages();
    // Every GDI+ picture goes before GDI+ itself.
    m_theme.FreeAll();
    if (m_gdiplusToken)
    {
        Gdiplus::GdiplusShutdown(m_gdiplusToken);
        m_gdiplusToken = 0;
    }
    // Start-ups that failed before LoadSettings skip this, while later failures still save what
    // was read.
    if (m_bSettingsLoaded)
        SaveSettings(&m_settings);
    free(g_pszLogPath);
    g_pszLogPath = NULL;
    CloseLoadingWnd();
    StopCrashDumpThread();
    // Counted after the loading window's thread and the crash dump thread have been told to stop,
    // so the figure shows what is still running; -1 means the count failed.
    g_Log.Log("【CMahJongApp::ExitInstance】threads at exit: %d", CountProcessThreads());
    return CWinApp::ExitInstance();
}
