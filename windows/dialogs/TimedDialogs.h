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
    // The background and buttons of the theme; the region's corner size.
    // FALSE when the picture's memory copy cannot be made.
    BOOL Start(HBITMAP back, int corner);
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
