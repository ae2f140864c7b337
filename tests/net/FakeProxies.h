// Fake proxies on 127.0.0.1 for the connect tests: SOCKS4/4a, SOCKS5 (also the relay), HTTP
// CONNECT and the HTTP tunnel server. Each records the bytes of its exchange and then relays
// the connection to the scripted server.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeProxy
{
public:
    enum Kind
    {
        Socks4,
        Socks5,
        HttpConnect,
        Tunnel
    };
    // target: the port of the scripted server every accepted route is relayed to.
    FakeProxy(Kind kind, USHORT target);
    ~FakeProxy();

    USHORT port() const { return m_port; }
    std::vector<std::string> exchanges(); // the bytes each connection sent before relaying
    int connections() const { return m_connections; }

    // SOCKS: the status byte of the reply (0x5A / 0 grant).
    BYTE grant = 0;
    // SOCKS5: the method answered to the greeting (0 none, 2 user/password).
    BYTE method = 0;
    // SOCKS5: the address type of the connect reply (1 IPv4, 3 name, 4 IPv6).
    BYTE replyType = 1;
    // SOCKS: relay to the scripted server whatever the request names (the relay proxy).
    bool forwardToTarget = false;
    // SOCKS5: close at once after reading the greeting.
    bool closeAfterGreeting = false;
    // HTTP CONNECT: the status line.
    std::string connectStatus = "HTTP/1.1 200 Connection established";
    // Tunnel: how many GETs are redirected before one is accepted; answer 100 first.
    int redirects = 0;
    bool sendContinue = true;

private:
    void Accept();
    void Serve(SOCKET s);
    void Record(const std::string& bytes);
    bool ReadN(SOCKET s, std::string* out, int n);
    bool ReadHead(SOCKET s, std::string* out);

    Kind m_kind;
    USHORT m_target;
    SOCKET m_listen;
    USHORT m_port;
    std::thread m_thread;
    std::vector<std::thread> m_workers;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::mutex m_lock;
    std::vector<std::string> m_exchanges;
    std::vector<SOCKET> m_open;
    int m_gets = 0;
    SOCKET m_tunnelGet = INVALID_SOCKET;
};

// HKEY_CURRENT_USER values of the platform for one test, in a registry of this process's own:
// while a scope lives, this process's HKEY_CURRENT_USER is a fresh key below the real one
// (RegOverridePredefKey), so the code under test reads what the test wrote, and the other
// programs of the suite, which read the platform's settings from the prefix's registry at the
// same time, never see it. A scope removes the values it wrote when it ends (scopes nest), and
// the private tree goes away with the last one.
class RegistryScope
{
public:
    RegistryScope();
    ~RegistryScope();
    RegistryScope(const RegistryScope&) = delete;
    RegistryScope& operator=(const RegistryScope&) = delete;
    void Dword(const char* key, const char* name, DWORD value);
    void String(const char* key, const char* name, const char* value);

private:
    std::vector<std::pair<std::string, std::string>> m_values;
};
