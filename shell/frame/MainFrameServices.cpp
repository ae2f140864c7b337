// The frame's animation call-backs, its seat and score animations and its sounds.
#include "shell/frame/MainFrame.h"

#include <stdio.h>

#include <map>
#include <mutex>
#include <string>

#include <objidl.h>
#include <gdiplus.h>

#include "core/text/Log.h"
#include "net/MahJongSocket.h"
#include "net/MessageHeader.h"
#include "shell/MahJongApp.h"
#include "shell/TestSeams.h"
#include "table/GameSound.h"
#include "table/GameTheme.h"
#include "table/HMMusicPlayer.h"
#include "table/ImageDraw.h"
#include "table/MahjongClient.h"
#include "table/MahjongClientPlayer.h"
#include "table/PhraseBook.h"
#include "core/text/HMRandom.h"
#include "core/text/IniProfile.h"

namespace
{

// Entry kinds the frame draws or follows.
enum
{
    KIND_LOCAL_HAND = 24,
    KIND_CARTOON_PAIR_A = 36,
    KIND_CARTOON = 42,
    KIND_TURN_MINE = 51,
    KIND_TURN_OTHER = 52,
    KIND_MIDDLE_DONE = 54,
    KIND_CARTOON_PAIR = 55,
    KIND_SOUND_CAPTION = 61,
    KIND_SEAT_ANIM = 71,
};

const int kSeatAnimStepMs = 200;

// A loser's cartoon: the player whose discard another won on.
const int kLoserCartoon = 8;

// The cartoon of an entry: a claim's entry holds its claim kind (1 chow, 2 pong, 3 kong) as
// the whole parameter, a win's the index in the parameter's high half, under the two chairs.
int CartoonIndex(const AnimEntry* entry)
{
    if (entry->kind == KIND_CARTOON)
        return entry->extra;
    return (int)(((uint32_t)entry->extra >> 16) & 0xFFFF);
}

// Draws frame n of a cartoon strip at (x, y): the strip holds CartoonFrameCount(index) frames
// side by side at equal widths; a picture with time frames steps through those instead.
void DrawPictureFrame(HDC hdc, Gdiplus::Bitmap* picture, int index, int frame, int x, int y)
{
    if (!picture || !hdc)
        return;
    if (frame < 0)
        frame = 0;
    Gdiplus::Graphics g(hdc);
    UINT times = picture->GetFrameCount(&Gdiplus::FrameDimensionTime);
    if (times > 1)
    {
        picture->SelectActiveFrame(&Gdiplus::FrameDimensionTime, (UINT)frame % times);
        g.DrawImage(picture, x, y, (INT)picture->GetWidth(), (INT)picture->GetHeight());
        return;
    }
    int cells = CartoonFrameCount(index);
    int cell = cells > 0 ? (int)picture->GetWidth() / cells : 0;
    if (cell <= 0)
        return; // narrower than its frames: nothing sensible to draw
    DrawImagePart(&g, picture, x, y, (frame % cells) * cell, 0, cell, (int)picture->GetHeight());
}

// The phrases of sound theme 0 with their texts (key "Text" of each phrase's section), read
// once, on the GUI thread, by the first seat effect: the ids a seat effect may carry are
// these, and the animation thread finds a caption's text here without reading a file under
// the animation lock.
struct PhraseTexts
{
    std::mutex lock;
    bool loaded = false;
    std::map<int, std::string> texts;
};

PhraseTexts& Phrases()
{
    static PhraseTexts phrases;
    return phrases;
}

void LoadPhraseTexts()
{
    PhraseTexts& p = Phrases();
    {
        std::lock_guard<std::mutex> hold(p.lock);
        if (p.loaded)
            return;
    }
    CPhraseBook book;
    book.Load(SoundThemeFile(0));
    std::map<int, std::string> texts;
    for (const PhraseRecord& r : book.GetPhrases())
        texts[r.id] = book.GetText(r.id);
    std::lock_guard<std::mutex> hold(p.lock);
    p.texts.swap(texts);
    p.loaded = true;
}

// The caption of a seat effect: the phrase's own text, as the phrase chooser lists it; "" for
// an effect that is no phrase of ours.
CString GetSoundThemeText(int effect)
{
    PhraseTexts& p = Phrases();
    std::lock_guard<std::mutex> hold(p.lock);
    auto found = p.texts.find(effect);
    return CString(found == p.texts.end() ? "" : found->second.c_str());
}

} // namespace

BOOL IsSoundThemePhrase(int effect)
{
    LoadPhraseTexts();
    PhraseTexts& p = Phrases();
    std::lock_guard<std::mutex> hold(p.lock);
    return p.texts.count(effect) != 0;
}

// ---- animations -------------------------------------------------------------------------

void CMainFrame::OnAnimEvent(int code, AnimEntry* entry)
{
    if (!entry)
        return;
    CGameTheme* theme = GetTheme();
    const int kind = entry->kind;
    if (code == ANIM_EVENT_REMOVE && kind == KIND_LOCAL_HAND)
    {
        HandLanded();
        return;
    }
    if (code == ANIM_EVENT_REMOVE && kind == KIND_MIDDLE_DONE)
    {
        m_tableView.SetDirty(LAYER_MIDDLE);
        return;
    }
    if (code == ANIM_EVENT_REMOVE && kind == KIND_CARTOON)
    {
        if (theme)
            theme->ReloadCartoon(CartoonIndex(entry));
        return;
    }
    if (code == ANIM_EVENT_FRAME && kind == KIND_LOCAL_HAND)
    {
        if (CMahjongClientPlayer* me = m_pGame ? m_pGame->LocalPlayer() : NULL)
            me->LayoutHand(0, 0);
        m_tableView.SetDirty(LAYER_MIDDLE);
        return;
    }
    if (code == ANIM_EVENT_FRAME && kind == KIND_TURN_MINE)
    {
        if (entry->frame + 4 > entry->frameCount && entry->extra == 3 && !IsLookOn())
        {
            // The animation thread only posts: the GUI thread flashes and plays.
            PostFrameRequest(WM_FRAME_TURN_ENDING, 0, 0);
        }
        return;
    }
    if (code == ANIM_EVENT_STOP)
        m_tableView.SetDirty(LAYER_MIDDLE);
    if ((code == ANIM_EVENT_STOP || code == ANIM_EVENT_REMOVE) && kind == KIND_CARTOON_PAIR &&
        theme)
    {
        theme->ReloadCartoon(CartoonIndex(entry));
        int first = entry->extra & 0xFF, second = (entry->extra >> 8) & 0xFF;
        if (GetPlayerView(first) != GetPlayerView(second))
            theme->ReloadCartoon(kLoserCartoon);
    }
}

void CMainFrame::OnAnimDraw(HDC hdc, AnimEntry* entry)
{
    CGameTheme* theme = GetTheme();
    if (!hdc || !entry || !theme)
        return;
    const int step = entry->frame > 0 ? (int)entry->frame - 1 : 0;
    switch (entry->kind)
    {
    case KIND_TURN_MINE:
    case KIND_TURN_OTHER: break; // the table view draws them
    case KIND_SEAT_ANIM:
    {
        int index = entry->extra;
        if (index < 0 || index >= 3)
            break;
        int frames = theme->m_AwardAnim[index].GetFrameCount(0);
        if (frames <= 0)
            break; // an animation without frames draws nothing
        theme->DrawAnimFrame(hdc, &theme->m_AwardAnim[index], &theme->m_AwardAnimA[index],
                             step % frames, entry->x, entry->y);
        break;
    }
    case KIND_CARTOON:
    {
        // A claim's cartoon: its frame from the cached picture, which is then read again, so
        // that each pass starts from a fresh copy of the file. Only the claim's slot is
        // renewed; a win's own picture is the pair entry's and stays as it is.
        int index = CartoonIndex(entry);
        DrawPictureFrame(hdc, theme->GetCartoon(index), index, step, entry->x, entry->y);
        theme->ReloadCartoon(index);
        break;
    }
    case KIND_CARTOON_PAIR:
    {
        // The win's cartoon at the winner's seat; on a discard won by another, the loser's
        // cartoon at the seat of the player who gave the tile.
        const int index = CartoonIndex(entry);
        const int giver = entry->extra & 0xFF, winner = (entry->extra >> 8) & 0xFF;
        if (winner > 3 || giver > 3)
            break;
        const int winnerView = GetPlayerView(winner), giverView = GetPlayerView(giver);
        POINT at = theme->GetCartoonPoint(winnerView, 4);
        DrawPictureFrame(hdc, theme->GetWinCartoon(index), index, step, at.x, at.y);
        if (giverView != winnerView)
        {
            at = theme->GetCartoonPoint(giverView, 4);
            DrawPictureFrame(hdc, theme->GetWinCartoon(kLoserCartoon), kLoserCartoon, step, at.x,
                             at.y);
        }
        break;
    }
    case KIND_CARTOON_PAIR_A:
    {
        int index = CartoonIndex(entry);
        Gdiplus::Bitmap* picture = theme->GetCartoon(index);
        DrawPictureFrame(hdc, picture, index, step, entry->x, entry->y);
        DrawPictureFrame(hdc, picture, index, step, entry->x + entry->z, entry->y);
        break;
    }
    case KIND_SOUND_CAPTION:
    {
        // The phrase a player picked, in a box at the seat's effect point.
        CString text = GetSoundThemeText(entry->extra);
        HBITMAP back = theme->m_hThemeSoundTip[0];
        BITMAP bm;
        if (text.IsEmpty() || !back || !GetObject(back, sizeof(bm), &bm))
            break;
        theme->TransparentBltBitmap(hdc, entry->x, entry->y, bm.bmWidth, bm.bmHeight, back, 0, 0,
                                    RGB(255, 0, 255));
        COLORREF colour;
        switch (GetSettings()->SkinBack)
        {
        case 0: colour = 0xD1A0BE; break;
        case 1: colour = 0xF4DDB9; break;
        case 2: colour = 0xA8DABB; break;
        default: colour = 0xBCDDE9; break;
        }
        RECT box = {entry->x + 8, entry->y + 3, entry->x + bm.bmWidth - 8,
                    entry->y + bm.bmHeight - 3};
        int oldMode = SetBkMode(hdc, TRANSPARENT);
        COLORREF oldColour = SetTextColor(hdc, colour);
        HGDIOBJ oldFont = theme->m_hFont ? SelectObject(hdc, theme->m_hFont) : NULL;
        // Wrapped to the box, its lines centred in it.
        RECT need = box;
        DrawTextA(hdc, text, text.GetLength(), &need,
                  DT_WORDBREAK | DT_NOPREFIX | DT_CENTER | DT_CALCRECT);
        const int spare = (box.bottom - box.top) - (need.bottom - need.top);
        if (spare > 0)
            box.top += spare / 2;
        DrawTextA(hdc, text, text.GetLength(), &box, DT_WORDBREAK | DT_NOPREFIX | DT_CENTER);
        if (oldFont)
            SelectObject(hdc, oldFont);
        SetTextColor(hdc, oldColour);
        SetBkMode(hdc, oldMode);
        break;
    }
    default: break;
    }
}

void CMainFrame::HandLanded()
{
    m_dwHandLanding = 0;
    if (CMahjongClientPlayer* me = m_pGame ? m_pGame->LocalPlayer() : NULL)
    {
        me->SortHandTile();
        // The sorted hand goes to its slots: each tile stays where the deal put it unless it
        // is placed again, and the dealt order is not the order a player reads.
        me->ArrangeHand(0, 1);
        me->LayoutHand(1, 1);
    }
    m_tableView.SetDirty(LAYER_MIDDLE);
    // The hand can be played with the mouse again (the last hand's result took the
    // handlers away). The handlers belong to the GUI thread: it installs them.
    PostFrameRequest(WM_FRAME_DEAL_DONE, 0, 0);
}

LRESULT CMainFrame::OnDealDone(WPARAM, LPARAM)
{
    // An offer made while the hand still landed keeps its own handler.
    if (m_nMeldChoiceCount == 0 && !m_bReadyMode)
        SetMouseHandler(&CMainFrame::OnPlayMouse, MOUSE_MOVE | MOUSE_LDOWN);
    else
        g_Log.Log("【CMainFrame::OnDealDone】an offer (%d choices) or the ready declaration "
                  "keeps its handler",
                  m_nMeldChoiceCount);
    return 0;
}

LRESULT CMainFrame::OnTurnEnding(WPARAM, LPARAM)
{
    FlashIfInactive();
    PlaySound(6, 31, -1, 0, 0);
    return 0;
}

int CMainFrame::ShowSeatAnim(int chair, int imageIndex, int repeat)
{
    CGameTheme* theme = GetTheme();
    if (!theme || chair < 0 || chair > 3 || imageIndex < 0 || imageIndex >= 3 || repeat <= 0)
        return 0;
    CHMAnimImage& image = theme->m_AwardAnim[imageIndex];
    int frames = image.GetFrameCount(0);
    if (frames <= 0)
        return 0; // nothing to show, nothing to wait for
    const RECT& seat = theme->GetPortraitRect(GetPlayerView(chair));
    AnimEntry request = {};
    request.x = seat.left + ((seat.right - seat.left) - image.GetWidth()) / 2;
    request.y = seat.top;
    request.z = 9;
    request.interval = kSeatAnimStepMs;
    request.frameCount = (uint32_t)(frames * repeat);
    request.endMode = ANIM_END_REMOVE;
    request.kind = KIND_SEAT_ANIM;
    request.extra = imageIndex;
    request.eventMask = 0;
    request.callback = this;
    DWORD id = AddAnim(&request);
    if (id)
        StartAnim(id);
    return frames * repeat * kSeatAnimStepMs;
}

void CMainFrame::QueueScoreAnims(const MessageHeader* message)
{
    // Whole words: id, body length, then the chair, the flag, the count and up to four values.
    if (!message || message->length < 12 || message->length > 4 * 7 ||
        m_queuedScoreAnims.size() >= 3)
        return;
    const int* words = (const int*)message;
    m_queuedScoreAnims.emplace_back(words, words + 2 + message->length / 4);
}

int CMainFrame::ShowScoreAnims(const MessageHeader* message)
{
    return ShowScoreAnims((const int*)message);
}

int CMainFrame::ShowScoreAnims(const int* message)
{
    // Whole message words: id, body length in bytes, then the body.
    if (!message || message[1] < 12)
        return 0;
    const int* body = message + 2;
    const int chair = body[0];
    const int flag = (body[1] & 0x08000000) ? 1 : 0;
    const int count = body[2] & 0x0F;
    if (chair < 0 || chair > 3 || count <= 0 || count >= 5 || message[1] < 4 * (3 + count))
        return 0;
    CGameTheme* theme = GetTheme();
    if (!theme)
        return 0;
    CHMRandom random;
    const int a = 6 + random.Next(5), b = 4 + random.Next(2);
    int first[4], second[4];
    first[0] = a + random.Next(a);
    second[0] = a + random.Next(a);
    for (int i = 1; i < 4; ++i)
    {
        first[i] = first[i - 1] + random.Next(a) + b;
        second[i] = second[i - 1] + random.Next(a) + b;
    }
    const int view = GetPlayerView(chair);
    const RECT& area = theme->GetDiscardRect(view);
    POINT start;
    switch (view)
    {
    case 0: start = {area.right, (area.top + area.bottom) / 2}; break;
    case 1: start = {(area.left + area.right) / 2, area.bottom}; break;
    case 2: start = {area.left - 200, (area.top + area.bottom) / 2}; break;
    default: start = {(area.left + area.right) / 2, area.top}; break;
    }
    const int signFirst[4] = {-1, 1, 1, -1}, signSecond[4] = {1, -1, -1, 1};
    // Item i flies on sprite i; the server's next messages wait for the last one's flight.
    int length = 0;
    for (int i = 0; i < count; ++i)
        length = m_flyingSprites[i].Launch(start.x, start.y, first[i] * signFirst[i],
                                           second[i] * signSecond[i], body[3 + i], flag);
    DelayMessages(length);
    return length;
}

// ---- sounds -------------------------------------------------------------------------------

BOOL SoundIsVoice(int kind, int index)
{
    if (kind == 2)
        return TRUE;
    if (kind == 4)
        return index == 1 || index == 2 || index == 4 || index == 8 || index == 64;
    if (kind == 5)
        return index >= 21 && index <= 25;
    return FALSE;
}

BOOL CMainFrame::PlaySound(int kind, int index, int variant, int theme, int flag)
{
    AppSettings* settings = GetSettings();
    if (!settings->EnableSound)
        return FALSE;
    if (!(m_pfnForeground ? m_pfnForeground() : IsForegroundProcess()))
        return FALSE;
    CMahJongSocket* socket = GetSocket();
    if (!socket || !socket->IsOpen())
        return FALSE;
    ChooseVoiceLanguage(kind, index, &theme);
    SoundRequest request = {kind, index, variant, theme, flag};
    if (m_pfnSoundSink)
        return m_pfnSoundSink(&request);
    return g_GameSound.Play(&request) ? TRUE : FALSE;
}

void CMainFrame::ChooseVoiceLanguage(int kind, int index, int* language)
{
    AppSettings* settings = GetSettings();
    if (language && settings && settings->ListenMode && SoundIsVoice(kind, index))
        *language = (int)settings->Language;
}

LRESULT CMainFrame::OnPlaySoundMsg(WPARAM wParam, LPARAM lParam)
{
    return PlaySound((int)wParam, (int)lParam, -1, 0, 0);
}

void CMainFrame::PlayResourceSound(UINT resourceId)
{
    AppSettings* settings = GetSettings();
    if (!settings->EnableSound)
        return;
    HMODULE module = AfxGetResourceHandle();
    HRSRC found = module ? FindResourceA(module, MAKEINTRESOURCEA(resourceId), "WAVE") : NULL;
    if (!found)
    {
        g_Log.Log("【CMainFrame::PlayResourceSound】no sound %u", resourceId);
        return;
    }
    if (m_pfnResourceSoundSink)
    {
        m_pfnResourceSoundSink(resourceId);
        return;
    }
    // The program's one resource-sound player: the current effect stops, the new one plays.
    g_MusicPlayer.PlayResourceSound(resourceId);
}

void* CMainFrame::GetSoundObject()
{
    CMahJongApp* app = GetMahJongApp();
    return app ? app->m_pSoundObject : NULL;
}

void CMainFrame::CreateSound()
{
    if (CMahJongApp* app = GetMahJongApp())
        app->CreateSound();
}
