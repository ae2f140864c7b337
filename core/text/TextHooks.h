// Four optional text hooks a game built on the program may install (a text filter, a
// translator, ...); the table client installs none. Each forwarder calls its hook and returns
// what it returns, or 0 while the hook is unset.
#pragma once

#include <windows.h>

// A hook turns text into out (size bytes) and returns what its caller should know (0: nothing
// done).
typedef int (*HMTextHookFn)(const char* text, char* out, int size);

// Installs hook 1-4 (NULL removes it); returns the previous one, NULL for another number.
HMTextHookFn SetTextHook(int which, HMTextHookFn hook);

int ForwardTextHook1(const char* text, char* out, int size);
int ForwardTextHook2(const char* text, char* out, int size);
int ForwardTextHook3(const char* text, char* out, int size);
int ForwardTextHook4(const char* text, char* out, int size);
