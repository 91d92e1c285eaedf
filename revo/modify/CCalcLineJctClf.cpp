#include "modify/CCalcLineJctClf.h"

#include "model/CASEAModelData.h"
#include "model/CClfMagData.h"

#include "element/CBoundedMemo.h"

#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelJunction.h"
#include "modeldb/CModelShell.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMapSet.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using cd = std::complex<double>;
using Matrix4 = CCalcLineJctClf::Matrix4;
using Vector4 = CCalcLineJctClf::Vector4;

constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 6.28318530717959;
const cd kI(0.0, 1.0);

cd& At(Matrix4& m, int r, int c)
{
    return m[size_t(r * 4 + c)];
}

cd At(const Matrix4& m, int r, int c)
{
    return m[size_t(r * 4 + c)];
}

Matrix4 Multiply(const Matrix4& a, const Matrix4& b)
{
    Matrix4 out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            cd s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += At(a, r, k) * At(b, k, c);
            At(out, r, c) = s;
        }
    return out;
}

Vector4 Apply(const Matrix4& a, const Vector4& x)
{
    Vector4 out{};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            out[size_t(r)] += At(a, r, k) * x[size_t(k)];
    return out;
}

Matrix4 Transpose(const Matrix4& a)
{
    Matrix4 out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            At(out, c, r) = At(a, r, c);
    return out;
}

/// Rotation of a plate's edge motion (u, v, w, beta) about the junction line by phi.
Matrix4 Rotation(double phi)
{
    const double c = std::cos(phi);
    const double s = std::sin(phi);
    Matrix4 R{};
    At(R, 0, 0) = 1.0;
    At(R, 1, 1) = c;
    At(R, 1, 2) = s;
    At(R, 2, 1) = -s;
    At(R, 2, 2) = c;
    At(R, 3, 3) = 1.0;
    return R;
}

/// Normal wave numbers of one plate for the trace wave number kt.
struct WaveNumbers {
    cd muB, muE, muS, muL;
    double D = 0.0;
};

/// Squared wave numbers of the longitudinal and the shear wave of a plate: its membrane
/// stiffness K for the first, its in-plane shear stiffness K (1 - nuK) / 2 for the second.
void InPlaneWaveNumbers(const CCalcLineJctClf::Plate& p, double omega, double& kL2, double& kS2)
{
    kL2 = omega * omega * p.m / p.K;
    kS2 = omega * omega * p.m * 2.0 / (p.K * (1.0 - p.nuK));
}

WaveNumbers NormalWaveNumbers(const CCalcLineJctClf::Plate& p, double kt, double omega)
{
    WaveNumbers w;
    double kL2 = 0.0, kS2 = 0.0;
    InPlaneWaveNumbers(p, omega, kL2, kS2);
    const double kB2 = p.kB * p.kB;
    const double kt2 = kt * kt;
    w.muB = -std::sqrt(cd(kt2 - kB2, 0.0));
    w.muE = -std::sqrt(cd(kt2 + kB2, 0.0));
    w.muS = -std::sqrt(cd(kt2 - kS2, 0.0));
    w.muL = -std::sqrt(cd(kt2 - kL2, 0.0));
    w.D = p.D;
    return w;
}

/// Edge forces (in-plane normal and tangential, shear force, moment) per edge displacement of a
/// plate carrying only outgoing waves, in the plate's own axes. The in-plane block is that of a
/// uniform plate whose E h is the membrane stiffness's, the bending block that of its D.
Matrix4 EdgeStiffness(const CCalcLineJctClf::Plate& p, const WaveNumbers& w, double kt)
{
    const cd muL = w.muL, muS = w.muS, muE = w.muE, muB = w.muB;
    const double kt2 = kt * kt;
    const double nuK = p.nuK;
    const cd c = p.K * (1.0 - nuK * nuK) / (kt2 - muL * muS);
    const double D = w.D;
    const double nu = p.nu;
    Matrix4 M{};
    At(M, 0, 0) = -0.5 * c * muL * (muS * muS - kt2) / (1.0 + nuK);
    At(M, 0, 1) = -0.5 * kI * c * kt * (kt2 - 2.0 * muL * muS + muS * muS) / (1.0 + nuK);
    At(M, 1, 0) = kI * c * kt * (nuK * kt2 - (nuK - 1.0) * muL * muS - muL * muL) / (1.0 + nuK) / (nuK - 1.0);
    At(M, 1, 1) = c * muS * (muL * muL - kt2) / (1.0 + nuK) / (nuK - 1.0);
    At(M, 2, 2) = D * muE * muB * (muE + muB);
    At(M, 2, 3) = -D * (muE * muE + muE * muB + muB * muB - 2.0 * kt2 + nu * kt2);
    At(M, 3, 2) = -D * (muE * muB + nu * kt2);
    At(M, 3, 3) = D * (muE + muB);
    return M;
}

/// Wave amplitudes (longitudinal, shear, near-field bending, propagating bending) to edge motion.
Matrix4 WaveMatrix(const WaveNumbers& w, double kt)
{
    Matrix4 W{};
    At(W, 0, 0) = kt;
    At(W, 0, 1) = kI * w.muS;
    At(W, 1, 0) = kI * w.muL;
    At(W, 1, 1) = -kt;
    At(W, 2, 2) = 1.0;
    At(W, 2, 3) = 1.0;
    At(W, 3, 2) = w.muE;
    At(W, 3, 3) = w.muB;
    return W;
}

} // namespace

CCalcLineJctClf::CCalcLineJctClf(CASEAModelData* data, const CModelLineJunction* junction, int fine)
    : m_data(data), m_junction(junction), m_tolerance(fine ? kFineTolerance : kTolerance)
{
}

int CCalcLineJctClf::GetPanelIndex(int panel) const
{
    return panel >= 0 && panel < m_count ? m_columns[size_t(panel)] : -1;
}

const double* CCalcLineJctClf::GetClf(int j, int k) const
{
    if (j < 0 || k <= j || k >= m_count || m_clfs.empty())
        return nullptr;
    return m_clfs[size_t(j * m_count + k)].data();
}

// Direct, not iterative: the single-angle transmission solves this hundreds of times per band.
bool CCalcLineJctClf::Solve4(const Matrix4& A, const Vector4& b, Vector4& x)
{
    Eigen::Matrix4cd a;
    Eigen::Vector4cd v;
    for (int r = 0; r < 4; ++r) {
        v(r) = b[size_t(r)];
        for (int c = 0; c < 4; ++c)
            a(r, c) = At(A, r, c);
    }
    const Eigen::PartialPivLU<Eigen::Matrix4cd> lu(a);
    const Eigen::Vector4cd s = lu.solve(v);
    bool finite = true;
    for (int r = 0; r < 4; ++r) {
        x[size_t(r)] = s(r);
        finite = finite && std::isfinite(s(r).real()) && std::isfinite(s(r).imag());
    }
    return finite && std::abs(lu.determinant()) > 0.0;
}

namespace {

using Vec3 = std::array<double, 3>;

double Dot(const Vec3& a, const Vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vec3 Scaled(const Vec3& a, double s)
{
    return {a[0] * s, a[1] * s, a[2] * s};
}

Vec3 Sum(const Vec3& a, const Vec3& b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

Vec3 Difference(const Vec3& a, const Vec3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Vec3 Unit(const Vec3& a)
{
    const double n = std::sqrt(Dot(a, a));
    return n > 0.0 ? Scaled(a, 1.0 / n) : a;
}

/// Below this sine of the angle between their normals two plates count as parallel.
constexpr double kParallelSine = 1e-9;

/// Where two plates meet: the line of the two planes, with the side of each plate.
struct PlatePair {
    Vec3 line{};          ///< unit direction of the line
    double sideI = 0.0;   ///< distance of plate i's centre from the line along t x n_i
    double sideJ = 0.0;   ///< the same for plate j along t x n_j
    bool parallel = true; ///< the planes do not meet
};

PlatePair MeetAt(const CCalcLineJctClf::PlateGeometry& a, const CCalcLineJctClf::PlateGeometry& b)
{
    PlatePair pair;
    const Vec3 ni = Unit(a.normal), nj = Unit(b.normal);
    const Vec3 cross = Cross(ni, nj);
    const double sine = std::sqrt(Dot(cross, cross));
    if (!(sine > kParallelSine))
        return pair;
    pair.parallel = false;
    pair.line = Scaled(cross, 1.0 / sine);
    const Vec3& t = pair.line;
    // The point of the line nearest the middle of the two centres: three planes meet there.
    const Vec3 middle = Scaled(Sum(a.centre, b.centre), 0.5);
    const Vec3 p = Scaled(Sum(Sum(Scaled(Cross(nj, t), Dot(ni, a.centre)), Scaled(Cross(t, ni), Dot(nj, b.centre))),
                              Scaled(cross, Dot(t, middle))),
                          1.0 / Dot(ni, Cross(nj, t)));
    pair.sideI = Dot(Cross(t, ni), Difference(a.centre, p));
    pair.sideJ = Dot(Cross(t, nj), Difference(b.centre, p));
    return pair;
}

/// True when a centre lies clearly off the line and the line within the plate's reach.
bool SideKnown(double side, double reach, double scale)
{
    const double d = std::abs(side);
    return d > 1e-9 * scale && (!(reach > 0.0) || d <= reach);
}

} // namespace

std::vector<double> CCalcLineJctClf::PanelAngles(const std::vector<PlateGeometry>& plates, int source)
{
    const size_t n = plates.size();
    std::vector<double> phi(n, 0.0);
    if (source < 0 || size_t(source) >= n)
        return phi;
    const PlateGeometry& in = plates[size_t(source)];
    std::vector<PlatePair> pairs(n);
    // One sense of the line for all plates, so that their angles are told apart by sign.
    bool haveLine = false;
    Vec3 line{};
    double scale = 0.0;
    for (size_t j = 0; j < n; ++j) {
        if (j == size_t(source))
            continue;
        PlatePair& pair = pairs[j];
        pair = MeetAt(in, plates[j]);
        const Vec3 apart = Difference(in.centre, plates[j].centre);
        scale = std::max(scale, std::sqrt(Dot(apart, apart)));
        if (pair.parallel)
            continue;
        if (!haveLine) {
            line = pair.line;
            haveLine = true;
        } else if (Dot(pair.line, line) < 0.0) {
            pair.line = Scaled(pair.line, -1.0);
            pair.sideI = -pair.sideI;
            pair.sideJ = -pair.sideJ;
        }
    }
    if (!haveLine) {
        for (size_t j = 0; j < n; ++j)
            phi[j] = j == size_t(source) ? 0.0 : kPi;
        return phi;
    }
    // The direction into the source plate, from the first plate that tells its side.
    const Vec3 ei = Cross(line, Unit(in.normal));
    double senseI = 0.0;
    for (size_t j = 0; j < n && senseI == 0.0; ++j)
        if (j != size_t(source) && !pairs[j].parallel && SideKnown(pairs[j].sideI, in.reach, scale)
            && SideKnown(pairs[j].sideJ, plates[j].reach, scale))
            senseI = pairs[j].sideI > 0.0 ? 1.0 : -1.0;
    const bool sourceKnown = senseI != 0.0;
    const Vec3 di = Scaled(ei, sourceKnown ? senseI : 1.0);
    for (size_t j = 0; j < n; ++j) {
        if (j == size_t(source))
            continue;
        const PlatePair& pair = pairs[j];
        if (pair.parallel) {
            phi[j] = kPi; // in line with the source plate
            continue;
        }
        const Vec3 ej = Cross(line, Unit(plates[j].normal));
        Vec3 dj = ej;
        if (sourceKnown && SideKnown(pair.sideJ, plates[j].reach, scale))
            dj = Scaled(ej, pair.sideJ > 0.0 ? 1.0 : -1.0);
        else if (Dot(di, ej) > 0.0)
            dj = Scaled(ej, -1.0); // sides unknown: the plates open away from each other
        phi[j] = std::atan2(Dot(line, Cross(di, dj)), Dot(di, dj));
    }
    return phi;
}

void CCalcLineJctClf::TauAtAngle(const std::vector<Plate>& plates, int source, double theta, double omega,
                                 std::vector<double>& tau)
{
    TauAtTrace(plates, source, std::cos(theta), omega, tau);
}

void CCalcLineJctClf::TauAtTrace(const std::vector<Plate>& plates, int source, double u, double omega,
                                 std::vector<double>& tau)
{
    const size_t n = plates.size();
    tau.assign(n, 0.0);
    if (source < 0 || size_t(source) >= n || n > size_t(kMaxPlates) || !(u >= 0.0 && u < 1.0))
        return;
    const Plate& in = plates[size_t(source)];
    const double kt = in.kB * u;
    const double sinTheta = std::sqrt((1.0 - u) * (1.0 + u));
    std::array<WaveNumbers, kMaxPlates> waves;
    std::array<Matrix4, kMaxPlates> rotations;
    Matrix4 K{};
    Matrix4 Mi{};
    for (size_t p = 0; p < n; ++p) {
        waves[p] = NormalWaveNumbers(plates[p], kt, omega);
        const Matrix4 M = EdgeStiffness(plates[p], waves[p], kt);
        rotations[p] = Rotation(plates[p].phi);
        const Matrix4 Kp = Multiply(Transpose(rotations[p]), Multiply(M, rotations[p]));
        for (size_t e = 0; e < 16; ++e)
            K[e] += Kp[e];
        if (int(p) == source)
            Mi = M;
    }
    // Blocked forces of the incident wave (unit bending amplitude) on the line.
    const cd mu = kI * in.kB * sinTheta;
    const double Di = waves[size_t(source)].D;
    Vector4 F = Apply(Mi, {cd(0.0), cd(0.0), cd(1.0), mu});
    F[2] += Di * mu * (mu * mu - (2.0 - in.nu) * kt * kt);
    F[3] -= Di * (mu * mu - in.nu * kt * kt);
    Vector4 d;
    if (!Solve4(K, F, d))
        return;
    const double incident = sinTheta * in.m * omega * omega * omega / in.kB;
    if (!(incident > 0.0))
        return;
    for (size_t j = size_t(source) + 1; j < n; ++j) {
        const Plate& out = plates[j];
        if (kt >= out.kB)
            continue; // the trace runs faster than the plate's bending wave: no propagating wave
        const Vector4 q = Apply(rotations[j], d);
        Vector4 a;
        if (!Solve4(WaveMatrix(waves[j], kt), q, a))
            continue;
        const double P = std::abs(a[3]);
        const double r = kt / out.kB;
        const double transmitted = std::sqrt((1.0 - r) * (1.0 + r)) * out.m * omega * omega * omega * P * P / out.kB;
        const double t = transmitted / incident;
        tau[j] = std::isfinite(t) ? t : 0.0;
    }
}

namespace {

// Gauss-Kronrod 7-15 on [-1, 1]: Kronrod abscissae from the end inwards (the odd ones are the
// Gauss points), their weights, and the 7-point Gauss weights.
constexpr double kXgk[8] = {0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
                            0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
                            0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
                            0.207784955007898467600689403773245, 0.0};
constexpr double kWgk[8] = {0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
                            0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
                            0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
                            0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
constexpr double kWg[4] = {0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                           0.381830050505118944950369775488975, 0.417959183673469387755102040816327};

/// A stretch t0..t1 of one piece a..b of the trace-wave-number ratio, with its estimates.
struct Segment {
    double a, b;   ///< the piece in u, between two branch points of the integrand
    double t0, t1; ///< the stretch in the smoothing variable t (0..1 over the piece)
    std::vector<double> value, error;
};

} // namespace

int CCalcLineJctClf::AveragedTau(const std::vector<Plate>& plates, int source, double omega, double tolerance,
                                 std::vector<double>& tau)
{
    const size_t n = plates.size();
    tau.assign(n, 0.0);
    if (source < 0 || size_t(source) >= n || !(plates[size_t(source)].kB > 0.0))
        return 0;
    // With u = cos(theta) = kt / kB_i the average is the integral of tau over u from 0 to 1. The
    // integrand has square-root branch points where the trace meets a wave number of a plate
    // (bending, shear, longitudinal) and at grazing incidence; the pieces between them are
    // integrated in t with u = a + (b - a) t^2 (3 - 2 t), which smooths each branch point at
    // the piece's ends, by adaptive Gauss-Kronrod quadrature.
    const double kB = plates[size_t(source)].kB;
    std::vector<double> breaks{0.0, 1.0};
    double kSmax = 0.0;
    for (const Plate& p : plates) {
        if (!(p.K > 0.0 && p.m > 0.0))
            continue;
        double kL2 = 0.0, kS2 = 0.0;
        InPlaneWaveNumbers(p, omega, kL2, kS2);
        const double kS = std::sqrt(kS2);
        const double kL = std::sqrt(kL2);
        kSmax = std::max(kSmax, kS);
        for (double k : {p.kB, kS, kL})
            if (k / kB > 1e-9 && k / kB < 1.0 - 1e-9)
                breaks.push_back(k / kB);
    }
    // Once every in-plane wave is evanescent the line can carry an edge wave of its own: a
    // narrow peak of transmission a few per cent above the largest shear wave number, which the
    // weak paths of a junction feel. Short stretches there let the quadrature find it.
    for (double r : {1.02, 1.05, 1.1})
        if (r * kSmax / kB < 1.0 - 1e-9)
            breaks.push_back(r * kSmax / kB);
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end(), [](double x, double y) { return y - x < 1e-12; }),
                 breaks.end());

    int evaluations = 0;
    std::vector<double> one;
    std::vector<double> nodes(15 * n);
    auto integrate = [&](Segment& s) {
        s.value.assign(n, 0.0);
        s.error.assign(n, 0.0);
        std::vector<double> gauss(n, 0.0);
        const double half = 0.5 * (s.t1 - s.t0), mid = 0.5 * (s.t0 + s.t1);
        for (int k = 0; k < 15; ++k) {
            const int i = k < 8 ? k : 14 - k;
            const double t = mid + (k < 8 ? -1.0 : 1.0) * half * kXgk[i];
            const double u = s.a + (s.b - s.a) * t * t * (3.0 - 2.0 * t);
            const double jacobian = (s.b - s.a) * 6.0 * t * (1.0 - t) * half;
            TauAtTrace(plates, source, u, omega, one);
            ++evaluations;
            for (size_t c = 0; c < n; ++c) {
                const double f = one[c] * jacobian;
                nodes[size_t(k) * n + c] = f;
                s.value[c] += kWgk[i] * f;
                if (i % 2 == 1)
                    gauss[c] += kWg[i / 2] * f;
            }
        }
        // The error estimate of QUADPACK's QK15: |K15 - G7| scaled by how much the integrand
        // varies over the stretch, which is far less pessimistic than the bare difference where
        // the integrand is smooth.
        for (size_t c = 0; c < n; ++c) {
            double asc = 0.0;
            for (int k = 0; k < 15; ++k) {
                const int i = k < 8 ? k : 14 - k;
                asc += kWgk[i] * std::abs(nodes[size_t(k) * n + c] - 0.5 * s.value[c]);
            }
            double e = std::abs(s.value[c] - gauss[c]);
            if (asc > 0.0 && e > 0.0)
                e = asc * std::min(1.0, std::pow(200.0 * e / asc, 1.5));
            s.error[c] = e;
        }
    };

    std::vector<Segment> segments;
    for (size_t p = 0; p + 1 < breaks.size(); ++p) {
        segments.push_back({breaks[p], breaks[p + 1], 0.0, 1.0, {}, {}});
        integrate(segments.back());
    }
    // Tolerance on each transmission relative to itself, with a floor far below any coupling
    // that matters so that a path that transmits nothing does not keep the loop going.
    constexpr double kFloor = 1e-10;
    constexpr int kMaxSegments = 200;
    const double tol = std::max(tolerance, 1e-12);
    while (int(segments.size()) < kMaxSegments) {
        std::vector<double> total(n, 0.0), error(n, 0.0);
        for (const Segment& s : segments)
            for (size_t c = 0; c < n; ++c) {
                total[c] += s.value[c];
                error[c] += s.error[c];
            }
        bool done = true;
        for (size_t c = 0; c < n; ++c)
            done = done && error[c] <= std::max(tol * std::abs(total[c]), kFloor);
        if (done)
            break;
        // Split the stretch that holds the most error, measured against what each path allows.
        size_t worst = 0;
        double worstShare = -1.0;
        for (size_t i = 0; i < segments.size(); ++i) {
            double share = 0.0;
            for (size_t c = 0; c < n; ++c)
                share = std::max(share, segments[i].error[c] / std::max(tol * std::abs(total[c]), kFloor));
            if (share > worstShare) {
                worstShare = share;
                worst = i;
            }
        }
        Segment right = segments[worst];
        Segment& left = segments[worst];
        const double middle = 0.5 * (left.t0 + left.t1);
        left.t1 = middle;
        right.t0 = middle;
        integrate(left);
        integrate(right);
        segments.push_back(std::move(right));
    }
    for (const Segment& s : segments)
        for (size_t c = 0; c < n; ++c)
            tau[c] += s.value[c];
    return evaluations;
}

bool CCalcLineJctClf::Init()
{
    m_count = 0;
    m_sets.clear();
    m_names.clear();
    m_columns.clear();
    m_waveColumns.clear();
    m_sections.clear();
    m_m.clear();
    m_geometry.clear();
    const CZoMatFunc* M = m_data ? m_data->GetEtaMatrix() : nullptr;
    const CZoVecFunc* k = m_data ? m_data->GetWaveNumber() : nullptr;
    const CZoTrimDatabase* trims = m_data ? m_data->GetTrimDatabase() : nullptr;
    const CModelData* model = m_data ? m_data->GetModelData(false) : nullptr;
    if (!M || !k || !trims || !model || !m_junction) {
        m_lastError = QStringLiteral("no loss-factor matrix, wave numbers, trim database or geometry model");
        return false;
    }
    const CZoSubsystemTable& names = m_junction->GetSubsystemTable();
    if (names.GetCount() > kMaxPlates) {
        m_lastError = QStringLiteral("the junction joins more than %1 plates").arg(kMaxPlates);
        return false;
    }
    if (names.GetCount() < 2) {
        m_lastError = QStringLiteral("the junction joins fewer than two plates");
        return false;
    }
    m_bands = m_data->GetFreqCount();
    for (int p = 0; p < names.GetCount(); ++p) {
        const QString name = names.GetAt(p);
        const QString field = name + QStringLiteral("-F");
        const CZoTrimMapSet* set = m_data->FindTrimSet(*trims, name);
        const int column = M->GetColIndex(field);
        const int wave = k->GetIndex(field);
        PlateGeometry where;
        double density = 0.0, thickness = 0.0;
        std::vector<CZoCompositePlate> sections(size_t(std::max(m_bands, 0)));
        bool prepared = set && column >= 0 && wave >= 0
            && model->GetNormalVec(name, where.centre.data(), where.normal.data())
            && set->GetCombinedProps(density, thickness, nullptr, 0) && density > 0.0;
        // A band whose section has no stiffness keeps no coupling (CalcFromPanel skips it).
        for (int b = 0; prepared && b < m_bands; ++b)
            set->GetSectionProps(b, sections[size_t(b)]);
        if (!prepared) {
            m_lastError = QStringLiteral("plate \"%1\" cannot be prepared (trim set, loss-factor column, shell or "
                                         "plate properties missing)").arg(name);
            return false;
        }
        if (!(Dot(where.normal, where.normal) > 0.0)) {
            m_lastError = QStringLiteral("plate \"%1\" has no normal: its angle to the other plates is unknown").arg(name);
            return false;
        }
        m_sets.push_back(set);
        m_names.push_back(name);
        m_columns.push_back(column);
        m_waveColumns.push_back(wave);
        m_sections.push_back(std::move(sections));
        m_m.push_back(density * thickness);
        // No point of a plate lies farther from its centre than half its perimeter.
        if (const CModelShell* shell = model->GetShell(name))
            where.reach = 0.5 * shell->GetPerimeter();
        m_geometry.push_back(where);
    }
    m_count = names.GetCount();
    return true;
}

namespace {

/// Angle averages already computed in this process. A car repeats its junctions (the same sheet
/// and angles along many seams, and every modified model rebuilds the base's), and the average
/// depends on nothing else than the plates, the source, the band and the accuracy asked.
std::string AveragedTauKey(const std::vector<CCalcLineJctClf::Plate>& plates, int source, double omega,
                           double tolerance)
{
    std::string key;
    key.reserve(sizeof(double) * (2 + 6 * plates.size()) + sizeof(int));
    CBoundedMemo<std::vector<double>>::Append(key, source);
    CBoundedMemo<std::vector<double>>::Append(key, omega);
    CBoundedMemo<std::vector<double>>::Append(key, tolerance);
    for (const CCalcLineJctClf::Plate& p : plates)
        for (double v : {p.m, p.D, p.K, p.kB, p.phi, p.nu, p.nuK})
            CBoundedMemo<std::vector<double>>::Append(key, v);
    return key;
}

CBoundedMemo<std::vector<double>>& Memo()
{
    static CBoundedMemo<std::vector<double>> memo(100000);
    return memo;
}

} // namespace

bool CCalcLineJctClf::CalcFromPanel(int i)
{
    const double A = m_sets[size_t(i)]->GetArea();
    if (!(A > 0.0)) {
        m_lastError = QStringLiteral("plate \"%1\" has no area").arg(m_names[size_t(i)]);
        return false;
    }
    std::vector<Plate> plates(static_cast<size_t>(m_count));
    const std::vector<double> angles = PanelAngles(m_geometry, i);
    for (int p = 0; p < m_count; ++p)
        plates[size_t(p)].phi = angles[size_t(p)];
    const CZoVecFunc* k = m_data->GetWaveNumber();
    const CClfMagData& mag = m_data->GetClfMagData();
    const double length = m_junction->GetLength();
    std::vector<double> tau;
    for (int b = 0; b < m_bands; ++b) {
        const double omega = kTwoPi * m_data->GetFreq(b);
        bool usable = omega > 0.0 && length > 0.0 && b < k->GetDataCount();
        for (int p = 0; p < m_count && usable; ++p) {
            Plate& plate = plates[size_t(p)];
            const CZoCompositePlate& section = m_sections[size_t(p)][size_t(b)];
            plate.m = m_m[size_t(p)];
            plate.D = section.B;
            plate.K = section.K;
            plate.nu = section.nuB;
            plate.nuK = section.nuK;
            plate.kB = k->DataValue(b, m_waveColumns[size_t(p)]);
            usable = plate.D > 0.0 && plate.K > 0.0 && plate.kB > 0.0 && std::isfinite(plate.kB);
        }
        if (!usable)
            continue; // the band keeps no coupling
        std::string key = AveragedTauKey(plates, i, omega, m_tolerance);
        if (!Memo().Find(key, tau)) {
            AveragedTau(plates, i, omega, m_tolerance, tau);
            Memo().Store(std::move(key), tau);
        }
        const Plate& in = plates[size_t(i)];
        const double cg = 2.0 * std::sqrt(omega) * std::pow(in.D / in.m, 0.25);
        for (int j = i + 1; j < m_count; ++j) {
            const double L = length * mag.GetFactor(m_names[size_t(i)], m_names[size_t(j)], b);
            const double eta = L * tau[size_t(j)] * cg / kPi / omega / A;
            m_clfs[size_t(i * m_count + j)][size_t(b)] = std::isfinite(eta) ? eta : 0.0;
        }
    }
    return true;
}

bool CCalcLineJctClf::CalcAll()
{
    m_clfs.clear();
    if (!Init())
        return false;
    m_clfs.assign(size_t(m_count * m_count), std::vector<double>(size_t(m_bands), 0.0));
    for (int i = 0; i + 1 < m_count; ++i)
        if (!CalcFromPanel(i)) {
            m_clfs.clear();
            return false;
        }
    m_lastError.clear();
    return true;
}
