// The hand's result, message 0xB008 as received from its id on: 911 dwords. The fields the
// table client reads are named; the others are kept so the record stays the message's layout.
// Received results are untrusted: a short message is copied at its real length and the rest
// taken as zero (ResultInfoFrom); every count read from a WinInfo is clamped by its reader.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "rules/JudgeRecords.h"

struct ResultInfo
{
    int32_t id;                // 0xB008
    int32_t length;            // body length
    int32_t noWinner;          // non-zero: the hand ended without a winning hand
    int32_t unused3;
    int32_t scoreChange[4];    // by chair
    int32_t unused8[90];
    WinInfo win[4];            // by chair; win[i].nPoints is its points
    int32_t unused874[9];
    int32_t liability[4][4];   // [winner chair][chair]: 3 or more marks who pays (game kind 5)
    int32_t numbers[4];        // a number per chair, the first number column
    int32_t unused903[4];
    int32_t outcome[4];        // positive win, 0 draw, negative loss
};
static_assert(sizeof(ResultInfo) == 3644, "ResultInfo is 911 dwords");
static_assert(offsetof(ResultInfo, win) == 392, "ResultInfo: win records at byte 392");
static_assert(offsetof(ResultInfo, liability) == 3532, "ResultInfo: liability at byte 3532");
static_assert(offsetof(ResultInfo, outcome) == 3628, "ResultInfo: outcomes at byte 3628");

// Copies a received result (header and body, length bytes) into info, zero-filling what the
// message lacks. FALSE when the message is shorter than the whole record.
inline bool ResultInfoFrom(const void* message, size_t length, ResultInfo* info)
{
    memset(info, 0, sizeof *info);
    if (!message)
        return false;
    memcpy(info, message, length < sizeof *info ? length : sizeof *info);
    return length >= sizeof *info;
}

// The winner: the first chair below users (at most 4) whose points exceed every earlier
// chair's and -1; -1 when no chair has points of 0 or more.
inline int ResultInfoWinner(const ResultInfo& info, int users)
{
    int best = -1, winner = -1;
    for (int i = 0; i < users && i < 4; ++i)
        if (info.win[i].nPoints > best)
        {
            best = info.win[i].nPoints;
            winner = i;
        }
    return winner;
}
