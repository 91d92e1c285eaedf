// The hybrid-model export of the SEA modelling sibling ("Corvel.Application") without its window:
// opens one of the sibling's projects by automation, lists its hybrid models and has the sibling
// export the analytical model (model file and ".dat" text), the chosen hybrid model and the
// measured data into files of a private temporary folder. The window (ui/CDlgImportHSEAModelWnd)
// shows the list; automation and the project-file dialog call the members directly.
//
// The sibling runs from OpenProject until CloseSibling or the destruction of this object, which
// ask it to quit and end its process whatever it answers. The exported files stay until
// DeleteTempFiles or the destruction.
#pragma once

#include "automation/CDispatch.h"

#include <QString>
#include <QStringList>

#include <memory>

class CProjectHistory;
class QTemporaryDir;

class CDlgImportHSEAModel {
public:
    static constexpr int kResource = 5128;
    static const QString kClassName; ///< "Corvel.Application"

    CDlgImportHSEAModel();
    ~CDlgImportHSEAModel();
    CDlgImportHSEAModel(const CDlgImportHSEAModel&) = delete;
    CDlgImportHSEAModel& operator=(const CDlgImportHSEAModel&) = delete;

    /// The project file of the sibling, set by the caller before OpenProject.
    QString m_projectPath;

    /// Starts the sibling and opens the project; false (nothing held) when the sibling cannot be
    /// started or gives no project-file, project or hybrid-model object.
    bool OpenProject();
    /// The names of the hybrid models in collection order (the row's index is the model's).
    QStringList FillModelList();
    /// The analytical export must succeed; the hybrid and measured-data exports then run and may
    /// fail without failing this (their files are then missing).
    bool ExportModel(int index);
    /// Closes the project, asks the sibling to quit and ends its process.
    void CloseSibling();

    const QString& GetModelFileName() const { return m_modelFile; }
    /// The hybrid model text; empty when the sibling wrote none.
    const QString& GetHSEATextFileName() const { return m_hseaText; }
    /// The measured-data text; empty when the project has none or the sibling wrote none.
    const QString& GetExpDataFileName() const { return m_expText; }
    /// The copy of the project's history (null until a project was opened); the caller takes it.
    std::unique_ptr<CProjectHistory> TakeHistory();
    /// Removes the exported files and their folder.
    void DeleteTempFiles();
    /// Why the last OpenProject or ExportModel failed (empty when the sibling said nothing).
    const QString& GetLastError() const { return m_error; }

private:
    bool ExportAnalytical();
    void ExportHybrid(int index);
    void ExportExperimental();
    /// A fresh name in the private folder with the extension; empty when the folder cannot be made.
    QString TempName(const QString& ext);
    bool ExportData(const QString& path, const CDispatch& object);

    CDispatch m_app;
    CDispatch m_projectFile;
    CDispatch m_project;
    CDispatch m_models;
    QString m_modelFile;
    QString m_hseaText;
    QString m_expText;
    std::unique_ptr<QTemporaryDir> m_tempDir;
    int m_tempCount = 0;
    std::unique_ptr<CProjectHistory> m_history;
    QString m_error;
};
