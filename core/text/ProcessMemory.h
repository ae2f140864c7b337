// Memory counters of the current process.
#pragma once

#include <windows.h>
#include <stddef.h>

// Reads the working set and its peak in bytes; FALSE when the counters cannot be read.
BOOL GetProcessMemory(SIZE_T* workingSet, SIZE_T* peakWorkingSet);
