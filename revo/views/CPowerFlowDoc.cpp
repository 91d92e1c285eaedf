#include "views/CPowerFlowDoc.h"

#include "model/CHSEAResultData.h"

#include "gfx/COctaveManager.h"

bool CPowerFlowDoc::SetFlowData(CHSEAResultData* result, const QString& target, int band, double threshold)
{
    if (!result || target.isEmpty() || band < 0)
        return false;
    m_pResult = result;
    m_target = target;
    m_band = band;
    m_threshold = threshold;
    const CMElement* model = result->GetParent();
    m_title = CPowerFlowTree::Title(target, GetFreqText(), result->GetName(), model ? model->GetName() : QString());
    m_tree.Build(result, target, band, threshold);
    return true;
}

void CPowerFlowDoc::ForgetResult()
{
    m_pResult = nullptr;
    m_tree.Build(QString(), m_threshold, {}, {});
}

QString CPowerFlowDoc::GetFreqText() const
{
    if (!m_pResult || m_band < 0 || m_band >= m_pResult->GetOctaveManager().GetFreqCount())
        return QString();
    return m_pResult->GetOctaveManager().GetFreqAsString(m_band);
}
