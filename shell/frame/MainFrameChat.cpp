// The chat control of the table: its skin switch and set-up, the system lines, the close
// check and the two notifications, which show chat lines in the players' balloons.
#include "shell/frame/MainFrame.h"

#include <commctrl.h>
#include <string.h>

#include <string>

#include "core/text/Log.h"
#include "net/FrameworkHelpers.h"
#include "net/MahJongSocket.h"
#include "odctrl/ODCtrl.h"
#include "shell/ChatSetup.h"
#include "net/LaunchInfo.h"
#include "shell/MahJongApp.h"
#include "table/BalloonWnd.h"
#include "table/GameTheme.h"
#include "table/MahjongClient.h"
#include "table/MahjongClientPlayer.h"

namespace
{

BOOL IsSymbolMarkup(const char* text)
{
    return strncmp(text, "<f=Webdings", 11) == 0 || strncmp(text, "<f=Wingdings", 12) == 0;
}

// The owner-draw skin file of a style, in the platform's shared folder.
CString SkinFile(int style)
{
    std::string shared = GetSharedFolder();
    CString skin;
    skin.Format("%s%s\\pexa_skn%d.ini", shared.c_str(), "\\odctrls", style);
    return skin;
}

} // namespace

BOOL CMainFrame::ApplySkin(int chatSkin)
{
    if (::IsWindow(m_chat.m_hWnd))
        m_chat.DestroyWindow();
    CString value;
    value.Format("pexa_skn%d.ini", chatSkin);
    ::WritePrivateProfileStringA("skin", "dll", value, ".//HMChatSkin.ini");

    ODCtrlUninit();
    const int wanted = (int)GetSettings()->SkinBack;
    // A skin file that is not there reads as an empty skin: refused like a broken one.
    const CString file = SkinFile(wanted);
    BOOL loaded = ::GetFileAttributesA(file) != INVALID_FILE_ATTRIBUTES && ODCtrlInit(file, 1);
    if (loaded)
        m_nControlSkin = wanted;
    else if (wanted != m_nControlSkin && ODCtrlInit(SkinFile(m_nControlSkin), 1))
    {
        // A style whose skin file is missing or broken: the skin in use stays, and the chat
        // control is made again with it.
        g_Log.Log("【CMainFrame::ApplySkin】the skin of style %d did not load; style %d stays",
                  wanted, m_nControlSkin);
    }
    else
    {
        g_Log.Log("【CMainFrame::ApplySkin】ODCtrlInit failed");
        return FALSE;
    }
    BOOL created = FALSE;
    if (!::IsWindow(m_chat.m_hWnd))
    {
        CGameTheme* theme = GetTheme();
        RECT r = theme ? theme->GetChatRect() : RECT{0, 0, 0, 0};
        if (!m_chat.Create(NULL, "chat", WS_CHILD | WS_VISIBLE, r, this, FRAME_CHAT_ID))
        {
            g_Log.Log("【CMainFrame::ApplySkin】the chat control was not created");
            return loaded;
        }
        m_chat.Method54();
        m_chat.Method50(300);
        m_chat.Method70(FALSE);
        m_chat.Method41();
        m_chat.Method87(TRUE);
        m_bChatCreated = TRUE;
        created = TRUE;
    }
    // A control made just now knows nobody yet: it is always given the chat identity and the
    // notify window, or no line would reach the list or the balloons again.
    if (!created && !m_bFirstChatSetup && m_nSkinSwitch != 200)
    {
        CMahJongApp* app = GetMahJongApp();
        if (!(IsLookOn() && app && app->m_szWatchedName[0]))
            return loaded;
    }
    m_bFirstChatSetup = FALSE;
    if (m_nSkinSwitch == 200)
        m_nSkinSwitch = 0;
    UINT fourth = (GetRuleFlags() & 0x20) ? 101 : 29926;
    CMahJongApp* app = GetMahJongApp();
    InitChatControl(&m_chat, 29925, fourth, app && IsLookOn() ? app->m_szWatchedName : NULL);
    if (CMahJongSocket* socket = GetSocket())
        socket->m_pChat = &m_chat;
    m_chat.SetNotifyWindow((long)(LONG_PTR)m_hWnd, WM_CHAT_SENT, WM_CHAT_RECEIVED);
    // A control made again (a felt change) lists the table's users as the last one did.
    if (created)
        m_chat.RestoreUserRows();
    return loaded;
}

void CMainFrame::AddChatLine(const char* text, COLORREF colour, int size)
{
    // The table's system lines are kept in the log as well.
    g_Log.Log("【CMainFrame::AddChatLine】%s", text ? text : "");
    if (::IsWindow(m_chat.m_hWnd))
        m_chat.Method75(FormatChatLine(text, colour, size));
}

BOOL CMainFrame::ChatAllowsClose()
{
    return !::IsWindow(m_chat.m_hWnd) || m_chat.Method56();
}

void CMainFrame::UpdateChatNames()
{
    if (!::IsWindow(m_chat.m_hWnd) || !m_pGame)
        return;
    int users = GetUserCount();
    for (int chair = 0; chair < users && chair < 4; ++chair)
        if (CMahJongPlayer* player = m_pGame->GetPlayer(chair))
            m_chat.Method64(player->m_szName, player->m_nScore);
}

void CMainFrame::UpdateChatScores()
{
    if (!::IsWindow(m_chat.m_hWnd) || !m_pGame)
        return;
    int users = GetUserCount();
    HWND list = (HWND)(LONG_PTR)m_chat.GetListWnd();
    for (int chair = 0; chair < users && chair < 4; ++chair)
    {
        CMahJongPlayer* player = m_pGame->GetPlayer(chair);
        if (!player)
            continue;
        if (!(GetRuleFlags() & 0x20))
        {
            m_chat.Method66(player->m_szName, player->m_nUserWordC);
            continue;
        }
        if (!::IsWindow(list))
            continue;
        LVFINDINFOA find = {};
        find.flags = LVFI_STRING;
        find.psz = player->m_szName;
        int row = (int)::SendMessageA(list, LVM_FINDITEMA, (WPARAM)-1, (LPARAM)&find);
        if (row < 0)
            continue;
        char number[16];
        wsprintfA(number, "%d", player->m_nUserWordC);
        LVITEMA item = {};
        item.iSubItem = 3;
        item.pszText = number;
        ::SendMessageA(list, LVM_SETITEMTEXTA, (WPARAM)row, (LPARAM)&item);
    }
}

CMahJongPlayer* CMainFrame::FindPlayerByName(const char* name)
{
    if (!m_pGame || !name || !*name)
        return NULL;
    int users = GetUserCount();
    for (int chair = 0; chair < users && chair < 4; ++chair)
    {
        CMahJongPlayer* player = m_pGame->GetPlayer(chair);
        if (player && lstrcmpiA(player->m_szName, name) == 0)
            return player;
    }
    return NULL;
}

void CMainFrame::ShowChatBalloon(int chair, const char* text, int style)
{
    CGameTheme* theme = GetTheme();
    if (!theme || chair < 0 || chair > 3 || !m_pBalloon[chair])
        return;
    int view = GetPlayerView(chair);
    POINT at = theme->GetBalloonPoint(view), tail = theme->GetBalloonTail(view);
    m_pBalloon[chair]->ShowText(text, at.x, at.y, tail.x, tail.y, style);
}

LRESULT CMainFrame::OnChatSent(WPARAM, LPARAM lParam)
{
    // The text is a pointer: only a notification sent from our own thread is read.
    if (!IsFromOwnThread() || !lParam)
        return 0;
    const char* text = (const char*)lParam;
    if (!*text)
        return 0;
    BOOL chat = ::IsWindow(m_chat.m_hWnd);
    if (chat)
        m_chat.AddText(4, text);
    if (IsSymbolMarkup(text))
        return 0;
    if (chat)
        m_chat.Method77((long*)text);
    if ((text[0] == '`' && text[1] == '`') || IsLookOn())
        return 0;
    ShowChatBalloon((int)(g_LaunchInfo.seat & 3), text, 2);
    return 0;
}

BOOL ParseChatLine(const char* line, std::string* speaker, std::string* message)
{
    if (!line || !speaker || !message)
        return FALSE;
    const char* open = strchr(line, '[');
    if (!open)
        return FALSE;
    const char* nameStart = open + 1;
    const char* end = strchr(nameStart, '<');
    if (!end)
        end = strchr(nameStart, ']');
    if (!end)
        return FALSE;
    speaker->assign(nameStart, end - nameStart);
    // The words follow the full-width colon, else the name's closing bracket.
    const char* rest = strstr(end, "：");
    if (rest)
        rest += strlen("：");
    else if ((rest = strchr(end, ']')) != NULL)
        ++rest;
    else
        rest = end;
    message->assign(rest);
    return TRUE;
}

LRESULT CMainFrame::OnChatReceived(WPARAM, LPARAM lParam)
{
    if (!IsFromOwnThread() || !lParam)
        return 0;
    const char* text = (const char*)lParam;
    if (!*text || IsSymbolMarkup(text))
        return 0;
    if (::IsWindow(m_chat.m_hWnd))
        m_chat.Method77((long*)text);
    std::string speaker, message;
    if (!ParseChatLine(text, &speaker, &message))
        return 0;
    CMahJongPlayer* player = FindPlayerByName(speaker.c_str());
    if (!player || !m_pGame)
        return 0;
    int chair = -1;
    for (int c = 0; c < 4; ++c)
        if (m_pGame->GetPlayer(c) == player)
            chair = c;
    if (chair < 0)
        return 0;
    // A line to another player names both.
    std::string shown = message;
    for (int c = 0; c < 4 && c < GetUserCount(); ++c)
    {
        CMahJongPlayer* other = m_pGame->GetPlayer(c);
        if (!other || other == player || !other->m_szName[0])
            continue;
        if (strstr(text, other->m_szName) && strstr(text, "："))
        {
            const char* comma = strchr(message.c_str(), ',');
            shown = "[" + speaker + "]对[" + other->m_szName + "]说道：" +
                    std::string(comma ? comma + 1 : message.c_str());
            break;
        }
    }
    ShowChatBalloon(chair, shown.c_str(), GetPlayerView(chair) == 2 ? 1 : 0);
    return 0;
}
