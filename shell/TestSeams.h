// Seams that only test runs switch on, through the environment of the program's process:
//   PEXA_TEST_LOG      the log file's path (instead of the data folder's PEXA.log)
//   PEXA_TEST_BOXLOG   every message box is appended to this file as one line
//                      "box: <text>" and answered at once with PEXA_TEST_BOXANSWER (default 1);
//                      the game's own modal dialogs (message dialog, timed prompt and notice)
//                      run for real, are logged as "dialog: <kind>: <text>" once they show
//                      and then press their OK button (answer 1) or their cancel button (any
//                      other answer; answer 0 leaves a dialog with a cancel button open, as a
//                      player who does not answer the question; answer -1 leaves every
//                      game dialog open, logged, for the test to answer on the screen, and
//                      answers plain message boxes with OK); a dialog opened inside
//                      another's loop is answered first
//   PEXA_TEST_ACTIONS  comma-separated steps the frame runs once it is shown and connected:
//                      "shot" (the screenshot command), "close" (the user's close request),
//                      "crash" (an access violation on the GUI thread)
//   PEXA_AUTOPLAY      automatic play for that many hands (shell/AutoPlay.h)
//   PEXA_TEST_PACE     percent (1-100) of the usual pauses between the server's messages
//                      while animations play, and of automatic play's waits: long games in
//                      tests go faster; the animations themselves keep their speed
//   PEXA_TEST_TRACE=1  the log gets a "pace:" line for every server message the frame handles
//                      and for every hold of the server's messages and its end, for the
//                      pace benchmark (tools/bench_pace), which reads the times off them
//   PEXA_TEST_PROFILE  the name under the game's registry key where the player's settings
//                      are kept instead of "PEXA" (letters, digits and '_', at most 40): test
//                      programs that run side by side in one Wine prefix each keep their own
//                      felt and tiles
// None of them is read unless PEXA_TEST_SEAMS is set to 1.
#pragma once

#include <windows.h>

#include <string>

// Reads the environment once and installs the log path and the message-box hook.
void InstallTestSeams();
class CDialog;
// Runs one of the game's modal dialogs (DoModal) and returns its result. With the box log of
// the test seams on, the shown dialog is logged and presses okId (answer IDOK) or cancelId
// (any other answer but 0, which leaves it open unanswered); a dialog without a cancel button
// (cancelId 0) always presses okId. A negative answer presses nothing. The text is what the log line shows; empty: the text of
// the dialog's item 1040.
int RunGameDialog(CDialog* dialog, const char* kind, const char* text, UINT okId, UINT cancelId);
// The game dialogs run by RunGameDialog whose loops have not returned yet.
int OpenGameDialogs();
// Ends every game dialog still running that asks a question (one with a cancel button) with
// that result: the table it asks about has ended. Notices stay for the player to read. Each
// returns from its loop as the calls above it unwind.
void EndGameQuestions(int result);
// For tests that run the frame in their own process: the game's dialogs are answered as
// above with that answer and their lines go to the sink (NULL: back to the box log).
void SetGameDialogAnswer(int answer, void (*sink)(const char* line));
// The settings' profile name the test seams give (PEXA_TEST_PROFILE), or NULL.
const char* TestSettingsProfile();
// TRUE when the action is listed in PEXA_TEST_ACTIONS (and the seams are on).
BOOL TestActionRequested(const char* action);
// Whether the frame traces the server's messages and its holds ("pace:" log lines).
BOOL TestPaceTrace();
// A pause of that many milliseconds at the test pace (unchanged unless the seam is set).
int TestPaced(int milliseconds);
