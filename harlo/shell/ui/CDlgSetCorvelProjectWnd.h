// "Corvel Project File Settings" and its "Select HSEA Model": a model from a project of the SEA
// modelling sibling, its hybrid model, main target cavity, input-power files and post-processor
// project, on the rules of CDlgSetCorvelProject.
#pragma once

#include "shell/CDlgSetCorvelProject.h"

#include <QDialog>

#include <memory>

class CModelSourceInputsPane;

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

class CDlgSetCorvelProjectWnd : public QDialog {
    Q_OBJECT
public:
    CDlgSetCorvelProjectWnd(CDlgSetCorvelProject& rules, QWidget* parent = nullptr);
    ~CDlgSetCorvelProjectWnd() override;

    void accept() override;
    /// The controls' actions (buttons call them; tests too).
    void Browse();
    void SelectHseaModel();
    void AddInputPowers();
    void RemoveInputPowers();
    void BrowseQuill();

private:
    void ShowData();

    CDlgSetCorvelProject& m_rules;
    QLineEdit* m_project;
    QLabel* m_model;
    QCheckBox* m_exterior;
    QComboBox* m_target;
    std::unique_ptr<CModelSourceInputsPane> m_pane;
};

class CDlgSelHseaModelWnd : public QDialog {
    Q_OBJECT
public:
    /// `listed` false (the sibling did not answer) leaves OK disabled; `file` is shown without
    /// its folder.
    CDlgSelHseaModelWnd(const std::vector<CDlgSetCorvelProject::HseaModel>& models, bool listed, const QString& file,
                        QWidget* parent = nullptr);

    void accept() override;
    /// The chosen position, -1 until OK.
    int GetSelectedIndex() const { return m_index; }

private:
    QListWidget* m_list;
    int m_index = -1;
};
