// Hands for the rules engine's tests, written as text: "123m 456p 789s EEE 55m".
// Suits m (characters), s (bamboo), p (dots); honours E S W N (winds), R G B (red, green,
// white dragons); '*' is a wild stone (the judge's wild face). Copies are numbered as faces
// repeat. The first tile is stone 0, the tile that completes the hand.
#pragma once

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "rules/JudgeRecords.h"

namespace judgetest
{
inline std::vector<int> ParseTiles(const char* text, int wildCode)
{
    std::vector<int> faces; // kind << 8 | rank << 4, or -1 for a wild stone
    std::string digits;
    for (const char* p = text; *p; ++p)
    {
        char c = *p;
        if (c >= '1' && c <= '9')
            digits += c;
        else if (c == 'm' || c == 's' || c == 'p')
        {
            int kind = c == 'm' ? 0 : (c == 's' ? 1 : 2);
            for (char d : digits)
                faces.push_back(kind << 8 | (d - '1') << 4);
            digits.clear();
        }
        else if (strchr("ESWN", c))
            faces.push_back(3 << 8 | (int)(strchr("ESWN", c) - "ESWN") << 4);
        else if (strchr("RGB", c))
            faces.push_back(4 << 8 | (int)(strchr("RGB", c) - "RGB") << 4);
        else if (c == '*')
            faces.push_back(-1);
    }
    int copies[16][16] = {{0}};
    std::vector<int> codes;
    for (int f : faces)
    {
        int face = f < 0 ? (wildCode & 0xFF0) : f;
        int& n = copies[face >> 8 & 15][face >> 4 & 15];
        codes.push_back(face | (++n > 15 ? 15 : n));
    }
    return codes;
}

inline StoneInfo Stone(int code)
{
    StoneInfo s = {code, code >> 8 & 15, code >> 4 & 15};
    return s;
}

inline MeldInfo Meld(int type, const char* text, int wildCode = 0)
{
    MeldInfo m;
    memset(&m, 0, sizeof m);
    std::vector<int> codes = ParseTiles(text, wildCode);
    for (size_t i = 0; i < codes.size() && i < 4; ++i)
        m.stones[i] = Stone(codes[i]);
    m.nType = type;
    return m;
}

// A hand of concealed stones (stone 0 first) and declared melds.
inline HandInfo Hand(const char* stones, int wildCode = 0, std::vector<MeldInfo> melds = {})
{
    HandInfo h;
    memset(&h, 0, sizeof h);
    std::vector<int> codes = ParseTiles(stones, wildCode);
    for (size_t i = 0; i < codes.size() && i < HAND_MAX_STONES; ++i)
        h.stones[i] = Stone(codes[i]);
    h.nStoneCount = (int)codes.size();
    for (size_t i = 0; i < melds.size() && i < HAND_MAX_MELDS; ++i)
    {
        h.melds[i] = melds[i];
        if (melds[i].nType == MELD_KONG)
            ++h.nExposedKongs;
        if (melds[i].nType == MELD_CONCEALED_KONG)
            ++h.nConcealedKongs;
    }
    h.nMeldCount = (int)melds.size();
    return h;
}

// Calls visit(counts) for every way to put `tiles` tiles on the nine faces of one suit, at most
// four of a face.
inline void ForEachSuitCount(int tiles, const std::function<void(const int*)>& visit)
{
    int c[9] = {0};
    std::function<void(int, int)> place = [&](int face, int left)
    {
        if (face == 8)
        {
            if (left > 4)
                return;
            c[8] = left;
            visit(c);
            return;
        }
        for (int k = 0; k <= 4 && k <= left; ++k)
        {
            c[face] = k;
            place(face + 1, left - k);
        }
    };
    place(0, tiles);
}
}
