// The input subsystem picker: a combo of the input subsystems the chosen data set has no function
// for and, for the energy dialog, the kind of quantity. Add adds the function and the picker stays
// open for the next one, saying what it added (else it looks as if nothing happened); Close ends
// it. An empty combo says why: no source subsystems set yet, or every one has its function. One picker serves both data-set dialogs; it goes
// with the dialog that opened it.
#pragma once

#include "modify/CDlgAddInputSubsystem.h"

#include <QDialog>

#include <functional>

class CHSEAGeneralData;
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;

class CDlgAddInputSubsystemWnd : public QDialog {
    Q_OBJECT
public:
    CDlgAddInputSubsystemWnd(int modelIndex, QWidget* parent = nullptr);
    ~CDlgAddInputSubsystemWnd() override;

    CDlgAddInputSubsystem& Logic() { return m_logic; }
    QComboBox* GetSubsystemBox() const { return m_box; }
    QButtonGroup* GetKindChoice() const { return m_kinds; }
    /// Why the combo is empty, or what Add added; hidden otherwise.
    QLabel* GetEmptyNote() const { return m_emptyNote; }

    /// The data set that gets the functions, whether the kind is asked, and whom to tell after an
    /// addition (the requesting dialog, in place of the original's message 5146).
    void Retarget(CHSEAGeneralData* dataSet, bool kinds, std::function<void()> onAdded);

    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FillBox();
    /// The picker as high as its note needs.
    void FitNote();
    void OnSelectionChange(int index);
    void UpdateKinds();

    CDlgAddInputSubsystem m_logic;
    QComboBox* m_box;
    QButtonGroup* m_kinds;
    QLabel* m_picture;
    QLabel* m_emptyNote;
    QPushButton* m_add;
    std::function<void()> m_onAdded;
};

/// The picker: the open one, else a new one for the model, shown.
CDlgAddInputSubsystemWnd* OpenAddInputSubsystemDialog(int modelIndex, QWidget* parent);
CDlgAddInputSubsystemWnd* GetAddInputSubsystemDialog();
void CloseAddInputSubsystemDialog();
