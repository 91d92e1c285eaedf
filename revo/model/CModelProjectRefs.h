// The pointers one model-project update works on, gathered for one call from the document: the
// project of an index, its analytical data, geometry model and trim database. The automation
// members of a model project that change it in place (trim map sets exported and imported,
// global-CLF groups taken from the copy source) each build one of these and call one operation.
#pragma once

#include "element/CZoSubsystemTable.h"

#include <QString>

#include <cstdint>
#include <vector>

class CASEAModelData;
class CHSEAProject;
class CModelData;
class CZoTrimDatabase;

class CModelProjectRefs {
public:
    static constexpr const char* kTrimDataArchiveKind = "Revo.SubsystemTrimData";

    /// Looks the pointers up; messages 7016 / 7522 when the analytical data or model is missing.
    explicit CModelProjectRefs(int index);
    ~CModelProjectRefs();
    CModelProjectRefs(const CModelProjectRefs&) = delete;
    CModelProjectRefs& operator=(const CModelProjectRefs&) = delete;

    /// Recomputes one panel and the two cavities it faces: the analytical data always, then
    /// (unless `skipHybrid`) this project's hybrid data from the base model's. False when the
    /// panel, either cavity or the panel's trim map set is missing (nothing changed then).
    bool Update3ElementsClfs(const QString& panel, bool skipHybrid);
    bool UpdateAnalytical();
    bool UpdateHybrid();
    /// Recomputes wave data, damping and CLFs of the analytical data; empties its caches.
    void RecalcASEAData();

    /// Writes the trim map sets of the named subsystems (names without a set are left out, and
    /// the count written is the count of sets); false with the error shown on failure.
    bool ExportSubsystemTrimData(const QString& path, const CZoSubsystemTable& names);
    /// Replaces each set of the database named like a set of the file; sets without a match are
    /// dropped. A damaged file changes nothing.
    bool ImportSubsystemTrimData(const QString& path);
    /// Kind 1: groups of wave type 1, kind 2: wave type 6 are replaced by the copy source's.
    void ReplaceHSEASrcGClfs(int kind);

    /// The model project the given one was copied from, null when none (or itself).
    static CHSEAProject* FindCopySource(CHSEAProject* project);

    int GetIndex() const { return m_index; }
    const CZoSubsystemTable& GetElementTable() const { return m_elements; }
    const std::vector<int32_t>& GetIndexArray() const { return m_indices; }
    CHSEAProject* GetProject() const { return m_project; }
    CASEAModelData* GetASEAData() const { return m_asea; }
    CModelData* GetModelData() const { return m_model; }
    CZoTrimDatabase* GetTrimDatabase() const { return m_trim; }

private:
    /// Drops the one-watt cache and the cavity functions (the face functions stay: only a
    /// project's creation makes them), telling the project window about each.
    void DropAnalyticalCaches();

    int32_t m_index;
    CHSEAProject* m_project = nullptr;
    CASEAModelData* m_asea = nullptr;
    CModelData* m_model = nullptr;
    CZoTrimDatabase* m_trim = nullptr;
    CZoSubsystemTable m_elements;
    std::vector<int32_t> m_indices;
};
