// The stand-in controls as the tests use them: per-user registration of the files beside
// the test program, their call logs, and a shared folder with a chosen control file.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace tablewin
{

// The class ids the hosts create (the same values the stand-ins register).
extern const CLSID kChatClsid;
extern const CLSID kAvatarClsid;
extern const CLSID kAdClsid;

// The folder of the test program (where the build puts the stand-ins).
std::string BinDir();

// One stand-in control file, loaded and registered (HKEY_CURRENT_USER\Software\Classes) once.
class StandIn
{
public:
    explicit StandIn(const char* fileName);
    bool Registered() const { return m_registered; }
    // Log lines since the last Clear, in order, without the notes.
    std::vector<std::string> Lines() const;
    // Lines of the calls only, each cut to "<kind> <id>" ("call 54", "put 18").
    std::vector<std::string> Ids() const;
    // The notes a control's own threads wrote ("note ..."), at their own times.
    std::vector<std::string> Notes() const;
    void Clear();
    void SetResult(long dispid, long value);
    HMODULE Module() const { return m_module; }

private:
    std::vector<std::string> AllLines() const;
    HMODULE m_module;
    bool m_registered;
};

StandIn& Chat();
StandIn& Avatar();
StandIn& Advert();

// A temporary folder that the test platform key names as the platform's shared folder.
class SharedFolder
{
public:
    SharedFolder();
    ~SharedFolder();
    const std::string& Path() const { return m_path; }
    // Copies a file (path relative to BinDir) into the folder under a name.
    bool Put(const std::string& source, const std::string& name);
    bool Write(const std::string& name, const std::string& data);

private:
    std::string m_path;
};

// The platform key the hosts read in these tests.
extern const char kTestPlatformKey[];

// Dispatches queued messages until the queue is empty.
void Pump();

} // namespace tablewin
