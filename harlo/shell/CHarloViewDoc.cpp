#include "shell/CHarloViewDoc.h"

#include "shell/IHarloView.h"

#include <algorithm>

CHarloViewDoc::~CHarloViewDoc() = default;

void CHarloViewDoc::AddView(IHarloView* view)
{
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CHarloViewDoc::RemoveView(IHarloView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

void CHarloViewDoc::UpdateAllViews(IHarloView* sender, int hint)
{
    // A view may close (and leave the list) while it updates: walk a copy, skip the gone.
    const std::vector<IHarloView*> views = m_views;
    for (IHarloView* view : views) {
        if (view == sender || std::find(m_views.begin(), m_views.end(), view) == m_views.end())
            continue;
        view->OnUpdate(sender, hint);
    }
}
