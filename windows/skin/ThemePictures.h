// The theme pictures the skinned controls of this folder draw with: the scroll-bar picture
// and the game-pane pictures (the combo box uses number 5), read from the theme object of
// the frame services. NULL while there is no theme or the theme lacks the picture.
#pragma once

#include <windows.h>

HBITMAP GetThemeScrollBarPicture();
HBITMAP GetThemeGamePane(int index);
