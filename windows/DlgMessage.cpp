#include "windows/DlgMessage.h"

#include <algorithm>
#include <cstring>

#include "core/text/Log.h"
#include "core/text/MbChar.h"
#include "core/text/OpenUrl.h"
#include "res/resource.h"
#include "table/FrameServices.h"
#include "table/GameTheme.h"
#include "table/WidgetSupport.h"
#include "windows/WindowDrawing.h"

namespace
{

std::string g_wealthShop = kDefaultWealthShopAddress;
std::string g_membership = kDefaultMembershipAddress;

const char kWealthPhrase[] = "若要获得更多的财富值请访问";
const char kMembersOnly[] = "对不起，只有会员才能享受这项功能。";
const char kBecomeMember[] = "如果您想成为会员请访问";

// The longest text the dialog keeps: a few lines fit its text area, and the rest only cost
// time (a server text can be megabytes).
const size_t kMaxDialogText = 2048;

// Every occurrence of from becomes to, in one pass.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to)
{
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

// The panel's frame and its margin: text keeps this far from the left and right edges.
const int kFrameMargin = 16;
// A text area cut narrower than this by the panel's edge moves left instead, as far as the
// icon allows (a long text's look puts it far right, for a wider panel than a theme may have).
const int kMinTextWidth = 180;
// Where the text starts, under the panel's title.
const int kTextTop = 46;

// Bytes of at most n that end on a character boundary.
size_t CutAt(const std::string& s, size_t start, size_t n)
{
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
    if (m_hOldBmp)
        m_memDC.SelectObject(m_hOldBmp);
    if (m_hWnd != NULL)
        DestroyWindow();
}

void CDlgMessage::SetMessage(const char* text, int a, int b, int c, int d)
{
    m_text = text ? text : "";
    if (m_text.size() > kMaxDialogText)
    {
        g_Log.Log("【CDlgMessage::SetMessage】text of %u bytes; the first %u are shown",
                  (unsigned)m_text.size(), (unsigned)kMaxDialogText);
        m_text.resize(CutAt(m_text, 0, kMaxDialogText));
    }
    m_a = a;
    m_b = b;
    m_c = c;
    m_d = d;
}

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
        text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
        SingleBreaks(text);
        std::string ascii = std::string(kWealthPhrase) + ":";
        std::string wide = std::string(kWealthPhrase) + "：";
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
                    i += len > 0 ? len : 1;
                    ++lines;
                }
        }
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> CDlgMessage::WrapLines(HDC dc, const std::string& text, int width)
{
    std::vector<std::string> lines;
    SIZE a;
    if (width <= 0 || !::GetTextExtentPoint32A(dc, "a", 1, &a) || a.cx == 0)
        return lines;
    const size_t n = static_cast<size_t>(width / a.cx);
    if (n == 0)
        return lines;
    auto drawnWidth = [&](const std::string& s, size_t len)
    {
        if (len > 0 && s[len - 1] == '\r')
            --len;
        SIZE size = {0, 0};
        ::GetTextExtentPoint32A(dc, s.data(), static_cast<int>(len), &size);
        return static_cast<int>(size.cx);
    };
    std::string rest = text;
    while (!rest.empty())
    {
        size_t brk = rest.find('\n');
        bool atBreak = brk != std::string::npos && brk <= n;
        size_t take = atBreak ? brk : CutAt(rest, 0, n);
        if (!atBreak && take == 0)
            take = 1;
        // n bytes fit the width when a wide character draws two "a"s wide; a font whose wide
        // characters are wider would draw past the panel's edge: the line ends earlier.
        while (take > 1 && drawnWidth(rest, take) > width)
        {
            size_t shorter = CutAt(rest, 0, take - 1);
            take = shorter > 0 ? shorter : 1;
            atBreak = false;
        }
        std::string line = rest.substr(0, take);
        rest.erase(0, take + (atBreak ? 1 : 0));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

HBITMAP CDlgMessage::Background() const
{
    CGameTheme* theme = FrameTheme();
    return theme ? theme->m_sMessageDlgBmpInfo.hbmpWnd[m_a == 1 ? 1 : 0] : NULL;
}

int CDlgMessage::TextLeft() const
{
    if (m_a == 1)
        return m_bLong ? 194 : 94;
    if (!m_bLong)
        return 78;
    return m_bLink ? 58 : 194;
}

// The text's area: the look's place and width, kept inside the panel's frame (the look's
// areas end as far right as 454 pixels, our panels are 320 wide: the rest of each line would
// be lost past the window's edge), 60 pixels high under the title; what does not fit there
// is cut with " ..." by the wrapped drawing.
void CDlgMessage::PlaceText(SIZE panel)
{
    int left = TextLeft(), right = left + m_rcText.right;
    const int limit = panel.cx - kFrameMargin;
    if (right > limit)
    {
        right = limit;
        if (right - left < kMinTextWidth)
        {
            int minLeft = kFrameMargin;
            CGameTheme* theme = FrameTheme();
            if (theme && m_a == 1)
                minLeft = 19 + BitmapSize(theme->m_sMessageDlgBmpInfo.hbmpWnd[2]).cx + 10;
            else if (theme && m_b == 64 && (m_c == 0 || m_c == 5))
                minLeft = 12 + BitmapSize(theme->m_sMessageDlgBmpInfo.hbmpWnd[3]).cx + 10;
            left = std::max(minLeft, limit - static_cast<int>(m_rcText.right));
        }
        right = std::max<int>(right, left);
    }
    SetRect(&m_rcArea, left, kTextTop, right, kTextTop + m_rcText.bottom);
    CClientDC dc(this);
    CFont* old = dc.SelectObject(&m_textFont);
    m_bMultiLine = CountLines(dc.GetSafeHdc(), m_text, right - left) >= 2;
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
    const bool trustee = m_b == 64 && m_c == 0 && m_d == 1;
    HBITMAP bg = Background();
    SIZE size = bg ? BitmapSize(bg) : SIZE{340, 140};
    PlaceText(size);
    // The background picture is the whole window: no frame around it, so that the shape (in
    // window coordinates) fits the picture (in client coordinates) and no corner shows its key.
    ModifyStyle(WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME, 0);
    ModifyStyleEx(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_STATICEDGE, 0);
    SetWindowPos(NULL, 0, 0, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_FRAMECHANGED);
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
    CRect client;
    GetClientRect(&client);
    if (!DrawThemeBitmap(theme, dc, bg, 0, 0))
        FillSolid(dc, 0, 0, client.Width(), client.Height(), RGB(50, 40, 70));
    if (bg)
        SetWindowRgn(CornerRegionFromBitmap(bg, 20, 0xFF00FF), FALSE);
    if (theme)
    {
        if (m_a == 1)
            DrawThemeBitmapKeyed(dc, theme->m_sMessageDlgBmpInfo.hbmpWnd[2], 19, 40);
        else if (m_b == 64 && (m_c == 0 || m_c == 5))
            DrawThemeBitmapKeyed(dc, theme->m_sMessageDlgBmpInfo.hbmpWnd[3], 12, 38);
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

void CDlgMessage::DrawWrapped(HDC dc, const std::string& source, RECT area, int spacing)
{
    SIZE a, all;
    if (!::GetTextExtentPoint32A(dc, "a", 1, &a) || a.cx == 0 ||
        !::GetTextExtentPoint32A(dc, source.data(), static_cast<int>(source.size()), &all) ||
        all.cx == 0)
        return;
    const int skin = FrameSkinBack();
    COLORREF textColour = SkinSchemeTextColour(skin);
    COLORREF linkColour = skin == 0 ? 0x29B3F8 : 0xF8CF29;
    const int width = area.right - area.left;
    std::vector<std::string> lines = WrapLines(dc, source, width);
    m_drawn.clear();
    int y = area.top;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        RECT line = {area.left, y, area.right, area.bottom};
        std::string text = lines[i];
        y += all.cy + spacing;
        const bool last = i + 1 < lines.size() && area.bottom - y < all.cy;
        if (last)
        {
            // No room for the rest: this line ends in " ..." (within the width).
            size_t keep = CutAt(text, 0, text.size() > 4 ? text.size() - 4 : 0);
            SIZE s = {0, 0};
            while (keep > 0 &&
                   ::GetTextExtentPoint32A(dc, (text.substr(0, keep) + " ...").c_str(),
                                           static_cast<int>(keep + 4), &s) &&
                   s.cx > width)
                keep = CutAt(text, 0, keep - 1);
            text = text.substr(0, keep) + " ...";
        }
        m_drawn.push_back(text);
        bool isLink = text.compare(0, 7, "http://") == 0;
        ::SetTextColor(dc, isLink ? linkColour : textColour);
        ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &line,
                    DT_EDITCONTROL | DT_NOPREFIX);
        if (isLink)
            SetRect(&m_rcLink, line.left, line.top, line.right, line.top + 12);
        if (last)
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
    if (::PtInRect(&m_rcLink, point))
        ::SetCursor(::LoadCursor(NULL, IDC_HAND));
}

void CDlgMessage::OnLButtonDown(UINT, CPoint point)
{
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    if (m_bLink && ::PtInRect(&m_rcLink, point))
        OpenUrl(g_wealthShop.c_str(),
                GetFrameServices() ? GetFrameServices()->GetMainWindow() : NULL);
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
        req.length = 24;
        req.on = (fs->GetPlayerStatus(chair) & 32) ? 0 : 1;
        CString name = fs->GetPlayerName(chair, FALSE);
        strncpy(req.name, name, sizeof(req.name) - 1);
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
