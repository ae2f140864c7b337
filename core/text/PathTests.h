// The existence tests and the file-name cut of the file library (HMFileUtil.h), kept beside the
// program-folder reader that cuts the program's path with them. Paths are ANSI (GBK) texts
// with "\" as the separator; the cut steps over double-byte characters whole.
#pragma once

#include <windows.h>

// The path names an existing file or folder (its attributes can be read); 0 for none.
BOOL PathExists(const char* path);
// The file can be opened for reading.
BOOL FileExists(const char* path);
// Cuts the path at its last "\" or ":" (the separator goes), leaving the folder. A path without
// either is left unchanged and gives 0.
BOOL StripFileName(char* path);
