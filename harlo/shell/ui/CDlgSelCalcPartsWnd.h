// "Select parts for IL/Alpha calculation": the parts of the model's enabled SYSTEMs with their
// materials in a two-level check tree, on the rules of CDlgSelCalcParts. OK stores; Cancel does not.
#pragma once

#include "shell/CDlgSelCalcParts.h"

#include <QDialog>

class QTreeWidget;

class CDlgSelCalcPartsWnd : public QDialog {
    Q_OBJECT
public:
    CDlgSelCalcPartsWnd(CHarloProject* project, int model, QWidget* parent = nullptr);

    QTreeWidget* Tree() const { return m_tree; }
    /// True after OK when the model changed.
    bool IsChanged() const { return m_bChanged; }
    void accept() override;

private:
    CDlgSelCalcParts m_rules;
    QTreeWidget* m_tree;
    bool m_bChanged = false;
};
