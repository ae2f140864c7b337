// The frame's server-message table: the handler of each message id and the checks every
// message passes before its handler runs (a minimum body length, chairs against the number of
// players, seats 0-7, counts against their capacities). What fails is logged and dropped.
#pragma once

#include <windows.h>
#include <stdint.h>
#include <string.h>

#include "net/MessageHeader.h"
#include "table/AnimTable.h"

class CMainFrame;

typedef void (CMainFrame::*FrameMsgHandler)(MessageHeader* message);

enum : unsigned
{
    FMC_GAME = 0x01,   // needs the game object
    FMC_CHAIR0 = 0x04, // body dword 0 is a chair
    FMC_CHAIR1 = 0x08, // body dword 1 is a chair
    FMC_SEAT0 = 0x10,  // body dword 0 is a seat 0-7
};

struct FrameRoute
{
    DWORD id;
    FrameMsgHandler handler;
    DWORD minBody; // body bytes the handler reads at least
    unsigned checks;
};

// The table, sorted by id.
const FrameRoute* GetFrameRoutes(int* count);
// The route of an id, NULL when the frame does not handle it.
const FrameRoute* FindFrameRoute(DWORD id);
// NULL when the message may go to its handler, else why it may not. players: the number of
// chairs at the table (1-4).
const char* CheckFrameMessage(const FrameRoute& route, const MessageHeader* message, int players,
                              BOOL haveGame);

// Body dword k, 0 when the body ends before it.
inline int32_t BodyDword(const MessageHeader* message, int k)
{
    int32_t v = 0;
    if (message && k >= 0 && (unsigned long long)(k + 1) * 4 <= message->length)
        memcpy(&v, MsgBody(message) + 4 * k, 4);
    return v;
}

// A zero-terminated text of the body from offset at, at most size bytes of it (and never past
// the body's end), as a string.
inline void BodyText(const MessageHeader* message, DWORD at, DWORD size, char* out, DWORD outSize)
{
    if (!out || outSize == 0)
        return;
    out[0] = 0;
    if (!message || at >= message->length)
        return;
    DWORD avail = message->length - at;
    if (size > avail)
        size = avail;
    if (size > outSize - 1)
        size = outSize - 1;
    const char* from = (const char*)MsgBody(message) + at;
    DWORD n = 0;
    while (n < size && from[n])
        ++n;
    memcpy(out, from, n);
    out[n] = 0;
}

// The message as the game object reads it: 32-bit words from the id on.
inline const int* MsgWords(const MessageHeader* message)
{
    return (const int*)message;
}

// My chair: the launch record's seat modulo 4 (seats 4-7 watch the chair seat - 4).
int FrameMyChair();

// An animation request of the handlers: every field the table's entries are given.
inline AnimEntry FrameAnim(int32_t x, int32_t y, int32_t z, uint32_t interval, uint32_t frames,
                           int32_t endMode, int32_t kind, int32_t extra, uint32_t eventMask,
                           CAnimCallback* callback)
{
    AnimEntry e;
    memset(&e, 0, sizeof e);
    e.x = x;
    e.y = y;
    e.z = z;
    e.interval = interval;
    e.frameCount = frames;
    e.endMode = endMode;
    e.kind = kind;
    e.extra = extra;
    e.eventMask = eventMask;
    e.callback = callback;
    return e;
}
