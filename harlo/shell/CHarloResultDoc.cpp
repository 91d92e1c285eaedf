/*
 * Keeps a result window's model indexes in step with models that move or vanish, by resolving
 * newly stored indexes to guarded pointers and later looking up each pointer's position again.
 */
#include "shell/CHarloResultDoc.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"

#include <algorithm>

CHarloResultDoc::~CHarloResultDoc() = default;

bool CHarloResultDoc::HasLostElement() const
{
    return std::any_of(m_data.elements.begin(), m_data.elements.end(),
                       [](const CMElementHandle& e) { return e.IsGone(); });
}

void CHarloResultDoc::FollowModels(const CHarloProject* project)
{
    CZoArray<int>& models = m_data.models;
    // The sizes are compared first because std::equal reads m_followed as far as `models` reaches.
    const bool stored = models.GetSize() != m_followed.GetSize()
                        || !std::equal(models.begin(), models.end(), m_followed.begin());
    if (stored) {
        m_models.clear();
        for (int index : models)
            m_models.push_back(std::make_unique<CMElementPtr<CHarloModelData>>(
                project && index >= 0 ? project->GetModel(index) : nullptr));
    } else {
        // With indexes {0, 2}, moving model 2 to the front gives {1, 0}.
        for (int i = 0; i < models.GetSize(); ++i) {
            const CHarloModelData* model = m_models[size_t(i)]->Get();
            int now = -1;
            for (int m = 0; model && project && m < project->GetModelCount(); ++m)
                if (project->GetModel(m) == model)
                    now = m;
            // A model stored as "none" stays so.
            if (model || models[i] >= 0)
                models[i] = model ? now : -1;
        }
    }
    // Without this copy the rewritten indexes would pass for newly stored ones next time.
    m_followed = models;
}
