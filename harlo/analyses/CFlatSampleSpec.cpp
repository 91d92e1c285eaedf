/*
 * Turns layer indices into grid texts and ticked grid rows into a new case. A rows vector holds
 * layer indices in display order: InitialRows fills it, MoveRow reorders it, and AddCase reads it
 * side by side with the ticks and thickness texts. MoveRow swaps only the indices, so the caller
 * must keep ticks and texts in step.
 */
#include "analyses/CFlatSampleSpec.h"

#include "core/CFlatSampleData.h"
#include "core/CHarloSystem.h"
#include "core/CMirelData.h"
#include "core/CTakPartData.h"
#include "core/CTakPartsGroup.h"
#include "core/HarloSharedFunctions.h"
#include "gfx/CNumberText.h"

#include <utility>

namespace {

// Drops one leading tag: "[A]12" becomes "12", while "[A12" has no closing bracket and stays
// whole.
QString Untagged(const QString& text)
{
    if (!text.startsWith(QLatin1Char('[')))
        return text;
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    return close < 0 ? text : text.mid(close + 1);
}

} // namespace

CFlatSampleSpec::CFlatSampleSpec(CMirelData* holder) : m_data(holder ? holder->GetFlatSample() : nullptr)
{
    // The search starts at the holder itself and stops at the nearest system; a null holder leaves
    // both pointers null.
    for (CMElement* e = holder; e; e = e->GetParent()) {
        if (auto* system = dynamic_cast<CHarloSystem*>(e)) {
            m_partsGroup = system->GetPartsGroup();
            break;
        }
    }
}

QString CFlatSampleSpec::ThicknessText(double thickness)
{
    // Two decimals would show 0.004 as "0.00", so small values keep significant digits instead.
    return thickness >= 0.1 ? QString::asprintf("%.2f", thickness) : CNumberText::Significant(thickness, 3);
}

bool CFlatSampleSpec::IsPartLocked(const QString& partNo) const
{
    if (!m_partsGroup)
        return false;
    const QString wanted = Untagged(partNo);
    for (CMElement* child : m_partsGroup->GetChildren()) {
        auto* part = dynamic_cast<CTakPart*>(child);
        if (part && Untagged(part->GetPartId()) == wanted)
            return part->GetLockNumber() > 0;
    }
    return false;
}

QStringList CFlatSampleSpec::RowTexts(int layer, double thickness) const
{
    const CFlatSampleData* data = GetData();
    // Four empty cells keep the column count the same as for a valid layer.
    if (!data || layer < 0 || layer >= data->GetLayerCount())
        return {QString(), QString(), QString(), QString()};
    QString material, type;
    if (IsPartLocked(data->GetLayerPartNo(layer, true))) {
        material = JoinWithSeparator(QStringLiteral("Material %1").arg(data->GetLayerMaterialNo(layer)),
                                     QStringLiteral("(Locked)"), QLatin1Char('/'));
    } else {
        material = data->GetLayerMaterialName(layer);
        type = data->GetLayerType(layer);
    }
    return {QString::number(layer + 1), material, type, ThicknessText(thickness)};
}

std::vector<int> CFlatSampleSpec::InitialRows() const
{
    std::vector<int> rows;
    const CFlatSampleData* data = GetData();
    for (int i = 0; data && i < data->GetLayerCount(); ++i) {
        if (data->GetLayerWorksheetPart(i) == data->GetMainPart())
            rows.push_back(i);
    }
    return rows;
}

int CFlatSampleSpec::AddCase(const std::vector<int>& rows, std::vector<bool>& ticks, const QStringList& thicknesses)
{
    CFlatSampleData* data = GetData();
    std::vector<int> layers;
    std::vector<double> values;
    for (size_t r = 0; r < rows.size() && r < ticks.size(); ++r) {
        if (!ticks[r])
            continue;
        bool number = false;
        // A row without a thickness text leaves number false and so is rejected like unreadable
        // text.
        const double v = r < size_t(thicknesses.size()) ? thicknesses[qsizetype(r)].trimmed().toDouble(&number) : 0.0;
        if (!number || v <= 0.0) {
            ticks[r] = false;
            continue;
        }
        layers.push_back(rows[r]);
        values.push_back(v);
    }
    // Tested after the loop, so bad ticks are cleared even when no case is made.
    if (!data || layers.empty())
        return -1;
    return data->AddCase(layers, values);
}

bool CFlatSampleSpec::MoveRow(std::vector<int>& rows, int r, bool up)
{
    const int other = up ? r - 1 : r + 1;
    // r needs its own check: with 3 rows, moving r = 3 up gives other = 2, which is in range.
    if (r < 0 || size_t(r) >= rows.size() || other < 0 || size_t(other) >= rows.size())
        return false;
    std::swap(rows[size_t(r)], rows[size_t(other)]);
    return true;
}
