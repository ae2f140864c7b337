#include "windows/skin/ThemePictures.h"

#include "table/FrameServices.h"
#include "table/GameTheme.h"

namespace
{

CGameTheme* Theme()
{
    IFrameServices* services = GetFrameServices();
    return services ? services->GetTheme() : NULL;
}

} // namespace

HBITMAP GetThemeScrollBarPicture()
{
    CGameTheme* theme = Theme();
    return theme ? theme->m_hScrollbar : NULL;
}

HBITMAP GetThemeGamePane(int index)
{
    CGameTheme* theme = Theme();
    if (!theme || index < 0 || index >= 9)
        return NULL;
    return theme->m_hGamePane[index];
}
