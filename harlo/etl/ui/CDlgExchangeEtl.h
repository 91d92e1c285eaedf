// "Make a new Acoustic ETL Replaced Model." and "Make a new Structural ETL Replaced Model.":
// the model to replace, the source of the values (another model or user-defined values), the
// SYSTEMs and plates to replace, the level-2 items and two options; OK runs the replacement.
// Modeless, one of each at a time; Escape does not close them. The model choices are filled
// anew whenever the dialog comes back to the front (Set As Default may have moved the models).
// The SYSTEMs are listed by name, their positions looked up at use: Define SYSTEM may delete one
// while the dialog is open, and the list is filled anew once it goes.
#pragma once

#include "etl/CExchangeEtlSelection.h"

#include <QDialog>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

class CDlgExchangeEtl : public QDialog {
    Q_OBJECT
public:
    CDlgExchangeEtl(int kind, QWidget* parent = nullptr);
    ~CDlgExchangeEtl() override;

    CExchangeEtlSelection& GetSelection() { return m_selection; }
    /// OK; the outcome of the run (nothing ran when a choice is missing).
    CExchangeEtlSelection::Outcome RunReplacement();

    QComboBox* GetReplacedCombo() const { return m_replaced; }
    QComboBox* GetFromCombo() const { return m_from; }
    QRadioButton* GetFromModelRadio() const { return m_fromModelRadio; }
    QRadioButton* GetUserRadio() const { return m_userRadio; }
    QPushButton* GetDefineButton() const { return m_define; }
    QListWidget* GetSystemList() const { return m_systemList; }
    QTableWidget* GetPlateList() const { return m_plates; }
    QList<QCheckBox*> GetOptionBoxes() const { return m_options; }
    QRadioButton* GetWithoutFlankingRadio() const { return m_without; }
    QRadioButton* GetWithFlankingRadio() const { return m_with; }
    /// What OK hands the replacement: the structural dialog always replaces without flanking.
    bool IsWithoutFlanking() const;
    QCheckBox* GetCheckAll() const { return m_checkAll; }
    QPushButton* GetOkButton() const { return m_ok; }
    /// Shows the plates of a SYSTEM (its index in the default model's group).
    void ShowPlates(int system);
    /// The SYSTEMs listed again as they stand now, the ticks and the SYSTEM shown kept by name.
    void RefillSystems();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnReplacedChosen(int comboIndex);
    /// Fills both model choices anew, the chosen models kept wherever they stand now.
    void RefillModels();
    void OnSourceRadio();
    void OnDefineUserEtls();
    /// "Check All" is ticked exactly when every plate shown is.
    void SyncCheckAll();
    /// The SYSTEM's index in the default model's group now, -1 when it is no longer offered.
    int SystemIndexOf(const QString& name) const;

    int m_kind;
    CExchangeEtlSelection m_selection;
    QComboBox* m_replaced = nullptr;
    QComboBox* m_from = nullptr;
    QRadioButton* m_fromModelRadio = nullptr;
    QRadioButton* m_userRadio = nullptr;
    QPushButton* m_define = nullptr;
    QListWidget* m_systemList = nullptr;
    QTableWidget* m_plates = nullptr;
    QCheckBox* m_checkAll = nullptr;
    QList<QCheckBox*> m_options;
    QRadioButton* m_with = nullptr;
    QRadioButton* m_without = nullptr;
    QCheckBox* m_makeCorvel = nullptr;
    QCheckBox* m_calcAll = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_filling = false;
    /// One guard per SYSTEM listed: its deletion fills the list anew from the event loop.
    std::vector<std::unique_ptr<CMElementGuard>> m_systemGuards;
    bool m_refillQueued = false;
};

/// The open dialog of the kind, or a new one shown (an open one is not shown again).
CDlgExchangeEtl* ShowExchangeEtlAcDialog(QWidget* parent);
CDlgExchangeEtl* ShowExchangeEtlStDialog(QWidget* parent);
CDlgExchangeEtl* GetExchangeEtlDialog(int kind);
void CloseExchangeEtlAcDialog();
void CloseExchangeEtlStDialog();
