// CPendingClaimList: the wins the local player was offered in this hand, kept so that a win
// let pass on a discard is not offered again on another discard of the same face.
//
// Each entry is four words: the winning tile's code, the points of the win, 1 when the tile
// was self-drawn, and the done word. The judge appends an entry whenever the local hand wins
// (the done word is 1 at once when the tile came from another player: that win was offered
// on a discard). While the list holds an entry of a face, a win on another player's tile of
// that face is refused; a win on a drawn tile stays possible.
//
// Emptied at the start of a hand (the ready command), before the player's own win command is
// judged, and when the player discards in ready mode. An ordinary discard marks the last
// entry done when it is not yet (a self-drawn win let pass now bars that face until the next
// discard), and empties a list whose last entry is already done: a win let pass on a discard
// bars its face until the player's next discard.
//
// GUI thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

struct PassedWin
{
    int32_t nCode;
    int32_t nPoints;
    int32_t nSelfDrawn;
    int32_t nFromOther; // the done word: 1 once the win is settled as let pass
};
static_assert(sizeof(PassedWin) == 16, "four 32-bit words");

class CPendingClaimList
{
public:
    void push_back(const PassedWin& entry) { m_entries.push_back(entry); }
    void clear() { m_entries.clear(); }
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const PassedWin& operator[](size_t i) const { return m_entries[i]; }
    std::vector<PassedWin>::const_iterator begin() const { return m_entries.begin(); }
    std::vector<PassedWin>::const_iterator end() const { return m_entries.end(); }

    // The local player discards: an empty list stays empty; a last entry not yet done is
    // marked done; otherwise the list is emptied.
    void OnDiscard();
    // Whether an entry has the same face as the tile code.
    bool HoldsFace(int code) const;

private:
    std::vector<PassedWin> m_entries;
};
