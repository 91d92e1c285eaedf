// Matrix functions stored by coupling: entries that were never given a value cost nothing,
// archives of the older every-entry layout are read and converted, damaged coupling lists are
// refused, and the solver gives the same answers from the couplings as from dense blocks.
#include "element/CMatrixSolver.h"
#include "element/CZoMatFunc.h"
#include "element/CZoUnfixMatFunc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <mutex>
#include <memory>
#include <random>
#include <utility>

namespace {

// Names run from prefix0 upwards in index order, so Names(3, "C") gives C0, C1, C2. A name's
// number is therefore also its row or column in the tests below.
CZoSubsystemTable Names(int count, const char* prefix = "S")
{
    CZoSubsystemTable t;
    for (int i = 0; i < count; ++i)
        t.Add(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i));
    return t;
}

/// Writes itself as the older layout did: every entry of every point, rows x cols per point.
class COldLayoutMat : public CZoMatFunc {
public:
    using CZoMatFunc::CZoMatFunc;
    // The dense blocks are built first, because the base class's Serialize is what writes m_values
    // and m_stride; the schema number 1 after it then tells the reader that the entries have
    // already come that way.
    void Serialize(CArchive& ar) override
    {
        const int R = GetRowSubsystemCount();
        const int C = GetColSubsystemCount();
        m_stride = R * C;
        // One block of R * C values for each point, zeros included: 30 x 30 names at 4 points make
        // 3600 values.
        m_values.assign(size_t(GetDataCount()) * size_t(m_stride), 0.0);
        for (int p = 0; p < GetDataCount(); ++p)
            FillBand(p, m_values.data() + size_t(p) * size_t(m_stride));
        CZoFuncElement::Serialize(ar);
        ar.WriteSchema(1);
        m_rows.Serialize(ar);
        m_cols.Serialize(ar);
        // The dense copy serves the write alone. Dropping it leaves the object with its couplings
        // only, so a test can still compare its entries with what was read back.
        m_stride = 0;
        m_values.clear();
    }
};

/// Writes the present layout with its coupling list changed by `damage`.
class CDamagedMat : public CZoMatFunc {
public:
    using CZoMatFunc::CZoMatFunc;
    // Gets the row, column and value lists in that order. It must be set before the object is
    // stored, since calling an empty std::function throws.
    std::function<void(std::vector<int32_t>&, std::vector<int32_t>&, std::vector<double>&)> damage;
    void Serialize(CArchive& ar) override
    {
        // The order of these writes has to match what the reader of schema 2 expects; only the
        // contents of the three lists may differ from an undamaged archive.
        CZoFuncElement::Serialize(ar);
        ar.WriteSchema(2);
        m_rows.Serialize(ar);
        m_cols.Serialize(ar);
        // Copies are damaged, so the matrix itself stays as it was built.
        std::vector<int32_t> rows = m_pairRow;
        std::vector<int32_t> cols = m_pairCol;
        std::vector<double> values = m_pairValues;
        damage(rows, cols, values);
        ar.WriteInts(rows);
        ar.WriteInts(cols);
        ar.WriteDoubles(values);
    }
};

QByteArray StoreMatFunc(CMElement& e)
{
    QByteArray buffer;
    CArchive out(CArchive::store, &buffer);
    out.WriteObject(&e);
    return buffer;
}

// The buffer is taken by value because the archive needs a writable one. A damaged archive throws
// out of here, and bytes left unread fail the calling test without stopping it.
std::unique_ptr<CZoMatFunc> LoadMatFunc(QByteArray buffer)
{
    CArchive in(CArchive::load, &buffer);
    std::unique_ptr<CZoMatFunc> m(in.ReadObjectAs<CZoMatFunc>(CClassAllowList{RUNTIME_CLASS(CZoMatFunc)}));
    EXPECT_EQ(in.Remaining(), 0u);
    return m;
}

/// A ring of subsystems, each coupled to its two neighbours, with a diagonal that makes every
/// column sum positive (an SEA loss-factor matrix in shape).
void FillRing(CZoMatFunc& m, unsigned seed)
{
    // The seed alone decides the numbers, so a failing case can be repeated exactly.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.1, 1.0);
    const int n = m.GetRowSubsystemCount();
    for (int p = 0; p < m.GetDataCount(); ++p) {
        m.DataIndex(p) = 100.0 * (p + 1);
        // Column c gets the rows after and before it, wrapping at the ends: with n = 30, column 0
        // couples to rows 1 and 29. This needs n of at least 3, as with 2 both neighbours are the
        // same row and the second write replaces the first.
        for (int c = 0; c < n; ++c) {
            const double left = -1e-3 * u(rng);
            const double right = -1e-3 * u(rng);
            m.DataValue(p, (c + 1) % n, c) = left;
            m.DataValue(p, (c + n - 1) % n, c) = right;
            // Left and right are negative, so subtracting them makes the diagonal larger than both
            // together. The column then sums to 1e-2 * u, at least about 1e-3, which keeps the
            // matrix well away from singular.
            m.DataValue(p, c, c) = 1e-2 * u(rng) - left - right;
        }
    }
}

} // namespace

TEST(MatFuncCouplingTest, ReadsStoreNothingAndOnlyNonzeroWritesAddCouplings)
{
    CZoMatFunc m(QStringLiteral("M"), Names(4), Names(4), 3);
    // Reads through this const reference take the plain read access, while m.DataValue gives the
    // writable one even when only read.
    const CZoMatFunc& view = m;
    // A read through the writable access must not grow the storage.
    double sum = 0.0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            sum += m.DataValue(1, r, c);
    EXPECT_EQ(sum, 0.0);
    EXPECT_EQ(m.GetCouplingCount(), 0);

    struct Step {
        int point, row, col;
        double value;
        int couplings; // after the step
    } steps[] = {
        {0, 1, 2, 0.0, 0},   // a zero into an absent entry stores nothing
        {0, 1, 2, 2.5, 1},   // a value adds the coupling, for all points
        {2, 1, 2, -1.0, 1},  // another point of the same coupling
        {1, 3, 0, 4.0, 2},
        {1, 3, 0, 0.0, 2},   // a stored entry set back to 0 keeps its place
    };
    // The steps build on each other: each count includes the couplings that earlier steps added.
    for (const Step& s : steps) {
        m.DataValue(s.point, s.row, s.col) = s.value;
        EXPECT_EQ(view.DataValue(s.point, s.row, s.col), s.value);
        EXPECT_EQ(m.GetCouplingCount(), s.couplings);
    }
    // Point 1 of this coupling was never written. It got its place when point 0 added the
    // coupling, and must read as 0.
    EXPECT_EQ(view.DataValue(1, 1, 2), 0.0);
    // Compound assignment has to read the stored value before writing: 2.5 + 0.5 gives 3 and -1 *
    // 4 gives -4, both exact in binary, so plain equality holds.
    m.DataValue(0, 1, 2) += 0.5;
    m.DataValue(2, 1, 2) *= 4.0;
    EXPECT_EQ(view.DataValue(0, 1, 2), 3.0);
    EXPECT_EQ(view.DataValue(2, 1, 2), -4.0);

    // The dense block of a point, for callers that need one.
    const std::vector<double> block = m.GetBandData(0);
    ASSERT_EQ(block.size(), 16u);
    // The block runs row by row, so row 1, column 2 of four columns sits at 1 * 4 + 2 = 6. The
    // other coupling, row 3, column 0, is 0 at this point and shows up as an ordinary zero at 12.
    for (int e = 0; e < 16; ++e)
        EXPECT_EQ(block[size_t(e)], e == 1 * 4 + 2 ? 3.0 : 0.0) << e;

    // Stored entries that are 0 everywhere are not written.
    const std::unique_ptr<CZoMatFunc> copy = LoadMatFunc(StoreMatFunc(m));
    // The matrix in memory has two couplings, but the one at row 3, column 0 was set back to 0 and
    // is 0 at the other points too, so only one is written.
    EXPECT_EQ(copy->GetCouplingCount(), 1);
    // Equality goes by the entries and not by the storage: the two sides hold one and two
    // couplings here.
    EXPECT_TRUE(*copy == m);
}

TEST(MatFuncCouplingTest, OlderEveryEntryLayoutIsReadAsCouplings)
{
    COldLayoutMat old(QStringLiteral("Eta"), Names(30), Names(30), 4, nullptr, 2);
    FillRing(old, 11u);
    const QByteArray oldBytes = StoreMatFunc(old);
    const std::unique_ptr<CZoMatFunc> read = LoadMatFunc(oldBytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetName(), QStringLiteral("Eta"));
    EXPECT_EQ(read->GetID(), 2);
    // No dense values may stay behind after the conversion, or the matrix would be stored twice
    // over.
    EXPECT_EQ(read->GetValuesPerPoint(), 0);
    // Each of the 30 columns holds its diagonal and two neighbours, 30 * 3 = 90.
    EXPECT_EQ(read->GetCouplingCount(), 90); // the zeros of the dense blocks are no couplings
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(read->DataIndex(p), old.DataIndex(p));
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 30; ++c)
                ASSERT_EQ(read->DataValue(p, r, c), std::as_const(old).DataValue(p, r, c)) << p << r << c;
    }
    // Written again, it takes the couplings' room only.
    const QByteArray newBytes = StoreMatFunc(*read);
    // At eight bytes a double, the old values take 3600 * 8 = 28800 bytes. The new ones take 90 *
    // 4 * 8 = 2880, plus 720 for the four-byte row and column numbers. The names and frequencies
    // are in both archives, so the test asks for a factor of 5 and not the full 8.
    EXPECT_LT(newBytes.size() * 5, oldBytes.size());
    EXPECT_TRUE(*LoadMatFunc(newBytes) == *read);

    // The net-power kind keeps its own fields after the matrix's.
    CZoUnfixMatFunc unfix(QStringLiteral("U"), Names(2), Names(3, "C"), 1);
    unfix.DataValue(0, 1, 2) = 7.0;
    QByteArray buffer = StoreMatFunc(unfix);
    CArchive in(CArchive::load, &buffer);
    // The allow list names the base class; the derived class read here is admitted through it.
    std::unique_ptr<CZoUnfixMatFunc> u(in.ReadObjectAs<CZoUnfixMatFunc>(CClassAllowList{RUNTIME_CLASS(CZoMatFunc)}));
    ASSERT_TRUE(u);
    EXPECT_EQ(std::as_const(*u).DataValue(0, 1, 2), 7.0);
    // Rows S0 and S1 exist, so the new name goes to index 2. The value checked next must still be
    // found under its old row and column.
    EXPECT_EQ(u->AddRow(QStringLiteral("S9")), 2);
    EXPECT_EQ(std::as_const(*u).DataValue(0, 1, 2), 7.0);
}

TEST(MatFuncCouplingTest, DamagedCouplingListsAreRefused)
{
    using Lists = std::function<void(std::vector<int32_t>&, std::vector<int32_t>&, std::vector<double>&)>;
    const struct {
        const char* label;
        Lists damage;
    } cases[] = {
        {"row outside the table", [](auto& r, auto&, auto&) { r[0] = 3; }},
        {"negative column", [](auto&, auto& c, auto&) { c[1] = -1; }},
        {"one column too few", [](auto&, auto& c, auto&) { c.pop_back(); }},
        {"values of one point missing", [](auto&, auto&, auto& v) { v.pop_back(); }},
        {"a coupling twice", [](auto& r, auto& c, auto&) { r[1] = r[0]; c[1] = c[0]; }},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh 3 x 3 matrix with two couplings, the fewest that allow one
        // to be made a repeat of the other. Valid rows and columns are 0 to 2, so a row of 3 is
        // just outside.
        CDamagedMat m(QStringLiteral("M"), Names(3), Names(3), 2);
        m.DataValue(0, 0, 1) = 1.0;
        m.DataValue(1, 2, 0) = 2.0;
        m.damage = c.damage;
        QByteArray buffer = StoreMatFunc(m);
        CArchive in(CArchive::load, &buffer);
        // The allow list admits the matrix class through its base CMElement, so the exception has
        // to come from the damaged lists. Should the read succeed after all, delete frees the
        // object.
        EXPECT_THROW(delete in.ReadObject(CClassAllowList{RUNTIME_CLASS(CMElement)}), CArchiveException) << c.label;
    }
}

TEST(MatFuncCouplingTest, SolverGivesTheSameAnswersFromCouplingsAsFromDenseBlocks)
{
    // Small (dense factorisation) and large enough for the sparse one.
    for (const int n : {6, 120}) {
        CZoMatFunc m(QStringLiteral("M"), Names(n), Names(n), 3);
        FillRing(m, unsigned(n));
        const int bands = m.GetDataCount();
        std::vector<double> freqs(static_cast<size_t>(bands));
        std::vector<double> dense(size_t(bands) * size_t(n) * size_t(n));
        for (int b = 0; b < bands; ++b) {
            freqs[size_t(b)] = m.DataIndex(b);
            // The block of band b starts at b * n * n, the layout that Solve is given below.
            m.FillBand(b, dense.data() + size_t(b) * size_t(n) * size_t(n));
        }
        const int k = 2;
        // Right-hand sides are ordered by band, then by source, then by row: entry (b * k + s) * n
        // + row. With n = 6, the second source of band 1 has its 0.5 at (1 * 2 + 1) * 6 + 3 = 21.
        std::vector<double> rhs(size_t(bands) * size_t(k) * size_t(n), 0.0);
        for (int b = 0; b < bands; ++b) {
            rhs[(size_t(b) * k + 0) * size_t(n) + 0] = 1.0;
            rhs[(size_t(b) * k + 1) * size_t(n) + size_t(n / 2)] = 0.5;
        }
        // Both sizes go through every method, so the sparse path also runs on the small matrix and
        // the dense one on the large.
        for (const auto method : {CMatrixSolver::Method::Auto, CMatrixSolver::Method::Dense, CMatrixSolver::Method::Sparse}) {
            std::vector<double> fromDense(rhs.size());
            std::vector<double> fromCouplings(rhs.size());
            CMatrixSolver a;
            a.SetMethod(method);
            // This solver is held to one thread while the other keeps its default, so the answers
            // may not depend on the thread count either.
            a.SetThreadCount(1);
            ASSERT_TRUE(a.Solve(n, bands, k, freqs.data(), dense.data(), rhs.data(), fromDense.data()));
            CMatrixSolver b;
            b.SetMethod(method);
            ASSERT_TRUE(b.SolveCouplings(n, bands, k, freqs.data(), m.GetCouplingCount(), m.GetCouplingRows(),
                                         m.GetCouplingCols(), m.GetCouplingValues(0), m.GetDataCount(), rhs.data(),
                                         fromCouplings.data()))
                << b.GetErrorText();
            // Under Auto both inputs must lead to the same choice of factorisation; otherwise the
            // comparison below would set two different algorithms against each other.
            for (int band = 0; band < bands; ++band)
                EXPECT_EQ(a.UsedDense(band), b.UsedDense(band));
            // The tolerance is relative to each answer, so small answers are held as tightly as
            // large ones, and an answer of exactly 0 must be met exactly.
            for (size_t i = 0; i < rhs.size(); ++i)
                ASSERT_NEAR(fromCouplings[i], fromDense[i], 1e-12 * std::fabs(fromDense[i])) << n << " " << i;
        }
    }

    // A coupling outside the matrix is refused, not read.
    const int32_t rows[] = {0, 5};
    const int32_t cols[] = {0, 1};
    const double values[] = {1.0, 1.0};
    const double freq = 100.0;
    const double p[] = {1.0, 0.0};
    double x[2];
    CMatrixSolver s;
    // Row 5 lies outside a 2 x 2 matrix. Only the return value is checked; x is never set or read
    // here.
    EXPECT_FALSE(s.SolveCouplings(2, 1, 1, &freq, 2, rows, cols, values, 1, p, x));
}

TEST(MatFuncCouplingTest, UnitSourcesReachTheSinkAsTheBlockSolveGivesThem)
{
    for (const int n : {6, 120}) {
        CZoMatFunc m(QStringLiteral("M"), Names(n), Names(n), 5);
        FillRing(m, unsigned(n) + 3u);
        const int bands = m.GetDataCount();
        std::vector<double> freqs(static_cast<size_t>(bands));
        for (int b = 0; b < bands; ++b)
            freqs[size_t(b)] = m.DataIndex(b);
        // The first, a middle and the last row, so that both ends of the index range are covered.
        const int k = 3;
        const int32_t sources[k] = {0, int32_t(n / 2), int32_t(n - 1)};
        std::vector<double> rhs(size_t(bands) * size_t(k) * size_t(n), 0.0);
        // Spells out as full vectors what the unit solve is told by row numbers alone: a single 1
        // in the row of each source, zeros elsewhere.
        for (int b = 0; b < bands; ++b)
            for (int s = 0; s < k; ++s)
                rhs[(size_t(b) * k + size_t(s)) * size_t(n) + size_t(sources[s])] = 1.0;
        std::vector<double> block(rhs.size());
        CMatrixSolver reference;
        ASSERT_TRUE(reference.SolveCouplings(n, bands, k, freqs.data(), m.GetCouplingCount(), m.GetCouplingRows(),
                                             m.GetCouplingCols(), m.GetCouplingValues(0), m.GetDataCount(),
                                             rhs.data(), block.data()));
        // One solver object run twice: the second run reuses the workers' factorisations.
        CMatrixSolver solver;
        // Going from 1 to 4 changes the number of workers between runs, and the repeated 4 keeps
        // it, so reuse is tried both ways.
        for (const int threads : {1, 4, 4}) {
            solver.SetThreadCount(threads);
            // Filled with -1 and not 0, so that a band whose answers never arrive stands out in
            // the comparison.
            std::vector<double> sunk(rhs.size(), -1.0);
            std::vector<int> calls(size_t(bands), 0);
            std::mutex mutex;
            ASSERT_TRUE(solver.SolveCouplingsUnit(n, bands, k, sources, freqs.data(), m.GetCouplingCount(),
                                                  m.GetCouplingRows(), m.GetCouplingCols(), m.GetCouplingValues(0),
                                                  m.GetDataCount(), [&](int band, const double* x) {
                                                      // The sink can be called from several workers at
                                                      // once and in any band order, so the lock guards the
                                                      // shared vectors and the band number decides where
                                                      // the answers go.
                                                      std::lock_guard<std::mutex> lock(mutex);
                                                      ++calls[size_t(band)];
                                                      std::copy(x, x + size_t(k) * size_t(n),
                                                                sunk.begin() + std::ptrdiff_t(size_t(band) * k * n));
                                                  }))
                << solver.GetErrorText();
            // Every band must be sunk exactly once: a 0 is a lost band, a 2 a repeated one.
            EXPECT_EQ(calls, std::vector<int>(size_t(bands), 1)) << n << " " << threads;
            // Much tighter than the comparison with dense blocks above, as both sides start from
            // the same couplings here.
            for (size_t i = 0; i < rhs.size(); ++i)
                ASSERT_NEAR(sunk[i], block[i], 1e-14 * std::fabs(block[i])) << n << " " << threads << " " << i;
        }
    }
}

TEST(MatFuncCouplingTest, UnitSolveSinksNoFailedBandAndRefusesSourcesOutside)
{
    const int n = 120;
    CZoMatFunc m(QStringLiteral("M"), Names(n), Names(n), 3);
    // Column 7 is stored in rows 6, 7 and 8. Setting these to 0 for band 1 keeps their places, and
    // zeros written to the absent rows store nothing, so the bands still share one pattern and
    // band 1 alone has no usable values in that column.
    FillRing(m, 11u);
    // Band 1 loses every entry of column 7: singular there.
    for (int r = 0; r < n; ++r)
        m.DataValue(1, r, 7) = 0.0;
    std::vector<double> freqs{100.0, 125.0, 160.0};
    const int32_t sources[] = {3};
    std::vector<int> sunk;
    std::mutex mutex; // bands are sunk from the solver's workers
    CMatrixSolver solver;
    solver.SetThreadCount(2);
    // One failed band makes the whole call return false, yet the other bands are still solved and
    // sunk.
    EXPECT_FALSE(solver.SolveCouplingsUnit(n, 3, 1, sources, freqs.data(), m.GetCouplingCount(), m.GetCouplingRows(),
                                           m.GetCouplingCols(), m.GetCouplingValues(0), m.GetDataCount(),
                                           [&](int band, const double*) {
                                               std::lock_guard<std::mutex> lock(mutex);
                                               sunk.push_back(band);
                                           }));
    // The workers finish in no fixed order. Sorting makes the comparison independent of it and
    // still shows a band sunk twice.
    std::sort(sunk.begin(), sunk.end());
    EXPECT_EQ(sunk, (std::vector<int>{0, 2}));
    EXPECT_EQ(solver.GetBandStatus(1), CMatrixSolver::BandStatus::Singular);

    // Valid rows are 0 to n - 1, so n is the first one outside.
    const int32_t outside[] = {n};
    // Bands 0 and 2 are still listed from the first call and would hide whether this one sinks
    // anything.
    sunk.clear();
    EXPECT_FALSE(solver.SolveCouplingsUnit(n, 3, 1, outside, freqs.data(), m.GetCouplingCount(), m.GetCouplingRows(),
                                           m.GetCouplingCols(), m.GetCouplingValues(0), m.GetDataCount(),
                                           [&](int band, const double*) {
                                               std::lock_guard<std::mutex> lock(mutex);
                                               sunk.push_back(band);
                                           }));
    // The bad source is refused before any band is sunk, so the caller gets no partial answers.
    EXPECT_TRUE(sunk.empty());
}
