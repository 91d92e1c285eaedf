// The one-watt input power dialog: the base model's one-watt data sets in a combo and, for the
// chosen one, its input subsystems in a check list whose one checked row is the source. Add source
// asks for a subsystem (and makes a data set named after it when none is chosen). Modeless; the
// project window holds it and closes it when its OK, close or Cancel asks, or when its model
// project goes. A set deleted elsewhere leaves the combo once the deletion is over, the chosen
// set (and its unsaved checks) staying while it exists.
#pragma once

#include "modify/CDlg1WInputPowerData.h"

#include <QDialog>

class QComboBox;
class QListWidget;
class QPushButton;

class CDlg1WInputPowerDataWnd : public QDialog {
    Q_OBJECT
public:
    /// `base` is the base model project.
    CDlg1WInputPowerDataWnd(CHSEAProject* base, QWidget* parent = nullptr);

    CDlg1WInputPowerData& Logic() { return m_logic; }
    QComboBox* GetDataSetBox() const { return m_box; }
    QListWidget* GetSubsystemList() const { return m_list; }
    QPushButton* GetButton(int id) const;

    void FillDataSetBox();
    void FillSubsystemList();
    /// Button 2002.
    void OnAddSource();

    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* AddButton(int id, const QString& text);
    void ReadChecks();
    void ShowBox();
    void ShowRows();
    void UpdateButtons();
    void OnChooseDataSet(int index);
    void OnNew();
    void OnDelete();
    void OnRename();
    void OnDeleteFunction();
    void OnEditValues();
    void AskClose();
    /// A listed set or the model project went: refresh (or close) once the deletion is over.
    void OnSomethingGone();
    bool m_refreshPending = false;

    CDlg1WInputPowerData m_logic;
    QComboBox* m_box;
    QListWidget* m_list;
};
