/*
 * Turns server texts and connection errors into what the player sees and into the end of the game.
 * OnServerText counts the away players, lets JudgeServerText decide without side effects, then
 * applies the verdict: the frame's state, the error-box flag, and either GameOver or ShowMessage.
 * OnSocketError decides for itself but ends through the same GameOver. Both use g_bErrorBoxes:
 * once it is cleared, connection errors at an open table return without a box until SetErrorBoxes
 * turns it on. Picture loading and comma splitting stand apart from this.
 */
#include "shell/ShellCallbacks.h"

#include "afxwin.h"

#include <objidl.h>
#include <gdiplus.h>
#include "core/text/Log.h"
#include "net/FrameworkHelpers.h"
#include "res/resource.h"
#include "shell/MahJongApp.h"
#include "shell/GameDialogs.h"
#include "windows/DlgMessage.h"
#include "shell/frame/MainFrame.h"
#include "table/MahjongClient.h"
#include "table/MahjongClientPlayer.h"

namespace
{

BOOL g_bErrorBoxes = TRUE;

// True only when the first occurrence has something before it; a text that begins with the phrase
// gives false even if the phrase comes again.
bool After(const std::string& s, const char* what)
{
    size_t at = s.find(what);
    return at != std::string::npos && at > 0;
}

bool Anywhere(const std::string& s, const char* what)
{
    return s.find(what) != std::string::npos;
}

CMainFrame* Frame()
{
    CMahJongApp* app = GetMahJongApp();
    return app ? app->GetMainFrame() : NULL;
}

void GameOver(const std::string& text)
{
    // A question still open about this table (leave or stay, the trustee) no longer applies:
    // it goes before the notice, and the frame's close is not kept waiting behind it.
    EndGameQuestions(IDCANCEL);
    if (!text.empty())
        ShowMessage(text.c_str(), 0, 0, 0, 0);
    // The table is left and the frame asked to close only after the notice has returned. The
    // application and frame are fetched afresh here, and either may be absent.
    if (CMahJongApp* app = GetMahJongApp())
        app->m_socket.Leave();
    CMainFrame* frame = Frame();
    if (frame)
        frame->PostCloseRequest();
}

int AwayPlayers()
{
    // Offline (0x04), trustee (0x20) or trustee quit (0x40), read from the game object's
    // players; none before it exists.
    CMainFrame* frame = Frame();
    CMahJongClient* game = frame ? frame->GetMahJongObj() : NULL;
    if (!game)
        return 0;
    int away = 0;
    for (int chair = 0; chair < 4; ++chair)
        if (CMahjongClientPlayer* p = game->Seat(chair))
            away += p->HasActiveStatus() ? 1 : 0;
    return away;
}

} // namespace

void SetErrorBoxes(BOOL on)
{
    g_bErrorBoxes = on ? TRUE : FALSE;
}

BOOL ErrorBoxesOn()
{
    return g_bErrorBoxes;
}

int ShowMessage(const char* text, int a, int b, int c, int d)
{
    std::string s = text ? text : "";
    CMainFrame* frame = Frame();
    CWnd* parent = frame && frame->m_hWnd ? frame : NULL;
    // A failed bean payment: a box of its own (no parent), whose OK leaves the table.
    if (After(s, "麻将豆失败"))
    {
        parent = NULL;
        b = c = d = 100;
    }
    CDlgMessage dialog(parent);
    dialog.SetMessage(s.c_str(), a, b, c, d);
    // Only a question passes a cancel button, so a watcher of the dialog can tell a plain notice
    // by the 0.
    return RunGameDialog(&dialog, "message", s.c_str(), ID_MESSAGE_OK,
                         a == 1 ? ID_MESSAGE_CANCEL : 0);
}

SIZE GetBitmapExtent(HBITMAP bitmap)
{
    SIZE size = {0, 0};
    BITMAP bm;
    if (bitmap && ::GetObjectA(bitmap, sizeof(bm), &bm))
    {
        size.cx = bm.bmWidth;
        size.cy = bm.bmHeight;
    }
    return size;
}

// On success the caller owns the bitmap and deletes it. The picture is looked up in the module set
// by AfxSetResourceHandle, so the resource DLL must have been loaded first.
BOOL LoadPngResource(UINT id, LPCSTR type, Gdiplus::Bitmap** image)
{
    if (!image)
        return FALSE;
    *image = NULL;
    HMODULE module = AfxGetResourceHandle();
    HRSRC res = ::FindResourceA(module, MAKEINTRESOURCEA(id), type);
    if (!res)
        return FALSE;
    const DWORD size = ::SizeofResource(module, res);
    HGLOBAL data = ::LoadResource(module, res);
    const void* bytes = data ? ::LockResource(data) : NULL;
    if (!bytes || size == 0)
        return FALSE;
    HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!copy)
        return FALSE;
    void* target = ::GlobalLock(copy);
    if (!target)
    {
        ::GlobalFree(copy);
        return FALSE;
    }
    memcpy(target, bytes, size);
    ::GlobalUnlock(copy);
    IStream* stream = NULL;
    // TRUE hands the memory to the stream, which frees it with its last reference. Hence copy is
    // freed by hand only on the paths before this succeeds.
    if (FAILED(::CreateStreamOnHGlobal(copy, TRUE, &stream)))
    {
        ::GlobalFree(copy);
        return FALSE;
    }
    Gdiplus::Bitmap* bitmap = Gdiplus::Bitmap::FromStream(stream);
    stream->Release();
    // GDI+ can return an object for data it could not decode, so a pointer alone proves nothing.
    if (bitmap && bitmap->GetLastStatus() != Gdiplus::Ok)
    {
        delete bitmap;
        bitmap = NULL;
    }
    *image = bitmap;
    return bitmap != NULL;
}

// "a , b,,c" with n = 4 gives "a", "b", an empty item and "c"; a comma at the very end adds no
// item. With n = 2 the result is "a" and "b", and the rest of the text is left unsplit.
int SplitCommaList(char* text, char** items, int n)
{
    if (!text || !items || n < 1)
        return 0;
    int count = 0;
    char* p = text;
    while (count < n)
    {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p)
            break;
        char* start = p;
        while (*p && *p != ',')
            ++p;
        const bool comma = *p == ',';
        // Blanks at the item's end go; its first character stays.
        char* end = p;
        while (end > start + 1 && (end[-1] == ' ' || end[-1] == '\t'))
            *--end = 0;
        items[count++] = start;
        if (!comma)
            break;
        *p++ = 0;
    }
    return count;
}

// The order of the tests matters: the early steps rewrite the text and the later ones judge the
// rewritten form, the first match winning. Returning v as first set means show nothing and change
// nothing.
ServerTextVerdict JudgeServerText(const std::string& text, int awayPlayers)
{
    ServerTextVerdict v{std::string(), false, false, -1, 0};
    std::string s = text;
    if (Anywhere(s, "请您站起!"))
    {
        v = {s, true, true, 1, 0};
        return v;
    }
    if (!s.empty() && s[0] == '[')
    {
        size_t close = s.find(']');
        // Puts the bracketed name in front as well: "[Ann] x" becomes "Ann[Ann] x". The next step
        // relies on this when it looks for the bracket from index 2.
        if (close != std::string::npos)
            s = s.substr(1, close - 1) + s;
    }
    if (Anywhere(s, "因为这局游戏结束时"))
    {
        size_t close = s.size() > 2 ? s.find(']', 2) : std::string::npos;
        if (close != std::string::npos)
            s = s.substr(0, close + 1);
        s += "的麻将豆已大于本房间的最高限制,请您选择其他房间继续游戏!";
    }
    if (After(s, "网络连接被服务器复位") || After(s, "连接被中断"))
        s = "有玩家退出或断线,游戏结束!";
    if (!Anywhere(s, "游戏结束.") && !Anywhere(s, "游戏结束!") && After(s, "游戏结束"))
        s += "!";
    for (const char* odd : {"游戏将自动结束。!", "游戏将自动结束。！"})
    {
        size_t at = s.find(odd);
        if (at != std::string::npos && at > 0)
            s.replace(at, strlen(odd), "游戏将自动结束!");
    }
    if (After(s, "稍等一会儿") || After(s, "网络重新连通"))
        return v;
    // Matches only when the phrase starts at byte offset 4, not anywhere in the text.
    if (s.find("麻将豆不够本房间最低") == 4)
        return {s, true, false, -1, 0};
    if (After(s, "已经退出该游戏"))
        return {"所有用户已退出，本桌游戏结束！", true, false, -1, 0};
    if (Anywhere(s, "请您离开"))
        return {s, true, true, 10, 0};
    if (Anywhere(s, "游戏无法继续进行"))
        return {s, true, true, -1, 0};
    if (Anywhere(s, "游戏结束"))
        return {"所有用户已退出，本桌游戏结束！", true, true, -1, 0};
    if (Anywhere(s, "已经成功解除托管"))
        return v;
    if (awayPlayers >= 4)
        return {"所有玩家托管，游戏结束！", true, true, 2, 0};
    v.shown = s;
    // One to three away players set state 3; four were handled just above.
    v.state = awayPlayers > 0 ? 3 : -1;
    v.trusteeFlag = (Anywhere(s, "游戏托管中") || Anywhere(s, "超时自动托管中")) ? 1 : 0;
    return v;
}

int OnServerText(LPCSTR text, UINT type, int help)
{
    ServerTextVerdict v = JudgeServerText(text ? text : "", AwayPlayers());
    CMainFrame* frame = Frame();
    if (v.state >= 0 && frame)
        frame->m_nState = v.state;
    // Cleared before GameOver, so a connection error that arrives while its notice is open shows
    // no second box.
    if (v.silenceErrors)
        g_bErrorBoxes = FALSE;
    if (v.gameOver)
        GameOver(v.shown);
    else if (!v.shown.empty())
        ShowMessage(v.shown.c_str(), 0, (int)type, help, v.trusteeFlag);
    return 1;
}

int OnSocketError(UINT stringId, UINT type, int help)
{
    // Before the table's window exists (the login) there is no game to end: the player is
    // told why the table does not open, and a question gets its real answer.
    CMainFrame* table = Frame();
    if (!table || !table->m_hWnd)
        return HMMessageBoxId(stringId, type, help > 0 ? (UINT)help : 0);
    CString text;
    text.LoadString(stringId);
    CMainFrame* frame = Frame();
    int state = frame ? frame->m_nState : 0;
    // State 10 comes from a "请您离开" text and keeps errors quiet even when the flag has been set
    // again.
    if (!g_bErrorBoxes || state == 10)
        return 1;
    // Any player away marks the game as ended by a player in trustee (3), all four by
    // everyone (2).
    int away = AwayPlayers();
    if (away > 0 && frame)
        frame->m_nState = state = 3;
    if (away >= 4)
    {
        if (frame)
            frame->m_nState = 2;
        g_bErrorBoxes = FALSE;
        GameOver("所有玩家托管，游戏结束！");
        return 1;
    }
    // Other errors at an open table end here without a box. State 3 swaps the error's own text for
    // the trustee one.
    if ((stringId == IDS_NET_ABORTED || stringId == IDS_NET_CLOSED) && type == MB_ICONEXCLAMATION &&
        help == -1)
    {
        std::string shown = (LPCSTR)text;
        if (state == 3)
            shown = "由于该玩家托管了游戏，游戏结束！";
        GameOver(shown);
    }
    return 1;
}
