// Character scanning primitives for parsing ini-style texts and paths.
//
// Every scan steps over double-byte characters whole, so a trail byte that equals an ASCII
// character ('\\', '[', ']', '=', '|', ...) is never taken for that character. A set may hold
// double-byte characters too; they match the same double-byte character in the text.
#pragma once

#include <windows.h>

// Skips leading characters equal to c.
char* SkipChar(char* text, char c);
const char* SkipChar(const char* text, char c);
// Removes trailing characters equal to c; returns text.
char* TrimRightChar(char* text, char c);
// TRUE when c occurs in the set (as a single-byte character); FALSE for an absent or empty set.
BOOL CharInSet(const char* set, char c);
// Skips leading characters that occur in set.
char* SkipSet(char* text, const char* set);
const char* SkipSet(const char* text, const char* set);
// Removes trailing characters that occur in set; returns text.
char* TrimRightSet(char* text, const char* set);
// With open (nonzero): the position after its first occurrence (NULL when it is missing or
// the last character); else the text itself. With close (nonzero): the text from there is
// cut at the first close, or left to its end.
char* TextBetween(char* text, char open, char close);
// As TextBetween, but close must be present (NULL otherwise; nothing is cut then).
char* TextInBrackets(char* text, char open, char close);
// Replaces the first c with NUL; returns text.
char* CutAtChar(char* text, char c);
// The position after the first c, or the end.
char* SkipPastChar(char* text, char c);
const char* SkipPastChar(const char* text, char c);
