#include "trim/CZoMassLaw.h"

#include "trim/CZoAcousticConst.h"

#include <algorithm>
#include <cmath>

double CZoMassLaw::ObliqueTau(double m, double omega, double theta, double rho0, double c0)
{
    const double x = omega * m * std::cos(theta) / (2.0 * rho0 * c0);
    return 1.0 / (1.0 + x * x);
}

double CZoMassLaw::FieldTau(double m, double omega, double maxAngleDeg, int steps, double rho0, double c0)
{
    return FieldAverage([&](double th) { return ObliqueTau(m, omega, th, rho0, c0); }, maxAngleDeg, steps);
}

double CZoMassLaw::TL(double tau)
{
    if (!(tau > 0.0))
        return 0.0;
    return tau >= 1.0 ? 0.0 : -10.0 * std::log10(tau);
}

double CZoMassLaw::FieldAverage(const std::function<double(double)>& tau, double maxAngleDeg, int steps)
{
    const double thMax = std::clamp(maxAngleDeg, 0.0, 90.0) * ZoAcoustic::kPi / 180.0;
    if (thMax <= 0.0)
        return tau(0.0);
    const int n = std::max(1, steps);
    const double dth = thMax / n;
    double num = 0.0;
    double den = 0.0;
    for (int i = 0; i < n; ++i) {
        const double th = (i + 0.5) * dth;
        const double w = std::sin(th) * std::cos(th);
        num += tau(th) * w;
        den += w;
    }
    return den > 0.0 ? num / den : tau(0.0);
}
