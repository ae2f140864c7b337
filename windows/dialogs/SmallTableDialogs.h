// The small picture dialogs of the table: the about box (template 149, modal from the system
// menu), the option pop-up (template 121, modeless beside the player's controls) and the
// table-information box (template 124): shown on server message 0x241 with the table's values,
// acknowledged with message 578 when its button is pressed. GUI thread. None of them maps
// WM_USER+301.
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

const UINT ABOUT_OK = 203;
const UINT ABOUT_CLOSE = 204;

// The product line of the about box for a file version (most and least significant words):
// "<name> a.b Beta:c+1 Build:d", each number taken as 8 bits.
void FormatAboutVersion(DWORD versionMS, DWORD versionLS, char* out, size_t size);

class CDlgAbout : public CPictureDialog
{
public:
    explicit CDlgAbout(CWnd* parent = NULL);
    ~CDlgAbout() override;
    BOOL OnInitDialog() override;
    // The four lines drawn, in order (platform, product and version, maker, date).
    const CString& GetLine(int i) const { return m_lines[i < 0 ? 0 : i > 3 ? 3 : i]; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void DrawLines();

    HFONT m_hFont;
    HFONT m_hBoldFont;
    CString m_lines[4];
};

class CDlgOptionPopup : public CPictureDialog
{
public:
    explicit CDlgOptionPopup(CWnd* parent = NULL);
    BOOL OnInitDialog() override;
    // NULL hides the pop-up. Otherwise it is placed beside the ready button, both boxes are
    // cleared (item 1004 checked and locked while the local player is ready) and it is shown
    // without taking the focus; withLabel gives item 1004 the label of string 13289.
    void Popup(LPCSTR text, BOOL withLabel);
    // Beside the ready button where the table's layout has it now (the table follows a
    // maximise or a restore with it).
    void Place();
    // record: the ready reply as 32-bit words from its header; word 5 takes item 1004's
    // check, word 6 item 1003's.
    void GetOptions(DWORD* record);
    // Offset of the pop-up from the ready button's top-left corner.
    static const int OFFSET_X = 11;
    static const int OFFSET_Y = 83;
};
