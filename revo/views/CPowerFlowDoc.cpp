/*
 * Ties the window's state to one result: SetFlowData stores the choice and has the tree built,
 * while ForgetResult and the guard's notice empty the tree and leave target, band, threshold and
 * title as they were. Rejected input leaves the earlier content untouched.
 */
#include "views/CPowerFlowDoc.h"

#include "model/CHSEAResultData.h"

#include "gfx/COctaveManager.h"

bool CPowerFlowDoc::SetFlowData(CHSEAResultData* result, const QString& target, int band, double threshold)
{
    if (!result || target.isEmpty() || band < 0)
        return false;
    m_result.Reset(result);
    m_target = target;
    m_band = band;
    m_threshold = threshold;
    const CMElement* model = result->GetParent();
    // The guard and the band must be set before this line, because GetFreqText reads both.
    m_title = CPowerFlowTree::Title(target, GetFreqText(), result->GetName(), model ? model->GetName() : QString());
    m_tree.Build(result, target, band, threshold);
    return true;
}

void CPowerFlowDoc::ForgetResult()
{
    m_result.Reset(nullptr);
    m_tree.Build(QString(), m_threshold, {}, {});
}

void CPowerFlowDoc::SetResultGone(std::function<void()> gone)
{
    m_gone = std::move(gone);
    // The notice captures this. The tree member cannot be copied or moved, so neither can the
    // document, and the pointer keeps its meaning.
    m_result.SetNotice([this] {
        // The guard reads null already; the tree holds copies of the result's values.
        m_tree.Build(QString(), m_threshold, {}, {});
        if (m_gone)
            m_gone();
    });
}

CHSEAResultData* CPowerFlowDoc::GetResult() const
{
    return m_result.Get();
}

QString CPowerFlowDoc::GetFreqText() const
{
    const CHSEAResultData* result = m_result.Get();
    if (!result || m_band < 0 || m_band >= result->GetOctaveManager().GetFreqCount())
        return QString();
    return result->GetOctaveManager().GetFreqAsString(m_band);
}
