// The game's own modal dialogs (the message dialog, the timed prompt and notice) while their
// loops run: the table asks how many are open before it closes, and ends the questions a
// closed table no longer asks. GUI thread only.
#pragma once

#include <windows.h>

class CDialog;

// Runs one of the game's modal dialogs (DoModal) and returns its result. The kind and text
// name it for a watcher (SetGameDialogWatcher); okId and cancelId are its two buttons (cancelId
// 0: it has none, it asks nothing).
int RunGameDialog(CDialog* dialog, const char* kind, const char* text, UINT okId, UINT cancelId);
// The game dialogs run by RunGameDialog whose loops have not returned yet.
int OpenGameDialogs();
// The innermost of them (the one in front), or NULL.
CDialog* InnermostGameDialog();
// Ends every game dialog still running that asks a question (one with a cancel button) with
// that result: the table it asks about has ended. Notices stay for the player to read. Each
// returns from its loop as the calls above it unwind.
void EndGameQuestions(int result);

// Told as each game dialog's loop begins (begin TRUE, before DoModal) and after it has
// returned (begin FALSE). Only test builds install one.
typedef void (*GameDialogWatcher)(CDialog* dialog, const char* kind, const char* text, UINT okId,
                                  UINT cancelId, BOOL begin);
void SetGameDialogWatcher(GameDialogWatcher watcher);
