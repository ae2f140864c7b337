// Seams that only test runs switch on, through the environment of the program's process.
// They are built into the test programs and into the test build of the program
// (PEXA_test.exe) only: the shipped PEXA.exe links stand-ins that do nothing
// (shell/program/NoTestSeams.cpp), whatever its environment says.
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
//                      are kept instead of "PEXA": "PEXA" and at least one more letter, digit
//                      or '_', at most 40 in all (never the player's own key nor the
//                      platform's "Share"): test programs that run side by side in one Wine
//                      prefix each keep their own felt and tiles
// None of them is read unless PEXA_TEST_SEAMS is set to 1.
#pragma once

#include <windows.h>

#include <string>

#include "shell/GameDialogs.h"

class CMainFrame;

// ---- what the program calls (the shipped program's stand-ins do nothing) -------------------
// Reads the environment once and installs the log path, the dialog answers and automatic play.
void InstallTestSeams();
// The settings' profile name the test seams give (PEXA_TEST_PROFILE), or NULL.
const char* TestSettingsProfile();
// Whether the frame traces the server's messages and its holds ("pace:" log lines).
BOOL TestPaceTrace();
// A pause of that many milliseconds at the test pace (unchanged unless the seam is set).
int TestPaced(int milliseconds);
// The frame is shown and connected: the steps of PEXA_TEST_ACTIONS run 300 ms later, from the
// frame's timer TEST_ACTIONS_TIMER (RunTestActions), as a window message of the frame.
const UINT_PTR TEST_ACTIONS_TIMER = 900;
void StartTestActions(CMainFrame* frame);
void RunTestActions(CMainFrame* frame);

// ---- test programs only --------------------------------------------------------------------
// For tests that run the frame in their own process: the game's dialogs are answered as the
// box log's answer describes and their lines go to the sink (NULL: back to the box log).
void SetGameDialogAnswer(int answer, void (*sink)(const char* line));
// TRUE when the action is listed in PEXA_TEST_ACTIONS (and the seams are on).
BOOL TestActionRequested(const char* action);
