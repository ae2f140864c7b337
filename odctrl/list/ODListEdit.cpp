// In-place editing of the list control's cells.
#include "odctrl/list/ODListEdit.h"

#include "odctrl/list/ODListCtrl.h"

#include <vector>

// Edits one cell's text in a child window and reports the result to the list as a notification.
// EditCell offers the edit to the list's parent first and creates a CODInplaceEdit only when the
// parent answers 0. Losing the focus ends that edit, so the end keys merely move the focus to the
// list. The text then goes out through ODReportEndEdit, and a posted WM_CLOSE destroys the window,
// whose object deletes itself. m_hEditor, m_nEditRow and m_nEditColumn tie the list to the open
// editor until the list's EndEdit.
BEGIN_MESSAGE_MAP(CODInplaceEdit, CEdit)
ON_WM_CREATE()
ON_WM_KILLFOCUS()
ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

CODInplaceEdit::CODInplaceEdit(int row, int column, BOOL button)
    : m_bEnded(FALSE), m_nRow(row), m_nColumn(column), m_bButton(button), m_nEndKey(VK_RETURN)
{
}

CODInplaceEdit::~CODInplaceEdit()
{
}

// With the "..." button the edit leaves room for it on its right, when it is wide enough.
BOOL CODInplaceEdit::PreCreateWindow(CREATESTRUCT& cs)
{
    // A cell 100 wide and 20 high passes (100 > 30) and leaves an edit of 80; one 25 wide fails,
    // and clearing the flag keeps OnCreate from making a button.
    if (m_bButton && cs.cx > cs.cy + 10)
        cs.cx -= cs.cy;
    else
        m_bButton = FALSE;
    return CEdit::PreCreateWindow(cs);
}

int CODInplaceEdit::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CEdit::OnCreate(lpCreateStruct) == -1)
        return -1;
    CWnd* parent = GetParent();
    if (m_bButton && parent)
    {
        int h = lpCreateStruct->cy;
        // cx is already reduced here, so the square starts at the edit's right edge: x 10, cx 80
        // and height 20 give a button from 90 to 110.
        RECT b = {lpCreateStruct->x + lpCreateStruct->cx, lpCreateStruct->y,
                  lpCreateStruct->x + lpCreateStruct->cx + h, lpCreateStruct->y + h};
        if (m_button.Create("...", WS_CHILD | WS_VISIBLE, b, parent, 0))
            m_button.SendMessage(WM_SETFONT, parent->SendMessage(WM_GETFONT), FALSE);
    }
    return 0;
}

void CODInplaceEdit::SetInitialChar(UINT ch)
{
    int len = GetWindowTextLength();
    if (ch == 1 || ch == VK_RETURN)
        SetSel(len, -1);
    else if (ch == VK_BACK)
    {
        SetSel(len, -1);
        SendMessage(WM_CHAR, VK_BACK, 0);
    }
    else if (ch == VK_TAB || (ch >= 32 && ch <= 40))
        SetSel(0, -1);
    else
    {
        // With everything selected, the typed character replaces the old text.
        SetSel(0, -1);
        SendMessage(WM_CHAR, ch, 0);
    }
}

void CODInplaceEdit::EndEdit()
{
    // Reports at most once, however often the focus is lost.
    if (m_bEnded || !m_hWnd)
        return;
    m_bEnded = TRUE;
    ODReportEndEdit(m_hWnd, m_nRow, m_nColumn, m_bButton, m_nEndKey);
    // The handle is tested again because the receiver may have destroyed the window. Posting lets
    // the running focus handler return before the object is deleted.
    if (m_hWnd)
        PostMessage(WM_CLOSE);
}

void ODReportEndEdit(HWND editor, int row, int column, BOOL button, UINT endKey)
{
    int length = ::GetWindowTextLengthA(editor);
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 0) + 1, 0);
    ::GetWindowTextA(editor, text.data(), static_cast<int>(text.size()));
    // A child window has no owner, so its parent gets the report.
    HWND owner = ::GetWindow(editor, GW_OWNER);
    if (!owner)
        owner = ::GetParent(editor);
    ODLVEDITNOTIFY nm = {};
    nm.hdr.hwndFrom = editor;
    nm.hdr.idFrom = 0;
    nm.hdr.code = static_cast<UINT>(ODLVN_ENDEDIT);
    nm.row = row;
    nm.column = column;
    nm.button = button;
    nm.editor = editor;
    nm.ch = endKey;
    // Points into a local buffer: the receiver must copy the text before it returns.
    nm.text = text.data();
    if (owner)
        ::SendMessageA(owner, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
}

BOOL ODEditorEndKey(HWND editor, const MSG* msg, UINT* endKey)
{
    if (msg->message == WM_KEYDOWN &&
        (msg->wParam == VK_TAB || msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
    {
        *endKey = static_cast<UINT>(msg->wParam);
        // The key is stored first because SetFocus sends WM_KILLFOCUS at once, and that handler
        // already reports it.
        HWND list = ::GetParent(editor);
        if (list)
            ::SetFocus(list);
        return TRUE;
    }
    return msg->message == WM_SYSCHAR;
}

BOOL CODInplaceEdit::PreTranslateMessage(MSG* pMsg)
{
    return ODEditorEndKey(m_hWnd, pMsg, &m_nEndKey) || CEdit::PreTranslateMessage(pMsg);
}

UINT CODInplaceEdit::OnGetDlgCode()
{
    return DLGC_WANTALLKEYS;
}

void CODInplaceEdit::OnKillFocus(CWnd* pNewWnd)
{
    CEdit::OnKillFocus(pNewWnd);
    HWND to = pNewWnd ? pNewWnd->m_hWnd : NULL;
    // Focus moving to the edit's own button is a click on it, not the end of the edit. An answer
    // of 1 means the buffer holds the new text; either way the edit takes the focus back.
    if (m_bButton && m_button.m_hWnd && to == m_button.m_hWnd)
    {
        char buffer[256] = "";
        GetWindowText(buffer, sizeof(buffer));
        CODListCtrl* list = dynamic_cast<CODListCtrl*>(GetOwner());
        if (!list)
            list = dynamic_cast<CODListCtrl*>(GetParent());
        ODLVEDITNOTIFY nm = {};
        nm.hdr.code = static_cast<UINT>(ODLVN_EDITBUTTON);
        nm.row = m_nRow;
        nm.column = m_nColumn;
        nm.button = m_bButton;
        nm.editor = m_hWnd;
        nm.text = buffer;
        if (list && list->SendNotify(&nm.hdr) == 1)
        {
            buffer[sizeof(buffer) - 1] = 0;
            SetWindowText(buffer);
        }
        SetFocus();
        return;
    }
    EndEdit();
}

void CODInplaceEdit::PostNcDestroy()
{
    // The button is a child of the edit's parent, so destroying the edit does not remove it.
    if (m_button.m_hWnd)
        m_button.DestroyWindow();
    delete this;
}

// ---------------------------------------------------------------------------------------------
// The list's side

BOOL CODListCtrl::EditCell(int display, int visible, UINT ch)
{
    // Display index -1 is the top row, valid only with its style.
    if (display == -2 || display < -2 || visible < 0 ||
        (display == -1 && !(m_dwStyle & ODLVS_TOPROW)))
        return FALSE;
    int row = DisplayToRow(display);
    int column = VisibleToColumn(visible);
    if (column < 0)
        return FALSE;
    char text[256] = "";
    ODLVITEM item = {};
    item.mask = ODLVIF_TEXT;
    item.row = row;
    item.column = column;
    item.text = text;
    item.textSize = sizeof(text);
    if (!GetItem(&item) || (item.state & ODLVIS_READONLY))
        return FALSE;
    // Read after GetItem, which may have changed the mask.
    BOOL hasText = (item.mask & ODLVIF_TEXT) != 0;
    ODLVEDITNOTIFY nm = {};
    nm.hdr.code = static_cast<UINT>(ODLVN_BEGINEDIT);
    nm.row = row;
    nm.column = column;
    if (!GetSubItemRect(row, column, &nm.rect, 0))
        return FALSE;
    nm.ch = ch;
    nm.text = hasText ? text : NULL;
    nm.data = item.data;
    m_nEditRow = row;
    m_nEditColumn = column;
    // A nonzero answer means the parent has taken over: with a window in nm.editor that becomes
    // the editor, without one there is no edit.
    if (GetParent() && SendNotify(&nm.hdr))
    {
        if (nm.editor && ::IsWindow(nm.editor))
        {
            m_hEditor = nm.editor;
            ::SetFocus(m_hEditor);
            return TRUE;
        }
        return FALSE;
    }
    if (!hasText)
        return FALSE;
    RECT label;
    if (!GetSubItemRect(row, column, &label, 3) || ::IsRectEmpty(&label))
        return FALSE;
    label.top += 2;
    CODInplaceEdit* editor = new CODInplaceEdit(row, column, nm.button);
    if (!editor->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, label, this, 0))
        return FALSE; // a failed creation ends in PostNcDestroy, which deleted the editor
    editor->SendMessage(WM_SETFONT,
                        reinterpret_cast<WPARAM>((item.state & ODLVIS_BOLD) ? m_hBold : m_hFont),
                        FALSE);
    editor->SetWindowText(text);
    // Must follow SetWindowText, since it places the caret by the text's length.
    editor->SetInitialChar(ch);
    m_hEditor = editor->m_hWnd;
    editor->SetFocus();
    return TRUE;
}

void CODListCtrl::EndEdit(BOOL commit, const ODLVEDITNOTIFY* record)
{
    HWND editor = m_hEditor;
    if (!editor)
        return;
    // Cleared before the text is stored, so a nested call finds no editor and returns.
    m_hEditor = NULL;
    if (commit && !IsVirtual())
    {
        if (record && record->text)
            SetItemText(m_nEditRow, m_nEditColumn, record->text);
        else if (::IsWindow(editor))
        {
            char text[256] = "";
            ::SetLastError(0);
            int n = ::GetWindowTextA(editor, text, sizeof(text));
            // A length of 0 can mean empty text or failure; the error code, reset beforehand,
            // tells them apart, so an emptied cell is stored and a failed read changes nothing.
            if (n > 0 || ::GetLastError() == 0)
                SetItemText(m_nEditRow, m_nEditColumn, text);
        }
    }
    if (::IsWindow(editor))
        ::PostMessageA(editor, WM_CLOSE, 0, 0);
    // Corrected before the redraw when the focus has gone elsewhere than the list.
    if (::GetFocus() != m_hWnd)
        m_bHasFocus = FALSE;
    RedrawDisplayItems(m_nFocus, m_nFocus, FALSE);
}
