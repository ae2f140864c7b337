/*
 * Reads the chooser's phrases from a theme's ini sections, picks the ids each page shows, and
 * keeps the recent-phrase history as text that can be saved and read back. Load comes first: it
 * sets the file name that GetText and Exists read from, and LoadHistory drops every id while that
 * name is empty. Labels are not cached, so GetText goes back to the ini file on each call.
 */
#include "table/PhraseBook.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "core/text/IniProfile.h"
#include "core/text/NumberText.h"

namespace
{
std::string PhraseSection(int id)
{
    char section[32];
    _snprintf(section, sizeof(section), "01-%d", id);
    section[sizeof(section) - 1] = 0;
    return section;
}
} // namespace

CPhraseBook::CPhraseBook()
{
}

int CPhraseBook::Load(const std::string& themeFile)
{
    m_file = themeFile;
    m_phrases.clear();
    // The first id without a "Type" ends the scan, so a gap in the numbering hides all phrases
    // after it.
    for (int id = PHRASE_FIRST_ID; (int)m_phrases.size() < PHRASE_MAX; ++id)
    {
        int type = (int)GetIniInt(PhraseSection(id).c_str(), "Type", -1, m_file.c_str());
        if (type == -1)
            break;
        m_phrases.push_back({id, type});
    }
    // PageIds relies on this order: the page of all phrases lists them group by group.
    std::sort(m_phrases.begin(), m_phrases.end(),
                     [](const PhraseRecord& a, const PhraseRecord& b) { return a.type < b.type; });
    return (int)m_phrases.size();
}

std::string CPhraseBook::GetText(int id) const
{
    char text[256] = "";
    GetIniString(PhraseSection(id).c_str(), "Text", "", text, sizeof(text), m_file.c_str());
    return text;
}

BOOL CPhraseBook::Exists(int id) const
{
    return !m_file.empty() &&
           (int)GetIniInt(PhraseSection(id).c_str(), "Type", -1, m_file.c_str()) != -1;
}

std::vector<int> CPhraseBook::PageIds(UINT page) const
{
    std::vector<int> ids;
    if (page == PHRASE_PAGE_HISTORY)
        return m_history;
    if (page == PHRASE_PAGE_ALL)
    {
        for (const PhraseRecord& p : m_phrases)
            ids.push_back(p.id);
        return ids;
    }
    if (page >= PHRASE_PAGE_FIRST && page < PHRASE_PAGE_FIRST + 5)
    {
        // Page 140 is type 1, so page 142 gives 142 - 140 + 1 = 3.
        int type = (int)(page - PHRASE_PAGE_FIRST + 1);
        for (const PhraseRecord& p : m_phrases)
            if (p.type == type)
                ids.push_back(p.id);
    }
    return ids;
}

void CPhraseBook::AddToHistory(int id)
{
    auto found = std::find(m_history.begin(), m_history.end(), id);
    // Erasing the old place first keeps ids unique, and a repeated id never pushes out the oldest.
    if (found != m_history.end())
        m_history.erase(found);
    else if ((int)m_history.size() >= PHRASE_HISTORY_MAX)
        m_history.erase(m_history.begin());
    m_history.push_back(id);
}

void CPhraseBook::LoadHistory(const char* text)
{
    m_history.clear();
    if (!text)
        return;
    char copy[1024];
    // Text beyond 1023 characters is cut here.
    lstrcpynA(copy, text, sizeof(copy));
    const char* p = copy;
    while (p && *p)
    {
        int id = 0;
        p = ParseNextNumber(p, &id);
        // An id of 0 ends the reading, while an unknown id is only skipped.
        if (id == 0)
            break;
        if (Exists(id))
            m_history.push_back(id);
    }
}

std::string CPhraseBook::SaveHistory() const
{
    std::string text;
    for (int id : m_history)
    {
        char item[16];
        _snprintf(item, sizeof(item), "%d,", id);
        item[sizeof(item) - 1] = 0;
        // Stops before an item that would not fit whole, as LoadHistory's copy holds 1023
        // characters and a cut number would read as another id.
        if (text.size() + strlen(item) > 1023)
            break;
        text += item;
    }
    return text;
}

SeatEffectMessage BuildSeatEffectMessage(int chair, const char* userName, int userWordA,
                                         int phraseId)
{
    SeatEffectMessage m = {};
    m.id = MSG_SEAT_EFFECT;
    // The length counts the body without the 8 bytes of id and length: 44 - 8 = 36.
    m.length = sizeof(m) - 8;
    m.chair = chair;
    if (userName)
        strncpy(m.userName, userName, sizeof(m.userName)); // fixed field, not terminated when full
    m.userWordA = userWordA;
    m.reserved = 0;
    m.phraseId = phraseId;
    return m;
}
