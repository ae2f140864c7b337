// The dialog skin file: "PEXA.thm" in the program's folder, sections "HMDLG" (shared by
// every skinned dialog) and "HMDLG_" + name (one dialog's own values); the pictures it names
// lie in the program's "Theme" folder. Both paths come from the platform link's game paths
// (set at start-up); before that the program's own folder is used.
//
// Two lookup orders:
//   shared, own: the shared section's value (or the default) is the default of the own
//                section, so the own section wins;
//   own, shared: the own section's text when not empty, else the shared section's, else
//                the default.
// Numbers that the skin gives outside their sane range are logged and replaced by the
// default, so a broken skin never divides by zero or asks for absurd sizes.
#pragma once

#include <windows.h>

#include <string>

#include "afx.h"

#define DLGSKIN_SHARED "HMDLG"

// Full paths of the skin file and of a picture named in it.
std::string DlgSkinFile();
std::string DlgSkinPicture(const char* name);

// The own section's text only.
CString DlgSkinOwnString(const char* section, const char* key, const char* def = "");
// own, shared.
CString DlgSkinString(const char* section, const char* key, const char* def = "");
// shared, own; a value outside lo..hi is logged and gives def.
int DlgSkinInt(const char* section, const char* key, int def, int lo, int hi);
// own only; a value outside lo..hi is logged and gives def.
int DlgSkinOwnInt(const char* section, const char* key, int def, int lo, int hi);
// shared, own.
COLORREF DlgSkinColor(const char* section, const char* key, COLORREF def);

// An icon file of the Theme folder, loaded as 64 x 64 (NULL and a log line when it cannot
// be loaded). The caller destroys it.
HICON DlgSkinIcon(const char* file, const char* who);

// A picture value "n, file" or "file": the file part (after the first comma, leading blanks
// removed). Sets *hadComma when given.
CString DlgSkinFilePart(const CString& value, BOOL* hadComma = NULL);
