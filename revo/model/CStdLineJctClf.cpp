/*
 * Derives coupling loss factors between the plates at a line junction from bending-wave
 * transmission. CalcAll looks up each plate's trim set and matrix column, then works band by band:
 * plate properties give wave numbers, AveragedTransmission integrates Transmission over the
 * incidence angle, and the result is scaled by junction length and source area. GetClf has values
 * to hand out once CalcAll has succeeded, since the table is built aside and moved in at the end.
 * The two factories at the bottom choose between installed calculators and this one.
 */
#include "model/CStdLineJctClf.h"

#include "model/CClfMagData.h"

#include "model/CASEAModelData.h"
#include "model/IRevoCalculators.h"

#include "element/CZoMatFunc.h"
#include "modeldb/CModelJunction.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMapSet.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 6.28318530717959;
using cd = std::complex<double>;
const cd kJ(0.0, 1.0);

// Normal wave numbers of a plate's propagating (or evanescent beyond its own wave number)
// and near-field bending waves for the trace wave number kt along the junction.
void NormalWaveNumbers(double k, double kt, cd& mu, double& muE)
{
    const double d = k * k - kt * kt;
    // Beyond the plate's own wave number the root is taken as -j, so that e^{-j mu x} becomes a
    // real decay away from the line; +j would make the wave grow.
    mu = d >= 0.0 ? cd(std::sqrt(d), 0.0) : cd(0.0, -std::sqrt(-d));
    muE = std::sqrt(k * k + kt * kt);
}

int PairIndex(int j, int k, int n)
{
    return j * n + k;
}

} // namespace

CStdLineJctClf::CStdLineJctClf(CASEAModelData* data, const CModelLineJunction* junction, int fine)
    : m_data(data), m_junction(junction), m_steps(fine ? 270 : 50)
{
}

int CStdLineJctClf::GetPanelIndex(int panel) const
{
    return panel >= 0 && panel < GetPanelCount() ? m_columns[size_t(panel)] : -1;
}

const double* CStdLineJctClf::GetClf(int j, int k) const
{
    // The panel count is also the row stride CalcAll stored with: for 3 plates, pair (1, 2) sits
    // at 1 * 3 + 2 = 5. Slots with k <= j are never filled, so they give null instead of zeros.
    const int n = GetPanelCount();
    if (j < 0 || k <= j || k >= n || m_clfs.empty())
        return nullptr;
    return m_clfs[size_t(PairIndex(j, k, n))].data();
}

void CStdLineJctClf::Transmission(const std::vector<Plate>& plates, int source, double theta,
                                  std::vector<double>& tau)
{
    const size_t n = plates.size();
    tau.assign(n, 0.0);
    if (source < 0 || size_t(source) >= n)
        return;
    const Plate& in = plates[size_t(source)];
    const double kt = in.k * std::sin(theta);
    // Edge stiffness of each plate against the line's rotation: moment over rotation of the
    // outgoing wave A (e^{-j mu x} - e^{-muE x}), which leaves the line at rest.
    std::vector<cd> mu(n);
    std::vector<double> muE(n);
    cd sumZ = 0.0;
    for (size_t p = 0; p < n; ++p) {
        NormalWaveNumbers(plates[p].k, kt, mu[p], muE[p]);
        // The outgoing wave has slope A (muE - j mu) and curvature -2 k^2 A at the line, because
        // mu^2 + muE^2 = 2 k^2; their ratio times B is this term.
        sumZ += 2.0 * plates[p].B * plates[p].k * plates[p].k / (muE[p] - kJ * mu[p]);
    }
    const cd muI = mu[size_t(source)];
    // At grazing incidence no power reaches the line, and without any edge stiffness the rotation
    // is undefined; tau stays 0 rather than being divided by zero.
    if (std::abs(sumZ) <= 0.0 || muI.real() <= 0.0)
        return;
    // Moment of the incident wave on the line held against rotation.
    const cd a = kJ * muI / muE[size_t(source)];
    // r and s are the reflected travelling and near-field amplitudes for a unit incident wave,
    // solved from zero displacement (1 + r + s = 0) and zero slope at the line. At normal
    // incidence a = j, so r = -j and s = -1 + j.
    const cd r = -(1.0 + a) / (1.0 - a);
    const cd s = 2.0 * a / (1.0 - a);
    const cd w2 = -muI * muI * (1.0 + r) + s * muE[size_t(source)] * muE[size_t(source)];
    const cd blocked = -in.B * w2;
    const cd rotation = blocked / sumZ;
    const double incident = in.B * in.k * in.k * muI.real();
    for (size_t p = 0; p < n; ++p) {
        // A plate whose wave number is below kt has only decaying waves and carries no power away,
        // yet its stiffness still counts in sumZ. With 10 rad/m at the source and 5 here, that
        // happens beyond 30 degrees.
        if (int(p) == source || mu[p].real() <= 0.0)
            continue;
        const cd A = rotation / (muE[p] - kJ * mu[p]);
        // Ratio of the power flows normal to the line. Two equal plates at normal incidence give
        // |A|^2 = 0.5 and so tau = 0.5.
        tau[p] = plates[p].B * plates[p].k * plates[p].k * mu[p].real() * std::norm(A) / incident;
    }
}

void CStdLineJctClf::AveragedTransmission(const std::vector<Plate>& plates, int source, int steps,
                                          std::vector<double>& tau)
{
    tau.assign(plates.size(), 0.0);
    steps = std::max(steps, 1);
    const double dtheta = kPi * 0.5 / steps;
    std::vector<double> one;
    for (int i = 0; i < steps; ++i) {
        // Midpoints keep clear of 90 degrees, where the incident power vanishes. The cosine weight
        // integrates to 1, so a tau that does not vary with angle averages to about itself.
        const double theta = (i + 0.5) * dtheta;
        Transmission(plates, source, theta, one);
        for (size_t p = 0; p < tau.size(); ++p)
            tau[p] += one[p] * std::cos(theta) * dtheta;
    }
}

bool CStdLineJctClf::CalcAll()
{
    // Clearing first means a failed run leaves no factors of an earlier one behind.
    m_columns.clear();
    m_clfs.clear();
    const CZoMatFunc* M = m_data ? m_data->GetEtaMatrix() : nullptr;
    const CZoTrimDatabase* trims = m_data ? m_data->GetTrimDatabase() : nullptr;
    if (!M || !trims || !m_junction) {
        m_lastError = QStringLiteral("no loss-factor matrix or trim database");
        return false;
    }
    const CZoSubsystemTable& names = m_junction->GetSubsystemTable();
    // Plates after the tenth in the junction's table are left out of the calculation.
    const int n = std::min(names.GetCount(), kMaxPlates);
    if (n < 2) {
        m_lastError = QStringLiteral("the junction joins fewer than two plates");
        return false;
    }
    std::vector<const CZoTrimMapSet*> sets;
    for (int p = 0; p < n; ++p) {
        const CZoTrimMapSet* set = trims->GetTrimSet(names.GetAt(p));
        const int column = M->GetColIndex(names.GetAt(p) + QStringLiteral("-F"));
        // The negated comparison also rejects an area that is not a number.
        if (!set || column < 0 || !(set->GetArea() > 0.0)) {
            m_lastError = QStringLiteral("plate %1 cannot be computed").arg(names.GetAt(p));
            return false;
        }
        sets.push_back(set);
        m_columns.push_back(column);
    }
    const double L = m_junction->GetLength();
    const CClfMagData& mag = m_data->GetClfMagData();
    const int bands = m_data->GetFreqCount();
    std::vector<std::vector<double>> clfs(size_t(n * n), std::vector<double>(size_t(bands), 0.0));
    std::vector<Plate> plates(static_cast<size_t>(n));
    std::vector<double> tau;
    for (int b = 0; b < bands; ++b) {
        const double omega = kTwoPi * m_data->GetFreq(b);
        bool usable = omega > 0.0 && L > 0.0;
        for (int p = 0; p < n && usable; ++p) {
            double m = 0.0, B = 0.0, eta = 0.0;
            usable = sets[size_t(p)]->GetBasePlateProps(b, m, B, eta) && m > 0.0 && B > 0.0;
            // Bending wave number (omega^2 m / B)^(1/4): omega = 1000, m = 10 and B = 1000 give 10
            // rad/m.
            plates[size_t(p)] = {m, B, usable ? std::pow(omega * omega * m / B, 0.25) : 0.0};
        }
        if (!usable)
            continue; // the band keeps no coupling
        for (int j = 0; j < n; ++j) {
            AveragedTransmission(plates, j, m_steps, tau);
            const double Sj = sets[size_t(j)]->GetArea();
            for (int k = j + 1; k < n; ++k) {
                // The pair's magnification scales its junction length, as the program's calculator does.
                const double Ljk = L * mag.GetFactor(names.GetAt(j), names.GetAt(k), b);
                // With Ljk = 4, tau = 0.5, k = 10 and Sj = 10 this is 4 / (100 pi), about 0.0127.
                // Wave number and area are those of the source plate j, so the value holds for j
                // to k and not for the way back.
                const double eta = 2.0 * Ljk * tau[size_t(k)] / (kPi * plates[size_t(j)].k * Sj);
                clfs[size_t(PairIndex(j, k, n))][size_t(b)] = std::isfinite(eta) ? eta : 0.0;
            }
        }
    }
    m_clfs = std::move(clfs);
    m_lastError.clear();
    return true;
}

std::unique_ptr<ILineJctClfCalc> MakeLineJctClfCalc(CASEAModelData* data, const CModelLineJunction* junction, int fine)
{
    // An installed calculator takes references, so it is asked only when both pointers are set;
    // otherwise the built-in one is made, and its CalcAll reports the missing input.
    if (IRevoCalculators* calculators = RevoCalculators(); calculators && data && junction)
        return calculators->CreateLineJctClfCalc(*data, *junction, fine);
    return std::make_unique<CStdLineJctClf>(data, junction, fine);
}

std::unique_ptr<ITLCalc> MakeTLCalc(CASEAModelData* data)
{
    IRevoCalculators* calculators = RevoCalculators();
    return calculators && data ? calculators->CreateTLCalc(*data) : nullptr;
}
