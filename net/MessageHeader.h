// The framing of the game-server stream: an 8-byte header {id, body length}, or 12 bytes
// {id, body length, status} when bit 31 of the id marks a reply; the body follows at once.
#pragma once

#include <windows.h>
#include <stddef.h>
#include <string.h>

#pragma pack(push, 1)
struct MessageHeader
{
    DWORD id;     // bit 31: reply (status word present); bit 30: compressed body
    DWORD length; // body bytes after the header (the status word is not counted)
    DWORD status; // only when bit 31 of id is set
};
#pragma pack(pop)

const DWORD MSG_REPLY_BIT = 0x80000000u;
const DWORD MSG_COMPRESSED_BIT = 0x40000000u;
const DWORD MSG_REFUSAL_ID = 0xFFFFFFFFu;
// Largest whole message (header included) sent or accepted.
const DWORD MSG_MAX_SIZE = 65536;

inline DWORD MsgHeaderSize(DWORD id)
{
    return (id & MSG_REPLY_BIT) ? 12u : 8u;
}
inline DWORD MsgHeaderSize(const MessageHeader* m)
{
    return MsgHeaderSize(m->id);
}
// Size of a whole message; 64-bit so that a hostile length cannot wrap.
inline unsigned long long MsgTotalSize(const MessageHeader* m)
{
    return (unsigned long long)MsgHeaderSize(m->id) + m->length;
}
inline BYTE* MsgBody(MessageHeader* m)
{
    return (BYTE*)m + MsgHeaderSize(m->id);
}
inline const BYTE* MsgBody(const MessageHeader* m)
{
    return (const BYTE*)m + MsgHeaderSize(m->id);
}

// A function pointer from an exported or placed address.
template <class F, class P> inline F FunctionFrom(P p)
{
    static_assert(sizeof(F) == sizeof(P), "pointer sizes");
    F f;
    memcpy(&f, &p, sizeof(f));
    return f;
}

// A heap message (malloc) with the given id, status and body; NULL on allocation failure.
MessageHeader* AllocMessage(DWORD id, const void* body, DWORD bodyLength, DWORD status = 0);
void FreeMessage(MessageHeader* msg);
