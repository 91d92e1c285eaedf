// The content of the model program's one document: the ordered model projects of one vehicle
// (index 0 the base model, every other one a modified model derived from it), the hybrid-SEA
// options that hold for all of them, the running model number and the table of input
// subsystems. Everything that reaches a model project by index or element goes through here.
// (The design program has a link element of the same name; the two programs never meet.)
#pragma once

#include "element/CZoSubsystemTable.h"

#include <QString>

#include <memory>
#include <vector>

class CArchive;
class CASEAModelData;
class CHSEAModelData;
class CHSEAOptions;
class CHSEAProject;
class CMElement;
class CMElementList;
class CRevoDoc;
class CSEAModelData;
class CZoUnfixVecFunc;

class CRevoProject {
public:
    /// Names this class gives.
    static inline const QString kBaseModelName = QStringLiteral("Base Model");
    static constexpr const char* kModelNameFormat = "Model #%1";               ///< next model number
    static constexpr const char* kAnalyticalNameFormat = "Analytical SEA Model #%1";
    static constexpr const char* kCopyNameFormat = "Copy of %1";               ///< source's name
    /// Column names of a comparison function, in order.
    static inline const QString kBaseASEA = QStringLiteral("Base ASEA");
    static inline const QString kBaseHSEA = QStringLiteral("Base HSEA");
    static inline const QString kThisASEA = QStringLiteral("This ASEA");
    static inline const QString kThisHSEA = QStringLiteral("This HSEA");
    /// Line heads of a data file read back by ImportModelDataFile.
    static inline const QString kSourceLineHead = QStringLiteral("[Src]\t");
    static inline const QString kOneWattSection = QStringLiteral("#1W Input Power Data");

    CRevoProject();
    ~CRevoProject(); // deletes every model project, then closes the 3D model windows
    CRevoProject(const CRevoProject&) = delete;
    CRevoProject& operator=(const CRevoProject&) = delete;

    /// The document whose hybrid build mode, re-merge flag and project window this project uses;
    /// null for a project read on its own (tests, file checks).
    CRevoDoc* GetDocument() const { return m_pDoc; }
    void SetDocument(CRevoDoc* doc) { m_pDoc = doc; }

    // --- index access and lookups (never create, never touch the project window) -------------
    int GetModelProjectCount() const { return int(m_modelProjects.size()); }
    /// Null when i < 0 or i >= count.
    CHSEAProject* GetModelProject(int i) const;
    /// The first model project of exactly that name; null when none.
    CHSEAProject* FindModelProject(const QString& name) const;
    /// -1 for null or when absent.
    int IndexOfModelProject(const CHSEAProject* project) const;
    /// Deletes model project i and closes the gap; false (nothing changed) when i is out of range.
    bool RemoveModelProjectAt(int i);
    /// The first model project whose copy index equals n; null when none.
    CHSEAProject* FindModelProjectByCopyIndex(int n) const;
    /// The model project `m` was copied from (followed through the copy chain); null when none.
    CHSEAProject* FindSourceModelProject(CHSEAProject* m) const;
    /// True when the name is in the input-subsystem table (exact comparison).
    bool IsInputSubsystem(const QString& name) const;
    /// True when the base model's first subsystem has wave type 2 (one wave subsystem per plate).
    bool IsSingleWaveModel(bool recursive) const;

    // --- building and changing the list ----------------------------------------------------------
    /// Reads the base model from a model file with the reader's options (CHSEAProject::
    /// ImportASEAData). The new base model replaces the list only when the import succeeded: a
    /// failed import keeps every model project and the model number.
    CHSEAProject* CreateBaseModelProject(const QString& path, int readText, int keep, int modelBands);
    /// Appends a modified model read from a model file; null (list unchanged) on failure or when
    /// it is not compatible with the base model.
    CHSEAProject* AddModelProject(const QString& path, bool copyTrims);
    /// Appends a copy of model project i ("Copy of %s"); with rebuild its hybrid data is built.
    CHSEAProject* CopyModelProject(int i, bool rebuild);
    /// Imports a workbook or data text under the model project, then its "[Src]" lines and
    /// one-watt input powers. False when the data set was not kept or the file could not be read
    /// back (the reason has been shown).
    bool ImportModelDataFile(CHSEAProject* project, const QString& path);
    /// Runs the hybrid-model import of the SEA modelling sibling (with its own file dialog).
    bool ImportHybridModel();
    /// Applies the general data sets of `list` to `hybrid`; false at the first that fails.
    bool ApplyUserDataSets(const CMElementList& list, CHSEAModelData* hybrid);
    /// Updates modified model i after the cavity volumes changed.
    bool UpdateModifiedModel(int i);
    /// Builds (or rebuilds) the hybrid data of a modified model from the base model's hybrid data
    /// and its own analytical data; null on failure, the base model's data then left as it was.
    CHSEAModelData* BuildHybridModel(CHSEAProject* project, bool baseAdjust);
    CHSEAModelData* BuildHybridModelAt(int i, bool baseAdjust);
    /// The number of analytical pairs of modified model i that a hybrid build transfers (the
    /// changed pairs of the build's step 2); 0 when there is nothing to compare.
    int CountChangedPairs(int i);
    /// Checks bands, subsystems and (with checkCouplings) couplings against the base model's
    /// analytical data; shows message 7750 or 7751 with what differs (bands, a subsystem, coupled
    /// pairs) and returns false when they differ.
    bool CheckCompatible(CSEAModelData* data, bool checkCouplings);

    // --- comparisons (null when a data set or spectrum is missing) ----------------------------
    CZoUnfixVecFunc* CompareClf(int i, const QString& source, const QString& receiver);
    CZoUnfixVecFunc* CompareIDlf(int i, const QString& subsystem);
    CZoUnfixVecFunc* CompareTDlf(int i, const QString& subsystem);

    // --- progress step counts of the "Rng" automation members ------------------------------
    int CountHybridBuildSteps(int i, bool rebuild);
    int CountAdjustSteps(CMElement* element, bool withSubsystems) const;

    // --- members ---------------------------------------------------------------------------------
    CHSEAOptions& GetOptions() { return *m_pOptions; }
    const CHSEAOptions& GetOptions() const { return *m_pOptions; }
    int GetNextModelNumber() const { return m_nNextModelNumber; }
    /// Puts the running number back (an import that failed after making a model project).
    void SetNextModelNumber(int n) { m_nNextModelNumber = n; }
    CZoSubsystemTable& GetInputSubsystems() { return m_inputSubsystems; }
    const CZoSubsystemTable& GetInputSubsystems() const { return m_inputSubsystems; }

    /// Appends a model project made elsewhere (importers, tests) and takes ownership; it gets the
    /// next model number as copy index unless it already has one. Returns it.
    CHSEAProject* AppendModelProject(std::unique_ptr<CHSEAProject> project);
    /// Takes model project i out of the list without deleting it; null when out of range.
    std::unique_ptr<CHSEAProject> DetachModelProjectAt(int i);
    /// Deletes every model project (the options, number and input table stay).
    void RemoveAllModelProjects();

    /// Options, next model number, model projects and input-subsystem table. Reading fills this
    /// (fresh) project and throws CArchiveException on a damaged file.
    void Serialize(CArchive& ar);
    /// Lock passwords of the old, typed form in every model project.
    int CountLegacyPasswords() const;
    /// Hashes them, once per distinct typed password; the number converted.
    int ConvertLegacyPasswords();

    /// Exchanges the content (not the document pointer) with another project.
    void Swap(CRevoProject& other) noexcept;

private:
    CASEAModelData* GetBaseASEAData(bool recursive = true) const;
    CZoUnfixVecFunc* MakeComparison(int i, const QString& name, int kind, const QString& a, const QString& b);

    std::vector<std::unique_ptr<CHSEAProject>> m_modelProjects;
    std::unique_ptr<CHSEAOptions> m_pOptions;
    int m_nNextModelNumber = 0;
    CZoSubsystemTable m_inputSubsystems;
    CRevoDoc* m_pDoc = nullptr;
};
