/*
 * Describes air and porous layers by a complex density and bulk modulus, from which wave number
 * and impedance follow. MikiFluid and JCA derive that pair from material data, Limp adjusts a
 * rigid-frame result for a frame that moves, and HardBackedAbsorption accepts the outcome of
 * either route. No state is kept, so a fluid from MikiFluid or JCA holds only for the frequency it
 * was computed at.
 */
#include "trim/CZoPorousModel.h"

#include "trim/CZoAcousticConst.h"

#include <cmath>

using namespace ZoAcoustic;
using cd = std::complex<double>;

std::complex<double> CZoEquivalentFluid::WaveNumber(double omega) const
{
    return omega * std::sqrt(rho / K);
}

std::complex<double> CZoEquivalentFluid::Impedance() const
{
    return std::sqrt(rho * K);
}

CZoEquivalentFluid CZoEquivalentFluid::Air()
{
    return {cd(kRho0, 0.0), cd(kRho0 * kC0 * kC0, 0.0)};
}

void CZoPorousModel::Miki(double f, double sigma, cd& Zc, cd& k)
{
    // Both f and sigma must be positive, since the negative powers below grow without bound as X
    // nears 0.
    const double X = f / sigma;
    const double a = std::pow(X, -0.632);
    const double b = std::pow(X, -0.618);
    Zc = kRho0 * kC0 * cd(1.0 + 0.0699 * a, -0.107 * a);
    k = kTwoPi * f / kC0 * cd(1.0 + 0.1093 * b, -0.1597 * b);
}

CZoEquivalentFluid CZoPorousModel::MikiFluid(double f, double sigma)
{
    cd Zc, k;
    Miki(f, sigma, Zc, k);
    const double omega = kTwoPi * f;
    // Inverts k = omega sqrt(rho / K) and Zc = sqrt(rho K): Zc k = omega rho, and Zc / k = K /
    // omega.
    return {Zc * k / omega, Zc * omega / k};
}

CZoEquivalentFluid CZoPorousModel::JCA(double f, double sigma, double phi, double alpha,
                                        double lambdaV, double lambdaT)
{
    const double w = kTwoPi * f;
    const cd j(0.0, 1.0);
    const cd gv = std::sqrt(1.0 + j * 4.0 * alpha * alpha * kViscosity * kRho0 * w /
                                      (sigma * sigma * lambdaV * lambdaV * phi * phi));
    const cd rho = alpha * kRho0 / phi * (1.0 + sigma * phi / (j * w * kRho0 * alpha) * gv);
    const cd gt = std::sqrt(1.0 + j * kRho0 * w * kPrandtl * lambdaT * lambdaT / (16.0 * kViscosity));
    const cd inner = 1.0 + 8.0 * kViscosity / (j * lambdaT * lambdaT * kPrandtl * w * kRho0) * gt;
    // Runs from kP0 / phi at low frequency, where inner is large, to kGamma kP0 / phi at high
    // frequency, where inner nears 1.
    const cd K = (kGamma * kP0 / phi) / (kGamma - (kGamma - 1.0) / inner);
    return {rho, K};
}

CZoEquivalentFluid CZoPorousModel::Limp(const CZoEquivalentFluid& rigid, double frameDensity, double phi)
{
    const double rhoT = frameDensity + phi * kRho0;
    const cd den = rhoT + rigid.rho - 2.0 * kRho0;
    if (std::abs(den) <= 0.0)
        return rigid;
    // For a very heavy frame rhoT dominates both parts and the result tends to rigid.rho.
    return {(rhoT * rigid.rho - kRho0 * kRho0) / den, rigid.K};
}

double CZoPorousModel::HardBackedAbsorption(const CZoEquivalentFluid& fluid, double f, double d)
{
    const cd j(0.0, 1.0);
    const cd k = fluid.WaveNumber(kTwoPi * f);
    const cd Zs = -j * fluid.Impedance() * std::cos(k * d) / std::sin(k * d);
    const cd R = (Zs - kRho0 * kC0) / (Zs + kRho0 * kC0);
    return 1.0 - std::norm(R);
}
