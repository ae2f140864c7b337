/*
 * Ages the list of passed wins by its newest entry alone at each discard, and finds a barred face
 * by linear search.
 */
#include "table/PendingClaims.h"

#include "rules/TileCode.h"

void CPendingClaimList::OnDiscard()
{
    if (m_entries.empty())
        return;
    PassedWin& last = m_entries.back();
    if (last.nFromOther == 0)
        last.nFromOther = 1;
    else
        m_entries.clear();
}

bool CPendingClaimList::HoldsFace(int code) const
{
    for (const PassedWin& w : m_entries)
        if (TileSameFace(w.nCode, code))
            return true;
    return false;
}
