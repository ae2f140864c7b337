/*
 * Gives a dialog a frame, caption and client background drawn from the skin in place of the
 * system's. LoadTheme fills the class statics, Init and ApplyTheme copy them into the object, and
 * values set on the object itself are flagged so that a theme change passes them by. OnInitDialog
 * records the created style in m_dwStyle; until then it is 0, and the painting and region code
 * does nothing. From there the non-client handlers lay out, paint and hit-test the frame by that
 * recorded style, and state changes are shown by sending WM_NCPAINT. Erasing the client also hands
 * the fresh background to child controls that show it through.
 */
#include "ODDialog.h"

#include "ODCtrl.h"
#include "ODButton.h"
#include "ODStatic.h"
#include "parts/ODDrawBuffer.h"

#include <windowsx.h>
// Only its coordinate macros are used: its SubclassWindow macro would hide CWnd's method from
// the sources compiled after this one in a batch.
#undef SubclassWindow

IMPLEMENT_DYNAMIC(CODDialog, CDialog)

BEGIN_MESSAGE_MAP(CODDialog, CDialog)
ON_WM_PAINT()
ON_WM_NCCALCSIZE()
ON_WM_NCPAINT()
ON_WM_TIMER()
ON_WM_NCLBUTTONDOWN()
ON_WM_NCMOUSEMOVE()
ON_WM_NCLBUTTONUP()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_SIZE()
ON_MESSAGE(WM_NCACTIVATE, OnNcActivateMsg)
ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

namespace
{
const char kDialogSection[] = "ODDialog";
// The order must match the image indices: LoadTheme reads key i into s_szImages[i]. The eight Edge
// names and the eight Border names run through the sides and corners in the same order, so
// ApplyTheme can swap one for the other by part number.
const char* const kDialogImageKeys[CODDialog::ImgCount] = {
    "ClientBkImg",         "EdgeLeftImg",      "EdgeRightImg",      "EdgeTopImg",
    "EdgeBottomImg",       "EdgeLeftTopImg",   "EdgeRightTopImg",   "EdgeLeftBottomImg",
    "EdgeRightBottomImg",  "BorderLeftImg",    "BorderRightImg",    "BorderTopImg",
    "BorderBottomImg",     "BorderLeftTopImg", "BorderRightTopImg", "BorderLeftBottomImg",
    "BorderRightBottomImg"};
// Some ids start a range: title images use 60001 to 60003, system menu images 60006 to 60010,
// frame parts 60011 to 60018. The ranges must not overlap, since OnTimer gets the image index by
// subtracting the first id.
enum
{
    kTimerTitleStart = 60001,
    kTimerTitleText = 60004,
    kTimerClientImage = 60005,
    kTimerSysMenu = 60006,
    kTimerBorderFirst = 60011
};
} // namespace

// COLORREF keeps blue in the high byte, so this is pure blue.
COLORREF CODDialog::s_crBorder = 0xFF0000;
COLORREF CODDialog::s_crClientStart = GetSysColor(COLOR_BTNFACE);
COLORREF CODDialog::s_crClientEnd = GetSysColor(COLOR_BTNFACE);
int CODDialog::s_nClientBkMode = 0;
char CODDialog::s_szImages[ImgCount][128];

CODDialog::CODDialog() : CDialog(), m_nCaptionHeight(25)
{
    Init();
}

CODDialog::CODDialog(UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), m_nCaptionHeight(20)
{
    Init();
}

// Runs after the constructor has set m_nCaptionHeight, because the default height that a theme
// change falls back on (25 or 20) is copied from it here.
void CODDialog::Init()
{
    m_nDefaultCaptionHeight = m_nCaptionHeight;
    m_crBorder = s_crBorder;
    m_crClientStart = s_crClientStart;
    m_crClientEnd = s_crClientEnd;
    m_nClientBkMode = s_nClientBkMode;
    m_bOwnBorder = m_bOwnStart = m_bOwnEnd = m_bOwnBkMode = FALSE;
    for (int i = 0; i < ImgCount; ++i)
    {
        lstrcpynA(m_szImages[i], s_szImages[i], sizeof(m_szImages[i]));
        m_bOwnImage[i] = FALSE;
    }
    m_nUserValue = 0;
    m_dwStyle = 0;
    m_cxStd = m_cyStd = 0;
    m_clientGradient.SetColors(m_crClientStart, m_crClientEnd);
}

CODDialog::~CODDialog()
{
    m_clientImage.Stop(FALSE);
}

// Passes the present value as the fallback for each key, so a skin that lacks a key keeps what was
// there before. Strings go through buf so that the fallback is not also the output buffer.
void CODDialog::LoadTheme()
{
    CODDialogFrame::LoadSettings(kDialogSection);
    char buf[128];
    ODGetString(kDialogSection, "ClientBkImg", s_szImages[ImgClientBk], buf, sizeof(buf));
    lstrcpynA(s_szImages[ImgClientBk], buf, sizeof(buf));
    s_crBorder = ODGetColor(kDialogSection, "BorderColor", s_crBorder);
    s_crClientStart = ODGetColor(kDialogSection, "ClientStartColor", s_crClientStart);
    s_crClientEnd = ODGetColor(kDialogSection, "ClientEndColor", s_crClientEnd);
    s_nClientBkMode = ODGetInt(kDialogSection, "ClientBkMode", s_nClientBkMode);
    for (int i = ImgEdgeFirst; i < ImgCount; ++i)
    {
        ODGetString(kDialogSection, kDialogImageKeys[i], s_szImages[i], buf, sizeof(buf));
        lstrcpynA(s_szImages[i], buf, sizeof(buf));
    }
}

// Modes other than 1 leave the image empty, and OnEraseBkgnd then draws the gradient.
void CODDialog::LoadClientImage()
{
    m_clientImage.Clear();
    if (m_nClientBkMode == 1 && !m_bOwnImage[ImgClientBk])
    {
        ODLoadImage(m_szImages[ImgClientBk], &m_clientImage);
        m_clientImage.SetDrawMode(1);
    }
}

void CODDialog::ApplyTheme()
{
    CODDialogFrame::ApplyTheme(kDialogSection);
    if (!m_bOwnBorder)
        m_crBorder = s_crBorder;
    if (!m_bOwnStart)
        m_crClientStart = s_crClientStart;
    if (!m_bOwnEnd)
        m_crClientEnd = s_crClientEnd;
    if (!m_bOwnBkMode)
        m_nClientBkMode = s_nClientBkMode;
    for (int i = 0; i < ImgCount; ++i)
        if (!m_bOwnImage[i])
            lstrcpynA(m_szImages[i], s_szImages[i], sizeof(m_szImages[i]));
    LoadClientImage();
    // Without a window the style counts as 0, so the Border pictures are preferred until
    // OnInitDialog applies the theme again.
    DWORD style = m_hWnd ? m_dwStyle : 0;
    for (int part = 0; part < 8; ++part)
    {
        if (m_bOwnImage[ImgEdgeFirst + part])
            continue;
        const char* spec = m_szImages[ImgEdgeFirst + part];
        // WS_CAPTION is two bits, one of them WS_BORDER, so the whole mask must be compared: a
        // dialog with only a border would pass a plain bit test. Such a dialog takes the Border
        // picture where the skin names one and the Edge picture otherwise.
        if ((style & WS_CAPTION) != WS_CAPTION && m_szImages[ImgBorderFirst + part][0])
            spec = m_szImages[ImgBorderFirst + part];
        CODImage& img = Part(part);
        img.Clear();
        ODLoadImage(spec, &img);
        // Parts 0 to 3 are the sides and 4 to 7 the corners, which get a different draw mode.
        img.SetDrawMode(part < 4 ? 1 : 0);
    }
    CODSkinFrame::SetColor(m_crBorder, 0);
    m_clientGradient.SetColors(m_crClientStart, m_crClientEnd);
}

// A start of -1 keeps the present start colour; an end of -1 repeats the given start, so
// (RGB(255,0,0), -1) makes the client plain red. Colours set here no longer follow the theme.
void CODDialog::SetClientColors(COLORREF start, COLORREF end)
{
    if (start != static_cast<COLORREF>(-1))
    {
        m_crClientStart = start;
        m_bOwnStart = TRUE;
    }
    m_crClientEnd = end == static_cast<COLORREF>(-1) ? start : end;
    m_bOwnEnd = TRUE;
    m_clientGradient.SetColors(m_crClientStart, m_crClientEnd);
    if (m_hWnd)
        Invalidate(TRUE);
}

int CODDialog::SetClientBkMode(int mode)
{
    int old = m_nClientBkMode;
    if (mode != old)
    {
        m_nClientBkMode = mode;
        if (m_hWnd)
            Invalidate(TRUE);
    }
    // Set even when the mode is unchanged: asking for the current mode still pins it against later
    // theme changes.
    m_bOwnBkMode = TRUE;
    LoadClientImage();
    return old;
}

CString CODDialog::SetTipText(const CString& text)
{
    CString old = m_strTip;
    m_strTip = text;
    return old;
}

void CODDialog::EnableTip()
{
    BOOL created = m_tooltip.GetSafeHwnd() == NULL;
    // Sent only when the tooltip window has just been made. A maximum width also lets a long tip
    // wrap into several lines.
    if (m_tooltip.SetWindowTip(this, m_strTip) && created)
        m_tooltip.SendMessage(TTM_SETMAXTIPWIDTH, 0, 300);
}

void CODDialog::RelayTipEvent(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_tooltip.GetSafeHwnd())
    {
        // The text is refreshed before the event is relayed, so a tip that pops up shows the
        // current m_strTip.
        m_tooltip.UpdateTipText(m_strTip, this, 0);
        MSG msg = {};
        msg.hwnd = m_hWnd;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        msg.time = ::GetMessageTime();
        msg.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        m_tooltip.RelayEvent(&msg);
    }
    if (m_hWnd)
        SendMessage(WM_NCPAINT, 1, 0);
}

BOOL CODDialog::PreTranslateMessage(MSG* pMsg)
{
    m_tooltip.RelayWindowTip(this, m_strTip, pMsg);
    return CDialog::PreTranslateMessage(pMsg);
}

int CODDialog::SetUserValue(int v)
{
    int old = m_nUserValue;
    m_nUserValue = v;
    return old;
}

// Reads the stored title instead of asking the window. Answers the number of characters copied: a
// title of 10 with maxCount 5 gives 4 characters and the closing zero.
int CODDialog::GetWindowText(char* buffer, int maxCount) const
{
    if (buffer == NULL || maxCount <= 0)
        return 0;
    lstrcpynA(buffer, GetTitleText(), maxCount);
    int len = GetTitleText().GetLength();
    return len < maxCount - 1 ? len : maxCount - 1;
}

// In window coordinates, with the origin at the window's top left corner and the frame's sides
// included in the width.
void CODDialog::GetCaptionRect(RECT* out) const
{
    RECT w;
    ::GetWindowRect(m_hWnd, &w);
    SetRect(out, 0, 0, w.right - w.left, m_nCaptionHeight);
}

// The dialog knows its children's classes by their runtime class names.
static BOOL IsClassNamed(CWnd* wnd, const char* name)
{
    // Compares the exact name, so a derived class with a runtime name of its own does not match. A
    // NULL wnd, as for a child without a permanent CWnd object, answers FALSE.
    return wnd && lstrcmpA(wnd->GetRuntimeClass()->m_lpszClassName, name) == 0;
}

BOOL CODDialog::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    ODMarkWindow(m_hWnd, "ODDialog", OD_MARK_DIALOG);
    for (int i = 0; i < 3; ++i)
        CaptionImage(ImgTitleStart + i).SetOwner(this, kTimerTitleStart + i, FALSE);
    for (int i = 0; i < 5; ++i)
        CaptionImage(ImgSysMenu + i).SetOwner(this, kTimerSysMenu + i, FALSE);
    AttachTitle(this, kTimerTitleText);
    m_clientImage.SetOwner(this, kTimerClientImage, TRUE);
    for (int i = 0; i < 8; ++i)
        Part(i).SetOwner(this, kTimerBorderFirst + i, TRUE);
    // The style as created: the theme and the frame follow it.
    m_dwStyle = GetStyle();
    {
        // The standard client size: WM_NCCALCSIZE records it, but the creation's one comes
        // before the dialog is attached to this object, so it is taken from the frame here.
        RECT frame = {0, 0, 0, 0}, wr;
        ::AdjustWindowRectEx(&frame, m_dwStyle, FALSE, GetExStyle());
        // An empty client rectangle grows to the bare frame, whose size is then taken off the
        // window's. If the frame comes out as {-3, -26, 3, 3}, it is 6 by 29, and a window of 306
        // by 229 has a standard client of 300 by 200.
        GetWindowRect(&wr);
        m_cxStd = (wr.right - wr.left) - (frame.right - frame.left);
        m_cyStd = (wr.bottom - wr.top) - (frame.bottom - frame.top);
    }
    CString text;
    // The base class method is named because this class's own reads the title part, which has not
    // yet received the caption. Setting the same text again sends WM_SETTEXT, and OnSetText stores
    // it there.
    CWnd::GetWindowText(text);
    SetWindowText(text);
    // Needs m_dwStyle, which decides between Edge and Border pictures, and must come before
    // ApplyFrameMetrics, which measures the pictures loaded here.
    ApplyTheme();
    RECT w;
    GetBorderWidths(&w);
    ApplyFrameMetrics(&w, m_nCaptionHeight);
    SetStyle(m_dwStyle);
    // Stops the system from drawing its own caption buttons. m_dwStyle was recorded earlier and
    // still holds the bit.
    ModifyStyle(WS_SYSMENU, 0);
    int cx, cy;
    // Sizes the window so that the skin's frame leaves the standard client size. For a client of
    // 300 by 200, borders of 4 and a caption of 25, a captioned dialog becomes 308 by 229 and a
    // bordered one 308 by 208. The caption height replaces the top border and is not added to it.
    if ((m_dwStyle & WS_CAPTION) == WS_CAPTION)
    {
        cx = w.left + w.right + m_cxStd;
        cy = m_nCaptionHeight + w.bottom + m_cyStd;
    }
    else if (m_dwStyle & WS_BORDER)
    {
        cx = w.left + w.right + m_cxStd;
        cy = w.top + w.bottom + m_cyStd;
    }
    else
    {
        cx = m_cxStd;
        cy = m_cyStd;
    }
    SetWindowPos(NULL, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetTitleFont(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
    // Check boxes and radio buttons show the dialog's background through them.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    {
        CWnd* wnd = CWnd::FromHandlePermanent(child);
        if (!IsClassNamed(wnd, "CODButton"))
            continue;
        DWORD style = static_cast<DWORD>(::GetWindowLongPtrA(child, GWL_STYLE));
        // Bit 0x02 is set in BS_CHECKBOX (2), BS_AUTOCHECKBOX (3) and BS_AUTO3STATE (6) among
        // others; BS_AUTORADIOBUTTON (9) lacks it and needs a test of its own.
        if ((style & 0x02) || (style & 0x0F) == BS_AUTORADIOBUTTON)
            static_cast<CODButton*>(wnd)->SetTransparent(FALSE);
    }
    return TRUE;
}

// The caller passes default widths in; a side that has a picture overwrites its default with the
// picture's size, and the caption height follows the centre title picture in the same way. Call it
// only after the pictures are loaded.
void CODDialog::ApplyFrameMetrics(RECT* widths, int captionHeight)
{
    if (!Part(EdgeLeft).IsEmpty())
        widths->left = Part(EdgeLeft).GetFrameSize().cx;
    if (!Part(EdgeRight).IsEmpty())
        widths->right = Part(EdgeRight).GetFrameSize().cx;
    if (!Part(EdgeTop).IsEmpty())
        widths->top = Part(EdgeTop).GetFrameSize().cy;
    if (!Part(EdgeBottom).IsEmpty())
        widths->bottom = Part(EdgeBottom).GetFrameSize().cy;
    SetBorderWidths(NULL, widths);
    m_nCaptionHeight = CaptionImage(ImgTitleCenter).IsEmpty()
                           ? captionHeight
                           : CaptionImage(ImgTitleCenter).GetFrameSize().cy;
}

void CODDialog::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* p)
{
    // Kept before Default, which replaces rgrc[0] with the client area of the standard frame. That
    // result is used only for its size.
    RECT proposed = p->rgrc[0];
    Default();
    m_cxStd = p->rgrc[0].right - p->rgrc[0].left;
    m_cyStd = p->rgrc[0].bottom - p->rgrc[0].top;
    // This message also arrives before OnInitDialog has recorded the style, and then the window's
    // live style decides.
    DWORD style = m_dwStyle ? m_dwStyle : GetStyle();
    RECT w;
    GetBorderWidths(&w);
    // With borders of 4 and a caption of 25, a window of 308 by 229 at the origin gets the client
    // {4, 25, 304, 225}, again 300 by 200. Without caption or border the client is the whole
    // window.
    RECT c = proposed;
    if ((style & WS_CAPTION) == WS_CAPTION)
        SetRect(&c, proposed.left + w.left, proposed.top + m_nCaptionHeight,
                proposed.right - w.right, proposed.bottom - w.bottom);
    else if (style & WS_BORDER)
        SetRect(&c, proposed.left + w.left, proposed.top + w.top, proposed.right - w.right,
                proposed.bottom - w.bottom);
    p->rgrc[0] = c;
    SendMessage(WM_NCPAINT, 0, 0);
}

void CODDialog::OnNcPaint()
{
    if (m_hWnd == NULL)
        return;
    DWORD style = m_dwStyle;
    // Also ends here before OnInitDialog, while m_dwStyle is still 0.
    if ((style & (WS_CAPTION | WS_BORDER)) == 0)
        return;
    HDC hdc = ::GetWindowDC(m_hWnd);
    if (hdc == NULL)
        return;
    CDC* dc = CDC::FromHandle(hdc);
    RECT wr;
    GetWindowRect(&wr);
    RECT all = {0, 0, wr.right - wr.left, wr.bottom - wr.top};
    RECT w;
    GetBorderWidths(&w);
    BOOL captioned = (style & WS_CAPTION) == WS_CAPTION;
    if (IsIconic())
    {
        if (captioned)
        {
            CODDrawBuffer buf(dc, &all, FALSE);
            RECT cap = {0, 0, all.right, m_nCaptionHeight};
            DrawCaption(&buf, &cap);
        }
    }
    else
    {
        RECT client =
            captioned ? RECT{w.left, m_nCaptionHeight, all.right - w.right, all.bottom - w.bottom}
                      : RECT{w.left, w.top, all.right - w.right, all.bottom - w.bottom};
        // Cuts the client out of the window DC, so that painting a buffer of the full window size
        // does not cover the client and the children.
        dc->ExcludeClipRect(&client);
        // The buffer draws on dc, so its scope has to end before the DC is released below.
        CODDrawBuffer buf(dc, &all, FALSE);
        CODSkinFrame::Draw(&buf, &all, 1);
        if (captioned)
        {
            RECT cap = {0, 0, all.right, m_nCaptionHeight};
            DrawCaption(&buf, &cap);
        }
    }
    ::ReleaseDC(m_hWnd, hdc);
}

// Cuts the transparent areas of the skin's pictures out of the window's shape. The regions asked
// for here belong to this method and are deleted after use; a dialog without caption or border
// keeps its shape.
void CODDialog::SetWindowRegion()
{
    DWORD style = m_dwStyle;
    RECT wr;
    GetWindowRect(&wr);
    RECT all = {0, 0, wr.right - wr.left, wr.bottom - wr.top};
    HRGN rgn = NULL;
    if ((style & WS_CAPTION) == WS_CAPTION)
    {
        rgn = CreateRectRgnIndirect(&all);
        RECT cap = {0, 0, all.right, m_nCaptionHeight};
        HRGN t = CODDialogFrame::GetTransparentRegion(&cap);
        if (t)
        {
            CombineRgn(rgn, rgn, t, RGN_DIFF);
            DeleteObject(t);
        }
        HRGN b = CODSkinFrame::GetTransparentRegion(&all);
        if (b)
        {
            // The frame's region covers the whole window height. It is limited to the part below
            // the caption, because the caption's own transparent areas were removed just before.
            HRGN below = CreateRectRgn(0, m_nCaptionHeight, all.right, all.bottom);
            CombineRgn(b, b, below, RGN_AND);
            CombineRgn(rgn, rgn, b, RGN_DIFF);
            DeleteObject(below);
            DeleteObject(b);
        }
    }
    else if (style & WS_BORDER)
    {
        rgn = CreateRectRgnIndirect(&all);
        HRGN b = CODSkinFrame::GetTransparentRegion(&all);
        if (b)
        {
            CombineRgn(rgn, rgn, b, RGN_DIFF);
            DeleteObject(b);
        }
    }
    if (rgn)
        SetWindowRgn(rgn, TRUE); // the system owns the region from here
}

void CODDialog::OnSize(UINT nType, int, int)
{
    // Both states are set before the repaint, so the caption is drawn for the new state.
    SetMinimized(nType == SIZE_MINIMIZED);
    SetMaximized(nType == SIZE_MAXIMIZED);
    SendMessage(WM_NCPAINT, 0, 0);
    if (m_dwStyle)
        SetWindowRegion();
    Default();
}

// Answers -2 when there is no full caption, else the result of HitTestButtons: the callers take a
// positive value as button number plus one. Non-client mouse messages carry screen points, so with
// the window at (500, 200) the point (510, 212) becomes (10, 12).
int CODDialog::HitCaption(CPoint screenPt)
{
    if ((m_dwStyle & WS_CAPTION) != WS_CAPTION)
        return -2;
    RECT wr;
    GetWindowRect(&wr);
    POINT p = {screenPt.x - wr.left, screenPt.y - wr.top};
    RECT cap;
    GetCaptionRect(&cap);
    return HitTestButtons(&cap, p);
}

void CODDialog::OnNcLButtonDown(UINT, CPoint point)
{
    int hit = HitCaption(point);
    if (hit == -2)
    {
        Default();
        return;
    }
    if (hit <= 0)
    {
        // Default processing of a press on the caption starts moving the window, which a maximized
        // dialog must not do. A hit of 0 is swallowed.
        if (hit == -1 && !IsMaximized())
            Default();
    }
    else
    {
        SetButtonState(hit - 1, 2);
    }
    SendMessage(WM_NCPAINT, 0, 0);
}

void CODDialog::OnNcMouseMove(UINT, CPoint point)
{
    int hit = HitCaption(point);
    if (hit == -2)
    {
        Default();
        return;
    }
    BOOL changed = FALSE;
    for (int i = 0; i < 3; ++i)
    {
        // The button under the mouse goes from 0 to 1 but keeps a 2 set by a press; the others
        // fall back to 0. Comparing with the stored state avoids a repaint on each mouse move.
        int want = GetButtonState(i);
        if (hit == i + 1)
        {
            if (want == 0)
                want = 1;
        }
        else
            want = 0;
        if (want != GetButtonState(i))
        {
            SetButtonState(i, want);
            changed = TRUE;
        }
    }
    if (changed)
        SendMessage(WM_NCPAINT, 0, 0);
    if (hit <= 0)
        Default();
}

void CODDialog::OnNcLButtonUp(UINT, CPoint point)
{
    int hit = HitCaption(point);
    if (hit == -2 || hit <= 0)
    {
        Default();
        return;
    }
    if (hit == HitClose)
        PostMessage(WM_CLOSE);
    else if (hit == HitMaximize)
    {
        if (IsMaximized())
        {
            ShowWindow(SW_RESTORE);
            SetMaximized(FALSE);
        }
        else
        {
            ShowWindow(SW_MAXIMIZE);
            SetMaximized(TRUE);
        }
    }
    else if (hit == HitMinimize)
    {
        // Read before ShowWindow, which changes the answer.
        BOOL iconic = IsIconic();
        ShowWindow(iconic ? SW_RESTORE : SW_MINIMIZE);
        SetMinimized(!iconic);
    }
    SetButtonState(hit - 1, 0);
    SendMessage(WM_NCPAINT, 0, 0);
}

// A move in the client area means the mouse has left the caption, so hover and pressed marks that
// OnNcMouseMove or a press left behind are cleared here.
void CODDialog::OnMouseMove(UINT, CPoint)
{
    BOOL changed = FALSE;
    for (int i = 0; i < 3; ++i)
        if (GetButtonState(i) != 0)
        {
            SetButtonState(i, 0);
            changed = TRUE;
        }
    if (changed)
        SendMessage(WM_NCPAINT, 0, 0);
}

LRESULT CODDialog::OnNcActivateMsg(WPARAM, LPARAM)
{
    // TRUE lets the activation change go ahead, while leaving out default processing keeps the
    // system from drawing its standard caption over the skin's.
    return TRUE;
}

LRESULT CODDialog::OnSetText(WPARAM, LPARAM lParam)
{
    try
    {
        // The title part gets the text first; Default then stores it in the window itself.
        SetTitleText(reinterpret_cast<const char*>(lParam));
        Default();
        // Default processing draws a caption of its own over ours: paint the skin's again.
        if (m_hWnd && m_dwStyle)
            SendMessage(WM_NCPAINT, 0, 0);
    }
    catch (CException* e)
    {
        // MFC exceptions are caught by pointer and must be freed with Delete. The message still
        // answers TRUE after one.
        e->Delete();
    }
    return TRUE;
}

void CODDialog::OnPaint()
{
    // Begin and end painting only: the background is drawn on WM_ERASEBKGND. Validating the
    // whole window instead would also validate the children it has just asked to repaint.
    CPaintDC dc(this);
}

BOOL CODDialog::OnEraseBkgnd(CDC* pDC)
{
    RECT c;
    GetClientRect(&c);
    CODDrawBuffer buf(pDC, &c, FALSE);
    if (m_nClientBkMode != 0 && !m_clientImage.IsEmpty())
        m_clientImage.Draw(&buf, &c, 0);
    else
        m_clientGradient.Draw(&buf, c, 0, -1, 0);
    // Comes after the background is drawn, because the children copy their pixels from this
    // buffer.
    PaintChildBackgrounds(&buf);
    // Tells the system that the background is done, so it does not erase again.
    return TRUE;
}

void CODDialog::PaintChildBackgrounds(CDC* dc)
{
    // Children that show their parent's pixels take them from the painted background.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    {
        CWnd* wnd = CWnd::FromHandlePermanent(child);
        if (IsClassNamed(wnd, "CODStatic"))
        {
            static_cast<CODStatic*>(wnd)->CaptureBackground(dc);
            wnd->Invalidate(FALSE);
        }
        else if (IsClassNamed(wnd, "CODButton"))
        {
            RECT r;
            ::GetWindowRect(child, &r);
            ::MapWindowPoints(NULL, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
            // A button outside the area being repainted keeps its earlier capture, since the
            // clipped background there may not hold fresh pixels.
            if (dc->RectVisible(&r))
            {
                static_cast<CODButton*>(wnd)->CaptureBackground(dc);
                wnd->Invalidate(FALSE);
            }
        }
    }
}

// Turns the id back into an image index: 60008 is 60006 + 2, the third system menu image. Other
// ids go on to Default like the rest.
void CODDialog::OnTimer(UINT_PTR id)
{
    if (id >= kTimerTitleStart && id < kTimerTitleStart + 3)
        CaptionImage(ImgTitleStart + static_cast<int>(id - kTimerTitleStart)).OnTick();
    else if (id == kTimerTitleText)
        GetTitlePart().Tick();
    else if (id == kTimerClientImage)
        m_clientImage.OnTick();
    else if (id >= kTimerSysMenu && id < kTimerSysMenu + 5)
        CaptionImage(ImgSysMenu + static_cast<int>(id - kTimerSysMenu)).OnTick();
    else if (id >= kTimerBorderFirst && id < kTimerBorderFirst + 8)
        Part(static_cast<int>(id - kTimerBorderFirst)).OnTick();
    Default();
}

LRESULT CODDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (ODIsThemeMsg(message, lParam))
    {
        RECT cr, wr;
        // The client size is taken before the new theme changes the frame, as it is what the new
        // window size is built from.
        GetClientRect(&cr);
        GetWindowRect(&wr);
        ApplyTheme();
        int cx = wr.right - wr.left, cy = wr.bottom - wr.top;
        if (m_dwStyle & (WS_CAPTION | WS_BORDER))
        {
            // The new skin's frame pictures give the frame its widths and the caption its
            // height; the client keeps its size.
            RECT w = {2, 2, 2, 2};
            // For a client of 300 by 200, a skin without frame pictures and a default caption of
            // 25, the captioned window becomes 2 + 2 + 300 = 304 wide and 25 + 2 + 200 = 227 high.
            ApplyFrameMetrics(&w, m_nDefaultCaptionHeight);
            cx = w.left + w.right + cr.right;
            cy = ((m_dwStyle & WS_CAPTION) == WS_CAPTION ? m_nCaptionHeight : w.top) + w.bottom +
                 cr.bottom;
        }
        // SWP_FRAMECHANGED forces WM_NCCALCSIZE even when the size stays the same; without it the
        // client would keep its old place inside the new frame.
        SetWindowPos(NULL, 0, 0, cx, cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    return CDialog::DefWindowProc(message, wParam, lParam);
}

// For enumerating top-level windows: reaches marked dialogs and marked children below them.
BOOL CALLBACK ODDialogBroadcastProc(HWND hWnd, LPARAM info)
{
    return ODBroadcastByProp(hWnd, reinterpret_cast<const ODBroadcastInfo*>(info), "ODDialog",
                             OD_MARK_DIALOG, TRUE);
}

// Tests only the window it is given, for use where the enumeration itself visits the children; the
// variant above would then deliver to nested ones more than once.
BOOL CALLBACK ODDialogBroadcastChildProc(HWND hWnd, LPARAM info)
{
    return ODBroadcastByProp(hWnd, reinterpret_cast<const ODBroadcastInfo*>(info), "ODDialog",
                             OD_MARK_DIALOG, FALSE);
}
