/*
 * Implements a combo box whose drop-down is a column list control instead of a plain list box. The
 * combo owns a pop-up, the pop-up owns the list, and the item methods of the combo pass straight
 * through to that list, failing softly while it does not exist. There is no separate selection
 * index: the list's focus row is the current selection, and the field text is copied from it.
 * Notifications from the list reach the pop-up, which forwards them to the combo; there they
 * update the field, raise CBN_SELCHANGE, or close the drop-down as accepted or cancelled. The
 * pop-up has to be created, with its column, before items can be added.
 */
#include "ODComboList.h"

#include <string.h>

#include <string>

#include "ODCtrl.h"
#include "ODWndHelpers.h"
#include "SBContainerWnd.h"
#include "list/ODListCtrl.h"

namespace
{
const char kComboListSection[] = "ODComboBox";
const char kComboListClassName[] = "ODComboList";
// The pop-up's list: one selected row at most, kept selected without the focus.
const DWORD kListStyle = ODLVS_SINGLESEL | ODLVS_SHOWSELALWAYS;
} // namespace

// These three values are shared by all combos of this class. The constructor copies ColorBk into
// m_crBk, so after LoadTheme changes the statics a live combo still needs ApplyTheme to take them
// up.
COLORREF CODComboList::ColorBk = ::GetSysColor(COLOR_WINDOW);
int CODComboList::ImageDropBtnIn = 0;
int CODComboList::ImageDropBtnOut = 0;

// ---------------------------------------------------------------------------------------------
// The pop-up

IMPLEMENT_DYNCREATE(CODComboLC, CODComboLB)

BEGIN_MESSAGE_MAP(CODComboLC, CODComboLB)
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CODComboLC::CODComboLC() : m_pListCtrl(NULL)
{
}

CODComboLC::~CODComboLC()
{
    // The window goes before the list object: destroying the pop-up destroys the list's child
    // window too, so the CODListCtrl is no longer attached to a live window when it is deleted.
    if (m_hWnd)
        DestroyWindow();
    delete m_pListCtrl;
}

BOOL CODComboLC::CreateChild(const RECT& inner)
{
    // One list per pop-up: a second call fails and leaves the first list in place. If Create fails
    // below, the object stays in m_pListCtrl and the destructor frees it.
    if (m_pListCtrl)
        return FALSE;
    m_pListCtrl = new CODListCtrl();
    if (!m_pListCtrl->Create(WS_CHILD | WS_VISIBLE | kListStyle, inner, m_pContainer, 0))
        return FALSE;
    m_pContainer->SetChild(m_pListCtrl);
    return TRUE;
}

// Tells whether a window that takes the focus is one of the container's own bars, so that
// scrolling with the mouse does not count as leaving the drop-down. A null handle is refused
// first; otherwise it would match a bar that has no window yet.
BOOL CODComboLC::IsScrollBar(HWND hWnd) const
{
    if (!m_pContainer || !hWnd)
        return FALSE;
    for (int which : {SB_HORZ, SB_VERT})
    {
        CWnd* bar = m_pContainer->GetScrollBar(which);
        if (bar && bar->GetSafeHwnd() == hWnd)
            return TRUE;
    }
    return FALSE;
}

void CODComboLC::OnKillFocus(CWnd* pNewWnd)
{
    HWND to = pNewWnd ? pNewWnd->GetSafeHwnd() : NULL;
    if (IsScrollBar(to))
        return;
    // Focus moving from the pop-up to its own list is still inside the drop-down, so nothing is
    // closed.
    if (m_pListCtrl && to && to == m_pListCtrl->GetSafeHwnd())
    {
        m_pListCtrl->SetFocus();
        return;
    }
    Default();
    // Focus has gone elsewhere: the pop-up hides and the combo is told of a cancelled close.
    if (m_pOwnerCombo)
    {
        ShowWindow(SW_HIDE);
        m_pOwnerCombo->SetDropped(FALSE, TRUE);
    }
}

BOOL CODComboLC::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    CODNcMgrWnd::OnNotify(wParam, lParam, pResult);
    // The base result is overwritten by the answer of the combo, whose OnNotify does the real
    // work. With no owner combo or no list, the pop-up's parent is asked instead.
    HWND target = m_pOwnerCombo && m_pListCtrl ? m_pOwnerCombo->GetSafeHwnd() : ::GetParent(m_hWnd);
    *pResult = target ? ::SendMessageA(target, WM_NOTIFY, wParam, lParam) : 0;
    return TRUE;
}

BOOL CODComboLC::PreTranslateMessage(MSG* pMsg)
{
    // MFC offers a key message to the parents of the target window as well, so keys meant for the
    // list pass through here. Enter and Escape are not swallowed: the message continues to the
    // usual handling after the drop-down has closed.
    if (pMsg->message == WM_KEYDOWN && m_pOwnerCombo)
    {
        if (pMsg->wParam == VK_RETURN)
        {
            // The owner ignores this command; it only names the list.
            if (m_pListCtrl)
                m_pOwnerCombo->SendMessage(WM_COMMAND,
                                           MAKEWPARAM(m_pListCtrl->GetDlgCtrlID() & 0xFFFF, 0xF7FC),
                                           reinterpret_cast<LPARAM>(m_pListCtrl->GetSafeHwnd()));
            // The accepted close comes before the hide, because hiding can move the focus, and a
            // focus loss is reported by OnKillFocus as a cancelled close.
            m_pOwnerCombo->SetDropped(FALSE, FALSE);
            ShowWindow(SW_HIDE);
        }
        else if (pMsg->wParam == VK_ESCAPE)
        {
            ShowWindow(SW_HIDE);
            m_pOwnerCombo->SetDropped(FALSE, TRUE);
        }
    }
    return CWnd::PreTranslateMessage(pMsg);
}

// ---------------------------------------------------------------------------------------------
// The combo

IMPLEMENT_DYNAMIC(CODComboList, CODComboBox)

BEGIN_MESSAGE_MAP(CODComboList, CODComboBox)
ON_MESSAGE(CB_GETCURSEL, OnCbGetCurSel)
ON_MESSAGE(CB_SETCURSEL, OnCbSetCurSel)
END_MESSAGE_MAP()

CODComboList::CODComboList() : m_strColumn("Column0"), m_hListFont(NULL)
{
    // The window class must exist before Create or CreateFromDlgItem calls CreateEx with its name.
    ODRegisterWindowClass(kComboListClassName, CS_HREDRAW | CS_VREDRAW,
                          "CODComboList::CODComboList");
    m_dropList.SetOwnerCombo(this);
    m_crBk = ColorBk;
}

CODComboList::~CODComboList()
{
    // The pop-up is owned by the combo's parent, not by the combo, so destroying the combo window
    // would not take it along. The font is deleted last, once the list that may be using it has
    // gone.
    if (m_dropList.GetSafeHwnd())
        m_dropList.DestroyWindow();
    if (m_hWnd)
        DestroyWindow();
    if (m_hListFont)
        ::DeleteObject(m_hListFont);
}

void CODComboList::LoadTheme()
{
    ColorBk = ODGetColor(kComboListSection, "ColorBk", ColorBk);
    ImageDropBtnIn = ODGetInt(kComboListSection, "ImageDropBtnIn", ImageDropBtnIn);
    ImageDropBtnOut = ODGetInt(kComboListSection, "ImageDropBtnOut", ImageDropBtnOut);
}

void CODComboList::ApplyTheme()
{
    ApplyThemeValues(ColorBk, ImageDropBtnIn, ImageDropBtnOut);
}

LRESULT CODComboList::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A theme message reloads the shared values and applies them to this combo before the repaint
    // is requested.
    if (ODIsThemeMsg(message, lParam))
    {
        LoadTheme();
        ApplyTheme();
        ::InvalidateRect(m_hWnd, NULL, TRUE);
    }
    // The combo box's own theme step reads its own values: skipped here.
    return CODNcMgrWnd::DefWindowProc(message, wParam, lParam);
}

void CODComboList::PreSubclassWindow()
{
    // The base step runs first so that this class's theme values are the last ones applied.
    CODComboBox::PreSubclassWindow();
    ApplyTheme();
}

BOOL CODComboList::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // CreateDropDown sizes the pop-up from m_nDropWidth, so the width is set before any window is
    // made. A rect from 10 to 210 gives a drop-down 200 pixels wide.
    m_nDropWidth = rect.right - rect.left;
    if (!CreateEx(0, kComboListClassName, NULL, style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->GetSafeHwnd() : NULL,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
        return FALSE;
    if (!CreateChildren())
        return FALSE;
    RecalcLayout();
    return TRUE;
}

BOOL CODComboList::CreateFromDlgItem(UINT id, CWnd* parent)
{
    if (parent == NULL)
        return FALSE;
    HWND old = ::GetDlgItem(parent->GetSafeHwnd(), id);
    if (old == NULL)
        return FALSE;
    // The drop-down takes its size from the control being replaced. An empty height is ignored and
    // the present m_nDropHeight stays.
    RECT drop = {0, 0, 0, 0};
    if (::SendMessage(old, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&drop)))
    {
        m_nDropWidth = drop.right - drop.left;
        m_nDropHeight = drop.bottom - drop.top > 0 ? drop.bottom - drop.top : m_nDropHeight;
    }
    RECT r;
    ::GetWindowRect(old, &r);
    ::MapWindowPoints(NULL, parent->GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
    if (!CreateEx(0, kComboListClassName, NULL,
                  WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, r.left, r.top,
                  r.right - r.left, r.bottom - r.top, parent->GetSafeHwnd(),
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
        return FALSE;
    if (!CreateChildren())
        return FALSE;
    // The new window is then placed directly after the old one in the Z order, which keeps its
    // place in the dialog's tab order. The old control must live until this is done and its items
    // have been read.
    RecalcLayout();
    ::SetWindowPos(m_hWnd, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    SetButtonWidth(m_nButtonWidth);
    for (const std::string& text : ReadComboItems(old))
        AddString(text.c_str());
    UpdateWindow();
    ::DestroyWindow(old);
    return TRUE;
}

BOOL CODComboList::CreateDropDown()
{
    const char* cls = AfxRegisterWndClass(0);
    // The combo's parent owns the pop-up, which keeps it above that window and lets it extend past
    // the combo's own area.
    HWND owner = ::GetParent(m_hWnd);
    if (!m_dropList.CreateEx(0, cls, "", WS_POPUP | WS_BORDER, 0, 0, m_nDropWidth, m_nDropHeight,
                             owner, NULL))
        return FALSE;
    CODListCtrl* list = m_dropList.GetListCtrl();
    if (list)
    {
        // The rows take the font of the combo's parent, else the library's default font: the
        // list's own rows are 10 pixels high under the taller stock font, and every row's text
        // would be cut at its top and bottom.
        HFONT font = reinterpret_cast<HFONT>(::SendMessage(owner, WM_GETFONT, 0, 0));
        if (!font)
        {
            // The fallback font is created once and belongs to this combo. A font obtained through
            // WM_GETFONT belongs to the parent and must not be deleted here.
            if (!m_hListFont)
            {
                LOGFONT lf;
                ODDefaultLogFont(&lf);
                m_hListFont = ::CreateFontIndirectA(&lf);
            }
            font = m_hListFont;
        }
        list->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        // The single column at index 0 holds the item text; GetLBText and TakeSelectionText read
        // it back with GetItemText(row, 0).
        ODLVCOLUMN column = {HDF_STRING, -1, 0, 0, 0, m_strColumn};
        if (list->InsertColumn(0, &column) == 0)
            list->ShowColumn(0, 0);
    }
    return TRUE;
}

void CODComboList::DrawItem(CDC*, const RECT*)
{
}

// ---------------------------------------------------------------------------------------------
// Items

int CODComboList::AddString(const char* text)
{
    return InsertString(-1, text);
}

int CODComboList::InsertString(int index, const char* text)
{
    CODListCtrl* list = GetListCtrl();
    if (!list)
        return -1;
    // A negative index, as AddString passes, becomes the largest int, a position past every
    // existing row. The row returned is the one the list reports, which need not equal the index
    // asked for. Null text is stored as an empty string.
    int row = list->InsertItem(index < 0 ? 0x7FFFFFFF : index, text ? text : "");
    if (row < 0)
        return -1;
    return row;
}

int CODComboList::DeleteString(int index)
{
    CODListCtrl* list = GetListCtrl();
    if (!list)
        return -1;
    return list->DeleteItem(index);
}

int CODComboList::ResetContent()
{
    return GetListCtrl() ? 0 : -1;
}

int CODComboList::GetCount() const
{
    CODListCtrl* list = GetListCtrl();
    return list ? list->GetItemCount() : 0;
}

int CODComboList::FocusRow() const
{
    CODListCtrl* list = GetListCtrl();
    if (!list)
        return -1;
    // The focus cell is a display position, which can differ from the row index, so it is
    // converted first. The range check turns a missing or stale focus into -1, the value callers
    // treat as no selection.
    int row = list->DisplayToRow(list->GetFocusCell(NULL));
    return row >= 0 && row < list->GetItemCount() ? row : -1;
}

int CODComboList::GetCurSel() const
{
    return FocusRow();
}

int CODComboList::SetCurSel(int index)
{
    CODListCtrl* list = GetListCtrl();
    if (!list || index < 0 || index >= list->GetItemCount())
        return -1;
    // Focus takes a display position while the state call below takes a row index. If row 4 is
    // shown first, the focus goes to position 0 and row 4 is marked selected. The focus has to
    // move before TakeSelectionText, which reads the focus row.
    if (!list->SetFocusCell(list->RowToDisplay(index), 0))
        return -1;
    list->DeselectAll();
    list->SetItemState(index, ODLVIS_SELECTED, ODLVIS_SELECTED);
    TakeSelectionText();
    // A system combo box sends no CBN_SELCHANGE for CB_SETCURSEL; here a selection set by code is
    // announced like one made by the user.
    Notify(CBN_SELCHANGE);
    return index;
}

int CODComboList::SelectString(int, const char*)
{
    return -1;
}

int CODComboList::FindStringExact(int, const char*) const
{
    return -1;
}

int CODComboList::GetLBText(int index, CString& out) const
{
    out.Empty();
    CODListCtrl* list = GetListCtrl();
    if (!list || index < 0 || index >= list->GetItemCount())
        return -1;
    out = list->GetItemText(index, 0);
    return out.GetLength();
}

int CODComboList::GetLBText(int index, char* buffer) const
{
    CString t;
    if (buffer == NULL || GetLBText(index, t) < 0)
        return -1;
    // The terminating null is copied too, so the buffer needs one byte more than the returned
    // length: "Red" returns 3 and writes 4 bytes.
    memcpy(buffer, static_cast<LPCSTR>(t), t.GetLength() + 1);
    return t.GetLength();
}

UINT32 CODComboList::GetItemData(int index) const
{
    CODListCtrl* list = GetListCtrl();
    // Zero is returned when there is no list, so it cannot be told apart from an item whose data
    // is zero.
    return list ? static_cast<UINT32>(list->GetItemData(index)) : 0;
}

int CODComboList::SetItemData(int index, UINT32 data)
{
    CODListCtrl* list = GetListCtrl();
    return list && list->SetItemData(index, data) ? 0 : -1;
}

int CODComboList::GetItemHeight(int) const
{
    return GetListCtrl() ? 0 : -1;
}

int CODComboList::SetItemHeight(int index, int height)
{
    // A negative index goes to the base class; in CB_SETITEMHEIGHT, -1 means the selection field
    // rather than a row.
    if (index < 0)
        return CODComboBox::SetItemHeight(index, height);
    return GetListCtrl() ? 0 : -1;
}

int CODComboList::GetTopIndex()
{
    CODListCtrl* list = GetListCtrl();
    return list ? list->GetTopIndex() : -1;
}

int CODComboList::SetTopIndex(int)
{
    return GetListCtrl() ? 0 : -1;
}

void CODComboList::TakeSelectionText()
{
    CODListCtrl* list = GetListCtrl();
    if (!list)
        return;
    int row = FocusRow();
    // With no focus row the field is emptied rather than left showing an earlier choice.
    SetFieldText(row >= 0 ? static_cast<const char*>(list->GetItemText(row, 0)) : "");
}

// ---------------------------------------------------------------------------------------------
// Drop-down

void CODComboList::ShowDropDown()
{
    CODListCtrl* list = GetListCtrl();
    if (!list)
        return;
    RECT r;
    GetDroppedControlRect(&r);
    ::SetWindowPos(m_dropList.GetSafeHwnd(), HWND_NOTOPMOST, r.left, r.top, r.right - r.left,
                   r.bottom - r.top, SWP_SHOWWINDOW);
    HWND top = ::GetParent(m_hWnd);
    // Climbs through child windows to the first one without WS_CHILD, the frame or dialog with the
    // caption. WM_NCACTIVATE then makes that caption paint as active although the pop-up takes the
    // focus.
    while (top && (::GetWindowLongA(top, GWL_STYLE) & WS_CHILD))
        top = ::GetParent(top);
    if (top)
    {
        ::SendMessage(top, WM_NCACTIVATE, TRUE, 0);
        ::SendMessage(top, WM_SETREDRAW, TRUE, 0);
    }
    // The flag is set before the focus moves, so handlers run by the focus change already see the
    // combo as dropped.
    m_bDropped = TRUE;
    if (list->GetSafeHwnd())
        list->SetFocus();
}

// A click, a double click or Enter in the list: the focus row goes to the field and the
// drop-down closes as accepted. The selection-change steps that could follow are left out:
// the parent has had its CBN_SELCHANGE for this choice.
void CODComboList::Activate()
{
    if (GetListCtrl())
    {
        TakeSelectionText();
        Notify(CBN_SELCHANGE);
    }
    SetDropped(FALSE, FALSE);
    m_dropList.ShowWindow(SW_HIDE);
    // The low two style bits hold the combo type, and CBS_DROPDOWNLIST is 3. A style ending in 2
    // is CBS_DROPDOWN, so the focus returns to its edit; otherwise the combo itself takes it.
    if (m_edit.GetSafeHwnd() && (GetStyle() & 3) != CBS_DROPDOWNLIST)
        m_edit.SetFocus();
    else
        SetFocus();
}

BOOL CODComboList::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Handlers in the message map get the first chance. What they leave is handled below if it
    // came from the list, and passed to the parent if not.
    if (CWnd::OnNotify(wParam, lParam, pResult))
        return TRUE;
    NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
    CODListCtrl* list = GetListCtrl();
    if (!list || hdr->hwndFrom != list->GetSafeHwnd())
    {
        *pResult = ::SendMessageA(::GetParent(m_hWnd), WM_NOTIFY, wParam, lParam);
        return TRUE;
    }
    const ODLVNOTIFY* nm = reinterpret_cast<const ODLVNOTIFY*>(lParam);
    *pResult = 0;
    switch (static_cast<int>(hdr->code))
    {
    case ODLVN_KILLFOCUS:
    {
        // For this code value2 carries the window that receives the focus. A scroll bar of the
        // pop-up hands it straight back to the list, and the drop-down stays open.
        HWND to = reinterpret_cast<HWND>(nm->value2);
        if (m_dropList.IsScrollBar(to))
        {
            list->SetFocus();
            break;
        }
        // Any other target is passed on as the pop-up's own focus loss, so that OnKillFocus alone
        // decides whether to close.
        m_dropList.SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(to), 0);
        if (m_edit.GetSafeHwnd())
            m_edit.SetFocus();
        break;
    }
    case ODLVN_KEYDOWN:
        if (nm->key == VK_RETURN)
            Activate();
        else
        {
            // Keys other than Enter keep the drop-down open while the field follows the focus row.
            TakeSelectionText();
            Notify(CBN_SELCHANGE);
        }
        break;
    case ODLVN_CLICK:
    case ODLVN_DBLCLK:
        // Below the rows too: the list closes with the choice it shows.
        Activate();
        break;
    case ODLVN_ITEMCHANGED:
        TakeSelectionText();
        Notify(CBN_SELCHANGE);
        break;
    default: *pResult = ::SendMessageA(::GetParent(m_hWnd), WM_NOTIFY, wParam, lParam); break;
    }
    return TRUE;
}

LRESULT CODComboList::OnCbGetCurSel(WPARAM, LPARAM)
{
    // The -1 for no selection equals CB_ERR, as callers of the message expect.
    return GetCurSel();
}

LRESULT CODComboList::OnCbSetCurSel(WPARAM wParam, LPARAM)
{
    int index = static_cast<int>(wParam);
    // An index of -1, which clears a system combo box, is answered with CB_ERR here and leaves the
    // selection unchanged.
    if (index < 0 || index >= GetCount())
        return CB_ERR;
    return SetCurSel(index);
}
