/*
 * Asks for the current theme on each call and hands out the theme's own bitmap handles, with NULL
 * for a pane index outside 0 to 8.
 */
#include "windows/skin/ThemePictures.h"

#include "table/FrameServices.h"
#include "table/GameTheme.h"
#include "table/WidgetSupport.h"

namespace
{

} // namespace

HBITMAP GetThemeScrollBarPicture()
{
    CGameTheme* theme = FrameTheme();
    return theme ? theme->m_hScrollbar : NULL;
}

HBITMAP GetThemeGamePane(int index)
{
    CGameTheme* theme = FrameTheme();
    if (!theme || index < 0 || index >= 9)
        return NULL;
    return theme->m_hGamePane[index];
}
