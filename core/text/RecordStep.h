// Stepping through records of raw values (unaligned positions allowed).
#pragma once

#include <windows.h>
#include <stddef.h>

void* WriteU32Advance(void* position, DWORD value);
const void* ReadU32Advance(const void* position, DWORD* value);
// Copies the source text with its NUL; returns the position after the source's NUL.
const char* CopyTextAdvance(const char* source, char* destination);
void* CopyBytesAdvance(void* destination, const void* source, size_t n);
