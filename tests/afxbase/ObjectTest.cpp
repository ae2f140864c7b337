// CObject run-time classes: names, derivation and creation by class.
#include "AfxTestUtil.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Checks run-time type information on a small hierarchy. CShape offers only its name and
// derivation, CTileShape can also be created through its class record, and CPlain declares
// nothing. The tests question live objects and class records, then create objects from a record or
// a name. The last one swaps the module's resource handle and has to put it back, since that
// setting outlives the test.
class CShape : public CObject
{
    DECLARE_DYNAMIC(CShape)
};
IMPLEMENT_DYNAMIC(CShape, CObject)

class CTileShape : public CShape
{
    DECLARE_DYNCREATE(CTileShape)
public:
    // A nonzero default shows that creation by class really runs the constructor.
    int m_nCode = 11;
};
IMPLEMENT_DYNCREATE(CTileShape, CShape)

class CPlain : public CObject
{
};

TEST(CObject, RuntimeClassNamesAndDerivation)
{
    CTileShape tile;
    CShape shape;
    // Has no record of its own, so it answers with its base's and the table expects "CObject".
    CPlain plain;
    struct Case
    {
        const CObject* object;
        const char* name;
        const CRuntimeClass* kind;
        bool expected;
    };
    const Case cases[] = {
        {&tile, "CTileShape", RUNTIME_CLASS(CShape), true},
        {&tile, "CTileShape", RUNTIME_CLASS(CObject), true},
        {&tile, "CTileShape", RUNTIME_CLASS(CTileShape), true},
        {&shape, "CShape", RUNTIME_CLASS(CTileShape), false},
        {&shape, "CShape", RUNTIME_CLASS(CFile), false},
        {&plain, "CObject", RUNTIME_CLASS(CShape), false},
        {&plain, "CObject", RUNTIME_CLASS(CObject), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.name, c.object->GetRuntimeClass()->m_lpszClassName);
        EXPECT_EQ(c.expected, c.object->IsKindOf(c.kind) != FALSE) << c.kind->m_lpszClassName;
    }
    EXPECT_EQ(RUNTIME_CLASS(CShape), RUNTIME_CLASS(CTileShape)->m_pBaseClass);
    EXPECT_EQ(static_cast<int>(sizeof(CTileShape)), RUNTIME_CLASS(CTileShape)->m_nObjectSize);

    CFileException e;
    EXPECT_TRUE(e.IsKindOf(RUNTIME_CLASS(CException)));
    EXPECT_STREQ("CFileException", e.GetRuntimeClass()->m_lpszClassName);
}

TEST(CObject, CreateByClassOrName)
{
    // The new object belongs to the caller, so a smart pointer takes it and deletes it through the
    // base class.
    std::unique_ptr<CObject> made(RUNTIME_CLASS(CTileShape)->CreateObject());
    ASSERT_TRUE(made != nullptr);
    ASSERT_TRUE(made->IsKindOf(RUNTIME_CLASS(CTileShape)));
    EXPECT_EQ(11, static_cast<CTileShape*>(made.get())->m_nCode);

    EXPECT_TRUE(RUNTIME_CLASS(CShape)->CreateObject() == NULL); // not creatable
    EXPECT_EQ(RUNTIME_CLASS(CTileShape), CRuntimeClass::FromName("CTileShape"));
    EXPECT_EQ(RUNTIME_CLASS(CObject), CRuntimeClass::FromName("CObject"));
    EXPECT_TRUE(CRuntimeClass::FromName("CNoSuchClass") == NULL);
    std::unique_ptr<CObject> byName(CRuntimeClass::CreateObject("CTileShape"));
    EXPECT_TRUE(byName != nullptr);
}

TEST(Module, ResourceHandleDefaultsToTheInstance)
{
    EXPECT_EQ(reinterpret_cast<HINSTANCE>(::GetModuleHandleA(NULL)), AfxGetInstanceHandle());
    HINSTANCE hOld = AfxGetResourceHandle();
    // Any loaded module other than the program would do; kernel32 is present in the process.
    HINSTANCE hKernel = ::GetModuleHandleA("kernel32.dll");
    AfxSetResourceHandle(hKernel);
    EXPECT_EQ(hKernel, AfxGetResourceHandle());
    // Without this, later resource lookups would go to kernel32.
    AfxSetResourceHandle(hOld);
    EXPECT_EQ(AfxGetInstanceHandle(), AfxGetResourceHandle());
}

} // namespace
