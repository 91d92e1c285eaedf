/*
 * Multiplies one 2x2 matrix per layer into a stack matrix and derives transmission, dissipation
 * and absorption from it. The Add methods append layers in wave order; Build then walks them at
 * one frequency and angle, with the fluids evaluated beforehand by FluidsAt. Single-angle queries
 * build once, while the field averages go through FieldAverageOf, which looks in a process-wide
 * memo before integrating over angle. Because the memo key is made from layer values, changing the
 * stack needs no invalidation.
 */
#include "trim/CZoTransferMatrix.h"

#include "trim/CZoAcousticConst.h"
#include "trim/CZoMassLaw.h"

#include "element/CBoundedMemo.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace ZoAcoustic;
using cd = std::complex<double>;

namespace {

CZoTransferMatrix::Matrix Multiply(const CZoTransferMatrix::Matrix& a, const CZoTransferMatrix::Matrix& b)
{
    return {a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3],
            a[2] * b[0] + a[3] * b[2], a[2] * b[1] + a[3] * b[3]};
}

/// Field averages already computed, by the stack's description at one frequency.
CBoundedMemo<double>& Memo()
{
    static CBoundedMemo<double> memo(200000);
    return memo;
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

CZoTransferMatrix::Fluids CZoTransferMatrix::FluidsAt(double f) const
{
    Fluids fluids;
    // Holds one entry per fluid layer, not per layer; Build and the memo key walk it with their
    // own counter, so all three must visit the layers in the same order.
    for (const Layer& l : m_layers)
        if (l.kind == 0)
            fluids.push_back(l.fluid(f));
    return fluids;
}

CZoTransferMatrix::Matrix CZoTransferMatrix::Build(double f, double theta) const
{
    return Build(f, theta, FluidsAt(f));
}

CZoTransferMatrix::Matrix CZoTransferMatrix::Build(double f, double theta, const Fluids& fluids) const
{
    const cd j(0.0, 1.0);
    size_t fluid = 0;
    const double w = kTwoPi * f;
    const double kt = w / kC0 * std::sin(theta); // trace wave number, kept through the stack
    Matrix T{cd(1.0), cd(0.0), cd(0.0), cd(1.0)};
    for (const Layer& l : m_layers) {
        Matrix L;
        if (l.kind == 0) {
            const CZoEquivalentFluid& fl = fluids[fluid++];
            const cd k = fl.WaveNumber(w);
            // In lossless air this gives w / kC0 cos(theta). When kt exceeds a real k, the root is
            // imaginary and the wave is evanescent.
            cd kz = std::sqrt(k * k - kt * kt);
            // The matrix itself does not depend on this sign: cos is even, and Z and s change sign
            // together.
            if (kz.imag() > 0.0) // the wave must decay along its way
                kz = -kz;
            // Keeps Z finite near grazing incidence; the product Z * s still tends to its limit,
            // rho w d.
            if (std::norm(kz) < 1e-24) // |kz| < 1e-12 without the careful (slow) hypot
                kz = cd(1e-12, 0.0);
            const cd Z = fl.rho * w / kz;
            const cd c = std::cos(kz * l.d);
            const cd s = std::sin(kz * l.d);
            L = {c, j * Z * s, j * s / Z, c};
        } else {
            // A thin panel moves as one, so velocity is equal on both faces and only pressure
            // jumps, by Zp times that velocity.
            cd Zp = j * w * l.m;
            if (l.kind == 2 && l.B > 0.0 && l.m > 0.0) {
                const double kb4 = w * w * l.m / l.B;
                // Equals (kt / kb)^4, with kb the free bending wave number. At r = 1 mass and
                // stiffness cancel and Zp reduces to w m eta, so only damping limits transmission;
                // below 1 the plate acts as a mass.
                const double r = kt * kt * kt * kt / kb4;
                Zp = j * w * l.m * (1.0 - r * cd(1.0, l.eta));
            }
            L = {cd(1.0), Zp, cd(0.0), cd(1.0)};
        }
        // Right multiplication keeps the first layer on the incidence side; swapping the factors
        // would reverse the stack.
        T = Multiply(T, L);
    }
    return T;
}

double CZoTransferMatrix::Tau(double f, double theta) const
{
    return TauOf(Build(f, theta), theta);
}

double CZoTransferMatrix::TauOf(const Matrix& T, double theta)
{
    const double Zc = kRho0 * kC0 / std::cos(theta);
    // An empty stack leaves the identity matrix, so den = 1 + 0 + 0 + 1 = 2 and tau is 1. A limp
    // panel gives 2 + j w m / Zc, which is the mass law.
    const cd den = T[0] + T[1] / Zc + Zc * T[2] + T[3];
    if (den == cd(0.0))
        return 1.0;
    return std::norm(2.0 / den);
}

double CZoTransferMatrix::FieldTau(double f, double maxAngleDeg, int steps) const
{
    return FieldAverageOf(0, f, maxAngleDeg, steps);
}

// `what` selects the averaged quantity: 0 for transmission, any other value for dissipation. It is
// part of the key, so the two results for one stack stay apart.
double CZoTransferMatrix::FieldAverageOf(int what, double f, double maxAngleDeg, int steps) const
{
    const Fluids fluids = FluidsAt(f);
    // Everything the average reads: the stack's layers with their fluids at f.
    std::string key;
    // Four leading values, then at most six per layer (kind and five fluid values), so the
    // reservation covers the whole key.
    key.reserve(sizeof(double) * (4 + 9 * m_layers.size()));
    CBoundedMemo<double>::Append(key, double(what));
    CBoundedMemo<double>::Append(key, f);
    CBoundedMemo<double>::Append(key, maxAngleDeg);
    CBoundedMemo<double>::Append(key, double(steps));
    size_t fluid = 0;
    for (const Layer& l : m_layers) {
        // The kind goes first because it fixes how many values follow, five for a fluid and three
        // for a panel, so different stacks cannot run together into one key.
        CBoundedMemo<double>::Append(key, double(l.kind));
        if (l.kind == 0) {
            const CZoEquivalentFluid& fl = fluids[fluid++];
            for (double v : {l.d, fl.rho.real(), fl.rho.imag(), fl.K.real(), fl.K.imag()})
                CBoundedMemo<double>::Append(key, v);
        } else {
            for (double v : {l.m, l.B, l.eta})
                CBoundedMemo<double>::Append(key, v);
        }
    }
    double value = 0.0;
    if (Memo().Find(key, value))
        return value;
    value = what == 0
        ? CZoMassLaw::FieldAverage([&](double th) { return TauOf(Build(f, th, fluids), th); }, maxAngleDeg, steps)
        : CZoMassLaw::FieldAverage([&](double th) { return DissipationOf(Build(f, th, fluids), th); }, maxAngleDeg,
                                   steps);
    Memo().Store(std::move(key), value);
    return value;
}

double CZoTransferMatrix::Dissipation(double f, double theta) const
{
    return DissipationOf(Build(f, theta), theta);
}

double CZoTransferMatrix::DissipationOf(const Matrix& T, double theta)
{
    const double Zc = kRho0 * kC0 / std::cos(theta);
    // Input impedance of the stack when its far side is loaded by air at the same angle.
    const cd zin = (T[0] * Zc + T[1]) / (T[2] * Zc + T[3]);
    const cd R = (zin - Zc) / (zin + Zc);
    const double a = 1.0 - std::norm(R) - TauOf(T, theta);
    // Rounding can push a lossless stack slightly below 0, hence the clamp.
    return std::max(0.0, std::min(1.0, a));
}

double CZoTransferMatrix::FieldDissipation(double f, double maxAngleDeg, int steps) const
{
    return FieldAverageOf(1, f, maxAngleDeg, steps);
}

double CZoTransferMatrix::HardBackedAbsorption(double f, double theta) const
{
    const Matrix T = Build(f, theta);
    const double Zc = kRho0 * kC0 / std::cos(theta);
    // Without a fluid layer T[2] stays 0: the wall stops the panels, everything is reflected and
    // nothing is absorbed.
    if (std::abs(T[2]) <= 0.0)
        return 0.0;
    const cd zin = T[0] / T[2];
    const cd R = (zin - Zc) / (zin + Zc);
    return std::max(0.0, std::min(1.0, 1.0 - std::norm(R)));
}
