/*
 * Paints a progress control in layers: background, bar, text and border, drawn through a buffer in
 * OnPaint. Position changes from SetPos, OffsetPos and StepIt end in SetPosInternal, which clamps
 * them, asks CanChangePos, refreshes the tooltip and invalidates; painting then converts the
 * position into a fraction of the bar length. Theme defaults sit in static members, and ApplyTheme
 * copies into a window those it has not overridden. Setup needs a window handle and must name the
 * owner and timer of the images before ApplyTheme loads them. In snake style a second value, the
 * tail, moves along with the position.
 */
#include "ODProgressCtrl.h"

#include <math.h>
#include <string.h>

#include "ODCtrl.h"
#include "ODWndHelpers.h"

IMPLEMENT_DYNAMIC(CODProgressCtrl, CProgressCtrl)

BEGIN_MESSAGE_MAP(CODProgressCtrl, CProgressCtrl)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

namespace
{
const char kProgressCtrlSection[] = "ODProgress";
// The order of both key lists is fixed: entry i is read into s_colors[i] or s_szImages[i], so a
// new key must take the place of its index.
const char* const kProgressCtrlColorKeys[5] = {"BkgndColor", "TextColor", "TextOnBarColor",
                                               "BarStartColor", "BarEndColor"};
const char* const kProgressCtrlImageKeys[6] = {"BkImg",      "VertBkImg", "BarImg",
                                               "VertBarImg", "GrowImg",   "VertGrowImg"};
// Each animated image has its own timer id on the same window, which lets OnTimer pass a tick to
// the right one.
enum
{
    kTimerBlock = 1,
    kTimerBk = 3,
    kTimerBar = 4,
    kTimerGrow = 5
};
} // namespace

COLORREF CODProgressCtrl::s_colors[5] = {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNTEXT),
                                         GetSysColor(COLOR_CAPTIONTEXT), 0xFF0000, 0xFF0000};
// Background mode 1 draws an image and 2 the parent's pixels; other values fill with a colour. Bar
// mode 1 slides an image, 2 uses the CODProgressSkin base, 3 grows an image between two caps;
// other values draw the gradient.
int CODProgressCtrl::s_nBkMode = 0;
int CODProgressCtrl::s_nPrgMode = 0;
int CODProgressCtrl::s_nBorderWidth = 1;
COLORREF CODProgressCtrl::s_crBorder = 0xFFFFFF;
char CODProgressCtrl::s_szImages[6][128];

// The m_bOwn flags start FALSE, so theme values keep replacing these settings until a setter
// claims one of them.
CODProgressCtrl::CODProgressCtrl()
    : m_nBkMode(s_nBkMode), m_bOwnBkMode(FALSE), m_nPrgMode(s_nPrgMode), m_bOwnPrgMode(FALSE),
      m_crBorder(s_crBorder), m_bOwnBorder(FALSE), m_nBorderWidth(s_nBorderWidth),
      m_bOwnBorderWidth(FALSE), m_dwBarStyle(0x300), m_dwTipMode(0x200), m_nTextAngle(0), m_nPos(0),
      m_nLower(0), m_nUpper(100), m_nStep(1), m_nSnakeStart(0), m_nSnakeLength(40), m_bHover(FALSE)
{
    for (int i = 0; i < 5; ++i)
    {
        m_colors[i] = s_colors[i];
        m_bOwnColor[i] = FALSE;
    }
    for (int i = 0; i < ImgCount; ++i)
    {
        m_szImages[i][0] = 0;
        m_bOwnImage[i] = FALSE;
    }
    ODDefaultLogFont(&m_logFont);
}

CODProgressCtrl::~CODProgressCtrl()
{
    if (m_tooltip.GetSafeHwnd())
        m_tooltip.DestroyWindow();
    m_bkImage.Clear();
    m_barImage.Clear();
    m_growImage.Clear();
    BlockImage().Clear();
    if (m_hWnd)
        DestroyWindow();
}

// Fills the static defaults only. Existing windows take them over in ApplyTheme, so this has to
// run before the theme message reaches them; DefWindowProc does not call it.
void CODProgressCtrl::LoadTheme()
{
    CODProgressSkin::LoadSettings(kProgressCtrlSection);
    for (int i = 0; i < 5; ++i)
        s_colors[i] = ODGetColor(kProgressCtrlSection, kProgressCtrlColorKeys[i], s_colors[i]);
    s_nBkMode = ODGetInt(kProgressCtrlSection, "BkMode", s_nBkMode);
    s_nPrgMode = ODGetInt(kProgressCtrlSection, "PrgMode", s_nPrgMode);
    s_crBorder = ODGetColor(kProgressCtrlSection, "BorderColor", s_crBorder);
    s_nBorderWidth = ODGetInt(kProgressCtrlSection, "BorderWidth", s_nBorderWidth);
    for (int i = 0; i < 6; ++i)
    {
        // The current name is itself an argument of the call, so the result goes to a separate
        // buffer and is copied back afterwards.
        char buf[128];
        ODGetString(kProgressCtrlSection, kProgressCtrlImageKeys[i], s_szImages[i], buf,
                    sizeof(buf));
        lstrcpynA(s_szImages[i], buf, sizeof(s_szImages[i]));
    }
}

BOOL CODProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CProgressCtrl::Create(style, rect, parent, id))
        return FALSE;
    Setup();
    return TRUE;
}

// MFC also calls this while it creates a window, so Setup can run twice for a control made with
// Create.
void CODProgressCtrl::PreSubclassWindow()
{
    CProgressCtrl::PreSubclassWindow();
    Setup();
}

void CODProgressCtrl::Setup()
{
    // Merges the window's styles with flags that ModifyBarStyle may have stored before the window
    // existed.
    m_dwBarStyle |= GetStyle();
    ODMarkWindow(m_hWnd, "ODProgressCtrl", OD_MARK_PROGRESS);
    BlockImage().SetOwner(this, kTimerBlock, TRUE);
    m_bkImage.SetOwner(this, kTimerBk, TRUE);
    m_bkImage.SetDrawMode(1);
    m_barImage.SetOwner(this, kTimerBar, TRUE);
    m_growImage.SetOwner(this, kTimerGrow, TRUE);
    ApplyTheme();
    InitFont();
}

void CODProgressCtrl::InitFont()
{
    ODFindInheritedFont(m_hWnd, &m_logFont);
    // The font lookup writes to the whole structure, so the text angle is put back. The field
    // counts tenths of a degree: 90 becomes 900.
    m_logFont.lfEscapement = m_nTextAngle * 10;
}

// Keeps loaded just the images that the current modes use. It reads the modes and the orientation,
// so callers must set those first.
void CODProgressCtrl::LoadModeImages()
{
    BOOL vert = IsVertical();
    m_barImage.Clear();
    if (m_nPrgMode == 1)
        ODLoadImage(m_szImages[vert ? ImgVertBar : ImgBar], &m_barImage);
    m_growImage.Clear();
    if (m_nPrgMode == 3)
        ODLoadImage(m_szImages[vert ? ImgVertGrow : ImgGrow], &m_growImage);
    m_bkImage.Clear();
    if (m_nBkMode == 1)
    {
        ODLoadImage(m_szImages[vert ? ImgVertBk : ImgBk], &m_bkImage);
        m_bkImage.SetDrawMode(1);
    }
}

void CODProgressCtrl::ApplyTheme()
{
    for (int i = 0; i < 5; ++i)
        if (!m_bOwnColor[i])
            m_colors[i] = s_colors[i];
    if (!m_bOwnBkMode)
        m_nBkMode = s_nBkMode;
    if (!m_bOwnPrgMode)
        m_nPrgMode = s_nPrgMode;
    if (!m_bOwnBorder)
        m_crBorder = s_crBorder;
    if (!m_bOwnBorderWidth)
        m_nBorderWidth = s_nBorderWidth;
    for (int i = 0; i < 6; ++i)
        if (!m_bOwnImage[i])
            lstrcpynA(m_szImages[i], s_szImages[i], sizeof(m_szImages[i]));
    // The gradient base holds its own pair of colours, so they are passed on once the theme and
    // own values have been merged.
    CODGradient::SetColors(m_colors[ColorBarStart], m_colors[ColorBarEnd]);
    LoadModeImages();
    CODProgressSkin::ApplyTheme(kProgressCtrlSection, IsVertical());
    CODSkinFrame::SetColor(m_crBorder, 0);
    RECT w = {m_nBorderWidth, m_nBorderWidth, m_nBorderWidth, m_nBorderWidth};
    SetBorderWidths(NULL, &w);
    // In this mode the control shows its parent's pixels, so the parent must repaint the area
    // underneath with the new theme too. The window rectangle is converted from screen to parent
    // coordinates for that.
    if (m_nBkMode == 2 && m_hWnd && ::GetParent(m_hWnd))
    {
        RECT r;
        GetWindowRect(&r);
        ::MapWindowPoints(NULL, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(&r), 2);
        ::InvalidateRect(::GetParent(m_hWnd), &r, TRUE);
    }
}

LRESULT CODProgressCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (ODIsThemeMsg(message, lParam))
    {
        ApplyTheme();
        Invalidate(TRUE);
    }
    return CProgressCtrl::DefWindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// Range and position

void CODProgressCtrl::SetRange(short lower, short upper)
{
    // Bounds given in the wrong order are swapped. With position 80, SetRange(50, 10) gives the
    // range 10 to 50 and moves the position to 50. That move skips CanChangePos and OnPosChanged.
    if (lower >= upper)
    {
        short t = lower;
        lower = upper;
        upper = t;
    }
    m_nLower = lower;
    m_nUpper = upper;
    int pos = m_nPos;
    if (pos < m_nLower)
        pos = m_nLower;
    if (pos > m_nUpper)
        pos = m_nUpper;
    m_nPos = pos;
    if (m_hWnd)
        Invalidate(TRUE);
}

void CODProgressCtrl::SetRange32(int lower, int upper)
{
    SetRange(static_cast<short>(lower), static_cast<short>(upper));
}

void CODProgressCtrl::GetRange(int* lower, int* upper) const
{
    if (lower)
        *lower = m_nLower;
    if (upper)
        *upper = m_nUpper;
}

// Clamping comes first, so CanChangePos sees a position inside the range. An unchanged or refused
// position ends here with no tooltip update and no repaint.
void CODProgressCtrl::SetPosInternal(int pos)
{
    if (pos < m_nLower)
        pos = m_nLower;
    if (pos > m_nUpper)
        pos = m_nUpper;
    if (pos == m_nPos)
        return;
    if (!CanChangePos(m_nPos, pos))
        return;
    m_nPos = pos;
    OnPosChanged(pos);
    if (m_hWnd)
        Invalidate(TRUE);
}

// Moves a segment of m_nSnakeLength units whose head is next. The head may run past the upper
// bound by the segment's length, so that the tail can slide out. With range 0 to 100 and length
// 40, a head of 120 is stored as position 100 and start 80.
void CODProgressCtrl::MoveSnake(int pos, BOOL relative)
{
    long long next = pos;
    if (relative)
    {
        long long cur = m_nPos;
        // The stored position stops at the upper bound, so the real head is rebuilt from the tail:
        // start 80 plus length 40 gives 120, and an offset of 10 leads to 130.
        if (m_nPos >= m_nUpper && m_nPos - m_nSnakeStart < m_nSnakeLength)
            cur = static_cast<long long>(m_nSnakeStart) + m_nSnakeLength;
        // The sign of an offset is dropped, because the direction comes from ODPB_REVERSE.
        next = cur + (pos < 0 ? -static_cast<long long>(pos) : pos);
    }
    long long end = static_cast<long long>(m_nUpper) + m_nSnakeLength;
    // Past the end the segment re-enters from the other side. With the numbers above, 150 becomes
    // 150 + 0 - 40 - 100 = 10. A jump still too large after one wrap is cut to the end value.
    if (next > end)
    {
        next += static_cast<long long>(m_nLower) - m_nSnakeLength - m_nUpper;
        if (next > end)
            next = end;
        // The flag is flipped in the member and in the window style together. DrawBar merges the
        // window style back in, so a bit cleared in the member alone would return.
        m_dwBarStyle ^= ODPB_REVERSE;
        if (m_hWnd)
            ModifyStyle(GetStyle() & ODPB_REVERSE ? ODPB_REVERSE : 0,
                        GetStyle() & ODPB_REVERSE ? 0 : ODPB_REVERSE);
    }
    long long start = next - m_nSnakeLength;
    if (start < m_nLower)
        start = m_nLower;
    m_nSnakeStart = static_cast<int>(start);
    if (next < m_nLower)
        next = m_nLower;
    if (next > m_nUpper)
        next = m_nUpper;
    SetPosInternal(static_cast<int>(next));
    // Needed although SetPosInternal also invalidates: while the tail slides out, the position
    // stays at the upper bound and only the start changes.
    if (m_hWnd)
        Invalidate(TRUE);
}

// Returns the previous position. In snake style the argument is the head, so values up to the
// upper bound plus the segment length are meaningful.
int CODProgressCtrl::SetPos(int pos)
{
    int old = m_nPos;
    if (m_dwBarStyle & ODPB_SNAKE)
        MoveSnake(pos, FALSE);
    else
        SetPosInternal(pos);
    return old;
}

int CODProgressCtrl::OffsetPos(int delta)
{
    int old = m_nPos;
    if (m_dwBarStyle & ODPB_SNAKE)
        MoveSnake(delta, TRUE);
    else
        SetPosInternal(static_cast<int>(static_cast<long long>(m_nPos) + delta > 0x7FFFFFFF
                                            ? 0x7FFFFFFF
                                            : m_nPos + static_cast<long long>(delta)));
    return old;
}

int CODProgressCtrl::SetStep(int step)
{
    int old = m_nStep;
    m_nStep = step;
    return old;
}

int CODProgressCtrl::StepIt()
{
    return OffsetPos(m_nStep);
}

// Accepts every change. SetPosInternal passes the old and the new position and drops the move when
// the answer is FALSE.
BOOL CODProgressCtrl::CanChangePos(int, int)
{
    return TRUE;
}

void CODProgressCtrl::OnPosChanged(int)
{
    if (m_tooltip.GetSafeHwnd())
        m_tooltip.UpdateTipText(m_strTip + BuildText(m_dwTipMode), this, 0);
}

double CODProgressCtrl::GetFraction() const
{
    // An empty range (equal bounds) shows nothing filled.
    if (m_nUpper == m_nLower)
        return 0.0;
    return static_cast<double>(m_nPos - m_nLower) / (m_nUpper - m_nLower);
}

// Gives the tail of the snake as a fraction; without that style the bar begins at the lower bound.
// A start of 30 in the range 0 to 100 gives 0.3.
double CODProgressCtrl::GetStartFraction() const
{
    if (!(m_dwBarStyle & ODPB_SNAKE) || m_nUpper == m_nLower)
        return 0.0;
    return static_cast<double>(m_nSnakeStart - m_nLower) / (m_nUpper - m_nLower);
}

// Joins the fixed text and the number chosen by the mode bits. Range 50 to 250 at position 100
// gives 50 * 100 / 200 = 25, so the text "Copy" becomes "Copy : 25%".
CString CODProgressCtrl::BuildText(DWORD mode) const
{
    int number = 0;
    const char* format = NULL;
    DWORD m = mode & 0x300;
    if (m == ODPB_PERCENT)
    {
        // The product is formed in 64 bits so it cannot overflow; the division drops the fraction.
        // An empty range counts as 0 and is not divided.
        number = m_nUpper == m_nLower
                     ? 0
                     : static_cast<int>((static_cast<long long>(m_nPos) - m_nLower) * 100 /
                                        (m_nUpper - m_nLower));
        format = "%d%%";
    }
    else if (m == ODPB_POSITION)
    {
        number = m_nPos;
        format = "%d";
    }
    CString num;
    // Zero and negative numbers are left out, and the separator goes with them.
    if (format && number > 0)
        num.Format(format, number);
    CString text = m_strText;
    if (!text.IsEmpty() && !num.IsEmpty())
        text += " : ";
    text += num;
    return text;
}

// ---------------------------------------------------------------------------------------------
// Look

COLORREF CODProgressCtrl::SetColor(COLORREF color, int index)
{
    // The error value equals the background's "no fill" colour, so a returned -1 need not mean a
    // bad index.
    if (index < 0 || index > 4)
        return static_cast<COLORREF>(-1);
    COLORREF old = m_colors[index];
    m_colors[index] = color;
    m_bOwnColor[index] = TRUE;
    if (index == ColorBarStart || index == ColorBarEnd)
        CODGradient::SetColors(m_colors[ColorBarStart], m_colors[ColorBarEnd]);
    if (old != color && m_hWnd)
        Invalidate(TRUE);
    return old;
}

COLORREF CODProgressCtrl::GetColor(int index) const
{
    return (index < 0 || index > 4) ? static_cast<COLORREF>(-1) : m_colors[index];
}

int CODProgressCtrl::SetBkMode(int mode)
{
    int old = m_nBkMode;
    m_nBkMode = mode;
    m_bOwnBkMode = TRUE;
    // Must follow the assignment, because the new mode decides which images are loaded and which
    // are dropped.
    LoadModeImages();
    if (m_hWnd)
        Invalidate(TRUE);
    return old;
}

int CODProgressCtrl::SetPrgMode(int mode)
{
    int old = m_nPrgMode;
    m_nPrgMode = mode;
    m_bOwnPrgMode = TRUE;
    LoadModeImages();
    if (m_hWnd)
        Invalidate(TRUE);
    return old;
}

void CODProgressCtrl::ModifyBarStyle(DWORD remove, DWORD add)
{
    // Removal comes before adding, so a flag present in both arguments ends up set. The window
    // style gets the same change, since DrawBar would otherwise bring removed bits back.
    m_dwBarStyle = (m_dwBarStyle & ~remove) | add;
    if (m_hWnd)
    {
        ModifyStyle(remove, add);
        Invalidate(TRUE);
    }
}

void CODProgressCtrl::SetText(const CString& text)
{
    m_strText = text;
    if (m_hWnd)
        Invalidate(TRUE);
}

void CODProgressCtrl::SetTipText(const CString& text)
{
    m_strTip = text;
    // The position has not moved; the call just rebuilds the tooltip text.
    OnPosChanged(m_nPos);
}

void CODProgressCtrl::SetTipText(const CString& text, DWORD mode)
{
    // Stored before the call below, which builds the tooltip text from it at once.
    m_dwTipMode = mode & 0x300;
    SetTipText(text);
}

// Does not rebuild the tooltip itself; PreTranslateMessage does so before it relays the next
// message.
DWORD CODProgressCtrl::SetTipMode(DWORD mode)
{
    DWORD old = m_dwTipMode;
    m_dwTipMode = mode;
    return old;
}

int CODProgressCtrl::SetTextAngle(int degrees)
{
    int old = m_nTextAngle;
    m_nTextAngle = degrees;
    m_logFont.lfEscapement = degrees * 10;
    if (m_hWnd)
        Invalidate(TRUE);
    return old;
}

void CODProgressCtrl::SetLogFont(const LOGFONT* font)
{
    if (font)
        m_logFont = *font;
    if (m_hWnd)
        Invalidate(TRUE);
}

void CODProgressCtrl::GetLogFont(LOGFONT* font) const
{
    if (font)
        *font = m_logFont;
}

// Takes a copy, so the caller keeps its own region handle. NULL removes the clipping.
void CODProgressCtrl::SetClipRgn(HRGN rgn)
{
    m_clipRgn.DeleteObject();
    if (rgn)
    {
        // CombineRgn needs an existing destination region, hence the empty one.
        m_clipRgn.CreateRectRgn(0, 0, 0, 0);
        ::CombineRgn(static_cast<HRGN>(m_clipRgn.GetSafeHandle()), rgn, NULL, RGN_COPY);
    }
    if (m_hWnd)
        Invalidate(TRUE);
}

void CODProgressCtrl::EnableTip()
{
    // Read before SetWindowTip, which may create the tooltip window; the width limit is then sent
    // just once, on creation.
    BOOL created = m_tooltip.GetSafeHwnd() == NULL;
    if (m_tooltip.SetWindowTip(this, m_strTip + BuildText(m_dwTipMode)) && created)
        m_tooltip.SendMessage(TTM_SETMAXTIPWIDTH, 0, 300);
}

BOOL CODProgressCtrl::PreTranslateMessage(MSG* pMsg)
{
    if (m_tooltip.GetSafeHwnd())
    {
        // Refreshes the text before the event is relayed, so a tooltip about to appear shows the
        // current position.
        OnPosChanged(m_nPos);
        m_tooltip.RelayEvent(pMsg);
    }
    return CProgressCtrl::PreTranslateMessage(pMsg);
}

void CODProgressCtrl::GetInnerRect(RECT* out)
{
    GetClientRect(out);
    RECT w;
    GetBorderWidths(&w);
    out->left += w.left;
    out->top += w.top;
    out->right -= w.right;
    out->bottom -= w.bottom;
}

// Invalidates the strip covering the sliding image at two positions. The placement formula must
// stay equal to the one in DrawIndicatorBar. For a 200 pixel bar at left 0, a 20 pixel frame and
// range 0 to 100, positions 25 and 50 start at 37 and 92, so the strip runs from 37 to 112.
void CODProgressCtrl::InvalidatePosRange(int from, int to)
{
    if (m_hWnd == NULL)
        return;
    RECT inner;
    GetInnerRect(&inner);
    SIZE fs = m_barImage.IsEmpty() ? SIZE{0, 0} : m_barImage.GetFrameSize();
    BOOL vert = IsVertical();
    int len = vert ? inner.bottom - inner.top : inner.right - inner.left;
    double span = m_nUpper == m_nLower ? 0 : static_cast<double>(m_nUpper - m_nLower);
    auto place = [&](int pos)
    {
        double f = span ? (pos - m_nLower) / span : 0;
        if (vert)
            return IsReverse() ? inner.top + static_cast<int>(f * (len + fs.cy)) - fs.cy + 2
                               : inner.top + static_cast<int>((1 - f) * (len + fs.cy)) - fs.cy - 2;
        return IsReverse() ? inner.left + static_cast<int>((1 - f) * (len + fs.cx)) - fs.cx - 2
                           : inner.left + static_cast<int>(f * (len + fs.cx)) - fs.cx + 2;
    };
    int a = place(from), b = place(to);
    // Sorted because the frame size is added to the far end only, and a reversed or backward move
    // yields the larger value first.
    if (a > b)
    {
        int t = a;
        a = b;
        b = t;
    }
    RECT r;
    if (vert)
    {
        int x = inner.left + (inner.right - inner.left - fs.cx) / 2;
        SetRect(&r, x, a, x + fs.cx, b + fs.cy);
    }
    else
    {
        int y = inner.top + (inner.bottom - inner.top - fs.cy) / 2;
        SetRect(&r, a, y, b + fs.cx, y + fs.cy);
    }
    InvalidateRect(&r, TRUE);
}

// Adapts the thickness across the bar to the images and keeps the length. An inner height of 18
// with a 24 pixel image and 1 pixel borders gives 26. Image modes can enlarge the control but do
// not shrink it.
SIZE CODProgressCtrl::SizeToContent()
{
    RECT inner;
    GetInnerRect(&inner);
    SIZE content = {inner.right - inner.left, inner.bottom - inner.top};
    BOOL vert = IsVertical();
    auto grow = [&](const CODImage& img)
    {
        SIZE fs = img.GetFrameSize();
        if (vert)
            content.cx = content.cx > fs.cx ? content.cx : fs.cx;
        else
            content.cy = content.cy > fs.cy ? content.cy : fs.cy;
    };
    if (m_nPrgMode == 1 && !m_barImage.IsEmpty())
        grow(m_barImage);
    else if (m_nPrgMode == 3 && !m_growImage.IsEmpty())
        grow(m_growImage);
    else if (m_nPrgMode == 2)
        GetIdealSize(&content, &inner);
    if (m_nBkMode == 1 && !m_bkImage.IsEmpty())
        grow(m_bkImage);
    RECT w;
    GetBorderWidths(&w);
    SIZE total = {content.cx + w.left + w.right, content.cy + w.top + w.bottom};
    if (m_hWnd)
    {
        RECT wr;
        GetWindowRect(&wr);
        HWND parent = ::GetParent(m_hWnd);
        if (parent)
            ::MapWindowPoints(NULL, parent, reinterpret_cast<POINT*>(&wr), 2);
        RECT c;
        GetClientRect(&c);
        // MoveWindow expects the outer size, so the non-client thickness is added to the client
        // size. The returned total leaves it out.
        int ncx = (wr.right - wr.left) - c.right, ncy = (wr.bottom - wr.top) - c.bottom;
        MoveWindow(wr.left, wr.top, total.cx + ncx, total.cy + ncy, TRUE);
    }
    return total;
}

// ---------------------------------------------------------------------------------------------
// Painting

void CODProgressCtrl::GetBarRect(const RECT* inner, int a, int b, RECT* out) const
{
    if (IsVertical())
    {
        if (IsReverse())
            SetRect(out, inner->left, inner->top + a, inner->right, inner->top + b);
        else
            SetRect(out, inner->left, inner->bottom - b, inner->right, inner->bottom - a);
    }
    else
    {
        if (IsReverse())
            SetRect(out, inner->right - b, inner->top, inner->right - a, inner->bottom);
        else
            SetRect(out, inner->left + a, inner->top, inner->left + b, inner->bottom);
    }
}

BOOL CODProgressCtrl::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased, since OnPaint draws it in the buffer; a separate erase
    // would flicker.
    return TRUE;
}

void CODProgressCtrl::OnPaint()
{
    // Created before the early return, because constructing it validates the update region;
    // without that WM_PAINT would keep coming.
    CPaintDC pdc(this);
    RECT client;
    GetClientRect(&client);
    if (IsRectEmpty(&client) || !pdc.RectVisible(&client))
        return;
    if (m_clipRgn.GetSafeHandle())
        pdc.SelectClipRgn(&m_clipRgn);
    // Declared after pdc, so it is destroyed first, while the paint DC it was given is still open.
    CODDrawBuffer buf(&pdc, &client, FALSE);
    RECT inner;
    GetInnerRect(&inner);
    DrawBackground(&buf, &inner);
    DrawBar(&buf, &inner);
    DrawBorder(&buf, &client);
}

// A mode whose parent or image is not available falls through to the plain colour. A background
// colour of -1 means no fill.
void CODProgressCtrl::DrawBackground(CDC* dc, const RECT* rect)
{
    HWND parent = m_hWnd ? ::GetParent(m_hWnd) : NULL;
    if (m_nBkMode == 2 && parent && ::IsWindow(parent))
    {
        ODPaintParentPixels(m_snapshot, dc, m_hWnd, rect);
        return;
    }
    if (m_nBkMode == 1 && !m_bkImage.IsEmpty())
    {
        m_bkImage.Draw(dc, rect, 0);
        return;
    }
    if (m_colors[ColorBk] != static_cast<COLORREF>(-1))
        dc->FillSolidRect(rect, m_colors[ColorBk]);
}

void CODProgressCtrl::DrawBorder(CDC* dc, const RECT* rect)
{
    CODSkinFrame::Draw(dc, rect, m_bHover ? 0 : 1);
}

void CODProgressCtrl::DrawBar(CDC* dc, const RECT* rect)
{
    // Picks up style bits set directly on the window. It can add bits but not remove them.
    if (m_hWnd)
        m_dwBarStyle |= GetStyle();
    // The base classes keep their own orientation flags, which must be current before one of them
    // draws.
    SetVertical(IsVertical());
    SetReverse(IsReverse());
    // An image mode without a loaded image ends in the gradient bar, so progress stays visible.
    // The text comes last and lies over the bar.
    if (m_nPrgMode == 1 && !m_barImage.IsEmpty())
        DrawIndicatorBar(dc, rect);
    else if (m_nPrgMode == 3 && !m_growImage.IsEmpty())
        DrawGrowBar(dc, rect);
    else if (m_nPrgMode == 2)
        CODProgressSkin::Draw(dc, rect, static_cast<float>(GetFraction()));
    else
        DrawGradientBar(dc, rect);
    DrawText(dc, rect);
}

void CODProgressCtrl::DrawGradientBar(CDC* dc, const RECT* rect)
{
    BOOL vert = IsVertical();
    int len = vert ? rect->bottom - rect->top : rect->right - rect->left;
    // For a length of 200 and range 0 to 100, a snake from 25 to 75 gives a = 50 and b = 150. When
    // the tail has reached the head, nothing is drawn.
    int a = static_cast<int>(GetStartFraction() * len);
    int b = static_cast<int>(GetFraction() * len);
    if (b <= a)
        return;
    // The direction has to agree with the filling edge used by GetBarRect, including the bottom
    // start of a vertical bar.
    SetDirection(vert ? (IsReverse() ? 2 : 3) : (IsReverse() ? 1 : 0));
    // With this flag the gradient gets the filled part as its whole area, here 100 pixels drawn
    // from 0 to 100. Otherwise it gets the full bar and the slice 50 to 150.
    if (m_dwBarStyle & ODPB_GRADIENTFILL)
    {
        RECT extent;
        GetBarRect(rect, a, b, &extent);
        CODGradient::Draw(dc, extent, 0, b - a, 0);
    }
    else
    {
        CODGradient::Draw(dc, *rect, a, b, 0);
    }
}

// Slides one image along the bar over a path of bar length plus frame size, so it enters at one
// edge and leaves at the other. With 200 pixels and a 20 pixel frame, fractions 0, 0.5 and 1 put
// its left side at -18, 92 and 202. A vertical bar runs upwards unless reversed.
void CODProgressCtrl::DrawIndicatorBar(CDC* dc, const RECT* rect)
{
    if (!m_bkImage.IsEmpty())
        m_bkImage.Draw(dc, rect, 0);
    double f = GetFraction();
    SIZE fs = m_barImage.GetFrameSize();
    RECT r;
    if (IsVertical())
    {
        int len = rect->bottom - rect->top;
        int x = rect->left + (rect->right - rect->left - fs.cx) / 2;
        int y = IsReverse() ? rect->top + static_cast<int>(f * (len + fs.cy)) - fs.cy + 2
                            : rect->top + static_cast<int>((1 - f) * (len + fs.cy)) - fs.cy - 2;
        SetRect(&r, x, y, x + fs.cx, y + fs.cy);
    }
    else
    {
        int len = rect->right - rect->left;
        int y = rect->top + (rect->bottom - rect->top - fs.cy) / 2;
        int x = IsReverse() ? rect->left + static_cast<int>((1 - f) * (len + fs.cx)) - fs.cx - 2
                            : rect->left + static_cast<int>(f * (len + fs.cx)) - fs.cx + 2;
        SetRect(&r, x, y, x + fs.cx, y + fs.cy);
    }
    m_barImage.Draw(dc, &r, 0);
}

// Builds the bar from three frames: 0 and 2 are caps of fixed size and 1 is the middle part that
// grows. With length 200, caps of 20 and fraction 0.5 the middle is 160 * 0.5 = 80, so the parts
// cover 0 to 20, 20 to 100 and 100 to 120. Any fraction above 0 shows both caps.
void CODProgressCtrl::DrawGrowBar(CDC* dc, const RECT* rect)
{
    double f = GetFraction();
    if (f <= 0)
        return;
    SIZE fs = m_growImage.GetFrameSize();
    BOOL vert = IsVertical();
    int len = vert ? rect->bottom - rect->top : rect->right - rect->left;
    int cap = vert ? fs.cy : fs.cx;
    int middle = static_cast<int>((len - 2 * cap) * f);
    // A bar shorter than its two caps gives a negative middle; the caps are then drawn alone.
    if (middle < 0)
        middle = 0;
    RECT start, mid, end;
    if (!vert)
    {
        int y = rect->top + (rect->bottom - rect->top - fs.cy) / 2;
        // Reversing moves the whole group to the far edge but keeps the frame order: in the
        // example it starts at 80 and ends at 200.
        int x = IsReverse() ? rect->right - 2 * cap - middle : rect->left;
        SetRect(&start, x, y, x + cap, y + fs.cy);
        SetRect(&mid, x + cap, y, x + cap + middle, y + fs.cy);
        SetRect(&end, x + cap + middle, y, x + 2 * cap + middle, y + fs.cy);
    }
    else
    {
        int x = rect->left + (rect->right - rect->left - fs.cx) / 2;
        int bottom = IsReverse() ? rect->top + 2 * cap + middle : rect->bottom;
        SetRect(&start, x, bottom - cap, x + fs.cx, bottom);
        SetRect(&mid, x, bottom - cap - middle, x + fs.cx, bottom - cap);
        SetRect(&end, x, bottom - 2 * cap - middle, x + fs.cx, bottom - cap - middle);
    }
    // The draw mode stays with the image, so it is set before each part and left at 1.
    m_growImage.SetDrawMode(0);
    m_growImage.Draw(dc, &start, 0);
    m_growImage.SetDrawMode(1);
    if (middle > 0)
        m_growImage.Draw(dc, &mid, 1);
    m_growImage.SetDrawMode(0);
    m_growImage.Draw(dc, &end, 2);
    m_growImage.SetDrawMode(1);
}

void CODProgressCtrl::DrawText(CDC* dc, const RECT* rect)
{
    CString text = BuildText(m_dwBarStyle);
    if (text.IsEmpty())
        return;
    LOGFONT lf = m_logFont;
    lf.lfEscapement = m_nTextAngle * 10;
    CFont font;
    if (!font.CreateFontIndirect(&lf))
        return;
    CFont* oldFont = dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    // TextOut now takes the bottom centre of the text as its anchor. The offsets below lead from
    // the centre of the area to that point.
    UINT oldAlign = dc->SetTextAlign(TA_CENTER | TA_BOTTOM);
    SIZE ext = {0, 0};
    ::GetTextExtentPoint32A(dc->GetSafeHdc(), text, text.GetLength(), &ext);
    double t = lf.lfEscapement * 3.1415926535 / 1800.0;
    // Unrotated, dx is 0 and dy is the text height: in an area 20 high, text of 12 gets its bottom
    // at (20 + 12) / 2 = 16 and covers 4 to 16.
    int dx = static_cast<int>(ext.cy * sin(t));
    int dy = static_cast<int>(ext.cy * cos(t));
    // Size of the upright box around the rotated text. At 90 degrees a text of 60 by 12 needs 12
    // by 60.
    int rw = static_cast<int>(fabs(ext.cx * cos(t)) + fabs(ext.cy * sin(t)));
    int rh = static_cast<int>(fabs(ext.cx * sin(t)) + fabs(ext.cy * cos(t)));
    BOOL vert = IsVertical();
    int len = vert ? rect->bottom - rect->top : rect->right - rect->left;
    int b = static_cast<int>(GetFraction() * 100.0 * len * 0.01);
    int a = (m_dwBarStyle & ODPB_SNAKE) ? static_cast<int>(GetStartFraction() * len) : 0;
    BOOL fits = (vert ? rh : rw) <= b - a;
    RECT bar;
    GetBarRect(rect, a, b, &bar);
    BOOL onBarOnly = (m_dwBarStyle & ODPB_TEXTONBAR) != 0;
    // Text restricted to the bar is laid out inside the filled part; if it does not fit there
    // along the bar, it is not drawn.
    RECT R = (onBarOnly && fits) ? bar : *rect;
    int W = R.right - R.left, H = R.bottom - R.top;
    int dxp = dx, dyp = dy;
    // The offset is halved later, so the full free space is used here. With width 200 and a text
    // of 60, left alignment gives x = 30 and right alignment x = 170, the middle of a text
    // touching that edge.
    if (m_dwBarStyle & ODPB_TEXTLEFT)
        dxp = dx - W + rw;
    else if (m_dwBarStyle & ODPB_TEXTRIGHT)
        dxp = dx + W - rw;
    if (m_dwBarStyle & ODPB_TEXTTOP)
        dyp = dy - H + rh;
    else if (m_dwBarStyle & ODPB_TEXTBOTTOM)
        dyp = dy + H - rh;
    int x = R.left + (W + dxp) / 2;
    int y = R.top + (H + dyp) / 2;
    auto drawClipped = [&](const RECT& clip, COLORREF color)
    {
        if (IsRectEmpty(&clip))
            return;
        // Saving and restoring the DC keeps the clip of one pass from cutting into the next.
        int save = dc->SaveDC();
        dc->IntersectClipRect(&clip);
        dc->SetTextColor(color);
        dc->TextOut(x, y, text);
        dc->RestoreDC(save);
    };
    if (!onBarOnly)
    {
        // The same text is drawn twice at one place, the second time clipped to the bar, so
        // letters crossing the bar's edge change colour exactly there.
        drawClipped(*rect, m_colors[ColorText]);
        if (m_colors[ColorTextOnBar] != m_colors[ColorText])
            drawClipped(bar, m_colors[ColorTextOnBar]);
    }
    else if (fits)
    {
        drawClipped(bar, m_colors[ColorTextOnBar]);
    }
    dc->SetTextAlign(oldAlign);
    // The temporary font must be out of the DC before its destructor deletes it.
    dc->SelectObject(oldFont);
}

void CODProgressCtrl::OnTimer(UINT_PTR id)
{
    switch (id)
    {
    case kTimerBlock: BlockImage().OnTick(); break;
    case kTimerBk: m_bkImage.OnTick(); break;
    case kTimerBar: m_barImage.OnTick(); break;
    case kTimerGrow: m_growImage.OnTick(); break;
    default: break;
    }
    // Timers with other ids still reach the base class.
    Default();
}

void CODProgressCtrl::OnMouseMove(UINT, CPoint)
{
    if (!m_bHover)
    {
        m_bHover = TRUE;
        // A leave request is used up by one WM_MOUSELEAVE, so it is made anew on each entry; the
        // hover flag avoids repeating it on every move.
        TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, m_hWnd, 0};
        TrackMouseEvent(&tme);
        Invalidate(FALSE);
    }
}

void CODProgressCtrl::OnMouseLeave()
{
    m_bHover = FALSE;
    Invalidate(FALSE);
}

// Enumeration callback that passes a broadcast to progress controls. The property name and mark
// must match those Setup gives to ODMarkWindow, or the controls are not recognised.
BOOL CALLBACK ODProgressBroadcastProc(HWND hWnd, LPARAM info)
{
    return ODBroadcastByProp(hWnd, reinterpret_cast<const ODBroadcastInfo*>(info), "ODProgressCtrl",
                             OD_MARK_PROGRESS, TRUE);
}

// Differs from the callback above in the last argument alone, so a change to the name or mark
// belongs in both.
BOOL CALLBACK ODProgressBroadcastChildProc(HWND hWnd, LPARAM info)
{
    return ODBroadcastByProp(hWnd, reinterpret_cast<const ODBroadcastInfo*>(info), "ODProgressCtrl",
                             OD_MARK_PROGRESS, FALSE);
}
