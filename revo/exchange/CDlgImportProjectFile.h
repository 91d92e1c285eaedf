// The project-file dialog of the new-model import without its window: which sibling project the
// new model comes from, and what its OK does before the dialog closes. For a Bex project, OK
// opens the project in an invisible Bex, has it export its model to a model file and copies the
// project's history; for a project of the SEA modelling program, it has that program export the
// model, the chosen hybrid model and the measured data. The exported files live in a private
// temporary folder that goes with this object, whatever happens to the import; the sibling
// programs are ended before OK returns, except a post-processor whose project the import reads
// afterwards: it is ended when this object goes.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class CDispatch;
class CDlgImportHSEAModel;
class CProjectHistory;
class CQuillWrapper;
class QTemporaryDir;

class CDlgImportProjectFile {
public:
    static constexpr int kResource = 5127;
    enum EMode { kBexProject = 0, kCorvelProject = 1, kBexVaOne = 2 };
    /// The option the Bex export is asked with: the whole model.
    static constexpr long kExportOption = 1;

    explicit CDlgImportProjectFile(int mode);
    ~CDlgImportProjectFile();
    CDlgImportProjectFile(const CDlgImportProjectFile&) = delete;
    CDlgImportProjectFile& operator=(const CDlgImportProjectFile&) = delete;

    int GetMode() const { return m_mode; }
    /// Whether this program can import from the mode's sources.
    bool IsModeAvailable() const { return m_mode >= kBexProject && m_mode <= kBexVaOne; }

    // --- the fields, as typed -----------------------------------------------------------------
    QString m_projectPath;  ///< edit 4566: the Bex or SEA-modeller project
    QString m_secondPath;   ///< edit 4567: the post-processor project (modes 0, 1), the VA One XML (mode 2)
    QString m_dataPath;     ///< edit 4568: the CLF-magnification XML
    /// The SEA modeller's hybrid model to export (mode 1); -1 asks with the model dialog.
    int m_hseaModelIndex = -1;
    /// Shows the SEA modeller's model dialog on an opened project; true when a model was chosen
    /// and exported. Without it (no window: automation) an index of -1 fails.
    std::function<bool(CDlgImportHSEAModel&)> m_runModelDialog;

    /// OK: checks the fields and runs the export; false (with a message) keeps the dialog open.
    bool OnOK();

    // --- what OK made ---------------------------------------------------------------------------
    /// The exported model file; empty before a successful OK.
    const QString& GetModelFile() const { return m_modelFile; }
    /// The SEA modeller's hybrid model text and measured-data text (mode 1; empty when none).
    const QString& GetHSEATextFile() const { return m_hseaText; }
    const QString& GetExpDataFile() const { return m_expText; }
    /// The VA One XML model (mode 2; empty when none).
    QString GetVaOneXmlPath() const { return m_mode == kBexVaOne ? m_secondPath.trimmed() : QString(); }
    /// The post-processor project given in modes 0 and 1, open in a post-processor that this
    /// dialog started and quits when it goes; empty when none was given.
    QString GetQuillProjectPath() const { return m_mode == kBexVaOne ? QString() : m_secondPath.trimmed(); }
    bool HasQuillProject() const;
    /// The application object of that post-processor (null when none is open).
    CDispatch GetQuillApplication() const;
    /// The copied history of the sibling project (null when none); the caller takes it.
    std::unique_ptr<CProjectHistory> TakeHistory();
    /// Removes the exported files and their folder (also done by the destructor).
    void DeleteTempFiles();
    /// Why the last OK failed.
    const QString& GetLastError() const { return m_error; }

private:
    bool ExportBexProject();
    bool ExportCorvelProject();
    /// Starts the post-processor and opens the project of the second field.
    bool OpenQuillProject();
    void QuitQuill();
    bool Fail(const QString& text);

    int m_mode;
    QString m_modelFile;
    QString m_hseaText;
    QString m_expText;
    std::unique_ptr<QTemporaryDir> m_tempDir;
    std::unique_ptr<CDlgImportHSEAModel> m_corvel; ///< owns the SEA modeller's exported files
    std::unique_ptr<CProjectHistory> m_history;
    std::unique_ptr<CQuillWrapper> m_quill;
    QString m_error;
};
