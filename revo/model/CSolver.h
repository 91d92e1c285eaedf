// Solves a result for its input powers by one-watt solutions and superposition: every source is
// solved once with one watt in every band of the base data set, the solution is cached in the
// data set's work folder, and a result's modal energies are the cached solutions scaled by the
// actual input powers of its sources. Later results that drive the same sources cost only the
// superposition. Where all sources share one loss-factor matrix, a band's matrix is factored
// once for all of them; bands are solved on the machine's cores.
//
// A failed or cancelled solve leaves the result as it was: modal energies and the net-power
// matrix are computed aside and replace the result's only when everything succeeded.
#pragma once

#include "element/CZoSubsystemTable.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CGClfGroup;
class CMElement;
class CZoMatFunc;
class CGcNetPowerData;
class CHSEAResultData;
class CSEAModelData;
class CZoData;
class CZoVecFunc;
class IRevoUserInteraction;

class CSolver {
public:
    CSolver();
    virtual ~CSolver();
    CSolver(const CSolver&) = delete;
    CSolver& operator=(const CSolver&) = delete;

    /// The base data set (a CSEAModelData); not owned.
    void SetModelData(CZoData* model);
    /// The result to fill; its band flags are copied now. Not owned.
    void SetResultData(CHSEAResultData* result);
    void SetShowProgress(int flag) { m_showProgress = flag; }
    /// An outside cancel request, polled between bands and sources (may be null).
    void SetCancelFlag(const std::atomic<bool>* flag) { m_cancelFlag = flag; }
    /// Where progress goes; null (the default) is the program's own. A solve on a worker thread
    /// passes one that is safe to call from there.
    void SetUserInteraction(IRevoUserInteraction* ui) { m_ui = ui; }
    /// Threads across bands; 0 uses every core the process may run on.
    void SetThreadCount(int threads) { m_threads = threads; }

    /// One-watt solutions (cached or computed) and superposition. progressMode 0: the solver owns
    /// the progress display; -1: silent; else one status text and step per source in the
    /// caller's range. 1 on success, 0 on failure (the result unchanged).
    int Solve(int progressMode);
    /// Computes or reuses every one-watt solution and fills the net-power matrix, leaving the
    /// modal energies alone.
    int SolveOneWattOnly();
    /// Sources of the result: subsystems of its input powers nonzero in some band.
    int GetSourceCount();
    /// Why the last run failed (empty after success).
    const QString& GetErrorText() const { return m_error; }

    /// Number of band-system batches handed to the matrix solver since the program started: a
    /// batch factors each band's matrix once and solves one or more sources against it.
    static long long GetMatrixSolveCount();

protected:
    struct NetPowerWork;

    void GatherSources();
    int SolveOneWattAll(int progressMode);
    /// Solves and caches the sources in `pending` (indices into the source table) that share one
    /// matrix in one batch per band.
    bool SolveSharedBatch(const std::vector<int>& pending);
    /// Solves and caches one source with its own matrix.
    bool SolveOneWatt(const QString& source);
    /// Factors each band of `matrix` once and caches the one-watt solution of every source named.
    bool SolveAndCache(const CZoMatFunc* matrix, const std::vector<QString>& sources);
    int Superpose();
    bool PrepareNetPowerData();
    void AccumulateNetPower(const CZoVecFunc* solution, const QString& source);
    void AccumulateGroupFlows(const CMElement* group, const QString& source, const CZoVecFunc* density,
                              const CZoVecFunc* solution, int powerColumn, bool exclude);
    bool IsFlowCounted(const QString& source, const QString& partner) const;
    bool CommitNetPower();
    bool IsCancelled() const { return m_cancelFlag && m_cancelFlag->load(); }
    IRevoUserInteraction& UserInteraction() const;

    CSEAModelData* m_modelData = nullptr;
    CHSEAResultData* m_resultData = nullptr;
    CZoSubsystemTable m_sourceTable;
    std::vector<int> m_bandFlags;
    int m_showProgress = 1;

    const std::atomic<bool>* m_cancelFlag = nullptr;
    IRevoUserInteraction* m_ui = nullptr;
    int m_threads = 0;
    QString m_error;
    std::unique_ptr<NetPowerWork> m_net;
};
