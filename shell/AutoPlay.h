// Automatic play, for unattended runs (the run command without a display, the end-to-end
// tests). It answers the server's requests to the local player the way a player would, through
// the frame's own input path: the win command (171), the claim widgets (OnClaimChoice: kongs
// and pongs, never chows), a discard of the tile the player's automatic choice picks
// (DiscardTile), the pass command (170), and the ready command (169) when the ready button
// still waits after a hand (the first hand's ready is the rule's, which asks for it at once).
// After each hand it writes a screenshot of the table with its result, and after the wanted
// number of hands it closes the table through the frame's close path.
//
// Switched on by the environment, only with PEXA_TEST_SEAMS=1:
//   PEXA_AUTOPLAY        number of hands to play before closing (0: play until the server ends)
//   PEXA_AUTOPLAY_SHOTS  folder for the per-hand screenshots (default: the snapshot folder)
// GUI thread only: a thread timer polls the game object and the frame four times a second.
#pragma once

class CMahJongClient;
class IFrameServices;
struct HWND__; // HWND

// Reads the environment and starts the timer when automatic play is asked for.
void StartAutoPlay();
// Whether automatic play runs.
bool AutoPlayOn();
// One answer to the local player's pending request, as a tick gives it (the win and pass
// commands are posted to frameWindow; claims and discards go through the services).
void AutoPlayAnswer(IFrameServices* services, CMahJongClient* game, HWND__* frameWindow);
