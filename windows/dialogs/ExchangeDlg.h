// The exchange dialogs: the player exchanges an amount of his balance for the table's game.
// The typed amount is checked against the minimum, the unit (rate / 100) and the balance; the
// request, message 572 with the amount (bit 31 when opened with an exchange record), goes
// through the frame's send path. CDlgExchange (template 135) is drawn from a theme picture
// and stays open after sending; CSkinDlgExchange (template 123) is its twin on the skinned
// dialog base, with cool buttons, and closes with OK once the request is sent. Modal, GUI
// thread.
#pragma once

#include "windows/dialogs/PictureDialog.h"
#include "windows/skin/CoolButton.h"
#include "windows/skin/HyperLinkStatic.h"
#include "windows/skin/SkinDialog.h"

const UINT EXCHANGE_OK = 189;
const UINT EXCHANGE_CANCEL = 190;
const UINT EXCHANGE_CLOSE = 191;
const DWORD MSG_EXCHANGE_REQUEST = 572;

// The program-wide exchange text (server message 0x23D); at most 511 bytes are kept.
void SetExchangeNotice(const char* text);
const char* GetExchangeNotice();

// What an exchange of that amount comes to.
struct ExchangeCheck
{
    enum Outcome
    {
        BELOW_MINIMUM, // string 13193 with the minimum (at least 1), nothing sent
        ABOVE_MAXIMUM, // string 13225 with the maximum, nothing sent
        ROUNDED,       // string 13194 with the lowered amount, then sent
        SEND
    } outcome;
    DWORD amount;    // what is sent (ROUNDED, SEND)
    long long shown; // the number of the notice
};
// unit: rate / 100; the largest amount is unit x balance, so a rate under 100 (unit 0) lets
// nothing through.
ExchangeCheck CheckExchange(long long amount, int minimum, int unit, int balance);

// What both exchange dialogs share: the amount, rate, minimum and record, the labels they
// fill and the request they send. Works on the dialog's items; GUI thread.
class CExchangeForm
{
public:
    CExchangeForm() : m_nAmount(0), m_nRate(0), m_nMinimum(0), m_pRecord(NULL) {}
    void SetRate(int rate);
    void SetMinimum(int value);
    int GetUnit() const { return m_nRate / 100; }
    // record: word 2 minimum, word 3 rate; FALSE (nothing kept) for a rate below 1.
    BOOL TakeRecord(const DWORD* record);
    // FALSE for a rate below 1.
    BOOL TakeRate(int rate);
    // Balance and minimum labels, the link's text, the starting amount and its equivalent.
    void Init(CWnd* dialog, CHyperLinkStatic& link);
    // The equivalent label for the amount's text; FALSE (label kept) when the text is empty.
    BOOL UpdateEquivalent(CWnd* dialog);
    // Checks the typed amount, shows what the checks say and sends message 572; TRUE when the
    // request went out.
    BOOL Exchange(CWnd* dialog);
    BOOL HasRecord() const { return m_pRecord != NULL; }
    static int LocalBalance();

    DWORD m_nAmount;
    int m_nRate;
    int m_nMinimum;
    const DWORD* m_pRecord;
};

class CDlgExchange : public CPictureDialog
{
public:
    explicit CDlgExchange(CWnd* parent = NULL);
    // record: word 2 minimum, word 3 rate. A rate of 0 gives IDCANCEL at once.
    INT_PTR DoModalWithRecord(const DWORD* record);
    // A rate below 1 gives IDCANCEL at once.
    INT_PTR DoModalWithRate(int rate);
    void SetRate(int rate) { m_form.SetRate(rate); }
    void SetMinimum(int value) { m_form.SetMinimum(value); }
    int GetUnit() const { return m_form.GetUnit(); }
    BOOL OnInitDialog() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CExchangeForm m_form;
    CHyperLinkStatic m_link;
};

class CSkinDlgExchange : public CSkinDialog
{
public:
    explicit CSkinDlgExchange(CWnd* parent = NULL);
    ~CSkinDlgExchange() override;
    INT_PTR DoModalWithRecord(const DWORD* record);
    INT_PTR DoModalWithRate(int rate);
    void SetRate(int rate) { m_form.SetRate(rate); }
    void SetMinimum(int value) { m_form.SetMinimum(value); }
    int GetUnit() const { return m_form.GetUnit(); }
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
    DECLARE_MESSAGE_MAP()

private:
    CExchangeForm m_form;
    CHyperLinkStatic m_link;
    CCoolButton m_ok;
    CCoolButton m_cancel;
    COLORREF m_crEdit;
    HBRUSH m_hEditBrush;
};
