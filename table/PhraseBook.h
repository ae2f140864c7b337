// The phrases of the phrase chooser: read from the sections "01-<id>" of sound theme 0 (key
// "Text" the label, key "Type" the group 1-5), ids from 10001 without gaps, at most 128; the
// pages of the chooser (groups 1-5, all, history); the history of the 15 most recent phrases
// kept in the application profile ("History", "%d," oldest first); and the seat-effect message
// 0xB020 a chosen phrase is sent as.
#pragma once

#include <windows.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "net/MessageHeader.h"

const int PHRASE_FIRST_ID = 10001;
const int PHRASE_MAX = 128;
const int PHRASE_HISTORY_MAX = 15;
const UINT PHRASE_PAGE_FIRST = 140; // groups 1-5: 140-144
const UINT PHRASE_PAGE_ALL = 145;
const UINT PHRASE_PAGE_HISTORY = 146;
const DWORD MSG_SEAT_EFFECT = 0xB020;

#pragma pack(push, 1)
struct SeatEffectMessage
{
    DWORD id;     // 0xB020
    DWORD length; // 36
    int32_t chair;
    char userName[20];
    int32_t userWordA;
    int32_t reserved; // 0
    int32_t phraseId;
};
#pragma pack(pop)
static_assert(sizeof(SeatEffectMessage) == 8 + 36, "header and a 36-byte body");

struct PhraseRecord
{
    int id;
    int type;
};

class CPhraseBook
{
public:
    CPhraseBook();

    // Reads the phrases of a theme file (normally sound theme 0) and sorts them by type.
    int Load(const std::string& themeFile);
    int GetCount() const { return (int)m_phrases.size(); }
    const std::vector<PhraseRecord>& GetPhrases() const { return m_phrases; }
    // The label of a phrase ("" when it has none).
    std::string GetText(int id) const;
    // TRUE when the phrase's section has a "Type".
    BOOL Exists(int id) const;

    // The ids a page shows (140-146); empty for another command.
    std::vector<int> PageIds(UINT page) const;

    // The history, oldest first.
    const std::vector<int>& GetHistory() const { return m_history; }
    // Moves an id that is already there to the end; otherwise drops the oldest of a full
    // history and appends it.
    void AddToHistory(int id);
    // Reads ids from the profile text, keeping those whose phrase exists.
    void LoadHistory(const char* text);
    // "%d," for each id, oldest first (at most 1023 characters).
    std::string SaveHistory() const;

private:
    std::string m_file;
    std::vector<PhraseRecord> m_phrases;
    std::vector<int> m_history;
};

// The seat-effect message for a phrase.
SeatEffectMessage BuildSeatEffectMessage(int chair, const char* userName, int userWordA,
                                         int phraseId);
