// CObject, run-time class information and the diagnostics helpers.
#include "afx.h"

#include <stdio.h>

// The root class has no base.
const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF,
                                             NULL, NULL};

namespace
{

// Classes registered by IMPLEMENT_DYNAMIC & co. A fixed list filled during static
// initialization (single-threaded) and only read afterwards.
struct ClassList
{
    enum
    {
        kMax = 1024
    };
    const CRuntimeClass* classes[kMax];
    int count;
};
ClassList g_classList; // zero-initialized before any constructor runs

} // namespace

// Runs during static initialization, in no fixed order between source files, which works because
// the list is already zeroed. A class that comes after kMax others is not recorded, and FromName
// cannot find it.
AFX_CLASSINIT::AFX_CLASSINIT(const CRuntimeClass* pNewClass)
{
    if (g_classList.count < ClassList::kMax)
        g_classList.classes[g_classList.count++] = pNewClass;
}

CObject* CRuntimeClass::CreateObject() const
{
    if (m_pfnCreateObject == NULL)
        return NULL;
    return (*m_pfnCreateObject)();
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    // The walk starts at the class itself, so a class counts as derived from itself. Descriptors
    // are compared by address, not by name, and a NULL pBaseClass gives FALSE.
    for (const CRuntimeClass* p = this; p != NULL; p = p->m_pBaseClass)
        if (p == pBaseClass)
            return TRUE;
    return FALSE;
}

const CRuntimeClass* AFXAPI CRuntimeClass::FromName(LPCSTR lpszClassName)
{
    if (lpszClassName == NULL)
        return NULL;
    // The root descriptor is a plain constant that never passes through AFX_CLASSINIT, so it is
    // tested apart from the list.
    if (strcmp(lpszClassName, CObject::classCObject.m_lpszClassName) == 0)
        return &CObject::classCObject;
    // With duplicate names the class registered first wins.
    for (int i = 0; i < g_classList.count; ++i)
        if (strcmp(g_classList.classes[i]->m_lpszClassName, lpszClassName) == 0)
            return g_classList.classes[i];
    return NULL;
}

CObject* AFXAPI CRuntimeClass::CreateObject(LPCSTR lpszClassName)
{
    const CRuntimeClass* pClass = FromName(lpszClassName);
    // NULL means either an unknown name or a class without a creation function.
    return pClass != NULL ? pClass->CreateObject() : NULL;
}

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return RUNTIME_CLASS(CObject);
}

CObject::~CObject()
{
}
void CObject::Serialize(CArchive& /*ar*/)
{
}
void CObject::AssertValid() const
{
}
void CObject::Dump(CDumpContext& /*dc*/) const
{
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

BOOL CObject::IsSerializable() const
{
    // Schema 0xFFFF marks a class that cannot be serialized; the root class carries it too.
    return GetRuntimeClass()->m_wSchema != 0xFFFF;
}

// ---------------------------------------------------------------------------------------------

BOOL AFXAPI AfxAssertFailedLine(LPCSTR lpszFileName, int nLine)
{
    char sz[512];
    _snprintf(sz, sizeof(sz) - 1, "Assertion failed: %s(%d)\n", lpszFileName ? lpszFileName : "?",
              nLine);
    sz[sizeof(sz) - 1] = 0;
    ::OutputDebugStringA(sz);
    // The message goes out either way; the result only tells the caller whether a debugger is
    // attached.
    return ::IsDebuggerPresent();
}

void AFX_CDECL AfxTrace(LPCSTR lpszFormat, ...)
{
    if (lpszFormat == NULL)
        return;
    va_list args;
    va_start(args, lpszFormat);
    CString str;
    str.FormatV(lpszFormat, args);
    va_end(args);
    ::OutputDebugStringA(str);
}

BOOL AFXAPI AfxIsValidAddress(const void* lp, UINT_PTR nBytes, BOOL /*bReadWrite*/)
{
    // Only null is tested: NULL with 0 bytes passes, NULL with 4 fails. Other pointers are not
    // probed, so TRUE does not prove that the memory can be read.
    return lp != NULL || nBytes == 0;
}

BOOL AFXAPI AfxIsValidString(LPCSTR lpsz, int /*nLength*/)
{
    return lpsz != NULL;
}
