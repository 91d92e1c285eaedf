// The rules of "Corvel Project File Settings" without its widgets: a model whose data come from
// a project of the SEA modelling sibling. Choosing the sibling's project opens it in a sibling of
// the dialog's own connection (its main target and target list come from there), "Select HSEA
// Model" picks the hybrid model, and OK makes a new model-program project from the two. That
// project is written into a folder of its own under the design project's Work folder, never
// next to the sibling's file, so no file of the user's is overwritten. Nothing reaches the link
// before OK; a read-only dialog only changes the post-processor file.
#pragma once

#include "shell/CModelSourceInputs.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CHSEASysWrapper;
class CRevoProject;

class CDlgSetCorvelProject : public CModelSourceInputs {
public:
    /// One hybrid model of the sibling's project, as "Select HSEA Model" lists it.
    struct HseaModel {
        QString name;
        int environment = 0;
    };

    CDlgSetCorvelProject();
    /// Closes the sibling's project and ends the sibling when the dialog started it.
    ~CDlgSetCorvelProject();
    CDlgSetCorvelProject(const CDlgSetCorvelProject&) = delete;
    CDlgSetCorvelProject& operator=(const CDlgSetCorvelProject&) = delete;

    void SetEditable(bool editable) { m_bEditable = editable; }
    bool IsEditable() const { return m_bEditable; }
    /// Keeps the link and copies its main target cavity and input-power files into the dialog.
    void SetLink(CRevoProject* link);

    QString m_corvelFile;
    QString m_hseaModel;
    QString m_mainTarget;
    int m_exteriorEnv = 0;
    QString m_quillFile;
    /// The model-program project made on OK; empty until then.
    QString m_newRevoProject;
    /// The chosen hybrid model's position, -1 until one is chosen.
    int m_nHseaIndex = -1;

    /// The target cavities offered in the combo box.
    const QStringList& TargetChoices() const { return m_targets; }
    /// After a sibling project was chosen: starts (or reuses) the sibling, opens the file and
    /// reads its main target and target list. False after its message; nothing changes then.
    bool OnBrowse(const QString& path);
    /// The hybrid models of the open project for "Select HSEA Model"; false after a message.
    bool ListHseaModels(std::vector<HseaModel>& out);
    /// Takes the chosen position of `models`; the exterior-environment flag is its Environment
    /// value, 0 for a position outside the list.
    void SelectHseaModel(const std::vector<HseaModel>& models, int index);

    /// Validation (editable only): false after its message.
    bool Validate() const;
    /// OK: validates, copies the post-processor file, makes the model-program project, copies
    /// the sibling's project into the design project's folder and stores into the link. False
    /// keeps the dialog open with the link as it was.
    bool Ok();

    /// The text shown when the model-program project cannot be made.
    static const QString kMakeFailed;
    /// Message and sub-message of the progress window while it is made.
    static const QString kMaking;

private:
    bool MakeRevoProject();

    CRevoProject* m_pLink = nullptr;
    bool m_bEditable = false;
    QStringList m_targets;
    std::unique_ptr<CHSEASysWrapper> m_corvel;
};
