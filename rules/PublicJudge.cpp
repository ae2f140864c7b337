// Rules engine: set-up, rule words and modes, the fan table file, small operations, sorting,
// stone statistics, claim options and the checks of received arrangements.
#include "rules/PublicJudge.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/text/Log.h"

namespace
{
// Points per fan for modes 3-6; -1 leaves the fan as it is.
const signed char kModePoints[4][FAN_COUNT] = {
    // 0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36
    {8, 6, 4, 4, 3, 2, 2,  2,  2,  2,  2,  2,  2,  2,  1,  1,  -1, -1, 6,
     4, 1, 1, 1, 2, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {6, 5, 4, 3, 3,  -1, 2,  2,  2,  2,  2,  2,  -1, -1, 1,  -1, 2,  2, 4,
     3, 2, 2, 1, -1, 2,  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {-1, -1, -1, 5, 2,  2,  2, 2,  2,  -1, -1, -1, -1, 1, -1, 1, -1, -1, 6,
     5,  -1, -1, 1, -1, -1, 5, -1, -1, -1, 1,  1,  2,  2, 3,  3, 2,  1},
    {-1, -1, 4,  2, 2,  2,  2, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2,
     2,  2,  -1, 1, -1, -1, 2, 2, 2,  2,  -1, 1,  1,  1,  1,  1,  1,  -1},
};

// Indexed by fan number; GetFanName's upper bound of 13 must follow the size of this table.
const char* const kFanNames[14] = {
    "天和", "地和",         "8花",          "字一色", "乱风向", "清碰",   "清一色",
    "混碰", "混一色大吊车", "碰碰胡大吊车", "大吊车", "杠开",   "碰碰胡", "混一色",
};

// A small reader of the fan table file: [section] lines and key=value lines, names compared
// without case, values trimmed and read up to 255 characters.
struct IniFile
{
    // The bytes of the file plus one closing 0, which Get leaves out of its scan.
    std::vector<char> text;

    bool Load(const char* pszPath)
    {
        FILE* f = fopen(pszPath, "rb");
        if (!f)
            return false;
        char buf[4096];
        size_t got;
        while ((got = fread(buf, 1, sizeof buf, f)) > 0)
            text.insert(text.end(), buf, buf + got);
        fclose(f);
        text.push_back(0);
        return true;
    }

    // The added 0 means the caller's bytes need no terminator of their own.
    void LoadBytes(const char* bytes, size_t length)
    {
        text.assign(bytes, bytes + length);
        text.push_back(0);
    }

    // Copies the value of section/key into out (size 256); false when absent.
    bool Get(const char* pszSection, const char* pszKey, char* out) const
    {
        if (text.empty())
            return false;
        const char* p = &text[0];
        const char* end = p + text.size() - 1;
        bool inSection = false;
        while (p < end)
        {
            const char* eol = p;
            while (eol < end && *eol != '\n')
                ++eol;
            const char* a = p;
            const char* b = eol;
            while (a < b && isspace((unsigned char)*a))
                ++a;
            while (b > a && isspace((unsigned char)b[-1]))
                --b;
            if (a < b && *a == '[')
            {
                const char* close = (const char*)memchr(a, ']', b - a);
                size_t len = close ? (size_t)(close - a - 1) : 0;
                // A header without a closing bracket ends the current section, so the keys below
                // it are ignored. Because every header sets the flag anew, a section that appears
                // twice is searched in both places.
                inSection =
                    close && len == strlen(pszSection) && strncasecmp(a + 1, pszSection, len) == 0;
            }
            else if (inSection && a < b)
            {
                // The first '=' divides the line, so a value may contain further ones.
                const char* eq = (const char*)memchr(a, '=', b - a);
                if (eq)
                {
                    const char* ke = eq;
                    while (ke > a && isspace((unsigned char)ke[-1]))
                        --ke;
                    // The lengths are compared first, so that "color1" does not match a key such
                    // as "color10". The first match wins over later duplicates.
                    if ((size_t)(ke - a) == strlen(pszKey) && strncasecmp(a, pszKey, ke - a) == 0)
                    {
                        const char* v = eq + 1;
                        while (v < b && isspace((unsigned char)*v))
                            ++v;
                        size_t len = (size_t)(b - v);
                        // 255 characters and the closing 0 fill the caller's 256 bytes exactly.
                        if (len > 255)
                            len = 255;
                        memcpy(out, v, len);
                        out[len] = 0;
                        return true;
                    }
                }
            }
            // The last line may lack a newline; p then goes to end, not past it.
            p = eol < end ? eol + 1 : end;
        }
        return false;
    }
};

const std::vector<int> kEmptyList;
// Empty: the working folder's ".\fans.dat".
char g_szFanFile[260] = "";
}

void CPublicJudge::SetFanFilePath(const char* pszPath)
{
    // The path is shared by all engines and cut to 259 characters. It is only stored here: an
    // engine reads the file when Init or LoadFans runs.
    snprintf(g_szFanFile, sizeof g_szFanFile, "%s", pszPath ? pszPath : "");
}

const char* CPublicJudge::GetFanFilePath()
{
    return g_szFanFile[0] ? g_szFanFile : ".\\fans.dat";
}

// Until Init runs, the check pointers are null and the face stones all zero, so Init has to come
// before scoring. JUDGE_NO_HUN (0xFFFF) gives kind 15 and rank 15 under IsHunFace's mask, which no
// real face has.
CPublicJudge::CPublicJudge(int nRule)
    : m_nAllHonoursMark(0), m_nDragonPongMark(0), m_nWindPongMark(0), m_nRuleFlags(0),
      m_nRule(nRule), m_nMode(2), m_nOption(0), m_nHunCode(JUDGE_NO_HUN), m_nFanCount(0),
      m_nStoneLimit(0), m_nGroupLimit(0), m_pHand(NULL), m_nRuleOption(0), m_nClaimMark(0),
      m_nRecordFan(0), m_LeafKeys(1024), m_PairKeys(512), m_ReadyScores(8192), m_bPointsOnly(false)
{
    memset(&m_Relation, 0, sizeof m_Relation);
    memset(&m_WinRelation, 0, sizeof m_WinRelation);
    memset(&m_WinStats, 0, sizeof m_WinStats);
    memset(m_Fans, 0, sizeof m_Fans);
    memset(m_Enable, 0, sizeof m_Enable);
    memset(m_FaceStones, 0, sizeof m_FaceStones);
}

CPublicJudge::~CPublicJudge()
{
}

// Clears the fan points along with the pointers, so SetJudgeMode must be called after it. The
// result is that of LoadFans: FALSE means no list was read, though the check table and face stones
// are ready by then.
BOOL CPublicJudge::Init()
{
    typedef int (CPublicJudge::*Check)(WinInfo*);
    static const Check kChecks[FAN_COUNT] = {
        &CPublicJudge::CheckFan0,  &CPublicJudge::CheckFan1,  &CPublicJudge::CheckFan2,
        &CPublicJudge::CheckFan3,  &CPublicJudge::CheckFan4,  &CPublicJudge::CheckFan5,
        &CPublicJudge::CheckFan6,  &CPublicJudge::CheckFan7,  &CPublicJudge::CheckFan8,
        &CPublicJudge::CheckFan9,  &CPublicJudge::CheckFan10, &CPublicJudge::CheckFan11,
        &CPublicJudge::CheckFan12, &CPublicJudge::CheckFan13, &CPublicJudge::CheckFan14,
        &CPublicJudge::CheckFan15, &CPublicJudge::CheckFan16, &CPublicJudge::CheckFan17,
        &CPublicJudge::CheckFan18, &CPublicJudge::CheckFan19, &CPublicJudge::CheckFan20,
        &CPublicJudge::CheckFan21, &CPublicJudge::CheckFan22, &CPublicJudge::CheckFan23,
        &CPublicJudge::CheckFan24, &CPublicJudge::CheckFan25, &CPublicJudge::CheckFan26,
        &CPublicJudge::CheckFan27, &CPublicJudge::CheckFan28, &CPublicJudge::CheckFan29,
        &CPublicJudge::CheckFan30, &CPublicJudge::CheckFan31, &CPublicJudge::CheckFan32,
        &CPublicJudge::CheckFan33, &CPublicJudge::CheckFan34, &CPublicJudge::CheckFan35,
        &CPublicJudge::CheckFan36,
    };
    m_nFanCount = FAN_COUNT;
    m_nStoneLimit = HAND_MAX_STONES;
    m_nGroupLimit = 5;
    memset(m_Fans, 0, sizeof m_Fans);
    for (int i = 0; i < FAN_COUNT; ++i)
    {
        m_Fans[i].pfnCheck = kChecks[i];
        // Fans 29 and up have no record operation, so a caller must test pfnRecord for NULL.
        m_Fans[i].pfnRecord = i <= 28 ? &CPublicJudge::RecordFan : NULL;
    }
    for (int i = 0; i < TILE_FACE_COUNT; ++i)
    {
        unsigned k, r;
        TileFaceOfIndex(i, &k, &r);
        m_FaceStones[i].nKind = (int)k;
        m_FaceStones[i].nRank = (int)r;
        // Kind, rank and copy take one hex digit each from the top: kind 2, rank 4 gives 0x240
        // with STONE_FACE_COPY in the low digit.
        m_FaceStones[i].nCode = (int)(k << 8 | r << 4 | STONE_FACE_COPY);
    }
    return LoadFans(GetFanFilePath());
}

namespace
{
// Fills the list at mode * 6 + colour from key "colorN" of section "modeN"; mode 3, colour 2 is
// list 20. Missing or blank keys are skipped and leave their lists as they were.
BOOL ListsOf(const IniFile& ini, std::vector<int>* pLists)
{
    BOOL any = FALSE;
    char section[16], key[16], value[256];
    for (int mode = 0; mode < 9; ++mode)
    {
        snprintf(section, sizeof section, "mode%d", mode);
        for (int colour = 0; colour < 6; ++colour)
        {
            snprintf(key, sizeof key, "color%d", colour);
            if (!ini.Get(section, key, value) || !value[0])
                continue;
            any = TRUE;
            std::vector<int>& list = pLists[mode * 6 + colour];
            const char* p = value;
            while (*p)
            {
                while (*p == ' ' || *p == '\t')
                    ++p;
                if (!*p)
                    break;
                // Only blanks and tabs separate numbers: "5 12 30" gives three entries, but "5,12"
                // gives just 5, since atoi stops at the comma and the loop below skips the rest of
                // the word.
                list.push_back(atoi(p));
                while (*p && *p != ' ' && *p != '\t')
                    ++p;
            }
        }
    }
    return any;
}
} // namespace

BOOL CPublicJudge::ReadFanLists(const char* pszPath, std::vector<int>* pLists)
{
    IniFile ini;
    // When the file cannot be opened, pLists is left untouched.
    if (!pszPath || !*pszPath || !ini.Load(pszPath))
        return FALSE;
    return ListsOf(ini, pLists);
}

BOOL CPublicJudge::ParseFanLists(const void* pBytes, size_t nLength, std::vector<int>* pLists)
{
    if (!pBytes || !pLists)
        return FALSE;
    IniFile ini;
    ini.LoadBytes(static_cast<const char*>(pBytes), nLength);
    return ListsOf(ini, pLists);
}

// Appends to the engine's current lists; to replace them, read into a separate set and pass it to
// ReplaceFanLists.
BOOL CPublicJudge::LoadFans(const char* pszPath)
{
    return ReadFanLists(pszPath, m_FanLists);
}

void CPublicJudge::ReplaceFanLists(std::vector<int>* pLists)
{
    // Swapping exchanges the contents without copying any numbers. pLists must have all
    // JUDGE_FAN_LISTS entries, and a reference obtained from GetFanList shows the new list
    // afterwards.
    for (int i = 0; i < JUDGE_FAN_LISTS; ++i)
        m_FanLists[i].swap(pLists[i]);
}

const std::vector<int>& CPublicJudge::GetFanList(int nMode, int nColour) const
{
    // An index out of range gets a shared empty list, so the returned reference is valid for any
    // input.
    if (nMode < 0 || nMode >= 9 || nColour < 0 || nColour >= 6)
        return kEmptyList;
    return m_FanLists[nMode * 6 + nColour];
}

void CPublicJudge::SetJudgeRule(int nRule, int nOption)
{
    // m_nOption is shared with SetJudgeMode, so the later of the two calls decides it.
    m_nRule = nRule;
    m_nOption = nOption;
}

void CPublicJudge::SetJudgeMode(int nMode, int nOption)
{
    m_nMode = nMode;
    m_nOption = nOption;
    if (nMode >= 3 && nMode <= 6)
    {
        const signed char* points = kModePoints[nMode - 3];
        for (int i = 0; i < FAN_COUNT; ++i)
            if (points[i] >= 0)
                m_Fans[i].nPoints = points[i];
        // Overrides the 2 points that the mode 3 row gives fan 12. The flag is read only here, so
        // SetRuleFlags must come before SetJudgeMode.
        if (nMode == 3 && (m_nRuleFlags & JUDGE_FLAG_SELF_DRAW_ONE))
            m_Fans[12].nPoints = 1;
    }
    else
    {
        // The plain modes score nothing: a table switched to one by a rule message must not
        // score the points an earlier mode wrote.
        for (int i = 0; i < FAN_COUNT; ++i)
            m_Fans[i].nPoints = 0;
    }
}

void CPublicJudge::SetHun(int nCode)
{
    m_nHunCode = nCode;
}

BOOL CPublicJudge::IsHunFace(int nKind, int nRank) const
{
    // The mask drops the copy digit, so any copy of the wild tile matches: kind 2, rank 4 becomes
    // 0x240 on the right-hand side.
    return m_nHunCode != 0 && (m_nHunCode & 0xFF0) == (((nKind << 4) + nRank) << 4);
}

// Either output may be NULL. The copies carry no length, so the caller's buffers must hold the
// longest name and the printed number. The points are those of the mode set last.
BOOL CPublicJudge::GetFanName(int nIndex, char* pszName, char* pszPoints)
{
    if (nIndex < 0 || nIndex > 13)
        return FALSE;
    if (pszName)
        strcpy(pszName, kFanNames[nIndex]);
    if (pszPoints)
        sprintf(pszPoints, "%d", m_Fans[nIndex].nPoints);
    return TRUE;
}

int CPublicJudge::FaceIndex(int nKind, int nRank)
{
    // Suits take 0-26, winds 27-30 and dragons 31-33. Dragons need their own base because there
    // are only four winds: kind 3, rank 2 is 29 and kind 4, rank 1 is 32, where kind * 9 would
    // give 37.
    return nKind >= 4 ? 31 + nRank : nKind * 9 + nRank;
}

int CPublicJudge::FaceIndex(const StoneInfo* pStone)
{
    return FaceIndex(pStone->nKind, pStone->nRank);
}

// nCode stays as it is, so a wild stone given a face is still recognised by IsHun, which goes by
// the code.
void CPublicJudge::SetStoneFace(StoneInfo* pStone, int nKind, int nRank)
{
    pStone->nKind = nKind;
    pStone->nRank = nRank;
}

// Lets a stone stand for the given face while keeping its code. With bCount, m_WinRelation moves
// one stone from the wild count to that face, so call it that way once for each wild stone placed.
// A face out of range changes neither the stone nor the counts.
void CPublicJudge::TakeFace(StoneInfo* pStone, int nFace, BOOL bCount)
{
    if (nFace < 0 || nFace >= TILE_FACE_COUNT)
        return;
    pStone->nKind = m_FaceStones[nFace].nKind;
    pStone->nRank = m_FaceStones[nFace].nRank;
    if (bCount)
    {
        StonesRelation& r = m_WinRelation;
        int k = pStone->nKind;
        // Must be tested before the count goes up: a zero here means the kind is new to the hand.
        if (r.kindCount[k] == 0)
            ++r.nKinds;
        ++r.kindCount[k];
        ++r.faceCount[nFace];
        --r.nHun;
    }
}

void CPublicJudge::SortStones(StoneInfo* pStones, int n)
{
    if (!pStones || n <= 1)
        return;
    // Stones beyond the limit are neither read nor moved.
    if (n > HAND_MAX_STONES)
        n = HAND_MAX_STONES;
    // A wild stone on offer goes to the end first.
    if (IsHun(&pStones[0]))
    {
        // The comparison in the selection below is strict, so another wild stone does not displace
        // this one: a wild stone on offer ends in the very last place.
        StoneInfo first = pStones[0];
        memmove(pStones, pStones + 1, (n - 1) * sizeof(StoneInfo));
        pStones[n - 1] = first;
    }
    // Selection from the last position down: the greatest stone of the positions left goes
    // to the last of them, a wild stone counting above every ordinary one, so the ordinary
    // stones end in ascending order of kind and rank and the wild stones after them.
    auto key = [this](const StoneInfo& st)
    { return IsHun(&st) ? 0x7FFFFFFF : st.nKind * 16 + st.nRank; };
    // Kind * 16 leaves room for ranks up to 8, so kinds never mix: kind 1, rank 0 (16) sorts after
    // kind 0, rank 8 (8). Swaps may change the order of equal stones.
    for (int i = n - 1; i > 0; --i)
    {
        int top = i;
        for (int j = 0; j < i; ++j)
            if (key(pStones[j]) > key(pStones[top]))
                top = j;
        if (top != i)
        {
            StoneInfo t = pStones[i];
            pStones[i] = pStones[top];
            pStones[top] = t;
        }
    }
}

// Counts the stones by kind and face, then adds the melds of m_pHand to the totals. The counters
// are increased, not cleared, so pRel must arrive zeroed. The concealed counts cover only the
// stones passed in.
void CPublicJudge::GetStonesRelation(const StoneInfo* pStones, int n, StonesRelation* pRel)
{
    if (!pRel)
        return;
    try
    {
        StonesRelation& r = *pRel;
        // Stays 1 unless a chow is found among the melds; a wind set does not clear it.
        r.nNoChow = 1;
        if (n > HAND_MAX_STONES)
            n = HAND_MAX_STONES;
        for (int i = 0; i < n; ++i)
        {
            const StoneInfo& st = pStones[i];
            if (IsHun(&st))
            {
                // A wild stone has no face yet, so it enters neither the kind nor the face counts.
                ++r.nHun;
                continue;
            }
            // Kind and rank index the arrays below, so a stone outside their ranges is passed
            // over.
            if (!ValidStone(&st))
                continue;
            int f = FaceIndex(&st);
            if (r.concealedKindCount[st.nKind]++ == 0)
                ++r.nConcealedKinds;
            if (r.concealedFaceCount[f]++ == 0)
                ++r.nConcealedFaces;
        }
        // The totals start from the concealed counts and must be copied before the melds are
        // added, or the two sets would no longer differ.
        r.nKinds = r.nConcealedKinds;
        memcpy(r.kindCount, r.concealedKindCount, sizeof r.kindCount);
        memcpy(r.faceCount, r.concealedFaceCount, sizeof r.faceCount);
        // Melds come from m_pHand, not from an argument, so it must already point to the hand
        // these stones belong to. With HAND_MAX_STONES stones they are not read.
        if (n < HAND_MAX_STONES && m_pHand)
        {
            int m = m_pHand->nMeldCount;
            if (m < 0)
                m = 0;
            if (m > HAND_MAX_MELDS)
                m = HAND_MAX_MELDS;
            for (int i = 0; i < m; ++i)
            {
                const MeldInfo& meld = m_pHand->melds[i];
                const StoneInfo& s0 = meld.stones[0];
                // The first stone decides the kind, so a meld whose first stone is invalid is left
                // out entirely.
                if (!ValidStone(&s0))
                    continue;
                if (r.kindCount[s0.nKind] == 0)
                    ++r.nKinds;
                // Every meld adds three to its kind, a kong included, while a kong's face count
                // rises by four: a kong of kind 1, rank 4 adds 3 to kindCount[1] and 4 to
                // faceCount[13].
                r.kindCount[s0.nKind] += 3;
                int f = FaceIndex(&s0);
                if (meld.nType == MELD_CHOW || meld.nType == MELD_WIND_SET)
                {
                    // One tile to each face of the set, as its stones show them: a wind set
                    // need not run f, f + 1, f + 2 (east, south and north).
                    for (int k = 0; k < 3; ++k)
                        if (ValidStone(&meld.stones[k]))
                            ++r.faceCount[FaceIndex(&meld.stones[k])];
                    if (meld.nType == MELD_CHOW)
                        r.nNoChow = 0;
                }
                else if (meld.nType == MELD_PONG)
                    r.faceCount[f] += 3;
                else
                    r.faceCount[f] += 4;
            }
        }
    }
    catch (...)
    {
        // The exception ends here, and pRel keeps whatever had been counted up to that point.
        g_Log.Log("[exception] CPublicJudge::GetStonesRelation()");
    }
}
