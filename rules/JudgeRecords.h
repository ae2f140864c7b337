// The rules engine's records. Each is an array of 32-bit integers with a fixed word layout:
// they travel between the model, the engine, the client and (inside the server's result
// message) the result windows, so the layout never changes.
#pragma once

#include <stdint.h>

#include "rules/TileCode.h"

enum
{
    STONE_NONE = 0xCCCC,   // placeholder stone: no tile
    STONE_FACE_COPY = 0xF, // copy of the engine's own face stones
    HAND_MAX_STONES = 14,
    HAND_MAX_MELDS = 6,
    HAND_MAX_FLOWERS = 8,
    FAN_COUNT = 37,
};

enum MeldType
{
    MELD_NONE = 0,
    MELD_CHOW = 1,
    MELD_PONG = 2,
    MELD_PAIR = 3,
    MELD_KONG = 4, // exposed kong
    MELD_CONCEALED_KONG = 5,
    MELD_KNITTED = 6,     // r, r + 3, r + 6 of one suit
    MELD_WILD_TRIPLE = 7, // three wild stones whose meld is still to be chosen
    MELD_WIND_SET = 8,
};

enum WinKind
{
    WIN_NORMAL = 0,
    WIN_SEVEN_PAIRS = 5,
    WIN_THIRTEEN_ORPHANS = 6,
    WIN_UNRELATED = 7,
    WIN_ALL_HONOURS = 9,
    WIN_ALL_258 = 10,
};

// Win circumstances (HandInfo::nFlags, WinInfo::nFlags).
enum WinFlags
{
    WINF_KONG_REPLACEMENT = 0x1,
    WINF_ROB_KONG = 0x2,
    WINF_LAST_OF_FACE = 0x4,
    WINF_LAST_WALL_TILE = 0x8,
    WINF_SELF_DRAWN = 0x10,
    WINF_BANKER_FIRST = 0x20,
    WINF_FIRST_SELF = 0x40,
    WINF_FIRST_DISCARD = 0x80,
    WINF_TING2 = 0x100,
    WINF_TING = 0x400,
    WINF_DISCARD_AFTER_KONG = 0x800,
    WINF_ONE_QUAD = 0x1000,
    WINF_TWO_QUADS = 0x2000,
    WINF_THREE_QUADS = 0x4000,
    WINF_BANKER = 0x8000,
    WINF_RESTRICTED_SELF = 0x10000,
};

struct StoneInfo
{
    int32_t nCode;
    int32_t nKind;
    int32_t nRank;
};

struct MeldInfo
{
    StoneInfo stones[4];
    int32_t nType;
};

struct HandInfo
{
    StoneInfo stones[HAND_MAX_STONES]; // stone 0 completes the hand
    int32_t nStoneCount;
    MeldInfo melds[HAND_MAX_MELDS]; // declared melds
    int32_t nMeldCount;
    StoneInfo flowers[HAND_MAX_FLOWERS];
    int32_t nFlowerCount;
    int32_t nExposedKongs;
    int32_t nConcealedKongs;
    int32_t nFlags; // WinFlags
    int32_t nRule;
    int32_t nPrevailingWind; // (wind + 0x30) << 4
    int32_t nSeatWind;
};

struct WinInfo
{
    int32_t reserved0[2];
    int32_t nPoints;
    int32_t fans[FAN_COUNT];
    int32_t nKind;                     // WinKind
    MeldInfo melds[HAND_MAX_MELDS];    // declared melds, then the arranged ones (pair last)
    StoneInfo stones[HAND_MAX_STONES]; // arranged concealed stones
    int32_t nGroupCount;
    int32_t nWinCode;
    int32_t reserved1[24];
    int32_t nFlowerBase;
    int32_t reserved2[2];
    int32_t nDeclaredMelds;
    int32_t nFlags;
    int32_t nFlowerPoints;
    int32_t nMode5Mark;
};

struct TingInfo
{
    int32_t nDiscard; // STONE_NONE when the hand had nothing to discard
    int32_t nCount;
    int32_t faces[TILE_FACE_COUNT][2]; // {face code, points}
};

struct FanItem
{
    int32_t nFan;
    int32_t nPoints;
    int32_t reserved[17];
};

struct StonesRelation
{
    int32_t nHun;   // wild stones
    int32_t nKinds; // kinds present, concealed stones and declared melds
    int32_t kindCount[5];
    int32_t faceCount[35];
    int32_t nConcealedKinds;
    int32_t concealedKindCount[5];
    int32_t nConcealedFaces; // distinct faces among the concealed stones
    int32_t concealedFaceCount[35];
    int32_t nNoChow; // 1 until a declared chow is seen
};

static_assert(sizeof(StoneInfo) == 3 * 4, "StoneInfo is 3 words");
static_assert(sizeof(MeldInfo) == 13 * 4, "MeldInfo is 13 words");
static_assert(sizeof(HandInfo) == 153 * 4, "HandInfo is 153 words");
static_assert(sizeof(WinInfo) == 194 * 4, "WinInfo is 194 words");
static_assert(sizeof(TingInfo) == 70 * 4, "TingInfo is 70 words");
static_assert(sizeof(FanItem) == 19 * 4, "FanItem is 19 words");
static_assert(sizeof(StonesRelation) == 85 * 4, "StonesRelation is 85 words");
