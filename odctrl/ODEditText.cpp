// CODEdit: the text model, caret, selection, typing, keys, clipboard and mouse selection.
#include "ODEdit.h"

#include <string.h>

// Pairing state for a double-byte character typed as two WM_CHAR messages: its first byte sets the
// flag, its second clears it. Being static, it is shared by all CODEdit controls, and OnChar
// updates it only while a text limit is set.
BOOL CODEdit::s_bPairFlag = FALSE;
// Remembers that the first byte of a pair was refused for lack of room, so that OnChar drops a
// high second byte too.
BOOL CODEdit::s_bRejectFlag = FALSE;

namespace
{
// Looks at one byte alone. The second byte of a pair may also be 0x80 or more, so "a pair starts
// here" follows only when i lies on a character boundary.
inline BOOL IsHigh(const CString& s, int i)
{
    return i >= 0 && i < s.GetLength() && static_cast<BYTE>(s[i]) >= 0x80;
}
} // namespace

// Returns 1 if index is the second byte of a pair. A byte cannot be judged alone, so the scan
// walks from the start. For the bytes D6 D0 41, index 1 gives 1; index 2 gives 0, because the pair
// was stepped over.
int ODIsTrailByte(const char* text, int index)
{
    if (text == NULL || index < 0)
        return 0;
    for (int i = 0; text[i]; ++i)
    {
        // A high byte just before the terminating zero has no partner and counts as a single
        // character.
        if (static_cast<BYTE>(text[i]) >= 0x80 && text[i + 1])
        {
            if (i + 1 == index)
                return 1;
            ++i;
        }
        if (i >= index)
            break;
    }
    return 0;
}

// Can block the calling thread for ten sleeps of 20 ms, about 200 ms. After TRUE the caller must
// call CloseClipboard.
BOOL ODOpenClipboard(HWND owner)
{
    // Another program may hold the clipboard open for a moment (the system's clipboard is
    // shared): a few short tries before giving up.
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        if (::OpenClipboard(owner))
            return TRUE;
        ::Sleep(20);
    }
    return FALSE;
}

BOOL ODSetClipboardText(const CString& text)
{
    // A real window must own the clipboard: opened with NULL, it has no owner after
    // EmptyClipboard, and SetClipboardData then fails.
    HWND owner = ::GetFocus();
    if (owner == NULL)
        owner = ::GetActiveWindow();
    if (!ODOpenClipboard(owner))
        return FALSE;
    BOOL ok = FALSE;
    ::EmptyClipboard();
    // One more byte for the terminating zero, which ends CF_TEXT data.
    SIZE_T n = static_cast<SIZE_T>(text.GetLength()) + 1;
    HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, n);
    if (mem)
    {
        char* p = static_cast<char*>(::GlobalLock(mem));
        if (p)
        {
            memcpy(p, static_cast<LPCSTR>(text), n);
            ::GlobalUnlock(mem);
            // On success the system owns the block and it must not be freed here; on failure it is
            // still ours.
            ok = ::SetClipboardData(CF_TEXT, mem) != NULL;
        }
        if (!ok)
            ::GlobalFree(mem);
    }
    ::CloseClipboard();
    return ok;
}

// An empty clipboard text also gives FALSE, so the result and text.IsEmpty() agree.
BOOL ODGetClipboardText(CString& text)
{
    text.Empty();
    if (!::IsClipboardFormatAvailable(CF_TEXT) || !ODOpenClipboard(NULL))
        return FALSE;
    // The handle stays the clipboard's property: it is locked and read, not freed.
    HANDLE mem = ::GetClipboardData(CF_TEXT);
    if (mem)
    {
        const char* p = static_cast<const char*>(::GlobalLock(mem));
        if (p)
        {
            // Up to the first zero byte, never past the block.
            SIZE_T size = ::GlobalSize(mem);
            SIZE_T n = 0;
            while (n < size && p[n])
                ++n;
            text = CString(p, static_cast<int>(n));
            ::GlobalUnlock(mem);
        }
    }
    ::CloseClipboard();
    return !text.IsEmpty();
}

// -1 means no selection. The length is signed: it is negative when the caret end lies before
// m_nSelAnchor, while m_nSelStart holds the lower end. Code that needs a byte count must take the
// absolute value.
void CODEdit::ClearSelection()
{
    m_nSelStart = -1;
    m_nSelAnchor = -1;
    m_nSelLength = 0;
}

// Drops line breaks, takes NULL as empty text and posts no EN_CHANGE. Without a window the call
// changes nothing.
void CODEdit::SetText(const char* text)
{
    if (m_hWnd == NULL)
        return;
    ClearSelection();
    CString clean;
    for (const char* p = text ? text : ""; *p; ++p)
        if (*p != '\r' && *p != '\n')
            clean += *p;
    m_strText = clean;
    m_nCaret = m_strText.GetLength();
    ScrollCaretRight();
    Invalidate(FALSE);
}

// The end is inclusive, and -1 or a value past the text means the last byte. With 10 bytes,
// SetSel(2, 4) gives length 3 and caret 5, and SetSel(0, -1) gives length 10.
void CODEdit::SetSel(int start, int end, int)
{
    int len = m_strText.GetLength();
    if (start == -1)
    {
        m_nSelStart = -1;
        m_nSelLength = 0;
    }
    else if (start >= 0 && start < len && (end >= start || end == -1))
    {
        int last = (end == -1 || end >= len) ? len - 1 : end;
        int oldCaret = m_nCaret;
        m_nSelStart = start;
        m_nSelLength = last - start + 1;
        m_nSelAnchor = start;
        m_nCaret = start + m_nSelLength;
        if (m_nCaret >= oldCaret)
            ScrollCaretRight();
        else
            ScrollCaretLeft();
    }
    // Other starts (past the text, or an end before the start) are refused: the selection
    // stays inside the text.
    if (m_hWnd)
        Invalidate(FALSE);
}

void CODEdit::GetSel(int* start, int* end) const
{
    int len = m_nSelLength < 0 ? -m_nSelLength : m_nSelLength;
    if (start)
        *start = m_nSelStart;
    if (end)
        *end = m_nSelStart + len - 1;
}

// Returns a count of bytes, so a double-byte character counts as 2. Copy and Cut use the 0 for
// "nothing selected" to leave the clipboard alone.
int CODEdit::GetSelText(CString& out) const
{
    out.Empty();
    int len = m_nSelLength < 0 ? -m_nSelLength : m_nSelLength;
    if (m_nSelStart < 0 || len == 0)
        return 0;
    if (m_nSelStart + len > m_strText.GetLength())
        len = m_strText.GetLength() - m_nSelStart;
    if (len <= 0)
        return 0;
    out = m_strText.Mid(m_nSelStart, len);
    return len;
}

// Neither checks read-only nor posts EN_CHANGE; that is left to the caller. The selection is
// cleared even when nothing was deleted.
void CODEdit::DeleteSel()
{
    int len = m_nSelLength < 0 ? -m_nSelLength : m_nSelLength;
    if (m_nSelStart >= 0 && len > 0 && m_nSelStart < m_strText.GetLength())
    {
        if (m_nSelStart + len > m_strText.GetLength())
            len = m_strText.GetLength() - m_nSelStart;
        CString t = m_strText.Left(m_nSelStart) + m_strText.Mid(m_nSelStart + len);
        m_strText = t;
        m_nCaret = m_nSelStart;
    }
    ClearSelection();
    if (m_nCaret > m_strText.GetLength())
        m_nCaret = m_strText.GetLength();
    ScrollCaretLeft();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CODEdit::Copy()
{
    CString sel;
    if (GetSelText(sel) > 0 && !IsPassword())
        ODSetClipboardText(sel);
}

void CODEdit::Cut()
{
    CString sel;
    if (IsReadOnly() || IsPassword() || GetSelText(sel) <= 0)
        return;
    ODSetClipboardText(sel);
    DeleteSel();
    if (m_bNotify)
        NotifyChange();
}

// Any pos outside 1 to the text length, 0 included, means the caret position. Inserting at the
// caret, as Paste and OnChar do, leaves the caret behind the new text. The limit and read-only are
// not checked here.
void CODEdit::InsertText(const CString& text, int pos)
{
    if (!(pos > 0 && pos <= m_strText.GetLength()))
        pos = m_nCaret;
    if (pos < 0)
        pos = 0;
    if (pos > m_strText.GetLength())
        pos = m_strText.GetLength();
    CString t = m_strText.Left(pos) + text + m_strText.Mid(pos);
    m_strText = t;
    m_nCaret += text.GetLength();
    if (m_nCaret > m_strText.GetLength())
        m_nCaret = m_strText.GetLength();
}

void CODEdit::Paste()
{
    CString clip;
    ODGetClipboardText(clip);
    if (clip.IsEmpty() || IsPassword() || IsReadOnly())
        return;
    // Kept so that replacing the selection with identical text posts no EN_CHANGE.
    CString before = m_strText;
    if (m_nSelStart >= 0 && m_nSelLength != 0)
        DeleteSel();
    if (m_nLimit < 0)
    {
        InsertText(clip, m_nCaret);
    }
    else
    {
        BOOL pair = FALSE;
        for (int i = 0; i < clip.GetLength(); ++i)
        {
            BYTE c = static_cast<BYTE>(clip[i]);
            if (c >= 0x80)
            {
                pair = !pair;
                // A pair must have room for both bytes before the first goes in. With limit 5 and
                // 4 bytes present, 4 + 2 exceeds 5, so pasting stops instead of splitting the
                // character.
                if (pair && m_strText.GetLength() + 2 > m_nLimit)
                    break;
            }
            else
            {
                pair = FALSE;
                if (m_strText.GetLength() >= m_nLimit)
                    break;
            }
            InsertText(CString(static_cast<char>(c)), m_nCaret);
        }
    }
    ScrollCaretRight();
    if (m_hWnd)
        Invalidate(FALSE);
    if (m_strText != before && m_bNotify)
        NotifyChange();
}

// Changes the control's own copy of the style; the window's style bits stay as they are.
void CODEdit::SetReadOnly(BOOL readOnly)
{
    if (readOnly)
        m_dwEditStyle |= ES_READONLY;
    else
        m_dwEditStyle &= ~ES_READONLY;
}

BOOL CODEdit::SetNotify(BOOL notify)
{
    BOOL old = m_bNotify;
    m_bNotify = notify;
    return old;
}

// Posted rather than sent, so the parent handles EN_CHANGE after the current handler has finished.
void CODEdit::NotifyChange()
{
    HWND parent = m_hWnd ? ::GetParent(m_hWnd) : NULL;
    if (parent)
        ::PostMessage(parent, WM_COMMAND,
                      (static_cast<WPARAM>(EN_CHANGE) << 16) | (GetDlgCtrlID() & 0xFFFF),
                      reinterpret_cast<LPARAM>(m_hWnd));
}

// ---------------------------------------------------------------------------------------------
// Caret scrolling

void CODEdit::ScrollCaretRight()
{
    if (m_hWnd == NULL)
        return;
    RECT inner;
    GetInnerRect(&inner);
    int W = inner.right - inner.left;
    int x = CaretX();
    // Scrolls just far enough to put the caret at the right edge: width 100, caret 130 and scroll
    // 0 give scroll 30.
    if (x - m_nScroll > W)
        m_nScroll = x - W;
    if (x < W)
        m_nScroll = 0;
}

void CODEdit::ScrollCaretLeft()
{
    if (m_hWnd == NULL)
        return;
    RECT inner;
    GetInnerRect(&inner);
    int W = inner.right - inner.left;
    int x = CaretX();
    // The mirror case puts the caret at the left margin: caret 120, scroll 150 and margin 2 give
    // -30, so the scroll becomes 118.
    if (x - m_nScroll < m_nLeftMargin)
        m_nScroll = x - m_nLeftMargin;
    if (x < W)
        m_nScroll = 0;
}

// ---------------------------------------------------------------------------------------------
// Typing and keys

void CODEdit::OnChar(UINT nChar, UINT, UINT)
{
    BYTE c = static_cast<BYTE>(nChar);
    BOOL ignore = FALSE;
    if (c == 13 || IsReadOnly())
        ignore = TRUE;
    else if ((m_dwEditStyle & ES_NUMBER) && !(c >= '0' && c <= '9') && c != '-')
        ignore = TRUE;
    if (!ignore && m_nLimit >= 0)
    {
        // The selection is about to be replaced, so its bytes count as free room: 10 bytes with 3
        // selected count as 7 against the limit.
        int sel = m_nSelStart >= 0 ? (m_nSelLength < 0 ? -m_nSelLength : m_nSelLength) : 0;
        int effective = m_strText.GetLength() - sel;
        if (effective >= m_nLimit)
            ignore = TRUE;
        else if (c >= 0x80)
        {
            if (!s_bPairFlag)
            {
                s_bPairFlag = TRUE;
                // With limit 10 and 9 bytes, 9 + 2 exceeds 10, so the first byte is refused
                // although one byte would fit.
                s_bRejectFlag = effective + 2 > m_nLimit;
                if (s_bRejectFlag)
                    ignore = TRUE;
            }
            else
            {
                s_bPairFlag = FALSE;
                if (s_bRejectFlag)
                {
                    s_bRejectFlag = FALSE;
                    ignore = TRUE;
                }
            }
        }
        else
        {
            s_bPairFlag = FALSE;
        }
    }
    // Control characters such as backspace arrive as WM_CHAR too. They are dropped here, or they
    // would be inserted as text; OnKeyDown does the editing for them.
    if (!ignore && c < 129 && !(c >= 32 && c < 127))
        ignore = TRUE;
    if (!ignore)
    {
        if (m_nSelStart >= 0 && m_nSelLength != 0)
            DeleteSel();
        InsertText(CString(static_cast<char>(c)), m_nCaret);
        m_bCaretPhase = TRUE;
        ScrollCaretRight();
        Invalidate(FALSE);
        // With a limit set, the flag is still TRUE after the first byte of a pair, so EN_CHANGE
        // waits for the second.
        if (!s_bPairFlag && m_bNotify)
            NotifyChange();
    }
    Default();
}

void CODEdit::OnKeyDown(UINT nChar, UINT, UINT)
{
    BOOL shift = (::GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
    BOOL ctrl = (::GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
    CString before = m_strText;
    int len = m_strText.GetLength();
    auto hasSel = [this]() { return m_nSelStart >= 0 && m_nSelLength != 0; };
    // Derives the lower end from the anchor and the signed length: anchor 5 with length -2 gives
    // start 3, with length 2 it gives start 5.
    auto updateStart = [this]()
    { m_nSelStart = m_nSelAnchor + (m_nSelLength < 0 ? m_nSelLength : 0); };
    switch (nChar)
    {
    case VK_BACK:
        if (IsReadOnly())
            break;
        if (hasSel())
        {
            DeleteSel();
        }
        else if (m_nCaret > 0)
        {
            --m_nCaret;
            int n = 1;
            // A second byte can be below 0x80, so the high-byte test alone would miss it. For "a"
            // followed by D6 D0 and caret 3, the caret goes to 1 and two bytes are removed.
            if (m_nCaret > 0 && (IsHigh(m_strText, m_nCaret) || ODIsTrailByte(m_strText, m_nCaret)))
            {
                --m_nCaret;
                n = 2;
            }
            CString t = m_strText.Left(m_nCaret) + m_strText.Mid(m_nCaret + n);
            m_strText = t;
            ScrollCaretLeft();
        }
        break;
    case VK_END:
        if (shift)
        {
            if (m_nSelAnchor < 0)
                m_nSelAnchor = m_nCaret;
            m_nSelStart = m_nSelAnchor;
            m_nSelLength = len - m_nSelAnchor;
        }
        else
            ClearSelection();
        m_nCaret = len;
        ScrollCaretRight();
        break;
    case VK_HOME:
        if (shift)
        {
            if (m_nSelAnchor < 0)
                m_nSelAnchor = m_nCaret;
            m_nSelStart = 0;
            // Negative because the caret ends up before the anchor: anchor 4 gives start 0 and
            // length -4.
            m_nSelLength = -m_nSelAnchor;
        }
        else
            ClearSelection();
        m_nCaret = 0;
        ScrollCaretLeft();
        break;
    case VK_LEFT:
    case VK_UP:
        if (m_nCaret > 0)
        {
            // Found before the caret moves, so that the selection changes by the same 1 or 2 bytes
            // as the caret.
            BOOL pairBefore =
                IsHigh(m_strText, m_nCaret - 1) || ODIsTrailByte(m_strText, m_nCaret - 1);
            if (shift)
            {
                if (m_nSelAnchor < 0)
                {
                    m_nSelAnchor = m_nCaret;
                    m_nSelLength = 0;
                }
                m_nSelLength -= (pairBefore && m_nCaret >= 2) ? 2 : 1;
                updateStart();
            }
            else
                ClearSelection();
            --m_nCaret;
            if (m_nCaret > 0 && (IsHigh(m_strText, m_nCaret) || ODIsTrailByte(m_strText, m_nCaret)))
                --m_nCaret;
            ScrollCaretLeft();
        }
        else if (!shift)
            ClearSelection();
        break;
    case VK_RIGHT:
    case VK_DOWN:
        if (m_nCaret < len)
        {
            int step = IsHigh(m_strText, m_nCaret) && m_nCaret + 1 < len ? 2 : 1;
            if (shift)
            {
                if (m_nSelAnchor < 0)
                {
                    m_nSelAnchor = m_nCaret;
                    m_nSelLength = 0;
                }
                m_nSelLength += step;
                updateStart();
            }
            else
                ClearSelection();
            m_nCaret += step;
            ScrollCaretRight();
        }
        else if (!shift)
            ClearSelection();
        break;
    case VK_INSERT:
        if (shift && ctrl)
            break;
        if (shift && !IsReadOnly())
            Paste();
        else if (ctrl && !IsReadOnly())
            Copy();
        break;
    case VK_DELETE:
        if (IsReadOnly())
            break;
        if (shift)
            Cut();
        else if (hasSel())
            DeleteSel();
        else if (m_nCaret < len)
        {
            int n = IsHigh(m_strText, m_nCaret) && m_nCaret + 1 < len ? 2 : 1;
            CString t = m_strText.Left(m_nCaret) + m_strText.Mid(m_nCaret + n);
            m_strText = t;
        }
        break;
    case 'A':
        if (ctrl)
            SelectAll();
        break;
    case 'C':
        if (ctrl)
            Copy();
        break;
    case 'V':
        if (ctrl && !IsReadOnly())
            Paste();
        break;
    case 'X':
        if (ctrl && !IsReadOnly())
            Cut();
        break;
    default: break;
    }
    Invalidate(FALSE);
    if (m_strText != before && m_bNotify)
        NotifyChange();
    Default();
}

// ---------------------------------------------------------------------------------------------
// Mouse

int CODEdit::CharFromX(int x)
{
    // Returns the byte index of the first character whose right edge lies beyond x, counted from
    // the inner rectangle's left edge. With characters 10 wide and no scroll, x = 14 gives 1.
    // Right of the text it gives the length.
    int len = m_strText.GetLength();
    if (len == 0)
        return 0;
    for (int i = 0; i < len;)
    {
        int next = i + ((IsHigh(m_strText, i) && i + 1 < len) ? 2 : 1);
        if (TextWidth(next) - m_nScroll > x)
            return i;
        i = next;
    }
    return len;
}

void CODEdit::OnLButtonDown(UINT, CPoint point)
{
    int oldCaret = m_nCaret, oldStart = m_nSelStart, oldLen = m_nSelLength;
    ClearSelection();
    SetFocus();
    // Capture keeps the mouse moves coming when the pointer leaves the control, which OnMouseMove
    // needs for scrolling during a drag.
    SetCapture();
    m_bDragging = TRUE;
    RECT inner;
    GetInnerRect(&inner);
    m_nCaret = CharFromX(point.x - inner.left);
    m_nDragAnchor = m_nCaret;
    m_bCaretPhase = TRUE;
    if (oldCaret != m_nCaret || oldStart != m_nSelStart || oldLen != m_nSelLength)
        Invalidate(FALSE);
}

void CODEdit::OnMouseMove(UINT, CPoint point)
{
    m_nBorderState = 1;
    if (!m_bDragging || m_strText.IsEmpty())
        return;
    RECT inner;
    GetInnerRect(&inner);
    int p = CharFromX(point.x - inner.left);
    int oldCaret = m_nCaret, oldLen = m_nSelLength, oldScroll = m_nScroll;
    // Builds the same form as the keyboard selection, so Shift with an arrow can extend it later.
    // Press at 6 and drag to 2: start 2, length -4, anchor 6, caret 2.
    m_nSelStart = p < m_nDragAnchor ? p : m_nDragAnchor;
    m_nCaret = p;
    m_nSelLength = p - m_nDragAnchor;
    m_nSelAnchor = m_nDragAnchor;
    if (point.x > inner.right)
        ScrollCaretRight();
    else if (point.x < inner.left)
        ScrollCaretLeft();
    if (oldCaret != m_nCaret || oldLen != m_nSelLength || oldScroll != m_nScroll)
        Invalidate(FALSE);
}

void CODEdit::OnLButtonUp(UINT, CPoint)
{
    m_bDragging = FALSE;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

void CODEdit::OnLButtonDblClk(UINT, CPoint)
{
    SelectAll();
}

// ---------------------------------------------------------------------------------------------
// Window-text messages

LRESULT CODEdit::OnGetText(WPARAM wParam, LPARAM lParam)
{
    int max = static_cast<int>(wParam);
    char* buffer = reinterpret_cast<char*>(lParam);
    // A password field reports no text and leaves the caller's buffer untouched.
    if (IsPassword() || buffer == NULL || max <= 0)
        return 0;
    lstrcpynA(buffer, m_strText, max);
    // lstrcpyn keeps one byte for the terminating zero.
    int len = m_strText.GetLength();
    // The count of bytes copied without the zero: 5 bytes of text with max 4 give 3.
    return len < max - 1 ? len : max - 1;
}

LRESULT CODEdit::OnGetTextLength(WPARAM, LPARAM)
{
    return IsPassword() ? 0 : m_strText.GetLength();
}

LRESULT CODEdit::OnSetText(WPARAM, LPARAM lParam)
{
    // The refusal covers the window message; a direct call of SetText still changes a password
    // field.
    if (IsPassword())
        return 0;
    SetText(reinterpret_cast<const char*>(lParam));
    return TRUE;
}

LRESULT CODEdit::OnCut(WPARAM, LPARAM)
{
    Cut();
    return 0;
}

LRESULT CODEdit::OnCopy(WPARAM, LPARAM)
{
    Copy();
    return 0;
}

LRESULT CODEdit::OnPaste(WPARAM, LPARAM)
{
    Paste();
    return 0;
}

LRESULT CODEdit::OnClear(WPARAM, LPARAM)
{
    // DeleteSel does not test for read-only, so the test has to be here.
    if (!IsReadOnly())
        DeleteSel();
    return 0;
}
