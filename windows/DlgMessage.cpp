/*
 * Shows a message as a skinned panel and, for certain numbers, acts on OK. SetMessage only stores
 * its arguments, so it has to run before the dialog opens; OnInitDialog then prepares the text,
 * places it, makes the buttons and has Render draw everything into a memory bitmap. OnPaint just
 * copies that bitmap, so a later change of text needs another Render. The wrapped drawing moves
 * the link rectangle onto the address line, and the mouse handlers test it.
 */
#include "windows/DlgMessage.h"

#include <algorithm>
#include <cstring>

#include "core/text/Log.h"
#include "core/text/MbChar.h"
#include "core/text/OpenUrl.h"
#include "res/resource.h"
#include "table/FrameServices.h"
#include "table/AnimTable.h"
#include "table/GameTheme.h"
#include "table/WidgetSupport.h"
#include "windows/WindowDrawing.h"

namespace
{

std::string g_wealthShop = kDefaultWealthShopAddress;
std::string g_membership = kDefaultMembershipAddress;

// These are matched byte for byte, so they have to be compiled in the character encoding the
// messages arrive in.
const char kWealthPhrase[] = "若要获得更多的财富值请访问";
const char kMembersOnly[] = "对不起，只有会员才能享受这项功能。";
const char kBecomeMember[] = "如果您想成为会员请访问";

// Every occurrence of from becomes to, in one pass.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to)
{
    // An empty pattern is found at every position without moving at forward, so the loop would not
    // end.
    if (from.empty())
        return;
    std::string out;
    size_t at = 0, found;
    while ((found = s.find(from, at)) != std::string::npos)
    {
        out.append(s, at, found - at);
        out.append(to);
        at = found + from.size();
    }
    if (at == 0)
        return;
    out.append(s, at, std::string::npos);
    s.swap(out);
}

// Every double line break becomes a single one, in one pass: a line feed after a line feed
// and a CR LF pair after a CR LF pair are dropped, which leaves the text that replacing the
// pairs until none is left would leave.
void SingleBreaks(std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i)
    {
        // The look back is into what was kept, not into the source, so three line feeds in a row
        // leave one.
        const size_t n = out.size();
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
        {
            if (!(n >= 2 && out[n - 2] == '\r' && out[n - 1] == '\n'))
                out.append("\r\n");
            ++i;
        }
        else if (s[i] == '\n')
        {
            if (!(n >= 1 && out[n - 1] == '\n'))
                out.push_back('\n');
        }
        else
            out.push_back(s[i]);
    }
    s.swap(out);
}

// Where the text starts, under the panel's title.
const int kTextTop = 46;

// Bytes of at most n that end on a character boundary.
size_t CutAt(const std::string& s, size_t start, size_t n)
{
    // With n = 5 and three double-byte characters the steps reach 4, the next would make 6, and 4
    // is returned. The result is 0 when n is 1 and a double-byte character comes first, so callers
    // must force a step themselves.
    size_t i = start;
    while (i < s.size() && i - start < n)
    {
        size_t len = MbIsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
        if (i - start + len > n)
            break;
        i += len;
    }
    return i - start;
}

} // namespace

void SetMessageAddresses(const char* wealthShopHelp, const char* membershipPurchase)
{
    if (wealthShopHelp)
        g_wealthShop = wealthShopHelp;
    if (membershipPurchase)
        g_membership = membershipPurchase;
}

const char* GetWealthShopAddress()
{
    return g_wealthShop.c_str();
}

const char* GetMembershipAddress()
{
    return g_membership.c_str();
}

BEGIN_MESSAGE_MAP(CDlgMessage, CDialog)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_COMMAND(ID_MESSAGE_OK, OnOkCommand)
ON_COMMAND(ID_MESSAGE_CANCEL, OnCancelCommand)
END_MESSAGE_MAP()

CDlgMessage::CDlgMessage(CWnd* parent)
    : CDialog(IDD_MESSAGE, parent), m_hOldBmp(NULL), m_a(0), m_b(0), m_c(0), m_d(0),
      m_bMultiLine(FALSE), m_nSpacing(10), m_bLink(FALSE), m_bLong(FALSE)
{
    SetRectEmpty(&m_rcText);
    SetRectEmpty(&m_rcArea);
    SetRectEmpty(&m_rcLink);
}

CDlgMessage::~CDlgMessage()
{
    // Members are destroyed in reverse order, m_bmp before m_memDC, and GDI does not delete a
    // bitmap that is still selected into a DC.
    if (m_hOldBmp)
        m_memDC.SelectObject(m_hOldBmp);
    if (m_hWnd != NULL)
        DestroyWindow();
}

void CDlgMessage::SetMessage(const char* text, int a, int b, int c, int d)
{
    m_text = text ? text : "";
    m_a = a;
    m_b = b;
    m_c = c;
    m_d = d;
}

// Both flags are judged before any address is put in. Long means more than 150 bytes, so 75
// double-byte characters are short and 76 are long. Only a link text that already holds an http
// address is rewritten.
std::string CDlgMessage::PrepareText(const std::string& source, BOOL* link, BOOL* isLong)
{
    std::string text = source;
    SingleBreaks(text);
    *link = text.find(g_wealthShop) != std::string::npos ||
            text.find(kWealthPhrase) != std::string::npos ||
            text.find(kMembersOnly) != std::string::npos;
    *isLong = text.size() > 150;
    if (*link && text.find("http://") != std::string::npos)
    {
        // A space byte is no half of a GB2312 character, so none is split. Breaks that only spaces
        // kept apart now touch, hence the second SingleBreaks.
        text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
        SingleBreaks(text);
        std::string ascii = std::string(kWealthPhrase) + ":";
        std::string wide = std::string(kWealthPhrase) + "：";
        // The forms with a colon are tried first because the bare phrase is also found inside
        // them, and replacing that would leave a second colon after the address. Each address gets
        // its own line, which is how DrawWrapped recognises it.
        if (text.find(ascii) != std::string::npos)
            ReplaceAll(text, ascii, ascii + "\r\n" + g_wealthShop + "\r\n");
        else if (text.find(wide) != std::string::npos)
            ReplaceAll(text, wide, ascii + "\r\n" + g_wealthShop + "\r\n");
        else if (text.find(kBecomeMember) != std::string::npos)
            ReplaceAll(text, kBecomeMember,
                       std::string(kBecomeMember) + ":\r\n" + g_membership + "\r\n");
        else
            ReplaceAll(text, kWealthPhrase,
                       std::string(kWealthPhrase) + ":\r\n" + g_wealthShop + "\r\n");
        SingleBreaks(text);
    }
    return text;
}

// A piece between line feeds counts as one line if it fits; a wider one is cut into runs of n
// bytes, n being the width over that of an "a": 236 pixels and a 6 pixel letter give 39. Empty
// pieces count nothing. If measuring fails the result is 0, which PlaceText treats as a single
// line.
int CDlgMessage::CountLines(HDC dc, const std::string& text, int width)
{
    SIZE a;
    if (!::GetTextExtentPoint32A(dc, "a", 1, &a) || a.cx == 0)
        return 0;
    size_t n = static_cast<size_t>(width / a.cx);
    int lines = 0;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string piece = text.substr(start, end - start);
        if (!piece.empty() && piece.back() == '\r')
            piece.pop_back();
        if (!piece.empty())
        {
            SIZE s;
            ::GetTextExtentPoint32A(dc, piece.data(), static_cast<int>(piece.size()), &s);
            if (s.cx <= width || n == 0)
                ++lines;
            else
                for (size_t i = 0; i < piece.size();)
                {
                    size_t len = CutAt(piece, i, n);
                    // CutAt gives 0 when a double-byte character does not fit into n; one byte is
                    // stepped so that the loop ends.
                    i += len > 0 ? len : 1;
                    ++lines;
                }
        }
        start = end + 1;
    }
    return lines;
}

HBITMAP CDlgMessage::Background() const
{
    CGameTheme* theme = FrameTheme();
    return theme ? theme->m_sMessageDlgBmpInfo.hbmpWnd[m_a == 1 ? 1 : 0] : NULL;
}

// Reads m_bLong and m_bLink, so PrepareText has to run first. Only a long link text that is no
// question starts at 58; other long texts start at 194.
int CDlgMessage::TextLeft() const
{
    if (m_a == 1)
        return m_bLong ? 194 : 94;
    if (!m_bLong)
        return 78;
    return m_bLink ? 58 : 194;
}

// The text's area: at the look's x offset under the title, in the text rectangle's size.
void CDlgMessage::PlaceText()
{
    // m_rcText starts at 0, 0, so right and bottom are its size: a short question spans 94 to 354
    // across and 46 to 106 down.
    const int left = TextLeft();
    SetRect(&m_rcArea, left, kTextTop, left + m_rcText.right, kTextTop + m_rcText.bottom);
    CClientDC dc(this);
    CFont* old = dc.SelectObject(&m_textFont);
    m_bMultiLine = CountLines(dc.GetSafeHdc(), m_text, m_rcText.right) >= 2;
    dc.SelectObject(old);
}

BOOL CDlgMessage::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_font12.CreateFont(12, 0, 0, 0, 400, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_STROKE_PRECIS,
                        CLIP_STROKE_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH, "宋体");
    m_font14.CreateFont(14, 0, 0, 0, 450, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_STROKE_PRECIS,
                        CLIP_STROKE_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH, "宋体");
    m_textFont.CreateFont(12, 0, 0, 0, 400, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_STROKE_PRECIS,
                          CLIP_STROKE_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH, "宋体");
    m_text = PrepareText(m_text, &m_bLink, &m_bLong);
    SetRect(&m_rcText, 0, 0, m_a == 1 ? 260 : 236, 60);
    if (m_bLink || m_bLong)
        SetRect(&m_rcLink, 76, 88, 325, 100);
    // OnOkCommand repeats this test before it sends the request; the two must agree, or the
    // button's picture and its effect differ.
    const bool trustee = m_b == 64 && m_c == 0 && m_d == 1;
    PlaceText();
    SIZE size = BitmapSize(Background());
    // The position is provisional; CenterWindow needs the final size first.
    SetWindowPos(NULL, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    CClientDC screen(NULL);
    if (!m_memDC.CreateCompatibleDC(&screen) ||
        !m_bmp.CreateCompatibleBitmap(&screen, size.cx, size.cy))
    {
        g_Log.Log("【CDlgMessage::OnInitDialog】memory DC or bitmap failed");
        EndDialog(-1);
        return FALSE;
    }
    m_hOldBmp = m_memDC.SelectObject(static_cast<HGDIOBJ>(m_bmp.GetSafeHandle()));

    CGameTheme* theme = FrameTheme();
    const HBITMAP* strips = theme ? theme->m_sMessageDlgBmpInfo.hbmpBtn : NULL;
    // Strips 0 and 1 are a question's OK and cancel, 3 the trustee OK, 2 any other OK. Without a
    // theme the button is still made, but gets no picture.
    auto make = [&](CSkinButton& b, UINT id, int strip, int x, int y)
    {
        b.Create("", WS_VISIBLE | BS_OWNERDRAW, CRect(x, y, x + 70, y + 24), this, id);
        if (strips && strips[strip])
            b.SetBitmap(strips[strip], 4, 0, 250, NULL, NULL, 0);
        b.SetWindowPos(NULL, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        b.ShowWindow(SW_SHOW);
    };
    if (m_a == 1)
    {
        make(m_btnOk, ID_MESSAGE_OK, 0, 68, 106);
        make(m_btnCancel, ID_MESSAGE_CANCEL, 1, 239, 106);
    }
    else if (trustee)
        make(m_btnOk, ID_MESSAGE_OK, 3, 113, 107);
    else
        make(m_btnOk, ID_MESSAGE_OK, 2, 125, 105);
    Render();
    CenterWindow();
    return TRUE;
}

void CDlgMessage::Render()
{
    if (m_memDC.GetSafeHdc() == NULL)
        return;
    HDC dc = m_memDC.GetSafeHdc();
    CGameTheme* theme = FrameTheme();
    HBITMAP bg = Background();
    if (theme)
    {
        const SIZE size = BitmapSize(bg);
        CAnimTableLock hold(FrameAnimTable());
        theme->BltBitmap(dc, 0, 0, size.cx, size.cy, bg, 0, 0, SRCCOPY);
        theme->SetWindowRgnFromBitmap(m_hWnd, bg, 20, RGB(255, 0, 255));
        HBITMAP icon = NULL;
        POINT at = {0, 0};
        // A question takes icon 2; otherwise only b = 64 with c = 0 or 5 takes icon 3, and the
        // remaining numbers show none.
        if (m_a == 1)
            icon = theme->m_sMessageDlgBmpInfo.hbmpWnd[2], at = {19, 40};
        else if (m_b == 64 && (m_c == 0 || m_c == 5))
            icon = theme->m_sMessageDlgBmpInfo.hbmpWnd[3], at = {12, 38};
        if (icon)
        {
            const SIZE is = BitmapSize(icon);
            theme->TransparentBltBitmap(dc, at.x, at.y, is.cx, is.cy, icon, 0, 0,
                                        RGB(255, 0, 255));
        }
    }
    HGDIOBJ old = ::SelectObject(dc, m_textFont.GetSafeHandle());
    ::SetBkMode(dc, TRANSPARENT);
    RECT area = m_rcArea;
    COLORREF colour = SkinSchemeTextColour(FrameSkinBack());
    if (!m_bMultiLine)
    {
        m_drawn.assign(1, m_text);
        ::SetTextColor(dc, colour);
        ::DrawTextA(dc, m_text.c_str(), static_cast<int>(m_text.size()), &area,
                    DT_WORDBREAK | DT_NOPREFIX);
    }
    else
        DrawWrapped(dc, m_text, area, m_nSpacing);
    ::SelectObject(dc, old);
}

// Records each line in m_drawn and stops when the area is full. If measuring fails or the text is
// empty, nothing is drawn and m_drawn keeps its content.
void CDlgMessage::DrawWrapped(HDC dc, const std::string& text, RECT area, int spacing)
{
    SIZE a, all;
    if (!::GetTextExtentPoint32A(dc, "a", 1, &a) || a.cx == 0 ||
        !::GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &all) ||
        all.cx == 0)
        return;
    const int skin = FrameSkinBack();
    COLORREF textColour = SkinSchemeTextColour(skin);
    // A COLORREF holds blue, green and red from the high byte down, so 0x29B3F8 is an orange and
    // 0xF8CF29 a light blue.
    COLORREF linkColour = skin == 0 ? 0x29B3F8 : 0xF8CF29;
    const size_t n = static_cast<size_t>((area.right - area.left) / a.cx);
    m_drawn.clear();
    int y = area.top;
    size_t at = 0;
    while (at < text.size())
    {
        RECT rect = {area.left, y, area.right, area.bottom};
        // The line ends at the first line break within n bytes (the break is dropped), else
        // after n bytes, short of a double-byte character those would cut.
        size_t brk = text.find('\n', at);
        // The lower limit of 1 moves the loop on when CutAt returns 0.
        size_t take, skip = 0;
        if (brk != std::string::npos && brk - at <= n)
            take = brk - at, skip = 1;
        else
            take = std::max<size_t>(CutAt(text, at, n), 1);
        std::string line = text.substr(at, take);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        at += take + skip;
        // y is now the next line's top, while rect still holds this one's. With an area from 46 to
        // 106, line height 12 and spacing 10, y becomes 68, 90 and 112; 106 - 112 is below 12, so
        // the third line is the last and is cut if text remains.
        y += all.cy + spacing;
        const bool cut = at < text.size() && area.bottom - y < all.cy;
        // The dots replace the last four bytes, so the line grows no longer; one of four bytes or
        // fewer becomes just the dots.
        if (cut)
            line = line.substr(0, line.size() > 4 ? line.size() - 4 : 0) + " ...";
        m_drawn.push_back(line);
        const bool isLink = line.compare(0, 7, "http://") == 0;
        ::SetTextColor(dc, isLink ? linkColour : textColour);
        ::DrawTextA(dc, line.c_str(), static_cast<int>(line.size()), &rect,
                    DT_EDITCONTROL | DT_NOPREFIX);
        // The strip spans the whole text width and the font's 12 pixels. With several address
        // lines the last one drawn wins.
        if (isLink)
            SetRect(&m_rcLink, rect.left, rect.top, rect.right, rect.top + 12);
        if (cut)
            break;
    }
}

void CDlgMessage::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    if (m_memDC.GetSafeHdc())
        dc.BitBlt(0, 0, rc.Width(), rc.Height(), &m_memDC, 0, 0, SRCCOPY);
}

void CDlgMessage::OnMouseMove(UINT, CPoint point)
{
    // Windows sends WM_SETCURSOR ahead of a mouse move, which restores the dialog's own cursor, so
    // leaving the link needs no code.
    if (::PtInRect(&m_rcLink, point))
        ::SetCursor(::LoadCursor(NULL, IDC_HAND));
}

void CDlgMessage::OnLButtonDown(UINT, CPoint point)
{
    // Posing as a press on the caption lets the user drag the panel by its surface.
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    if (m_bLink && ::PtInRect(&m_rcLink, point))
        OpenUrl(g_wealthShop.c_str(),
                GetFrameServices() ? GetFrameServices()->GetMainWindow() : NULL, SW_HIDE);
}

void CDlgMessage::OnOkCommand()
{
    IFrameServices* fs = GetFrameServices();
    if (fs && m_b == 64 && m_c == 0 && m_d == 1)
    {
        fs->SetErrorBoxFlag(1);
        fs->FlashIfInactive();
        int chair = fs->GetMyChair() & 3;
        TrusteeRequest req;
        memset(&req, 0, sizeof(req));
        req.id = 0x21B;
        // Counts the bytes after id and length: 4 for on and 20 for name.
        req.length = 24;
        // Status bit 32 set sends 0, clear sends 1, so OK reverses the present state.
        req.on = (fs->GetPlayerStatus(chair) & 32) ? 0 : 1;
        CString name = fs->GetPlayerName(chair, FALSE);
        strncpy(req.name, name, sizeof(req.name));
        fs->SendToServer(reinterpret_cast<const MessageHeader*>(&req));
    }
    if (fs && m_b == 100 && m_c == 100 && m_d == 100)
        fs->LeaveTable();
    EndDialog(IDOK);
}

void CDlgMessage::OnCancelCommand()
{
    EndDialog(IDCANCEL);
}
