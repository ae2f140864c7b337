// What the table's windows (result, score, multiplier, message) read of the running game
// through the frame services: the game kind, rule flags and wild tile, the local chair, the
// scoring items of a win record and the players' names and status words. Before the game
// object exists every answer is the empty one. GUI thread.
#include "shell/frame/MainFrame.h"

#include <cstdio>

#include "shell/frame/FrameDispatch.h"
#include "table/MahjongClient.h"
#include "table/MahjongClientPlayer.h"

namespace
{

// A player's name field, terminated inside its size whatever was copied into it.
CString FieldText(const char* field, size_t size)
{
    size_t n = 0;
    while (n < size && field[n] != '\0')
        ++n;
    return CString(field, static_cast<int>(n));
}

} // namespace

int CMainFrame::GetGameKind()
{
    return m_pGame ? m_pGame->m_Param.nGameKind : 0;
}

DWORD CMainFrame::GetRuleFlags()
{
    // The rule block's flag word (0xB002 body dword 34), kept as the game's rule word 6.
    return m_pGame ? static_cast<DWORD>(m_pGame->m_nRule[6]) : 0;
}

int CMainFrame::GetWildTile()
{
    return m_pGame ? m_pGame->GetHunCode() : 0;
}

int CMainFrame::GetMyChair()
{
    return FrameMyChair();
}

void CMainFrame::GetFanList(const WinInfo* win, std::vector<FanItem>* list)
{
    if (!list)
        return;
    list->clear();
    if (!m_pGame || !win)
        return;
    // The record comes from the server: the rules engine works on a copy.
    WinInfo copy = *win;
    m_pGame->GetFanList(&copy, list);
}

CString CMainFrame::GetPlayerName(int chair, BOOL full)
{
    CMahJongPlayer* p = m_pGame && chair >= 0 && chair < 4 ? m_pGame->GetPlayer(chair) : NULL;
    if (!p)
        return CString();
    CString name = FieldText(p->m_szName, sizeof(p->m_szName));
    if (!full)
        return name;
    CString second = FieldText(p->m_szSecondName, sizeof(p->m_szSecondName));
    if (second.IsEmpty())
        return name;
    CString both;
    both.Format("%s[%s]", (const char*)second, (const char*)name);
    return both;
}

DWORD CMainFrame::GetPlayerStatus(int chair)
{
    CMahJongPlayer* p = m_pGame && chair >= 0 && chair < 4 ? m_pGame->GetPlayer(chair) : NULL;
    return p ? static_cast<DWORD>(p->m_nStatus) : 0;
}
