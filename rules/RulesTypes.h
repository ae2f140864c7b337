// Basic types of the display-free model and rules engine. The Windows build takes them from
// the system headers; the model itself needs nothing else of the platform.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
typedef int BOOL;
#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif
#endif
