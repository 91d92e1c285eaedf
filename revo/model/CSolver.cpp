/*
 * Computes the modal energies of a result by solving the loss factor matrix once per source for
 * one watt, caching those solutions in the data set, and summing them scaled by the input powers.
 * When the result asks for it, the net power flows through the global CLFs are gathered in the
 * same pass over the sources. Solve prepares the flow work, solves or reuses each one-watt
 * solution, superposes the energies and only then commits the flows. The source table, the band
 * flags and m_net are shared by these steps, so their order matters.
 */
#include "model/CSolver.h"

#include "element/CMatrixSolver.h"
#include "element/CZoClfFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxUtil.h"
#include "model/CGClfData.h"
#include "model/CGClfGroup.h"
#include "model/CGcNetPowerData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAResultData.h"
#include "model/CSEAModelData.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"
#include "model/RevoStringIds.h"

#include <QHash>

#include <algorithm>
#include <new>
#include <unordered_map>

namespace {

// Counts solver calls, not sources: a batch adds one, and so does a call that fails.
std::atomic<long long> s_matrixSolves{0};

// Right-hand sides of one batch stay below this many values (with as many for the solutions),
// so that many sources on a large model do not take the memory of the whole cache at once.
constexpr size_t kBatchValues = size_t(4) << 20;

// Works on its own copy, so the caller keeps the full name with its wave sign.
QString Plain(QString name)
{
    CGfxUtil::RemoveWaveSign(name);
    return name;
}

} // namespace

// The global-CLF flows of one solve, gathered aside (sparse: only coupled pairs carry flows) and
// put into the result's matrix on success.
struct CSolver::NetPowerWork {
    CGcNetPowerData* target = nullptr;         // the result's matrix, or fresh.get()
    std::unique_ptr<CGcNetPowerData> fresh;    // made by this solve, added on success
    CMElement* stale = nullptr;                // a same-named element of another class to drop
    int rows = 0;
    int bands = 0;
    QHash<QString, int> rowOf;                 // subsystem name -> row/column
    // A negative index here or in densityIndex means the row is absent there, and no flow is
    // computed from it.
    std::vector<int> solutionIndex;            // per row: column in the one-watt vectors
    std::vector<int> densityIndex;             // per row: column in the modal densities
    // Flows of the current source, keyed by (row, column): one value per result band.
    std::unordered_map<uint64_t, size_t> slotOf;
    // Each slot is the offset of the pair's first band. With 3 bands the first pair occupies 0 to
    // 2 and the second starts at 3.
    std::vector<double> flowValues;
    // Flows summed over the sources, same keys and layout.
    std::unordered_map<uint64_t, size_t> totalOf;
    std::vector<double> totals;
};

CSolver::CSolver() = default;
CSolver::~CSolver() = default;

long long CSolver::GetMatrixSolveCount()
{
    return s_matrixSolves.load();
}

IRevoUserInteraction& CSolver::UserInteraction() const
{
    return m_ui ? *m_ui : RevoContext().UserInteraction();
}

// An object of another class becomes null here, and the solve functions then return 0 without an
// error text.
void CSolver::SetModelData(CZoData* model)
{
    m_modelData = dynamic_cast<CSEAModelData*>(model);
}

void CSolver::SetResultData(CHSEAResultData* result)
{
    m_resultData = result;
    m_bandFlags.clear();
    if (result) {
        const auto& flags = result->GetBandFlags();
        m_bandFlags.assign(flags.begin(), flags.end());
        // Bands without a flag of their own count as flagged, and surplus flags are cut off, so
        // there is one flag per result band.
        m_bandFlags.resize(size_t(result->GetFreqCount()), 1);
    }
}

void CSolver::GatherSources()
{
    m_sourceTable.Clear();
    if (m_resultData)
        m_resultData->GetSourceSubsystems(m_sourceTable, 0);
}

int CSolver::GetSourceCount()
{
    if (!m_modelData || !m_resultData)
        return 0;
    GatherSources();
    return m_sourceTable.GetCount();
}

// Returns 1 on success and 0 on failure. The flow work has to be prepared before the sources are
// solved, because SolveOneWattAll gathers flows only while m_net is set.
int CSolver::Solve(int progressMode)
{
    m_error.clear();
    if (!m_modelData || !m_resultData)
        return 0;
    GatherSources();
    if (!PrepareNetPowerData())
        return 0;
    if (!SolveOneWattAll(progressMode))
        return 0;
    // Energies first: a superposition that fails must not leave new flows behind either.
    if (!Superpose())
        return 0;
    CommitNetPower();
    return 1;
}

// Refreshes the one-watt solutions and the flows but leaves the modal energies alone. The update
// flag is raised first, since PrepareNetPowerData would otherwise skip the flows.
int CSolver::SolveOneWattOnly()
{
    m_error.clear();
    if (!m_modelData || !m_resultData)
        return 0;
    GatherSources();
    m_resultData->SetGcNetPowerUpdateFlag(1);
    if (!PrepareNetPowerData())
        return 0;
    if (!SolveOneWattAll(0))
        return 0;
    CommitNetPower();
    return 1;
}

int CSolver::SolveOneWattAll(int progressMode)
{
    IRevoUserInteraction& ui = UserInteraction();
    const int count = m_sourceTable.GetCount();
    // Mode 0 sets up a progress range of its own and steps it, -1 does neither, and another value
    // only steps. Without m_showProgress there is neither range nor steps.
    const bool ownProgress = m_showProgress && progressMode == 0;
    const bool steps = m_showProgress && progressMode != -1;
    if (ownProgress)
        ui.SetProgressRange(0, count);
    CRevoProgressScope progressScope(ui, ownProgress);
    auto fail = [&] {
        progressScope.End();
        return 0;
    };

    // Sources whose solution has to be computed; the rest come from the cache, once it is
    // known to hold solutions of the loss factors as they are now.
    m_modelData->DropStaleWorkFuncs();
    // Forces every source to be solved again even if a cached solution exists.
    const bool force = m_resultData->GetUpdate1WModalEnergyFlag() != 0;
    // Holds positions in the source table, not names.
    std::vector<int> pending;
    for (int s = 0; s < count; ++s) {
        const QString& name = m_sourceTable.GetAt(s);
        if (name.isEmpty()) {
            m_error = QStringLiteral("A source without a name cannot be solved.");
            return fail();
        }
        if (force || !m_modelData->FindWorkFunc(name))
            pending.push_back(s);
    }
    // Where every source sees the same matrix, one factorisation per band serves them all.
    const CHSEAModelData* hybrid = m_modelData->AsHSEAData();
    // A data set without hybrid data has no source-dependent matrix.
    const bool shared = !hybrid || !hybrid->HasSourceDependentMatrix();
    bool batchDone = false;

    for (int s = 0; s < count; ++s) {
        const QString& name = m_sourceTable.GetAt(s);
        if (steps) {
            ui.SetStatusText(QStringLiteral("Calculating [%1]...").arg(name));
            ui.StepProgress();
        }
        if (IsCancelled()) {
            m_error = QStringLiteral("The solve was cancelled.");
            return fail();
        }
        const bool needed = std::find(pending.begin(), pending.end(), s) != pending.end();
        if (needed) {
            bool ok = true;
            if (shared) {
                // The first pending source solves the whole list. With pending sources 1 and 3,
                // the batch runs at 1, and at 3 the solution is already cached.
                if (!batchDone)
                    ok = SolveSharedBatch(pending);
                batchDone = true;
            } else {
                ok = SolveOneWatt(name);
            }
            if (!ok)
                return fail();
        }
        // Looked up only after the solve, which may have created the vector just now.
        const CZoVecFunc* solution = m_modelData->FindWorkFunc(name);
        if (!solution) {
            m_error = QStringLiteral("The one-watt solution of [%1] is missing.").arg(name);
            return fail();
        }
        if (m_net)
            AccumulateNetPower(solution, name);
        ui.PumpMessages();
    }
    progressScope.End();
    return 1;
}

bool CSolver::SolveSharedBatch(const std::vector<int>& pending)
{
    std::vector<QString> names;
    names.reserve(pending.size());
    for (int s : pending)
        names.push_back(m_sourceTable.GetAt(s));
    if (names.empty())
        return true;
    // The first source stands for all of them; this holds only because the caller has established
    // that the matrix does not depend on the source.
    const CZoMatFunc* matrix = m_modelData->GetSourceEtaMatrix(Plain(names.front()));
    return SolveAndCache(matrix, names);
}

bool CSolver::SolveOneWatt(const QString& source)
{
    if (source.isEmpty())
        return false;
    const CZoMatFunc* matrix = m_modelData->GetSourceEtaMatrix(Plain(source));
    return SolveAndCache(matrix, {source});
}

// Solves one matrix for a unit input at each listed source and stores the results in the data
// set's work vectors. On failure it returns false and sets the error text.
bool CSolver::SolveAndCache(const CZoMatFunc* matrix, const std::vector<QString>& sources)
{
    const CZoVecFunc* density = m_modelData->GetModalDensity();
    if (!matrix || !density) {
        m_error = QStringLiteral("The data set has no loss factor matrix or no modal densities.");
        return false;
    }
    const int n = matrix->GetColSubsystemCount();
    const int bands = std::min(matrix->GetDataCount(), m_modelData->GetFreqCount());
    // Equal row and column tables let a column index serve as the row index of the source below.
    // The check for n == 0 also protects the division that sizes the batches.
    if (n == 0 || bands == 0 || matrix->GetRowTable() != matrix->GetColTable()) {
        m_error = QStringLiteral("The loss factor matrix is empty or not square.");
        return false;
    }
    std::vector<int> sourceIndex;
    for (const QString& name : sources) {
        // The source is located by its full name, although the matrix was fetched by the name
        // without the wave sign.
        const int i = matrix->GetColIndex(name);
        if (i < 0) {
            m_error = QStringLiteral("The source [%1] is not in the loss factor matrix.").arg(name);
            return false;
        }
        sourceIndex.push_back(i);
    }
    std::vector<double> freqs(static_cast<size_t>(bands));
    for (int b = 0; b < bands; ++b) {
        const double f = matrix->DataIndex(b);
        // A band for which the matrix has no positive frequency takes the data set's frequency.
        freqs[size_t(b)] = f > 0.0 ? f : m_modelData->GetFreq(b);
    }
    // Columns of the cached vectors (the data set's table) for the matrix's columns.
    const CZoSubsystemTable& table = m_modelData->GetSubsystemTable();
    // The two tables may differ in order or content. A matrix column unknown to the data set gets
    // a negative index and is not stored.
    std::vector<int> cacheColumn(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c)
        cacheColumn[size_t(c)] = table.GetIndex(matrix->GetColSubsystem(c));

    IRevoUserInteraction& ui = UserInteraction();
    // Sources per batch: each worker keeps one band's n x k solution, so many sources on a large
    // model are solved in several batches rather than with one huge block per worker.
    const size_t chunk = std::max<size_t>(1, kBatchValues / (size_t(8) * size_t(n)));
    CMatrixSolver solver;
    solver.SetThreadCount(m_threads);
    solver.SetCancelFlag(m_cancelFlag);
    // Keeps the interface responsive during a long solve; returning false asks the solver to stop.
    solver.SetProgressCallback([&](int, int) {
        ui.PumpMessages();
        return !IsCancelled();
    });
    std::vector<int32_t> rows;
    std::vector<CZoVecFunc*> caches;
    // A cached solution being recomputed is written aside and replaced only on success, so a
    // failed solve leaves every solution that existed as it was.
    std::vector<std::unique_ptr<CZoVecFunc>> aside;
    // Runs parallel to aside: replaced[i] is the cached vector that aside[i] will overwrite.
    std::vector<CZoVecFunc*> replaced;
    for (size_t first = 0; first < sources.size(); first += chunk) {
        // The last batch takes what is left: 1200 sources at 524 per batch run as 524, 524 and
        // 152.
        const int k = int(std::min(chunk, sources.size() - first));
        rows.assign(sourceIndex.begin() + std::ptrdiff_t(first), sourceIndex.begin() + std::ptrdiff_t(first) + k);
        // The cache vectors are the solutions' only storage: the workers write each band
        // straight into them. Made here, on this thread, before any worker runs.
        caches.clear();
        aside.clear();
        replaced.clear();
        for (int s = 0; s < k; ++s) {
            const QString& name = sources[first + size_t(s)];
            CZoVecFunc* cache = nullptr;
            if (CZoVecFunc* existing = m_modelData->FindWorkFunc(name)) {
                // Starts from a copy of the old solution, so bands and columns that the solver
                // does not write keep their values. Growing the aside vector does not move the
                // copies, so the pointers in caches stay valid.
                aside.push_back(std::make_unique<CZoVecFunc>());
                *aside.back() = *existing;
                replaced.push_back(existing);
                cache = aside.back().get();
            } else {
                cache = m_modelData->GetWorkFunc(name);
            }
            if (!cache) {
                m_error = QStringLiteral("The one-watt solution of [%1] cannot be stored.").arg(sources[first + size_t(s)]);
                return false;
            }
            caches.push_back(cache);
        }
        // x holds the k solutions one after another, n values each. With n = 3, the value of
        // matrix column 2 for source 1 is x[1 * 3 + 2] = x[5].
        const auto sink = [&](int band, const double* x) {
            for (int s = 0; s < k; ++s) {
                CZoVecFunc* cache = caches[size_t(s)];
                // The cached vector may have fewer bands than are solved; the extra ones are not
                // stored.
                if (band >= cache->GetDataCount())
                    continue;
                double* out = cache->GetPointData(band);
                const double* column = x + size_t(s) * size_t(n);
                for (int c = 0; c < n; ++c)
                    if (cacheColumn[size_t(c)] >= 0)
                        out[cacheColumn[size_t(c)]] = column[c];
            }
        };
        ++s_matrixSolves;
        if (!solver.SolveCouplingsUnit(n, bands, k, rows.data(), freqs.data(), matrix->GetCouplingCount(),
                                       matrix->GetCouplingRows(), matrix->GetCouplingCols(),
                                       matrix->GetCouplingValues(0), matrix->GetDataCount(), sink)) {
            // A half-written solution must never be taken for a cached one.
            for (CZoVecFunc* cache : caches)
                if (std::none_of(aside.begin(), aside.end(), [&](const auto& a) { return a.get() == cache; }))
                    if (CMElement* parent = cache->GetParent())
                        parent->DeleteChild(cache, true);
            m_error = solver.WasCancelled() ? QStringLiteral("The solve was cancelled.")
                                            : QString::fromStdString(solver.GetErrorText()).trimmed();
            // Used when the solver fails without a text of its own.
            if (m_error.isEmpty())
                m_error = QStringLiteral("Not enough memory to solve %1 subsystems in %2 bands.").arg(n).arg(bands);
            return false;
        }
        // Copies the values instead of exchanging the objects, so pointers to the cached vector
        // remain valid.
        for (size_t i = 0; i < replaced.size(); ++i)
            *replaced[i] = *aside[i];
    }
    return true;
}

// Builds the energies in a copy and swaps it in at the end, so an early return leaves the result's
// old values untouched. Flagged bands are summed anew from zero, the others keep what they had.
int CSolver::Superpose()
{
    CZoVecFunc* energies = m_resultData->GetModalEnergyData(0);
    const CZoVecFunc* powers = m_resultData->GetInputPowerData(0);
    if (!energies || !powers) {
        m_error = QStringLiteral("The result has no modal energy or input power vector.");
        return 0;
    }
    const int bands = std::min(energies->GetDataCount(), int(m_bandFlags.size()));
    const int n = energies->GetSubsystemCount();
    std::vector<double> fresh = energies->GetValues();
    for (int i = 0; i < bands; ++i)
        if (m_bandFlags[size_t(i)])
            std::fill_n(fresh.begin() + ptrdiff_t(size_t(i) * size_t(n)), n, 0.0);

    // Reused for every source and refilled completely each time, since each solution may have its
    // own column order.
    std::vector<int> column(static_cast<size_t>(n), -1);
    for (int s = 0; s < m_sourceTable.GetCount(); ++s) {
        const QString& name = m_sourceTable.GetAt(s);
        const CZoVecFunc* w = m_modelData->FindWorkFunc(name);
        if (!w) {
            m_error = QStringLiteral("The one-watt solution of [%1] is missing.").arg(name);
            return 0;
        }
        // A source without an input power entry adds nothing, but its one-watt solution must still
        // exist.
        const int p = powers->GetIndex(name);
        if (p < 0)
            continue;
        for (int j = 0; j < n; ++j)
            column[size_t(j)] = w->GetIndex(energies->GetSubsystem(j));
        for (int i = 0; i < bands; ++i) {
            const double power = powers->DataValue(i, p);
            // Result bands need not coincide with the solution's bands. Power is read at result
            // band i, the solution at the mapped band c, and a negative c means there is none.
            const int c = m_resultData->MapBand(i);
            if (!m_bandFlags[size_t(i)] || power == 0.0 || c < 0 || c >= w->GetDataCount())
                continue;
            const double* x = w->GetPointData(c);
            double* e = fresh.data() + size_t(i) * size_t(n);
            for (int j = 0; j < n; ++j)
                if (column[size_t(j)] >= 0)
                    e[j] += power * x[column[size_t(j)]];
        }
    }
    energies->GetValues().swap(fresh);
    return 1;
}

// Sets up m_net for the coming solve without changing the result yet. If no update is asked for,
// m_net stays null, and the later steps take that as nothing to do.
bool CSolver::PrepareNetPowerData()
{
    // Drops flows left over from an earlier solve that failed before its commit.
    m_net.reset();
    if (!m_resultData->GetGcNetPowerUpdateFlag())
        return true;
    auto net = std::make_unique<NetPowerWork>();
    const QString name = RevoContext().FormatString(RevoStr::NetPowerMatrix);
    CMElement* found = m_resultData->FindOne(name, ElementType::InputPowerFunc, true);
    net->target = DynamicDowncast<CGcNetPowerData>(found);
    // An element of another class under this name is only noted here. It is deleted in
    // CommitNetPower, so a failed solve leaves it in place.
    if (found && !net->target)
        net->stale = found;

    const int bands = m_resultData->GetFreqCount();
    // A new matrix has rows only for the flexural subsystems. The index map records where each
    // stands in the result's table: flexural entries at 0 and 3 give {0, 3}.
    if (!net->target) {
        CZoSubsystemTable rows;
        std::vector<int32_t> index;
        const CZoSubsystemTable& table = m_resultData->GetSubsystemTable();
        for (int i = 0; i < table.GetCount(); ++i) {
            if (CGfxUtil::GetWaveType(table.GetAt(i), 0) == CGfxUtil::kWaveFlexural) {
                rows.Add(table.GetAt(i));
                index.push_back(i);
            }
        }
        net->fresh = std::make_unique<CGcNetPowerData>(name, rows, bands, nullptr);
        for (int i = 0; i < bands; ++i)
            net->fresh->DataIndex(i) = m_resultData->GetFreq(i);
        net->fresh->SetIndexMap(std::move(index));
        // The new matrix stays owned by fresh until the commit, so it disappears with m_net if the
        // solve fails.
        net->target = net->fresh.get();
    }
    CGcNetPowerData* target = net->target;
    // An existing matrix keeps its own rows, which may differ from those a new one would get.
    net->rows = target->GetRowSubsystemCount();
    net->bands = std::min(target->GetDataCount(), bands);

    const CZoVecFunc* density = m_modelData->GetModalDensity();
    const CZoSubsystemTable& table = m_modelData->GetSubsystemTable();
    // Fills the lookups row by row, so both index vectors can be addressed with the row number.
    for (int d = 0; d < net->rows; ++d) {
        const QString& row = target->GetRowSubsystem(d);
        net->rowOf.insert(row, d);
        net->solutionIndex.push_back(table.GetIndex(row));
        net->densityIndex.push_back(density ? density->GetIndex(row) : -1);
    }
    m_net = std::move(net);
    return true;
}

// Writes the gathered flows to the result's matrix and ends the flow work. It belongs after every
// step that can fail.
bool CSolver::CommitNetPower()
{
    if (!m_net)
        return true;
    NetPowerWork& net = *m_net;
    if (net.stale) {
        // Listeners are told while the element still exists; the deletion follows.
        RevoContext().NotifyElementRemoving(-1, net.stale);
        if (CMElement* parent = net.stale->GetParent())
            parent->DeleteChild(net.stale, true);
    }
    CGcNetPowerData* target = net.target;
    // Tells whether every band of the matrix range was solved, which decides below if the matrix
    // may be declared zero.
    bool allFlagged = true;
    for (int i = 0; i < net.bands; ++i)
        if (!m_bandFlags[size_t(i)])
            allFlagged = false;
    if (!target->IsKnownZero()) {
        // Clears the solved bands of the flows that are stored.
        const int points = target->GetDataCount();
        for (int k = 0; k < target->GetCouplingCount(); ++k) {
            double* values = target->GetCouplingValues(k);
            for (int i = 0; i < net.bands && i < points; ++i)
                if (m_bandFlags[size_t(i)])
                    values[i] = 0.0;
        }
    }
    bool wrote = false;
    for (const auto& [key, slot] : net.totalOf) {
        // Undoes the packing in AccumulateGroupFlows: the row is in the upper 32 bits, the column
        // in the lower 32.
        const int d = int(key >> 32);
        const int j = int(key & 0xffffffffu);
        for (int i = 0; i < net.bands; ++i) {
            const double v = net.totals[slot + size_t(i)];
            // Zero totals need no write, because the stored flows of the flagged bands were
            // cleared above.
            if (m_bandFlags[size_t(i)] && v != 0.0) {
                target->SetDataValue(i, d, j, v);
                wrote = true;
            }
        }
    }
    // One flow other than zero cancels the known-zero mark. Without one, the mark is set only if
    // all bands were solved, since an unflagged band may still hold older flows.
    if (wrote)
        target->SetKnownZero(false);
    else if (allFlagged)
        target->SetKnownZero(true);
    if (net.fresh)
        m_resultData->AddChild(net.fresh.release());
    m_net.reset();
    return true;
}

// Computes the flows caused by one source and adds them to the totals. Needs m_net to be set,
// which the caller checks.
void CSolver::AccumulateNetPower(const CZoVecFunc* solution, const QString& source)
{
    const CHSEAModelData* hybrid = m_modelData->AsHSEAData();
    const CGClfData* global = hybrid ? hybrid->FindGlobalClfData() : nullptr;
    const CZoVecFunc* density = m_modelData->GetModalDensity();
    const CZoVecFunc* powers = m_resultData->GetInputPowerData(0);
    if (!global || !density || !powers)
        return;
    const int powerColumn = powers->GetIndex(source);
    if (powerColumn < 0)
        return;

    NetPowerWork& net = *m_net;
    // The slots hold one source at a time; the capacity is reused for the next one.
    net.slotOf.clear();
    net.flowValues.clear();
    // The order of the three passes matters, because a pass assigns a pair's flow rather than
    // adding to it. Where the global data and a group both hold a CLF for the same pair, the value
    // computed last remains. Only this first pass applies the IsFlowCounted rule.
    AccumulateGroupFlows(global, source, density, solution, powerColumn, true);
    if (const CGClfGroup* own = global->FindSrcGroup(Plain(source), true))
        AccumulateGroupFlows(own, source, density, solution, powerColumn, false);
    if (const CGClfGroup* common = global->FindSrcGroup(CGClfGroup::CommonGroupName(), false))
        AccumulateGroupFlows(common, source, density, solution, powerColumn, false);

    for (const auto& [key, slot] : net.slotOf) {
        // A new pair takes the current end of totals as its offset, and the storage for its bands
        // is appended right after. With 3 bands and two pairs stored, the third starts at 6.
        auto [it, added] = net.totalOf.try_emplace(key, net.totals.size());
        if (added)
            net.totals.resize(net.totals.size() + size_t(net.bands), 0.0);
        for (int i = 0; i < net.bands; ++i)
            net.totals[it->second + size_t(i)] += net.flowValues[slot + size_t(i)];
    }
}

// Goes through the CLFs directly under the group and writes the flow of each direction into the
// current source's slots. With exclude set, pairs rejected by IsFlowCounted are set to zero.
void CSolver::AccumulateGroupFlows(const CMElement* group, const QString& source, const CZoVecFunc* density,
                                   const CZoVecFunc* solution, int powerColumn, bool exclude)
{
    NetPowerWork& net = *m_net;
    const CZoVecFunc* powers = m_resultData->GetInputPowerData(0);
    for (const CMElement* child : group->GetChildren()) {
        const auto* clf = DynamicDowncast<CZoClfFunc>(child);
        if (!clf)
            continue;
        // Each CLF is handled in both directions; k ^ 1 is the opposite side, so 0 gives 1 and 1
        // gives 0.
        for (int k = 0; k < 2; ++k) {
            // Row r at side k receives from partner q at the other side.
            const auto rowIt = net.rowOf.constFind(clf->GetSubsystem(k));
            const QString partner = clf->GetSubsystem(k ^ 1);
            const auto colIt = net.rowOf.constFind(partner);
            // Both ends must be rows of the matrix, otherwise the flow has no place in it.
            if (rowIt == net.rowOf.constEnd() || colIt == net.rowOf.constEnd())
                continue;
            const int d = rowIt.value();
            const int m = colIt.value();
            // Packs both indexes into one number: row 2 and column 5 give 0x0000000200000005.
            const uint64_t key = (uint64_t(uint32_t(d)) << 32) | uint32_t(m);
            auto [it, added] = net.slotOf.try_emplace(key, net.flowValues.size());
            if (added)
                net.flowValues.resize(net.flowValues.size() + size_t(net.bands), 0.0);
            // Taken after the resize, which may move the storage.
            double* t = net.flowValues.data() + it->second;
            if (exclude && !IsFlowCounted(source, partner)) {
                // The pair keeps its slot with zeros, so a later group pass can still fill it.
                std::fill_n(t, net.bands, 0.0);
                continue;
            }
            // Both columns belong to the partner, since the flow is computed from its energy and
            // modal density.
            const int wq = net.solutionIndex[size_t(m)];
            const int dq = net.densityIndex[size_t(m)];
            if (wq < 0 || dq < 0)
                continue;
            for (int i = 0; i < net.bands; ++i) {
                const int c = m_resultData->MapBand(i);
                // Bands that are not flagged, or that lie outside one of the inputs, keep the
                // value already in the slot.
                if (!m_bandFlags[size_t(i)] || c < 0 || c >= solution->GetDataCount() || c >= density->GetDataCount()
                    || c >= clf->GetDataCount())
                    continue;
                const double omega = CZoData::kTwoPi * density->DataIndex(c);
                // The flow is one-watt value times modal density times power times CLF times
                // angular frequency: 0.5 * 2 * 3 * 0.01 * 100 = 3. Only the power is read at
                // result band i, the other factors at the mapped band c.
                t[i] = solution->DataValue(c, wq) * density->DataValue(c, dq) * powers->DataValue(i, powerColumn)
                    * clf->DataValue(c, k ^ 1) * omega;
            }
        }
    }
}

// A flow from the source itself counts. Another partner counts only if it is not an input
// subsystem. The source is compared by full name, so the same subsystem with a different wave sign
// is not taken for the source.
bool CSolver::IsFlowCounted(const QString& source, const QString& partner) const
{
    if (partner == source)
        return true;
    return !RevoContext().IsInputSubsystem(Plain(partner));
}
