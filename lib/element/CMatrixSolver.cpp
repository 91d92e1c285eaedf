#include "element/CMatrixSolver.h"

#include "element/CWorkerPool.h"

#include <Eigen/Dense>
#include <Eigen/OrderingMethods>
#include <Eigen/SparseCore>
#include <Eigen/SparseLU>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <new>
#include <sstream>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace {

using DenseMap = Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>;
using ConstColsMap = Eigen::Map<const Eigen::MatrixXd>;
using ColsMap = Eigen::Map<Eigen::MatrixXd>;
using SparseMat = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;
using Permutation = Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int>;

// A solution whose residual exceeds this share of |A||x| + |p| is not trusted.
constexpr double kBackwardTolerance = 1e-8;

// The cores this process may run on: hardware_concurrency ignores CPU affinity, and on a
// runner pinned to two of many cores more threads than that only contend.
int AvailableCores()
{
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
#endif
    const unsigned h = std::thread::hardware_concurrency();
    return h > 0 ? int(h) : 1;
}

// True when every entry (r, c) of the compressed columns has its mirror (c, r). Rows are
// ascending within each column.
bool StructurallySymmetric(int n, const int* outer, const int* inner)
{
    for (int c = 0; c < n; ++c) {
        for (int at = outer[c]; at < outer[c + 1]; ++at) {
            const int r = inner[at];
            if (!std::binary_search(inner + outer[r], inner + outer[r + 1], c))
                return false;
        }
    }
    return true;
}

// The fill-reducing column ordering of a pattern. SEA couplings go both ways, so the pattern is
// nearly always symmetric; there minimum degree on A + A^T keeps the fill near that of a
// symmetric factorisation (the column-dominant loss matrices pivot on their diagonal), where
// COLAMD orders A^T A, whose wider pattern makes the fill grow far faster with the model's size.
void OrderPattern(const SparseMat& pattern, Permutation& perm)
{
    if (StructurallySymmetric(int(pattern.cols()), pattern.outerIndexPtr(), pattern.innerIndexPtr())) {
        // Eigen's minimum degree lists the old column of each new position; SparseLU wants the
        // new position of each old column, as COLAMDOrdering gives it.
        Permutation newToOld;
        Eigen::AMDOrdering<int>()(pattern, newToOld);
        perm = newToOld.inverse();
    } else {
        Eigen::COLAMDOrdering<int>()(pattern, perm);
    }
}

// The ordering SparseLU's analysis uses on this thread: the one computed once for the solve's
// coupling pattern when there is one (every band shares it), else one made for the matrix.
thread_local const Permutation* t_sharedOrder = nullptr;

struct PatternOrdering {
    template <typename MatrixType>
    void operator()(const MatrixType& mat, Permutation& perm)
    {
        if (t_sharedOrder && t_sharedOrder->size() == mat.cols())
            perm = *t_sharedOrder;
        else
            OrderPattern(mat, perm);
    }
};

// Eigen's sparse LU with its factor storage in sight. Each factorisation starts its arrays from an
// estimate and grows them by half again, copying, until the factors fit: on a large model a worker
// would briefly hold two and a half times its factors in every band. Once a band has shown what
// the factors take, the next factorisations start at that size (the factors themselves are the
// same, only their storage is not grown in steps), and the solver knows how many workers fit.
class MeasuredSparseLU : public Eigen::SparseLU<SparseMat, PatternOrdering> {
public:
    /// Bytes of the factor arrays kept after the last factorisation.
    size_t FactorBytes() const
    {
        return size_t(m_glu.lusup.size() + m_glu.ucol.size()) * sizeof(double)
            + size_t(m_glu.lsub.size() + m_glu.usub.size()) * sizeof(int);
    }
    /// Makes the next factorisation of a matrix with `nnz` entries start with arrays as large as
    /// the last one ended with.
    void PresizeFromLast(int n, long long nnz)
    {
        if (n <= 0 || nnz < 0)
            return;
        const long long perColumn = (nnz + 1) / n; // Eigen's estimate: fill * perColumn * n
        const long long quarter = (nnz + 1) / 4;   // and fill * quarter for the row indices
        long long fill = m_perfv.fillfactor;
        for (const long long need : {(long long)m_glu.lusup.size(), (long long)m_glu.ucol.size(),
                                     (long long)m_glu.usub.size()})
            if (perColumn > 0 && need > 0)
                fill = std::max(fill, (need + perColumn * n - 1) / (perColumn * n));
        if (quarter > 0)
            fill = std::max(fill, ((long long)m_glu.lsub.size() + quarter - 1) / quarter);
        m_perfv.fillfactor = Eigen::Index(std::min<long long>(fill, n));
    }
};

} // namespace

// Where a band's matrix comes from: a row-major block per band, or the nonzero entries shared by
// all bands with `order` listing them column by column, rows ascending (the order in which the
// compressed columns are filled, so both forms give the same factorisation).
struct CMatrixSolver::BandInput {
    const double* dense = nullptr;
    const int32_t* rows = nullptr;
    const int32_t* cols = nullptr;
    const double* values = nullptr;
    size_t stride = 0;
    std::vector<int> order;
    const int32_t* unitRows = nullptr; ///< unit right-hand sides shared by all bands, when set
    const Permutation* sharedOrder = nullptr; ///< the column ordering of the coupling pattern
    long long orderGeneration = 0;            ///< tells one shared ordering from a later one
};

// The column ordering of the last coupling pattern solved, kept for later solves on it.
struct CMatrixSolver::PatternOrder {
    std::vector<int> outer;
    std::vector<int> inner;
    Permutation perm;
    long long generation = 0;
};

// Everything one worker reuses from band to band, so that a band allocates nothing of its
// own once the first band of the same size has run (the factorisations keep their storage).
struct CMatrixSolver::Workspace {
    std::vector<double> colMax;
    std::vector<int> colCount;
    std::vector<int> fill;
    std::vector<double> rowSum;
    std::vector<double> block;
    Eigen::VectorXd colScale;
    Eigen::PartialPivLU<Eigen::MatrixXd> denseLu;
    SparseMat sparse;
    MeasuredSparseLU sparseLu;
    std::vector<int> patternOuter;
    std::vector<int> patternInner;
    bool havePattern = false;
    Eigen::MatrixXd y;           ///< a band's solution; with a sink also its answer, scaled in place
    Eigen::VectorXd residual;    ///< one source's residual at a time
    std::vector<double> unitRhs; ///< the unit right-hand sides of a one-watt solve, made once

    /// What this worker holds between bands, in bytes.
    size_t Bytes() const
    {
        return sparseLu.FactorBytes()
            + size_t(sparse.nonZeros()) * (sizeof(double) + sizeof(int))
            + (size_t(y.size()) + size_t(residual.size()) + unitRhs.size() + block.size()) * sizeof(double)
            + (patternInner.size() + patternOuter.size()) * sizeof(int);
    }

    BandStatus SolveBand(int n, int k, double freq, const BandInput& input, int band, const double* p, double* x,
                         bool forceDense, bool forceSparse, int maxDenseSize, double denseFraction, bool* usedDense);
    bool FactorSparse(int n, const double* a, long long nnz);
    bool FactorSparse(int n, const BandInput& input, int band, long long nnz);
    bool FactorPattern(int n, long long nnz, const Permutation* sharedOrder, long long orderGeneration);
    long long analysedGeneration = -1; ///< the shared ordering the last analysis used (0: none)
};

bool CMatrixSolver::Workspace::FactorSparse(int n, const BandInput& input, int band, long long nnz)
{
    sparse.resize(n, n);
    sparse.resizeNonZeros(Eigen::Index(nnz));
    int* outer = sparse.outerIndexPtr();
    int* inner = sparse.innerIndexPtr();
    double* values = sparse.valuePtr();
    outer[0] = 0;
    for (int c = 0; c < n; ++c)
        outer[c + 1] = outer[c] + colCount[size_t(c)];
    int at = 0;
    for (const int e : input.order) {
        const double v = input.values[size_t(e) * input.stride + size_t(band)];
        if (v != 0.0) {
            inner[at] = input.rows[e];
            values[at] = v * colScale[input.cols[e]];
            ++at;
        }
    }
    return FactorPattern(n, nnz, input.sharedOrder, input.orderGeneration);
}

bool CMatrixSolver::Workspace::FactorSparse(int n, const double* a, long long nnz)
{
    // Build the compressed columns of A * diag(colScale) straight from the row-major block.
    sparse.resize(n, n);
    sparse.resizeNonZeros(Eigen::Index(nnz));
    int* outer = sparse.outerIndexPtr();
    int* inner = sparse.innerIndexPtr();
    double* values = sparse.valuePtr();
    outer[0] = 0;
    for (int c = 0; c < n; ++c)
        outer[c + 1] = outer[c] + colCount[size_t(c)];
    std::copy(outer, outer + n, fill.begin());
    for (int r = 0; r < n; ++r) {
        const double* row = a + size_t(r) * size_t(n);
        for (int c = 0; c < n; ++c) {
            if (row[c] != 0.0) {
                const int at = fill[size_t(c)]++;
                inner[at] = r;
                values[at] = row[c] * colScale[c];
            }
        }
    }
    return FactorPattern(n, nnz, nullptr, 0);
}

bool CMatrixSolver::Workspace::FactorPattern(int n, long long nnz, const Permutation* sharedOrder,
                                             long long orderGeneration)
{
    const int* outer = sparse.outerIndexPtr();
    const int* inner = sparse.innerIndexPtr();

    // Bands of one data set nearly always share the coupling pattern: order it only once.
    const bool samePattern = havePattern && analysedGeneration == orderGeneration
        && patternOuter.size() == size_t(n) + 1
        && std::equal(outer, outer + n + 1, patternOuter.begin())
        && patternInner.size() == size_t(nnz) && std::equal(inner, inner + nnz, patternInner.begin());
    if (!samePattern) {
        t_sharedOrder = sharedOrder;
        sparseLu.analyzePattern(sparse);
        t_sharedOrder = nullptr;
        analysedGeneration = orderGeneration;
        patternOuter.assign(outer, outer + n + 1);
        patternInner.assign(inner, inner + nnz);
        havePattern = true;
    }
    sparseLu.factorize(sparse);
    if (sparseLu.info() != Eigen::Success)
        return false;

    // The diagonal of U lives in the supernodes of L. A pivot that is only rounding noise
    // next to the largest one means a singular matrix that elimination did not hit exactly.
    const auto& lstore = sparseLu.matrixL().m_mapL;
    double minPivot = std::numeric_limits<double>::infinity();
    double maxPivot = 0.0;
    for (int j = 0; j < n; ++j) {
        for (typename std::decay_t<decltype(lstore)>::InnerIterator it(lstore, j); it; ++it) {
            if (it.index() == j) {
                const double v = std::fabs(it.value());
                minPivot = std::min(minPivot, v);
                maxPivot = std::max(maxPivot, v);
                break;
            }
        }
    }
    const double tolerance = double(n) * std::numeric_limits<double>::epsilon();
    return std::isfinite(minPivot) && maxPivot > 0.0 && minPivot > tolerance * maxPivot;
}

CMatrixSolver::BandStatus CMatrixSolver::Workspace::SolveBand(int n, int k, double freq, const BandInput& input,
                                                              int band, const double* p, double* x,
                                                              bool forceDense, bool forceSparse, int maxDenseSize,
                                                              double denseFraction, bool* usedDense)
{
    const size_t nn = size_t(n);
    const size_t nk = nn * size_t(k);
    // Without a block of its own the answer is made in y, which the sink reads.
    const bool inPlace = x == nullptr;
    if (!inPlace)
        ColsMap(x, n, k).setZero();

    if (!(freq > 0.0) || !std::isfinite(freq))
        return BandStatus::InvalidFrequency;
    const double omega = kTwoPi * freq;

    if (!input.unitRows) {
        for (size_t i = 0; i < nk; ++i) {
            if (!std::isfinite(p[i]))
                return BandStatus::NonFinite;
        }
    }

    // One pass over the block: column maxima for the scaling, column counts for the sparse
    // form, the infinity norm for the residual test, and the finite check.
    colMax.assign(nn, 0.0);
    colCount.assign(nn, 0);
    fill.resize(nn);
    long long nnz = 0;
    double normA = 0.0;
    const double* a = input.dense ? input.dense + size_t(band) * nn * nn : nullptr;
    if (a) {
        for (int r = 0; r < n; ++r) {
            const double* row = a + size_t(r) * nn;
            double rowSum = 0.0;
            for (int c = 0; c < n; ++c) {
                const double v = row[c];
                if (v != 0.0) {
                    if (!std::isfinite(v))
                        return BandStatus::NonFinite;
                    const double m = std::fabs(v);
                    rowSum += m;
                    colMax[size_t(c)] = std::max(colMax[size_t(c)], m);
                    ++colCount[size_t(c)];
                    ++nnz;
                }
            }
            normA = std::max(normA, rowSum);
        }
    } else {
        // Column by column, rows ascending: each row's sum adds its entries in the same order
        // as the pass over a dense row does.
        rowSum.assign(nn, 0.0);
        for (const int e : input.order) {
            const double v = input.values[size_t(e) * input.stride + size_t(band)];
            if (v != 0.0) {
                if (!std::isfinite(v))
                    return BandStatus::NonFinite;
                const double m = std::fabs(v);
                const size_t c = size_t(input.cols[e]);
                rowSum[size_t(input.rows[e])] += m;
                colMax[c] = std::max(colMax[c], m);
                ++colCount[c];
                ++nnz;
            }
        }
        for (const double s : rowSum)
            normA = std::max(normA, s);
    }

    // Columns scaled to a largest entry of 1: modal densities of plates and cavities differ by
    // orders of magnitude, and the singularity tests below need comparable pivots.
    colScale.resize(n);
    for (int c = 0; c < n; ++c) {
        const double s = 1.0 / colMax[size_t(c)];
        if (colMax[size_t(c)] == 0.0 || !std::isfinite(s))
            return BandStatus::Singular;
        colScale[c] = s;
    }

    const bool dense = forceDense
        || (!forceSparse && (n <= maxDenseSize || double(nnz) >= denseFraction * double(nn) * double(nn)));
    *usedDense = dense;
    if (dense && !a) {
        // Small or nearly full: the dense block of this band, for this band only.
        block.assign(nn * nn, 0.0);
        for (const int e : input.order)
            block[size_t(input.rows[e]) * nn + size_t(input.cols[e])] =
                input.values[size_t(e) * input.stride + size_t(band)];
        a = block.data();
    }

    const ConstColsMap rhs(p, n, k);
    y.resize(n, k);
    if (dense) {
        const DenseMap matrix(a, n, n);
        denseLu.compute(matrix * colScale.asDiagonal());
        const double rcond = denseLu.rcond();
        if (!(rcond > double(n) * std::numeric_limits<double>::epsilon()))
            return BandStatus::Singular;
        y.noalias() = denseLu.solve(rhs);
    } else {
        if (!(input.dense ? FactorSparse(n, a, nnz) : FactorSparse(n, input, band, nnz)))
            return BandStatus::Singular;
        y = sparseLu.solve(rhs);
        sparseLu.PresizeFromLast(n, nnz);
    }

    // z = D y solves A z = p; the band's answer is z / omega. The residual of the sparse form is
    // taken from y before y may turn into the answer, one source at a time.
    ColsMap out(inPlace ? y.data() : x, n, k);
    auto fail = [&](BandStatus status) {
        if (!inPlace)
            out.setZero();
        return status;
    };
    if (!(colScale.asDiagonal() * y).allFinite())
        return fail(BandStatus::Singular);
    if (!dense) {
        for (int s = 0; s < k; ++s) {
            residual.noalias() = sparse * y.col(s);
            residual -= rhs.col(s);
            const double bound = kBackwardTolerance
                * (normA * colScale.cwiseProduct(y.col(s)).lpNorm<Eigen::Infinity>() + rhs.col(s).lpNorm<Eigen::Infinity>());
            if (!(residual.lpNorm<Eigen::Infinity>() <= bound))
                return fail(BandStatus::Inaccurate);
        }
    }
    out.noalias() = colScale.asDiagonal() * y;
    if (dense) {
        for (int s = 0; s < k; ++s) {
            residual.noalias() = DenseMap(a, n, n) * out.col(s);
            residual -= rhs.col(s);
            const double bound = kBackwardTolerance
                * (normA * out.col(s).lpNorm<Eigen::Infinity>() + rhs.col(s).lpNorm<Eigen::Infinity>());
            if (!(residual.lpNorm<Eigen::Infinity>() <= bound))
                return fail(BandStatus::Inaccurate);
        }
    }
    out /= omega;
    return BandStatus::Solved;
}

CMatrixSolver::CMatrixSolver() = default;
CMatrixSolver::~CMatrixSolver() = default;

bool CMatrixSolver::Solve(int n, int bands, int rhsCount, const double* freqs, const double* matrices,
                          const double* rhs, double* solution)
{
    BandInput input;
    input.dense = matrices;
    if (bands > 0 && !matrices) {
        m_status.assign(size_t(bands), BandStatus::NotRun);
        m_dense.assign(size_t(bands), 0);
        m_cancelled = false;
        return false;
    }
    return Run(n, bands, rhsCount, freqs, input, rhs, solution, nullptr);
}

bool CMatrixSolver::PrepareCouplings(int n, int bands, int couplingCount, const int32_t* rows, const int32_t* cols,
                                     const double* values, int valueStride, BandInput& input)
{
    input.rows = rows;
    input.cols = cols;
    input.values = values;
    input.stride = size_t(std::max(valueStride, 0));
    const bool valid = couplingCount >= 0 && (couplingCount == 0 || (rows && cols && values)) && valueStride >= bands;
    bool inside = valid;
    for (int e = 0; inside && e < couplingCount; ++e)
        inside = rows[e] >= 0 && rows[e] < n && cols[e] >= 0 && cols[e] < n;
    if (!inside) {
        m_status.assign(size_t(std::max(bands, 0)), BandStatus::NotRun);
        m_dense.assign(size_t(std::max(bands, 0)), 0);
        m_cancelled = false;
        return false;
    }
    input.order.resize(size_t(couplingCount));
    for (int e = 0; e < couplingCount; ++e)
        input.order[size_t(e)] = e;
    std::sort(input.order.begin(), input.order.end(), [&](int x, int y) {
        return cols[x] != cols[y] ? cols[x] < cols[y] : rows[x] < rows[y];
    });

    // Every band's pattern lies inside that of the couplings, so one ordering of it serves them
    // all, and a later solve on the same couplings reuses it.
    std::vector<int> outer(size_t(n) + 1, 0);
    std::vector<int> inner(static_cast<size_t>(couplingCount));
    for (int e = 0; e < couplingCount; ++e)
        ++outer[size_t(cols[e]) + 1];
    for (int c = 0; c < n; ++c)
        outer[size_t(c) + 1] += outer[size_t(c)];
    for (int e = 0; e < couplingCount; ++e)
        inner[size_t(e)] = rows[input.order[size_t(e)]];
    if (!m_order)
        m_order = std::make_unique<PatternOrder>();
    PatternOrder& cached = *m_order;
    if (cached.generation == 0 || outer != cached.outer || inner != cached.inner) {
        const std::vector<double> ones(size_t(couplingCount), 1.0);
        const SparseMat pattern = Eigen::Map<const SparseMat>(n, n, couplingCount, outer.data(), inner.data(), ones.data());
        OrderPattern(pattern, cached.perm);
        cached.outer = std::move(outer);
        cached.inner = std::move(inner);
        ++cached.generation;
    }
    input.sharedOrder = &cached.perm;
    input.orderGeneration = cached.generation;
    return true;
}

bool CMatrixSolver::SolveCouplings(int n, int bands, int rhsCount, const double* freqs, int couplingCount,
                                   const int32_t* rows, const int32_t* cols, const double* values, int valueStride,
                                   const double* rhs, double* solution)
{
    BandInput input;
    if (!PrepareCouplings(n, bands, couplingCount, rows, cols, values, valueStride, input))
        return false;
    return Run(n, bands, rhsCount, freqs, input, rhs, solution, nullptr);
}

bool CMatrixSolver::SolveCouplingsUnit(int n, int bands, int rhsCount, const int32_t* sourceRows, const double* freqs,
                                       int couplingCount, const int32_t* rows, const int32_t* cols,
                                       const double* values, int valueStride, const BandSink& sink)
{
    BandInput input;
    bool sourcesInside = sourceRows != nullptr && bool(sink);
    for (int s = 0; sourcesInside && s < rhsCount; ++s)
        sourcesInside = sourceRows[s] >= 0 && sourceRows[s] < n;
    if (!sourcesInside) {
        m_status.assign(size_t(std::max(bands, 0)), BandStatus::NotRun);
        m_dense.assign(size_t(std::max(bands, 0)), 0);
        m_cancelled = false;
        return false;
    }
    if (!PrepareCouplings(n, bands, couplingCount, rows, cols, values, valueStride, input))
        return false;
    input.unitRows = sourceRows;
    return Run(n, bands, rhsCount, freqs, input, nullptr, nullptr, &sink);
}

bool CMatrixSolver::Run(int n, int bands, int rhsCount, const double* freqs, const BandInput& input,
                        const double* rhs, double* solution, const BandSink* sink)
{
    m_cancelled = false;
    m_status.assign(size_t(std::max(bands, 0)), BandStatus::NotRun);
    m_dense.assign(size_t(std::max(bands, 0)), 0);
    m_freqs.clear();
    if (freqs && bands > 0)
        m_freqs.assign(freqs, freqs + bands);
    if (bands <= 0)
        return bands == 0;
    if (n <= 0 || rhsCount <= 0 || !freqs || (!sink && (!rhs || !solution)))
        return false;

    const size_t nn = size_t(n);
    const size_t perBandRhs = nn * size_t(rhsCount);
    const bool forceDense = m_method == Method::Dense;
    const bool forceSparse = m_method == Method::Sparse;

    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable wake;
    int done = 0;
    int workersLeft = 0;

    auto cancelRequested = [&] { return stop.load() || (m_cancelFlag && m_cancelFlag->load()); };

    auto work = [&](Workspace& ws, bool reportInline, int lastBand) {
        if (sink) {
            try {
                if (ws.unitRhs.size() != perBandRhs) {
                    ws.unitRhs.assign(perBandRhs, 0.0);
                    for (int s = 0; s < rhsCount; ++s)
                        ws.unitRhs[size_t(s) * nn + size_t(input.unitRows[s])] = 1.0;
                }
            } catch (const std::bad_alloc&) {
                stop = true;
                return;
            }
        }
        for (;;) {
            if (cancelRequested())
                return;
            if (next.load() > lastBand)
                return;
            const int b = next.fetch_add(1);
            if (b >= bands)
                return;
            bool usedDense = false;
            BandStatus status;
            double* out = sink ? nullptr : solution + size_t(b) * perBandRhs;
            const double* p = sink ? ws.unitRhs.data() : rhs + size_t(b) * perBandRhs;
            try {
                status = ws.SolveBand(n, rhsCount, freqs[b], input, b, p, out, forceDense, forceSparse,
                                      m_maxDenseSize, m_denseFraction, &usedDense);
            } catch (const std::bad_alloc&) {
                if (out)
                    std::fill(out, out + perBandRhs, 0.0);
                status = BandStatus::OutOfMemory;
            }
            if (sink && status == BandStatus::Solved)
                (*sink)(b, ws.y.data());
            m_status[size_t(b)] = status;
            m_dense[size_t(b)] = usedDense ? 1 : 0;
            if (reportInline) {
                ++done;
                if (m_progress && !m_progress(done, bands))
                    stop = true;
            } else {
                std::lock_guard<std::mutex> lock(mutex);
                ++done;
                wake.notify_one();
            }
        }
    };

    // Bands not reached (cancel) must read as zeros, not as whatever the caller left there.
    if (!sink)
        std::fill(solution, solution + size_t(bands) * perBandRhs, 0.0);

    // A small system's bands are solved sooner on the calling thread than threads are started
    // for them (the trim calculations solve a two-room model for every trim set).
    constexpr int kSmallSystem = 32;
    int threads = m_threads > 0 ? m_threads : (n < kSmallSystem ? 1 : AvailableCores());
    // The process's limit on parallel work holds for the bands too.
    if (const int limit = CWorkerPool::GetMaxWorkers(); m_threads <= 0 && limit > 0)
        threads = std::min(threads, limit);
    threads = std::clamp(threads, 1, bands);

    while (m_workspaces.size() < size_t(threads))
        m_workspaces.push_back(std::make_unique<Workspace>());
    // Workers beyond the first each hold factors of their own: the first band, solved here, shows
    // their size, and only as many workers start as fit in the memory budget together.
    if (threads > 1 && !input.dense && m_memoryBudget > 0) {
        work(*m_workspaces[0], true, 0);
        const size_t perWorker = std::max<size_t>(1, m_workspaces[0]->Bytes());
        threads = std::clamp(int(std::min<size_t>(m_memoryBudget / perWorker, size_t(threads))), 1, threads);
        m_workspaces.resize(size_t(threads));
    }
    m_usedThreads = threads;
    if (threads == 1) {
        work(*m_workspaces[0], true, bands);
    } else {
        // Counted before any worker starts: a band a worker finishes while the others are still
        // being started must be reported, not taken for one reported already.
        int reported = done; // a band solved here first was reported already
        std::vector<std::thread> pool;
        pool.reserve(size_t(threads));
        workersLeft = threads;
        for (int t = 0; t < threads; ++t) {
            Workspace* ws = m_workspaces[size_t(t)].get();
            pool.emplace_back([&, ws] {
                work(*ws, false, bands);
                std::lock_guard<std::mutex> lock(mutex);
                --workersLeft;
                wake.notify_one();
            });
        }
        // Progress is reported here, on the calling thread, as bands finish; also the bands of
        // workers that all ended before this thread got here.
        std::unique_lock<std::mutex> lock(mutex);
        for (bool last = false; !last;) {
            wake.wait(lock, [&] { return done > reported || workersLeft == 0; });
            last = workersLeft == 0;
            while (reported < done) {
                ++reported;
                if (m_progress && !stop) {
                    lock.unlock();
                    const bool go = m_progress(reported, bands);
                    lock.lock();
                    if (!go)
                        stop = true;
                }
            }
        }
        lock.unlock();
        for (auto& t : pool)
            t.join();
    }

    m_cancelled = std::any_of(m_status.begin(), m_status.end(), [](BandStatus s) { return s == BandStatus::NotRun; });
    return GetFailedBandCount() == 0 && !m_cancelled;
}

CMatrixSolver::BandStatus CMatrixSolver::GetBandStatus(int band) const
{
    return (band >= 0 && size_t(band) < m_status.size()) ? m_status[size_t(band)] : BandStatus::NotRun;
}

int CMatrixSolver::GetFailedBandCount() const
{
    return int(std::count_if(m_status.begin(), m_status.end(),
                             [](BandStatus s) { return s != BandStatus::Solved && s != BandStatus::NotRun; }));
}

bool CMatrixSolver::UsedDense(int band) const
{
    return band >= 0 && size_t(band) < m_dense.size() && m_dense[size_t(band)] != 0;
}

const char* CMatrixSolver::StatusText(BandStatus status)
{
    switch (status) {
    case BandStatus::NotRun:
        return "not solved";
    case BandStatus::Solved:
        return "solved";
    case BandStatus::InvalidFrequency:
        return "band frequency is not positive";
    case BandStatus::NonFinite:
        return "matrix or input holds a value that is not a number";
    case BandStatus::Singular:
        return "matrix is singular";
    case BandStatus::Inaccurate:
        return "solution does not satisfy the equations";
    case BandStatus::OutOfMemory:
        return "out of memory";
    }
    return "unknown";
}

std::string CMatrixSolver::GetErrorText() const
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    for (size_t b = 0; b < m_status.size(); ++b) {
        if (m_status[b] == BandStatus::Solved || (m_status[b] == BandStatus::NotRun && !m_cancelled))
            continue;
        if (m_status[b] == BandStatus::NotRun) {
            text << "cancelled before band " << b << "\n";
            break;
        }
        text << "band " << b;
        if (b < m_freqs.size())
            text << " (" << m_freqs[b] << " Hz)";
        text << ": " << StatusText(m_status[b]) << "\n";
    }
    return text.str();
}
