// Splits the concealed stones left after a pair into chows and pongs, wild stones filling the
// places that are missing, as a fixed tree of fan-out 4: the children of node p are 4p + 1 to
// 4p + 3 (a chow with the lowest stone at its first, middle or last place) and 4p + 4 (a pong).
// Node 0 is the pair. No allocation; the object lives on the stack of one search.
#pragma once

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

    CHandSplitter() : m_nLeafCount(0) {}
    virtual ~CHandSplitter() {}

    void Clear();
    // stones: n ordinary stones sorted by kind and rank, then h wild stones.
    BOOL Split(const MeldInfo& root, const StoneInfo* pStones, int n, int h);
    // Writes the melds from the leaf up to the root (the pair last); returns how many.
    int GetPath(int nLeaf, MeldInfo* pOut) const;
    int GetLeafCount() const { return m_nLeafCount; }

private:
    bool Grow(int nParent, const StoneInfo* pStones, int n, int h);
    bool TryChow(int nParent, int nPlace, const StoneInfo* pStones, int n, int h);
    bool TryPong(int nParent, const StoneInfo* pStones, int n, int h);
    bool Continue(int nNode, const StoneInfo* pRest, int n, int h);
    bool WildTriples(int nNode, const StoneInfo* pWild, int h);
    void AddLeaf(int nNode);

    MeldInfo m_Nodes[NODES];
    int m_Leaves[LEAVES];
    int m_nLeafCount;
};
