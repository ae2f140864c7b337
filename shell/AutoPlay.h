// Automatic play, for unattended runs (the run command without a display, the end-to-end
// tests). It answers the server's requests to the local player the way a player would, through
// the frame's own input path and the game object: the win claim the rules engine builds
// (CalcWin, sent with SendRequest), the claim widgets (OnClaimChoice: kongs and pongs, never
// chows), a discard of the tile the player's automatic choice picks (DiscardTile), the pass
// (SendRequest), and the ready request (SendToServer) before the first hand and after each
// hand's result when the local player is still not ready a few seconds later. The bodies are
// the frame's ready, pass and win commands' own.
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

// Reads the environment and starts the timer when automatic play is asked for.
void StartAutoPlay();
// Whether automatic play runs.
bool AutoPlayOn();
// One answer to the local player's pending request, as a tick gives it.
void AutoPlayAnswer(IFrameServices* services, CMahJongClient* game);
