#include "presentation/CEtlGraphResultDoc.h"

#include "core/HarloSharedFunctions.h"
#include "core/IHarloDocumentContext.h"
#include "element/CZoFunc.h"

void CEtlGraphResultDoc::ClearData()
{
    CHarloResultDoc::ClearData();
    m_graph = CEtlGraphDoc();
}

bool CEtlGraphResultDoc::IsLost() const
{
    const CHarloRouteData& d = GetRouteData();
    if (d.systemName.isEmpty() || !GetCurrentHarloProject())
        return false;
    for (int model : d.models)
        if (model >= 0 && FindModelSystemMapped(d.systemName, model, d.kind))
            return false;
    return true;
}

void CEtlGraphResultDoc::Rebuild()
{
    CHarloRouteData& d = RouteData();
    QList<const CZoFunc*> funcs;
    for (CMElement* e : d.elements)
        funcs.append(dynamic_cast<const CZoFunc*>(e));
    if (const CHarloProject* project = GetCurrentHarloProject())
        m_graph.SetCurves(*project, d.models, funcs, d.names);
    m_graph.SetTitles(d.title, d.subtitle);
    d.elements.clear();
}
