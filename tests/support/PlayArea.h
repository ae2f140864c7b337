// The table's play area as the layout sees it: the window less the background's edge panes
// (left, top, right and bottom), for the theme's last laid-out window size.
#pragma once

#include <windows.h>

#include "table/GameTheme.h"
#include "table/ImageDraw.h"

inline RECT PlayAreaOf(const CGameTheme& theme)
{
    RECT r = {BitmapSize(theme.m_hGamePane[4]).cx, BitmapSize(theme.m_hGamePane[5]).cy,
              theme.m_nWindowWidth - BitmapSize(theme.m_hGamePane[7]).cx,
              theme.m_nWindowHeight - BitmapSize(theme.m_hGamePane[6]).cy};
    return r;
}
