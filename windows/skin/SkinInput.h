// Where the skinned controls read the pointer: its screen position and whether the left
// button is down. The system's by default; a test installs its own source so that hover and
// press looks can be shown without moving the real pointer of a shared display.
#pragma once

#include <windows.h>

struct SkinInputSource
{
    BOOL (*getCursorPos)(POINT* point);
    BOOL (*isLButtonDown)();
};

BOOL SkinGetCursorPos(POINT* point);
BOOL SkinIsLButtonDown();
// NULL restores the system's; returns the previous source (NULL for the system's).
const SkinInputSource* SetSkinInputSource(const SkinInputSource* source);
