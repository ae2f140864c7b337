/*
 * Builds a combo box from an edit field, a drop button and a pop-up window that holds a list box
 * inside a scrolling container. The items live in that list, and the item methods of the combo box
 * pass their calls on to it, so the windows must be created before items can be added. A choice
 * travels as WM_COMMAND from the list to the pop-up and on to the combo box, which copies the text
 * into the field and reports CBN_SELCHANGE to its parent. Both windows work with the combo box's
 * m_bDropped, which SetDropped clears while sending the closing notifications.
 */
#include "ODComboBox.h"

#include <string.h>

#include <string>

#include "ODCtrl.h"
#include "ODWndHelpers.h"
#include "SBContainerWnd.h"
#include "core/image/HMMemImageList.h"

namespace
{
const char kComboBoxSection[] = "ODComboBox";
const char kComboBoxClassName[] = "ODComboBox";
} // namespace

// Shared by all combo boxes and overwritten by LoadTheme. A new box copies ColorBk into its own
// m_crBk, so SetBkColor changes one box only, until ApplyTheme sets the shared colour again.
COLORREF CODComboBox::ColorBk = ::GetSysColor(COLOR_WINDOW);
int CODComboBox::ImageDropBtnIn = 0;
int CODComboBox::ImageDropBtnOut = 0;

// ---------------------------------------------------------------------------------------------
// The pop-up

IMPLEMENT_DYNCREATE(CODComboLB, CODNcMgrWnd)

BEGIN_MESSAGE_MAP(CODComboLB, CODNcMgrWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_KILLFOCUS()
ON_WM_ERASEBKGND()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CODComboLB::CODComboLB() : m_pContainer(NULL), m_pList(NULL), m_pOwnerCombo(NULL)
{
}

// The window goes first, taking the child windows with it while their C++ objects still exist;
// then the objects are freed, the list before the container that holds it.
CODComboLB::~CODComboLB()
{
    if (m_hWnd)
        DestroyWindow();
    delete m_pList;
    delete m_pContainer;
}

// Builds the container first, because the list becomes its child and is sized to its client area.
// Returning -1 makes the creation of the pop-up fail; objects already allocated stay in the
// members for the destructor to delete.
int CODComboLB::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CODNcMgrWnd::OnCreate(lpCreateStruct) == -1 || m_pContainer || m_pList)
        return -1;
    RECT c;
    GetClientRect(&c);
    m_pContainer = new CSBContainerWnd();
    if (!m_pContainer->Create(c, this, 0, WS_CHILD | WS_VISIBLE))
        return -1;
    RECT inner;
    m_pContainer->GetClientRect(&inner);
    return CreateChild(inner) ? 0 : -1;
}

BOOL CODComboLB::CreateChild(const RECT& inner)
{
    m_pList = new CODListBox();
    if (!m_pList->Create(WS_CHILD | WS_VISIBLE, inner, m_pContainer, 0))
        return FALSE;
    m_pContainer->SetChild(m_pList);
    return TRUE;
}

void CODComboLB::OnSize(UINT nType, int cx, int cy)
{
    CODNcMgrWnd::OnSize(nType, cx, cy);
    // WM_SIZE can arrive before OnCreate has made the container, hence the test.
    if (m_pContainer && m_pContainer->GetSafeHwnd())
        m_pContainer->MoveWindow(0, 0, cx, cy, TRUE);
}

BOOL CODComboLB::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    if (m_pContainer && m_pContainer->GetSafeHwnd())
        m_pContainer->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(nFlags, zDelta),
                                  MAKELPARAM(pt.x, pt.y));
    return TRUE;
}

// Reports the background as erased without painting it: the container covers the whole client
// area, and erasing beneath it would only add flicker.
BOOL CODComboLB::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CODComboLB::Close(BOOL cancelled)
{
    ShowWindow(SW_HIDE);
    if (m_pOwnerCombo)
        m_pOwnerCombo->SetDropped(FALSE, cancelled);
}

// Losing the focus closes the pop-up as cancelled, with two exceptions: the container's scroll
// bars, from which the focus is taken back so that scrolling does not close the list, and windows
// inside the pop-up.
void CODComboLB::OnKillFocus(CWnd* pNewWnd)
{
    if (pNewWnd && m_pContainer)
        for (int which : {SB_HORZ, SB_VERT})
        {
            CWnd* bar = m_pContainer->GetScrollBar(which);
            if (bar && bar->GetSafeHwnd() == pNewWnd->GetSafeHwnd())
            {
                SetFocus();
                return;
            }
        }
    Default();
    // The focus moving to the list inside the pop-up (a click on an item) does not leave it:
    // closing here would report the chosen item as cancelled.
    if (pNewWnd && ::IsChild(m_hWnd, pNewWnd->GetSafeHwnd()))
        return;
    if (m_pOwnerCombo)
        Close(TRUE);
}

// Passes the list's choice on with wParam and lParam unchanged, since CODComboBox::OnCommand
// recognises the list by the handle in lParam. With no owner or list set, the command goes to the
// parent window instead.
BOOL CODComboLB::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (m_pOwnerCombo == NULL || m_pList == NULL)
    {
        if (CWnd* p = GetParent())
            return static_cast<BOOL>(p->SendMessage(WM_COMMAND, wParam, lParam));
        return FALSE;
    }
    if (reinterpret_cast<HWND>(lParam) == m_pList->GetSafeHwnd())
    {
        int code = HIWORD(wParam);
        if (code == LBN_SELCHANGE || code == LBN_DBLCLK)
        {
            // Sent before the state changes, so the parent gets CBN_SELCHANGE ahead of
            // CBN_SELENDOK and CBN_CLOSEUP.
            m_pOwnerCombo->SendMessage(WM_COMMAND, wParam, lParam);
            // The state is cleared before the window is hidden. Hiding can take the focus away and
            // run OnKillFocus, which closes as cancelled; SetDropped then finds the state already
            // FALSE and sends nothing more.
            m_pOwnerCombo->SetDropped(FALSE, FALSE);
            ShowWindow(SW_HIDE);
        }
    }
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CODComboLB::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && m_pOwnerCombo && m_pList)
    {
        switch (pMsg->wParam)
        {
        case VK_RETURN:
            // With nothing selected, Return takes the hot item. The selection is then reported by
            // hand with the same message that a click on the list produces, so both take the same
            // path through the combo box.
            if (m_pList->GetCurSel() < 0 && m_pList->GetHotItem() >= 0)
                m_pList->SetSel(m_pList->GetHotItem(), TRUE);
            m_pOwnerCombo->SendMessage(WM_COMMAND,
                                       MAKEWPARAM(m_pList->GetDlgCtrlID(), LBN_SELCHANGE),
                                       reinterpret_cast<LPARAM>(m_pList->GetSafeHwnd()));
            m_pOwnerCombo->SetDropped(FALSE, FALSE);
            ShowWindow(SW_HIDE);
            break;
        case VK_ESCAPE: Close(TRUE); break;
        case VK_UP:
        case VK_DOWN:
            // While m_bNotify is FALSE the list moves its selection without sending the
            // notification that would close the drop-down. The field text and CBN_SELCHANGE are
            // therefore handled directly below, and the list stays open while the user browses.
            m_pList->m_bNotify = FALSE;
            m_pList->SendMessage(WM_KEYDOWN, pMsg->wParam, pMsg->lParam);
            m_pList->m_bNotify = TRUE;
            m_pOwnerCombo->TakeSelectionText();
            m_pOwnerCombo->Notify(CBN_SELCHANGE);
            // Handled here: dispatched to the list as well, the key would move the selection
            // a second time, with the list's notification that closes the drop-down.
            return TRUE;
        default: break;
        }
    }
    return CWnd::PreTranslateMessage(pMsg);
}

// ---------------------------------------------------------------------------------------------
// The combo box

IMPLEMENT_DYNAMIC(CODComboBox, CODNcMgrWnd)

BEGIN_MESSAGE_MAP(CODComboBox, CODNcMgrWnd)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_MESSAGE(CB_GETCURSEL, OnCbGetCurSel)
ON_MESSAGE(CB_SETCURSEL, OnCbSetCurSel)
ON_MESSAGE(WM_GETTEXT, OnGetText)
ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

CODComboBox::CODComboBox()
    : m_nDropWidth(200), m_nDropHeight(200), m_bDropped(FALSE), m_nButtonWidth(20),
      m_nFieldHeight(20), m_crBk(ColorBk)
{
    ODRegisterWindowClass(kComboBoxClassName, CS_HREDRAW | CS_VREDRAW, "CODComboBox::CODComboBox");
    // The pop-up window belongs to the combo box's parent, not to the combo box, so this pointer
    // is its way back for choices and closing.
    m_dropDown.SetOwnerCombo(this);
}

CODComboBox::~CODComboBox()
{
    // Destroying the combo box's own window would not take the pop-up along, because its owner
    // window is the combo box's parent. It is destroyed explicitly here.
    if (m_dropDown.GetSafeHwnd())
        m_dropDown.DestroyWindow();
    if (m_hWnd)
        DestroyWindow();
}

void CODComboBox::LoadTheme()
{
    ColorBk = ODGetColor(kComboBoxSection, "ColorBk", ColorBk);
    ImageDropBtnIn = ODGetInt(kComboBoxSection, "ImageDropBtnIn", ImageDropBtnIn);
    ImageDropBtnOut = ODGetInt(kComboBoxSection, "ImageDropBtnOut", ImageDropBtnOut);
}

void CODComboBox::ApplyTheme()
{
    ApplyThemeValues(ColorBk, ImageDropBtnIn, ImageDropBtnOut);
}

// May be called before the windows exist: the colour is kept, the button is skipped, and
// CreateButton later applies the same settings from the shared image numbers.
void CODComboBox::ApplyThemeValues(COLORREF bk, int imageIn, int imageOut)
{
    m_crBk = bk;
    if (m_button.GetSafeHwnd())
    {
        m_button.SetImages(TRUE, ODGetImage(imageIn, "GIF"), 0xFFFFFFFF,
                           ODGetImage(imageOut, "GIF"), 0xFFFFFFFF);
        m_button.SetImageMargins(0, 0);
        m_button.SetDrawBorder(FALSE, TRUE);
        m_button.SetPressedOffset(0, 0);
    }
    if (m_hWnd)
        Invalidate();
}

LRESULT CODComboBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (ODIsThemeMsg(message, lParam))
    {
        LoadTheme();
        ApplyTheme();
        ::InvalidateRect(m_hWnd, NULL, TRUE);
    }
    return CODNcMgrWnd::DefWindowProc(message, wParam, lParam);
}

void CODComboBox::PreSubclassWindow()
{
    CODNcMgrWnd::PreSubclassWindow();
    ODMarkWindow(m_hWnd, "ODComboBox", OD_MARK_COMBOBOX);
}

BOOL CODComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    m_nDropWidth = rect.right - rect.left;
    if (!CreateEx(0, kComboBoxClassName, NULL, style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->GetSafeHwnd() : NULL,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
        return FALSE;
    if (!CreateChildren())
        return FALSE;
    RecalcLayout();
    return TRUE;
}

// Reads the texts of a combo box through messages, skipping items whose length query fails.
std::vector<std::string> CODComboBox::ReadComboItems(HWND combo)
{
    std::vector<std::string> items;
    int count = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
    {
        int len = static_cast<int>(::SendMessage(combo, CB_GETLBTEXTLEN, i, 0));
        if (len < 0)
            continue;
        // One byte more than the length leaves room for the terminator. Storing c_str() drops it
        // again: for "Red" the buffer has 4 bytes and the stored string 3 characters.
        std::string text(static_cast<size_t>(len) + 1, '\0');
        ::SendMessage(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&text[0]));
        items.push_back(text.c_str());
    }
    return items;
}

// Puts a new combo box in the place of an existing one. Both windows share the id until the end,
// so the old handle is looked up before the new window exists, and the old window is destroyed
// only after its position, drop size and item texts have been read.
BOOL CODComboBox::CreateFromDlgItem(UINT id, CWnd* parent)
{
    if (parent == NULL)
        return FALSE;
    HWND old = ::GetDlgItem(parent->GetSafeHwnd(), id);
    if (old == NULL)
        return FALSE;
    RECT drop = {0, 0, 0, 0};
    ::SendMessage(old, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&drop));
    m_nDropWidth = drop.right - drop.left;
    m_nDropHeight = drop.bottom - drop.top;
    RECT r;
    ::GetWindowRect(old, &r);
    ::MapWindowPoints(NULL, parent->GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
    if (!CreateEx(0, kComboBoxClassName, NULL,
                  WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, r.left, r.top,
                  r.right - r.left, r.bottom - r.top, parent->GetSafeHwnd(),
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
        return FALSE;
    if (!CreateChildren())
        return FALSE;
    RecalcLayout();
    ::SetWindowPos(m_hWnd, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    // Called with the unchanged width because it also sizes the scroll bars of the pop-up, which
    // CreateChildren does not do.
    SetButtonWidth(m_nButtonWidth);
    for (const std::string& text : ReadComboItems(old))
        AddString(text.c_str());
    UpdateWindow();
    ::DestroyWindow(old);
    return TRUE;
}

// Finds the window again by its control id, so that id must be unique among the children of the
// parent. A window without a parent is refused by CreateFromDlgItem.
BOOL CODComboBox::ReplaceWindow(HWND hWnd)
{
    if (hWnd == NULL || !::IsWindow(hWnd))
        return FALSE;
    CWnd* parent = CWnd::FromHandle(::GetParent(hWnd));
    return CreateFromDlgItem(::GetDlgCtrlID(hWnd), parent);
}

// The order counts: CreateEdit ends the field at the left edge of the button and fails without
// one. The first failure skips the rest.
BOOL CODComboBox::CreateChildren()
{
    return CreateDropDown() && CreateButton() && CreateEdit();
}

// The pop-up is created without WS_VISIBLE and stays hidden until ShowDropDown places it.
BOOL CODComboBox::CreateDropDown()
{
    const char* cls = AfxRegisterWndClass(0);
    HWND owner = ::GetParent(m_hWnd);
    return m_dropDown.CreateEx(0, cls, "", WS_POPUP | WS_BORDER, 0, 0, m_nDropWidth, m_nDropHeight,
                               owner, NULL);
}

BOOL CODComboBox::CreateButton()
{
    RECT c;
    GetClientRect(&c);
    RECT r = {c.right - m_nButtonWidth, c.top, c.right, c.bottom};
    if (!m_button.Create("", WS_CHILD | WS_VISIBLE, r, this, IdButton))
        return FALSE;
    m_button.SetImages(TRUE, ODGetImage(ImageDropBtnIn, "GIF"), 0xFFFFFFFF,
                       ODGetImage(ImageDropBtnOut, "GIF"), 0xFFFFFFFF);
    m_button.SetImageMargins(0, 0);
    m_button.SetDrawBorder(FALSE, TRUE);
    m_button.SetPressedOffset(0, 0);
    // The picture may have resized the button; it keeps its place at the right end.
    m_button.MoveWindow(&r);
    return TRUE;
}

BOOL CODComboBox::CreateEdit()
{
    if (m_button.GetSafeHwnd() == NULL)
        return FALSE;
    RECT c, b;
    GetClientRect(&c);
    m_button.GetWindowRect(&b);
    ScreenToClient(&b);
    RECT r = {c.left, c.top, b.left, c.bottom};
    DWORD style = 0;
    // The low two bits of the style hold the combo box type, and CBS_DROPDOWNLIST is both bits
    // set, so they are masked out and compared as a whole. In that type the edit gets an empty
    // rectangle but still exists, because it keeps the text that GetWindowText and WM_GETTEXT
    // return; OnPaint draws the selected item itself.
    if ((GetStyle() & 3) == CBS_DROPDOWNLIST)
    {
        r = RECT{0, 0, 0, 0};
        style = ES_READONLY;
    }
    if (!m_edit.Create(style, r, this, IdEdit))
        return FALSE;
    RECT zero = {0, 0, 0, 0};
    m_edit.SetBorderWidths(NULL, &zero);
    return TRUE;
}

// Makes the client area exactly m_nFieldHeight high and leaves the width alone. With a window 24
// high and a client area of 20, extra is 4, so a field height of 30 gives a window height of 34.
void CODComboBox::RecalcLayout()
{
    if (m_hWnd == NULL)
        return;
    RECT w, c;
    GetWindowRect(&w);
    GetClientRect(&c);
    int extra = (w.bottom - w.top) - (c.bottom - c.top);
    ::SetWindowPos(m_hWnd, NULL, 0, 0, w.right - w.left, m_nFieldHeight + extra,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The client area has just been resized, so it is read again before the children are placed.
    GetClientRect(&c);
    if (m_edit.GetSafeHwnd())
    {
        RECT e;
        m_edit.GetWindowRect(&e);
        ScreenToClient(&e);
        if ((GetStyle() & 3) == CBS_DROPDOWNLIST)
            m_edit.ShowWindow(SW_HIDE);
        else
        {
            m_edit.MoveWindow(e.left, c.top, e.right - e.left, m_nFieldHeight);
            m_edit.ShowWindow(SW_SHOW);
        }
    }
    if (m_button.GetSafeHwnd())
    {
        RECT b;
        m_button.GetWindowRect(&b);
        ScreenToClient(&b);
        m_button.MoveWindow(b.left, c.top, b.right - b.left, m_nFieldHeight);
    }
}

void CODComboBox::OnSize(UINT nType, int cx, int cy)
{
    Default();
    (void)nType;
    RECT w;
    GetWindowRect(&w);
    // Resizing the control sets the drop width to the control's own width again, replacing a width
    // given to SetDroppedWidth before.
    m_nDropWidth = w.right - w.left;
    if (m_button.GetSafeHwnd())
        m_button.MoveWindow(cx - m_nButtonWidth, 0, m_nButtonWidth, cy);
    // The width is held at 0 when the control is narrower than its button.
    if (m_edit.GetSafeHwnd() && (GetStyle() & 3) != CBS_DROPDOWNLIST)
        m_edit.MoveWindow(0, 0, cx - m_nButtonWidth > 0 ? cx - m_nButtonWidth : 0, cy);
}

// ---------------------------------------------------------------------------------------------
// Items

int CODComboBox::AddString(const char* text)
{
    // As long as List() gives null, this and the other item methods change nothing and answer with
    // -1, 0 or FALSE.
    return List() ? List()->AddString(text, 0) : -1;
}

int CODComboBox::InsertString(int index, const char* text)
{
    return List() ? List()->InsertString(index, text) : -1;
}

int CODComboBox::DeleteString(int index)
{
    return List() ? List()->DeleteString(index) : -1;
}

void CODComboBox::ResetContent()
{
    if (List())
        List()->ResetContent();
}

int CODComboBox::GetCount() const
{
    return List() ? List()->GetCount() : 0;
}

int CODComboBox::GetCurSel() const
{
    return List() ? List()->GetCurSel() : -1;
}

// Null counts as empty text. A CBS_DROPDOWNLIST box paints its field itself, so it has to be
// repainted when the text changes.
void CODComboBox::SetFieldText(const char* text)
{
    if (m_edit.GetSafeHwnd())
        m_edit.SetText(text ? text : "");
    if ((GetStyle() & 3) == CBS_DROPDOWNLIST && m_hWnd)
        Invalidate();
}

void CODComboBox::TakeSelectionText()
{
    if (List() == NULL)
        return;
    CString text;
    List()->GetText(List()->GetCurSel(), text);
    SetFieldText(text);
}

int CODComboBox::SetCurSel(int index)
{
    if (List() == NULL)
        return -1;
    // The list is kept silent, since its notification would run CODComboLB::OnCommand and close
    // the drop-down. The previous flag is restored instead of TRUE, so a caller that had already
    // silenced the list keeps it that way.
    BOOL notify = List()->m_bNotify;
    List()->m_bNotify = FALSE;
    int r = List()->SetCurSel(index);
    List()->m_bNotify = notify;
    if (r < 0)
        return -1;
    CString text;
    List()->GetText(index, text);
    if (!text.IsEmpty())
        SetFieldText(text);
    // Sent for a selection made by code too, unlike the system combo box. A parent that calls
    // SetCurSel while handling CBN_SELCHANGE gets the same notification again.
    Notify(CBN_SELCHANGE);
    return index;
}

int CODComboBox::SelectString(int start, const char* text)
{
    if (List() == NULL)
        return -1;
    int i = List()->SelectString(start, text);
    if (i < 0)
        return -1;
    CString t;
    List()->GetText(i, t);
    SetFieldText(t);
    Notify(CBN_SELCHANGE);
    return i;
}

int CODComboBox::FindStringExact(int start, const char* text) const
{
    return List() ? List()->FindStringExact(start, text) : -1;
}

int CODComboBox::GetLBText(int index, CString& out) const
{
    out.Empty();
    return List() ? List()->GetText(index, out) : -1;
}

// The buffer must hold the text plus a terminator, as no size is passed. Returns the length
// without the terminator, or -1 with the buffer untouched.
int CODComboBox::GetLBText(int index, char* buffer) const
{
    CString t;
    if (buffer == NULL || GetLBText(index, t) < 0)
        return -1;
    memcpy(buffer, static_cast<LPCSTR>(t), t.GetLength() + 1);
    return t.GetLength();
}

UINT32 CODComboBox::GetItemData(int index) const
{
    return List() ? List()->GetItemData(index) : 0;
}

int CODComboBox::SetItemData(int index, UINT32 data)
{
    if (List() == NULL)
        return -1;
    return List()->SetItemData(index, data) < 0 ? -1 : 0;
}

int CODComboBox::GetItemHeight(int index) const
{
    return List() ? List()->GetItemHeight(index) : 0;
}

int CODComboBox::SetItemHeight(int index, int height)
{
    // A negative index means the height of the field, not of an item. The layout is redone only
    // when the value changes.
    if (index < 0)
    {
        if (height != m_nFieldHeight)
        {
            m_nFieldHeight = height;
            RecalcLayout();
        }
        return 0;
    }
    if (List() == NULL)
        return -1;
    List()->SetItemHeight(index, height);
    return 0;
}

int CODComboBox::GetTopIndex()
{
    return List() ? List()->GetTopIndex() : -1;
}

int CODComboBox::SetTopIndex(int index)
{
    if (List() == NULL)
        return -1;
    List()->SetTopIndex(index);
    return 0;
}

void CODComboBox::SetImageList(CImageList* list)
{
    if (List())
        List()->SetImageList(list);
}

int CODComboBox::InsertItem(int index, const ODListBoxItem* item)
{
    return List() ? List()->InsertItem(index, item) : -1;
}

BOOL CODComboBox::GetItem(int index, ODListBoxItem* out) const
{
    return List() ? List()->GetItem(index, out) : FALSE;
}

void CODComboBox::GetWindowText(CString& out) const
{
    out = m_edit.GetText();
}

void CODComboBox::SetDroppedWidth(int w)
{
    m_nDropWidth = w;
    // An open pop-up is placed anew at once. ShowDropDown itself sends no CBN_DROPDOWN, so the
    // parent does not see a second opening.
    if (m_bDropped)
        ShowDropDown();
}

void CODComboBox::SetDroppedHeight(int h)
{
    m_nDropHeight = h;
    if (m_bDropped)
        ShowDropDown();
}

COLORREF CODComboBox::SetBkColor(COLORREF color, BOOL redraw)
{
    COLORREF old = m_crBk;
    m_crBk = color;
    if (redraw && old != color && m_hWnd)
        Invalidate();
    return old;
}

// Before the window exists only the value is kept, and CreateButton uses it. Otherwise the button,
// the edit and the scroll bars of the pop-up all follow the new width.
void CODComboBox::SetButtonWidth(int w)
{
    m_nButtonWidth = w;
    if (m_hWnd == NULL)
        return;
    RECT c;
    GetClientRect(&c);
    if (m_button.GetSafeHwnd())
        m_button.MoveWindow(c.right - w, c.top, w, c.bottom - c.top);
    if (CSBContainerWnd* box = m_dropDown.GetContainer())
        box->SetBarSizes(w, w);
    if (m_edit.GetSafeHwnd() && (GetStyle() & 3) != CBS_DROPDOWNLIST)
        m_edit.MoveWindow(c.left, c.top, c.right - w - c.left, c.bottom - c.top);
}

BOOL CODComboBox::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    BOOL r = CWnd::ModifyStyle(remove, add, flags);
    // The border and the combo box type come from the style, and both affect the height and
    // whether the edit is shown.
    RecalcLayout();
    return r;
}

// ---------------------------------------------------------------------------------------------
// Drop-down

void CODComboBox::Notify(int code)
{
    // SendMessage returns only after the parent has handled the notification, so the parent's code
    // runs in the middle of the calling method and may call back into this object.
    HWND parent = m_hWnd ? ::GetParent(m_hWnd) : NULL;
    if (parent)
        ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID() & 0xFFFF, code),
                      reinterpret_cast<LPARAM>(m_hWnd));
}

// Opens below the control, or above it when the list would pass the bottom of the primary screen.
// On a screen 1080 high, a control from 976 to 1000 with a drop height of 200 would reach 1200, so
// the list takes 776 to 976. If it would pass the right edge, it is aligned with the right side of
// the control.
void CODComboBox::GetDroppedControlRect(RECT* out)
{
    RECT w;
    GetWindowRect(&w);
    int sh = ::GetSystemMetrics(SM_CYSCREEN), sw = ::GetSystemMetrics(SM_CXSCREEN);
    out->top = w.bottom + m_nDropHeight > sh ? w.top - m_nDropHeight : w.bottom;
    out->left = w.left + m_nDropWidth > sw ? w.right - m_nDropWidth : w.left;
    out->right = out->left + m_nDropWidth;
    out->bottom = out->top + m_nDropHeight;
}

void CODComboBox::ShowDropDown()
{
    if (List() == NULL)
        return;
    // Sized before the selection is made the top item: the list of a pop-up that was never
    // shown has no layout yet and would stay at its first item.
    RECT r;
    GetDroppedControlRect(&r);
    ::SetWindowPos(m_dropDown.GetSafeHwnd(), HWND_NOTOPMOST, r.left, r.top, r.right - r.left,
                   r.bottom - r.top, SWP_NOACTIVATE);
    int sel = List()->GetCurSel();
    if (sel >= 0)
        List()->SetTopIndex(sel);
    ::SetWindowPos(m_dropDown.GetSafeHwnd(), HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    // Showing the pop-up may activate it, which would draw the main window's title bar as
    // inactive. The loop climbs past the child windows to the top-level one, and WM_NCACTIVATE
    // makes that look active again.
    HWND top = ::GetParent(m_hWnd);
    while (top && (::GetWindowLongA(top, GWL_STYLE) & WS_CHILD))
        top = ::GetParent(top);
    if (top)
    {
        ::SendMessage(top, WM_NCACTIVATE, TRUE, 0);
        ::SendMessage(top, WM_SETREDRAW, TRUE, 0);
    }
    m_bDropped = TRUE;
}

// Changes the state and notifies the parent, but does not hide the window; the callers do that. A
// call with the present state returns at once, so one closing sends one pair of notifications even
// when several paths report it.
void CODComboBox::SetDropped(BOOL state, BOOL cancelled)
{
    if (state == m_bDropped)
        return;
    m_bDropped = state;
    if (state)
        return;
    Notify(cancelled ? CBN_SELENDCANCEL : CBN_SELENDOK);
    Notify(CBN_CLOSEUP);
}

void CODComboBox::ToggleDropDown(BOOL cancelled)
{
    if (m_bDropped)
    {
        GetPopupWnd()->ShowWindow(SW_HIDE);
        SetDropped(FALSE, cancelled);
    }
    else
    {
        ShowDropDown();
        Notify(CBN_DROPDOWN);
    }
    if (m_edit.GetSafeHwnd())
        m_edit.Invalidate();
}

BOOL CODComboBox::PreTranslateMessage(MSG* pMsg)
{
    // Any click on the combo box or its children closes an open list as cancelled, before the
    // click is dispatched.
    if (pMsg->message == WM_LBUTTONDOWN && m_bDropped &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
    {
        GetPopupWnd()->ShowWindow(SW_HIDE);
        SetDropped(FALSE, TRUE);
        POINT pt;
        ::GetCursorPos(&pt);
        RECT b;
        m_button.GetWindowRect(&b);
        // A click on the button is swallowed, because the button would otherwise report BN_CLICKED
        // and ToggleDropDown would open the list again.
        if (::PtInRect(&b, pt))
            return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

BOOL CODComboBox::OnCommand(WPARAM wParam, LPARAM lParam)
{
    int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == IdButton && code == BN_CLICKED)
    {
        ToggleDropDown(FALSE);
        return TRUE;
    }
    // Arrives through CODComboLB, which forwards the list's own message. The handle check
    // separates it from commands of the other children that carry the same code.
    if (code == LBN_SELCHANGE && List() && reinterpret_cast<HWND>(lParam) == List()->GetSafeHwnd())
    {
        TakeSelectionText();
        Notify(CBN_SELCHANGE);
    }
    else if (code == 7 && m_edit.GetSafeHwnd())
        m_edit.Invalidate();
    else if (code == EN_CHANGE && id == IdEdit)
        Notify(CBN_EDITCHANGE);
    return CWnd::OnCommand(wParam, lParam);
}

void CODComboBox::OnSetFocus(CWnd*)
{
    Notify(CBN_SETFOCUS);
    Default();
    if (::GetFocus() != m_button.GetSafeHwnd() && m_edit.GetSafeHwnd())
        m_edit.SetFocus();
}

void CODComboBox::OnKillFocus(CWnd*)
{
    Default();
    Notify(CBN_KILLFOCUS);
    if (m_edit.GetSafeHwnd())
        m_edit.Invalidate();
}

// In a CBS_DROPDOWNLIST box the whole field acts as the button: a press anywhere on it is passed
// on to the button while the list is closed.
void CODComboBox::OnLButtonDown(UINT nFlags, CPoint point)
{
    if ((GetStyle() & 3) == CBS_DROPDOWNLIST && !m_bDropped && m_button.GetSafeHwnd())
    {
        m_button.SendMessage(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
        return;
    }
    CODNcMgrWnd::OnLButtonDown(nFlags, point);
}

// OnPaint fills the background itself, so erasing it first would only flicker.
BOOL CODComboBox::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CODComboBox::OnPaint()
{
    CPaintDC dc(this);
    RECT c;
    GetClientRect(&c);
    // A background picture takes precedence over the colour, and a colour of 0xFFFFFFFF leaves the
    // background unpainted. The other combo box types show their text in the edit, so only
    // CBS_DROPDOWNLIST draws the item here.
    if (HasBkImage())
        DrawBkImage(&dc, &c);
    else if (m_crBk != 0xFFFFFFFF)
        dc.FillSolidRect(&c, m_crBk);
    dc.SetBkMode(TRANSPARENT);
    if ((GetStyle() & 3) == CBS_DROPDOWNLIST)
        DrawItem(&dc, &c);
}

void CODComboBox::DrawItem(CDC* dc, const RECT* rect)
{
    CODListBox* list = List();
    ODListBoxItem item;
    int sel = list ? list->GetCurSel() : -1;
    if (sel < 0 || !list->GetItem(sel, &item))
        return;
    RECT r = *rect;
    if ((item.flags & ODLB_FLAG_IMAGE) && list->GetImageList())
    {
        list->GetImageList()->DrawImage(dc, item.image, r.left, r.top, 0);
        // Moves the text past the image plus a gap of 2 pixels: an image 16 wide lets it start 18
        // pixels from the left edge. With another imagePos the text keeps the full rectangle.
        if (item.imagePos == 0)
            r.left += list->GetImageList()->GetImageWidth() + 2;
    }
    if ((item.flags & ODLB_FLAG_TEXT) && item.text)
    {
        CFont font;
        font.CreateFontIndirect(&list->GetLogFont());
        CFont* old = dc->SelectObject(&font);
        dc->SetTextColor(list->GetNormalTextColor());
        dc->DrawText(item.text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        // The old font goes back before font is destroyed at the end of the block, since a font
        // must not be deleted while a DC holds it.
        dc->SelectObject(old);
    }
}

// ---------------------------------------------------------------------------------------------
// Messages of the system combo box

LRESULT CODComboBox::OnCbGetCurSel(WPARAM, LPARAM)
{
    return GetCurSel();
}

LRESULT CODComboBox::OnCbSetCurSel(WPARAM wParam, LPARAM)
{
    int index = static_cast<int>(wParam);
    // An index of -1 is refused like one past the end, and both selection and text stay as they
    // are.
    if (index < 0 || index >= GetCount())
        return CB_ERR; // the caller learns that nothing was selected
    return SetCurSel(index);
}

LRESULT CODComboBox::OnGetText(WPARAM wParam, LPARAM lParam)
{
    // An edit with ES_PASSWORD does not hand out its text: the answer is 0 here and for the length
    // as well.
    if (m_edit.GetSafeHwnd() && (m_edit.GetStyle() & ES_PASSWORD))
        return 0;
    char* buffer = reinterpret_cast<char*>(lParam);
    int size = static_cast<int>(wParam);
    if (buffer == NULL || size <= 0)
        return 0;
    const CString& text = m_edit.GetText();
    // Copies at most size - 1 characters and adds the terminator: "Green" with a size of 4 arrives
    // as "Gre".
    lstrcpynA(buffer, text, size);
    return text.GetLength() < size ? text.GetLength() : size;
}

LRESULT CODComboBox::OnGetTextLength(WPARAM, LPARAM)
{
    if (m_edit.GetSafeHwnd() && (m_edit.GetStyle() & ES_PASSWORD))
        return 0;
    return m_edit.GetText().GetLength();
}

LRESULT CODComboBox::OnSetText(WPARAM, LPARAM lParam)
{
    if (m_edit.GetSafeHwnd() && (m_edit.GetStyle() & ES_PASSWORD))
        return 0;
    const char* text = reinterpret_cast<const char*>(lParam);
    // Changes the field text but not the selection in the list, so a CBS_DROPDOWNLIST box goes on
    // painting the selected item.
    SetFieldText(text ? text : "");
    return 1;
}
