// The program's own folder, and the one way every DLL that ships beside the program is loaded.
//
// DLLs are loaded by full path only, never through the search order. Both calls fail closed:
// when the program's path cannot be read whole (it is MAX_PATH characters or longer and the
// system truncates it), there is no folder and nothing is loaded, so that a DLL can never be
// taken from the root of the current drive or from the working folder instead.
#pragma once

#include <windows.h>

#include <string>

// The folder of the running program, without a trailing "\"; "" when it cannot be read whole.
std::string GetProgramFolder();

// Loads fileName (a bare file name) from folder, or from the program's folder when folder is
// NULL or empty. folder must be absolute ("X:\..." or "\\server\..."). NULL when the name or
// the folder is unusable, the full path does not fit MAX_PATH, or the load fails.
HMODULE LoadProgramDll(LPCSTR fileName, LPCSTR folder = NULL);

// The full path LoadProgramDll would load; "" when it would refuse.
std::string ProgramDllPath(LPCSTR fileName, LPCSTR folder = NULL);
