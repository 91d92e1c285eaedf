// One unit of work of the ETL calculation: one SYSTEM of one model. The item drives its own
// model-program process (IEtlRevo): it opens the model's project there, makes a private work
// copy of it, isolates the SYSTEM, solves and reads results, and ends the process when it is
// done. It also loads the SYSTEM's part records from the model program's trim database and
// removes parts from a model project for the part-level calculations.
//
// The base class holds what both kinds share; the acoustic (CEtlCalcSystemAc) and structural
// (CEtlCalcSystemSt) items supply the calculations. With kind 0 the item only loads part data
// (the project manager's import of model parts).
//
// Staging: an item that runs on a worker thread works on a private copy of its SYSTEM and keeps
// what it would write into its model (pair level, part entries) aside; the engine copies its
// results into the project on the user-interface thread once the item has succeeded
// (CommitResults). Without staging (the parts import on the user-interface thread) the item
// writes into the project directly.
#pragma once

#include "etl/CEtlRevoStarter.h"
#include "etl/IEtlRevo.h"

#include "core/HarloRecords.h"
#include "element/CZoStringList.h"

#include <QList>
#include <QStringList>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CEtlRunControl;
class CEtlWorker;
class CHarloModelData;
class CHarloProject;
class CHarloSystem;
class CRevoProject;
class CZoFunc;

/// A spectrum over the model's bands.
using EtlSpectrum = std::vector<double>;

class CEtlCalcSystem {
public:
    /// Model-project names of the copy the part levels edit.
    static inline const QString kCalcModelName = QStringLiteral("EtlCalc");
    /// Message when that copy cannot be made or attached (as is, not from the string table).
    static inline const QString kAddCalcModelFailed = QStringLiteral("ERR:addCalcRevoModelPrj");
    /// Message 2132.
    static constexpr const char* kCopyFailed = "Failed to copy a file \n\nFrom:[%1]\nTo:[%2]";

    /// Kind 2 acoustic, 1 structural, 0 parts import. Starts no process.
    CEtlCalcSystem(CHarloModelData* model, CHarloSystem* system, int kind);
    /// Ends the item's model-program process.
    virtual ~CEtlCalcSystem();
    CEtlCalcSystem(const CEtlCalcSystem&) = delete;
    CEtlCalcSystem& operator=(const CEtlCalcSystem&) = delete;

    /// The maker of every item's model-program driver (the real model program by default);
    /// returns the previous one. Unit tests put their own model behind it.
    static EtlRevoFactory SetRevoFactory(EtlRevoFactory factory);
    /// A new driver from the installed maker.
    static std::unique_ptr<IEtlRevo> MakeRevo();

    // The six part lists (the SYSTEM's own unless an item keeps private ones).
    virtual TagEtlPartsList& GetLayerParts();
    virtual TagEtlPartsList& GetCavityLayerParts();
    virtual TagEtlPartsList& GetLeakParts();
    virtual TagEtlPartsList& GetDampingParts();
    virtual CZoArray<int>& GetLeakPanels();
    virtual TagPartRefAreaList& GetPartRefAreas();

    // The calculation steps, supplied by the kinds.
    /// Level 1, on the model's own project; false only when cancelled.
    virtual bool ReadExpData() { return false; }
    /// Level 2 on the work copy.
    virtual void CalcL2(bool withExperimental, bool skipSolve) {}
    /// Makes the work copy, opens it and isolates the SYSTEM in it.
    virtual bool PrepareCalcProject() { return false; }
    /// Isolates the SYSTEM in the model project the driver works on.
    virtual void IsolateSystem() {}
    /// One solve with one watt spread over the inputs (cavity or plate indices by kind).
    virtual std::unique_ptr<IEtlSolveResult> SolveInputs(const CZoArray<int>& inputs) { return nullptr; }
    virtual CZoFunc* MakeRatioFunc(bool withFlanking, int sourceType, int ratioType) { return nullptr; }
    /// Copies what the item computed into the project (user-interface thread, after success).
    virtual void CommitResults();
    /// Why the item cannot be calculated in its model: a source of its SYSTEM gets no input
    /// power there (it is an input subsystem of another model but not of this one, or none of
    /// the SYSTEM's subsystems is an input subsystem of the model), so its ETL would miss that
    /// source's path and come out wrong. Empty when it can be calculated.
    virtual QString MissingInputReason() const { return {}; }
    /// A middle-target item (the acoustic path through one cavity) rather than a whole SYSTEM.
    virtual bool IsMiddleTargetItem() const { return false; }
    /// The parts the item's level-4 split makes a variant of, as far as the SYSTEM's part records
    /// know them; before they were ever loaded, a guess from its panels.
    int CountParts();

    // Used by the engine.
    /// Starts the model program, opens the model's project and records the process (state 2 to 3);
    /// a program started ahead for the item is taken over instead.
    void StartRevo();
    /// A model program started ahead for the item, for StartRevo to take over.
    void SetRevoStarter(std::shared_ptr<CEtlRevoStarter> starter) { m_starter = std::move(starter); }
    bool HasRevoStarter() const { return m_starter != nullptr; }
    std::shared_ptr<CEtlRevoStarter> TakeRevoStarter() { return std::move(m_starter); }
    /// A program started ahead before the item's document existed goes on to open it (the
    /// item's document as SetRevoDocument gave it).
    void OpenRevoDocumentAhead()
    {
        if (m_starter)
            m_starter->OpenDocument(m_revoDocument);
    }
    /// The model-program document the item opens in place of its model's own (a work copy of
    /// it); empty: the model's own.
    void SetRevoDocument(const QString& path) { m_revoDocument = path; }
    /// The model's own model-program document.
    QString GetRevoDocumentPath() const;
    void ResetTargetName();
    /// Twice the peak memory of the item's process while it is up (state 3), else 0.
    uint64_t GetPeakMemory() const;
    /// Index of the item's target in the model's cavity list, -1 when absent.
    int GetTargetCavityIndex() const;
    /// With `current` the link's model-project index; else the one before the model's own.
    int GetRefModelIndex(bool current) const;
    /// Ends the item's process (asking it to quit first); the item's thread calls it at its end.
    void EndRevo();
    /// Ends the process by its pid from another thread when it does not answer (abort).
    /// `force`: SIGKILL instead of SIGTERM. False when no process is published.
    bool SignalProcess(bool force);

    // Part records (loading and removal from a model project).
    /// Fills the six lists; false only when cancelled (the lists then stay empty).
    bool LoadPartsData(bool force);
    void StripPanels(IEtlModelProject& project);
    void StripLeaksAndDamping(IEtlModelProject& project);
    void StripPanelLayers(IEtlModelProject& project);
    void StripCavityFaces(IEtlModelProject& project, const CZoArray<int>& cavities, bool wholeShells,
                          bool panelsOnly);
    void RemovePartLayers(IEtlModelProject& project, const TAG_ETLPARTS& part, const CZoArray<int>& cavities,
                          CZoArray<int>& touchedPanels);
    void RemovePartDamping(IEtlModelProject& project, const TAG_ETLPARTS& part, CZoArray<int>& touchedPanels);
    void RemoveAllLeaks(IEtlModelProject& project);
    void KeepOnlyLeak(IEtlModelProject& project, const TAG_ETLPARTS& leak);
    /// False when the layer with these fields stays in place (kept group or kept part).
    bool IsRemovablePart(const QString& f1, const QString& f3) const;
    /// Position of the cavity name among the SYSTEM cavities, -1 when none.
    int FindSystemCavity(const QString& name) const;
    /// Deletes the removable layers (and damping layers); the layers and damping layers left.
    int StripTrim(IEtlTrim& trim, bool withDamping);
    void StripFaceTrims(IEtlTrimFace& face, bool withDamping);
    void StripShellTrims(IEtlTrims& trims, bool withDamping);

    // The work copy and the calculation model project.
    /// Proxy of the model project the part levels edit: "EtlCalc", a copy of model project 0
    /// made unless `reuse` finds one; the driver's index then points at it.
    bool AddCalcModelProject(int* outIndex, std::unique_ptr<IEtlModelProject>& project, bool reuse);
    /// Closes and opens the project file again, dropping every unsaved edit.
    void ReopenProject();
    /// "<work folder>/<project title>[<SYSTEM>]#<model ID><-wF|-woF>.revo"; the model ID keeps the
    /// items of two models on one project file apart; the names are made fit for a file name.
    QString MakeWorkCopyName(bool withFlanking) const;
    /// The work-copy procedure (the kinds' PrepareCalcProject): copy, open, IsolateSystem (in
    /// memory: a reopen gives the model as it was).
    bool MakeWorkCopy();

    // Values.
    /// Band count of the model.
    int GetBandCount() const;
    double GetBandFreq(int band) const;
    /// A subsystem's total-DLF spectrum (experimental first when asked) of the driver's own
    /// model project (`useCurrentModel`) or of model project 0.
    bool GetTdlf(EtlSpectrum& out, const QString& subsystem, bool preferExperimental, bool useCurrentModel);
    /// The volume-weighted mean over cavities; all zero when the weights sum to zero.
    void GetCavityTdlfAverage(EtlSpectrum& out, const CZoArray<int>& cavities, bool preferExperimental,
                              bool useCurrentModel);
    /// The area-weighted mean over plates.
    void GetPanelTdlfAverage(EtlSpectrum& out, const CZoArray<int>& plates, bool preferExperimental,
                             bool useCurrentModel);
    /// 10 lg(2 pi f eta) per band where eta > 0, 0 elsewhere; nothing for a null function.
    static void SetAbsorptionLevel(const EtlSpectrum& tdlf, CZoFunc* func);
    /// A band function of the item's model below `parent` (found by name or made).
    CZoFunc* GetOrAddFunc(const QString& name, int type, CZoFunc* parent) const;

    /// The name of a cavity or plate of the model ("" outside the list).
    QString CavityName(int index) const;
    /// MissingInputReason's text for the item's subsystems `members` of list `list` (1 plates,
    /// 2 cavities) when none of them is an input subsystem: it names those that are input
    /// subsystems of another model of the project, else all of them (`except` left out).
    QString NoInputText(const CZoArray<int>& members, int list, int except) const;
    /// The names of `members` (list as above, `except` left out) that are no input subsystem of
    /// the item's model but are one of another model of the project: sources the SYSTEM has
    /// that get no input power here.
    QStringList SourcesWithoutInput(const CZoArray<int>& members, int list, int except) const;
    /// MissingInputReason's text naming the sources `names` that get no input power in the
    /// item's model; `none` when the item has no source with input power at all.
    static QString MissingSourcesText(const QStringList& names, bool none);
    QString PlateName(int index) const;
    /// Whether the subsystem `name` of list `list` is an input subsystem of a model of the
    /// project other than the item's.
    bool IsInputOfAnotherModel(const QString& name, int list) const;

    // Progress and cancel.
    /// Runs under an engine's control (null: the user-interface thread's progress window).
    void SetRunControl(CEtlRunControl* control) { m_pControl = control; }
    /// True when the run is to stop: a Cancel or an error elsewhere. Steps nothing.
    bool IsAbortRequested() const;
    /// One progress step, then the same question.
    bool StepAndCheckCancel();
    /// Works on a private copy of the SYSTEM; model writes are kept aside until CommitResults.
    void EnableStaging();
    bool IsStaged() const { return m_stagedSystem != nullptr; }
    /// On the staged copy: the current pair's results are dropped, so the item makes them anew.
    virtual void ForgetPairResults();
    /// The model's pair level as the item left it, -1 when it set none.
    int GetStagedPairLevel() const { return m_stagedPairLevel; }
    /// Records the model's level for the current cavity pair.
    void SetModelPairLevel(int level);
    /// Registers a part in the model unless a part of the same first and third field is there.
    void AddModelPartEntry(const QString& f1, const QString& f2, const QString& f3, const QString& f4,
                           const QString& f5);

    // Fields the engine and the items share (names as the calculation's description has them).
    CHarloProject* m_pProject = nullptr;
    CHarloModelData* m_pModel = nullptr;
    TagSubsystemList* m_pPlateList = nullptr;
    TagSubsystemList* m_pCavityList = nullptr;
    CHarloSystem* m_pSystem = nullptr;      ///< the SYSTEM the item writes (its staged copy when staged)
    CHarloSystem* m_pTargetSystem = nullptr; ///< the SYSTEM of the project
    CZoArray<int> m_panels;
    CZoArray<int> m_cavities;
    std::unique_ptr<CEtlWorker> m_pThread;
    std::atomic<int> m_state{0};
    CRevoProject* m_pRevoLink = nullptr;
    QString m_revoDocument;
    int m_baseModelIndex = 0;
    std::unique_ptr<IEtlRevo> m_revo;
    std::shared_ptr<CEtlRevoStarter> m_starter; ///< goes before the driver: it may wait for a start
    QString m_targetName;
    QString m_workCopyPath;
    CZoStringList m_keptGroups;
    CZoStringList m_keptPairGroups;
    CZoStringList m_keptPairNumbers;
    std::atomic<int> m_error{0};
    int m_kind = 0;
    std::atomic<int64_t> m_processId{0};
    /// Set once the item's work ended with success (read by the engine after the thread ended).
    bool m_succeeded = false;
    /// Its share of the run's progress bar (set before it starts), and what its worker gave of
    /// it so far by its steps (only its worker writes these while it runs).
    int m_progressUnits = 0;
    int m_progressSteps = 0;
    int m_unitsGiven = 0;
    /// Set when the item's part lists were (re)loaded and belong to the SYSTEM.
    bool m_partsLoaded = false;
    /// The item's position in the engine's list (work-file names of parallel items).
    int m_position = 0;
    /// What the item's worker was told (read by the engine once the worker has ended).
    QStringList m_messages;

protected:
    /// The trims of a panel toward a cavity, fetched once per walk.
    struct TrimCursor {
        int panel = -1;
        int cavity = -1;
        std::unique_ptr<IEtlTrims> trims;
        std::unique_ptr<IEtlTrimFace> face;
        long trimIndex = -1;
        std::unique_ptr<IEtlTrim> trim;
    };
    bool FindPartTrim(IEtlTrimDb& db, int panel, int cavity, long trimIndex, TrimCursor& cursor);
    IEtlTrims* FindPanelTrims(IEtlTrimDb& db, int panel, TrimCursor& cursor);
    std::unique_ptr<IEtlTrimDb> TrimDbOf(IEtlModelProject& project);

    void LoadLeakParts(int panel, IEtlTrims& trims);
    void LoadDampingParts(int panel, IEtlTrims& trims);
    void LoadLayerParts(int panel, IEtlTrims& trims);
    void LoadCavityLayerParts(IEtlTrimDb& db);
    void MakePartRefAreas();
    void ClearPartLists();
    /// The model's name of a part's layer ("" when its first two fields are not both set).
    bool ReadPartFields(const IEtlTrimLayer& layer, QString f[5]) const;
    /// Moves a function of the staged SYSTEM into the project's SYSTEM, replacing its namesake.
    void CommitFunction(const QString& name) const;
    /// Registers in the model the part entries the item found.
    void CommitPartEntries();

    CEtlRunControl* m_pControl = nullptr;
    std::unique_ptr<CHarloSystem> m_stagedSystem;
    int m_stagedPairLevel = -1;
    struct PartEntry {
        QString f[5];
    };
    std::vector<PartEntry> m_stagedPartEntries;
    /// Guards the published pid against the worker reaping its process.
    mutable std::mutex m_processMutex;
};

/// The engine's owning list of items.
class CEtlCalcSystemList {
public:
    CEtlCalcSystemList() = default;
    CEtlCalcSystemList(const CEtlCalcSystemList&) = delete;
    CEtlCalcSystemList& operator=(const CEtlCalcSystemList&) = delete;

    int GetSize() const { return int(m_items.size()); }
    CEtlCalcSystem* GetAt(int i) const { return i >= 0 && i < GetSize() ? m_items[size_t(i)].get() : nullptr; }
    CEtlCalcSystem* Add(std::unique_ptr<CEtlCalcSystem> item);
    /// Deletes every item (waiting for their threads).
    void RemoveAll();
    /// Hands every item over and leaves the list empty.
    std::vector<std::unique_ptr<CEtlCalcSystem>> TakeAll() { return std::move(m_items); }

    /// Items queued or claimed (state 1 or 2).
    int CountPending() const;
    /// Items whose thread has not ended (ended thread objects are deleted on the way).
    int CountRunningThreads();
    uint64_t GetMaxPeakMemory() const;

private:
    std::vector<std::unique_ptr<CEtlCalcSystem>> m_items;
};
