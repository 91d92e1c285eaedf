// The design program's one open document: it owns the project, reads and writes it as a
// ".hlo" file and carries the project operations the project window and wizard bars start.
// A file is read into a fresh project that replaces the open one only when the whole read
// succeeded, so a damaged file never costs the user the project that was open.
#pragma once

#include "core/IHarloDocumentContext.h"

#include "archive/CProjectLock.h"

#include <QByteArray>
#include <QString>

#include <memory>

class CArchive;
class CHarloModelData;
class CHarloProject;
class CRevoProject;
class CZoStringList;
class IHarloDocHost;

class CHarloDoc : public IHarloDocumentContext {
public:
    static constexpr uint8_t kSchema = 4;
    /// The document kind in the archive header.
    static inline const QString kDocumentKind = QStringLiteral("Harlo.Document");
    static inline const QString kFileExtension = QStringLiteral(".hlo");

    // Texts of the operations.
    static inline const QString kProcessFailed = QStringLiteral("Process is failed.");
    static inline const QString kProcessComplete = QStringLiteral("Process is complete.");
    /// An output the user stopped with its progress window's Cancel.
    static inline const QString kProcessCancelled = QStringLiteral("Process was cancelled.");
    static constexpr const char* kCopyFailed = "Failed to copy a file \n\nFrom:[%1]\nTo:[%2]";
    static inline const QString kNoDefaultSystem = QStringLiteral("No default SYSTEM is defined.");
    static constexpr const char* kAskSwitchDefault = "Are you sure you would like to switch the model [%1] to Default Model.";
    static constexpr const char* kAskMakeCorvel = "Would you like to make the Corvel project file from the model [%1]?";

    /// A new document with a new project ("Target", "Default", level 10); registers itself as
    /// the application's open document. `host` is borrowed and must outlive the document.
    explicit CHarloDoc(IHarloDocHost* host);
    ~CHarloDoc() override;
    CHarloDoc(const CHarloDoc&) = delete;
    CHarloDoc& operator=(const CHarloDoc&) = delete;

    // IHarloDocumentContext
    CHarloProject* GetProject() const override { return m_pProject.get(); }
    QString GetPathName() const override { return m_strPathName; }
    void RefreshAllWindows() override;

    void SetPathName(const QString& path) { m_strPathName = path; }
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    /// The version text read from the last opened file.
    const QString& GetFileVersion() const { return m_strFileVersion; }

    // Life cycle
    /// File New: saves the empty document (asking for a path) and creates the project.
    bool OnNewDocument();
    /// File Open: reads `path`; on failure shows the reason and keeps the open project.
    bool OnOpenDocument(const QString& path);
    /// Writes the document to `path` through a temporary file; shows the reason on failure and
    /// keeps it for GetLastSaveError.
    bool OnSaveDocument(const QString& path);
    /// Why the last save failed to write (the file and the system's reason); empty after a save
    /// that worked or wrote nothing (no file chosen).
    const QString& GetLastSaveError() const { return m_strLastSaveError; }
    /// The framework's save: asks for a path when there is none. With `replace` the document
    /// takes the new path.
    bool DoSave(const QString& path, bool replace = true);
    bool DoFileSave() { return DoSave(m_strPathName); }
    void OnCloseDocument();
    /// Saves to the current path without renaming the document; true at once while it runs.
    bool AutoSave();
    /// Why this program may not write the document's file now (another program holds it, or
    /// it was opened read-only while another held it); empty when it may. Taken before a
    /// calculation, whose results go into the file.
    QString WriteRefusal();
    /// Whether the file was opened read-only, another program holding it then.
    bool IsReadOnly() const { return !m_strReadOnlyHolder.isEmpty(); }

    /// The document layout: schema byte, version text, project. Reading replaces the project
    /// only when complete and then restores the target.
    void Serialize(CArchive& ar);

    /// Reads a design project file into a new project; null with `error` set on any failure.
    /// `docSchema` and `versionText` receive what the file says (when not null).
    static std::unique_ptr<CHarloProject> ReadProjectFile(const QString& path, QString* error,
                                                          int* docSchema = nullptr, QString* versionText = nullptr);
    /// Writes `project` as a design project file; an empty text on success, else the reason.
    static QString WriteProjectFile(const QString& path, const CHarloProject& project);
    /// The program's own version text ("%d.%d.%d build(%d)"), empty without a version block.
    static QString GetProgramVersionText();

    // Project operations
    bool NewProject();
    bool ImportModel(int kind, int i);
    void SetTargetModel(int kind);
    void AddNewModel(int kind);
    void ImportDesignModels();
    void ShowDeleteModels();
    void EditModelInfo(int i);
    void SwitchToDefaultModel(int i);
    void MakeCorvelProject(int i);
    void DefineSystem(int model, int kind);
    void EditInputSubsystems(int model, int kind);
    void SelectParts(int model);
    void DefineRefArea(int model);
    /// Command 1107.
    void OnNameMapping();
    /// Command 1107 is enabled from project level 70.
    bool OnUpdateNameMapping() const;
    void ShowSummary(int kind);
    void RestoreTarget();
    void UpdateProgressLevel();

    bool DefineModelFromRevoProject(int i);
    bool DefineModelFromCorvelProject(int i);
    bool DefineModelFromFennicProject(int i);
    bool LoadModelFromLink(int i);
    /// Copies the model-program project and the input-power files into the project and points
    /// the link at the copies. A copy never replaces another model's file or a different file
    /// of the same name: it gets a unique name instead (an identical file is reused).
    bool CopyModelFilesIntoProject(CRevoProject& link, const QString& projectFile, const CZoStringList& inputPowerFiles,
                                   int sourceType);

private:
    static void WriteDocumentBody(CArchive& ar, const CHarloProject& project);
    /// Schema byte, version text and project; throws on a damaged document.
    static std::unique_ptr<CHarloProject> ReadDocumentBody(CArchive& ar, int& schema, QString& version);
    bool IsLinkedModel(const CHarloModelData* model) const;
    /// Puts model i of a project written to `projectBytes` back in place of the current model i.
    void RestoreModel(const QByteArray& projectBytes, int i);
    bool IsReplacedModel(const CHarloModelData* model) const;
    /// Copies `source` to `target` unless an identical file is there; a different file there
    /// (or one another model uses) makes the copy go to a suffixed name. Returns the path used,
    /// empty after a failure.
    QString CopyWithoutClobbering(const QString& source, const QString& target, bool overwriteOwn, int modelId,
                                  const CRevoProject* ownLink);
    /// True for a file this program made for one operation (inside the project's Work folder).
    bool IsProgramWorkFile(const QString& path) const;
    /// WriteRefusal for a write to `path`.
    QString RefusalToWrite(const QString& path);

    IHarloDocHost* m_pHost;
    std::unique_ptr<CHarloProject> m_pProject;
    QString m_strFileVersion;
    QString m_strLastSaveError;
    int m_nAutoSaveGuard = 0;
    QString m_strPathName;
    bool m_bModified = false;
    /// The hold of the open file, taken when it is opened or saved under its name and kept
    /// while it is open, so that no other program writes it meanwhile.
    CProjectLock m_lock;
    /// Who held the file when it was opened read-only; empty when it may be written.
    QString m_strReadOnlyHolder;
    IHarloDocumentContext* m_pPreviousDocument = nullptr;
};
