// CODEdit: the library's single-line edit, a plain window ("ODEDIT") that keeps its own text,
// caret, selection, scroll offset and clipboard handling, so that it can be skinned. Text is
// GBK: a byte of 0x80 or more starts a double-byte character, and caret moves, deletions,
// the length limit and hit tests keep such pairs whole. A password edit never hands its text
// out (no WM_GETTEXT, copy or cut) and wipes the memory its text used. Theme section "ODEdit".
#pragma once
#include "afxwin.h"

#include "ODMenuWnd.h"
#include "ODTooltip.h"
#include "parts/ODDrawBuffer.h"
#include "parts/ODImage.h"
#include "parts/ODSkinFrame.h"

int ODIsTrailByte(const char* text, int index);
// The clipboard opened for that owner, waiting a moment when another program holds it.
BOOL ODOpenClipboard(HWND owner);
BOOL ODSetClipboardText(const CString& text);
BOOL ODGetClipboardText(CString& text);
void ODRegisterEditClass();

class CODEdit : public CWnd, public CODSkinFrame
{
    DECLARE_DYNAMIC(CODEdit)
public:
    enum
    {
        ColorDisableText,
        ColorText,
        ColorDisableBk,
        ColorBk,
        ColorSelText,
        ColorSelBk,
        ColorCaret,
        ColorBorder,
        ColorCount
    };
    enum
    {
        TextFont,
        TextBkImg,
        TextPwdImg,
        TextMenuCut,
        TextMenuCopy,
        TextMenuPaste,
        TextMenuClear,
        TextMenuSelAll,
        TextCount
    };
    enum
    {
        CmdCut = 9001,
        CmdCopy = 9002,
        CmdPaste = 9003,
        CmdClear = 9004,
        CmdSelAll = 9005
    };
    enum
    {
        TimerCaret = 9001,
        TimerPwdImg = 9002,
        TimerBkImg = 9003
    };

    CODEdit();
    ~CODEdit() override;

    static void LoadTheme();
    static COLORREF s_colors[ColorCount];
    static int s_nCaretWidth, s_nBorderWidth, s_nUsePwdImg, s_nBkMode;
    static char s_szPwdChar[2];
    static char s_szTexts[TextCount][128];

    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, CCreateContext* pContext = NULL) override;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    virtual BOOL CreateFromDlgItem(DWORD style, UINT id, CWnd* parent);
    virtual BOOL SubclassFromHwnd(HWND hWnd);
    virtual void NotifyChange();
    virtual void ApplyTheme();
    virtual void DrawText(CDC* dc, const RECT* rect);
    virtual void DrawBorder(CDC* dc, const RECT* rect);
    virtual void DrawBackground(CDC* dc, const RECT* rect);
    virtual void DrawPasswordImages(CDC* dc, const RECT* rect);
    virtual void DrawPlainText(CDC* dc, const RECT* rect);
    CODMenuWnd& GetMenuWnd() { return m_menu; }
    CODTooltip& GetTooltip() { return m_tooltip; }

    // Text model.
    void SetText(const char* text);
    const CString& GetText() const { return m_strText; }
    void SetSel(int start, int end, int unused = 0);
    void GetSel(int* start, int* end) const;
    void SelectAll() { SetSel(0, -1); }
    int GetSelText(CString& out) const;
    void DeleteSel();
    void Copy();
    void Cut();
    void Paste();
    void InsertText(const CString& text, int pos);
    void SetReadOnly(BOOL readOnly);
    BOOL SetNotify(BOOL notify);
    BOOL GetNotify() const { return m_bNotify; }
    void SetLimitText(int limit) { m_nLimit = limit; }
    int GetLimitText() const { return m_nLimit; }
    int GetCaret() const { return m_nCaret; }
    int GetSelStart() const { return m_nSelStart; }
    int GetSelLength() const { return m_nSelLength; }
    int GetScrollOffset() const { return m_nScroll; }
    int GetLeftMargin() const { return m_nLeftMargin; }
    int CharFromX(int x);
    void CancelDrag() { m_bDragging = FALSE; }
    BOOL IsCaretVisible() const { return m_bCaretShown && m_bCaretPhase; }
    DWORD GetEditStyle() const { return m_dwEditStyle; }

    // Appearance.
    void InitFont();
    void SetLogFont(const LOGFONT* font, BOOL redraw);
    BOOL SetUsePwdImg(BOOL use);
    int SetBkMode(int mode);
    void SetBorder(int width, COLORREF color);
    CString SetTipText(const CString& text);
    void CaptureBackground(CDC* dc);
    int GetBorderWidth() const { return m_nBorderWidth; }
    void KillTimers();
    // The context menu (cut, copy, paste, delete, a separator, select all) filled into the
    // edit's skinned menu window and shown at screenPt; the chosen command comes back to
    // OnCommand.
    void ShowContextMenu(POINT screenPt);

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void SetupWindow(BOOL chooseFont);
    void GetInnerRect(RECT* out);
    BOOL IsPassword() const { return (m_dwEditStyle & ES_PASSWORD) != 0; }
    BOOL IsReadOnly() const { return (m_dwEditStyle & ES_READONLY) != 0; }
    BOOL UsesPwdImages() const;
    CString ShownText() const;
    char PasswordChar() const;
    int CellWidth();
    int TextWidth(int bytes);
    int CaretX();
    void ScrollCaretRight();
    void ScrollCaretLeft();
    void ClearSelection();
    // Replaces the whole text; a password edit wipes what the old text occupied.

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetTextLength(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    LRESULT OnCut(WPARAM wParam, LPARAM lParam);
    LRESULT OnCopy(WPARAM wParam, LPARAM lParam);
    LRESULT OnPaste(WPARAM wParam, LPARAM lParam);
    LRESULT OnClear(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CODBkSnapshot m_snapshot;
    COLORREF m_colors[ColorCount];
    BOOL m_bOwnColor[ColorCount];
    int m_nCaretWidth;
    BOOL m_bOwnCaretWidth;
    int m_nBorderWidth;
    BOOL m_bOwnBorderWidth;
    int m_nUsePwdImg;
    BOOL m_bOwnUsePwdImg;
    int m_nBkMode;
    BOOL m_bOwnBkMode;
    char m_szPwdChar[2];
    BOOL m_bOwnPwdChar;
    char m_szTexts[TextCount][128];
    BOOL m_bOwnText[TextCount];
    LOGFONT m_logFont;
    DWORD m_dwEditStyle;
    BOOL m_bFocus;
    CString m_strTip;
    int m_nCaret;
    BOOL m_bCaretPhase;
    BOOL m_bCaretShown;
    CString m_strText;
    int m_nPwdSpacing;
    BOOL m_bNotify;
    CODTooltip m_tooltip;
    CODMenuWnd m_menu;
    int m_nLimit;
    int m_nLeftMargin;
    int m_nRightMargin;
    int m_nSelStart;
    int m_nSelAnchor;
    int m_nSelLength;
    BOOL m_bDragging;
    int m_nScroll;
    int m_nDragAnchor;
    int m_nBorderState;
    CODImage m_bkImage;
    CODImage m_pwdImage;

    static BOOL s_bPairFlag;
    static BOOL s_bRejectFlag;
};

// Enumeration call-backs (an ODBroadcastInfo* as the parameter) that deliver the record to every
// window of this process marked "ODEdit": top-level windows and their children, or one child.
BOOL CALLBACK ODEditBroadcastProc(HWND hWnd, LPARAM info);
BOOL CALLBACK ODEditBroadcastChildProc(HWND hWnd, LPARAM info);
