// The trim optimisation: for every shell that carries trim towards a target cavity, two limits
// of what its trim can do for the target's SPL, computed on temporary copies of the base model:
//   IL=0   the shell's trims towards the targets insulate nothing (the SPL rises);
//   IL=inf fibre is added to the shell's trims in steps until the SPL stops falling (the SPL
//          of the converged thickness and the fibre mass it takes).
// The results are band functions below each followed load case's result data in the base model
// project; the search of the IL=inf limit is logged in TrimOpt.log beside the document.
//
// A run that fails stops with its reason in the log, removes the limit model it worked on and
// leaves the failing shell's results as they were; a cancelled run leaves the document as it was
// before it (no result, function, column or limit model of its own stays); only one run works at
// a time.
#pragma once

#include "element/CMElement.h"
#include "element/CZoSubsystemTable.h"

#include <QFile>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CASEAModelData;
class CHSEAModelData;
class CHSEAProject;
class CHSEAResultData;
class COctaveManager;
class CTrimOptFunc;
class CZoTrimDatabase;
class CZoTrimMap;
class CZoTrimMapSet;
class CZoUnfixVecFunc;

/// What the optimisation asks of the open document.
class ITrimOptDocument {
public:
    virtual ~ITrimOptDocument() = default;
    /// A copy of model project `index` named `name`, added to the document (null on failure).
    virtual CHSEAProject* CopyModelProject(int index, const QString& name) = 0;
    /// Removes a model project from the document without asking.
    virtual bool RemoveModelProject(CHSEAProject* project) = 0;
    /// Builds (or rebuilds) the hybrid data of a modified model project from the base model's.
    virtual CHSEAModelData* BuildHybridModel(CHSEAProject* project) = 0;
    /// The program setting named by string `id`; false when absent.
    virtual bool GetSetting(int id, QString& value) const = 0;
    /// The document's file (empty when never saved).
    virtual QString GetDocumentPath() const = 0;
    virtual void SetModifiedFlag() = 0;
};

class CTrimOpt {
public:
    /// The fibre added for the IL=inf limit: density (kg/m^3) and flow resistivity (N s/m^4).
    static constexpr double kFibreDensity = 50.0;
    static constexpr double kFibreFlowResistivity = 14142.1;

    explicit CTrimOpt(ITrimOptDocument* document);
    ~CTrimOpt();
    CTrimOpt(const CTrimOpt&) = delete;
    CTrimOpt& operator=(const CTrimOpt&) = delete;

    /// Whether some optimisation is running now (a second one is refused).
    static bool IsRunning();

    /// The followed load cases (input-power data sets of the base model project).
    void SetModelList(const CMElementList& inputs);
    /// The target cavities; the first is the one optimised.
    void SetTargetCavities(const CZoSubsystemTable& cavities);
    /// One flag per base band (nonzero: selected), for the caller to fill.
    std::vector<int>& GetBandFlags() { return m_bandFlags; }

    /// The whole optimisation; false (with the reason in GetLastError) on any failure.
    bool Run();
    /// Settles the last run once no cancel can come any more (on the thread that owns the
    /// document, after Run returned): a cancel that came after the run's last look at its flag
    /// still takes back all the run changed. True when the run stands (it succeeded and was not
    /// cancelled); then what it kept to put back is let go.
    bool EndRun(bool succeeded);
    /// True when every shell is done for every followed load case already (never in single-
    /// shell mode); reads the settings and the stored results, computes nothing.
    bool AreAllShellsDone();
    /// The IL=0 model of one shell: a copy of the base model whose trims towards the targets
    /// insulate nothing (added to the document). Null on failure (nothing left behind).
    CHSEAProject* CreateIL0Model(const QString& shell, const QString& cavity);

    // Read access for the result views.
    QString GetTargetCavity() const;
    const CZoSubsystemTable& GetShells() const { return m_shells; }
    const std::vector<CHSEAResultData*>& GetResultData() const { return m_results; }
    ITrimOptDocument* GetDocument() const { return m_document; }
    CHSEAProject* GetBaseModel() const { return m_base; }
    CASEAModelData* GetBaseAnalytical() const { return m_baseAnalytical; }
    CTrimOptFunc* GetIL0Func(CHSEAResultData* result);
    CTrimOptFunc* GetILInfFunc(CHSEAResultData* result);
    CZoUnfixVecFunc* GetMassFunc(CHSEAResultData* result);
    /// Mass of the shell's trims towards the targets (kg); DR layers left out when asked.
    double GetShellTrimMass(const QString& shell, bool withoutDR) const;
    const QString& GetLastError() const { return m_lastError; }
    /// The reason a cancelled run gives (GetLastError).
    static QString CancelledText();

    /// The run stops between two solves once `cancel` is set (null: never); it then ends as a
    /// failure does, with CancelledText as its reason, and puts back what it changed.
    void SetCancelFlag(const std::atomic<bool>* cancel) { m_cancel = cancel; }
    bool WasCancelled() const { return m_cancel && m_cancel->load(); }
    /// How far a run is: limit models begun of the run's total (two per shell) and the name of
    /// the one being built. Safe to ask from another thread while Run works.
    struct Progress {
        int begun = 0;
        int total = 0;
        QString title;
    };
    Progress GetProgress() const;
    /// The log file of the last IL=inf pass.
    QString GetLogPath() const;

    // Settings (read from the program's settings by Run).
    double m_step = 10.0;         ///< thickness step (mm)
    double m_tolerance = 0.0001;  ///< convergence: SPL change per mm of step
    int m_iterationLimit = 20;
    int m_singleShell = 0;
    QString m_singleShellName;

private:
    struct Guard;
    void LoadSettings();
    void CollectShells();
    bool PrepareResultData();
    CHSEAResultData* FindResultData(const CMElement* input) const;
    bool CalcAllIL0();
    bool CalcIL0ForShell(const QString& shell);
    bool CalcAllILInf();
    bool CalcILInfForShell(const QString& shell);
    CHSEAProject* CreateILInfModel(const QString& shell);
    bool IterateThickness(const QString& shell, CHSEAResultData* result, CHSEAProject* model);
    bool CheckConvergence(const QString& shell, CHSEAResultData* result, CHSEAResultData* work,
                          CHSEAProject* model, std::vector<int>& converging, double thickness);
    bool IsShellDone(const QString& shell);
    QStringList ShellsToWork(bool& ok) const;
    CTrimOptFunc* SplFunc(CHSEAResultData* result, int nameId, bool create);
    int ShellColumn(CZoUnfixVecFunc* func, const QString& shell, double fill);
    /// A result of one load case on a limit model's hybrid data; it stands in the model project
    /// (which its solve and SPLs read) until the returned holder lets it go.
    /// What a run changes, as it stood before the run: a cancelled run puts it back.
    struct Before;
    void KeepBefore(CHSEAResultData* result);
    void PutBack();
    struct WorkResult;
    std::unique_ptr<WorkResult> MakeWorkResult(CHSEAProject* model, CHSEAResultData* followed) const;
    bool SolveWork(CHSEAResultData* work, CHSEAProject* model, const std::vector<int>& flags) const;
    void RemoveLimitModel(CHSEAProject* model);
    bool Fail(const QString& why);
    void BeginLimitModel(const QString& title);
    void Log(const QString& text);
    CZoTrimMapSet* TrimSet(CHSEAProject* project, const QString& shell) const;
    std::vector<CZoTrimMap*> TargetMaps(CZoTrimMapSet* set) const;

    ITrimOptDocument* m_document;
    CHSEAProject* m_base = nullptr;
    CASEAModelData* m_baseAnalytical = nullptr;
    const COctaveManager* m_bands = nullptr;
    CZoTrimDatabase* m_baseTrims = nullptr;
    CZoSubsystemTable m_targets;
    CZoSubsystemTable m_shells;
    CMElementList m_inputs;
    std::vector<CHSEAResultData*> m_results;
    std::unique_ptr<Before> m_before;         ///< from Run until EndRun (or the next Run)
    std::vector<CHSEAProject*> m_limitModels; ///< made by the run and not removed yet
    std::vector<int> m_bandFlags;
    QFile m_log;
    QString m_lastError;
    const std::atomic<bool>* m_cancel = nullptr;
    mutable std::mutex m_progressMutex;
    Progress m_progress;
};
