#include "graph/CLogAxisTicks.h"

#include <cmath>

namespace {

/// Up to two decades leave room for the steps between them.
constexpr double kDecadesWithSteps = 2.0;
/// A plain number this long or shorter reads as well as its power ("0.001", "10000").
constexpr int kShortPlain = 5;

} // namespace

std::vector<CLogAxisTicks::Tick> CLogAxisTicks::Of(double min, double max)
{
    std::vector<Tick> ticks;
    if (!(min > 0.0) || !(max > min) || !std::isfinite(max))
        return ticks;
    const double decades = std::log10(max) - std::log10(min);
    const std::vector<double> steps = decades <= kDecadesWithSteps * (1.0 + 1e-9) ? std::vector<double>{1.0, 2.0, 5.0}
                                                                                   : std::vector<double>{1.0};
    // Ends that are whole decades (1e-3 as the program computes it) count as inside.
    const double lo = min * (1.0 - 1e-9), hi = max * (1.0 + 1e-9);
    std::vector<double> values;
    for (int e = int(std::floor(std::log10(min))); e <= int(std::ceil(std::log10(max))); ++e)
        for (double step : steps) {
            const double v = step * std::pow(10.0, e);
            if (v >= lo && v <= hi)
                values.push_back(v);
        }
    // A range inside one step still shows where it begins and ends.
    if (values.size() < 2)
        values = {min, max};
    bool plain = true;
    for (double v : values)
        plain = plain && QString::number(v, 'g', 6).size() <= kShortPlain;
    for (double v : values)
        ticks.push_back({v, plain ? QString::number(v, 'g', 6) : QString::asprintf("%.0e", v)});
    return ticks;
}
