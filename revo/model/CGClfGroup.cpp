#include "model/CGClfGroup.h"

#include "element/CZoClfFunc.h"
#include "element/ElementTypes.h"

IMPLEMENT_SERIAL(CGClfGroup, CMElement)

CGClfGroup::CGClfGroup(const QString& name, CMElement* parent) : CMElement(name, parent, ElementType::Folder) {}

void CGClfGroup::Serialize(CArchive& ar)
{
    // Our element part already stores the children, so the group adds only its schema.
    CMElement::Serialize(ar);
    if (ar.IsStoring())
        ar.WriteSchema(kSchema);
    else
        ar.ReadSchema(kSchema, "CGClfGroup");
}

CClassAllowList CGClfGroup::AllowedChildClasses() const
{
    return CClassAllowList{RUNTIME_CLASS(CZoClfFunc)};
}
