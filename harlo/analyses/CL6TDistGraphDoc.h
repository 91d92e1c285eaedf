// The document of the "L6 Distribution Graph of Thickness" window: how a part's covered area is
// spread over trim thickness in both models, summed into classes of the project's thickness
// step (class k holds [k*s, (k+1)*s) mm), as areas or as percentages of each model's total.
// Both models get the same classes, enough for the thickest value of either, and never more
// than kMaxClasses: thicker values fall into the last class.
#pragma once

#include "analyses/CL6GraphDoc.h"
#include "core/CMirelData.h"

#include <vector>

class CL6TDistGraphDoc : public CL6GraphDoc {
public:
    /// A step below this is refused: it would make classes no chart can show.
    static constexpr double kMinStep = 0.1;
    static constexpr int kMaxClasses = 1000;

    using CL6GraphDoc::CL6GraphDoc;

    /// Classes of a slot: lower edge (mm) and summed area (m^2).
    const std::vector<TAG_TDISTVALUE>& GetClasses(int slot) const { return m_classes[Slot(slot)]; }
    double GetTotalArea(int slot) const { return m_total[Slot(slot)]; }
    /// The class width (mm) the classes were made with.
    double GetStep() const { return m_step; }
    bool IsPercentage() const { return m_percentage; }
    void SetPercentage(bool on) { m_percentage = on; }
    /// Class k's area as a percentage of the slot's total; 0 when the total is 0.
    double GetPercent(int slot, int k) const;

    void UpdateData() override;
    QString WriteText() const override;

    /// The classes of a step and values (thickness in m): at least one, as many as the thickest
    /// value needs, capped at kMaxClasses. Values below 0 count in no class.
    static std::vector<TAG_TDISTVALUE> MakeClasses(double step, double largestMm);
    static void FillClasses(std::vector<TAG_TDISTVALUE>& classes, std::vector<TAG_TDISTVALUE> values);

private:
    std::vector<TAG_TDISTVALUE> CollectTdistValues(int slot) const;

    std::vector<TAG_TDISTVALUE> m_classes[2];
    double m_total[2] = {0.0, 0.0};
    double m_step = 5.0;
    bool m_percentage = true;
};
