/*
 * A static control that paints its own background, movable text with links, and border through a
 * buffer. LoadTheme fills shared defaults, and ApplyTheme copies them into a control, except for
 * values that its setters have marked as its own, then hands the result to the skin, gradient and
 * picture helpers. LoadTheme therefore has to run before controls are told of a theme change.
 * Mouse moves record the link under the pointer, which the cursor choice, the tip and a later
 * click all use.
 */
#include "ODStatic.h"

#include <string.h>

#include "ODCtrl.h"
#include "ODWndHelpers.h"
#include "core/text/OpenUrl.h"

namespace
{
const char kStaticSection[] = "ODStatic";
// Runs at program start and gives both gradient ends the system's button face colour, so the
// default background is a flat fill until a theme sets other colours.
struct StaticColorInit
{
    StaticColorInit() { CODStatic::s_crStart = CODStatic::s_crEnd = ::GetSysColor(COLOR_BTNFACE); }
};
} // namespace

COLORREF CODStatic::s_crBorder = 0xFFFFFF, CODStatic::s_crStart = 0, CODStatic::s_crEnd = 0;
// Background modes: 1 draws the picture, 2 shows the parent through the control, and other values
// draw the gradient.
int CODStatic::s_nBorderWidth = 1, CODStatic::s_nStopOnFocus = 1, CODStatic::s_nBkMode = 0,
    CODStatic::s_nNormalCursor = 0, CODStatic::s_nFocusCursor = 0;
char CODStatic::s_szBkImg[128] = "";
static StaticColorInit s_staticColorInit;

IMPLEMENT_DYNAMIC(CODStatic, CStatic)

BEGIN_MESSAGE_MAP(CODStatic, CStatic)
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
ON_CONTROL_REFLECT(STN_CLICKED, OnClicked)
ON_WM_DESTROY()
ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

CODStatic::CODStatic()
    : m_hFocusCursor(NULL), m_hNormalCursor(NULL), m_hClassCursor(NULL), m_crBorder(s_crBorder),
      m_crStart(s_crStart), m_crEnd(s_crEnd), m_nBorderWidth(s_nBorderWidth), m_nBkMode(s_nBkMode),
      m_nStopOnFocus(s_nStopOnFocus), m_nNormalCursorId(s_nNormalCursor),
      m_nFocusCursorId(s_nFocusCursor), m_bOwnBorder(FALSE), m_bOwnColors(FALSE), m_bOwnMode(FALSE),
      m_bOwnStop(FALSE), m_bOwnImg(FALSE), m_bMouseInside(FALSE), m_bWasMoving(FALSE)
{
    lstrcpynA(m_szBkImg, s_szBkImg, sizeof(m_szBkImg));
}

// The window is destroyed here, while this class's handlers still apply, so OnDestroy runs and
// frees the cursors that were set. The class cursor goes last, when no window uses it.
CODStatic::~CODStatic()
{
    m_text.SetRunning(FALSE);
    if (m_hWnd)
        DestroyWindow();
    if (m_hClassCursor)
        ::DestroyCursor(m_hClassCursor);
}

// Each read is given the current value as its fallback. This changes the shared defaults only;
// existing controls take them over in ApplyTheme.
void CODStatic::LoadTheme()
{
    CODTxtMov::LoadDefaults();
    s_crBorder = static_cast<COLORREF>(
        ODGetInt(kStaticSection, "BorderColor", static_cast<int>(s_crBorder)));
    s_nBorderWidth = ODGetInt(kStaticSection, "BorderWidth", s_nBorderWidth);
    s_crStart = static_cast<COLORREF>(
        ODGetInt(kStaticSection, "BkStartColor", static_cast<int>(s_crStart)));
    s_crEnd =
        static_cast<COLORREF>(ODGetInt(kStaticSection, "BkEndColor", static_cast<int>(s_crEnd)));
    s_nStopOnFocus = ODGetInt(kStaticSection, "TxtMovStopOnFocus", s_nStopOnFocus);
    s_nBkMode = ODGetInt(kStaticSection, "BkMode", s_nBkMode);
    char buf[128];
    // Read into a separate buffer, because s_szBkImg is itself passed in as the fallback.
    ODGetString(kStaticSection, "BkImg", s_szBkImg, buf, sizeof(buf));
    lstrcpynA(s_szBkImg, buf, sizeof(s_szBkImg));
    s_nNormalCursor = ODGetInt(kStaticSection, "NormalCursor", s_nNormalCursor);
    s_nFocusCursor = ODGetInt(kStaticSection, "FocusCursor", s_nFocusCursor);
}

// The m_bOwn flags guard groups of values: after SetBorderWidth, for example, both border width
// and border colour stop following the theme.
void CODStatic::ApplyTheme()
{
    m_text.ApplyTheme();
    if (!m_bOwnBorder)
    {
        m_crBorder = s_crBorder;
        m_nBorderWidth = s_nBorderWidth;
    }
    if (!m_bOwnColors)
    {
        m_crStart = s_crStart;
        m_crEnd = s_crEnd;
    }
    if (!m_bOwnMode)
        m_nBkMode = s_nBkMode;
    if (!m_bOwnStop)
        m_nStopOnFocus = s_nStopOnFocus;
    if (!m_bOwnImg)
        lstrcpynA(m_szBkImg, s_szBkImg, sizeof(m_szBkImg));
    // The cursor ids have no own flag and follow the theme each time; handles given to
    // SetNormalCursor or SetFocusCursor are kept apart from them.
    m_nNormalCursorId = s_nNormalCursor;
    m_nFocusCursorId = s_nFocusCursor;
    CODSkinFrame::SetColor(m_crBorder, 0);
    RECT w = {m_nBorderWidth, m_nBorderWidth, m_nBorderWidth, m_nBorderWidth};
    SetBorderWidths(NULL, &w);
    CODGradient::SetColors(m_crStart, m_crEnd);
    if (m_nBkMode == 1)
    {
        ODLoadImage(m_szBkImg, &m_image);
        m_image.SetDrawMode(1);
    }
    else
        m_image.Clear();
    // In mode 2 the control shows what the parent draws there, so the parent has to repaint that
    // area too.
    if (m_nBkMode == 2 && m_hWnd && ::GetParent(m_hWnd))
    {
        RECT r;
        ParentArea(&r);
        ::InvalidateRect(::GetParent(m_hWnd), &r, TRUE);
    }
}

void CODStatic::Setup()
{
    ApplyTheme();
    // Without SS_NOTIFY a static control sends no STN_CLICKED and lets the mouse pass through to
    // its parent, so links would not react.
    ModifyStyle(0, SS_NOTIFY);
    ODMarkWindow(m_hWnd, "ODStatic", OD_MARK_STATIC);
    // The numbers 1 for the text and 2 for the picture match the timer ids that OnTimer tells
    // apart.
    m_text.SetOwner(this, 1, 1);
    m_image.SetOwner(this, 2, TRUE);
    TakeDialogFont();
    char text[1024] = "";
    ::GetWindowTextA(m_hWnd, text, sizeof(text));
    SetText(text);
}

// Runs for windows made by Create as well as for dialog controls that are subclassed later, so
// Setup has one place for both.
void CODStatic::PreSubclassWindow()
{
    CStatic::PreSubclassWindow();
    Setup();
}

BOOL CODStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       UINT nID)
{
    if (!CStatic::Create(lpszText, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    // The set-up ran while the window was being made, before it had its text.
    SetText(lpszText ? lpszText : "");
    return TRUE;
}

BOOL CODStatic::Create(LPCTSTR lpszClassName, LPCTSTR lpszText, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    if (!CWnd::Create(lpszClassName ? lpszClassName : "STATIC", lpszText, dwStyle, rect, pParentWnd,
                      nID, pContext))
        return FALSE;
    SetText(lpszText ? lpszText : "");
    return TRUE;
}

// Looks for a font in steps: the nearest dialog above the control, then the direct parent (or the
// control itself if it has none), and last the system's icon title font.
void CODStatic::TakeDialogFont()
{
    HWND dialog = NULL;
    for (HWND w = ::GetParent(m_hWnd); w && dialog == NULL; w = ::GetParent(w))
    {
        // Sixteen bytes are enough: a longer class name is cut to 15 characters and cannot equal
        // the dialog class "#32770".
        char cls[16];
        if (::IsWindow(w) && ::GetClassNameA(w, cls, sizeof(cls)) && strcmp(cls, "#32770") == 0)
            dialog = w;
    }
    HFONT font = NULL;
    if (dialog)
        font = reinterpret_cast<HFONT>(::SendMessage(dialog, WM_GETFONT, 0, 0));
    if (font == NULL)
    {
        HWND parent = ::GetParent(m_hWnd);
        font = reinterpret_cast<HFONT>(::SendMessage(parent ? parent : m_hWnd, WM_GETFONT, 0, 0));
    }
    LOGFONT lf;
    if (font == NULL || !::GetObject(font, sizeof(lf), &lf))
        SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof(lf), &lf, 0);
    m_text.SetFont(&lf);
}

// The theme message is still passed on after the new values have been taken over.
LRESULT CODStatic::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (ODIsThemeMsg(message, lParam))
    {
        ApplyTheme();
        Invalidate(TRUE);
    }
    return CStatic::DefWindowProc(message, wParam, lParam);
}

BOOL CODStatic::PreTranslateMessage(MSG* pMsg)
{
    if (m_tooltip.GetSafeHwnd())
    {
        // The tip text is refreshed before the event is relayed, so the tooltip shows what the
        // last mouse move stored in m_strTip.
        m_tooltip.UpdateTipText(m_strTip, this, 0);
        m_tooltip.RelayEvent(pMsg);
    }
    return CStatic::PreTranslateMessage(pMsg);
}

// ---------------------------------------------------------------------------------------------
// Settings

void CODStatic::SetText(const char* text)
{
    // Changes only the drawn text; the window's own text is updated through WM_SETTEXT, in
    // OnSetText.
    m_text.SetText(text);
    if (m_hWnd)
        Invalidate();
}

void CODStatic::AppendText(const char* text)
{
    m_text.AddText(text);
    if (m_hWnd)
        Invalidate();
}

COLORREF CODStatic::SetTextColor(COLORREF color, int index)
{
    return m_text.SetColor(color, index);
}

int CODStatic::SetBkMode(int mode)
{
    int old = m_nBkMode;
    if (mode == 1)
    {
        // Without a picture of its own the control takes the current shared one, which may have
        // changed since its last ApplyTheme.
        if (!m_bOwnImg)
            lstrcpynA(m_szBkImg, s_szBkImg, sizeof(m_szBkImg));
        ODLoadImage(m_szBkImg, &m_image);
        m_image.SetDrawMode(1);
    }
    else
        m_image.Clear();
    if (mode != old)
    {
        m_nBkMode = mode;
        if (m_hWnd)
            Invalidate();
    }
    // Set even when the mode stays the same, so that an explicit choice survives later theme
    // changes.
    m_bOwnMode = TRUE;
    return old;
}

void CODStatic::SetBkImage(const char* spec)
{
    lstrcpynA(m_szBkImg, spec ? spec : "", sizeof(m_szBkImg));
    m_bOwnImg = TRUE;
    m_image.Clear();
    // In other modes the name is only stored; SetBkMode(1) loads it later, as m_bOwnImg keeps the
    // shared name from replacing it.
    if (m_nBkMode == 1)
    {
        ODLoadImage(m_szBkImg, &m_image);
        m_image.SetDrawMode(1);
    }
    if (m_hWnd)
        Invalidate();
}

int CODStatic::SetBorderWidth(int width)
{
    int old = m_nBorderWidth;
    m_nBorderWidth = width < 0 ? 0 : width;
    m_bOwnBorder = TRUE;
    RECT w = {m_nBorderWidth, m_nBorderWidth, m_nBorderWidth, m_nBorderWidth};
    SetBorderWidths(NULL, &w);
    if (m_hWnd)
        Invalidate();
    return old;
}

int CODStatic::SetTxtMovStopOnFocus(int stop)
{
    int old = m_nStopOnFocus;
    m_nStopOnFocus = stop;
    m_bOwnStop = TRUE;
    if (old != stop && m_hWnd)
        Invalidate();
    return old;
}

// 0xFFFFFFFF is no colour but a marker: as start it keeps the present one, as end it copies the
// start. Start 0x0000FF with end 0xFFFFFFFF thus gives a flat 0x0000FF.
void CODStatic::SetBkColors(COLORREF start, COLORREF end)
{
    if (start != 0xFFFFFFFF)
        m_crStart = start;
    m_crEnd = end == 0xFFFFFFFF ? m_crStart : end;
    m_bOwnColors = TRUE;
    CODGradient::SetColors(m_crStart, m_crEnd);
    if (m_hWnd)
        Invalidate();
}

void CODStatic::GetBkColors(COLORREF* start, COLORREF* end) const
{
    if (start)
        *start = m_crStart;
    if (end)
        *end = m_crEnd;
}

// The control takes ownership of the handle and destroys it when it is replaced or the window goes
// away, so the caller must not destroy it or share it. SetFocusCursor works the same way.
void CODStatic::SetNormalCursor(HCURSOR cursor)
{
    if (m_hNormalCursor)
        ::DestroyCursor(m_hNormalCursor);
    m_hNormalCursor = cursor;
    if (m_hWnd)
        Invalidate();
}

void CODStatic::SetFocusCursor(HCURSOR cursor)
{
    if (m_hFocusCursor)
        ::DestroyCursor(m_hFocusCursor);
    m_hFocusCursor = cursor;
    if (m_hWnd)
        Invalidate();
}

CString CODStatic::SetDefaultTip(const char* text)
{
    CString old = m_strDefaultTip;
    m_strDefaultTip = text ? text : "";
    return old;
}

// Gives the area inside the border in the parent's client coordinates. A 100 by 30 control at (10,
// 20) with border 1 yields (11, 21) to (109, 49).
void CODStatic::ParentArea(RECT* out) const
{
    ::GetWindowRect(m_hWnd, out);
    ::MapWindowPoints(NULL, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(out), 2);
    ::InflateRect(out, -m_nBorderWidth, -m_nBorderWidth);
}

// Fits the window to the text, or to the picture in mode 1, keeping its top left corner. A 64 by
// 32 picture with border 2 makes it 68 by 36. Without a measurable content the size stays, and out
// receives the window's actual size either way.
void CODStatic::SizeToContent(SIZE* out, BOOL byText)
{
    SIZE content = {0, 0};
    if (m_nBkMode == 1 && !byText)
        content = m_image.GetFrameSize();
    else if (byText && m_hWnd)
    {
        CClientDC dc(this);
        m_text.GetExtent(&content, &dc);
    }
    if (content.cx > 0 && content.cy > 0 && m_hWnd)
    {
        RECT w;
        ::GetWindowRect(m_hWnd, &w);
        ::MapWindowPoints(NULL, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(&w), 2);
        MoveWindow(w.left, w.top, content.cx + 2 * m_nBorderWidth, content.cy + 2 * m_nBorderWidth,
                   TRUE);
    }
    if (out && m_hWnd)
    {
        RECT w;
        ::GetWindowRect(m_hWnd, &w);
        out->cx = w.right - w.left;
        out->cy = w.bottom - w.top;
    }
}

void CODStatic::CaptureBackground(CDC* dc)
{
    if (dc == NULL || m_hWnd == NULL)
        return;
    RECT area;
    ParentArea(&area);
    // The source point is in the parent's client coordinates, the same one that PaintBackground
    // uses when it paints the snapshot.
    POINT src = {area.left, area.top};
    RECT r = {0, 0, area.right - area.left, area.bottom - area.top};
    m_snapshot.Capture(dc, &r, &src);
}

// ---------------------------------------------------------------------------------------------
// Painting and input

BOOL CODStatic::OnEraseBkgnd(CDC*)
{
    // OnPaint covers the whole client area, so erasing first would only cause flicker.
    return TRUE;
}

void CODStatic::OnPaint()
{
    // Made before the empty check, since constructing it validates the window even when there is
    // nothing to draw.
    CPaintDC dc(this);
    RECT c;
    GetClientRect(&c);
    if (::IsRectEmpty(&c))
        return;
    CODDrawBuffer buffer(&dc, &c);
    RECT inner = c;
    ::InflateRect(&inner, -m_nBorderWidth, -m_nBorderWidth);
    // The order matters: the text lies on the background, and the border comes last so that
    // nothing covers it.
    PaintBackground(&buffer, &inner);
    PaintText(&buffer, &inner);
    PaintBorder(&buffer, &c);
}

void CODStatic::PaintBackground(CDC* dc, const RECT* r)
{
    HWND parent = ::GetParent(m_hWnd);
    RECT area;
    ParentArea(&area);
    POINT src = {area.left, area.top};
    // Paints the parent's background into r, taken from the matching spot of the parent; without a
    // valid parent it does nothing.
    auto snapshot = [&]()
    {
        if (parent && ::IsWindow(parent))
        {
            CClientDC pdc(CWnd::FromHandle(parent));
            m_snapshot.Paint(dc, &pdc, r, &src);
        }
    };
    if (m_nBkMode == 2 && parent && ::IsWindow(parent))
        snapshot();
    else if (m_nBkMode == 1 && !m_image.IsEmpty())
    {
        // The parent goes under the picture, so it shows wherever the picture leaves parts
        // uncovered. Mode 1 without a picture, and mode 2 without a parent, end in the gradient
        // below.
        snapshot();
        m_image.Draw(dc, r, 0);
    }
    else
        CODGradient::Draw(dc, *r);
    HICON icon = reinterpret_cast<HICON>(::SendMessage(m_hWnd, STM_GETICON, 0, 0));
    if (icon)
    {
        // An icon replaces the gradient or picture just drawn: the parent's background is laid
        // over it first, so the icon's transparent parts show the parent.
        snapshot();
        ::DrawIcon(dc->GetSafeHdc(), r->left, r->top, icon);
    }
}

void CODStatic::PaintText(CDC* dc, const RECT* r)
{
    m_text.Draw(dc, r);
}

void CODStatic::PaintBorder(CDC* dc, const RECT* r)
{
    CODSkinFrame::Draw(dc, r, 0);
}

void CODStatic::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == 1)
        m_text.Tick();
    else if (nIDEvent == 2)
        m_image.OnTick();
    Default();
}

void CODStatic::OnMouseMove(UINT, CPoint point)
{
    // While m_bMouseInside is FALSE a move only halts running text, if m_nStopOnFocus asks for it,
    // and requests a leave message. Links are looked up from the next move on.
    if (!m_bMouseInside)
    {
        m_bWasMoving = m_text.IsRunning();
        if (m_nStopOnFocus && m_bWasMoving)
            m_text.SetRunning(FALSE);
        TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&tme);
        m_bMouseInside = TRUE;
        return;
    }
    // HitTest records the item under the pointer; GetHotString then returns its link for 1 and its
    // tip for 2.
    m_text.HitTest(TRUE, point);
    CString link;
    BOOL overLink = m_text.GetHotString(link, 1) && !link.IsEmpty();
    if (!overLink)
    {
        if (m_hNormalCursor && ::GetCursor() != m_hNormalCursor)
            ::SetCursor(m_hNormalCursor);
    }
    else if (m_hFocusCursor && ::GetCursor() != m_hFocusCursor)
        ::SetCursor(m_hFocusCursor);
    else
    {
        // The class cursor is loaded once and kept for later moves.
        if (m_hClassCursor == NULL && m_nFocusCursorId)
            m_hClassCursor = ODGetCursor(m_nFocusCursorId);
        ::SetCursor(m_hClassCursor ? m_hClassCursor : ::LoadCursor(NULL, IDC_HAND));
    }
    CString tip;
    m_text.GetHotString(tip, 2);
    m_strTip = tip.IsEmpty() ? m_strDefaultTip : tip;
}

// Returning TRUE keeps the default handling from putting the class cursor back over the one chosen
// in OnMouseMove.
BOOL CODStatic::OnSetCursor(CWnd*, UINT, UINT)
{
    return TRUE;
}

void CODStatic::OnClicked()
{
    CString link;
    // Uses the item recorded by the last mouse move, as the click brings no position of its own.
    if (!m_text.GetHotString(link, 1) || link.IsEmpty())
        return;
    // Links open only through the link gate; a refused or failed link beeps and says so.
    if (!OpenUrl(link, m_hWnd))
    {
        ::MessageBeep(0);
        CString text;
        text.Format("Unable to execute file %s\n", static_cast<LPCSTR>(link));
        AfxMessageBox(text);
        return;
    }
    // Reached only when the link was opened, so a failed one keeps its unvisited look.
    m_text.MarkVisited();
    Invalidate();
}

void CODStatic::OnDestroy()
{
    // Text and picture are stopped while the window still exists, as both work through it.
    m_text.SetRunning(FALSE);
    m_image.Stop(FALSE);
    CStatic::OnDestroy();
    if (m_hFocusCursor)
        ::DestroyCursor(m_hFocusCursor);
    if (m_hNormalCursor)
        ::DestroyCursor(m_hNormalCursor);
    // Cleared so that a later SetNormalCursor or SetFocusCursor does not destroy the same handle
    // twice.
    m_hFocusCursor = m_hNormalCursor = NULL;
}

LRESULT CODStatic::OnSetText(WPARAM wParam, LPARAM lParam)
{
    const char* text = reinterpret_cast<const char*>(lParam);
    m_text.SetText(text ? text : "");
    // Lets the control store the text as well, so that GetWindowText agrees with what m_text
    // draws.
    CStatic::DefWindowProc(WM_SETTEXT, wParam, lParam);
    Invalidate();
    return TRUE;
}

// Enumeration callback: info must point to an ODBroadcastInfo, and the result decides whether the
// enumeration goes on. It differs from the child version below only in the last flag.
BOOL CALLBACK ODStaticBroadcastProc(HWND hWnd, LPARAM info)
{
    return ODBroadcastByProp(hWnd, reinterpret_cast<const ODBroadcastInfo*>(info), "ODStatic",
                             OD_MARK_STATIC, TRUE);
}

BOOL CALLBACK ODStaticBroadcastChildProc(HWND hWnd, LPARAM info)
{
    return ODBroadcastByProp(hWnd, reinterpret_cast<const ODBroadcastInfo*>(info), "ODStatic",
                             OD_MARK_STATIC, FALSE);
}
