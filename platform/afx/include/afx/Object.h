// Run-time classes: CObject and CRuntimeClass. A class that declares
// DECLARE_DYNAMIC (known by name and base) or DECLARE_DYNCREATE (also made
// from its CRuntimeClass, as frames make their views and docking bars make
// their pages) answers IsKindOf and GetRuntimeClass.
#pragma once
#include <afx/AfxDefs.h>

class CObject;

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();        // nullptr: not made at run time
    CRuntimeClass* (*m_pfnGetBaseClass)();  // nullptr for CObject

    // A new object of the class (new, default constructor), or nullptr.
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }
    static CRuntimeClass classCObject;
    static CRuntimeClass* _GetBaseClass() { return nullptr; }

protected:
    CObject() = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                \
public:                                            \
    static CRuntimeClass class##class_name;        \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

#define AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, pfnNew)                                        \
    CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)), 0xFFFF,  \
                                                   pfnNew, []() { return RUNTIME_CLASS(base_class_name); }};   \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                 \
    CObject* class_name::CreateObject() { return new class_name; }      \
    AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, &class_name::CreateObject)

// What a frame hands to the windows it creates: the view class to make.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    void* m_pCurrentDoc = nullptr;  // documents are not used by this system
    void* m_pNewDocTemplate = nullptr;
    class CView* m_pLastView = nullptr;
    class CFrameWnd* m_pCurrentFrame = nullptr;
};
