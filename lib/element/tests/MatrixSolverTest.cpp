// The band solver checked against a plain dense LU of omega * A on SEA-like systems.
#include "element/CMatrixSolver.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Method = CMatrixSolver::Method;
using Status = CMatrixSolver::BandStatus;

// Band-major systems in the solver's layout.
struct System {
    // Unknowns per band, number of bands and sources per band. They fix the sizes of the arrays: a
    // holds bands * n * n values and p holds bands * k * n.
    int n = 0;
    int bands = 0;
    int k = 0;
    std::vector<double> freqs;
    std::vector<double> a;
    std::vector<double> p;

    // Row-major inside a band: with n = 3, A(1, 2, 0) is a[(1 * 3 + 2) * 3 + 0] = a[15]. The cast
    // stands on the first factor so that the whole index is computed in size_t, not in int.
    double& A(int b, int r, int c) { return a[(size_t(b) * n + r) * n + c]; }
    // The sources of a band lie side by side, and solutions use the same index. With k = 2 and n =
    // 3, P(1, 0, 2) is p[(1 * 2 + 0) * 3 + 2] = p[8].
    double& P(int b, int s, int i) { return p[(size_t(b) * k + s) * n + i]; }
};

// Modal densities and loss factors spread over decades like plates and cavities do; each
// subsystem couples to a few random neighbours, some couplings vanish in some bands, and
// "global" couplings are added off the diagonal without touching it, so the matrices are
// non-symmetric and some columns lose diagonal dominance.
System MakeSeaSystem(int n, int bands, int k, unsigned seed, int neighbours = 4)
{
    // Every random value below comes from this one engine, so a seed repeats its system. An added
    // or moved draw changes all values drawn after it.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // Spreads the draws evenly over the decades: for lo = 1e-4 and hi = 1, u = 0.5 gives 1e-2,
    // where a plain uniform draw would give about 0.5.
    auto logUniform = [&](double lo, double hi) { return lo * std::pow(hi / lo, u(rng)); };
    std::uniform_int_distribution<int> pick(0, n - 1);

    System s;
    s.n = n;
    s.bands = bands;
    s.k = k;
    s.a.assign(size_t(bands) * n * n, 0.0);
    s.p.assign(size_t(bands) * k * n, 0.0);
    // A size_t does not convert implicitly to a vector<int>, so the braces still select the size
    // constructor and make n empty lists. The links are drawn once, before the band loop, so the
    // bands share one coupling pattern.
    std::vector<std::vector<int>> links{size_t(n)};
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < neighbours && n > 1; ++j) {
            // A pick of the subsystem itself is dropped and a repeated pick is kept, so a
            // subsystem gets at most "neighbours" links, some of them possibly to the same
            // partner.
            int r = pick(rng);
            if (r != i)
                links[size_t(i)].push_back(r);
        }
    }
    for (int b = 0; b < bands; ++b) {
        // Ten bands per decade: 100, 125.9, 158.5 and so on, with band 10 at 1000.
        s.freqs.push_back(100.0 * std::pow(10.0, b / 10.0));
        for (int i = 0; i < n; ++i) {
            const double modal = logUniform(1e-4, 1.0);
            // Starts as the subsystem's own loss and then collects its coupling losses. The own
            // part is what keeps the column sum above zero.
            double total = logUniform(1e-3, 5e-2);
            for (int r : links[size_t(i)]) {
                if (u(rng) < 0.1)
                    continue; // no coupling in this band
                const double clf = logUniform(1e-5, 1e-2);
                // Adds instead of assigning because a link can occur twice. The same clf goes into
                // total, so the column sums to modal times the own loss, as long as no extra
                // coupling is subtracted below.
                s.A(b, r, i) += -modal * clf;
                total += clf;
            }
            s.A(b, i, i) += modal * total;
            // About one column in five gets an entry of up to three times its diagonal with
            // nothing added on the diagonal to balance it. A draw of 0.5 subtracts 1.5 times modal
            // * total, which forces a solver to deal with weak pivots.
            if (u(rng) < 0.2 && n > 1) {
                const int r = pick(rng);
                if (r != i)
                    s.A(b, r, i) -= 3.0 * modal * total * u(rng);
            }
        }
        for (int j = 0; j < k; ++j) {
            // The second pick may hit the same row, which is why it adds: the source then has one
            // entry between 1 and 1.5 instead of two. Either way no source is left all zero.
            s.P(b, j, pick(rng)) = 1.0;
            s.P(b, j, pick(rng)) += 0.5 * u(rng);
        }
    }
    return s;
}

// omega * A * x = p by a textbook dense LU, per band and source.
std::vector<double> Reference(System& s)
{
    std::vector<double> x(s.p.size(), 0.0);
    for (int b = 0; b < s.bands; ++b) {
        Eigen::MatrixXd m(s.n, s.n);
        for (int r = 0; r < s.n; ++r)
            for (int c = 0; c < s.n; ++c)
                m(r, c) = CMatrixSolver::kTwoPi * s.freqs[size_t(b)] * s.A(b, r, c);
        // Full pivoting is slow but robust, which suits a reference. It raises no error on a
        // singular matrix, and the failure tests pass such bands in, so a caller has to leave the
        // spoiled band out of its comparison.
        Eigen::FullPivLU<Eigen::MatrixXd> lu(m);
        for (int j = 0; j < s.k; ++j) {
            Eigen::VectorXd rhs(s.n);
            for (int i = 0; i < s.n; ++i)
                rhs[i] = s.P(b, j, i);
            Eigen::VectorXd sol = lu.solve(rhs);
            for (int i = 0; i < s.n; ++i)
                x[(size_t(b) * s.k + j) * s.n + i] = sol[i];
        }
    }
    return x;
}

// Euclidean norm of the difference over count values from index "from", relative to the reference.
// Where the reference is all zero it returns the absolute error instead of dividing by zero. A NaN
// in x makes the result NaN, and EXPECT_LT then fails as it should.
double RelativeError(const std::vector<double>& x, const std::vector<double>& ref, size_t from, size_t count)
{
    double diff = 0.0;
    double norm = 0.0;
    for (size_t i = from; i < from + count; ++i) {
        diff += (x[i] - ref[i]) * (x[i] - ref[i]);
        norm += ref[i] * ref[i];
    }
    return norm > 0.0 ? std::sqrt(diff / norm) : std::sqrt(diff);
}

bool AllFinite(const std::vector<double>& x)
{
    for (double v : x)
        if (!std::isfinite(v))
            return false;
    return true;
}

// One parameter set for the agreement test. expectDense is checked for each band of the system, so
// a case must be one in which the bands all take the same path.
struct AgreementCase {
    const char* label;
    int n;
    int bands;
    int k;
    Method method;
    bool expectDense;
    int threads;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label in place of the
// raw bytes of the struct.
void PrintTo(const AgreementCase& c, std::ostream* os) { *os << c.label; }

class MatrixSolverAgreement : public ::testing::TestWithParam<AgreementCase> {};

TEST_P(MatrixSolverAgreement, MatchesDenseReferencePerSource)
{
    const AgreementCase& c = GetParam();
    // The seed follows from n and k alone, so the forced dense and forced sparse cases (60 * 31 +
    // 3 = 1863, four bands each) solve the very same system.
    System s = MakeSeaSystem(c.n, c.bands, c.k, unsigned(c.n * 31 + c.k));
    const std::vector<double> ref = Reference(s);

    CMatrixSolver solver;
    solver.SetMethod(c.method);
    solver.SetThreadCount(c.threads);
    // The reference does not hold -1 throughout, so an output block the solver leaves unwritten
    // shows up as a large error.
    std::vector<double> x(s.p.size(), -1.0);
    ASSERT_TRUE(solver.Solve(s.n, s.bands, s.k, s.freqs.data(), s.a.data(), s.p.data(), x.data()))
        << solver.GetErrorText();
    EXPECT_EQ(solver.GetFailedBandCount(), 0);
    for (int b = 0; b < s.bands; ++b) {
        EXPECT_EQ(solver.GetBandStatus(b), Status::Solved);
        EXPECT_EQ(solver.UsedDense(b), c.expectDense) << "band " << b;
        // Measured per source, since one norm over the whole band would let a source with large
        // energies hide the error of a small one.
        for (int j = 0; j < s.k; ++j)
            EXPECT_LT(RelativeError(x, ref, (size_t(b) * s.k + j) * s.n, size_t(s.n)), 1e-10)
                << "band " << b << " source " << j;
    }
}

// The Auto cases pin the choice from both sides: orders 3 and 40 must go dense, 250 must go
// sparse. The labels become test names, so they have to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    RandomSeaSystems, MatrixSolverAgreement,
    ::testing::Values(AgreementCase{"tiny_dense", 3, 2, 1, Method::Auto, true, 1},
                      AgreementCase{"forced_dense", 60, 4, 3, Method::Dense, true, 2},
                      AgreementCase{"forced_sparse", 60, 4, 3, Method::Sparse, false, 2},
                      AgreementCase{"auto_small_is_dense", 40, 3, 2, Method::Auto, true, 0},
                      AgreementCase{"auto_large_is_sparse", 250, 3, 4, Method::Auto, false, 3},
                      AgreementCase{"sparse_one_thread", 120, 5, 1, Method::Sparse, false, 1}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(MatrixSolver, DenseAutoChoiceFollowsFillShare)
{
    // A full matrix above the size limit still goes dense.
    System s = MakeSeaSystem(80, 1, 1, 7, 79);
    CMatrixSolver solver;
    std::vector<double> x(s.p.size());
    ASSERT_TRUE(solver.Solve(s.n, s.bands, s.k, s.freqs.data(), s.a.data(), s.p.data(), x.data()));
    EXPECT_TRUE(solver.UsedDense(0));
    const std::vector<double> ref = Reference(s);
    EXPECT_LT(RelativeError(x, ref, 0, x.size()), 1e-10);
}

TEST(MatrixSolver, ManySourcesEqualOneSourceAtATime)
{
    for (Method method : {Method::Dense, Method::Sparse}) {
        System s = MakeSeaSystem(90, 3, 6, 11);
        CMatrixSolver solver;
        solver.SetMethod(method);
        std::vector<double> all(s.p.size());
        ASSERT_TRUE(solver.Solve(s.n, s.bands, s.k, s.freqs.data(), s.a.data(), s.p.data(), all.data()));
        for (int j = 0; j < s.k; ++j) {
            // The inputs of source j alone, in the layout for k = 1, where the source index drops
            // out and band b starts at b * n.
            std::vector<double> p1(size_t(s.bands) * s.n);
            for (int b = 0; b < s.bands; ++b)
                for (int i = 0; i < s.n; ++i)
                    p1[size_t(b) * s.n + i] = s.P(b, j, i);
            std::vector<double> x1(p1.size());
            ASSERT_TRUE(solver.Solve(s.n, s.bands, 1, s.freqs.data(), s.a.data(), p1.data(), x1.data()));
            for (int b = 0; b < s.bands; ++b) {
                for (int i = 0; i < s.n; ++i) {
                    const double multi = all[(size_t(b) * s.k + j) * s.n + i];
                    // Nearly bit-equal, but not quite: solving several right-hand sides together
                    // may round differently. The 1e-300 keeps the tolerance above zero where the
                    // value itself is 0.
                    EXPECT_NEAR(multi, x1[size_t(b) * s.n + i], 1e-13 * std::fabs(multi) + 1e-300)
                        << "band " << b << " source " << j << " row " << i;
                }
            }
        }
    }
}

TEST(MatrixSolver, OmegaIsTwoPiTimesBandFrequency)
{
    const double f = 250.0;
    const double a = 2.0;
    const double p = 3.0;
    CMatrixSolver solver;
    double x = 0.0;
    ASSERT_TRUE(solver.Solve(1, 1, 1, &f, &a, &p, &x));
    // Two pi is written out here because Reference takes it from the solver's own kTwoPi, where a
    // wrong constant would cancel out of the comparison. Expected is 3 / (6.283 * 250 * 2), about
    // 9.55e-4.
    EXPECT_DOUBLE_EQ(x, p / (6.28318530717959 * f * a));
}

TEST(MatrixSolver, ThreadCountDoesNotChangeResults)
{
    System s = MakeSeaSystem(150, 6, 2, 5);
    std::vector<double> one(s.p.size());
    std::vector<double> four(s.p.size());
    CMatrixSolver solver;
    solver.SetThreadCount(1);
    ASSERT_TRUE(solver.Solve(s.n, s.bands, s.k, s.freqs.data(), s.a.data(), s.p.data(), one.data()));
    solver.SetThreadCount(4);
    ASSERT_TRUE(solver.Solve(s.n, s.bands, s.k, s.freqs.data(), s.a.data(), s.p.data(), four.data()));
    // Compared without a tolerance: the split of bands among threads may not alter even the last
    // digit.
    EXPECT_EQ(one, four);
}

// SEA couplings go both ways: a symmetric pattern (ordered by minimum degree on A + A^T) with
// values that are not, some couplings silent in some bands, and a few columns that lose
// diagonal dominance. The couplings form must agree with a dense LU of the same matrices.
struct Couplings {
    // Entry e sits at (rows[e], cols[e]). Each entry has a value for every band, zero where the
    // coupling is silent, so values holds rows.size() * bands numbers.
    std::vector<int32_t> rows;
    std::vector<int32_t> cols;
    std::vector<double> values; ///< entry e, band b at e * bands + b
};

// Builds the same matrices twice: dense in the returned System, which Reference reads, and as
// entries in out, which the solver reads. Entries are appended, so out must come in empty.
System MakeTwoWaySystem(int n, int bands, unsigned seed, Couplings& out)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::uniform_int_distribution<int> pick(0, n - 1);
    std::vector<std::pair<int, int>> links;
    for (int i = 0; i < n; ++i) {
        links.push_back({i, (i + 1) % n}); // a ring keeps every subsystem connected
        const int r = pick(rng);
        // The random partner may repeat a ring link. Both copies then contribute, which the
        // accumulating updates below allow.
        if (r != i)
            links.push_back({i, r});
    }
    System s;
    s.n = n;
    s.bands = bands;
    s.k = 2;
    s.a.assign(size_t(bands) * n * n, 0.0);
    s.p.assign(size_t(bands) * s.k * n, 0.0);
    for (int b = 0; b < bands; ++b) {
        s.freqs.push_back(125.0 * (b + 1));
        // The subsystem's own loss. Without it a column of balanced couplings would sum to zero
        // and the matrix would be singular.
        for (int i = 0; i < n; ++i)
            s.A(b, i, i) += (0.5 + u(rng)) * 1e-3;
        for (const auto& [i, j] : links) {
            // Skips both directions of the link at once, so the pattern stays symmetric within the
            // band too.
            if (u(rng) < 0.1)
                continue; // silent in this band
            // Each direction draws its own eta, which makes the values non-symmetric on a
            // symmetric pattern.
            for (const auto& [from, to] : {std::pair{i, j}, std::pair{j, i}}) {
                const double eta = (0.1 + u(rng)) * 1e-3;
                s.A(b, to, from) -= eta;
                // Normally the diagonal gains what the off-diagonal entry loses. With the factor
                // 0.2 and eta = 1e-3 it gains only 2e-4, so the column sum drops by 8e-4, possibly
                // below zero.
                s.A(b, from, from) += (u(rng) < 0.05 ? 0.2 : 1.0) * eta; // a few columns not dominant
            }
        }
        // Unit inputs at subsystems 0 and n / 2, the same in every band. The unit-input test below
        // names these two indices as its sources and relies on them matching.
        s.P(b, 0, 0) = 1.0;
        s.P(b, 1, n / 2) = 1.0;
    }
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            // An entry is kept if it or its mirror is non-zero in at least one band. That gives
            // all bands one common, symmetric pattern, at the price of some explicit zeros.
            bool any = false;
            for (int b = 0; b < bands; ++b)
                any = any || s.A(b, r, c) != 0.0 || s.A(b, c, r) != 0.0;
            if (!any)
                continue;
            out.rows.push_back(r);
            out.cols.push_back(c);
            for (int b = 0; b < bands; ++b)
                out.values.push_back(s.A(b, r, c));
        }
    }
    return s;
}

TEST(MatrixSolver, SymmetricCouplingPatternsAgreeWithDenseLuAcrossSolves)
{
    // One solver on two different patterns of the same size, then the first again: the ordering
    // kept from one solve must not be used for another pattern's factorisation.
    Couplings first;
    Couplings second;
    System a = MakeTwoWaySystem(160, 5, 11u, first);
    System b = MakeTwoWaySystem(160, 5, 12u, second);
    CMatrixSolver solver;
    solver.SetMethod(Method::Sparse);
    for (int threads : {1, 3}) {
        solver.SetThreadCount(threads);
        // The order a, b, a makes the solver change patterns twice. The second thread count then
        // starts with a directly after a, so a repeated pattern is covered as well.
        for (auto* run : {&a, &b, &a}) {
            const Couplings& c = run == &a ? first : second;
            const std::vector<double> ref = Reference(*run);
            std::vector<double> x(run->p.size(), -1.0);
            ASSERT_TRUE(solver.SolveCouplings(run->n, run->bands, run->k, run->freqs.data(), int(c.rows.size()),
                                              c.rows.data(), c.cols.data(), c.values.data(), run->bands,
                                              run->p.data(), x.data()))
                << solver.GetErrorText();
            for (int band = 0; band < run->bands; ++band)
                for (int j = 0; j < run->k; ++j)
                    EXPECT_LT(RelativeError(x, ref, (size_t(band) * run->k + j) * run->n, size_t(run->n)), 1e-10)
                        << "threads " << threads << " band " << band << " source " << j;
        }
    }
}

// Fewer workers where the factors fill the memory budget, and the one-watt form that makes its
// answer in the worker's own solution block: the same bits as one worker solving into a block
// of the caller, in every band, also when the factors' storage is kept from an earlier solve.
TEST(MatrixSolver, MemoryBudgetAndUnitSinkKeepResultsBitEqual)
{
    Couplings c;
    System s = MakeTwoWaySystem(300, 6, 31u, c);
    // These must name the rows in which MakeTwoWaySystem puts its unit inputs, here 0 and 150, or
    // the two forms would solve different right-hand sides.
    const std::vector<int32_t> sources{0, int32_t(s.n / 2)};
    // The block form with the same unit inputs (the system's own), on one worker.
    std::vector<double> block(s.p.size(), -1.0);
    CMatrixSolver serial;
    serial.SetMethod(Method::Sparse);
    serial.SetThreadCount(1);
    ASSERT_TRUE(serial.SolveCouplings(s.n, s.bands, s.k, s.freqs.data(), int(c.rows.size()), c.rows.data(),
                                      c.cols.data(), c.values.data(), s.bands, s.p.data(), block.data()));

    struct Run {
        size_t budget;
        int expectedThreads;
    };
    // A budget of 0 sets no limit and leaves all four threads. A budget of 1 is too small for any
    // factor, yet one worker must still run. The large budget must not cost a thread.
    for (const Run run : {Run{0, 4}, Run{1, 1}, Run{size_t(1) << 30, 4}}) {
        CMatrixSolver solver;
        solver.SetMethod(Method::Sparse);
        solver.SetThreadCount(4);
        solver.SetMemoryBudget(run.budget);
        std::vector<int> progress;
        solver.SetProgressCallback([&](int done, int) {
            progress.push_back(done);
            return true;
        });
        // The second round meets the solver with whatever it kept from the first, and must give
        // the same bits and the same progress.
        for (int repeat = 0; repeat < 2; ++repeat) {
            progress.clear();
            std::vector<double> x(s.p.size(), -1.0);
            std::mutex guard;
            // Receives the k * n values of one band, possibly on a worker thread, hence the lock.
            // The values are copied out within the call because they lie in the worker's own
            // block. Band 2 goes to offset 2 * 2 * 300 = 1200.
            const CMatrixSolver::BandSink sink = [&](int band, const double* values) {
                const std::lock_guard<std::mutex> lock(guard);
                std::copy(values, values + size_t(s.k) * size_t(s.n), x.begin() + ptrdiff_t(size_t(band) * s.k * s.n));
            };
            ASSERT_TRUE(solver.SolveCouplingsUnit(s.n, s.bands, s.k, sources.data(), s.freqs.data(),
                                                  int(c.rows.size()), c.rows.data(), c.cols.data(), c.values.data(),
                                                  s.bands, sink))
                << solver.GetErrorText();
            EXPECT_EQ(solver.GetUsedThreadCount(), run.expectedThreads) << "budget " << run.budget;
            EXPECT_EQ(x, block) << "budget " << run.budget << " repeat " << repeat;
            // Each band reported once, in order, also the one solved first to size the workers.
            ASSERT_EQ(int(progress.size()), s.bands) << "budget " << run.budget;
            for (size_t i = 0; i < progress.size(); ++i)
                EXPECT_EQ(progress[i], int(i) + 1);
        }
    }
}

// A closed system without damping: every column sums to zero, so the matrix is singular
// although rounding keeps elimination from meeting an exact zero pivot.
void MakeUndamped(System& s, int b)
{
    // Replaces the diagonal by minus the sum of the other entries in its column: off-diagonals of
    // -2 and -3 give 5. The rows then add up to zero, so they are linearly dependent.
    for (int c = 0; c < s.n; ++c) {
        double offSum = 0.0;
        for (int r = 0; r < s.n; ++r)
            if (r != c)
                offSum += s.A(b, r, c);
        s.A(b, c, c) = -offSum;
    }
}

struct FailureCase {
    const char* label;
    Method method;
    // Changes the given band in place, and must leave the other bands alone because the test still
    // compares those with the reference.
    void (*spoil)(System&, int band);
    Status expected;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }

class MatrixSolverFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(MatrixSolverFailure, FailedBandIsReportedAndZeroed)
{
    const FailureCase& c = GetParam();
    System s = MakeSeaSystem(70, 4, 2, 3);
    // Band 2 of 0 to 3 has solved neighbours on both sides, so an error that spills over in either
    // direction is noticed.
    c.spoil(s, 2);
    const std::vector<double> ref = Reference(s);

    CMatrixSolver solver;
    solver.SetMethod(c.method);
    // A non-zero fill, so that the zeros expected in the failed band must have been written by the
    // solver.
    std::vector<double> x(s.p.size(), 123.0);
    EXPECT_FALSE(solver.Solve(s.n, s.bands, s.k, s.freqs.data(), s.a.data(), s.p.data(), x.data()));
    EXPECT_EQ(solver.GetBandStatus(2), c.expected);
    EXPECT_EQ(solver.GetFailedBandCount(), 1);
    EXPECT_FALSE(solver.WasCancelled());
    EXPECT_TRUE(AllFinite(x));
    // Here 2 * 70 = 140 values, so the failed band covers indices 280 to 419.
    const size_t perBand = size_t(s.k) * s.n;
    for (size_t i = 2 * perBand; i < 3 * perBand; ++i)
        ASSERT_EQ(x[i], 0.0);
    // The other bands are still solved.
    for (int b : {0, 1, 3}) {
        EXPECT_EQ(solver.GetBandStatus(b), Status::Solved);
        EXPECT_LT(RelativeError(x, ref, size_t(b) * perBand, perBand), 1e-10);
    }
    EXPECT_NE(solver.GetErrorText().find("band 2"), std::string::npos) << solver.GetErrorText();
}

void ZeroMatrix(System& s, int b)
{
    for (int r = 0; r < s.n; ++r)
        for (int c = 0; c < s.n; ++c)
            s.A(b, r, c) = 0.0;
}
// Unknown 5 then appears in no equation. The systems passed in must have more than five unknowns.
void ZeroColumn(System& s, int b)
{
    for (int r = 0; r < s.n; ++r)
        s.A(b, r, 5) = 0.0;
}
// Doubling is exact in floating point, so rows 4 and 9 are exactly dependent although neither is
// zero and they are not equal.
void DuplicateRow(System& s, int b)
{
    for (int c = 0; c < s.n; ++c)
        s.A(b, 9, c) = 2.0 * s.A(b, 4, c);
}
void Undamped(System& s, int b) { MakeUndamped(s, b); }
void ZeroFrequency(System& s, int b) { s.freqs[size_t(b)] = 0.0; }
void NegativeFrequency(System& s, int b) { s.freqs[size_t(b)] = -100.0; }
// NaN compares false with everything, so a plain "f <= 0" check would let it through.
void NanFrequency(System& s, int b) { s.freqs[size_t(b)] = std::nan(""); }
void NanInMatrix(System& s, int b) { s.A(b, 3, 3) = std::nan(""); }
// Only source 1 is spoiled and the matrix is sound, but the status belongs to the band, so source
// 0 is expected to be zeroed with it.
void InfInInput(System& s, int b) { s.P(b, 1, 0) = INFINITY; }

INSTANTIATE_TEST_SUITE_P(
    BadBands, MatrixSolverFailure,
    ::testing::Values(FailureCase{"zero_matrix_dense", Method::Dense, ZeroMatrix, Status::Singular},
                      FailureCase{"zero_matrix_sparse", Method::Sparse, ZeroMatrix, Status::Singular},
                      FailureCase{"zero_column_sparse", Method::Sparse, ZeroColumn, Status::Singular},
                      FailureCase{"duplicate_row_dense", Method::Dense, DuplicateRow, Status::Singular},
                      FailureCase{"duplicate_row_sparse", Method::Sparse, DuplicateRow, Status::Singular},
                      FailureCase{"undamped_dense", Method::Dense, Undamped, Status::Singular},
                      FailureCase{"undamped_sparse", Method::Sparse, Undamped, Status::Singular},
                      FailureCase{"zero_frequency", Method::Auto, ZeroFrequency, Status::InvalidFrequency},
                      FailureCase{"negative_frequency", Method::Auto, NegativeFrequency, Status::InvalidFrequency},
                      FailureCase{"nan_frequency", Method::Sparse, NanFrequency, Status::InvalidFrequency},
                      FailureCase{"nan_in_matrix", Method::Sparse, NanInMatrix, Status::NonFinite},
                      FailureCase{"inf_in_input", Method::Dense, InfInInput, Status::NonFinite}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(MatrixSolver, ZeroInputGivesZeroEnergies)
{
    System s = MakeSeaSystem(30, 2, 2, 9);
    std::fill(s.p.begin(), s.p.end(), 0.0);
    CMatrixSolver solver;
    // Filled with 5 so that the zeros have to come from the solve and not from the vector's
    // initial state.
    std::vector<double> x(s.p.size(), 5.0);
    ASSERT_TRUE(solver.Solve(s.n, s.bands, s.k, s.freqs.data(), s.a.data(), s.p.data(), x.data()));
    for (double v : x)
        EXPECT_EQ(v, 0.0);
}

TEST(MatrixSolver, RefusesMissingArguments)
{
    CMatrixSolver solver;
    double f = 100.0;
    double a = 1.0;
    double p = 1.0;
    double x = 0.0;
    // No unknowns, no sources or a null matrix is an error, while zero bands is a valid empty job
    // and returns true.
    EXPECT_FALSE(solver.Solve(0, 1, 1, &f, &a, &p, &x));
    EXPECT_FALSE(solver.Solve(1, 1, 0, &f, &a, &p, &x));
    EXPECT_FALSE(solver.Solve(1, 1, 1, &f, nullptr, &p, &x));
    EXPECT_TRUE(solver.Solve(1, 0, 1, &f, &a, &p, &x)); // nothing to do
}

TEST(MatrixSolver, ProgressCountsBandsThatWorkersFinishWhileOthersAreStillStarting)
{
    // Tiny bands and many workers: the first workers finish bands while the calling thread is
    // still starting the others, and each of those bands must still be reported once.
    System s = MakeSeaSystem(3, 48, 1, 5);
    // The outcome depends on thread timing, so one run proves little. A new solver each time makes
    // every repeat start its workers afresh.
    for (int repeat = 0; repeat < 40; ++repeat) {
        CMatrixSolver solver;
        solver.SetThreadCount(16);
        std::vector<int> seen;
        solver.SetProgressCallback([&](int done, int) {
            seen.push_back(done);
            return true;
        });
        std::vector<double> x(s.p.size());
        ASSERT_TRUE(solver.Solve(s.n, s.bands, s.k, s.freqs.data(), s.a.data(), s.p.data(), x.data()));
        ASSERT_EQ(int(seen.size()), s.bands) << "repeat " << repeat << ": progress stopped at "
                                             << (seen.empty() ? 0 : seen.back()) << " of " << s.bands;
        for (size_t i = 0; i < seen.size(); ++i)
            ASSERT_EQ(seen[i], int(i) + 1) << "repeat " << repeat;
    }
}

TEST(MatrixSolver, ProgressRunsOnCallingThreadAndCanCancel)
{
    System s = MakeSeaSystem(60, 8, 1, 21);
    for (int threads : {1, 3}) {
        CMatrixSolver solver;
        solver.SetThreadCount(threads);
        const std::thread::id caller = std::this_thread::get_id();
        std::vector<int> seen;
        solver.SetProgressCallback([&](int done, int total) {
            // The callbacks in these tests append to a plain vector without a lock, which is only
            // sound because they run on the thread that called Solve.
            EXPECT_EQ(std::this_thread::get_id(), caller);
            EXPECT_EQ(total, s.bands);
            seen.push_back(done);
            return true;
        });
        std::vector<double> x(s.p.size());
        ASSERT_TRUE(solver.Solve(s.n, s.bands, s.k, s.freqs.data(), s.a.data(), s.p.data(), x.data()));
        ASSERT_EQ(int(seen.size()), s.bands);
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_EQ(seen[i], int(i) + 1);
    }

    // Cancelling after the first band on one thread leaves the rest unsolved and zero.
    CMatrixSolver solver;
    solver.SetThreadCount(1);
    // Returning false asks the solver to stop. The band just reported keeps its result, which is
    // why band 0 is still expected to be Solved.
    solver.SetProgressCallback([](int, int) { return false; });
    std::vector<double> x(s.p.size(), 7.0);
    EXPECT_FALSE(solver.Solve(s.n, s.bands, s.k, s.freqs.data(), s.a.data(), s.p.data(), x.data()));
    EXPECT_TRUE(solver.WasCancelled());
    EXPECT_EQ(solver.GetBandStatus(0), Status::Solved);
    for (int b = 1; b < s.bands; ++b)
        EXPECT_EQ(solver.GetBandStatus(b), Status::NotRun);
    // With k = 1 the solved band 0 takes the first n values, so the zeros begin at index n.
    for (size_t i = size_t(s.n); i < x.size(); ++i)
        ASSERT_EQ(x[i], 0.0);
    EXPECT_NE(solver.GetErrorText().find("cancelled"), std::string::npos);
}

TEST(MatrixSolver, RaisedCancelFlagSolvesNothing)
{
    System s = MakeSeaSystem(20, 3, 1, 2);
    // The solver gets only a pointer to the flag, so the flag is declared before the solver and
    // outlives it.
    std::atomic<bool> cancel{true};
    CMatrixSolver solver;
    solver.SetThreadCount(2);
    solver.SetCancelFlag(&cancel);
    std::vector<double> x(s.p.size(), 1.0);
    EXPECT_FALSE(solver.Solve(s.n, s.bands, s.k, s.freqs.data(), s.a.data(), s.p.data(), x.data()));
    EXPECT_TRUE(solver.WasCancelled());
    // Bands that were not run because of a cancel do not count as failed.
    EXPECT_EQ(solver.GetFailedBandCount(), 0);
    for (double v : x)
        EXPECT_EQ(v, 0.0);
}

} // namespace
