/*
 * Gathers the general values and the layer table of one part for two models, gives them out as
 * cell texts and writes them as tab-separated text. UpdateData copies everything out of the part's
 * result and the SYSTEM's part datum into m_values, m_layers and m_locked, and the cell methods
 * read only these copies. SetSupplier is the one path back: it changes the result and the copy
 * together. A layer table needs both a result and a part datum, so the materials must be imported
 * before UpdateData.
 */
#include "analyses/CL6PartsInfoDoc.h"

#include "analyses/CFlatSampleCalc.h"
#include "analyses/CMakeL6Results.h"
#include "core/CFlatSampleData.h"
#include "core/CHarloSystem.h"
#include "core/CMirelData.h"
#include "core/CTakPartData.h"
#include "core/CTakPartsGroup.h"
#include "core/HarloSharedFunctions.h"
#include "gfx/CNumberText.h"

#include <algorithm>

namespace {

/// Property 6 of a layer material is its area density, property 0 its density.
constexpr int kAreaDensity = 6;
constexpr int kDensity = 0;

} // namespace

CMirelData* CL6PartsInfoDoc::FindPartResult(int slot, const QString& name) const
{
    // The source side is asked only when the target side has no result; values of the two sides
    // are not added up.
    CMirelData* result = GetPartResult(slot, name, CMakeL6Results::kTrimsTarget);
    return result ? result : GetPartResult(slot, name, CMakeL6Results::kTrimsSource);
}

CTakPart* CL6PartsInfoDoc::FindPartData(int slot, const QString& name) const
{
    const CHarloSystem* system = GetSystem(slot);
    const CTakPartsGroup* group = system ? system->GetPartsGroup() : nullptr;
    if (!group)
        return nullptr;
    for (int i = 0; i < group->GetChildCount(); ++i) {
        CTakPart* part = group->GetPart(i);
        if (!part)
            continue;
        // The tag is stripped from a copy of the name, so the part datum keeps its own. When two
        // parts have the same name without the tag, the first in the group is taken.
        QString stripped = part->GetPartName();
        StripBracketTag(stripped);
        if (stripped == name)
            return part;
    }
    return nullptr;
}

void CL6PartsInfoDoc::MakeLayers(int slot, const CMirelData& result, const CTakPart& part)
{
    const CFlatSampleData* flat = result.GetFlatSample();
    if (!flat)
        return;
    CFlatSampleData merged;
    // Merging works on a local copy, so the flat sample in the result tree keeps its separate
    // layers.
    CFlatSampleCalc::CopyMergedLayers(*flat, merged);
    std::vector<LAYER>& rows = m_layers[slot];
    for (int i = 0; i < merged.GetLayerCount(); ++i) {
        const QString material = merged.GetLayerMaterialNo(i);
        const double thickness = merged.GetLayerThickness(i);
        // Rows are matched by material number alone. Layers of one material with 2, 5 and 3 mm
        // become a single row from 2 to 5 mm, which keeps the type, name and density of the first
        // layer met.
        auto it = std::find_if(rows.begin(), rows.end(), [&](const LAYER& row) { return row.materialNo == material; });
        if (it != rows.end()) {
            it->minThickness = std::min(it->minThickness, thickness);
            it->maxThickness = std::max(it->maxThickness, thickness);
            continue;
        }
        LAYER row;
        row.materialNo = material;
        row.type = merged.GetLayerType(i);
        row.materialName = merged.GetLayerMaterialName(i);
        if (const auto* m = dynamic_cast<const CTakPartMaterial*>(part.FindChildById(material))) {
            // A positive area density wins over the density. If neither is positive, the unit
            // stays empty; a material that the part does not have leaves the density at 0 as well.
            if (m->GetProperty(kAreaDensity) > 0.0) {
                row.density = m->GetProperty(kAreaDensity);
                row.densityUnit = QStringLiteral("kg/m^2");
            } else {
                row.density = m->GetProperty(kDensity);
                if (row.density > 0.0)
                    row.densityUnit = QStringLiteral("kg/m^3");
            }
        }
        row.minThickness = row.maxThickness = thickness;
        rows.push_back(row);
    }
}

void CL6PartsInfoDoc::UpdateData()
{
    if (m_row < 0)
        return;
    for (int slot = 0; slot < 2; ++slot) {
        // A slot counts as locked until its part datum is found and has no lock number above 0, so
        // material names are not shown for a part whose lock state is unknown.
        m_locked[slot] = true;
        // Values and layers are emptied before the name is looked up, so a slot whose model lacks
        // the part does not go on showing the previous one.
        m_values[slot] = PARTVALUES();
        m_layers[slot].clear();
        QString name;
        if (!GetPartName(slot, name))
            continue;
        const CMirelData* result = FindPartResult(slot, name);
        if (result) {
            PARTVALUES& v = m_values[slot];
            v.found = true;
            v.holeRatio = result->m_holeRatio;
            v.area = result->m_area;
            v.mass = result->m_mass;
            v.coverRatio = result->m_ratio;
            v.supplier = result->m_text;
            v.name = result->GetName();
        }
        if (const CTakPart* part = FindPartData(slot, name)) {
            m_locked[slot] = part->GetLockNumber() > 0;
            if (result)
                MakeLayers(slot, *result, *part);
        }
    }
    UpdateNames();
}

bool CL6PartsInfoDoc::SetSupplier(int slot, const QString& text)
{
    QString name;
    // The result is looked up anew at each edit, because a recalculation may have replaced the one
    // that UpdateData read.
    CMirelData* result = GetPartName(slot, name) ? FindPartResult(slot, name) : nullptr;
    if (!result)
        return false;
    result->m_text = text;
    // The copy is changed too, so GetInfoCells and WriteText give the new supplier without another
    // UpdateData.
    m_values[Slot(slot)].supplier = text;
    return true;
}

QString CL6PartsInfoDoc::ThicknessText(double mm)
{
    // The limit itself takes the fixed form: 0.1 is written as 0.10. Two decimals would turn a
    // thickness such as 0.004 into 0.00, so smaller values are written by significant digits.
    return mm >= 0.1 ? QString::asprintf("%.2f", mm) : CNumberText::Significant(mm, 3);
}

QStringList CL6PartsInfoDoc::GetInfoCells(int slot) const
{
    const PARTVALUES& v = GetPartValues(slot);
    if (!v.found)
        return {QString(), QString(), QString(), QString(), QString()};
    // The ratios are stored as fractions: 0.25 is shown as 25.00.
    return {QString::asprintf("%.2f", v.holeRatio * 100.0), CNumberText::Significant(v.area, 3),
            CNumberText::Significant(v.mass, 3), QString::asprintf("%.2f", v.coverRatio * 100.0), v.supplier};
}

QStringList CL6PartsInfoDoc::GetLayerCells(int slot, int row) const
{
    const std::vector<LAYER>& rows = GetLayers(slot);
    if (row < 0 || row >= int(rows.size()))
        return {QString(), QString(), QString(), QString(), QString()};
    const LAYER& layer = rows[size_t(row)];
    QStringList cells;
    // The locked branch adds an empty text in place of the type, so both branches give two cells
    // and the later columns stay in position.
    if (IsLocked(slot))
        cells << JoinWithSeparator(QStringLiteral("Material %1").arg(layer.materialNo), QStringLiteral("(Locked)"),
                                   QLatin1Char('/'))
              << QString();
    else
        cells << layer.materialName << layer.type;
    cells << CNumberText::Significant(layer.density, 3) << layer.densityUnit;
    const QString lo = ThicknessText(layer.minThickness);
    const QString hi = ThicknessText(layer.maxThickness);
    // The texts are compared, not the numbers: 1.001 and 1.004 mm both read 1.00 and are shown as
    // one thickness instead of a range.
    cells << (lo != hi ? QStringLiteral("%1 - %2").arg(lo, hi) : lo);
    return cells;
}

QString CL6PartsInfoDoc::WriteText() const
{
    QString text = SystemName() + QLatin1Char('\n') + m_title + QLatin1Char('\n');
    text += QStringLiteral("[Part Info.]\t%1\t%2\n").arg(m_names.value(0), m_names.value(1));
    const PARTVALUES& a = m_values[0];
    const PARTVALUES& b = m_values[1];
    // Unlike GetInfoCells, the text does not test found: a slot without a result is written with
    // zeros.
    text += QString::asprintf("%s\t%.2f\t%.2f\n", qPrintable(kInfoLabels[0]), a.holeRatio * 100.0, b.holeRatio * 100.0);
    text += QStringLiteral("%1\t%2\t%3\n")
                .arg(kInfoLabels[1], CNumberText::Significant(a.area, 3), CNumberText::Significant(b.area, 3));
    text += QStringLiteral("%1\t%2\t%3\n")
                .arg(kInfoLabels[2], CNumberText::Significant(a.mass, 3), CNumberText::Significant(b.mass, 3));
    text += QString::asprintf("%s\t%.2f\t%.2f\n", qPrintable(kInfoLabels[3]), a.coverRatio * 100.0, b.coverRatio * 100.0);
    // The three texts go into one arg call, which replaces all markers in a single pass, so a
    // supplier that itself contains %1 or %2 is written as typed.
    text += QStringLiteral("%1\t%2\t%3\n").arg(kInfoLabels[4], a.supplier, b.supplier);
    text += QStringLiteral("\n[Part Layer]\n");
    for (int slot = 0; slot < 2; ++slot) {
        text += m_names.value(slot) + QStringLiteral("\tMaterial Name\tType\tDensity\t\tThickness [mm]\n");
        for (int r = 0; r < int(m_layers[slot].size()); ++r)
            text += QStringLiteral("%1\t").arg(r + 1) + GetLayerCells(slot, r).join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}
