/*
 * Combines the panels' results into the SYSTEM element. Build collects the usable panel elements
 * in a Builder, then fills the total, the leaks, the plate and damping values and the trims of
 * both sides. Levels cannot be averaged directly, so they are turned into transmission factors,
 * summed with the panel areas as weights and turned back by LevelOf. Absorption values are linear
 * and are averaged as they are. The order in Build matters, since some steps read or overwrite
 * what earlier ones stored.
 */
#include "analyses/CMirelSystemValues.h"

#include "core/CMirelData.h"

#include "element/CZoFunc.h"

#include <cmath>

namespace {

constexpr double kNoData = -307.0;

bool IsData(double v)
{
    return v > kNoData;
}

/// Transmission factor of a level: 0 for no data.
double Factor(double v)
{
    // A level of 20 dB gives 0.01, and 0 dB gives 1.
    return IsData(v) ? std::pow(10.0, -v / 10.0) : 0.0;
}

CMirelData* AsMirel(CMElement* e)
{
    return dynamic_cast<CMirelData*>(e);
}

/// The child of that name and type, made with every band at `value` when missing. `created`
/// tells which.
CMirelData* Child(CMirelData* parent, const QString& name, int type, const MirelSystemInput& in, double value,
                  bool* created = nullptr)
{
    // Name and type must both match, because the trim and absorption elements of a side share one
    // name and differ only in type.
    for (CMElement* c : parent->GetChildren()) {
        if (c->GetName() == name && c->GetID() == type) {
            if (created)
                *created = false;
            if (auto* m = AsMirel(c))
                return m;
        }
    }
    auto* m = new CMirelData(name, type, parent);
    m->Init(in.bandCount, value);
    for (int i = 0; i < in.bandCount && i < in.freqs.size(); ++i)
        m->GetFunc()->DataIndex(i) = in.freqs[i];
    if (created)
        *created = true;
    return m;
}

struct Panel {
    CMirelData* element = nullptr;
    double area = 0.0;
    int position = 0; ///< item position
};

/// The panel's element of a type: itself for type 2, else its first descendant of the type.
CMirelData* Below(const Panel& p, int type)
{
    return AsMirel(p.element->FindOne(type, true));
}

void SortChildren(CMirelData* e)
{
    if (e)
        e->SortByName();
}

// Holds the panels found under the root and borrows both them and the input, so it must not
// outlive either.
class Builder {
public:
    Builder(CMirelData* root, const MirelSystemInput& in) : m_in(in)
    {
        for (CMElement* c : root->GetChildren()) {
            if (c->GetID() != 2)
                continue;
            // The index in panelNames is the position that partApplies expects; elements with a
            // name not listed there take no part in any sum.
            const int position = int(in.panelNames.indexOf(c->GetName()));
            if (position < 0)
                continue;
            if (auto* m = AsMirel(c))
                m_panels.push_back({m, m->m_area, position});
        }
    }

    /// The plain area-weighted combination of type `type` into `x`.
    void Combine(CMirelData* x, int type) const
    {
        // A panel without the type adds nothing to the sum, yet the divisor stays the total area,
        // so it counts as passing no sound. With areas 1 and 3 at 10 and 20 dB and a total area of
        // 4, the sum is 0.1 + 0.03 = 0.13, and 0.13 / 4 gives about 14.9 dB.
        std::vector<double> sum(size_t(m_in.bandCount), 0.0);
        double mass = 0.0, area = 0.0;
        for (const Panel& p : m_panels) {
            const CMirelData* e = Below(p, type);
            if (!e)
                continue;
            for (int i = 0; i < m_in.bandCount; ++i)
                sum[size_t(i)] += p.area * Factor(e->GetValue(i));
            mass += e->m_mass;
            area += p.area;
        }
        for (int i = 0; i < m_in.bandCount; ++i)
            x->SetValue(i, CMirelSystemValues::LevelOf(sum[size_t(i)], m_in.totalArea));
        x->m_mass = mass;
        x->m_area = area;
        x->m_ratio = Ratio(area, m_in.totalArea);
    }

    void Leaks(CMirelData* allLeaks) const
    {
        double total = 0.0;
        for (const Panel& p : m_panels) {
            const CMirelData* panelLeaks = AsMirel(p.element->FindOneChild(4));
            if (!panelLeaks)
                continue;
            for (CMElement* c : panelLeaks->GetChildren()) {
                const CMirelData* leak = AsMirel(c);
                if (!leak)
                    continue;
                // The panel name is part of the child's name, so that leaks with the same name in
                // different panels stay separate.
                CMirelData* x = Child(allLeaks, QStringLiteral("%1<%2>").arg(p.element->GetName(), leak->GetName()),
                                      9, m_in, kNoData);
                x->m_mass = 0.0;
                x->m_ratio = 0.0;
                x->m_area = leak->m_area;
                for (int i = 0; i < m_in.bandCount; ++i)
                    x->SetValue(i, IsData(leak->GetValue(i)) ? leak->GetValue(i) : kNoData);
                total += leak->m_area;
            }
        }
        // Replaces the panel area that Combine stored with the sum of the leaks' own areas, so
        // this has to run after Combine.
        allLeaks->m_area = total;
        SortChildren(allLeaks);
    }

    /// The trim combination (dB) or the absorption combination (linear) of type `type`.
    void Trims(CMirelData* x, int type, bool absorption) const
    {
        // These four types leave out the coverage effect: each panel is weighted by its covered
        // area and the sum is divided by the covered area too.
        const bool wc = type == 14 || type == 18 || type == 15 || type == 19;
        std::vector<double> sum(size_t(m_in.bandCount), 0.0);
        double mass = 0.0, covered = 0.0, weight = 0.0;
        for (const Panel& p : m_panels) {
            const CMirelData* e = Below(p, type);
            Accumulate(e, p.area, wc, absorption, sum, mass, covered, weight);
        }
        // Take two panels of area 10 with ratios 0.5 and 1 at 10 and 20 dB. Without the coverage
        // effect the sum is 0.5 + 0.1 = 0.6 over a weight of 15, about 14.0 dB. With it the sum is
        // 1 + 0.1 = 1.1 over a total area of 20, about 12.6 dB.
        const double d = wc ? weight : m_in.totalArea;
        SetValues(x, sum, d, absorption);
        x->m_mass = mass;
        x->m_area = covered;
        x->m_ratio = Ratio(covered, m_in.totalArea);

        const int partType = absorption ? 12 : 10;
        for (int k = 0; k < m_in.partNumbers.size(); ++k) {
            const QString name = QStringLiteral("[%1]%2").arg(m_in.partNumbers[k], m_in.partNames.value(k));
            bool created = false;
            CMirelData* part = Child(x, name, partType, m_in, absorption ? 0.0 : kNoData, &created);
            std::vector<double> psum(size_t(m_in.bandCount), 0.0);
            double pmass = 0.0, pcovered = 0.0, pweight = 0.0, sp = 0.0;
            std::vector<TAG_TDISTVALUE> thickness;
            for (const Panel& p : m_panels) {
                if (m_in.partApplies && !m_in.partApplies(k, p.position))
                    continue;
                // Counts the area of every panel the part applies to, even where the panel has no
                // result for it; this is the part's reference area in place of the SYSTEM's total.
                sp += p.area;
                const CMirelData* holder = Below(p, type);
                const CMirelData* l = holder ? AsMirel(holder->FindOneChild(name)) : nullptr;
                Accumulate(l, p.area, wc, absorption, psum, pmass, pcovered, pweight);
                if (l && !absorption)
                    thickness.insert(thickness.end(), l->m_thickness.begin(), l->m_thickness.end());
            }
            // With no covered area there is nothing to show, so a child made in this pass is
            // removed again; one that was there before is kept.
            if (pcovered == 0.0) {
                if (created)
                    x->DeleteChild(part);
                continue;
            }
            SetValues(part, psum, wc ? pweight : sp, absorption);
            part->m_mass = pmass;
            part->m_area = pcovered;
            part->m_ratio = Ratio(pcovered, sp);
            part->m_holeArea = Hole(k + 1);
            part->m_holeRatio = Ratio(part->m_holeArea, sp);
            part->m_thickness = std::move(thickness);
        }
        SortChildren(x);
    }

    // Damping is the level of plate with damping minus that of the plate, so 30 and 27 dB give 3
    // dB. Both must be combined beforehand. The areas come from the panels' own type 8 elements,
    // as they cannot be had from a difference.
    void Damping(CMirelData* damping, const CMirelData* pdm, const CMirelData* plate) const
    {
        for (int i = 0; i < m_in.bandCount; ++i)
            damping->SetValue(i, CMirelSystemValues::Difference(pdm->GetValue(i), plate->GetValue(i)));
        damping->m_mass = pdm->m_mass - plate->m_mass;
        double area = 0.0, hole = 0.0;
        for (const Panel& p : m_panels) {
            if (const CMirelData* e = Below(p, 8)) {
                area += e->m_area;
                hole += e->m_holeArea;
            }
        }
        damping->m_area = area;
        damping->m_ratio = Ratio(area, m_in.totalArea);
        damping->m_holeArea = hole;
        damping->m_holeRatio = Ratio(hole, m_in.totalArea);
    }

    // Returns 0 for an empty reference area instead of dividing by zero.
    static double Ratio(double a, double b) { return b > 0.0 ? a / b : 0.0; }

private:
    double Hole(size_t i) const { return i < m_in.listHoleAreas.size() ? m_in.listHoleAreas[i] : 0.0; }

    void Accumulate(const CMirelData* e, double s, bool wc, bool absorption, std::vector<double>& sum, double& mass,
                    double& covered, double& weight) const
    {
        if (!e) {
            // An untreated panel passes all its sound (dB); it adds no absorption.
            if (!wc && !absorption) {
                // Adding the bare area equals a factor of 1, that is 0 dB. Without the coverage
                // effect the panel adds neither sum nor weight and so drops out of the average.
                for (double& v : sum)
                    v += s;
            }
            return;
        }
        const double c = e->m_ratio;
        const double d = wc ? c : 1.0;
        for (int i = 0; i < m_in.bandCount; ++i) {
            const double v = e->GetValue(i);
            // A band without data counts as 0 dB here, fully transmitting, whereas Factor counts
            // it as 0.
            const double f = absorption ? v : (IsData(v) ? std::pow(10.0, -v / 10.0) : 1.0);
            sum[size_t(i)] += s * d * f;
        }
        mass += e->m_mass;
        covered += s * c;
        weight += s * d;
    }

    void SetValues(CMirelData* x, const std::vector<double>& sum, double d, bool absorption) const
    {
        for (int i = 0; i < m_in.bandCount; ++i) {
            if (absorption)
                x->SetValue(i, d > 0.0 ? sum[size_t(i)] / d : 0.0);
            else
                x->SetValue(i, CMirelSystemValues::LevelOf(sum[size_t(i)], d));
        }
    }

    const MirelSystemInput& m_in;
    std::vector<Panel> m_panels;
};

} // namespace

double CMirelSystemValues::LevelOf(double sum, double denominator)
{
    // The negated comparisons also catch NaN, so the logarithm gets only a positive quotient.
    if (!(sum > 0.0) || !(denominator > 0.0))
        return kNoData;
    return -10.0 * std::log10(sum / denominator);
}

double CMirelSystemValues::Difference(double a, double b)
{
    return IsData(a) && IsData(b) ? a - b : kNoData;
}

double CMirelSystemValues::LeakLevel(double b, double area)
{
    if (!IsData(b) || !(area > 0.0))
        return kNoData;
    // With b = 20 dB and an area of 4 this is -10 log10(0.04), about 14.0 dB.
    return -10.0 * std::log10(area * std::pow(10.0, -b / 10.0));
}

bool CMirelSystemValues::Build(CMirelData* root, const MirelSystemInput& in)
{
    CMirelData* t = root ? AsMirel(root->FindOneChild(1)) : nullptr;
    if (!t)
        return false;
    // Init is needed only when the band count differs; Combine writes every band of this element
    // afterwards.
    if (t->GetBandCount() != in.bandCount)
        t->Init(in.bandCount, kNoData);
    for (int i = 0; i < in.bandCount && i < in.freqs.size(); ++i)
        t->GetFunc()->DataIndex(i) = in.freqs[i];

    const Builder b(root, in);
    b.Combine(t, 2);

    CMirelData* except = Child(t, QStringLiteral("Except Leaks"), 3, in, kNoData);
    b.Combine(except, 3);

    CMirelData* leaks = Child(t, QStringLiteral("All Leaks"), 4, in, kNoData);
    b.Combine(leaks, 4);
    // Leaks carry no mass or coverage of their own, so the values from Combine are cleared; the
    // area is replaced later by the Leaks step.
    leaks->m_mass = 0.0;
    leaks->m_ratio = 0.0;
    // Combine divided by the total area and LeakLevel multiplies by it again, so the result is -10
    // log10 of the plain sum of area times factor and does not depend on the total area.
    for (int i = 0; i < in.bandCount; ++i)
        leaks->SetValue(i, LeakLevel(leaks->GetValue(i), in.totalArea));

    CMirelData* pdm = Child(except, QStringLiteral("Plate & Damping Materials"), 5, in, kNoData);
    b.Combine(pdm, 5);
    CMirelData* plate = Child(pdm, QStringLiteral("Plate"), 7, in, kNoData);
    b.Combine(plate, 7);
    CMirelData* damping = Child(pdm, QStringLiteral("Damping Materials"), 8, in, kNoData);
    // Reads the bands and masses of the two elements combined just above.
    b.Damping(damping, pdm, plate);

    b.Leaks(leaks);

    // Element types of each side: trims with and without the coverage effect, then absorption in
    // the same order. Trims recognises the variants by these numbers, so its own list of types
    // must change with this table.
    static constexpr struct {
        const char* side;
        int il, ilWc, ac, acWc;
    } kSides[] = {{"Target Cavity", 6, 14, 11, 15}, {"Source Cavity", 16, 18, 17, 19}};
    for (const auto& s : kSides) {
        const QString all = QStringLiteral("All Trims [%1]").arg(QLatin1String(s.side));
        const QString wc = all + QStringLiteral(" (w/o coverage effect)");
        b.Trims(Child(except, all, s.il, in, kNoData), s.il, false);
        b.Trims(Child(except, wc, s.ilWc, in, kNoData), s.ilWc, false);
        // Absorption children start at 0 rather than at the no-data level, since their values are
        // linear.
        if (in.mode == 1) {
            b.Trims(Child(except, all, s.ac, in, 0.0), s.ac, true);
            b.Trims(Child(except, wc, s.acWc, in, 0.0), s.acWc, true);
        }
    }
    return true;
}
