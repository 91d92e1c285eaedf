// "Import Harlo Model": another design project's models with check boxes; OK hands the checked
// ones out, on the rules of CDlgImportHarloModel.
#pragma once

#include "shell/CDlgImportHarloModel.h"

#include "core/CHarloModelData.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;

class CDlgImportHarloModelWnd : public QDialog {
    Q_OBJECT
public:
    explicit CDlgImportHarloModelWnd(QWidget* parent = nullptr);

    CDlgImportHarloModel& Rules() { return m_rules; }
    QTableWidget* List() const { return m_list; }
    /// Browse: the other project's file, then its models.
    void Browse();
    void Open(const QString& path);
    void accept() override;
    /// The chosen models after OK.
    std::vector<std::unique_ptr<CHarloModelData>>& Chosen() { return m_chosen; }

private:
    void UpdateOk();

    CDlgImportHarloModel m_rules;
    std::vector<std::unique_ptr<CHarloModelData>> m_chosen;
    QLineEdit* m_file;
    QTableWidget* m_list;
    QPushButton* m_ok;
    bool m_bFilling = false;
};
