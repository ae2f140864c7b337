// CDlgExchange (template 135): the player exchanges an amount of his balance for the table's
// game. The typed amount is checked against the minimum, the unit (rate / 100) and the
// balance; the request, message 572 with the amount (bit 31 when opened with an exchange
// record), goes through the frame's send path. Modal, GUI thread.
#pragma once

#include "windows/dialogs/PictureDialog.h"
#include "windows/skin/HyperLinkStatic.h"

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
// unit: rate / 100, at least 1 (a rate under 100 would otherwise divide by zero).
ExchangeCheck CheckExchange(long long amount, int minimum, int unit, int balance);

class CDlgExchange : public CPictureDialog
{
public:
    explicit CDlgExchange(CWnd* parent = NULL);
    // record: word 2 minimum, word 3 rate. A rate of 0 gives IDCANCEL at once.
    INT_PTR DoModalWithRecord(const DWORD* record);
    // A rate below 1 gives IDCANCEL at once.
    INT_PTR DoModalWithRate(int rate);
    void SetRate(int rate);
    void SetMinimum(int value);
    int GetUnit() const { return m_nRate / 100 > 0 ? m_nRate / 100 : 1; }
    BOOL OnInitDialog() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void UpdateEquivalent();
    void Exchange();
    static int LocalBalance();

    DWORD m_nAmount;
    int m_nRate;
    int m_nMinimum;
    const DWORD* m_pRecord;
    CHyperLinkStatic m_link;
};
