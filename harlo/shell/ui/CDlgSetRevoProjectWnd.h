// "Revo Project File Settings" and its "Select Revo Model Tab": the model program's project file
// of a model (typed or chosen), its model project, main target cavity, input-power files and post-processor
// project, on the rules of CDlgSetRevoProject.
#pragma once

#include "shell/CDlgSetRevoProject.h"

#include <QDialog>

#include <memory>

class CModelSourceInputsPane;

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class CDlgSetRevoProjectWnd : public QDialog {
    Q_OBJECT
public:
    CDlgSetRevoProjectWnd(CDlgSetRevoProject& rules, QWidget* parent = nullptr);
    ~CDlgSetRevoProjectWnd() override;

    void accept() override;
    /// The controls' actions (buttons call them; tests too).
    void Browse();
    void SelectModel();
    void AddInputPowers();
    void RemoveInputPowers();
    void BrowseQuill();

private:
    void ShowData();
    /// A path typed into the project field is taken like one chosen with "..."; false when no such
    /// file exists (said when `sayMissing`).
    bool TakeTypedPath(bool sayMissing);

    CDlgSetRevoProject& m_rules;
    QLineEdit* m_project;
    QLabel* m_model;
    QComboBox* m_target;
    std::unique_ptr<CModelSourceInputsPane> m_pane;
};

class CDlgSelRevoModelWnd : public QDialog {
    Q_OBJECT
public:
    /// The model projects as (index, name); `file` is shown without its folder.
    CDlgSelRevoModelWnd(const std::vector<std::pair<int, QString>>& models, const QString& file, QWidget* parent = nullptr);

    void accept() override;
    int GetSelectedIndex() const { return m_index; }
    QString GetSelectedName() const { return m_name; }

private:
    QListWidget* m_list;
    int m_index = -1;
    QString m_name;
};
