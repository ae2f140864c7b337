// A report list of another program as a person reads it off the screen: where its rows and
// columns lie, what each cell shows (its dark pixels), and whether a cell reads a given text,
// the text drawn here in the same font and compared pixel for pixel.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ScreenLook.h"

namespace screenlook
{

// The dark pixels of an area, cut to the box around them (empty: nothing drawn).
struct Ink
{
    int width = 0;
    int height = 0;
    std::vector<bool> dark;
    bool Empty() const { return width == 0; }
};

// The ink of a rectangle of a shot (window coordinates).
Ink InkOf(const Shot& shot, RECT area);
// The ink of a text as the list's font draws it (the system's default GUI font, dark on white).
Ink TextInk(const std::string& text);
// Whether two inks show the same text: the same box, the same pixels but for a few on the
// letters' smoothed edges.
bool SameInk(const Ink& a, const Ink& b);

// The cells of a report list (SysListView32) of any program, read from the screen: rows found
// by the ink of the first column under the header, columns by their widths (the list must
// answer LVM_GETCOLUMNWIDTH). cells[row][column]; empty when the list cannot be read.
std::vector<std::vector<Ink>> ReadListCells(HWND list, int columns);

} // namespace screenlook

namespace screenlook
{

// Whether a report list reads the rows given (each the texts of its first columns; an empty
// text an empty cell), in any order: "" when it does, else what it reads otherwise.
std::string ListReadsRows(HWND list, const std::vector<std::vector<std::string>>& rows);

} // namespace screenlook
