// Tile codes: one small integer names every tile of the game.
//
//   bits 8-11 kind  (0 characters, 1 bamboo, 2 dots, 3 winds, 4 dragons, 5 flowers, 6 seasons)
//   bits 4-7  rank  (suits 0-8, winds 0-3, dragons 0-2, flowers and seasons 0-3)
//   bits 0-3  copy  (1-4; 0 is not a tile)
//
// Code 0 means "no tile". Every function here that looks a code up in a table checks the code
// first: an invalid code has no face index, no name and is never counted.
#pragma once

typedef int TileCode;

enum TileKind
{
    TILE_CHARACTERS = 0,
    TILE_BAMBOO = 1,
    TILE_DOTS = 2,
    TILE_WINDS = 3,
    TILE_DRAGONS = 4,
    TILE_FLOWERS = 5,
    TILE_SEASONS = 6,
};

enum
{
    TILE_FACE_COUNT = 34, // characters 0-8, bamboo 9-17, dots 18-26, winds 27-30, dragons 31-33
    TILE_SHORT_NAME_SIZE = 8,
    TILE_LONG_NAME_SIZE = 16,
};

inline unsigned TileKindOf(TileCode code)
{
    return ((unsigned)code >> 8) & 0xF;
}
inline unsigned TileRankOf(TileCode code)
{
    return ((unsigned)code >> 4) & 0xF;
}
inline unsigned TileCopyOf(TileCode code)
{
    return (unsigned)code & 0xF;
}

// Highest rank of a kind, or -1 for a kind that does not exist.
int TileMaxRank(unsigned kind);

// Splits a code. Copy 0 writes nothing and fails; otherwise kind and rank are written and the
// result says whether they name a face (copies 1-15 all pass).
bool TileParseCode(TileCode code, unsigned* kind, unsigned* rank);
inline bool TileIsValid(TileCode code)
{
    unsigned k, r;
    return TileParseCode(code, &k, &r);
}

// Same face: the codes agree outside the copy bits. Same tile: the low 16 bits agree.
inline bool TileSameFace(TileCode a, TileCode b)
{
    return ((a ^ b) & 0xFF0) == 0;
}
inline bool TileSameTile(TileCode a, TileCode b)
{
    return ((a ^ b) & 0xFFFF) == 0;
}

// Face index 0-33 of kind and rank, -1 when they name no face of kinds 0-4.
int TileFaceIndexOf(unsigned kind, unsigned rank);
// Face index 0-33 of a valid code of kinds 0-4; -1 for anything else (invalid, flower, season).
int TileFaceIndex(TileCode code);
// Kind and rank of face index 0-33; false outside.
bool TileFaceOfIndex(int index, unsigned* kind, unsigned* rank);

// Names in the program's code page: "2万", "东风"; long form with the code: "2万(0x011)".
// An invalid code gets an empty name and the result false. size is the buffer's size.
bool TileShortName(TileCode code, char* buf, int size);
bool TileLongName(TileCode code, char* buf, int size);

// Face name of a kind and rank ("万" for every rank of characters, "东风", "梅"), NULL when invalid.
const char* TileFaceName(unsigned kind, unsigned rank);
