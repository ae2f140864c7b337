/*
 * Drives an ActiveX chat control through MFC's dispatch helpers. Each wrapper sends one fixed
 * dispatch or property number and does nothing without a control, in which case those with a
 * result return FALSE or 0. The control's user list is a list view reached by plain window
 * messages: DestroyWindow copies its rows to m_keptRows before the control goes, and
 * RestoreUserRows feeds them to the control created afterwards. So Create has to come between the
 * two.
 */
#include "windows/VODuvaRa.h"

#include <commctrl.h>
#include <stdlib.h>

#include <algorithm>

#include "core/text/Log.h"
#include "windows/PlatformShare.h"

// {4DCD7169-457A-44B4-9C50-695901EC2D12}
const CLSID CLSID_ChatControl = {
    0x4dcd7169, 0x457a, 0x44b4, {0x9c, 0x50, 0x69, 0x59, 0x01, 0xec, 0x2d, 0x12}};

// MFC creates such objects through the constructor without arguments, which must therefore stay.
IMPLEMENT_DYNCREATE(CVODuvaRa, CWnd)

namespace
{
const char kGate87[] = "2.7.0.13";
// What is kept of a user list: a table's users and their columns, each text bounded.
const int kMaxKeptRows = 64;
const int kMaxKeptColumns = 8;
// Counts the closing zero, so at most 127 bytes of a cell are kept.
const int kMaxCellText = 128;
// The user list's column that holds a user's number.
const int kNumberColumn = 3;
} // namespace

CVODuvaRa::CVODuvaRa()
{
    // Read once here, because Method87 compares this version with kGate87 before it calls.
    m_version.LoadShared("VODuvaRa.dll", GetPlatformKey());
}

// The class name and the create context are ignored: the CLSID alone decides what is created.
BOOL CVODuvaRa::Create(LPCTSTR, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, UINT nID, CCreateContext*)
{
    if (CreateControl(CLSID_ChatControl, lpszWindowName, dwStyle, rect, pParentWnd, nID))
        return TRUE;
    g_Log.Log("【CVODuvaRa::Create】CreateControl failed: no chat");
    return FALSE;
}

void CVODuvaRa::SetProperty18(LPCSTR host)
{
    if (HasControl())
        SetProperty(18, VT_BSTR, host);
}

void CVODuvaRa::SetProperty19(short port)
{
    // A short travels through a variable argument list as an int, and VT_I2 tells MFC to narrow it
    // again. Ports above 32767 arrive as negative shorts with the same 16 bits: 40000 is -25536.
    if (HasControl())
        SetProperty(19, VT_I2, static_cast<int>(port));
}

BOOL CVODuvaRa::Method35()
{
    // The preset FALSE is the answer when there is no control. InvokeHelper throws an MFC
    // exception when the call fails, and the wrappers here let it pass to the caller.
    BOOL result = FALSE;
    if (HasControl())
        InvokeHelper(35, DISPATCH_METHOD, VT_BOOL, &result, NULL);
    return result;
}

void CVODuvaRa::Method41()
{
    if (HasControl())
        InvokeHelper(41, DISPATCH_METHOD, VT_EMPTY, NULL, NULL);
}

// The control hands out the list's window handle as a long; callers widen it through LONG_PTR to
// get an HWND back. 0 means no control.
long CVODuvaRa::GetListWnd()
{
    long result = 0;
    if (HasControl())
        InvokeHelper(44, DISPATCH_METHOD, VT_I4, &result, NULL);
    return result;
}

BOOL CVODuvaRa::Method47(long a, long b, LPCSTR c, LPCSTR d, LPCSTR e, long f, long g)
{
    // One entry per argument, in order. MFC reads the variable arguments by this table, so a
    // changed signature needs a matching change here or the values are misread.
    static const BYTE params[] = VTS_I4 VTS_I4 VTS_BSTR VTS_BSTR VTS_BSTR VTS_I4 VTS_I4;
    BOOL result = FALSE;
    if (HasControl())
        InvokeHelper(47, DISPATCH_METHOD, VT_BOOL, &result, params, a, b, c, d, e, f, g);
    return result;
}

BOOL CVODuvaRa::Method49(long a, long b)
{
    static const BYTE params[] = VTS_I4 VTS_I4;
    BOOL result = FALSE;
    if (HasControl())
        InvokeHelper(49, DISPATCH_METHOD, VT_BOOL, &result, params, a, b);
    return result;
}

BOOL CVODuvaRa::Method50(short value)
{
    static const BYTE params[] = VTS_I2;
    BOOL result = FALSE;
    if (HasControl())
        InvokeHelper(50, DISPATCH_METHOD, VT_BOOL, &result, params, static_cast<int>(value));
    return result;
}

void CVODuvaRa::AddText(long kind, LPCSTR text)
{
    static const BYTE params[] = VTS_I4 VTS_BSTR;
    if (HasControl())
        InvokeHelper(52, DISPATCH_METHOD, VT_EMPTY, NULL, params, kind, text);
}

void CVODuvaRa::Method54()
{
    if (HasControl())
        InvokeHelper(54, DISPATCH_METHOD, VT_EMPTY, NULL, NULL);
}

BOOL CVODuvaRa::Method56()
{
    BOOL result = FALSE;
    if (HasControl())
        InvokeHelper(56, DISPATCH_METHOD, VT_BOOL, &result, NULL);
    return result;
}

void CVODuvaRa::Method57(BOOL value)
{
    static const BYTE params[] = VTS_BOOL;
    if (HasControl())
        InvokeHelper(57, DISPATCH_METHOD, VT_EMPTY, NULL, params, value);
}

long CVODuvaRa::Method64(LPCSTR name, long number)
{
    static const BYTE params[] = VTS_BSTR VTS_I4;
    long result = 0;
    if (HasControl())
        InvokeHelper(64, DISPATCH_METHOD, VT_I4, &result, params, name, number);
    return result;
}

long CVODuvaRa::Method66(LPCSTR name, long number)
{
    static const BYTE params[] = VTS_BSTR VTS_I4;
    long result = 0;
    if (HasControl())
        InvokeHelper(66, DISPATCH_METHOD, VT_I4, &result, params, name, number);
    return result;
}

void CVODuvaRa::Method70(BOOL value)
{
    static const BYTE params[] = VTS_BOOL;
    if (HasControl())
        InvokeHelper(70, DISPATCH_METHOD, VT_EMPTY, NULL, params, value);
}

void CVODuvaRa::Method75(LPCSTR text)
{
    static const BYTE params[] = VTS_BSTR;
    if (HasControl())
        InvokeHelper(75, DISPATCH_METHOD, VT_EMPTY, NULL, params, text);
}

void CVODuvaRa::SetNotifyWindow(long window, long sentMessage, long receivedMessage)
{
    static const BYTE params[] = VTS_I4 VTS_I4 VTS_I4;
    if (HasControl())
        InvokeHelper(76, DISPATCH_METHOD, VT_EMPTY, NULL, params, window, sentMessage,
                     receivedMessage);
}

void CVODuvaRa::Method77(long* text)
{
    // The long is passed by address, so the control can write to it; it must stay valid during the
    // call.
    static const BYTE params[] = VTS_PI4;
    if (HasControl())
        InvokeHelper(77, DISPATCH_METHOD, VT_EMPTY, NULL, params, text);
}

void CVODuvaRa::Method87(BOOL value)
{
    static const BYTE params[] = VTS_BOOL;
    // With a control that does not pass the version test the call is silently left out.
    if (HasControl() && m_version.IsAtLeast(kGate87))
        InvokeHelper(87, DISPATCH_METHOD, VT_EMPTY, NULL, params, value);
}

BOOL CVODuvaRa::DestroyWindow()
{
    // Must come before the base call, which destroys the control and the list with it.
    KeepUserRows();
    return CWnd::DestroyWindow();
}

// Copies the visible texts of the user list. Without a list window it returns early and leaves the
// rows kept earlier untouched. The text messages carry plain pointers, so the list has to live in
// this process.
void CVODuvaRa::KeepUserRows()
{
    HWND list = (HWND)(LONG_PTR)GetListWnd();
    if (!::IsWindow(list))
        return;
    const HWND header = (HWND)::SendMessageA(list, LVM_GETHEADER, 0, 0);
    int columns = header ? (int)::SendMessageA(header, HDM_GETITEMCOUNT, 0, 0) : 1;
    // A list without a header counts as one column. The result is held between 1 and 8, so 12
    // columns become 8 and 0 becomes 1, and cells[0] below always exists.
    columns = std::max(1, std::min(columns, kMaxKeptColumns));
    const int rows = std::min((int)::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), kMaxKeptRows);
    std::vector<std::vector<std::string>> kept;
    for (int row = 0; row < rows; ++row)
    {
        std::vector<std::string> cells;
        for (int column = 0; column < columns; ++column)
        {
            // Starts empty, so a message that fills nothing in yields an empty cell rather than
            // leftovers.
            char text[kMaxCellText] = "";
            LVITEMA item = {};
            item.iSubItem = column;
            item.pszText = text;
            item.cchTextMax = sizeof(text);
            ::SendMessageA(list, LVM_GETITEMTEXTA, (WPARAM)row, (LPARAM)&item);
            text[sizeof(text) - 1] = 0;
            cells.push_back(text);
        }
        // The first column is the name RestoreUserRows adds and searches by, so a row without it
        // could not be restored.
        if (!cells[0].empty())
            kept.push_back(cells);
    }
    // Replaces the earlier rows even when the list was empty, so old users do not come back.
    m_keptRows.swap(kept);
}

// Puts the kept users into the current control. The rows are not cleared afterwards, so another
// call adds them again.
void CVODuvaRa::RestoreUserRows()
{
    if (m_keptRows.empty())
        return;
    HWND list = (HWND)(LONG_PTR)GetListWnd();
    for (const std::vector<std::string>& cells : m_keptRows)
    {
        // The control makes the user's entry; the other columns get their texts back.
        const long number =
            cells.size() > (size_t)kNumberColumn ? atol(cells[kNumberColumn].c_str()) : 0;
        // Runs even if there is no list window; then only the other columns' texts are skipped. A
        // row with three cells or fewer, or a text that is no number, gives number 0.
        Method64(cells[0].c_str(), number);
        if (!::IsWindow(list))
            continue;
        LVFINDINFOA find = {};
        find.flags = LVFI_STRING;
        find.psz = cells[0].c_str();
        // Starting at -1 searches from the first row. The row is looked up because the control
        // decides where the new entry goes.
        const int row = (int)::SendMessageA(list, LVM_FINDITEMA, (WPARAM)-1, (LPARAM)&find);
        if (row < 0)
            continue;
        // Column 0 is left alone, being the name just searched for.
        for (size_t column = 1; column < cells.size(); ++column)
        {
            LVITEMA item = {};
            item.iSubItem = (int)column;
            // LVITEMA wants a writable pointer, but setting a text only reads it.
            item.pszText = const_cast<char*>(cells[column].c_str());
            ::SendMessageA(list, LVM_SETITEMTEXTA, (WPARAM)row, (LPARAM)&item);
        }
    }
    g_Log.Log("【CVODuvaRa::RestoreUserRows】the user list's %d rows kept", (int)m_keptRows.size());
}
