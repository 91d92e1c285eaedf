// The ETL calculation engine: computes the ETLs of the project's SYSTEMs on its models, level by
// level, for the project's current target and source cavity. It does no acoustics itself: it
// runs the model program as a calculation server, one process per worker thread.
//
// One run has two passes. Pass 1 computes the target SPLs of every model that lacks them (one
// worker per model); pass 2 runs one worker per calculation item (one SYSTEM on one model, or a
// middle target of it). A new worker is admitted only when no other is still starting its
// process, fewer run than the processors allow and the memory of one more process is free.
// The items' model programs are started ahead of their admission (CEtlRevoStarter), so that an
// item's start, which holds every other admission, only takes its program over; the first ones
// start during the last pass-1 run and open the document it saved once it is done, and the next
// model's pass-1 program starts while the model before it runs. Items are admitted longest first
// by their estimate (CEtlWorkEstimate::ItemSeconds), so that no long item is left to run alone at
// the end; the list, and so the order of the commit, stays as it was built.
// The calling (user-interface) thread waits in a loop that shows the thread and memory figures,
// keeps the progress window alive and never blocks longer than 100 ms.
//
// Safety: workers never write into the project. Each item works on a staged copy of its SYSTEM
// and each pass-1 model on a staged copy of the model; the user-interface thread copies the
// results of everything that succeeded into the project once the command ends (Commit). Pass 1
// saves the model-program document into a work copy (CEtlWorkDocuments) that pass 2 reads; the
// copy replaces the user's document only with the commit of the results made on it. A Cancel
// (sticky, seen by every check) stops every worker, ends every model-program process and
// commits nothing, so the project and its model documents stay as they were. A model or item that fails makes the run
// report failure: the pass-2 items of a model whose pass 1 failed are skipped, and what
// succeeded is kept. No thread is ever killed: workers stop at their next check, and a process
// that does not answer is ended by its pid, which makes the worker's pending call fail.
//
// The split helpers that both engines share (the "toolkit") are members too.
#pragma once

#include "etl/CEtlCalcSystem.h"
#include "etl/CEtlRunControl.h"

#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CEtlRevoStarter;
class CEtlWorker;
class CEtlWorkDocuments;
class CHarloModelData;
class CHarloProject;
class COctaveManager;
class CProgressState;
class IHarloDocumentContext;

class CEtlCalc {
public:
    /// Texts of the engine.
    static inline const QString kTargetSplMessage = QStringLiteral("Calculating Target SPLs...");
    static constexpr const char* kModelSubMessage = "Model [ %1 ]";
    static constexpr const char* kItemMessage = "Calculating SYSTEM-Model ETLs [ %1 ]-[ %2 ]...";
    static constexpr const char* kAllInputsToTarget = "[All Input Cavities] -> [%1]";
    static constexpr const char* kSourceToTarget = "[%1] -> [%2]";
    /// Steps of the progress bar per second of work the run is estimated to take: the bar
    /// moves by the work done, not by the count of items.
    static constexpr int kStepsPerSecond = 10;

    /// Kind 2 acoustic, 1 structural, 0 a bare engine for the split helpers.
    explicit CEtlCalc(int kind);
    /// Closes the progress window it opened; waits for its workers.
    virtual ~CEtlCalc();
    CEtlCalc(const CEtlCalc&) = delete;
    CEtlCalc& operator=(const CEtlCalc&) = delete;

    /// Called on an item's worker once its model program is up, with the item's label ("Model [m],
    /// SYSTEM [s]: ") and the program's process id: tests hold the item there to stop the program
    /// at a known moment. Set while no calculation runs.
    using ItemStartedHook = std::function<void(const QString& label, int64_t processId)>;
    static void SetItemStartedHook(ItemStartedHook hook);
    /// Called on a worker when its work ends: the kind (2, 1), the pass (1 target SPLs of a
    /// model, 2 an item), its label and when it began and ended. Benchmarks take the schedule's
    /// bound from it. Set while no calculation runs.
    using WorkTimeHook = std::function<void(int kind, int pass, const QString& label,
                                            std::chrono::steady_clock::time_point begin,
                                            std::chrono::steady_clock::time_point end)>;
    static void SetWorkTimeHook(WorkTimeHook hook);

    // Options, set before a run.
    /// At most this many workers at once; 0 (the default) means the processors.
    void SetMaxThreads(int threads) { m_maxThreads = threads; }
    /// What saves the document after results were committed; the default saves the current
    /// document when it is the design program's own.
    void SetSaveHandler(std::function<bool()> save) { m_save = std::move(save); }
    /// The work copies of the model-program documents, kept for a caller that commits them
    /// itself once it has saved the project (null: the engine's own, committed with the results).
    void SetWorkDocuments(CEtlWorkDocuments* documents);
    /// How long a worker that does not stop after an abort is given before its process is ended.
    void SetStopGrace(int ms) { m_stopGraceMs = ms; }
    /// Calculates the pairs anew, whatever results they have: their old results are replaced only
    /// when the new ones are committed.
    void SetRecalculate(bool recalculate) { m_recalculate = recalculate; }

    /// One run for the project's current target and source over the given models; commits
    /// its results when it is not part of a larger command. False on abort (Cancel or error).
    bool Run(const CZoArray<int>& models);

    // What the last command or run came to.
    bool WasCancelled() const { return m_control.IsCancelled(); }
    /// True when the last commit put any result into the project (a run that failed may have
    /// committed what succeeded, or nothing).
    bool HasCommitted() const { return m_committed; }
    /// True when a model or item failed (also when the run went on with the others).
    bool HasFailures() const { return !m_failures.isEmpty(); }
    /// One line per failure, naming the model (and the SYSTEM).
    const QStringList& GetFailures() const { return m_failures; }
    /// Every message the workers produced, with their model and SYSTEM.
    const QStringList& GetMessages() const { return m_messages; }
    /// Calculation items listed by the last command or run.
    int GetItemCount() const { return m_itemCount; }
    CEtlRunControl& GetRunControl() { return m_control; }
    CEtlCalcSystemList& GetItems() { return m_items; }

    // Slots of the kinds.
    virtual void BuildSystemList(const CZoArray<int>& models) {}
    virtual bool CalcSystem(CEtlCalcSystem* item);
    virtual bool ThreadBody(int index);
    virtual bool FinishL2(CEtlCalcSystem* item);
    virtual bool CalcUpperLevels(CEtlCalcSystem* item);
    virtual bool CalcPartsEtl(CEtlCalcSystem* item) { return false; }
    virtual void CalcCorrections(CEtlCalcSystem* item) {}
    /// Pushes the edited model project into its data sets and writes the absorption level of
    /// the cavities into `func`.
    virtual void UpdateModelData(IEtlModelProject& project, CEtlCalcSystem* item, CZoFunc* func,
                                 const CZoArray<int>& cavities)
    {
    }

    /// Appends an item with the model's kept parts, running under this engine, staged.
    CEtlCalcSystem* AddItem(std::unique_ptr<CEtlCalcSystem> item);
    /// True when the SYSTEM's results are complete for the model's requested level.
    bool IsSystemResultComplete(CHarloModelData* model, CHarloSystem* system) const;
    /// The same for a `level` (2 to 5); nothing is complete when it is calculated anew.
    static bool IsResultComplete(CHarloModelData* model, CHarloSystem* system, int level, bool recalculate);
    /// The level a model is to be calculated to (2 to 5).
    static int RequestedLevel(const CHarloModelData* model);

    // The split toolkit.
    CZoFunc* ResetPartsEtl(CEtlCalcSystem* item, bool clear);
    CZoFunc* CopyL2Item(CZoFunc* parent, CEtlCalcSystem* item, const QString& name, int type);
    bool IsPartOnCavities(CEtlCalcSystem* item, const TAG_ETLPARTS& part, const CZoArray<int>& cavities) const;
    bool SplitAbsorption(CZoFunc* absorption, CEtlCalcSystem* item, const TagEtlPartsList& parts,
                         const CZoArray<int>& cavities);
    CZoFunc* CalcCavityItself(CZoFunc* absorption, CEtlCalcSystem* item, const CZoArray<int>& cavities);
    CZoFunc* CalcSoundProofTotal(CZoFunc* absorption, CEtlCalcSystem* item, CZoFunc* cavityItself);
    void CalcLayerPartEtl(CZoFunc* soundProof, CZoFunc* absorption, CEtlCalcSystem* item, const TAG_ETLPARTS& part,
                          const CZoArray<int>& cavities);
    static void FixCavityItself(CZoFunc* absorption);
    /// E less all its split children (other than residuals and "Panel + Damping Material");
    /// null, and nothing left behind, when E has no such child.
    static CZoFunc* MakeResidualFunc(const QString& name, CZoFunc* etl, CHarloModelData* model,
                                     const COctaveManager* bands);
    static CZoFunc* MakePanelDampingFunc(CZoFunc* func, CHarloSystem* system, const COctaveManager* bands);
    /// (child of `type` of parts ETL kind b) - (that of kind a); zeros when either is missing.
    static void GetPartsEtlDifference(EtlSpectrum& out, CEtlCalcSystem* item, int a, int b, int type);

    /// The absorption of the target split (both engines): the level without experimental data,
    /// split by layer parts, then the level with it and the split made to add up again. Kind 2
    /// (the AC model project of a sibling-sourced model) writes the level only.
    bool SplitTargetAbsorption(CEtlCalcSystem* item, CZoFunc* parts, int kind);
    /// The pattern of every variant: a model-project proxy, the edits, the function (found by
    /// name or made), the evaluation, then the project reopened to drop the edits. Null when the
    /// proxy or the evaluation failed; the function is then removed again unless `keep`.
    CZoFunc* Variant(CEtlCalcSystem* item, bool reuse, CZoFunc* parent, const QString& name, int type,
                     const std::function<void(IEtlModelProject&)>& edit,
                     const std::function<bool(IEtlModelProject&, CZoFunc*)>& evaluate, bool keep);

    // Models of source type 2: the split of the base model project carried over.
    /// Delta1 and delta2 that the carry-over adds for the L2 item type.
    static void CarryOverDeltas(CEtlCalcSystem* item, int type, EtlSpectrum& delta1, EtlSpectrum& delta2);
    /// The absorption split of the base with the differences added.
    bool CorrectAbsorptionFromBase(CZoFunc* absorption, CEtlCalcSystem* item);
    /// out := base + delta over out's bands (no delta: a copy).
    static void SetPlus(CZoFunc* out, const CZoFunc* base, const EtlSpectrum& delta);

    // Band arithmetic over the function written.
    /// out = a - b.
    static void Subtract(CZoFunc* out, const CZoFunc* a, const CZoFunc* b);
    /// out = values of `from`.
    static void CopyValues(CZoFunc* out, const CZoFunc* from);

    /// One progress step (counted for the window) and whether the run is to stop; a stop seen
    /// by a worker marks its item as failed.
    bool StepAndCheckCancel(CEtlCalcSystem* item = nullptr);
    /// The steps an item's calculation makes at its level (its bar share is spread over them).
    int ExpectedItemSteps(CEtlCalcSystem* item) const;
    /// The rest of the item's share of the bar, when its work ended (or was never done).
    void FinishItemProgress(CEtlCalcSystem* item);
    /// The bar of one target's run: its share of the engine's share, and its steps.
    void BeginRunProgress(const CZoArray<int>& models);
    /// The engine's share of the bar over the targets of a command (`count` targets).
    void BeginTargets(int count);
    void EndTargets();
    bool IsAbortRequested(CEtlCalcSystem* item = nullptr);

protected:
    /// One model of pass 1: its staged copy the model-program run writes into.
    struct ModelRun {
        ~ModelRun();
        CHarloModelData* model = nullptr;
        std::unique_ptr<CHarloModelData> stage;
        std::shared_ptr<CEtlRevoStarter> starter; ///< its program started ahead, until the worker takes it
        std::unique_ptr<IEtlRevo> revo;       ///< lives until the worker has ended
        std::unique_ptr<CEtlWorker> worker;
        QString projectFile;
        QString workFile;                     ///< the copy of projectFile the run opens and saves
        QString copyError;                    ///< why no copy could be made
        std::atomic<int> error{0};
        bool succeeded = false;               ///< read once the worker has ended
        std::atomic<bool> failed{false};      ///< written by the worker, read while it runs
        QStringList messages;                 ///< what its worker was told (read after it ended)
        std::mutex processMutex;              ///< guards the pid against the worker reaping it
        bool ending = false;
    };
    /// The detached copy of a model that its pass-1 run writes into.
    static std::unique_ptr<CHarloModelData> MakeStage(CHarloModelData* model);
    void CommitModelRun(ModelRun& run);
    void EndModelRevo(ModelRun& run);
    /// Starts the run's program and opens its document; one that fails to start or ends before
    /// the document is open is replaced once. Throws as IEtlRevo::Open does.
    void OpenModelRevo(ModelRun& run);
    bool SignalModelProcess(ModelRun& run, bool force);
    /// Moves the items and models of the last run aside for the commit at the end.
    void RetireRun();
    /// The name lists of every model, as a command found them (SetTarget may fill them).
    std::vector<std::vector<CZoStringList>> SaveNameLists() const;
    void RestoreNameLists(const std::vector<std::vector<CZoStringList>>& lists);
    bool IsModelFailed(const CHarloModelData* model) const;
    /// After a failure stopped the run: every item neither finished nor told of yet is named
    /// as not calculated, so that the user learns each SYSTEM it left out.
    void NameItemsLeftOut();

    // Pass 1.
    /// Whether the model's target SPLs are calculated by this run.
    bool NeedsTargetSpls(const CHarloModelData* model) const;
    bool CalcTargetSpls(const CZoArray<int>& models);
    void StartModelThread(int modelIndex);
    bool AdmitModelThread(const QString& projectFile);
    bool WaitModelThreads();
    /// Starts the first items' programs ahead, once a run, while the last run of pass 1 runs
    /// (StartItemsAhead).
    void StartItemsDuringPass1();
    int ClaimNextModel();
    bool CalcModelTargetSpl(int position);

    /// An item's work on its worker: skipped when its target is not among the model's cavities;
    /// an exception escaping it fails the item and aborts the run, with its reason recorded.
    bool RunGuarded(CEtlCalcSystem* item, const std::function<bool()>& work);

    // Pass 2.
    /// The items' indices in the order they are admitted: the longest expected first.
    std::vector<int> AdmissionOrder();
    /// Starts the model programs of the next items to be admitted, from position `from` of the
    /// admission order on, ahead of their admission, a few at a time. With `beforeDocument` >= 0
    /// up to that many, while pass 1 still saves the document they open (they open it once told).
    void StartItemsAhead(int from, int beforeDocument = -1);
    /// Admits item `index`, at `position` of the admission order, and starts its worker.
    void StartItemThread(int index, int position);
    bool AdmitItemThread();
    bool WaitItemThreads();
    int ClaimNextItem();
    void ShowItemProgress(const QString& system, const QString& model);

    /// Stops every worker of the run: abort, wait, then end the processes that do not answer.
    void StopAll();
    /// The loop's pump: the window's events, the workers' steps, a wait of at most 100 ms.
    void Pump();
    /// Raises the abort (CEtlAbort) when a Cancel, an error or a failed item asks for it.
    void CheckAbort(bool pass1);
    void ShowStatus(int running, uint64_t maxPeak);

    /// Copies the staged results of everything that succeeded into the project; saves.
    void Commit();
    void AddFailure(const QString& text);
    void AddMessage(const QString& text);
    /// The "[model] [SYSTEM]" label of an item's messages.
    QString LabelOf(const CEtlCalcSystem* item) const;
    int Processors() const;
    /// The thread limit of each item's model program in pass 2 (see IEtlRevo::SetServerThreads).
    int ServerThreads() const;

    IHarloDocumentContext* m_pDoc = nullptr;
    CHarloProject* m_pProject = nullptr;
    CEtlCalcSystemList m_items;
    int m_lastLimit = -1;
    int m_processors = 1;
    CProgressState* m_pProgress = nullptr;
    bool m_ownsProgress = false;
    int m_kind = 0;
    std::vector<std::unique_ptr<ModelRun>> m_models;

    CEtlRunControl m_control;
    /// Set while a command (Calculate) holds the commit until its end.
    bool m_inCommand = false;
    int m_maxThreads = 0;
    bool m_recalculate = false;
    int m_stopGraceMs = 3000;
    std::function<bool()> m_save;
    std::unique_ptr<CEtlWorkDocuments> m_ownDocuments;
    CEtlWorkDocuments* m_pDocuments = nullptr;
    QStringList m_failures;
    QStringList m_messages;
    int m_itemCount = 0;
    bool m_committed = false;
    /// Steps of the bar one model's target SPLs give.
    int m_modelSteps = 0;
    /// The targets of the command and the one running: each gets an equal part of the bar.
    int m_targetCount = 1;
    int m_targetIndex = 0;
    bool m_hadShare = false;
    double m_shareFrom = 0.0;
    double m_shareTo = 1.0;
    std::mutex m_messageMutex;
    /// Items and models of earlier runs of the command, waiting for the commit.
    std::vector<std::unique_ptr<CEtlCalcSystem>> m_doneItems;
    std::vector<std::unique_ptr<ModelRun>> m_doneModels;
    std::mutex m_claimMutex;
    /// Model programs started ahead for items of this pass, until their start has ended.
    std::vector<std::shared_ptr<CEtlRevoStarter>> m_starting;
    /// The admission order of the run's items (AdmissionOrder).
    std::vector<int> m_order;
    /// Whether StartItemsDuringPass1 started the items' programs of this run.
    bool m_itemsStartedInPass1 = false;
    /// Pass 1: programs started ahead for the models (by project index), until a run takes one.
    std::map<int, std::shared_ptr<CEtlRevoStarter>> m_modelStarters;
};

/// The models the calculation takes, in project order: every model marked for calculation whose
/// link lists at least one input-power file.
void GetEtlCalcModelIndices(const CHarloProject* project, CZoArray<int>& out);

/// Thrown inside a run to abort it (the engine catches it).
class CEtlAbort : public std::exception {
public:
    const char* what() const noexcept override { return "ETL calculation aborted"; }
};
