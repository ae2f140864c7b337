// CHMBrimProxySocket: the background comparison of the relay route and the direct route.
// A thread posts a tick to a hidden window every test interval; the window measures the
// route not in use on the GUI thread; the room's own speed reports are compared with it and
// the faster route is recorded for the next connect. No reconnect is made.
#include "net/HMBrimProxySocket.h"

#include <algorithm>

#include "core/text/Tick.h"
#include "net/FrameworkHelpers.h"

namespace
{

const UINT WM_SPEED_TICK = 0x4D4;
const char kSpeedClass[] = "BrimProxyWnd";

} // namespace

LRESULT CALLBACK CHMBrimProxySocket::SpeedWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SPEED_TICK)
    {
        // The pointer is stored only after CreateWindowExA returns, so a tick without it is
        // dropped.
        CHMBrimProxySocket* self = (CHMBrimProxySocket*)GetWindowLongPtrA(hWnd, GWLP_USERDATA);
        if (self)
            self->OnSpeedTick();
        return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

void CHMBrimProxySocket::OnSpeedTick()
{
    if (!m_bCompareAllowed)
        return;
    int v = MeasureOtherRoute();
    // A failed measurement is -1 and is not stored; it would pull the average down and make the
    // route look fast.
    if (v > 0)
        AddSample(m_RouteSamples, v, m_Speed[2] > 0 ? m_Speed[2] : 1);
}

// The order is fixed: signal, join, then close the handle, because the thread is still waiting on
// that event. With no thread running the call does nothing, so it can be repeated.
void CHMBrimProxySocket::StopSpeedThread()
{
    if (!m_SpeedThread.joinable())
        return;
    SetEvent(m_hSpeedStop);
    m_SpeedThread.join();
    CloseHandle(m_hSpeedStop);
    m_hSpeedStop = NULL;
}

void CHMBrimProxySocket::AddSample(std::vector<std::pair<int, DWORD>>& samples, int value, int keep)
{
    if (keep < 1)
        keep = 1;
    DWORD now = HMGetTickCount();
    if ((int)samples.size() < keep)
    {
        samples.push_back({value, now});
        return;
    }
    // Once keep samples exist, the one with the lowest tick is overwritten: with keep 3 and ticks
    // 100, 200 and 300, the next value replaces the sample from 100. The vector is therefore not
    // in time order.
    auto oldest =
        std::min_element(samples.begin(), samples.end(),
                         [](const std::pair<int, DWORD>& a, const std::pair<int, DWORD>& b)
                         { return a.second < b.second; });
    *oldest = {value, now};
}

// From three samples on, one lowest and one highest value are left out: 10, 20 and 90 give (120 -
// 10 - 90) / 1 = 20. One or two samples give the plain mean, and an empty list gives -1, meaning
// unknown.
int CHMBrimProxySocket::AverageOf(const std::vector<std::pair<int, DWORD>>& samples) const
{
    if (samples.empty())
        return -1;
    long long sum = 0;
    int lo = samples[0].first, hi = samples[0].first;
    for (const auto& s : samples)
    {
        sum += s.first;
        lo = std::min(lo, s.first);
        hi = std::max(hi, s.first);
    }
    if (samples.size() >= 3)
        return (int)((sum - lo - hi) / (long long)(samples.size() - 2));
    return (int)(sum / (long long)samples.size());
}

void CHMBrimProxySocket::SetSpeedParams(BOOL enable, int threshold, int roomCount, int directCount,
                                        int testInterval, int statInterval)
{
    // Cases 1 and 5 ruled the relay out by settings, and an empty host means no connection was
    // tried; there is nothing to compare then.
    if (m_nConnectCase == 1 || m_nConnectCase == 5 || m_szGameHost[0] == 0)
        return;
    RelayLog("[设置]Room设置测速参数");
    m_RoomSamples.clear();
    m_RouteSamples.clear();
    if (!enable)
    {
        RelayLog("[设置]游戏服务器设置了下次登录禁用互联代理标志，则本次不进行任何测速操作");
        // Removing the entry makes the next Connect try the direct route first.
        SetServerListed(m_szGameHost, m_nGamePort, FALSE);
        return;
    }
    m_Speed[0] = std::max(threshold, 30);
    m_Speed[1] = std::max(roomCount, 1);
    m_Speed[2] = std::max(directCount, 1);
    m_Speed[3] = std::max(testInterval, 30);
    m_Speed[4] = std::max(statInterval, 300);
    const char* keys[5] = {"valve", "roomavg", "gsavg", "gstick", "sendstat"};
    std::string data = DataPath();
    for (int i = 0; i < 5; ++i)
    {
        // Positive values from the data file replace the parameters after the minimums were
        // applied, so "gstick" set to 5 really gives a 5-second interval.
        int v = (int)GetPrivateProfileIntA("Debug", keys[i], -1, data.c_str());
        if (v > 0)
        {
            m_Speed[i] = v;
            RelayLog("[设置]Debug %s=%d", keys[i], v);
        }
    }
    RelayLog("[设置]测速参数：Valve=%d, RoomAvgCnt=%d, GSAvgCnt=%d, GSTestTick=%d, nSendStat=%d",
             m_Speed[0], m_Speed[1], m_Speed[2], m_Speed[3], m_Speed[4]);
    // The thread runs only on a relay connection, so its ticks measure the direct route.
    if (!m_bRelayInUse)
        return;
    // The message-only window is created once and reused. It belongs to the calling thread, which
    // must pump messages for the ticks to arrive.
    if (m_hSpeedWnd == NULL)
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = SpeedWndProc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = kSpeedClass;
        RegisterClassA(&wc);
        m_hSpeedWnd = CreateWindowExA(0, kSpeedClass, kSpeedClass, 0, 0, 0, 0, 0, HWND_MESSAGE,
                                      NULL, GetModuleHandleA(NULL), NULL);
        if (m_hSpeedWnd)
            SetWindowLongPtrA(m_hSpeedWnd, GWLP_USERDATA, (LONG_PTR)this);
    }
    // An earlier thread has to end before m_hSpeedStop is replaced, or its event could no longer
    // be signalled.
    StopSpeedThread();
    if (m_hSpeedWnd == NULL)
        return;
    m_hSpeedStop = CreateEventA(NULL, TRUE, FALSE, NULL);
    // The thread gets copies of the handles and the period, so it touches no member of this
    // object.
    HWND wnd = m_hSpeedWnd;
    HANDLE stop = m_hSpeedStop;
    DWORD period = (DWORD)m_Speed[3] * 1000;
    m_SpeedThread = std::thread(
        [wnd, stop, period]
        {
            // The wait doubles as the timer: a timeout posts a tick, and the stop event ends the
            // loop at once instead of after the remaining period.
            while (WaitForSingleObject(stop, period) == WAIT_TIMEOUT)
                PostMessageA(wnd, WM_SPEED_TICK, 0, 0);
        });
}

int CHMBrimProxySocket::MeasureOtherRoute()
{
    if (m_szGameHost[0] == 0)
        return -1;
    // A separate socket without callbacks does the measuring, so the game connection is not
    // disturbed.
    CHMSocket probe;
    probe.SetCallbacks(NULL, NULL);
    probe.SetTimeoutMillis(10000);
    BOOL ok;
    int mapped = GetP80Port(m_nGamePort);
    if (m_bRelayInUse)
    {
        probe.SetP80Header(0, 0);
        ok = probe.Connect(m_szGameHost, m_nGamePort, FALSE);
    }
    else
    {
        probe.SetP80Header(-1, 0);
        ok = probe.Connect(m_szRelayAddr, m_nRelayPort, FALSE);
        if (ok)
        {
            std::string lang = LangRscPath();
            char user[64], pass[64];
            GetPrivateProfileStringA("BrimProxy", "BrimUser", "", user, sizeof(user), lang.c_str());
            GetPrivateProfileStringA("BrimProxy", "BrimPwd", "", pass, sizeof(pass), lang.c_str());
            probe.SetShowErrors(FALSE);
            ok = probe.Socks5Exchange(m_szGameHost, mapped > 0 ? (UINT)mapped : m_nGamePort, user,
                                      pass);
            SecureZeroMemory(user, sizeof(user));
            SecureZeroMemory(pass, sizeof(pass));
            // Same order as in RelayConnect: the message with the real game port follows the
            // exchange when the port was mapped.
            if (ok && mapped > 0)
            {
                DWORD body[2] = {m_nGamePort, 0};
                MessageHeader* h = AllocMessage(0x663, body, sizeof(body));
                if (h)
                {
                    probe.SendPacket(h, NULL, 0);
                    FreeMessage(h);
                }
            }
        }
    }
    int sample = -1;
    // Two rounds are made and the second one counts. Its request carries the first round's result
    // in body[0].
    for (int i = 0; ok && i < 2; ++i)
    {
        DWORD body[2] = {(DWORD)m_nLastSample, HMGetTickCount()};
        MessageHeader* h = AllocMessage(0x110, body, sizeof(body));
        MessageHeader* reply = NULL;
        // The tick sent in body[1] is read back from bytes 4 to 7 of the reply, hence the minimum
        // length of 8.
        ok = h && probe.SendPacket(h, &reply, 0x110) && reply && reply->length >= 8;
        FreeMessage(h);
        if (ok)
        {
            DWORD echoed;
            memcpy(&echoed, MsgBody(reply) + 4, 4);
            // Counts in units of 10 ms, so 237 ms gives 23. The lower limit of 1 keeps a reply
            // faster than 10 ms from becoming 0, which OnSpeedTick would discard.
            sample = (int)((HMGetTickCount() - echoed) / 10);
            sample = std::min(std::max(sample, 1), 9999);
            m_nLastSample = sample;
        }
    }
    probe.Close();
    // A failure in the second round gives -1 even if the first one succeeded.
    return ok ? sample : -1;
}

void CHMBrimProxySocket::OnRoomSpeed(int value)
{
    if (m_nConnectCase == 1 || m_nConnectCase == 5 || m_szGameHost[0] == 0 || m_Speed[0] < 0)
        return;
    // The first three reports are skipped.
    if (++m_nRoomCounter < 4)
        return;
    AddSample(m_RoomSamples, value, m_Speed[1]);
    int room = AverageOf(m_RoomSamples);
    int other = AverageOf(m_RouteSamples);
    // The remaining cases are left out: no relay was found for the port, or the relay attempt had
    // just failed.
    bool compare = m_bRelayInUse || m_nConnectCase == 3 || m_nConnectCase == 4 ||
                   m_nConnectCase == 7 || m_nConnectCase == 8 || m_nConnectCase == 9;
    // A slow room alone is not enough. With threshold 30, a room average of 40 and 25 on the other
    // route change the entry; a room average of 28 changes nothing, even against 10.
    if (compare && room > m_Speed[0] && other > 0 && other < room)
    {
        if (m_bRelayInUse)
        {
            RelayLog("[切换]直连比互联代理快（%d < %d），下次使用直连 %s:%d", other, room,
                     m_szGameHost, m_nGamePort);
            SetServerListed(m_szGameHost, m_nGamePort, FALSE);
            m_nRouteChoice = 2;
        }
        else
        {
            RelayLog("[切换]互联代理比直连快（%d < %d），下次使用互联代理 %s:%d", other, room,
                     m_szGameHost, m_nGamePort);
            SetServerListed(m_szGameHost, m_nGamePort, TRUE);
            m_nRouteChoice = 1;
        }
    }
    DWORD now = HMGetTickCount() / 1000;
    // A last time of 0 means nothing was sent yet, so the first report goes out without waiting
    // for the interval.
    if (m_Speed[4] > 0 && IsOpen() &&
        (m_nLastStatTime == 0 || now - m_nLastStatTime >= (DWORD)m_Speed[4]))
    {
        m_nLastStatTime = now;
        // Room samples belong to the route in use, so the current route decides which average is
        // the relay's and which the direct one's.
        int relay = m_bRelayInUse ? room : other, direct = m_bRelayInUse ? other : room;
        BYTE body[8];
        // An unknown average of -1 is sent as 0. The body holds two bytes for the relay, two for
        // the direct route and four for the connect case.
        WORD r16 = (WORD)std::max(relay, 0), d16 = (WORD)std::max(direct, 0);
        memcpy(body, &r16, 2);
        memcpy(body + 2, &d16, 2);
        memcpy(body + 4, &m_nConnectCase, 4);
        MessageHeader* h = AllocMessage(0x1A9, body, sizeof(body));
        if (h)
        {
            SendPacket(h, NULL, 0);
            FreeMessage(h);
        }
    }
}
