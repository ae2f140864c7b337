/*
 * Draws rows of text cells, some of them links, inside an owner window and can scroll the rows
 * sideways and the whole block vertically. Content comes in as plain text or as TR/TD style markup
 * and is kept as rows with parallel width, height and offset arrays. A timer tick leads to Step,
 * which moves the offsets and has the owner repaint; the owner's paint code is expected to call
 * Draw with a DC, which lays out, paints and resolves the cell under the mouse. Draw without a DC
 * walks the same positions but only invalidates them, using sizes cached by the last Layout.
 */
#include "ODTxtMov.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ODCtrl.h"

namespace
{
const char kTxtMovSection[] = "ODTxtMov";
// The order is shared with s_colors and m_colors: CellColor picks entries by index, so a key and
// its colour must keep the same position.
const char* const kKeys[5] = {"TxtMovNormalColor", "TxtMovFocusColor", "TxtMovLinkerColor",
                              "TxtMovLinkerFocusColor", "TxtMovVisitedColor"};

// The value of key in attribute text (first occurrence, "=" required, up to a space).
BOOL ReadAttr(const CString& attrs, const char* key, CString& out)
{
    // out is written only on success, so a caller's preset value or empty string survives a
    // missing attribute. The key match is case-sensitive.
    int p = attrs.Find(key);
    if (p < 0)
        return FALSE;
    p += lstrlenA(key);
    int n = attrs.GetLength();
    // Blanks are accepted on both sides of the "=", which is the form GetMarkup writes, as in "Pos
    // = 3 ".
    while (p < n && attrs[p] == ' ')
        ++p;
    if (p >= n || attrs[p] != '=')
        return FALSE;
    ++p;
    while (p < n && attrs[p] == ' ')
        ++p;
    int e = p;
    while (e < n && attrs[e] != ' ')
        ++e;
    out = attrs.Mid(p, e - p);
    return TRUE;
}

int AttrInt(const CString& attrs, const char* key)
{
    CString v;
    return ReadAttr(attrs, key, v) ? atoi(v) : 0;
}

// Needs exactly two commas; anything else gives 0xFFFFFFFF, which CellColor reads as "no colour of
// its own". For "255,0,0" the commas are at 3 and 5 and the result is RGB(255, 0, 0). Each part
// keeps its low 8 bits, so 300 becomes 44.
COLORREF AttrColor(const CString& attrs, const char* key)
{
    CString v;
    if (!ReadAttr(attrs, key, v))
        return 0xFFFFFFFF;
    int a = v.Find(','), b = a >= 0 ? v.Find(',', a + 1) : -1;
    if (a < 0 || b < 0 || v.Find(',', b + 1) >= 0)
        return 0xFFFFFFFF;
    int r = atoi(v.Left(a)) & 0xFF, g = atoi(v.Mid(a + 1, b - a - 1)) & 0xFF,
        bl = atoi(v.Mid(b + 1)) & 0xFF;
    return RGB(r, g, bl);
}
} // namespace

// COLORREF holds blue in the high byte and red in the low one, so 0xFF0000 is blue and 0x0000FF is
// red. The table is shared by all instances.
COLORREF CODTxtMov::s_colors[5] = {0x000000, 0x000000, 0xFF0000, 0x0000FF, 0x800080};

// Changes only the shared table. Objects that already exist keep their copied colours until
// ApplyTheme is called on them.
void CODTxtMov::LoadDefaults()
{
    for (int i = 0; i < 5; ++i)
        s_colors[i] = static_cast<COLORREF>(
            ODGetInt(kTxtMovSection, kKeys[i], static_cast<int>(s_colors[i])));
}

// For use from constructors only: the thread and event handles are overwritten with NULL without
// being closed.
void CODTxtMov::Init()
{
    for (int i = 0; i < 5; ++i)
    {
        m_colors[i] = s_colors[i];
        m_bOwnColor[i] = FALSE;
    }
    memset(&m_lf, 0, sizeof(m_lf));
    m_lf.lfHeight = -14;
    m_lf.lfWeight = FW_NORMAL;
    m_lf.lfCharSet = GB2312_CHARSET;
    m_lf.lfOutPrecision = 3;
    m_lf.lfClipPrecision = 2;
    m_lf.lfQuality = 1;
    m_lf.lfPitchAndFamily = 2;
    lstrcpyA(m_lf.lfFaceName, "宋体");
    m_nRowSpacing = m_nAlign = m_nVAlign = m_nVGap = 0;
    m_fVSpeed = 0.0f;
    m_nInterval = 25;
    m_pOwner = NULL;
    m_bOwnerTimer = TRUE;
    m_nInvalidate = 1;
    m_nTimerId = 0;
    // Holds indices, not pixels: x is the cell and y the row. -1 means no cell is under the mouse.
    m_ptHot = POINT{-1, -1};
    m_bTrack = FALSE;
    m_ptMouse = POINT{0, 0};
    m_bRunning = FALSE;
    m_rcLast = RECT{0, 0, 0, 0};
    m_nTotalHeight = 0;
    m_fVOffset = 0.0f;
    m_hThread = NULL;
    m_hStop = NULL;
}

CODTxtMov::CODTxtMov()
{
    Init();
}

CODTxtMov::CODTxtMov(CWnd* owner, UINT timerId, int invalidateMode)
{
    Init();
    // A positive height asks for a 12-unit character cell, while the negative one set by Init asks
    // for the height of the characters themselves.
    m_lf.lfHeight = 12;
    SetOwner(owner, timerId, invalidateMode);
}

CODTxtMov::~CODTxtMov()
{
    if (m_hThread)
        StartTimer(FALSE);
}

// Colours set through SetColor are marked as the object's own and are left alone here.
void CODTxtMov::ApplyTheme()
{
    for (int i = 0; i < 5; ++i)
        if (!m_bOwnColor[i])
            m_colors[i] = s_colors[i];
}

void CODTxtMov::SetOwner(CWnd* owner, UINT timerId, int invalidateMode)
{
    m_pOwner = owner;
    m_nTimerId = timerId;
    m_nInvalidate = invalidateMode;
}

// ---------------------------------------------------------------------------------------------
// Content

int CODTxtMov::AddRow(int pos, int align, float movingPos, int maxOffset)
{
    Row r;
    r.attr = ODTxtMovRow{pos, movingPos, maxOffset, align};
    // The four vectors are indexed by the same row number and must grow and be cleared together.
    // Width and height stay 0 until Layout measures the row.
    m_rows.push_back(r);
    m_rowWidth.push_back(0);
    m_rowHeight.push_back(0);
    m_rowOffset.push_back(0.0f);
    return static_cast<int>(m_rows.size()) - 1;
}

void CODTxtMov::AddCell(int row, const char* text, const char* href, const char* tip, int pos,
                        COLORREF color, COLORREF hotColor, COLORREF visitedColor,
                        const LOGFONT* font)
{
    if (row < 0 || row >= GetRowCount())
        return;
    ODTxtMovCell c;
    c.text = text ? text : "";
    c.href = href ? href : "";
    c.tip = tip ? tip : "";
    c.pos = pos;
    c.color = color;
    c.hotColor = hotColor;
    c.visitedColor = visitedColor;
    // The pointer is kept and read again at each layout and paint, so the caller's LOGFONT has to
    // outlive the cell.
    c.font = font;
    // Bit 1 marks plain text and bit 2 a link. Bits 0x10 (under the mouse) and 0x20 (visited) come
    // later, from painting and MarkVisited.
    c.state = c.href.IsEmpty() ? 1 : 2;
    m_rows[row].cells.push_back(c);
}

// Giving 0 for a bad row lets callers check row and cell with the single test cell >=
// GetCellCount(row).
int CODTxtMov::GetCellCount(int row) const
{
    return row >= 0 && row < GetRowCount() ? static_cast<int>(m_rows[row].cells.size()) : 0;
}

BOOL CODTxtMov::SetCell(int row, int cell, const ODTxtMovCell& data)
{
    if (cell < 0 || cell >= GetCellCount(row))
        return FALSE;
    ODTxtMovCell& c = m_rows[row].cells[cell];
    c = data;
    // The state in the incoming data is ignored and derived from href again, so a replaced cell
    // loses its hover and visited marks.
    c.state = c.href.IsEmpty() ? 1 : 2;
    return TRUE;
}

BOOL CODTxtMov::GetCell(int row, int cell, ODTxtMovCell* out) const
{
    if (out == NULL || cell < 0 || cell >= GetCellCount(row))
        return FALSE;
    *out = m_rows[row].cells[cell];
    return TRUE;
}

BOOL CODTxtMov::SetRowAttributes(int row, const ODTxtMovRow& attr)
{
    if (row < 0 || row >= GetRowCount())
        return FALSE;
    m_rows[row].attr = attr;
    return TRUE;
}

BOOL CODTxtMov::GetRowAttributes(int row, ODTxtMovRow* out) const
{
    if (out == NULL || row < 0 || row >= GetRowCount())
        return FALSE;
    *out = m_rows[row].attr;
    return TRUE;
}

void CODTxtMov::SetText(const char* text)
{
    m_rows.clear();
    m_rowWidth.clear();
    m_rowHeight.clear();
    m_rowOffset.clear();
    // The old indices would otherwise point into rows that have just been removed.
    m_ptHot = POINT{-1, -1};
    AddText(text);
}

// Appends to the existing rows, one per line: "a\n\nb" adds three. NULL or empty text still adds
// one row.
void CODTxtMov::AddText(const char* text)
{
    const char* p = text ? text : "";
    for (;;)
    {
        const char* e = strchr(p, '\n');
        CString piece = e ? CString(p, static_cast<int>(e - p)) : CString(p);
        int row = AddRow(m_nRowSpacing, m_nAlign, 0.0f, 0);
        // An empty line is stored as one space so that Layout measures a real height for it
        // instead of 0.
        AddCell(row, piece.IsEmpty() ? " " : static_cast<const char*>(piece), "", "", 0, 0xFFFFFFFF,
                0xFFFFFFFF, 0xFFFFFFFF, NULL);
        if (e == NULL)
            break;
        p = e + 1;
    }
}

void CODTxtMov::SetMarkup(const char* text)
{
    // SetText resets the hot cell but also leaves one blank row behind, so the vectors are cleared
    // again before parsing.
    SetText(NULL);
    m_rows.clear();
    m_rowWidth.clear();
    m_rowHeight.clear();
    m_rowOffset.clear();
    ParseMarkup(text ? text : "");
}

// Tags are matched in upper case only, and an unclosed TR or TD ends its loop. For "<TR Pos = 4
// Align = CENTER><TD>Go</TD></TR>" the result is one row with pos 4 and align 1, holding the cell
// "Go".
void CODTxtMov::ParseMarkup(const char* text)
{
    CString s = text;
    int start = 0;
    BOOL any = FALSE;
    for (;;)
    {
        int p = s.Find("<TR", start);
        if (p < 0)
            break;
        int e = s.Find("</TR>", p);
        if (e < 0)
            break;
        // Set as soon as a closed TR pair is found, even if that row is then skipped for lacking a
        // ">". The plain text fallback is thus used only when there is no such pair.
        any = TRUE;
        CString body = s.Mid(p + 3, e - p - 3);
        start = e + 5;
        int gt = body.Find('>');
        if (gt < 0)
            continue;
        CString attrs = body.Left(gt), content = body.Mid(gt + 1);
        CString v;
        int align = 0;
        // The numbers 0, 1 and 2 for left, centre and right are the ones GetMarkup and DrawRowCopy
        // use.
        if (ReadAttr(attrs, "Align", v))
            align = !v.CompareNoCase("CENTER") ? 1 : !v.CompareNoCase("RIGHT") ? 2 : 0;
        float moving = 0.0f;
        if (ReadAttr(attrs, "MovingPos", v))
        {
            moving = static_cast<float>(atof(v));
            if (moving == 0.0f)
                moving = static_cast<float>(atoi(v));
        }
        int row = AddRow(AttrInt(attrs, "Pos"), align, moving, AttrInt(attrs, "MaxOffset"));
        int cs = 0;
        for (;;)
        {
            int q = content.Find("<TD", cs);
            if (q < 0)
                break;
            int qe = content.Find("</TD>", q);
            if (qe < 0)
                break;
            CString cell = content.Mid(q + 3, qe - q - 3);
            cs = qe + 5;
            int cg = cell.Find('>');
            if (cg < 0)
                continue;
            CString ca = cell.Left(cg);
            CString href, tip;
            ReadAttr(ca, "href", href);
            ReadAttr(ca, "ToolTip", tip);
            AddCell(row, cell.Mid(cg + 1), href, tip, AttrInt(ca, "Pos"),
                    AttrColor(ca, "TextColor"), AttrColor(ca, "FocusColor"),
                    AttrColor(ca, "VisitedColor"), NULL);
        }
    }
    if (!any)
        AddPlainLines(text, TRUE);
}

// Splits each line into text and link cells when links is set. "a http:b c" becomes "a ", the link
// "http:b" and " c".
void CODTxtMov::AddPlainLines(const char* text, BOOL links)
{
    const char* p = text;
    for (;;)
    {
        // A line ends at CR, LF, CR LF, LF CR or the two characters "\" and "n".
        const char* e = p;
        while (*e && *e != '\r' && *e != '\n' && !(e[0] == '\\' && e[1] == 'n'))
            ++e;
        CString line(p, static_cast<int>(e - p));
        int row = AddRow(m_nRowSpacing, m_nAlign, 0.0f, 0);
        if (line.IsEmpty())
            AddCell(row, " ", "", "", 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, NULL);
        else
        {
            int n = line.GetLength(), from = 0, i = 0;
            while (links && i < n - 4)
            {
                if (!line.Mid(i, 4).CompareNoCase("www.") || !line.Mid(i, 4).CompareNoCase("http"))
                {
                    if (i > from)
                        AddCell(row, line.Mid(from, i - from), "", "", 0, 0xFFFFFFFF, 0xFFFFFFFF,
                                0xFFFFFFFF, NULL);
                    int j = i;
                    // The matched prefix contains no stop character, so j moves at least four
                    // places and the outer loop always advances. Bytes from 0x80 up end the link,
                    // which separates it from double-byte text written right after it.
                    while (j < n && line[j] != ' ' && line[j] != ',' && line[j] != ')' &&
                           static_cast<unsigned char>(line[j]) < 0x80)
                        ++j;
                    CString link = line.Mid(i, j - i);
                    AddCell(row, link, link, "", 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, NULL);
                    from = i = j;
                    continue;
                }
                ++i;
            }
            if (from < n)
                AddCell(row, line.Mid(from), "", "", 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, NULL);
        }
        if (*e == 0)
            break;
        // Looking at e[1] is valid because e[0] is not the terminator here. A two-character break
        // counts once, so "a\r\n\r\nb" gives one blank row between a and b, and a break at the
        // very end adds a last blank row.
        if (e[0] == '\\')
            p = e + 2;
        else if ((e[0] == '\r' && e[1] == '\n') || (e[0] == '\n' && e[1] == '\r'))
            p = e + 2;
        else
            p = e + 1;
    }
}

void CODTxtMov::GetText(CString& out) const
{
    out.Empty();
    for (size_t r = 0; r < m_rows.size(); ++r)
    {
        if (r)
            out += "\n";
        for (const ODTxtMovCell& c : m_rows[r].cells)
            out += c.text;
    }
}

void CODTxtMov::GetMarkup(CString& out) const
{
    out.Empty();
    const char* aligns[3] = {"LEFT", "CENTER", "RIGHT"};
    for (const Row& r : m_rows)
    {
        CString t;
        out += "<TR ";
        // The comma keeps both actions under the if. The space after the value matters, because
        // ReadAttr reads a value up to the next space.
        if (r.attr.pos)
            t.Format("Pos = %d ", r.attr.pos), out += t;
        if (r.attr.movingPos != 0.0f)
            t.Format("MovingPos = %f ", r.attr.movingPos), out += t;
        // An align outside 0 to 2 is written as LEFT, which also keeps the array index in range.
        t.Format("Align = %s>", aligns[r.attr.align >= 0 && r.attr.align <= 2 ? r.attr.align : 0]);
        out += t;
        for (const ODTxtMovCell& c : r.cells)
        {
            out += "<TD ";
            if (c.pos)
                t.Format("Pos = %d ", c.pos), out += t;
            if (!c.href.IsEmpty())
                out += "href = " + c.href + " ";
            if (!c.tip.IsEmpty())
                out += "ToolTip = " + c.tip + " ";
            const COLORREF cols[3] = {c.color, c.hotColor, c.visitedColor};
            const char* names[3] = {"TextColor", "FocusColor", "VisitedColor"};
            // Unset colours are left out, so parsing the markup again gives 0xFFFFFFFF and the
            // cell goes on following the palette.
            for (int k = 0; k < 3; ++k)
                if (cols[k] != 0xFFFFFFFF)
                    t.Format("%s = %d,%d,%d ", names[k], GetRValue(cols[k]), GetGValue(cols[k]),
                             GetBValue(cols[k])),
                        out += t;
            out += ">" + c.text + "</TD>";
        }
        out += "</TR>";
    }
}

// ---------------------------------------------------------------------------------------------
// Settings

COLORREF CODTxtMov::SetColor(COLORREF color, int index)
{
    if (index < 0 || index > 4)
        return 0xFFFFFFFF;
    COLORREF old = m_colors[index];
    m_colors[index] = color;
    // From now on ApplyTheme keeps this entry.
    m_bOwnColor[index] = TRUE;
    Invalidate(NULL, FALSE);
    return old;
}

COLORREF CODTxtMov::GetColor(int index) const
{
    return index < 0 || index > 4 ? 0xFFFFFFFF : m_colors[index];
}

// Overwrites the alignment of the existing rows and becomes the default for rows later added as
// plain text. Rows parsed from TR tags carry their own.
void CODTxtMov::SetAlign(int align)
{
    m_nAlign = align;
    for (Row& r : m_rows)
        r.attr.align = align;
}

// Each generated setter returns the previous value and does not repaint; spacing and speed values
// are picked up when rows are next added, drawn or stepped.
#define OD_TM_SETTER(type, name, member)                                                           \
    type CODTxtMov::name(type v)                                                                   \
    {                                                                                              \
        type old = member;                                                                         \
        member = v;                                                                                \
        return old;                                                                                \
    }
OD_TM_SETTER(int, SetVAlign, m_nVAlign)
OD_TM_SETTER(int, SetVGap, m_nVGap)
OD_TM_SETTER(float, SetVSpeed, m_fVSpeed)
OD_TM_SETTER(int, SetRowSpacing, m_nRowSpacing)
OD_TM_SETTER(BOOL, SetUseOwnerTimer, m_bOwnerTimer)
#undef OD_TM_SETTER

int CODTxtMov::SetInterval(int ms)
{
    int old = m_nInterval;
    if (ms <= 0)
        return old;
    m_nInterval = ms;
    // The period is handed over when the timer or worker starts, so a running one must be
    // restarted to use the new value.
    if (m_bRunning)
    {
        SetRunning(FALSE);
        SetRunning(TRUE);
    }
    return old;
}

float CODTxtMov::GetRowOffset(int row) const
{
    return row >= 0 && row < GetRowCount() ? m_rowOffset[row] : 0.0f;
}

void CODTxtMov::ResetOffsets()
{
    m_fVOffset = 0.0f;
    for (float& f : m_rowOffset)
        f = 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Movement

BOOL CODTxtMov::SetRunning(BOOL run)
{
    // The result is the running state afterwards, not success: a failed start returns FALSE.
    // Asking for the current state again does nothing.
    if (run && !m_bRunning)
        m_bRunning = StartTimer(TRUE);
    else if (!run && m_bRunning)
    {
        if (StartTimer(FALSE))
            m_bRunning = FALSE;
    }
    return m_bRunning;
}

// Uses the owner's window timer when that is enabled and the window exists, otherwise a worker
// thread. Starting reports whether the timer or thread could be created.
BOOL CODTxtMov::StartTimer(BOOL start)
{
    HWND owner = m_pOwner ? m_pOwner->GetSafeHwnd() : NULL;
    if (m_bOwnerTimer && owner && ::IsWindow(owner))
    {
        if (start)
            return ::SetTimer(owner, m_nTimerId, m_nInterval, NULL) != 0;
        ::KillTimer(owner, m_nTimerId);
        return TRUE;
    }
    if (start)
    {
        if (m_hThread)
            return TRUE;
        // Manual reset, initially unsignalled: once set to stop the worker, it stays set.
        m_hStop = ::CreateEventA(NULL, TRUE, FALSE, NULL);
        m_hThread = m_hStop ? ::CreateThread(NULL, 0, WorkerProc, this, 0, NULL) : NULL;
        if (m_hThread == NULL && m_hStop)
        {
            ::CloseHandle(m_hStop);
            m_hStop = NULL;
        }
        return m_hThread != NULL;
    }
    // The worker waits on m_hStop, so both handles are closed only after it has ended. Waiting
    // without a limit on the GUI thread does not deadlock, because the worker posts its messages
    // and never sends them.
    if (m_hThread)
    {
        ::SetEvent(m_hStop);
        ::WaitForSingleObject(m_hThread, INFINITE);
        ::CloseHandle(m_hThread);
        ::CloseHandle(m_hStop);
        m_hThread = m_hStop = NULL;
    }
    return TRUE;
}

// The worker never touches the rows: it posts each tick to the owner's GUI thread, which steps
// the part from its WM_TIMER handler.
DWORD WINAPI CODTxtMov::WorkerProc(LPVOID param)
{
    CODTxtMov* self = static_cast<CODTxtMov*>(param);
    // Owner, id and interval are read once, so changes to them reach the worker only after a
    // restart.
    HWND owner = self->m_pOwner ? self->m_pOwner->GetSafeHwnd() : NULL;
    UINT id = self->m_nTimerId;
    DWORD interval = static_cast<DWORD>(self->m_nInterval);
    // One wait serves as both clock and stop signal: a timeout is a tick, and any other result
    // ends the thread.
    while (::WaitForSingleObject(self->m_hStop, interval) == WAIT_TIMEOUT)
        if (owner && ::IsWindow(owner))
            ::PostMessage(owner, WM_TIMER, id, 0);
    return 0;
}

void CODTxtMov::Tick()
{
    Step();
}

void CODTxtMov::Step()
{
    // Drawn without a DC before and after the move, so that both the area being left and the area
    // being entered are invalidated. With only the second call, old text could remain on screen.
    if (m_nInvalidate)
        Draw(NULL, &m_rcLast);
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rowOffset[i] += m_rows[i].attr.movingPos;
    m_fVOffset += m_fVSpeed;
    if (m_nInvalidate)
        Draw(NULL, &m_rcLast);
    Update();
}

void CODTxtMov::Invalidate(const RECT* rect, BOOL erase)
{
    if (m_nInvalidate && m_pOwner && ::IsWindow(m_pOwner->GetSafeHwnd()))
        ::InvalidateRect(m_pOwner->GetSafeHwnd(), rect, erase);
}

// With m_nInvalidate set, pending areas are painted at once. With it zero nothing was invalidated,
// so the owner is sent WM_NCPAINT to do the drawing instead.
void CODTxtMov::Update()
{
    if (m_pOwner == NULL || !::IsWindow(m_pOwner->GetSafeHwnd()))
        return;
    if (m_nInvalidate)
        ::UpdateWindow(m_pOwner->GetSafeHwnd());
    else
        ::SendMessage(m_pOwner->GetSafeHwnd(), WM_NCPAINT, 0, 0);
}

// The hot cell is found during painting, not here: UpdateWindow makes the owner paint before this
// returns, and DrawRowCopy fills m_ptHot if the owner calls Draw with a DC. The window is
// invalidated directly, so this also works when m_nInvalidate is zero.
void CODTxtMov::HitTest(BOOL track, POINT pt)
{
    m_ptHot = POINT{-1, -1};
    m_bTrack = track;
    m_ptMouse = pt;
    if (m_pOwner && ::IsWindow(m_pOwner->GetSafeHwnd()))
    {
        ::InvalidateRect(m_pOwner->GetSafeHwnd(), NULL, TRUE);
        ::UpdateWindow(m_pOwner->GetSafeHwnd());
    }
}

// kind 1 gives the href, 2 the tip and any other value the text. It fails unless tracking is on
// and the last paint found a cell.
BOOL CODTxtMov::GetHotString(CString& out, int kind) const
{
    out.Empty();
    if (!m_bTrack || m_ptHot.y < 0 || m_ptHot.x < 0 || m_ptHot.x >= GetCellCount(m_ptHot.y))
        return FALSE;
    const ODTxtMovCell& c = m_rows[m_ptHot.y].cells[m_ptHot.x];
    out = kind == 1 ? c.href : kind == 2 ? c.tip : c.text;
    return TRUE;
}

void CODTxtMov::MarkVisited()
{
    // The whole state is replaced, dropping the link and hover bits. The cell stays underlined,
    // since the underline depends only on bit 1 being clear.
    if (m_ptHot.y >= 0 && m_ptHot.x >= 0 && m_ptHot.x < GetCellCount(m_ptHot.y))
        m_rows[m_ptHot.y].cells[m_ptHot.x].state = 0x20;
}

// ---------------------------------------------------------------------------------------------
// Layout and drawing

void CODTxtMov::Layout(CDC* dc)
{
    // Fills the cached sizes that Draw needs for wrapping, alignment and clipping, including its
    // later calls without a DC.
    m_nTotalHeight = 0;
    for (size_t i = 0; i < m_rows.size(); ++i)
    {
        int w = 0, h = 0;
        for (const ODTxtMovCell& c : m_rows[i].cells)
        {
            LOGFONT lf = c.font ? *c.font : m_lf;
            // DrawRowCopy builds its font by the same rule; the two must agree or the measured
            // widths will not fit the painted text.
            if (!(c.state & 1))
                lf.lfUnderline = 1;
            HFONT f = ::CreateFontIndirectA(&lf);
            // The previous font is kept so it can be selected back before DeleteObject, as a font
            // still selected into a DC must not be deleted.
            HGDIOBJ old = ::SelectObject(dc->GetSafeHdc(), f);
            SIZE sz = {0, 0};
            ::GetTextExtentPoint32A(dc->GetSafeHdc(), c.text, c.text.GetLength(), &sz);
            ::SelectObject(dc->GetSafeHdc(), old);
            ::DeleteObject(f);
            // pos is the gap before a cell. Cells with pos 0, width 30 and pos 5, width 20 make a
            // row 55 wide.
            w += c.pos + sz.cx;
            if (sz.cy > h)
                h = sz.cy;
        }
        m_rowWidth[i] = w;
        m_rowHeight[i] = h;
        // For a row, pos is the gap above it: two rows of height 16 with pos 4 total 40.
        m_nTotalHeight += h + m_rows[i].attr.pos;
    }
}

void CODTxtMov::GetExtent(SIZE* out, CDC* dc)
{
    out->cx = out->cy = 0;
    if (dc == NULL)
        return;
    Layout(dc);
    for (int w : m_rowWidth)
        if (w > out->cx)
            out->cx = w;
    // Contains the row gaps but not m_nVGap, which only separates the repeated copies of the
    // block.
    out->cy = m_nTotalHeight;
}

// A visited colour beats the hover colour, which beats the normal one, and at each stage the
// cell's own colour beats the palette. A hovered, unvisited link without its own hotColor gets
// m_colors[3].
COLORREF CODTxtMov::CellColor(const ODTxtMovCell& c) const
{
    BOOL link = (c.state & 2) != 0;
    COLORREF color;
    if (c.state & 0x10)
        color = c.hotColor != 0xFFFFFFFF ? c.hotColor : m_colors[link ? 3 : 1];
    else
        color = c.color != 0xFFFFFFFF ? c.color : m_colors[link ? 2 : 0];
    if (c.state & 0x20)
    {
        COLORREF v = c.visitedColor != 0xFFFFFFFF ? c.visitedColor : m_colors[4];
        if (v != 0xFFFFFFFF)
            color = v;
    }
    return color;
}

void CODTxtMov::Draw(CDC* dc, const RECT* rect)
{
    if (rect == NULL)
        return;
    RECT r = *rect;
    if (dc)
    {
        // Only a real paint records the rectangle and lays out again; Step later reuses both for
        // its passes without a DC.
        m_rcLast = r;
        Layout(dc);
        dc->SetBkMode(TRANSPARENT);
    }
    int h = r.bottom - r.top;
    // D is the distance after which the scroll repeats. With a height of 100, content of 60 and a
    // gap of 10 it is 110.
    int D = m_nVGap + (h > m_nTotalHeight ? h : m_nTotalHeight);
    if (D > 0 && abs(static_cast<int>(m_fVOffset)) > D)
        m_fVOffset = 0.0f;
    int off = static_cast<int>(m_fVOffset);
    DrawBlock(dc, r, r.left, r.top + off);
    // The second copy fills the space the first one leaves. With D = 110 and offset 30, the copies
    // start at 30 and -80; by the time the offset passes 110 the second has reached the start, so
    // resetting to 0 shows no jump. A negative offset puts the second copy below instead.
    DrawBlock(dc, r, r.left, r.top + off + (m_fVOffset > 0 ? -D : D));
}

void CODTxtMov::DrawBlock(CDC* dc, const RECT& r, int x, int y)
{
    int h = r.bottom - r.top;
    // Content of 60 in a height of 100 moves down by 20 when centred and by 40 when bottom
    // aligned.
    if (m_nVAlign == 1)
        y += (h - m_nTotalHeight) / 2;
    else if (m_nVAlign == 2)
        y += h - m_nTotalHeight;
    if (y + m_nTotalHeight <= r.top || y >= r.bottom)
        return;
    for (size_t i = 0; i < m_rows.size(); ++i)
    {
        int top = y + m_rows[i].attr.pos;
        if (top < r.bottom && top + m_rowHeight[i] > r.top)
            DrawRow(dc, r, static_cast<int>(i), x, top);
        // Advances for rows that were not drawn too, since later rows are placed relative to this
        // one.
        y = top + m_rowHeight[i];
    }
}

void CODTxtMov::DrawRow(CDC* dc, const RECT& r, int index, int x, int y)
{
    int w = r.right - r.left;
    int D = m_rows[index].attr.maxOffset + (w > m_rowWidth[index] ? w : m_rowWidth[index]);
    // A reference, so the reset below changes the stored offset and not just this paint.
    float& off = m_rowOffset[index];
    if (D > 0 && abs(static_cast<int>(off)) > D)
        off = 0.0f;
    int o = static_cast<int>(off);
    DrawRowCopy(dc, r, index, x + o, y);
    // Same wrapping as in Draw, but sideways and per row, with maxOffset as the gap. A width of
    // 200, a row of 50 and maxOffset 20 give D = 220, so offset 30 puts the copies at x + 30 and x
    // - 190.
    DrawRowCopy(dc, r, index, off > 0 ? x + o - D : x + o + D, y);
}

void CODTxtMov::DrawRowCopy(CDC* dc, const RECT& r, int index, int x, int y)
{
    int w = r.right - r.left, rw = m_rowWidth[index];
    if (m_rows[index].attr.align == 1)
        x += (w - rw) / 2;
    else if (m_rows[index].attr.align == 2)
        x += w - rw;
    if (x + rw <= r.left || x >= r.right)
        return;
    // The pass without a DC invalidates the whole row copy from the cached sizes and must return
    // before the text calls that need a DC.
    if (dc == NULL)
    {
        RECT a = {x, y, x + rw, y + m_rowHeight[index]};
        Invalidate(&a, FALSE);
        return;
    }
    std::vector<ODTxtMovCell>& cells = m_rows[index].cells;
    for (size_t k = 0; k < cells.size(); ++k)
    {
        ODTxtMovCell& c = cells[k];
        x += c.pos;
        if (x >= r.right)
            break;
        LOGFONT lf = c.font ? *c.font : m_lf;
        if (!(c.state & 1))
            lf.lfUnderline = 1;
        HFONT f = ::CreateFontIndirectA(&lf);
        HGDIOBJ old = ::SelectObject(dc->GetSafeHdc(), f);
        SIZE sz = {0, 0};
        ::GetTextExtentPoint32A(dc->GetSafeHdc(), c.text, c.text.GetLength(), &sz);
        RECT cr = {x, y, x + sz.cx, y + sz.cy};
        // Cell rectangles exist only while painting, so the mouse test is done here, before
        // CellColor reads the hover bit.
        if (m_bTrack)
        {
            if (::PtInRect(&cr, m_ptMouse))
            {
                c.state |= 0x10;
                m_ptHot = POINT{static_cast<LONG>(k), index};
            }
            else
                c.state &= ~0x10u;
        }
        COLORREF color = CellColor(c);
        COLORREF oldColor = dc->GetTextColor();
        // If neither cell nor palette supplies a colour, the DC's current text colour is used.
        if (color != 0xFFFFFFFF)
            dc->SetTextColor(color);
        dc->DrawText(c.text, c.text.GetLength(), &cr, DT_SINGLELINE | DT_NOCLIP);
        dc->SetTextColor(oldColor);
        ::SelectObject(dc->GetSafeHdc(), old);
        ::DeleteObject(f);
        // The next cell's pos is counted from this right edge, matching the sum Layout makes for
        // the row width.
        x = cr.right;
    }
}
