// visage.dll: the platform's portrait icons. GetIcon (index) draws a 32 x 32 portrait: a face
// on a background whose colours and features follow from the index, so that neighbouring
// indexes look different. The caller destroys the icon. Negative indexes give NULL. Each call
// is logged (platform/StandinLog.h).
#include <windows.h>

#include "platform/StandinLog.h"

namespace
{

const COLORREF kBackgrounds[] = {RGB(70, 110, 170), RGB(150, 60, 60),  RGB(60, 130, 80),
                                 RGB(130, 90, 150), RGB(180, 140, 50), RGB(60, 140, 150)};
const COLORREF kHair[] = {RGB(30, 20, 10), RGB(120, 70, 20), RGB(200, 170, 80), RGB(90, 90, 90)};

HICON DrawPortrait(int index)
{
    const int size = 32;
    HDC screen = GetDC(NULL);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP colour = CreateCompatibleBitmap(screen, size, size);
    ReleaseDC(NULL, screen);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, NULL);
    if (!dc || !colour || !mask)
    {
        if (dc)
            DeleteDC(dc);
        if (colour)
            DeleteObject(colour);
        if (mask)
            DeleteObject(mask);
        return NULL;
    }
    HGDIOBJ oldBitmap = SelectObject(dc, colour);
    RECT all = {0, 0, size, size};
    HBRUSH back = CreateSolidBrush(kBackgrounds[index % 6]);
    FillRect(dc, &all, back);
    DeleteObject(back);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    // Shoulders, hair, face, eyes and mouth.
    HBRUSH body = CreateSolidBrush(RGB(40 + (index * 37) % 180, 60, 110));
    HGDIOBJ oldBrush = SelectObject(dc, body);
    Ellipse(dc, 4, 24, 29, 44);
    HBRUSH hair = CreateSolidBrush(kHair[(index / 6) % 4]);
    SelectObject(dc, hair);
    Ellipse(dc, 8, 3, 25, 21);
    HBRUSH skin = CreateSolidBrush(RGB(240, 205, 170));
    SelectObject(dc, skin);
    Ellipse(dc, 10, 7, 23, 23);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Ellipse(dc, 12, 12, 15, 15);
    Ellipse(dc, 18, 12, 21, 15);
    int mouth = (index % 3);
    Rectangle(dc, 14, 18 + (mouth == 2), 19, 19 + mouth);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(body);
    DeleteObject(hair);
    DeleteObject(skin);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);

    // An all-black mask: the whole square is opaque.
    HDC maskDc = CreateCompatibleDC(NULL);
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    PatBlt(maskDc, 0, 0, size, size, BLACKNESS);
    SelectObject(maskDc, oldMask);
    DeleteDC(maskDc);

    ICONINFO info = {};
    info.fIcon = TRUE;
    info.hbmMask = mask;
    info.hbmColor = colour;
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

} // namespace

extern "C" HICON WINAPI GetIcon(int index)
{
    HICON icon = index < 0 ? NULL : DrawPortrait(index);
    StandinLog("visage", "GetIcon %d -> %s", index, icon ? "icon" : "none");
    return icon;
}
