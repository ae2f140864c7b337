// A folder tree stored in one buffer: a leading byte (the low byte of the compression level,
// 0xFE for a plain stream), then the record stream, plain or in the compressor's stored form.
// Records of one folder end with 0x02:
//   0x00 name NUL <records of the sub-folder> 0x02   sub-folder
//   0x01 name NUL u32 length (LE) bytes             file
#pragma once

#include <windows.h>

const BYTE kArchivePlain = 0xFE;
// Deepest folder nesting an unpack accepts.
const int kArchiveMaxDepth = 32;

// Packs the folder. With sizeOnly, reports in *size the plain stream's size plus 1 and returns
// NULL. Otherwise returns a malloc'd buffer of *size bytes; NULL for an empty path or a folder
// that cannot be read.
BYTE* PackFolder(const char* folder, UINT32* size, BOOL sizeOnly, int level);

// Writes the archive's files below folder; each file is written to a temporary file that is
// renamed into place, so existing files are replaced, never written into. Names must be single
// path components (no "\", "/", ":", no "." or "..", no device names); record lengths must lie
// within the data and nesting within kArchiveMaxDepth; a link (reparse point) already present
// at any folder or file the unpack would write through ends it too. Anything refused ends the
// unpack with 0.
BOOL UnpackFolder(const char* folder, const BYTE* data, UINT32 size);

// The attribute query the unpack uses to find links; tests replace it (NULL restores
// GetFileAttributesA). Returns the previous query.
typedef DWORD (*ArchiveAttributeQuery)(const char* path);
ArchiveAttributeQuery SetArchiveAttributeQuery(ArchiveAttributeQuery query);
