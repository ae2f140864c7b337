/*
 * Answers pointer position and left-button queries from the installed source, falling back to
 * Windows for whichever function it leaves null; the source is held by pointer, not copied.
 */
#include "windows/skin/SkinInput.h"

namespace
{
const SkinInputSource* g_source = NULL;
}

BOOL SkinGetCursorPos(POINT* point)
{
    if (g_source && g_source->getCursorPos)
        return g_source->getCursorPos(point);
    return ::GetCursorPos(point);
}

BOOL SkinIsLButtonDown()
{
    if (g_source && g_source->isLButtonDown)
        return g_source->isLButtonDown();
    return (::GetKeyState(VK_LBUTTON) & 0x8000) != 0;
}

const SkinInputSource* SetSkinInputSource(const SkinInputSource* source)
{
    const SkinInputSource* previous = g_source;
    g_source = source;
    return previous;
}
