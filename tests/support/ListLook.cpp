/*
 * Checks a report list from a picture of its window, without asking the list for its texts. InkOf
 * cuts an area down to the box of its dark pixels, so where a text sits in its cell does not
 * matter, and TextInk does the same for a text drawn into an off-screen bitmap. ReadListCells
 * works out rows and columns and gives one Ink per cell; ListReadsRows then pairs cells with
 * wanted texts through SameInk. This works only while the list draws dark on light in the same
 * font as TextInk.
 */
#include "ListLook.h"

#include <commctrl.h>

#include <algorithm>

namespace screenlook
{

namespace
{
bool Dark(COLORREF c)
{
    // The weights 3, 6 and 1 add up to 10, so comparing with 10 * 128 needs no division. Pure red
    // gives 765 and is dark; pure green gives 1530 and is not.
    return GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c) < 10 * 128;
}
} // namespace

Ink InkOf(const Shot& shot, RECT area)
{
    Ink ink;
    // Clipping keeps At() inside the shot; an area wholly outside leaves the loops nothing to
    // visit.
    area.left = std::max<LONG>(area.left, 0);
    area.top = std::max<LONG>(area.top, 0);
    area.right = std::min<LONG>(area.right, shot.width);
    area.bottom = std::min<LONG>(area.bottom, shot.height);
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (Dark(shot.At(x, y)))
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return ink;
    // Both ends are dark pixels themselves, hence the + 1: ink from x 5 to 9 is 5 wide.
    ink.width = right - left + 1;
    ink.height = bottom - top + 1;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            ink.dark.push_back(Dark(shot.At(x, y)));
    return ink;
}

Ink TextInk(const std::string& text)
{
    // The text starts at x 4, so ink beyond 396 pixels is cut off at the bitmap's edge.
    const int w = 400, h = 40;
    HDC screen = ::GetDC(NULL);
    HDC mem = ::CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    // A negative height stores the top row first, so the pixels can be copied in reading order.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = NULL;
    HBITMAP dib = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    Shot shot;
    if (dib && bits)
    {
        HGDIOBJ oldBitmap = ::SelectObject(mem, dib);
        HGDIOBJ oldFont = ::SelectObject(mem, ::GetStockObject(DEFAULT_GUI_FONT));
        RECT all = {0, 0, w, h};
        ::FillRect(mem, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
        ::SetTextColor(mem, RGB(0, 0, 0));
        ::SetBkMode(mem, TRANSPARENT);
        ::TextOutA(mem, 4, 4, text.c_str(), (int)text.size());
        ::GdiFlush();
        ::SelectObject(mem, oldFont);
        ::SelectObject(mem, oldBitmap);
        // GDI may batch its drawing, so the flush above has to come before the bits are read
        // directly.
        const DWORD* p = static_cast<const DWORD*>(bits);
        shot.width = w;
        shot.height = h;
        shot.pixels.resize((size_t)w * h);
        // A DIB pixel is 0x00RRGGBB and a COLORREF 0x00BBGGRR, so red and blue trade places.
        for (size_t i = 0; i < shot.pixels.size(); ++i)
            shot.pixels[i] = RGB((p[i] >> 16) & 0xFF, (p[i] >> 8) & 0xFF, p[i] & 0xFF);
    }
    if (dib)
        ::DeleteObject(dib);
    ::DeleteDC(mem);
    ::ReleaseDC(NULL, screen);
    RECT all = {0, 0, w, h};
    return shot.Empty() ? Ink() : InkOf(shot, all);
}

bool SameInk(const Ink& a, const Ink& b)
{
    // Two empty inks do not count as the same, which is why ListReadsRows tests empty texts with
    // Empty() instead.
    if (a.Empty() || b.Empty() || a.width != b.width || a.height != b.height)
        return false;
    size_t differ = 0, dark = 0;
    for (size_t i = 0; i < a.dark.size(); ++i)
    {
        differ += a.dark[i] != b.dark[i];
        dark += a.dark[i];
    }
    // Up to a tenth of a's dark pixels may differ: with 60 dark, 6 differences pass and 7 fail.
    // Only a's pixels are counted, so swapping the arguments can change a close result.
    return differ * 10 <= dark;
}

// columns must be at least 1, as the search for rows reads edges[1].
std::vector<std::vector<Ink>> ReadListCells(HWND list, int columns)
{
    std::vector<std::vector<Ink>> cells;
    const Shot shot = ReadShot(list);
    if (shot.Empty())
        return cells;
    // The client area within the window (its border), and the header's bottom in it.
    RECT window, header = {0, 0, 0, 0};
    ::GetWindowRect(list, &window);
    POINT client = {0, 0};
    ::ClientToScreen(list, &client);
    // The shot starts at the window's corner, so client positions are shifted by the border:
    // client x 102 in a window at 100 gives 2.
    const int x0 = client.x - window.left;
    int top = client.y - window.top;
    HWND head = ::FindWindowExA(list, NULL, "SysHeader32", NULL);
    if (head && ::IsWindowVisible(head))
    {
        ::GetWindowRect(head, &header);
        top = header.bottom - window.top;
    }
    // Running sums of the widths: a start of 2 with widths 100 and 60 gives 2, 102, 162. The list
    // must not be scrolled sideways.
    std::vector<int> edges = {x0};
    for (int c = 0; c < columns; ++c)
        edges.push_back(edges.back() + (int)::SendMessageA(list, LVM_GETCOLUMNWIDTH, c, 0));
    // Rows: the bands of the first column's ink, the text a little inside the column.
    std::vector<std::pair<int, int>> bands;
    for (int y = top; y < shot.height; ++y)
    {
        bool dark = false;
        for (int x = edges[0] + 2; x < edges[1] - 2 && x < shot.width && !dark; ++x)
            dark = Dark(shot.At(x, y));
        if (dark && (bands.empty() || bands.back().second != y - 1))
            bands.push_back({y, y});
        else if (dark)
            bands.back().second = y;
    }
    if (bands.empty())
        return cells;
    // A row's height: the step between the first and the last band's centres (rows are even).
    const int centreFirst = (bands.front().first + bands.front().second) / 2;
    const int centreLast = (bands.back().first + bands.back().second) / 2;
    // Three bands with centres from 24 to 58 give 34 / 2 = 17. A single row has no step to
    // measure, so 16 is used.
    const int pitch =
        bands.size() > 1 ? (centreLast - centreFirst) / (int)(bands.size() - 1) : 16;
    for (const auto& band : bands)
    {
        const int centre = (band.first + band.second) / 2;
        std::vector<Ink> row;
        for (int c = 0; c < columns; ++c)
        {
            // The cell is one pitch high around the band's centre, so taller letters in other
            // columns fit: centre 24 and pitch 17 give 16 to 33.
            RECT cell = {edges[c] + 1, centre - pitch / 2, edges[c + 1] - 1,
                         centre - pitch / 2 + pitch};
            row.push_back(InkOf(shot, cell));
        }
        cells.push_back(row);
    }
    return cells;
}

} // namespace screenlook

namespace screenlook
{

std::string ListReadsRows(HWND list, const std::vector<std::vector<std::string>>& rows)
{
    if (rows.empty())
        return "no rows asked for";
    // The first row sets how many columns are read; texts beyond that in later rows are not
    // checked. Each row needs at least one text.
    const int columns = (int)rows[0].size();
    const std::vector<std::vector<Ink>> cells = ReadListCells(list, columns);
    if (cells.size() != rows.size())
    {
        // What was read, for the one who looks into it: the list's place, its columns and
        // the picture.
        RECT r;
        ::GetWindowRect(list, &r);
        std::string widths;
        for (int c = 0; c < columns; ++c)
            widths += " " + std::to_string((int)::SendMessageA(list, LVM_GETCOLUMNWIDTH, c, 0));
        char temp[MAX_PATH] = "";
        ::GetTempPathA(sizeof(temp), temp);
        const std::string path = std::string(temp) + "list-read.bmp";
        // This is a new shot, so a list that changes meanwhile may look different from the one
        // counted.
        SaveShot(ReadShot(list), path);
        return "the list shows " + std::to_string(cells.size()) + " rows, not " +
               std::to_string(rows.size()) + " (list at " + std::to_string(r.left) + "," +
               std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
               std::to_string(r.bottom - r.top) + ", columns" + widths + "; " + path + ")";
    }
    std::string wrong;
    // Each shown row answers for one wanted row, so asking for "Ann" twice needs two rows reading
    // "Ann". The first column alone picks the row, from the top down; the other columns are
    // checked afterwards.
    std::vector<bool> used(cells.size(), false);
    for (const std::vector<std::string>& row : rows)
    {
        const Ink name = TextInk(row[0]);
        size_t at = 0;
        while (at < cells.size() && (used[at] || !SameInk(cells[at][0], name)))
            ++at;
        if (at == cells.size())
        {
            wrong += " no row reads " + row[0] + ";";
            // The search goes on, so one message names all the differences.
            continue;
        }
        used[at] = true;
        for (int c = 1; c < columns && c < (int)row.size(); ++c)
        {
            const Ink& cell = cells[at][c];
            const bool reads = row[c].empty() ? cell.Empty() : SameInk(cell, TextInk(row[c]));
            if (!reads)
                wrong += " " + row[0] + "'s column " + std::to_string(c) + " does not read \"" +
                         row[c] + "\" (" + (cell.Empty() ? "empty" : "other ink") + ");";
        }
    }
    return wrong;
}

} // namespace screenlook
