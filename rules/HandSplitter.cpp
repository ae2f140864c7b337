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
    return Split(root, pStones, n, 0, n, h);
}

BOOL CHandSplitter::Split(const MeldInfo& root, const StoneInfo* pStones, int nOrdinary,
                          uint32_t nUsed, int nRest, int h)
{
    Clear();
    m_pStones = pStones;
    m_nOrdinary = nOrdinary;
    m_Nodes[0] = root;
    if (++m_nStamp == 0) // wrapped: forget every stamp
    {
        memset(m_KeyStamp, 0, sizeof m_KeyStamp);
        m_nStamp = 1;
    }
    if (nRest + h == 0)
    {
        AddLeaf(0);
        return TRUE;
    }
    if (nRest > 0)
        return Grow(0, nUsed, nRest, h) ? TRUE : FALSE;
    return WildTriples(1, 0, h) ? TRUE : FALSE;
}

// The lowest ordinary stone not taken yet.
int CHandSplitter::First(uint32_t nUsed) const
{
    int i = 0;
    while (nUsed >> i & 1)
        ++i;
    return i;
}

bool CHandSplitter::Grow(int nParent, uint32_t nUsed, int n, int h)
{
    bool ok = false;
    for (int s = 0; s < 3; ++s)
        ok |= TryChow(nParent, s, nUsed, n, h);
    ok |= TryPong(nParent, nUsed, n, h);
    return ok;
}

bool CHandSplitter::TryChow(int nParent, int s, uint32_t nUsed, int n, int h)
{
    int c = 4 * nParent + s + 1;
    if (c >= NODES)
        return false;
    const int i0 = First(nUsed);
    const StoneInfo& f = m_pStones[i0];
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

    // The following stones of the suit fill the places above f, the first of each rank; a
    // stone whose place is taken stays for the later melds.
    uint32_t used = nUsed | 1u << i0;
    int taken = 1;
    for (int i = i0 + 1; i < m_nOrdinary && !filled[2]; ++i)
    {
        if (nUsed >> i & 1)
            continue;
        const StoneInfo& st = m_pStones[i];
        if (st.nKind != f.nKind || st.nRank > r + 2 - s)
            break;
        int place = st.nRank - r + s;
        if (!filled[place])
        {
            node.stones[place] = st;
            filled[place] = true;
            used |= 1u << i;
            ++taken;
        }
    }

    // Missing places take the last wild stones.
    int hLeft = h;
    for (int place = 0; place < 3; ++place)
    {
        if (filled[place])
            continue;
        if (hLeft == 0)
            return false;
        StoneInfo w = m_pStones[m_nOrdinary + hLeft - 1];
        --hLeft;
        w.nKind = f.nKind;
        w.nRank = r - s + place;
        node.stones[place] = w;
    }
    return Continue(c, used, n - taken, hLeft);
}

bool CHandSplitter::TryPong(int nParent, uint32_t nUsed, int n, int h)
{
    int c = 4 * nParent + 4;
    if (c >= NODES)
        return false;
    const int i0 = First(nUsed);
    const StoneInfo& f = m_pStones[i0];
    MeldInfo& node = m_Nodes[c];
    node.nType = MELD_PONG;
    memset(&node.stones[3], 0, sizeof node.stones[3]);
    node.stones[0] = f;
    uint32_t used = nUsed | 1u << i0;
    int taken = 1;
    for (int i = i0 + 1; taken < 3 && i < m_nOrdinary; ++i)
    {
        if (nUsed >> i & 1)
            continue;
        const StoneInfo& st = m_pStones[i];
        if (st.nKind != f.nKind || st.nRank != f.nRank)
            break;
        node.stones[taken++] = st;
        used |= 1u << i;
    }
    int need = 3 - taken;
    if (need > h)
        return false; // not enough wild stones: the branch fails
    for (int k = 0; k < need; ++k)
    {
        StoneInfo w = m_pStones[m_nOrdinary + h - 1 - k];
        w.nKind = f.nKind;
        w.nRank = f.nRank;
        node.stones[taken + k] = w;
    }
    return Continue(c, used, n - taken, h - need);
}

bool CHandSplitter::Continue(int c, uint32_t nUsed, int n, int h)
{
    if (n + h < 3)
    {
        AddLeaf(c);
        return true;
    }
    if (n > 0)
        return Grow(c, nUsed, n, h);
    return WildTriples(4 * c + 1, 0, h);
}

// Only wild stones are left: the first three of them make a triple whose meld is chosen when
// the arrangement is scored.
bool CHandSplitter::WildTriples(int t, int nFrom, int h)
{
    if (t >= NODES || h < 3)
        return false;
    MeldInfo& node = m_Nodes[t];
    const StoneInfo* wild = m_pStones + m_nOrdinary + nFrom;
    node.nType = MELD_WILD_TRIPLE;
    node.stones[0] = wild[0];
    node.stones[1] = wild[1];
    node.stones[2] = wild[2];
    memset(&node.stones[3], 0, sizeof node.stones[3]);
    if (h - 3 >= 3) // more wild stones than one triple holds
        return WildTriples(4 * t + 1, nFrom + 3, h - 3);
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

int CHandSplitter::GetPathNodes(int nLeaf, const MeldInfo** pOut) const
{
    if (nLeaf < 0 || nLeaf >= m_nLeafCount)
        return 0;
    int node = m_Leaves[nLeaf];
    int k = 0;
    while (node > 0)
    {
        pOut[k++] = &m_Nodes[node];
        node = (node - 1) / 4;
    }
    pOut[k++] = &m_Nodes[0];
    return k;
}

int CHandSplitter::GetPathKey(int nLeaf, uint64_t* pKey, int* pWins)
{
    *pWins = 0;
    if (nLeaf < 0 || nLeaf >= m_nLeafCount || !m_fnKey)
        return 0;
    int k = 0; // a path holds at most five nodes (the tree is four melds deep)
    const int leaf = m_Leaves[nLeaf];
    for (int node = leaf;; node = (node - 1) / 4)
    {
        if (m_KeyStamp[node] != m_nStamp)
        {
            int wins = 0;
            m_Keys[node] = m_fnKey(m_Nodes[node], node == leaf, m_pKeyContext, &wins);
            m_Wins[node] = (uint8_t)wins;
            m_KeyStamp[node] = m_nStamp;
        }
        const uint64_t v = m_Keys[node];
        *pWins += m_Wins[node];
        int i = k++;
        while (i > 0 && pKey[i - 1] > v)
        {
            pKey[i] = pKey[i - 1];
            --i;
        }
        pKey[i] = v;
        if (node == 0)
            break;
    }
    for (int i = k; i < 5; ++i)
        pKey[i] = 0;
    return k;
}
