/*
 * Sorts the covered area of one part into thickness classes for two models and writes it as areas
 * or percentages. UpdateData collects the values of both slots first, because the thickest value
 * of either decides the classes that MakeClasses then builds for both; FillClasses adds the areas.
 */
#include "analyses/CL6TDistGraphDoc.h"

#include "analyses/CMakeL6Results.h"
#include "core/CHarloProject.h"

#include <algorithm>

double CL6TDistGraphDoc::GetPercent(int slot, int k) const
{
    const auto& classes = GetClasses(slot);
    const double total = GetTotalArea(slot);
    // An area of 25 in a total of 200 gives 12.5. The test of the total also keeps an empty slot
    // from dividing by 0.
    if (k < 0 || k >= int(classes.size()) || total <= 0.0)
        return 0.0;
    return classes[size_t(k)].area * 100.0 / total;
}

std::vector<TAG_TDISTVALUE> CL6TDistGraphDoc::CollectTdistValues(int slot) const
{
    std::vector<TAG_TDISTVALUE> values;
    QString name;
    if (!GetPartName(slot, name))
        return values;
    // Both sides are joined here, target and source, so a part with results on both counts with
    // its whole area.
    for (int group : {CMakeL6Results::kTrimsTarget, CMakeL6Results::kTrimsSource}) {
        if (const CMirelData* part = GetPartResult(slot, name, group))
            values.insert(values.end(), part->m_thickness.begin(), part->m_thickness.end());
    }
    return values;
}

std::vector<TAG_TDISTVALUE> CL6TDistGraphDoc::MakeClasses(double step, double largestMm)
{
    // The cast below drops the fraction: a step of 5 and a largest value of 12 give 3.4, so three
    // classes starting at 0, 5 and 10 mm. The limit is applied before the cast, so a huge quotient
    // does not become a size. The step must be above 0.
    const double count = std::clamp(largestMm / step + 1.0, 1.0, double(kMaxClasses));
    std::vector<TAG_TDISTVALUE> classes(static_cast<size_t>(count));
    for (size_t k = 0; k < classes.size(); ++k)
        classes[k].thickness = double(k) * step;
    return classes;
}

void CL6TDistGraphDoc::FillClasses(std::vector<TAG_TDISTVALUE>& classes, std::vector<TAG_TDISTVALUE> values)
{
    // Classes are filled from the thickest down, and each takes all that is left at or above its
    // lower edge. With edges 0, 5 and 10, a value of 0.012 m is 12 mm and goes to the last class,
    // before the lower ones could claim it.
    for (size_t k = classes.size(); k-- > 0;) {
        auto taken = std::stable_partition(values.begin(), values.end(), [&](const TAG_TDISTVALUE& v) {
            return v.thickness * 1000.0 < classes[k].thickness;
        });
        for (auto it = taken; it != values.end(); ++it)
            classes[k].area += it->area;
        values.erase(taken, values.end());
    }
}

void CL6TDistGraphDoc::UpdateData()
{
    m_step = m_pProject ? m_pProject->GetThicknessStep() : 5.0;
    // Raised before MakeClasses divides by it, so a step of 0 or less in the project does no harm.
    if (m_step < kMinStep)
        m_step = kMinStep;
    std::vector<TAG_TDISTVALUE> values[2];
    double largest = 0.0;
    for (int slot = 0; slot < 2; ++slot) {
        values[slot] = CollectTdistValues(slot);
        m_total[slot] = 0.0;
        for (const TAG_TDISTVALUE& v : values[slot]) {
            m_total[slot] += v.area;
            largest = std::max(largest, v.thickness * 1000.0);
        }
    }
    for (int slot = 0; slot < 2; ++slot) {
        m_classes[slot] = MakeClasses(m_step, largest);
        FillClasses(m_classes[slot], std::move(values[slot]));
    }
    UpdateNames();
}

QString CL6TDistGraphDoc::WriteText() const
{
    QString text = SystemName() + QLatin1Char('\n') + m_title + QLatin1Char('\n') +
                   QStringLiteral("Thickness Area[%1]\n").arg(m_percentage ? QStringLiteral("%") : QStringLiteral("m^2"));
    text += QStringLiteral("Thickness[mm]\t%1\t%2\n").arg(m_names.value(0), m_names.value(1));
    // The classes of slot 0 set the rows; UpdateData gives both slots the same edges, so one edge
    // column serves both.
    for (int k = 0; k < int(m_classes[0].size()); ++k) {
        const double edge = m_classes[0][size_t(k)].thickness;
        if (m_percentage)
            text += QString::asprintf("%.1f\t%.1f\t%.1f\n", edge, GetPercent(0, k), GetPercent(1, k));
        else
            text += QString::asprintf("%.2f\t%.2f\t%.2f\n", edge, m_classes[0][size_t(k)].area,
                                      k < int(m_classes[1].size()) ? m_classes[1][size_t(k)].area : 0.0);
    }
    return text;
}
