// theme_preview OUT.png [WIDTH HEIGHT]
//
// Loads the theme from the working folder (the program's folder holds the generated one),
// deals a table (every seat with a hand, discards, a claimed meld with its claim mark, a
// flower, a seat wind and badges, each seat with a portrait) and renders it as the program
// does: the table view's three layers, painted by the seat and tile painters of the table.
// Nothing is drawn here but the portraits, which the frame's avatar objects paint in the
// program.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <stdio.h>
#include <stdlib.h>

#include "FixtureGame.h"
#include "FixtureTheme.h"
#include "support/RecordingFrame.h"
#include "table/FrameServices.h"
#include "table/GameTheme.h"
#include "table/TableView.h"

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: theme_preview OUT.png [WIDTH HEIGHT]\n");
        return 2;
    }
    const int W = argc >= 4 ? atoi(argv[2]) : 1024, H = argc >= 4 ? atoi(argv[3]) : 743;
    if (W < 640 || H < 480 || W > 4096 || H > 4096)
    {
        fprintf(stderr, "theme_preview: size %dx%d refused\n", W, H);
        return 2;
    }
    fixture::StartGdiplusOnce();

    CRecordingFrame frame;
    CGameTheme theme;
    CTableView view;
    tabletest::FixtureGame game;
    FrameServicesScope scope(&frame);
    frame.theme = &theme;
    frame.tableView = &view;
    frame.tableGame = &game;
    if (!theme.LoadTheme(&view, W, H))
    {
        fprintf(stderr, "theme_preview: the theme does not load from this folder\n");
        return 1;
    }
    if (!game.Start(3) || !game.Dress())
    {
        fprintf(stderr, "theme_preview: the table cannot be dealt\n");
        return 1;
    }
    for (int c = 0; c < 4; ++c)
        frame.playerViews[c] = game.Seat(c)->GetView();
    game.chairRules[0] = 1; // the local player is ready: no rule pane over the table

    // Portraits: a head and shoulders on a coloured ground, one colour per chair.
    static int avatarObject;
    for (int c = 0; c < 4; ++c)
        frame.seatObjects[c] = reinterpret_cast<CHMAvatarHost*>(&avatarObject);
    frame.drawAvatarHook = [](int chair, HDC hdc, int x, int y, int w, int h)
    {
        static const COLORREF grounds[4] = {RGB(196, 120, 150), RGB(210, 170, 90),
                                            RGB(120, 130, 200), RGB(110, 180, 170)};
        Gdiplus::Graphics g(hdc);
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        COLORREF c = grounds[chair & 3];
        Gdiplus::SolidBrush ground(Gdiplus::Color(255, GetRValue(c), GetGValue(c), GetBValue(c)));
        g.FillRectangle(&ground, x, y, w, h);
        Gdiplus::SolidBrush figure(Gdiplus::Color(255, 60, 48, 44));
        const int d = (w < h ? w : h) * 5 / 10;
        g.FillEllipse(&figure, x + (w - d) / 2, y + h / 2 - d * 9 / 10, d, d);
        g.FillEllipse(&figure, x + w / 2 - d, y + h / 2 + d / 5, 2 * d, 2 * d);
        Gdiplus::Pen rim(Gdiplus::Color(255, 240, 220, 180), 2);
        g.DrawRectangle(&rim, x + 1, y + 1, w - 3, h - 3);
        return TRUE;
    };

    AnimEngineParams p = {NULL, 0xE0000000, W, H, 0, 0, W, H, &frame};
    if (!view.Create(&p))
    {
        fprintf(stderr, "theme_preview: no table surface\n");
        return 1;
    }
    view.StopAnimThread();
    view.RenderLayers(LAYER_ALL, NULL);
    const bool ok = fixture::SavePng(view.GetFrontDC(), 0, 0, W, H, argv[1]);
    printf("%s %dx%d: %s\n", argv[1], W, H, ok ? "written" : "failed");
    return ok ? 0 : 1;
}
