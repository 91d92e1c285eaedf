/*
 * Stores a band function behind a schema byte of its own and finds such functions again under a
 * parent element, by type or by name. GetOrAddEtlFunc relies on the name lookup and builds a new
 * function only on a miss.
 */
#include "core/CEtlFunc.h"

#include "core/HarloSchemaByte.h"
#include "gfx/COctaveManager.h"

IMPLEMENT_SERIAL(CEtlFunc, CZoFunc)

CEtlFunc::CEtlFunc() = default;

CEtlFunc::CEtlFunc(const QString& name, int type, CMElement* parent, int pointCount)
    : CZoFunc(name, pointCount, parent, type)
{
}

void CEtlFunc::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << kSchema;
    else
        ReadHarloSchemaByte(ar, kSchema, "CEtlFunc");
    CZoFunc::Serialize(ar);
}

CArchive& operator>>(CArchive& ar, CEtlFunc*& func)
{
    func = ar.ReadObjectAs<CEtlFunc>(CClassAllowList{RUNTIME_CLASS(CEtlFunc)});
    return ar;
}

CZoFunc* GetOrAddEtlFunc(const QString& name, int type, CMElement* parent, const COctaveManager* bands)
{
    if (CZoFunc* found = FindFuncByName(name, parent))
        return found;
    const int count = bands ? bands->GetFreqCount() : 0;
    // With no bands the count is 0: the function has no points and the loop writes nothing.
    auto* func = new CEtlFunc(name, type, parent, count);
    for (int i = 0; i < count; ++i)
        func->DataIndex(i) = bands->GetFreq(i);
    return func;
}

CZoFunc* FindFuncOfType(int type, CMElement* element)
{
    if (!element)
        return nullptr;
    // An element that has the type but is no CZoFunc gives null here; its children are not
    // searched.
    if (element->GetID() == type)
        return DynamicDowncast<CZoFunc>(element);
    return DynamicDowncast<CZoFunc>(element->FindOneChild(type));
}

CZoFunc* FindFuncByName(const QString& name, const CMElement* element)
{
    if (!element)
        return nullptr;
    return DynamicDowncast<CZoFunc>(element->FindOneChild(name));
}
