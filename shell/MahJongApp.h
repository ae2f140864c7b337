// CMahJongApp: the table client's application object. It owns the long-lived services
// (theme, tooltips, settings, game socket), runs the start-up sequence from the command line
// to a visible, connected table frame, filters the GUI thread's messages, decides whether the
// user may leave a running game and releases everything at exit.
#pragma once

#include <windows.h>

#include "afxwin.h"
#include "net/MahJongSocket.h"
#include "table/AppSettings.h"
#include "table/GameTheme.h"
#include "table/SoundEngineDll.h"
#include "windows/ToolTipObj.h"

class CLoadingWnd;
class CMainFrame;

class CMahJongApp : public CWinApp
{
public:
    CMahJongApp();
    ~CMahJongApp() override;

    BOOL InitInstance() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    int ExitInstance() override;

    BOOL ConnectFromLaunch();
    BOOL CanClose();
    static void GetDefaultFrameSize(int* width, int* height);
    // The frame size for a screen: the default, or the screen itself when it is smaller than
    // the table in either direction (the frame never grows past the screen).
    static void FrameSizeForScreen(int screenW, int screenH, int* width, int* height);
    BOOL CreateSound();
    AppSettings* GetSettings() { return &m_settings; }
    void SetLeaveTerms(int first, int second)
    {
        m_nLeaveTerm[0] = first;
        m_nLeaveTerm[1] = second;
    }
    static int GetGameId(int variant) { return variant == 1 ? 20031 : 22032; }
    BOOL IsMyPlayerAway();
    // The user count bounded to the table's four chairs.
    int TableUserCount();
    BOOL IsMyPlayerAutoPlay();
    void LoadSettings(AppSettings* settings);
    void SaveSettings(const AppSettings* settings);
    // The main window as a JPEG of that quality into the screenshot folder of freshly read
    // settings, without a chat line; the file's path goes to pathOut.
    BOOL SaveSnapshot(CString* pathOut, int quality);
    CMainFrame* GetMainFrame();
    // Destroys and forgets the loading window.
    void CloseLoadingWnd();

    BOOL m_bLookOn;
    BOOL m_bNoStartSound;
    BOOL m_bSeatedPlayer;
    int m_nUserCount;
    char m_szWatchedName[32];
    int m_nLeaveTerm[2];
    CGameTheme m_theme;
    CToolTipObj m_toolTip;
    // The platform's sound object (NULL unless the platform is new enough and its engine
    // loaded) and the holder of the engine's DLL.
    IHMSoundObject* m_pSoundObject;
    CSoundEngineDll m_soundDll;
    DWORD m_dwPlatformVersion;
    AppSettings m_settings;
    // Set once m_settings holds the player's saved settings: a start that ends before reading
    // them must not write its empty block over them at exit.
    BOOL m_bSettingsLoaded;
    CLoadingWnd* m_pLoading;
    CMahJongSocket m_socket;
    CString m_strSnapshotPath;

private:
    ULONG_PTR m_gdiplusToken;
};

CMahJongApp* GetMahJongApp();

// The three values written under the game's key at start-up ("KeyValue1"-"KeyValue3").
const int kDefaultKeyValues[3] = {2007031, 2007032, 2007033};
