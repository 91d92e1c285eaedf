// The real model program behind a calculation item: a CRevoManager (its own `revo
// --automation` process, started on first use and ended with the driver) and the automation
// proxies of the model program's objects.
#pragma once

#include "etl/IEtlRevo.h"

#include "automation/CRevoManager.h"
#include "automation/CRevoSEAData.h"

#include "element/CZoVecFunc.h"

#include <QHash>

#include <map>
#include <memory>
#include <optional>
#include <utility>

class CRevoModelProject;

class CEtlRevoDriver : public IEtlRevo {
public:
    CEtlRevoDriver() = default;
    /// Ends the process (CRevoManager's destructor).
    ~CEtlRevoDriver() override = default;

    CRevoManager& Manager() { return m_revo; }

    void AttachModelData(CRevoProject* link, int sourceType) override;
    void SetServerThreads(int threads) override;
    void Open() override;
    void Connect() override;
    bool HasOpenProject() const override;
    int64_t GetProcessID() const override { return m_revo.GetProcessID(); }
    QString GetProjectFilePath() const override { return m_revo.GetProjectFilePath(); }
    void SetProjectFilePath(const QString& path) override;
    void CloseProject() override;
    void ReopenProject() override;
    bool SaveProject() override;
    void Quit() override;

    int GetModelIndex() const override { return m_revo.GetModelProjectIndex(); }
    void SetModelIndex(int index) override { m_revo.SetModelProjectIndex(index); }
    long GetModelProjectCount() override;
    bool CopyModelProject(long index, const QString& name, bool flag, int* copyIndex) override;
    std::unique_ptr<IEtlModelProject> GetModelProject(int index) override;

    bool GetTDlfArray(const QString& subsystem, QList<double>* values, int index) override;
    bool GetTDlfArrayPreferExp(const QString& subsystem, QList<double>* values, int index) override;
    bool SetTDlfArray(const QString& subsystem, const QList<double>& values) override;
    bool SetTDlfArrays(const QStringList& subsystems, const QList<QList<double>>& values) override;
    std::unique_ptr<IEtlExpData> GetExpData(int index) override;

    void IsolateSubsystems(const TagSubsystemList& plates, const CZoArray<int>& chosenPlates,
                           const TagSubsystemList& cavities, const CZoArray<int>& chosenCavities) override;
    void IsolateSubsystemGroups(const TagSubsystemList& plates, const CZoArray<int>& chosenPlates,
                                const TagSubsystemList& cavities, const CZoArray<int>& chosenCavities,
                                const CZoArray<int>& extraPlates) override;

    std::unique_ptr<IEtlSolveResult> SolveBy1W(const QString& subsystem, int index) override;
    std::unique_ptr<IEtlSolveResult> SolveWithInputPowerFile(const QString& path, bool importFlag,
                                                              int index) override;

    bool RunModelCalculation(CHarloModelData* model) override;
    void UpdateExpTDLFData() override;

    /// The name the model program gives a subsystem name: a name without a wave mark takes the
    /// mark of its kind in the base model (as the model program completes names), asked once per
    /// name while the project stays open. False when the model program cannot say.
    bool CompleteName(const QString& name, QString* completed);
    /// The modal densities of model project `index` (-1 the driver's own), read whole once while
    /// the project stays open and its data are not rebuilt; null when the model program has none.
    const CZoVecFunc* GetModalDensities(int index);
    /// The hybrid data of model project `index` as its rebuild gave it.
    void KeepHybridData(int index, const CDispatch& hybrid) { m_hybrid[index] = hybrid; }
    /// Forgets what was read of the model projects' data (their data were rebuilt).
    void ForgetModelData()
    {
        m_densities.clear();
        m_hybrid.clear();
        m_tdlfs.clear();
        m_expTdlfs.clear();
        m_knownOutline.reset();
    }

    /// The trim database of model project `index` read whole and edited in one call (while the
    /// bulk writes are on): every walk until the next call of another kind shares one outline.
    struct TrimSession;
    std::unique_ptr<IEtlTrimDb> OutlineTrimDatabase(const CRevoModelProject& project, int index);
    /// Sends the trim edits made so far and forgets the outline: called before anything else
    /// is asked of the model program, which then sees every edit as one call per edit leaves it.
    void SettleTrims();
    /// Takes the trim edits queued for model project `index` and forgets the outline, for a
    /// caller that sends them itself; false (nothing taken) when none are queued for it.
    bool TakeTrimEdits(int index, QStringList* shells, QList<int>* edits);

private:
    CRevoManager m_revo;
    bool m_connected = false;
    QHash<QString, QString> m_completed;
    /// The hybrid data of model project `index` (-1 the driver's own), fetched once while the
    /// project stays open and its data are not rebuilt; false (after the manager's message) when
    /// it cannot be had.
    bool GetHybridData(int index, CRevoHSEAData* hsea);

    std::map<int, std::unique_ptr<CZoVecFunc>> m_densities; // null: none to be had
    std::map<int, CDispatch> m_hybrid; // the hybrid data's object, empty when it has none
    std::shared_ptr<TrimSession> m_trims; // the open outline, null when none

    /// The total DLFs of every subsystem of a model project's hybrid data, read in one call at
    /// the first question and kept until the next call that may change them.
    struct TDlfTable {
        bool usable = false;
        qsizetype bands = 0;
        QHash<QString, qsizetype> at; // name -> its spectrum's first value in `all`
        QList<double> all;
    };
    std::map<int, TDlfTable> m_tdlfs;
    /// The same of the experimental total DLFs (GetExpTDlfArrays), kept as long.
    std::map<int, TDlfTable> m_expTdlfs;
    /// A table of the hybrid data's `member` (names, then one spectrum per name); unusable when
    /// the model program has no such member or cannot answer.
    static TDlfTable ReadTable(const CRevoHSEAData& hsea, const QString& member);
    /// The spectrum of `subsystem` under the name the model program completes; false when the
    /// table cannot say.
    static bool FromTable(const TDlfTable& table, const QString& subsystem, QList<double>* values);
    /// The spectrum the model program's GetTDlfArray gives `subsystem` of model project
    /// `resolved`, from the table; false when the table cannot say (the model program is asked).
    bool CachedTDlf(int resolved, const CRevoHSEAData& hsea, const QString& subsystem, QList<double>* values);
    /// After a call that may change the data (a write, an isolation, a solve, a copy).
    void ForgetTDlfs()
    {
        m_tdlfs.clear();
        m_expTdlfs.clear();
        m_knownOutline.reset();
    }
    /// The trim outline of the model project the last reopen or copy gave (index, tokens), until
    /// anything may change the model projects.
    std::optional<std::pair<int, QStringList>> m_knownOutline;
};
