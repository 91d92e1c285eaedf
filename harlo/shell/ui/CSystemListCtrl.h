// The SYSTEM list of "Define SYSTEM": the shared in-place editing list whose name and display-order
// cells are edited where they are, in the default model only. A finished edit goes to the
// dialog's rules (a rename that would repeat a name is refused there, an order below 0 is 0), and
// the dialog fills the list again from them.
#pragma once

#include "framework/ui/CEditListCtrl.h"

class CDlgDefSystemComponents;

class CSystemListCtrl : public CEditListCtrl {
    Q_OBJECT
public:
    explicit CSystemListCtrl(CDlgDefSystemComponents& rules, QWidget* parent = nullptr);

    /// Names (column 1) and display orders (column 2), in the default model only.
    bool IsCellEditable(int column) const override;

signals:
    /// An edit reached the rules: the list is to be filled again.
    void systemsChanged();

protected:
    void OnEndCellEdit(int row, int column, const std::optional<QString>& text) override;

private:
    CDlgDefSystemComponents& m_rules;
};
