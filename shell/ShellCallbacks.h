// The game's one function for showing a text to the user, the socket's two call-backs that
// decide from a server text or a connection error whether the game is over, and the
// refused-launch notice.
#pragma once

#include <windows.h>

#include <string>

namespace Gdiplus
{
class Bitmap;
}

// Shows the text in the game's message dialog over the frame; a = 1 asks a question (OK /
// Cancel); b, c are a server text's type and help value, d = 1 marks a trustee notice (whose
// OK ends or starts trustee play). A text with "麻将豆失败" after its first character is shown
// without a parent as a failed bean payment (b = c = d = 100: its OK leaves the table).
// Returns the dialog's result: 1 OK, 2 cancel.
int ShowMessage(const char* text, int a, int b, int c, int d);
int OnServerText(LPCSTR text, UINT type, int help);
int OnSocketError(UINT stringId, UINT type, int help);
// The error-box flag: cleared once a call-back has ended the game, after which connection
// errors show nothing; OK on the trustee notice sets it again.
void SetErrorBoxes(BOOL on);
BOOL ErrorBoxesOn();
// A bitmap's width and height (0, 0 when it is none).
SIZE GetBitmapExtent(HBITMAP bitmap);
// Loads a picture resource of the current resource module (type "PNG" for the loading
// window's pictures) with GDI+: found, copied into movable global memory, read through a
// stream on it. FALSE, and *image NULL, when the resource is missing or does not decode.
BOOL LoadPngResource(UINT id, LPCSTR type, Gdiplus::Bitmap** image);
// Splits a writable text in place at its commas into at most n items: blanks before an item
// are skipped, blanks at its end are cut (never its first character); each entry of items
// points into the text. Returns the number of items (0 for a NULL text or array, or n < 1).
int SplitCommaList(char* text, char** items, int n);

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
