// "Delete Models": the modeless list of every model but the target and the default model, with
// check boxes; "&Delete" removes the checked ones after a question. At most one is open; it
// follows the project's models as the application refreshes its windows (Set As Default).
#pragma once

#include "shell/CDlgDeleteModels.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QTableWidget;

class CDlgDeleteModelsWnd : public QDialog {
    Q_OBJECT
public:
    /// What follows a deletion that removed something (result windows closed, levels, refresh).
    using AfterDelete = std::function<void()>;

    /// The open one, or a new one shown with `parent`; an open one is not refilled.
    static CDlgDeleteModelsWnd* ShowDeleteModelsDialog(CHarloProject* project, AfterDelete after, QWidget* parent);
    static void CloseDeleteModelsDialog();
    static CDlgDeleteModelsWnd* Instance();
    /// The open one lists the project's models as they are now, ticks kept (nothing when none).
    static void RefillDeleteModelsDialog();

    QTableWidget* List() const { return m_list; }
    void CheckAll(bool checked);
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CDlgDeleteModelsWnd(CHarloProject* project, AfterDelete after, QWidget* parent);
    /// The list from the rules' rows.
    void Fill();
    /// The list's ticks into the rules.
    void ReadTicks();

    CDlgDeleteModels m_rules;
    AfterDelete m_after;
    QTableWidget* m_list;
    QCheckBox* m_checkAll;
};
