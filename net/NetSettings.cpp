#include "net/NetSettings.h"

#include <stdlib.h>

#include "net/FrameworkHelpers.h"
#include "net/MessageHeader.h"

NetSettings& GetNetSettings()
{
    static NetSettings s;
    return s;
}

void LoadNetSettings(LPCSTR iniPath)
{
    if (iniPath == NULL || *iniPath == 0)
        return;
    NetSettings& s = GetNetSettings();
    char buf[4096];
    GetPrivateProfileStringA("Network", "TransformSHA256", "", buf, sizeof(buf), iniPath);
    s.allowedTransforms.clear();
    std::string cur;
    for (const char* p = buf;; ++p)
    {
        char c = *p;
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (hex)
        {
            cur += (char)((c >= 'A' && c <= 'F') ? c - 'A' + 'a' : c);
        }
        else
        {
            if (cur.size() == 64)
                s.allowedTransforms.push_back(cur);
            cur.clear();
            if (c == 0)
                break;
        }
    }
    UINT ms = GetPrivateProfileIntA("Network", "WaitTimeoutMs", (int)s.waitTimeoutMs, iniPath);
    if (ms >= 100)
        s.waitTimeoutMs = ms;
    s.relayNameMask =
        (BYTE)GetPrivateProfileIntA("Network", "RelayNameMask", s.relayNameMask, iniPath);
    s.desKeyUsesMix =
        GetPrivateProfileIntA("Network", "DesKeyUsesMix", s.desKeyUsesMix, iniPath) != 0;
    UINT most =
        GetPrivateProfileIntA("Network", "MaxReceivedMessage", (int)s.maxReceivedMessage, iniPath);
    s.maxReceivedMessage = most < MSG_MAX_SIZE ? MSG_MAX_SIZE : most;
    s.lobbyTimeoutMs =
        GetPrivateProfileIntA("Network", "LobbyTimeoutMs", (int)s.lobbyTimeoutMs, iniPath);
}

BOOL LoadProgramNetSettings()
{
    static bool loaded = false;
    if (loaded)
        return TRUE;
    const char* ini = GetGamePaths().iniPath;
    if (ini[0] == 0)
        return FALSE;
    LoadNetSettings(ini);
    loaded = true;
    return TRUE;
}
