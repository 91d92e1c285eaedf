// The new-model import's dialogs as windows: the new-model dialog, the model-file sheet, the
// project-file dialog, the SEA modeller's model dialog, the hybrid-model file dialog and the trim
// modification dialog after a VA One import, each modal over the main window.
#pragma once

#include "exchange/IModelImporterUi.h"

#include <QPointer>

#include <functional>

class QWidget;

class CModelImporterWindows : public IModelImporterUi {
public:
    explicit CModelImporterWindows(QWidget* owner);

    bool AskNewModelKind(bool newDocument, CZoTrimDatabase& templateDb, CNewModelChoice& choice) override;
    bool AskModelFiles(bool newDocument, CModelFilesChoice& files) override;
    bool RunProjectFileDialog(CDlgImportProjectFile& dialog) override;
    bool CheckCorvelVersion() override;
    bool RunHSEAModelDialog(CDlgImportHSEAModel& dialog) override;
    QString AskHybridModelSource(bool& corvelProject) override;
    bool RunTrimModifyDialog(int index) override;

    /// The program's compatibility check of the SEA modelling sibling (it shows its own warning).
    std::function<bool()> m_checkCorvelVersion;
    /// The document's hybrid build mode, shown and set by the trim calculation options.
    std::function<int()> m_getHybridBuildMode;
    std::function<void(int)> m_setHybridBuildMode;

private:
    QPointer<QWidget> m_owner;
};
