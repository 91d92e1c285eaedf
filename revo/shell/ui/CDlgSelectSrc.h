// Edits the input subsystems of the project of models: a working copy of the table is listed,
// names are added through a modeless subsystem chooser and deleted after a question, and OK
// hands the copy to the project.
#pragma once

#include "element/CZoSubsystemTable.h"

#include <QDialog>
#include <QPointer>

class CDlgSelectSubsystem;
class CRevoProject;
class QListWidget;

class CDlgSelectSrc : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResource = 5084;
    static constexpr int kChooserTag = 0;

    explicit CDlgSelectSrc(CRevoProject* project, QWidget* parent = nullptr);
    ~CDlgSelectSrc() override;

    const CZoSubsystemTable& GetWorkingTable() const { return m_table; }
    QListWidget* GetList() const { return m_list; }
    /// The open chooser of Add, null when none.
    CDlgSelectSubsystem* GetChooser() const;

    /// Add (4537): opens the chooser over the base model's subsystems not listed yet; nothing
    /// while a chooser is open.
    void OnAdd();
    /// Delete (4538): after question 7809, removes every selected name.
    void OnDelete();
    /// Message 5071 from the chooser.
    void OnChooserNotify(int message, int wParam, int lParam);

    void accept() override;

private:
    void FillList();

    CRevoProject* m_project;
    CZoSubsystemTable m_table;
    QListWidget* m_list;
    QPointer<CDlgSelectSubsystem> m_chooser;
};
