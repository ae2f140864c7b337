// CODTabCtrl: the library's skinned tab control. It paints its client area in the back-tab
// colour and hands the display-area border, every tab and every tab's border to three virtual
// operations, in the order in which they overlap (other tabs from the last to the first, then
// the selected tab); here they draw nothing, they are the hooks of a derived tab control. The
// common control's scroll arrows are covered by a skinned spin button. Theme section
// "ODTabCtrl".
#pragma once
#include "ODSpinButton.h"
#include "parts/ODImage.h"

class CODTabCtrl : public CTabCtrl
{
    DECLARE_DYNAMIC(CODTabCtrl)
public:
    explicit CODTabCtrl(int drawMode = 0);
    ~CODTabCtrl() override;

    static void LoadTheme();
    static COLORREF s_crBorder, s_crSelTab, s_crBackTab, s_crTabText, s_crBackTabText;
    static int s_nBkImage;
    static int s_nFlip[8]; // left out/in, right out/in, top out/in, bottom out/in

    void ApplyTheme();
    virtual void DrawMainBorder(LPDRAWITEMSTRUCT lpDIS);
    virtual void DrawItemBorder(LPDRAWITEMSTRUCT lpDIS);
    virtual COLORREF GetTabColor(int) { return ::GetSysColor(COLOR_BTNFACE); }
    virtual COLORREF GetTabTextColor(int) { return ::GetSysColor(COLOR_WINDOWTEXT); }

    BOOL SetDrawMode(int mode);
    COLORREF SetBorderColor(COLORREF c);
    COLORREF SetSelTabColor(COLORREF c);
    COLORREF SetBackTabColor(COLORREF c);
    COLORREF SetTabTextColor(COLORREF c);
    COLORREF SetBackTabTextColor(COLORREF c);
    COLORREF GetBackTabColor() const { return m_crBackTab; }
    COLORREF GetSelTabColor() const { return m_crSelTab; }
    COLORREF GetBorderColor() const { return m_crBorder; }
    COLORREF GetTabTextColorValue() const { return m_crTabText; }
    COLORREF GetBackTabTextColorValue() const { return m_crBackTabText; }
    void SetHotIndex(int index);
    int GetHotIndex() const { return m_nHot; }
    void SetFont(const LOGFONT* lf, BOOL redraw = TRUE);
    void GetFont(LOGFONT* out) const { *out = m_lf; }
    void SetBkImage(HBITMAP bitmap);
    void SetBkImageId(int id);
    BOOL IsUpDownSkinned() const { return m_bUpDown; }
    CODSpinButton& GetSpin() { return m_spin; }

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void PreSubclassWindow() override;
    void SubclassUpDown();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnInsertItem(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    int m_nHot;
    int m_nDrawMode;
    COLORREF m_crBorder, m_crSelTab, m_crBackTab, m_crTabText, m_crBackTabText;
    int m_nBkImage;
    CODImage m_bkImage;
    BOOL m_bUpDown;
    CODSpinButton m_spin;
    LOGFONT m_lf;
};
