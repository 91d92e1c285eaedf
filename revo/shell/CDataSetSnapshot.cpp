#include "CDataSetSnapshot.h"

#include "model/CSEAModelData.h"
#include "model/IRevoProjectContext.h"
#include "model/RevoStringIds.h"

#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"

#include <algorithm>

namespace {

/// Copies the values of `from` into `to` in place when both are plain matrices or vectors.
bool AssignInPlace(CMElement* to, const CMElement* from)
{
    if (to->GetRuntimeClass() != from->GetRuntimeClass())
        return false;
    if (to->GetRuntimeClass() == RUNTIME_CLASS(CZoMatFunc)) {
        *static_cast<CZoMatFunc*>(to) = *static_cast<const CZoMatFunc*>(from);
        return to->GetChildCount() == 0 && from->GetChildCount() == 0;
    }
    if (to->GetRuntimeClass() == RUNTIME_CLASS(CZoVecFunc)) {
        *static_cast<CZoVecFunc*>(to) = *static_cast<const CZoVecFunc*>(from);
        return to->GetChildCount() == 0 && from->GetChildCount() == 0;
    }
    return false;
}

} // namespace

CDataSetSnapshot::CDataSetSnapshot(CSEAModelData& data) : m_data(data)
{
    const auto& flags = data.GetBandFlags();
    m_flags.assign(flags.begin(), flags.end());
    const QString workName = RevoContext().LoadString(RevoStr::WorkFolder);
    for (CMElement* child : data.GetChildren()) {
        if (child->GetName() == workName && !m_workFolder) {
            m_workFolder = child;
            continue;
        }
        m_children.emplace_back(child, std::unique_ptr<CMElement>(child->Duplicate(nullptr)));
    }
}

CDataSetSnapshot::~CDataSetSnapshot() = default;

void CDataSetSnapshot::Restore(int projectIndex)
{
    if (m_restored)
        return;
    m_restored = true;
    IRevoProjectContext& ctx = RevoContext();

    // Children the operation added go first.
    const std::vector<CMElement*> current = m_data.GetChildren();
    for (CMElement* child : current) {
        const bool known = child == m_workFolder
            || std::any_of(m_children.begin(), m_children.end(), [child](const auto& e) { return e.first == child; });
        if (!known) {
            ctx.NotifyElementRemoving(projectIndex, child);
            m_data.DeleteChild(child);
        }
    }
    // Then each kept child takes its old content back, at its old position.
    int position = 0;
    for (auto& [original, copy] : m_children) {
        if (!copy) {
            ++position;
            continue;
        }
        const int at = m_data.IndexOfChild(original);
        if (at >= 0 && AssignInPlace(original, copy.get())) {
            // restored in place
        } else {
            int insertAt = std::min(position, m_data.GetChildCount());
            if (at >= 0) {
                ctx.NotifyElementRemoving(projectIndex, original);
                m_data.DeleteChild(original);
                insertAt = at;
            }
            CMElement* restored = copy.release();
            m_data.InsertChild(insertAt, restored);
            ctx.NotifyElementAdded(projectIndex, restored);
        }
        ++position;
    }
    m_data.SetAllBandFlags(1);
    for (size_t b = 0; b < m_flags.size(); ++b)
        m_data.SetBandFlag(int(b), m_flags[b]);
    // Cached solutions may have been made from changed values (a folder made meanwhile is gone
    // already, and none is made here).
    if (m_workFolder && m_data.IndexOfChild(m_workFolder) >= 0)
        m_data.ClearWorkFolder();
    m_data.UpdateConnectionInfo();
}
