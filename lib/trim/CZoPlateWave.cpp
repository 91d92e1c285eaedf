#include "trim/CZoPlateWave.h"

#include "trim/CZoAcousticConst.h"

#include "element/CBoundedMemo.h"

#include <algorithm>
#include <cmath>
#include <string>

using ZoAcoustic::kPi;

double CZoPlateWave::BendingStiffness(double E, double h, double nu)
{
    const double d = 12.0 * (1.0 - nu * nu);
    return d > 0.0 ? E * h * h * h / d : 0.0;
}

double CZoPlateWave::WaveNumber(double omega, double m, double B)
{
    return B > 0.0 && m > 0.0 ? std::sqrt(omega) * std::pow(m / B, 0.25) : 0.0;
}

double CZoPlateWave::ModalDensity(double area, double m, double B)
{
    return B > 0.0 && m > 0.0 ? area * std::sqrt(m / B) / (4.0 * kPi) : 0.0;
}

double CZoPlateWave::CriticalFrequency(double m, double B, double c)
{
    return B > 0.0 && m > 0.0 ? c * c / (2.0 * kPi) * std::sqrt(m / B) : 0.0;
}

double CZoPlateWave::RadiationEfficiency(double f, double fc, double area, double perimeter, double c)
{
    if (!(f > 0.0) || !(fc > 0.0) || !(area > 0.0) || !(c > 0.0))
        return 0.0;
    const double lc = c / fc;
    // At coincidence a finite plate radiates from strips along its edges; the finite-plate value
    // there (Leppington, Broadbent & Heron, Proc. R. Soc. Lond. A 382 (1982) 245-271, in the
    // form of EN 12354-1:2000 Annex B) is sqrt(2 pi f (l1 + l2) / (16 c)), only the perimeter
    // 2 (l1 + l2) entering; a panel without a perimeter is taken square.
    const double P = perimeter > 0.0 ? perimeter : 4.0 * std::sqrt(area);
    const double sigmaC = std::sqrt(kPi * fc * P / (16.0 * c));
    double sigma;
    if (f >= fc) {
        sigma = 1.0 / std::sqrt(1.0 - std::min(fc / f, 1.0 - 1e-12));
    } else {
        // Edge modes (Crocker & Price form of Maidanik's g2).
        const double a = std::sqrt(f / fc);
        const double a2 = a * a;
        const double g2 = ((1.0 - a2) * std::log((1.0 + a) / (1.0 - a)) + 2.0 * a) /
                          (4.0 * kPi * kPi * std::pow(1.0 - a2, 1.5));
        sigma = perimeter * lc / area * g2;
    }
    return std::min(sigma, std::max(sigmaC, 1.0));
}

double CZoPlateWave::BandRadiationEfficiency(double fl, double fu, double area, double m, double B,
                                             double perimeter, double c)
{
    if (!(fl > 0.0) || !(fu >= fl) || !(area > 0.0) || !(m > 0.0) || !(B > 0.0) || !(c > 0.0))
        return 0.0;
    // A copy of a model recalculated after a trim edit asks again for every plate the edit left
    // alone, and the trims of a plate share its bare plate's bands.
    static CBoundedMemo<double> memo(200000);
    std::string key;
    for (double v : {fl, fu, area, m, B, perimeter, c})
        CBoundedMemo<double>::Append(key, v);
    double known = 0.0;
    if (memo.Find(key, known))
        return known;
    const double fc = CriticalFrequency(m, B, c);
    constexpr int kSamples = 16;
    const double r = std::log(fu / fl);
    double sum = 0.0;
    for (int i = 0; i < kSamples; ++i) {
        const double f = fl * std::exp(r * (i + 0.5) / kSamples);
        sum += RadiationEfficiency(f, fc, area, perimeter, c);
    }
    const double efficiency = sum / kSamples;
    memo.Store(std::move(key), efficiency);
    return efficiency;
}
