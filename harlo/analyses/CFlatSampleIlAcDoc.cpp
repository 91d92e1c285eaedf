/*
 * Shows one flat-sample case, chosen by name, as two curve sets and as a text table.
 * UpdateCaseNames gathers the names and picks one; UpdateData and WriteText then look that name up
 * in each slot through GetFlatSampleData and FindCase. Either slot can come back null on its own,
 * so the two are handled separately.
 */
#include "analyses/CFlatSampleIlAcDoc.h"

#include "analyses/CMakeL6Results.h"
#include "core/CFlatSampleData.h"
#include "core/CMirelData.h"

#include <algorithm>

namespace {

/// The case of that name, null when the sample or the case is missing.
const CFlatSampleData::CCase* FindCase(const CFlatSampleData* data, const QString& name)
{
    const int i = data ? data->FindCase(name) : -1;
    return i >= 0 ? data->GetCase(i) : nullptr;
}

} // namespace

CFlatSampleData* CFlatSampleIlAcDoc::GetFlatSampleData(int slot) const
{
    QString name;
    if (!GetPartName(slot, name))
        return nullptr;
    // The source side stands in only for a missing result; a target result without a flat sample
    // gives null.
    CMirelData* result = GetPartResult(slot, name, CMakeL6Results::kTrimsTarget);
    if (!result)
        result = GetPartResult(slot, name, CMakeL6Results::kTrimsSource);
    return result ? result->GetFlatSample() : nullptr;
}

void CFlatSampleIlAcDoc::UpdateCaseNames()
{
    m_caseNames.clear();
    for (int slot = 0; slot < 2; ++slot) {
        const CFlatSampleData* data = GetFlatSampleData(slot);
        for (int i = 0; data && i < data->GetCaseCount(); ++i) {
            const QString& name = data->GetCase(i)->name;
            if (!m_caseNames.contains(name))
                m_caseNames << name;
        }
    }
    // value(0) yields an empty string for an empty list, and any earlier selection is dropped.
    m_caseName = m_caseNames.value(0);
}

void CFlatSampleIlAcDoc::UpdateData()
{
    if (m_row < 0 || !GetSystem(0) || !GetSystem(1))
        return;
    // Clearing comes after the early return, so an unset row or missing system leaves the old
    // curves alone, and before the loop, so a slot without the case keeps none of the previous
    // case's values.
    ResetCurves();
    for (int slot = 0; slot < 2; ++slot) {
        if (const CFlatSampleData::CCase* c = FindCase(GetFlatSampleData(slot), m_caseName)) {
            m_il[slot] = QList<double>(c->il.begin(), c->il.end());
            m_alpha[slot] = QList<double>(c->alpha.begin(), c->alpha.end());
        }
    }
    UpdateNames();
}

QString CFlatSampleIlAcDoc::WriteText() const
{
    QString text = SystemName() + QLatin1Char('\n') + m_title + QLatin1Char('\n');
    text += QStringLiteral("Flat Sample\t%1\n").arg(m_caseName);
    for (int slot = 0; slot < 2; ++slot)
        text += QStringLiteral("\t%1 Materials\tType\tt [mm]\t").arg(m_names.value(slot));
    text += QLatin1Char('\n');
    const CFlatSampleData* data[2] = {GetFlatSampleData(0), GetFlatSampleData(1)};
    const CFlatSampleData::CCase* cases[2] = {FindCase(data[0], m_caseName), FindCase(data[1], m_caseName)};
    // The longer stack sets the row count: with 3 and 5 layers there are 5 rows, and the first
    // slot is blank in rows 4 and 5.
    size_t rows = 0;
    for (const CFlatSampleData::CCase* c : cases)
        rows = std::max(rows, c ? c->layers.size() : size_t(0));
    for (size_t r = 0; r < rows; ++r) {
        text += QString::number(r + 1);
        for (int slot = 0; slot < 2; ++slot) {
            const CFlatSampleData::CCase* c = cases[slot];
            if (!c || c->layers.size() <= r) {
                // Four tabs, as many as a filled slot writes, keep the second slot under its
                // headings.
                text += QStringLiteral("\t\t\t\t");
                continue;
            }
            // A layer index the sample does not have (a damaged file) names no material.
            const int layer = c->layers[r];
            const bool known = layer >= 0 && layer < data[slot]->GetLayerCount();
            const double thickness = r < c->thicknesses.size() ? c->thicknesses[r] : 0.0;
            text += QStringLiteral("\t%1\t%2\t%3\t")
                        .arg(known ? data[slot]->GetLayerMaterialName(layer) : QString(),
                             known ? data[slot]->GetLayerType(layer) : QString(),
                             QString::asprintf("%.2f", thickness));
        }
        text += QLatin1Char('\n');
    }
    return text + WriteIlAlphaTable();
}
