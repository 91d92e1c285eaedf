// One SYSTEM: the panels between a target and (optionally) a source cavity of a model, how far
// its ETL has been calculated per cavity pair, its ETL part records and reference areas, its
// parts groups and, as children, the ETL functions found by their fixed name formats.
#pragma once

#include "core/HarloRecords.h"
#include "element/CMElement.h"

#include <QString>

class CEtlFunc;
class CMirelData;
class COctaveManager;
class CTakPartsGroup;
class CZoFunc;

class CHarloSystem : public CMElement {
    DECLARE_SERIAL(CHarloSystem)
public:
    static constexpr uint8_t kSchema = 11;
    static constexpr int kEtlPartListCount = 4;

    CHarloSystem(); // for the archive
    CHarloSystem(const QString& name, int type, CMElement* parent);
    ~CHarloSystem() override;

    bool IsStructural() const;

    // Panels: positions in the model's parts-group list of the SYSTEM's kind
    const CZoArray<int>& GetPanels() const { return m_panels; }
    CZoArray<int>& GetPanels() { return m_panels; }
    /// Appends unless present.
    void AddPanel(int position);

    int GetEnabled() const { return m_nEnabled; }
    void SetEnabled(int v) { m_nEnabled = v; }
    bool IsEnabled() const { return m_nEnabled > 0; }
    int GetMark() const { return m_nMark; }
    void SetMark(int v) { m_nMark = v; }
    int GetOldLevel() const { return m_nOldLevel; }
    void SetOldLevel(int v) { m_nOldLevel = v; }

    // Records
    TagEtlPartsList& GetEtlPartsList(int i) { return m_etlParts[i < 0 ? 0 : (i > 3 ? 3 : i)]; }
    CZoArray<int>& GetIntList() { return m_intList; }
    const CZoArray<int>& GetIntList() const { return m_intList; }
    TagPartRefAreaList& GetPartRefAreas() { return m_partRefAreas; }
    const TagPartRefAreaList& GetPartRefAreas() const { return m_partRefAreas; }
    TagCavityFaceList& GetCavityFaceList() { return m_cavityFaces; }
    /// Frees the four ETL part lists, the int list and the reference areas.
    void ClearPartLists();
    TAG_PARTREFAREA* FindPartRefArea(const QString& partName) const;

    // Grouping name (key 297)
    QString GetGroupName() const;
    /// A null name removes key 297 only.
    void SetGroupName(const QString& name);

    // Parts groups (owned, not children)
    CMElementList& GetPartsGroups() { return m_partsGroups; }
    CTakPartsGroup* GetPartsGroup() const;
    CTakPartsGroup* GetOrAddPartsGroup();

    // Subsystem lists, borrowed from the model through the group
    void SetSubsystemList(int index, TagSubsystemList* list);
    TagSubsystemList* GetSubsystemList(int index) const;
    int GetTargetCavity() const { return m_nTargetCavity; }
    int GetSourceCavity() const { return m_nSourceCavity; }
    void SetTargetCavity(int i) { m_nTargetCavity = i; }
    void SetSourceCavity(int i) { m_nSourceCavity = i; }
    /// Name of the target (source) cavity from the cavity list; null when unset or unknown.
    QString GetTargetCavityName() const;
    QString GetSourceCavityName() const;

    // ETL functions (getters never create; null without a target cavity)
    /// The name of a function for the current pair; `format` as "SYSTEM ETL - %s".
    QString MakeEtlName(const char* formatNoSource, const char* formatWithSource) const;
    CZoFunc* GetSystemEtl(bool flanking) const;
    CZoFunc* GetOrAddSystemEtl(bool flanking, const COctaveManager* bands);
    /// Kind 0 parts ETL, 1 base, 2 acoustic part.
    CZoFunc* GetPartsEtl(int kind) const;
    /// One made here has no value in any band until a calculation writes it.
    CZoFunc* GetOrAddPartsEtl(const COctaveManager* bands, int kind);
    CZoFunc* GetMiddleTargetEtls() const;
    /// As GetOrAddPartsEtl.
    CZoFunc* GetOrAddMiddleTargetEtls(const COctaveManager* bands);
    CMirelData* GetMirelData() const;
    CMirelData* GetOrAddMirelData();
    CMElement* GetMirelPartFunc(const QString& name, int type) const;
    CMElement* GetMirelCasePartFunc(const QString& caseName, const QString& name, int type) const;

    // Levels
    LevelMatrix& GetLevelMatrix() { return m_levels; }
    const LevelMatrix& GetLevelMatrix() const { return m_levels; }
    /// Grows (never shrinks) to n x n; new cells -1.
    void GrowLevelMatrix(int n);
    int GetCalculatedLevel() const;
    void SetCalculatedLevel(int level);
    /// With -1 the components under ETL functions are deleted first and their band values
    /// become -307, no value; `keepAnalysis` leaves the TL/IL/absorption trees as they are (a
    /// recalculation replaces them only when their analysis finishes). Every cell becomes `level`.
    void ResetLevels(int level, bool keepAnalysis = false);

    void Serialize(CArchive& ar) override;

    friend CArchive& operator>>(CArchive& ar, CHarloSystem*& system);

private:
    /// The pair cell, null without a target or outside the matrix.
    const int* PairCell() const;

    CZoArray<int> m_panels;
    int m_nOldLevel = -1;
    LevelMatrix m_levels;
    TagSubsystemList* m_pSubsystems[3] = {nullptr, nullptr, nullptr};
    int m_nMark = 0;
    TagEtlPartsList m_etlParts[kEtlPartListCount];
    CZoArray<int> m_intList;
    TagPartRefAreaList m_partRefAreas;
    int m_nEnabled = 0;
    int m_nTargetCavity = -1;
    int m_nSourceCavity = -1;
    CMElementList m_partsGroups; // owned
    TagCavityFaceList m_cavityFaces;
};

/// Grows a square level matrix to n x n keeping its cells; new cells are -1.
void GrowLevelMatrix(LevelMatrix& m, int n);
