// The tooltip's mark-up: text runs mixed with tags in angle brackets, read twice by
// DrawMarkup (a measuring pass that records every line's width and height, and a drawing
// pass that uses them). Unknown tag names are ignored; values that would overflow a position
// or ask for huge pictures are capped.
#include "ODTooltip.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include "parts/ODDrawBuffer.h"

namespace
{
// Pen positions and line tops stay within this, whatever counts and widths a tip asks for.
const long long kMaxPos = 0x3FFFFFFF;

// Clamping to 0x3FFFFFFF rather than INT_MAX leaves room for one more addition: two saturated
// values add up to 0x7FFFFFFE, which still fits an int.
int Saturate(long long v)
{
    return static_cast<int>(v > kMaxPos ? kMaxPos : (v < -kMaxPos ? -kMaxPos : v));
}

// MulDiv (a x b / c, rounded to the nearest) in 64 bits, so that no percentage overflows it.
long long MulDiv64(long long a, long long b, long long c)
{
    // Adding half of c before dividing rounds to the nearest, with halves going away from zero: 50
    // x 25 / 100 is 12.5, computed as (2500 + 100) / 200 = 13. A negative product is negated
    // first, because integer division truncates toward zero. c must be positive; the callers here
    // pass 100.
    long long n = a * b;
    return n >= 0 ? (2 * n + c) / (2 * c) : -((-2 * n + c) / (2 * c));
}

// One parsed tag. ReadTag resets the fields on entry, so nothing carries over from the tag before.
// hasValue is FALSE for "<ct=>" as well as for "<ct>", and both then take the tag's default.
struct MarkupTag
{
    std::string name;
    BOOL closing;
    BOOL hasValue;
    std::string value;
    int cx, cy;
    BOOL hasMask;
    COLORREF mask;
};

inline BOOL IsBlank(char c)
{
    return c == ' ';
}

// A word up to a blank, ">" (and "=" when asked) or the end.
std::string ReadWord(const char* s, int len, int* pos, BOOL stopAtEquals)
{
    int start = *pos;
    // The stopping character is left unread, so the caller can test it for "=" or ">". Tabs and
    // line ends do not stop a word.
    while (*pos < len && s[*pos] != ' ' && s[*pos] != '>' && !(stopAtEquals && s[*pos] == '='))
        ++*pos;
    return std::string(s + start, *pos - start);
}

// A number with automatic base (decimal, "0x" hexadecimal, leading "0" octal).
unsigned long Number(const std::string& text)
{
    // Parsing stops at the first character that is no digit, so "50%" gives 50, and text without
    // digits gives 0. Too large a number gives ULONG_MAX, so callers cap or check the result.
    return strtoul(text.c_str(), NULL, 0);
}

int Pixels(const std::string& text)
{
    // The cap is applied while the value is still unsigned. "-1" wraps to a huge number and
    // becomes 4096 instead of a negative size.
    unsigned long v = Number(text);
    return static_cast<int>(v > ODMARKUP_MAX_PIXELS ? ODMARKUP_MAX_PIXELS : v);
}

// Reads one tag after its "<"; returns the position after it.
int ReadTag(const char* s, int len, int start, MarkupTag* tag)
{
    tag->closing = tag->hasValue = tag->hasMask = FALSE;
    tag->cx = tag->cy = 0;
    tag->mask = 0xFF00FF;
    tag->value.clear();
    int pos = start;
    while (pos < len && IsBlank(s[pos]))
        ++pos;
    tag->name = ReadWord(s, len, &pos, TRUE);
    if (!tag->name.empty() && tag->name[0] == '/')
    {
        tag->closing = TRUE;
        tag->name.erase(0, 1);
    }
    // The "=" must directly follow the name, while blanks, tabs and line ends after it are
    // skipped.
    if (pos < len && s[pos] == '=')
    {
        ++pos;
        while (pos < len && (s[pos] == ' ' || s[pos] == '\t' || s[pos] == '\r' || s[pos] == '\n'))
            ++pos;
        tag->value = ReadWord(s, len, &pos, FALSE);
        tag->hasValue = !tag->value.empty();
    }
    // The number of key=value pairs to look for. They may come in any order, and other tags have
    // none.
    int params = 0;
    if (!lstrcmpiA(tag->name.c_str(), "img") || !lstrcmpiA(tag->name.c_str(), "icon"))
        params = 2;
    else if (!lstrcmpiA(tag->name.c_str(), "bmp"))
        params = 3;
    for (int k = 0; k < params; ++k)
    {
        while (pos < len && IsBlank(s[pos]))
            ++pos;
        // Each pair is read ahead with its own position, and pos moves on only once the key is
        // recognised. An unknown key or a missing "=" ends the search, and the skip below passes
        // over the rest of the tag.
        int at = pos;
        std::string key = ReadWord(s, len, &at, TRUE);
        while (at < len && IsBlank(s[at]))
            ++at;
        if (at >= len || s[at] != '=')
            break;
        ++at;
        while (at < len && IsBlank(s[at]))
            ++at;
        std::string value = ReadWord(s, len, &at, FALSE);
        if (!lstrcmpiA(key.c_str(), "cx"))
            tag->cx = Pixels(value);
        else if (!lstrcmpiA(key.c_str(), "cy"))
            tag->cy = Pixels(value);
        else if (!lstrcmpiA(key.c_str(), "mask"))
        {
            // An empty value still switches masking on, with the default colour set at the top.
            tag->hasMask = TRUE;
            if (!value.empty())
                tag->mask = static_cast<COLORREF>(Number(value));
        }
        else
            break;
        pos = at;
    }
    // Whatever is left in the tag is skipped. A tab or line end found here ends an unclosed tag
    // and is not consumed, so DrawMarkup still tabulates or breaks the line there.
    while (pos < len && s[pos] != '>' && s[pos] != '\t' && s[pos] != '\n')
        ++pos;
    if (pos < len && s[pos] == '>')
        ++pos;
    return pos;
}

// The hot spot of an icon is its centre, so doubling it gives the size: a 32 x 32 icon reports 16,
// 16. Returns the width and puts the height in cy; both are 0 when the icon is NULL or cannot be
// queried.
int IconSizeOf(HICON icon, int* cy)
{
    ICONINFO ii;
    *cy = 0;
    if (icon == NULL || !::GetIconInfo(icon, &ii))
        return 0;
    // GetIconInfo makes new copies of both bitmaps, which belong to the caller. Without these
    // deletions every measured or drawn icon would leak GDI objects.
    if (ii.hbmMask)
        ::DeleteObject(ii.hbmMask);
    if (ii.hbmColor)
        ::DeleteObject(ii.hbmColor);
    *cy = static_cast<int>(ii.yHotspot) * 2;
    return static_cast<int>(ii.xHotspot) * 2;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Named images

void CODTooltip::AddNamedImage(const char* name, UINT id, BYTE kind, COLORREF mask)
{
    // Incomplete entries are dropped silently. Duplicate names are accepted, but the lookups
    // return the first match, so the earlier entry wins.
    if (name == NULL || name[0] == 0 || id == 0 || kind > 2)
        return;
    ODTooltipImage img;
    img.name = name;
    img.id = id;
    img.kind = kind;
    img.mask = mask;
    m_images.push_back(img);
}

int CODTooltip::FindNamedImage(const char* name) const
{
    // Names are compared without regard to case. A NULL name ends the loop at once and gives -1.
    for (size_t i = 0; name && i < m_images.size(); ++i)
        if (lstrcmpiA(m_images[i].name, name) == 0)
            return static_cast<int>(i);
    return -1;
}

int CODTooltip::FindNamedImage(UINT id) const
{
    for (size_t i = 0; i < m_images.size(); ++i)
        if (m_images[i].id == id)
            return static_cast<int>(i);
    return -1;
}

void CODTooltip::RemoveNamedImage(int index)
{
    // An index out of range is ignored. Entries after the removed one move down by one, so indexes
    // found earlier must be looked up again.
    if (index >= 0 && index < static_cast<int>(m_images.size()))
        m_images.erase(m_images.begin() + index);
}

void CODTooltip::RemoveAllNamedImages()
{
    m_images.clear();
}

// ---------------------------------------------------------------------------------------------
// The two passes

namespace
{
// The state of one pass over the text. x is the pen, top the upper edge of the current line, and
// line its index into widths and heights. The measuring pass appends one entry per line to those
// arrays and the drawing pass reads them by the same index, so both passes must break lines at the
// same places.
struct Pass
{
    CDC* dc;
    BOOL measure;
    RECT b;
    int x, top, line, lineHeight, align, base, avg, maxWidth;
    BOOL atStart;
    CUIntArray* widths;
    CUIntArray* heights;
    // For each line, the sum of its percentage rules, kept by the measuring pass until the widest
    // line is known.
    std::vector<int> percent;
    std::vector<ODMarkupRun>* runs;

    // Falls back to the height of the base font for a line that was not measured.
    int Recorded(int index) const
    {
        if (index >= 0 && index < heights->GetSize())
            return static_cast<int>(heights->GetAt(index));
        return base;
    }
    // While measuring, the height is the tallest item so far; while drawing, it is the final
    // height from the measuring pass.
    int Height() const { return measure ? lineHeight : Recorded(line); }
    int RecordedWidth() const
    {
        if (line >= 0 && line < widths->GetSize())
            return static_cast<int>(widths->GetAt(line));
        return 0;
    }
    // Places the pen just before the first item of a line rather than at the break, so an
    // alignment tag at the start of a line still applies to it. With bounds 0 to 200 and a
    // recorded width of 80, a centred line starts at 60 and a right-aligned one at 120. Measuring
    // starts at the left bound, so that x - b.left is the width.
    void StartLine()
    {
        if (!atStart)
            return;
        atStart = FALSE;
        if (measure || align == 0)
            x = b.left;
        else if (align == 1)
            x = b.left + (b.right - b.left - RecordedWidth()) / 2;
        else
            x = b.right - RecordedWidth();
    }
    void Break(int n)
    {
        if (measure)
        {
            widths->Add(static_cast<UINT>(x - b.left > 0 ? x - b.left : 0));
            heights->Add(static_cast<UINT>(lineHeight));
            if (x - b.left > maxWidth)
                maxWidth = x - b.left;
        }
        if (line >= static_cast<int>(percent.size()))
            percent.resize(line + 1, 0);
        // The height must be read before line is advanced, since the drawing pass looks it up by
        // line. The product is made in 64 bits because n can reach 0x7FFFFFFF.
        top = Saturate(top + static_cast<long long>(Height()) * n);
        ++line;
        x = b.left;
        atStart = TRUE;
        lineHeight = base;
    }
};
// Tabulation with count n: to the next stop (every four average character widths from the
// left bound) when the pen is not on one, then the remaining stops.
void Tabulate(Pass* p, unsigned long n)
{
    // With an average width of 6 the stops are 24 apart. From offset 30, n = 1 goes to 48 and n =
    // 2 to 72; from offset 24, which is on a stop, n = 1 goes to 48. n must be at least 1, or the
    // decrement would wrap.
    int stop = 4 * p->avg, off = p->x - p->b.left;
    if (off % stop != 0)
    {
        p->x = p->b.left + (off / stop + 1) * stop;
        --n;
    }
    p->x = Saturate(p->x + static_cast<long long>(n) * stop);
}
} // namespace

// Call it first with measure TRUE, then with FALSE for the same text, bounds and base font:
// drawing depends on the line widths and heights the first pass left in the members. Both passes
// set out->cy, but out->cx is filled only when measuring.
void CODTooltip::DrawMarkup(SIZE* out, CDC* dc, int left, int top, int right, int bottom,
                            const CString& text, BOOL measure)
{
    SIZE dummy;
    if (out == NULL)
        out = &dummy;
    out->cx = out->cy = 0;
    if (text.IsEmpty() || dc == NULL)
        return;
    if (measure)
    {
        m_lineWidths.RemoveAll();
        m_lineHeights.RemoveAll();
    }
    else
        m_runs.clear();
    LOGFONT lf = m_lf;
    // A weight of 0 means "don't care" and could not be doubled for bold, so it counts as 400.
    const LONG baseWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    HFONT font = ::CreateFontIndirectA(&lf);
    HGDIOBJ oldFont = ::SelectObject(dc->GetSafeHdc(), font);
    TEXTMETRICA tm;
    ::GetTextMetricsA(dc->GetSafeHdc(), &tm);
    Pass p;
    p.dc = dc;
    p.measure = measure;
    p.b = RECT{left, top, right, bottom};
    p.x = left;
    p.top = top;
    p.line = 0;
    p.base = tm.tmHeight;
    p.lineHeight = p.base;
    // At least 1, because Tabulate divides by a multiple of it.
    p.avg = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 1;
    p.align = 0;
    p.maxWidth = 0;
    p.atStart = TRUE;
    p.widths = &m_lineWidths;
    p.heights = &m_lineHeights;
    p.runs = &m_runs;
    p.percent.assign(1, 0);
    // These tell whether a tag has set the text or background colour. Until then the runs record
    // CLR_INVALID.
    BOOL colored = FALSE, opaque = FALSE;

    // Applies the changed lf. The new font is selected before the old one is deleted, because a
    // font must not be deleted while a device context holds it.
    auto remakeFont = [&]()
    {
        HFONT nf = ::CreateFontIndirectA(&lf);
        ::SelectObject(dc->GetSafeHdc(), nf);
        ::DeleteObject(font);
        font = nf;
    };
    auto record = [&](int kind, const char* t, int n, RECT r)
    {
        if (measure)
            return;
        ODMarkupRun run;
        run.kind = kind;
        run.text = CString(t, n);
        run.rect = r;
        run.line = p.line;
        run.weight = lf.lfWeight;
        run.italic = lf.lfItalic;
        run.underline = lf.lfUnderline;
        run.strike = lf.lfStrikeOut;
        run.color = colored ? dc->GetTextColor() : CLR_INVALID;
        run.bkColor = opaque ? dc->GetBkColor() : CLR_INVALID;
        m_runs.push_back(run);
    };
    // Measures or draws n characters at the pen, which moves past them.
    auto putText = [&](const char* t, int n)
    {
        if (n <= 0)
            return;
        SIZE sz = {0, 0};
        ::GetTextExtentPoint32A(dc->GetSafeHdc(), t, n, &sz);
        if (measure)
        {
            if (sz.cy > p.lineHeight)
                p.lineHeight = sz.cy;
        }
        else
        {
            // Text stands on the bottom of the line: with line top 100, recorded height 32 and
            // base height 16 it is drawn at 116, level with the lower edge of a tall picture
            // beside it.
            int y = p.top + p.Recorded(p.line) - p.base;
            ::TextOutA(dc->GetSafeHdc(), p.x, y, t, n);
            record(ODMarkupRun::Text, t, n, RECT{p.x, y, p.x + sz.cx, y + sz.cy});
        }
        p.x += sz.cx;
    };
    auto textRun = [&](const char* t, int n)
    {
        // Returning before StartLine matters: the main loop flushes before every tag, and an empty
        // flush must not fix the line's position before an alignment tag has been applied.
        if (n <= 0)
            return;
        p.StartLine();
        putText(t, n);
    };
    // Does the layout part of a picture: raises the line height when measuring, records the run
    // when drawing, and moves the pen in both. Callers draw first, since the pen is past the
    // picture afterwards.
    auto imageRun = [&](int w, int h, const char* what)
    {
        if (measure && h > p.lineHeight)
            p.lineHeight = h;
        if (!measure)
        {
            int y = p.top + p.Recorded(p.line) - h;
            record(ODMarkupRun::Image, what, lstrlenA(what), RECT{p.x, y, p.x + w, y + h});
        }
        p.x += w;
    };
    auto drawIcon = [&](UINT id, int cx, int cy)
    {
        // Ids above 0xFFFF would be read as resource names.
        HICON icon = id && id <= 0xFFFF ? static_cast<HICON>(::LoadImageA(
                              ODGetResourceHandle(), MAKEINTRESOURCEA(id), IMAGE_ICON, cx, cy, 0))
                        : NULL;
        if (icon == NULL)
            return;
        p.StartLine();
        // The size is taken from the loaded icon, not from the tag, so both passes use the icon's
        // real dimensions.
        int h = 0, w = IconSizeOf(icon, &h);
        if (!measure)
            ::DrawIconEx(dc->GetSafeHdc(), p.x, p.top + p.Recorded(p.line) - h, icon, w, h, 0, NULL,
                         DI_NORMAL);
        imageRun(w, h, "icon");
        ::DestroyIcon(icon);
    };
    auto drawBitmap = [&](UINT id, int cx, int cy, BOOL masked, COLORREF mask)
    {
        HBITMAP bmp = id && id <= 0xFFFF ? static_cast<HBITMAP>(::LoadImageA(
                               ODGetResourceHandle(), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0))
                         : NULL;
        BITMAP bm;
        if (bmp == NULL || !::GetObjectA(bmp, sizeof(bm), &bm))
        {
            if (bmp)
                ::DeleteObject(bmp);
            return;
        }
        // Each side that is 0 falls back to the bitmap's own, without keeping proportions: a 64 x
        // 32 bitmap with only cx=16 becomes 16 x 32.
        int w = cx ? cx : bm.bmWidth, h = cy ? cy : bm.bmHeight;
        p.StartLine();
        if (!measure)
        {
            int y = p.top + p.Recorded(p.line) - h;
            HDC mem = ::CreateCompatibleDC(dc->GetSafeHdc());
            HGDIOBJ old = ::SelectObject(mem, bmp);
            if (masked)
            {
                // Stretched to its size first, then through a one-image list that keeps the
                // mask colour transparent.
                HBITMAP sized = ::CreateCompatibleBitmap(dc->GetSafeHdc(), w, h);
                HDC to = ::CreateCompatibleDC(dc->GetSafeHdc());
                HGDIOBJ oldTo = ::SelectObject(to, sized);
                ::StretchBlt(to, 0, 0, w, h, mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
                ::SelectObject(to, oldTo);
                ::DeleteDC(to);
                // By now the sized copy is out of its device context, which it must be because a
                // bitmap can be selected into only one context at a time and the image list needs
                // to select it itself.
                HIMAGELIST list = ::ImageList_Create(w, h, ILC_COLOR32 | ILC_MASK, 1, 0);
                if (list && sized && ::ImageList_AddMasked(list, sized, mask) >= 0)
                    ::ImageList_Draw(list, 0, dc->GetSafeHdc(), p.x, y, ILD_TRANSPARENT);
                if (list)
                    ::ImageList_Destroy(list);
                if (sized)
                    ::DeleteObject(sized);
            }
            else if (w == bm.bmWidth && h == bm.bmHeight)
                ::BitBlt(dc->GetSafeHdc(), p.x, y, w, h, mem, 0, 0, SRCCOPY);
            else
                ::StretchBlt(dc->GetSafeHdc(), p.x, y, w, h, mem, 0, 0, bm.bmWidth, bm.bmHeight,
                             SRCCOPY);
            ::SelectObject(mem, old);
            ::DeleteDC(mem);
        }
        imageRun(w, h, "bmp");
        ::DeleteObject(bmp);
    };

    const char* s = text;
    int len = text.GetLength();
    // Plain characters gather here and go out as one run when a tab, a line end, a tag or the end
    // of the text is reached.
    std::string run;
    auto flush = [&]()
    {
        textRun(run.data(), static_cast<int>(run.size()));
        run.clear();
    };
    int pos = 0;
    while (pos < len)
    {
        char c = s[pos];
        // Carriage returns are dropped, so "\r\n" makes a single break.
        if (c == '\r')
        {
            ++pos;
            continue;
        }
        if (c == '\t' || c == '\n')
        {
            flush();
            if (c == '\n')
                p.Break(1);
            else
            {
                p.StartLine(); // a tab at the start of a line indents it
                Tabulate(&p, 1);
            }
            ++pos;
            continue;
        }
        // A "<" that is the last character of the text cannot open a tag and is kept as plain
        // text.
        if (c != '<' || pos + 1 >= len)
        {
            run += c;
            ++pos;
            continue;
        }
        // A doubled bracket stands for a literal one: "a<<b" shows as "a<b".
        if (s[pos + 1] == '<')
        {
            run += '<';
            pos += 2;
            continue;
        }
        MarkupTag tag;
        pos = ReadTag(s, len, pos + 1, &tag);
        // The text before the tag must go out first, while the old font, colours and alignment are
        // still in force.
        flush();
        const char* n = tag.name.c_str();
        unsigned long v = tag.hasValue ? Number(tag.value) : 0;
        BOOL closing = tag.closing;
        if (!lstrcmpiA(n, "b") || !lstrcmpiA(n, "i") || !lstrcmpiA(n, "u") || !lstrcmpiA(n, "s"))
        {
            // Bold is computed from the base weight, so repeated tags do not add up: 400 becomes
            // 800, and 700 is capped at 900.
            if (!lstrcmpiA(n, "b"))
                lf.lfWeight = closing ? baseWeight : (baseWeight * 2 > 900 ? 900 : baseWeight * 2);
            else if (!lstrcmpiA(n, "i"))
                lf.lfItalic = closing ? 0 : 1;
            else if (!lstrcmpiA(n, "u"))
                lf.lfUnderline = closing ? 0 : 1;
            else
                lf.lfStrikeOut = closing ? 0 : 1;
            remakeFont();
        }
        else if (!lstrcmpiA(n, "br"))
            p.Break(v > 0 ? (v > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(v)) : 1);
        else if (!lstrcmpiA(n, "t"))
        {
            p.StartLine();
            Tabulate(&p, v > 0 ? v : 1);
        }
        else if (!lstrcmpiA(n, "ct"))
        {
            // "</ct>" also comes here; having no value, it selects entry 16 of the colour table.
            dc->SetTextColor(tag.hasValue ? static_cast<COLORREF>(v) : m_colors[16]);
            colored = TRUE;
        }
        else if (!lstrcmpiA(n, "cti"))
        {
            // An index beyond the table leaves the colour as it was.
            unsigned long index = tag.hasValue ? v : 16;
            if (index < ODTT_COLORS)
            {
                dc->SetTextColor(m_colors[index]);
                colored = TRUE;
            }
        }
        else if (!lstrcmpiA(n, "cb") || !lstrcmpiA(n, "cbi"))
        {
            if (closing)
            {
                dc->SetBkMode(TRANSPARENT);
                opaque = FALSE;
            }
            else
            {
                // CLR_INVALID marks an index outside the table, and the background then stays
                // unchanged.
                COLORREF bk = CLR_INVALID;
                if (n[2] == 0)
                    bk = tag.hasValue ? static_cast<COLORREF>(v) : m_colors[17];
                else
                {
                    unsigned long index = tag.hasValue ? v : 17;
                    if (index < ODTT_COLORS)
                        bk = m_colors[index];
                }
                if (bk != CLR_INVALID)
                {
                    dc->SetBkColor(bk);
                    dc->SetBkMode(OPAQUE);
                    opaque = TRUE;
                }
            }
        }
        else if (!lstrcmpiA(n, "al") || !lstrcmpiA(n, "al_l"))
            p.align = 0;
        else if (!lstrcmpiA(n, "al_c"))
            p.align = 1;
        else if (!lstrcmpiA(n, "al_r"))
            p.align = 2;
        else if (!lstrcmpiA(n, "hr"))
        {
            BOOL pct = tag.hasValue && !tag.value.empty() && tag.value.back() == '%';
            long long w = tag.hasValue ? Saturate(v) : 100;
            if (pct)
            {
                // A percentage cannot be resolved while the widest line is still unknown, so
                // measuring stores it for the line and adds no width. Drawing takes it from the
                // width of the bounds: 25% of 200 is a rule of 50.
                if (measure)
                {
                    if (p.line >= static_cast<int>(p.percent.size()))
                        p.percent.resize(p.line + 1, 0);
                    p.percent[p.line] = Saturate(p.percent[p.line] + w);
                    w = 0;
                }
                else
                    w = MulDiv64(p.b.right - p.b.left, w, 100);
            }
            int end = Saturate(p.x + w);
            if (!measure && end > p.x)
            {
                int y = p.top + p.Recorded(p.line) / 2;
                HPEN pen = ::CreatePen(PS_SOLID, 1, dc->GetTextColor());
                HGDIOBJ old = ::SelectObject(dc->GetSafeHdc(), pen);
                ::MoveToEx(dc->GetSafeHdc(), p.x, y, NULL);
                ::LineTo(dc->GetSafeHdc(), end, y);
                ::SelectObject(dc->GetSafeHdc(), old);
                ::DeleteObject(pen);
                // LineTo leaves out its end point, so end is the exclusive right edge of the
                // recorded rectangle.
                record(ODMarkupRun::Rule, "", 0, RECT{p.x, y, end, y + 1});
            }
            p.x = end;
        }
        else if (!lstrcmpiA(n, "img"))
        {
            int index = FindNamedImage(tag.value.c_str());
            if (index >= 0)
            {
                // For a named bitmap the mask comes from the registered image; a mask in the tag
                // is not used.
                const ODTooltipImage& img = m_images[index];
                if (img.kind == 0)
                    drawIcon(img.id, tag.cx, tag.cy);
                else
                    drawBitmap(img.id, tag.cx, tag.cy, img.kind == 2, img.mask);
            }
        }
        else if (!lstrcmpiA(n, "ilst"))
        {
            // Without a value the first image is taken. An index past the end of the list, or a
            // list not yet made, draws nothing.
            unsigned long index = tag.hasValue ? v : 0;
            if (m_imageList.GetSafeHandle() &&
                index < static_cast<unsigned long>(m_imageList.GetImageCount()))
            {
                p.StartLine();
                int w = m_szImage.cx, h = m_szImage.cy;
                if (!measure)
                    ImageList_Draw(m_imageList.GetSafeHandle(), static_cast<int>(index), dc->GetSafeHdc(), p.x,
                                   p.top, ILD_TRANSPARENT);
                imageRun(w, h, "ilst");
            }
        }
        else if (!lstrcmpiA(n, "icon"))
            drawIcon(static_cast<UINT>(v), tag.cx, tag.cy);
        else if (!lstrcmpiA(n, "bmp"))
            drawBitmap(static_cast<UINT>(v), tag.cx, tag.cy, tag.hasMask, tag.mask);
    }
    flush();
    // The last line has no line end of its own, so it is closed here to be recorded and counted in
    // the height. "a\nb" at height 16 gives two entries and a cy of 32.
    p.Break(1);
    ::SelectObject(dc->GetSafeHdc(), oldFont);
    ::DeleteObject(font);
    if (measure)
    {
        // The widest line is now known, so the stored percentages are added to the recorded
        // widths: a line of 40 with a 50% rule, beside a widest line of 200, becomes 140. Drawing
        // uses these widths to centre or right-align. out->cx stays the widest line without
        // percentage rules.
        for (int i = 0; i < m_lineWidths.GetSize() && i < static_cast<int>(p.percent.size()); ++i)
            if (p.percent[i] > 0)
                m_lineWidths.SetAt(i, static_cast<UINT>(Saturate(
                                          m_lineWidths.GetAt(i) +
                                          MulDiv64(p.percent[i], p.maxWidth, 100))));
        out->cx = p.maxWidth;
    }
    out->cy = p.top - top;
}

SIZE CODTooltip::LayoutMarkup(const CString& text, const RECT& bounds)
{
    SIZE size = {0, 0};
    HDC screen = ::GetDC(NULL);
    HDC mem = ::CreateCompatibleDC(screen);
    // The bitmap starts at 0, 0, so it has to reach to the right and bottom of the bounds, not
    // just cover their width and height. Capping it at 2048 limits the memory used but not the
    // layout: runs beyond it are clipped when drawn and still recorded.
    int w = bounds.right > 0 ? bounds.right : 1, h = bounds.bottom > 0 ? bounds.bottom : 1;
    // Made from the screen context, because a new memory context holds a monochrome bitmap and
    // would yield another one.
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, w < 2048 ? w : 2048, h < 2048 ? h : 2048);
    ::ReleaseDC(NULL, screen);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    ::SetBkMode(mem, TRANSPARENT);
    CDC* dc = CDC::FromHandle(mem);
    DrawMarkup(&size, dc, bounds.left, bounds.top, bounds.right, bounds.bottom, text, TRUE);
    // The drawing pass leaves cx at 0, so its size goes into a separate variable and the measured
    // one is returned.
    SIZE drawn;
    DrawMarkup(&drawn, dc, bounds.left, bounds.top, bounds.right, bounds.bottom, text, FALSE);
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    return size;
}
