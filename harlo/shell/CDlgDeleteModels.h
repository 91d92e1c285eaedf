// The rules of "Delete Models" without its widgets: every model but the target and the default
// model listed by its ID, check boxes, and the deletion of the checked ones after a question. The
// rows are those of the moment the dialog was made, filled again when the project's models
// change (Set As Default moves models and swaps their IDs); each holds its model by guard. The
// project is held by guard too: the modeless window may outlive it.
#pragma once

#include "element/CMElementGuard.h"

#include <QString>

#include <functional>
#include <vector>

class CHarloProject;

class CDlgDeleteModels {
public:
    struct Row {
        int id = 0;
        QString name;
        bool checked = false;
        CMElementHandle model; ///< the model listed, null once it is gone
    };

    explicit CDlgDeleteModels(CHarloProject* project);

    const std::vector<Row>& Rows() const { return m_rows; }
    /// The rows of the project's models as they are now: a model still listed keeps its tick,
    /// one that became the default model (or went) leaves the list, the former default model
    /// joins it. Nothing once the project is gone.
    void Refill();
    void SetChecked(int row, bool checked);
    void CheckAll(bool checked);
    /// "&Delete": asks 2116; on Yes deletes the checked models that still exist. A checked model
    /// that became the default model since (without a Refill) is kept, and the user is told so.
    /// Returns the number deleted, -1 when the user said No (the dialog stays open). Nothing once
    /// the project is gone.
    int Delete();
    /// The project, null once it is gone.
    CHarloProject* GetProject() const;
    /// Called while the project is going (see CMElementGuard::Notice).
    void SetProjectGone(std::function<void()> gone) { m_project.SetNotice(std::move(gone)); }

private:
    CMElementPtr<CHarloProject> m_project;
    std::vector<Row> m_rows;
};
