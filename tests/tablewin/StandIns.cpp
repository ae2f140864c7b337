#include "StandIns.h"

#include <gtest/gtest.h>

#include "afxwin.h"
#include "core/data/HMFileUtil.h"
#include "windows/PlatformShare.h"

namespace tablewin
{

const CLSID kChatClsid = {
    0x4dcd7169, 0x457a, 0x44b4, {0x9c, 0x50, 0x69, 0x59, 0x01, 0xec, 0x2d, 0x12}};
const CLSID kAvatarClsid = {
    0x52488ca7, 0xcef1, 0x4094, {0x9d, 0x2f, 0x04, 0xb4, 0x9c, 0xa3, 0xc0, 0xc9}};
const CLSID kAdClsid = {
    0xb0c48a6c, 0xd6f0, 0x41d4, {0xb7, 0xe2, 0xfb, 0x15, 0x0f, 0x37, 0x29, 0x00}};

const char kTestPlatformKey[] = "TableWinTest";

namespace
{
const char kTestKeyPath[] = "Software\\Hollowmere\\Game\\TableWinTest";
}

std::string BinDir()
{
    char dir[MAX_PATH];
    GetModuleDir(dir);
    return dir;
}

// When the file does not load or lacks the export, nothing is called and m_registered stays false,
// so a test can check Registered first. The module is not freed here: it stays loaded, and its log
// with it.
StandIn::StandIn(const char* fileName) : m_module(NULL), m_registered(false)
{
    std::string path = BinDir() + "\\" + fileName;
    m_module = LoadLibraryA(path.c_str());
    typedef HRESULT(STDAPICALLTYPE * RegisterFn)();
    RegisterFn reg =
        m_module ? reinterpret_cast<RegisterFn>(GetProcAddress(m_module, "DllRegisterServer"))
                 : NULL;
    m_registered = reg != NULL && SUCCEEDED(reg());
}

namespace
{
bool IsNote(const std::string& line)
{
    // A line shorter than five characters, even an empty one, simply compares unequal.
    return line.compare(0, 5, "note ") == 0;
}
} // namespace

std::vector<std::string> StandIn::Lines() const
{
    std::vector<std::string> out;
    for (const std::string& line : AllLines())
        if (!IsNote(line))
            out.push_back(line);
    return out;
}

std::vector<std::string> StandIn::Notes() const
{
    std::vector<std::string> out;
    for (const std::string& line : AllLines())
        if (IsNote(line))
            out.push_back(line);
    return out;
}

// Calls the export twice: with no buffer for the length n, then for the text with one byte more
// for the terminator, which the second resize drops. A log of "call 54(1)" and "note x", each
// ended by a newline, has n = 18: the cuts end at 10 and 17, and start = 18 ends the loop without
// an empty last line.
std::vector<std::string> StandIn::AllLines() const
{
    std::vector<std::string> out;
    typedef int (*LogFn)(char*, int);
    LogFn log =
        m_module ? reinterpret_cast<LogFn>(GetProcAddress(m_module, "StandInCallLog")) : NULL;
    if (log == NULL)
        return out;
    int n = log(NULL, 0);
    std::string all(static_cast<size_t>(n) + 1, '\0');
    log(&all[0], n + 1);
    all.resize(static_cast<size_t>(n));
    size_t start = 0;
    while (start < all.size())
    {
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        out.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::vector<std::string> StandIn::Ids() const
{
    std::vector<std::string> out;
    // A line without a parenthesis is kept whole, as find then gives npos.
    for (const std::string& line : Lines())
        out.push_back(line.substr(0, line.find('(')));
    return out;
}

void StandIn::Clear()
{
    typedef void (*ClearFn)();
    ClearFn f =
        m_module ? reinterpret_cast<ClearFn>(GetProcAddress(m_module, "StandInClearLog")) : NULL;
    if (f)
        f();
}

void StandIn::SetResult(long dispid, long value)
{
    typedef void (*SetFn)(long, long);
    SetFn f =
        m_module ? reinterpret_cast<SetFn>(GetProcAddress(m_module, "StandInSetResult")) : NULL;
    if (f)
        f(dispid, value);
}

StandIn& Chat()
{
    static StandIn s("VODuvaRa.dll");
    return s;
}
StandIn& Avatar()
{
    static StandIn s("HMAvatar.ocx");
    return s;
}
StandIn& Advert()
{
    // The name has an extension, so LoadLibraryA adds no ".dll" to it.
    static StandIn s("RIDaRido.rar");
    return s;
}

SharedFolder::SharedFolder()
{
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    static LONG counter = 0;
    char name[MAX_PATH];
    // GetTempPathA ends its path with a backslash, so the format has none. In process 1234 the
    // first folder is tablewin_1234_1, the next tablewin_1234_2.
    wsprintfA(name, "%stablewin_%lu_%ld", base, GetCurrentProcessId(),
              InterlockedIncrement(&counter));
    m_path = name;
    CreateDirectoryA(m_path.c_str(), NULL);
    HKEY h;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kTestKeyPath, 0, NULL, 0, KEY_WRITE, NULL, &h, NULL) ==
        ERROR_SUCCESS)
    {
        RegSetValueExA(h, "path", 0, REG_SZ, reinterpret_cast<const BYTE*>(m_path.c_str()),
                       static_cast<DWORD>(m_path.size() + 1));
        RegCloseKey(h);
    }
    SetPlatformKey(kTestPlatformKey);
}

SharedFolder::~SharedFolder()
{
    // The key path is the same for every SharedFolder, so keep only one alive at a time.
    RegDeleteKeyA(HKEY_CURRENT_USER, kTestKeyPath);
    DeleteTree(m_path.c_str());
}

bool SharedFolder::Put(const std::string& source, const std::string& name)
{
    std::string target = m_path + "\\" + name;
    std::string::size_type slash = name.rfind('\\');
    // For a name like "a\b.ini" the folder "a" has to exist before the file can be created in it.
    if (slash != std::string::npos)
        MakeDirPath((m_path + "\\" + name.substr(0, slash)).c_str());
    return CopyFileA((BinDir() + "\\" + source).c_str(), target.c_str(), FALSE) != 0;
}

bool SharedFolder::Write(const std::string& name, const std::string& data)
{
    std::string target = m_path + "\\" + name;
    std::string::size_type slash = name.rfind('\\');
    if (slash != std::string::npos)
        MakeDirPath((m_path + "\\" + name.substr(0, slash)).c_str());
    HANDLE h = CreateFileA(target.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD done = 0;
    WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &done, NULL);
    CloseHandle(h);
    return done == data.size();
}

void Pump()
{
    MSG msg;
    while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE))
    {
        // A quit message is dropped, so that one left by a closing window does not end the loop
        // with messages still queued.
        if (msg.message == WM_QUIT)
            continue;
        if (!AfxPreTranslateMessage(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
}

} // namespace tablewin
