// The new-model import's dialogs as windows: the new-model dialog, the model-file sheet and the
// project-file dialog, each modal over the main window.
#pragma once

#include "exchange/IModelImporterUi.h"

#include <QPointer>

class QWidget;

class CModelImporterWindows : public IModelImporterUi {
public:
    explicit CModelImporterWindows(QWidget* owner);

    bool AskNewModelKind(bool newDocument, CNewModelChoice& choice) override;
    bool AskModelFiles(bool newDocument, CModelFilesChoice& files) override;
    bool RunProjectFileDialog(CDlgImportProjectFile& dialog) override;

private:
    QPointer<QWidget> m_owner;
};
