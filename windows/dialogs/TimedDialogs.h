// CDlgTimedPrompt (leave a running game? template 114) and CDlgTimedNotice (no launch record,
// template 150): skinned dialogs that count seconds down in item 131 once a second and end
// with IDCANCEL when the count has run out. The prompt's 198 is OK, 199 and 200 cancel; the
// notice's 200 cancels. Modal, GUI thread.
#pragma once

#include "windows/dialogs/PictureDialog.h"

const UINT TIMED_OK = 198;
const UINT TIMED_CANCEL = 199;
const UINT TIMED_CLOSE = 200;

class CDlgTimedBase : public CPictureDialog
{
public:
    int GetRemaining() const { return m_nRemaining; }
    // One tick of the countdown (timer 1 calls it every second).
    void Tick();

protected:
    CDlgTimedBase(UINT templateId, int seconds, CWnd* parent);
    // Cuts the region from the theme's background (with the corner size), sizes the window to
    // it and makes the memory copy's bitmap: 1 when done, 0 without a picture (the template's
    // plain look stays), -1 when the memory copy cannot be made.
    int Shape(HBITMAP back, int corner);
    // Copies the background into the memory copy under the animation table's lock.
    void CopyBackground(HBITMAP back);
    // Invalidates, centres and starts the one-second timer.
    void Finish();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

    int m_nRemaining;
};

class CDlgTimedPrompt : public CDlgTimedBase
{
public:
    explicit CDlgTimedPrompt(int seconds, CWnd* parent = NULL);
    BOOL OnInitDialog() override;
};

class CDlgTimedNotice : public CDlgTimedBase
{
public:
    explicit CDlgTimedNotice(int seconds, CWnd* parent = NULL);
    BOOL OnInitDialog() override;
};
