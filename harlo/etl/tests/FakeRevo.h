// A small model program behind the engine's driver interface, for the engine's own unit tests:
// an SEA model of plates and cavities whose loss factors follow from base values, trims (layers
// absorb on the cavity side, damping layers damp the plate) and leaks (couple the two cavities
// of a shell). Solves are dense solves of the power balance. Project files are real files, so
// copying, saving and reopening behave as the engine expects; the process can be a real child
// process that the engine may end by its pid. Counters let tests see what the engine did.
#pragma once

#include "etl/IEtlRevo.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class CChildProcess;

struct FakeLayer {
    QString typeText;      ///< "group\nname\nnumber\nmaterial\ndisplay"
    double absorption = 0; ///< added to the loss of the cavity on the layer's face
    double damping = 0;    ///< added to the loss of the plate (damping layers)
};

struct FakeTrim {
    bool userDefined = false;
    std::vector<FakeLayer> layers;
    std::vector<FakeLayer> dampingLayers;
};

struct FakeFace {
    QString cavity;
    std::vector<FakeTrim> trims;
    bool modified = false;
};

struct FakeLeak {
    QString name;
    double clf = 0; ///< added to the coupling of the shell's two cavities
};

struct FakeShell {
    QString plate;
    FakeFace faces[2];
    std::vector<FakeLeak> leaks;
    std::vector<FakeLayer> dampingLayers;
};

/// One model project: subsystems with base loss factors, couplings and the trims of its shells.
struct FakeModel {
    QString name;
    QStringList names;          ///< plain names
    QList<int> cavity;          ///< 1 for a cavity, 0 for a plate
    QList<double> damping;      ///< base damping loss factor per subsystem
    std::map<std::pair<int, int>, double> couplings; ///< base coupling loss factor (both ways)
    std::vector<FakeShell> shells;
};

/// The loss factors the model program holds for a model project (its hybrid data), per band.
struct FakeLossFactors {
    std::vector<std::vector<double>> damping;              ///< [subsystem][band]
    std::vector<std::vector<std::vector<double>>> coupling; ///< [from][to][band]
};

struct FakeProjectFile {
    std::vector<FakeModel> models;
    std::vector<FakeLossFactors> hsea; ///< empty: made from the models on opening
};

/// What every fake process did, for the tests (reset by the test).
struct FakeStats {
    std::atomic<int> opens{0};
    std::atomic<int> solves{0};
    std::atomic<int> starts{0};
    std::atomic<int> startingNow{0};
    std::atomic<int> maxStarting{0};
    std::atomic<int> aliveNow{0};
    std::atomic<int> maxAlive{0};
    std::atomic<int> quits{0};
    std::atomic<int> quittingNow{0};
    std::atomic<int> maxQuitting{0};
    std::mutex pidMutex;
    std::vector<int> serverThreads; ///< the thread limit of every process started (under pidMutex)
    std::vector<int64_t> pids; ///< every real process started
    void Reset();
};

class FakeRevo : public IEtlRevo {
public:
    struct Options {
        std::vector<double> freqs;       ///< the model's band centres
        int startDelayMs = 0;            ///< time a process takes to come up
        int solveDelayMs = 0;            ///< time every solve takes
        int quitTogether = 0;            ///< a quit waits (up to 5 s) until this many processes quit at once
        bool realProcess = false;        ///< a real child process stands for the model program
        bool solvesIgnoreAbort = false;  ///< a solve waits until the process is ended
        bool failItemSolves = false;     ///< solves of the items (not of the target-SPL pass) raise the
                                         ///< model program's error, which ends the run
        std::function<bool(const QString& project, int modelIndex)> failModelCalculation;
        /// A real process started before it was attached (a start ahead of its document) ends
        /// just before it would open model project `modelIndex` when this says so.
        std::function<bool(int modelIndex)> startedAheadEnds;
        /// A real process, however started, ends just before it would open model project
        /// `modelIndex` when this says so.
        std::function<bool(int modelIndex)> endsBeforeOpen;
        /// A real process ends right after it opened its document when this says so.
        std::function<bool()> endsOnceOpen;
        /// The program cannot be started: the message a start that fails shows, then the stop.
        QString startFails;
        std::function<bool()> abortRequested;
        int measuredBands = -1;          ///< measured ratios and coherences from band 0 up to this; -1 all
        double measuredPlates = 1.0;     ///< measured total DLF of a plate over its calculated one; 1: not measured
    };
    static Options& Config();
    static FakeStats& Stats();
    /// A factory for CEtlCalcSystem::SetRevoFactory.
    static EtlRevoFactory Factory();

    static bool WriteProjectFile(const QString& path, const FakeProjectFile& file);
    static bool ReadProjectFile(const QString& path, FakeProjectFile& file);
    /// The loss factors a model project's trims and base values give.
    static FakeLossFactors Derive(const FakeModel& model, const std::vector<double>& freqs);
    /// Energies of a solve of the loss factors with the given input powers (per band).
    static std::vector<std::vector<double>> Solve(const FakeLossFactors& lf, const std::vector<double>& freqs,
                                                  const std::vector<std::vector<double>>& power);

    FakeRevo();
    ~FakeRevo() override;

    void AttachModelData(CRevoProject* link, int sourceType) override;
    void SetServerThreads(int threads) override { m_serverThreads = threads; }
    void Open() override;
    void Connect() override;
    bool HasOpenProject() const override { return m_open; }
    int64_t GetProcessID() const override { return m_pid; }
    QString GetProjectFilePath() const override { return m_path; }
    void SetProjectFilePath(const QString& path) override;
    void CloseProject() override;
    bool SaveProject() override;
    void Quit() override;

    int GetModelIndex() const override { return m_index; }
    void SetModelIndex(int index) override { m_index = index; }
    long GetModelProjectCount() override;
    bool CopyModelProject(long index, const QString& name, bool flag, int* copyIndex) override;
    std::unique_ptr<IEtlModelProject> GetModelProject(int index) override;

    bool GetTDlfArray(const QString& subsystem, QList<double>* values, int index) override;
    bool GetTDlfArrayPreferExp(const QString& subsystem, QList<double>* values, int index) override;
    bool SetTDlfArray(const QString& subsystem, const QList<double>& values) override;
    std::unique_ptr<IEtlExpData> GetExpData(int index) override;

    void IsolateSubsystems(const TagSubsystemList& plates, const CZoArray<int>& chosenPlates,
                           const TagSubsystemList& cavities, const CZoArray<int>& chosenCavities) override;
    void IsolateSubsystemGroups(const TagSubsystemList& plates, const CZoArray<int>& chosenPlates,
                                const TagSubsystemList& cavities, const CZoArray<int>& chosenCavities,
                                const CZoArray<int>& extraPlates) override;

    std::unique_ptr<IEtlSolveResult> SolveBy1W(const QString& subsystem, int index) override;
    std::unique_ptr<IEtlSolveResult> SolveWithInputPowerFile(const QString& path, bool importFlag, int index) override;

    bool RunModelCalculation(CHarloModelData* model) override;
    void UpdateExpTDLFData() override {}

    // For the adapters of this file.
    FakeModel& ModelAt(int index);
    FakeLossFactors& LossAt(int index);
    int Resolve(int index) const { return index < 0 ? m_index : index; }
    /// Throws as the automation client does when the process has ended.
    void CheckAlive() const;

private:
    std::unique_ptr<IEtlSolveResult> SolveWith(int model, const std::vector<std::vector<double>>& power,
                                               const QStringList& inputs);
    int IndexOf(int model, const QString& name);
    void StartProcess();

    QString m_path;
    int m_index = 0;
    bool m_started = false;
    bool m_open = false;
    bool m_inModelCalculation = false;
    bool m_startedUnattached = false;
    int64_t m_pid = 0;
    int m_serverThreads = 0;
    std::unique_ptr<CChildProcess> m_child;
    FakeProjectFile m_doc;
};
