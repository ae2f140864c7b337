// CHMBrimProxySocket: decides, from the platform's settings, whether to reach the game
// server directly or through one of the platform's relay proxies (a SOCKS5 proxy), falls
// back to the direct route when the relay fails, and keeps its own diagnostic log.
#pragma once

#include "net/HMSocket.h"

#include <stdio.h>
#include <string>
#include <thread>
#include <vector>

class CHMBrimProxySocket : public CHMSocket
{
public:
    CHMBrimProxySocket();
    ~CHMBrimProxySocket() override;

    // Reads the settings (also run by the constructor) and allows the HTTP tunnel.
    void Init();

    BOOL Connect(LPCSTR host, UINT port, BOOL showErrors) override;
    void Close() override;
    void OnClose(int nErrorCode) override;

    BOOL DirectConnect(LPCSTR host, UINT port, BOOL showErrors);
    BOOL RelayConnect(LPCSTR host, UINT port, BOOL showErrors, BOOL sendP80Header);

    // The per-server settings of the relay's data file.
    BOOL SetUseBrimNet(BOOL on);
    BOOL GetUseBrimNet();
    BOOL IsServerListed(LPCSTR host, UINT port);
    BOOL SetServerListed(LPCSTR host, UINT port, BOOL listed);

    // The background comparison of the relay and the direct route (not started by the
    // table client). Parameters below their minimums are raised to them.
    void SetSpeedParams(BOOL enable, int threshold, int roomCount, int directCount,
                        int testInterval, int statInterval);
    void OnRoomSpeed(int value);
    // One measurement of the route not in use (run by the speed window on the GUI thread);
    // the sample in units of 10 ms, or -1 when the route failed.
    int MeasureOtherRoute();
    // The speed window's tick: measures the other route and keeps the sample.
    void OnSpeedTick();
    DWORD GetRouteChoice() const { return m_nRouteChoice; }
    int AverageOf(const std::vector<std::pair<int, DWORD>>& samples) const;

    DWORD GetConnectCase() const { return m_nConnectCase; }
    BOOL IsRelayInUse() const { return m_bRelayInUse; }
    const char* GetRelayAddress() const { return m_szRelayAddr; }
    // The name as written to the data file (scrambled when scrambling is on).
    std::string DataName(LPCSTR plain) const;

protected:
    void RelayLog(const char* format, ...);
    BOOL FindRelay(UINT port);
    std::string LangRscPath() const;
    std::string DataPath() const;

    std::string m_strShare;
    BOOL m_bPort80Mode;
    BOOL m_bOtherProxy;
    char m_szGameHost[40];
    UINT m_nGamePort;
    UINT m_nRelayPort;
    char m_szRelayAddr[40];
    BOOL m_bRelayInUse;
    char m_szRelayUser[64];
    char m_szRelayPassword[64];
    FILE* m_pLog;
    BOOL m_bScrambled;
    DWORD m_nConnectCase;
    BOOL m_bLastCancelled;

    void StopSpeedThread();
    void AddSample(std::vector<std::pair<int, DWORD>>& samples, int value, int keep);
    static LRESULT CALLBACK SpeedWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
    int m_Speed
        [5]; // threshold, room samples, route samples, test interval (s), statistics interval (s)
    std::vector<std::pair<int, DWORD>> m_RoomSamples;
    std::vector<std::pair<int, DWORD>> m_RouteSamples;
    std::thread m_SpeedThread;
    HANDLE m_hSpeedStop;
    DWORD m_nRouteChoice;
    DWORD m_nRoomCounter;
    HWND m_hSpeedWnd;
    DWORD m_nLastStatTime;
    BOOL m_bCompareAllowed;
    int m_nLastSample;
};
