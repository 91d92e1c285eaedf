// One SEA model of a design project: where it came from (its link child), its bands, plates,
// cavities, cavity faces, parts groups, ETL part records, its column of the name-mapping table,
// the matrix of calculated levels per target and source cavity, and its keyed settings.
// Its SYSTEM groups, SPL functions and power-contribution cases hang below it as children.
#pragma once

#include "core/HarloRecords.h"
#include "element/CMElement.h"
#include "element/CZoStringList.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class CEtlFunc;
class CHarloSystem;
class CHarloSystemGroup;
class CMElement;
class COctaveManager;
class CRevoProject;
class CZoFunc;
class CZoVecFunc;
class IHarloCalcThread;
class IHarloServerConnection;

class CHarloModelData : public CMElement {
    DECLARE_SERIAL(CHarloModelData)
public:
    static constexpr uint8_t kSchema = 13;
    static constexpr int kNameListCount = 6;
    static constexpr int kPartEntryListCount = 6;

    CHarloModelData(); // for the archive
    /// A model of type 106; with `build` also its level 30, link, acoustic and structural group.
    CHarloModelData(const QString& name, CMElement* parent, bool build);
    ~CHarloModelData() override;

    // Identity
    int GetModelId() const { return m_nModelId; }
    void SetModelId(int id) { m_nModelId = id; }
    int GetDisplayOrder() const { return m_nDisplayOrder; }
    void SetDisplayOrder(int order) { m_nDisplayOrder = order; }
    const QString& GetComment() const { return m_strComment; }
    void SetComment(const QString& text) { m_strComment = text; }
    int GetCalcLevelLimit() const { return m_nCalcLevelLimit; }
    void SetCalcLevelLimit(int level) { m_nCalcLevelLimit = level; }
    /// Whether the ETL calculation takes the model (not stored; every model by default).
    bool GetCalcCheck() const { return m_bCalcCheck; }
    void SetCalcCheck(bool check) { m_bCalcCheck = check; }
    int GetOldLevel() const { return m_nOldLevel; }
    void SetOldLevel(int level) { m_nOldLevel = level; }
    /// The link child (type 89), null when absent.
    CRevoProject* GetLink() const;
    /// Whether the model was measured: its link is the base model project (index 0) of its
    /// model-program project, whose hybrid data hold the measurements. The ETL calculation reads
    /// the experimental functions of every model of that project from there, so only this
    /// model's copies are its own measurements.
    bool IsMeasuredModel() const;

    // Bands
    /// Replaces the band table.
    void CreateOctaveManager(int domainType, double firstCentre, double lastCentre);
    COctaveManager* GetOctaveManager() const { return m_pBands.get(); }
    /// Band count, 0 without a band table.
    int GetFreqCount() const;
    /// Band whose centre is nearest; ties go to the lower band; -1 without bands.
    int GetNearestFreqIndex(double frequency) const;
    int GetFreqRangeStart(int kind) const;
    int GetFreqRangeEnd(int kind) const;
    /// Ignored when a or b is negative; stores the smaller as start.
    void SetFreqRange(int kind, int a, int b);

    // Subsystems and faces (lists 1 plates, 2 cavities; list 0 unused)
    TagSubsystemList& GetSubsystemList(int list) { return m_subsystems[ClampList(list)]; }
    const TagSubsystemList& GetSubsystemList(int list) const { return m_subsystems[ClampList(list)]; }
    int FindSubsystem(const QString& name, int list) const;
    int SetInputFlags(int list, int value);
    TagCavityFaceList& GetCavityFaceList() { return m_cavityFaces; }
    const TagCavityFaceList& GetCavityFaceList() const { return m_cavityFaces; }
    TAG_CAVITYFACE* GetCavityFace(int faceIndex) const;
    TAG_CAVITYFACE* FindCavityFace(int cavity1, int cavity2) const;
    void GetCavityFaces(int cavity1, int cavity2, CZoArray<int>& out) const;
    void GetFacesOfCavity(int cavity, CZoArray<int>& out) const;
    TagPartsGroupList& GetPartsGroupList(int list) { return m_partsGroups[ClampList(list)]; }
    const TagPartsGroupList& GetPartsGroupList(int list) const { return m_partsGroups[ClampList(list)]; }
    int FindPartsGroupByName(const QString& name, int list) const;
    int FindPartsGroupByNumber(const QString& number, int list) const;
    TagEtlPartsList& GetEtlPartsList(int list) { return m_etlParts[ClampList(list)]; }
    const TagEtlPartsList& GetEtlPartsList(int list) const { return m_etlParts[ClampList(list)]; }
    CZoArray<int>& GetEtlPartFlags() { return m_etlPartFlags; }
    CZoArray<PLATEPROP>& GetPlateProps() { return m_plateProps; }
    const CZoArray<PLATEPROP>& GetPlateProps() const { return m_plateProps; }

    // Name mapping, part entries, calculation texts
    /// Name list 0..5 (see CHarloProject::GetNameList); null outside.
    CZoStringList* GetNameList(int kind);
    const CZoStringList* GetNameList(int kind) const;
    void ClearNameLists();
    CZoStringList& GetCalcTextList() { return m_calcTexts; }
    const CZoStringList& GetCalcTextList() const { return m_calcTexts; }
    /// Part-entry list 0..5, null outside.
    CZoStringList* GetPartEntryList(int i);
    /// Appends t0, t2, t1 and "%s(%s)" of t4 and t3 to part-entry lists 0, 2, 1 and 3.
    void AddPartEntry(const QString& t0, const QString& t1, const QString& t2, const QString& t3,
                      const QString& t4);

    // Target and source
    int GetTargetCavity() const { return m_nTargetCavity; }
    int GetSourceCavity() const { return m_nSourceCavity; }
    /// Name of the target cavity, null when none is set.
    QString GetTargetCavityName() const;
    /// Name of the source cavity, null when none is set.
    QString GetSourceCavityName() const;
    /// Stores and passes it to the acoustic, structural and replacing group.
    void SetTargetCavity(int i);
    /// Stores and passes it to the acoustic and replacing group only.
    void SetSourceCavity(int i);
    bool IsSystemOnTarget(const CHarloSystem* system) const;
    bool IsSystemIndexOnTarget(int i, int kind) const;
    bool IsPartsGroupOnCavity(int position, int value, int mode, int list) const;
    bool HasFlankingSystemEtl(int target, int source, int kind) const;

    // Levels
    const LevelMatrix& GetLevelMatrix() const { return m_levels; }
    LevelMatrix& GetLevelMatrix() { return m_levels; }
    int GetPairLevel() const;
    /// Grows the matrix to the cavity count, then stores at (target, source or target).
    void SetPairLevel(int value);
    /// `CHarloSystem::ResetLevels` of every SYSTEM of the kind (`all`: also the disabled ones).
    void SetSystemsLevel(int kind, bool all, int level, bool keepAnalysis = false);
    int GetMinSystemLevel(int kind) const;
    int GetMiddleTargetLevel() const;
    void SetMiddleTargetLevel(int level);
    /// Every non-input cavity pair: clears both groups' results and sets the pair level to -1.
    void ResetAllPairs();
    void ClearGroupResults(CHarloSystemGroup* group);
    CZoArray<int>& GetOutputLevelFlags() { return m_outputLevelFlags; }
    int GetOutputLevelFlag(int i) const;

    // SYSTEM groups
    /// The structural (kind 1) or acoustic group, null when absent.
    CHarloSystemGroup* GetSystemGroup(int kind) const;
    CHarloSystemGroup* GetReplacingSystemGroup() const;
    CHarloSystemGroup* GetOrAddReplacingSystemGroup();
    /// Creates missing acoustic and structural groups and hands all groups the subsystem lists.
    void EnsureSystemGroups();

    // Functions and cases
    CZoFunc* GetSplFunc(int i) const;
    CZoFunc* GetOrAddSplFunc(int i);
    CZoFunc* SetSplFunc(int i, const CZoFunc* func);
    /// Case kinds: 0 output PC, 1 input PC, 2 output TP, 3 output AP.
    CMElement* GetCaseData(int i, int caseKind) const;
    CMElement* AddCaseData(int i, int caseKind, const CZoVecFunc* values);

    // Keyed settings
    int GetEtlSourceModelId() const;
    void SetEtlSourceModelId(int id);
    int GetReplacedBaseModelId() const;
    void SetReplacedBaseModelId(int id);
    int GetSourceType() const;
    void SetSourceType(int type);
    QString GetCorvelProjectFile() const;
    void SetCorvelProjectFile(const QString& path);
    QString GetCorvelHseaModel() const;
    void SetCorvelHseaModel(const QString& name);
    int GetCorvelExteriorEnv() const;
    void SetCorvelExteriorEnv(int v);
    QString GetQuillProjectFile() const;
    void SetQuillProjectFile(const QString& path);

    // Calculation state (written by the calculations while they run; not stored)
    /// Takes ownership of the worker of this model's calculation item.
    void AttachCalcThread(std::unique_ptr<IHarloCalcThread> thread);
    IHarloCalcThread* GetCalcThread() const { return m_pCalcThread.get(); }
    /// True when no worker is attached or it has finished (it is then dropped).
    bool IsCalcThreadDone();
    /// Asks the attached worker to stop and waits for it; never kills it.
    void TerminateCalcThread();
    // A worker thread writes these while the user-interface thread polls them: atomics.
    int GetCalcState() const { return m_nCalcState.load(); }
    void SetCalcState(int state)
    {
        m_nCalcState.store(state);
        if (m_onCalcState)
            m_onCalcState();
    }
    /// Called from the writing thread after every state change, so that a loop waiting for the
    /// process to come up wakes at once instead of at its next poll. Set before any worker runs.
    void SetCalcStateListener(std::function<void()> listener) { m_onCalcState = std::move(listener); }
    int GetCalcFlag() const { return m_nCalcFlag.load(); }
    void SetCalcFlag(int flag) { m_nCalcFlag.store(flag); }
    IHarloServerConnection* GetServerConnection() const { return m_pConnection.load(); }
    /// The connection is borrowed; its calculation item owns it.
    void SetServerConnection(IHarloServerConnection* connection) { m_pConnection.store(connection); }
    /// Forgets `connection` when it is still the published one (its owner is going away);
    /// true when it was.
    bool ReleaseServerConnection(IHarloServerConnection* connection)
    {
        return m_pConnection.compare_exchange_strong(connection, nullptr);
    }
    /// Twice the model program's peak resident memory in bytes while state 3 is connected, else 0.
    int64_t GetServerMemory() const;

    void Serialize(CArchive& ar) override;

    friend CArchive& operator>>(CArchive& ar, CHarloModelData*& model);

private:
    static int ClampList(int list) { return list < 0 ? 0 : (list > 2 ? 2 : list); }
    void PassTargetSourceToGroups();
    void ConvertOldLevelsAndNames(int schema);
    void MoveStructuralFaceFlags();

    int m_nModelId = 0;
    TagPartsGroupList m_partsGroups[3];
    TagCavityFaceList m_cavityFaces;
    TagSubsystemList m_subsystems[3];
    std::unique_ptr<COctaveManager> m_pBands;
    CZoStringList m_nameLists[kNameListCount];
    int m_nOldLevel = -1;
    int m_nCalcLevelLimit = 6;
    bool m_bCalcCheck = true;
    int m_nDisplayOrder = 0;
    QString m_strComment;
    CZoStringList m_calcTexts;
    LevelMatrix m_levels;
    CZoStringList m_partEntries[kPartEntryListCount];
    TagEtlPartsList m_etlParts[3];
    CZoArray<int> m_etlPartFlags;
    int m_nTargetCavity = -1;
    int m_nSourceCavity = -1;
    CZoArray<int> m_outputLevelFlags;
    CZoArray<PLATEPROP> m_plateProps;
    std::unique_ptr<IHarloCalcThread> m_pCalcThread;
    std::atomic<int> m_nCalcState{0};
    std::atomic<int> m_nCalcFlag{0};
    std::function<void()> m_onCalcState;
    std::atomic<IHarloServerConnection*> m_pConnection{nullptr};
    int m_nOldRangeStart = 0; // the reserved ints of the file, band range of older files
    int m_nOldRangeEnd = 999;
};
