// The project-file dialog of the new-model import without its window: which sibling project the
// new model comes from, and what its OK does before the dialog closes. For a Bex project, OK
// opens the project in an invisible Bex, has it export its model to a model file and copies the
// project's history. The exported files live in a private temporary folder that goes with this
// object, whatever happens to the import.
#pragma once

#include <QString>

#include <memory>

class CProjectHistory;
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
    /// Whether this program can import from the mode's sources (the SEA modeller's projects and
    /// VA One models cannot be read yet).
    bool IsModeAvailable() const { return m_mode == kBexProject; }

    // --- the fields, as typed -----------------------------------------------------------------
    QString m_projectPath;  ///< edit 4566: the Bex or SEA-modeller project
    QString m_secondPath;   ///< edit 4567: the post-processor project (modes 0, 1), the VA One XML (mode 2)
    QString m_dataPath;     ///< edit 4568: the CLF-magnification XML

    /// OK: checks the fields and runs the export; false (with a message) keeps the dialog open.
    bool OnOK();

    // --- what OK made ---------------------------------------------------------------------------
    /// The exported model file; empty before a successful OK.
    const QString& GetModelFile() const { return m_modelFile; }
    /// The copied history of the sibling project (null when none); the caller takes it.
    std::unique_ptr<CProjectHistory> TakeHistory();
    /// Removes the exported files and their folder (also done by the destructor).
    void DeleteTempFiles();
    /// Why the last OK failed.
    const QString& GetLastError() const { return m_error; }

private:
    bool ExportBexProject();
    bool Fail(const QString& text);

    int m_mode;
    QString m_modelFile;
    std::unique_ptr<QTemporaryDir> m_tempDir;
    std::unique_ptr<CProjectHistory> m_history;
    QString m_error;
};
