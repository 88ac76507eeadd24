/*
 * Runtime class records: CObject's record has no base link, so IsDerivedFrom, which walks base
 * records upward from a class, stops there.
 */
#include <afx/Object.h>

CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    for (const CRuntimeClass* pClass = this; pClass;
         pClass = pClass->m_pfnGetBaseClass ? pClass->m_pfnGetBaseClass() : nullptr)
        if (pClass == pBaseClass)
            return TRUE;
    return FALSE;
}
