// The one gate through which the program opens a web link.
//
// Links often come from the server or from files, so they are checked before anything is
// handed to the shell: only absolute http:// or https:// addresses with a host are opened
// (a bare "www." address gets "http://" in front), every character must be one RFC 3986
// allows in an address (no blanks, quotes, "<", ">", control or non-ASCII bytes; "%" only
// before two hexadecimal digits; nothing is escaped on the caller's behalf), and the length
// is bounded. Anything else is logged and refused. An accepted link is opened with
// the shell's "open" verb and the address as the file, never through a command line.
// Tests replace the opener so that nothing is really opened.
//
// An open the shell refuses at once, or whose launcher (the program the shell started for the
// address) ends within URL_LAUNCH_WAIT_MS with a non-zero exit code, found no browser: the
// player is told so. The gate sends UrlOpenFailedMessage() to the owner window, then up its
// parents and owners; the first window that answers non-zero has told the player itself (near
// what was clicked), and with no such window the gate shows a message box with the address,
// owned by the owner's top window. A launcher that exits with 0, or that still runs after the
// wait, opened the page (a browser that keeps running, or one that handed the page to a
// running one). The launcher is watched by a timer of the calling thread, never waited for:
// call the gate from a thread that runs a message loop (the GUI thread).
#pragma once

#include <windows.h>
#include <stddef.h>

// Longest address accepted, in bytes.
const size_t URL_MAX_LENGTH = 2048;

// Checks a link and writes the address to open into buffer (with "http://" added in front
// of a bare "www." address). Returns FALSE, with an empty buffer, for a refused link.
BOOL NormalizeUrl(const char* url, char* buffer, size_t size);

// Opens the link when it passes the check; returns FALSE when it was refused or the opener
// failed. owner may be NULL; show is the show command handed to the shell.
BOOL OpenUrl(const char* url, HWND owner = NULL, int show = SW_SHOWNORMAL);

// Opens an already checked address; returns TRUE on success. FALSE is answered as a failed
// open (see above).
typedef BOOL (*UrlOpener)(HWND owner, const char* url);

// How long a launcher has to fail before its open counts as done, in milliseconds.
const DWORD URL_LAUNCH_WAIT_MS = 10000;

// Opens an already checked target (a web address, or a local page by its path) with the
// shell's "open" and watches its launcher; a failure is answered as above, with target as
// the address shown. FALSE when the shell refused at once.
BOOL ShellOpenWatched(HWND owner, const char* target, int show = SW_SHOWNORMAL);

// The registered message of a failed open: wParam 0, lParam the address (const char*, valid
// during the call). Answer non-zero when the window told the player itself.
UINT UrlOpenFailedMessage();

// The text the gate's own answer shows for a failed open of address.
void FormatUrlFailure(const char* address, char* buffer, size_t size);

// Replaces the opener; NULL restores the shell opener. Returns the previous opener (NULL
// when it was the shell's).
UrlOpener SetUrlOpener(UrlOpener opener);
