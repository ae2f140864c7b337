#include "net/NetSettings.h"

#include <string>
#include <vector>

#include <stdlib.h>

#include "core/text/Log.h"
#include "net/FrameworkHelpers.h"
#include "net/MessageHeader.h"

NetSettings& GetNetSettings()
{
    static NetSettings s;
    return s;
}

namespace
{

// A value as the file gives it, cut to fit the log line.
std::string Shown(const char* value, DWORD length, bool cut)
{
    std::string s(value, length < 24 ? length : 24);
    if (cut || length > 24)
        s += "...";
    return s;
}

// One numeric key of [Network]. Absent or empty: the default. A value that is not a plain
// decimal number within [lo, hi] (negative, too large, not a number, too long) is logged and
// the default used, so that no file can turn a bound into an overflow or a wait into a hang.
DWORD ReadNumber(LPCSTR iniPath, LPCSTR key, DWORD def, DWORD lo, DWORD hi)
{
    char buf[24];
    DWORD n = GetPrivateProfileStringA("Network", key, "", buf, sizeof(buf), iniPath);
    if (n == 0)
        return def;
    // A value that filled the buffer was cut short by the reader: it is too long.
    bool cut = n >= sizeof(buf) - 1;
    unsigned long long v = 0;
    bool ok = !cut;
    for (DWORD i = 0; ok && i < n; ++i)
    {
        if (buf[i] < '0' || buf[i] > '9')
            ok = false;
        else
            v = v * 10 + (unsigned)(buf[i] - '0');
        // Past the range the number is refused before it can wrap round into it.
        if (v > hi)
            ok = false;
    }
    if (ok && v >= lo && v <= hi)
        return (DWORD)v;
    g_Log.Log("[Network] %s=%s is not a number from %lu to %lu; the default %lu is used", key,
              Shown(buf, n, cut).c_str(), (unsigned long)lo, (unsigned long)hi, (unsigned long)def);
    return def;
}

} // namespace

void LoadNetSettings(LPCSTR iniPath)
{
    if (iniPath == NULL || *iniPath == 0)
        return;
    NetSettings& s = GetNetSettings();
    const NetSettings defaults;
    std::vector<char> list(kNetTransformListMax + 2);
    DWORD n = GetPrivateProfileStringA("Network", "TransformSHA256", "", list.data(),
                                       (DWORD)list.size(), iniPath);
    s.allowedTransforms.clear();
    if (n >= list.size() - 2)
    {
        g_Log.Log("[Network] TransformSHA256 is longer than %u characters; no transform is "
                  "allowed",
                  (unsigned)kNetTransformListMax);
        n = 0;
    }
    std::string cur;
    for (DWORD i = 0; i <= n; ++i)
    {
        char c = i < n ? list[i] : 0;
        if (c == 0 || c == ',' || c == ';' || c == ' ' || c == '\t')
        {
            if (cur.size() == 64)
                s.allowedTransforms.push_back(cur);
            else if (!cur.empty())
                g_Log.Log("[Network] TransformSHA256: %s is not a SHA-256 in hex; ignored",
                          Shown(cur.data(), (DWORD)cur.size(), false).c_str());
            cur.clear();
            continue;
        }
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        // Anything else spoils the entry it is in: "zz" before 64 digits is no digest.
        cur += hex ? (char)((c >= 'A' && c <= 'F') ? c - 'A' + 'a' : c) : '?';
    }
    s.relayNameMask = (BYTE)ReadNumber(iniPath, "RelayNameMask", defaults.relayNameMask, 0, 255);
    s.maxReceivedMessage = ReadNumber(iniPath, "MaxReceivedMessage", defaults.maxReceivedMessage,
                                      MSG_MAX_SIZE, kNetMaxReceivedCeiling);
    s.lobbyTimeoutMs = ReadNumber(iniPath, "LobbyTimeoutMs", defaults.lobbyTimeoutMs,
                                  kNetLobbyTimeoutMin, kNetLobbyTimeoutMax);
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
