// The design program's driver of one model-program process for one model of the design project:
// it starts the process on first use, opens the model's project there, runs the calculations
// the design program needs (the target-SPL pass, single solves, the isolation of a SYSTEM in a
// work copy, total DLF spectra) and writes their results into the model. The process it started
// ends with it. One thread uses a manager at a time; managers of different models run in
// parallel, each with its own process.
#pragma once

#include "automation/CRevoWrapper.h"
#include "core/HarloRecords.h"
#include "core/IHarloCalcThread.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

class CHarloModelData;
class CHSEASysWrapper;
class CRevoASEAData;
class CRevoGClfData;
class CRevoHSEAData;
class CRevoModelProject;
class CRevoProject;
class CRevoResultData;
class CZoCOMObject;
class CZoFunc;

class CRevoManager {
public:
    // Element type ids of a model project's children, as the model program numbers them.
    static constexpr long kASEADataId = 1;
    static constexpr long kHSEADataId = 48;
    static constexpr long kResultDataId = 51;
    static constexpr long kInputPowerDataId = 60;
    /// In the SEA modelling sibling: the user-defined data this manager adds.
    static constexpr long kCorvelUserDataId = 95;
    /// Value written into cut couplings.
    static constexpr double kCutClf = 1e-20;

    /// Whether writes of many pairs or subsystems go to the model program in its internal bulk
    /// members (a few calls) or one call per pair and direction through its documented members.
    /// Both leave the same data bit for bit; the switch lets tests and benchmarks compare them.
    static void SetBulkWrites(bool bulk);
    static bool BulkWrites();

    /// Unconnected, hidden, empty path; with a link, AttachModelData(link, kind).
    explicit CRevoManager(CRevoProject* link = nullptr, int kind = 0);
    /// As above; with `nextModel` the model-project index is the link's plus one.
    CRevoManager(CRevoProject* link, bool nextModel, int kind);
    /// Ends the process this manager started (QuitRevo).
    virtual ~CRevoManager();
    CRevoManager(const CRevoManager&) = delete;
    CRevoManager& operator=(const CRevoManager&) = delete;

    /// Takes the project path and model-project index from the link; starts nothing. `kind` is
    /// the model's source kind: 0 and 2 find the file in the design project's folder, 1 in its
    /// work folder.
    void AttachModelData(CRevoProject* link, int kind);
    void AttachModelData(CRevoProject* link, bool nextModel, int kind);
    /// A different path closes the open project; the next access opens the new one.
    void SetProjectFilePath(const QString& path);
    const QString& GetProjectFilePath() const { return m_strProjectPath; }
    CRevoProject* GetLink() const { return m_pLink; }
    int GetModelProjectIndex() const { return m_nModelProjectIndex; }
    void SetModelProjectIndex(int index) { m_nModelProjectIndex = index; }
    /// The process id read at connection; 0 before.
    long GetProcessID() const { return m_nProcessId; }
    bool IsVisible() const { return m_bVisible; }
    /// Passed to the model program on every access; set before the first use.
    void SetVisible(bool visible) { m_bVisible = visible; }
    /// See CZoCOMWrapper::SetServerThreads: for the process started from now on.
    void SetServerThreads(int threads) { m_wrapper.SetServerThreads(threads); }
    /// Ends the model-program process this manager started; nothing when never connected.
    void QuitRevo();

    /// The connected wrapper (the process is started on first use and the project opened when
    /// `open` is set). Throws CHarloUserException after message 2125 or 2101.
    CRevoWrapper& GetRevoWrapper(bool open = true, bool checkPath = false);
    void CloseProject();
    /// CloseProject, then the project file opened again as GetRevoWrapper(true) opens it (same
    /// message and exception when it fails), in one call where the model program has it; the
    /// manager's model project, its trim outline and its hybrid data come with it where the model
    /// program gives them (CRevoWrapper::ReopenProjectFile).
    void ReopenProject(CRevoWrapper::ModelReadAhead* ahead = nullptr);
    bool SaveProject();

    // Proxies of a model project; index -1 is the manager's own model project.
    /// False (after showing the server's text) when the model project cannot be fetched.
    bool GetModelProject(CRevoModelProject* proxy, int index = -1);
    /// The proxy stays empty on failure.
    void GetASEAData(CRevoASEAData* proxy, int index = -1);
    bool GetHSEAData(CRevoHSEAData* proxy, int index = -1);
    /// Any trim-database proxy (CZoCOM_TrimDB).
    bool GetTrimDatabase(CZoCOMObject* proxy, int index = -1);
    /// The calculated total DLF spectrum of the hybrid data.
    bool GetTDlfArray(const QString& subsystem, QList<double>* values, int index = -1);
    /// The experimental spectrum when every value is positive, else the calculated one.
    bool GetTDlfArrayPreferExp(const QString& subsystem, QList<double>* values, int index = -1);
    /// Deletes results, user data and (when asked) input powers; both SEA data sets stay.
    void RemoveModelProjectChildren(int index, bool removeInputPowers);

    // Isolation of a SYSTEM in a work copy; chosen lists hold indexes into the subsystem lists.
    void IsolateSubsystems(const TagSubsystemList& plates, const CZoArray<int>& chosenPlates,
                           const TagSubsystemList& cavities, const CZoArray<int>& chosenCavities);
    void IsolateSubsystemGroups(const TagSubsystemList& plates, const CZoArray<int>& chosenPlates,
                                const TagSubsystemList& cavities, const CZoArray<int>& chosenCavities,
                                const CZoArray<int>& extraPlates);

    // Calculation protocols.
    /// The target-SPL pass over every input power of the model: the SPL functions and the four
    /// contribution cases of each input are stored into the model only when the whole pass
    /// succeeded.
    bool RunModelCalculation(CHarloModelData* model);
    /// `hybrid`, when given, is the model project's hybrid data as the caller already holds it
    /// (empty: none), used instead of asking for it again.
    bool SolveWithInputPowerFile(CRevoResultData* result, const QString& path, bool update,
                                 int index = -1, const CDispatch* hybrid = nullptr);
    bool SolveBy1W(const QString& source, CRevoResultData* result, int index = -1);
    /// The same, with the solution's modal energies fetched by the solve's call (see
    /// CRevoModelProject::SolveBy1WData), and the hybrid data's modal densities when asked.
    bool SolveBy1W(const QString& source, CRevoResultData* result, int index, QVariant* energies,
                   QVariant* densities = nullptr);
    /// "UpdateExpTDLFData" of the manager's model project, then "Save".
    void UpdateExpTDLFData();
    /// The SEA modelling sibling's project of the model whose link this manager holds (source
    /// kind 1 only). `modelIndex` names the model in the design project for messages; the
    /// model itself is the link's owner.
    bool MakeCorvelProject(int modelIndex);

    /// The calculation's connection as the model publishes it (read by other threads).
    IHarloServerConnection* GetServerConnection() { return &m_connection; }

protected:
    /// Subsystem pairs to cut, in the order the isolation meets them.
    using SubsystemPairs = std::vector<std::pair<QString, QString>>;

    void CutCouplingsWithinGroup(const TagSubsystemList& list, const CZoArray<int>& chosen,
                                 SubsystemPairs* pairs) const;
    void CutCouplingsAcrossGroups(const TagSubsystemList& plates, const CZoArray<int>& chosenPlates,
                                  const TagSubsystemList& cavities, const CZoArray<int>& chosenCavities,
                                  SubsystemPairs* pairs) const;
    /// Every input plate among the chosen ones with each plate outside them.
    void InputPlatePairs(const TagSubsystemList& plates, const CZoArray<int>& chosenPlates,
                         SubsystemPairs* pairs) const;
    /// The pairs an isolation cuts: plates within their group, chosen cavities from unchosen
    /// plates, cavities within theirs.
    SubsystemPairs IsolationPairs(const TagSubsystemList& plates, const CZoArray<int>& chosenPlates,
                                  const TagSubsystemList& cavities, const CZoArray<int>& chosenCavities) const;

    bool CreateCorvelProjectFile(CHSEASysWrapper& corvel, const QString& corvelFile);
    bool TransferASEAModel(CHSEASysWrapper& corvel);
    bool TransferHSEAModel(CHSEASysWrapper& corvel, CHarloModelData* model);
    bool TransferExpTransmissionClfs(CHarloModelData* model, CHSEASysWrapper& corvel);
    /// The sibling's user data "Exp Transmission CLFs [r]", found or added; empty when neither.
    CDispatch FindOrAddExpClfData(CHSEASysWrapper& corvel, const QString& receiver);
    void CalcExpTransmissionClf(CDispatch& clfFunc, const QString& source, const QString& receiver,
                                const CZoArray<int>& faces, CHarloModelData* model,
                                const CRevoHSEAData& base, const CRevoHSEAData& hsea);

private:
    /// What the model's admission loop reads while the worker runs: atomics, no call into the
    /// wrapper, since that belongs to the worker's thread.
    class CConnection : public IHarloServerConnection {
    public:
        bool IsConnected() const override { return m_pid.load() > 0; }
        int64_t GetProcessID() const override { return m_pid.load(); }
        void Set(int64_t pid) { m_pid.store(pid); }

    private:
        std::atomic<int64_t> m_pid{0};
    };

    long ResolveIndex(int index) const { return index < 0 ? m_nModelProjectIndex : index; }
    /// Sets both CLFs of every pair to `cut` while each source keeps its total DLF, and clears
    /// the pairs' global CLFs.
    void CutPairs(const CRevoHSEAData& hsea, const CRevoGClfData& gclf, const SubsystemPairs& pairs,
                  const QList<double>& cut);
    /// The isolation as the model program's one-message member makes it: the children removed
    /// as RemoveModelProjectChildren(index, false) does, the cuts of CutPairs in the same order,
    /// and the global-CLF disconnects of `disconnects`.
    void IsolateInOneCall(const SubsystemPairs& cuts, const SubsystemPairs& disconnects);
    /// Global-CLF disconnects of both directions of each pair, leaving out pairs without a
    /// function in the global data (where the call would change nothing).
    void DisconnectGlobalClfs(const CRevoGClfData& gclf, const SubsystemPairs& pairs);
    /// Lets the model forget our connection when it still points at it.
    void Unpublish();
    /// A Cancel of the progress window during the sibling's project making (remembered).
    bool CorvelCancelled();

    CRevoProject* m_pLink = nullptr;
    CRevoWrapper m_wrapper;
    long m_nProcessId = 0;
    bool m_bVisible = false;
    QString m_strProjectPath;
    int m_nModelProjectIndex = 0;
    CConnection m_connection;
    CHarloModelData* m_pPublishedTo = nullptr;
    bool m_bCorvelCancelled = false;
};
