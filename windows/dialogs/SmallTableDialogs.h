// The table-information box (template 124): shown on server message 0x241 with the table's
// values, acknowledged with message 578 when its button is pressed.
#pragma once

#include "windows/dialogs/PictureDialog.h"
#include "windows/skin/HyperLinkStatic.h"

const UINT TABLEINFO_OK = 189;
const DWORD MSG_TABLE_INFO = 0x241;
const DWORD MSG_TABLE_INFO_ACK = 578;
// Bytes of the table-information body that the box reads.
const DWORD TABLE_INFO_BODY_MIN = 24;

// The values the box shows, read from the message body; FALSE (logged) when the body is too
// short to hold them.
struct TableInfoValues
{
    int seatsLeft;      // (u16 at 22 ? u16 at 16 : u16 at 18) - u16 at 20
    DWORD minimumCarry; // u16 at 22 ? u32 at 8 : u32 at 12
    int limitFans;      // u16 at 16
    DWORD limitScore;   // u32 at 8
};
BOOL ReadTableInfo(const BYTE* body, DWORD length, TableInfoValues* values);

class CDlgTableInfo : public CPictureDialog
{
public:
    explicit CDlgTableInfo(CWnd* parent = NULL);
    // Shows the box for the message body; -1 without showing when the body does not fit.
    INT_PTR ShowModal(const BYTE* body, DWORD length);
    BOOL OnInitDialog() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    TableInfoValues m_values;
    CHyperLinkStatic m_link;
};
