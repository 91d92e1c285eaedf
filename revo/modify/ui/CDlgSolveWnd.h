// The solve dialog: the data sets of one model project with check boxes, the model data to solve
// (hybrid or analytical), the SPL tables of a cavity and the energy check. OK solves the checked
// data sets; the solve runs on a worker thread while this dialog stays live, with the progress in
// the main frame's status bar: Cancel then stops the solve and keeps every result as it was. While
// a solve runs every command of the program is disabled and only this dialog takes input.
// One instance at most (OpenSolveDialog); it deletes itself when it closes.
#pragma once

#include "modify/CDlgSolve.h"
#include "ui/CRunDialog.h"

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

class CDlgSolveWnd : public CRunDialog {
    Q_OBJECT
public:
    CDlgSolveWnd(int modelIndex, bool ordinaryKind, QWidget* parent = nullptr);
    ~CDlgSolveWnd() override;

    CDlgSolve& Logic() { return *m_logic; }
    bool IsSolving() const { return m_logic->IsSolving(); }

    /// Controls by the original's ids (tests drive the dialog through them).
    QListWidget* GetDataSetList() const { return m_list; }
    QComboBox* GetCavityBox() const { return m_cavity; }
    QButtonGroup* GetModelDataChoice() const { return m_choice; }
    QCheckBox* GetCheckBox(int id) const;
    QPushButton* GetButton(int id) const;

    /// Fields to controls and back.
    void UpdateControls();
    void ReadControls();
    /// Refills the data-set list from the model.
    void RefillList();

    /// Closes the dialog; a running solve is cancelled first and the dialog goes when it ended.
    void RequestClose();

    void accept() override;
    void reject() override;

signals:
    /// A solve starts or ends (tests watch it).
    void solvingChanged(bool solving);

protected:
    bool IsRunWorking() const override;
    void RequestRunCancel() override;
    void Closed() override;

private:
    void OnInputSource(bool own);
    void OnCheckAll();
    void OnEditInputPower();
    void SetSolvingState(bool solving);

    std::unique_ptr<CDlgSolve> m_logic;
    QListWidget* m_list;
    QComboBox* m_cavity;
    QButtonGroup* m_choice;
    QCheckBox* m_spl;
    QCheckBox* m_splByPlate;
    QCheckBox* m_splBySource;
    QCheckBox* m_checkAll;
    QCheckBox* m_energyCheck;
    QPushButton* m_baseInput;
    QPushButton* m_ownInput;
    QPushButton* m_edit;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_closeWhenDone = false;
};

/// The one solve dialog: made and shown for the model, null when one is open already.
CDlgSolveWnd* OpenSolveDialog(int modelIndex, bool ordinaryKind, QWidget* parent);
/// The open solve dialog, null when none.
CDlgSolveWnd* GetSolveDialog();
/// Closes the open one (a running solve is cancelled first, the dialog goes when it ended).
void CloseSolveDialog();
