#include "gfx/CGfxCalc.h"

#include <cmath>

double CGfxCalc::ToDecibel(double value, double reference)
{
    if (!(value > 0.0) || !(reference > 0.0) || !std::isfinite(value) || !std::isfinite(reference))
        return kNoData;
    const double level = 10.0 * std::log10(value / reference);
    // A ratio below about 1e-307 would read as no data or worse: clamp just above it.
    if (!std::isfinite(level))
        return kNoData;
    return level <= kNoData ? std::nextafter(kNoData, 0.0) : level;
}

double CGfxCalc::FromDecibel(double level, double reference)
{
    if (level == kNoData || !std::isfinite(level) || !std::isfinite(reference))
        return 0.0;
    const double value = reference * std::pow(10.0, level / 10.0);
    return std::isfinite(value) ? value : 0.0;
}

double CGfxCalc::GetSPLFromEnergy(double energy, double volume)
{
    if (!(energy > 0.0) || !(volume > 0.0) || !std::isfinite(energy) || !std::isfinite(volume))
        return kNoData;
    // Same order of evaluation as the model program's cavity SPL: E * rho * c^2 / V / p0^2.
    const double p2 = energy * kAirDensity * (kSoundSpeed * kSoundSpeed) / volume;
    return GetSPLFromPressureSquared(p2);
}

double CGfxCalc::GetEnergyFromSPL(double level, double volume)
{
    if (!(volume > 0.0) || !std::isfinite(volume))
        return 0.0;
    const double p2 = FromDecibel(level, kReferencePressureSquared);
    return p2 * volume / (kAirDensity * (kSoundSpeed * kSoundSpeed));
}

double CGfxCalc::AddDecibels(std::span<const double> levels)
{
    double sum = 0.0;
    for (double l : levels) {
        if (l == kNoData || !std::isfinite(l))
            continue;
        sum += std::pow(10.0, l / 10.0);
    }
    return ToDecibel(sum, 1.0);
}

double GetAWeightingResponse(double f)
{
    // IEC 61672 A-weighting as a C-weighting term times an A-specific term; the constants
    // and the order of evaluation are kept as stored so that levels match to the last digit.
    constexpr double f1sq = 424.31867740600904;  // 20.598997^2
    constexpr double f2sq = 11589.0930520225;    // 107.65265^2
    constexpr double f3sq = 544440.6704605728;   // 737.86223^2
    constexpr double f4sq = 148699001.40839997;  // 12194.22^2
    constexpr double K1 = 2.242881E16;
    constexpr double K3 = 1.562399;
    const double a = f * f;
    const double b = a + f1sq;
    const double c = a + f4sq;
    const double cWeight = K1 * a * a / (b * b) / (c * c);
    const double aWeight = (K3 * a * a) / (a + f2sq) / (a + f3sq);
    return cWeight * aWeight;
}

double GetAWeightingDecibel(double f, double level)
{
    if (level == CGfxCalc::kNoData)
        return CGfxCalc::kNoData;
    const double r = GetAWeightingResponse(f);
    if (!(r > 0.0) || !std::isfinite(r) || !std::isfinite(level))
        return CGfxCalc::kNoData;
    return 10.0 * std::log10(r) + level;
}
