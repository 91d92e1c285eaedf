#include "graph/CLogAxisTicks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

/// Up to two decades leave room for the steps between them.
constexpr double kDecadesWithSteps = 2.0;
/// More decade labels than this would run into each other: every n-th decade is labelled then.
constexpr int kMostDecades = 10;
/// A range inside one step gets evenly spaced values, at most this many.
constexpr int kMostSteps = 6;
/// A plain number this long or shorter reads as well as its power ("0.001", "10000").
constexpr int kShortPlain = 5;
/// How close a label must read to its tick's value (relative): it names that value.
constexpr double kSameValue = 1e-9;

bool ReadsAs(const QString& text, double value)
{
    bool ok = false;
    const double read = text.toDouble(&ok);
    return ok && std::fabs(read - value) <= kSameValue * std::fabs(value);
}

/// The decades and their steps 1, 2 and 5 within [lo, hi].
std::vector<double> DecadeValues(double min, double max, double lo, double hi)
{
    const double decades = std::log10(max) - std::log10(min);
    const std::vector<double> steps = decades <= kDecadesWithSteps * (1.0 + 1e-9) ? std::vector<double>{1.0, 2.0, 5.0}
                                                                                   : std::vector<double>{1.0};
    const int first = int(std::floor(std::log10(min)));
    const int last = int(std::ceil(std::log10(max)));
    const int every = std::max(1, int(std::ceil(double(last - first + 1) / kMostDecades)));
    std::vector<double> values;
    for (int e = first; e <= last; ++e) {
        if ((e - first) % every != 0)
            continue;
        for (double step : steps) {
            const double v = step * std::pow(10.0, e);
            if (std::isfinite(v) && v > 0.0 && v >= lo && v <= hi)
                values.push_back(v);
        }
    }
    return values;
}

/// Evenly spaced round values (steps of 1, 2 or 5 times a power of ten) within [lo, hi]: two
/// to kMostSteps of them, none when the range has no room for two.
std::vector<double> StepValues(double min, double max, double lo, double hi)
{
    const double width = max - min;
    if (!(width > 0.0) || !std::isfinite(width))
        return {};
    const double unit = std::pow(10.0, std::floor(std::log10(width)));
    for (double step : {unit / 10.0, unit / 5.0, unit / 2.0, unit, 2.0 * unit, 5.0 * unit, 10.0 * unit}) {
        if (!(step > 0.0))
            continue;
        const double from = std::ceil(lo / step), to = std::floor(hi / step);
        if (to - from + 1.0 > kMostSteps)
            continue;
        std::vector<double> values;
        // A multiple that rounding put a hair outside is the end it stands for.
        for (double k = from; k <= to; ++k)
            values.push_back(std::clamp(k * step, min, max));
        if (values.size() >= 2)
            return values;
    }
    return {};
}

/// The texts of the values: plain where every one is short and reads as its value, else
/// e-notation with the fewest digits with which each reads as its value and no two are alike.
std::vector<QString> Texts(const std::vector<double>& values)
{
    std::vector<QString> texts;
    bool plain = true;
    for (double v : values) {
        texts.push_back(QString::number(v, 'g', 6));
        plain = plain && texts.back().size() <= kShortPlain && ReadsAs(texts.back(), v);
    }
    if (plain)
        return texts;
    for (int digits = 0; digits <= std::numeric_limits<double>::max_digits10 - 1; ++digits) {
        texts.clear();
        bool exact = true;
        for (double v : values) {
            texts.push_back(QString::asprintf("%.*e", digits, v));
            exact = exact && ReadsAs(texts.back(), v);
        }
        std::vector<QString> sorted = texts;
        std::sort(sorted.begin(), sorted.end());
        if (exact && std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
            break;
    }
    return texts;
}

} // namespace

std::vector<CLogAxisTicks::Tick> CLogAxisTicks::Of(double min, double max)
{
    std::vector<Tick> ticks;
    if (!(min > 0.0) || !(max > min) || !std::isfinite(max))
        return ticks;
    // Ends that are whole decades (1e-3 as the program computes it) count as inside; the top
    // of a range up to the largest number stays a number.
    const double lo = min * (1.0 - 1e-9);
    const double hi = std::min(max * (1.0 + 1e-9), std::numeric_limits<double>::max());
    std::vector<double> values = DecadeValues(min, max, lo, hi);
    // A range inside one step shows round values within it, or else where it begins and ends.
    if (values.size() < 2)
        values = StepValues(min, max, lo, hi);
    if (values.size() < 2)
        values = {min, max};
    const std::vector<QString> texts = Texts(values);
    for (size_t i = 0; i < values.size(); ++i)
        ticks.push_back({values[i], texts[i]});
    return ticks;
}
