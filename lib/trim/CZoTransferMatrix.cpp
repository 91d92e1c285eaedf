#include "trim/CZoTransferMatrix.h"

#include "trim/CZoAcousticConst.h"
#include "trim/CZoMassLaw.h"

#include <algorithm>
#include <cmath>

using namespace ZoAcoustic;
using cd = std::complex<double>;

namespace {

CZoTransferMatrix::Matrix Multiply(const CZoTransferMatrix::Matrix& a, const CZoTransferMatrix::Matrix& b)
{
    return {a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3],
            a[2] * b[0] + a[3] * b[2], a[2] * b[1] + a[3] * b[3]};
}

} // namespace

void CZoTransferMatrix::AddFluid(std::function<CZoEquivalentFluid(double)> fluid, double d)
{
    Layer l;
    l.kind = 0;
    l.d = d;
    l.fluid = std::move(fluid);
    m_layers.push_back(std::move(l));
}

void CZoTransferMatrix::AddAir(double d, double eta)
{
    AddFluid([eta](double) {
        CZoEquivalentFluid air = CZoEquivalentFluid::Air();
        air.K *= cd(1.0, eta);
        return air;
    }, d);
}

void CZoTransferMatrix::AddLimpPanel(double m)
{
    Layer l;
    l.kind = 1;
    l.m = m;
    m_layers.push_back(std::move(l));
}

void CZoTransferMatrix::AddPlate(double m, double B, double eta)
{
    Layer l;
    l.kind = 2;
    l.m = m;
    l.B = B;
    l.eta = eta;
    m_layers.push_back(std::move(l));
}

CZoTransferMatrix::Matrix CZoTransferMatrix::Build(double f, double theta) const
{
    const cd j(0.0, 1.0);
    const double w = kTwoPi * f;
    const double kt = w / kC0 * std::sin(theta); // trace wave number, kept through the stack
    Matrix T{cd(1.0), cd(0.0), cd(0.0), cd(1.0)};
    for (const Layer& l : m_layers) {
        Matrix L;
        if (l.kind == 0) {
            const CZoEquivalentFluid fl = l.fluid(f);
            const cd k = fl.WaveNumber(w);
            cd kz = std::sqrt(k * k - kt * kt);
            if (kz.imag() > 0.0) // the wave must decay along its way
                kz = -kz;
            if (std::abs(kz) < 1e-12)
                kz = cd(1e-12, 0.0);
            const cd Z = fl.rho * w / kz;
            const cd c = std::cos(kz * l.d);
            const cd s = std::sin(kz * l.d);
            L = {c, j * Z * s, j * s / Z, c};
        } else {
            cd Zp = j * w * l.m;
            if (l.kind == 2 && l.B > 0.0 && l.m > 0.0) {
                const double kb4 = w * w * l.m / l.B;
                const double r = kt * kt * kt * kt / kb4;
                Zp = j * w * l.m * (1.0 - r * cd(1.0, l.eta));
            }
            L = {cd(1.0), Zp, cd(0.0), cd(1.0)};
        }
        T = Multiply(T, L);
    }
    return T;
}

double CZoTransferMatrix::Tau(double f, double theta) const
{
    const Matrix T = Build(f, theta);
    const double Zc = kRho0 * kC0 / std::cos(theta);
    const cd den = T[0] + T[1] / Zc + Zc * T[2] + T[3];
    if (std::abs(den) <= 0.0)
        return 1.0;
    return std::norm(2.0 / den);
}

double CZoTransferMatrix::FieldTau(double f, double maxAngleDeg, int steps) const
{
    return CZoMassLaw::FieldAverage([&](double th) { return Tau(f, th); }, maxAngleDeg, steps);
}

double CZoTransferMatrix::Dissipation(double f, double theta) const
{
    const Matrix T = Build(f, theta);
    const double Zc = kRho0 * kC0 / std::cos(theta);
    const cd zin = (T[0] * Zc + T[1]) / (T[2] * Zc + T[3]);
    const cd R = (zin - Zc) / (zin + Zc);
    const double a = 1.0 - std::norm(R) - Tau(f, theta);
    return std::max(0.0, std::min(1.0, a));
}

double CZoTransferMatrix::FieldDissipation(double f, double maxAngleDeg, int steps) const
{
    return CZoMassLaw::FieldAverage([&](double th) { return Dissipation(f, th); }, maxAngleDeg, steps);
}

double CZoTransferMatrix::HardBackedAbsorption(double f, double theta) const
{
    const Matrix T = Build(f, theta);
    const double Zc = kRho0 * kC0 / std::cos(theta);
    if (std::abs(T[2]) <= 0.0)
        return 0.0;
    const cd zin = T[0] / T[2];
    const cd R = (zin - Zc) / (zin + Zc);
    return std::max(0.0, std::min(1.0, 1.0 - std::norm(R)));
}
