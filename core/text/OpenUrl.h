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
#pragma once

#include <windows.h>
#include <stddef.h>

// Longest address accepted, in bytes.
const size_t URL_MAX_LENGTH = 2048;

// Checks a link and writes the address to open into buffer (with "http://" added in front
// of a bare "www." address). Returns FALSE, with an empty buffer, for a refused link.
BOOL NormalizeUrl(const char* url, char* buffer, size_t size);

// Opens the link when it passes the check; returns FALSE when it was refused or the opener
// failed. owner may be NULL.
BOOL OpenUrl(const char* url, HWND owner = NULL);

// Opens an already checked address; returns TRUE on success.
typedef BOOL (*UrlOpener)(HWND owner, const char* url);

// Replaces the opener; NULL restores the shell opener. Returns the previous opener (NULL
// when it was the shell's).
UrlOpener SetUrlOpener(UrlOpener opener);
