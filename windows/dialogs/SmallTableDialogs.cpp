#include "windows/dialogs/SmallTableDialogs.h"

#include <stdio.h>
#include <string.h>

#include "core/text/Log.h"
#include "net/MessageHeader.h"
#include "res/resource.h"
#include "shell/FrameServices.h"
#include "table/GameTheme.h"
#include "table/TableGame.h"

namespace
{
WORD U16(const BYTE* p)
{
    return (WORD)(p[0] | (p[1] << 8));
}
DWORD U32(const BYTE* p)
{
    return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}

} // namespace

BOOL ReadTableInfo(const BYTE* body, DWORD length, TableInfoValues* values)
{
    if (!body || length < TABLE_INFO_BODY_MIN)
    {
        g_Log.Log("【CDlgTableInfo::ShowModal】table information of %u bytes dropped (needs %u)",
                  body ? length : 0, TABLE_INFO_BODY_MIN);
        return FALSE;
    }
    BOOL alternate = U16(body + 22) != 0;
    values->seatsLeft = (int)(alternate ? U16(body + 16) : U16(body + 18)) - (int)U16(body + 20);
    values->minimumCarry = alternate ? U32(body + 8) : U32(body + 12);
    values->limitFans = U16(body + 16);
    values->limitScore = U32(body + 8);
    return TRUE;
}

CDlgTableInfo::CDlgTableInfo(CWnd* parent) : CPictureDialog(IDD_TABLE_INFO, parent)
{
    memset(&m_values, 0, sizeof(m_values));
}

INT_PTR CDlgTableInfo::ShowModal(const BYTE* body, DWORD length)
{
    if (!ReadTableInfo(body, length, &m_values))
        return -1;
    return DoModal();
}

BOOL CDlgTableInfo::OnInitDialog()
{
    CDialog::OnInitDialog();
    CGameTheme* theme = FrameTheme();
    if (theme && MakePicture(theme->m_sMessageDlgBmpInfo.hbmpWnd[0], 20, TRUE))
        AddButton(TABLEINFO_OK, theme->m_sMessageDlgBmpInfo.hbmpBtn[2], 248, 80);
    IFrameServices* services = GetFrameServices();
    ITableGame* game = services ? services->GetTableGame() : NULL;
    // The %d formats take ints: the values are passed as such.
    char text[256];
    CString format;
    struct Line
    {
        UINT item, string;
        long long a, b;
    } lines[] = {
        {IDC_LABEL_1015, IDS_TABLEINFO_STAKE, game ? game->GetRuleWord(0) : 0, 0},
        {IDC_LABEL_1016, IDS_TABLEINFO_SEATS, m_values.seatsLeft, 0},
        {IDC_LABEL_1017, IDS_TABLEINFO_MIN_CARRY, (int)m_values.minimumCarry, 0},
        {IDC_LABEL_1019, IDS_TABLEINFO_LIMITS, m_values.limitFans, (int)m_values.limitScore}};
    for (const Line& line : lines)
    {
        if (!format.LoadString(line.string))
            continue;
        snprintf(text, sizeof(text), (const char*)format, (int)line.a, (int)line.b);
        SetDlgItemText(line.item, text);
    }
    if (format.LoadString(IDS_TABLEINFO_NOTE))
        SetDlgItemText(IDC_LABEL_1033, format);
    if (m_link.SubclassDlgItem(IDC_LINK_1020, this))
    {
        m_link.m_crText = RGB(255, 255, 255);
        m_link.m_crLink = RGB(255, 255, 255);
        if (format.LoadString(IDS_TABLEINFO_LINK))
            m_link.SetWindowText(format);
    }
    CenterWindow();
    NotifyObserver();
    return TRUE;
}

BOOL CDlgTableInfo::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == TABLEINFO_OK)
    {
        MessageHeader ack = {MSG_TABLE_INFO_ACK, 0, 0};
        if (IFrameServices* services = GetFrameServices())
            services->SendToServer(&ack);
        OnOK();
        return TRUE;
    }
    return CPictureDialog::OnCommand(wParam, lParam);
}
