/*
 * Lets the player type an amount, checks it and sends it as an exchange request. Each dialog owns
 * a CExchangeForm that holds the rate, the minimum and an optional record, and the dialog itself
 * adds only its look and its closing rules. A rate or record must be taken before DoModal;
 * OnInitDialog then has Init fill the controls, each edit of the amount refreshes the equivalent,
 * and OK runs Exchange. The notice text is shared by the whole program and copied into the link
 * during Init.
 */
#include "windows/dialogs/ExchangeDlg.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "core/text/Log.h"
#include "net/MessageHeader.h"
#include "res/resource.h"
#include "rules/MahJongObj.h"
#include "rules/MahJongPlayer.h"
#include "table/FrameServices.h"
#include "table/GameTheme.h"
#include "table/TableGame.h"
#include "windows/skin/CaptionButtonBar.h"
#include "windows/skin/DlgSkin.h"

namespace
{
// Empty until SetExchangeNotice is called, and then Init shows the resource string instead. A text
// set while a dialog is open appears in the next one.
char g_notice[512];

// A resource string with one number, bounded. The number goes in whole, as wide as it is (a
// maximum of unit x balance passes the range of an int): its "%d" is written as "%lld".
CString Format(UINT id, long long value)
{
    CString format;
    if (!format.LoadString(id))
        return CString();
    std::string wide = (const char*)format;
    size_t at = wide.find("%d");
    // Just the first "%d" is widened and just one number is passed, so these strings may hold no
    // further conversion. A unit of 100 with a balance of 50,000,000 gives 5,000,000,000, which an
    // int cannot hold.
    if (at != std::string::npos)
        wide.replace(at, 2, "%lld");
    char text[256];
    snprintf(text, sizeof(text), wide.c_str(), value);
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

// Tests the minimum, then the maximum, then the unit. With a rate of 1000 (unit 10), minimum 10
// and balance 50 the maximum is 500: 5 is refused showing 10, 501 is refused showing 500, 237 is
// rounded down to 230, and 230 goes through unchanged.
ExchangeCheck CheckExchange(long long amount, int minimum, int unit, int balance)
{
    ExchangeCheck r = {ExchangeCheck::SEND, 0, 0};
    if (amount <= 0 || amount < minimum)
    {
        r.outcome = ExchangeCheck::BELOW_MINIMUM;
        r.shown = minimum > 1 ? minimum : 1;
        return r;
    }
    // The cast comes before the multiplication so that the product is formed in 64 bits.
    long long maximum = (long long)unit * balance;
    if (amount > maximum)
    {
        r.outcome = ExchangeCheck::ABOVE_MAXIMUM;
        r.shown = maximum;
        return r;
    }
    // A unit of 0 (a rate under 100) has a maximum of 0: nothing gets this far.
    if (unit > 0 && amount % unit)
    {
        amount -= amount % unit;
        r.outcome = ExchangeCheck::ROUNDED;
        r.shown = amount;
    }
    // Bit 31 is kept clear because Exchange uses it to mark a request that belongs to a record.
    r.amount = (DWORD)amount & 0x7FFFFFFF;
    return r;
}

// ---- shared form ----------------------------------------------------------------------------

void CExchangeForm::SetRate(int rate)
{
    m_nRate = rate;
    m_nMinimum = GetUnit();
}

// Zero or a negative value falls back to one unit, so a rate of 1000 gives 10. Call it after
// SetRate, which overwrites the minimum.
void CExchangeForm::SetMinimum(int value)
{
    m_nMinimum = value > 0 ? value : GetUnit();
}

// Keeps the pointer, not a copy: the record must stay valid until the dialog is done, since Init
// reads its minimum again.
BOOL CExchangeForm::TakeRecord(const DWORD* record)
{
    if (!record || record[3] == 0)
        return FALSE;
    SetRate((int)record[3]);
    SetMinimum((int)record[2]);
    m_pRecord = record;
    return TRUE;
}

BOOL CExchangeForm::TakeRate(int rate)
{
    if (rate < 1)
        return FALSE;
    SetRate(rate);
    // Without a record the request goes out with bit 31 clear, and cancelling the skinned dialog
    // leaves the table open.
    m_pRecord = NULL;
    return TRUE;
}

// Any missing link between the frame and the local player gives 0, which makes the maximum 0 and
// so refuses every amount. The mask keeps the chair within 0-3.
int CExchangeForm::LocalBalance()
{
    IFrameServices* services = GetFrameServices();
    ITableGame* game = services ? services->GetTableGame() : NULL;
    CMahJongObj* model = game ? game->GetModel() : NULL;
    CMahJongPlayer* self = model ? model->GetPlayer(game->GetLocalChair() & 3) : NULL;
    return self ? self->m_nUserWordD : 0;
}

void CExchangeForm::Init(CWnd* dialog, CHyperLinkStatic& link)
{
    ::SendDlgItemMessageA(dialog->m_hWnd, IDC_EXCHANGE_AMOUNT, EM_LIMITTEXT, 7, 0);
    dialog->SetDlgItemText(IDC_LABEL_1016, Format(IDS_EXCHANGE_BALANCE, LocalBalance()));
    // The label shows the record's own word, or 0 without a record, whereas the starting amount
    // comes from m_nMinimum, which may be the unit.
    dialog->SetDlgItemText(IDC_LABEL_1017,
                           Format(IDS_EXCHANGE_MINIMUM, m_pRecord ? (int)m_pRecord[2] : 0));
    // If the subclassing fails the link has no window, so both dialogs test m_link.m_hWnd before
    // they colour it.
    if (link.SubclassDlgItem(IDC_LINK_1020, dialog))
    {
        CString notice;
        if (g_notice[0])
            notice = g_notice;
        else
            notice.LoadString(IDS_EXCHANGE_NOTICE);
        link.SetWindowText(notice);
    }
    m_nAmount = m_nMinimum > 0 ? (DWORD)m_nMinimum : 1;
    dialog->SetDlgItemInt(IDC_EXCHANGE_AMOUNT, m_nAmount, FALSE);
    UpdateEquivalent(dialog);
}

// The equivalent is amount * 100 / rate in whole numbers: at a rate of 1000 both 500 and 505 give
// 50. The result tells the skinned dialog whether its OK button may be enabled.
BOOL CExchangeForm::UpdateEquivalent(CWnd* dialog)
{
    char text[16] = "";
    dialog->GetDlgItemText(IDC_EXCHANGE_AMOUNT, text, sizeof(text));
    if (!text[0])
        return FALSE;
    // Guards the division below against a rate of 0.
    if (m_nRate >= 1)
    {
        long long amount = strtoll(text, NULL, 10);
        dialog->SetDlgItemText(IDC_LABEL_1015,
                               Format(IDS_EXCHANGE_EQUIVALENT, amount * 100 / m_nRate));
    }
    return TRUE;
}

// Reads the amount from the edit again and takes the balance anew, so the check uses the values at
// the moment of the click. A text without digits counts as 0 and is refused as below the minimum.
BOOL CExchangeForm::Exchange(CWnd* dialog)
{
    char text[16] = "";
    dialog->GetDlgItemText(IDC_EXCHANGE_AMOUNT, text, sizeof(text));
    ExchangeCheck check =
        CheckExchange(strtoll(text, NULL, 10), m_nMinimum, GetUnit(), LocalBalance());
    // Indexed by the outcome, so the order must follow ExchangeCheck::Outcome; SEND has no entry
    // and is kept out by the test below.
    static const UINT kNotice[] = {IDS_EXCHANGE_MIN, IDS_EXCHANGE_MAX, IDS_EXCHANGE_ROUNDED};
    IFrameServices* services = GetFrameServices();
    if (check.outcome != ExchangeCheck::SEND)
    {
        CString notice = Format(kNotice[check.outcome], check.shown);
        // The game's own message box over the frame; without a frame there is no one to tell.
        if (services)
            services->ShowMessage(notice, 0, 0, 0, 0);
        else
            g_Log.Log("【CExchangeForm::Exchange】no frame for the notice: %s",
                      (const char*)notice);
    }
    // ROUNDED is not among the refusals: the player sees the lowered amount and it is sent without
    // a further question.
    if (check.outcome == ExchangeCheck::BELOW_MINIMUM ||
        check.outcome == ExchangeCheck::ABOVE_MAXIMUM)
        return FALSE;
    m_nAmount = check.amount;
    // Header {572, 4} and the amount: 12 bytes (a request carries no status word).
    DWORD message[3] = {MSG_EXCHANGE_REQUEST, 4, m_nAmount | (m_pRecord ? 0x80000000u : 0)};
    if (services)
        services->SendToServer((const MessageHeader*)message);
    return TRUE;
}

// ---- picture dialog -------------------------------------------------------------------------

CDlgExchange::CDlgExchange(CWnd* parent) : CPictureDialog(IDD_EXCHANGE, parent)
{
    m_bExcludeButtons = TRUE;
}

INT_PTR CDlgExchange::DoModalWithRecord(const DWORD* record)
{
    // DoModal runs only after the form has accepted the record, and the record must outlive that
    // call.
    return m_form.TakeRecord(record) ? DoModal() : IDCANCEL;
}

INT_PTR CDlgExchange::DoModalWithRate(int rate)
{
    return m_form.TakeRate(rate) ? DoModal() : IDCANCEL;
}

BOOL CDlgExchange::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Its buttons are the picture's: without the picture nothing could be exchanged.
    CGameTheme* theme = FrameTheme();
    if (!theme || MakePicture(theme->m_sExchangeBmpInfo.hbmpWnd, 20, FALSE) <= 0)
        return FailCreation();
    AddButton(EXCHANGE_OK, theme->m_sExchangeBmpInfo.hbmpBtn[0], 52, 89);
    AddButton(EXCHANGE_CANCEL, theme->m_sExchangeBmpInfo.hbmpBtn[1], 200, 89);
    AddButton(EXCHANGE_CLOSE, theme->m_sExchangeBmpInfo.hbmpBtn[2], 303, 6);
    m_form.Init(this, m_link);
    if (m_link.m_hWnd)
    {
        static const COLORREF kLink[4] = {0xBD4BFF, 0xFFB348, 0x00DF93, 0xBCDDE9};
        int scheme = FrameSkinBack();
        // A scheme outside 0-2 takes the fourth colour, as in the skin scheme functions of the
        // window drawing.
        m_link.m_crText = m_link.m_crLink = kLink[scheme >= 0 && scheme <= 2 ? scheme : 3];
    }
    CenterWindow();
    NotifyObserver();
    return TRUE;
}

BOOL CDlgExchange::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam))
    {
    // The result of Exchange is ignored and the command ends here, so the dialog stays open
    // whether the amount was sent or refused.
    case EXCHANGE_OK: m_form.Exchange(this); return TRUE;
    case EXCHANGE_CANCEL:
    case EXCHANGE_CLOSE: OnCancel(); return TRUE;
    case IDC_EXCHANGE_AMOUNT:
        if (HIWORD(wParam) == EN_CHANGE)
            m_form.UpdateEquivalent(this);
        // The change goes on to the base class as well.
        break;
    }
    return CPictureDialog::OnCommand(wParam, lParam);
}

// ---- skinned twin ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSkinDlgExchange, CSkinDialog)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CSkinDlgExchange::CSkinDlgExchange(CWnd* parent)
    : CSkinDialog(IDD_SKIN_EXCHANGE, parent), m_crEdit(RGB(128, 128, 128)), m_hEditBrush(NULL)
{
    SetSkinName("Exchange");
}

// The window goes first, while the brush that OnCtlColor hands out for its edit still exists.
CSkinDlgExchange::~CSkinDlgExchange()
{
    if (m_hWnd)
        DestroyWindow();
    if (m_hEditBrush)
        DeleteObject(m_hEditBrush);
}

INT_PTR CSkinDlgExchange::DoModalWithRecord(const DWORD* record)
{
    return m_form.TakeRecord(record) ? DoModal() : IDCANCEL;
}

INT_PTR CSkinDlgExchange::DoModalWithRate(int rate)
{
    return m_form.TakeRate(rate) ? DoModal() : IDCANCEL;
}

BOOL CSkinDlgExchange::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    const char* section = GetSkinSection();
    m_ok.SetSkin(this, IDOK, section, "IDOK", 0, 0, TRUE);
    m_cancel.SetSkin(this, IDCANCEL, section, "IDCANCEL", 0, 0, TRUE);
    SetDefID(IDOK);
    m_crEdit = DlgSkinColor(section, "ctrlcolor", RGB(128, 128, 128));
    m_hEditBrush = CreateSolidBrush(m_crEdit);
    m_form.Init(this, m_link);
    if (m_link.m_hWnd)
        m_link.m_crText = m_link.m_crLink = RGB(255, 255, 255);
    // Only the buttons close this dialog: the caption's close button (the bar's last) is hidden.
    CCaptionButtonBar& bar = GetCaptionBar();
    bar.SetVisible(SW_HIDE, bar.GetCount() - 1);
    CenterWindow();
    NotifyTableDialogObserver(m_hWnd, IDD_SKIN_EXCHANGE);
    if (m_ok.m_hWnd)
        GotoDlgCtrl(&m_ok);
    // FALSE tells the dialog manager to leave the focus where GotoDlgCtrl has put it.
    return FALSE;
}

HBRUSH CSkinDlgExchange::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind)
{
    if (kind == CTLCOLOR_EDIT && m_hEditBrush && IsSkinned())
    {
        // The background colour is painted behind the characters and the brush fills the rest of
        // the edit; both come from m_crEdit so that they match. The brush remains the dialog's own
        // and is deleted in the destructor.
        dc->SetBkColor(m_crEdit);
        dc->SetTextColor(GetCtrlTextColor());
        return m_hEditBrush;
    }
    return CSkinDialog::OnCtlColor(dc, wnd, kind);
}

BOOL CSkinDlgExchange::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_EXCHANGE_AMOUNT && HIWORD(wParam) == EN_CHANGE)
    {
        BOOL typed = m_form.UpdateEquivalent(this);
        // An empty edit disables OK until something is typed again.
        if (m_ok.m_hWnd)
            m_ok.EnableWindow(typed);
    }
    return CSkinDialog::OnCommand(wParam, lParam);
}

void CSkinDlgExchange::OnOK()
{
    // A refused amount keeps the dialog open, so the player can correct it.
    if (m_form.Exchange(this))
        CSkinDialog::OnOK();
}

void CSkinDlgExchange::OnCancel()
{
    const BOOL leave = m_form.HasRecord();
    CSkinDialog::OnCancel();
    // Cancelling the exchange a table asked for leaves the table.
    IFrameServices* services = GetFrameServices();
    HWND main = services ? services->GetMainWindow() : NULL;
    // The message is posted, not sent, so the frame handles its closing after this handler has
    // returned. A dialog opened with just a rate closes only itself.
    if (leave && main)
        ::PostMessage(main, WM_CLOSE, 0, 0);
}
