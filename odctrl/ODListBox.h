// CODListBox: the library's own list box, a scroll control that keeps its own items (text,
// item data, optional image, selection bit), lays them out with fixed or per-item heights and
// paints them itself or through the owner-draw hooks. It follows the system list box's
// selection styles and notification codes; the item under the mouse is highlighted and
// selected as the mouse moves, which makes it the drop-down list of the combo box.
// Theme section "ODListBox".
#pragma once
#include "ODScrollCtrl.h"

class CHMMemImageList;

struct ODListBoxItem
{
    int height;
    char* text;
    UINT32 data;
    UINT32 state; // bit 2: selected
    UINT32 flags; // 1 has text, 2 has image
    int image;
    int imagePos; // 0 left of the text, 1 behind it
};

enum
{
    ODLB_STATE_SELECTED = 4,
    ODLB_FLAG_TEXT = 1,
    ODLB_FLAG_IMAGE = 2,
    ODLBN_CLICK = 0x3EE
};

class CODListBox : public CODScrollCtrl
{
    DECLARE_DYNCREATE(CODListBox)
public:
    CODListBox();
    ~CODListBox() override;

    static void LoadTheme();
    static COLORREF ColorNormalBk, ColorSelBk, ColorNormalText, ColorSelText, ColorHotText;

    const char* GetWindowClassName() const override { return "ODListBox"; }
    void OnDraw(CDC* dc) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void MeasureItem(MEASUREITEMSTRUCT* mis);
    virtual void DrawItem(DRAWITEMSTRUCT* dis);

    int AddString(const char* text, UINT32 data = 0);
    int InsertString(int index, const char* text);
    int InsertItem(int index, const ODListBoxItem* item);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const { return m_nCount; }
    int GetText(int index, CString& out) const;
    BOOL SetItemText(int index, const char* text);
    BOOL GetItem(int index, ODListBoxItem* out) const;
    UINT32 GetItemData(int index) const;
    int SetItemData(int index, UINT32 data);
    int GetItemHeight(int index) const;
    int SetItemHeight(int index, int height);
    BOOL GetItemRect(int index, RECT* out) const;
    BOOL IsItemVisible(int index, RECT* out, BOOL partial);
    int GetTopIndex();
    int SetTopIndex(int index);
    int ItemFromPoint(int x, int y);

    int GetCurSel() const;
    int SetCurSel(int index);
    int SetSel(int index, BOOL select);
    void ClearAllSel();
    int GetSelCount() const;
    int GetSelItems(int max, int* out) const;
    int FindStringExact(int start, const char* text) const;
    int SelectString(int start, const char* text);
    void Sort(int(__cdecl* compare)(const void*, const void*));

    void SetHorizontalExtent(int width);
    int GetHorizontalExtent() const { return m_nExtent; }
    int SetTextIndent(int x);
    void SetFont(CFont* font, BOOL redraw = TRUE);
    void GetFont(LOGFONT* out) const { *out = m_lf; }
    const LOGFONT& GetLogFont() const { return m_lf; }
    void SetImageList(CImageList* list);
    CHMMemImageList* GetImageList() const { return m_pImages; }
    int GetHotItem() const { return m_nHot; }

    COLORREF SetNormalBkColor(COLORREF c, BOOL redraw);
    COLORREF SetSelBkColor(COLORREF c, BOOL redraw);
    COLORREF SetSelTextColor(COLORREF c, BOOL redraw);
    COLORREF SetHotTextColor(COLORREF c, BOOL redraw);
    COLORREF GetNormalTextColor() const { return m_crText; }

    // Send notifications to the parent (the combo's pop-up clears it while it forwards keys).
    BOOL m_bNotify;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg UINT OnGetDlgCode();
    DECLARE_MESSAGE_MAP()

    void Notify(int code);
    void UpdateSizes();
    int MeasureOne(int index);
    int ItemTop(int index) const;
    BOOL Valid(int index) const { return index >= 0 && index < m_nCount; }
    void ApplyColors();

    ODListBoxItem** m_pItems;
    int m_nCount;
    int m_nCapacity;
    int m_nFixedHeight;
    int m_nTotalHeight;
    int m_nExtent;
    int m_nHot;
    int m_nAnchor;
    SIZE m_szPage;
    SIZE m_szLine;
    int m_nLastWidth;
    int m_nTopCache;
    CHMMemImageList* m_pImages;
    int m_nIndent;
    COLORREF m_crBk, m_crSelBk, m_crText, m_crSelText, m_crHotText;
    LOGFONT m_lf;
};
