// The theme pictures the skinned controls of this folder draw with: the scroll-bar picture
// and the game-pane pictures (the combo box uses number 5). They come from the theme object
// of the frame services; a test may set its own.
#pragma once

#include <windows.h>

HBITMAP GetThemeScrollBarPicture();
HBITMAP GetThemeGamePane(int index);
// Pictures to use instead of the theme's (NULL: the theme's again). Not owned.
void SetThemeScrollBarPicture(HBITMAP picture);
void SetThemeGamePane(int index, HBITMAP picture);
