/*
 * Turns the power-contribution case of each model into percentages per band and subsystem, with a
 * colour per subsystem and a choice of those to show. Rebuild first pairs models with cases, then
 * BuildCase derives everything else from the case data, so it can be repeated whenever that data
 * changes. The entries, sources and colours of a case and each row of its shares use one common
 * index, and the shown list holds such indexes. The cases are only pointed to, not owned.
 */
#include "presentation/CPcOverviewDoc.h"

#include "core/CCasePcData.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloDocumentContext.h"
#include "element/CZoVecFunc.h"

#include <algorithm>

namespace {

/// The generator of the colour placement: the C library's LCG, restarted per table so that equal
/// inputs always give equal tables (the program's own rand() is left alone).
class CColourRandom {
public:
    int Next()
    {
        // The unsigned state wraps at 32 bits and the result is its bits 16 to 30, so 0 to 32767.
        // From state 0 the first two draws are 38 and 7719.
        m_state = m_state * 214013u + 2531011u;
        return int((m_state >> 16) & 0x7FFF);
    }

private:
    uint32_t m_state = 0;
};

} // namespace

void CPcOverviewDoc::SetCases(const CZoArray<int>& models, const std::vector<CMElement*>& cases)
{
    m_cases.clear();
    const CHarloProject* project = GetCurrentHarloProject();
    // Models and cases are matched by position, up to the shorter list. An element that is missing
    // or of another type is skipped, so the index of a case can differ from its model's position;
    // modelIndex keeps the link.
    for (int i = 0; i < models.GetSize() && i < int(cases.size()); ++i) {
        const auto* data = DynamicDowncast<CCasePcData>(cases[size_t(i)]);
        if (!data)
            continue;
        Case c;
        c.data = data;
        c.modelIndex = models[i];
        const CHarloModelData* model = project ? project->GetModel(models[i]) : nullptr;
        c.modelName = model ? model->GetName() : QString();
        m_cases.push_back(std::move(c));
    }
}

void CPcOverviewDoc::Rebuild()
{
    const auto& elements = GetRouteData().elements;
    SetCases(GetRouteData().models, std::vector<CMElement*>(elements.begin(), elements.end()));
    UpdateCurves();
}

bool CPcOverviewDoc::IsEntryShown(int c, int entry) const
{
    const auto& shown = GetCase(c).shown;
    return std::find(shown.begin(), shown.end(), entry) != shown.end();
}

void CPcOverviewDoc::UpdateCurves()
{
    // A case recalculated away: the window is closing, its cases are not read.
    if (HasLostElement())
        return;
    for (Case& c : m_cases)
        BuildCase(c);
}

void CPcOverviewDoc::BuildCase(Case& c) const
{
    c.entries.clear();
    c.sources.clear();
    c.share.clear();
    c.colours.clear();
    c.shown.clear();
    c.freqs.clear();
    const CCasePcData& data = *c.data;
    const CHarloProject* project = GetCurrentHarloProject();
    const CHarloModelData* model = project ? project->GetModel(c.modelIndex) : nullptr;
    const CZoSubsystemTable& table = data.GetSubsystemTable();
    // Bounded by both counts, so that an index is valid in the name table as well as in the case
    // data.
    const int n = std::min(data.GetSubsystemCount(), table.GetCount());
    for (int s = 0; s < n; ++s) {
        const QString& name = table.GetAt(s);
        // Names in angle brackets join the panel group even if the model does not know them.
        // Without a model they are the only entries left.
        if ((model && model->FindSubsystem(name, 1) >= 0) || HasAngleBrackets(name)) {
            c.entries << name;
            c.sources.push_back(s);
        }
    }
    c.lastPanelEntry = int(c.entries.size()) - 1;
    for (int s = 0; s < n; ++s) {
        const QString& name = table.GetAt(s);
        if (model && model->FindSubsystem(name, 2) >= 0) {
            c.entries << name;
            c.sources.push_back(s);
        }
    }
    const CZoVecFunc* values = data.GetValuesFunc();
    const int bands = values ? values->GetDataCount() : 0;
    const int m = int(c.entries.size());
    for (int k = 0; k < bands; ++k) {
        c.freqs.push_back(values->DataIndex(k));
        const double total = data.GetTotal(k);
        std::vector<double> row(static_cast<size_t>(m), kFloor);
        for (int e = 0; e < m; ++e) {
            const double p = data.GetValue(k, c.sources[size_t(e)]);
            // The share refers to the case's own total, not to the sum of the entries: 50 out of
            // 200 gives 25. Zero or negative power, or a total of zero, ends up as kFloor, which
            // WriteText prints as blank.
            const double share = total > 0.0 && p > 0.0 ? p / total * 100.0 : 0.0;
            row[size_t(e)] = share > 0.0 ? share : kFloor;
        }
        c.share.push_back(std::move(row));
    }
    const int panels = c.lastPanelEntry + 1;
    // Each group gets its own table, appended in entry order. The cavity colours use a saturation
    // divided by 3, which makes them paler than the panel colours.
    c.colours = MakeColourTable(panels, 160, 1);
    const std::vector<uint32_t> cavity = MakeColourTable(m - panels, 80, 3);
    c.colours.insert(c.colours.end(), cavity.begin(), cavity.end());

    std::vector<int> order(static_cast<size_t>(m));
    for (int e = 0; e < m; ++e)
        order[size_t(e)] = e;
    // Up to 100 entries are shown in their own order. Above that they are sorted by their share
    // summed over all bands, largest first, and cut: of 120 entries the 20 smallest sums drop out.
    // Sums and order are swapped together to stay aligned.
    if (m > kMaxShown) {
        std::vector<double> sums(static_cast<size_t>(m), 0.0);
        for (const auto& row : c.share)
            for (int e = 0; e < m; ++e)
                sums[size_t(e)] += row[size_t(e)];
        for (int i = 0; i + 1 < m; ++i)
            for (int j = i + 1; j < m; ++j)
                if (sums[size_t(i)] < sums[size_t(j)]) {
                    std::swap(sums[size_t(i)], sums[size_t(j)]);
                    std::swap(order[size_t(i)], order[size_t(j)]);
                }
        order.resize(kMaxShown);
    }
    c.shown = std::move(order);
}

uint32_t CPcOverviewDoc::HsvToRgb(int h, int s, int v)
{
    const double V = v;
    // L is the weakest channel and F the change per degree within a 60 degree sector. Hue 30 with
    // saturation and value 255 gives L 0 and F 4.25, so red 255, green 127 and blue 0.
    const double L = V - V * s / 255.0;
    const double F = (V - L) / 60.0;
    double r, g, b;
    if (h < 60)
        r = V, g = L + F * h, b = L;
    else if (h < 120)
        r = V - F * (h - 60), g = V, b = L;
    else if (h < 180)
        r = L, g = V, b = L + F * (h - 120);
    else if (h < 240)
        r = L, g = V - F * (h - 180), b = V;
    else if (h < 300)
        r = L + F * (h - 240), g = L, b = V;
    else
        r = V, g = L, b = V - F * (h - 300);
    const auto byte = [](double x) { return uint32_t(int(x)) & 0xFFu; };
    return byte(r) + 256u * byte(g) + 65536u * byte(b);
}

std::vector<uint32_t> CPcOverviewDoc::MakeColourTable(int m, int valueSpan, int saturationDivisor)
{
    std::vector<uint32_t> placed(static_cast<size_t>(std::max(m, 0)), 0u);
    if (m <= 0)
        return placed;
    CColourRandom random;
    // Brightness cycles through g steps and saturation through q. With m 21 and a span of 160, g
    // is 3 and the values are 255, 202 and 149; saturation runs 255, 215, 175, 135 before
    // division. Hues stay below 350, short of returning to red.
    const int g = m < 8 ? 1 : m / 7;
    const int q = m < 8 ? 1 : 4;
    const double step = 350.0 / m;
    double hue = 0.0;
    std::vector<bool> used(static_cast<size_t>(m), false);
    for (int k = 0; k < m; ++k) {
        const int value = 255 - (k % g) * (valueSpan / g);
        const int saturation = (255 - (k % q) * 40) / saturationDivisor;
        const uint32_t colour = HsvToRgb(int(hue), saturation, value);
        hue += step;
        // Beyond 32768 colours the 15-bit draws cannot reach every slot: they go in order.
        int slot = k;
        if (m <= 32768) {
            // Draws again until a free slot turns up, so each colour lands in exactly one slot.
            do {
                slot = int(int64_t(m) * random.Next() / 32768);
            } while (used[size_t(slot)]);
        }
        used[size_t(slot)] = true;
        placed[size_t(slot)] = colour;
    }
    return placed;
}

QString CPcOverviewDoc::WriteText() const
{
    QString text = GetGraphTitle() + QLatin1Char('\n') + GetSubtitle() + QLatin1Char('\n');
    for (const Case& c : m_cases) {
        text += c.modelName + QLatin1Char('\n');
        text += QStringLiteral("Freq.[Hz]");
        for (const QString& e : c.entries)
            text += QLatin1Char('\t') + e;
        text += QLatin1Char('\n');
        for (size_t k = 0; k < c.share.size(); ++k) {
            text += QString::asprintf("%g", c.freqs[k]);
            // The tab is written even for a blank share, which keeps later values under their
            // headings.
            for (double s : c.share[k])
                text += s > kFloor ? QString::asprintf("\t%g", s) : QStringLiteral("\t");
            text += QLatin1Char('\n');
        }
        text += QLatin1Char('\n');
    }
    return text;
}
