// Writing a whole file safely: the data go to a temporary file in the target's folder, which
// is flushed and then renamed over the target. A reader never sees half a file, and the old
// file stays as it was on any failure. Every file the program rewrites is written this way.
#pragma once

#include <windows.h>

// Writes the data to a temporary file beside the target and renames it into place; the old
// file stays as it was on any failure (also when it is read-only or a folder).
BOOL WriteWholeFile(const char* path, const void* data, UINT32 length);
