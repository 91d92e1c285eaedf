// The model program's one document: the project of model projects and a list of keyed data,
// saved as a ".revo" file. A file is read into a fresh project that replaces the open one only
// when the whole read succeeded, so a damaged file never costs the user the document that was
// open. The document also carries the operations that change model projects (modification
// bookkeeping, hybrid build mode, re-merge, copy, remove, promote) and the import and export
// commands; prompts and dialogs go through its host, so all of it runs without a window.
// While it lives it is the program's open document: the model data reaches it as the context.
#pragma once

#include "model/IRevoProjectContext.h"

#include "element/CZoStdDataList.h"

#include <functional>
#include <QString>

#include <memory>

class CArchive;
class CASEAModelData;
class CHSEAModelData;
class CHSEAProject;
class CMElement;
class CMElementList;
class CRevoProject;
class CSEAModelData;
class IRevoDocHost;
class IRevoUserInteraction;

class CRevoDoc : public IRevoProjectContext {
public:
    /// The document kind in the archive header and the file's extension.
    static inline const QString kDocumentKind = QStringLiteral("Revo.Document");
    static inline const QString kFileExtension = QStringLiteral(".revo");
    /// The newest layout this program writes: 1 ended after the input-subsystem table (no keyed
    /// data); 2 adds the keyed data.
    static constexpr uint16_t kSchema = 2;

    /// Keyed items of the document.
    static constexpr int kItemAppName = 40;       ///< text: program that last saved the file
    static constexpr int kItemAppFileName = 41;   ///< text: its file name
    static constexpr int kItemAppFileTime = 42;   ///< long: its file's modification time
    static constexpr int kItemAppFileVersion = 43; ///< text: "%d.%d.%d build(%d)"
    static constexpr int kItemAppProductVersion = 44; ///< text: "%d.%d.%d"
    static constexpr int kItemOldPanelLock = 356; ///< only in old files
    static constexpr int kItemHybridBuildMode = 357; ///< integer; in old files with 356 a password

    /// Build numbers below which the load fix-ups and open checks apply.
    static constexpr int kOldJunctionBuild = 7570;  ///< fix-up of cavity functions (item 43)
    static constexpr int kOldShellBuild = 6670;     ///< shells updated from trim sets (history)
    static constexpr int kOldPlateMassBuild = 10630; ///< dialog 5248 (base model's history)
    static constexpr int kOldTrimFactorBuild = 7760; ///< dialog 5145
    static constexpr double kTrimFactor = 0.8;

    /// Working set above which a copy or import asks first.
    static constexpr uint64_t kHighWorkingSet = 1500000000ULL;

    /// A new document with an empty project and hybrid build mode 0; it becomes the program's
    /// open document (the model data's context) until it is destroyed. `host` is borrowed (null:
    /// the headless host) and must outlive the document.
    explicit CRevoDoc(IRevoDocHost* host = nullptr);
    ~CRevoDoc() override;
    CRevoDoc(const CRevoDoc&) = delete;
    CRevoDoc& operator=(const CRevoDoc&) = delete;

    CRevoProject& GetProject() { return *m_pProject; }
    const CRevoProject& GetProject() const { return *m_pProject; }
    CZoStdDataList& GetKeyedData() { return m_keyedData; }
    const CZoStdDataList& GetKeyedData() const { return m_keyedData; }
    IRevoDocHost& GetHost() const { return *m_pHost; }

    int GetPendingRemerge() const { return m_nPendingRemerge; }
    void SetPendingRemerge(int flag) { m_nPendingRemerge = flag; }

    const QString& GetPathName() const { return m_strPathName; }
    void SetPathName(const QString& path) { m_strPathName = path; }
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true)
    {
        m_bModified = modified;
        if (modified)
            ++m_changeCount;
    }
    quint64 GetChangeCount() const override { return m_changeCount; }
    bool IsDocumentModified() const override { return m_bModified; }
    void RestoreDocumentModified(bool modified) override { m_bModified = modified; }
    void SetDocumentModified() override { SetModifiedFlag(); }
    /// The reason the last open or save failed (empty after a success).
    const QString& GetLastError() const { return m_strLastError; }

    // --- life cycle ----------------------------------------------------------------------------
    /// Empties the document: no model projects, hybrid build mode 0, no path, not modified.
    bool OnNewDocument();
    /// Reads `path`. On failure the reason is shown and kept in GetLastError, and the open
    /// document stays as it was. On success the open steps and (interactive only) the checks run.
    bool OnOpenDocument(const QString& path);
    /// The two steps of OnOpenDocument, for an open that must know the file is readable before
    /// anything gives way: the read, which changes nothing but the last error (and shows it) ...
    bool ReadForOpen(const QString& path, CRevoProject& project, CZoStdDataList& keyed);
    /// ... and what a read project then replaces, with the open steps and checks.
    void AdoptRead(const QString& path, std::unique_ptr<CRevoProject> project, CZoStdDataList keyed);
    /// Stamps items 40 to 44 and writes the document to `path` through a temporary file; shows
    /// the reason on failure. Clears the modified flag on success.
    bool OnSaveDocument(const QString& path);
    /// The framework's save: asks for a path when `path` is empty; with `replace` the document
    /// takes the path.
    bool DoSave(const QString& path, bool replace = true);
    /// Deletes every model project and removes all project tabs.
    void OnCloseDocument();

    /// Writes (storing) the document body: schema, project, keyed data. Loading is done by
    /// ReadDocumentFile, which never touches an open document.
    void Serialize(CArchive& ar);
    /// Reads a document file into a new project and keyed list; false with `error` set (naming
    /// the file and what is wrong) on any failure.
    static bool ReadDocumentFile(const QString& path, CRevoProject& project, CZoStdDataList& keyed, QString* error);
    /// Writes a project and keyed list as a document file; empty on success, else the reason.
    static QString WriteDocumentFile(const QString& path, const CRevoProject& project, const CZoStdDataList& keyed);
    /// Sets items 40 to 44 from the running program.
    void StampProgramItems();

    /// The load fix-ups (old panel lock, old builds), run after a file was read.
    void ApplyLoadFixups();
    /// The open steps: trim functions, old shells, project tabs.
    void RunOpenSteps();
    /// The checks after an interactive open (plate loss factor mass, project version, trim factor).
    void RunInteractiveOpenChecks();

    // --- IRevoProjectContext -----------------------------------------------------------------------
    CHSEAProject* GetModelProject(int index) const override;
    int IndexOfModelProject(const CHSEAProject* project) const override;
    CHSEAOptions* GetActiveOptions() const override;
    bool IsInputSubsystem(const QString& name) const override;
    CZoSubsystemTable GetInputSubsystemTable() const override;
    QString GetDocumentPath() const override { return m_strPathName; }
    bool IsSingleWaveModel(bool warn) const override;
    QString GetFileVersion() const override;
    QString GetVersionStamp() const override;
    /// The string table's text, the shell's own texts included.
    QString LoadString(int id) const override;
    IRevoUserInteraction& UserInteraction() const override;
    void NotifyElementRemoving(int projectIndex, CMElement* element) override;
    void NotifyElementAdded(int projectIndex, CMElement* element) override;
    void NotifyValuesChanged(CMElement* element) override;

    // --- bookkeeping and options ---------------------------------------------------------------------
    /// Recalculates (with recalc) and rebuilds the hybrid data of a modified model, stamps the
    /// model's calculation version and marks the document modified.
    void SetModelModified(int index, bool recalc) override;
    void ConfirmModelModified(int index, bool ask, bool resetTrimFlags, bool recalc);
    void UpdateAllModels(bool resetTrimFlags);
    void RebuildHybridData(int index);
    /// Item 357; 1 when absent.
    int GetHybridBuildMode() const override;
    void SetHybridBuildMode(int mode) override;
    void EditTrimCalcOptions();
    int CountCopySteps(int index, bool rebuild);

    // --- re-merge of user data sets --------------------------------------------------------------
    void CheckRemergeNeeded() override;
    int OfferRemerge(int index) override;
    bool OfferRemergeOf(CHSEAProject* project);
    int EditMergeOrder(int index);
    int EditMergeOrder(CHSEAProject* project);

    // --- model projects ----------------------------------------------------------------------------
    void AddToProjectWindow(CHSEAProject* project);
    /// Copies model project `index`; a non-empty `name` replaces "Copy of %s". Null on failure.
    CHSEAProject* CopyModelProject(int index, const QString& name, bool rebuild);
    void CopySelectedModelProject(int index);
    /// True when a model project was removed.
    bool RemoveModelProject(int index, bool ask);
    /// Turns model project `index` into the base model of a new document file.
    bool MakeBaseModel(int index);
    void EditCavityVolumes(bool updateModels);
    void ShowProjectHistory(int index);
    void ResetProjectHistory(int index);
    void LockModel(int index);
    void DefineTrimParts(int index);
    void CopyTrimPartsToModels(CASEAModelData* source, int sourceIndex, bool all);
    void DropCavityPartFuncs(CHSEAProject* project, int index);
    /// Subsystem kind 5 shells, 8 cavities, 9 all; false when no default target applies.
    bool GetDefaultTarget(int kind, QString& name) const;
    /// Runs an import of hybrid data with the hybrid and result data sets of every model project
    /// taken out of the trees: they are deleted when it succeeds and put back where they were when
    /// it fails or throws, so a failed import loses nothing. Answers the import's result.
    bool ReplaceHybridData(const std::function<bool()>& import);

    // --- launchers (nothing when the model project is missing) ------------------------------------
    void ModifyShells(int index);
    void ModifyTrims(int index);
    void ModifyLeaks(int index);
    void OpenClfMagDialog(int index);
    void OpenQuillLauncher(int index);
    void OpenTrimOptDialog();
    void SelectSourceSubsystems();
    void ImportNewModel();
    void ImportHybridModel();
    void ImportCavityExpResults();

    // --- import and export commands (one file of their own) ----------------------------------------
    void ImportModelDatabase(int index);
    void ExportModelDatabase(int index);
    void ImportDataFiles(int index);
    void ImportDataFile(int index);
    void AddUserDataGroup(int index);
    void ExportUserData(CMElement* element);
    void ExportSelectedUserData(const CMElementList& selection);
    /// From the post-processor: by automation object, by output workbook path, or by file dialog.
    bool ImportQuillData(int index, const QString& path, void* automationObject);
    void ExportHSEAModel(int index);
    bool WriteHSEAModel(CHSEAModelData* hybrid, const QString& path);
    void ExportModelGeometry(int index, int variant);
    void ImportExperimentalData(int index);
    void ShowInitCavityIDlfData(int index);
    void ExportInitCavityIDlfData(int index);
    void ImportInitCavityIDlfData(int index);
    void ExportClfMagXml(int index);
    void ImportClfMagXml(int index);
    /// The model library's data-file reader and writer behind the commands above.
    virtual CMElement* ReadDataFile(CHSEAProject* project, const QString& path);
    virtual bool WriteDataFile(CHSEAProject* project, const QString& path, CMElement* element);

private:
    void RemoveElementFromTree(int index, CMElement* element);

    IRevoDocHost* m_pHost;
    std::unique_ptr<CRevoProject> m_pProject;
    CZoStdDataList m_keyedData;
    int m_nPendingRemerge = 0;
    QString m_strPathName;
    bool m_bModified = false;
    quint64 m_changeCount = 0; ///< grows with every mark as modified
    QString m_strLastError;
    IRevoProjectContext* m_pPreviousContext = nullptr;
    bool m_bPreviousIsDocument = false;
};
