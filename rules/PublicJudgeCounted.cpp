// Rules engine: the ordinary decomposition of the ready check in modes 3, 5 and 6, where only
// the result and the points of a face are asked for and no fan looks at the winning tile.
//
// The search makes the same arrangements as CHandSplitter, in the same way (the lowest stone
// left first, as a chow at each of its three places or as a pong, wild stones filling what is
// missing, wild triples last), but on face counts, and it keys an arrangement by what the fans
// see of it: a chow by its suit and whether it starts at rank 1, 4 or 7, a pong by its kind and
// whether it is a 2, 5 or 8, a pair by the same and whether it is two wild stones, still to be
// chosen or chosen. The arrangements of the stones left in a state (their counts, the wild
// stones and the depth) are worked out once, as sets of such keys, and shared by every face,
// discard, pair and ready check that leads to the state; an arrangement is built and scored
// only when its key is new to the ready check.
#include <string.h>

#include "rules/HandSplitter.h"
#include "rules/PublicJudge.h"

namespace
{
enum
{
    CLASS_CHOW = 1,          // + suit * 4 + (start 1, 4, 7 or another)
    CLASS_PONG = 13,         // + kind * 2 + (2, 5 or 8)
    CLASS_WILD_TRIPLE = 23,  // the triple still to be chosen
    CLASS_OTHER_TRIPLE = 24, // a wild triple beside it, which no choice reaches
    CLASS_CHOSEN_PAIR = 25,  // + kind * 2 + (2, 5 or 8): two wild stones standing for a face
    CLASS_WILD_PAIR = 35,    // two wild stones whose face is still to be chosen
    CLASS_PAIR = 36,         // + kind * 2 + (2, 5 or 8)
    CLASS_ANY = 46,          // + type: any other meld
    SUFFIX_CHOW = 1,
    SUFFIX_PONG = 2,
    SUFFIX_TRIPLE = 3,
    MAX_DEPTH = 4,  // the deepest meld below the pair in CHandSplitter's tree
    STATE_END = -2, // after a meld: the arrangement ends there
    STATE_NONE = -1 // after a meld: no arrangement can follow
};

// The last word of these keys: no key of CHandSplitter's search or of seven pairs ends in it.
const uint64_t kKeyTag = ~0ull;

// Arrangements of the states met, kept until either count passes its limit.
const size_t kMaxStates = 1500;
const size_t kMaxSuffixes = 40000;

inline int KindOfFace(int f)
{
    return f < 27 ? f / 9 : (f < 31 ? 3 : 4);
}

// Inserts byte v into the n (at most six) sorted bytes of a key word.
inline uint64_t InsertSorted(uint64_t word, int n, int v)
{
    int i = n;
    while (i > 0 && (int)(word >> (8 * (i - 1)) & 0xFF) > v)
        --i;
    const uint64_t low = i == 0 ? 0 : word & ((1ull << (8 * i)) - 1);
    return low | (uint64_t)v << (8 * i) | (word >> (8 * i)) << (8 * (i + 1));
}
}

int CPublicJudge::CoarseClass(const MeldInfo& m, bool bChosen, bool bFirst) const
{
    const StoneInfo& s0 = m.stones[0];
    const int kind = s0.nKind & 7;
    const int is258 = s0.nKind >= 0 && s0.nKind < 3 && s0.nRank % 3 == 1;
    switch (m.nType)
    {
    case MELD_CHOW:
    {
        const int start = s0.nRank == 0 ? 0 : (s0.nRank == 3 ? 1 : (s0.nRank == 6 ? 2 : 3));
        return CLASS_CHOW + (kind % 3) * 4 + start;
    }
    case MELD_PONG: return CLASS_PONG + (kind % 5) * 2 + is258;
    case MELD_WILD_TRIPLE: return bFirst ? CLASS_WILD_TRIPLE : CLASS_OTHER_TRIPLE;
    case MELD_PAIR:
        if (IsHun(&m.stones[0]) && IsHun(&m.stones[1]))
            return bChosen ? CLASS_CHOSEN_PAIR + (kind % 5) * 2 + is258 : CLASS_WILD_PAIR;
        return CLASS_PAIR + (kind % 5) * 2 + is258;
    default: return CLASS_ANY + (m.nType & 15);
    }
}

void CPublicJudge::CoarseKey(const MeldInfo* const* pMelds, int nGroups, bool bChosen,
                             uint64_t* pKey) const
{
    uint64_t word = 0;
    for (int g = 0; g < nGroups && g < 6; ++g)
        word = InsertSorted(word, g, CoarseClass(*pMelds[g], bChosen, g == 0));
    pKey[0] = word;
    pKey[1] = pKey[2] = pKey[3] = 0;
    pKey[4] = kKeyTag;
}

// The arrangements of a state depend on nothing but the state (not on the hand, the mode or
// the wild face): they are kept from check to check until the tables fill. The table of states
// is made, or emptied, by the first search after this.
void CPublicJudge::BeginCounted()
{
    if (m_SuffixSets.size() / 2 < kMaxStates && m_Suffixes.size() < kMaxSuffixes)
        return;
    m_Suffixes.clear();
    m_SuffixSets.clear();
}

struct CPublicJudge::CountedSearch
{
    CPublicJudge& judge;
    std::vector<SuffixElem>& elems;
    std::vector<int32_t>& sets;
    const StoneInfo* stones; // ordinary stones sorted by face, then the wild ones
    int nOrdinary;
    int nMelds;     // declared melds
    WinInfo* pBase; // the record the arrangements are written into a copy of
    WinInfo work;
    int firstOf[TILE_FACE_COUNT]; // index of the first stone of each face
    int held[TILE_FACE_COUNT];    // stones of each face in the hand
    int left[TILE_FACE_COUNT];    // stones of each face not taken yet
    uint64_t code[4];             // left per face, four bits each: three suits, then honours
    uint64_t heldCode[4];         // the same of the whole hand
    MeldInfo path[8];
    int result = 2, best = 2;
    int32_t bestPoints = 0;

    CountedSearch(CPublicJudge& j, const StoneInfo* s, int n, int nDeclared, WinInfo* pWin)
        : judge(j), elems(j.m_Suffixes), sets(j.m_SuffixSets), stones(s), nOrdinary(n),
          nMelds(nDeclared), pBase(pWin)
    {
        memset(held, 0, sizeof held);
        heldCode[0] = heldCode[1] = heldCode[2] = heldCode[3] = 0;
        for (int i = 0; i < n; ++i)
        {
            const int f = FaceIndex(&s[i]);
            if (held[f]++ == 0)
                firstOf[f] = i; // read only for faces held
            heldCode[Slot(f)] += Unit(f);
        }
    }

    static uint64_t Unit(int f) { return f < 27 ? 1ull << (4 * (f % 9)) : 1ull << (4 * (f - 27)); }
    static int Slot(int f) { return f < 27 ? f / 9 : 3; }
    void TakeFace(int f)
    {
        --left[f];
        code[Slot(f)] -= Unit(f);
    }
    void GiveFace(int f)
    {
        ++left[f];
        code[Slot(f)] += Unit(f);
    }

    // Appends the element `cls` + e (e < 0: the meld ends the arrangement) unless the elements
    // from `from` on hold one with the same classes.
    void Add(size_t from, int cls, int move, int face, int arg, int32_t e)
    {
        uint64_t classes = 0;
        int n = 0;
        if (e >= 0)
        {
            classes = elems[e].classes;
            n = elems[e].nClasses;
        }
        if (n >= 5) // deeper than any arrangement
            return;
        classes = InsertSorted(classes, n, cls);
        for (size_t k = from; k < elems.size(); ++k)
            if (elems[k].classes == classes && elems[k].nClasses == n + 1)
                return;
        SuffixElem el = {classes, (uint8_t)(n + 1), (uint8_t)move, (uint8_t)face, (uint8_t)arg, e};
        elems.push_back(el);
    }

    // After a meld, with n ordinary and h wild stones left and the next meld at depth `depth`.
    int Continue(int depth, int n, int h)
    {
        if (n + h < 3)
            return STATE_END; // as CHandSplitter: the arrangement ends
        const int id = Build(depth, n, h);
        return sets[2 * id + 1] > 0 ? id : STATE_NONE;
    }

    // The arrangements of the stones left (n ordinary, h wild; the next meld at `depth`): a
    // state id whose elements are elems[sets[2 id]] and the sets[2 id + 1] after it.
    int Build(int depth, int n, int h)
    {
        const uint64_t key[CArrangementKeys::WORDS] = {code[0], code[1], code[2], code[3],
                                                       (uint64_t)h << 8 | (uint64_t)depth};
        if (const uint64_t* known = judge.m_SearchStates.Find(key))
            return (int)*known;
        struct Move
        {
            int move, face, arg, cls, child;
        } moves[4];
        int nMoves = 0;
        size_t from;
        if (n > 0)
        {
            // the lowest stone left: a chow at each of its places, or a pong
            int f = 0;
            while (left[f] == 0)
                ++f;
            const int kind = KindOfFace(f);
            for (int s = 0; s < 3 && depth <= MAX_DEPTH; ++s)
            {
                const int start = f % 9 - s;
                if (kind >= 3 || s > h || start < 0 || start + 2 > 8)
                    continue;
                int wild = 0, missing = 0;
                for (int p = 0; p < 3; ++p)
                    if (p != s && (p < s || left[f - s + p] == 0))
                    {
                        wild |= 1 << p;
                        ++missing;
                    }
                if (missing > h)
                    continue;
                for (int p = 0; p < 3; ++p)
                    if (!(wild >> p & 1))
                        TakeFace(f - s + p);
                const int child = Continue(depth + 1, n - (3 - missing), h - missing);
                for (int p = 0; p < 3; ++p)
                    if (!(wild >> p & 1))
                        GiveFace(f - s + p);
                const int startClass = start == 0 ? 0 : (start == 3 ? 1 : (start == 6 ? 2 : 3));
                if (child != STATE_NONE)
                    moves[nMoves++] = {SUFFIX_CHOW, f, s | wild << 2,
                                       CLASS_CHOW + kind * 4 + startClass, child};
            }
            const int taken = left[f] < 3 ? left[f] : 3;
            if (3 - taken <= h && depth <= MAX_DEPTH)
            {
                for (int k = 0; k < taken; ++k)
                    TakeFace(f);
                const int child = Continue(depth + 1, n - taken, h - (3 - taken));
                for (int k = 0; k < taken; ++k)
                    GiveFace(f);
                const int is258 = f < 27 && f % 9 % 3 == 1;
                if (child != STATE_NONE)
                    moves[nMoves++] = {SUFFIX_PONG, f, taken, CLASS_PONG + kind * 2 + is258, child};
            }
            from = elems.size();
            for (int m = 0; m < nMoves; ++m)
            {
                const Move& mv = moves[m];
                if (mv.child == STATE_END)
                {
                    Add(from, mv.cls, mv.move, mv.face, mv.arg, -1);
                    continue;
                }
                const int32_t first = sets[2 * mv.child], count = sets[2 * mv.child + 1];
                for (int32_t e = first; e < first + count; ++e)
                    Add(from, mv.cls, mv.move, mv.face, mv.arg, e);
            }
        }
        else
        {
            // only wild stones: triples, the last of them chosen when the arrangement is scored
            from = elems.size();
            int triples = h / 3;
            if (triples > 0 && depth + triples - 1 <= MAX_DEPTH)
            {
                int32_t e = -1;
                for (int t = 0; t < triples; ++t)
                {
                    from = elems.size(); // the state holds the whole chain only
                    Add(from, t == 0 ? CLASS_WILD_TRIPLE : CLASS_OTHER_TRIPLE, SUFFIX_TRIPLE, 0,
                        t == 0, e);
                    e = (int32_t)elems.size() - 1;
                }
            }
        }
        const int id = (int)sets.size() / 2;
        sets.push_back((int32_t)from);
        sets.push_back((int32_t)(elems.size() - from));
        judge.m_SearchStates.Put(key, (uint64_t)id);
        return id;
    }

    // Writes the melds of element e into path[1..] (path[0] is the pair) and returns how many
    // groups the arrangement holds. Stones are taken as CHandSplitter takes them: those of one
    // face in their order, the wild ones from the last.
    int Materialize(int32_t e, const int* pLeft, int h)
    {
        int used[TILE_FACE_COUNT];
        for (int f = 0; f < TILE_FACE_COUNT; ++f)
            used[f] = held[f] - pLeft[f];
        int wildTop = nOrdinary + h;
        auto real = [&](int f) -> StoneInfo { return stones[firstOf[f] + used[f]++]; };
        auto wildAs = [&](int f) -> StoneInfo
        {
            StoneInfo w = stones[--wildTop];
            judge.TakeFace(&w, f, FALSE);
            return w;
        };
        int g = 1;
        for (; e >= 0 && g < 8; e = elems[e].next, ++g)
        {
            const SuffixElem& el = elems[e];
            MeldInfo& m = path[g];
            memset(&m.stones[3], 0, sizeof m.stones[3]);
            const int f = el.face;
            if (el.move == SUFFIX_CHOW)
            {
                const int s = el.arg & 3, wild = el.arg >> 2;
                m.nType = MELD_CHOW;
                for (int p = 0; p < 3; ++p)
                    m.stones[p] = wild >> p & 1 ? wildAs(f - s + p) : real(f - s + p);
            }
            else if (el.move == SUFFIX_PONG)
            {
                m.nType = MELD_PONG;
                for (int k = 0; k < 3; ++k)
                    m.stones[k] = k < el.arg ? real(f) : wildAs(f);
            }
            else
            {
                m.nType = MELD_WILD_TRIPLE;
                for (int k = 0; k < 3; ++k)
                    m.stones[k] = stones[--wildTop];
            }
        }
        return g;
    }

    // The pair root holds nReal ordinary stones (the first ones); n ordinary and h wild
    // stones are left.
    void Pair(const MeldInfo& root, int nReal, int n, int h)
    {
        memcpy(left, held, sizeof left);
        memcpy(code, heldCode, sizeof code);
        for (int k = 0; k < nReal; ++k)
            TakeFace(FaceIndex(&root.stones[k]));
        const int pairClass = judge.CoarseClass(root, false, false);
        if (n + h == 0)
        {
            Leaf(root, left, h, -1, InsertSorted(0, 0, pairClass), 1);
            return;
        }
        const int id = Build(1, n, h);
        const int32_t first = sets[2 * id], count = sets[2 * id + 1];
        for (int32_t e = first; e < first + count; ++e)
            Leaf(root, left, h, e, InsertSorted(elems[e].classes, elems[e].nClasses, pairClass),
                 1 + elems[e].nClasses);
    }

    void Leaf(const MeldInfo& root, const int* pLeft, int h, int32_t e, uint64_t classes,
              int groups)
    {
        if (nMelds + groups > HAND_MAX_MELDS)
            return;
        const uint64_t key[CArrangementKeys::WORDS] = {classes, 0, 0, 0, kKeyTag};
        int r;
        int32_t points;
        if (!judge.KnownScore(key, &r, &points))
        {
            path[0] = root;
            const int built = Materialize(e, pLeft, h);
            memcpy(&work, pBase, sizeof work);
            for (int g = 0; g < built; ++g)
                work.melds[nMelds + g] = path[built - 1 - g]; // the last meld first, the pair last
            memset(&judge.m_WinRelation, 0, sizeof judge.m_WinRelation);
            r = judge.ScoreArrangement(nMelds, &work, built);
            if (r == 3)
                return;
            points = work.nPoints;
            judge.KeepScore(key, r, points);
        }
        if (r == 0 ? (best != 0 || points > bestPoints) : (best == 2 && r == 1))
        {
            bestPoints = points;
            best = r < best ? r : best;
        }
        result = r < result ? r : result;
    }
};

int CPublicJudge::CheckNormalCounted(const StoneInfo* pStones, int n, int h, int nMelds,
                                     WinInfo* pWin, const int (*pPairs)[2], int nPairs)
{
    struct Coarse
    {
        bool& flag;
        explicit Coarse(bool& f) : flag(f) { flag = true; }
        ~Coarse() { flag = false; }
    } coarse(m_bCoarseKeys);
    if (m_SuffixSets.empty())
        m_SearchStates.Begin(); // no state is known
    CountedSearch search(*this, pStones, n, nMelds, pWin);
    for (int c = 0; c < nPairs; ++c)
    {
        const int i = pPairs[c][0], j = pPairs[c][1];
        MeldInfo root;
        memset(&root, 0, sizeof root);
        root.nType = MELD_PAIR;
        root.stones[0] = pStones[i];
        root.stones[1] = pStones[j];
        int hRest = h, nRest = n - 2, nReal = 2;
        if (j >= n && i < n)
        {
            root.stones[1].nKind = pStones[i].nKind;
            root.stones[1].nRank = pStones[i].nRank;
            hRest = h - 1;
            nRest = n - 1;
            nReal = 1;
        }
        else if (j >= n)
        {
            hRest = h - 2;
            nRest = n;
            nReal = 0;
        }
        search.Pair(root, nReal, nRest, hRest);
    }
    if (search.best != 2)
        pWin->nPoints = search.bestPoints;
    pWin->nGroupCount = m_nGroupLimit;
    return search.result;
}
