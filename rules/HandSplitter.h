// Splits the concealed stones left after a pair into chows and pongs, wild stones filling the
// places that are missing, as a fixed tree of fan-out 4: the children of node p are 4p + 1 to
// 4p + 3 (a chow with the lowest stone at its first, middle or last place) and 4p + 4 (a pong).
// Node 0 is the pair. The search works in place on the caller's stones, marking the ones a
// branch has taken: no allocation and no copy per node. The object lives on the stack of one
// search.
#pragma once

#include <stdint.h>

#include "rules/JudgeRecords.h"
#include "rules/RulesTypes.h"

class CPublicJudge;

class CHandSplitter
{
public:
    enum
    {
        NODES = 341,
        LEAVES = 256
    };

    // What the caller's scoring sees of one meld (bLast: the leaf's own meld); counts in *pWins
    // the stones of the meld that hold the winning tile's code.
    typedef uint64_t (*MeldKeyFn)(const MeldInfo& meld, bool bLast, const void* pContext,
                                  int* pWins);

    CHandSplitter() : m_nLeafCount(0), m_pStones(0), m_nOrdinary(0) {}
    virtual ~CHandSplitter() {}

    void Clear();
    // stones: n ordinary stones sorted by kind and rank, then h wild stones.
    BOOL Split(const MeldInfo& root, const StoneInfo* pStones, int n, int h);
    // The same on the stones of a whole hand: nOrdinary ordinary stones, then the wild ones;
    // the ordinary stones marked in nUsed (bit i for stone i) are left out, nRest ordinary
    // stones remain, and the first h wild stones take part.
    BOOL Split(const MeldInfo& root, const StoneInfo* pStones, int nOrdinary, uint32_t nUsed,
               int nRest, int h);
    // Writes the melds from the leaf up to the root (the pair last); returns how many.
    int GetPath(int nLeaf, MeldInfo* pOut) const;
    // The same as pointers to the tree's nodes, valid until the next Split.
    int GetPathNodes(int nLeaf, const MeldInfo** pOut) const;
    int GetLeafCount() const { return m_nLeafCount; }

    // Keys the melds of the leaves (from the next Split on), each node once, so that a leaf's
    // key is read from its path instead of being worked out again from all its melds.
    void KeyMelds(MeldKeyFn fnKey, const void* pContext)
    {
        m_fnKey = fnKey;
        m_pKeyContext = pContext;
    }
    // The sorted keys of the leaf's melds into pKey[0..4] (zeros after them); returns how many
    // melds it holds, and in *pWins how many of their stones hold the winning tile's code.
    int GetPathKey(int nLeaf, uint64_t* pKey, int* pWins);

private:
    int First(uint32_t nUsed) const;
    bool Grow(int nParent, uint32_t nUsed, int n, int h);
    bool TryChow(int nParent, int nPlace, uint32_t nUsed, int n, int h);
    bool TryPong(int nParent, uint32_t nUsed, int n, int h);
    bool Continue(int nNode, uint32_t nUsed, int n, int h);
    bool WildTriples(int nNode, int nFrom, int h);
    void AddLeaf(int nNode);
    MeldInfo m_Nodes[NODES];
    uint64_t m_Keys[NODES];
    uint8_t m_Wins[NODES];
    uint32_t m_KeyStamp[NODES] = {}; // m_nStamp: the node's key is of this Split
    uint32_t m_nStamp = 0;
    MeldKeyFn m_fnKey = 0;
    const void* m_pKeyContext = 0;
    int m_Leaves[LEAVES];
    int m_nLeafCount;
    const StoneInfo* m_pStones; // ordinary stones, then the wild ones
    int m_nOrdinary;
};
