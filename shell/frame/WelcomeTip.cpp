/*
 * Shows a balloon tip written in a small HTML-like mark-up, with one clickable link and a check
 * box. BuildWelcomeTipMarkup composes the text, and ShowText passes it through TranslateKitMarkup,
 * which cuts it into tags with ReadKitTag and KitWord, writes the owner-draw tip's mark-up and
 * stores the link address in m_link. The mouse and cursor handlers then find the link through
 * GetLinkRect, which looks among the laid-out runs for the underline and colour 20 that the
 * translation gave it. The tip goes away on a click or on the timer that the check box starts.
 */
#include "shell/frame/WelcomeTip.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "core/text/OpenUrl.h"
#include "table/FrameServices.h"

namespace
{
// The owner-draw tip's directions: below the point, reaching right (its default) or left.
const UINT32 kBelowReachingRight = 3;
const UINT32 kBelowReachingLeft = 2;
} // namespace

BEGIN_MESSAGE_MAP(CPPToolTip, CODTooltip)
ON_BN_CLICKED(WELCOME_TIP_CHECKBOX_ID, OnTipCheckBox)
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_KILLFOCUS()
ON_WM_SETCURSOR()
ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
END_MESSAGE_MAP()

CPPToolTip::CPPToolTip() : m_bCheckBox(FALSE)
{
}

CPPToolTip::~CPPToolTip()
{
}

BOOL CPPToolTip::PreTranslateMessage(MSG* pMsg)
{
    // Messages for the tip or its children skip CODTooltip's own handling by calling CWnd
    // directly; those for other windows still reach it.
    if (pMsg && m_hWnd && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
        return CWnd::PreTranslateMessage(pMsg);
    return CODTooltip::PreTranslateMessage(pMsg);
}

BOOL CPPToolTip::AddTipCheckBox(CBitmap* unchecked, CBitmap* checked, BOOL isChecked)
{
    // Needs the tip window to exist, and a second call fails. The flag is set only after Create
    // succeeds, so a failed call can be repeated.
    if (!m_hWnd || m_bCheckBox)
        return FALSE;
    if (!m_checkBox.Create("", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, CRect(13, 108, 26, 121), this,
                           WELCOME_TIP_CHECKBOX_ID))
        return FALSE;
    m_checkBox.SetBitmaps(unchecked, checked);
    m_checkBox.SetCheck(isChecked);
    m_bCheckBox = TRUE;
    return TRUE;
}

BOOL CPPToolTip::IsTipCheckBoxChecked() const
{
    // The flag is tested first because GetCheck needs a created button window.
    return m_bCheckBox && m_checkBox.GetCheck();
}

void CPPToolTip::SetMargins(int cx, int cy)
{
    SetSize(2, cx);
    SetSize(3, cy);
}

void CPPToolTip::ShowText(POINT clientPoint, const char* markup)
{
    // The tip stays until its owner hides it (or the box hides it).
    SetBehaviour(ODTT_BEHAVIOUR_NO_AUTOPOP);
    // Fills m_link as well, so the address is already in place when the mouse handlers ask for it.
    const CString text = TranslateKitMarkup(markup, &m_link);
    // Set on each showing, since an earlier one may have left the direction turned to the left.
    SetDirection(kBelowReachingRight);
    ShowHelpTooltip(clientPoint, text);
    // The tip stands over the table: one that would run past the owner's right edge (the
    // table narrower than the screen, the anchor near its right side) points from its left.
    HWND owner = m_pParent ? m_pParent->GetSafeHwnd() : NULL;
    // The first showing also serves as the measurement: with the table's right edge at 1000 and
    // the tip's at 1040, the tip is shown again from the same point, reaching left.
    RECT tip, table;
    if (owner && m_hWnd && ::GetWindowRect(m_hWnd, &tip) && ::GetWindowRect(owner, &table) &&
        tip.right > table.right)
    {
        SetDirection(kBelowReachingLeft);
        ShowHelpTooltip(clientPoint, text);
    }
}

RECT CPPToolTip::GetLinkRect() const
{
    RECT link = {0, 0, 0, 0};
    // The empty rectangle contains no point, so without a link neither the click nor the hand
    // cursor can hit.
    if (m_link.IsEmpty())
        return link;
    // The link's runs are the underlined ones in the link colour.
    for (const ODMarkupRun& run : GetRuns())
        if (run.kind == ODMarkupRun::Text && run.underline && run.color == GetColor(20))
            ::UnionRect(&link, &link, &run.rect);
    // UnionRect ignores an empty operand, so the first run replaces the zero start. A link broken
    // over two lines gives the box around both: (10,40)-(200,55) and (10,55)-(80,70) make
    // (10,40)-(200,70).
    return link;
}

void CPPToolTip::OnLButtonDown(UINT, CPoint point)
{
    // A click on the link opens it through the link gate; any click puts the tip away.
    RECT link = GetLinkRect();
    if (::PtInRect(&link, point))
        OpenUrl(m_link, m_hWnd);
    Pop();
}

void CPPToolTip::OnKillFocus(CWnd* pNewWnd)
{
    if (pNewWnd && m_hWnd && ::IsChild(m_hWnd, pNewWnd->GetSafeHwnd()))
    {
        // Default lets the window procedure finish the message without the base class's handler.
        Default();
        return;
    }
    CODTooltip::OnKillFocus(pNewWnd);
}

BOOL CPPToolTip::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // The message carries no position, so the cursor is read from the screen and converted to the
    // client coordinates that GetLinkRect uses.
    POINT pt;
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    RECT link = GetLinkRect();
    if (nHitTest == HTCLIENT && ::PtInRect(&link, pt))
    {
        ::SetCursor(::LoadCursor(NULL, IDC_HAND));
        return TRUE;
    }
    return CODTooltip::OnSetCursor(pWnd, nHitTest, message);
}

void CPPToolTip::OnTipCheckBox()
{
    // Another click within the second restarts the wait, because SetTimer with the same id
    // replaces the timer. The tip is hidden even when the settings can't be reached.
    SetTimer(WELCOME_TIP_TIMER_HIDE, 1000, NULL);
    if (IFrameServices* frame = GetFrameServices())
        if (AppSettings* settings = frame->GetSettings())
            settings->ShowHelpTip = 0;
}

void CPPToolTip::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == WELCOME_TIP_TIMER_HIDE)
    {
        // A window timer repeats until it is killed, so it would otherwise hide a tip shown later.
        KillTimer(WELCOME_TIP_TIMER_HIDE);
        Pop();
        return;
    }
    CODTooltip::OnTimer(nIDEvent);
}

LRESULT CPPToolTip::OnPrintClient(WPARAM wParam, LPARAM)
{
    HDC dc = reinterpret_cast<HDC>(wParam);
    if (dc == NULL || !IsWindowVisible())
        return 0;
    // As the paint handler draws it.
    RECT r;
    GetClientRect(&r);
    --r.right;
    --r.bottom;
    DrawTip(CDC::FromHandle(dc), r);
    return 0;
}

CString BuildWelcomeTipMarkup(const char* title, const char* gameName, const char* address,
                              const char* linkText)
{
    CString markup;
    markup.Format("<center><h2>%s</h2><br><hr color=blue></center><br=2>", title ? title : "");
    CString welcome;
    welcome.Format("  欢迎您进入“%s”游戏，了解游戏规则请点击：", gameName ? gameName : "");
    markup += welcome;
    markup += "<br=2><span class=cpp-comment>  <a href=\"";
    markup += address ? address : "";
    markup += "\">";
    markup += linkText ? linkText : "";
    markup += "</a><br=2>\t下次不再显示此提示</span>";
    return markup;
}

namespace
{
// A colour of the kit's mark-up: one of the sixteen standard names or "#RRGGBB".
BOOL KitColor(const std::string& value, COLORREF* out)
{
    // COLORREF holds blue in the high byte and red in the low one, hence blue is 0xFF0000 and red
    // 0x0000FF.
    static const struct
    {
        const char* name;
        COLORREF color;
    } kNames[] = {{"black", 0x000000},  {"navy", 0x800000},    {"green", 0x008000},
                  {"teal", 0x808000},   {"maroon", 0x000080},  {"purple", 0x800080},
                  {"olive", 0x008080},  {"gray", 0x808080},    {"grey", 0x808080},
                  {"blue", 0xFF0000},   {"lime", 0x00FF00},    {"aqua", 0xFFFF00},
                  {"red", 0x0000FF},    {"fuchsia", 0xFF00FF}, {"yellow", 0x00FFFF},
                  {"silver", 0xC0C0C0}, {"white", 0xFFFFFF}};
    for (const auto& n : kNames)
        if (lstrcmpiA(value.c_str(), n.name) == 0)
        {
            *out = n.color;
            return TRUE;
        }
    if (value.size() == 7 && value[0] == '#')
    {
        // All six digits are checked first because strtoul would stop quietly at a bad one.
        // "#FF8000" gives red 255, green 128, blue 0, stored as 0x0080FF.
        for (size_t i = 1; i < 7; ++i)
            if (!isxdigit(static_cast<unsigned char>(value[i])))
                return FALSE;
        unsigned long rgb = strtoul(value.c_str() + 1, NULL, 16);
        *out = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
        return TRUE;
    }
    return FALSE;
}

// One tag of the kit's mark-up: its name (lower case), whether it closes, the value written
// straight after the name ("br=2") and its attributes.
struct KitTag
{
    std::string name;
    bool closing = false;
    std::string value;
    std::vector<std::pair<std::string, std::string>> attrs;

    // Ignores case and returns the first match; a missing attribute and an empty one both give "".
    std::string Attr(const char* key) const
    {
        for (const auto& a : attrs)
            if (lstrcmpiA(a.first.c_str(), key) == 0)
                return a.second;
        return std::string();
    }
};

// Reads a word or a quoted value at s[*pos] up to a blank, "=", ">" or the end.
std::string KitWord(const std::string& s, size_t* pos)
{
    std::string out;
    if (*pos < s.size() && (s[*pos] == '"' || s[*pos] == '\''))
    {
        // Inside quotes blanks and "=" belong to the value, and the closing quote is consumed but
        // not returned. With no closing quote the rest of the string is taken.
        char quote = s[(*pos)++];
        while (*pos < s.size() && s[*pos] != quote)
            out += s[(*pos)++];
        if (*pos < s.size())
            ++*pos;
        return out;
    }
    while (*pos < s.size() && s[*pos] != ' ' && s[*pos] != '=' && s[*pos] != '\t')
        out += s[(*pos)++];
    return out;
}

// Takes the text between the angle brackets. "br=2" gives name "br" and value "2"; "hr color=blue"
// gives name "hr" and the pair color, blue; "/a" gives a closing "a". An "=" counts only straight
// after its word.
KitTag ReadKitTag(const std::string& body)
{
    KitTag tag;
    size_t pos = 0;
    while (pos < body.size() && body[pos] == ' ')
        ++pos;
    if (pos < body.size() && body[pos] == '/')
    {
        tag.closing = true;
        ++pos;
    }
    tag.name = KitWord(body, &pos);
    for (char& c : tag.name)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (pos < body.size() && body[pos] == '=')
    {
        ++pos;
        tag.value = KitWord(body, &pos);
    }
    while (pos < body.size())
    {
        while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t'))
            ++pos;
        size_t before = pos;
        std::string key = KitWord(body, &pos);
        std::string value;
        if (pos < body.size() && body[pos] == '=')
        {
            ++pos;
            value = KitWord(body, &pos);
        }
        if (!key.empty())
            tag.attrs.emplace_back(key, value);
        if (pos == before)
            ++pos;
    }
    return tag;
}
} // namespace

CString TranslateKitMarkup(const char* markup, CString* link)
{
    CString out;
    if (link)
        link->Empty();
    if (markup == NULL)
        return out;
    const std::string s = markup;
    bool inLink = false;
    size_t pos = 0;
    while (pos < s.size())
    {
        char c = s[pos];
        if (c != '<')
        {
            out += c;
            ++pos;
            continue;
        }
        // The tag runs to the first ">" outside quotes; a "<" with none is text.
        size_t end = pos + 1;
        // Quotes are tracked so that a ">" inside an address does not end the tag.
        char quote = 0;
        while (end < s.size() && (quote || s[end] != '>'))
        {
            if (quote && s[end] == quote)
                quote = 0;
            else if (!quote && (s[end] == '"' || s[end] == '\''))
                quote = s[end];
            ++end;
        }
        if (end >= s.size())
        {
            // A literal "<" is doubled for the owner-draw tip, so "a < b" becomes "a << b"; only
            // this character is consumed and scanning goes on after it.
            out += "<<";
            ++pos;
            continue;
        }
        const KitTag tag = ReadKitTag(s.substr(pos + 1, end - pos - 1));
        pos = end + 1;
        const std::string& n = tag.name;
        if (n == "center")
            out += tag.closing ? "<al>" : "<al_c>";
        else if (n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '6')
            out += tag.closing ? "</b>" : "<b>";
        else if (n == "b" || n == "i" || n == "u" || n == "s")
            out += CString(tag.closing ? "</" : "<") + n.c_str() + ">";
        else if (n == "br")
        {
            // A missing value reads as 0 and gives a plain "<br>"; "br=2" gives "<br=2>", and
            // anything above 64 is cut to 64.
            int count = atoi(tag.value.c_str());
            CString br;
            if (count > 1)
                br.Format("<br=%d>", count > 64 ? 64 : count);
            else
                br = "<br>";
            out += br;
        }
        else if (n == "hr" && !tag.closing)
        {
            // A rule across the tip, in its colour when it has one.
            COLORREF color;
            if (KitColor(tag.Attr("color"), &color))
            {
                CString hr;
                // The text colour is changed for the rule and then put back, to the link colour
                // inside a link and to the default elsewhere. Blue outside a link gives
                // "<ct=0xff0000><hr=100%><ct>"; the doubled percent sign is for Format only.
                hr.Format("<ct=0x%06lx><hr=100%%>%s", static_cast<unsigned long>(color),
                          inLink ? "<cti=20>" : "<ct>");
                out += hr;
            }
            else
                out += "<hr=100%>";
        }
        else if (n == "a")
        {
            // inLink keeps the underline and colour tags paired: an opening tag inside a link and
            // a closing one outside are dropped. The first non-empty address is the one kept.
            if (!tag.closing && !inLink)
            {
                std::string href = tag.Attr("href");
                if (link && link->IsEmpty())
                    *link = href.c_str();
                out += "<u><cti=20>";
                inLink = true;
            }
            else if (tag.closing && inLink)
            {
                out += "</u><ct>";
                inLink = false;
            }
        }
        // Other tags (<span class=...>, styles) change nothing in the tip.
    }
    return out;
}
