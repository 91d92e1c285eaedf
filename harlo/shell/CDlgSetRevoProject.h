// The rules of "Revo Project File Settings" without its widgets: the model program's project
// file of a model with its model project, main target cavity, input-power files and the
// post-processor's project file. Nothing reaches the model's link before OK; a read-only dialog
// (the model information bar's "Show Model Settings") only changes the post-processor file.
#pragma once

#include "shell/CModelSourceInputs.h"
#include "shell/CRevoProjectReader.h"

#include <QString>
#include <QStringList>

#include <vector>

class CRevoProject;

class CDlgSetRevoProject : public CModelSourceInputs {
public:
    void SetEditable(bool editable) { m_bEditable = editable; }
    bool IsEditable() const { return m_bEditable; }
    /// Keeps the link and copies its data into the dialog.
    void SetLink(CRevoProject* link);
    /// The readers of the model program's project (tests put their own).
    void SetReaders(CRevoProjectReader::TargetReader targets, CRevoProjectReader::ModelReader models);

    QString m_projectFile;
    QString m_modelProjectName;
    int m_nModelProjectIndex = 0;
    QString m_mainTarget;
    QString m_quillFile;

    /// The target cavities offered in the combo box.
    const QStringList& TargetChoices() const { return m_targets; }
    /// After a project file was chosen: reads its data and the targets.
    bool OnBrowse(const QString& path);
    /// The model projects of the project file for "Select Model"; false after message 2119.
    bool ListModelProjects(std::vector<std::pair<int, QString>>& out) const;
    void SelectModelProject(int index, const QString& name);

    /// Validation (editable only): false after its message.
    bool Validate() const;
    /// OK: stores into the link and copies the post-processor file; false keeps the dialog open.
    bool Ok();

private:
    CRevoProject* m_pLink = nullptr;
    bool m_bEditable = false;
    QStringList m_targets;
    CRevoProjectReader::TargetReader m_readTargets = &CRevoProjectReader::ReadTargets;
    CRevoProjectReader::ModelReader m_readModels = &CRevoProjectReader::ReadModelProjects;
};
