// CAvatarWnd: the avatar menu the frame shows next to a player's avatar: three skinned
// buttons, kick (192), sit down (193) and watch (194), each handing the player's chair to the
// frame. A right click hides it. Shaped by the theme's menu picture. GUI thread only.
#pragma once

#include "afxwin.h"
#include "table/WidgetSupport.h"

class CMainFrame;
class CSkinButton;

const UINT AVATAR_KICK = 192;
const UINT AVATAR_SIT = 193;
const UINT AVATAR_WATCH = 194;

class CAvatarWnd : public CWnd
{
public:
    explicit CAvatarWnd(CMainFrame* owner = NULL);
    ~CAvatarWnd() override;

    void ShowFor(int chair);
    void SetSkin();
    int GetChair() const { return m_nChair; }
    CSkinButton* GetButton(int i) { return (i >= 0 && i < 3) ? m_buttons[i] : NULL; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void RefreshBackground();

    CSkinButton* m_buttons[3];
    CMainFrame* m_pOwner;
    int m_nChair;
    CMemImage m_image;
};
