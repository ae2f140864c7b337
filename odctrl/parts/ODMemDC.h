// CODMemDC: the controls' off-screen paint buffer, made on a paint DC. Drawing goes to a
// compatible bitmap of the DC's clip box, whose window origin is the clip box's top-left, so
// callers draw in the DC's own coordinates; the destructor copies the clip box back (SRCCOPY)
// and restores the old bitmap. On a printing DC the DC itself is drawn on.
#pragma once
#include "odctrl/parts/ODDrawBuffer.h"

class CODMemDC : public CODDrawBuffer
{
public:
    explicit CODMemDC(CDC* target) : CODDrawBuffer(target) {}
};
