// The user's settings block, kept by the application object and read through
// GetFrameServices()->GetSettings(). The whole 304-byte block also travels to the server as
// it is, so its layout is fixed.
#pragma once

#include <windows.h>
#include <stddef.h>

struct AppSettings
{
    DWORD Watchable;        // others may watch
    DWORD EnableSound;      // sounds on
    DWORD EnableAnimate;    // animations on (off: every animation plays one frame)
    char SnapshotPath[260]; // screenshot folder
    DWORD ThemeSound;       // theme sounds and seat-effect voices
    DWORD Language;         // voice set used when ListenMode is on
    DWORD ListenMode;       // voices follow Language
    DWORD ShowItemTip;      // item tips
    DWORD ShowFlash;        // flashing
    DWORD SkinBack;         // table skin number, 0-3
    DWORD SkinTile;         // tile set number, 0-3
    DWORD ShowHelpTip;      // welcome tip at start
};

static_assert(sizeof(AppSettings) == 304, "the settings block is 304 bytes");
static_assert(offsetof(AppSettings, SnapshotPath) == 12, "settings layout");
static_assert(offsetof(AppSettings, ThemeSound) == 272, "settings layout");
static_assert(offsetof(AppSettings, SkinTile) == 296, "settings layout");
