#include "windows/dialogs/ExchangeDlg.h"

#include <stdio.h>
#include <stdlib.h>

#include "net/MessageHeader.h"
#include "res/resource.h"
#include "rules/MahJongObj.h"
#include "rules/MahJongPlayer.h"
#include "shell/FrameServices.h"
#include "table/GameTheme.h"
#include "table/TableGame.h"

namespace
{
char g_notice[512];

// A resource string with one number, bounded.
CString Format(UINT id, long long value)
{
    CString format;
    if (!format.LoadString(id))
        return CString();
    char text[256];
    snprintf(text, sizeof(text), (const char*)format, (int)value);
    return CString(text);
}
} // namespace

void SetExchangeNotice(const char* text)
{
    lstrcpynA(g_notice, text ? text : "", sizeof(g_notice));
}

const char* GetExchangeNotice()
{
    return g_notice;
}

ExchangeCheck CheckExchange(long long amount, int minimum, int unit, int balance)
{
    if (unit < 1)
        unit = 1;
    ExchangeCheck r = {ExchangeCheck::SEND, 0, 0};
    if (amount <= 0 || amount < minimum)
    {
        r.outcome = ExchangeCheck::BELOW_MINIMUM;
        r.shown = minimum > 1 ? minimum : 1;
        return r;
    }
    long long maximum = (long long)unit * balance;
    if (amount > maximum)
    {
        r.outcome = ExchangeCheck::ABOVE_MAXIMUM;
        r.shown = maximum;
        return r;
    }
    if (amount % unit)
    {
        amount -= amount % unit;
        r.outcome = ExchangeCheck::ROUNDED;
        r.shown = amount;
    }
    r.amount = (DWORD)amount & 0x7FFFFFFF;
    return r;
}

CDlgExchange::CDlgExchange(CWnd* parent)
    : CPictureDialog(IDD_EXCHANGE, parent), m_nAmount(0), m_nRate(0), m_nMinimum(0), m_pRecord(NULL)
{
}

void CDlgExchange::SetRate(int rate)
{
    m_nRate = rate;
    m_nMinimum = GetUnit();
}

void CDlgExchange::SetMinimum(int value)
{
    m_nMinimum = value > 0 ? value : GetUnit();
}

INT_PTR CDlgExchange::DoModalWithRecord(const DWORD* record)
{
    if (!record || (int)record[3] <= 0)
        return IDCANCEL;
    SetRate((int)record[3]);
    SetMinimum((int)record[2]);
    m_pRecord = record;
    return DoModal();
}

INT_PTR CDlgExchange::DoModalWithRate(int rate)
{
    if (rate < 1)
        return IDCANCEL;
    SetRate(rate);
    m_pRecord = NULL;
    return DoModal();
}

int CDlgExchange::LocalBalance()
{
    IFrameServices* services = GetFrameServices();
    ITableGame* game = services ? services->GetTableGame() : NULL;
    CMahJongObj* model = game ? game->GetModel() : NULL;
    CMahJongPlayer* self = model ? model->GetPlayer(game->GetLocalChair() & 3) : NULL;
    return self ? self->m_nUserWordD : 0;
}

BOOL CDlgExchange::OnInitDialog()
{
    CDialog::OnInitDialog();
    CGameTheme* theme = FrameTheme();
    if (theme && MakePicture(theme->m_sExchangeBmpInfo.hbmpWnd, 20, FALSE))
    {
        AddButton(EXCHANGE_OK, theme->m_sExchangeBmpInfo.hbmpBtn[0], 52, 89);
        AddButton(EXCHANGE_CANCEL, theme->m_sExchangeBmpInfo.hbmpBtn[1], 200, 89);
        AddButton(EXCHANGE_CLOSE, theme->m_sExchangeBmpInfo.hbmpBtn[2], 303, 6);
    }
    ::SendDlgItemMessageA(m_hWnd, IDC_EXCHANGE_AMOUNT, EM_LIMITTEXT, 7, 0);
    SetDlgItemText(IDC_LABEL_1016, Format(IDS_EXCHANGE_BALANCE, LocalBalance()));
    SetDlgItemText(IDC_LABEL_1017, Format(IDS_EXCHANGE_MINIMUM, m_pRecord ? (int)m_pRecord[2] : 0));
    if (m_link.SubclassDlgItem(IDC_LINK_1020, this))
    {
        CString notice;
        if (g_notice[0])
            notice = g_notice;
        else
            notice.LoadString(IDS_EXCHANGE_NOTICE);
        m_link.SetWindowText(notice);
        if (m_bSkinned)
        {
            static const COLORREF kLink[4] = {0xBD4BFF, 0xFFB348, 0x00DF93, 0xBCDDE9};
            int scheme = FrameSkinBack();
            m_link.m_crText = m_link.m_crLink = kLink[scheme >= 0 && scheme <= 2 ? scheme : 3];
        }
    }
    m_nAmount = m_nMinimum > 0 ? (DWORD)m_nMinimum : 1;
    SetDlgItemInt(IDC_EXCHANGE_AMOUNT, m_nAmount, FALSE);
    UpdateEquivalent();
    CenterWindow();
    NotifyObserver();
    return TRUE;
}

void CDlgExchange::UpdateEquivalent()
{
    char text[16] = "";
    GetDlgItemText(IDC_EXCHANGE_AMOUNT, text, sizeof(text));
    if (!text[0] || m_nRate < 1)
        return;
    long long amount = strtoll(text, NULL, 10);
    SetDlgItemText(IDC_LABEL_1015, Format(IDS_EXCHANGE_EQUIVALENT, amount * 100 / m_nRate));
}

void CDlgExchange::Exchange()
{
    char text[16] = "";
    GetDlgItemText(IDC_EXCHANGE_AMOUNT, text, sizeof(text));
    ExchangeCheck check =
        CheckExchange(strtoll(text, NULL, 10), m_nMinimum, GetUnit(), LocalBalance());
    static const UINT kNotice[] = {IDS_EXCHANGE_MIN, IDS_EXCHANGE_MAX, IDS_EXCHANGE_ROUNDED};
    if (check.outcome != ExchangeCheck::SEND)
        AfxMessageBox(Format(kNotice[check.outcome], check.shown), MB_OK | MB_ICONINFORMATION);
    if (check.outcome == ExchangeCheck::BELOW_MINIMUM ||
        check.outcome == ExchangeCheck::ABOVE_MAXIMUM)
        return;
    m_nAmount = check.amount;
    SetDlgItemInt(IDC_EXCHANGE_AMOUNT, m_nAmount, FALSE);
    // Header {572, 4} and the amount: 12 bytes (a request carries no status word).
    DWORD message[3] = {MSG_EXCHANGE_REQUEST, 4, m_nAmount | (m_pRecord ? 0x80000000u : 0)};
    if (IFrameServices* services = GetFrameServices())
        services->SendToServer((const MessageHeader*)message);
}

BOOL CDlgExchange::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam))
    {
    case EXCHANGE_OK: Exchange(); return TRUE;
    case EXCHANGE_CANCEL:
    case EXCHANGE_CLOSE: OnCancel(); return TRUE;
    case IDC_EXCHANGE_AMOUNT:
        if (HIWORD(wParam) == EN_CHANGE)
            UpdateEquivalent();
        break;
    }
    return CPictureDialog::OnCommand(wParam, lParam);
}
