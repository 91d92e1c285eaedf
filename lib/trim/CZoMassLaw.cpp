#include "trim/CZoMassLaw.h"

#include "trim/CZoAcousticConst.h"

#include "element/CBoundedMemo.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

double CZoMassLaw::ObliqueTau(double m, double omega, double theta, double rho0, double c0)
{
    const double x = omega * m * std::cos(theta) / (2.0 * rho0 * c0);
    return 1.0 / (1.0 + x * x);
}

double CZoMassLaw::FieldTau(double m, double omega, double maxAngleDeg, int steps, double rho0, double c0)
{
    // Every trim of a plate asks for the bare plate's and its own mass law in every band, and
    // trims repeat across a car: an equal question gets the answer computed before.
    static CBoundedMemo<double> memo(200000);
    std::string key;
    for (double v : {m, omega, maxAngleDeg, double(steps), rho0, c0})
        CBoundedMemo<double>::Append(key, v);
    double tau = 0.0;
    if (memo.Find(key, tau))
        return tau;
    tau = FieldAverage([&](double th) { return ObliqueTau(m, omega, th, rho0, c0); }, maxAngleDeg, steps);
    memo.Store(std::move(key), tau);
    return tau;
}

double CZoMassLaw::TL(double tau)
{
    if (!(tau > 0.0))
        return 0.0;
    return tau >= 1.0 ? 0.0 : -10.0 * std::log10(tau);
}

namespace {

// Adaptive Simpson over [a, b] of g, given g at a, the midpoint m and b and the panel's Simpson
// value; halves the panel until the two estimates agree within eps or the depth runs out.
double AdaptiveSimpson(const std::function<double(double)>& g, double a, double b, double fa, double fm, double fb,
                       double whole, double eps, int depth)
{
    const double m = 0.5 * (a + b);
    const double lm = 0.5 * (a + m);
    const double rm = 0.5 * (m + b);
    const double flm = g(lm);
    const double frm = g(rm);
    const double left = (m - a) / 6.0 * (fa + 4.0 * flm + fm);
    const double right = (b - m) / 6.0 * (fm + 4.0 * frm + fb);
    const double both = left + right;
    if (depth <= 0 || std::abs(both - whole) <= 15.0 * eps)
        return both + (both - whole) / 15.0;
    return AdaptiveSimpson(g, a, m, fa, flm, fm, left, 0.5 * eps, depth - 1)
         + AdaptiveSimpson(g, m, b, fm, frm, fb, right, 0.5 * eps, depth - 1);
}

/// How far a panel may be halved: enough to resolve a resonance a thousand times narrower than
/// the first grid, few enough to bound the work on a pathological integrand.
constexpr int kMaxDepth = 10;
/// Accuracy asked of the average, relative to its coarse value.
constexpr double kRelTolerance = 1e-4;

} // namespace

double CZoMassLaw::FieldAverage(const std::function<double(double)>& tau, double maxAngleDeg, int steps)
{
    const double thMax = std::clamp(maxAngleDeg, 0.0, 90.0) * ZoAcoustic::kPi / 180.0;
    if (thMax <= 0.0)
        return tau(0.0);
    // A trim with a lossy air gap transmits through narrow angular resonances of the gap; a fixed
    // grid lands on or beside them by chance. The grid of `steps` panels is therefore only the
    // start: each panel is refined where Simpson's rule on it and on its halves disagree.
    const int n = std::max(1, steps);
    const double dth = thMax / n;
    auto g = [&](double th) { return tau(th) * std::sin(th) * std::cos(th); };
    std::vector<double> edge(static_cast<size_t>(n) + 1);
    std::vector<double> mid(static_cast<size_t>(n));
    for (int i = 0; i <= n; ++i)
        edge[size_t(i)] = g(i * dth);
    double coarse = 0.0;
    for (int i = 0; i < n; ++i) {
        mid[size_t(i)] = g((i + 0.5) * dth);
        coarse += dth / 6.0 * (edge[size_t(i)] + 4.0 * mid[size_t(i)] + edge[size_t(i) + 1]);
    }
    const double eps = kRelTolerance * std::abs(coarse) / n;
    double num = 0.0;
    for (int i = 0; i < n; ++i) {
        const double whole = dth / 6.0 * (edge[size_t(i)] + 4.0 * mid[size_t(i)] + edge[size_t(i) + 1]);
        num += AdaptiveSimpson(g, i * dth, (i + 1) * dth, edge[size_t(i)], mid[size_t(i)], edge[size_t(i) + 1], whole,
                               eps, kMaxDepth);
    }
    // The weight integrates in closed form: sin^2(thMax) / 2.
    const double den = 0.5 * std::sin(thMax) * std::sin(thMax);
    return den > 0.0 ? num / den : tau(0.0);
}
