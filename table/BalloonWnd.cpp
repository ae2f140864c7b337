/*
 * Shows a short text in a pop-up window shaped as a rounded box with a tail towards a given point,
 * and hides it after a delay or, if set so, on a click. ShowText stores the anchor, lets
 * BuildShape measure the text and make the regions, then places the window; Paint fills those
 * regions and draws the text. Measuring and wrapping must use the same font, or the text would not
 * fit its box. Hide clears the text, so code that shows it again copies it first.
 */
#include "table/BalloonWnd.h"

#include <string.h>

#include <algorithm>
#include <string>

namespace
{

const UINT_PTR kHideTimer = 1;
const UINT_PTR kRetryTimer = 2;
const DWORD kPopupStyle = 0x80080000;

// A lead byte with nothing after it counts as a single byte, so that a step of two never passes
// the end of the text.
bool IsLead(const char* text, int pos, int len)
{
    return pos + 1 < len && IsDBCSLeadByte((BYTE)text[pos]);
}

// Lines of one part without line feed; longest takes each cut line's length.
int CountPartLines(HDC dc, const char* text, int len, int maxText, int n, int* longest)
{
    if (len <= 0)
        return 0;
    SIZE extent = {};
    GetTextExtentPoint32A(dc, text, len, &extent);
    if (extent.cx <= maxText || len <= n)
    {
        *longest = std::max(*longest, len);
        return 1;
    }
    int lines = 0;
    int pos = 0;
    // 45 single-byte characters with n = 19 are cut into 19 and 19 and leave 7: three lines. With
    // double-byte characters alone a cut is 18, as 19 would split one. A cut is at least 1, so the
    // loop ends.
    while (len - pos > n)
    {
        int cut = BalloonLineBytes(text + pos, len - pos, n);
        *longest = std::max(*longest, cut);
        pos += cut;
        ++lines;
    }
    if (pos < len)
        ++lines; // the rest: the last line
    return lines;
}

// Counts the part before the first line feed, then the rest by recursion. longest is in bytes and
// only grows, so it must start at 0.
int CountLines(HDC dc, const char* text, int len, int maxText, int n, int* longest)
{
    const char* feed = (const char*)memchr(text, '\n', len);
    if (!feed)
        return CountPartLines(dc, text, len, maxText, n, longest);
    int before = (int)(feed - text);
    return CountPartLines(dc, text, before, maxText, n, longest) +
           CountLines(dc, feed + 1, len - before - 1, maxText, n, longest);
}

typedef BOOL(WINAPI* SetLayeredFn)(HWND, COLORREF, BYTE, DWORD);

} // namespace

BalloonStyle DefaultBalloonStyle()
{
    BalloonStyle s;
    s.hideDelay = 2000;
    s.frameWidth = 1;
    s.frameColour = 0x3C3C3C;
    s.textColour = 0;
    s.fillColour = 0xDCDCDC;
    s.maxWidth = 150;
    s.maxHeight = -1;
    s.minWidth = 20;
    s.minHeight = 20;
    s.tailWidth = 0;
    s.tailOffset = 0;
    s.marginX = 8;
    s.marginY = 8;
    s.cornerWidth = 12;
    s.cornerHeight = 12;
    s.shadowDy = 0;
    s.shadowDx = 0;
    s.shadowPercent = 25;
    s.lineSpacing = 2;
    return s;
}

// Returns how many bytes fit on a line of n without splitting a character. Three double-byte
// characters with n = 5 give 4. With n = 1 they give 2, more than n, because a caller that
// advances by the result would otherwise stand still.
int BalloonLineBytes(const char* text, int len, int n)
{
    if (len <= 0)
        return 0;
    int pos = 0;
    while (pos < len)
    {
        int step = IsLead(text, pos, len) ? 2 : 1;
        if (pos + step > n)
        {
            if (pos == 0)
                pos = step; // a line always keeps one whole character
            break;
        }
        pos += step;
    }
    return std::min(pos, len);
}

// The same walk as BalloonLineBytes, but the limit is strict and the result may be 0. It starts at
// the front because a trail byte can look like a lead byte when read from the end.
int BalloonCharBoundary(const char* text, int len, int limit)
{
    int pos = 0;
    while (pos < len)
    {
        int step = IsLead(text, pos, len) ? 2 : 1;
        if (pos + step > limit)
            break;
        pos += step;
    }
    return pos;
}

// The result divided by 3 is the edge and the remainder the place on it, as in BalloonTailBase's
// tables. Off a corner the greater distance decides, and a tie goes to the top or bottom edge. For
// a box at (100, 100) of 80 x 40, the point (90, 60) has dx 10 and dy 40 and gives 0; the point
// (50, 90) has 50 and 10 and gives 3. A point inside the box gives 7.
int BalloonTailCase(int px, int py, int bx, int by, int width, int height)
{
    bool left = px<bx, right = px> bx + width;
    bool above = py<by, below = py> by + height;
    int dx = left ? bx - px : px - (bx + width);
    int dy = above ? by - py : py - (by + height);
    if (left)
    {
        if (above)
            return dx > dy ? 3 : 0;
        if (below)
            return dx > dy ? 5 : 6;
        return 4;
    }
    if (right)
    {
        if (above)
            return dx > dy ? 9 : 2;
        if (below)
            return dx > dy ? 11 : 8;
        return 10;
    }
    return above ? 1 : 7;
}

// Gives the ends of the tail's base in box coordinates. On an edge of length 100 with tailWidth 10
// and tailOffset 5 the base runs from 5 to 15 near the start, from 85 to 95 near the end and from
// 50 to 60 when centred. A case outside 0 to 11 is taken as 7, the bottom centre.
void BalloonTailBase(int tailCase, int width, int height, int tailWidth, int tailOffset,
                     POINT* start, POINT* end)
{
    // Edge: 0 top, 1 left, 2 bottom, 3 right; place: 0 near the start, 1 centred, 2 near the end.
    static const int kEdge[12] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
    static const int kPlace[12] = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2};
    int c = (tailCase >= 0 && tailCase < 12) ? tailCase : 7;
    int edge = kEdge[c];
    int length = (edge == 0 || edge == 2) ? width : height;
    int from, to;
    switch (kPlace[c])
    {
    case 0:
        from = tailOffset;
        to = tailOffset + tailWidth;
        break;
    case 2:
        from = length - tailOffset - tailWidth;
        to = length - tailOffset;
        break;
    default:
        from = length / 2 - tailWidth / 2 + tailOffset;
        to = length / 2 + tailWidth / 2 + tailOffset;
        break;
    }
    switch (edge)
    {
    case 0:
        *start = {from, 0};
        *end = {to, 0};
        break;
    case 2:
        *start = {from, height - 1};
        *end = {to, height - 1};
        break;
    case 1:
        *start = {0, from};
        *end = {0, to};
        break;
    default:
        *start = {width - 1, from};
        *end = {width - 1, to};
        break;
    }
}

// The font must already be selected in dc. The width of "a" turns the pixel limit into bytes per
// line: maxWidth 150, marginX 8 and an "a" 7 wide give maxText 134 and n 19. Without text or a
// usable width, measured stays FALSE and the other results are 0.
BalloonMeasure MeasureBalloonText(HDC dc, const char* text, const BalloonStyle& style)
{
    BalloonMeasure m = {};
    SIZE a = {};
    GetTextExtentPoint32A(dc, "a", 1, &a);
    int cw = a.cx;
    if (cw <= 0 || !text)
        return m;
    int len = (int)strlen(text);
    SIZE whole = {};
    GetTextExtentPoint32A(dc, text, len, &whole);
    int maxText = style.maxWidth - 2 * style.marginX;
    int n = std::max(1, maxText / cw);
    m.lines = CountLines(dc, text, len, maxText, n, &m.longest);
    m.measured = TRUE;
    if (m.lines <= 1)
    {
        m.singleLine = TRUE;
        if (whole.cx > maxText)
        {
            m.measured = FALSE; // wide in pixels though short in bytes: keep the old box
            return m;
        }
        m.width = std::max((int)whole.cx + 2 * style.marginX, (int)style.minWidth);
        m.height = std::max((int)whole.cy + 2 * style.marginY, (int)style.minHeight);
        m.textRect = {0, 0, m.width, m.height};
        return m;
    }
    m.singleLine = FALSE;
    m.width = m.longest * cw + 2 * style.marginX;
    m.height = (whole.cy + style.lineSpacing) * m.lines + 2 * style.marginY;
    m.height = std::max(m.height, (int)style.minHeight);
    if (style.maxHeight != -1)
        m.height = std::min(m.height, (int)style.maxHeight);
    m.textRect = {style.marginX, style.marginY, m.width - style.marginX, m.height - style.marginY};
    return m;
}

// Breaks text at line feeds, which are dropped, and otherwise after about n bytes on a character
// boundary. Each line gets its own top, but its rectangle reaches down to bottom. When text is
// left and no further line fits, the current one is shortened and becomes the last. Empty text
// gives no lines.
std::vector<BalloonLine> WrapBalloonLines(HDC dc, const char* text, int left, int top, int right,
                                          int bottom, int lineSpacing)
{
    std::vector<BalloonLine> lines;
    if (!text)
        return lines;
    SIZE a = {}, whole = {};
    GetTextExtentPoint32A(dc, "a", 1, &a);
    int len = (int)strlen(text);
    GetTextExtentPoint32A(dc, text, len, &whole);
    if (a.cx <= 0 || whole.cx <= 0 || whole.cy <= 0)
        return lines;
    int n = std::max(1, (right - left) / (int)a.cx);
    int y = top;
    int pos = 0;
    while (pos < len)
    {
        const char* rest = text + pos;
        int restLen = len - pos;
        const char* feed = (const char*)memchr(rest, '\n', restLen);
        int lineLen, consumed;
        // A feed right after n full bytes still belongs to this line; with < it would make an
        // empty line of its own.
        if (feed && feed - rest <= n)
        {
            lineLen = (int)(feed - rest);
            consumed = lineLen + 1;
        }
        else if (restLen <= n)
        {
            lineLen = consumed = restLen;
        }
        else
        {
            // Wrapped as the measuring wraps it, a long paragraph before a line feed too.
            lineLen = consumed = BalloonLineBytes(rest, restLen, n);
        }
        int lineTop = y;
        y += whole.cy + lineSpacing;
        pos += consumed;
        BalloonLine line;
        line.text.assign(rest, lineLen);
        line.rect = {left, lineTop, right, bottom};
        bool last = false;
        // y is already the top of the next line. Four bytes make room for the four of " ...": 19
        // become 15 + 4, or 14 + 4 when the cut would split a double-byte character.
        if (pos < len && bottom - y < whole.cy)
        {
            // Shortened on a character boundary, never below nothing.
            int keep = BalloonCharBoundary(line.text.c_str(), (int)line.text.size(),
                                           std::max(0, (int)line.text.size() - 4));
            line.text = line.text.substr(0, keep) + " ...";
            last = true;
        }
        lines.push_back(line);
        if (last)
            break;
    }
    return lines;
}

void DrawWrappedText(HDC dc, const char* text, int left, int top, int right, int bottom,
                     int lineSpacing)
{
    for (BalloonLine& line : WrapBalloonLines(dc, text, left, top, right, bottom, lineSpacing))
        DrawTextA(dc, line.text.c_str(), (int)line.text.size(), &line.rect, DT_EDITCONTROL);
}

// ---- CBalloonWnd ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBalloonWnd, CWnd)
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONUP()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CBalloonWnd::CBalloonWnd()
    : m_bHideOnClick(TRUE), m_bShown(FALSE), m_nOpacity(70), m_hFont(NULL), m_hNormalFont(NULL),
      m_hLargeFont(NULL), m_nMode(0), m_hShape(NULL), m_hShadow(NULL), m_hOwner(NULL),
      m_bSingleLine(FALSE), m_style(DefaultBalloonStyle()), m_ptBox(0, 0), m_a(0), m_b(0), m_px(0),
      m_py(0), m_ptWndScreen(0, 0), m_ptWndOwner(0, 0), m_nBoxW(0), m_nBoxH(0),
      m_rcText(0, 0, 0, 0), m_userData(0), m_nTailCase(-1), m_ptTip(0, 0)
{
}

// The window is destroyed while this object is still whole, so OnDestroy runs. m_hFont is a copy
// made by SelectFont or SetFont, not one of the other two handles, so no font is deleted twice.
CBalloonWnd::~CBalloonWnd()
{
    if (m_hWnd)
        DestroyWindow();
    for (HGDIOBJ o : {(HGDIOBJ)m_hFont, (HGDIOBJ)m_hNormalFont, (HGDIOBJ)m_hLargeFont,
                      (HGDIOBJ)m_hShape, (HGDIOBJ)m_hShadow})
        if (o)
            DeleteObject(o);
}

BOOL CBalloonWnd::Create(CWnd* owner)
{
    m_hOwner = owner ? owner->GetSafeHwnd() : NULL;
    LPCTSTR cls = AfxRegisterWndClass(0, LoadCursor(NULL, IDC_ARROW));
    // Never activated: a pop-up with a system menu is a managed window on an X desktop, and a
    // window manager would give it the keyboard when it shows, so that the next chat line the
    // player types (the balloon shows the line just sent) went to the balloon and was lost.
    BOOL ok = CWnd::CreateEx(WS_EX_NOACTIVATE, cls, "", kPopupStyle, 0, 0, 0, 0, m_hOwner, NULL);
    auto makeFont = [](int height, int weight)
    {
        LOGFONTA lf = {};
        lf.lfHeight = height;
        lf.lfWeight = weight;
        lf.lfCharSet = GB2312_CHARSET;
        lf.lfOutPrecision = 3;
        lf.lfClipPrecision = 2;
        lf.lfQuality = 1;
        lf.lfPitchAndFamily = 2;
        lstrcpyA(lf.lfFaceName, "宋体");
        return CreateFontIndirectA(&lf);
    };
    if (!m_hNormalFont)
        m_hNormalFont = makeFont(12, 400);
    if (!m_hLargeFont)
        m_hLargeFont = makeFont(14, 450);
    SelectFont(1);
    return ok;
}

void CBalloonWnd::SelectFont(int which)
{
    HFONT source = which == 0 ? m_hNormalFont : which == 1 ? m_hLargeFont : NULL;
    if (!source)
        return;
    LOGFONTA lf;
    if (!GetObjectA(source, sizeof(lf), &lf))
        return;
    if (m_hFont)
        DeleteObject(m_hFont);
    m_hFont = CreateFontIndirectA(&lf);
}

void CBalloonWnd::SetFont(CFont* font)
{
    LOGFONTA lf;
    if (!font || !font->GetSafeHandle() || !GetObjectA(font->GetSafeHandle(), sizeof(lf), &lf))
        return;
    if (m_hFont)
        DeleteObject(m_hFont);
    m_hFont = CreateFontIndirectA(&lf);
}

// Like the other setters this only stores values: sizes count from the next ShowText, when
// BuildShape reads them, and colours from the next paint. A width of 0 keeps the old one, while an
// offset of 0 is taken.
void CBalloonWnd::SetTailSize(int width, int offset)
{
    m_style.tailOffset = offset;
    if (width != 0)
        m_style.tailWidth = width;
}

void CBalloonWnd::SetMinSize(int w, int h)
{
    if (w > 0)
        m_style.minWidth = w;
    if (h > 0)
        m_style.minHeight = h;
}

// Refused values change nothing. A maximum below the minimum is raised to it: 10 with a minimum of
// 20 becomes 20.
BOOL CBalloonWnd::SetMaxSize(int w, int h)
{
    if (w < 1 || h < -1)
        return FALSE;
    m_style.maxWidth = std::max(w, (int)m_style.minWidth);
    m_style.maxHeight = h == -1 ? -1 : std::max(h, (int)m_style.minHeight);
    return TRUE;
}

void CBalloonWnd::SetMargins(int x, int y)
{
    if (x != 0)
        m_style.marginX = x;
    if (y != 0)
        m_style.marginY = y;
}

void CBalloonWnd::SetCornerSize(int w, int h)
{
    if (w != 0)
        m_style.cornerWidth = w;
    if (h != 0)
        m_style.cornerHeight = h;
}

void CBalloonWnd::SetShadow(int dx, int dy, int percent)
{
    m_style.shadowDx = dx;
    m_style.shadowDy = dy;
    m_style.shadowPercent = percent;
}

void CBalloonWnd::SetStyle(const BalloonStyle* style)
{
    if (style)
        m_style = *style;
}

void CBalloonWnd::Hide()
{
    m_strText.Empty();
    m_rcText.SetRectEmpty();
    if (m_hWnd)
    {
        KillTimer(kHideTimer);
        ShowWindow(SW_HIDE);
    }
    m_bShown = FALSE;
}

// m_nOpacity is a percentage: 70 gives 70 * 255 / 100 = 178. The function is looked up at run time
// and skipped when not found.
void CBalloonWnd::ApplyOpacity()
{
    ModifyStyleEx(WS_EX_LAYERED, 0);
    ModifyStyleEx(0, WS_EX_LAYERED);
    SetLayeredFn setLayered = reinterpret_cast<SetLayeredFn>(
        GetProcAddress(GetModuleHandleA("User32.DLL"), "SetLayeredWindowAttributes"));
    if (setLayered)
        setLayered(m_hWnd, 0, (BYTE)(m_nOpacity * 255 / 100), LWA_ALPHA);
}

// Turns text and anchor into the regions and the window's position. The regions are relative to
// origin, the upper left corner of box and tip taken together: a box at (100, 100) and a tip at
// (90, 60) give origin (90, 60), the box at (10, 40) and the tip at (0, 0).
void CBalloonWnd::BuildShape(HDC dc)
{
    HGDIOBJ oldFont = SelectObject(dc, m_hFont ? (HGDIOBJ)m_hFont : GetStockObject(SYSTEM_FONT));
    BalloonMeasure m = MeasureBalloonText(dc, m_strText, m_style);
    SelectObject(dc, oldFont);
    if (m.measured)
    {
        m_bSingleLine = m.singleLine;
        m_nBoxW = m.width;
        m_nBoxH = m.height;
        m_rcText = m.textRect;
    }
    int w = m_nBoxW, h = m_nBoxH;
    int bx = 0, by = 0;
    // Modes 0 to 3 make (m_a, m_b) the upper left, upper right, lower left or lower right corner
    // of the box. The + 1 puts the corner pixel itself there: in mode 1, m_a = 200 and w = 100
    // give bx = 101, so the last column is 200.
    switch (m_nMode)
    {
    case 0:
        bx = m_a;
        by = m_b;
        break;
    case 1:
        bx = m_a - w + 1;
        by = m_b;
        break;
    case 2:
        bx = m_a;
        by = m_b - h + 1;
        break;
    case 3:
        bx = m_a - w + 1;
        by = m_b - h + 1;
        break;
    default: break;
    }
    m_ptBox = CPoint(bx, by);
    m_nTailCase = BalloonTailCase(m_px, m_py, bx, by, w, h);
    CPoint origin(std::min(m_px, bx), std::min(m_py, by));
    m_ptWndOwner = origin;
    CPoint box(bx - origin.x, by - origin.y);
    m_ptTip = CPoint(m_px - origin.x, m_py - origin.y);
    POINT s, e;
    BalloonTailBase(m_nTailCase, w, h, m_style.tailWidth, m_style.tailOffset, &s, &e);
    POINT tail[3] = {m_ptTip, {box.x + s.x, box.y + s.y}, {box.x + e.x, box.y + e.y}};

    if (m_hShape)
        DeleteObject(m_hShape);
    if (m_hShadow)
        DeleteObject(m_hShadow);
    m_hShadow = NULL;
    m_hShape = CreateRoundRectRgn(box.x, box.y, box.x + w, box.y + h, m_style.cornerWidth,
                                  m_style.cornerHeight);
    HRGN tailRgn = CreatePolygonRgn(tail, 3, ALTERNATE);
    CombineRgn(m_hShape, m_hShape, tailRgn, RGN_OR);
    DeleteObject(tailRgn);
    if (m_style.shadowDx != 0 || m_style.shadowDy != 0)
    {
        m_hShadow = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(m_hShadow, m_hShape, NULL, RGN_COPY);
        OffsetRgn(m_hShadow, m_style.shadowDx, m_style.shadowDy);
        // Only the strip outside the shape is kept, so Paint can fill the shadow after the balloon
        // without covering it.
        CombineRgn(m_hShadow, m_hShadow, m_hShape, RGN_DIFF);
    }
    m_rcText.OffsetRect(box.x, box.y);
}

void CBalloonWnd::ShowText(const char* text, int a, int b, int px, int py, int mode)
{
    m_a = a;
    m_b = b;
    m_px = px;
    m_py = py;
    m_nMode = mode;
    if (!m_hWnd)
        return;
    HDC dc = ::GetDC(m_hWnd);
    if (!dc)
    {
        m_strText = text ? text : "";
        SetTimer(kRetryTimer, 50, NULL);
        if (m_style.hideDelay > 0)
            SetTimer(kHideTimer, m_style.hideDelay, NULL);
        return;
    }
    CString keep = text ? text : ""; // text may be our own m_strText (the retry)
    // Must come before m_strText is set, because Hide empties it. It also stops the previous
    // text's hide timer.
    Hide();
    ApplyOpacity();
    m_strText = keep;
    BuildShape(dc);
    ::ReleaseDC(m_hWnd, dc);

    RECT bounds = {};
    GetRgnBox(m_hShape, &bounds);
    int width = m_style.shadowDx + bounds.right;
    int height = m_style.shadowDy + bounds.bottom;
    POINT screen = {m_ptWndOwner.x, m_ptWndOwner.y};
    if (m_hOwner)
        ::ClientToScreen(m_hOwner, &screen);
    m_ptWndScreen = CPoint(screen.x, screen.y);
    // A region of its own, since SetWindowRgn hands it to the system while Paint still needs
    // m_hShape and m_hShadow. Without a shadow this is a plain copy of the shape.
    HRGN window = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(window, m_hShape, m_hShadow ? m_hShadow : m_hShape, RGN_OR);
    SetWindowRgn(window, FALSE); // the window owns it now
    SetWindowPos(NULL, screen.x, screen.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(SW_SHOWNOACTIVATE);
    m_bShown = TRUE;
    Invalidate(TRUE);
    if (m_style.hideDelay > 0)
        SetTimer(kHideTimer, m_style.hideDelay, NULL);
}

// If mode and the offset from tip to anchor are unchanged, the shape stays valid and the window is
// only shifted, with the hide timer running on: anchor and tip both moved by (10, 5) take this
// path. Otherwise ShowText rebuilds the balloon and starts the delay afresh.
void CBalloonWnd::MoveTo(int a, int b, int px, int py, int mode)
{
    if (!m_hWnd || !IsWindowVisible())
        return;
    if (mode == m_nMode && a - px == m_a - m_px && b - py == m_b - m_py)
    {
        int dx = px - m_px, dy = py - m_py;
        m_a = a;
        m_b = b;
        m_px = px;
        m_py = py;
        m_ptBox.Offset(dx, dy);
        m_ptWndOwner.Offset(dx, dy);
        m_ptWndScreen.Offset(dx, dy);
        SetWindowPos(NULL, m_ptWndScreen.x, m_ptWndScreen.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    CString text = m_strText;
    ShowText(text, a, b, px, py, mode);
}

// BeginPaint and EndPaint run even when nothing is shown, since WM_PAINT keeps coming until the
// area is validated.
void CBalloonWnd::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (!m_bShown)
    {
        ::EndPaint(m_hWnd, &ps);
        ShowWindow(SW_HIDE);
        return;
    }
    Paint(dc);
    ::EndPaint(m_hWnd, &ps);
}

void CBalloonWnd::Paint(HDC dc)
{
    if (m_hShape)
    {
        HBRUSH fill = CreateSolidBrush((COLORREF)m_style.fillColour);
        HBRUSH frame = CreateSolidBrush((COLORREF)m_style.frameColour);
        FillRgn(dc, m_hShape, fill);
        FrameRgn(dc, m_hShape, frame, m_style.frameWidth, m_style.frameWidth);
        DeleteObject(fill);
        DeleteObject(frame);
    }
    if (m_hShadow)
    {
        // A shadowPercent of 25 gives 255 * 75 / 100 = 191, and 100 gives black.
        int grey = 255 * (100 - m_style.shadowPercent) / 100;
        grey = std::max(0, std::min(255, grey));
        HBRUSH shadow = CreateSolidBrush(RGB(grey, grey, grey));
        FillRgn(dc, m_hShadow, shadow);
        DeleteObject(shadow);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, (COLORREF)m_style.textColour);
    HGDIOBJ oldFont = SelectObject(dc, m_hFont ? (HGDIOBJ)m_hFont : GetStockObject(SYSTEM_FONT));
    if (m_bSingleLine)
    {
        RECT r = m_rcText;
        DrawTextA(dc, m_strText, m_strText.GetLength(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    else
        DrawWrappedText(dc, m_strText, m_rcText.left, m_rcText.top, m_rcText.right, m_rcText.bottom,
                        m_style.lineSpacing);
    SelectObject(dc, oldFont);
}

void CBalloonWnd::OnTimer(UINT_PTR id)
{
    if (id == kHideTimer)
        Hide();
    else if (id == kRetryTimer)
    {
        // Windows timers repeat, so this one is stopped first; ShowText starts it again if it
        // still gets no context.
        KillTimer(kRetryTimer);
        CString text = m_strText;
        ShowText(text, m_a, m_b, m_px, m_py, m_nMode);
    }
}

// A click hides the balloon or goes to the owner, never both; SendMessageA returns only after the
// owner has handled it. Without an owner the click is dropped.
void CBalloonWnd::Click(UINT message, UINT flags, CPoint point)
{
    if (m_bHideOnClick)
        Hide();
    else if (m_hOwner)
        ::SendMessageA(m_hOwner, message, flags, MAKELPARAM(point.x, point.y));
}

void CBalloonWnd::OnLButtonUp(UINT flags, CPoint point)
{
    Click(WM_LBUTTONUP, flags, point);
}

void CBalloonWnd::OnRButtonUp(UINT flags, CPoint point)
{
    Click(WM_RBUTTONUP, flags, point);
}

void CBalloonWnd::OnDestroy()
{
    KillTimer(kHideTimer);
    KillTimer(kRetryTimer);
    CWnd::OnDestroy();
}
