// CODEdit: class, skin, painting, creation, focus and the context menu.
#include "ODEdit.h"

#include <string.h>

#include "ODCtrl.h"
#include "ODWndHelpers.h"
#include "core/text/Log.h"

// The text messages are mapped to handlers because the text lives in m_strText, where the default
// window procedure would not find it.
IMPLEMENT_DYNAMIC(CODEdit, CWnd)

BEGIN_MESSAGE_MAP(CODEdit, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CHAR()
ON_WM_KEYDOWN()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_SETCURSOR()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_TIMER()
ON_WM_GETDLGCODE()
ON_WM_ENABLE()
ON_WM_CONTEXTMENU()
ON_MESSAGE(WM_GETTEXT, OnGetText)
ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
ON_MESSAGE(WM_SETTEXT, OnSetText)
ON_MESSAGE(WM_CUT, OnCut)
ON_MESSAGE(WM_COPY, OnCopy)
ON_MESSAGE(WM_PASTE, OnPaste)
ON_MESSAGE(WM_CLEAR, OnClear)
END_MESSAGE_MAP()

namespace
{
const char kEditSection[] = "ODEdit";
const char kEditClassName[] = "ODEDIT";
// Indexed by the Color enum, so the order must match it. The caret colour has no theme key: its
// slot is NULL and LoadTheme skips it.
const char* const kEditColorKeys[CODEdit::ColorCount] = {
    "DisableTextColor", "TextColor", "DisableBkgndColor", "BkgndColor", "SelTextColor",
    "SelBkgndColor",    NULL,        "BorderColor"};
const char* const kTextKeys[CODEdit::TextCount] = {
    "TextFont", "BkImg", "PwdImg", "MenuCut", "MenuCopy", "MenuPaste", "MenuClear", "MenuSelAll"};
} // namespace

// Also indexed by the Color enum. The system colours are read once at program start, so a later
// change of them does not reach these values.
COLORREF CODEdit::s_colors[ColorCount] = {
    GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_GRAYTEXT),
    GetSysColor(COLOR_WINDOW),     GetSysColor(COLOR_WINDOW),     GetSysColor(COLOR_HIGHLIGHT),
    GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOWTEXT)};
int CODEdit::s_nCaretWidth = 1;
int CODEdit::s_nBorderWidth = 1;
int CODEdit::s_nUsePwdImg = 0;
int CODEdit::s_nBkMode = 0;
char CODEdit::s_szPwdChar[2] = "*";
char CODEdit::s_szTexts[TextCount][128] = {"", "", "", "剪切", "复制", "粘贴", "删除", "全选"};

// CS_DBLCLKS is what makes Windows send the double-click message handled in the map. The two
// redraw styles repaint the whole edit on a resize, which the vertically centred text needs.
void ODRegisterEditClass()
{
    ODRegisterWindowClass(kEditClassName, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                          "ODRegisterEditClass");
}

// Starts from the class-wide theme values with every "own" flag off, so later theme changes still
// reach this edit. A selection start of -1 means nothing is selected. The margins are half the
// border plus 2: a border of 1 gives 0 + 2 = 2, a border of 4 gives 4.
CODEdit::CODEdit()
    : m_nCaretWidth(s_nCaretWidth), m_bOwnCaretWidth(FALSE), m_nBorderWidth(s_nBorderWidth),
      m_bOwnBorderWidth(FALSE), m_nUsePwdImg(s_nUsePwdImg), m_bOwnUsePwdImg(FALSE),
      m_nBkMode(s_nBkMode), m_bOwnBkMode(FALSE), m_bOwnPwdChar(FALSE), m_dwEditStyle(0),
      m_bFocus(FALSE), m_nCaret(0), m_bCaretPhase(FALSE), m_bCaretShown(FALSE), m_nPwdSpacing(1),
      m_bNotify(TRUE), m_nLimit(-1), m_nSelStart(-1), m_nSelAnchor(-1), m_nSelLength(0),
      m_bDragging(FALSE), m_nScroll(0), m_nDragAnchor(0), m_nBorderState(1)
{
    ODRegisterEditClass();
    for (int i = 0; i < ColorCount; ++i)
    {
        m_colors[i] = s_colors[i];
        m_bOwnColor[i] = FALSE;
    }
    for (int i = 0; i < TextCount; ++i)
    {
        lstrcpynA(m_szTexts[i], s_szTexts[i], sizeof(m_szTexts[i]));
        m_bOwnText[i] = FALSE;
    }
    lstrcpynA(m_szPwdChar, s_szPwdChar, sizeof(m_szPwdChar));
    int half = m_nBorderWidth >= 1 ? m_nBorderWidth / 2 : 0;
    m_nLeftMargin = m_nRightMargin = half + 2;
    ODDefaultLogFont(&m_logFont);
}

// The window must go while this class's members and handlers still exist; left to the base
// destructor, its last messages would no longer arrive here.
CODEdit::~CODEdit()
{
    if (m_hWnd)
        DestroyWindow();
}

// Changes only the class-wide values. An existing edit takes them over when its ApplyTheme runs, a
// new one in its constructor.
void CODEdit::LoadTheme()
{
    for (int i = 0; i < ColorCount; ++i)
        if (kEditColorKeys[i])
            s_colors[i] = ODGetColor(kEditSection, kEditColorKeys[i], s_colors[i]);
    s_nBorderWidth = ODGetInt(kEditSection, "BorderWidth", s_nBorderWidth);
    s_nUsePwdImg = ODGetInt(kEditSection, "UsePwdImg", s_nUsePwdImg);
    s_nBkMode = ODGetInt(kEditSection, "BkMode", s_nBkMode);
    // The current value is itself an argument of each read, so the result goes to buf first;
    // source and destination would otherwise be the same memory.
    char buf[128];
    ODGetString(kEditSection, "PwdChar", s_szPwdChar, buf, 2);
    lstrcpynA(s_szPwdChar, buf, sizeof(s_szPwdChar));
    for (int i = 0; i < TextCount; ++i)
    {
        ODGetString(kEditSection, kTextKeys[i], s_szTexts[i], buf, sizeof(buf));
        lstrcpynA(s_szTexts[i], buf, sizeof(s_szTexts[i]));
    }
}

// Copies the class-wide values into this edit, except where an "own" flag says the edit has been
// given its own. It also runs before the window exists (from Create), so anything that needs a
// handle is guarded.
void CODEdit::ApplyTheme()
{
    for (int i = 0; i < ColorCount; ++i)
        if (!m_bOwnColor[i])
            m_colors[i] = s_colors[i];
    if (!m_bOwnCaretWidth)
        m_nCaretWidth = s_nCaretWidth;
    if (!m_bOwnUsePwdImg)
        m_nUsePwdImg = s_nUsePwdImg;
    if (!m_bOwnBkMode)
        m_nBkMode = s_nBkMode;
    if (!m_bOwnPwdChar)
        lstrcpynA(m_szPwdChar, s_szPwdChar, sizeof(m_szPwdChar));
    for (int i = 0; i < TextCount; ++i)
        if (!m_bOwnText[i])
            lstrcpynA(m_szTexts[i], s_szTexts[i], sizeof(m_szTexts[i]));
    CODSkinFrame::SetColor(m_colors[ColorBorder], 0);
    if (!m_bOwnBorderWidth)
    {
        m_nBorderWidth = s_nBorderWidth;
        RECT w = {m_nBorderWidth, m_nBorderWidth, m_nBorderWidth, m_nBorderWidth};
        SetBorderWidths(NULL, &w);
    }
    if (IsPassword() && m_nUsePwdImg && !m_bOwnText[TextPwdImg])
    {
        m_pwdImage.Clear();
        ODLoadImage(m_szTexts[TextPwdImg], &m_pwdImage);
    }
    else
        m_pwdImage.Clear();
    // An image the edit owns is left alone while mode 1 is on. Leaving mode 1 drops the image,
    // whoever set it.
    if (m_nBkMode == 1 && !m_bOwnText[TextBkImg])
    {
        m_bkImage.Clear();
        ODLoadImage(m_szTexts[TextBkImg], &m_bkImage);
        m_bkImage.SetDrawMode(1);
    }
    else if (m_nBkMode != 1)
        m_bkImage.Clear();
    // In mode 2 the background is the parent's pixels, so the parent's area under the edit has to
    // be repainted too.
    if (m_nBkMode == 2 && m_hWnd && ::GetParent(m_hWnd))
    {
        RECT r;
        GetInnerRect(&r);
        ::MapWindowPoints(m_hWnd, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(&r), 2);
        ::InvalidateRect(::GetParent(m_hWnd), &r, TRUE);
    }
}

// Runs once the window exists. The images get this window and a timer id each, which OnTimer uses
// to pass ticks on. WS_BORDER is removed because DrawBorder paints the frame inside the client
// area. The mark is what the broadcast procedures below look for.
void CODEdit::SetupWindow(BOOL chooseFont)
{
    ApplyTheme();
    if (chooseFont)
        InitFont();
    m_bkImage.SetOwner(this, TimerBkImg, TRUE);
    m_bkImage.SetDrawMode(1);
    m_pwdImage.SetOwner(this, TimerPwdImg, TRUE);
    ModifyStyle(WS_BORDER, 0, SWP_FRAMECHANGED);
    ODMarkWindow(m_hWnd, "ODEdit", OD_MARK_EDIT);
}

BOOL CODEdit::Create(LPCTSTR, LPCTSTR, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                     CCreateContext*)
{
    ApplyTheme();
    dwStyle |= 0x52010000; // WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP
    // Set before the window is made and again afterwards, because OnCreate runs inside
    // CWnd::Create and replaces it with the style from the create structure. SetupWindow likewise
    // runs twice, and only the second run chooses the font.
    m_dwEditStyle = dwStyle;
    if (!CWnd::Create(kEditClassName, NULL, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    m_dwEditStyle = dwStyle;
    SetupWindow(TRUE);
    return TRUE;
}

BOOL CODEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return Create(kEditClassName, NULL, dwStyle, rect, pParentWnd, nID, NULL);
}

int CODEdit::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Adds WS_CHILD, WS_VISIBLE and WS_CLIPCHILDREN to the recorded style only; the window itself
    // is not changed here.
    m_dwEditStyle = static_cast<DWORD>(lpCreateStruct->style) | 0x52000000;
    SetupWindow(FALSE);
    return 0;
}

// Replaces a dialog item rather than subclassing it: a new edit is created with the same rectangle
// and id, placed directly behind the item in the z-order to keep its tab position, and only then
// is the item destroyed. The item's text is not carried over. If creation fails, the item stays.
BOOL CODEdit::CreateFromDlgItem(DWORD style, UINT id, CWnd* parent)
{
    if (parent == NULL)
        return FALSE;
    HWND item = ::GetDlgItem(parent->GetSafeHwnd(), static_cast<int>(id));
    if (item == NULL)
        return FALSE;
    RECT r;
    ::GetWindowRect(item, &r);
    ::MapWindowPoints(NULL, parent->GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
    if (!Create(kEditClassName, NULL, style, r, parent, id, NULL))
        return FALSE;
    ::SetWindowPos(m_hWnd, item, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
    ::DestroyWindow(item);
    return TRUE;
}

// On success hWnd has been destroyed, so the caller must not use it again. The window is looked up
// anew by its id, which must therefore be unique among its siblings.
BOOL CODEdit::SubclassFromHwnd(HWND hWnd)
{
    if (!::IsWindow(hWnd))
        return FALSE;
    return CreateFromDlgItem(static_cast<DWORD>(::GetWindowLong(hWnd, GWL_STYLE)),
                             static_cast<UINT>(::GetDlgCtrlID(hWnd)),
                             CWnd::FromHandle(::GetParent(hWnd)));
}

// Only a font that was found goes through SetLogFont, which marks it as the edit's own and
// repaints; otherwise lf is stored without the mark.
void CODEdit::InitFont()
{
    LOGFONT lf;
    if (ODFindInheritedFont(m_hWnd, &lf))
        SetLogFont(&lf, TRUE);
    else
        m_logFont = lf;
}

// A NULL font keeps the present one but still sets the own mark.
void CODEdit::SetLogFont(const LOGFONT* font, BOOL redraw)
{
    if (font)
        m_logFont = *font;
    m_bOwnText[TextFont] = TRUE;
    if (redraw && m_hWnd)
        Invalidate(FALSE);
}

// Returns the previous setting. The image is loaded even if the edit is not a password edit;
// UsesPwdImages decides at painting time whether it is shown.
BOOL CODEdit::SetUsePwdImg(BOOL use)
{
    BOOL old = m_nUsePwdImg;
    m_nUsePwdImg = use;
    m_bOwnUsePwdImg = TRUE;
    if (use && !m_bOwnText[TextPwdImg])
    {
        m_pwdImage.Clear();
        ODLoadImage(m_szTexts[TextPwdImg], &m_pwdImage);
    }
    else if (!use)
        m_pwdImage.Clear();
    if (old != use && m_hWnd)
        Invalidate(FALSE);
    return old;
}

// Mode 1 paints the image, mode 2 the parent's pixels, and other values the solid colour. The
// choice becomes the edit's own, so a theme change no longer alters it. Returns the previous mode.
int CODEdit::SetBkMode(int mode)
{
    int old = m_nBkMode;
    m_nBkMode = mode;
    m_bOwnBkMode = TRUE;
    if (mode == 1 && !m_bOwnText[TextBkImg])
    {
        m_bkImage.Clear();
        ODLoadImage(m_szTexts[TextBkImg], &m_bkImage);
        m_bkImage.SetDrawMode(1);
    }
    if (old != mode && m_hWnd)
        Invalidate(FALSE);
    return old;
}

// A colour of -1 or a negative width leaves that part as it is. The margins are shifted by the
// change in half width, not set anew: going from 1 to 4 moves them by 2 - 0, so 2 becomes 4. The
// old half must be taken before m_nBorderWidth is overwritten.
void CODEdit::SetBorder(int width, COLORREF color)
{
    if (color != static_cast<COLORREF>(-1))
    {
        m_colors[ColorBorder] = color;
        m_bOwnColor[ColorBorder] = TRUE;
        CODSkinFrame::SetColor(color, 0);
    }
    if (width >= 0)
    {
        int oldHalf = m_nBorderWidth >= 1 ? m_nBorderWidth / 2 : 0;
        int newHalf = width >= 1 ? width / 2 : 0;
        m_nBorderWidth = width;
        m_bOwnBorderWidth = TRUE;
        RECT w = {width, width, width, width};
        SetBorderWidths(NULL, &w);
        m_nLeftMargin += newHalf - oldHalf;
        m_nRightMargin += newHalf - oldHalf;
    }
    if (m_hWnd)
        Invalidate(FALSE);
}

CString CODEdit::SetTipText(const CString& text)
{
    m_strTip = text;
    // Checked before SetWindowTip, since afterwards the tooltip window may exist. The maximum
    // width is sent just once, after creation; it lets long tips wrap at 300 pixels.
    BOOL created = m_tooltip.GetSafeHwnd() == NULL;
    if (m_tooltip.SetWindowTip(this, m_strTip) && created)
        m_tooltip.SendMessage(TTM_SETMAXTIPWIDTH, 0, 300);
    return m_strTip;
}

BOOL CODEdit::PreTranslateMessage(MSG* pMsg)
{
    // Relayed before the base class, which may consume the message.
    m_tooltip.RelayWindowTip(this, m_strTip, pMsg);
    return CWnd::PreTranslateMessage(pMsg);
}

void CODEdit::CaptureBackground(CDC* dc)
{
    if (dc == NULL || m_hWnd == NULL || ::GetParent(m_hWnd) == NULL)
        return;
    RECT inner;
    GetInnerRect(&inner);
    // The source position is in the parent's client coordinates, so dc has to hold the parent's
    // pixels at that origin. With the edit at (10, 20) in its parent and a border of 1, at is (11,
    // 21).
    RECT inParent = inner;
    ::MapWindowPoints(m_hWnd, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(&inParent), 2);
    POINT at = {inParent.left, inParent.top};
    m_snapshot.Capture(dc, &inner, &at);
}

void CODEdit::KillTimers()
{
    KillTimer(TimerCaret);
    KillTimer(TimerPwdImg);
    KillTimer(TimerBkImg);
}

// Theme messages have no map entry and so end up here. They are still passed on after the edit has
// updated itself.
LRESULT CODEdit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (ODIsThemeMsg(message, lParam))
    {
        ApplyTheme();
        Invalidate(TRUE);
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// Measuring

void CODEdit::GetInnerRect(RECT* out)
{
    // The frame is drawn inside the client area, so its widths are taken off: a 200 x 20 client
    // with borders of 1 leaves (1, 1, 199, 19).
    GetClientRect(out);
    RECT w;
    GetBorderWidths(&w);
    out->left += w.left;
    out->top += w.top;
    out->right -= w.right;
    out->bottom -= w.bottom;
}

char CODEdit::PasswordChar() const
{
    // An empty password character would show nothing: "*" stands in.
    return m_szPwdChar[0] ? m_szPwdChar[0] : '*';
}

// Measuring and painting both ask this, so they agree on images or characters. Without a loaded
// image a password edit falls back to characters.
BOOL CODEdit::UsesPwdImages() const
{
    return IsPassword() && m_nUsePwdImg && !m_pwdImage.IsEmpty();
}

// A password shows one character per byte, so a double-byte character counts as two. This keeps
// the byte offsets of caret and selection valid in the shown text.
CString CODEdit::ShownText() const
{
    if (IsPassword())
        return CString(PasswordChar(), m_strText.GetLength());
    return m_strText;
}

// Spacing lies on both sides of the image and the caret has room of its own: a 12-pixel frame with
// spacing 1 and caret width 1 gives 12 + 2 + 1 = 15.
int CODEdit::CellWidth()
{
    SIZE fs = m_pwdImage.GetFrameSize();
    return fs.cx + 2 * m_nPwdSpacing + m_nCaretWidth;
}

// Width of the first given bytes as shown, with 0 for none. Characters are measured with the same
// m_logFont that DrawPlainText uses; with images it is a plain product, 3 bytes at 15 pixels
// giving 45.
int CODEdit::TextWidth(int bytes)
{
    if (bytes <= 0)
        return 0;
    if (UsesPwdImages())
        return bytes * CellWidth();
    CString shown = ShownText();
    if (bytes > shown.GetLength())
        bytes = shown.GetLength();
    HDC dc = ::GetDC(m_hWnd);
    HFONT font = ::CreateFontIndirectA(&m_logFont);
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE s = {0, 0};
    ::GetTextExtentPoint32A(dc, shown, bytes, &s);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::ReleaseDC(m_hWnd, dc);
    return s.cx;
}

int CODEdit::CaretX()
{
    // This position does not include the scroll offset, whereas the drawing methods subtract
    // m_nScroll.
    return m_nLeftMargin + TextWidth(m_nCaret) + m_nCaretWidth + 1;
}

// ---------------------------------------------------------------------------------------------
// Painting

BOOL CODEdit::OnEraseBkgnd(CDC*)
{
    // OnPaint covers the client area itself, so erasing first would only cause flicker.
    return TRUE;
}

void CODEdit::OnPaint()
{
    // Constructed before the empty check, because it is what validates the update region;
    // returning without it would bring WM_PAINT back again and again.
    CPaintDC pdc(this);
    RECT client;
    GetClientRect(&client);
    if (IsRectEmpty(&client))
        return;
    CODDrawBuffer buf(&pdc, &client, FALSE);
    RECT inner;
    GetInnerRect(&inner);
    DrawBackground(&buf, &inner);
    DrawText(&buf, &inner);
    // The border comes last so that it covers scrolled text running past the inner rectangle.
    DrawBorder(&buf, &client);
}

void CODEdit::DrawBackground(CDC* dc, const RECT* rect)
{
    BOOL enabled = IsWindowEnabled();
    HWND parent = ::GetParent(m_hWnd);
    if (m_nBkMode == 2 && parent && ::IsWindow(parent))
    {
        ODPaintParentPixels(m_snapshot, dc, m_hWnd, rect);
        return;
    }
    // Mode 1 without a loaded image falls through to the solid colour below.
    if (m_nBkMode == 1 && !m_bkImage.IsEmpty())
    {
        m_bkImage.Draw(dc, rect, enabled ? 0 : 1);
        return;
    }
    dc->FillSolidRect(rect, enabled ? m_colors[ColorBk] : m_colors[ColorDisableBk]);
}

void CODEdit::DrawBorder(CDC* dc, const RECT* rect)
{
    CODSkinFrame::Draw(dc, rect, m_nBorderState);
}

void CODEdit::DrawText(CDC* dc, const RECT* rect)
{
    if (UsesPwdImages())
        DrawPasswordImages(dc, rect);
    else
        DrawPlainText(dc, rect);
}

void CODEdit::DrawPlainText(CDC* dc, const RECT* rect)
{
    CFont font;
    font.CreateFontIndirect(&m_logFont);
    CFont* oldFont = dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    BOOL enabled = IsWindowEnabled();
    COLORREF text = enabled ? m_colors[ColorText] : m_colors[ColorDisableText];
    dc->SetTextColor(text);
    CString shown = ShownText();
    TEXTMETRICA tm;
    ::GetTextMetricsA(dc->GetSafeHdc(), &tm);
    int x0 = rect->left + m_nLeftMargin - m_nScroll;
    int y = rect->top + (rect->bottom - rect->top - tm.tmHeight) / 2;
    // The stored length may be negative. Only its size counts here, and m_nSelStart is taken as
    // the left end.
    int selLen = m_nSelLength < 0 ? -m_nSelLength : m_nSelLength;
    if (m_nSelStart < 0 || selLen == 0 || m_nSelStart >= shown.GetLength())
    {
        dc->TextOut(x0, y, shown);
    }
    else
    {
        // Cuts a selection that reaches past the text: 5 bytes with start 3 and length 4 leave 2.
        if (m_nSelStart + selLen > shown.GetLength())
            selLen = shown.GetLength() - m_nSelStart;
        // Three runs are drawn side by side: "abcdef" with start 2 and length 3 splits into "ab",
        // "cde" and "f". The measured widths of the first two place the runs after them, and only
        // the middle one is opaque.
        CString a = shown.Left(m_nSelStart), b = shown.Mid(m_nSelStart, selLen),
                c = shown.Mid(m_nSelStart + selLen);
        SIZE sa = {0, 0}, sb = {0, 0};
        ::GetTextExtentPoint32A(dc->GetSafeHdc(), a, a.GetLength(), &sa);
        ::GetTextExtentPoint32A(dc->GetSafeHdc(), b, b.GetLength(), &sb);
        dc->TextOut(x0, y, a);
        dc->SetBkMode(OPAQUE);
        dc->SetBkColor(m_colors[ColorSelBk]);
        dc->SetTextColor(m_colors[ColorSelText]);
        dc->TextOut(x0 + sa.cx, y, b);
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(text);
        dc->TextOut(x0 + sa.cx + sb.cx, y, c);
    }
    if (m_bCaretShown && m_bCaretPhase)
    {
        SIZE before = {0, 0};
        ::GetTextExtentPoint32A(dc->GetSafeHdc(), shown, m_nCaret, &before);
        int x = x0 + before.cx;
        CPen pen(PS_SOLID, m_nCaretWidth, m_colors[ColorCaret]);
        CPen* oldPen = dc->SelectObject(&pen);
        // R2_NOT inverts the pixels already there, so the caret shows over both plain and selected
        // text. It has to be drawn after them.
        int oldRop = dc->SetROP2(R2_NOT);
        dc->MoveTo(x, y);
        dc->LineTo(x, y + tm.tmHeight);
        dc->SetROP2(oldRop);
        dc->SelectObject(oldPen);
    }
    // The old font goes back before the local CFont is destroyed, since GDI does not delete an
    // object that is still selected.
    dc->SelectObject(oldFont);
}

void CODEdit::DrawPasswordImages(CDC* dc, const RECT* rect)
{
    SIZE fs = m_pwdImage.GetFrameSize();
    int cell = CellWidth();
    int x0 = rect->left + m_nLeftMargin - m_nScroll;
    int y = rect->top + (rect->bottom - rect->top - fs.cy) / 2;
    int selLen = m_nSelLength < 0 ? -m_nSelLength : m_nSelLength;
    for (int i = 0; i < m_strText.GetLength(); ++i)
    {
        // One cell per byte: with x0 = 3 and a cell of 15, index 2 starts at 33 and its image,
        // after a spacing of 1, at 34.
        int x = x0 + i * cell;
        // The selection fills the full cell and height before the image, which is then drawn on
        // top.
        if (m_nSelStart >= 0 && i >= m_nSelStart && i < m_nSelStart + selLen)
            dc->FillSolidRect(x, rect->top, cell, rect->bottom - rect->top, m_colors[ColorSelBk]);
        RECT r = {x + m_nPwdSpacing, y, x + m_nPwdSpacing + fs.cx, y + fs.cy};
        m_pwdImage.Draw(dc, &r, 0);
    }
    if (m_bCaretShown && m_bCaretPhase)
    {
        // The caret takes its height from the font, not the image, just as in plain text.
        TEXTMETRICA tm;
        CFont font;
        font.CreateFontIndirect(&m_logFont);
        CFont* oldFont = dc->SelectObject(&font);
        ::GetTextMetricsA(dc->GetSafeHdc(), &tm);
        dc->SelectObject(oldFont);
        int x = x0 + m_nCaret * cell;
        int top = rect->top + (rect->bottom - rect->top - tm.tmHeight) / 2;
        CPen pen(PS_SOLID, m_nCaretWidth, m_colors[ColorCaret]);
        CPen* oldPen = dc->SelectObject(&pen);
        int oldRop = dc->SetROP2(R2_NOT);
        dc->MoveTo(x, top);
        dc->LineTo(x, top + tm.tmHeight);
        dc->SetROP2(oldRop);
        dc->SelectObject(oldPen);
    }
}

// ---------------------------------------------------------------------------------------------
// Focus, cursor, timers, menu

void CODEdit::OnSetFocus(CWnd*)
{
    m_bFocus = TRUE;
    m_bCaretShown = TRUE;
    // Starting in the visible phase shows the caret at once instead of after the first 500 ms.
    m_bCaretPhase = TRUE;
    Invalidate(FALSE);
    SetTimer(TimerCaret, 500);
}

void CODEdit::OnKillFocus(CWnd*)
{
    m_bFocus = FALSE;
    // Mouse capture is given up only if this edit holds it, so another window's capture is left
    // alone.
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    m_bCaretShown = FALSE;
    KillTimer(TimerCaret);
    Invalidate(FALSE);
}

void CODEdit::OnTimer(UINT_PTR id)
{
    if (id == TimerCaret)
    {
        m_bCaretPhase = !m_bCaretPhase;
        Invalidate(FALSE);
    }
    else if (id == TimerPwdImg)
    {
        m_pwdImage.OnTick();
        Invalidate(FALSE);
    }
    else if (id == TimerBkImg)
    {
        m_bkImage.OnTick();
        Invalidate(FALSE);
    }
}

UINT CODEdit::OnGetDlgCode()
{
    // DLGC_WANTCHARS plus DLGC_WANTARROWS (0x80 + 0x01): the dialog leaves characters and arrow
    // keys to the edit but keeps Tab for moving the focus.
    return 0x81;
}

void CODEdit::OnEnable(BOOL)
{
    // The repaint is needed because text and background depend on the enabled state.
    ClearSelection();
    Invalidate(FALSE);
}

BOOL CODEdit::OnSetCursor(CWnd*, UINT nHitTest, UINT)
{
    POINT pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    RECT inner;
    GetInnerRect(&inner);
    // Over the border the default cursor applies; the I-beam is for the inner area only.
    if (nHitTest == HTCLIENT && PtInRect(&inner, pt))
    {
        ::SetCursor(::LoadCursor(NULL, IDC_IBEAM));
        return TRUE;
    }
    return static_cast<BOOL>(Default());
}

void CODEdit::OnMouseLeave()
{
    m_nBorderState = 0;
}

void CODEdit::ShowContextMenu(POINT pt)
{
    // Creating the window again empties it.
    if (!m_menu.Create(this, 1, FALSE))
        return;
    // The captions come from m_szTexts, so theme or own texts apply. The Cmd ids must match the
    // cases in OnCommand, where the choice arrives.
    m_menu.AddItem(m_szTexts[TextMenuCut], CmdCut, "", FALSE, 0);
    m_menu.AddItem(m_szTexts[TextMenuCopy], CmdCopy, "", FALSE, 0);
    m_menu.AddItem(m_szTexts[TextMenuPaste], CmdPaste, "", FALSE, 0);
    m_menu.AddItem(m_szTexts[TextMenuClear], CmdClear, "", FALSE, 0);
    m_menu.AddItem("", 0, "", FALSE, 0);
    m_menu.AddItem(m_szTexts[TextMenuSelAll], CmdSelAll, "", FALSE, 0);
    m_menu.ShowAt(0, pt.x, pt.y, this);
}

void CODEdit::OnContextMenu(CWnd*, CPoint pos)
{
    ShowContextMenu(pos);
}

BOOL CODEdit::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam))
    {
    case CmdCut: Cut(); break;
    case CmdCopy: Copy(); break;
    case CmdPaste: Paste(); break;
    case CmdClear:
        // The read-only check is made here, before DeleteSel is called.
        if (!IsReadOnly())
            DeleteSel();
        break;
    case CmdSelAll: SelectAll(); break;
    default: return CWnd::OnCommand(wParam, lParam);
    }
    // Returns the focus to the edit after one of its own commands; other ids have already left
    // through the base class.
    SetFocus();
    return TRUE;
}

// The name and OD_MARK_EDIT must stay the same as in SetupWindow's ODMarkWindow call, or edits
// would no longer be recognised. The parameter has to point to an ODBroadcastInfo that lives until
// the enumeration ends.
BOOL CALLBACK ODEditBroadcastProc(HWND hWnd, LPARAM info)
{
    return ODBroadcastByProp(hWnd, reinterpret_cast<const ODBroadcastInfo*>(info), "ODEdit",
                             OD_MARK_EDIT, TRUE);
}

BOOL CALLBACK ODEditBroadcastChildProc(HWND hWnd, LPARAM info)
{
    return ODBroadcastByProp(hWnd, reinterpret_cast<const ODBroadcastInfo*>(info), "ODEdit",
                             OD_MARK_EDIT, FALSE);
}
