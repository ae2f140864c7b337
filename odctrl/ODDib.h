// CODDib: the tooltip's palette bitmap, the core's packed device-independent bitmap (header,
// palette, pixel rows in one buffer, drawn through a DIB section made on first use) with the
// names the tooltip uses. The tooltip computes its textured backgrounds
// into an 8-bit one.
#pragma once
#include <windows.h>

#include "core/image/Dib.h"

class CODDib : public CDib
{
public:
    int GetPaletteEntries() const { return static_cast<int>(GetNumColors()); }
    int GetTotalSize() const { return static_cast<int>(GetSize()); }
    BOOL Clone(const CODDib& source) { return CDib::Clone(source) != NULL; }
    BOOL WriteBMP(const char* fileName) const { return Save(fileName); }
};
