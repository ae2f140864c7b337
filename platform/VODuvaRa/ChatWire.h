// The wire between the chat control's stand-in and the chat service of the local table server
// (ours, not the platform's): the service sends lines of GBK text, each ended by '\n' and at
// most kChatLineMax bytes long with its end. A line "USER\t<name>\t<nick>\t<state>" says what
// the service knows of one user: the user's nickname and state, for the row of that name in
// the control's user list. The control sends nothing. Every other line, and every line whose
// fields do not fit, is dropped by the reader.
#pragma once

#include <stddef.h>

#include <string>

const size_t kChatLineMax = 128;  // bytes of a line, its '\n' included
const size_t kChatNameMax = 19;   // a user name's bytes (the user record's 20-byte field)
const size_t kChatNickMax = 19;   // a nickname's bytes
const size_t kChatStateMax = 15;  // a state's bytes
const size_t kChatEntriesMax = 64; // entries a reader keeps at one time (the newest)

struct ChatUserEntry
{
    std::string name;
    std::string nick;
    std::string state;
};

// A field of a line: at most max bytes of GBK text, no control character and no tab, every
// lead byte with its trail byte; empty only when allowed.
inline bool ChatFieldFits(const std::string& text, size_t max, bool mayBeEmpty)
{
    if (text.size() > max || (text.empty() && !mayBeEmpty))
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F || c == 0x80 || c == 0xFF)
            return false;
        if (c < 0x80)
            continue;
        if (i + 1 >= text.size())
            return false;
        const unsigned char t = static_cast<unsigned char>(text[++i]);
        if (t < 0x40 || t == 0x7F || t == 0xFF)
            return false;
    }
    return true;
}

inline bool ChatEntryFits(const ChatUserEntry& e)
{
    return ChatFieldFits(e.name, kChatNameMax, false) &&
           ChatFieldFits(e.nick, kChatNickMax, true) &&
           ChatFieldFits(e.state, kChatStateMax, true);
}

// The line of an entry, its '\n' included; empty when a field does not fit.
inline std::string FormatChatUser(const ChatUserEntry& e)
{
    if (!ChatEntryFits(e))
        return std::string();
    return "USER\t" + e.name + "\t" + e.nick + "\t" + e.state + "\n";
}

// A line without its '\n' (a '\r' before it is dropped too): true for a whole entry whose
// fields fit.
inline bool ParseChatUser(std::string line, ChatUserEntry* out)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.size() >= kChatLineMax || line.compare(0, 5, "USER\t") != 0)
        return false;
    std::string fields[3];
    size_t at = 5;
    for (int i = 0; i < 3; ++i)
    {
        const size_t tab = line.find('\t', at);
        if ((i < 2) != (tab != std::string::npos))
            return false; // too few fields, or too many
        fields[i] = line.substr(at, tab == std::string::npos ? std::string::npos : tab - at);
        at = tab + 1;
    }
    ChatUserEntry e = {fields[0], fields[1], fields[2]};
    if (!ChatEntryFits(e))
        return false;
    *out = e;
    return true;
}

// The key of a user name: names match without regard to the case of their ASCII letters, as
// the table matches them.
inline std::string ChatNameKey(const std::string& name)
{
    std::string key = name;
    for (size_t i = 0; i < key.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        if (c >= 0x80)
            ++i; // a trail byte may look like a letter
        else if (c >= 'A' && c <= 'Z')
            key[i] = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}
