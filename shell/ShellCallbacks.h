// The game's one function for showing a text to the user, the socket's two call-backs that
// decide from a server text or a connection error whether the game is over, and the
// refused-launch notice.
#pragma once

#include <windows.h>

#include <string>

// Shows the text over the frame; a = 1 asks a question (OK / Cancel); returns 1 for consent.
int ShowMessage(const char* text, int a, int b, int c, int d);
int OnServerText(LPCSTR text, UINT type, int help);
int OnSocketError(UINT stringId, UINT type, int help);
// The notice for a missing or unusable launch record, closing by itself after 10 seconds.
void ShowLaunchNotice();

// What OnServerText makes of a server text.
struct ServerTextVerdict
{
    std::string shown;  // the text to show (empty: nothing)
    bool gameOver;      // the table ends: leave and close the frame
    bool silenceErrors; // later connection errors show nothing
    int state;          // the frame's state word afterwards (-1: unchanged)
    int trusteeFlag;    // last number of the box: 1 for a trustee notice
};
// awayPlayers: how many of the four players are offline or in trustee.
ServerTextVerdict JudgeServerText(const std::string& text, int awayPlayers);
