#include "core/CMirelData.h"

#include "core/HarloSchemaByte.h"
#include "core/HarloSharedFunctions.h"

IMPLEMENT_SERIAL(CMirelData, CMElement)

void CMirelData::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << kSchema;
    else
        ReadHarloSchemaByte(ar, kSchema, "CMirelData");
    CMElement::Serialize(ar);
}

CMElement* FindChildByUntaggedName(const CMElement* element, const QString& name)
{
    if (!element)
        return nullptr;
    for (CMElement* child : element->GetChildren()) {
        QString untagged = child->GetName();
        StripBracketTag(untagged);
        if (untagged == name)
            return child;
    }
    return nullptr;
}
