// File, folder, path-text and time-stamp utilities. Paths are ANSI (GBK) texts with "\" as
// the separator, held in buffers of MAX_PATH (260) bytes unless said otherwise; functions that
// change a path do so in place. Every separator search steps over double-byte characters
// whole. Results are 1 (success) or 0 (failure) unless said otherwise; nothing is logged.
#pragma once

#include <windows.h>

// --- module and working folder ---------------------------------------------------------------
// The folder of the program's executable, without a trailing "\".
void GetModuleDir(char* buffer);
// The folder of the given module's file, with its trailing "\"; returns 1.
BOOL GetModuleFolder(char* buffer, HMODULE module);
// Prefixes a relative path (not starting with "\" nor a drive letter and ":") with
// GetModuleDir and "\"; a result that would not fit MAX_PATH leaves the path unchanged.
void MakeAbsolutePath(char* path);
// Changes the current folder (and drive) to path; NULL means the executable's folder.
BOOL SetCurrentFolder(const char* path);

// --- existence and size -----------------------------------------------------------------------
// PathExists, FileExists and StripFileName (a path text cut in place) live with the program
// folder's reader, which cuts the program's path with StripFileName.
#include "core/text/PathTests.h"
BOOL DirectoryExists(const char* path);
UINT32 GetFileSizeByName(const char* path);

// --- path texts (in place) --------------------------------------------------------------------
// Keeps only what follows the last "\" or ":" (a bare name stays as it is).
BOOL StripPath(char* path);
// Cuts at the last "\"; 0 when the path is empty or has none.
BOOL CutLastComponent(char* path);
// The position after the last "\" (the whole path when there is none).
char* GetFileNamePart(char* path);
const char* GetFileNamePart(const char* path);
// Appends "\" to a non-empty path that does not end with one (not past MAX_PATH); returns 0.
int AddTrailingBackslash(char* path);
void RemoveTrailingBackslash(char* path);
// Inserts the local two-digit year and month ("%02d%02d") before the first "." of the file
// name, or at its end; InsertDateStamp adds the day as well.
void InsertMonthStamp(char* fileName);
void InsertDateStamp(char* fileName);

// --- creating folders and files ---------------------------------------------------------------
// Creates every missing folder along the path, the last component included.
BOOL MakeDirPath(const char* path);
BOOL MakePath(const char* path);
// Opens the file for reading and writing, creating it (and its missing folders) when needed;
// INVALID_HANDLE_VALUE on failure.
HANDLE OpenOrCreateFile(const char* path);

// --- reading and writing whole files ----------------------------------------------------------
// Reads maxLength bytes from offset (when nonzero and that many remain), else everything from
// offset to the end, into a new malloc'd buffer at position headRoom, followed by at least one
// NUL byte of tail room. NULL when the file cannot be opened, is shorter than offset or nothing
// is left to read.
BYTE* ReadFileAlloc(const char* path, UINT32* size, UINT32 headRoom, UINT32 tailRoom, UINT32 offset,
                    UINT32 maxLength);
// WriteWholeFile: a temporary file beside the target, renamed into place.
#include "core/text/WholeFile.h"
// Opens or creates the file and writes the data at its end; returns path, NULL on failure.
const char* AppendToFile(const char* path, const void* data, UINT32 length);
// HashBytes32 over the whole file.
BOOL FileChecksum(const char* path, DWORD* value);

// --- deleting, moving, searching --------------------------------------------------------------
// Deletes a file, or a folder with everything below it. Links to other folders (reparse
// points) are removed without entering them.
BOOL DeleteTree(const char* path);
// The same, skipping every sub-folder whose name starts with ".".
BOOL DeleteTreeSkipDot(const char* path);
// Moves source to source + text (append) or to source with its extension replaced by text.
BOOL MoveToNewExtension(const char* source, const char* text, BOOL append);

typedef BOOL (*SEARCHFILESPROC)(const char* folder, WIN32_FIND_DATAA* found, void* userData);
// Calls callback for each file matching pattern (NULL: every file); sub-folders first when
// recurse. A callback result of 0 stops the search, which still succeeds.
BOOL SearchFiles(const char* folder, SEARCHFILESPROC callback, const char* pattern, void* userData,
                 BOOL recurse);
// Keeps nine generations: path.9 deleted, path.8 -> path.9, ..., path -> path.1.
BOOL RotateLogFile(const char* path);

// XORs every byte with mask; a length below 1 means the text's length.
void XorBytes(void* buffer, int length, BYTE mask);
