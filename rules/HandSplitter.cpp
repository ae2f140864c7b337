#include "rules/HandSplitter.h"

#include <string.h>

void CHandSplitter::Clear()
{
    // Nodes are written before they are read: only the leaves need resetting.
    m_nLeafCount = 0;
}

void CHandSplitter::AddLeaf(int nNode)
{
    if (m_nLeafCount < LEAVES)
        m_Leaves[m_nLeafCount++] = nNode;
}

BOOL CHandSplitter::Split(const MeldInfo& root, const StoneInfo* pStones, int n, int h)
{
    Clear();
    m_Nodes[0] = root;
    if (n + h == 0)
    {
        AddLeaf(0);
        return TRUE;
    }
    if (n > 0)
        return Grow(0, pStones, n, h) ? TRUE : FALSE;
    return WildTriples(1, pStones, h) ? TRUE : FALSE;
}

bool CHandSplitter::Grow(int nParent, const StoneInfo* pStones, int n, int h)
{
    bool ok = false;
    for (int s = 0; s < 3; ++s)
        ok |= TryChow(nParent, s, pStones, n, h);
    ok |= TryPong(nParent, pStones, n, h);
    return ok;
}

bool CHandSplitter::TryChow(int nParent, int s, const StoneInfo* pStones, int n, int h)
{
    int c = 4 * nParent + s + 1;
    if (c >= NODES)
        return false;
    const StoneInfo& f = pStones[0];
    if (f.nKind >= 3 || s > h)
        return false;
    int r = f.nRank;
    if ((r == 7 && s == 0) || (r == 8 && s <= 1) || (r == 0 && s >= 1) || (r == 1 && s == 2))
        return false;

    MeldInfo& node = m_Nodes[c];
    bool filled[3] = {false, false, false};
    node.stones[s] = f;
    filled[s] = true;
    memset(&node.stones[3], 0, sizeof node.stones[3]);
    node.nType = MELD_CHOW;

    StoneInfo rest[HAND_MAX_STONES];
    int nRest = 0;
    int i = 1;
    for (; i < n; ++i)
    {
        const StoneInfo& st = pStones[i];
        if (filled[2] || st.nKind != f.nKind || st.nRank > r + 2 - s)
            break;
        int place = st.nRank - r + s;
        if (!filled[place])
        {
            node.stones[place] = st;
            filled[place] = true;
        }
        else
            rest[nRest++] = st;
    }
    for (; i < n; ++i)
        rest[nRest++] = pStones[i];
    int nOrdinary = nRest;

    int hLeft = h;
    for (int place = 0; place < 3; ++place)
    {
        if (filled[place])
            continue;
        if (hLeft == 0)
            return false;
        StoneInfo w = pStones[n + hLeft - 1]; // the last remaining wild stone
        --hLeft;
        w.nKind = f.nKind;
        w.nRank = r - s + place;
        node.stones[place] = w;
    }
    for (int k = 0; k < hLeft; ++k)
        rest[nRest++] = pStones[n + k];
    return Continue(c, rest, nOrdinary, hLeft);
}

bool CHandSplitter::TryPong(int nParent, const StoneInfo* pStones, int n, int h)
{
    int c = 4 * nParent + 4;
    if (c >= NODES)
        return false;
    const StoneInfo& f = pStones[0];
    MeldInfo& node = m_Nodes[c];
    node.nType = MELD_PONG;
    memset(&node.stones[3], 0, sizeof node.stones[3]);
    node.stones[0] = f;
    int used = 1;
    while (used < 3 && used < n && pStones[used].nKind == f.nKind && pStones[used].nRank == f.nRank)
    {
        node.stones[used] = pStones[used];
        ++used;
    }
    int need = 3 - used;
    if (need > h)
        return false; // not enough wild stones: the branch fails
    for (int k = 0; k < need; ++k)
    {
        StoneInfo w = pStones[n + h - 1 - k];
        w.nKind = f.nKind;
        w.nRank = f.nRank;
        node.stones[used + k] = w;
    }
    StoneInfo rest[HAND_MAX_STONES];
    int nRest = 0;
    for (int i = used; i < n; ++i)
        rest[nRest++] = pStones[i];
    int hLeft = h - need;
    for (int k = 0; k < hLeft; ++k)
        rest[nRest++] = pStones[n + k];
    return Continue(c, rest, n - used, hLeft);
}

bool CHandSplitter::Continue(int c, const StoneInfo* pRest, int n, int h)
{
    if (n + h < 3)
    {
        AddLeaf(c);
        return true;
    }
    if (n > 0)
        return Grow(c, pRest, n, h);
    return WildTriples(4 * c + 1, pRest, h);
}

bool CHandSplitter::WildTriples(int t, const StoneInfo* pWild, int h)
{
    if (t >= NODES || h < 3)
        return false;
    MeldInfo& node = m_Nodes[t];
    node.nType = MELD_WILD_TRIPLE;
    node.stones[0] = pWild[0];
    node.stones[1] = pWild[1];
    node.stones[2] = pWild[2];
    memset(&node.stones[3], 0, sizeof node.stones[3]);
    if (h - 3 >= 3) // more wild stones than one triple holds
        return WildTriples(4 * t + 1, pWild + 3, h - 3);
    AddLeaf(t);
    return true;
}

int CHandSplitter::GetPath(int nLeaf, MeldInfo* pOut) const
{
    if (nLeaf < 0 || nLeaf >= m_nLeafCount)
        return 0;
    int node = m_Leaves[nLeaf];
    int k = 0;
    while (node > 0)
    {
        pOut[k++] = m_Nodes[node];
        node = (node - 1) / 4;
    }
    pOut[k++] = m_Nodes[0];
    return k;
}
