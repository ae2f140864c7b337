// CODThemeWnd: the library's hidden top-level window. ChangeThemeMsg (with this process's
// key) sent to it reloads the skin from the stored path and runs every class loader again.
#pragma once
#include "afxwin.h"

class CODThemeWnd : public CWnd
{
public:
    CODThemeWnd() {}
    ~CODThemeWnd() override;
    BOOL Create();
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    DECLARE_MESSAGE_MAP()
};
