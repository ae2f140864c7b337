// CPictureDialog: the look shared by the small dialogs over the table. The window is a theme
// picture cut to shape (magenta is transparent), painted from a memory copy of the picture made
// once at creation (so nothing is read from the theme after that), dragged by pressing anywhere
// on it, with picture buttons (CSkinButton) and static texts coloured by the skin scheme.
// Without the theme's picture the dialog keeps its template's plain look.
//
// Modal table dialogs report themselves to an observer once they are initialised (tests press
// their buttons through it; the program installs none).
#pragma once

#include "afxwin.h"
#include "windows/WindowDrawing.h" // SkinSchemeTextColour
#include "table/WidgetSupport.h"

class CSkinButton;

// Called at the end of initialisation of a table dialog with its window and template id.
typedef void (*TableDialogObserver)(HWND dialog, UINT templateId);
TableDialogObserver SetTableDialogObserver(TableDialogObserver observer);
// Reports a table dialog to the observer (dialogs not derived from CPictureDialog).
void NotifyTableDialogObserver(HWND dialog, UINT templateId);

class CPictureDialog : public CDialog
{
public:
    CPictureDialog(UINT templateId, CWnd* parent);
    ~CPictureDialog() override;

    BOOL IsSkinned() const { return m_bSkinned; }
    HDC GetImageDC() const { return m_image.dc; }

protected:
    // Sizes the window to the picture (at (0, 0), or where it stands with keepPlace), copies it
    // into the memory image (under the animation table's lock: the theme's shared memory
    // context is also used by the animation thread) and cuts the region. borderScan: the region
    // only loses the magenta pixels near the four corners (within 20 pixels of two edges),
    // otherwise the theme's region routine with that corner size. 1 when made; 0 without a
    // picture (nothing changed); -1 when the memory image cannot be made (logged; the old one
    // is gone).
    int MakePicture(HBITMAP picture, int corner, BOOL borderScan, BOOL keepPlace = FALSE);
    // Ends a creation that failed: a modal run returns -1, a modeless Create FALSE. For the end
    // of OnInitDialog.
    BOOL FailCreation();
    // A visible owner-drawn picture button with a 4-frame strip at (x, y).
    CSkinButton* AddButton(UINT id, HBITMAP strip, int x, int y);
    // Reports the dialog to the observer (end of OnInitDialog).
    void NotifyObserver();
    // Whether static texts take the skin scheme's colour (FALSE: white).
    BOOL m_bSchemeText;
    // Whether painting leaves the visible picture buttons alone (they draw themselves).
    BOOL m_bExcludeButtons;

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    UINT m_nTemplate;
    CMemImage m_image;
    BOOL m_bSkinned;
    CSkinButton* m_pButtons[4];
    int m_nButtons;
    // The picture as a brush: what a static control or check box erases to (made on first use).
    HBRUSH m_hBackBrush;
};
