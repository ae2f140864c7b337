// Two reversible scrambles of the program's own, offered to the games built on it (the table
// client keeps no text or record scrambled):
//   - a text scramble: each printable character is replaced through one of three substitution
//     alphabets, the alphabet chosen for each character by a random generator whose seed leads
//     the scrambled text;
//   - a 16-byte record scramble: a fixed byte permutation, each byte XORed with the one before
//     it, and the record shifted by one behind a leading blank that marks it scrambled.
// The alphabets and the permutation are settings whose defaults are the built-in values, so
// that what was scrambled with them still unscrambles.
#pragma once

#include <windows.h>

class CHMRandom;

// Printable characters (blank to '~') are scrambled; everything else, double-byte characters
// whole, passes unchanged.
const int kScrambleAlphabetSize = 0x7F - 0x20;

// Scrambles text into out (size bytes): four hex digits of a seed drawn from rng, then the
// text. FALSE (out empty) when it does not fit.
BOOL ScrambleText(const char* text, char* out, int size, CHMRandom& rng);
// The text back from a scrambled one; FALSE (out empty) for a text without its seed or when
// it does not fit.
BOOL UnscrambleText(const char* scrambled, char* out, int size);
// Replaces the three alphabets, each a permutation of the printable characters; NULL for all
// three restores the built-in ones. FALSE (nothing changed) when one is no such permutation.
BOOL SetScrambleAlphabets(const char* first, const char* second, const char* third);

// A record of 16 bytes in record[0..15] becomes 17 bytes: a blank, then the scrambled bytes.
void ScrambleRecord16(BYTE record[17]);
// Back to the 16 bytes in record[0..15]; FALSE (nothing changed) without the leading blank.
BOOL UnscrambleRecord16(BYTE record[17]);
// Replaces the byte permutation (record byte i goes to place permutation[i]); NULL restores
// the built-in one. FALSE (nothing changed) when it is no permutation of 0-15.
BOOL SetRecordPermutation(const BYTE permutation[16]);
