// "Add a New Acoustic SYSTEM" (5070) and "Add a New Structural SYSTEM" (24185): a SYSTEM's name
// and side and the check lists of its cavities, panels and (structural) inputs, on the rules of
// CDlgMakeUserParts.
#pragma once

#include "shell/CDlgMakeUserParts.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class CDlgMakeUserPartsWnd : public QDialog {
    Q_OBJECT
public:
    /// `rules` has its model (and, structural, its query); the dialog runs Init.
    CDlgMakeUserPartsWnd(CDlgMakeUserParts& rules, QWidget* parent = nullptr);

    /// Acoustic: cavities 1331, panels 1332. Structural: inputs 1331, panels 1332, cavities 1333.
    QListWidget* List(int id) const;
    QCheckBox* CheckAllBox(int id) const;
    void accept() override;

private:
    void Fill();
    void OnItemChanged(int id, int row, bool checked);

    CDlgMakeUserParts& m_rules;
    QLineEdit* m_name;
    QButtonGroup* m_side;
    QListWidget* m_lists[3] = {};
    QCheckBox* m_checkPanels;
    QCheckBox* m_checkCavities = nullptr;
    QPushButton* m_ok;
    bool m_bFilling = false;
};
