/*
 * Keeps the curves of an ETL graph in step with a project whose functions come and go. Rebuild
 * copies the request's curves and notes for each function the way down to it from its SYSTEM;
 * Renew follows these ways again through FindSources and copies what it finds. IsLost then tells
 * from the request's models, and from the mark Renew leaves, whether the graph still has something
 * to show.
 */
#include "presentation/CEtlGraphResultDoc.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloDocumentContext.h"
#include "element/CZoFunc.h"

#include <algorithm>

void CEtlGraphResultDoc::ClearData()
{
    CHarloResultDoc::ClearData();
    m_graph = CEtlGraphDoc();
    m_sources.clear();
    m_gone = false;
}

bool CEtlGraphResultDoc::IsLost() const
{
    if (m_gone)
        return true;
    const CHarloRouteData& d = GetRouteData();
    // Without a SYSTEM name or an open project there is nothing to look for, so the graph does not
    // count as lost.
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
    m_sources.assign(d.elements.size(), Source());
    for (size_t i = 0; i < d.elements.size(); ++i) {
        CMElement* e = d.elements[i];
        funcs.append(dynamic_cast<const CZoFunc*>(e));
        Source& source = m_sources[i];
        // Climbs from the function towards its SYSTEM, so the path is gathered bottom up and
        // reversed at the SYSTEM: a function C below P is noted as C, P and kept as P, C, the
        // order FindSources descends in.
        for (CMElement* up = e; up; up = up->GetParent()) {
            if (dynamic_cast<CHarloSystem*>(up)) {
                source.system = up->GetName();
                std::reverse(source.path.begin(), source.path.end());
                break;
            }
            source.path.emplace_back(up->GetName(), up->GetID());
        }
        if (source.system.isEmpty())
            source.path.clear();
    }
    m_gone = false;
    if (const CHarloProject* project = GetCurrentHarloProject())
        m_graph.SetCurves(*project, d.models, funcs, d.names);
    m_graph.SetTitles(d.title, d.subtitle);
    d.elements.clear();
}

QList<const CZoFunc*> CEtlGraphResultDoc::FindSources() const
{
    const CHarloRouteData& d = GetRouteData();
    const CHarloProject* project = GetCurrentHarloProject();
    QList<const CZoFunc*> funcs;
    for (size_t i = 0; i < m_sources.size(); ++i) {
        const Source& source = m_sources[i];
        // A curve without a model index gets -1 and ends as a null function; it is not skipped,
        // because the functions must stay parallel to the models and names.
        const int index = int(i) < d.models.GetSize() ? d.models[int(i)] : -1;
        const CHarloModelData* model = project && index >= 0 ? project->GetModel(index) : nullptr;
        const CHarloSystemGroup* group = model && !source.system.isEmpty() ? model->GetSystemGroup(d.kind) : nullptr;
        const CMElement* at = group ? group->FindSystem(source.system) : nullptr;
        for (const auto& [name, type] : source.path) {
            const CMElement* found = nullptr;
            for (const CMElement* child : at ? at->GetChildren() : std::vector<CMElement*>())
                if (!found && child->GetName() == name && child->GetID() == type)
                    found = child;
            // A step that finds no child leaves null here, and the steps after it then have no
            // children to search.
            at = found;
        }
        funcs.append(dynamic_cast<const CZoFunc*>(at));
    }
    return funcs;
}

bool CEtlGraphResultDoc::Renew()
{
    const bool fromProject = std::any_of(m_sources.begin(), m_sources.end(),
                                         [](const Source& s) { return !s.system.isEmpty(); });
    const CHarloProject* project = GetCurrentHarloProject();
    // Curves made only for the request have no place to be read from again, so they stay as they
    // were copied.
    if (!fromProject || !project)
        return true;
    const QList<const CZoFunc*> funcs = FindSources();
    // A cleared ETL keeps its function, every band without a value: no values left either.
    const auto hasValues = [](const CZoFunc* f) {
        for (int i = 0; f && i < f->GetDataCount(); ++i)
            if (f->DataValue(i) > CEtlGraphDoc::kNoValue)
                return true;
        return false;
    };
    // One curve with a value is enough to go on. Otherwise the old curves stay untouched and the
    // mark makes IsLost true until Rebuild or ClearData resets it.
    if (std::none_of(funcs.begin(), funcs.end(), hasValues)) {
        m_gone = true;
        return false;
    }
    const CHarloRouteData& d = GetRouteData();
    m_graph.SetCurves(*project, d.models, funcs, d.names);
    return true;
}
