#include "NetTestSupport.h"

#include <stdarg.h>
#include <stdio.h>

#include "afxwin.h"
#include "core/text/Tick.h"
#include "net/FrameworkHelpers.h"
#include "net/NetSettings.h"

std::vector<BoxRecord> BoxRecorder::boxes;
std::vector<int> BoxRecorder::answers;
DWORD FakeTicks::now = 0;
DWORD FakeTicks::step = 0;

std::string ResString(UINT id)
{
    char buf[2048];
    int n = LoadStringA(AfxGetResourceHandle(), id, buf, sizeof(buf));
    return n > 0 ? std::string(buf, n) : std::string();
}

std::string FormatRes(UINT id, ...)
{
    std::string fmt = ResString(id);
    char buf[2048];
    va_list ap;
    va_start(ap, id);
    vsnprintf(buf, sizeof(buf), fmt.c_str(), ap);
    va_end(ap);
    return buf;
}

void BoxRecorder::Reset()
{
    boxes.clear();
    answers.clear();
}

int BoxRecorder::Next()
{
    if (answers.empty())
        return IDOK;
    int a = answers.front();
    answers.erase(answers.begin());
    return a;
}

int BoxRecorder::Text(LPCSTR text, UINT type, int countdown)
{
    boxes.push_back({false, 0, text ? text : "", type, countdown, FakeTicks::now});
    return Next();
}

int BoxRecorder::Id(UINT id, UINT type, int countdown)
{
    boxes.push_back({true, id, ResString(id), type, countdown, FakeTicks::now});
    return Next();
}

void FrameRecorder::OnMessage(MessageHeader* msg)
{
    WireMsg m;
    m.id = msg->id;
    m.length = msg->length;
    m.status = (msg->id & 0x80000000u) ? msg->status : 0;
    m.body.assign((const char*)MsgBody(msg), msg->length);
    messages.push_back(m);
}

void FrameRecorder::OnClosed(DWORD reason)
{
    closes.push_back(reason);
}

void FrameRecorder::Register(CMahJongSocket& s)
{
    s.SetOwner(this);
    s.SetHandler(HMSH_CLOSE, HMCodeThunk<FrameRecorder, &FrameRecorder::OnClosed>);
    for (int i = HMSH_PLAYER_OFFLINE; i <= HMSH_TRUSTEE_QUIT; ++i)
        s.SetHandler(i, HMMessageThunk<FrameRecorder, &FrameRecorder::OnMessage>);
    s.SetDefaultHandler(HMMessageThunk<FrameRecorder, &FrameRecorder::OnMessage>);
}

DWORD FakeTicks::Read()
{
    now += step;
    return now;
}

FakeTicks::FakeTicks(DWORD stepMs)
{
    now = 1000;
    step = stepMs;
    SetTickSource(&FakeTicks::Read);
}

FakeTicks::~FakeTicks()
{
    SetTickSource(NULL);
}

void NetTest::SetUpTestSuite()
{
    static bool once = false;
    if (once)
        return;
    once = true;
    CHMSocket::SocketInit();
    // No test may ever leave a real box on the screen.
    AfxSetMessageBoxHook(
        [](HWND, LPCTSTR text, LPCTSTR, UINT)
        {
            ADD_FAILURE() << "unexpected message box: " << (text ? text : "");
            return IDOK;
        });
    std::string dll = GetProgramFolder() + "\\PEXA_Res.dll";
    HMODULE res = LoadLibraryExA(dll.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (res)
        AfxSetResourceHandle(res);
}

void NetTest::SetUp()
{
    BoxRecorder::Reset();
    ASSERT_FALSE(ResString(29900).empty()) << "PEXA_Res.dll beside the test program";
    sock.SetCallbacks(&BoxRecorder::Text, &BoxRecorder::Id);
    frame.Register(sock);
}

std::string LoadNetIni(const std::vector<std::pair<std::string, std::string>>& keys)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string path = std::string(temp) + "pexa_net_settings_" +
                       std::to_string(GetCurrentProcessId()) + ".ini";
    DeleteFileA(path.c_str());
    for (const auto& k : keys)
        WritePrivateProfileStringA("Network", k.first.c_str(), k.second.c_str(), path.c_str());
    LoadNetSettings(path.c_str());
    DeleteFileA(path.c_str());
    return path;
}

void NetTest::TearDown()
{
    sock.Close();
    GetNetSettings() = NetSettings();
}

bool NetTest::ConnectTo(CMahJongSocket& s, ScriptedServer& server)
{
    return s.Connect("127.0.0.1", server.port(), TRUE) != FALSE;
}
