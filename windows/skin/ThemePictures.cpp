#include "windows/skin/ThemePictures.h"

namespace
{
HBITMAP g_scrollBar = NULL;
HBITMAP g_panes[9] = {};
} // namespace

HBITMAP GetThemeScrollBarPicture()
{
    return g_scrollBar;
}

HBITMAP GetThemeGamePane(int index)
{
    if (index < 0 || index >= 9)
        return NULL;
    return g_panes[index];
}

void SetThemeScrollBarPicture(HBITMAP picture)
{
    g_scrollBar = picture;
}

void SetThemeGamePane(int index, HBITMAP picture)
{
    if (index >= 0 && index < 9)
        g_panes[index] = picture;
}
