// CSkinStyle: the pop-up panel in which the player picks the table's background style and the
// tile style: two tabs (600 background, 601 tiles) and four picture buttons under each
// (602-605, 606-609). A pick stores the choice in the user settings, switches the theme's
// images while the animation table is locked, re-skins the frame and repaints the table. The
// buttons of the current styles are disabled. A switch that fails keeps (restores) the previous
// theme and settings. GUI thread only.
#pragma once

#include "afxwin.h"
#include "table/WidgetSupport.h"

class CMainFrame;
class CSkinButton;

const UINT SKINSTYLE_TAB_BACK = 600;
const UINT SKINSTYLE_TAB_TILE = 601;
const UINT SKINSTYLE_BACK_FIRST = 602;
const UINT SKINSTYLE_TILE_FIRST = 606;

class CSkinStyle : public CWnd
{
public:
    CSkinStyle();
    explicit CSkinStyle(CMainFrame* owner);
    ~CSkinStyle() override;

    void Show();
    // The shown panel back under the frame's button 4, after the frame moved or its layout
    // changed (a maximise or restore moves the button).
    void Place();
    void SetSkin();
    void DrawBackground(HDC hdc);

    CSkinButton* GetButton(UINT id);
    // Runs a pick as its button would (tests, keyboard).
    void Pick(UINT id) { OnCommand(id, 0); }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void SelectTab(UINT tab);
    void PickBackground(int k);
    void PickTile(int t);
    // The theme switch both picks share: under the animation table lock, with the frame's
    // button skins prepared before and re-applied after.
    // Switches to the styles; FALSE when they did not load and the table kept its own.
    BOOL SwitchTheme(int skinBack, int skinTile, BOOL applyFrameSkin);
    // The notice of a style that did not load.
    void EnableFor(int skinBack, int skinTile);
    void ApplyBitmaps();
    void PlaceUnder(HWND owner, CGameTheme* theme);

    CMainFrame* m_pOwner;
    CSkinButton* m_buttons[10];
    CMemImage m_image;
    BOOL m_bLoading;
};
