// The table's seat-window interface: what the frame offers the platform's sound object, which
// receives it at the table set-up (its third operation with 3) and calls back to show a line
// in a player's seat balloon or to have a message sent to the game server in the table's name.
//
// Calls are expected on the GUI thread (the thread that handed the interface over); a call
// from any other thread is refused and logged.
#pragma once

#include <windows.h>

#include <stdint.h>

// The seat-window interface's event codes.
const int SEAT_EVENT_BALLOON = 1; // item: a SeatWndItem
const int SEAT_EVENT_SEND = 2;    // item: a whole message (MessageHeader and its body)

// SeatWndItem::flags
const uint32_t SEAT_ITEM_SHOW_TEXT = 0x01; // the text goes into the chair's seat balloon

const int SEAT_ITEM_TEXT_SIZE = 256;

#pragma pack(push, 4)
struct SeatWndItem
{
    uint32_t flags;                 // SEAT_ITEM_SHOW_TEXT
    int32_t chair;                  // the player whose balloon shows the text, 0-3
    char text[SEAT_ITEM_TEXT_SIZE]; // GBK, zero-terminated within (a full buffer is cut)
};
#pragma pack(pop)
static_assert(sizeof(SeatWndItem) == 8 + SEAT_ITEM_TEXT_SIZE, "fixed layout in both builds");

class ISeatWndEvents
{
public:
    // code SEAT_EVENT_BALLOON: the item's text in its chair's seat balloon when the item's
    // flags have SEAT_ITEM_SHOW_TEXT; returns 1 when shown, else 0.
    // code SEAT_EVENT_SEND: the item is sent through the table's send path (the look-on rule
    // applies); returns 1 when sent, else 0.
    // Any other code: nothing; the code is returned. flags is the caller's and not read.
    virtual int WINAPI OnSeatWndEvent(int code, DWORD flags, const void* item) = 0;

protected:
    ~ISeatWndEvents() {}
};
