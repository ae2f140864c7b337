// Case-sensitive and case-insensitive search and replace in ANSI (GBK) texts.
//
// Searches match only at character starts and compare double-byte characters whole; case is
// folded for ASCII letters only. The replace functions work in place in a buffer of `size`
// bytes and make one pass from left to right, each search resuming after the text just
// inserted, so a replacement that contains the word is not replaced again (ReplaceAllNoCase
// repeats its pass). When the result would not fit in the buffer nothing is changed and they
// return FALSE.
#pragma once

#include <windows.h>
#include <stddef.h>

// First case-insensitive occurrence of word in text, or NULL; only the first 1,023 characters
// of each are looked at.
char* StrStrNoCase(const char* text, const char* word);
// The same search (upper-case comparison).
char* FindNoCase(const char* text, const char* word);

// Every case-insensitive occurrence; FALSE when replacement is NULL, word is empty or absent,
// or the result does not fit.
BOOL StrReplaceNoCase(char* buffer, size_t size, const char* word, const char* replacement);
// StrReplaceNoCase repeated until the word no longer occurs ("aabb", "ab", "" gives ""); TRUE
// when anything was replaced. A replacement that holds the word gets one pass, since repeating
// it could never end; a pass whose result would not fit ends the repeat.
BOOL ReplaceAllNoCase(char* buffer, size_t size, const char* word, const char* replacement);
// The first case-sensitive occurrence.
BOOL ReplaceFirst(char* buffer, size_t size, const char* word, const char* replacement);
// Every case-sensitive occurrence; TRUE when at least one was replaced.
BOOL ReplaceAll(char* buffer, size_t size, const char* word, const char* replacement);
// As ReplaceFirst and ReplaceAll, case-insensitive.
BOOL ReplaceFirstNoCase(char* buffer, size_t size, const char* word, const char* replacement);
BOOL ReplaceAllNoCaseUpper(char* buffer, size_t size, const char* word, const char* replacement);

// Inserts insert at byte index position of text (a buffer of size bytes). FALSE when position
// lies beyond the end or the result does not fit; an empty insert does nothing and returns TRUE.
BOOL InsertText(char* text, size_t size, int position, const char* insert);
