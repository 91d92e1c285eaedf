// "Define SYSTEM": the SYSTEMs of one kind with their check boxes and (default model) display
// orders, the cavities and panels of the selected SYSTEM, and the buttons that add, edit, delete,
// import and export SYSTEMs, on the rules of CDlgDefSystemComponents. The new-SYSTEM dialogs
// open from here. Names and display orders are edited in place, in the shared editing list.
#pragma once

#include "shell/CDlgDefSystemComponents.h"
#include "shell/CDlgMakeUserParts.h"
#include "ui/CSystemListCtrl.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QListWidget;
class QPushButton;
class QTableWidget;


class CDlgDefSystemComponentsWnd : public QDialog {
    Q_OBJECT
public:
    /// The structural new-SYSTEM dialog's link to the model program, for model `model`.
    using QueryFactory = std::function<CDlgMakeUserParts::RelatedQuery(int model)>;
    /// "Edit &Input Subsystems" (handed to the project document).
    using EditInputs = std::function<void(int model, int kind)>;

    CDlgDefSystemComponentsWnd(CHarloProject* project, int model, int kind, QWidget* parent = nullptr);

    void SetQueryFactory(QueryFactory factory) { m_queries = std::move(factory); }
    void SetEditInputs(EditInputs edit) { m_editInputs = std::move(edit); }
    CDlgDefSystemComponents& Rules() { return m_rules; }
    QTableWidget* List() const { return m_list; }
    QListWidget* Members() const { return m_members; }

    void AddSystem();
    void EditSystem();
    void DeleteSystem();
    void ImportFile();
    void ExportFile();
    void accept() override;

private:
    void FillList();
    void ShowMembers(int row);
    /// Runs the new-SYSTEM dialog of the kind; empty name: new mode. True on OK.
    bool RunMakeUserParts(CDlgMakeUserParts& rules);

    CDlgDefSystemComponents m_rules;
    QueryFactory m_queries;
    EditInputs m_editInputs;
    CSystemListCtrl* m_list;
    QListWidget* m_members;
    QCheckBox* m_checkAll;
    bool m_bFilling = false;
};
