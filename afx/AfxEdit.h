// CEdit: the system edit control.
#pragma once
#include <windows.h>

// Keeps no copy of text, selection or limits: the methods send messages to m_hWnd, so the window
// must exist before they are called.
class CEdit : public CWnd
{
    DECLARE_DYNAMIC(CEdit)
public:
    CEdit() {}
    ~CEdit() override;
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // 0 and -1 select the whole text; a start of -1 removes the selection.
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE)
    {
        ::SendMessage(m_hWnd, EM_SETSEL, nStartChar, nEndChar);
        // EM_SETSEL does not scroll, so a second message brings the caret into view.
        if (!bNoScroll)
            ::SendMessage(m_hWnd, EM_SCROLLCARET, 0, 0);
    }
    void GetSel(int& nStartChar, int& nEndChar) const
    {
        DWORD s = 0, e = 0;
        ::SendMessage(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&s),
                      reinterpret_cast<LPARAM>(&e));
        nStartChar = static_cast<int>(s);
        nEndChar = static_cast<int>(e);
    }
    // Start is in the low word and end in the high word: a selection from 2 to 5 gives 0x00050002.
    // Positions above 65535 need the other overload.
    DWORD GetSel() const { return static_cast<DWORD>(::SendMessage(m_hWnd, EM_GETSEL, 0, 0)); }
    // Without a selection the text is inserted at the caret.
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE)
    {
        ::SendMessage(m_hWnd, EM_REPLACESEL, bCanUndo, reinterpret_cast<LPARAM>(lpszNewText));
    }
    void SetLimitText(UINT nMax) { ::SendMessage(m_hWnd, EM_LIMITTEXT, nMax, 0); }
    // 0 means the control's largest limit, not an empty text. The limit holds for what the user
    // enters, not for text set by the program.
    void LimitText(int nChars = 0) { ::SendMessage(m_hWnd, EM_LIMITTEXT, nChars, 0); }
    UINT GetLimitText() const
    {
        return static_cast<UINT>(::SendMessage(m_hWnd, EM_GETLIMITTEXT, 0, 0));
    }
    BOOL SetReadOnly(BOOL bReadOnly = TRUE)
    {
        return static_cast<BOOL>(::SendMessage(m_hWnd, EM_SETREADONLY, bReadOnly, 0));
    }
    int GetLineCount() const
    {
        return static_cast<int>(::SendMessage(m_hWnd, EM_GETLINECOUNT, 0, 0));
    }
    // -1 stands for the line with the caret; a line past the last one gives -1.
    int LineIndex(int nLine = -1) const
    {
        return static_cast<int>(::SendMessage(m_hWnd, EM_LINEINDEX, nLine, 0));
    }
    int LineLength(int nLine = -1) const
    {
        return static_cast<int>(::SendMessage(m_hWnd, EM_LINELENGTH, nLine, 0));
    }
    // The message wants characters in wParam and lines in lParam, the reverse of the parameter
    // order here.
    void LineScroll(int nLines, int nChars = 0)
    {
        ::SendMessage(m_hWnd, EM_LINESCROLL, nChars, nLines);
    }
    int GetFirstVisibleLine() const
    {
        return static_cast<int>(::SendMessage(m_hWnd, EM_GETFIRSTVISIBLELINE, 0, 0));
    }
    BOOL GetModify() const { return static_cast<BOOL>(::SendMessage(m_hWnd, EM_GETMODIFY, 0, 0)); }
    void SetModify(BOOL bModified = TRUE) { ::SendMessage(m_hWnd, EM_SETMODIFY, bModified, 0); }
    // 0 shows the text as typed. The cast keeps a character above 0x7F from being sign-extended.
    void SetPasswordChar(TCHAR ch)
    {
        ::SendMessage(m_hWnd, EM_SETPASSWORDCHAR, static_cast<BYTE>(ch), 0);
    }
    void SetMargins(UINT nLeft, UINT nRight)
    {
        ::SendMessage(m_hWnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                      MAKELONG(nLeft, nRight));
    }
    void GetRect(LPRECT lpRect) const
    {
        ::SendMessage(m_hWnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(lpRect));
    }
    // Works on multi-line controls only.
    void SetRect(LPCRECT lpRect)
    {
        ::SendMessage(m_hWnd, EM_SETRECT, 0, reinterpret_cast<LPARAM>(lpRect));
    }
    BOOL Undo() { return static_cast<BOOL>(::SendMessage(m_hWnd, EM_UNDO, 0, 0)); }
    void Clear() { ::SendMessage(m_hWnd, WM_CLEAR, 0, 0); }
    void Copy() { ::SendMessage(m_hWnd, WM_COPY, 0, 0); }
    void Cut() { ::SendMessage(m_hWnd, WM_CUT, 0, 0); }
    void Paste() { ::SendMessage(m_hWnd, WM_PASTE, 0, 0); }
};
