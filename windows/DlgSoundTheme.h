// CDlgSoundTheme: the sound settings dialog (template 132): the voice theme used for tile and
// claim voices, the listen mode and the switches for sound and animation, edited on the
// settings block it is given. With the theme's "Config.bmp" it is shaped and skinned (buttons
// 195 OK, 196 and 197 close without changes, a skinned combo box); without it the template's
// own controls serve. Modal, GUI thread.
#pragma once

#include "afxwin.h"
#include "core/image/AlphaImageButton.h"
#include "table/AppSettings.h"
#include "table/WidgetSupport.h"

class CSkinButton;
class CSkinComboBox;

const UINT SOUNDDLG_OK = 195;
const UINT SOUNDDLG_CLOSE = 196;
const UINT SOUNDDLG_CANCEL = 197;

class CDlgSoundTheme : public CDialog
{
public:
    CDlgSoundTheme(AppSettings* settings, CWnd* parent = NULL);
    ~CDlgSoundTheme() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    // The theme numbers listed, in order.
    static void ListSoundThemes(int themes[32], char names[32][32], int* count);
    BOOL IsSkinned() const { return m_bSkinned; }

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void Skin();

    AppSettings* m_pSettings;
    int m_nRadio;
    BOOL m_bAnimationOff;
    BOOL m_bSoundOff;
    CMemImage m_image;
    HBRUSH m_hHollow;
    HBRUSH m_hComboBrush;
    CSkinButton* m_pButtons[3];
    CSkinComboBox* m_pCombo;
    CBitmap* m_pComboBitmap;
    CAlphaImageButton m_alphaButton; // held by the dialog, never shown
    BOOL m_bSkinned;
};
