// MFC's non-template collections, built on the templates of afxtempl.h.
#ifndef PEXA_AFX_AFXCOLL_H
#define PEXA_AFX_AFXCOLL_H

#include "afxtempl.h"

// Gives fixed element types to the array, list and map templates, as distinct classes rather than
// typedefs, so each can be forward-declared by name. They add no members beyond constructors, so
// all behaviour comes from the templates, and nothing here deletes the objects behind stored
// pointers.
class CByteArray : public CArray<BYTE, BYTE>
{
};
class CWordArray : public CArray<WORD, WORD>
{
};
class CDWordArray : public CArray<DWORD, DWORD>
{
};
class CUIntArray : public CArray<UINT, UINT>
{
};
class CPtrArray : public CArray<void*, void*>
{
};
// Holds pointers because CObject deletes its copy operations, so elements could not be stored by
// value.
class CObArray : public CArray<CObject*, CObject*>
{
};
// Elements are passed by const reference because copying a CString duplicates its whole buffer.
class CStringArray : public CArray<CString, const CString&>
{
};

class CPtrList : public CList<void*, void*>
{
public:
    // Base constructors are not inherited, so the block size is forwarded here; explicit stops a
    // plain integer from converting to a list.
    explicit CPtrList(INT_PTR nBlockSize = 10) : CList<void*, void*>(nBlockSize) {}
};
class CObList : public CList<CObject*, CObject*>
{
public:
    explicit CObList(INT_PTR nBlockSize = 10) : CList<CObject*, CObject*>(nBlockSize) {}
};
class CStringList : public CList<CString, const CString&>
{
public:
    explicit CStringList(INT_PTR nBlockSize = 10) : CList<CString, const CString&>(nBlockSize) {}
};

// Keys are 16 bits wide: 0x10001 narrows to 1 and meets the entry for 1.
class CMapWordToPtr : public CMap<WORD, WORD, void*, void*>
{
public:
    explicit CMapWordToPtr(INT_PTR nBlockSize = 10) : CMap<WORD, WORD, void*, void*>(nBlockSize) {}
};
class CMapPtrToWord : public CMap<void*, void*, WORD, WORD>
{
public:
    explicit CMapPtrToWord(INT_PTR nBlockSize = 10) : CMap<void*, void*, WORD, WORD>(nBlockSize) {}
};
class CMapPtrToPtr : public CMap<void*, void*, void*, void*>
{
public:
    explicit CMapPtrToPtr(INT_PTR nBlockSize = 10) : CMap<void*, void*, void*, void*>(nBlockSize) {}
};
class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*>
{
public:
    explicit CMapWordToOb(INT_PTR nBlockSize = 10)
        : CMap<WORD, WORD, CObject*, CObject*>(nBlockSize)
    {
    }
};
class CMapStringToPtr : public CMap<CString, LPCSTR, void*, void*>
{
public:
    explicit CMapStringToPtr(INT_PTR nBlockSize = 10)
        : CMap<CString, LPCSTR, void*, void*>(nBlockSize)
    {
    }
};
class CMapStringToOb : public CMap<CString, LPCSTR, CObject*, CObject*>
{
public:
    explicit CMapStringToOb(INT_PTR nBlockSize = 10)
        : CMap<CString, LPCSTR, CObject*, CObject*>(nBlockSize)
    {
    }
};
// Keys and values go in as LPCSTR, which carries no length, so text after an embedded NUL is lost.
class CMapStringToString : public CMap<CString, LPCSTR, CString, LPCSTR>
{
public:
    explicit CMapStringToString(INT_PTR nBlockSize = 10)
        : CMap<CString, LPCSTR, CString, LPCSTR>(nBlockSize)
    {
    }
};

#endif
