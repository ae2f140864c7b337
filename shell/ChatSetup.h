// Setting the platform's chat control up from the launch record: the caption and identity
// records, and the formatted system lines of the table.
#pragma once

#include <windows.h>

#include "afx.h"

class CVODuvaRa;

const int CHAT_IDENTITY_BYTES = 1024;

// Builds the chat control's record in a zeroed buffer of CHAT_IDENTITY_BYTES: u32 total
// size, u32 field count, one u32 size per field, then the field slots. Fields 1 and 2
// (20 bytes) always; field 3 and field 4 (16 bytes) when present; field 5 (20 bytes) when
// present. Each text is cut to its slot (always terminated). Returns the total size.
int BuildChatRecord(BYTE* buffer, const char* const texts[5], BOOL has3, BOOL has4, BOOL has5);

// Sets the chat control up: server, captions (string ids 29923, 29924, caption3, caption4,
// 29927) and the user's identity from the launch record; text5 NULL leaves field 5 out.
// FALSE without a chat control window.
BOOL InitChatControl(CVODuvaRa* chat, UINT caption3, UINT caption4, const char* text5);

// A system line of the chat control: "\r\n<s=size,c=#RR#GG#BB,b>" and the text.
CString FormatChatLine(const char* text, COLORREF colour, int size);

// Installs InitChatControl as what the socket's LoginAndInitChat calls after its login, and
// the chat control's window check and user-value update the socket uses.
void InstallChatInit();
