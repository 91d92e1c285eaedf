#include "views/CContributionBars.h"

#include "model/CHSEAPowerContribution.h"
#include "model/CInputContribution.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool CContributionBars::Fill(const CMElement* element, int band)
{
    const auto* power = dynamic_cast<const CHSEAPowerContribution*>(element);
    const auto* input = dynamic_cast<const CInputContribution*>(element);
    if (!power && !input)
        return false;
    labels.clear();
    values.clear();
    double lo = std::numeric_limits<double>::max();
    double hi = 0.0;
    if (power) {
        const int n = std::min(power->GetInflowCount(band), kMaxBars);
        for (int i = 0; i < n; ++i) {
            const int s = power->GetRankedIndex(band, i);
            if (s < 0)
                break;
            const double v = power->GetValue(band, s, CHSEAPowerContribution::kPower);
            labels << power->GetSubsystemLabel(s);
            values << v;
            if (v > 0.0) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
        title = power->GetName();
        axisLabel = power->GetTableCellData(0, 2, band, 0);
    } else {
        const int n = std::min(input->GetSourceCount(), kMaxBars);
        for (int i = 0; i < n; ++i) {
            const int s = input->GetRankedIndex(band, i);
            if (s < 0)
                break;
            const double v = input->GetValue(band, s, CInputContribution::kEnergy);
            labels << input->GetSourceLabel(s);
            // A source without energy is drawn as 0 and says nothing about the range.
            values << std::max(v, 0.0);
            if (v > 0.0) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
        title = input->GetName();
        axisLabel = input->GetTableCellData(0, 2, band, 0);
    }
    if (hi > 0.0) {
        // The smallest bar rises at least a factor kLeastRise above the axis's bottom: one just
        // over a whole decade would otherwise stand on the bottom, not seen.
        min = std::pow(10.0, std::floor(std::log10(lo / kLeastRise)));
        max = std::pow(10.0, std::ceil(std::log10(hi)));
        if (!(max > min))
            max = min * 10.0;
    } else {
        // Nothing positive to show: one decade below 1 keeps the axis drawable.
        min = 0.1;
        max = 1.0;
    }
    return true;
}
