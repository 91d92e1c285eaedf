#include "model/CSEAModelLookups.h"

#include "model/CSEAModelData.h"

#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMapSet.h"

CZoTrimMapSet* CSEAModelLookups::TrimSet(const CZoTrimDatabase& trims, const QString& name)
{
    if (m_indexed != &trims) {
        m_trimSets.clear();
        // The first child of a name wins, as in the database's lookup; a child of another class
        // under that name hides later sets of the name there too.
        for (CMElement* child : trims.GetChildren())
            if (!m_trimSets.contains(child->GetName()))
                m_trimSets.insert(child->GetName(), DynamicDowncast<CZoTrimMapSet>(child));
        m_indexed = &trims;
    }
    return m_trimSets.value(name, nullptr);
}

CSEAModelLookupScope::CSEAModelLookupScope(CSEAModelData& data)
    : m_data(data)
{
    if (!m_data.m_lookups) {
        m_data.m_lookups = std::make_unique<CSEAModelLookups>();
        m_owner = true;
    }
}

CSEAModelLookupScope::~CSEAModelLookupScope()
{
    if (m_owner)
        m_data.m_lookups.reset();
}
