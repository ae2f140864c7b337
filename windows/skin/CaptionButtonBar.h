// CCaptionButtonBar: the caption buttons of a skinned dialog (close, maximise/restore), up to
// 15 picture buttons in a row. The dialog forwards its non-client mouse messages and its
// painting; a click posts the button's command to the dialog as WM_COMMAND.
//
// A button picture is a strip of four equal frames: normal, hover, pressed, and one for any
// other state. Coordinates are the owner's client coordinates (a skinned dialog has no
// non-client area, so they are also its window coordinates).
#pragma once

#include "afxwin.h"
#include "core/image/HMBitmap.h"

class CCaptionButtonBar : public CObject
{
public:
    enum
    {
        MAX_BUTTONS = 15,
        NO_HIT = -2
    };

    CCaptionButtonBar();
    ~CCaptionButtonBar() override;

    BOOL Attach(CWnd* owner);
    // Reads the picture name under key from section (then "HMDLG") of the dialog skin file
    // and loads it from the Theme folder. FALSE when the bar is full or there is no picture.
    BOOL AddButton(UINT commandId, LPCSTR section, LPCSTR key, CWnd* owner, int, int, int hitCode);
    BOOL SetAltImage(LPCSTR path, int index);
    BOOL SetAltImage(HBITMAP bitmap, int index);
    BOOL UseAltImage(BOOL use, int index);
    void SetVisible(int showCommand, int index);
    void GetRect(RECT* out) const;
    void MoveTo(int x, int y);
    int HitTest(int x, int y) const;
    BOOL OnLButtonDown(UINT hitCode, int x, int y);
    BOOL OnLButtonUp(UINT hitCode, int x, int y);
    BOOL OnMouseMove(UINT hitCode, int x, int y);
    int GetState(int index) const;
    BOOL SetState(int state, int index);
    void BeginPaint(CDC* dc);
    void Paint(CDC* dc);

    int GetCount() const { return m_nCount; }
    BOOL IsVisible(int index) const
    {
        return index >= 0 && index < m_nCount && m_buttons[index].visible;
    }
    BOOL GetButtonRect(int index, RECT* out) const;

private:
    struct CaptionButton
    {
        UINT commandId = 0;
        CHMBitmap image;
        BOOL useAlt = FALSE;
        CHMBitmap alt;
        RECT rect = {0, 0, 0, 0};
        int visible = 0;
        int state = 0;
        int hitCode = NO_HIT;
    };

    int FindAt(int x, int y) const;
    void InvalidateButton(const CaptionButton& b);

    int m_nGap;
    CWnd* m_pOwner;
    BOOL m_bPressed;
    int m_nCount;
    CaptionButton m_buttons[MAX_BUTTONS];
    int m_nSavedDC;
};
