// CArray, CList and CMap and their non-template relatives.
#include "AfxTestUtil.h"
#include "afxcoll.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

// Runs short sequences of edits on the array, list and map classes and compares what they hold
// afterwards with literal values or a standard-library model. Small template helpers copy a
// container out through its public index or position calls, so a failure prints as two differing
// vectors or maps. Table rows start from a fresh container and don't depend on one another. The
// other tests carry a container through a sequence in which later checks rely on earlier edits, so
// their statements can't be reordered freely.
template <class ARRAY> std::vector<int> Contents(const ARRAY& a)
{
    std::vector<int> v;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        v.push_back(static_cast<int>(a[i]));
    return v;
}

// The callback is a plain function pointer, so a row's lambda can't capture anything. The expected
// vector is the whole content after the callback, which pins the size as well.
struct ArrayCase
{
    const char* name;
    void (*ops)(CUIntArray&);
    std::vector<int> expected;
};

TEST(CArray, GrowInsertRemoveTable)
{
    const ArrayCase cases[] = {
        {"add",
         [](CUIntArray& a)
         {
             a.Add(1);
             a.Add(2);
             a.Add(3);
         },
         {1, 2, 3}},
        {"grow zero-fills",
         [](CUIntArray& a)
         {
             a.Add(7);
             // The second argument is the growth step, not a size: the array goes from 1 to 4
             // elements, keeps the 7 and shows three zeros.
             a.SetSize(4, 2);
         },
         {7, 0, 0, 0}},
        {"shrink",
         [](CUIntArray& a)
         {
             a.SetSize(5);
             a[4] = 9;
             // Cuts off the 9 at index 4. Growing back to 5 must show 0 there, not the old value
             // left in the storage.
             a.SetSize(2);
             a.SetSize(5);
         },
         {0, 0, 0, 0, 0}},
        {"insert middle",
         [](CUIntArray& a)
         {
             a.Add(1);
             a.Add(4);
             // The arguments are index, value and count: two 2s go in at index 1 and the 4 moves
             // from index 1 to 3.
             a.InsertAt(1, 2, 2);
         },
         {1, 2, 2, 4}},
        {"insert front",
         [](CUIntArray& a)
         {
             a.Add(1);
             // The unsigned suffix matches the element type exactly; a bare 0 is also a null
             // pointer constant.
             a.InsertAt(0, 0u);
         },
         {0, 1}},
        {"insert past end grows",
         [](CUIntArray& a)
         {
             a.Add(1);
             // Index 3 lies beyond the size of 1, so the gap at 1 and 2 is filled with zeros.
             a.InsertAt(3, 5);
         },
         {1, 0, 0, 5}},
        {"insert negative ignored",
         [](CUIntArray& a)
         {
             a.Add(1);
             a.InsertAt(-1, 5);
         },
         {1}},
        {"insert zero count ignored",
         [](CUIntArray& a)
         {
             a.Add(1);
             a.InsertAt(0, 5, 0);
         },
         {1}},
        {"remove middle",
         [](CUIntArray& a)
         {
             for (int i = 0; i < 6; ++i)
                 a.Add(i);
             // Index, then count: 1, 2 and 3 go, and 4 and 5 close up behind the 0.
             a.RemoveAt(1, 3);
         },
         {0, 4, 5}},
        {"remove last",
         [](CUIntArray& a)
         {
             a.Add(1);
             a.Add(2);
             a.RemoveAt(a.GetUpperBound());
         },
         {1}},
        {"remove past end ignored",
         [](CUIntArray& a)
         {
             a.Add(1);
             a.Add(2);
             // Index 1 exists, but two elements from there would pass the end. The whole call is
             // refused; it doesn't remove just the last element.
             a.RemoveAt(1, 2);
         },
         {1, 2}},
        {"remove negative ignored",
         [](CUIntArray& a)
         {
             a.Add(1);
             a.RemoveAt(-1);
         },
         {1}},
        {"set outside ignored",
         [](CUIntArray& a)
         {
             a.Add(1);
             // An index equal to the size is already outside, because SetAt doesn't grow the
             // array.
             a.SetAt(1, 5);
             a.SetAt(-1, 5);
         },
         {1}},
        {"set at grow",
         [](CUIntArray& a)
         {
             // Grows the empty array to 3 with zeros below the 8; the next call finds index 0
             // present and only overwrites it.
             a.SetAtGrow(2, 8);
             a.SetAtGrow(0, 1);
         },
         {1, 0, 8}},
        {"remove all",
         [](CUIntArray& a)
         {
             a.Add(1);
             a.RemoveAll();
             a.Add(2);
         },
         {2}},
        {"grow by one, many adds",
         [](CUIntArray& a)
         {
             a.SetSize(0, 1);
             for (int i = 0; i < 300; ++i)
                 a.Add(i);
             // Takes out indexes 2 to 298, so only 0, 1 and the last value, 299, remain.
             a.RemoveAt(2, 297);
         },
         {0, 1, 299}},
    };
    for (const ArrayCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CUIntArray a;
        c.ops(a);
        EXPECT_EQ(c.expected, Contents(a));
        EXPECT_EQ(a.GetSize(), a.GetCount());
        EXPECT_EQ(a.GetSize() - 1, a.GetUpperBound());
    }
}

TEST(CArray, BadIndexThrowsInvalidArgument)
{
    CDWordArray a;
    a.Add(5);
    // With one element only index 0 is valid: -1 is below the range, 1 equals the size and 1000 is
    // far past it.
    for (INT_PTR index :
         {static_cast<INT_PTR>(-1), static_cast<INT_PTR>(1), static_cast<INT_PTR>(1000)})
    {
        bool thrown = false;
        try
        {
            a.GetAt(index);
        }
        catch (CInvalidArgException* e)
        {
            thrown = true;
            // The exception arrives as a pointer, so the handler that ends it must release it with
            // Delete.
            e->Delete();
        }
        EXPECT_TRUE(thrown) << index;
    }
    EXPECT_EQ(5u, a.ElementAt(0));
}

// A struct without a constructor of its own, but with a member that has one.
struct Record
{
    int value;
    char name[8];
    void* owner;
    // Needs its constructor run, while the plain members above show whether the storage was
    // cleared.
    CString label;
};

TEST(CArray, NewElementsStartZeroed)
{
    CArray<Record, const Record&> a;
    // Later rounds start from an array that RemoveAll has emptied, so the same guarantee is
    // checked after a full release too.
    for (int round = 0; round < 3; ++round)
    {
        // Dirty the storage, then shrink and grow again over it.
        a.SetSize(4);
        for (INT_PTR i = 0; i < a.GetSize(); ++i)
        {
            a[i].value = -1;
            memset(a[i].name, 'x', sizeof(a[i].name));
            a[i].owner = &a;
            a[i].label = "used";
        }
        a.SetSize(1);
        a.SetSize(4);
        // Starts at 1 because element 0 survives the shrink to one element and rightly keeps its
        // dirty values.
        for (INT_PTR i = 1; i < a.GetSize(); ++i)
        {
            EXPECT_EQ(0, a[i].value);
            EXPECT_EQ(0, a[i].name[7]);
            EXPECT_EQ(NULL, a[i].owner);
            EXPECT_TRUE(a[i].label.IsEmpty());
        }
        // The argument refers to the element that the insertion itself has to shift.
        a.InsertAt(0, a[0]);
        a.RemoveAll();
    }
}

TEST(CArray, StringElementsSurviveGrowthAndSelfReferences)
{
    CStringArray a;
    a.SetSize(0, 1); // reallocate on every add
    a.Add("first");
    for (int i = 0; i < 200; ++i)
        a.Add(a[0]); // the argument lives in the storage being replaced
    ASSERT_EQ(201, a.GetSize());
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        ASSERT_EQ(CString("first"), a[i]);

    // The sum is a temporary, so this insert doesn't alias the array. It leaves "first", "first!",
    // "first!", followed by the other 200 copies of "first".
    a.InsertAt(1, a[0] + "!", 2);
    // Here the argument does alias: the "first!" at index 2 moves to 3 during the insert, and its
    // old text must still arrive at index 0.
    a.InsertAt(0, a[2]);
    EXPECT_EQ(CString("first!"), a[0]);
    EXPECT_EQ(CString("first"), a[1]);
    EXPECT_EQ(CString("first!"), a[2]);

    CStringArray b;
    b.Add("x");
    // Appending an array to itself must use the count from before the call: one element becomes
    // two.
    b.Append(b);
    EXPECT_EQ(2, b.GetSize());
    // Copy replaces the 204 elements held so far; it doesn't add to them.
    a.Copy(b);
    EXPECT_EQ(2, a.GetSize());
    EXPECT_EQ(CString("x"), a[1]);
    // Append returns the index of the first element it added, which is the old size.
    EXPECT_EQ(2, a.Append(b));
    EXPECT_EQ(4, a.GetSize());

    CArray<std::string, const std::string&> s; // a type that must be moved, never copied bitwise
    for (int i = 0; i < 100; ++i)
        s.InsertAt(0, std::string(30, static_cast<char>('a' + i % 26)));
    // Inserting at the front pushed the first string, thirty times 'a', to index 99, so it is the
    // one left.
    s.RemoveAt(0, 99);
    EXPECT_EQ(std::string(30, 'a'), s[0]);
}

TEST(CArray, PointerArraysAndData)
{
    int x = 1, y = 2;
    CPtrArray p;
    p.Add(&x);
    p.Add(&y);
    EXPECT_EQ(&y, p[1]);
    EXPECT_EQ(&x, p.GetData()[0]);
    CByteArray bytes;
    bytes.SetSize(4);
    // SetSize must come first: writing through the raw pointer doesn't change the size, and the
    // four bytes need four elements.
    memcpy(bytes.GetData(), "\x01\x02\x03\x04", 4);
    EXPECT_EQ(3, bytes[2]);
    // Gives back spare capacity only; the elements stay.
    bytes.FreeExtra();
    EXPECT_EQ(4, bytes.GetSize());
}

// GetNext returns the current element and moves the position on, so the loop has no step of its
// own and ends when the position turns NULL past the tail.
template <class LIST> std::vector<int> Forward(const LIST& l)
{
    std::vector<int> v;
    for (POSITION pos = l.GetHeadPosition(); pos != NULL;)
        v.push_back(l.GetNext(pos));
    return v;
}

// Walks the links the other way, which exposes a wrong back link that a forward walk would miss.
template <class LIST> std::vector<int> Backward(const LIST& l)
{
    std::vector<int> v;
    for (POSITION pos = l.GetTailPosition(); pos != NULL;)
        v.push_back(l.GetPrev(pos));
    return v;
}

struct ListCase
{
    const char* name;
    void (*ops)(CList<int, int>&);
    std::vector<int> expected;
};

TEST(CList, OperationsTable)
{
    const ListCase cases[] = {
        {"add head and tail",
         [](CList<int, int>& l)
         {
             l.AddTail(2);
             l.AddHead(1);
             l.AddTail(3);
         },
         {1, 2, 3}},
        {"insert before and after",
         [](CList<int, int>& l)
         {
             // The returned position must keep naming the 2 while neighbours are inserted around
             // it.
             POSITION p = l.AddTail(2);
             l.InsertBefore(p, 1);
             l.InsertAfter(p, 3);
             l.InsertAfter(l.GetTailPosition(), 4);
             l.InsertBefore(l.GetHeadPosition(), 0);
         },
         {0, 1, 2, 3, 4}},
        {"insert with NULL position",
         [](CList<int, int>& l)
         {
             // With a NULL position InsertBefore acts like AddHead and InsertAfter like AddTail.
             // This first call also covers the empty list.
             l.InsertBefore(NULL, 2);
             l.InsertBefore(NULL, 1);
             l.InsertAfter(NULL, 3);
         },
         {1, 2, 3}},
        {"remove head, tail, middle",
         [](CList<int, int>& l)
         {
             for (int i = 0; i < 5; ++i)
                 l.AddTail(i);
             EXPECT_EQ(0, l.RemoveHead());
             EXPECT_EQ(4, l.RemoveTail());
             // With both ends gone the list is 1, 2, 3, so index 1 is the 2.
             l.RemoveAt(l.FindIndex(1));
         },
         {1, 3}},
        {"remove only element",
         [](CList<int, int>& l)
         {
             l.AddTail(1);
             // Must reset head and tail together; otherwise the next AddTail would link to a
             // removed node.
             l.RemoveAt(l.GetHeadPosition());
             l.AddTail(2);
         },
         {2}},
        {"set at",
         [](CList<int, int>& l)
         {
             l.AddTail(1);
             l.AddTail(2);
             l.SetAt(l.Find(2), 5);
         },
         {1, 5}},
        {"find after",
         [](CList<int, int>& l)
         {
             l.AddTail(7);
             l.AddTail(8);
             l.AddTail(7);
             POSITION first = l.Find(7);
             // The search begins after the given position, so it passes over the first 7. Starting
             // from the tail, as below, finds nothing.
             POSITION second = l.Find(7, first);
             EXPECT_EQ(l.GetTailPosition(), second);
             EXPECT_EQ(NULL, l.Find(7, second));
             EXPECT_EQ(NULL, l.Find(9));
             l.SetAt(second, 9);
         },
         {7, 8, 9}},
        {"move to head and tail",
         [](CList<int, int>& l)
         {
             for (int i = 0; i < 4; ++i)
                 l.AddTail(i);
             // 0, 1, 2, 3 becomes 2, 0, 1, 3. Index 1 in the next line is therefore the 0, which
             // goes to the end.
             l.MoveToHead(l.FindIndex(2));
             l.MoveToTail(l.FindIndex(1));
         },
         {2, 1, 3, 0}},
        {"append lists",
         [](CList<int, int>& l)
         {
             CList<int, int> other;
             other.AddTail(3);
             other.AddTail(4);
             l.AddTail(2);
             l.AddTail(&other);
             // A list added at the head keeps its own order: 2, 3, 4 becomes 3, 4, 2, 3, 4.
             l.AddHead(&other);
             // Adding a list to itself must stop at the original five elements, or it would chase
             // its own growing tail.
             l.AddTail(&l);
         },
         {3, 4, 2, 3, 4, 3, 4, 2, 3, 4}},
    };
    for (const ListCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CList<int, int> l;
        c.ops(l);
        EXPECT_EQ(c.expected, Forward(l));
        std::vector<int> reversed(c.expected.rbegin(), c.expected.rend());
        EXPECT_EQ(reversed, Backward(l));
        EXPECT_EQ(static_cast<INT_PTR>(c.expected.size()), l.GetCount());
        EXPECT_EQ(c.expected.empty(), l.IsEmpty() != FALSE);
    }
}

TEST(CList, IndexesAndEmptyListAccess)
{
    CStringList l;
    l.AddTail("a");
    l.AddTail("b");
    EXPECT_EQ(CString("b"), l.GetAt(l.FindIndex(1)));
    // An index outside the list gives NULL here, whereas the arrays throw.
    EXPECT_EQ(NULL, l.FindIndex(2));
    EXPECT_EQ(NULL, l.FindIndex(-1));
    EXPECT_TRUE(l.Find("b") != NULL);
    EXPECT_EQ(CString("a"), l.GetHead());
    EXPECT_EQ(CString("b"), l.GetTail());
    l.RemoveAll();
    EXPECT_EQ(NULL, l.GetHeadPosition());
    bool thrown = false;
    try
    {
        // Removal from an empty list has no value to return, so it throws.
        l.RemoveHead();
    }
    catch (CInvalidArgException* e)
    {
        thrown = true;
        e->Delete();
    }
    EXPECT_TRUE(thrown);

    CPtrList p;
    int x = 0;
    p.AddTail(&x);
    EXPECT_EQ(p.GetHeadPosition(), p.Find(&x));
}

// The key and value types appear only in the return type and can't be deduced, so a caller spells
// out all three arguments.
template <class MAP, class K, class V> std::map<K, V> Entries(const MAP& m)
{
    std::map<K, V> out;
    POSITION pos = m.GetStartPosition();
    while (pos != NULL)
    {
        K key;
        V value;
        m.GetNextAssoc(pos, key, value);
        // The standard map would silently swallow a repeated key, so the insert result is checked
        // to catch an entry visited twice.
        EXPECT_TRUE(out.insert(std::make_pair(key, value)).second) << "visited twice";
    }
    return out;
}

TEST(CMap, LookupSetRemoveAndIterate)
{
    CMap<int, int, CString, LPCSTR> m;
    EXPECT_EQ(NULL, m.GetStartPosition());
    // Receives the same edits as the map under test and serves as the reference at the end.
    std::map<int, std::string> model;
    // Enough keys to grow the table several times, with collisions in the low bits.
    for (int i = 0; i < 2000; ++i)
    {
        // The remainder stays below 16 and fills only the low four bits, so the keys are distinct:
        // i = 9 gives 144 ^ 2 = 146.
        int key = (i * 16) ^ (i % 7);
        CString value;
        value.Format("v%d", i);
        m.SetAt(key, value);
        model[key] = value.GetString();
    }
    for (int i = 0; i < 2000; i += 3)
    {
        int key = (i * 16) ^ (i % 7);
        EXPECT_TRUE(m.RemoveKey(key));
        // A second removal of the same key must report that nothing was there.
        EXPECT_FALSE(m.RemoveKey(key));
        model.erase(key);
    }
    // Key 5 was not set above, so the index operator adds an empty string first and the text is
    // appended to that.
    m[5] += "five";
    model[5] += "five";
    m.InitHashTable(7); // re-spreads what the map holds
    EXPECT_EQ(7u, m.GetHashTableSize());
    ASSERT_EQ(static_cast<INT_PTR>(model.size()), m.GetCount());

    std::map<int, CString> seen = Entries<CMap<int, int, CString, LPCSTR>, int, CString>(m);
    ASSERT_EQ(model.size(), seen.size());
    // The sizes already match, so finding all the model's keys also rules out extra entries.
    for (const auto& kv : model)
    {
        CString value;
        ASSERT_TRUE(m.Lookup(kv.first, value)) << kv.first;
        EXPECT_EQ(CString(kv.second.c_str()), value);
        EXPECT_EQ(CString(kv.second.c_str()), seen[kv.first]);
    }
    CString none;
    EXPECT_FALSE(m.Lookup(-1, none));

    m.RemoveAll();
    EXPECT_EQ(0, m.GetCount());
    EXPECT_EQ(NULL, m.GetStartPosition());
    // The emptied map must accept keys again.
    m[1] = "again";
    EXPECT_EQ(1, m.GetCount());
}

TEST(CMap, StringKeysAndNewValuesStartZero)
{
    CMapStringToPtr m;
    int a = 1, b = 2;
    m.SetAt("东", &a);
    // The second byte of this key has the code of a backslash.
    m.SetAt("\x81\x5C", &b);
    void* p = NULL;
    EXPECT_TRUE(m.Lookup("东", p));
    EXPECT_EQ(&a, p);
    EXPECT_FALSE(m.Lookup("西", p));
    m.SetAt("北", &a);
    m.RemoveKey("北");
    EXPECT_EQ(NULL, m["西"]); // added with a zero value (in storage just freed)
    // Counts "东", the two-byte key and "西", which the index operator has just added. The failed
    // Lookup of "西" earlier added nothing.
    EXPECT_EQ(3, m.GetCount());
    EXPECT_TRUE(m.RemoveKey(CString("东")));

    CMapStringToString names;
    names["east"] = "东";
    // Setting an existing key replaces its value.
    names.SetAt("east", "東");
    CString v;
    EXPECT_TRUE(names.Lookup("east", v));
    EXPECT_EQ(CString("東"), v);
    const CMapStringToString::CPair* pair = names.PLookup("east");
    ASSERT_TRUE(pair != NULL);
    EXPECT_EQ(CString("east"), pair->key);
    EXPECT_TRUE(names.PLookup("west") == NULL);

    CMapPtrToPtr ptrs;
    ptrs[&a] = &b;
    EXPECT_TRUE(ptrs.Lookup(&a, p));
    EXPECT_EQ(&b, p);

    CMap<CString, const CString&, int, int> counts;
    counts[CString("x")]++;
    // A different CString object with the same text must reach the same entry: the value starts at
    // 0 and goes to 1, then 2.
    counts[CString("x")]++;
    EXPECT_EQ(2, counts[CString("x")]);
}

} // namespace
