// Automatic play, for unattended runs (the run command without a display, the end-to-end
// tests). It answers the server's requests to the local player with the input a person gives:
// mouse messages posted to the frame's window (or to the button under the point), the
// pointer first moved onto the spot, then the click. A discard is a click on the tile the
// player's automatic choice picks; a claim (kongs and pongs, never chows) a click on its
// meld-choice widget; the win a click on the win button when the rules engine says the hand
// wins; the pass a right click on the table while the pass button is offered; the ready a click
// on the ready button (or on the result window's start button) before the first hand and
// after each hand's result when the local player is still not ready a few seconds later. A
// tile is clicked once it stands still where the table shows it. So the handlers the frame installed are what
// play. Only when the table offers no button for the answer (a pass or a ready the rules send
// without one) is the command's body sent through the frame's send path, with a log line.
// After each hand it writes a screenshot of the table with its result, and after the wanted
// number of hands it closes the table through the frame's close path.
//
// Switched on by the environment, only with PEXA_TEST_SEAMS=1:
//   PEXA_AUTOPLAY        number of hands to play before closing (0: play until the server ends)
//   PEXA_AUTOPLAY_SHOTS  folder for the per-hand screenshots (default: the snapshot folder)
//   PEXA_AUTOPLAY_IDLE=1 the player never answers a request (the turn clock does): only the
//                        ready, the screenshots and the close
// GUI thread only: a thread timer polls the game object and the frame four times a second
// (more often at a test pace, PEXA_TEST_PACE).
#pragma once

class CMahJongClient;
class IFrameServices;

// Reads the environment and starts the timer when automatic play is asked for.
void StartAutoPlay();
// Whether automatic play runs.
bool AutoPlayOn();
class CMahjongClientTile;

// What automatic play answers to the local player's pending request.
struct AutoPlayMove
{
    enum Kind
    {
        NONE,    // nothing to answer with
        WIN,     // the win button
        CLAIM,   // the meld-choice widget claim
        DISCARD, // the hand tile
        PASS,    // the pass (right click)
    } kind = NONE;
    int claim = -1;
    CMahjongClientTile* tile = nullptr;
};
// The answer to the pending request; mayWin false leaves a win aside.
AutoPlayMove AutoPlayChoose(CMahJongClient* game, bool mayWin = true);
// Whether the answer can be given now: a tile to discard stands where it stood a tick ago
// and a pointer at its middle hits it (not while the hand is laid out again).
bool AutoPlaySettled(CMahJongClient* game, const AutoPlayMove& move);
// Gives the answer as a person's mouse input to the frame's window; false when there was
// nothing to click (no frame window, or the widget is not on the table).
bool AutoPlayInput(IFrameServices* services, CMahJongClient* game, const AutoPlayMove& move);
