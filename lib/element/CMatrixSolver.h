// The numerical core under the SEA solver: per frequency band it solves
//     omega_b * A_b * x = p      (omega_b = 2 pi f_b)
// for one or more right-hand sides. Hybrid matrices are neither symmetric nor reliably
// diagonally dominant, so every band is LU-factored once (dense partial pivoting for small
// or full matrices, sparse LU for the usual sparse couplings, ordered by minimum degree on
// A + A^T where the pattern is symmetric, by COLAMD where not) and all
// of the band's right-hand sides are solved against that one factorisation. Bands run in
// parallel on worker threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMatrixSolver {
public:
    /// How a band's matrix is factored.
    enum class Method {
        Auto,   ///< dense for small or full matrices, sparse otherwise
        Dense,  ///< always dense partial-pivoting LU
        Sparse, ///< always sparse LU
    };

    /// Outcome of one band.
    enum class BandStatus {
        NotRun,           ///< not reached (cancelled) or no solve yet
        Solved,
        InvalidFrequency, ///< the band frequency is not positive and finite
        NonFinite,        ///< the matrix or a right-hand side holds NaN or infinity
        Singular,         ///< the matrix is singular or too ill-conditioned to solve
        Inaccurate,       ///< the solution does not satisfy the equations (backward error)
        OutOfMemory,
    };

    CMatrixSolver();
    ~CMatrixSolver();
    CMatrixSolver(const CMatrixSolver&) = delete;
    CMatrixSolver& operator=(const CMatrixSolver&) = delete;

    /// Worker threads; 0 (the default) uses as many as the process has cores to run on, one for
    /// a system of fewer than 32 subsystems.
    /// With 1 all work runs on the calling thread. Never more threads than bands.
    void SetThreadCount(int threads) { m_threads = threads < 0 ? 0 : threads; }
    int GetThreadCount() const { return m_threads; }
    void SetMethod(Method method) { m_method = method; }
    /// Bytes the workers of a sparse solve may hold together (factors and band blocks); fewer
    /// workers run where each holds a large factorisation. One worker always runs; 0: no limit.
    void SetMemoryBudget(size_t bytes) { m_memoryBudget = bytes; }
    size_t GetMemoryBudget() const { return m_memoryBudget; }
    /// Workers the last solve ran on.
    int GetUsedThreadCount() const { return m_usedThreads; }
    /// The default budget: on a model of 5,000 subsystems one sparse worker holds some 20 MB.
    static constexpr size_t kDefaultMemoryBudget = size_t(96) << 20;
    /// Auto picks dense at or below this size, or when the share of nonzero entries
    /// reaches `denseFraction`.
    void SetDenseLimits(int maxDenseSize, double denseFraction)
    {
        m_maxDenseSize = maxDenseSize;
        m_denseFraction = denseFraction;
    }

    /// Called on the calling thread after each finished band with (bands done, band count);
    /// returning false cancels. Never called from a worker thread.
    void SetProgressCallback(std::function<bool(int done, int total)> callback) { m_progress = std::move(callback); }
    /// An outside cancel flag, polled between bands (may be null).
    void SetCancelFlag(const std::atomic<bool>* flag) { m_cancelFlag = flag; }

    /// Solves every band.
    ///   n          matrix size (subsystems), bands: band count, rhsCount: sources (k >= 1)
    ///   freqs      bands values in Hz
    ///   matrices   bands * n * n values: A(b, r, c) = matrices[(b * n + r) * n + c]
    ///   rhs        bands * k * n values: p(b, s, i) = rhs[(b * k + s) * n + i]
    ///   solution   same layout as rhs; may not alias the inputs
    /// Returns true when every band solved. A band that fails (or is not reached because of
    /// a cancel) gets zeros in its solution; GetBandStatus and GetErrorText tell why.
    bool Solve(int n, int bands, int rhsCount, const double* freqs, const double* matrices, const double* rhs,
               double* solution);
    /// The same with the matrices given by their nonzero entries (couplings), shared by all bands:
    ///   couplingCount entries at (rows[e], cols[e]), each of them unique
    ///   values       A(b, rows[e], cols[e]) = values[e * valueStride + b]; valueStride >= bands
    /// Entries not listed are 0. Gives the same answers as the dense form of the same matrices.
    bool SolveCouplings(int n, int bands, int rhsCount, const double* freqs, int couplingCount, const int32_t* rows,
                        const int32_t* cols, const double* values, int valueStride, const double* rhs,
                        double* solution);

    /// Receives a solved band on the worker thread that solved it: x holds the n x k solution
    /// column by column (source s at x + s * n), already divided by omega. Each band arrives
    /// once, in any order, and never for a failed or cancelled band; x is valid only during
    /// the call.
    using BandSink = std::function<void(int band, const double* x)>;
    /// The one-watt form of SolveCouplings: source s has a unit input at subsystem
    /// sourceRows[s] in every band, and each band's solution goes to `sink` instead of a
    /// solution block, so a pass over many sources allocates nothing per band or source.
    bool SolveCouplingsUnit(int n, int bands, int rhsCount, const int32_t* sourceRows, const double* freqs,
                            int couplingCount, const int32_t* rows, const int32_t* cols, const double* values,
                            int valueStride, const BandSink& sink);

    /// Results of the last Solve.
    BandStatus GetBandStatus(int band) const;
    int GetFailedBandCount() const;
    bool WasCancelled() const { return m_cancelled; }
    /// Which bands used the dense factorisation (false: sparse) in the last Solve.
    bool UsedDense(int band) const;
    /// One line per failed band ("band 3 (100 Hz): matrix is singular"), empty when all solved.
    std::string GetErrorText() const;
    /// Text of a status.
    static const char* StatusText(BandStatus status);

    /// 2 pi as the SEA formulas of the suite write it.
    static constexpr double kTwoPi = 6.28318530717959;

private:
    struct Workspace;
    struct BandInput;
    struct PatternOrder;
    bool Run(int n, int bands, int rhsCount, const double* freqs, const BandInput& input, const double* rhs,
             double* solution, const BandSink* sink);
    bool PrepareCouplings(int n, int bands, int couplingCount, const int32_t* rows, const int32_t* cols,
                          const double* values, int valueStride, BandInput& input);

    int m_threads = 0;
    int m_usedThreads = 0;
    size_t m_memoryBudget = kDefaultMemoryBudget;
    Method m_method = Method::Auto;
    int m_maxDenseSize = 64;
    double m_denseFraction = 0.25;
    std::function<bool(int, int)> m_progress;
    const std::atomic<bool>* m_cancelFlag = nullptr;

    // Kept from solve to solve: a worker's factorisation keeps its storage and its ordering of
    // the coupling pattern, which the bands of every later solve on the same data set share.
    std::vector<std::unique_ptr<Workspace>> m_workspaces;
    std::unique_ptr<PatternOrder> m_order;
    std::vector<BandStatus> m_status;
    std::vector<char> m_dense;
    std::vector<double> m_freqs;
    bool m_cancelled = false;
};
