/*
 * Hands the stored request to the L6 graph document and passes on the two ways of recomputing it.
 * StoreData runs first on either path, so the graph document works from the present request.
 */
#include "analyses/ui/CL6ResultDoc.h"

#include "analyses/CL6GraphDoc.h"
#include "analyses/ui/CL6GraphFrame.h"
#include "core/CHarloSystem.h"

CL6ResultDoc::CL6ResultDoc(std::unique_ptr<CL6GraphDoc> graph) : m_graph(std::move(graph)) {}

// The loop walks a copy of the view list, so a view leaving the document's list during Detach
// cannot upset the iteration.
CL6ResultDoc::~CL6ResultDoc()
{
    // The windows are deleted after their document.
    for (IHarloView* view : std::vector<IHarloView*>(GetViews()))
        if (auto* frame = dynamic_cast<CL6GraphFrame*>(view))
            frame->Detach();
}

void CL6ResultDoc::OnDataStored()
{
    StoreData();
    m_graph->OnDataStored();
}

void CL6ResultDoc::Rebuild()
{
    StoreData();
    m_graph->UpdateData();
}

void CL6ResultDoc::StoreData()
{
    const CHarloRouteData& d = GetRouteData();
    // A short request gives null or -1 instead of a read past the end.
    const auto element = [&](size_t i) { return i < d.elements.size() ? d.elements[i].Get() : nullptr; };
    const auto value = [&](size_t i) { return i < d.values.size() ? int(d.values[i]) : -1; };
    m_graph->SetData(value(0), dynamic_cast<CHarloSystem*>(element(0)), value(1),
                     dynamic_cast<CHarloSystem*>(element(1)), value(2));
}
