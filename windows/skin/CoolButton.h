// CCoolButton: the picture button of the skinned dialogs (message box, wait dialog, exchange
// dialog). It takes over an owner-drawn button item of the dialog, takes its picture strip
// from the dialog skin file and draws normal, hover, pressed and disabled from it: as a
// plain rectangle, as a shape masked by a fifth frame ("n, file" in the skin), or with a
// colour key over its parent's pixels. It tracks the pointer itself (capturing the mouse
// while it is over the button) and posts its command when the left button is released
// over it. GUI thread only.
#pragma once

#include "afxwin.h"
#include "core/image/HMBitmap.h"

class CCoolButton : public CButton
{
    DECLARE_DYNAMIC(CCoolButton)
public:
    CCoolButton();
    ~CCoolButton() override;

    // The strip comes from key of section (then "HMDLG", then "dlgbutton.bmp") of the dialog
    // skin file; with subclass the dialog item id of parent is taken over first.
    BOOL SetSkin(CWnd* parent, UINT id, LPCSTR section, LPCSTR key, UINT hoverSound,
                 UINT pressSound, BOOL subclass);
    // From a file: a plain four-frame strip; with colourKey the strip's top-left pixel is the
    // key colour and the parent's pixels show through it.
    BOOL SetSkinFile(CWnd* parent, UINT id, LPCSTR path, BOOL colourKey, BOOL subclass);
    // From a bitmap resource of the resource module (shaped: five frames, the fifth the
    // mask), or of a given module (four frames); the sizing rules of SetSkin.
    BOOL SetSkinResource(CWnd* parent, UINT id, LPCSTR name, BOOL shaped, UINT hoverSound,
                         UINT pressSound, BOOL subclass);
    BOOL SetSkinModule(CWnd* parent, UINT id, HMODULE module, LPCSTR name, UINT hoverSound,
                       UINT pressSound, BOOL subclass);
    // The alternate strip: from a file, a bitmap resource of the resource module, or a copy
    // of a bitmap (the caller keeps its own).
    BOOL SetAlternate(LPCSTR path);
    BOOL SetAlternateResource(LPCSTR name);
    BOOL SetAlternate(HBITMAP bitmap);
    void SetUseAlternate(BOOL use);
    void StartFlash(UINT timerId);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    int GetLastState() const { return m_nLastState; }
    int GetFrameWidth() const;
    BOOL IsShaped() const { return m_bShaped; }

protected:
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnTimer(UINT_PTR nIDEvent);

    BOOL TakeStrip(CWnd* parent, UINT id, BOOL subclass);
    // SetSkinResource and SetSkinModule after their strip is loaded (or not).
    BOOL TakeLoadedStrip(CWnd* parent, UINT id, BOOL loaded, BOOL shaped, UINT hoverSound,
                         UINT pressSound);
    BOOL IsPointerOver();
    int CurrentState();
    void HandlePointer();
    void DrawFrame(HDC dc, int state);
    CHMBitmap& Strip() { return (m_bUseAlt && m_alt.GetSafeHandle()) ? m_alt : m_strip; }

    UINT m_nCommand;
    CHMBitmap m_strip;
    CHMBitmap m_alt;
    BOOL m_bUseAlt;
    int m_nLastState;
    UINT m_nHoverSound;
    UINT m_nPressSound;
    BOOL m_bSending;
    BOOL m_bColourKey;
    COLORREF m_crKey;
    BOOL m_bShaped;
    UINT_PTR m_nFlashTimer;
    int m_nFlashPhase;

    DECLARE_MESSAGE_MAP()
};
