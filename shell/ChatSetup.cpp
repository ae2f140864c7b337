/*
 * Fills in the chat control from the launch record and formats system lines for it. Setup first
 * gives the control its server host and port, then sends two records of the same layout through
 * one stack buffer: the captions, then the user's own values. The socket reaches this code through
 * the hooks installed at the end, so InstallChatInit has to run before a login that should bring
 * up chat.
 */
#include "shell/ChatSetup.h"

#include <stdio.h>
#include <string.h>

#include "net/HMSocket.h"
#include "net/LaunchInfo.h"
#include "windows/VODuvaRa.h"

extern WORD g_wLoginChatValue;

namespace
{

const int kSlotBytes[5] = {20, 20, 16, 16, 20};

CString ResourceText(UINT id)
{
    CString text;
    if (id)
        text.LoadString(id);
    return text;
}

BOOL InitChatHook(CVODuvaRa* chat)
{
    // A NULL text5 leaves out field 5, so both records carry four fields and take 24 + 72 = 96
    // bytes.
    return InitChatControl(chat, 29925, 29926, NULL);
}

BOOL ChatAlive(CVODuvaRa* chat)
{
    return chat && ::IsWindow(chat->m_hWnd);
}

long ChatUserValue(CVODuvaRa* chat, LPCSTR user, long value)
{
    return chat ? chat->Method64(user, value) : 0;
}

} // namespace

int BuildChatRecord(BYTE* buffer, const char* const texts[5], BOOL has3, BOOL has4, BOOL has5)
{
    if (!buffer)
        return 0;
    memset(buffer, 0, CHAT_IDENTITY_BYTES);
    const BOOL present[5] = {TRUE, TRUE, has3, has4, has5};
    DWORD count = 0;
    for (BOOL p : present)
        count += p ? 1 : 0;
    DWORD* words = (DWORD*)buffer;
    // The slots start after the two header words and one size word per present field: with all
    // five, 8 + 4 * 5 = 28, and the total comes to 28 + 92 = 120.
    DWORD at = 8 + 4 * count;
    DWORD k = 0;
    for (int i = 0; i < 5; ++i)
    {
        if (!present[i])
            continue;
        // k counts present fields, so an absent one leaves no gap: without field 3, the size of
        // field 4 goes into words[4].
        words[2 + k++] = (DWORD)kSlotBytes[i];
        const char* text = texts && texts[i] ? texts[i] : "";
        lstrcpynA((char*)buffer + at, text, kSlotBytes[i]);
        at += (DWORD)kSlotBytes[i];
    }
    words[0] = at;
    words[1] = count;
    return (int)at;
}

BOOL InitChatControl(CVODuvaRa* chat, UINT caption3, UINT caption4, const char* text5)
{
    if (!chat || !::IsWindow(chat->m_hWnd))
        return FALSE;
    const LaunchInfo& launch = g_LaunchInfo;
    char host[41];
    lstrcpynA(host, launch.chatHost, sizeof(host));
    chat->Method57(TRUE);
    chat->SetProperty18(host);
    chat->SetProperty19((short)launch.chatPort);
    chat->Method35();

    BYTE buffer[CHAT_IDENTITY_BYTES];
    CString captions[5] = {ResourceText(29923), ResourceText(29924), ResourceText(caption3),
                           ResourceText(caption4), ResourceText(29927)};
    const char* captionTexts[5] = {captions[0], captions[1], captions[2], captions[3], captions[4]};
    // Both records get the same presence flags, so each caption lines up with its value.
    int total = BuildChatRecord(buffer, captionTexts, caption3 != 0, caption4 != 0, text5 != NULL);
    // The control's interface takes the record's address as a 32-bit value (the control is a
    // 32-bit component).
    chat->Method49((long)(LONG_PTR)buffer, total);

    char user[21], second[21], idText[17], number[16], channel[41];
    lstrcpynA(user, launch.userName, sizeof(user));
    lstrcpynA(second, launch.text3, sizeof(second));
    lstrcpynA(idText, launch.chatIdText, sizeof(idText));
    snprintf(number, sizeof(number), "%lu", (unsigned long)launch.chatIdNumber);
    lstrcpynA(channel, launch.chatChannel, sizeof(channel));
    const char* values[5] = {user, second, idText, number, text5};
    total = BuildChatRecord(buffer, values, caption3 != 0, caption4 != 0, text5 != NULL);
    return chat->Method47((long)(LONG_PTR)buffer, total, channel, NULL, NULL,
                          (long)g_wLoginChatValue, 0);
}

CString FormatChatLine(const char* text, COLORREF colour, int size)
{
    CString line;
    line.Format("\r\n<s=%d,c=#%02X#%02X#%02X,b>", size, GetRValue(colour), GetGValue(colour),
                GetBValue(colour));
    // The text is appended after formatting, so a percent sign in it stays literal.
    line += text ? text : "";
    return line;
}

void InstallChatInit()
{
    SetChatInitHook(InitChatHook);
    SetChatHooks(ChatAlive, ChatUserValue);
}
