/*
 * Shows text with clickable web addresses in a static control. ScanHyperLinkText cuts the text
 * into pieces, and OnPaint lays them out and records a rectangle and an address for each link it
 * draws. OnNcHitTest finds the link under the pointer in those records and captures the mouse;
 * OnMouseMove ends that state when the pointer leaves, and OnLButtonDown opens the address. The
 * records therefore exist only after a paint, and new text drops them until the next one.
 */
#include "windows/skin/HyperLinkStatic.h"

#include <algorithm>

#include <string.h>

#include "core/text/Log.h"
#include "core/text/OpenUrl.h"

namespace
{

bool StartsNoCase(const char* text, int at, int length, const char* prefix)
{
    int n = (int)strlen(prefix);
    // Keeps the comparison inside the given length, as a prefix may begin near the end of the
    // text.
    if (at + n > length)
        return false;
    return _strnicmp(text + at, prefix, n) == 0;
}

bool IsAddressStart(const char* text, int at, int length)
{
    return StartsNoCase(text, at, length, "www.") || StartsNoCase(text, at, length, "http://");
}

// A marked-up address also ends at its closing quote. A bare one also ends at a line break:
// otherwise the next line's words would be drawn, and opened, as part of the address.
bool EndsAddress(unsigned char c, bool markedUp)
{
    if (markedUp ? c == '"' : (c == '\r' || c == '\n'))
        return true;
    // Bytes from 128 up end an address, so double-byte text written directly after it is not taken
    // in.
    return c == ' ' || c == ',' || c == ')' || c >= 128;
}

// Text beyond this many bytes is neither drawn nor scanned for links.
const int MAX_TEXT = 1024;

} // namespace

// Pieces hold offsets into text, not copies, so they are meaningful only with the same buffer.
// Only a link carries a string of its own, the address. Missing or empty text gives no pieces.
std::vector<HyperLinkPiece> ScanHyperLinkText(const char* text, int length)
{
    std::vector<HyperLinkPiece> pieces;
    if (!text || length <= 0)
        return pieces;
    static const char kOpen[] = "<A href=\"";
    const int openLen = (int)sizeof(kOpen) - 1;
    int i = 0;
    while (i < length)
    {
        unsigned char c = (unsigned char)text[i];
        if (c == '\r' || c == '\n')
        {
            // Two adjacent break characters count as one break, so "\r\n" does not leave a blank
            // line.
            int step = 1;
            if (i + 1 < length && (text[i + 1] == '\r' || text[i + 1] == '\n'))
                step = 2;
            pieces.push_back({HyperLinkPiece::NEWLINE, i, step, std::string()});
            i += step;
            continue;
        }
        // A backslash followed by the letter n, as typed in a file, also breaks the line.
        if (c == '\\' && i + 1 < length && text[i + 1] == 'n')
        {
            pieces.push_back({HyperLinkPiece::NEWLINE, i, 2, std::string()});
            i += 2;
            continue;
        }
        // Both bytes stay in one piece, so wrapping cannot split the character. It also keeps a
        // trail byte from being read as a backslash or the start of a tag.
        if (IsDBCSLeadByte(c) && i < length - 1)
        {
            pieces.push_back({HyperLinkPiece::TEXT, i, 2, std::string()});
            i += 2;
            continue;
        }
        // Closing tags yield no piece. The link branch stops in front of its tag, which is then
        // swallowed here.
        if (StartsNoCase(text, i, length, "</a>"))
        {
            i += 4;
            continue;
        }
        if (StartsNoCase(text, i, length, kOpen) && IsAddressStart(text, i + openLen, length))
        {
            // For a tag at offset 0 with a nine-character address, a is 9 and e is 18, at the
            // quote. The label starts at v = 20, and a four-letter label ends at w = 24, giving a
            // piece of start 20 and length 4.
            int a = i + openLen;
            int e = a;
            while (e < length && !EndsAddress((unsigned char)text[e], true))
                ++e;
            std::string address(text + a, e - a);
            if (address.size() > 255)
                address.resize(255);
            // The visible text starts after the closing quote and angle bracket and runs to
            // the next "</a>" (or the end of the text).
            int v = e + 2 < length ? e + 2 : length;
            int w = v;
            while (w < length && !StartsNoCase(text, w, length, "</a>"))
                ++w;
            pieces.push_back({HyperLinkPiece::LINK, v, w - v, address});
            i = w;
            continue;
        }
        if (IsAddressStart(text, i, length))
        {
            // A bare address is its own label. The matched prefix holds no ending character, so e
            // moves past i and the loop advances. Only the stored address is cut to 255; the
            // visible piece keeps its full length.
            int e = i;
            while (e < length && !EndsAddress((unsigned char)text[e], false))
                ++e;
            std::string address(text + i, e - i);
            if (address.size() > 255)
                address.resize(255);
            pieces.push_back({HyperLinkPiece::LINK, i, e - i, address});
            i = e;
            continue;
        }
        // One byte per piece lets OnPaint wrap plain text after any character.
        pieces.push_back({HyperLinkPiece::TEXT, i, 1, std::string()});
        ++i;
    }
    return pieces;
}

IMPLEMENT_DYNAMIC(CHyperLinkStatic, CStatic)

BEGIN_MESSAGE_MAP(CHyperLinkStatic, CStatic)
ON_WM_PAINT()
ON_WM_NCHITTEST()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CHyperLinkStatic::CHyperLinkStatic()
    : m_crText(0), m_crLink(RGB(0, 0, 255)), m_bCollect(TRUE), m_hHand(NULL), m_hPrevCursor(NULL),
      m_bOverLink(FALSE), m_nCurrent(-1)
{
}

CHyperLinkStatic::~CHyperLinkStatic()
{
    if (m_hHand)
        ::DestroyCursor(m_hHand);
}

void CHyperLinkStatic::DropLinks()
{
    m_links.clear();
    m_nCurrent = -1;
    // Makes the next paint record the links afresh instead of only moving old rectangles.
    m_bCollect = TRUE;
    if (m_bOverLink)
    {
        // Cleared before the release, because ReleaseCapture sends WM_CAPTURECHANGED at once and
        // OnCaptureChanged runs inside the call.
        m_bOverLink = FALSE;
        if (m_hPrevCursor)
            ::SetCursor(m_hPrevCursor);
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
    }
}

LRESULT CHyperLinkStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_SETTEXT)
        return CStatic::WindowProc(message, wParam, lParam);
    // The base class stores the text first, so the repaint reads the new one. The repaint erases
    // the background because the text is drawn transparently and the old words would show through.
    LRESULT result = CStatic::WindowProc(message, wParam, lParam);
    // The links of the old text mean nothing for the new one.
    DropLinks();
    ::InvalidateRect(m_hWnd, NULL, TRUE);
    return result;
}

void CHyperLinkStatic::LoadHandCursor()
{
    if (m_hHand)
        return;
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC res = ::FindResourceA(module, MAKEINTRESOURCEA(29710), "HANDCURSOR");
    // A 32 x 32 plane at one bit per pixel takes 128 bytes, so two planes need 256; a smaller
    // resource would be read past its end. Without the cursor, links still work and the pointer
    // keeps its shape.
    if (!res || ::SizeofResource(module, res) < 256)
        return;
    HGLOBAL g = ::LoadResource(module, res);
    const BYTE* bits = g ? (const BYTE*)::LockResource(g) : NULL;
    if (!bits)
        return;
    // 128 bytes of XOR plane, then 128 bytes of AND plane.
    m_hHand = ::CreateCursor(AfxGetInstanceHandle(), 6, 0, 32, 32, bits + 128, bits);
}

void CHyperLinkStatic::OnPaint()
{
    CPaintDC dc(this);
    HWND parent = ::GetParent(m_hWnd);
    // The parent's font is used so the text matches the dialog; without a parent the control asks
    // itself.
    HFONT font = (HFONT)::SendMessageA(parent ? parent : m_hWnd, WM_GETFONT, 0, 0);
    if (m_bCollect)
        LoadHandCursor();
    HDC h = dc.GetSafeHdc();
    HGDIOBJ oldFont = font ? ::SelectObject(h, font) : NULL;
    ::SetBkMode(h, TRANSPARENT);
    ::SetTextColor(h, m_crText);
    char text[MAX_TEXT + 1];
    int n = ::GetWindowTextA(m_hWnd, text, sizeof(text));
    if (n < 0)
        n = 0;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    int x = 0, y = 0, lastHeight = 0;
    TEXTMETRICA tm;
    ::GetTextMetricsA(h, &tm);
    // Gives a line break before any drawn piece a height to move by.
    lastHeight = tm.tmHeight;
    size_t linkIndex = 0;
    for (const HyperLinkPiece& piece : ScanHyperLinkText(text, n))
    {
        if (piece.kind == HyperLinkPiece::NEWLINE)
        {
            y += lastHeight + 2;
            x = 0;
            continue;
        }
        SIZE size = {0, 0};
        ::GetTextExtentPoint32A(h, text + piece.start, piece.length, &size);
        // Drawing stops at the first piece that does not fit; links after it get no record and
        // cannot be clicked.
        if (y + size.cy + 2 > client.bottom)
            break;
        // A piece moves to the next line whole, so a link always occupies a single rectangle.
        if (x + size.cx > client.right)
        {
            y += size.cy + 2;
            x = 0;
        }
        lastHeight = size.cy;
        if (piece.kind == HyperLinkPiece::LINK)
        {
            ::SetTextColor(h, m_crLink);
            ::TextOutA(h, x, y, text + piece.start, piece.length);
            ::SetTextColor(h, m_crText);
            // The rectangle includes the underline. At y = 0 with text 12 high it covers rows 0 to
            // 13, and the line is drawn in row 12.
            RECT r = {x, y, x + size.cx, y + size.cy + 2};
            HBRUSH line = ::CreateSolidBrush(m_crLink);
            RECT u = {r.left, r.bottom - 2, r.right, r.bottom - 1};
            ::FillRect(h, &u, line);
            ::DeleteObject(line);
            // The first paint after a text change records the links; later ones only refresh the
            // rectangles by position. The order in m_links stays fixed, so m_nCurrent keeps naming
            // the same link across repaints.
            if (m_bCollect)
            {
                LinkRecord rec;
                rec.rect = r;
                lstrcpynA(rec.address, piece.address.c_str(), sizeof(rec.address));
                m_links.push_back(rec);
            }
            else if (linkIndex < m_links.size())
            {
                m_links[linkIndex].rect = r;
            }
            ++linkIndex;
        }
        else
        {
            ::TextOutA(h, x, y, text + piece.start, piece.length);
        }
        x += size.cx;
    }
    if (oldFont)
        ::SelectObject(h, oldFont);
    m_bCollect = FALSE;
}

LRESULT CHyperLinkStatic::OnNcHitTest(CPoint point)
{
    LRESULT result = CStatic::OnNcHitTest(point);
    // Skipped while a link is active; otherwise the hand itself would be saved as the previous
    // cursor. The capture taken below brings moves and clicks here even when the static answers
    // the hit test as transparent.
    if (!m_bOverLink)
    {
        POINT p = {point.x, point.y};
        ::ScreenToClient(m_hWnd, &p);
        for (size_t i = 0; i < m_links.size(); ++i)
        {
            if (::PtInRect(&m_links[i].rect, p))
            {
                m_nCurrent = (int)i;
                m_bOverLink = TRUE;
                if (m_hHand)
                    m_hPrevCursor = ::SetCursor(m_hHand);
                ::SetCapture(m_hWnd);
                break;
            }
        }
    }
    return result;
}

void CHyperLinkStatic::OnMouseMove(UINT nFlags, CPoint point)
{
    CStatic::OnMouseMove(nFlags, point);
    if (m_bOverLink && m_nCurrent >= 0 && m_nCurrent < (int)m_links.size())
    {
        POINT p = {point.x, point.y};
        // Tested against the active link only. Once it is left, the capture goes and the next hit
        // test looks for another link.
        if (!::PtInRect(&m_links[m_nCurrent].rect, p))
        {
            if (m_hPrevCursor)
                ::SetCursor(m_hPrevCursor);
            m_bOverLink = FALSE;
            if (::GetCapture() == m_hWnd)
                ::ReleaseCapture();
        }
    }
}

void CHyperLinkStatic::OnCaptureChanged(CWnd* pWnd)
{
    // Also runs when another window takes the capture, so a link cannot stay active without it.
    m_bOverLink = FALSE;
    if (m_hHand && m_hPrevCursor)
        ::SetCursor(m_hPrevCursor);
    CStatic::OnCaptureChanged(pWnd);
}

void CHyperLinkStatic::OnLButtonDown(UINT nFlags, CPoint point)
{
    // m_nCurrent keeps its value after the pointer leaves a link, so m_bOverLink decides whether
    // it counts. The range check guards the index against a list that has since changed.
    if (m_bOverLink && m_nCurrent >= 0 && m_nCurrent < (int)m_links.size())
    {
        // Links come from the server or from files: the gate checks before anything opens.
        if (!OpenUrl(m_links[m_nCurrent].address, m_hWnd))
            g_Log.Log("【CHyperLinkStatic::OnLButtonDown】link not opened: %s",
                      m_links[m_nCurrent].address);
    }
    CStatic::OnLButtonDown(nFlags, point);
}
