// CTilePickerDlg: a grid of the 34 faces from which the user clicks one.
//
// Shows the first four rows of the theme's 9 x 5 face grid (characters, bamboo, dots, then the
// winds and dragons) and posts the clicked face's code, or 255 for none, to its owner. The
// grid arithmetic is public so it can be checked without a window. The result goes to the
// owner action object as a pointer to the picked code.
#pragma once

#include "afxwin.h"
#include "table/ActionObject.h"

// The picker's grid for a face-grid image of width x height pixels.
struct TilePickerGrid
{
    int cw; // cell width
    int ch; // cell height
    RECT suits;
    RECT honours;

    static TilePickerGrid For(int imageWidth, int imageHeight);
    // The tile code under (x, y) of the dialog's client area; 255 for none.
    int CodeAt(int x, int y) const;
};

class CTilePickerDlg : public CDialog
{
public:
    CTilePickerDlg(CActionObject* owner, CWnd* parent);

    // Computes the grid, places the dialog centred on x with its top at y, sized to the first
    // four rows, and shows it with the show command.
    void Show(int showCommand, int x, int y);
    const TilePickerGrid& GetGrid() const { return m_grid; }
    int GetResult() const { return m_nResult; }

    BOOL OnInitDialog() override { return TRUE; }
    void OnCancel() override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void Finish(int code);

    CActionObject* m_pOwner;
    TilePickerGrid m_grid;
    int m_nResult;
};
