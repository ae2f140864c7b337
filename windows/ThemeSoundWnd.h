// CThemeSoundWnd: the phrase chooser. A skinned pop-up shown at a fixed point of the table
// frame, listing the phrases of the sound theme by group (pages 140-144), all of them (145) and
// the 15 most recently used (146). Clicking a phrase sends it to the server as a seat effect
// (message 0xB020) and adds it to the history, which the profile keeps between sessions; the
// window then hides unless its switch (148) is on. GUI thread only; the lock only serialises
// copying the memory image to the screen.
#pragma once

#include <mutex>
#include <vector>

#include "afxwin.h"
#include "table/PhraseBook.h"
#include "table/WidgetSupport.h"

class CMainFrame;
class CGameTheme;
class CSkinButton;
class CSkinScrollBar;

const UINT PHRASE_SWITCH_ID = 148;

class CThemeSoundWnd : public CWnd
{
public:
    explicit CThemeSoundWnd(CMainFrame* owner = NULL);
    ~CThemeSoundWnd() override;

    void ShowBelowButton();
    // Moves the window to its place over the table (the theme's point), shown or not: where
    // ShowBelowButton puts it.
    void Place();
    void Hide();
    void SetSkin(CGameTheme* theme);
    void SelectPage(UINT page);

    // Index of the shown line under a client point, -1 for none.
    int HitTest(CPoint point) const;
    UINT GetPage() const { return m_nPage; }
    const std::vector<int>& GetShown() const { return m_shown; }
    CPhraseBook& GetBook() { return m_book; }
    BOOL IsSwitchOn() const { return m_bSwitchOn; }
    int GetScrollPos() const;
    int GetHover() const { return m_nHover; }
    int GetLineHeight() const { return m_nLineHeight; }
    int GetPageLines() const { return m_nPageLines; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg LRESULT OnScrollPos(WPARAM wParam, LPARAM lParam);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void DrawList();
    BOOL SendPhrase(int id); // FALSE: no game, nothing sent
    void ApplyButtonSkins(CGameTheme* theme);
    COLORREF TextColour() const;

    CMainFrame* m_pOwner;
    CSkinButton* m_pSwitch;
    BOOL m_bSwitchOn;
    CSkinScrollBar* m_pScroll;
    int m_nPageLines;
    CMemImage m_image;
    HDC m_hLineDC;
    HGDIOBJ m_hOldFont;
    int m_nWidth;
    int m_nHeight;
    int m_nLineWidth;
    int m_nLineHeight;
    int m_nHover;
    UINT m_nPage;
    CPhraseBook m_book;
    std::vector<int> m_shown;
    std::mutex m_lock;
    CSkinButton* m_pPages[7];
};
