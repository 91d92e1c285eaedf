#include "modify/CCalcFaceDirToCavity.h"

#include "modeldb/CModelData.h"
#include "modeldb/CModelShell.h"

#include <algorithm>
#include <cmath>

CCalcFaceDirToCavity::CCalcFaceDirToCavity(const CModelData* model) : m_model(model)
{
}

int CCalcFaceDirToCavity::FaceToCavity(const QString& panel, const QString& cavity, double& distance) const
{
    distance = 0.0;
    return m_model ? m_model->GetFaceToCavity(panel, cavity, distance) : -1;
}

int CCalcFaceDirToCavity::SetShell(const QString& panel)
{
    const CModelShell* shell = m_model ? m_model->GetShell(panel) : nullptr;
    if (!shell)
        return 0;
    m_shell = shell;
    // Another panel's cavities must never answer for this one.
    m_faces[0].clear();
    m_faces[1].clear();
    return CalcFaceDirection();
}

void CCalcFaceDirToCavity::AddUndecided()
{
    if (m_undecided.GetIndex(m_shell->GetName()) >= 0)
        return;
    m_undecided.Add(m_shell->GetName());
    QStringList names;
    for (int i = 0; i < m_undecided.GetCount(); ++i)
        names << m_undecided.GetAt(i);
    std::sort(names.begin(), names.end());
    m_undecided.Clear();
    for (const QString& n : names)
        m_undecided.Add(n);
}

int CCalcFaceDirToCavity::CalcFaceDirection()
{
    const QString panel = m_shell->GetName();
    QString c1, c2;
    m_model->FindConnectedCavities(panel, c1, c2);
    if (c1.isEmpty()) {
        // Without two cavities there is nothing to decide from; the panel is reported.
        AddUndecided();
        return 0;
    }
    double d1 = 0.0, d2 = 0.0;
    const int b = FaceToCavity(panel, c1, d1);
    const int a = FaceToCavity(panel, c2, d2);
    if (b < 0) {
        AddUndecided();
        return 0;
    }
    if (a == b) {
        // Both on one side: the farther cavity takes that side.
        if (std::abs(d1) > std::abs(d2)) {
            m_faces[b] = c1;
            m_faces[1 - b] = c2;
        } else {
            m_faces[1 - a] = c1;
            m_faces[a] = c2;
        }
        const double lo = std::min(std::abs(d1), std::abs(d2));
        const double hi = std::max(std::abs(d1), std::abs(d2));
        if (lo > 0.0 && hi / lo <= kDecidingRatio) {
            AddUndecided();
            return 0;
        }
        return 1;
    }
    m_faces[b] = c1;
    if (a >= 0)
        m_faces[a] = c2;
    return 1;
}

int CCalcFaceDirToCavity::GetFaceOfCavity(const QString& cavity) const
{
    if (!cavity.isEmpty() && m_faces[0] == cavity)
        return 0;
    if (!cavity.isEmpty() && m_faces[1] == cavity)
        return 1;
    return -1;
}

QString CCalcFaceDirToCavity::GetUndecidedName(int i) const
{
    return i >= 0 && i < m_undecided.GetCount() ? m_undecided.GetAt(i) : QString();
}
