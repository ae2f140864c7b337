/*
 * Runs three skinned dialogs: a box of table values decoded from a server message, an about box
 * whose text is drawn into its own picture, and a pop-up with two check boxes. Each OnInitDialog
 * calls the base class first, then fetches its picture from the current theme, and ends through
 * FailCreation when MakePicture reports a result the dialog cannot live with. The table box goes
 * through ReadTableInfo, DoModal and OnInitDialog in that order, and its button sends the
 * acknowledgement. The pop-up keeps its window, and Popup, Place and GetOptions work on it between
 * showings.
 */
#include "windows/dialogs/SmallTableDialogs.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "core/text/Log.h"
#include "net/MessageHeader.h"
#include "res/resource.h"
#include "table/FrameServices.h"
#include "table/GameTheme.h"
#include "table/TableGame.h"

namespace
{
// Low byte first: the bytes 34 12 give 0x1234. Reading byte by byte works at any alignment.
WORD U16(const BYTE* p)
{
    return (WORD)(p[0] | (p[1] << 8));
}
DWORD U32(const BYTE* p)
{
    // The casts come before the shifts, so a top byte of 0x80 or more is not shifted into the sign
    // bit of an int.
    return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}

} // namespace

BOOL ReadTableInfo(const BYTE* body, DWORD length, TableInfoValues* values)
{
    // The last read below is the word at 22, which ends at byte 24, so a body of exactly 24 bytes
    // is accepted.
    if (!body || length < TABLE_INFO_BODY_MIN)
    {
        // A NULL body is logged as 0 bytes, whatever length was passed.
        g_Log.Log("【CDlgTableInfo::ShowModal】table information of %u bytes dropped (needs %u)",
                  body ? length : 0, TABLE_INFO_BODY_MIN);
        return FALSE;
    }
    // This one word picks the source of both the seat total and the minimum carry.
    BOOL alternate = U16(body + 22) != 0;
    // With 8 at offset 16, 4 at 18 and 1 at 20, a zero flag gives 4 - 1 = 3 and any other flag
    // gives 8 - 1 = 7. The subtraction is done in int, so it goes negative instead of wrapping
    // when the word at 20 is the larger.
    values->seatsLeft = (int)(alternate ? U16(body + 16) : U16(body + 18)) - (int)U16(body + 20);
    values->minimumCarry = alternate ? U32(body + 8) : U32(body + 12);
    // The two limits are read whatever the flag says. With the flag set, they come from the same
    // bytes as the seat total and the minimum carry.
    values->limitFans = U16(body + 16);
    values->limitScore = U32(body + 8);
    return TRUE;
}

CDlgTableInfo::CDlgTableInfo(CWnd* parent) : CPictureDialog(IDD_TABLE_INFO, parent)
{
    // OnInitDialog reads these values, so they are defined even if the box is opened without
    // ShowModal.
    memset(&m_values, 0, sizeof(m_values));
}

INT_PTR CDlgTableInfo::ShowModal(const BYTE* body, DWORD length)
{
    // The values must be in place before DoModal, because OnInitDialog formats them while DoModal
    // is running.
    if (!ReadTableInfo(body, length, &m_values))
        return -1;
    return DoModal();
}

BOOL CDlgTableInfo::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Without its picture the box would have no button 189 to acknowledge with.
    CGameTheme* theme = FrameTheme();
    if (!theme || MakePicture(theme->m_sMessageDlgBmpInfo.hbmpWnd[0], 20, TRUE) <= 0)
        return FailCreation();
    AddButton(TABLEINFO_OK, theme->m_sMessageDlgBmpInfo.hbmpBtn[2], 248, 80);
    IFrameServices* services = GetFrameServices();
    ITableGame* game = services ? services->GetTableGame() : NULL;
    // The formats take 32-bit words (%d signed, %u the unsigned carry and score).
    char text[256];
    CString format;
    struct Line
    {
        // long long holds an int as well as a full DWORD, so the braces below need no narrowing
        // conversion.
        UINT item, string;
        long long a, b;
    } lines[] = {
        {IDC_LABEL_1015, IDS_TABLEINFO_STAKE, game ? game->GetRuleWord(0) : 0, 0},
        {IDC_LABEL_1016, IDS_TABLEINFO_SEATS, m_values.seatsLeft, 0},
        {IDC_LABEL_1017, IDS_TABLEINFO_MIN_CARRY, m_values.minimumCarry, 0},
        {IDC_LABEL_1019, IDS_TABLEINFO_LIMITS, m_values.limitFans, m_values.limitScore}};
    for (const Line& line : lines)
    {
        // A string that cannot be loaded costs only its own line; that item keeps the template's
        // text.
        if (!format.LoadString(line.string))
            continue;
        // Both numbers go to each format, and one with a single placeholder ignores the second. A
        // carry of 3000000000 is negative as an int, but its 32 bits print correctly through %u.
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
        // The acknowledgement goes out before the box closes. Without frame services the box still
        // closes, only unacknowledged, and other commands go to the base class without sending it
        // from here.
        MessageHeader ack = {MSG_TABLE_INFO_ACK, 0, 0};
        if (IFrameServices* services = GetFrameServices())
            services->SendToServer(&ack);
        OnOK();
        return TRUE;
    }
    return CPictureDialog::OnCommand(wParam, lParam);
}

// ---- about box ----------------------------------------------------------------------------

namespace
{
// String 13289 of the resource module: the label of item 1004 in ready mode.
const UINT IDS_OPTION_READY_LABEL = 13289;
const char kPlatformName[] = "PEXA 游戏平台";
const char kProductName[] = "霁岭麻将";
const char kCompanyName[] = "霁岭游戏";

// The file version of the running program; FALSE without a version record.
BOOL ProgramFileVersion(DWORD* ms, DWORD* ls)
{
    // The outputs are written only after each step has succeeded, so the caller's defaults survive
    // a failure.
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, sizeof(path));
    // GetModuleFileNameA returns the buffer size when the path was cut, so such a result is
    // refused as well as 0.
    if (n == 0 || n >= sizeof(path))
        return FALSE;
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    // Size 0 means that there is no version resource; the upper bound keeps the allocation below
    // within 1 MB.
    if (size == 0 || size > 1024 * 1024)
        return FALSE;
    std::vector<BYTE> block(size);
    // VerQueryValueA points this into block, so the words must be copied out before block is
    // destroyed.
    VS_FIXEDFILEINFO* info = NULL;
    UINT length = 0;
    if (!GetFileVersionInfoA(path, 0, size, block.data()) ||
        !VerQueryValueA(block.data(), "\\", (void**)&info, &length) || !info ||
        length < sizeof(VS_FIXEDFILEINFO))
        return FALSE;
    *ms = info->dwFileVersionMS;
    *ls = info->dwFileVersionLS;
    return TRUE;
}

// The year and month of the program file's last change; FALSE when it cannot be read.
BOOL ProgramFileMonth(int* year, int* month)
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, sizeof(path));
    WIN32_FILE_ATTRIBUTE_DATA data;
    // The month is taken in local time: a file written on 31 January at 20:00 UTC counts as
    // February at UTC+8.
    FILETIME local;
    SYSTEMTIME when;
    if (n == 0 || n >= sizeof(path) || !GetFileAttributesExA(path, GetFileExInfoStandard, &data) ||
        !FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) ||
        !FileTimeToSystemTime(&local, &when))
        return FALSE;
    *year = when.wYear;
    *month = when.wMonth;
    return TRUE;
}
} // namespace

// The words 0x00010002 and 0x00030004 give "1.2 Beta:4 Build:4". Only the low 8 bits of each
// number are kept, so a build of 300 shows as 44.
void FormatAboutVersion(DWORD ms, DWORD ls, char* out, size_t size)
{
    snprintf(out, size, "%s %d.%d Beta:%d Build:%d", kProductName, (int)(HIWORD(ms) & 0xFF),
             (int)(LOWORD(ms) & 0xFF), (int)(HIWORD(ls) & 0xFF) + 1, (int)(LOWORD(ls) & 0xFF));
}

CDlgAbout::CDlgAbout(CWnd* parent) : CPictureDialog(IDD_ABOUT, parent)
{
    // A negative height asks for 12 pixels of character height, not of cell height. Both fonts
    // belong to this object until its destructor.
    m_hFont = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
    m_hBoldFont = CreateFontA(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
}

CDlgAbout::~CDlgAbout()
{
    // The window goes first, while the fonts exist and messages sent during its destruction still
    // reach this class's overrides.
    if (m_hWnd)
        DestroyWindow();
    if (m_hFont)
        DeleteObject(m_hFont);
    if (m_hBoldFont)
        DeleteObject(m_hBoldFont);
}

BOOL CDlgAbout::OnInitDialog()
{
    CDialog::OnInitDialog();
    CGameTheme* theme = FrameTheme();
    if (!theme || MakePicture(theme->m_sAboutDlgBmpInfo.hbmpWnd, 20, TRUE) <= 0)
        return FailCreation();
    AddButton(ABOUT_OK, theme->m_sAboutDlgBmpInfo.hbmpBtn[0], 295, 73);
    AddButton(ABOUT_CLOSE, theme->m_sAboutDlgBmpInfo.hbmpBtn[1], 353, 6);
    char text[128];
    m_lines[0] = kPlatformName;
    DWORD ms = 0, ls = 0;
    // The result is not needed: on failure both words stay 0 and the line reads "0.0 Beta:1
    // Build:0".
    ProgramFileVersion(&ms, &ls);
    FormatAboutVersion(ms, ls, text, sizeof(text));
    m_lines[1] = text;
    m_lines[2] = kCompanyName;
    int year = 0, month = 0;
    if (ProgramFileMonth(&year, &month))
        snprintf(text, sizeof(text), "版权所有 (C) %d年%d月 %s", year, month, kCompanyName);
    else
        snprintf(text, sizeof(text), "版权所有 (C) %s", kCompanyName);
    m_lines[3] = text;
    // Must follow MakePicture, because the text is drawn into the memory picture and not onto the
    // window.
    DrawLines();
    CenterWindow();
    NotifyObserver();
    return TRUE;
}

void CDlgAbout::DrawLines()
{
    if (!m_image.dc)
        return;
    static const RECT kLines[4] = {
        {106, 51, 295, 67}, {106, 68, 295, 84}, {106, 87, 295, 105}, {106, 106, 295, 124}};
    SetBkMode(m_image.dc, TRANSPARENT);
    SetTextColor(m_image.dc, RGB(255, 255, 255));
    // This first selection is made to get hold of the DC's own font. It is put back at the end, so
    // no font of this object is still selected when the destructor deletes it.
    HGDIOBJ old = SelectObject(m_image.dc, m_hBoldFont);
    for (int i = 0; i < 4; ++i)
    {
        SelectObject(m_image.dc, i == 0 ? m_hBoldFont : m_hFont);
        // DrawTextA takes a writable rectangle, so it gets a copy of the constant one. DT_VCENTER
        // works only together with DT_SINGLELINE, and a line that is too wide ends in dots.
        RECT r = kLines[i];
        DrawTextA(m_image.dc, m_lines[i], -1, &r,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    SelectObject(m_image.dc, old);
}

BOOL CDlgAbout::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The two buttons differ in the result of DoModal: IDOK for the first, IDCANCEL for the
    // second.
    switch (LOWORD(wParam))
    {
    case ABOUT_OK: OnOK(); return TRUE;
    case ABOUT_CLOSE: OnCancel(); return TRUE;
    }
    return CPictureDialog::OnCommand(wParam, lParam);
}

// ---- option pop-up ------------------------------------------------------------------------

CDlgOptionPopup::CDlgOptionPopup(CWnd* parent) : CPictureDialog(IDD_OPTION_POPUP, parent)
{
}

BOOL CDlgOptionPopup::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The theme's picture, cut to its rounded shape (a theme without one leaves the plain
    // dialog, whose check boxes work as they are).
    CGameTheme* theme = FrameTheme();
    if (theme && MakePicture(theme->m_hOptionPopup, 20, FALSE) < 0)
        return FailCreation();
    NotifyObserver();
    return TRUE;
}

// Only whether text is NULL matters; its characters are not used.
void CDlgOptionPopup::Popup(LPCSTR text, BOOL withLabel)
{
    if (!m_hWnd)
        return;
    if (!text)
    {
        ShowWindow(SW_HIDE);
        return;
    }
    IFrameServices* services = GetFrameServices();
    HWND main = services ? services->GetMainWindow() : NULL;
    // The main window is restored before Place runs, since a minimised window has no useful screen
    // position to convert from. It is not activated.
    if (main && ::IsIconic(main))
        ::ShowWindow(main, SW_SHOWNOACTIVATE);
    // With withLabel FALSE, the item keeps whatever label it had, including one from an earlier
    // call.
    if (withLabel)
    {
        CString label;
        if (label.LoadString(IDS_OPTION_READY_LABEL))
            SetDlgItemText(IDC_OPTION_READY, label);
    }
    Place();
    CGameTheme* theme = FrameTheme();
    // The window outlives each showing, so the last choices must be cleared here.
    CheckDlgButton(IDC_OPTION_AUTO, BST_UNCHECKED);
    CheckDlgButton(IDC_OPTION_READY, BST_UNCHECKED);
    ITableGame* game = services ? services->GetTableGame() : NULL;
    // The mask keeps the chair index within 0 to 3.
    BOOL ready = game && game->GetChairRuleWord(game->GetLocalChair() & 3) != 0;
    if (ready)
        CheckDlgButton(IDC_OPTION_READY, BST_CHECKED);
    // Called in both cases, so a box locked at an earlier showing is released again.
    if (CWnd* item = GetDlgItem(IDC_OPTION_READY))
        item->EnableWindow(!ready);
    ShowWindow(SW_SHOWNA);
    // The picture of the felt on the table now: a felt change since the last pop-up brings
    // another picture and shape.
    if (theme)
        MakePicture(theme->m_hOptionPopup, 20, FALSE, TRUE);
    ::RedrawWindow(m_hWnd, NULL, NULL,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// With the ready button at 500,400 in the main window, the pop-up goes to 489,317 there, which is
// then converted to screen coordinates. Without a window, theme or main window it stays where it
// is.
void CDlgOptionPopup::Place()
{
    IFrameServices* services = GetFrameServices();
    HWND main = services ? services->GetMainWindow() : NULL;
    CGameTheme* theme = FrameTheme();
    if (!m_hWnd || !theme || !main)
        return;
    // The ready button (skin button 3) is the pop-up's anchor.
    POINT at = {theme->m_rcMainButton[3].left - OFFSET_X, theme->m_rcMainButton[3].top - OFFSET_Y};
    ::ClientToScreen(main, &at);
    SetWindowPos(NULL, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The record must hold at least seven words; words 0 to 4 are left alone. Without a window both
// options read 0.
void CDlgOptionPopup::GetOptions(DWORD* record)
{
    if (!record)
        return;
    record[5] = m_hWnd && IsDlgButtonChecked(IDC_OPTION_READY) == BST_CHECKED ? 1 : 0;
    record[6] = m_hWnd && IsDlgButtonChecked(IDC_OPTION_AUTO) == BST_CHECKED ? 1 : 0;
}
