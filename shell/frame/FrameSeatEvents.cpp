// The frame's seat-window interface: the platform's sound object shows lines in the players'
// seat balloons and sends messages in the table's name through it.
#include "shell/frame/MainFrame.h"

#include <string.h>

#include "core/text/Log.h"
#include "net/MessageHeader.h"
#include "table/BalloonWnd.h"

int WINAPI CMainFrame::OnSeatWndEvent(int code, DWORD, const void* item)
{
    if (code != SEAT_EVENT_BALLOON && code != SEAT_EVENT_SEND)
        return code;
    if (!OnGuiThread())
    {
        g_Log.Log("【CMainFrame::OnSeatWndEvent】event %d from another thread refused", code);
        return 0;
    }
    if (!item)
        return 0;
    if (code == SEAT_EVENT_SEND)
    {
        const MessageHeader* m = static_cast<const MessageHeader*>(item);
        if (MsgTotalSize(m) > MSG_MAX_SIZE)
        {
            g_Log.Log("【CMainFrame::OnSeatWndEvent】message 0x%08X of %u body bytes not sent",
                      m->id, m->length);
            return 0;
        }
        return SendToServer(m) ? 1 : 0;
    }
    const SeatWndItem* seat = static_cast<const SeatWndItem*>(item);
    if (!(seat->flags & SEAT_ITEM_SHOW_TEXT))
        return 0;
    const int chair = seat->chair;
    if (chair < 0 || chair >= 4 || chair >= GetUserCount())
    {
        g_Log.Log("【CMainFrame::OnSeatWndEvent】balloon for chair %d refused", chair);
        return 0;
    }
    // The text ends inside its buffer, on a whole character.
    char text[SEAT_ITEM_TEXT_SIZE];
    const int length = (int)strnlen(seat->text, sizeof(text));
    const int n = BalloonCharBoundary(seat->text, length, (int)sizeof(text) - 1);
    memcpy(text, seat->text, n);
    text[n] = 0;
    if (!text[0] || !m_pBalloon[chair] || !GetTheme())
        return 0;
    ShowChatBalloon(chair, text, GetPlayerView(chair) == 2 ? 1 : 0);
    return 1;
}
