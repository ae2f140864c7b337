// The gallery opened for one test, with helpers to post input to its second page.
#pragma once
#include "../odctrl/OdTestSupport.h"
#include "odctrl/ODCtrl.h"
#include "tools/odgallery/GalleryWnd.h"

namespace odtest
{
// Paints a window now and lets the display catch up before the screen is probed.
inline void Settle(CWnd& w)
{
    w.UpdateWindow();
    PumpFor(30);
}
inline void Settle(CWnd* w)
{
    Settle(*w);
}

struct Gallery3
{
    CGalleryWnd wnd;
    CGalleryPage3& page = wnd.m_page3;
    void Create(int skin = 0)
    {
        ODCtrlUninit();
        ASSERT_TRUE(wnd.CreateGallery(SkinFolder().c_str(), skin));
        wnd.ShowWindow(SW_SHOW);
        ::SetForegroundWindow(wnd.GetSafeHwnd());
        wnd.UpdateWindow();
        PumpFor(150);
    }
    ~Gallery3()
    {
        if (wnd.GetSafeHwnd())
            wnd.DestroyWindow();
        ODCtrlUninit();
    }
    void Move(CWnd& w, int x, int y)
    {
        PostMouse(&w, WM_MOUSEMOVE, x, y);
        PumpFor(30);
    }
    void Click(CWnd& w, int x, int y)
    {
        PostMouse(&w, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        Pump();
        PostMouse(&w, WM_LBUTTONUP, x, y);
        PumpFor(30);
    }
    int CountNotes(int id, int code) const
    {
        int n = 0;
        for (const auto& note : page.m_notes)
            if (note.id == id && note.code == code)
                ++n;
        return n;
    }
};
} // namespace odtest
