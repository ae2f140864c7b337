// Collection templates: CArray, CList and CMap, with MFC's members and semantics.
//
// New elements are value-initialized: numbers, pointers and structs without a constructor of
// their own (even with CString members) start as 0, as MFC's zero-filled storage gives them;
// a class with its own constructor gets exactly what that constructor sets. Elements are moved
// (not copied bit by bit) when storage grows, so any copyable type may be stored.
//
// Index checks: GetAt/ElementAt/operator[] with an index outside [0, GetSize()) throw
// CInvalidArgException* (as MFC does); SetAt with a bad index, RemoveAt with a bad range and
// InsertAt with a negative index assert in debug builds and change nothing.
// afx.h first: it includes afxcoll.h, which needs this header whole.
#include "afx.h"

#ifndef PEXA_AFX_AFXTEMPL_H
#define PEXA_AFX_AFXTEMPL_H

#include <utility>

// Empty on purpose: a POSITION is an opaque handle. CList and CMap cast it to and from their own
// node pointers, and nothing ever reads a __POSITION object.
struct __POSITION
{
};
typedef __POSITION* POSITION;
// A non-NULL marker, because NULL already means "no more elements". CMap starts its walks with it;
// CList::Node rejects it, as it is not a node address.
#define BEFORE_START_POSITION ((POSITION)-1L)

// ---------------------------------------------------------------------------------------------
// Element helpers (overridable per type, as in MFC)

template <class TYPE> inline void AFXAPI ConstructElements(TYPE* pElements, INT_PTR nCount)
{
    for (; nCount--; ++pElements)
        ::new (static_cast<void*>(pElements)) TYPE();
}

// Ends the lifetime of the elements but leaves their storage allocated; freeing the block is up to
// the caller.
template <class TYPE> inline void AFXAPI DestructElements(TYPE* pElements, INT_PTR nCount)
{
    for (; nCount--; ++pElements)
        pElements->~TYPE();
}

// Uses assignment, not construction, so the destination elements must already exist. This is why
// Append and Copy call SetSize first.
template <class TYPE> inline void AFXAPI CopyElements(TYPE* pDest, const TYPE* pSrc, INT_PTR nCount)
{
    while (nCount--)
        *pDest++ = *pSrc++;
}

// The two sides may differ in type, so a map with CString keys can be searched with an LPCSTR
// argument without building a CString for each comparison.
template <class TYPE, class ARG_TYPE>
inline BOOL AFXAPI CompareElements(const TYPE* pElement1, const ARG_TYPE* pElement2)
{
    return *pElement1 == *pElement2;
}

// Hash of a map key. Numbers and pointers hash as themselves; strings by their bytes. A map
// with another key type needs its own HashKey overload.
template <class ARG_KEY> inline UINT AFXAPI HashKey(ARG_KEY key)
{
    // Drops the low four bits, so the keys 32 to 47 all give 2. Such keys share a bucket and the
    // same nHashValue, and only CompareElements tells them apart.
    return static_cast<UINT>((DWORD_PTR)key >> 4);
}

// Computes hash * 33 + byte for each character, wrapping as unsigned arithmetic does. "ab" gives
// 97 * 33 + 98 = 3299. NULL gives 0, the same as an empty string.
inline UINT AFXAPI HashKeyString(LPCSTR key)
{
    UINT nHash = 0;
    if (key != NULL)
        while (*key)
            nHash = (nHash << 5) + nHash + static_cast<unsigned char>(*key++);
    return nHash;
}

// The specializations are picked by the exact ARG_KEY, since CMap calls HashKey<ARG_KEY>
// explicitly. They all go through HashKeyString, so equal text hashes alike whichever string type
// carries it.
template <> inline UINT AFXAPI HashKey<LPCSTR>(LPCSTR key)
{
    return HashKeyString(key);
}
template <> inline UINT AFXAPI HashKey<LPSTR>(LPSTR key)
{
    return HashKeyString(key);
}
template <> inline UINT AFXAPI HashKey<const CString&>(const CString& key)
{
    return HashKeyString(key);
}
template <> inline UINT AFXAPI HashKey<CString>(CString key)
{
    return HashKeyString(key);
}

// ---------------------------------------------------------------------------------------------
// CArray

template <class TYPE, class ARG_TYPE = const TYPE&> class CArray : public CObject
{
public:
    CArray() : m_pData(NULL), m_nSize(0), m_nMaxSize(0), m_nGrowBy(-1) {}
    virtual ~CArray() { RemoveAll(); }

    INT_PTR GetSize() const { return m_nSize; }
    INT_PTR GetCount() const { return m_nSize; }
    BOOL IsEmpty() const { return m_nSize == 0; }
    // Gives -1 for an empty array, so a loop running up to and including this bound does not
    // execute.
    INT_PTR GetUpperBound() const { return m_nSize - 1; }

    // nGrowBy: how many elements to add when the storage fills (-1: a growing step).
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1)
    {
        ASSERT(nNewSize >= 0);
        // The step is remembered for later calls. A step of 0 is stored too, but below it selects
        // the automatic step just as -1 does.
        if (nGrowBy >= 0)
            m_nGrowBy = nGrowBy;
        if (nNewSize < 0)
            return;
        if (nNewSize == 0)
        {
            RemoveAll();
            return;
        }
        if (nNewSize > m_nMaxSize)
        {
            INT_PTR nStep = m_nGrowBy;
            if (nStep <= 0)
            {
                // An eighth of the current size, kept within 4 to 1024. A full array of 40 grows
                // by 5 to 45, while one of 10 would get 1 and is raised to 4, giving 14.
                nStep = m_nSize / 8;
                nStep = nStep < 4 ? 4 : (nStep > 1024 ? 1024 : nStep);
            }
            INT_PTR nNewMax = m_nMaxSize + nStep;
            // A large request overrides the step: going from 0 to 100 elements allocates exactly
            // 100, not 4.
            if (nNewMax < nNewSize)
                nNewMax = nNewSize;
            Reallocate(nNewMax);
        }
        if (nNewSize > m_nSize)
            ConstructElements<TYPE>(m_pData + m_nSize, nNewSize - m_nSize);
        else if (nNewSize < m_nSize)
            DestructElements<TYPE>(m_pData + nNewSize, m_nSize - nNewSize);
        // Updated last, because Reallocate and the construct and destroy calls above all work from
        // the old size.
        m_nSize = nNewSize;
    }

    // Trims the capacity to the size. Elements move to a new block when there is slack, so
    // pointers from GetData and element references become stale.
    void FreeExtra()
    {
        if (m_nSize != m_nMaxSize)
        {
            if (m_nSize == 0)
                RemoveAll();
            else
                Reallocate(m_nSize);
        }
    }

    // Destroys the elements and frees the block as well. m_nGrowBy is kept, so a refilled array
    // still grows by the step chosen earlier.
    void RemoveAll()
    {
        if (m_pData != NULL)
        {
            DestructElements<TYPE>(m_pData, m_nSize);
            ::operator delete(static_cast<void*>(m_pData));
        }
        m_pData = NULL;
        m_nSize = m_nMaxSize = 0;
    }

    const TYPE& GetAt(INT_PTR nIndex) const
    {
        CheckIndex(nIndex);
        return m_pData[nIndex];
    }
    // The reference points straight into the block. It goes stale when the array reallocates, and
    // after InsertAt or RemoveAt it may refer to a different element.
    TYPE& GetAt(INT_PTR nIndex)
    {
        CheckIndex(nIndex);
        return m_pData[nIndex];
    }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement)
    {
        ASSERT(nIndex >= 0 && nIndex < m_nSize);
        if (nIndex >= 0 && nIndex < m_nSize)
            m_pData[nIndex] = newElement;
    }
    const TYPE& ElementAt(INT_PTR nIndex) const
    {
        CheckIndex(nIndex);
        return m_pData[nIndex];
    }
    TYPE& ElementAt(INT_PTR nIndex)
    {
        CheckIndex(nIndex);
        return m_pData[nIndex];
    }
    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return GetAt(nIndex); }
    const TYPE* GetData() const { return m_pData; }
    TYPE* GetData() { return m_pData; }

    // Sets an element, growing the array to hold it.
    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
    {
        ASSERT(nIndex >= 0);
        if (nIndex < 0)
            return;
        if (nIndex >= m_nSize)
        {
            TYPE copy(newElement); // newElement may be one of our own elements
            // May free the block that newElement refers to, which is why the copy has to be taken
            // before this call.
            SetSize(nIndex + 1);
            m_pData[nIndex] = std::move(copy);
        }
        else
        {
            m_pData[nIndex] = newElement;
        }
    }
    // The old size is the index of the new element, so SetAtGrow always takes its growing branch
    // here.
    INT_PTR Add(ARG_TYPE newElement)
    {
        INT_PTR nIndex = m_nSize;
        SetAtGrow(nIndex, newElement);
        return nIndex;
    }
    // Returns the index of the first appended element.
    INT_PTR Append(const CArray& src)
    {
        INT_PTR nOldSize = m_nSize;
        // Without the detour a self-append would go wrong, because SetSize also changes
        // src.m_nSize. With 3 elements the size would become 6, and 6 elements would then be
        // copied to index 3, past the end.
        if (this == &src)
        {
            CArray copy;
            copy.Copy(src);
            return Append(copy);
        }
        SetSize(m_nSize + src.m_nSize);
        CopyElements<TYPE>(m_pData + nOldSize, src.m_pData, src.m_nSize);
        return nOldSize;
    }
    // Replaces the contents: surviving elements are assigned over, not rebuilt, and surplus ones
    // are destroyed by SetSize. m_nGrowBy is not taken from src.
    void Copy(const CArray& src)
    {
        if (this == &src)
            return;
        SetSize(src.m_nSize);
        CopyElements<TYPE>(m_pData, src.m_pData, src.m_nSize);
    }

    // Inserts nCount copies at nIndex; an index past the end grows the array first.
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1)
    {
        ASSERT(nIndex >= 0 && nCount > 0);
        if (nIndex < 0 || nCount <= 0)
            return;
        TYPE copy(newElement); // newElement may be one of our own elements
        OpenGap(nIndex, nCount);
        for (INT_PTR i = 0; i < nCount; ++i)
            m_pData[nIndex + i] = copy;
    }
    void InsertAt(INT_PTR nStartIndex, CArray* pNewArray)
    {
        ASSERT(pNewArray != NULL && nStartIndex >= 0);
        if (pNewArray == NULL || nStartIndex < 0 || pNewArray->GetSize() == 0)
            return;
        // Working from a copy lets pNewArray be this same array, whose elements OpenGap is about
        // to shift.
        CArray copy;
        copy.Copy(*pNewArray);
        OpenGap(nStartIndex, copy.m_nSize);
        for (INT_PTR i = 0; i < copy.m_nSize; ++i)
            m_pData[nStartIndex + i] = copy.m_pData[i];
    }
    // Closes the gap by moving the tail down, then destroys the vacated slots at the end. Removing
    // 2 at index 1 from A B C D E moves D and E to slots 1 and 2 and destroys slots 3 and 4. The
    // capacity stays as it was.
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1)
    {
        ASSERT(nIndex >= 0 && nCount >= 0 && nIndex <= m_nSize - nCount);
        // Comparing with m_nSize - nCount, rather than adding nIndex and nCount, keeps a huge
        // count from overflowing the sum.
        if (nIndex < 0 || nCount < 0 || nIndex > m_nSize - nCount)
            return;
        for (INT_PTR i = nIndex; i + nCount < m_nSize; ++i)
            m_pData[i] = std::move(m_pData[i + nCount]);
        DestructElements<TYPE>(m_pData + m_nSize - nCount, nCount);
        m_nSize -= nCount;
    }

protected:
    // Slots from 0 up to m_nSize hold live objects; slots from there up to m_nMaxSize are raw
    // storage and must be constructed before use. NULL when nothing is allocated.
    TYPE* m_pData;
    INT_PTR m_nSize;
    INT_PTR m_nMaxSize;
    // Elements to add per growth; 0 or less selects the automatic step in SetSize.
    INT_PTR m_nGrowBy;

private:
    void CheckIndex(INT_PTR nIndex) const
    {
        if (nIndex < 0 || nIndex >= m_nSize)
        {
            // The assert reports the bad index in debug builds; the throw is what stops the access
            // in release builds too.
            ASSERT(FALSE);
            AfxThrowInvalidArgException();
        }
    }

    // Moves the live elements into a block of nNewMax slots and frees the old one. nNewMax must
    // not be less than m_nSize, since the loop moves that many without checking. m_nSize itself
    // does not change.
    void Reallocate(INT_PTR nNewMax)
    {
        // Caps the block at 0x7FFFFFFF bytes, so the multiplication below cannot overflow. For
        // 12-byte elements the limit is 178956970.
        if (nNewMax > static_cast<INT_PTR>(0x7FFFFFFF / sizeof(TYPE)))
            AfxThrowMemoryException();
        TYPE* pNew = static_cast<TYPE*>(::operator new(nNewMax * sizeof(TYPE)));
        for (INT_PTR i = 0; i < m_nSize; ++i)
        {
            ::new (static_cast<void*>(pNew + i)) TYPE(std::move(m_pData[i]));
            m_pData[i].~TYPE();
        }
        ::operator delete(static_cast<void*>(m_pData));
        m_pData = pNew;
        m_nMaxSize = nNewMax;
    }

    // Makes nCount default elements at nIndex, shifting the rest up.
    void OpenGap(INT_PTR nIndex, INT_PTR nCount)
    {
        // Nothing needs shifting here. With size 3, index 5 and count 2 the new size is 7, and
        // slots 3 and 4 are filled with default elements as well.
        if (nIndex >= m_nSize)
        {
            SetSize(nIndex + nCount);
            return;
        }
        INT_PTR nOldSize = m_nSize;
        SetSize(m_nSize + nCount);
        // Runs from the top down, because source and destination may overlap. Opening 2 slots at
        // index 1 of A B C moves C to 4, then B to 3; going upward could overwrite elements not
        // yet moved.
        for (INT_PTR i = nOldSize - 1; i >= nIndex; --i)
            m_pData[i + nCount] = std::move(m_pData[i]);
        for (INT_PTR i = nIndex; i < nIndex + nCount; ++i)
        {
            // The slot may still hold a moved-from value, so it is destroyed and built anew to
            // give a true default element.
            m_pData[i].~TYPE();
            ConstructElements<TYPE>(m_pData + i, 1);
        }
    }
};

// ---------------------------------------------------------------------------------------------
// CList: a doubly linked list; a POSITION is a node.

template <class TYPE, class ARG_TYPE = const TYPE&> class CList : public CObject
{
protected:
    // Each node is its own allocation and never changes address, so a POSITION stays valid until
    // that node is removed, even when others are added or the node is moved within the list.
    struct CNode
    {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
    };

public:
    // nBlockSize is accepted but has no effect, since nodes are allocated one at a time.
    explicit CList(INT_PTR nBlockSize = 10) : m_pNodeHead(NULL), m_pNodeTail(NULL), m_nCount(0)
    {
        (void)nBlockSize;
    }
    virtual ~CList() { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    TYPE& GetHead() { return Checked(m_pNodeHead)->data; }
    const TYPE& GetHead() const { return Checked(m_pNodeHead)->data; }
    TYPE& GetTail() { return Checked(m_pNodeTail)->data; }
    const TYPE& GetTail() const { return Checked(m_pNodeTail)->data; }

    // Throws on an empty list through Checked. The value is moved out first because Unlink
    // destroys the node.
    TYPE RemoveHead()
    {
        CNode* pNode = Checked(m_pNodeHead);
        TYPE value(std::move(pNode->data));
        Unlink(pNode);
        return value;
    }
    TYPE RemoveTail()
    {
        CNode* pNode = Checked(m_pNodeTail);
        TYPE value(std::move(pNode->data));
        Unlink(pNode);
        return value;
    }

    POSITION AddHead(ARG_TYPE newElement) { return InsertBefore(NULL, newElement); }
    POSITION AddTail(ARG_TYPE newElement) { return InsertAfter(NULL, newElement); }
    // Puts the other list in front with its order kept. Adding 3 4 to 1 2 inserts 4, then 3,
    // giving 3 4 1 2. The copy lets pNewList be this list, and the other list is left unchanged.
    void AddHead(CList* pNewList)
    {
        if (pNewList == NULL)
            return;
        CList copy;
        copy.AddTail(pNewList);
        for (POSITION pos = copy.GetTailPosition(); pos != NULL;)
            AddHead(copy.GetPrev(pos));
    }
    void AddTail(CList* pNewList)
    {
        if (pNewList == NULL)
            return;
        INT_PTR n = pNewList->GetCount(); // a list appended to itself is appended once
        CNode* pNode = pNewList->m_pNodeHead;
        for (INT_PTR i = 0; i < n; ++i, pNode = pNode->pNext)
            AddTail(pNode->data);
    }
    void RemoveAll()
    {
        CNode* pNode = m_pNodeHead;
        while (pNode != NULL)
        {
            // Read before FreeNode, as the node's links are gone afterwards.
            CNode* pNext = pNode->pNext;
            FreeNode(pNode);
            pNode = pNext;
        }
        m_pNodeHead = m_pNodeTail = NULL;
        // Reset by hand because FreeNode does not touch the count; Unlink is what lowers it for
        // single removals.
        m_nCount = 0;
    }

    POSITION GetHeadPosition() const { return reinterpret_cast<POSITION>(m_pNodeHead); }
    POSITION GetTailPosition() const { return reinterpret_cast<POSITION>(m_pNodeTail); }
    // Returns the current element and steps rPosition on, to NULL after the last one. A caller
    // that keeps the old position may then remove that node and go on with rPosition. Passing NULL
    // throws.
    TYPE& GetNext(POSITION& rPosition)
    {
        CNode* pNode = Node(rPosition);
        rPosition = reinterpret_cast<POSITION>(pNode->pNext);
        return pNode->data;
    }
    const TYPE& GetNext(POSITION& rPosition) const
    {
        CNode* pNode = Node(rPosition);
        rPosition = reinterpret_cast<POSITION>(pNode->pNext);
        return pNode->data;
    }
    TYPE& GetPrev(POSITION& rPosition)
    {
        CNode* pNode = Node(rPosition);
        rPosition = reinterpret_cast<POSITION>(pNode->pPrev);
        return pNode->data;
    }
    const TYPE& GetPrev(POSITION& rPosition) const
    {
        CNode* pNode = Node(rPosition);
        rPosition = reinterpret_cast<POSITION>(pNode->pPrev);
        return pNode->data;
    }
    TYPE& GetAt(POSITION position) { return Node(position)->data; }
    const TYPE& GetAt(POSITION position) const { return Node(position)->data; }
    void SetAt(POSITION pos, ARG_TYPE newElement) { Node(pos)->data = newElement; }
    void RemoveAt(POSITION position) { Unlink(Node(position)); }

    // NULL inserts at the head (InsertBefore) or the tail (InsertAfter).
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement)
    {
        CNode* pOld = position != NULL ? Node(position) : m_pNodeHead;
        // Allocated before any link changes, so a failure here leaves the list as it was.
        CNode* pNew = NewNode(newElement);
        pNew->pNext = pOld;
        // The old neighbour must be read before pOld->pPrev is overwritten below. In an empty list
        // pOld is NULL, and the new node becomes both head and tail.
        pNew->pPrev = pOld != NULL ? pOld->pPrev : NULL;
        if (pNew->pPrev != NULL)
            pNew->pPrev->pNext = pNew;
        else
            m_pNodeHead = pNew;
        if (pOld != NULL)
            pOld->pPrev = pNew;
        else
            m_pNodeTail = pNew;
        return reinterpret_cast<POSITION>(pNew);
    }
    // Mirror of InsertBefore, working from the tail side. With NULL on an empty list it also sets
    // both ends to the new node.
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement)
    {
        CNode* pOld = position != NULL ? Node(position) : m_pNodeTail;
        CNode* pNew = NewNode(newElement);
        pNew->pPrev = pOld;
        pNew->pNext = pOld != NULL ? pOld->pNext : NULL;
        if (pNew->pNext != NULL)
            pNew->pNext->pPrev = pNew;
        else
            m_pNodeTail = pNew;
        if (pOld != NULL)
            pOld->pNext = pNew;
        else
            m_pNodeHead = pNew;
        return reinterpret_cast<POSITION>(pNew);
    }

    // The first element equal to searchValue after startAfter (from the head when NULL).
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = NULL) const
    {
        // The search begins after startAfter itself, so passing the previous hit finds the next
        // match.
        CNode* pNode = startAfter != NULL ? Node(startAfter)->pNext : m_pNodeHead;
        for (; pNode != NULL; pNode = pNode->pNext)
            if (CompareElements(&pNode->data, &searchValue))
                return reinterpret_cast<POSITION>(pNode);
        return NULL;
    }
    // The position of the nIndex-th element (from 0), or NULL.
    POSITION FindIndex(INT_PTR nIndex) const
    {
        // The range check is what keeps the walk below from running off the end, as the loop does
        // not test for NULL.
        if (nIndex < 0 || nIndex >= m_nCount)
            return NULL;
        CNode* pNode = m_pNodeHead;
        while (nIndex--)
            pNode = pNode->pNext;
        return reinterpret_cast<POSITION>(pNode);
    }

    // Relinks the node without freeing it, so its POSITION and the count stay the same.
    void MoveToHead(POSITION pos)
    {
        CNode* pNode = Node(pos);
        // Also covers a list of one node. Past this point there are at least two, so m_pNodeHead
        // is not NULL after Detach.
        if (pNode == m_pNodeHead)
            return;
        Detach(pNode);
        pNode->pPrev = NULL;
        pNode->pNext = m_pNodeHead;
        m_pNodeHead->pPrev = pNode;
        m_pNodeHead = pNode;
    }
    void MoveToTail(POSITION pos)
    {
        CNode* pNode = Node(pos);
        if (pNode == m_pNodeTail)
            return;
        Detach(pNode);
        pNode->pNext = NULL;
        pNode->pPrev = m_pNodeTail;
        m_pNodeTail->pNext = pNode;
        m_pNodeTail = pNode;
    }

protected:
    CNode* m_pNodeHead;
    CNode* m_pNodeTail;
    INT_PTR m_nCount;

private:
    // Catches NULL and the start marker only. The caller must pass the position of a node that is
    // still in this list.
    static CNode* Node(POSITION pos)
    {
        if (pos == NULL || pos == BEFORE_START_POSITION)
        {
            ASSERT(FALSE);
            AfxThrowInvalidArgException();
        }
        return reinterpret_cast<CNode*>(pos);
    }
    static CNode* Checked(CNode* pNode)
    {
        if (pNode == NULL)
        {
            ASSERT(FALSE); // empty list
            AfxThrowInvalidArgException();
        }
        return pNode;
    }
    // Returns a node that is already counted but not yet linked; InsertBefore and InsertAfter link
    // it right away. TYPE needs both a default constructor and assignment.
    CNode* NewNode(ARG_TYPE value)
    {
        CNode* pNode = static_cast<CNode*>(::operator new(sizeof(CNode)));
        pNode->pNext = pNode->pPrev = NULL;
        ConstructElements<TYPE>(&pNode->data, 1);
        try
        {
            pNode->data = value;
        }
        catch (...)
        {
            // The data member has been constructed by now, so FreeNode can destroy it and release
            // the storage before the exception goes on.
            FreeNode(pNode);
            throw;
        }
        ++m_nCount;
        return pNode;
    }
    static void FreeNode(CNode* pNode)
    {
        DestructElements<TYPE>(&pNode->data, 1);
        ::operator delete(static_cast<void*>(pNode));
    }
    // Joins the neighbours and fixes the ends. The node's own links and m_nCount are left alone,
    // so the Move methods must set both links again.
    void Detach(CNode* pNode)
    {
        if (pNode->pPrev != NULL)
            pNode->pPrev->pNext = pNode->pNext;
        else
            m_pNodeHead = pNode->pNext;
        if (pNode->pNext != NULL)
            pNode->pNext->pPrev = pNode->pPrev;
        else
            m_pNodeTail = pNode->pPrev;
    }
    void Unlink(CNode* pNode)
    {
        Detach(pNode);
        FreeNode(pNode);
        --m_nCount;
    }
};

// ---------------------------------------------------------------------------------------------
// CMap: a chained hash table. Iteration (GetStartPosition/GetNextAssoc) visits every
// association once in an unspecified order.

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE> class CMap : public CObject
{
public:
    class CPair
    {
    public:
        // Const because the bucket was chosen from the key's hash; changing the key in place would
        // make it unfindable.
        const KEY key;
        VALUE value;

    protected:
        CPair(ARG_KEY keyval) : key(keyval), value() {}
    };

protected:
    class CAssoc : public CPair
    {
    public:
        CAssoc* pNext;
        // The full hash, before it is reduced to a bucket number. Rehash and NextAssoc derive the
        // bucket from it again without hashing the key.
        UINT nHashValue;
        CAssoc(ARG_KEY keyval) : CPair(keyval), pNext(NULL), nHashValue(0) {}
    };

public:
    explicit CMap(INT_PTR nBlockSize = 10) : m_pHashTable(NULL), m_nHashTableSize(17), m_nCount(0)
    {
        (void)nBlockSize;
    }
    virtual ~CMap() { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // On a miss rValue is left untouched.
    BOOL Lookup(ARG_KEY key, VALUE& rValue) const
    {
        UINT nHash;
        CAssoc* pAssoc = GetAssocAt(key, nHash);
        if (pAssoc == NULL)
            return FALSE;
        rValue = pAssoc->value;
        return TRUE;
    }
    // The pointer stays good while other keys are added, since Rehash relinks nodes rather than
    // moving them. It ends with the removal of its key.
    const CPair* PLookup(ARG_KEY key) const
    {
        UINT nHash;
        return GetAssocAt(key, nHash);
    }
    CPair* PLookup(ARG_KEY key)
    {
        UINT nHash;
        return GetAssocAt(key, nHash);
    }

    // The value for key, added (zero/default) when missing.
    VALUE& operator[](ARG_KEY key)
    {
        UINT nHash;
        CAssoc* pAssoc = GetAssocAt(key, nHash);
        if (pAssoc != NULL)
            return pAssoc->value;
        if (m_pHashTable == NULL)
            InitHashTable(m_nHashTableSize);
        else if (m_nCount >= static_cast<INT_PTR>(m_nHashTableSize) * 2)
            Rehash(m_nHashTableSize * 2 + 1);
        pAssoc = NewAssoc(key);
        pAssoc->nHashValue = nHash;
        // Must come after the possible Rehash, which changes the divisor. The hash itself does not
        // depend on the table size.
        UINT nBucket = nHash % m_nHashTableSize;
        pAssoc->pNext = m_pHashTable[nBucket];
        m_pHashTable[nBucket] = pAssoc;
        return pAssoc->value;
    }
    // A new key first gets a default value, which is then assigned over, so VALUE needs both
    // operations.
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }

    BOOL RemoveKey(ARG_KEY key)
    {
        if (m_pHashTable == NULL)
            return FALSE;
        UINT nHash = HashKey<ARG_KEY>(key);
        // ppPrev points at the link that leads to the current node, either the bucket head or the
        // previous node's pNext. Unlinking is then the same store in both cases.
        CAssoc** ppPrev = &m_pHashTable[nHash % m_nHashTableSize];
        for (CAssoc* pAssoc = *ppPrev; pAssoc != NULL; pAssoc = pAssoc->pNext)
        {
            if (pAssoc->nHashValue == nHash && CompareElements(&pAssoc->key, &key))
            {
                *ppPrev = pAssoc->pNext;
                FreeAssoc(pAssoc);
                return TRUE;
            }
            ppPrev = &pAssoc->pNext;
        }
        return FALSE;
    }
    // Frees the bucket table too, but keeps m_nHashTableSize, so the next insertion allocates a
    // table of the same size.
    void RemoveAll()
    {
        if (m_pHashTable != NULL)
        {
            for (UINT i = 0; i < m_nHashTableSize; ++i)
            {
                CAssoc* pAssoc = m_pHashTable[i];
                while (pAssoc != NULL)
                {
                    CAssoc* pNext = pAssoc->pNext;
                    FreeAssoc(pAssoc);
                    pAssoc = pNext;
                }
            }
            delete[] m_pHashTable;
            m_pHashTable = NULL;
        }
        m_nCount = 0;
    }

    // Returns the marker rather than the first node; GetNextAssoc resolves it on the first call.
    POSITION GetStartPosition() const { return m_nCount == 0 ? NULL : BEFORE_START_POSITION; }
    // Copies out the current pair, then advances to the next, or to NULL after the last. The pair
    // just returned may be removed, as the position has already moved on. Adding keys during a
    // walk can trigger Rehash, which reorders the nodes.
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
    {
        CAssoc* pAssoc = reinterpret_cast<CAssoc*>(rNextPosition);
        if (rNextPosition == BEFORE_START_POSITION)
            pAssoc = NextAssoc(pAssoc);
        if (pAssoc == NULL)
        {
            rNextPosition = NULL;
            return;
        }
        rKey = pAssoc->key;
        rValue = pAssoc->value;
        rNextPosition = reinterpret_cast<POSITION>(NextAssoc(pAssoc));
    }
    const CPair* PGetFirstAssoc() const
    {
        return NextAssoc(reinterpret_cast<CAssoc*>(BEFORE_START_POSITION));
    }
    CPair* PGetFirstAssoc() { return NextAssoc(reinterpret_cast<CAssoc*>(BEFORE_START_POSITION)); }
    const CPair* PGetNextAssoc(const CPair* pAssoc) const
    {
        // The downcast relies on the pair being part of a CAssoc, which holds for pairs obtained
        // from this map.
        return pAssoc != NULL ? NextAssoc(static_cast<CAssoc*>(const_cast<CPair*>(pAssoc))) : NULL;
    }
    CPair* PGetNextAssoc(const CPair* pAssoc)
    {
        return pAssoc != NULL ? NextAssoc(static_cast<CAssoc*>(const_cast<CPair*>(pAssoc))) : NULL;
    }

    UINT GetHashTableSize() const { return m_nHashTableSize; }
    // Sets the bucket count (best a prime a little above the expected count). The table
    // still doubles once it holds twice as many associations as buckets.
    void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE)
    {
        // The bucket count must never be 0, because it is used as a divisor.
        if (hashSize == 0)
            hashSize = 17;
        if (m_pHashTable != NULL && m_nCount > 0)
        {
            // A filled map keeps its associations; they are spread over the new buckets at once,
            // whatever bAllocNow says.
            Rehash(hashSize);
            return;
        }
        delete[] m_pHashTable;
        m_pHashTable = NULL;
        if (bAllocNow)
        {
            m_pHashTable = new CAssoc*[hashSize];
            memset(m_pHashTable, 0, sizeof(CAssoc*) * hashSize);
        }
        // With bAllocNow FALSE only the size is recorded, and operator[] allocates the table on
        // the first insertion.
        m_nHashTableSize = hashSize;
    }

protected:
    // NULL until first needed, even though m_nHashTableSize is already set, so lookups test for it
    // before indexing.
    CAssoc** m_pHashTable;
    UINT m_nHashTableSize;
    INT_PTR m_nCount;

    CAssoc* GetAssocAt(ARG_KEY key, UINT& nHash) const
    {
        // Set before the NULL test because operator[] uses nHash for the new association even when
        // there is no table yet.
        nHash = HashKey<ARG_KEY>(key);
        if (m_pHashTable == NULL)
            return NULL;
        for (CAssoc* pAssoc = m_pHashTable[nHash % m_nHashTableSize]; pAssoc != NULL;
             pAssoc = pAssoc->pNext)
            if (pAssoc->nHashValue == nHash && CompareElements(&pAssoc->key, &key))
                return pAssoc;
        return NULL;
    }

private:
    // The association after pAssoc in table order (the first one for BEFORE_START_POSITION).
    CAssoc* NextAssoc(CAssoc* pAssoc) const
    {
        if (m_pHashTable == NULL)
            return NULL;
        UINT nBucket = 0;
        if (pAssoc != reinterpret_cast<CAssoc*>(BEFORE_START_POSITION))
        {
            if (pAssoc == NULL)
                return NULL;
            if (pAssoc->pNext != NULL)
                return pAssoc->pNext;
            // The chain is finished, so the scan resumes at the bucket after this one. A hash of
            // 20 with 17 buckets lies in bucket 3, and the search goes on from 4.
            nBucket = pAssoc->nHashValue % m_nHashTableSize + 1;
        }
        for (; nBucket < m_nHashTableSize; ++nBucket)
            if (m_pHashTable[nBucket] != NULL)
                return m_pHashTable[nBucket];
        return NULL;
    }

    // Counts the association but does not link it; operator[] sets nHashValue and hooks it into
    // its bucket.
    CAssoc* NewAssoc(ARG_KEY key)
    {
        void* p = ::operator new(sizeof(CAssoc));
        CAssoc* pAssoc;
        try
        {
            pAssoc = ::new (p) CAssoc(key);
        }
        catch (...)
        {
            ::operator delete(p);
            throw;
        }
        ++m_nCount;
        return pAssoc;
    }
    // Lowers the count but does not unlink, so the caller must already have saved or bypassed the
    // node's pNext.
    void FreeAssoc(CAssoc* pAssoc)
    {
        pAssoc->~CAssoc();
        ::operator delete(static_cast<void*>(pAssoc));
        --m_nCount;
    }
    void Rehash(UINT nNewSize)
    {
        // Allocated before the old table is touched, so a failed allocation leaves the map
        // unchanged.
        CAssoc** pNewTable = new CAssoc*[nNewSize];
        memset(pNewTable, 0, sizeof(CAssoc*) * nNewSize);
        if (m_pHashTable != NULL)
        {
            for (UINT i = 0; i < m_nHashTableSize; ++i)
            {
                CAssoc* pAssoc = m_pHashTable[i];
                while (pAssoc != NULL)
                {
                    CAssoc* pNext = pAssoc->pNext;
                    // A hash of 40 moves from bucket 6 of 17 to bucket 5 of 35. Nodes are pushed
                    // at the front, so the order within a chain can change.
                    UINT nBucket = pAssoc->nHashValue % nNewSize;
                    pAssoc->pNext = pNewTable[nBucket];
                    pNewTable[nBucket] = pAssoc;
                    pAssoc = pNext;
                }
            }
            delete[] m_pHashTable;
        }
        m_pHashTable = pNewTable;
        m_nHashTableSize = nNewSize;
    }
};

// Pointer-type wrappers: MFC's typed collections over pointer bases.
template <class BASE_CLASS, class TYPE> class CTypedPtrArray : public BASE_CLASS
{
public:
    TYPE GetAt(INT_PTR nIndex) const { return static_cast<TYPE>(BASE_CLASS::GetAt(nIndex)); }
    // Reinterprets the base's slot itself, not a converted copy, so assigning through the
    // reference changes the stored pointer. TYPE must be a pointer with the same representation as
    // the base's element.
    TYPE& ElementAt(INT_PTR nIndex)
    {
        return reinterpret_cast<TYPE&>(BASE_CLASS::ElementAt(nIndex));
    }
    void SetAt(INT_PTR nIndex, TYPE ptr) { BASE_CLASS::SetAt(nIndex, ptr); }
    void SetAtGrow(INT_PTR nIndex, TYPE newElement) { BASE_CLASS::SetAtGrow(nIndex, newElement); }
    INT_PTR Add(TYPE newElement) { return BASE_CLASS::Add(newElement); }
    // Declaring this name hides other InsertAt overloads of BASE_CLASS; they need a qualified
    // call.
    void InsertAt(INT_PTR nIndex, TYPE newElement, INT_PTR nCount = 1)
    {
        BASE_CLASS::InsertAt(nIndex, newElement, nCount);
    }
    TYPE operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }
};

// Adds casts only: nodes, count and links stay in BASE_CLASS. Non-const accessors return a
// reference to the stored slot, while const ones and the Remove methods return the pointer by
// value.
template <class BASE_CLASS, class TYPE> class CTypedPtrList : public BASE_CLASS
{
public:
    explicit CTypedPtrList(INT_PTR nBlockSize = 10) : BASE_CLASS(nBlockSize) {}
    TYPE& GetHead() { return reinterpret_cast<TYPE&>(BASE_CLASS::GetHead()); }
    TYPE GetHead() const { return static_cast<TYPE>(BASE_CLASS::GetHead()); }
    TYPE& GetTail() { return reinterpret_cast<TYPE&>(BASE_CLASS::GetTail()); }
    TYPE GetTail() const { return static_cast<TYPE>(BASE_CLASS::GetTail()); }
    // Removes the pointer from the list without deleting what it points to.
    TYPE RemoveHead() { return static_cast<TYPE>(BASE_CLASS::RemoveHead()); }
    TYPE RemoveTail() { return static_cast<TYPE>(BASE_CLASS::RemoveTail()); }
    TYPE& GetNext(POSITION& rPosition)
    {
        return reinterpret_cast<TYPE&>(BASE_CLASS::GetNext(rPosition));
    }
    TYPE GetNext(POSITION& rPosition) const
    {
        return static_cast<TYPE>(BASE_CLASS::GetNext(rPosition));
    }
    TYPE& GetPrev(POSITION& rPosition)
    {
        return reinterpret_cast<TYPE&>(BASE_CLASS::GetPrev(rPosition));
    }
    TYPE GetPrev(POSITION& rPosition) const
    {
        return static_cast<TYPE>(BASE_CLASS::GetPrev(rPosition));
    }
    TYPE& GetAt(POSITION position) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetAt(position)); }
    TYPE GetAt(POSITION position) const { return static_cast<TYPE>(BASE_CLASS::GetAt(position)); }
    void SetAt(POSITION pos, TYPE newElement) { BASE_CLASS::SetAt(pos, newElement); }
};

#endif
