// The input power data dialog and the input energy data dialog: a combo of the model's ordinary
// input data sets and a list of the chosen set's functions, with buttons to make, delete and
// rename sets, add (through the input subsystem picker) and delete functions and open a
// function's table. The energy dialog also turns target values into input powers. Both are
// modeless; the project window holds the power dialog, OpenInputEnergyDataDialog the other.
// A set deleted elsewhere (the project window, an automation client) leaves the combo once the
// deletion is over, the chosen set staying chosen while it exists; the dialog closes when its
// model project goes.
#pragma once

#include "modify/CDlgInputPowerData.h"

#include "element/CMElementGuard.h"

#include <QDialog>

#include <memory>
#include <vector>

class QButtonGroup;
class QComboBox;
class QListWidget;
class QPushButton;

class CDlgInputPowerDataWnd : public QDialog {
    Q_OBJECT
public:
    CDlgInputPowerDataWnd(int modelIndex, QWidget* parent = nullptr);
    ~CDlgInputPowerDataWnd() override;

    CDlgInputPowerData& Logic() { return *m_logic; }
    QComboBox* GetDataSetBox() const { return m_box; }
    QListWidget* GetFunctionList() const { return m_list; }
    QPushButton* GetButton(int id) const;

    /// Refills the combo (the choice emptied) and the list.
    void FillDataSetBox();
    void FillFunctionList();
    /// The picker added a function (its message 5146).
    void OnFunctionAdded();

    void accept() override;
    /// Cancel: the sets made with New while it was open are deleted again, then it hides.
    void reject() override;

protected:
    CDlgInputPowerDataWnd(std::unique_ptr<CDlgInputPowerData> logic, QWidget* parent);
    /// The message to the project window that closes this dialog.
    virtual int CloseMessage() const { return 5076; }

    QPushButton* AddButton(int id, const QString& text);
    void UpdateButtons();
    /// The combo from the logic's sets, its choice shown.
    void ShowBox();

    std::unique_ptr<CDlgInputPowerData> m_logic;
    QComboBox* m_box;
    QListWidget* m_list;
    /// The sets made with New, guarded: one deleted by any path reads null, so a later set at its
    /// address is never taken for it.
    std::vector<std::unique_ptr<CMElementPtr<CHSEAGeneralData>>> m_madeByNew;
    /// The document's modified mark before the first New since the dialog last opened or took
    /// its changes back, and its change count after the last New: Cancel puts the mark back when
    /// nothing else changed meanwhile.
    bool m_modifiedBeforeNew = false;
    quint64 m_changeCountAfterNew = 0;

private:
    void Build();
    /// A listed set or the model project went: refresh (or close) once the deletion is over.
    void OnSomethingGone();
    bool m_refreshPending = false;
    void OnChooseDataSet(int index);
    void OnNew();
    void OnDelete();
    void OnRename();
    void OnAddFunction();
    void OnDeleteFunction();
    void OnEditValues();
};

class CDlgInputEnergyDataWnd : public CDlgInputPowerDataWnd {
    Q_OBJECT
public:
    CDlgInputEnergyDataWnd(int modelIndex, QWidget* parent = nullptr);
    ~CDlgInputEnergyDataWnd() override;

    CDlgInputEnergyData& EnergyLogic() { return static_cast<CDlgInputEnergyData&>(*m_logic); }
    QButtonGroup* GetModelDataChoice() const { return m_choice; }
    /// Button 2579.
    void OnConvert();

protected:
    int CloseMessage() const override { return 5107; }
    /// The window's close box takes back what Cancel takes back, then the window goes.
    void closeEvent(QCloseEvent* event) override;

private:
    QButtonGroup* m_choice;
};

/// The one input energy data dialog: made when none is open, then shown.
CDlgInputEnergyDataWnd* OpenInputEnergyDataDialog(int modelIndex, QWidget* parent);
CDlgInputEnergyDataWnd* GetInputEnergyDataDialog();
/// Destroys the open one.
void CloseInputEnergyDataDialog();
